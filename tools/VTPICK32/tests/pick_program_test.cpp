// The colour pick tool in the program (its main frame and image windows
// in-process): the picker's grid and swatches over grey, palette and
// colour images, picks and drags with the statements they record, the
// palette editor, the colour editor's fields, models, OK and Cancel, and
// its refusal of the end of the session while it is open from the picker.
// Expected values come from the grid's and the editor's rules: cell index =
// row x 32 + column, the 3-3-2 cube (cell 173 is 182, 109, 85), HSV
// (0, 100, 100) is pure red.
#include "tool_in_program.h"

#include "colourmath.h"
#include "corimg.h"
#include "model/toolevent.h"
#include "vtmcall32_commands.h"
#include "vtproto/toolproto.h"

#include <vtsys/harness.h>
#include <vtsys/wingdi.h>
#include <vtsys/winctrl.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

namespace picktest {
namespace {

using vtpick::Grid;

using PickColorsProc = int(WINAPI*)(HWND, int, int);
using EditColorProc = int(WINAPI*)(HWND, HWND, uint8_t*);

constexpr int kGrid = 100, kForeSwatch = 107, kBackSwatch = 108, kForeRadio = 109, kBackRadio = 110, kValue = 111;
constexpr int kEdit1 = 110, kModelList = 120, kSpin1 = 130, kStrip = 2008;

std::array<int32_t, 6> brush(HWND frame, bool foreground)
{
    std::array<int32_t, 6> b {};
    SendMessage(
        frame, MSG_APP_REQUEST, foreground ? REQ_GET_FG_PAINT : REQ_GET_BG_PAINT, reinterpret_cast<LPARAM>(b.data()));
    return b;
}

void setBrush(HWND frame, bool foreground, std::array<int32_t, 6> b)
{
    SendMessage(
        frame, MSG_APP_REQUEST, foreground ? REQ_SET_FG_PAINT : REQ_SET_BG_PAINT, reinterpret_cast<LPARAM>(b.data()));
}

RECT rectIn(HWND dialog, int id)
{
    RECT r {};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The grid as the dialog laid it out (control 100 resized to fit its cells).
Grid gridOf(HWND dialog)
{
    const RECT r = rectIn(dialog, kGrid);
    return Grid::Fit(int(r.left), int(r.top), int(r.right - r.left));
}

POINT centreOf(const Grid& g, int cell)
{
    const RECT r = g.cellRect(cell);
    return POINT {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::string text(HWND dialog, int id)
{
    char buffer[128] = {};
    GetDlgItemText(dialog, id, buffer, sizeof buffer);
    return buffer;
}

size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The harness posts mouse input: each gesture is delivered before the
// test looks.
void down(HWND w, POINT p)
{
    vtsys::harness::mouseDown(w, int(p.x), int(p.y));
    vtsys::harness::pumpPending();
}
void up(HWND w, POINT p)
{
    vtsys::harness::mouseUp(w, int(p.x), int(p.y));
    vtsys::harness::pumpPending();
}
void move(HWND w, POINT p)
{
    vtsys::harness::mouseMove(w, int(p.x), int(p.y), MK_LBUTTON);
    vtsys::harness::pumpPending();
}
void click(HWND w, POINT p)
{
    vtsys::harness::click(w, int(p.x), int(p.y));
    vtsys::harness::pumpPending();
}
void doubleClick(HWND w, POINT p)
{
    vtsys::harness::doubleClick(w, int(p.x), int(p.y));
    vtsys::harness::pumpPending();
}

bool isEditor(HWND dialog)
{
    return GetDlgItem(dialog, kStrip) != nullptr;
}

class PickProgram : public ToolInProgram {
protected:
    PickProgram()
        : ToolInProgram("VTPICK32")
    {
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool("ColorPicker"));
        pickColors = tool<PickColorsProc>("PickColors");
        editColor = tool<EditColorProc>("EditColor");
        menu = tool<InterfaceFunctionProc>("InterfaceFunction");
        ASSERT_NE(pickColors, nullptr);
        ASSERT_NE(editColor, nullptr);
        ASSERT_NE(menu, nullptr);
        vtsys::harness::clearBeeps();
    }
    void TearDown() override
    {
        vtsys::harness::pumpPending();
        // As the program's exit: the picker goes with it.
        BroadcastToolEvent(frame, 1, TE_APP_EXIT, 0, 0);
        closeTool();
    }

    CORIMG open(int type, HWND* window = nullptr)
    {
        const CORIMG image = CorImgCreateEx(8, 4, 1, type, 0);
        EXPECT_GE(image, 0);
        if (type == IMC_PALETTE) {
            // Entry i: (i, 255 - i, i / 2).
            uint8_t palette[768] = {};
            for (int i = 0; i < 256; ++i) {
                palette[3 * i] = uint8_t(i);
                palette[3 * i + 1] = uint8_t(255 - i);
                palette[3 * i + 2] = uint8_t(i / 2);
            }
            CorImgControl(image, COR_CTL_SET_PALETTE, 0, 0, palette);
        }
        HWND view = OpenImageWindow(nullptr, image, nullptr, 0);
        EXPECT_NE(view, nullptr);
        if (window)
            *window = view;
        return image;
    }

    HWND openPicker(int selected = 0)
    {
        EXPECT_EQ(pickColors(frame, 1, selected), 1);
        HWND picker = FindWindow(nullptr, "色");
        EXPECT_NE(picker, nullptr);
        if (picker)
            UpdateWindow(picker);
        return picker;
    }

    // Editor answers: `edit` runs on the colour editor when it shows, then
    // the button `answer` ends it.
    void answerEditor(std::function<void(HWND)> edit, int answer)
    {
        vtsys::harness::setDialogResponder([this, edit, answer](HWND dialog) {
            if (!isEditor(dialog))
                return;
            ++editorsShown;
            if (edit)
                edit(dialog);
            SendMessage(dialog, WM_COMMAND, WPARAM(answer), 0);
        });
    }

    PickColorsProc pickColors = nullptr;
    EditColorProc editColor = nullptr;
    InterfaceFunctionProc menu = nullptr;
    int editorsShown = 0;
};

// Types a value into an edit of the colour editor as the user does: the
// edit has the focus.
void type(HWND dialog, int edit, const char* value)
{
    SetFocus(GetDlgItem(dialog, edit));
    SetDlgItemText(dialog, edit, value);
}

TEST_F(PickProgram, TheForegroundBrushOfAColourImageMarksTheNearestCubeCell)
{
    open(IMC_RGB);
    setBrush(frame, true, {200, 100, 50, 0, 0, 0});
    HWND picker = openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(text(picker, kValue), "R: 200  G: 100  B:  50");
    EXPECT_EQ(IsDlgButtonChecked(picker, kForeRadio), BST_CHECKED);
    // The mark: a black frame one pixel outside cell 173 (row 5, column 13);
    // the other cells' surroundings stay light grey.
    const Grid g = gridOf(picker);
    HDC dc = GetDC(picker);
    // The mark's corners, and the middle of the gap above a cell.
    const RECT m = g.cellRect(173);
    for (const POINT p : {POINT {m.left - 1, m.top - 1}, POINT {m.right, m.top - 1}, POINT {m.left - 1, m.bottom},
             POINT {m.right, m.bottom}})
        EXPECT_EQ(GetPixel(dc, int(p.x), int(p.y)), RGB(0, 0, 0)) << p.x << ", " << p.y;
    for (const auto& [cell, colour] : {std::pair {173, RGB(0, 0, 0)}, std::pair {172, RGB(192, 192, 192)},
             std::pair {174, RGB(192, 192, 192)}, std::pair {0, RGB(192, 192, 192)}}) {
        const RECT r = g.cellRect(cell);
        EXPECT_EQ(GetPixel(dc, int(r.left + r.right) / 2, int(r.top) - 1), colour) << cell;
    }
    // The cell shows its cube colour inside its black frame.
    const RECT r = g.cellRect(173);
    EXPECT_EQ(GetPixel(dc, int(r.left), int(r.top)), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, int(r.left) + 2, int(r.top) + 2), RGB(182, 109, 85));
    ReleaseDC(picker, dc);
}

// A click on a swatch chooses its brush: the background swatch where it
// shows beside the foreground one, then the foreground swatch; the radio
// buttons and the value text follow.
TEST_F(PickProgram, AClickOnASwatchChoosesItsBrush)
{
    open(IMC_RGB);
    setBrush(frame, true, {200, 100, 50, 0, 0, 0});
    setBrush(frame, false, {10, 20, 30, 0, 0, 0});
    HWND picker = openPicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(IsDlgButtonChecked(picker, kForeRadio), BST_CHECKED);
    const RECT back = rectIn(picker, kBackSwatch);
    click(picker, POINT {back.right - 2, back.bottom - 2});
    EXPECT_EQ(IsDlgButtonChecked(picker, kBackRadio), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(picker, kForeRadio), BST_UNCHECKED);
    EXPECT_EQ(text(picker, kValue), "R:  10  G:  20  B:  30");
    const RECT fore = rectIn(picker, kForeSwatch);
    click(picker, POINT {fore.left + 2, fore.top + 2});
    EXPECT_EQ(IsDlgButtonChecked(picker, kForeRadio), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(picker, kBackRadio), BST_UNCHECKED);
    EXPECT_EQ(text(picker, kValue), "R: 200  G: 100  B:  50");
}

// Picks on a grey image: the last cell (row 7, column 31) is level 255; a
// drag that leaves the grid picks the nearest edge's cell.
TEST_F(PickProgram, PicksOnAGreyImageRecordTheGreyBrush)
{
    open(IMC_GRAY);
    HWND picker = openPicker();
    ASSERT_NE(picker, nullptr);
    const Grid g = gridOf(picker);
    struct Case {
        POINT at;
        int level;
    } const cases[] = {
        {centreOf(g, 255), 255}, {centreOf(g, 7 * 32), 224},
        {POINT {g.frame.left - 3, g.frame.top - 3}, 0},    // left of and above the grid
        {POINT {-400, g.frame.top + 2}, 0},                // outside the window
        {POINT {g.frame.right + 40, g.frame.top + 2}, 31}, // beyond the right edge, row 0
        {POINT {g.frame.left + 2, 3000}, 224},             // below the bottom, column 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        ResetStatementBuffer();
        down(picker, centreOf(g, 100));
        move(picker, c.at);
        up(picker, c.at);
        EXPECT_EQ(brush(frame, true)[4], c.level);
        EXPECT_EQ(RecordedText(), "\tret = VtPalSetGrayBrush(1, " + std::to_string(c.level) + ")\n");
    }
    // The background brush through its radio button.
    SendMessage(GetDlgItem(picker, kBackRadio), BM_CLICK, 0, 0);
    ResetStatementBuffer();
    const POINT p = centreOf(g, 77);
    click(picker, p);
    EXPECT_EQ(brush(frame, false)[4], 77);
    EXPECT_EQ(RecordedText(), "\tret = VtPalSetGrayBrush(0, 77)\n");
    EXPECT_EQ(text(picker, kValue), "Gray:  77");
}

// A bilevel image shows the grid but the picker is disabled: nothing is
// picked or recorded; a double click on a grey image beeps (only colours
// of colour images are edited in the picker).
TEST_F(PickProgram, BilevelAndGreyImagesRefuseWhatTheyCannotDo)
{
    open(IMC_BILEVEL);
    setBrush(frame, true, {0, 0, 0, 0, 1, 0});
    HWND picker = openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(picker, kForeRadio)));
    EXPECT_EQ(text(picker, kValue), "Bilevel:   1");
    const auto before = brush(frame, true);
    const Grid g = gridOf(picker);
    click(picker, centreOf(g, 40));
    EXPECT_EQ(brush(frame, true), before);
    EXPECT_EQ(RecordedText(), "");

