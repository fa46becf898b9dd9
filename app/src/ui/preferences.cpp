// The preference sheet: the general, image-window, toolbar and status bar
// pages, and the select-macro dialog of the macro buttons.
#include "ui/preferences.h"
#include "ui/table_page.h"
#include "ui/dialog_items.h"

#include "appfw/dialog.h"
#include "model/menu.h"
#include "model/programinfo.h"
#include "model/record.h"
#include "model/script.h"
#include "model/settings.h"
#include "model/strings_app.h"
#include "model/toolevent.h"
#include "model/undo.h"
#include "ui/imagewin.h"
#include "ui/statusbar.h"
#include "ui/toolbar.h"
#include "vtproto/toolproto.h"
#include "vtutil/resources.h"

#include <vtsys/commdlg.h>
#include <vtsys/winctrl.h>
#include <vtsys/winreg.h>
#include <vtutil/errors.h>
#include <vtutil/files.h>
#include <vtutil/placement.h>
#include <vtutil/settings.h>
#include <vtutil/timeprint.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds the modal preference sheet and the small dialog that picks a macro for a toolbar button.
// The page controls come from item tables; PrefPage turns sheet events into four hooks, init,
// command, apply and cancel, which move values between the controls and the shared
// programSettings(). Some commands write a setting at once, before Apply, so the pages keep a
// snapshot from the time they were filled or last applied, and cancel puts it back. run() and
// openSheet() hold the state of the one sheet that may be open; ResetPreferences uses the latter
// to refill the general page after the stored settings were deleted.
constexpr const char* kPlacementSection = "Preferences";
constexpr const char* kPlacementKey = "PrfWinPos";
// In dialog units, like the item coordinates below: the widest rows end at 7 + 246 = 253 and the
// lowest group box, Tiling, at 122 + 70 = 192, so both fit the page.
constexpr int kPageWidth = 260, kPageHeight = 200;
using namespace vtutil::styles;
// ES_AUTOHSCROLL lets the text run past the visible width; without it typing would stop at the
// right edge, far short of the 258 characters the log folder may take.
constexpr DWORD kEdit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
// No WS_TABSTOP: a group box is a frame and takes no keyboard focus.
constexpr DWORD kGroup = WS_VISIBLE | BS_GROUPBOX;

// What has to be known about the sheet outside the sheet object: the page to open on and the
// window, which is null while no sheet window exists.
struct SheetRun {
    int startPage = 0;
    HWND sheet = nullptr;
};

SheetRun& run()
{
    // A static local outlives the sheet object, so startPage is still there when the next sheet is
    // constructed.
    static SheetRun r;
    return r;
}

// Fills the text resource `id`, which must hold a single %s and no other conversion, since the
// pattern goes to snprintf with one string argument. A result longer than 599 characters is cut,
// not overrun.
std::string formatted(UINT id, const std::string& argument)
{
    const std::string pattern = LoadText(id);
    char out[600];
    std::snprintf(out, sizeof out, pattern.c_str(), argument.c_str());
    return out;
}

// The active image window's title with its frame state.
void refreshActiveWindowTitle()
{
    // Without an image window there is no title to refresh and the call does nothing.
    if (HWND view = GetActiveImageWindow())
        SetSequenceTitle(view, 0);
}

// A log line: the current time, then the text.
void writeLogLine(const std::string& line)
{
    char stamp[388] = {};
    KsGetTime(stamp, sizeof stamp, KSTIME_DATETIME);
    // Nothing is added after the text, so a line end has to be part of `line`.
    WriteAuditLogText((std::string(stamp) + " " + line).c_str());
}

