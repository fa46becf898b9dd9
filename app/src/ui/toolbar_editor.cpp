// The toolbar editor of workflow toolbars, its preview and the question
// asked before unsaved changes are lost.
#include "ui/toolbar_editors.h"
#include "ui/dialog_items.h"

#include "model/programinfo.h"
#include "model/record.h"
#include "model/settings.h"
#include "model/toolbar_script.h"
#include "model/toolevent.h"
#include "vtsys/commdlg.h"
#include "vtutil/placement.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kPlacementName = "ToolbarEditorPos";
constexpr char kToolbarFilter[] = "Vistrel Toolbars (*.vtt)\0*.vtt\0All files (*.*)\0*.*\0";
constexpr const char* kCannotOpen
    = "The workflow toolbar cannot be opened:\n%s\n\nThe editor keeps the toolbar it had.";
constexpr const char* kCannotSave
    = "The workflow toolbar cannot be saved:\n%s\n\nThe toolbar stays changed; save it again or under another name.";
constexpr const char* kNoToolbarYet = "No workflow toolbar is selected. Do you want to make a new one?";
constexpr const char* kWarningText = "The workflow toolbar has been changed.\n\nSave saves the changes to the toolbar "
                                     "file; Discard Changes leaves the file as it was.";
constexpr WPARAM kShowWorkflowToolbar = 664;
// Preview buttons stand in columns no higher than this.
constexpr int kPreviewColumnHeight = 720;
constexpr int kPreviewMargin = 4; // around and between the buttons: room for the mark

// ---- Templates ----

const VtDlgItem kEditorItems[] = {
    {IDC_STATIC, "STATIC", "Title:", WS_VISIBLE, 0, 7, 9, 30, 8},
    {IDC_TBED_TITLE, "EDIT", "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 40, 7, 203, 12},
    {IDC_TBED_OPEN, "BUTTON", "Open...", WS_VISIBLE | WS_TABSTOP, 0, 7, 26, 56, 14},
    {IDC_TBED_NEW, "BUTTON", "New", WS_VISIBLE | WS_TABSTOP, 0, 67, 26, 56, 14},
    {IDC_TBED_SAVE, "BUTTON", "Save", WS_VISIBLE | WS_TABSTOP, 0, 127, 26, 56, 14},
    {IDC_TBED_SAVE_AS, "BUTTON", "Save As...", WS_VISIBLE | WS_TABSTOP, 0, 187, 26, 56, 14},
    {IDC_TBED_ADD, "BUTTON", "Add Button...", WS_VISIBLE | WS_TABSTOP, 0, 7, 46, 56, 14},
    {IDC_TBED_EDIT, "BUTTON", "Edit Button...", WS_VISIBLE | WS_TABSTOP, 0, 67, 46, 56, 14},
    {IDC_TBED_DELETE, "BUTTON", "Delete Button", WS_VISIBLE | WS_TABSTOP, 0, 127, 46, 56, 14},
    {IDC_TBED_SHOW_AT_START, "BUTTON", "Show the workflow toolbar at start", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP,
        0, 7, 68, 160, 10},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 127, 84, 56, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP, 0, 187, 84, 56, 14},
    // The section of context-dependent buttons is kept in the template but
    // not shown: the dialog ends above it.
    {IDC_TBED_CONTEXT, "BUTTON", "Context-dependent buttons", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 7, 104, 160,
        10},
    {IDC_TBED_CONTEXT_LIST, "LISTBOX", "", WS_VISIBLE | WS_BORDER | WS_VSCROLL, 0, 7, 116, 176, 40},
    {7, "BUTTON", "Add...", WS_VISIBLE, 0, 187, 116, 56, 14},
    {8, "BUTTON", "Edit...", WS_VISIBLE, 0, 187, 132, 56, 14},
    {9, "BUTTON", "Remove", WS_VISIBLE, 0, 187, 148, 56, 14},
    {11, "BUTTON", "Clear", WS_VISIBLE, 0, 187, 164, 56, 14},
};
const VtDlgTemplate kEditorTemplate
    = {nullptr, IDD_TOOLBAR_EDITOR, "Workflow Toolbar Editor", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0,
        250, 184, kEditorItems, static_cast<int>(std::size(kEditorItems)), "MS Sans Serif", 8};