    open(IMC_GRAY);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(picker, kForeRadio)));
    answerEditor(nullptr, IDCANCEL);
    vtsys::harness::clearBeeps();
    doubleClick(picker, centreOf(g, 40));
    EXPECT_EQ(editorsShown, 0);
    EXPECT_EQ(vtsys::harness::beepCount(), 1u);
}

// The value text of the selected brush by image type: deep types show the
// level scaled to their range (value x 4095 / 255 for 12 bits, x 65535 /
// 255 for 16, truncated).
TEST_F(PickProgram, TheValueTextByImageType)
{
    setBrush(frame, true, {200, 100, 50, 7, 100, 0});
    struct Case {
        int type;
        const char* text;
    } const cases[] = {
        {IMC_GRAY, "Gray: 100"},
        {IMC_GRAY12, "Gray:   1605"},
        {IMC_GRAY16, "Gray:  25700"},
        {IMC_RGB, "R: 200  G: 100  B:  50"},
        {IMC_RGB36, "R: 3211  G: 1605  B: 802"},
        {IMC_RGB48, "R: 51400  G: 25700  B: 12850"},
    };
    HWND picker = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        open(c.type);
        if (!picker)
            picker = openPicker();
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(text(picker, kValue), c.text);
    }
    // Floating point: (high - low) x level / 255 of its intensity range.
    open(IMC_FLOAT);
    const std::string shown = text(picker, kValue);
    ASSERT_EQ(shown.rfind("Gray: ", 0), 0u) << shown;
    EXPECT_NEAR(std::strtod(shown.c_str() + 6, nullptr), 100.0 / 255, 1e-7) << shown;
}