bool sameFolder(const std::string& a, const std::string& b)
{
    // Case is ignored: "/Data/Logs" and "/data/logs" count as the same folder, and apply() then
    // does not close one log and open another.
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// ---- Page layouts ------------------------------------------------------------

// Group boxes come after the controls they frame: a control made later
// lies below the earlier ones, and a group box paints its inside.
std::vector<VtDlgItem> generalItems()
{
    // The last four numbers of a row are left, top, width and height. The "Audit log" box comes
    // last for the reason above and spans 51 to 51 + 58 = 109, around the rows at 62, 78 and 89; a
    // row moved out of that span leaves the frame.
    return {
        {IDC_STATIC, "STATIC", "Progress &update period (ms):", kLabel, 0, 7, 9, 140, 8},
        {IDC_PREF_UPDATE_RATE, "EDIT", "", kEdit, 0, 150, 7, 30, 12},
        {IDC_PREF_PROMPT_CLOSE, "BUTTON", "&Warn before closing a modified image", kCheck, 0, 7, 24, 240, 10},
        {IDC_PREF_REPAINT_BACKGROUND, "BUTTON", "&Repaint images in background windows", kCheck, 0, 7, 37, 240, 10},
        {IDC_PREF_MACRO_LOGGING, "BUTTON", "Create the &audit log", kCheck, 0, 14, 62, 120, 10},
        {IDC_PREF_LOG_SIGNATURES, "BUTTON", "Add image &signatures", kCheck, 0, 138, 62, 110, 10},
        {IDC_PREF_LOG_LABEL, "STATIC", "Log folder:", kLabel, 0, 14, 78, 50, 8},
        {IDC_PREF_LOG_FOLDER, "EDIT", "", kEdit, 0, 14, 89, 180, 12},
        {IDC_PREF_LOG_BROWSE, "BUTTON", "&Browse...", kButton, 0, 198, 88, 50, 14},
        {IDC_PREF_NEW_LOOK, "BUTTON", "Use the &new window style from the next start", kCheck, 0, 7, 114, 240, 10},
        {IDC_PREF_PROMPT_MENU, "BUTTON", "&Choose menu and toolbar at start-up", kCheck, 0, 7, 127, 240, 10},
        {IDC_PREF_LOAD_TOOLBAR, "BUTTON", "Show the &workflow toolbar at start-up", kCheck, 0, 7, 140, 240, 10},
        {IDC_STATIC, "STATIC", "Saved settings &go to:", kLabel, 0, 7, 157, 95, 8},
        {IDC_PREF_SETTINGS_FOLDER, "COMBOBOX", "", kDropList, 0, 105, 155, 148, 60},
        {IDC_PREF_RESET, "BUTTON", "R&eset Preferences...", kButton, 0, 7, 178, 90, 14},
        {IDC_STATIC, "BUTTON", "Audit log", kGroup, 0, 7, 51, 246, 58},
    };
}

std::vector<VtDlgItem> imageWindowItems()
{
    // "Place without gaps" is indented to 24 because it depends on the same-size box above it, see
    // sameSizeChanged(). The Tiling box spans 122 to 192 around the four rows from 134 to 173.
    return {
        {IDC_STATIC, "STATIC", "&Name of new images:", kLabel, 0, 7, 9, 100, 8},
        {IDC_PREF_WS_PREFIX, "EDIT", "", kEdit, 0, 110, 7, 80, 12},
        {IDC_PREF_WS_ZOOM_FIT, "BUTTON", "&Fit the window size to the screen", kCheck, 0, 7, 24, 240, 10},
        {IDC_PREF_WS_TOP_LEFT, "BUTTON", "Always place at the &top-left corner", kCheck, 0, 7, 37, 240, 10},
        {IDC_STATIC, "STATIC", "&Undo buffers:", kLabel, 0, 7, 54, 100, 8},
        {IDC_PREF_UNDO_BUFFERS, "COMBOBOX", "", kDropList, 0, 110, 52, 50, 80},
        {IDC_PREF_FRAME_UNDO, "BUTTON", "&Multi-frame undo (one undo per frame)", kCheck, 0, 7, 69, 240, 10},
        {IDC_PREF_SEQUENCE_PROMPT, "BUTTON", "Show the se&quence frame selection dialog", kCheck, 0, 7, 82, 240, 10},
        {IDC_PREF_AUTO_SET, "BUTTON", "Enable the automatic settings of image &sets", kCheck, 0, 7, 95, 240, 10},
        {IDC_PREF_AUTO_COMPOSITE, "BUTTON", "Start the &colour composite when a dye list is applied", kCheck, 0, 7, 108,
            240, 10},
        {IDC_PREF_TILE_RESET_ZOOM, "BUTTON", "Fit to the display size of the &largest image", kCheck, 0, 14, 134, 230,
            10},
        {IDC_PREF_TILE_SAME_SIZE, "BUTTON", "Show all images at the same si&ze", kCheck, 0, 14, 147, 230, 10},
        {IDC_PREF_TILE_COMPACT, "BUTTON", "Place without &gaps", kCheck, 0, 24, 160, 220, 10},
        {IDC_PREF_TILE_REORDER, "BUTTON", "Arrange in the &order opened", kCheck, 0, 14, 173, 230, 10},
        {IDC_STATIC, "BUTTON", "Tiling", kGroup, 0, 7, 122, 246, 70},
    };
}

std::vector<VtDlgItem> toolbarItems()
{
    // LBS_NOTIFY is what makes the list report selection changes and double clicks to command();
    // LBS_USETABSTOPS is needed for the tab stops that init() sets to show as columns.
    return {
        {IDC_PREF_WRAP_TOOLBAR, "BUTTON", "&Wrap toolbar buttons onto the next row", kCheck, 0, 7, 7, 240, 10},
        {IDC_STATIC, "STATIC", "&Macro buttons:", kLabel, 0, 7, 24, 100, 8},
        {IDC_PREF_MACRO_BUTTONS, "LISTBOX", "",
            WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS, 0, 7, 35, 246, 130},
        {IDC_PREF_BUTTON_ADD, "BUTTON", "&Add...", kButton, 0, 7, 172, 50, 14},
        {IDC_PREF_BUTTON_REMOVE, "BUTTON", "&Remove", kButton, 0, 62, 172, 50, 14},
        {IDC_PREF_BUTTON_EDIT, "BUTTON", "&Edit...", kButton, 0, 117, 172, 50, 14},
    };
}

std::vector<VtDlgItem> statusBarItems()
{
    // The two position buttons are plain BS_RADIOBUTTONs, not automatic ones: a click does not
    // move the dot, StatusBarPage::command() does. WS_GROUP on the first of them starts a new
    // group for the arrow keys.
    return {
        {IDC_PREF_SHOW_CUR_POS, "BUTTON", "&Cursor position", kCheck, 0, 14, 18, 200, 10},
        {IDC_PREF_SHOW_PIX_VAL, "BUTTON", "&Pixel value", kCheck, 0, 14, 31, 200, 10},
        {IDC_PREF_SHOW_FRAME_EXT, "BUTTON", "AOI &extent", kCheck, 0, 14, 44, 200, 10},
        {IDC_PREF_SHOW_FRAME_DIM, "BUTTON", "Image / AOI &size", kCheck, 0, 14, 57, 200, 10},
        {IDC_PREF_SHOW_ICAL_UNIT, "BUTTON", "&Intensity calibration unit", kCheck, 0, 14, 70, 200, 10},
        {IDC_PREF_SHOW_SCAL_UNIT, "BUTTON", "Spa&tial calibration unit", kCheck, 0, 14, 83, 200, 10},
        {IDC_PREF_CAL_CUR_VAL, "BUTTON", "Pixel &value", kCheck, 0, 14, 116, 200, 10},
        {IDC_PREF_CAL_CUR_POS, "BUTTON", "Cursor p&osition", kCheck, 0, 14, 129, 200, 10},
        {IDC_PREF_ABS_POS, "BUTTON", "&Absolute position", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_RADIOBUTTON, 0, 28,
            142, 180, 10},
        {IDC_PREF_REL_POS, "BUTTON", "&Relative position", WS_VISIBLE | WS_TABSTOP | BS_RADIOBUTTON, 0, 28, 155, 180,
            10},
        {IDC_STATIC, "BUTTON", "Show in the status bar", kGroup, 0, 7, 6, 246, 92},
        {IDC_STATIC, "BUTTON", "Show calibrated values", kGroup, 0, 7, 104, 246, 66},
    };
}

// Indexed by the page constants: PrefPage takes kPageDefs[index] with the constant its subclass
// passes, so the rows must stay in the order of those constants.
const PageDef kPageDefs[PREF_PAGE_COUNT] = {
    {IDD_PREF_GENERAL, "General", generalItems},
    {IDD_PREF_IMAGE_WINDOWS, "Image Windows", imageWindowItems},
    {IDD_PREF_TOOLBAR, "Toolbar", toolbarItems},
    {IDD_PREF_STATUS_BAR, "Status Bar", statusBarItems},
};

// ---- The common page --------------------------------------------------------

class PrefPage : public TablePage {
public:
    // The base gets the page's item table, its size, and the sheet state and placement names that
    // the pages have in common with the sheet.
    explicit PrefPage(int index)
        : TablePage(kPageDefs[index], index, kPageWidth, kPageHeight,
            {run().sheet, run().startPage, kPlacementSection, kPlacementKey})
    {
    }

    bool onInitDialog() override
    {
        // Filling an edit control sends EN_CHANGE back to this page at once. The flag makes
        // onCommand ignore it; otherwise a freshly opened page would run command() on half-filled
        // controls and be marked as modified.
        m_filling = true;
        init();
        m_filling = false;
        return true;
    }

    bool onApply() override
    {
        // apply() comes first, then the page counts as unmodified. The pages renew their snapshots
        // in apply(), so a Cancel after Apply goes back to the applied values, not to those from
        // when the sheet opened.
        apply();
        setModified(false);
        return true;
    }

    // The sheet's reset notification ends up in cancel(), which undoes what commands have already
    // written to the live settings.
    void onReset() override { cancel(); }

    bool onCommand(WPARAM wParam, LPARAM lParam) override
    {
        const int id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        if (!m_filling) {
            // command() runs before the page is marked, so a handler that corrects the input still
            // leaves the page modified.
            command(id, code);
            if (marksChanged(id, code))
                setModified(true);
        }
        return appfw::PropertyPage::onCommand(wParam, lParam);
    }

protected:
    // The hooks of a page: init() takes the snapshot and fills the controls, command() reacts to a
    // control, apply() stores the controls, cancel() writes the snapshot back. init() is called
    // with m_filling set, command() with it clear.
    virtual void init() = 0;
    virtual void apply() = 0;
    virtual void cancel() = 0;
    virtual void command(int id, WORD code) = 0;
    // Button clicks, selection changes and edit changes mark the page.
    virtual bool marksChanged(int /*id*/, WORD code) const
    {
        // These codes overlap between control classes: a list box's LBN_SELCHANGE has the same
        // value as CBN_SELCHANGE, so choosing a macro button in the toolbar page's list marks that
        // page too.
        return code == BN_CLICKED || code == CBN_SELCHANGE || code == EN_CHANGE;
    }

    // True while code, not the user, changes the controls. Code that sets an edit control's text
    // outside init() has to raise it itself if the change should not come back as a command.
    bool m_filling = false;
};

// ---- General page ---------------------------------------------------------------

class GeneralPage : public PrefPage {
public:
    GeneralPage()
        : PrefPage(PREF_PAGE_GENERAL)
    {
    }

    // Shows the settings afresh after a reset. The call arrives from within a button command, when
    // m_filling is clear, so it is raised here as in onInitDialog(). The new snapshot makes a
    // later Cancel keep the reset values instead of bringing back the deleted ones.
    void refill()
    {
        m_filling = true;
        snapshot();
        fill();
        m_filling = false;
    }

protected:
    // The settings as they were when the page was filled or last applied. It is filled by position
    // in snapshot(): the int32_t members can be swapped without a compile error, so both orders
    // must change together.
    struct Snapshot {
        int16_t updateRate = 0;
        int32_t promptClose = 1, repaint = 1, logging = 0, signatures = 0, newLook = 0;
        int32_t promptMenu = 1, loadToolbar = 0, folderType = 0;
        std::string logFolder, userDataFolder;
    };

    void init() override
    {
        SendDlgItemMessage(m_hwnd, IDC_PREF_UPDATE_RATE, EM_LIMITTEXT, 4, 0);
        // Paired with the 258 that apply() passes when it reads the folder back.
        SendDlgItemMessage(m_hwnd, IDC_PREF_LOG_FOLDER, EM_LIMITTEXT, 258, 0);
        if (!GetAllowNewLook())
            ShowWindow(GetDlgItem(m_hwnd, IDC_PREF_NEW_LOOK), SW_HIDE);
        // The combo box index is the stored prfSettingsFolderType: 0 program, 1 shared, 2 user.
        // The strings must therefore be added in this order; fill() and apply() use the index
        // without a table between them.
        HWND combo = GetDlgItem(m_hwnd, IDC_PREF_SETTINGS_FOLDER);
        SendMessage(combo, CB_RESETCONTENT, 0, 0);
        const std::string own = formatted(IDS_SETTINGS_IN_PROGRAM, GetAppName());
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(own.c_str()));
        // The temporary string lives until the end of the whole statement, and SendMessage returns
        // after the control has taken the text, so the pointer is valid for as long as it is
        // needed.
        SendMessage(
            combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::string(LoadText(IDS_SETTINGS_IN_SHARED)).c_str()));
        SendMessage(
            combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::string(LoadText(IDS_SETTINGS_IN_USER)).c_str()));
        AdjustComboBoxSize(combo);
        // The snapshot is taken before the controls are filled, from the settings and not from the
        // controls, so it holds an out-of-range folder type as stored even though fill() shows it
        // as 0.
        snapshot();
        fill();
    }

    void snapshot()
    {
        const ProgramSettings& s = programSettings();
        // The user data folder is not part of ProgramSettings, so it is fetched separately;
        // cancel() returns it through SetUserDataFolder().
        m_snap = {s.prfUpdateRate, s.prfPromptClose, s.prfRepaintBackground, s.prfMacroLogging, s.prfLogSignatures,
            s.prfNewLook, s.promptForMenuOnStartup, s.loadToolbarOnStartup, s.prfSettingsFolderType,
            s.prfMacroLogDirectory, GetUserDataFolder()};
    }

    void fill()
    {
        const ProgramSettings& s = programSettings();
        SetDlgItemInt(m_hwnd, IDC_PREF_UPDATE_RATE, static_cast<UINT>(s.prfUpdateRate), FALSE);
        CheckItem(m_hwnd, IDC_PREF_PROMPT_CLOSE, s.prfPromptClose);
        CheckItem(m_hwnd, IDC_PREF_REPAINT_BACKGROUND, s.prfRepaintBackground);
        CheckItem(m_hwnd, IDC_PREF_MACRO_LOGGING, s.prfMacroLogging);
        CheckItem(m_hwnd, IDC_PREF_LOG_SIGNATURES, s.prfLogSignatures);
        SetDlgItemText(m_hwnd, IDC_PREF_LOG_FOLDER, s.prfMacroLogDirectory.c_str());
        CheckItem(m_hwnd, IDC_PREF_NEW_LOOK, s.prfNewLook);
        CheckItem(m_hwnd, IDC_PREF_PROMPT_MENU, s.promptForMenuOnStartup);
        CheckItem(m_hwnd, IDC_PREF_LOAD_TOOLBAR, s.loadToolbarOnStartup);
        // A stored type outside 0 to 2 selects the first entry rather than leaving the combo box
        // without a selection.
        SendDlgItemMessage(m_hwnd, IDC_PREF_SETTINGS_FOLDER, CB_SETCURSEL,
            static_cast<WPARAM>(
                s.prfSettingsFolderType >= 0 && s.prfSettingsFolderType <= 2 ? s.prfSettingsFolderType : 0),
            0);
        // The folder and signature controls have a meaning while the log is on; their enabled
        // state follows the check box here and again on each click of it.
        enableLogControls(s.prfMacroLogging != 0);
    }

    void enableLogControls(bool on)
    {
        for (int id : {IDC_PREF_LOG_BROWSE, IDC_PREF_LOG_LABEL, IDC_PREF_LOG_FOLDER, IDC_PREF_LOG_SIGNATURES})
            EnableItem(m_hwnd, id, on);
    }

    void command(int id, WORD code) override
    {
        ProgramSettings& s = programSettings();
        // The update period takes effect while it is typed, without Apply; cancel() brings the old
        // value back.
        if (id == IDC_PREF_UPDATE_RATE && code == EN_CHANGE) {
            const std::string typed = DialogItemText(m_hwnd, IDC_PREF_UPDATE_RATE, 8);
            // An empty field is a step on the way to a new number, so it is left alone and the
            // last accepted value stays in force.
            if (typed.empty())
                return;
            const long value = std::strtol(typed.c_str(), nullptr, 10);
            // strtol stops at the first character that is no digit and would read "12x" as 12,
            // hence the test of the whole text beside it. The upper bound of 2000 also keeps the
            // cast to int16_t free of overflow.
            if (isstrint(typed.c_str()) && value >= 1 && value <= 2000) {
                s.prfUpdateRate = static_cast<int16_t>(value);
                return;
            }
            // Rejected input is replaced by the last accepted value. Typing 5000 passes 5, 50 and
            // 500, each accepted; the fourth digit gives 5000, above 2000, and the field returns
            // to 500. A stored 0 is raised to 1 first, since 0 would itself be out of range.
            if (s.prfUpdateRate == 0)
                s.prfUpdateRate = 1;
            // SetDlgItemInt sends EN_CHANGE again; the flag keeps that from re-entering this
            // branch.
            m_filling = true;
            SetDlgItemInt(m_hwnd, IDC_PREF_UPDATE_RATE, static_cast<UINT>(s.prfUpdateRate), FALSE);
            m_filling = false;
            return;
        }
        // The remaining controls here are buttons. Edits of the log folder and choices in the
        // combo box stop at this line and are read in apply().
        if (code != BN_CLICKED)
            return;
        if (id == IDC_PREF_MACRO_LOGGING)
            enableLogControls(ItemChecked(m_hwnd, IDC_PREF_MACRO_LOGGING));
        else if (id == IDC_PREF_LOG_BROWSE)
            browse();
        else if (id == IDC_PREF_RESET)
            ResetPreferences(m_hwnd);
    }

    void browse()
    {
        ProgramSettings& s = programSettings();
        const std::string title = LoadText(IDS_LOG_FOLDER_TITLE);
        std::string chosen;
        // The dialog is a file picker used to choose a folder, which is why a path that does not
        // exist as a folder is accepted here and sorted out below.
        if (!AskFilePath({.owner = m_hwnd,
                             .title = title.c_str(),
                             .folder = s.prfMacroLogDirectory.c_str(),
                             .flags = OFN_PATHMUSTEXIST | OFN_NOVALIDATE | OFN_HIDEREADONLY | OFN_NOCHANGEDIR},
                chosen)
            || chosen.empty())
            return;
        // A folder, or the folder of a file chosen in it.
        std::string folder = chosen;
        struct stat st { };
        // "/data/logs" is taken as it is when it is a directory. "/data/logs/run.txt", or a path
        // that does not exist, loses its last part and gives "/data/logs". A bare name without a
        // slash gives an empty string, and the setting stays unchanged.
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            const size_t slash = folder.find_last_of('/');
            folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
        }
        // "/data/logs//" becomes "/data/logs"; the size test keeps the root "/" from being
        // emptied.
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        if (folder.empty())
            return;
        // The setting changes at once, before Apply. From here on the old folder is found in
        // m_snap.logFolder, where apply() and cancel() look for it.
        s.prfMacroLogDirectory = folder;
        SetDlgItemText(m_hwnd, IDC_PREF_LOG_FOLDER, folder.c_str());
    }

    void apply() override
    {
        ProgramSettings& s = programSettings();
        s.prfRepaintBackground = ItemChecked(m_hwnd, IDC_PREF_REPAINT_BACKGROUND);
        s.prfPromptClose = ItemChecked(m_hwnd, IDC_PREF_PROMPT_CLOSE);
        s.prfNewLook = ItemChecked(m_hwnd, IDC_PREF_NEW_LOOK);
        const std::string folder = DialogItemText(m_hwnd, IDC_PREF_LOG_FOLDER, 258);
        const bool logging = ItemChecked(m_hwnd, IDC_PREF_MACRO_LOGGING);
        const bool signatures = ItemChecked(m_hwnd, IDC_PREF_LOG_SIGNATURES);
        // The previous state comes from the snapshot, not from the live settings: browse() may
        // already have put the new folder into prfMacroLogDirectory, and a comparison with that
        // would find no change.
        const bool wasLogging = m_snap.logging != 0;
        const std::string oldFolder = m_snap.logFolder;
        s.prfLogSignatures = signatures ? 1 : 0;
        // Three cases: the log stays on but moves to another folder; logging is switched on or
        // off; or neither, where at most a change of the signature option is noted in the running
        // log.
        if (logging && wasLogging && !sameFolder(folder, oldFolder)) {
            // The first line goes into the old log, the second into the new.
            writeLogLine(std::string(LoadText(IDS_LOG_MOVES_TO)) + folder + "\r\n");
            CloseAuditLog(0);
            // Stored between closing and opening, so that the old log is finished under its old
            // folder and the new one starts in the new.
            s.prfMacroLogDirectory = folder;
            OpenAuditLog(0);
            writeLogLine(std::string(LoadText(IDS_LOG_MOVED_FROM)) + oldFolder + "\r\n");
        } else if (logging != wasLogging) {
            // The folder is stored before the log is opened, so a log that is switched on starts
            // in the folder now in the edit field.
            s.prfMacroLogDirectory = folder;
            SetAuditLogging(logging);
            if (logging)
                OpenAuditLog(0);
            else
                CloseAuditLog(0);
        } else {
            s.prfMacroLogDirectory = folder;
            // The note is written when the log is on and the option differs from the snapshot.
            // Applying twice without a change writes it once, as snapshot() is renewed at the end.
            if (logging && (signatures != (m_snap.signatures != 0)))
                writeLogLine(LoadText(signatures ? IDS_LOG_SIGNATURES_ON : IDS_LOG_SIGNATURES_OFF));
        }
        SetAuditLogging(logging);
        s.loadToolbarOnStartup = ItemChecked(m_hwnd, IDC_PREF_LOAD_TOOLBAR);
        s.promptForMenuOnStartup = ItemChecked(m_hwnd, IDC_PREF_PROMPT_MENU);
        // CB_GETCURSEL returns -1 when nothing is selected; that and any other index outside the
        // three entries is stored as 0.
        const LRESULT type = SendDlgItemMessage(m_hwnd, IDC_PREF_SETTINGS_FOLDER, CB_GETCURSEL, 0, 0);
        s.prfSettingsFolderType = type >= 0 && type <= 2 ? static_cast<int32_t>(type) : 0;
        // Must come before snapshot(), which reads the user data folder: taken earlier, it would
        // hold the folder from before this call, and a later Cancel would bring that back.
        ResolveDataFolders(s.prfSettingsFolderType, s.settingsFolder);
        refreshActiveWindowTitle();
        // What was applied is what a later cancel keeps.
        snapshot();
    }

    // Writes back all that command() can have changed early, the update period and the log folder,
    // along with the other values of the page. The controls are not refilled.
    void cancel() override
    {
        ProgramSettings& s = programSettings();
        s.prfUpdateRate = m_snap.updateRate;
        s.prfPromptClose = m_snap.promptClose;
        s.prfRepaintBackground = m_snap.repaint;
        s.prfMacroLogging = m_snap.logging;
        s.prfLogSignatures = m_snap.signatures;
        s.prfNewLook = m_snap.newLook;
        s.promptForMenuOnStartup = m_snap.promptMenu;
        s.loadToolbarOnStartup = m_snap.loadToolbar;
        s.prfSettingsFolderType = m_snap.folderType;
        s.prfMacroLogDirectory = m_snap.logFolder;
        SetUserDataFolder(m_snap.userDataFolder);
        refreshActiveWindowTitle();
    }