const VtDlgTemplate kPreviewTemplate = {nullptr, IDD_TOOLBAR_PREVIEW, "Toolbar", WS_POPUP | WS_CAPTION | WS_BORDER, 0,
    0, 60, 30, nullptr, 0, "MS Sans Serif", 8};

const VtDlgItem kWarningItems[] = {
    {IDC_TBWARN_ICON, "STATIC", "", WS_VISIBLE | SS_ICON, 0, 7, 7, 20, 20},
    {IDC_STATIC, "STATIC", kWarningText, WS_VISIBLE | SS_LEFT, 0, 34, 7, 176, 40},
    {IDC_TBWARN_SAVE, "BUTTON", "Save", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 34, 52, 52, 14},
    {IDC_TBWARN_DISCARD, "BUTTON", "Discard Changes", WS_VISIBLE | WS_TABSTOP, 0, 90, 52, 64, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | WS_TABSTOP, 0, 158, 52, 52, 14},
};
const VtDlgTemplate kWarningTemplate
    = {nullptr, IDD_TOOLBAR_WARNING, "Workflow Toolbar Changed", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0,
        0, 218, 74, kWarningItems, static_cast<int>(std::size(kWarningItems)), "MS Sans Serif", 8};

INT_PTR CALLBACK warningProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (EndDialogOnCancel(dialog, message, wParam))
        return TRUE;
    switch (message) {
    case WM_INITDIALOG:
        SendDlgItemMessage(
            dialog, IDC_TBWARN_ICON, STM_SETICON, reinterpret_cast<WPARAM>(LoadIcon(nullptr, IDI_WARNING)), 0);
        CenterDlgBox(dialog, GetParent(dialog));
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_TBWARN_SAVE:
            EndDialog(dialog, IDYES);
            return TRUE;
        case IDC_TBWARN_DISCARD:
            EndDialog(dialog, IDNO);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

// The program's file dialog of toolbar files: toolbars or all files.
bool toolbarFileDialog(HWND owner, bool save, std::string& path)
{
    return AskFilePath(
        {.owner = owner,
            .filter = kToolbarFilter,
            .extension = "vtt",
            .flags = static_cast<DWORD>(OFN_HIDEREADONLY | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST)),
            .save = save},
        path);
}

std::string titleText(HWND dialog)
{
    HWND field = GetDlgItem(dialog, IDC_TBED_TITLE);
    if (!field)
        return {};
    const int n = GetWindowTextLength(field);
    std::string text(static_cast<size_t>(n) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowText(field, text.data(), n + 1)));
    return text;
}

} // namespace

// ---- CToolbarWarning -------------------------------------------------------------

int CToolbarWarning::Run(HWND owner)
{
    const INT_PTR answer = DialogBoxIndirectParam(AppInstance(), &kWarningTemplate, owner, &warningProc, 0);
    return answer == IDYES || answer == IDNO ? static_cast<int>(answer) : IDCANCEL;
}

// ---- CDlgEditToolbar ---------------------------------------------------------------

CDlgEditToolbar::~CDlgEditToolbar()
{
    m_buttons.clear();
    if (m_preview && IsWindow(m_preview))
        DestroyWindow(m_preview);
    if (m_window && IsWindow(m_window))
        DestroyWindow(m_window);
}