// A drag across the grid sends the brush for every cell it crosses and
// records one statement, at button up, of the cell it ended on.
TEST_F(PickProgram, ADragRecordsOneStatementAtButtonUp)
{
    open(IMC_RGB);
    HWND picker = openPicker();
    ASSERT_NE(picker, nullptr);
    const Grid g = gridOf(picker);
    const POINT start = centreOf(g, 0);
    down(picker, start);
    for (int cell : {1, 2, 3, 35}) {
        const POINT p = centreOf(g, cell);
        move(picker, p);
        const vtpick::Rgb c = vtpick::CubeColour(cell);
        const auto b = brush(frame, true);
        EXPECT_EQ((std::array {b[0], b[1], b[2]}), (std::array<int32_t, 3> {c.red, c.green, c.blue})) << cell;
        EXPECT_EQ(RecordedText(), "");
    }
    // Cell 35 is red 36, green 0, blue 255 (0b001 000 11).
    const POINT end = centreOf(g, 35);
    up(picker, end);
    EXPECT_EQ(RecordedText(), "\tret = VtPalSetRGBBrush(1, 36, 0, 255)\n");
    EXPECT_EQ(count(RecordedText(), "VtPal"), 1u);
}

// The palette editor works on palette images only; the picker on palette
// images sets the palette index.
TEST_F(PickProgram, PaletteEditorAndPaletteBrush)
{
    open(IMC_GRAY);
    EXPECT_EQ(menu(nullptr, frame, 0, 0, 0, 1, nullptr), 0); // not a palette image: nothing opens
    EXPECT_EQ(editorsShown, 0);

    const CORIMG image = open(IMC_PALETTE);
    // The palette editor: a double click on cell 40 edits that entry; OK
    // writes it back to the image and records it; no brush is recorded.
    int palettes = 0;
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        if (isEditor(dialog)) {
            ++editorsShown;
            type(dialog, kEdit1, "10");
            type(dialog, kEdit1 + 1, "20");
            type(dialog, kEdit1 + 2, "30");
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
            return;
        }
        ++palettes;
        const Grid g = gridOf(dialog);
        const POINT p = centreOf(g, 40);
        click(dialog, p);
        EXPECT_EQ(text(dialog, kValue), "Index: 40  R: 40 G:215 B: 20");
        doubleClick(dialog, p);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    ResetStatementBuffer();
    EXPECT_EQ(menu(nullptr, frame, 0, 0, 0, 1, nullptr), 1);
    EXPECT_EQ(palettes, 1);
    EXPECT_EQ(editorsShown, 1);
    uint8_t palette[768] = {};
    CorImgControl(image, COR_CTL_PALETTE, 0, 0, palette);
    EXPECT_EQ((std::array {palette[120], palette[121], palette[122]}), (std::array<uint8_t, 3> {10, 20, 30}));
    EXPECT_EQ((std::array {palette[123], palette[124], palette[125]}), (std::array<uint8_t, 3> {41, 214, 20}));
    EXPECT_EQ(RecordedText(), "\tret = VtPalSetPaletteColor(40, 10, 20, 30)\n");
    vtsys::harness::setDialogResponder(nullptr);

    HWND picker = openPicker();
    ASSERT_NE(picker, nullptr);
    ResetStatementBuffer();
    const POINT p = centreOf(gridOf(picker), 200);
    click(picker, p);
    EXPECT_EQ(brush(frame, true)[3], 200);
    EXPECT_EQ(RecordedText(), "\tret = VtPalSetPaletteBrush(1, 200)\n");
}