private:
    Snapshot m_snap;
};

// ---- Image-window page -----------------------------------------------------------

// The three values other libraries read from the registry themselves.
struct ImageSetValues {
    int32_t autoSet = 1, autoComposite = 1, sequencePrompt = 1;
    // The defaulted comparison covers each member, so a value added to the struct takes part in
    // the change test of apply() without further work.
    bool operator==(const ImageSetValues&) const = default;
};

constexpr const char* kAutoSet = "PrfAutoSet";
constexpr const char* kAutoComposite = "PrfAutoComposite";
constexpr const char* kSequencePrompt = "PrfSequencePrompt";

// Each value defaults to 1, both when it is missing from the registry and when the key cannot be
// opened; the caller cannot tell these cases from a stored 1.
ImageSetValues readImageSetValues()
{
    ImageSetValues v;
    HKEY key = OpenRootKey(GetMainWindow(), 1, KEY_ALL_ACCESS);
    if (!key)
        return v;
    v.autoSet = GetRegistryInt(PREFERENCES_SECTION, kAutoSet, 1, key);
    v.autoComposite = GetRegistryInt(PREFERENCES_SECTION, kAutoComposite, 1, key);
    v.sequencePrompt = GetRegistryInt(PREFERENCES_SECTION, kSequencePrompt, 1, key);
    CloseRootKey(key);
    return v;
}

