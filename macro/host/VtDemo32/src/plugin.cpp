// The macro player's library object, its task and its exports: the tool
// protocol (InterfaceFunction, ResourceFunction, the client procedure) and
// the macro commands VtDemoShow, VtDemoSet and VtDemoGet.
#include "overview.h"
#include "player.h"

#include "kspfx/tool.h"
#include "vtbas32.h"
#include "vtdemo32_macro.h"
#include "vtmcall32_commands.h"
#include "vtproto/appmsg.h"
#include "vtbase/file.h"
#include "vtutil/basicstr.h"

#include <vtsys/commdlg.h>
#include <vtsys/shellopen.h>
#include <vtsys/winbase.h>

#include <cstdio>
#include <cstring>
#include <utility>

PFX_DECLARE_CLIENT_PROC(Task1ClientProc);
// Commands of the macro command library served in the caller's process
// (their declarations are the library's own).
VT_EXPORT LONG VtAppGet(LONG attribute, LONG parameter, void* out);
VT_EXPORT LONG VtAppSet(LONG attribute, LONG value);

namespace vtdemo {

const char* DemoText(int id)
{
    switch (id) {
    case 1004:
        return "Macros demonstrating biological applications";
    case 1005:
        return "Macros demonstrating industrial applications";
    case 1006:
        return "Macros demonstrating display methods";
    case 1007:
        return "Demonstration macros";
    case 1009:
        return "Biological";
    case 1010:
        return "Industrial";
    case 1011:
        return "Display";
    case 1012:
        return "All Demos";
    case 1013:
        return "Macro Tools";
    case 1014:
        return "Macro tools - These add functionality to Vistrel";
    case 1015:
        return "List of macros";
    case 1016:
        return "In: %s";
    case 1017:
        return "Select a Macro List in the desired folder";
    case 1018:
        return "Macro Player Lists (MPL)|*.mpl||";
    case 1019:
        return "No category description provided";
    default:
        return "";
    }
}

namespace {

// VtAppGet and VtAppSet attribute 54: timed macro messages wait for the user.
constexpr LONG kStopForUser = 54;
constexpr int kAttrListPath = 2;

// The record of REQ_OPEN_SCRIPT.
struct OpenScriptRequest {
    const char* macroFile;
    const char* macroName;
    int32_t macroNumber;
};

// The script the macro host holds as the user's current one ("" none).
std::string currentScript()
{
    char path[MAX_PATH] = {};
    VtBasicControl(VTB_FILENAME, 0, path);
    path[MAX_PATH - 1] = '\0';
    return path;
}

std::string withSeparator(std::string folder)
{
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder;
}

// The macro file of an entry: a name without a folder that lies beside the
// list file is that file, as the lists are installed with their macros;
// anything else goes to the main program as written.
std::string macroFileOf(const MacroPlayEntry& entry)
{
    const std::string& file = entry.macroFile;
    if (file.empty() || file.front() == '/')
        return file;
    const size_t slash = entry.listFile.find_last_of('/');
    if (slash == std::string::npos)
        return file;
    const std::string beside = entry.listFile.substr(0, slash + 1) + file;
    return vtbase::fileExists(beside) ? beside : file;
}

// The one library object, the library's tool object of the kit.
class DemoApp : public pfx::TaskTool<DemoTask> {
public:
    ~DemoApp() override { dropTask(); }
    int menu(const pfx::MenuCall& call) override;

