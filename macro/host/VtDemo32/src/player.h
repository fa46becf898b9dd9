// The macro player: what its library object, task and windows share.
//
// The library keeps one task (DemoTask), made by the first entry call that
// needs it: it holds the settings of section "Demos", the macro lists read
// from the list folder (macrolist.h) and the player window (PlayerWindow,
// modeless, made on the first show and kept until the task goes).  Playing
// runs each selected macro through the main program (REQ_OPEN_SCRIPT, which
// returns when the macro has ended) with a pause of two seconds after each;
// with several macros or the loop on, the small Playing window shows the
// running macro and its Halt button stops the run before the next macro.
// Everything runs on the main program's user-interface thread; a macro run
// and the pauses serve messages, so the windows and the player's own macro
// commands can be reached while the player plays.
#ifndef VTDEMO32_PLAYER_H
#define VTDEMO32_PLAYER_H

#include "kspfx/kspfx.h"
#include "macrolist.h"

#include <string>
#include <vector>

namespace vtdemo {

// The settings section, also the task's name.
inline constexpr const char* kSection = "Demos";
inline constexpr int kHelpContext = 149;
// Texts hold at most this many bytes with their terminator.
inline constexpr size_t kPathCapacity = 260;

// Control ids of the player window (dialog 110) and the Playing window (300).
enum : int {
    kPlayerDialog = 110,
    kMacroList = 201,
    kLoopCheck = 2006,
    kWaitCheck = 2007,
    kHaltButton = 2008,
    kBrowseButton = 2009,
    kPlayButton = 2010,
    kStartupCheck = 2012,
    kFilterBox = 2013,
    kShowOverviewButton = 2015,
    kMacroFileText = 2016,
    kPlayingText = 2017,
    kDescriptionBox = 2018,
    kOverviewChoice = 2019,
    kOverviewPrompt = 2020,
    kDoneButton = 2021,
    kPlayingDialog = 300,
    kSelectOverviewDialog = 301,
};

// The library's string table.
const char* DemoText(int id);

class PlayerWindow;
class PlayingWindow;

class DemoTask : public CkPluginTask {
public:
    explicit DemoTask(HWND mainWindow);
    ~DemoTask() override;

    // The show operation: records "VtDemoShow(n)", makes the window (and
    // reads the lists) on first use, shows or hides it.
    BOOL OnShowTaskDlg(BOOL show) override;
    int ClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam) override;

    // Sets the list folder to `text` (a separator added), or through the
    // file dialog when there is no text or a macro runs in template mode;
    // reloads the lists.  0.
    int setListFolder(const char* text);
    // Plays the macros selected in the player window.
    void playSelection();
    // The page to open for "Show Overview", opened through the shell.
    void showOverview();
    bool hasOverviewPage() const;

    bool playing() const { return m_playing; }
    void endAfterPlaying() { m_endRequested = true; }

    PlayerWindow* window() const { return m_window; }
    void windowGone() { m_window = nullptr; }
    const std::string& listFile() const { return m_listFile; }
    const std::string& listFolder() const { return m_listFolder; }
    std::string programFolder() const;

    MacroLists lists;
    int filter = kCategoryDemos;
    int loop = 0;
    int wait = 1;
    int showOnStartup = 1;
    int showOnce = 0;

private:
    LRESULT OnTaskMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    std::string request(WPARAM code) const;

    // The settings as read at creation.
    struct ReadSettings {
        std::string listPath;
        int showOnStartup = 1, filter = kCategoryDemos, loop = 0, wait = 1;
    };

    PlayerWindow* m_window = nullptr;
    ReadSettings m_read;
    std::string m_listFolder;
    std::string m_listFile;
    bool m_playing = false;
    bool m_endRequested = false;
};

// The player window: macro list, description, filter, options, buttons.
class PlayerWindow : public CkTaskDlg {
public:
    PlayerWindow(DemoTask& task, HWND parent);

    bool onInitDialog() override;
    bool onCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void fillList();
    void fillFilter();
    void refresh();
    // The entries selected, as indices into the task's macro entries, in
    // list order.
    std::vector<int> selectedEntries() const;

protected:
    void OnDestroy() override;

private:
    void cleanUp();
    DemoTask& m_task;
    HWND m_tip = nullptr;
};

// The Playing window: the running macro and "Halt Macros...".
class PlayingWindow : public appfw::Dialog {
public:
    explicit PlayingWindow(HWND parent);
    bool halted() const { return m_halted; }
    void showPlaying();
    void hidePlaying();
    bool onCommand(WPARAM wParam, LPARAM lParam) override;
    void onCancel() override { }
    void onOK() override { }

private:
    HWND m_mainWindow = nullptr;
    bool m_halted = false;
};

// The selection of one overview when no combined page can be made:
// the position in `titles` chosen, or -1 after Cancel.
int ChooseOverview(HWND owner, const std::string& caption, const std::vector<std::string>& titles);

} // namespace vtdemo

#endif // VTDEMO32_PLAYER_H
