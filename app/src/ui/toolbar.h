// The tools toolbar of the main frame (area-of-interest, zoom and hand
// tools), toolbar button definitions and toolbar files.
#ifndef VTWIN32_TOOLBAR_H
#define VTWIN32_TOOLBAR_H

#include "appfw/bars.h"
#include "vtsys/windows.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Tool command ids of the tools toolbar.
#define TOOL_CMD_AOI 210
#define TOOL_CMD_RECT 211
#define TOOL_CMD_ZOOM 212
#define TOOL_CMD_HAND 213
#define TOOL_CMD_ELLIPSE 214
#define TOOL_CMD_IRREGULAR 215
#define TOOL_CMD_MULTI_AOI 216
// Commands of the multiple-AOI popup menu.
#define TOOL_CMD_MULTI_SHOW 950
#define TOOL_CMD_MULTI_APPEND 951
#define TOOL_CMD_MULTI_RESET 952

// Message of the tools toolbar telling it the synchronised-viewing state.
#define TOOLBAR_MSG_SYNC_STATE 217

// ---- Tools toolbar --------------------------------------------------------------

void RebuildToolsToolbar();
void UpdateAoiToolbar();
HWND GetAoiToolbar();
int CurrentAoiToolState();
int SelectedAoiFrameTool();
void SelectAoiFrameTool(HWND imageWindow, int toolId);
void MultipleAoiCommand(HWND mainWindow, int commandId);
// VtAoiMultAppend (append) and VtAoiMultShow of an image window: adds the
// current AOI to the set or drops the set; shows the set or stops showing
// it, with the toolbar's button.  -6 for a window that is no image window.
int MultipleAoiByMacro(HWND mainWindow, HWND view, bool append, bool on);
void SetWindowIcon(HWND window, int index, HICON icon);
// Creates the tools toolbar for the main frame (called at frame creation).
HWND CreateToolsToolbar(HWND mainFrame);
// Commands 211-216 and 950-952 of the main frame: 211-215 switch the tool
// of the active image window (the selected tool again switches to none),
// 216 and 950-952 go to MultipleAoiCommand.  1 when the id is one of them.
int ToolsToolbarCommand(HWND mainWindow, UINT id);
// Press state of a toolbar button by command id.
void PressToolbarButton(UINT id, bool pressed);
bool IsToolbarButtonPressed(UINT id);
// Quiet flag: tool switches record nothing while it is set (macro commands
// and requests set it around their switches).  Returns the previous flag.
bool SetAoiToolQuiet(bool quiet);
// Client procedure of the rectangle outline tool.
int WINAPI RectFrameClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam);

// The bar window class behind GetAoiToolbar.  Button images sit side by side
// in one strip bitmap, 20 pixels per button.  Every button entry of the menu
// file gets a place: the bar wraps into as many rows (or, docked at a side,
// columns) as it needs.  A label without a picture shows the label's text;
// the label "SEPARATOR" is a gap.
class ToolsToolbar : public appfw::ToolBar {
public:
    // Buttons whose images the strip holds without growing.
    static constexpr int kStripButtons = 60;
    static constexpr int kImageSize = 20;
    // A bar floated without a length of its own: rows of this many buttons.
    static constexpr int kFloatRowButtons = 10;

    ToolsToolbar();
    ~ToolsToolbar() override;

    // Builds the buttons from the menu item table.
    void rebuild(HWND mainWindow);
    void updateEnabling();
    void press(UINT id, bool pressed);
    bool isPressed(UINT id) const;
    bool isEnabled(UINT id) const;

    int count() const { return static_cast<int>(m_ids.size()); }
    UINT slotId(int slot) const { return m_ids[static_cast<size_t>(slot)]; }
    // The text a button shows in place of a picture (empty for a picture
    // button and a gap).
    std::string slotText(int slot) const { return m_texts[static_cast<size_t>(slot)]; }
    HBITMAP strip() const { return m_strip; }
    // The tooltip text of a button (empty when it has none).
    std::string tooltipText(UINT id) const;
    // The tooltip control that shows the buttons' descriptions (null
    // before the bar's window exists).
    HWND tooltip() const { return m_tooltip; }
    // Button rectangle in wrapped layout, client coordinates.
    RECT buttonRect(int index) const;
    // All of them in one pass (painting and hit tests).
    std::vector<RECT> buttonRects() const;
    // The width at which the docked bar wraps (see layout rules).
    int wrapLength() const;

    // Floating: the bar leaves the frame's layout for a small captioned
    // window of its own at `where` (screen), its rows `rowLength` pixels
    // long.  Docking puts it back at the top of the frame.  A double click
    // on a free place of the bar switches between the two; closing the
    // floating window hides the bar.
    bool floatAt(POINT where, int rowLength);
    void dock();
    HWND floatingWindow() const { return m_floatWindow; }