// Writes the three values together and closes the key again. When the key cannot be opened nothing
// is written, and the caller is not told.
void writeImageSetValues(const ImageSetValues& v)
{
    HKEY key = OpenRootKey(GetMainWindow(), 1, KEY_ALL_ACCESS);
    if (!key)
        return;
    SetRegistryInt(PREFERENCES_SECTION, kAutoSet, v.autoSet, key);
    SetRegistryInt(PREFERENCES_SECTION, kAutoComposite, v.autoComposite, key);
    SetRegistryInt(PREFERENCES_SECTION, kSequencePrompt, v.sequencePrompt, key);
    CloseRootKey(key);
}

class ImageWindowPage : public PrefPage {
public:
    ImageWindowPage()
        : PrefPage(PREF_PAGE_IMAGE_WINDOWS)
    {
    }

protected:
    // Filled by position in init() and again in apply(), so a new member needs the same place in
    // both lists. The three registry values are kept apart, in m_stored.
    struct Snapshot {
        std::string prefix;
        int32_t zoomFit = 1, topLeft = 0, undoBuffers = 4, frameUndo = 1;
        int32_t tileResetZoom = 0, tileSameSize = 0, tileCompact = 0, tileReorder = 0;
    };

    void init() override
    {
        const ProgramSettings& s = programSettings();
        m_snap = {s.prfWsPrefix, s.prfWsZoomFit, s.prfWsTopLeft, s.prfUndoBuffers, s.prfFrameUndoBuffers,
            s.prfTileResetZoom, s.prfTileSameSize, s.prfTileCompact, s.prfTileReorder};
        // The count chosen in the combo box waits here until Apply, because changing it goes
        // through SetUndoBufferCount() and not just through a setting.
        m_pendingUndo = s.prfUndoBuffers;
        m_stored = readImageSetValues();
        SendDlgItemMessage(m_hwnd, IDC_PREF_WS_PREFIX, EM_LIMITTEXT, 15, 0);
        SetDlgItemText(m_hwnd, IDC_PREF_WS_PREFIX, s.prfWsPrefix.c_str());
        CheckItem(m_hwnd, IDC_PREF_WS_ZOOM_FIT, s.prfWsZoomFit);
        CheckItem(m_hwnd, IDC_PREF_WS_TOP_LEFT, s.prfWsTopLeft);
        HWND list = GetDlgItem(m_hwnd, IDC_PREF_UNDO_BUFFERS);
        SendMessage(list, CB_RESETCONTENT, 0, 0);
        SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::string(LoadText(IDS_UNDO_NONE)).c_str()));
        // The entry "none" has index 0 and the numbers follow from 1, so the combo box index is
        // the number of undo buffers itself: the entry "  3" has index 3.
        for (int n = 1; n <= 4; ++n) {
            char item[16];
            std::snprintf(item, sizeof item, "  %d", n);
            SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        }
        SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(std::clamp(s.prfUndoBuffers, 0, 4)), 0);
        AdjustComboBoxSize(list);
        CheckItem(m_hwnd, IDC_PREF_FRAME_UNDO, s.prfFrameUndoBuffers);
        // Undo per frame needs at least one undo buffer, so its box is disabled while the count is
        // 0.
        EnableItem(m_hwnd, IDC_PREF_FRAME_UNDO, s.prfUndoBuffers != 0);
        CheckItem(m_hwnd, IDC_PREF_AUTO_SET, m_stored.autoSet);
        CheckItem(m_hwnd, IDC_PREF_AUTO_COMPOSITE, m_stored.autoComposite);
        CheckItem(m_hwnd, IDC_PREF_SEQUENCE_PROMPT, m_stored.sequencePrompt);
        CheckItem(m_hwnd, IDC_PREF_TILE_RESET_ZOOM, s.prfTileResetZoom);
        CheckItem(m_hwnd, IDC_PREF_TILE_SAME_SIZE, s.prfTileSameSize);
        CheckItem(m_hwnd, IDC_PREF_TILE_REORDER, s.prfTileReorder);
        // Comes after the same-size box has been set, because it reads that box; it sets and
        // enables the compact box, which is why that one has no CheckItem call here.
        sameSizeChanged();
    }

    // Compact placing needs windows of the same size.
    void sameSizeChanged()
    {
        // Clears the compact box but not prfTileCompact. With the setting at 1, unticking same
        // size empties and disables the box, and ticking it again brings the tick back. apply()
        // stores the box as shown, so the choice becomes 0 if same size is off by then.
        const bool on = ItemChecked(m_hwnd, IDC_PREF_TILE_SAME_SIZE);
        CheckItem(m_hwnd, IDC_PREF_TILE_COMPACT, on && programSettings().prfTileCompact);
        EnableItem(m_hwnd, IDC_PREF_TILE_COMPACT, on);
    }

    void command(int id, WORD code) override
    {
        ProgramSettings& s = programSettings();
        if (id == IDC_PREF_UNDO_BUFFERS && code == CBN_SELCHANGE) {
            const LRESULT sel = SendDlgItemMessage(m_hwnd, IDC_PREF_UNDO_BUFFERS, CB_GETCURSEL, 0, 0);
            // A failed query returns -1 and leaves the pending count as it was.
            m_pendingUndo = sel >= 0 && sel <= 4 ? static_cast<int32_t>(sel) : m_pendingUndo;
            EnableItem(m_hwnd, IDC_PREF_FRAME_UNDO, m_pendingUndo != 0);
            // Choosing "none" unticks the per-frame box as well as disabling it. Going from 0 to 3
            // enables it again but leaves it unticked; the earlier choice is not remembered.
            if (m_pendingUndo == 0)
                CheckItem(m_hwnd, IDC_PREF_FRAME_UNDO, 0);
            // This setting changes at once, unlike the buffer count; cancel() returns it from the
            // snapshot.
            s.prfFrameUndoBuffers = ItemChecked(m_hwnd, IDC_PREF_FRAME_UNDO);
            return;
        }
        if (code != BN_CLICKED)
            return;
        if (id == IDC_PREF_FRAME_UNDO)
            s.prfFrameUndoBuffers = ItemChecked(m_hwnd, IDC_PREF_FRAME_UNDO);
        else if (id == IDC_PREF_TILE_SAME_SIZE)
            sameSizeChanged();
        else if (id == IDC_PREF_TILE_COMPACT)
            s.prfTileCompact = ItemChecked(m_hwnd, IDC_PREF_TILE_COMPACT);
    }

    void apply() override
    {
        ProgramSettings& s = programSettings();
        // At most 14 characters of the name are stored, whatever the edit control returns.
        s.prfWsPrefix = DialogItemText(m_hwnd, IDC_PREF_WS_PREFIX, 15).substr(0, 14);
        s.prfWsZoomFit = ItemChecked(m_hwnd, IDC_PREF_WS_ZOOM_FIT);
        s.prfWsTopLeft = ItemChecked(m_hwnd, IDC_PREF_WS_TOP_LEFT);
        s.prfUndoBuffers = m_pendingUndo;
        // The setting alone does not change the undo buffers in use; setting and call go together
        // here and in cancel().
        SetUndoBufferCount(m_pendingUndo);
        if (m_pendingUndo == 0)
            s.prfFrameUndoBuffers = 0;
        const ImageSetValues now {ItemChecked(m_hwnd, IDC_PREF_AUTO_SET), ItemChecked(m_hwnd, IDC_PREF_AUTO_COMPOSITE),
            ItemChecked(m_hwnd, IDC_PREF_SEQUENCE_PROMPT)};
        writeImageSetValues(now);
        // The comparison has to come before m_stored takes the new values, or it would find no
        // difference. `changed` then decides on the broadcast at the end.
        const bool changed = !(now == m_stored);
        m_stored = now;
        s.prfTileResetZoom = ItemChecked(m_hwnd, IDC_PREF_TILE_RESET_ZOOM);
        s.prfTileSameSize = ItemChecked(m_hwnd, IDC_PREF_TILE_SAME_SIZE);
        s.prfTileCompact = ItemChecked(m_hwnd, IDC_PREF_TILE_COMPACT);
        s.prfTileReorder = ItemChecked(m_hwnd, IDC_PREF_TILE_REORDER);
        m_snap = {s.prfWsPrefix, s.prfWsZoomFit, s.prfWsTopLeft, s.prfUndoBuffers, s.prfFrameUndoBuffers,
            s.prfTileResetZoom, s.prfTileSameSize, s.prfTileCompact, s.prfTileReorder};
        // The set manager and the image file library read these values
        // from the registry: they are told to read them again.
        if (changed)
            BroadcastToolEvent(GetMainWindow(), 1, TE_ARRANGE_CHANGED, 0, 0);
    }

    void cancel() override
    {
        ProgramSettings& s = programSettings();
        s.prfWsPrefix = m_snap.prefix;
        s.prfWsZoomFit = m_snap.zoomFit;
        s.prfWsTopLeft = m_snap.topLeft;
        s.prfUndoBuffers = m_snap.undoBuffers;
        // After an Apply the snapshot holds the applied count, so this goes back no further than
        // that.
        SetUndoBufferCount(m_snap.undoBuffers);
        s.prfFrameUndoBuffers = m_snap.frameUndo;
        s.prfTileResetZoom = m_snap.tileResetZoom;
        s.prfTileSameSize = m_snap.tileSameSize;
        s.prfTileCompact = m_snap.tileCompact;
        s.prfTileReorder = m_snap.tileReorder;
        // m_stored holds the values read in init() or written by the last Apply, so an unapplied
        // change of the three boxes is dropped.
        writeImageSetValues(m_stored);
    }