// The colour editor called directly: Cancel leaves the bytes as they were
// after any edit; a red, green or blue of 256 is refused with a beep and
// the value kept; HSV (0, 100, 100) is red 255, stored blue, green, red.
TEST_F(PickProgram, ColourEditorFieldsModelsAndAnswers)
{
    uint8_t bgr[3] = {30, 20, 10};
    answerEditor([](HWND d) { type(d, kEdit1, "200"); }, IDCANCEL);
    EXPECT_EQ(editColor(frame, frame, bgr), 0);
    EXPECT_EQ((std::array {bgr[0], bgr[1], bgr[2]}), (std::array<uint8_t, 3> {30, 20, 10}));

    // 256 into red, then into blue: refused, beeped, the values kept.
    answerEditor(
        [this](HWND d) {
            // One editor at a time: a second one is refused.
            uint8_t other[3] = {1, 2, 3};
            EXPECT_EQ(editColor(d, frame, other), -1);
            EXPECT_EQ((std::array {other[0], other[1], other[2]}), (std::array<uint8_t, 3> {1, 2, 3}));
            type(d, kEdit1, "256");
            EXPECT_EQ(GetDlgItemInt(d, kEdit1, nullptr, FALSE), 10u);
            type(d, kEdit1 + 2, "999");
            EXPECT_EQ(GetDlgItemInt(d, kEdit1 + 2, nullptr, FALSE), 30u);
            type(d, kEdit1 + 1, "x");
            EXPECT_EQ(GetDlgItemInt(d, kEdit1 + 1, nullptr, FALSE), 20u);
            type(d, kEdit1 + 1, "255");
        },
        IDOK);
    EXPECT_EQ(editColor(frame, frame, bgr), 1);
    EXPECT_EQ(vtsys::harness::beepCount(), 3u);
    EXPECT_EQ((std::array {bgr[0], bgr[1], bgr[2]}), (std::array<uint8_t, 3> {30, 255, 10}));

    // A grey shown in HSV: saturation 0; then HSV (0, 100, 100) typed in.
    uint8_t grey[3] = {128, 128, 128};
    answerEditor(
        [](HWND d) {
            SendDlgItemMessage(d, kModelList, CB_SETCURSEL, 1, 0);
            SendMessage(d, WM_COMMAND, MAKEWPARAM(kModelList, CBN_SELCHANGE), LPARAM(GetDlgItem(d, kModelList)));
            char label[8] = {};
            GetDlgItemText(d, 107, label, sizeof label);
            EXPECT_STREQ(label, "H:");
            EXPECT_EQ(GetDlgItemInt(d, kEdit1 + 1, nullptr, FALSE), 0u);  // saturation
            EXPECT_EQ(GetDlgItemInt(d, kEdit1 + 2, nullptr, FALSE), 50u); // value
            type(d, kEdit1, "0");
            type(d, kEdit1 + 1, "100");
            type(d, kEdit1 + 2, "100");
            type(d, kEdit1, "360"); // above 359: refused
            EXPECT_EQ(GetDlgItemInt(d, kEdit1, nullptr, FALSE), 0u);
        },
        IDOK);
    EXPECT_EQ(editColor(frame, frame, grey), 1);
    EXPECT_EQ((std::array {grey[0], grey[1], grey[2]}), (std::array<uint8_t, 3> {0, 0, 255}));
}