    int calcFixedThickness(bool horizontal, int length) const override;
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void postNcDestroy() override;

private:
    struct Tip {
        UINT id = 0;
        RECT rect {};
        std::string text;
    };
    void paint(HDC dc);
    static TOOLINFO tipTool(HWND bar, const Tip& t);
    void placeTips();
    // The tooltip control's tools: one per button with an id.
    void addTipTools();
    void removeTipTools();
    int extentOf(int index, bool horizontal) const;
    void fitFloatingWindow();
    int hitButton(POINT at) const;
    // Fly-by help: the description of the button under the mouse in the
    // status bar's first pane, what the pane said before once it leaves.
    void flyBy(int index);

    HBITMAP m_strip = nullptr;
    int m_stripImages = kStripButtons;
    std::vector<UINT> m_ids;
    std::vector<int> m_entryIndex;
    std::vector<std::string> m_texts;
    std::vector<int> m_textWidths;
    std::vector<Tip> m_tips;
    HWND m_tooltip = nullptr;
    int m_lastRowLength = 0;
    int m_columnLength = 0;
    int m_floatRowLength = 0;
    HWND m_floatWindow = nullptr;
    int m_flyBy = -1;
    std::string m_statusBeforeFlyBy;
};
ToolsToolbar* GetToolsToolbarObject();

// ---- Bitmaps of the control library ---------------------------------------------

// A bitmap named `name` from `module` (0: the program's own bitmaps).  The
// program's own are drawn glyphs; another module offers bitmaps through an
// exported "VtBitmapResource" (name, &size) -> bytes of a bitmap file.
// Null when there is no such bitmap.
HBITMAP VtCntlLoadBitmap(HMODULE module, const char* name);
// A bitmap button (style 0x8000: the images are the button's), control id
// `id`; message 1027 with wParam 1/0 enables or disables it.  The button
// does not own the two bitmaps.
HWND VtCntlBitmapButton(
    HINSTANCE instance, HWND parent, int id, int x, int y, DWORD style, HBITMAP normal, HBITMAP disabled);
#define VTCNTL_BTN_ENABLE 1027
// Draws the program's glyph for a button label (24 x 24, face background).
HBITMAP CreateGlyphBitmap(const char* name);
// Paints `area` in the system's button face colour.
void FillButtonFace(HDC dc, const RECT& area);

// ---- Button definitions and toolbar files ------------------------------------
//
// A workflow toolbar (WorkflowToolbarDef) owns an ordered list of buttons
// (CKsToolbarBtnDef), each with its macro function kept as a template whose
// header reads "sub <SubName>", so that the toolbar can run it under a name
// of its own.  Toolbar files (*.vtt) hold them; toolbar_file.cpp gives the
// byte layout.  Loading is all or nothing: a damaged file changes nothing
// and says in words what is wrong and where; saving replaces the file only
// once the new one is whole.
//
//     WorkflowToolbarDef bar;
//     if (!bar.LoadWorkflowToolbar(owner, path))
//         show(bar.lastError);          // "x.vtt: button 2 of 3: ..."

constexpr uint32_t ToolbarFileMagic = 0x0CABF00D;
constexpr uint32_t ButtonRecordMagic = 0x0BADBEEF;
constexpr uint32_t kToolbarFileVersion = 0x05010000;
constexpr uint32_t kToolbarOldVersion = 0x05000000;
constexpr uint32_t kButtonRecordVersion = 0x05000000;

// What a toolbar file may hold.  Larger values are no toolbar a person made
// (a button wider than any screen, a file the size of a film) but a damaged
// or foreign file; they are refused before anything is allocated for them.
constexpr size_t kToolbarFileMaxBytes = size_t(64) << 20;
constexpr uint32_t kToolbarMaxButtons = 1000;
constexpr int kToolbarButtonMaxExtent = 8192;

// A toolbar file that does not follow the format (bad magic, version or
// record magic, a short file, an absurd count or size).  The text names the
// field.
class ToolbarFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The serialisation stream of toolbar files: little-endian integers and
// length-prefixed strings.  Every read names the field it reads, so that a
// file that ends early or holds an impossible length says where.
class ToolbarArchive {
public:
    // Reading from bytes.
    explicit ToolbarArchive(std::vector<uint8_t> bytes);
    // Writing.
    ToolbarArchive();
    bool isStoring() const { return m_storing; }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

    void writeU32(uint32_t v);
    void writeString(const std::string& s);
    void writeBytes(const std::vector<uint8_t>& b);
    uint32_t readU32(const char* field = "a number");
    std::string readString(const char* field = "a text");
    std::vector<uint8_t> readBytes(size_t n, const char* field = "a block");
    size_t remaining() const { return m_bytes.size() - m_pos; }

private:
    [[noreturn]] void endsEarly(const char* field, size_t wanted) const;

    std::vector<uint8_t> m_bytes;
    size_t m_pos = 0;
    bool m_storing;
};