private:
    Snapshot m_snap;
    int32_t m_pendingUndo = 4;
    ImageSetValues m_stored;
};

// ---- Status bar page -------------------------------------------------------------

void applyStatusPanes()
{
    const ProgramSettings& s = programSettings();
    // The order is that of the status bar slots, which count from 1: slot 4 takes shown[3], the
    // image or AOI size. A setting out of place would switch the wrong pane.
    const int32_t shown[6] = {
        s.prfShowCurPos, s.prfShowPixVal, s.prfShowFrameExt, s.prfShowFrameDim, s.prfShowICalUnit, s.prfShowSCalUnit};
    for (int slot = 1; slot <= 6; ++slot)
        ShowStatusPane(slot, shown[slot - 1]);
    refreshActiveWindowTitle();
}

class StatusBarPage : public PrefPage {
public:
    StatusBarPage()
        : PrefPage(PREF_PAGE_STATUS_BAR)
    {
    }

protected:
    // Box i belongs to the setting values()[i] and to m_snap[i]. The three are walked together by
    // index, so a new box needs the same position in both lists and the size of 8 raised in each
    // place.
    static constexpr std::array<int, 8> kBoxes
        = {IDC_PREF_SHOW_CUR_POS, IDC_PREF_SHOW_PIX_VAL, IDC_PREF_SHOW_FRAME_EXT, IDC_PREF_SHOW_FRAME_DIM,
            IDC_PREF_SHOW_ICAL_UNIT, IDC_PREF_SHOW_SCAL_UNIT, IDC_PREF_CAL_CUR_VAL, IDC_PREF_CAL_CUR_POS};

