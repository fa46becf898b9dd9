// The input/output page: which table goes where, the output itself, and
// the load and save buttons of the tool's files.
#include "iopage.h"

#include "featurespage.h"
#include "msrfilecmds.h"
#include "outlinefiles.h"
#include "measdialog.h"
#include "measpage.h"
#include "meastools.h"
#include "vtutil/files.h"

#include "kspfx/dialogpage.h"
#include "kspfx/cliptext.h"
#include "kspfx/host.h"
#include "ksgrid32.h"
#include "vtmcall32.h"
#include "vtutil/placement.h"
#include "vtutil/resources.h"
#include "vtutil/settings.h"

#include <vtsys/commdlg.h>
#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace vtmsur {

namespace {

// ---- Texts ----

constexpr const char* kCaptionSaveData = "データを保存";            // 10045
constexpr const char* kCaptionLoadFeatures = "図形をロード";        // 10043
constexpr const char* kCaptionSaveFeatures = "図形を保存";          // 10044
constexpr const char* kCaptionLoadOutline = "アウトラインをロード"; // 10042

// The filter, "|" between the parts as the tool's strings keep them.
constexpr const char* kTextFilter = "ﾃｷｽﾄﾌｧｲﾙ(*.txt)|*.txt|すべてのﾌｧｲﾙ (*.*)|*.*||";

// ---- Template 151 ----

using namespace vtutil::styles;

// DS_CONTROL makes the page work as a child of another dialog, so the Tab key moves through its
// controls together with the parent's.
constexpr DWORD kPageStyle = WS_CHILD | DS_CONTROL;

// The ids of the three table buttons and of the six destination buttons run on without a gap, and
// a button's distance from the first of its run is the value kept in m_data or m_dest. A button
// moved or put in between must keep that match. WS_GROUP starts each run, and on the options
// button it ends the destinations.
const VtDlgItem kItems[] = {
    {kIdTableFeatures, "BUTTON", "図形タブ", kRadio | WS_GROUP, 0, 13, 15, 100, 10},
    {kIdTableFeatures + 1, "BUTTON", "統計", kRadio, 0, 13, 27, 100, 10},
    {kIdTableFeatures + 2, "BUTTON", "測定値", kRadio, 0, 13, 39, 100, 10},
    {kIdToClipboard, "BUTTON", "クリップボード", kRadio | WS_GROUP, 0, 136, 15, 106, 10},
    {kIdToClipboard + 1, "BUTTON", "ファイル...", kRadio, 0, 136, 27, 106, 10},
    {kIdToClipboard + 2, "BUTTON", "ファイル(アペンド)...", kRadio, 0, 136, 39, 106, 10},
    {kIdToClipboard + 3, "BUTTON", "データ転送", kRadio, 0, 136, 51, 106, 10},
    {kIdToClipboard + 4, "BUTTON", "プリンター", kRadio, 0, 136, 63, 106, 10},
    {kIdToClipboard + 5, "BUTTON", "アウトプットウィンドウ", kRadio, 0, 136, 75, 106, 10},
    {kIdTransferOptions, "BUTTON", "オプション...", kButton | WS_GROUP, 0, 7, 62, 56, 14},
    {kIdOutputNow, "BUTTON", "出力する", kButton, 0, 67, 62, 56, 14},
    {kIdLoadFeatures, "BUTTON", "ロード...", kButton, 0, 13, 110, 60, 14},
    {kIdSaveFeatures, "BUTTON", "保存...", kButton, 0, 79, 110, 60, 14},
    {kIdLoadAsTemplate, "BUTTON", "テンプレートとしてロード", kCheck, 0, 13, 127, 160, 10},
    // The frames last, below the controls they hold.
    {-1, "BUTTON", "出力データ", kFrame, 0, 7, 4, 116, 52},
    {-1, "BUTTON", "出力先", kFrame, 0, 130, 4, 118, 88},
    {-1, "BUTTON", "図形", kFrame, 0, 7, 98, 241, 42},
};
const VtDlgTemplate kTemplate = {nullptr, kInputOutputTemplate, "", kPageStyle, 0, 0, 256, 166, kItems,
    vtutil::ItemCount(kItems), "MS UI Gothic", 9};
const vtutil::DialogTemplates g_templates {&kTemplate};

HINSTANCE ownModule()
{
    // Finds the module by the address of data compiled into it, so the answer is the module that
    // holds this page and not simply the program that loaded it.
    return vtsysModuleFromAddress(&kTemplate);
}

// True when either the tool's own state or the host says a macro runs. The callers use it to keep
// message boxes closed and to record nothing; a tool without a state leaves the answer to the
// host.
bool macroRunning(MeasurementTask& task)
{
    const ToolState* s = task.state(false);
    return (s && s->macroRunning) || pfx::MacroRunning(task.MainWindow());
}

// A filter kept with "|" between its parts as the dialog takes it, with a
// zero for each "|".
std::string dialogFilter(const char* kept)
{
    std::string f = kept;
    // The string keeps the zeros inside it, so "A|*.txt||" becomes A, zero, *.txt, zero, zero: the
    // double zero that ends the dialog's list. The result has to stay alive while the dialog uses
    // its c_str().
    std::replace(f.begin(), f.end(), '|', '\0');
    return f;
}

// The tool window disabled while an output runs, enabled again on every
// way out when it was.
class WindowDisabled {
public:
    explicit WindowDisabled(MeasurementTask& task)
    {
        if (MeasurementDialog* w = WindowOf(task)) {
            m_window = w->hwnd();
            // Remembers whether the window was enabled before. A window that something else had
            // already disabled is left alone here, and the destructor does not enable it either.
            m_was = IsWindowEnabled(m_window) != FALSE;
            if (m_was)
                EnableWindow(m_window, FALSE);
        }
    }
    ~WindowDisabled()
    {
        // The window may have been destroyed while the output ran, so the handle is tested again
        // before it is used.
        if (m_window && m_was && IsWindow(m_window))
            EnableWindow(m_window, TRUE);
    }
    // A copy would enable the window at its own end, while the output still runs.
    WindowDisabled(const WindowDisabled&) = delete;
    WindowDisabled& operator=(const WindowDisabled&) = delete;

private:
    HWND m_window = nullptr;
    bool m_was = false;
};

OutputOutcome failed(int fileError, std::string why)
{
    OutputOutcome o;
    o.fileError = fileError;
    o.why = std::move(why);
    return o;
}

// The length passed is that of the text without its terminating zero. The block is handed out in
// OutputOutcome::block and is not freed in this file, so whoever receives it has to see to it.
HGLOBAL textBlock(const std::string& text)
{
    return KsTextBlock(text.data(), static_cast<DWORD>(text.size()), GMEM_MOVEABLE | GMEM_ZEROINIT, 1);
}

// The grid that shows a table, its page's window made and shown first
// (the page shown before comes back with `restore`); null without a tool
// window.
HWND gridOf(MeasurementTask& task, int kind, int& previousPage)
{
    // -1 stands for "no page to go back to", and print() then switches nothing.
    previousPage = -1;
    MeasurementDialog* w = WindowOf(task);
    if (!w)
        return nullptr;
    const int page = kind == kTableMeasurements ? kPageMeasurements : kPageFeatures;
    previousPage = w->SwitchPage(page);
    if (kind == kTableMeasurements) {
        // The page interface does not offer the grid, so the concrete page is asked for; a page of
        // another type gives null, which print() reports as a failure.
        auto* p = dynamic_cast<MeasurementTablePage*>(MeasurementsPageOf(task));
        return p ? p->Grid() : nullptr;
    }
    auto* p = dynamic_cast<FeaturesTablePage*>(FeaturesPageOf(task));
    if (!p)
        return nullptr;
    return kind == kTableStatistics ? p->StatisticsGrid() : p->FeatureGrid();
}

// Printing works on the live grid and not on the table's text, so unlike the other destinations it
// needs the tool window and switches its page for a while.
OutputOutcome print(MeasurementTask& task, int kind)
{
    int previous = -1;
    const HWND grid = gridOf(task, kind, previous);
    OutputOutcome o;
    if (!grid || !IsWindow(grid)) {
        o = failed(kFileErrorNothing, "printing a table needs the tool window, which shows its grid");
    } else {
        // 1 means printed and 0 that no printer was had; any other value is reported as a failed
        // job.
        const LONG printed = GridPrintEx(grid, 0);
        o.ok = printed == 1;
        if (!o.ok)
            o = failed(kFileErrorNothing, printed == 0 ? "no printer was had" : "the print job failed");
    }
    // Reached after success and failure alike, so the user gets the earlier page back either way.
    // The tool window is looked up again rather than kept across the print job.
    if (previous >= 0)
        if (MeasurementDialog* w = WindowOf(task))
            w->SwitchPage(previous);
    return o;
}

// ---- The page ----

class InputOutputPageImpl : public pfx::DialogPage<InputOutputPage> {
public:
    explicit InputOutputPageImpl(MeasurementTask& task)
        : m_task(task)
    {
    }
    // The window goes while this class is still whole, so messages sent during its destruction can
    // still reach the overrides here.
    ~InputOutputPageImpl() override { destroyWindow(); }