bool CDlgEditToolbar::Open(bool showAfterClose, HWND mainFrame)
{
    if (m_window && IsWindow(m_window)) {
        ShowWindow(m_window, SW_SHOW);
        return true;
    }
    showAfter = showAfterClose;
    m_mainFrame = mainFrame;
    selected = -1;
    SetToolbarFileDialog(&toolbarFileDialog);
    m_window = CreateDialogIndirectParam(AppInstance(), &kEditorTemplate, mainFrame,
        &EditorDialogProc<CDlgEditToolbar, &CDlgEditToolbar::dialogProc, &CDlgEditToolbar::ok,
            &CDlgEditToolbar::cancel>,
        reinterpret_cast<LPARAM>(this));
    if (!m_window)
        return false;
    ShowWindow(m_window, SW_SHOW);
    return true;
}

HWND CDlgEditToolbar::previewButton(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_buttons.size()))
        return nullptr;
    return m_buttons[static_cast<size_t>(index)]->hwnd();
}

void CDlgEditToolbar::reportFailure(const char* what)
{
    if (toolbar.lastError.empty())
        return;
    char text[1024];
    std::snprintf(text, sizeof text, what, toolbar.lastError.c_str());
    MessageBox(m_window, text, "Workflow Toolbar Editor", MB_OK | MB_ICONWARNING);
}

void CDlgEditToolbar::record()
{
    RecordStatement("%s", ToolbarSelectStatement(path).c_str());
}

void CDlgEditToolbar::enableEditing(bool on)
{
    if (!m_window)
        return;
    EnableWindow(GetDlgItem(m_window, IDC_TBED_EDIT), on);
    EnableWindow(GetDlgItem(m_window, IDC_TBED_DELETE), on);
}

bool CDlgEditToolbar::checkUnsaved()
{
    if (!toolbar.modified)
        return true;
    switch (CToolbarWarning::Run(m_window)) {
    case IDYES:
        return saveAs();
    case IDNO:
        return true;
    default:
        return false;
    }
}

void CDlgEditToolbar::selectButton(int index)
{
    selected = index >= 0 && index < static_cast<int>(toolbar.buttons.size()) ? index : -1;
    enableEditing(selected >= 0);
    if (m_preview)
        InvalidateRect(m_preview, nullptr, TRUE);
}

void CDlgEditToolbar::addButton()
{
    buttonEditor.Reset();
    buttonEditor.scriptPath = programSettings().toolbarSourceScript;
    buttonEditor.ownerToolbar = &toolbar;
    adding = true;
    if (buttonEditor.Open(m_window) && m_window)
        EnableWindow(m_window, FALSE);
}

void CDlgEditToolbar::editButton()
{
    CKsToolbarBtnDef* definition = toolbar.FindButton(selected);
    if (!definition)
        return;
    buttonEditor.Reset();
    buttonEditor.scriptPath = programSettings().toolbarSourceScript;
    buttonEditor.ownerToolbar = &toolbar;
    buttonEditor.editedButton = definition;
    buttonEditor.label = definition->label;
    buttonEditor.functionName = definition->functionName;
    const std::string text = definition->GetFunctionText(definition->functionName);
    buttonEditor.SetCode(text.data(), text.size());
    buttonEditor.description = definition->description;
    buttonEditor.imageTypeMask = definition->imageTypeMask;
    adding = false;
    if (buttonEditor.Open(m_window) && m_window)
        EnableWindow(m_window, FALSE);
}

void CDlgEditToolbar::buttonEditorDone()
{
    std::unique_ptr<CKsToolbarBtnDef> made;
    CKsToolbarBtnDef* definition = nullptr;
    if (adding) {
        made = std::make_unique<CKsToolbarBtnDef>();
        definition = made.get();
    } else {
        definition = toolbar.FindButton(selected);
    }
    if (definition) {
        CDlgEditButton& e = buttonEditor;
        definition->label = e.label;
        definition->description = e.description;
        definition->functionName = e.functionName;
        const std::vector<char> code = e.GetCode();
        definition->SetFunctionFromText(code.data(), code.size(), e.functionName);
        programSettings().toolbarSourceScript = e.scriptPath;
        definition->imageTypeMask = e.imageTypeMask;
        if (e.useIcon && !e.bitmapPath.empty())
            definition->LoadBitmapFile(e.bitmapPath.c_str());
        else if (!adding)
            definition->ClearBitmap();
        definition->SetWidth(e.width);
        definition->height = e.height;
        if (adding) {
            toolbar.AddButton(std::move(made));
        } else {
            toolbar.Recompute(true);
            toolbar.modified = true;
        }
    }
    selected = -1;
    enableEditing(false);
    layoutPreview();
    if (m_window) {
        EnableWindow(m_window, TRUE);
        SetActiveWindow(m_window);
    }
}