// The field and the strip under the pointer: in RGB the strip's top is
// red 255 and the field's lower left corner green 0 and blue 0 (a drag
// beyond the field stays at its edge); in HSV the strip's bottom is hue
// 359 and the field's upper left corner saturation 0 at value 100, white.
TEST_F(PickProgram, TheFieldAndTheStripUnderThePointer)
{
    uint8_t bgr[3] = {100, 100, 100};
    answerEditor(
        [](HWND d) {
            RECT field {}, strip {};
            GetWindowRect(GetDlgItem(d, 100), &field);
            GetWindowRect(GetDlgItem(d, kStrip), &strip);
            MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&field), 2);
            MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&strip), 2);
            EXPECT_EQ(field.right - field.left, field.bottom - field.top); // the field is square
            const POINT top {(strip.left + strip.right) / 2, strip.top};
            down(d, top);
            up(d, top);
            EXPECT_EQ(GetDlgItemInt(d, kEdit1, nullptr, FALSE), 255u);
            down(d, POINT {field.left + 1, field.bottom - 1});
            move(d, POINT {field.left - 50, field.bottom + 50});
            up(d, POINT {field.left - 50, field.bottom + 50});
            EXPECT_EQ(GetDlgItemInt(d, kEdit1 + 1, nullptr, FALSE), 0u);
            EXPECT_EQ(GetDlgItemInt(d, kEdit1 + 2, nullptr, FALSE), 0u);
            SendDlgItemMessage(d, kModelList, CB_SETCURSEL, 1, 0);
            SendMessage(d, WM_COMMAND, MAKEWPARAM(kModelList, CBN_SELCHANGE), LPARAM(GetDlgItem(d, kModelList)));
            const POINT bottom {(strip.left + strip.right) / 2, strip.bottom - 1};
            down(d, bottom);
            up(d, bottom);
            EXPECT_EQ(GetDlgItemInt(d, kEdit1, nullptr, FALSE), 359u);
            down(d, POINT {field.left + 1, field.top + 1});
            up(d, POINT {field.left + 1, field.top + 1});
            EXPECT_EQ(GetDlgItemInt(d, kEdit1 + 1, nullptr, FALSE), 0u);
            EXPECT_EQ(GetDlgItemInt(d, kEdit1 + 2, nullptr, FALSE), 100u);
        },
        IDOK);
    EXPECT_EQ(editColor(frame, frame, bgr), 1);
    EXPECT_EQ((std::array {bgr[0], bgr[1], bgr[2]}), (std::array<uint8_t, 3> {255, 255, 255}));
}

