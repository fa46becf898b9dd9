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
    kCodeNew = 0,
    kCodeOpen = 1,
    kCodeSave = 2,
    kCodeSaveAs = 3,
    kCodePrint = 4,
    kCodeRun = 6,
    kCodePause = 7,
    kCodeUnload = 8,
    kCodeStepInto = 9,
    kCodeStepOver = 10,
    kCodeRunToCursor = 11,
    kCodeToggleBreakpoint = 12,
    kCodeQuickWatch = 13,
    kCodeAddWatch = 14,
    kCodeSetNextStatement = 16,
    kCodeShowNextStatement = 17,
    kCodeUndo = 22,
    kCodeCut = 23,
    kCodeCopy = 24,
    kCodePaste = 25,
    kCodeFind = 26,
    kCodeReplace = 27,
    kCodeFindNext = 28,
    kCodeFont = 29,
    kCodeDelete = 30,
    kCodeSelectAll = 31,
    kCodeClose = 33,
    kCodeSaveAll = 34,
    kCodeStepOut = 35,
    kCodeCloseAll = 37,
    kCodeFirstModule = 38, // 38-46: activate loaded module 1-9
    kCodeIndent = 51,
    kCodeOutdent = 52,
    kCodeClearBreakpoints = 53,
    kCodeViewImmediate = 55,
    kCodeViewWatch = 56,
    kCodeViewStack = 57,
    kCodeViewLoaded = 58,
    kCodeRedo = 63,
    kCodeFirstTabWidth = 66, // 66-73: tabs of 1-8 columns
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
    // A line entered in the immediate window: the text shown under it.
    std::function<std::string(const std::string& line)> immediate;
    // The watch at index was chosen to be edited (Return, double click) or
    // deleted (Del).
    std::function<void(int index, bool remove)> watchChosen;
};

// The panes under the program text (View menu).
enum EditorPane : int { kPaneImmediate, kPaneWatch, kPaneStack, kPaneLoaded, kPaneCount };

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

    // The panes: shown or not, their lines (watch, stack, loaded) and the
    // immediate window's text.
    void showPane(int pane, bool shown);
    bool paneShown(int pane) const;
    HWND pane(int pane) const;
    void setPaneLines(int pane, const std::vector<std::string>& lines);
    std::vector<std::string> paneLines(int pane) const;
    void appendImmediate(const std::string& text);
    // Margin marks of a line (1-based; CEMARK_ bits), cleared on all lines.
    void markLine(int line, unsigned mask, bool on);
    unsigned lineMarks(int line) const;
    void clearMarks(unsigned mask);
    // The caret's line (1-based), and the selected text or the word at the
    // caret.
    int caretLine() const;
    std::string selectionOrWord() const;
    // Asks for one or two texts in a small dialog; false on Cancel.
    bool askText(const char* title, const char* label, std::string& value, const char* label2 = nullptr,
        std::string* value2 = nullptr);

private:
    static LRESULT CALLBACK frameProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK editSubclass(HWND, UINT, WPARAM, LPARAM);
    LRESULT handle(HWND, UINT, WPARAM, LPARAM);
    void layout();
    void fillSheetMenu(HMENU sheet);
    void carryOut(int code);
    void indent(bool in);
    bool findNext(bool replace);
    static LRESULT CALLBACK paneSubclass(HWND, UINT, WPARAM, LPARAM);

    HWND m_owner = nullptr;
    HWND m_frame = nullptr;
    HWND m_edit = nullptr;
    HWND m_status = nullptr;
    WNDPROC m_editProc = nullptr;
    bool m_settingText = false;
    bool m_swallowChar = false;
    EditorEvents m_events;
    HWND m_panes[kPaneCount] = {};
    HWND m_captions[kPaneCount] = {};
    bool m_shown[kPaneCount] = {};
    WNDPROC m_paneProc[kPaneCount] = {};
    std::string m_find, m_replace;
    bool m_canRedo = false; // the last change was an undo (one level, as the text control keeps)
};

EditorFrame& editorFrame();

// The list of declaration files that did not load, in a modal dialog
// (headless: also on standard error).
void showLoadErrors(const std::vector<std::string>& files);

} // namespace vtbas
