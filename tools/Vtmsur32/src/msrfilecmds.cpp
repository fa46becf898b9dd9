// Measurement files on the tool's side (msrfilecmds.h): the document and
// its overlay objects into the file's records, the records into the
// re-creation's templates, the file dialogs and the error messages.
#include "msrfilecmds.h"

#include "measdialog.h"
#include "meastools.h"
#include "msrfile.h"

#include "kspfx/host.h"
#include "vtbase/safefile.h"
#include "vtutil/placement.h"

#include <ksovr50.h>

#include <vtsys/commdlg.h>
#include <vtsys/winuser.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <vector>

namespace vtmsur {

namespace {

// The tool's strings of the file operations.
constexpr const char* kFilterMeasurements = "測定設定ﾌｧｲﾙ ";         // string 10033
constexpr const char* kFilterOutlines = "ｱｳﾄﾗｲﾝﾌｧｲﾙ ";               // string 10035
// The leading bar closes the outline pattern before it, and the two trailing bars become the
// double NUL that ends a filter list once dialogFilter has replaced them.
constexpr const char* kFilterAllFiles = "|すべてのﾌｧｲﾙ (*.*)|*.*||"; // string 10034

// An id without a caption gives an empty string, never null, so callers can pass the result on
// unchecked.
const char* captionText(int id)
{
    switch (id) {
    case kTextOutlineLoad:
        return "アウトラインをロード";
    case kTextLoadFeatures:
        return "図形をロード";
    case kTextSaveFeatures:
        return "図形を保存";
    default:
        return "";
    }
}

// Either the tool's own flag or the host's is enough. The callers use it to keep a running macro
// from being recorded a second time and from being stopped by a message box.
bool macroRunning(MeasurementTask& task)
{
    const ToolState* s = task.state(false);
    return (s && s->macroRunning) || pfx::MacroRunning(task.MainWindow());
}

// The first failure of an operation is the one kept.
int failed(MeasurementTask& task, int error, const std::string& path, const std::string& why)
{
    ToolState* s = task.state(true);
    // A later failure is still logged below but does not replace the stored code, so
    // ClearFileError has to run before a new error can be kept.
    if (s && s->lastFileError == msrfile::kFileOk)
        s->lastFileError = error;
    std::fprintf(stderr, "Measurements: %s: %s\n", path.c_str(), why.c_str());
    // The 0 is the failure result of the save and load functions, which lets them end with "return
    // failed(...)".
    return 0;
}

// The points of the feature's overlay object in its own order, read with
// the object movable and resizable (as a drawn object is); the feature's
// own points when it has no object.
std::vector<int32_t> objectPoints(CkGraphObj* object, const MeasurementFeature& feature)
{
    std::vector<int32_t> xy;
    if (!object) {
        xy.reserve(feature.points.size() * 2);
        for (const Point& p : feature.points) {
            xy.push_back(static_cast<int32_t>(p.x));
            xy.push_back(static_cast<int32_t>(p.y));
        }
        return xy;
    }
    constexpr DWORD kReadable = GOS_MOVABLE | GOS_RESIZABLE;
    // Only the bits the object lacks are added and later taken away again. An object that is
    // already movable but not resizable gets GOS_RESIZABLE alone for the read and keeps
    // GOS_MOVABLE afterwards.
    const DWORD missing = kReadable & ~object->GetStyle();
    if (missing)
        object->ModifyStyle(0, missing);
    std::vector<CPoint> points;
    object->GetPointArray(points);
    if (missing)
        object->ModifyStyle(missing, 0);
    xy.reserve(points.size() * 2);
    for (const CPoint& p : points) {
        xy.push_back(p.x);
        xy.push_back(p.y);
    }
    return xy;
}

// Builds one of two record shapes. A spot count stores its spots' outlines end to end in points,
// with the point count of each in outlineSizes, and no sources; other kinds store a single point
// list and the ids of their source features.
msrfile::FeatureRecord recordOf(CkGraphOverlay* overlay, const MeasurementFeature& f)
{
    msrfile::FeatureRecord r;
    r.kind = f.kind;
    r.id = static_cast<uint32_t>(f.id);
    r.name = f.name;
    r.dataCode = f.dataCode;
    r.storedDataCode = f.dataCode;
    if (f.kind == kKindSpotCount) {
        for (long spotId : f.spotObjectIds) {
            CkGraphObj* spot = overlay ? overlay->GetObjectA(spotId) : nullptr;
            // A spot whose overlay object is gone is left out entirely, so outlineSizes and points
            // stay in step. Without an overlay a spot count is written with no outlines.
            if (!spot)
                continue;
            const std::vector<int32_t> outline = objectPoints(spot, f);
            // The list holds x and y in turn, so its length is halved to count points: outlines of
            // 4 and 6 points give sizes 4 and 6 and 20 values in points.
            r.outlineSizes.push_back(static_cast<uint32_t>(outline.size() / 2));
            r.points.insert(r.points.end(), outline.begin(), outline.end());
        }
        return r;
    }
    r.points = objectPoints(overlay ? ObjectOfFeature(overlay, f) : nullptr, f);
    for (const MeasurementFeature* source : f.sources)
        if (source)
            r.sources.push_back(static_cast<uint32_t>(source->id));
    return r;
}

// Collects what a save writes. Without an active image the size stays 0 by 0, and without a
// document the contents hold the size alone; neither counts as an error here.
msrfile::Contents contentsOf(MeasurementTask& task)
{
    msrfile::Contents c;
    const CORIMG image = pfx::ActiveImage(task.MainWindow());
    WORD size[2] = {};
    if (image >= 0 && CorImgControl(image, COR_CTL_SIZE, 0, 0, size) == 0) {
        c.width = size[0];
        c.height = size[1];
    }
    MeasurementDocument* d = task.activeDocument(false);
    if (!d)
        return c;
    CkGraphOverlay* overlay = ActiveOverlay(task, false);
    c.features.reserve(static_cast<size_t>(d->Count()));
    for (int i = 0; i < d->Count(); ++i)
        c.features.push_back(recordOf(overlay, *d->FeatureAt(i)));
    for (const MeasurementRow& row : task.rows) {
        // The table's rows can belong to several documents; only those of the active one go into
        // the file.
        if (row.document != d)
            continue;
        // The values are matched by position, so their order must follow the fields of the record
        // type.
        c.entries.push_back({static_cast<uint32_t>(row.featureId), static_cast<uint32_t>(row.code),
            row.entry.pass ? 1u : 0u, row.entry.nominal, row.entry.lower, row.entry.upper});
    }
    c.valueDisplay = d->valueDisplay;
    return c;
}

// Empties the record's name by moving it, so a record can be converted only once.
FeatureTemplate templateOf(msrfile::FeatureRecord& r)
{
    FeatureTemplate t;
    t.type = r.kind;
    t.id = static_cast<int>(r.id);
    t.name = std::move(r.name);
    t.measure = r.dataCode;
    t.points.assign(r.points.begin(), r.points.end());
    // parentIds has two meanings: for a spot count it carries the number of points in each
    // outline, for other kinds the ids of the source features. Whoever reads a template must look
    // at its type first.
    const std::vector<uint32_t>& parents = r.kind == kKindSpotCount ? r.outlineSizes : r.sources;
    t.parentIds.reserve(parents.size());
    for (uint32_t v : parents)
        t.parentIds.push_back(static_cast<int>(v));
    return t;
}

// The whole file, or false with the error set.
bool readWhole(MeasurementTask& task, const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        failed(task, msrfile::kFileCannotOpen, path,
            std::string("the file cannot be opened (") + std::strerror(errno) + ")");
        return false;
    }
    try {
        // Read in blocks, the file's size only a hint: it may change while read.
        std::error_code ignored;
        const std::uintmax_t size = std::filesystem::file_size(path, ignored);
        // From 1 GiB up nothing is reserved, but the file is still read and the buffer grows as
        // needed.
        if (!ignored && size < (std::uintmax_t {1} << 30))
            bytes.reserve(static_cast<size_t>(size));
        std::vector<char> block(size_t {1} << 16);
        // The last, short block makes read() fail, so gcount() must be tested too or the tail
        // would be lost. A file of 70000 bytes arrives as 65536, then 4464 from the failing read,
        // then 0, which ends the loop.
        while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
            bytes.insert(bytes.end(), block.data(), block.data() + in.gcount());
    } catch (const std::bad_alloc&) {
        failed(task, msrfile::kFileCannotRead, path, "there is no memory to read the file");
        return false;
    }
    // Reaching the end sets only the eof and fail bits, so the bad bit tells a real read error
    // from the normal end.
    if (in.bad()) {
        failed(task, msrfile::kFileCannotRead, path, "the file cannot be read");
        return false;
    }
    return true;
}

// "a|b||" as the dialog takes it: the separators become NULs.
std::string dialogFilter(std::string text)
{
    for (char& c : text)
        if (c == '|')
            c = '\0';
    return text;
}

// The measurement window owns the dialogs while it exists, otherwise the main window does.
HWND dialogOwner(MeasurementTask& task)
{
    if (MeasurementDialog* window = WindowOf(task))
        return window->hwnd();
    return task.MainWindow();
}

// Returns the chosen path, or an empty string when the dialog is cancelled or fails. filterIndex
// counts from 1: measurement files, outline files and, when loading, all files as 3.
std::string chooseFile(MeasurementTask& task, bool save, int& filterIndex)
{
    // The inner std::string makes each + join strings; two bare literals could not be added.
    std::string filter = kFilterMeasurements + ("(*.msr)|*.msr|" + (kFilterOutlines + std::string("(*.out)|*.out")));
    filter += save ? "||" : kFilterAllFiles;
    // The dialog structure only points at this text, so it has to live until the dialog has
    // returned.
    const std::string filters = dialogFilter(filter);
    // Zeroed because the dialog takes the buffer's content as the initial file name.
    char file[1024] = {};
    OPENFILENAMEA ofn {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dialogOwner(task);
    ofn.lpstrFilter = filters.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrDefExt = "msr";
    ofn.lpstrTitle = captionText(save ? kTextSaveFeatures : kTextLoadFeatures);
    ofn.Flags
        = save ? OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY : OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    if (GetGuiStyle() == 1)
        ofn.Flags |= OFN_EXPLORER;
    const BOOL chosen = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    filterIndex = static_cast<int>(ofn.nFilterIndex);
    return chosen && file[0] ? std::string(file) : std::string();
}

} // namespace

int LastFileError(MeasurementTask& task)
{
    const ToolState* s = task.state(false);
    return s ? s->lastFileError : 0;
}

void ClearFileError(MeasurementTask& task)
{
    if (ToolState* s = task.state(false))
        s->lastFileError = msrfile::kFileOk;
}

// No error and an unknown code both give an empty text, which ReportFileError takes as nothing to
// report.
const char* FileErrorText(int error)
{
    switch (error) {
    case msrfile::kFileCannotOpen:
        return "ファイルを開けません"; // string 10046
    case msrfile::kFileWrongFormat:
        return "選択したファイルはファイル形式が違います"; // string 10049
    case msrfile::kFileWrongVersion:
        return "選択したファイルはバージョンが違います"; // string 10050
    case msrfile::kFileCannotRead:
        return "ファイルを読み込めません"; // string 10047
    case msrfile::kFileCannotWrite:
        return "ファイルに書き込めません"; // string 10048
    default:
        return "";
    }
}

// Leaves the stored error in place, so a second call reports it again until ClearFileError is
// called.
void ReportFileError(MeasurementTask& task, int captionId)
{
    const std::string text = FileErrorText(LastFileError(task));
    if (text.empty())
        return;
    // A message box would hold up the macro until someone answered it, so a beep and a line on
    // stderr take its place.
    if (macroRunning(task)) {
        MessageBeep(MB_ICONEXCLAMATION);
        std::fprintf(stderr, "%s: %s\n", captionText(captionId), text.c_str());
        return;
    }
    pfx::Message(task.MainWindow(), dialogOwner(task), captionText(captionId), text, MB_OK | MB_ICONEXCLAMATION);
}

// Returns 1 on success and 0 on failure, with the reason in LastFileError. The contents are fully
// encoded before the file is opened, so running out of memory there leaves the disk untouched.
int SaveMeasurementFile(MeasurementTask& task, const std::string& path)
{
    std::vector<uint8_t> bytes;
    try {
        bytes = msrfile::Encode(contentsOf(task));
    } catch (const std::bad_alloc&) {
        return failed(task, msrfile::kFileCannotWrite, path, "there is no memory to write the features");
    }
    vtbase::SafeFile out;
    if (const int err = out.open(path))
        return failed(
            task, msrfile::kFileCannotOpen, path, std::string("the file cannot be made (") + std::strerror(err) + ")");
    out.write(bytes.data(), bytes.size());
    // The outcome of the write is judged here, at commit, and the statement below is recorded only
    // after it has succeeded.
    if (const int err = out.commit())
        return failed(task, msrfile::kFileCannotWrite, path,
            std::string("the file cannot be written (") + std::strerror(err) + "); the previous file is kept");
    if (!macroRunning(task))
        RecordStatement(task, "VtMeasSave(\"" + path + "\")");
    return 1;
}

// A file that cannot be opened gives a plain false with no error stored; only a failing read sets
// one.
bool IsMeasurementFile(MeasurementTask& task, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // Magic, a length byte and the identifier's 15 characters, the version.
    uint8_t head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    if (in.bad()) {
        failed(task, msrfile::kFileCannotRead, path, "the file cannot be read");
        return false;
    }
    // A file shorter than the header is passed with the count actually read, so Probe can tell
    // real bytes from the zero fill.
    return msrfile::Probe(head, static_cast<size_t>(in.gcount()));
}

int LoadMeasurementFile(MeasurementTask& task, const std::string& path, int mode)
{
    ToolState* s = task.state(true);
    if (!s)
        return failed(task, msrfile::kFileCannotRead, path, "the tool has no state to load into");
    // Any mode other than MLOAD_RELOAD counts as interactive and is also recorded as
    // MLOAD_INTERACTIVE.
    const bool interactive = mode != MLOAD_RELOAD;
    // Recorded ahead of the load statement so that a replay has the same layout setting when its
    // load runs.
    if (!macroRunning(task))
        RecordStatement(task, "VtMeasAttr(MEAS_SHOWLAYOUT, " + std::to_string(s->options.showLayout ? 1 : 0) + ")");
    std::vector<uint8_t> bytes;
    if (!readWhole(task, path, bytes))
        return 0;
    // The whole file is read and checked before anything changes: a file
    // that fails leaves the features, templates and table as they were.
    msrfile::Contents c;
    std::string why;
    if (const int error = msrfile::Decode(bytes.data(), bytes.size(), c, why))
        return failed(task, error, path, why);
    MeasurementDocument* d = task.activeDocument(true);
    if (!d)
        return failed(task, msrfile::kFileCannotRead, path, "there is no active image to load the features onto");
    // Both lists are built locally, so an allocation failure returns before the tool's state is
    // touched.
    std::vector<FeatureTemplate> templates;
    std::vector<StoredEntry> entries;
    try {
        templates.reserve(c.features.size());
        for (msrfile::FeatureRecord& r : c.features)
            templates.push_back(templateOf(r));
        entries.reserve(c.entries.size());
        for (const msrfile::MeasurementRecord& m : c.entries) {
            StoredEntry e;
            e.featureId = static_cast<int>(m.featureId);
            e.code = static_cast<int>(m.code);
            e.entry.nominal = m.nominal;
            e.entry.lower = m.lower;
            e.entry.upper = m.upper;
            e.entry.pass = m.pass != 0;
            entries.push_back(e);
        }
    } catch (const std::bad_alloc&) {
        return failed(task, msrfile::kFileCannotRead, path, "there is no memory for the file's features");
    }
    // From here on there is no failure return. The old templates are cleared before the new ones
    // are moved in; the other order would drop what was just loaded.
    ClearTemplates(task);
    s->templates = std::move(templates);
    s->storedEntries = std::move(entries);
    // The size of the image the features were saved on, which is 0 by 0 if there was none at the
    // time.
    s->templateImageSize = {static_cast<LONG>(c.width), static_cast<LONG>(c.height)};
    d->valueDisplay = std::move(c.valueDisplay);
    if (!macroRunning(task))
        RecordStatement(
            task, "VtMeasLoad(\"" + path + "\", " + (interactive ? "MLOAD_INTERACTIVE" : "MLOAD_RELOAD") + ")");
    // Comes last because the templates, stored entries and image size must be in place before the
    // re-creation starts.
    StartTemplates(task, interactive);
    return 1;
}

std::string ChooseFileToLoad(MeasurementTask& task, int& filterIndex)
{
    return chooseFile(task, false, filterIndex);
}

std::string ChooseFileToSave(MeasurementTask& task, int& filterIndex)
{
    return chooseFile(task, true, filterIndex);
}

} // namespace vtmsur
