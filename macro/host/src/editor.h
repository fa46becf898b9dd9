// The macro editor's window: a top-level frame that holds the program-text
// control (id 1) and a status bar with the caret's line and column, with a
// menu of the editor's commands.  It is created hidden when the host
// starts and only hidden when the user closes it.  What a command does is
// the host's (see EditorEvents); the frame carries out the plain editing
// commands itself when the host leaves them to it.
#pragma once

#include "vtsys/windows.h"

#include <functional>
#include <string>
#include <vector>

namespace vtbas {

// Command codes of the editor (the menu items map to them).
enum EditorCode : int {
    kCodeOpen = 1,
    kCodeSave = 2,
    kCodeSaveAs = 3,
    kCodeRun = 6,
    kCodePause = 7,
    kCodeUnload = 8,
    kCodeUndo = 22,
    kCodeCut = 23,
    kCodeCopy = 24,
    kCodePaste = 25,
    kCodeDelete = 30,
    kCodeSelectAll = 31,
    kCodeClose = 33,
    kCodeSaveAll = 34,
    kCodeCloseAll = 37,
    kCodeFirstModule = 38, // 38-46: activate loaded module 1-9
    kCodeSaveEncoded = 57666,
    kCodeLanguageHelp = 57667,
};

struct EditorEvents {
    // A command of the menu: true when the host dealt with it; otherwise
    // the frame carries out the editing commands itself.
    std::function<bool(int code)> command;
    // The user changed the shown text.
    std::function<void()> edited;
    // Close, Exit or Cancel: true when the editor may be hidden.
    std::function<bool()> hideRequested;
    // The Sheet menu's module items: display name, modified mark.
    std::function<std::vector<std::pair<std::string, bool>>()> modules;
};

class EditorFrame {
public:
    // The frame, hidden, owned by owner; false when a window could not be
    // created.
    bool create(HWND owner, EditorEvents events);
    void destroy();
    bool exists() const { return m_frame != nullptr; }
    HWND frame() const { return m_frame; }
    HWND edit() const { return m_edit; }
    bool visible() const;

    // Restores the saved placement, shows and updates the frame.
    void show();
    // Brings the owner to the top, hides the frame, saves its placement.
    void hide();

    // The shown text; setting it is no edit of the user's.
    void setText(const std::string& text);
    std::string text() const;
    void setTitle(const std::string& title);
    // The status bar's "Ln l, Col c" of the caret.
    void showCaret();
    std::string statusText() const;
    // Selects line l (1-based) whole and scrolls it into view.
    void selectLine(int line);
    // Caret to the end of the text, scrolled into view.
    void scrollToEnd();

    // Carries out a menu command as the user's choice.
    void command(UINT id);

private:
    static LRESULT CALLBACK frameProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK editSubclass(HWND, UINT, WPARAM, LPARAM);
    LRESULT handle(HWND, UINT, WPARAM, LPARAM);
    void layout();
    void fillSheetMenu(HMENU sheet);
    void carryOut(int code);

    HWND m_owner = nullptr;
    HWND m_frame = nullptr;
    HWND m_edit = nullptr;
    HWND m_status = nullptr;
    WNDPROC m_editProc = nullptr;
    bool m_settingText = false;
    bool m_swallowChar = false;
    EditorEvents m_events;
};

EditorFrame& editorFrame();

// The list of declaration files that did not load, in a modal dialog
// (headless: also on standard error).
void showLoadErrors(const std::vector<std::string>& files);

} // namespace vtbas