    // A task that is playing goes when its play loop has ended (the loop
    // serves messages, among them the one that ends the program).
    void dropTask() override
    {
        if (DemoTask* playing = m_task.get(); playing && playing->playing()) {
            playing->endAfterPlaying();
            return;
        }
        m_task.drop();
    }
};

DemoApp& theApp()
{
    DemoApp& app = pfx::The<DemoApp>();
    app.Start();
    return app;
}

} // namespace

// ---- The task ----

DemoTask::DemoTask(HWND mainWindow)
    : CkPluginTask(mainWindow, kSection)
{
    RegisterClient(CLIENT_TYPE_FOLLOWS, &Task1ClientProc);
    CkSetting settings(mainWindow, kSection);
    const std::string defaultFolder = withSeparator(request(REQ_GET_MODULE_FOLDER)) + "scripts/";
    m_read.listPath = settings.GetString("MacroListPath", defaultFolder.c_str());
    m_listFolder = withSeparator(m_read.listPath);
    m_listFile = settings.GetString("MacroListFile", m_read.listPath.c_str());
    showOnStartup = m_read.showOnStartup = settings.GetInt("ShowOnStartup", 1);
    filter = m_read.filter = settings.GetInt("DemoFilter", kCategoryDemos);
    loop = m_read.loop = settings.GetInt("LoopDemos", 0);
    wait = m_read.wait = settings.GetInt("WaitDemos", 1);
    // Shows the player at one start only: the key goes as it is read.
    const std::string ini = request(REQ_GET_PROFILE_PATH);
    if (!ini.empty()) {
        showOnce = static_cast<int>(GetPrivateProfileInt(kSection, "ShowOnStartupOnce", 0, ini.c_str()));
        if (showOnce)
            WritePrivateProfileString(kSection, "ShowOnStartupOnce", nullptr, ini.c_str());
    }
}

DemoTask::~DemoTask()
{
    if (m_window && m_window->hwnd())
        DestroyWindow(m_window->hwnd());
    m_window = nullptr;
    UnregisterClient();
    // Only what changed is written: a run that changed nothing (a batch run
    // among them) leaves the settings as they were.
    CkSetting settings(MainWindow(), kSection);
    if (m_listFolder != withSeparator(m_read.listPath))
        settings.SetString("MacroListPath", m_listFolder.c_str());
    const std::pair<const char*, std::pair<int, int>> values[] = {
        {"ShowOnStartup", {showOnStartup, m_read.showOnStartup}},
        {"DemoFilter", {filter, m_read.filter}},
        {"LoopDemos", {loop, m_read.loop}},
        {"WaitDemos", {wait, m_read.wait}},
    };
    for (const auto& [key, value] : values)
        if (value.first != value.second)
            settings.SetInt(key, value.first);
    lists.clear();
}

std::string DemoTask::request(WPARAM code) const
{
    char text[REQ_TEXT_BUFFER_SIZE] = {};
    PfxSendPluginMessage(code, reinterpret_cast<LPARAM>(text));
    text[sizeof text - 1] = 0;
    return text;
}

std::string DemoTask::programFolder() const
{
    return withSeparator(request(REQ_GET_PROGRAM_PATH));
}

BOOL DemoTask::OnShowTaskDlg(BOOL show)
{
    PfxRecordFunction("VtDemoShow(%d)", show);
    return ShowTaskWindow(m_window, show, [this] {
        LoadMacroLists(m_listFolder, lists);
        return new PlayerWindow(*this, MainWindow());
    });
}

int DemoTask::setListFolder(const char* text)
{
    std::string folder;
    if (text && *text && PfxSendPluginMessage(REQ_TEMPLATE_RUNNING, 0) == 0) {
        folder = withSeparator(text);
    } else {
        char file[kPathCapacity] = {};
        // The filter text: pairs separated by '|', as the string table keeps it.
        std::string filterText = DemoText(1018);
        for (char& c : filterText)
            if (c == '|')
                c = '\0';
        OPENFILENAME ofn {};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = m_window ? m_window->hwnd() : MainWindow();
        ofn.lpstrFilter = filterText.c_str();
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrInitialDir = m_listFolder.c_str();
        ofn.lpstrTitle = DemoText(1017);
        ofn.lpstrDefExt = "mpl";
        ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST;
        if (!GetOpenFileName(&ofn))
            return 0;
        const std::string chosen = file;
        const size_t slash = chosen.find_last_of("/\\");
        folder = slash == std::string::npos ? std::string() : chosen.substr(0, slash + 1);
        PfxRecordFunction("VtDemoSetStr(DEMO_ATTR_LISTPATH, 0, %s)", KsBasicQuote(folder).c_str());
    }
    // The folder must fit the settings' text of 260 bytes with its end.
    if (folder.size() >= kPathCapacity) {
        std::fprintf(
            stderr, "VtDemoSet: the folder %s is longer than %zu characters\n", folder.c_str(), kPathCapacity - 1);
        return 0;
    }
    m_listFolder = folder;
    LoadMacroLists(m_listFolder, lists);
    filter = kCategoryDemos;
    if (m_window) {
        m_window->fillList();
        m_window->fillFilter();
        m_window->refresh();
    }
    return 0;
}

bool DemoTask::hasOverviewPage() const
{
    return HasOverviewPage(programFolder(), lists.records);
}

void DemoTask::showOverview()
{
    std::string page;
    const auto choose = [this](const std::vector<int>& offered) {
        std::vector<std::string> titles;
        for (int i : offered)
            titles.push_back(lists.records[static_cast<size_t>(i)].title);
        return ChooseOverview(m_window ? m_window->hwnd() : MainWindow(), request(REQ_GET_CAPTION), titles);
    };
    if (BuildOverviewPage(programFolder(), lists.records, choose, page))
        ShellExecute(m_window ? m_window->hwnd() : MainWindow(), "open", page.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

int DemoTask::ClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    const int handled = CkPluginTask::ClientProc(window, slot, flag, event, wParam, lParam);
    return event == TE_APP_EXIT ? 0 : handled;
}

LRESULT DemoTask::OnTaskMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ENABLE:
        if (m_window && m_window->hwnd())
            EnableWindow(m_window->hwnd(), wParam != 0);
        return 0;
    case TE_QUERY_CLOSE_APP:
        return 0;
    case TE_STARTUP_DONE:
        // A player without a macro to play does not open at start.
        if (showOnStartup || showOnce) {
            if (!m_window)
                LoadMacroLists(m_listFolder, lists);
            if (!lists.entries.empty())
                OnShowTaskDlg(TRUE);
        }
        return 0;
    case TE_CLOSE_TOOLS:
        OnShowTaskDlg(FALSE);
        return 0;
    case TE_HELP_CONTEXT:
        pfx::AnswerHelpContext(lParam, kHelpContext);
        return 0;
    default:
        return 0;
    }
}