void CDlgEditToolbar::buttonEditorCancelled()
{
    if (m_window)
        EnableWindow(m_window, TRUE);
}

void CDlgEditToolbar::deleteButton()
{
    if (selected < 0)
        return;
    toolbar.RemoveButton(selected);
    selected = -1;
    enableEditing(false);
    layoutPreview();
}

void CDlgEditToolbar::takeFields()
{
    if (!m_window)
        return;
    title = titleText(m_window);
    toolbar.title = title;
    toolbar.showAtStart = IsDlgButtonChecked(m_window, IDC_TBED_SHOW_AT_START) == BST_CHECKED;
}

bool CDlgEditToolbar::saveTo(const char* file)
{
    takeFields();
    if (!toolbar.SaveWorkflowToolbar(m_window, file)) {
        reportFailure(kCannotSave);
        return false;
    }
    path = toolbar.path;
    record();
    return true;
}

bool CDlgEditToolbar::saveAs()
{
    return saveTo(nullptr);
}

bool CDlgEditToolbar::save()
{
    return saveTo(path.empty() ? nullptr : path.c_str());
}

bool CDlgEditToolbar::openFile()
{
    if (!checkUnsaved())
        return false;
    if (!toolbar.LoadWorkflowToolbar(m_window, nullptr)) {
        reportFailure(kCannotOpen);
        return false;
    }
    title = toolbar.title;
    if (m_window) {
        SetDlgItemText(m_window, IDC_TBED_TITLE, toolbar.title.c_str());
        CheckDlgButton(m_window, IDC_TBED_SHOW_AT_START, toolbar.showAtStart ? BST_CHECKED : BST_UNCHECKED);
    }
    path = toolbar.path;
    selected = -1;
    enableEditing(false);
    layoutPreview();
    record();
    return true;
}

void CDlgEditToolbar::newToolbar()
{
    if (!checkUnsaved())
        return;
    toolbar.Reset();
    title.clear();
    path.clear();
    toolbar.title.clear();
    if (m_window)
        SetDlgItemText(m_window, IDC_TBED_TITLE, "");
    selected = -1;
    enableEditing(false);
    layoutPreview();
}

void CDlgEditToolbar::close(bool postShow)
{
    if (postShow && m_mainFrame)
        PostMessage(m_mainFrame, WM_COMMAND, kShowWorkflowToolbar, 0);
    m_buttons.clear();
    if (HWND editor = buttonEditor.window())
        DestroyWindow(editor);
    if (m_preview && IsWindow(m_preview))
        DestroyWindow(m_preview);
    m_preview = nullptr;
    if (m_window && IsWindow(m_window)) {
        if (GetFrontToolWindow() == m_window)
            SetFrontToolWindow(nullptr);
        SaveWindowPlacement(m_window, GetMainWindow(), PREFERENCES_SECTION, kPlacementName);
        HWND window = m_window;
        m_window = nullptr;
        DestroyWindow(window);
    }
    m_window = nullptr;
}

void CDlgEditToolbar::ok()
{
    if (!checkUnsaved())
        return;
    const bool atStart = m_window && IsDlgButtonChecked(m_window, IDC_TBED_SHOW_AT_START) == BST_CHECKED;
    programSettings().currentToolbar = path;
    programSettings().loadToolbarOnStartup = atStart ? 1 : 0;
    close(showAfter || atStart);
}

