// Opening and saving image files from the main program: File Open, Close,
// Save, Save As, the recent files and dropped files.
#include "ui/fileopen.h"
#include "ui/state.h"

#include "model/programinfo.h"
#include "corimg.h"
#include "model/imagetag.h"
#include "ui/imagewin_classes.h"
#include "ui/newimage.h"
#include "ui/progress.h"
#include "model/record.h"
#include "ui/statusbar.h"
#include "model/strings_app.h"
#include "model/toolevent.h"
#include "model/toolmod.h"
#include "vtproto/toolproto.h"
#include "vtfile32.h"
#include "vtfile32_sequence.h"
#include "vtfrmwk.h"
#include "vtsys/shellapi.h"
#include "vtutil/basicstr.h"
#include "ui/zoom.h"

#include <cstring>
#include <string>

namespace {

// Up to this many files, each load shows its own progress; from six on, one bar counts the files.
constexpr int kProgressThreshold = 5;
FrameContext& files()
{
    return Ui().frame;
}

// Gives an empty string when the tag is missing, empty, larger than 4096 bytes or unreadable.
std::string tagText(int image, LONG tag)
{
    LONG size = 0;
    if (CorImgGetDataSize(image, tag, &size) < 0 || size <= 0 || size > 4096)
        return {};
    std::string text(static_cast<size_t>(size), '\0');
    if (CorImgGetData(image, tag, text.data()) < 0)
        return {};
    // Cuts at the first null inside the data. Data that fills all `size` bytes without one is
    // still measured correctly, since std::string keeps a null behind its last character.
    text.resize(std::strlen(text.c_str()));
    return text;
}

// The wParam of the opened and saved events: 0 opened, 1 saved, and 2 more while the audit log is
// open and logging, so a logged save gives 3.
WPARAM openedCode(bool saved)
{
    const bool audit = IsAuditLogOpen() && GetAuditLogging();
    if (saved)
        return audit ? 3 : 1;
    return audit ? 2 : 0;
}

// Sets the help context for one scope and puts the previous one back at its end, so each caller's
// braces close right after the dialog it covers.
struct HelpContext {
    int previous;
    explicit HelpContext(int id)
        : previous(GetHelpContextId())
    {
        SetHelpContextId(id);
    }
    ~HelpContext() { SetHelpContextId(previous); }
};

} // namespace

// Set only during the loop of OpenImageFiles, and only for a list above kProgressThreshold.
bool IsOpeningFileBatch()
{
    return files().batchOpening;
}

// Chooses the statement by what the image carries. A file name gives the plain VtWsLoad; without
// one the name comes from tag -927, and tag -890 selects a sequence form, else tag -928 the
// preview form, else VtWsLoad again.
void RecordLoadStatement(int image)
{
    const std::string fileName = ImageTextAttribute(image, COR_CTL_FILE_NAME);
    std::string format = ImageTextAttribute(image, COR_CTL_FORMAT);
    // Only the part before the first comma is recorded: "ABC,1" becomes "ABC".
    if (const size_t comma = format.find(','); comma != std::string::npos)
        format.resize(comma);
    if (!fileName.empty()) {
        RecordStatement("VtWsLoad(%s,%s)", KsBasicQuote(fileName).c_str(), KsBasicQuote(format).c_str());
        return;
    }
    const std::string name = KsBasicQuote(tagText(image, -927));
    const std::string formatLiteral = KsBasicQuote(format);
    int32_t set[3] = {0, 0, 0};
    int32_t preview[4] = {0, 0, 0, 0};
    // With a third value of 1 the shorter VtSeqOpen does, which leaves it out. The values are
    // printed as unsigned 32-bit numbers, so a stored -1 appears as 4294967295.
    if (ReadImageTag(image, -890, set, sizeof set)) {
        if (set[2] == 1)
            RecordStatement("VtSeqOpen(%s,%s,%lu,%lu)", name.c_str(), formatLiteral.c_str(),
                static_cast<unsigned long>(static_cast<uint32_t>(set[0])),
                static_cast<unsigned long>(static_cast<uint32_t>(set[1])));
        else
            RecordStatement("VtSeqOpenEx(%s,%s,%lu,%lu,%lu)", name.c_str(), formatLiteral.c_str(),
                static_cast<unsigned long>(static_cast<uint32_t>(set[0])),
                static_cast<unsigned long>(static_cast<uint32_t>(set[1])),
                static_cast<unsigned long>(static_cast<uint32_t>(set[2])));
    } else if (ReadImageTag(image, -928, preview, sizeof preview)) {
        RecordStatement("VtWsLoadPreview(%s,%s,%d,%d,%d,%d)", name.c_str(), formatLiteral.c_str(), preview[0],
            preview[1], preview[2], preview[3]);
    } else {
        RecordStatement("VtWsLoad(%s,%s)", name.c_str(), formatLiteral.c_str());
    }
}