// The spinners stop at the ends of each component's range.
TEST_F(PickProgram, SpinnersStopAtTheEnds)
{
    uint8_t bgr[3] = {0, 254, 255};
    answerEditor(
        [](HWND d) {
            auto spin = [d](int i, int delta) {
                NMUPDOWN n {};
                n.hdr.hwndFrom = GetDlgItem(d, kSpin1 + i);
                n.hdr.idFrom = UINT_PTR(kSpin1 + i);
                n.hdr.code = UDN_DELTAPOS;
                n.iDelta = delta;
                SendMessage(d, WM_NOTIFY, WPARAM(kSpin1 + i), reinterpret_cast<LPARAM>(&n));
            };
            spin(0, 1); // red 255 stays
            spin(1, 1);
            spin(1, 1);  // green 254, 255, stays
            spin(2, -1); // blue 0 stays
            EXPECT_EQ(GetDlgItemInt(d, kEdit1, nullptr, FALSE), 255u);
            EXPECT_EQ(GetDlgItemInt(d, kEdit1 + 1, nullptr, FALSE), 255u);
            EXPECT_EQ(GetDlgItemInt(d, kEdit1 + 2, nullptr, FALSE), 0u);
            SendDlgItemMessage(d, kModelList, CB_SETCURSEL, 1, 0);
            SendMessage(d, WM_COMMAND, MAKEWPARAM(kModelList, CBN_SELCHANGE), LPARAM(GetDlgItem(d, kModelList)));
            EXPECT_EQ(GetDlgItemInt(d, kEdit1, nullptr, FALSE), 60u); // yellow
            for (int i = 0; i < 400; ++i)
                spin(0, 1);
            EXPECT_EQ(GetDlgItemInt(d, kEdit1, nullptr, FALSE), 359u);
            for (int i = 0; i < 400; ++i)
                spin(0, -1);
            EXPECT_EQ(GetDlgItemInt(d, kEdit1, nullptr, FALSE), 0u);
        },
        IDCANCEL);
    EXPECT_EQ(editColor(frame, frame, bgr), 0);
}