void CDlgEditToolbar::cancel()
{
    if (!checkUnsaved())
        return;
    close(showAfter);
}

void CDlgEditToolbar::layoutPreview()
{
    if (!m_preview)
        return;
    m_buttons.clear();
    SetWindowText(m_preview, toolbar.title.empty() ? " " : toolbar.title.c_str());
    int x = kPreviewMargin, y = kPreviewMargin, columnWidth = 0, right = 60, bottom = 30;
    const int count = std::min<int>(static_cast<int>(toolbar.buttons.size()), kPreviewLastButton - kPreviewFirstButton);
    for (int i = 0; i < count; ++i) {
        const CKsToolbarBtnDef& definition = *toolbar.buttons[static_cast<size_t>(i)];
        auto button = std::make_unique<WorkflowButtonWindow>();
        button->Prepare(definition);
        const int w = std::max(1, definition.width), h = std::max(1, definition.height);
        if (y > kPreviewMargin && y + h > kPreviewColumnHeight) {
            x += columnWidth + kPreviewMargin;
            y = kPreviewMargin;
            columnWidth = 0;
        }
        if (!button->Create(m_preview, x, y, kPreviewFirstButton + i))
            continue;
        if (HWND shown = button->hwnd()) {
            RECT r {};
            GetWindowRect(shown, &r);
            const int shownW = std::max<int>(w, r.right - r.left), shownH = std::max<int>(h, r.bottom - r.top);
            if (!button->isBitmapButton())
                MoveWindow(shown, x, y, w, h, TRUE);
            columnWidth = std::max(columnWidth, button->isBitmapButton() ? shownW : w);
            y += (button->isBitmapButton() ? shownH : h) + kPreviewMargin;
        }
        right = std::max(right, x + columnWidth + kPreviewMargin);
        bottom = std::max(bottom, y);
        m_buttons.push_back(std::move(button));
    }
    RECT frame {0, 0, right, bottom};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtr(m_preview, GWL_STYLE)), FALSE,
        static_cast<DWORD>(GetWindowLongPtr(m_preview, GWL_EXSTYLE)));
    SetWindowPos(m_preview, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Beside the editor: to its right while the preview stays on the
    // screen, else to its left.
    if (m_window) {
        RECT editor {}, self {};
        GetWindowRect(m_window, &editor);
        GetWindowRect(m_preview, &self);
        const int width = self.right - self.left;
        int left = editor.right + 1;
        if (left + width >= GetSystemMetrics(SM_CXSCREEN))
            left = editor.left - width;
        SetWindowPos(m_preview, nullptr, left, editor.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(m_preview, nullptr, TRUE);
}

INT_PTR CDlgEditToolbar::previewProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        m_preview = dialog;
        return FALSE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id >= kPreviewFirstButton && id <= kPreviewLastButton && m_window)
            SendMessage(m_window, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dialog, &ps);
        RECT client {};
        GetClientRect(dialog, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        // The selected button is framed in the highlight colour.
        if (HWND button = previewButton(selected)) {
            RECT r {};
            GetWindowRect(button, &r);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
            InflateRect(&r, 2, 2);
            HBRUSH mark = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
            for (int i = 0; i < 2; ++i) {
                FrameRect(dc, &r, mark);
                InflateRect(&r, -1, -1);
            }
            DeleteObject(mark);
        }
        EndPaint(dialog, &ps);
        return TRUE;
    }
    case WM_CLOSE:
        return TRUE;
    }
    return FALSE;
}