    HWND Create(HWND toolWindow, const RECT& area) override
    {
        // A second call makes nothing new and hands back the window there is.
        if (Window())
            return m_window;
        if (!makeWindow(ownModule(), kTemplate, toolWindow))
            return nullptr;
        m_made = true;
        Place(area);
        Refresh(true);
        return m_window;
    }
    void Place(const RECT& area) override { PlaceFixedPage(Window(), area); }
    // The choices follow what the tool shows: the statistics only while
    // the statistics table is shown, the measurements only in the advanced
    // layout, saving and output only with features.
    void Refresh(bool) override
    {
        const ToolState* s = m_task.state(false);
        const bool statistics = s && s->options.showStatistics;
        // Done before the window test, so a choice of the statistics falls back to the features
        // even while the page has no window, and OutputData() does not answer with a table that is
        // hidden.
        if (!statistics && m_data == kTableStatistics)
            m_data = kTableFeatures;
        if (!Window())
            return;
        const MeasurementDocument* d = TableDocument(m_task);
        // Without a document, or with one that has no features, both the save and the output
        // button are disabled.
        const bool features = d && d->Count() > 0;
        m_filling = true;
        for (int i = 0; i < 3; ++i)
            CheckDlgButton(m_window, kIdTableFeatures + i, m_data == i ? BST_CHECKED : BST_UNCHECKED);
        for (int i = 0; i < 6; ++i)
            CheckDlgButton(m_window, kIdToClipboard + i, m_dest == i ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(m_window, kIdLoadAsTemplate, m_loadAsTemplate ? BST_CHECKED : BST_UNCHECKED);
        enable(kIdTableFeatures + 1, statistics);
        enable(kIdTableFeatures + 2, s && s->layout == 1);
        enable(kIdTransferOptions, m_dest == kOutTransfer);
        enable(kIdSaveFeatures, features);
        enable(kIdOutputNow, features);
        m_filling = false;
    }
    void LoadSettings(const PageStore& store) override
    {
        const int data = store.getInt("OutputData", kTableFeatures);
        // The stored number may be anything, so an unknown table falls back to the features.
        m_data = KnownTableKind(data) ? data : kTableFeatures;
        const int dest = store.getInt("OutputDest", kOutWindow);
        // The destinations with a button run from kOutClipboard to kOutWindow; a stored value
        // outside that range becomes the output window.
        m_dest = dest >= kOutClipboard && dest <= kOutWindow ? dest : kOutWindow;
        const int load = store.getInt("LoadInteractively", 1);
        // Only a stored 0 turns the option off; 1, 2 or a missing entry all give true.
        m_loadAsTemplate = load == 0 ? false : true;
        // The name is kept in the tool's settings section and not in the page store. It is cut to
        // 259 bytes here and again when it is saved.
        m_fileName = CkSetting(m_task.MainWindow(), kSection).GetString("OutputFileName", "").substr(0, 259);
    }
    // Only once the page's window was made: until then the user changed
    // nothing of it.
    void SaveSettings(PageStore& store) override
    {
        if (!m_made)
            return;
        store.setInt("OutputData", m_data);
        store.setInt("OutputDest", m_dest);
        store.setInt("LoadInteractively", m_loadAsTemplate ? 1 : 0);
        CkSetting(m_task.MainWindow(), kSection).SetString("OutputFileName", m_fileName.substr(0, 259).c_str());
    }

    int OutputData() const override { return m_data; }
    int OutputDest() const override { return m_dest; }
    std::string OutputFileName() const override { return m_fileName; }
    bool LoadAsTemplate() const override { return m_loadAsTemplate; }
    int LastFileError() const override { return m_fileError; }

private:
    void enable(int id, bool on) { EnableWindow(GetDlgItem(m_window, id), on ? TRUE : FALSE); }
    bool checked(int id) const { return IsDlgButtonChecked(m_window, id) == BST_CHECKED; }

    void command(int id, int code) override
    {
        if (code != BN_CLICKED)
            return;
        if (id >= kIdTableFeatures && id <= kIdTableFeatures + 2) {
            // The button's state is read back, so a click that leaves it unchecked does not change
            // the choice. The third button, for example, gives 2.
            if (checked(id))
                m_data = id - kIdTableFeatures;
            return;
        }
        if (id >= kIdToClipboard && id <= kIdToClipboard + 5) {
            if (checked(id))
                m_dest = id - kIdToClipboard;
            // Keeps the options button in step at once, without a full Refresh.
            enable(kIdTransferOptions, m_dest == kOutTransfer);
            return;
        }
        switch (id) {
        case kIdLoadAsTemplate:
            m_loadAsTemplate = checked(id);
            return;
        case kIdTransferOptions:
            DDEoptions(m_task.MainWindow());
            return;
        case kIdOutputNow:
            output();
            return;
        case kIdLoadFeatures:
            load();
            return;
        case kIdSaveFeatures:
            save();
            return;
        default:
            return;
        }
    }

    void output()
    {
        // For destinations other than a file the remembered name is still passed on; it is then
        // used only for the recorded statement.
        std::string path = m_fileName;
        if (m_dest == kOutFile || m_dest == kOutAppend) {
            if (!ChooseTextFile(m_window, path, m_dest == kOutAppend))
                return;
            // Stored before the output runs, so the chosen name is remembered even when writing
            // fails. A cancelled dialog has already returned and leaves the old name.
            m_fileName = path;
        }
        const OutputOutcome o = SaveTableData(m_task, m_data, m_dest, path);
        m_fileError = o.fileError;
        if (!o.ok) {
            std::fprintf(stderr, "Vistrel Prime: measurement tool: the output failed: %s\n", o.why.c_str());
            ReportFileError(m_task, m_window, m_fileError, kCaptionSaveData);
        }
        Refresh(false);
    }

    void load()
    {
        int filter = 1;
        const std::string path = ChooseFileToLoad(m_task, filter);
        if (path.empty())
            return;
        // Both the page's code and the task's are cleared first, so what is read back after the
        // load belongs to this load and not to an earlier one.
        m_fileError = 0;
        ClearFileError(m_task);
        const int mode = m_loadAsTemplate ? MLOAD_INTERACTIVE : MLOAD_RELOAD;
        // A measurement file by its filter and its first bytes; otherwise
        // an outline file, and a file that is none of those is tried as a
        // measurement file for its message.
        bool outline = false;
        if (filter == 1 && IsMeasurementFile(m_task, path)) {
            LoadMeasurementFile(m_task, path, mode);
        } else {
            std::string why;
            const OutlineLoadResult r = LoadOutlineFile(m_task, path, &why);
            if (r == OutlineLoadResult::notOutline)
                LoadMeasurementFile(m_task, path, mode);
            else
                outline = true;
        }
        // The namespace is spelled out because the member LastFileError() hides the free function
        // of that name inside this class.
        m_fileError = vtmsur::LastFileError(m_task);
        if (m_fileError)
            ReportFileError(m_task, m_window, m_fileError, outline ? kCaptionLoadOutline : kCaptionLoadFeatures);
        Refresh(false);
    }

    void save()
    {
        int filter = 1;
        const std::string path = ChooseFileToSave(m_task, filter);
        if (path.empty())
            return;
        m_fileError = 0;
        ClearFileError(m_task);
        // The second filter of the dialog is the outline format; every other choice saves a
        // measurement file.
        if (filter == 2) {
            std::string why;
            // Only `failed` counts as an error; any other result ends without a message.
            if (SaveOutlineFile(m_task, path, &why) == OutlineSaveResult::failed) {
                m_fileError = kFileErrorWrite;
                // During a macro ReportFileError only beeps, so the reason goes to the error
                // output instead.
                if (macroRunning(m_task))
                    std::fprintf(stderr, "%s: %s\n", kCaptionSaveFeatures, why.c_str());
            }
        } else if (!SaveMeasurementFile(m_task, path)) {
            m_fileError = vtmsur::LastFileError(m_task);
        }
        if (m_fileError)
            ReportFileError(m_task, m_window, m_fileError, kCaptionSaveFeatures);
    }

    INT_PTR message(UINT msg, WPARAM wParam, LPARAM) override
    {
        // wParam is nonzero when the window is being shown. Features or options may have changed
        // while the page was hidden, so its buttons are brought up to date; FALSE leaves the
        // message to the default handling.
        if (msg == WM_SHOWWINDOW && wParam)
            Refresh(false);
        return FALSE;
    }

    // Held by reference, so the task has to outlive the page.
    MeasurementTask& m_task;
    bool m_made = false;
    int m_data = kTableFeatures;
    int m_dest = kOutWindow;
    bool m_loadAsTemplate = true;
    std::string m_fileName;
    // The code of the last output, load or save, 0 when it had none.
    int m_fileError = 0;
};

} // namespace

// ---- The output ----

bool TableTextOf(MeasurementTask& task, int kind, std::string& text)
{
    // Without a document or with an unknown kind the answer is false and `text` stays as it was.
    MeasurementDocument* d = TableDocument(task);
    const ToolState* s = task.state(false);
    if (!d || !KnownTableKind(kind))
        return false;
    switch (kind) {
    case kTableFeatures:
        text = TableText(FeatureTableCells(*d, s && s->options.showFitPoints));
        return true;
    case kTableStatistics:
        // Computed just before the cells are made, so the text shows the features as they are now
        // and not the values of an earlier call.
        d->ComputeStatistics();
        text = TableText(StatisticsTableCells(*d));
        return true;
    default: {
        std::vector<TableEntryRef> entries;
        // TableRowsOf gives indexes into task.rows, not the rows themselves. Each row knows its
        // feature only by id, so the feature is looked up in the document.
        for (size_t i : TableRowsOf(task, d)) {
            const MeasurementRow& r = task.rows[i];
            entries.push_back({d->FindById(r.featureId), r.code, r.entry});
        }
        text = TableText(MeasurementTableCells(entries, s ? s->options.passFailType : 0));
        return true;
    }
    }
}

OutputOutcome SaveTableData(MeasurementTask& task, int kind, int destination, const std::string& path)
{
    // A wrong kind or destination is refused before the window is disabled or any text is made,
    // and carries file error 0, unlike the failures further down.
    if (!KnownTableKind(kind))
        return failed(0, "there is no table " + std::to_string(kind));
    if (!KnownDestination(destination))
        return failed(0, "there is no destination " + std::to_string(destination));
    // The guard needs its name: an unnamed object would be destroyed at the end of this statement.
    // As it stands, it lasts until the function returns, on each of the paths below.
    const WindowDisabled disabled(task);
    OutputOutcome o;
    if (destination == kOutPrinter) {
        o = print(task, kind);
    } else {
        std::string text;
        if (!TableTextOf(task, kind, text))
            return failed(kFileErrorNothing, "the active image has no measurements");
        switch (destination) {
        case kOutFile:
        case kOutAppend: {
            const FileResult r = WriteTableFile(path, text, destination == kOutAppend);
            if (!r.ok())
                return failed(r.code, r.why + " (file error " + std::to_string(r.code) + ")");
            o.ok = true;
            break;
        }
        case kOutMemory:
            o.block = textBlock(text);
            o.ok = o.block != nullptr;
            if (!o.ok)
                return failed(kFileErrorNothing, "there is no memory for the table's text");
            return o; // not recorded
        case kOutClipboard:
        case kOutTransfer: {
            MeasurementDialog* w = WindowOf(task);
            // The tool window owns the clipboard text when there is one, otherwise the main
            // window, so this also works without the tool window.
            if (!pfx::putTextOnClipboard(w ? w->hwnd() : task.MainWindow(), text))
                return failed(kFileErrorNothing, "the clipboard does not take the table");
            if (destination == kOutTransfer)
                DDEclipboard(); // tells the user where the table went
            o.ok = true;
            break;
        }
        case kOutWindow:
            // A negative answer is the failure; zero and above count as taken.
            if (VtOutput(OutputWindowText(text).c_str()) < 0)
                return failed(kFileErrorNothing, "the output window does not take the table");
            o.ok = true;
            break;
        default:
            break;
        }
    }
    // Only an output that succeeded is recorded, and none while a macro runs, since replaying a
    // macro would otherwise record its own statements again.
    if (o.ok && !macroRunning(task))
        RecordStatement(task, SaveDataStatement(path, kind, destination));
    return o;
}

bool ChooseTextFile(HWND owner, std::string& path, bool append)
{
    const std::string filter = dialogFilter(kTextFilter);
    // An append starts from the earlier name; a new file starts with an empty box. snprintf cuts a
    // name that is too long and still ends it with a zero.
    char file[1024] = {};
    if (append)
        std::snprintf(file, sizeof file, "%s", path.c_str());
    OPENFILENAMEA ofn {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrTitle = kCaptionSaveData;
    // Added when the user types no extension: "table" becomes "table.txt".
    ofn.lpstrDefExt = "txt";
    // The question about overwriting is asked only when the file would be replaced; appending to
    // an existing file is the normal case.
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | (append ? 0 : OFN_OVERWRITEPROMPT)
        | (GetGuiStyle() == VT_GUISTYLE_WIN95 ? OFN_EXPLORER : 0);
    if (!GetSaveFileName(&ofn) || !file[0])
        return false;
    // Reached only after the user confirmed a name, so on cancel the caller's path is unchanged.
    path.assign(file, strnlen(file, sizeof file));
    return true;
}

HGLOBAL GetTableText(MeasurementTask& task, int kind)
{
    // The memory destination needs no path and returns before the recording. Only the block comes
    // back; the reason for a failure is dropped.
    return SaveTableData(task, kind, kOutMemory, std::string()).block;
}

void ReportFileError(MeasurementTask& task, HWND owner, int fileError, const char* caption)
{
    const char* text = FileErrorText(fileError);
    // A code without a text, such as one that stands for no error, is passed over silently.
    if (!*text)
        return;
    // A message box would hold up a running macro until someone closed it, so a sound has to do.
    if (macroRunning(task))
        MessageBeep(MB_ICONWARNING);
    else
        MessageBox(owner, text, caption, MB_OK | MB_ICONWARNING);
}

std::unique_ptr<MeasurementPage> MakeInputOutputPage(MeasurementTask& task)
{
    // When there is no memory for the object, the pointer comes back empty instead of an
    // exception, so the caller has to test it.
    return std::unique_ptr<MeasurementPage>(new (std::nothrow) InputOutputPageImpl(task));
}

} // namespace vtmsur
