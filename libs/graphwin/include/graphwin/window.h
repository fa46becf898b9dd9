// The window of a tool that keeps one graph window per image (the
// histogram, the line profile): a modeless dialog over a record of the
// tool's.  What the window keeps of itself, the statements that repeat the
// user's moves, sizes and system commands (each tool's own prefix, as
// "VtHstMove(10, 20)"), its first layout, the messages every such window
// answers alike, and the macro commands that move, size, show and close it
// without recording.
#ifndef GRAPHWIN_WINDOW_H
#define GRAPHWIN_WINDOW_H

#include <vtsys/windows.h>

#include <string>
#include <string_view>

namespace graphwin {

// What the window keeps of itself beside the tool's record.
struct WindowState {
    HWND dialog = nullptr; // null while the window is not made (headless)
    // Moves and sizes the program makes (creation, maximise, restore, the
    // macro commands) are not recorded: the next move or size is skipped.
    bool skipMove = false;
    bool skipSize = false;
    int sizing = 0;       // nesting of WM_SIZE
    SIZE initialSize {};  // the smallest the window may be made
    RECT client {};       // the client rectangle at the last size
    int quiet = 0;        // while a macro acts on the window nothing is recorded
    bool closing = false; // the window is being destroyed
};

// The statements one window records: its tool's prefix ("VtHst"), the main
// window whose macro takes them and the window's slot among the tool's
// windows.
struct Statements {
    HWND mainWindow = nullptr;
    WindowState& state;
    std::string_view prefix;
    int slot = 0;

    // `statement` recorded, unless a macro acts on the window.
    void record(std::string_view statement) const;
    // "<prefix><name>()".
    void call(std::string_view name) const;
    // "<prefix>Select(<slot>)".
    void select() const;
    // "<prefix>SetAttr(<attribute>, <value>)".
    void setAttr(std::string_view attribute, std::string_view value) const;
    void setAttr(std::string_view attribute, int value) const;
    // "<prefix>SetAttr(COLORMODEL, CM_RGB)" ... CM_YIQ for models 1 to 4.
    void setColourModel(int model) const;
    // "<prefix>SetAttr(CHANNEL<1-3>, 0|1)" for channel 0 to 2.
    void setChannelShown(int channel, bool shown) const;
};

// ---- Making and ending the window ------------------------------------------------------

// Makes the dialog of `dialogTemplate` owned by the main window, its
// procedure given `record` with WM_INITDIALOG, and shows it without
// activating it; the moves and sizes of its making are not recorded.  A
// macro run without a screen (the headless batch run) has no one to see
// the window: none is made and the record stands for it (true).
bool CreateGraphWindow(
    HWND mainWindow, WindowState& state, const VtDlgTemplate& dialogTemplate, DLGPROC procedure, void* record);
// Ends the window unless it is already ending.
void DestroyGraphWindow(WindowState& state);

// WM_INITDIALOG: the dialog kept with `record` (RecordOf finds it), its
// first move and size skipped, `menu` set when there is one (the window
// grows by the menu bar's height so that the template's layout stays in
// view), and the size it then has kept as the smallest it may be made.
void AttachGraphWindow(HWND dialog, WindowState& state, void* record, HMENU menu, const VtDlgTemplate& dialogTemplate);
// The record kept with the dialog (null before WM_INITDIALOG and after the end).
template<typename Record> Record* RecordOf(HWND dialog)
{
    return reinterpret_cast<Record*>(GetWindowLongPtr(dialog, GWLP_USERDATA));
}
// The record let go at the window's end.
void DetachGraphWindow(HWND dialog, WindowState& state);

// The graph area (item `id`) and the window painted again, erased first
// with `erase`; nothing while the window is not made.
void InvalidateGraphArea(const WindowState& state, int id, bool erase);
// Item `id` placed at `units` (dialog units, as the template places it).
void PlaceItem(HWND dialog, int id, RECT units);

// ---- Moves and sizes -------------------------------------------------------------------

// WM_MOVE: "<prefix>Move(x, y)" where the macro command puts the window back
// (a child window in its parent's client area, the popup where it is on
// the screen); not while minimised or sized, nor the move to be skipped.
void RecordMove(HWND dialog, const Statements& statements);

// The end of a size: "<prefix>Size(w, h)" unless the size is to be skipped.
void RecordSize(HWND dialog, const Statements& statements);

// WM_SIZE of a restored or maximised window: `layout(client)` fits the
// items to the new client rectangle (state.client is still the one before)
// and "<prefix>Size(w, h)" is recorded unless the size is to be skipped.  A
// move while the window is sized is the size's, not the user's.
template<typename Layout> void Resized(HWND dialog, WPARAM kind, const Statements& statements, Layout&& layout)
{
    WindowState& state = statements.state;
    if (kind != SIZE_RESTORED && kind != SIZE_MAXIMIZED)
        return;
    ++state.sizing;
    RECT client {};
    GetClientRect(dialog, &client);
    layout(client);
    state.client = client;
    if (--state.sizing == 0)
        RecordSize(dialog, statements);
}

// Item `id` grown or shrunk by as much as the client rectangle changed
// from state.client to `client`, its corner kept; the dialog repainted.
void StretchItem(HWND dialog, int id, const WindowState& state, const RECT& client);

// WM_SYSCOMMAND: minimise, maximise and restore recorded; the moves and
// sizes of a maximise or restore are skipped.
void RecordSystemCommand(const Statements& statements, WPARAM command);

// ---- Messages every graph window answers alike ---------------------------------------------

// WM_ACTIVATE: the window is the main window's front window and the tool's
// client (`clientId`) the active one.
void TellActivated(HWND mainWindow, HWND dialog, int clientId);
// WM_GETMINMAXINFO: the window not made smaller than it was made.
void LimitTrackSize(const WindowState& state, LPARAM info);
// WM_KEYDOWN, WM_KEYUP: the keys go on to the active image, as they would
// in the main window.
void PassKeyToImage(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Macro commands on the window ----------------------------------------------------------

// While a macro command acts on the window, the window records nothing.
class Quiet {
public:
    explicit Quiet(WindowState& state)
        : m_state(state)
    {
        ++m_state.quiet;
    }
    ~Quiet() { --m_state.quiet; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    WindowState& m_state;
};

// Each false when there is no window to act on.
// Shown as `how` (SW_MAXIMIZE, SW_MINIMIZE, SW_RESTORE).
bool ShowFromMacro(WindowState& state, int how);
bool MoveFromMacro(WindowState& state, int x, int y);
bool SizeFromMacro(WindowState& state, int width, int height);
// Closed as the user closes it (its end closes the record); the macro's
// end records nothing.
bool CloseFromMacro(WindowState& state);

// ---- Items and menu marks ------------------------------------------------------------------

void ShowItem(HWND dialog, int id, bool on);
void CheckMenuMark(HMENU menu, UINT id, bool on);
void EnableMenuCommand(HMENU menu, UINT id, bool on);
// `format` with one number ("VtHstSelect(%d)").
std::string Formatted(const char* format, int value);

} // namespace graphwin

#endif // GRAPHWIN_WINDOW_H
