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
// in one strip bitmap, 20 pixels per button.
class ToolsToolbar : public appfw::ToolBar {
public:
    static constexpr int kMaxButtons = 60;
    static constexpr int kImageSize = 20;

    ToolsToolbar();
    ~ToolsToolbar() override;

    // Builds the buttons from the menu item table.
    void rebuild(HWND mainWindow);
    void updateEnabling();
    void press(UINT id, bool pressed);
    bool isPressed(UINT id) const;
    bool isEnabled(UINT id) const;

    int count() const { return m_count; }
    UINT slotId(int slot) const { return m_ids[slot]; }
    HBITMAP strip() const { return m_strip; }
    // The tooltip text of a button (empty when it has none).
    std::string tooltipText(UINT id) const;
    // Button rectangle in wrapped layout, client coordinates.
    RECT buttonRect(int index) const;
    // All of them in one pass (painting and hit tests).
    std::vector<RECT> buttonRects() const;
    // The width at which the docked bar wraps (see layout rules).
    int wrapLength() const;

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
    void placeTips();

    HBITMAP m_strip = nullptr;
    UINT m_ids[kMaxButtons] {};
    int m_entryIndex[kMaxButtons] {};
    int m_count = 0;
    std::vector<Tip> m_tips;
    int m_lastRowLength = 0;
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

constexpr uint32_t ToolbarFileMagic = 0x0CABF00D;
constexpr uint32_t ButtonRecordMagic = 0x0BADBEEF;
constexpr uint32_t kToolbarFileVersion = 0x05010000;
constexpr uint32_t kToolbarOldVersion = 0x05000000;
constexpr uint32_t kButtonRecordVersion = 0x05000000;

// A toolbar file that does not follow the format (bad magic, version or
// record magic, a short file).
class ToolbarFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The serialisation stream of toolbar files: little-endian integers and
// length-prefixed strings.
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
    uint32_t readU32();
    std::string readString();
    std::vector<uint8_t> readBytes(size_t n);
    size_t remaining() const { return m_bytes.size() - m_pos; }

private:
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
    bool SetFunctionFromScript(const std::string& name);
    void SetFunctionFromText(const char* text, size_t length, const std::string& name);
    std::vector<uint8_t> TakeFunctionCode();
    std::string GetFunctionText(const std::string& name) const;
    int LoadBitmapFile(const char* path);
    void ClearBitmap() { bitmap.clear(); }
    void SetWidth(int w);
};

// The macro script loaded in the main program (SetFunctionFromScript).
void SetToolbarScriptProvider(std::function<std::string()> provider);
// The file dialog of SaveWorkflowToolbar/LoadWorkflowToolbar without a path:
// false when cancelled (the default while no dialog is installed).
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
    // Text of the last load or save failure (empty after success).
    std::string lastError;

    int SaveWorkflowToolbar(HWND owner, const char* path);
    int LoadWorkflowToolbar(HWND owner, const char* path);
    void AddButton(std::unique_ptr<CKsToolbarBtnDef> definition);
    void RemoveButton(int index);
    void MoveButton(int from, int to);
    CKsToolbarBtnDef* FindButton(int index) const;
    void Reset();
    void Recompute(bool resetWidths);

    // The file contents (header, buttons, closing 0) and their reading;
    // reading stops at a format error, keeping the buttons read so far, and
    // returns the error text (empty when the file was whole).
    std::vector<uint8_t> toBytes() const;
    std::string fromBytes(std::vector<uint8_t> bytes);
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
    bool isBitmapButton() const { return normalBitmap != nullptr; }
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