class CKsToolbarBtnDef {
public:
    virtual ~CKsToolbarBtnDef() = default;

    int initialWidth = 0;
    int width = 0;
    int height = 0;
    int mode = -1;
    std::string label;
    std::string functionName;
    std::string runName; // not stored
    std::string description;
    std::vector<uint8_t> functionCode;
    int imageTypeMask = 0;
    std::vector<uint8_t> bitmap;

    // One button record; reading throws ToolbarFormatError.
    virtual void Serialize(ToolbarArchive& ar);
    // Takes the function `name` of the loaded macro script, from its Sub
    // line through its End Sub, as it stands (header with its own name) as
    // functionCode; SetFunctionFromText makes the template of it.  False,
    // with no code and no name, when the script has no such function.
    bool SetFunctionFromScript(const std::string& name);
    void SetFunctionFromText(const char* text, size_t length, const std::string& name);
    std::vector<uint8_t> TakeFunctionCode();
    std::string GetFunctionText(const std::string& name) const;
    // 1 when the whole file is in bitmap; 0 (bitmap unchanged) when it
    // cannot be read or is larger than a toolbar file may be.
    int LoadBitmapFile(const char* path);
    void ClearBitmap() { bitmap.clear(); }
    void SetWidth(int w);
};

// The macro script loaded in the main program (SetFunctionFromScript).
// Without one, the function is taken from the toolbar script that the
// button editor last read (ParseToolbarScript, ToolbarMacroText).
void SetToolbarScriptProvider(std::function<std::string()> provider);
// The file dialog of SaveWorkflowToolbar/LoadWorkflowToolbar without a path:
// false when cancelled.  While none is installed the platform's open or
// save dialog asks (filter "Vistrel Toolbars (*.vtt)", extension .vtt).
using ToolbarFileDialog = std::function<bool(HWND owner, bool save, std::string& path)>;
void SetToolbarFileDialog(ToolbarFileDialog dialog);

class WorkflowToolbarDef {
public:
    WorkflowToolbarDef();

    std::vector<std::unique_ptr<CKsToolbarBtnDef>> buttons;
    std::string title;
    std::string path;
    bool modified = false;
    bool showAtStart = false;
    bool oldVersion = false;
    int maxWidth = 60;
    int totalHeight = 30;
    // Text of the last load or save failure, naming the file and the field
    // (empty after success).
    std::string lastError;

    // 1 saved (modified cleared, path set); 0 cancelled or failed, with
    // lastError, the toolbar still modified and the old file whole.
    int SaveWorkflowToolbar(HWND owner, const char* path);
    // 1 loaded; 0 cancelled or failed, with lastError and the toolbar as it
    // was.
    int LoadWorkflowToolbar(HWND owner, const char* path);
    void AddButton(std::unique_ptr<CKsToolbarBtnDef> definition);
    void RemoveButton(int index);
    void MoveButton(int from, int to);
    CKsToolbarBtnDef* FindButton(int index) const;
    void Reset();
    void Recompute(bool resetWidths);

    // The file contents (header, buttons, closing 0).
    std::vector<uint8_t> toBytes() const;
    // Reads file contents: "" when the file was whole and the toolbar now
    // holds it (modified false, sizes recomputed; path untouched), else the
    // error text, naming the field, with the toolbar as it was.
    std::string fromBytes(std::vector<uint8_t> bytes);
    // What keeps this toolbar from being written as a file that reads back
    // ("" when nothing does): too many buttons, an impossible size, too many
    // bytes.
    std::string unwritableReason() const;
};

// ---- Workflow toolbar button window -------------------------------------------

class WorkflowButtonWindow : public appfw::Window {
public:
    ~WorkflowButtonWindow() override;

    void Prepare(const CKsToolbarBtnDef& definition);
    bool Create(HWND parent, int x, int y, int controlId);
    void UpdateEnable();

    std::string label, runName, description;
    int imageTypeMask = 0;
    int mode = -1;
    int width = 0;
    int height = 0;
    HBITMAP normalBitmap = nullptr;
    HBITMAP disabledBitmap = nullptr;
    // The tooltip control of the toolbar window: the button's mouse
    // messages are relayed to it (null: none).
    HWND tooltip = nullptr;
    bool isBitmapButton() const { return normalBitmap != nullptr; }

    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

// Disabled and normal images of a button bitmap: BGR rows of 24-bit pixels,
// changed in place (normal) and written (disabled).  `deep` tells whether
// the source had more than 8 bits per pixel.
void MakeButtonImages(uint8_t* normal, uint8_t* disabled, size_t pixels, bool deep);

// Selects the AOI tool of a shape (1 rectangle, 2 ellipse, 3 irregular,
// 4 multiple) on the tools toolbar and in the active image window; state 0
// releases it.  -1/-1 runs the AOI command.  Returns the previous AOI type.
int SelectAoiTool(int shape, int state);

#endif
