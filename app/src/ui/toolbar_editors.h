// The workflow toolbar editors: the toolbar editor (a modeless dialog that
// creates, opens, changes and saves workflow toolbars, with a preview of
// the toolbar beside it), the button editor it opens to add or change one
// button, and the question asked before unsaved changes are lost.
#ifndef VTWIN32_UI_TOOLBAR_EDITORS_H
#define VTWIN32_UI_TOOLBAR_EDITORS_H

#include "ui/toolbar.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Dialogs and their controls.
enum {
    IDD_TOOLBAR_PREVIEW = 223,
    IDD_BUTTON_EDITOR_FULL = 224,
    IDD_TOOLBAR_EDITOR = 225,
    IDD_BUTTON_EDITOR_SHORT = 263,
    IDD_TOOLBAR_WARNING = 269,

    // Button editor.
    IDC_BTNED_RECORD = 1125,
    IDC_BTNED_SELECT_SCRIPT = 1126,
    IDC_BTNED_EDIT_MACRO = 1127,
    IDC_BTNED_TREE = 1128,
    IDC_BTNED_TO_FULL = 1129,
    IDC_BTNED_LABEL = 1130,
    IDC_BTNED_USE_TEXT = 1131,
    IDC_BTNED_USE_ICON = 1132,
    IDC_BTNED_ICON = 1134,
    IDC_BTNED_DESCRIPTION = 1136,
    IDC_BTNED_TO_SHORT = 1137,
    IDC_BTNED_SCRIPT_NAME = 1138,

    // Toolbar editor.
    IDC_TBED_OPEN = 3,
    IDC_TBED_NEW = 4,
    IDC_TBED_ADD = 5,
    IDC_TBED_EDIT = 6,
    IDC_TBED_DELETE = 10,
    IDC_TBED_SAVE_AS = 1126,
    IDC_TBED_SAVE = 1127,
    IDC_TBED_CONTEXT = 1133,
    IDC_TBED_CONTEXT_LIST = 1135,
    IDC_TBED_SHOW_AT_START = 1140,
    IDC_TBED_TITLE = 1141,

    // Warning.
    IDC_TBWARN_ICON = 1145,
    IDC_TBWARN_SAVE = 1146,
    IDC_TBWARN_DISCARD = 1061,
};

// Commands between the editors (WM_COMMAND wParam).
constexpr WPARAM kButtonEditorDone = 2100;
constexpr WPARAM kButtonEditorCancelled = 2101;
constexpr WPARAM kButtonFunctionSaved = 2104;
constexpr WPARAM kButtonFunctionCancelled = 2105;
// Preview buttons send their command id from here on (one per button).
constexpr int kPreviewFirstButton = 10000;
constexpr int kPreviewLastButton = 10100;

// The line that parts the explanation of a temporary button script from
// the function text below it.
extern const char ButtonFunctionDivider[];

// Largest icon side taken at all; larger pictures are refused with words.
constexpr int kMaxIconSide = 1024;
// An icon wider or higher than this asks before it is taken.
constexpr int kIconWarnWidth = 300;
constexpr int kIconWarnHeight = 100;

// The label a button gets from its function's name: a leading "VTTB_"
// (any case) is dropped and every underscore becomes a space; at most 127
// characters.
std::string DefaultButtonLabel(std::string_view functionName);

// ---- Button editor -------------------------------------------------------------

class CDlgEditButton {
public:
    enum class Form { Short, Full };
    struct MacroItem {
        std::string name;
        std::string description;
        bool heading = false;
        int imageTypeMask = 0;
    };

    CDlgEditButton() = default;
    ~CDlgEditButton();
    CDlgEditButton(const CDlgEditButton&) = delete;
    CDlgEditButton& operator=(const CDlgEditButton&) = delete;