// Loads the chosen files one after the other, each into its own window. The loop is left with
// break, never return, so the batch flag, the list and the closing batch event are dealt with on
// every way out.
void OpenImageFiles()
{
    HWND main = GetMainWindow();
    HGLOBAL list = nullptr;
    {
        HelpContext help(171);
        list = StdFileMultiSelectEx(main);
    }
    if (list) {
        BroadcastToolEvent(main, 1, TE_FILE_BATCH, 1, 0);
        const LONG count = StdFileCountFilesInList(list);
        const bool many = count > kProgressThreshold;
        ProgressCallback progress = GetProgressCallback();
        if (many && progress) {
            progress(PROGRESS_BEGIN, 0, 0, reinterpret_cast<LPARAM>(LoadText(14045)));
            progress(PROGRESS_RANGE, 0, count, 0);
            progress(PROGRESS_STEP, 0, 0, 0);
        }
        files().batchOpening = many;
        for (LONG i = 0; i < count; ++i) {
            char name[MAX_PATH + 1] = {};
            if (StdFileGetFileNameFromList(list, i, name) <= 0)
                break;
            // While the bar counts files the loader gets no callback, or each file's own progress
            // would disturb the count. A result of -3 ends the whole batch; other negative results
            // skip just this file.
            const LONG image = StdFileLoad(main, name, 0, many ? nullptr : progress);
            if (image == -3)
                break;
            if (image >= 0) {
                // An image that has no file name of its own is given the next untitled name.
                const std::string fileName = ImageTextAttribute(image, COR_CTL_FILE_NAME);
                HWND view = OpenImageWindow(
                    nullptr, image, fileName.empty() ? NextUntitledName(nullptr, nullptr) : nullptr, 0);
                if (!view)
                    break;
                RecordLoadStatement(image);
                BroadcastToolEvent(view, 1, TE_FILE_OPENED, openedCode(false), reinterpret_cast<LPARAM>(name));
            }
            // An answer of 1 from the callback stops the batch; files already opened stay open.
            if (many && progress && progress(PROGRESS_STEP, i + 1, 0, 0) == 1)
                break;
        }
        files().batchOpening = false;
        GlobalFree(list);
        BroadcastToolEvent(main, 1, TE_FILE_BATCH, 0, 0);
        if (many && progress)
            progress(PROGRESS_END, 0, 0, 0);
        UpdateStatusControls();
    }
    // Sent even when the file dialog gave no list.
    BroadcastToolEvent(main, 1, TE_IMAGE_LIST_CHANGED, 0, 0);
}

// The document is closed only after QueryCloseImage agrees; a refusal leaves the window as it is.
void CloseActiveImage()
{
    HWND view = GetActiveImageWindow();
    if (!view)
        return;
    CVtwinDoc* doc = DocumentOfView(view);
    if (doc && QueryCloseImage(view, nullptr))
        doc->onCloseDocument();
}

// Saves every frame, whatever frame range is set. Returns -1 without an image window record,
// otherwise the result of StdFilePut, where 0 is success and announces the save.
int SaveImageWindow(HWND window)
{
    ImageWindowRecord* record = GetImageWindowRecord(window);
    if (!record)
        return -1;
    const int image = record->image;
    COR_FRAME_RANGE kept {};
    CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &kept);
    LONG frames = 1;
    CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    // The user's range was read into `kept` first; the save runs with the range from 0 over all
    // frames in steps of 1. The range is put back before the result is looked at, so a failed save
    // restores it too.
    COR_FRAME_RANGE whole {0, frames, 1};
    CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &whole);
    RECT r {};
    GetWindowRectOrImage(&r, record, 0);
    const LONG rect[4] = {r.left, r.top, r.right, r.bottom};
    const LONG result = StdFilePut(GetMainWindow(), record->docId, image, rect, GetProgressCallback());
    CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &kept);
    if (result == 0)
        NotifyImageOpened(record, openedCode(true));
    return static_cast<int>(result);
}