INT_PTR CDlgEditToolbar::dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: {
        m_window = dialog;
        if (!path.empty() && !toolbar.LoadWorkflowToolbar(dialog, path.c_str()))
            reportFailure(kCannotOpen);
        m_preview = CreateDialogIndirectParam(AppInstance(), &kPreviewTemplate, dialog,
            &ObjectDialogProc<CDlgEditToolbar, &CDlgEditToolbar::previewProc>, reinterpret_cast<LPARAM>(this));
        // The dialog ends a little below the top of the hidden section.
        if (HWND context = GetDlgItem(dialog, IDC_TBED_CONTEXT)) {
            RECT self {}, box {};
            GetWindowRect(dialog, &self);
            GetWindowRect(context, &box);
            SetWindowPos(dialog, nullptr, 0, 0, self.right - self.left, box.top + 4 - self.top,
                SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            ShowWindow(context, SW_HIDE);
            for (int id : {static_cast<int>(IDC_TBED_CONTEXT_LIST), 7, 8, 9, 11})
                ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
        }
        enableEditing(false);
        CheckDlgButton(
            dialog, IDC_TBED_SHOW_AT_START, programSettings().loadToolbarOnStartup ? BST_CHECKED : BST_UNCHECKED);
        title = toolbar.title;
        SetDlgItemText(dialog, IDC_TBED_TITLE, toolbar.title.c_str());
        SendDlgItemMessage(dialog, IDC_TBED_TITLE, EM_LIMITTEXT, 127, 0);
        // The place is the user's; the size is the dialog's.
        RestorePlaceKeepingSize(dialog, PREFERENCES_SECTION, kPlacementName);
        layoutPreview();
        if (m_preview)
            ShowWindow(m_preview, SW_SHOWNOACTIVATE);
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id >= kPreviewFirstButton && id <= kPreviewLastButton) {
            selectButton(id - kPreviewFirstButton);
            return TRUE;
        }
        if (wParam == kButtonEditorDone) {
            buttonEditorDone();
            return TRUE;
        }
        if (wParam == kButtonEditorCancelled) {
            buttonEditorCancelled();
            return TRUE;
        }
        switch (id) {
        case IDC_TBED_OPEN:
            openFile();
            return TRUE;
        case IDC_TBED_NEW:
            newToolbar();
            return TRUE;
        case IDC_TBED_ADD:
            addButton();
            return TRUE;
        case IDC_TBED_EDIT:
            editButton();
            return TRUE;
        case IDC_TBED_DELETE:
            deleteButton();
            return TRUE;
        case IDC_TBED_SAVE_AS:
            saveAs();
            return TRUE;
        case IDC_TBED_SAVE:
            save();
            return TRUE;
        case IDC_TBED_TITLE:
            if (HIWORD(wParam) == EN_CHANGE) {
                const std::string typed = titleText(dialog);
                if (typed != toolbar.title) {
                    toolbar.title = typed;
                    toolbar.modified = true;
                }
                title = typed;
                if (m_preview)
                    SetWindowText(m_preview, typed.empty() ? " " : typed.c_str());
            }
            return TRUE;
        }
        return FALSE;
    }
    }
    return FALSE;
}

// ---- The main frame's editor ---------------------------------------------------------

CDlgEditToolbar& MainToolbarEditor()
{
    // Lives to the end of the process: its windows go with the frame, and
    // nothing of the window system is touched after it is gone.
    static auto* editor = new CDlgEditToolbar;
    return *editor;
}

void OpenToolbarEditor(HWND mainFrame, bool newToolbar)
{
    CDlgEditToolbar& editor = MainToolbarEditor();
    if (editor.window() && IsWindow(editor.window())) {
        ShowWindow(editor.window(), SW_SHOW);
        SetActiveWindow(editor.window());
        return;
    }
    editor.toolbar.Reset();
    editor.path = newToolbar ? std::string() : programSettings().currentToolbar;
    editor.Open(false, mainFrame);
}

void AskForNewToolbar(HWND mainFrame)
{
    if (MessageBox(mainFrame, kNoToolbarYet, "Workflow Toolbar", MB_YESNO | MB_ICONQUESTION) == IDYES)
        OpenToolbarEditor(mainFrame, true);
}