    // Gives the addresses of the live settings, so that one loop can read them in init() and
    // another write them in apply() and cancel().
    static std::array<int32_t*, 8> values()
    {
        ProgramSettings& s = programSettings();
        return {&s.prfShowCurPos, &s.prfShowPixVal, &s.prfShowFrameExt, &s.prfShowFrameDim, &s.prfShowICalUnit,
            &s.prfShowSCalUnit, &s.prfCalCurVal, &s.prfCalCurPos};
    }

    void init() override
    {
        const auto v = values();
        for (size_t i = 0; i < kBoxes.size(); ++i) {
            m_snap[i] = *v[i];
            CheckItem(m_hwnd, kBoxes[i], *v[i]);
        }
        m_snapAbsolute = programSettings().prfAbsCurPos;
        m_absolute = m_snapAbsolute != 0;
        // Reads the check box that the loop has just set, so it has to follow the loop; m_absolute
        // must be known by then as well.
        showRadios(ItemChecked(m_hwnd, IDC_PREF_CAL_CUR_POS));
    }

    // With calibrated positions off, both radio buttons are disabled and empty. The choice itself
    // stays in m_absolute, which this method reads but does not change.
    void showRadios(bool on)
    {
        EnableItem(m_hwnd, IDC_PREF_ABS_POS, on);
        EnableItem(m_hwnd, IDC_PREF_REL_POS, on);
        CheckItem(m_hwnd, IDC_PREF_ABS_POS, on && m_absolute);
        CheckItem(m_hwnd, IDC_PREF_REL_POS, on && !m_absolute);
    }

    void command(int id, WORD code) override
    {
        if (code != BN_CLICKED)
            return;
        // Since these radio buttons do not switch themselves, both are set here. The choice goes
        // into m_absolute and reaches the settings in apply().
        if (id == IDC_PREF_ABS_POS || id == IDC_PREF_REL_POS) {
            m_absolute = id == IDC_PREF_ABS_POS;
            CheckItem(m_hwnd, IDC_PREF_ABS_POS, m_absolute);
            CheckItem(m_hwnd, IDC_PREF_REL_POS, !m_absolute);
        } else if (id == IDC_PREF_CAL_CUR_POS) {
            // Unchecking remembers the choice; checking again shows it.
            showRadios(ItemChecked(m_hwnd, IDC_PREF_CAL_CUR_POS));
        }
    }

    // Every command but the notifications after an edit change.
    bool marksChanged(int, WORD code) const override { return code <= EN_CHANGE; }

    void apply() override
    {
        const auto v = values();
        for (size_t i = 0; i < kBoxes.size(); ++i)
            *v[i] = ItemChecked(m_hwnd, kBoxes[i]);
        // Taken from m_absolute and not from the radio button, which is empty while calibrated
        // positions are off; reading it then would lose the choice of absolute positions.
        programSettings().prfAbsCurPos = m_absolute ? 1 : 0;
        for (size_t i = 0; i < kBoxes.size(); ++i)
            m_snap[i] = *v[i];
        m_snapAbsolute = programSettings().prfAbsCurPos;
        // The panes are switched after the settings are stored, because applyStatusPanes() reads
        // the settings and not the controls.
        applyStatusPanes();
    }

    void cancel() override
    {
        const auto v = values();
        for (size_t i = 0; i < kBoxes.size(); ++i)
            *v[i] = m_snap[i];
        programSettings().prfAbsCurPos = m_snapAbsolute;
        applyStatusPanes();
    }

private:
    std::array<int32_t, 8> m_snap {};
    int32_t m_snapAbsolute = 0;
    bool m_absolute = false;
};

// ---- Toolbar page ----------------------------------------------------------------

class ToolbarPage : public PrefPage {
public:
    ToolbarPage()
        : PrefPage(PREF_PAGE_TOOLBAR)
    {
    }

protected:
    HWND list() const { return GetDlgItem(m_hwnd, IDC_PREF_MACRO_BUTTONS); }