// A double click on the picker of a colour image edits the selected brush:
// OK sends the new colour and records it; the cube cell takes the colour.
TEST_F(PickProgram, EditingTheBrushOfAColourImage)
{
    open(IMC_RGB);
    setBrush(frame, false, {200, 100, 50, 0, 0, 0});
    HWND picker = openPicker(1);
    ASSERT_NE(picker, nullptr);
    // The double click's first click picks cell 5 (red 0, green 36, blue
    // 85), whose colour the editor then edits.
    answerEditor(
        [](HWND d) {
            EXPECT_EQ(GetDlgItemInt(d, kEdit1 + 1, nullptr, FALSE), 36u);
            EXPECT_EQ(GetDlgItemInt(d, kEdit1 + 2, nullptr, FALSE), 85u);
            type(d, kEdit1 + 2, "7");
        },
        IDOK);
    ResetStatementBuffer();
    const Grid g = gridOf(picker);
    doubleClick(picker, centreOf(g, 5));
    EXPECT_EQ(editorsShown, 1);
    const auto b = brush(frame, false);
    EXPECT_EQ((std::array {b[0], b[1], b[2]}), (std::array<int32_t, 3> {0, 36, 7}));
    EXPECT_EQ(RecordedText(), "\tret = VtPalSetRGBBrush(0, 0, 36, 85)\n\tret = VtPalSetRGBBrush(0, 0, 36, 7)\n");
    // The cell shows the new colour.
    UpdateWindow(picker);
    HDC dc = GetDC(picker);
    const RECT r = g.cellRect(5);
    EXPECT_EQ(GetPixel(dc, int(r.left) + 2, int(r.top) + 2), RGB(0, 36, 7));
    ReleaseDC(picker, dc);
}

// A brush set by a macro command while the picker is open: the picker
// takes it (the value text, the swatch) and, on a colour image, the cube
// cell of the brush's present cell takes its colour.
TEST_F(PickProgram, ABrushSetByAMacroCommandReachesThePicker)
{
    open(IMC_RGB);
    setBrush(frame, true, {0, 0, 0, 0, 0, 0});
    HWND picker = openPicker();
    ASSERT_NE(picker, nullptr);
    const Grid g = gridOf(picker);
    EXPECT_EQ(VtPalSetRGBBrush(1, 10, 200, 30), 0);
    EXPECT_EQ(text(picker, kValue), "R:  10  G: 200  B:  30");
    UpdateWindow(picker);
    HDC dc = GetDC(picker);
    const RECT r = g.cellRect(0);
    EXPECT_EQ(GetPixel(dc, int(r.left) + 2, int(r.top) + 2), RGB(10, 200, 30));
    ReleaseDC(picker, dc);
    // The background brush of a grey image moves its mark.
    open(IMC_GRAY);
    SendMessage(GetDlgItem(picker, kBackRadio), BM_CLICK, 0, 0);
    EXPECT_EQ(VtPalSetGrayBrush(0, 99), 0);
    EXPECT_EQ(text(picker, kValue), "Gray:  99");
}

// While the colour editor is open from the picker the program may not end
// (the session's end nor the close of the program): a warning says why.
TEST_F(PickProgram, TheEditorOpenFromThePickerRefusesTheEndOfTheSession)
{
    open(IMC_RGB);
    HWND picker = openPicker();
    ASSERT_NE(picker, nullptr);
    LRESULT mayEnd = -1;
    int mayClose = -1;
    answerEditor(
        [&](HWND) {
            // The desktop's log-out, as the display backend passes it on.
            mayEnd = vtsysQueryEndSession();
            mayClose = 1;
            BroadcastToolEvent(frame, 0, TE_QUERY_CLOSE_APP, 0, reinterpret_cast<LPARAM>(&mayClose));
        },
        IDCANCEL);
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDOK; });
    const POINT p = centreOf(gridOf(picker), 5);
    doubleClick(picker, p);
    EXPECT_EQ(editorsShown, 1);
    EXPECT_EQ(mayEnd, 0);
    EXPECT_EQ(mayClose, 0);
    const auto& boxes = vtsys::harness::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].text.find("ﾀﾞｲｱﾛｸﾞを閉じなければなりません"), std::string::npos) << boxes[0].text;
    // Without the editor the session may end.
    EXPECT_NE(SendMessage(frame, WM_QUERYENDSESSION, 0, 0), 0);
}

} // namespace
} // namespace picktest