// Unlike SaveImageWindow it leaves the frame range alone. Returns -1 without a record, 0 on
// success, else the result of StdFileExport.
int SaveImageAs()
{
    HWND view = GetActiveImageWindow();
    ImageWindowRecord* record = GetImageWindowRecord(view);
    if (!record)
        return -1;
    RECT r {};
    GetWindowRectOrImage(&r, record, 1);
    const LONG rect[4] = {r.left, r.top, r.right, r.bottom};
    LONG result = 0;
    {
        HelpContext help(215);
        result = StdFileExport(GetMainWindow(), record->docId, record->image, rect, GetProgressCallback());
    }
    if (result != 0)
        return static_cast<int>(result);
    std::string name = ImageTextAttribute(record->image, COR_CTL_FILE_NAME);
    // Keeps what follows the last separator, of either kind: "C:\a\b.tif" gives "b.tif". A name
    // without one stays whole.
    if (const size_t slash = name.find_last_of("\\/"); slash != std::string::npos)
        name = name.substr(slash + 1);
    name = name.substr(0, 250);
    if (!VtFrmIsVisible(view)) {
        SetWindowName(view, name.c_str());
        SetSequenceTitle(view, 1);
    }
    NotifyImageOpened(record, openedCode(true));
    return 0;
}

HWND OpenRecentFile(int id)
{
    // Menu ids 150 to 157 are entries 0 to 7, while the recorded statement counts from 1: id 152
    // is index 2 and records VtWsLoadNumber(3).
    const int index = id - 150;
    if (index < 0 || index > 7)
        return nullptr;
    const std::string path = GetRecentFilePath(index);
    if (path.empty())
        return nullptr;
    int32_t values[3];
    GetRecentFileValues(index, values);
    // A first value of -1 marks an ordinary file; otherwise the three values go to the sequence
    // loader.
    const LONG image = values[0] == -1 ? StdFileLoad(GetMainWindow(), path.c_str(), nullptr, GetProgressCallback())
                                       : SequenceFileLoadEx(GetMainWindow(), -1, path.c_str(), "", values[0], values[1],
                                           values[2], 1, GetProgressCallback());
    if (image < 0) {
        // An entry that fails to load is dropped from the list; a failure to open the window keeps
        // it.
        RemoveRecentFile(index);
        return nullptr;
    }
    HWND view = OpenImageWindow(nullptr, image, nullptr, 0);
    if (!view)
        return nullptr;
    RecordStatement("VtWsLoadNumber(%d)", id - 149);
    BroadcastToolEvent(view, 1, TE_FILE_OPENED, openedCode(false), reinterpret_cast<LPARAM>(path.c_str()));
    BroadcastToolEvent(GetMainWindow(), 1, TE_IMAGE_LIST_CHANGED, 0, 0);
    return view;
}

int OpenDroppedFileList(const std::vector<std::string>& paths)
{
    int opened = 0;
    for (const std::string& path : paths) {
        appfw::Document* doc = ImageDocTemplate()->openDocumentFile(path.c_str());
        // The cast of a null document is null, so a file that failed to open is neither counted
        // nor added to the recent files.
        if (auto* vt = dynamic_cast<CVtwinDoc*>(doc)) {
            appfw::View* view = vt->firstView();
            if (ImageWindowRecord* record = GetImageWindowRecord(view ? view->hwnd() : nullptr))
                record->opening = 0;
            AddRecentFile(path.c_str(), vt->image);
            ++opened;
        }
    }
    return opened;
}

// The names are copied out before any file is opened, and DragFinish comes last because it frees
// the handle they are read from.
void OpenDroppedFiles(HANDLE drop)
{
    auto hdrop = reinterpret_cast<HDROP>(drop);
    std::vector<std::string> paths;
    // Index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFile(hdrop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        char name[MAX_PATH + 1] = {};
        if (DragQueryFile(hdrop, i, name, sizeof name) > 0)
            paths.emplace_back(name);
    }
    OpenDroppedFileList(paths);
    DragFinish(hdrop);
}

// The answer says whether the id belongs here, not whether the command succeeded: a cancelled
// dialog or a missing active image still gives 1.
int HandleFrameworkFileCommand(UINT id)
{
    switch (id) {
    case appfw::ID_FILE_NEW:
        NewImageCommand();
        return 1;
    case appfw::ID_FILE_OPEN:
        OpenImageFiles();
        return 1;
    case appfw::ID_FILE_CLOSE:
        CloseActiveImage();
        return 1;
    case appfw::ID_FILE_SAVE:
        if (HWND view = GetActiveImageWindow())
            SaveImageWindow(view);
        return 1;
    case appfw::ID_FILE_SAVE_AS:
        SaveImageAs();
        return 1;
    default:
        return 0;
    }
}