    Form form = Form::Short;
    std::string label;
    std::string bitmapPath;
    std::string scriptPath;
    std::string description;
    int width = 0;
    int height = 0;
    bool useText = true;
    bool useIcon = false;
    bool labelEdited = false;
    std::string functionName;
    int imageTypeMask = 0;
    std::string tempScriptPath;
    std::vector<char> code;
    WorkflowToolbarDef* ownerToolbar = nullptr;
    CKsToolbarBtnDef* editedButton = nullptr;
    std::vector<MacroItem> macros;
    int lastInserted = -1; // list index of the item inserted last

    void Reset();
    // Creates the form the setting UseBasicButtonEditor chooses as a
    // modeless child of the toolbar editor's window.
    bool Open(HWND toolbarEditor);
    void SetCode(const char* text, size_t length);
    // The kept code, or the text of functionName in the script last listed.
    std::vector<char> GetCode() const;

    HWND window() const { return m_window; }
    HWND owner() const { return m_owner; }
    // The bitmap shown for the chosen icon (owned; null without one).
    HBITMAP iconBitmap() const { return m_icon; }

    // Steps of the dialog, also reached through its controls.
    void fillTree();
    void chooseItem(int listIndex);
    void doubleClickItem(int listIndex);
    bool chooseIcon(const std::string& path);
    void chooseScript();
    bool editFunction();
    void functionSaved();
    void functionCancelled();
    void recordNew();
    void recordingFinished();
    bool ok();
    void cancel();
    void switchForm();
    void setUseText(bool on);
    void setUseIcon(bool on);
    void updateStates();

    INT_PTR dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void initDialog(HWND dialog);
    bool create(Form which);
    void closeWindow();
    void setIcon(HBITMAP bitmap);
    void drawIcon();

    HWND m_window = nullptr;
    HWND m_owner = nullptr;
    HBITMAP m_icon = nullptr;
    bool m_filling = false;
};

// ---- Unsaved changes -------------------------------------------------------------

// The question whether to save a changed workflow toolbar: IDYES (6) save,
// IDNO (7) discard, IDCANCEL keep editing.
class CToolbarWarning {
public:
    static int Run(HWND owner);
};

// ---- Toolbar editor --------------------------------------------------------------

class CDlgEditToolbar {
public:
    CDlgEditToolbar() = default;
    ~CDlgEditToolbar();
    CDlgEditToolbar(const CDlgEditToolbar&) = delete;
    CDlgEditToolbar& operator=(const CDlgEditToolbar&) = delete;

    WorkflowToolbarDef toolbar;
    std::string path;
    std::string title;
    bool showAfter = false;
    bool adding = false;
    int selected = -1;
    CDlgEditButton buttonEditor;

    // Creates the editor window (and its preview) and shows it.
    bool Open(bool showAfterClose, HWND mainFrame);
    HWND window() const { return m_window; }
    HWND preview() const { return m_preview; }
    // The preview's button window of a toolbar button (null when none).
    HWND previewButton(int index) const;

    // Steps of the dialog, also reached through its controls.
    bool checkUnsaved();
    void selectButton(int index);
    void addButton();
    void editButton();
    void buttonEditorDone();
    void buttonEditorCancelled();
    void deleteButton();
    void takeFields();
    bool saveAs();
    bool save();
    bool openFile();
    void newToolbar();
    void ok();
    void cancel();
    void layoutPreview();

    INT_PTR dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR previewProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

private:
    // Saves to `file`, or to a file the user picks when it is null.
    bool saveTo(const char* file);
    void record();
    void enableEditing(bool on);
    void close(bool postShow);
    void reportFailure(const char* what);

    HWND m_window = nullptr;
    HWND m_preview = nullptr;
    HWND m_mainFrame = nullptr;
    std::vector<std::unique_ptr<WorkflowButtonWindow>> m_buttons;
};

// The main frame's toolbar editor.
CDlgEditToolbar& MainToolbarEditor();
// Command 665: opens the editor on the current workflow toolbar (a new
// toolbar when none is named).  Command 664 without a current toolbar asks
// whether to make one and opens the editor for it.
void OpenToolbarEditor(HWND mainFrame, bool newToolbar);
void AskForNewToolbar(HWND mainFrame);

#endif