    void init() override
    {
        // The wrap flag is the one setting of this page that goes through programSettings(); the
        // buttons live in m_buttons, a working list of the page that reaches the menu file on
        // Apply.
        m_snapWrap = programSettings().prfWrapToolBar;
        CheckItem(m_hwnd, IDC_PREF_WRAP_TOOLBAR, m_snapWrap);
        m_buttonsChanged = false;
        // Tab stops in dialog units: number, script file, macro name.
        const int stops[2] = {20, 110};
        SendMessage(list(), LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
        FillMacroButtonList(list(), m_buttons);
        // With the menu locked the list cannot be selected in and nothing can be added. Remove and
        // Edit start disabled in either case and are enabled by a selection, so they stay disabled
        // too.
        if (GetMenuLock()) {
            EnableItem(m_hwnd, IDC_PREF_MACRO_BUTTONS, false);
            EnableItem(m_hwnd, IDC_PREF_BUTTON_ADD, false);
        }
        EnableItem(m_hwnd, IDC_PREF_BUTTON_REMOVE, false);
        EnableItem(m_hwnd, IDC_PREF_BUTTON_EDIT, false);
    }

    // The index of the selected button in m_buttons, or -1. It relies on the list box and
    // m_buttons having the same order, which add(), edit() and remove() keep by changing both at
    // the same index. Without a selection LB_GETCURSEL gives -1, which the range test passes on.
    int selection() const
    {
        const LRESULT sel = SendMessage(list(), LB_GETCURSEL, 0, 0);
        return sel >= 0 && sel < static_cast<LRESULT>(m_buttons.size()) ? static_cast<int>(sel) : -1;
    }

    void selectionChanged()
    {
        const bool any = selection() >= 0;
        EnableItem(m_hwnd, IDC_PREF_BUTTON_REMOVE, any);
        EnableItem(m_hwnd, IDC_PREF_BUTTON_EDIT, any);
    }

    void command(int id, WORD code) override
    {
        // The list is handled before the test for BN_CLICKED, which its notification codes would
        // not pass.
        if (id == IDC_PREF_MACRO_BUTTONS) {
            if (code == LBN_SELCHANGE)
                selectionChanged();
            else if (code == LBN_DBLCLK)
                edit();
            return;
        }
        if (code != BN_CLICKED)
            return;
        if (id == IDC_PREF_BUTTON_ADD)
            add();
        else if (id == IDC_PREF_BUTTON_REMOVE)
            remove();
        else if (id == IDC_PREF_BUTTON_EDIT)
            edit();
    }

    void add()
    {
        // Tested before the dialog opens, so the user does not choose a macro for a button that
        // cannot be added.
        if (static_cast<int>(m_buttons.size()) >= kMaxMacroButtons) {
            ShowAppError(m_hwnd, LoadText(IDS_MACRO_BUTTONS_MAXIMUM), kMaxMacroButtons);
            return;
        }
        const std::string script = CurrentScriptPath();
        if (script.empty())
            return;
        // The number serves as both name and place: with n = 3 the button is offered as USER3 and
        // inserted at index 2, before the one that stood there. That needs n between 1 and the
        // size of the list plus 1, since inserting past the end of a vector is undefined.
        const int n = nextMacroButtonNumber(m_buttons);
        SelectMacroRecord record {script, "", "USER" + std::to_string(n)};
        if (SelectMacroDialog(m_hwnd, record) != IDOK)
            return;
        const MacroButton button = newMacroButton(n, record.macroName, record.scriptFile);
        m_buttons.insert(m_buttons.begin() + (n - 1), button);
        SendMessage(list(), LB_INSERTSTRING, static_cast<WPARAM>(n - 1),
            reinterpret_cast<LPARAM>(macroButtonListText(button).c_str()));
        m_buttonsChanged = true;
    }

    void edit()
    {
        const int sel = selection();
        if (sel < 0)
            return;
        const std::string script = CurrentScriptPath();
        if (script.empty())
            return;
        MacroButton& button = m_buttons[static_cast<size_t>(sel)];
        // The dialog works on a copy, so Cancel leaves the button as it was. It lists the macros
        // of the current script, not those of the script the button was made with; accepting ties
        // the button to the current one. The id is not written back, so the button keeps its
        // number.
        SelectMacroRecord record {script, button.macroName, button.id};
        if (SelectMacroDialog(m_hwnd, record) != IDOK)
            return;
        button.label = "Macro: " + record.macroName;
        button.scriptFile = record.scriptFile;
        button.macroName = record.macroName;
        // A list box has no message to change the text of an entry, so the entry is deleted and
        // inserted again at the same index.
        SendMessage(list(), LB_DELETESTRING, static_cast<WPARAM>(sel), 0);
        SendMessage(list(), LB_INSERTSTRING, static_cast<WPARAM>(sel),
            reinterpret_cast<LPARAM>(macroButtonListText(button).c_str()));
        // Deleting the selected entry drops the selection, so it is set again. LB_SETCURSEL sends
        // no notification; Remove and Edit are still enabled from before.
        SendMessage(list(), LB_SETCURSEL, static_cast<WPARAM>(sel), 0);
        m_buttonsChanged = true;
    }

    void remove()
    {
        const int sel = selection();
        if (sel < 0)
            return;
        m_buttons.erase(m_buttons.begin() + sel);
        SendMessage(list(), LB_DELETESTRING, static_cast<WPARAM>(sel), 0);
        // After the deletion nothing is selected and the list box does not report it, so Remove
        // and Edit are disabled from here.
        selectionChanged();
        m_buttonsChanged = true;
    }

    void apply() override
    {
        // Stored before the toolbar is rebuilt below, because the rebuild lays the rows out by
        // this flag.
        programSettings().prfWrapToolBar = ItemChecked(m_hwnd, IDC_PREF_WRAP_TOOLBAR);
        // The menu file is left alone unless a button was added, edited or removed.
        if (!m_buttonsChanged) {
            // The bar lays its rows out again for the new wrap flag.
            RebuildToolsToolbar();
        } else if (WriteMacroButtons(m_hwnd, m_buttons)) {
            // The menu table follows once the file has been written. This call ends with
            // RebuildToolsToolbar(), so the wrap flag takes effect in this case as well.
            RebuildMacroButtonEntries(m_hwnd, m_buttons);
            m_buttonsChanged = false;
        } else {
            // The file was left as it was: show what it holds.
            FillMacroButtonList(list(), m_buttons);
            selectionChanged();
            m_buttonsChanged = false;
        }
        m_snapWrap = programSettings().prfWrapToolBar;
    }

    // The buttons need no undoing: changes not applied exist only in m_buttons and the list box,
    // while file, menu table and toolbar are changed in apply().
    void cancel() override { programSettings().prfWrapToolBar = m_snapWrap; }

private:
    int32_t m_snapWrap = 1;
    bool m_buttonsChanged = false;
    MacroButtonList m_buttons;
};

// ---- The sheet -------------------------------------------------------------------

class PreferencesSheet : public appfw::PropertySheet {
public:
    // run().startPage is an index into the pages in the order they are added below. The sheet
    // receives pointers to its own members and does not own them.
    explicit PreferencesSheet(HWND owner)
        : appfw::PropertySheet(LoadText(IDS_PREFERENCES), owner, run().startPage)
    {
        addPage(&m_general);
        addPage(&m_imageWindows);
        addPage(&m_toolbar);
        addPage(&m_statusBar);
        setHelpContext(kPreferencesHelpContext);
    }
    // The pages are members: they are gone before the sheet's own
    // destructor, which must not reach them.
    ~PreferencesSheet() override { m_pages.clear(); }