void DemoTask::playSelection()
{
    if (!m_window || m_playing)
        return;
    const std::vector<int> selected = m_window->selectedEntries();
    if (selected.empty())
        return;
    m_playing = true;
    {
        PlayingWindow playing(m_window->hwnd());
        VtDemoShow(0);
        int16_t saved = 0;
        VtAppGet(kStopForUser, 0, &saved);
        const bool shown = selected.size() > 1 || loop;
        if (shown) {
            playing.create(m_window ? m_window->hwnd() : MainWindow());
            playing.setItemText(kPlayingText, "");
            playing.showPlaying();
        }
        VtAppSet(kStopForUser, wait);
        // Each macro runs with its file loaded as the current script; the
        // user's own script comes back afterwards, so that what the user
        // records next goes into it and not into a demonstration's file.
        const std::string usersScript = currentScript();
        bool again = loop != 0;
        do {
            // A pass that found none of its entries (the lists were read
            // again meanwhile) ends the loop: it would turn without waiting.
            bool ranAny = false;
            for (int index : selected) {
                if ((shown && playing.halted()) || m_endRequested)
                    break;
                if (index < 0 || static_cast<size_t>(index) >= lists.entries.size())
                    continue;
                // A copy: the lists may be read again while the macro runs.
                const MacroPlayEntry entry = lists.entries[static_cast<size_t>(index)];
                if (shown) {
                    playing.setItemText(kPlayingText, entry.macroFile + ": " + entry.macroName);
                    VtMacroWait(1);
                }
                ranAny = true;
                const std::string file = macroFileOf(entry);
                OpenScriptRequest run {file.c_str(), entry.macroName.c_str(), -1};
                PfxSendPluginMessage(REQ_OPEN_SCRIPT, reinterpret_cast<LPARAM>(&run));
                VtMacroWait(20);
                if (shown)
                    again = !playing.halted();
            }
            if (!ranAny)
                break;
        } while (again && loop && !m_endRequested);
        if (!usersScript.empty() && !m_endRequested && currentScript() != usersScript) {
            OpenScriptRequest back {usersScript.c_str(), nullptr, -1};
            PfxSendPluginMessage(REQ_OPEN_SCRIPT, reinterpret_cast<LPARAM>(&back));
        }
        if (shown)
            playing.hidePlaying();
        VtAppSet(kStopForUser, saved);
        if (!m_endRequested)
            VtDemoShow(1);
        if (playing.hwnd())
            DestroyWindow(playing.hwnd());
    }
    m_playing = false;
    // The program ended meanwhile: the task goes now, as the last thing.
    if (m_endRequested)
        theApp().dropTask();
}

} // namespace vtdemo

