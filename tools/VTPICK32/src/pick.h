// The colour pick tool VTPICK32: the colour picker (a small modeless window
// with a grid of 256 colour cells of the active image and the swatches of
// the main program's two paint brushes), the palette editor of palette
// images (a modal dialog on the same grid) and the colour editor, which
// edits one colour in RGB or HSV and is called by the picker, the palette
// editor and other tools.  The brushes are the main program's: the tool
// reads them and sets them through its requests, and records the
// statements that set them again.
#pragma once

#include "colourmath.h"

#include "corimg.h"
#include "kspfx/tool.h"
#include "vtproto/toolproto.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace vtpick {

// Control ids of the picker and palette editor.
enum : int {
    kGridId = 100,
    kForeSwatchId = 107,
    kBackSwatchId = 108,
    kForeRadioId = 109,
    kBackRadioId = 110,
    kValueTextId = 111,
};

// Texts of the tool.
enum : UINT {
    kTextBilevel = 10040,
    kTextGrey = 10041,
    kTextPalette = 10042,
    kTextDeepGrey = 10043,
    kTextFloatGrey = 10044,
    kTextRgb = 10045,
    kHintBackground = 10047,
    kHintForeground = 10048,
    kHintSelect = 10049,
    kHintEdit = 10050,
    kWarningCaption = 10051,
    kWarningEditorOpen = 10052,
};

// The main program's paint brush: red, green, blue, palette index, grey
// level and a sixth value passed through.
struct Brush {
    std::array<int32_t, 6> values {};
    int red() const { return values[0]; }
    int green() const { return values[1]; }
    int blue() const { return values[2]; }
    int index() const { return values[3]; }
    int grey() const { return values[4]; }
};

enum : int { kForeground = 0, kBackground = 1 };

// What the picker and the palette editor show.
struct PickState {
    HWND main = nullptr;
    int imageType = IMC_GRAY;
    CORIMG image = -1;
    int clientSlot = -1;
    int shown = 0;
    bool enabled = false;
    bool apply = false; // the picker: picks reach the program and are recorded
    std::array<uint8_t, 768> palette {};
    std::array<Rgb, kCells> cube = CubeColours();
    Grid grid;
    int selected = kForeground;
    std::array<int, 2> cell {0, 0};
    bool ownRequest = false;
    std::array<Brush, 2> brush {};
    HWND dialog = nullptr;
    bool editing = false;
    bool dragging = false;
    int dragCell = -1;
};

bool IsColourType(int type);
bool IsGreyType(int type);
int TypeOf(CORIMG image);

// ---- The grid, shared by both windows (grid.cpp) ----
// Fits the grid into control 100 of the dialog.
void SizeGrid(HWND dialog, PickState& s);
// Binds to the active image: type, palette, brushes and their cells.
void BindToActiveImage(PickState& s);
void Unbind(PickState& s);
// The colour a cell shows for the bound image.
Rgb CellColour(const PickState& s, int cell);
// The colour a brush is shown in.
Rgb BrushColour(const PickState& s, int which);
// The value text of the selected brush.
std::string ValueText(const PickState& s);
void RefreshValueText(PickState& s);
void PaintGrid(HDC dc, const PickState& s);
void PaintSwatches(HDC dc, const PickState& s);
void RedrawCell(PickState& s, int cell);
// Sets the selected brush from a cell; with `record` (button up) and
// apply the statement is recorded.
void PickCell(PickState& s, int cell, bool record);
// The selected brush's colour through the colour editor (double click).
void EditSelected(PickState& s);
// A brush set by somebody else (the relayed request 28 or 29).
void TakeBrush(PickState& s, int which);

// ---- The colour editor (editor.cpp) ----
// Edits the three bytes blue, green, red: 1 after OK (the bytes hold the
// new colour), 0 after Cancel, -1 when the dialog could not be made.
int EditColour(HWND owner, HWND main, uint8_t* bgr);
bool EditorOpen();

// ---- The picker and the palette editor (picker.cpp) ----
int OpenPicker(HWND main, int show, int brush);
void ClosePicker();
// Runs the palette editor on the active image: 1 when it ran, 0 when the
// image is not a palette image.
int RunPaletteEditor(HWND main);
int PickerEvent(UINT event, WPARAM wParam, LPARAM lParam);

struct Editor;

// The tool object.
class PickTool : public pfx::Tool {
public:
    // A picker still open when the library goes (the program's exit event
    // did not come) goes first: its window must not outlive its code.
    ~PickTool() override;
    std::unique_ptr<PickState> picker; // while the picker is open
    Editor* editor = nullptr;          // the colour editor while it is open
    int menu(const pfx::MenuCall& call) override;
    int event(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam) override;
};

PickTool& tool();

} // namespace vtpick

PFX_DECLARE_CLIENT_PROC(colorPickClient);

// The exported dialog procedures.
VT_EXPORT INT_PTR WINAPI PickColorDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT INT_PTR WINAPI PaletteEditDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
VT_EXPORT INT_PTR WINAPI EditColorFunc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