    bool onInitDialog() override
    {
        // Set before the base call, during which the first page is already activated, so the sheet
        // window is known by then.
        run().sheet = m_hwnd;
        const bool r = appfw::PropertySheet::onInitDialog();
        // The first page's activation came before the sheet was shown.
        RestorePlaceKeepingSize(m_hwnd, kPlacementSection, kPlacementKey);
        return r;
    }

    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_DESTROY) {
            // The placement is saved in WM_DESTROY, while the window still exists and can be asked
            // for its position. The handle is cleared afterwards, so PreferencesSheetWindow() does
            // not return a dead window.
            SaveWindowPlacement(m_hwnd, GetMainWindow(), kPlacementSection, kPlacementKey);
            run().sheet = nullptr;
        }
        return appfw::PropertySheet::windowProc(msg, wParam, lParam);
    }

    // Lets ResetPreferences() compare the page's window and refill it.
    GeneralPage& general() { return m_general; }

private:
    GeneralPage m_general;
    ImageWindowPage m_imageWindows;
    ToolbarPage m_toolbar;
    StatusBarPage m_statusBar;
};

PreferencesSheet*& openSheet()
{
    // Returned by reference so that ShowPreferencesSheet() can set and clear it. Null while no
    // sheet is running.
    static PreferencesSheet* sheet = nullptr;
    return sheet;
}

// ---- Select-macro dialog ----------------------------------------------------------

const VtDlgItem kSelectMacroItems[] = {
    {IDC_STATIC, "STATIC", "&Macro:", kLabel, 0, 7, 9, 50, 8},
    {IDC_SELMACRO_LIST, "COMBOBOX", "", kDropList, 0, 60, 7, 130, 100},
    {IDC_STATIC, "STATIC", "Script file:", kLabel, 0, 7, 26, 50, 8},
    {IDC_SELMACRO_SCRIPT, "STATIC", "", kLabel | SS_PATHELLIPSIS, 0, 60, 26, 190, 8},
    {IDC_STATIC, "STATIC", "Button number:", kLabel, 0, 7, 40, 52, 8},
    {IDC_SELMACRO_NUMBER, "STATIC", "", kLabel, 0, 60, 40, 40, 8},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 145, 58, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", kButton, 0, 200, 58, 50, 14},
};

// The item count is computed from the array, so a row can be added to kSelectMacroItems without a
// change here.
const VtDlgTemplate kSelectMacroTemplate = {nullptr, IDD_SELECT_MACRO, "Select Macro",
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 257, 79, kSelectMacroItems,
    static_cast<int>(sizeof kSelectMacroItems / sizeof kSelectMacroItems[0]), "MS Sans Serif", 8};

// Fills the list with the macros of record->scriptFile, with the current macro selected, and
// writes the chosen name back. The record belongs to the caller and is changed on OK alone; after
// Cancel it is as it was passed in.
INT_PTR CALLBACK selectMacroProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* record = DialogData<SelectMacroRecord>(dialog, msg, lParam, GWLP_USERDATA);
    switch (msg) {
    case WM_INITDIALOG: {
        HWND list = GetDlgItem(dialog, IDC_SELMACRO_LIST);
        for (const std::string& sub : macroFileSubs(record->scriptFile))
            SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(sub.c_str()));
        SetDlgItemText(dialog, IDC_SELMACRO_SCRIPT, record->scriptFile.c_str());
        // A button made for one purpose: macroButtonUserNumber() takes a MacroButton, while the
        // record has just the id.
        MacroButton b;
        b.id = record->id;
        SetDlgItemInt(dialog, IDC_SELMACRO_NUMBER, static_cast<UINT>(macroButtonUserNumber(b)), FALSE);
        LRESULT sel = 0;
        if (!record->macroName.empty()) {
            // -1 starts the search at the top of the list. A macro that the script no longer has
            // is not found, and the first entry is selected instead, as for a new button whose
            // name is still empty.
            sel = SendMessage(
                list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(record->macroName.c_str()));
            if (sel < 0)
                sel = 0;
        }
        SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(sel), 0);
        CenterDlgBox(dialog, GetParent(dialog));
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            char name[260] = {};
            GetDlgItemText(dialog, IDC_SELMACRO_LIST, name, sizeof name);
            record->macroName = name;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

} // namespace

INT_PTR ShowPreferencesSheet(HWND owner)
{
    // A second call while the sheet is open gives -1 and opens nothing; the result of the running
    // sheet goes to the first caller.
    if (openSheet())
        return -1;
    PreferencesSheet sheet(owner);
    openSheet() = &sheet;
    const INT_PTR r = sheet.doModal();
    // The sheet is a local object, so the pointer has to be cleared before the function returns;
    // otherwise the next call would take the dead sheet for an open one.
    openSheet() = nullptr;
    return r;
}

int PreferencesStartPage()
{
    return run().startPage;
}

HWND PreferencesSheetWindow()
{
    return run().sheet;
}

// Asks first, then deletes the program's whole registry subkey and loads the preferences again,
// which now finds nothing stored there. Gives 0 when the user declined and 1 after the reset.
int ResetPreferences(HWND page)
{
    const std::string question = formatted(IDS_RESET_QUESTION, GetAppName());
    const std::string title = LoadText(IDS_RESET_TITLE);
    if (MessageBox(page, question.c_str(), title.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    RegDeleteTree(HKEY_CURRENT_USER, GetRegistrySubKey().c_str());
    LoadPreferences(GetMainWindow());
    // `page` need not be a page of the sheet. The controls are refilled when it is the general
    // page of the open sheet; with another window or no sheet, the settings alone are reset.
    if (PreferencesSheet* sheet = openSheet(); sheet && sheet->general().hwnd() == page)
        sheet->general().refill();
    return 1;
}

std::string CurrentMenuFilePath()
{
    return menuFilePath(GetMenuFileName());
}

INT_PTR SelectMacroDialog(HWND owner, SelectMacroRecord& record)
{
    // The address of the record travels as the dialog's creation parameter. The call is modal, so
    // the caller's record outlives the dialog.
    return DialogBoxIndirectParam(
        AppInstance(), &kSelectMacroTemplate, owner, selectMacroProc, reinterpret_cast<LPARAM>(&record));
}

void FillMacroButtonList(HWND listBox, MacroButtonList& list)
{
    // Empties the box and fills it in the order of `list`, so a box index is also an index into
    // `list`; ToolbarPage::selection() depends on that. The entries come from the menu file, so
    // unsaved changes in the box are gone.
    SendMessage(listBox, LB_RESETCONTENT, 0, 0);
    readMacroButtons(CurrentMenuFilePath(), list);
    for (const MacroButton& b : list)
        SendMessage(listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(macroButtonListText(b).c_str()));
}

// The result counts as true when the file was written; ToolbarPage::apply() rereads the file when
// it is 0.
int WriteMacroButtons(HWND owner, const MacroButtonList& list)
{
    return writeMacroButtons(CurrentMenuFilePath(), list, owner);
}

void RebuildMacroButtonEntries(HWND owner, const MacroButtonList& list)
{
    // Entries that find no room in the menu table are counted, not fatal: the user is told how
    // many were refused and the table's limit, and the toolbar is rebuilt in either case with
    // those that were taken.
    const int refused = rebuildMacroButtonEntries(menuItemTable(), list);
    if (refused > 0)
        ShowAppError(owner, LoadText(IDS_MACRO_BUTTONS_TABLE_FULL), refused, MenuItemTable::kMaxEntries);
    RebuildToolsToolbar();
}