using namespace vtdemo;

// ---- The library's entries ----

namespace vtdemo {

int DemoApp::menu(const pfx::MenuCall& call)
{
    Enter(call.mainWindow, call.progress);
    if (call.code != TOOL_CODE_AUTOSTART && call.code != 1)
        return -1;
    DemoTask* task = this->task(true);
    if (!task)
        return -1;
    if (call.code == 1)
        task->OnShowTaskDlg(TRUE);
    return 0;
}

} // namespace vtdemo

PFX_INTERFACE_FUNCTION(DemoApp)
// The library carries no bitmaps: code 1 answers two null bitmaps in the
// record's first two fields (the kit's default).
PFX_RESOURCE_FUNCTION(DemoApp)
PFX_MACRO_ENTRY(MacroExecFunction1, DemoApp, vtdemo32::kMacroExecFunction1Handlers)
PFX_CLIENT_PROC(Task1ClientProc, DemoApp)

namespace {

int16_t argument(const MacroCall& call, int i)
{
    return static_cast<int16_t>(call.request->values[i]);
}

bool enoughArguments(const MacroCall& call, int count, const char* command, const char* names)
{
    if (call.request && call.request->argCount >= count)
        return true;
    std::fprintf(stderr, "%s: %d arguments are needed (%s)\n", command, count, names);
    return false;
}

// Attribute 1 is reserved; 2 is the list folder.
LONG attributeRefusal(const char* command, int attribute)
{
    if (attribute == 1) {
        std::fprintf(stderr, "%s: attribute 1 is reserved\n", command);
        return MACRO_UNKNOWN_COMMAND;
    }
    std::fprintf(stderr, "%s: attribute %d is unknown (DEMO_ATTR_LISTPATH is 2)\n", command, attribute);
    return MCR_BAD_ARGUMENT;
}

} // namespace

LONG vtdemo32::serveVtDemoShow(const MacroCall& call)
{
    if (!enoughArguments(call, 1, "VtDemoShow", "show"))
        return MCR_BAD_ARGUMENT;
    DemoTask* task = theApp().task(false);
    if (!task)
        return MCR_NO_MEMORY;
    task->OnShowTaskDlg(argument(call, 0));
    return 0;
}

LONG vtdemo32::serveVtDemoSet(const MacroCall& call)
{
    if (!enoughArguments(call, 3, "VtDemoSet", "attribute, value, text"))
        return MCR_BAD_ARGUMENT;
    const int attribute = argument(call, 0);
    if (attribute != kAttrListPath)
        return attributeRefusal("VtDemoSet", attribute);
    DemoTask* task = theApp().task(false);
    if (!task)
        return MCR_NO_MEMORY;
    return task->setListFolder(MacroArgText(call.request, 2));
}

LONG vtdemo32::serveVtDemoGet(const MacroCall& call)
{
    if (!enoughArguments(call, 3, "VtDemoGet", "attribute, value, text"))
        return MCR_BAD_ARGUMENT;
    const int attribute = argument(call, 0);
    if (attribute != kAttrListPath)
        return attributeRefusal("VtDemoGet", attribute);
    DemoTask* task = theApp().task(false);
    char* out = MacroArgText(call.request, 2);
    if (!task)
        return MCR_NO_MEMORY;
    if (!out || call.request->sizes[2] <= 0)
        return MCR_BAD_ARGUMENT;
    const size_t room = static_cast<size_t>(call.request->sizes[2]);
    const std::string& text = task->listFile();
    const size_t n = std::min(text.size(), room - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    return 0;
}
