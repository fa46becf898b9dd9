// The contrast dialog in the program (its main frame and image windows
// in-process), driven as the user drives it: the curve editor dragged and
// drawn with the mouse, levels typed into its X and Y fields, the value
// controls dragged, the channel buttons and the before/after view.  What
// the dialog sets is read back from the image core's display records; the
// expected levels follow from the editor's square (0 to 255 on both axes,
// output upwards) and the straight line between two mouse positions,
// worked in doubles here.
#include "tool_in_program.h"

#include "batch_run.h"

#include "corimg.h"
#include "kspfx/kspfx.h"
#include "vtmcall32_commands.h"
#include "vtproto/toolproto.h"

#include <vtsys/harness.h>
#include <vtsys/winctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace luttest {
namespace {

// The values repeat because they belong to different dialogs: 1026 is the display range button in
// the contrast dialog and the Before radio button in the before/after view, and 1027 is shared in
// the same way. An id therefore means something only together with the window it is looked up in.
enum : int {
    kCurveList = 1000,
    kEditor = 1003,
    kFieldX = 1008,
    kFieldY = 1009,
    kBrightness = 1013,
    kContrast = 1014,
    kGamma = 1015,
    kApply = 1023,
    kBeforeAfter = 1025,
    kDisplayRange = 1026,
    kResetAll = 1027,
    kSize = 1032,
    kChannelAll = 1033,
    kChannelRed = 1034,
    kShowModeBefore = 1026,
    kShowModeAfter = 1027,
};

// The largest pixel value is 63 * 4 + 47 = 299, so the bottom right of the test image wraps round
// in a byte (299 becomes 43). The replay's Python script repeats both sizes and the wrap, and must
// change along with them.
constexpr int kWidth = 64, kHeight = 48;

// The level of pixel p of an editor n pixels long (p 0 at level 0), and
// the pixel of a level, rounded to the nearest.
int levelOf(int p, int n)
{
    // With n = 129, pixel 64 gives 64 * 255 / 128 = 127.5, which lround takes to 128. The clamp
    // keeps positions outside the editor at the end levels. n must be greater than 1, since n - 1
    // is the divisor.
    return std::clamp(static_cast<int>(std::lround(p * 255.0 / (n - 1))), 0, 255);
}
int pixelOf(int level, int n)
{
    // Not an exact inverse of levelOf when the editor has fewer than 256 pixels: with n = 129,
    // level 240 lies on pixel 120, and that pixel reads back as 239. Expected levels are therefore
    // written as levelOf(pixelOf(level, n), n) and not as the level itself.
    return static_cast<int>(std::lround(level * (n - 1) / 255.0));
}

// Counts occurrences that do not overlap. `what` must not be empty, because the search moves on by
// its length.
size_t countOf(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// The tests share one order of calls: openImage sets image and view, openDialog sets dialog and
// editor, and after that the helpers can be used. GoogleTest builds a new fixture for each test,
// so these members do not carry over from one test to the next.
class LutDialogTest : public ToolInProgram {
protected:
    LutDialogTest()
        : ToolInProgram("vtlut32")
    {
    }

    // Each test starts and ends with the dialog's settings as new: compact
    // and at its first place.
    void SetUp() override
    {
        // An ASSERT inside a helper returns from that helper alone. This wrapper makes the caller
        // stop as well, so that the following lines do not run without an open tool.
        ASSERT_NO_FATAL_FAILURE(openTool("ContrastEnhancement"));
        forgetSettings();
    }
    void TearDown() override
    {
        // Done before closeTool because the setting is reached through frame.
        forgetSettings();
        closeTool();
    }
    // A non-zero FullSize would make the next opening start at full size, as
    // TheSizeIsKeptFromOneOpeningToTheNext expects, and would so carry one test's layout into
    // another.
    void forgetSettings() const { CkSetting(frame, "ContrastEnhancement").SetInt("FullSize", 0); }

    // An image window of `type` whose grey pixel (x, y) is x * 4 + y (red,
    // green and blue: that, + 20 and + 40).
    void openImage(int type = IMC_GRAY)
    {
        // Written for types with one byte per channel. The 16-bit and 12-bit images are made in
        // their own test, because the rows here are filled as BYTE.
        image = CorImgCreateEx(kWidth, kHeight, 1, type, 0);
        ASSERT_GE(image, 0);
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        ASSERT_NE(area, nullptr);
        const int channels = type == IMC_RGB ? 3 : 1;
        for (int y = 0; y < kHeight; ++y) {
            auto* row = static_cast<BYTE*>(CorImgGetRowPtr(area, y));
            // x counts bytes, not pixels: x / channels is the pixel and x % channels its channel.
            // In row 5 of a colour image, byte 31 is pixel 10, channel 1: 10 * 4 + 5 + 20 = 65.
            for (int x = 0; x < kWidth * channels; ++x)
                row[x] = static_cast<BYTE>((x / channels) * 4 + y + 20 * (x % channels));
        }
        // The pixels are complete and the area is closed before the window opens, so the view
        // starts from the finished image.
        CorImgCloseArea(area);
        view = OpenImageWindow(nullptr, image, nullptr, 0);
        ASSERT_NE(view, nullptr);
        vtsys::harness::pumpPending();
    }

    // Enhance > Contrast: the dialog, found by its controls.
    void openDialog()
    {
        const auto entry = tool<InterfaceFunctionProc>("InterfaceFunction");
        ASSERT_NE(entry, nullptr);
        entry(module, frame, 0, 0, 0, 0, nullptr);
        vtsys::harness::pumpPending();
        struct Search {
            HWND found = nullptr;
        } search;
        // The dialog has no caption in its compact size, so a search by title would miss it. Two
        // control ids must both be present, which keeps other windows that happen to use one of
        // them from matching.
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                if (GetDlgItem(window, kEditor) && GetDlgItem(window, kApply) && IsWindowVisible(window)) {
                    reinterpret_cast<Search*>(data)->found = window;
                    // FALSE ends the enumeration at the first match and also makes EnumWindows
                    // return zero, so success is judged by `found` and not by the return value.
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        dialog = search.found;
        ASSERT_NE(dialog, nullptr);
        // Measured once per opening, in the dialog's client coordinates. GetWindowRect also works
        // for a hidden control, so this holds in the compact size too. at() relies on the editor
        // staying at this place.
        editor = clientRect(kEditor);
        // More than 100 pixels means that one pixel step is at most 255 / 100 = 2.55 levels, so
        // the positions used by the tests stay close to the levels they name.
        ASSERT_GT(editor.right - editor.left, 100);
        ASSERT_GT(editor.bottom - editor.top, 100);
    }

    // Relative to the dialog and not to the control, because the tests send the editor's mouse
    // messages to the dialog window itself. Right and bottom are exclusive, as in any window
    // rectangle.
    RECT clientRect(int id) const
    {
        RECT r {};
        GetWindowRect(GetDlgItem(dialog, id), &r);
        POINT a {r.left, r.top}, b {r.right, r.bottom};
        ScreenToClient(dialog, &a);
        ScreenToClient(dialog, &b);
        return {a.x, a.y, b.x, b.y};
    }

    int editorWidth() const { return editor.right - editor.left; }
    int editorHeight() const { return editor.bottom - editor.top; }
    // The dialog's client point of levels (x, y) in the editor.
    POINT at(int x, int y) const
    {
        // Rows count downwards while levels count upwards. In an editor 129 pixels high, level 0
        // is row top + 128, the last one inside, and level 255 is row top.
        return {editor.left + pixelOf(x, editorWidth()), editor.top + editorHeight() - 1 - pixelOf(y, editorHeight())};
    }

    // The entries as the tests use them: 0 highlight and shadow, 1 four tones, 2 eight tones, 3
    // free form.
    void chooseCurve(int entry)
    {
        SendDlgItemMessage(dialog, kCurveList, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
        // CB_SETCURSEL changes the list without notifying the parent, so the notification a user's
        // choice would cause is sent by hand. Without it the dialog would not learn of the new
        // curve.
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kCurveList, CBN_SELCHANGE),
            reinterpret_cast<LPARAM>(GetDlgItem(dialog, kCurveList)));
        vtsys::harness::pumpPending();
    }

    void press(int id)
    {
        // The command goes straight to the dialog procedure, so it arrives even if the button is
        // disabled. A test that cares about the enabled state has to check it separately.
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
        vtsys::harness::pumpPending();
    }

    // Returns the core's own record by reference, so reads follow later changes and a write
    // changes the image's settings directly. Channel 0 is the one for all channels, 1 is red, and
    // 2 and 3 are the other two.
    COR_DISPLAY_RECORD& record(int channel = 0) const
    {
        COR_DISPLAY_RECORD* r = nullptr;
        EXPECT_EQ(CorImgControl(image, COR_CTL_DISPLAY_RECORD, channel, 0, &r), 0);
        // Stands in when the call yields no record, so that a failed expectation is reported
        // instead of a null pointer being followed. It is static because a reference to it leaves
        // the function.
        static COR_DISPLAY_RECORD none {};
        return r ? *r : none;
    }

    std::string text(int id) const
    {
        // Starts zeroed, so a field without text gives an empty string. Text longer than 63
        // characters would be cut off.
        char t[64] = {};
        GetDlgItemText(dialog, id, t, sizeof t);
        return t;
    }

    // Typed into an edit field of the dialog over what it shows, then the
    // field left for the curve editor's place.
    void typeInto(int id, const std::string& typed)
    {
        const HWND field = GetDlgItem(dialog, id);
        // typeText is given no window, so the field needs the focus before the keys are sent.
        SetFocus(field);
        vtsys::harness::pumpPending();
        // Selects the whole text, so the first key typed replaces the old value instead of adding
        // to it.
        SendMessage(field, EM_SETSEL, 0, -1);
        vtsys::harness::typeText(typed);
        vtsys::harness::pumpPending();
        // Moving the focus away makes the edit field send EN_KILLFOCUS, so the dialog sees the
        // input as finished. The tests check the result after this step.
        SetFocus(GetDlgItem(dialog, kCurveList));
        vtsys::harness::pumpPending();
    }

    // -1 stands for no image; openImage accepts handles from 0 upwards.
    CORIMG image = -1;
    HWND view = nullptr;
    HWND dialog = nullptr;
    RECT editor {};
};

TEST_F(LutDialogTest, DraggingAFourTonePointNeverChangesItsInputLevel)
{
    ASSERT_NO_FATAL_FAILURE(openImage());
    ASSERT_NO_FATAL_FAILURE(openDialog());
    chooseCurve(1);
    // Checked before the buffer is reset, because choosing the curve is itself a recorded
    // statement. List entry 1 is recorded as curve 4.
    EXPECT_NE(RecordedText().find("VtLutSetAttr(CURVE, 4)"), std::string::npos);
    // Pressed near the middle point (127, 127), then dragged far to the
    // sides, up and down, and let go.
    ResetStatementBuffer();
    const POINT start = at(127, 127);
    // Pressed slightly off the point to show that a near hit is enough. The output expected below
    // comes from the mouse position alone, so this offset must not be carried through the drag.
    vtsys::harness::mouseDown(dialog, start.x + 2, start.y - 1);
    // The targets go past the neighbouring points on both sides and into the corners, where a
    // point that followed the mouse sideways would change its input or its order.
    const int moves[][2] = {{200, 30}, {10, 240}, {255, 0}, {0, 255}, {140, 60}};
    for (const auto& m : moves) {
        const POINT p = at(m[0], m[1]);
        vtsys::harness::mouseMove(dialog, p.x, p.y, MK_LBUTTON);
        vtsys::harness::pumpPending();
        const COR_CURVE_POINT* tones = record().fourTones;
        const int inputs[5] = {0, 63, 127, 191, 255};
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(tones[i].in, inputs[i]) << "point " << i << " after a move to " << m[0] << ", " << m[1];
        // The expected level goes through the pixel grid first, since the dialog sees a pixel and
        // not the level asked for.
        EXPECT_EQ(tones[2].out, levelOf(pixelOf(m[1], editorHeight()), editorHeight()));
        // The other points stay where they were.
        EXPECT_EQ(tones[1].out, 63);
        EXPECT_EQ(tones[3].out, 191);
    }
    const POINT end = at(140, 60);
    vtsys::harness::mouseUp(dialog, end.x, end.y);
    vtsys::harness::pumpPending();
    const int out = record().fourTones[2].out;
    EXPECT_EQ(out, levelOf(pixelOf(60, editorHeight()), editorHeight()));
    const std::string recorded = RecordedText();
    // The initializer list needs a single element type, hence the explicit std::string around the
    // literals next to the concatenated line. The statements give outputs only, as the inputs of
    // this curve are fixed.
    for (const std::string& line : {std::string("Lut(0) = 0"), std::string("Lut(1) = 63"),
             "Lut(2) = " + std::to_string(out), std::string("Lut(3) = 191"), std::string("Lut(4) = 255"),
             std::string("VtLutSetControl(LUT_4TONES, Lut(0), 5)")})
        EXPECT_NE(recorded.find(line), std::string::npos) << line << " in\n" << recorded;
    // Five moves and one release give one statement: the record follows the mouse, but the macro
    // receives just the final state.
    EXPECT_EQ(countOf(recorded, "VtLutSetControl"), 1u) << recorded;
    // The fields show the point: X its fixed input, Y its output.
    EXPECT_EQ(text(kFieldX), "127");
    EXPECT_EQ(text(kFieldY), std::to_string(out));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kFieldX)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kFieldY)));
}

TEST_F(LutDialogTest, HighlightAndShadowMoveAlongTheInputOnly)
{
    ASSERT_NO_FATAL_FAILURE(openImage());
    ASSERT_NO_FATAL_FAILURE(openDialog());
    chooseCurve(0);
    // The shadow (0, 0) dragged right and up past the highlight (255, 255).
    ResetStatementBuffer();
    const POINT start = at(0, 0);
    vtsys::harness::mouseDown(dialog, start.x + 1, start.y - 1);
    const POINT p = at(255, 200);
    vtsys::harness::mouseMove(dialog, p.x, p.y, MK_LBUTTON);
    vtsys::harness::mouseMove(dialog, p.x + 40, p.y, MK_LBUTTON); // beyond the editor: kept at 255
    vtsys::harness::mouseUp(dialog, p.x + 40, p.y);
    vtsys::harness::pumpPending();
    const COR_CURVE_POINT* hs = record().hiShad;
    // The mouse ended at output level 200, yet the shadow's output stays 0. Only its input
    // follows, and it is kept within the editor.
    EXPECT_EQ(hs[0].in, 255);
    EXPECT_EQ(hs[0].out, 0);
    EXPECT_EQ(hs[1].in, 255); // pushed along to the same input level
    EXPECT_EQ(hs[1].out, 255);
    const std::string recorded = RecordedText();
    // For this curve the recorded values are the input levels, unlike the four tones, where they
    // are the outputs. Both are 255 here because the highlight was pushed along.
    EXPECT_NE(recorded.find("Lut(0) = 255"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("Lut(1) = 255"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("VtLutSetControl(LUT_HISHAD, Lut(0), 2)"), std::string::npos) << recorded;
}

TEST_F(LutDialogTest, FreeFormDrawnFastLeavesNoGaps)
{
    ASSERT_NO_FATAL_FAILURE(openImage());
    ASSERT_NO_FATAL_FAILURE(openDialog());
    chooseCurve(3);
    EXPECT_EQ(text(kFieldX), "127"); // the fields start at column 127
    ResetStatementBuffer();
    // Mouse positions far apart, as a fast hand gives them, forwards and
    // back.
    const int positions[][2] = {{5, 20}, {60, 230}, {61, 15}, {250, 240}, {120, 40}};
    POINT p = at(positions[0][0], positions[0][1]);
    vtsys::harness::mouseDown(dialog, p.x, p.y);
    int column = levelOf(p.x - editor.left, editorWidth());
    // The press alone is not expected to draw. The first stroke must start from the identity, near
    // level 5 for column 5, and not from the pressed level of about 20, which would miss the line
    // by far more than the tolerance.
    int level = column; // the column's level before drawing: the identity
    for (size_t i = 1; i < std::size(positions); ++i) {
        p = at(positions[i][0], positions[i][1]);
        vtsys::harness::mouseMove(dialog, p.x, p.y, MK_LBUTTON);
        vtsys::harness::pumpPending();
        // Reads column and level back from the pixel actually used, the reverse of at(), so the
        // expected line runs through the same rounded positions as the dialog's.
        const int x = levelOf(p.x - editor.left, editorWidth());
        const int y = levelOf(editorHeight() - 1 - (p.y - editor.top), editorHeight());
        // Puts the ends in ascending order of column so that one formula serves both directions.
        // The last stroke goes from about (250, 240) to (120, 40), giving x1 = 120, y1 = 40, x2 =
        // 250 and y2 = 240.
        const int x1 = std::min(column, x), x2 = std::max(column, x);
        const int y1 = column < x ? level : y, y2 = column < x ? y : level;
        const SHORT* offsets = record().freeForm;
        for (int n = x1; n <= x2; ++n) {
            // Neighbouring positions must fall into different columns, since x2 - x1 is the
            // divisor. This limits how close together the entries of `positions` may be.
            const double line = y1 + static_cast<double>(n - x1) * (y2 - y1) / (x2 - x1);
            // freeForm holds signed offsets from the identity, so the level of column n is n +
            // offsets[n]. One level of tolerance leaves room for either way of rounding between
            // the ends.
            ASSERT_LE(std::fabs(n + offsets[n] - line), 1.0) << "column " << n << " between " << x1 << " and " << x2;
        }
        // The column under the mouse has to match exactly; the tolerance applies to the columns in
        // between.
        ASSERT_EQ(x + offsets[x], y);
        // The next stroke starts where this one ended, which is what joins the strokes without
        // gaps.
        column = x;
        level = y;
    }
    vtsys::harness::mouseUp(dialog, p.x, p.y);
    vtsys::harness::pumpPending();
    const std::string recorded = RecordedText();
    // "Lut(" with its bracket does not match inside "VtLutSetControl(", so array elements are
    // counted and command names are not.
    EXPECT_EQ(countOf(recorded, "Lut("), 257u) << recorded.substr(0, 400); // 256 lines and the command's Lut(0)
    EXPECT_NE(recorded.find("VtLutSetControl(LUT_FREEFORM, Lut(0), 256)"), std::string::npos);
    const SHORT* offsets = record().freeForm;
    // The macro receives absolute levels while the record keeps offsets, hence the 100 added back.
    EXPECT_NE(recorded.find("Lut(100) = " + std::to_string(100 + offsets[100])), std::string::npos);
}

TEST_F(LutDialogTest, LevelsTypedIntoTheFields)
{
    ASSERT_NO_FATAL_FAILURE(openImage());
    ASSERT_NO_FATAL_FAILURE(openDialog());
    chooseCurve(1);
    // Choosing the curve already selects a point, so a level can be typed without clicking in the
    // editor first.
    EXPECT_EQ(text(kFieldY), "127"); // point 2 of the four tones
    vtsys::harness::clearShownMessageBoxes();
    // Answers the range message with OK so that the test does not wait for a user. The list is
    // cleared beforehand so that the count below covers this test's boxes alone.
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDOK; });
    ResetStatementBuffer();
    typeInto(kFieldY, "300");
    const auto& boxes = vtsys::harness::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "0 ～255の範囲の値にして下さい");
    const COR_CURVE_POINT* tones = record().fourTones;
    // Outputs still equal to inputs mean the curve is the identity, so the refused 300 was neither
    // stored nor cut down to 255.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tones[i].out, tones[i].in) << "point " << i << " changed by a refused level";
    EXPECT_EQ(countOf(RecordedText(), "VtLutSetControl"), 0u);

    // Letters beep and are undone; a level in range sets the point's output.
    const unsigned beeps = vtsys::harness::beepCount();
    typeInto(kFieldY, "4a5");
    EXPECT_GE(vtsys::harness::beepCount(), beeps + 1);
    // The 4 typed before the letter and the 5 after it both remain, so the field ends as 45.
    // Undoing the letter must not clear the digits.
    EXPECT_EQ(record().fourTones[2].out, 45);
    EXPECT_EQ(record().fourTones[2].in, 127);
    EXPECT_NE(RecordedText().find("VtLutSetControl(LUT_4TONES, Lut(0), 5)"), std::string::npos);

    // The free form: Y sets the level of the column in X.
    chooseCurve(3);
    typeInto(kFieldX, "10");
    typeInto(kFieldY, "200");
    // Level 200 in column 10 is stored as the offset 200 - 10 = 190. Column 11 stays at 0, so a
    // typed level changes a single column and draws no line to its neighbours.
    EXPECT_EQ(record().freeForm[10], 190);
    EXPECT_EQ(record().freeForm[11], 0);
}

TEST_F(LutDialogTest, AClickFarFromEveryPointSelectsNothing)
{
    ASSERT_NO_FATAL_FAILURE(openImage());
    ASSERT_NO_FATAL_FAILURE(openDialog());
    chooseCurve(1);
    // Makes sure a point is selected first; otherwise the disabled fields below would not show
    // that the click removed the selection.
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kFieldY)));
    // (0, 255) is 255 away from every four-tone point (city-block).
    const POINT p = at(0, 255);
    ResetStatementBuffer();
    vtsys::harness::mouseDown(dialog, p.x, p.y);
    const POINT q = at(100, 100);
    // The drag then passes close to the middle points. It must not pick one up on the way, since
    // the press decides what is held.
    vtsys::harness::mouseMove(dialog, q.x, q.y, MK_LBUTTON);
    vtsys::harness::mouseUp(dialog, q.x, q.y);
    vtsys::harness::pumpPending();
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kFieldX)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kFieldY)));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(record().fourTones[i].out, record().fourTones[i].in);
    EXPECT_EQ(countOf(RecordedText(), "VtLutSetControl"), 0u);
}

TEST_F(LutDialogTest, AValueControlRecordsOnceWhenItIsSet)
{
    ASSERT_NO_FATAL_FAILURE(openImage());
    ASSERT_NO_FATAL_FAILURE(openDialog());
    // Each control's thumb lies at the middle (the neutral value); dragged
    // down, the value falls (more is up).  Recorded once, when it is let
    // go: brightness as it is, contrast in percent (x 100 / 90, rounded),
    // gamma x 100 from the core's gamma x 10000 of the index, rounded.
    struct Case {
        // `neutral` is in the record's units, `valueOf` reads the setting from the record, and
        // `recorded` turns it into the number written to the macro. Plain function pointers are
        // enough because the lambdas capture nothing.
        int id;
        const char* name;
        int neutral;
        int (*valueOf)(const COR_DISPLAY_RECORD&);
        int (*recorded)(int);
    };
    // Contrast runs from 0 to 90 in the record, so 36 is recorded as 36 * 100 / 90 = 40. For
    // gamma, adding 50 before the division by 100 rounds to the nearest: 9960 becomes 100.
    const Case cases[] = {
        {kBrightness, "LUT_BRIGHTNESS", 50, [](const COR_DISPLAY_RECORD& r) { return static_cast<int>(r.brightness); },
            [](int v) { return v; }},
        {kContrast, "LUT_CONTRAST", 45, [](const COR_DISPLAY_RECORD& r) { return static_cast<int>(r.contrast); },
            [](int v) { return static_cast<int>(std::lround(v * 100.0 / 90.0)); }},
        {kGamma, "LUT_GAMMA", CorImgGammaSteps() / 2,
            [](const COR_DISPLAY_RECORD& r) { return static_cast<int>(r.gamma); },
            [](int v) { return static_cast<int>((CorImgIndexToGamma(v) + 50) / 100); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HWND slider = GetDlgItem(dialog, c.id);
        ASSERT_NE(slider, nullptr);
        ASSERT_EQ(c.valueOf(record()), c.neutral);
        RECT r {};
        GetClientRect(slider, &r);
        ResetStatementBuffer();
        const int x = r.right / 2, y = r.bottom / 2;
        // Includes the attribute's name and the comma, so the counts below concern this control
        // alone.
        const std::string statement = std::string("VtLutSetAttr(") + c.name + ", ";
        vtsys::harness::mouseDown(slider, x, y);
        for (int dy = 2; dy <= 16; dy += 2) {
            vtsys::harness::mouseMove(slider, x, y + dy, MK_LBUTTON);
            vtsys::harness::pumpPending();
        }
        // While the button is held, the record must already follow so that the image shows the
        // change, but the macro must stay empty. The two checks belong together.
        EXPECT_LT(c.valueOf(record()), c.neutral) << "the record does not follow the moving control";
        EXPECT_EQ(countOf(RecordedText(), statement), 0u) << "recorded while it moves";
        // Released at the position of the last move (dy = 16), so letting go does not itself
        // change the value.
        vtsys::harness::mouseUp(slider, x, y + 16);
        vtsys::harness::pumpPending();
        const int value = c.valueOf(record());
        EXPECT_LT(value, c.neutral);
        const std::string recorded = RecordedText();
        EXPECT_EQ(countOf(recorded, statement), 1u) << recorded;
        EXPECT_NE(recorded.find(statement + std::to_string(c.recorded(value)) + ")"), std::string::npos) << recorded;
    }
}

TEST_F(LutDialogTest, ChannelButtonsFollowTheImage)
{
    ASSERT_NO_FATAL_FAILURE(openImage(IMC_GRAY));
    ASSERT_NO_FATAL_FAILURE(openDialog());
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kChannelAll)));
    // The three colour buttons have consecutive ids, 1034 to 1036. A grey image leaves just the
    // button for all channels usable.
    for (int id = kChannelRed; id < kChannelRed + 3; ++id)
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kDisplayRange)));
}

// Display range opens the display range tool; Reset all resets every
// display setting and the image's display range, recorded as the display
// range statement that repeats both.
TEST_F(LutDialogTest, DisplayRangeAndResetAllReachTheDisplayRangeTool)
{
    ASSERT_NO_FATAL_FAILURE(openImage(IMC_GRAY));
    ASSERT_NO_FATAL_FAILURE(openDialog());
    COR_DISPLAY_RANGE range {40, 200, 0, 0, 0, 255};
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_DISPLAY_RANGE, 0, sizeof range, &range), 0);
    // Written straight into the core's record, bypassing the dialog, so that the reset has a
    // non-neutral value to undo without a statement being recorded for it.
    record().brightness = 70;
    ResetStatementBuffer();
    press(kResetAll);
    EXPECT_EQ(record().brightness, 50);
    COR_DISPLAY_RANGE after {};
    // Two answers count as no range: the core has none to give, or it returns one marked noRange.
    // `after` is looked at only if the call succeeded.
    const bool read = CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, sizeof after, &after) == 0;
    EXPECT_TRUE(!read || after.noRange != 0) << "the range stays " << after.low << ".." << after.high;
    EXPECT_NE(RecordedText().find("VtDrSet(DR_RANGE, -1, VTNULL)"), std::string::npos) << RecordedText();
    // The display range statement covers both resets, so a separate VtLutReset would repeat the
    // work on replay.
    EXPECT_EQ(RecordedText().find("VtLutReset("), std::string::npos) << RecordedText();

    press(kDisplayRange);
    struct Search {
        HWND found = nullptr;
    } search;
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            char title[128] = {};
            GetWindowText(window, title, sizeof title);
            // rfind with position 0 can match at the start alone, which makes it a test for the
            // prefix. Whatever follows in the title does not matter.
            if (IsWindowVisible(window) && std::string(title).rfind("表示範囲", 0) == 0) {
                reinterpret_cast<Search*>(data)->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    EXPECT_NE(search.found, nullptr) << "no display range dialog";
    VtDrShow(0);
    vtsys::harness::pumpPending();
}

TEST_F(LutDialogTest, ColourImagesEditEachChannel)
{
    ASSERT_NO_FATAL_FAILURE(openImage(IMC_RGB));
    ASSERT_NO_FATAL_FAILURE(openDialog());
    for (int id = kChannelAll; id < kChannelAll + 4; ++id)
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
    ResetStatementBuffer();
    press(kChannelRed);
    EXPECT_NE(RecordedText().find("VtLutSetAttr(CHANNEL, 1)"), std::string::npos);
    // A four-tone point of the red channel moved: only the red record.
    chooseCurve(1);
    const POINT start = at(191, 191);
    vtsys::harness::mouseDown(dialog, start.x, start.y);
    const POINT p = at(191, 100);
    vtsys::harness::mouseMove(dialog, p.x, p.y, MK_LBUTTON);
    vtsys::harness::mouseUp(dialog, p.x, p.y);
    vtsys::harness::pumpPending();
    EXPECT_EQ(record(1).fourTones[3].out, levelOf(pixelOf(100, editorHeight()), editorHeight()));
    // Record 0, which serves all channels, must stay unchanged too, and not just the other two
    // colours.
    for (int c : {0, 2, 3})
        EXPECT_EQ(record(c).fourTones[3].out, 191) << "channel " << c;
}

// The mouse over image pixel (x, y) of the view.
void hoverPixel(HWND frame, HWND view, int x, int y)
{
    POINT pixel {x, y}, client {};
    // The frame converts the image pixel to a client point of the view, so the test need not know
    // the zoom or scroll position. SendMessage returns after the request is handled, so the
    // pointers to local variables remain valid throughout.
    PointListRequest request {view, &pixel, &client, 1};
    SendMessage(frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&request));
    vtsys::harness::mouseMove(view, client.x, client.y);
    vtsys::harness::pumpPending();
}

TEST_F(LutDialogTest, PixelReadoutShowsThePixelBeforeAndAfter)
{
    struct Case {
        int type;
        const char* before[3];
    };
    // Pixel (10, 5): 45; colour 45, 65, 85.
    const Case cases[] = {{IMC_RGB, {"45", "65", "85"}}, {IMC_GRAY, {"", "45", ""}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_NO_FATAL_FAILURE(openImage(c.type));
        ASSERT_NO_FATAL_FAILURE(openDialog());
        // The contrast control dragged down, so that the table moves the
        // levels.
        const HWND slider = GetDlgItem(dialog, kContrast);
        RECT r {};
        GetClientRect(slider, &r);
        vtsys::harness::mouseDown(slider, r.right / 2, r.bottom / 2);
        vtsys::harness::mouseMove(slider, r.right / 2, r.bottom / 2 + 12, MK_LBUTTON);
        vtsys::harness::mouseUp(slider, r.right / 2, r.bottom / 2 + 12);
        vtsys::harness::pumpPending();
        ASSERT_LT(record().contrast, 45);
        // Three runs of 256 output levels for red, green and blue. Read after the drag so that it
        // holds the lowered contrast.
        BYTE table[768] = {};
        ASSERT_EQ(CorImgControl(image, COR_CTL_DISPLAY_MAP, 0, 0, table), 0);
        hoverPixel(frame, view, 10, 5);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(text(1017 + i), c.before[i]) << "before " << i;
            // A colour pixel uses its own channel's run: green 65 is looked up at 256 + 65 = 321.
            // A grey pixel uses the first run.
            const std::string after = *c.before[i]
                ? std::to_string(table[(c.type == IMC_RGB ? 256 * i : 0) + std::atoi(c.before[i])])
                : std::string();
            EXPECT_EQ(text(1020 + i), after) << "after " << i;
        }
        // Guards the comparison above: if the table were still the identity, a readout that merely
        // copied the before value would pass as well. The middle fields serve because both image
        // types fill them.
        EXPECT_NE(text(1021), text(1018)) << "the lowered contrast does not show in the readout";
        // Off the image: blank.
        hoverPixel(frame, view, kWidth + 5, 5);
        for (int id = 1017; id <= 1022; ++id)
            EXPECT_EQ(text(id), "") << id;
        // The fixture cleans up once per test, but this loop opens a dialog and an image per case,
        // so both are removed here. Otherwise the next openDialog could find the old dialog.
        DestroyWindow(dialog);
        closeImagesUnsaved();
        vtsys::harness::pumpPending();
    }
}

TEST_F(LutDialogTest, DeepPixelsReadOutAsTheImageShowsThem)
{
    // The before value of a deep pixel is the image's display value of it
    // (the core's table of one byte per level); a 12-bit pixel is looked up
    // by its low 12 bits.
    struct Case {
        int type;
        WORD pixel;
        size_t level;
    };
    // The second case sets the top four bits, which the lookup must ignore: 0xF000 | 1000 has to
    // read out like a plain 1000. `pixel` is what is stored and `level` the table index expected
    // for it.
    const Case cases[] = {{IMC_GRAY16, 40000, 40000}, {IMC_GRAY12, 0xF000 | 1000, 1000}, {IMC_GRAY12, 3000, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.pixel);
        image = CorImgCreateEx(kWidth, kHeight, 1, c.type, 0);
        ASSERT_GE(image, 0);
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        ASSERT_NE(area, nullptr);
        // Written as a WORD, so index 10 is pixel 10 of row 5, the one hovered over below.
        static_cast<WORD*>(CorImgGetRowPtr(area, 5))[10] = c.pixel;
        CorImgCloseArea(area);
        view = OpenImageWindow(nullptr, image, nullptr, 0);
        ASSERT_NE(view, nullptr);
        vtsys::harness::pumpPending();
        ASSERT_NO_FATAL_FAILURE(openDialog());
        // The table's length depends on the image type, so it is asked for first and the buffer
        // sized to match before the core fills it.
        LONG bytes = 0;
        ASSERT_EQ(CorImgControl(image, COR_CTL_TABLE_BYTES, 0, 0, &bytes), 0);
        std::vector<BYTE> shownAs(static_cast<size_t>(bytes));
        ASSERT_EQ(CorImgControl(image, COR_CTL_DISPLAY_TABLE_72, 0, 0, shownAs.data()), 0);
        // Has to be an ASSERT, because the level is used as an index into the table further down.
        ASSERT_GT(shownAs.size(), c.level);
        BYTE table[768] = {};
        ASSERT_EQ(CorImgControl(image, COR_CTL_DISPLAY_MAP, 0, 0, table), 0);
        hoverPixel(frame, view, 10, 5);
        const int before = shownAs[c.level];
        EXPECT_EQ(text(1018), std::to_string(before));
        // Two lookups in a row: the deep level gives a display byte, and that byte goes through
        // the contrast table. The before field shows the first result and the after field the
        // second.
        EXPECT_EQ(text(1021), std::to_string(table[before]));
        EXPECT_EQ(text(1017), "");
        EXPECT_EQ(text(1019), "");
        DestroyWindow(dialog);
        closeImagesUnsaved();
        vtsys::harness::pumpPending();
    }
}

TEST_F(LutDialogTest, MacroCommandsShowInTheOpenDialog)
{
    ASSERT_NO_FATAL_FAILURE(openImage());
    ASSERT_NO_FATAL_FAILURE(openDialog());
    // The cases build on one another in one open dialog, so their order matters: the grid stays
    // checked after the fourth, and the curve stays at entry 3 after the third.
    struct Case {
        int attribute, value;
        LONG result;
        int entry;            // the curve list's entry afterwards
        const char* y;        // the Y field afterwards
        UINT grid;            // the grid box afterwards
        double contrastThumb; // the contrast control's value (90 - contrast: more is up)
    };
    const Case cases[] = {
        {116, 5, 0, 2, "127", BST_UNCHECKED, 45},  // CURVE, eight tones: point 4 (127, 127)
        {116, 7, -7, 2, "127", BST_UNCHECKED, 45}, // refused: kept
        {116, 6, 0, 3, "127", BST_UNCHECKED, 45},  // the free form: column 127
        {113, 1, 0, 3, "127", BST_CHECKED, 45},    // GRID
        {1, 100, 0, 3, "127", BST_CHECKED, 0},     // LUT_CONTRAST 100 %: 90, at the top
        {1, 0, 0, 3, "127", BST_CHECKED, 90},      // 0 %: at the bottom
    };
    const HWND slider = GetDlgItem(dialog, kContrast);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attribute << ", " << c.value);
        EXPECT_EQ(VtLutSetAttr(c.attribute, c.value), c.result);
        vtsys::harness::pumpPending();
        EXPECT_EQ(SendDlgItemMessage(dialog, kCurveList, CB_GETCURSEL, 0, 0), c.entry);
        EXPECT_EQ(text(kFieldY), c.y);
        EXPECT_EQ(IsDlgButtonChecked(dialog, 1004), c.grid);
        // Starts at -1, a value no case expects, so a control that does not answer the message
        // fails the comparison.
        double thumb = -1;
        SendMessage(slider, 1029, 0, reinterpret_cast<LPARAM>(&thumb));
        // Comparing doubles exactly works here because the expected values are small whole
        // numbers.
        EXPECT_EQ(thumb, c.contrastThumb);
    }
}

TEST_F(LutDialogTest, TheSizeIsKeptFromOneOpeningToTheNext)
{
    ASSERT_NO_FATAL_FAILURE(openImage());
    ResetStatementBuffer();
    ASSERT_NO_FATAL_FAILURE(openDialog());
    EXPECT_NE(RecordedText().find("VtLutShow(1)"), std::string::npos);
    // Compact at first: as wide as the Apply button with its margin on
    // both sides, no caption, the curve editor's part hidden.
    RECT window {}, apply {};
    GetWindowRect(dialog, &window);
    GetWindowRect(GetDlgItem(dialog, kApply), &apply);
    // Equal margins worked out: with the button from 10 to 90 in a window starting at 0, the width
    // must be 10 + 90 = 100.
    EXPECT_EQ(window.right - window.left, (apply.left - window.left) + (apply.right - window.left));
    char caption[64] = {};
    GetWindowText(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, "");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kCurveList)));
    press(kSize);
    GetWindowRect(dialog, &window);
    // The button's rectangle was taken before the resize; its width alone is used here, so its old
    // position does no harm.
    EXPECT_GT(window.right - window.left, 2 * (apply.right - apply.left));
    GetWindowText(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, "コントラスト強調");
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kCurveList)));
    const long fullWidth = window.right - window.left;
    SendMessage(dialog, WM_CLOSE, 0, 0);
    vtsys::harness::pumpPending();
    // Closing must destroy the window and not just hide it, so that the second opening has to take
    // its size from the stored setting.
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_NE(RecordedText().find("VtLutShow(0)"), std::string::npos);
    // Opened again: at full size.
    ASSERT_NO_FATAL_FAILURE(openDialog());
    GetWindowRect(dialog, &window);
    EXPECT_EQ(window.right - window.left, fullWidth);
    GetWindowText(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, "コントラスト強調");
}

TEST_F(LutDialogTest, BeforeAndAfterNeverLoseTheAdjustment)
{
    ASSERT_NO_FATAL_FAILURE(openImage());
    ASSERT_NO_FATAL_FAILURE(openDialog());
    chooseCurve(1);
    const POINT start = at(63, 63);
    vtsys::harness::mouseDown(dialog, start.x, start.y);
    const POINT p = at(63, 150);
    vtsys::harness::mouseMove(dialog, p.x, p.y, MK_LBUTTON);
    vtsys::harness::mouseUp(dialog, p.x, p.y);
    vtsys::harness::pumpPending();
    const int adjusted = record().fourTones[1].out;
    // Without a real change, the comparisons after the view closes would hold even if the
    // adjustment had been lost.
    ASSERT_NE(adjusted, 63);
    int duringBefore = -1, duringAfter = -1;
    bool disabled = false;
    // Runs while the modal view is open, as press does not return until that view has closed. That
    // is why the values are kept in locals and compared afterwards.
    vtsys::harness::setDialogResponder([&](HWND modal) {
        disabled = !IsWindowEnabled(dialog);
        EXPECT_EQ(IsDlgButtonChecked(modal, kShowModeAfter), static_cast<UINT>(BST_CHECKED));
        // CheckRadioButton moves the mark without sending BN_CLICKED, so the command that follows
        // is what switches the view.
        CheckRadioButton(modal, kShowModeBefore, kShowModeAfter, kShowModeBefore);
        SendMessage(modal, WM_COMMAND, MAKEWPARAM(kShowModeBefore, BN_CLICKED),
            reinterpret_cast<LPARAM>(GetDlgItem(modal, kShowModeBefore)));
        duringBefore = record().fourTones[1].out;
        CheckRadioButton(modal, kShowModeBefore, kShowModeAfter, kShowModeAfter);
        SendMessage(modal, WM_COMMAND, MAKEWPARAM(kShowModeAfter, BN_CLICKED),
            reinterpret_cast<LPARAM>(GetDlgItem(modal, kShowModeAfter)));
        duringAfter = record().fourTones[1].out;
        // Closed while Before is chosen.
        CheckRadioButton(modal, kShowModeBefore, kShowModeAfter, kShowModeBefore);
        SendMessage(modal, WM_COMMAND, MAKEWPARAM(kShowModeBefore, BN_CLICKED),
            reinterpret_cast<LPARAM>(GetDlgItem(modal, kShowModeBefore)));
        SendMessage(modal, WM_COMMAND, IDOK, 0);
    });
    press(kBeforeAfter);
    // The responder refers to this test's local variables, so it is removed before they go out of
    // scope.
    vtsys::harness::setDialogResponder(nullptr);
    EXPECT_TRUE(disabled) << "the contrast dialog stays usable under the before/after view";
    // Before shows the neutral curve by changing the record itself, so the point reads 63
    // meanwhile. Closing in that state is the critical case: the adjustment has to be put back.
    EXPECT_EQ(duringBefore, 63);
    EXPECT_EQ(duringAfter, adjusted);
    EXPECT_EQ(record().fourTones[1].out, adjusted);
    EXPECT_TRUE(IsWindowEnabled(dialog));
}

// Writes before.tif (the test image of `kind`), and after a replay
// compares after.tif with numpy.take of the table of table.txt (768
// levels: red, green, blue) on the pixels.
const char* kReplayOracle = R"PY(
import sys
import numpy as np
import tifffile

folder, kind, step = sys.argv[1], sys.argv[2], sys.argv[3]
y, x = np.mgrid[0:48, 0:64]
if kind == 'rgb':
    before = np.stack([(x * 4 + y + 20 * c) % 256 for c in range(3)], axis=-1).astype(np.uint8)
else:
    before = ((x * 4 + y) % 256).astype(np.uint8)
if step == 'write':
    tifffile.imwrite(folder + 'before.tif', before, photometric='rgb' if kind == 'rgb' else 'minisblack')
    sys.exit(0)
table = np.array([int(v) for v in open(folder + 'table.txt').read().split()], dtype=np.uint8).reshape(3, 256)
after = tifffile.imread(folder + 'after.tif')
if kind == 'rgb':
    expected = np.stack([np.take(table[c], before[..., c]) for c in range(3)], axis=-1)
else:
    expected = np.take(table[0], before)
if after.shape != expected.shape or after.dtype != expected.dtype:
    print('shape or type differs', after.shape, after.dtype)
elif not np.array_equal(after, expected):
    print('differs at %d pixels' % np.count_nonzero(after != expected))
else:
    print('ok')
)PY";

TEST_F(LutDialogTest, ASessionRecordedInTheDialogReplaysHeadlessToNumpyTake)
{
    // The check runs the same interpreter that later runs the script. Missing packages skip the
    // test, since the result could not be judged without them.
    if (std::system("/usr/bin/python3 -c 'import tifffile, numpy' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tifffile or numpy is not installed";
    struct Case {
        const char* kind;
        int type;
    };
    const Case cases[] = {{"grey", IMC_GRAY}, {"rgb", IMC_RGB}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_NO_FATAL_FAILURE(openImage(c.type));
        ASSERT_NO_FATAL_FAILURE(openDialog());
        // Drops the statements made by opening the dialog, so that the replay starts with the
        // edits.
        ResetStatementBuffer();
        // The free form first (its levels are then recorded as drawn),
        // then contrast and gamma, then a four-tone point; on the colour
        // image a point of the red channel's curve.
        chooseCurve(3);
        const int strokes[][2] = {{10, 40}, {80, 200}, {160, 60}, {240, 230}};
        POINT p = at(strokes[0][0], strokes[0][1]);
        vtsys::harness::mouseDown(dialog, p.x, p.y);
        for (const auto& s : strokes) {
            p = at(s[0], s[1]);
            vtsys::harness::mouseMove(dialog, p.x, p.y, MK_LBUTTON);
        }
        vtsys::harness::mouseUp(dialog, p.x, p.y);
        vtsys::harness::pumpPending();
        // Down lowers a value and up raises it, so -10 raises contrast and 8 lowers gamma.
        // Different directions keep the two changes apart in the resulting table.
        for (const auto& [id, dy] : {std::pair {kContrast, -10}, std::pair {kGamma, 8}}) {
            const HWND slider = GetDlgItem(dialog, id);
            RECT r {};
            GetClientRect(slider, &r);
            vtsys::harness::mouseDown(slider, r.right / 2, r.bottom / 2);
            vtsys::harness::mouseMove(slider, r.right / 2, r.bottom / 2 + dy, MK_LBUTTON);
            vtsys::harness::mouseUp(slider, r.right / 2, r.bottom / 2 + dy);
            vtsys::harness::pumpPending();
        }
        if (c.type == IMC_RGB)
            press(kChannelRed);
        chooseCurve(1);
        const POINT start = at(127, 127);
        vtsys::harness::mouseDown(dialog, start.x, start.y);
        const POINT end = at(127, 170);
        vtsys::harness::mouseMove(dialog, end.x, end.y, MK_LBUTTON);
        vtsys::harness::mouseUp(dialog, end.x, end.y);
        vtsys::harness::pumpPending();
        BYTE table[768] = {};
        ASSERT_EQ(CorImgControl(image, COR_CTL_DISPLAY_MAP, 0, 0, table), 0);
        // An identity table would let a replay that does nothing pass, so the session must have
        // changed at least one level.
        bool identity = true;
        for (int i = 0; i < 768; ++i)
            identity = identity && table[i] == i % 256;
        ASSERT_FALSE(identity);
        if (c.type == IMC_RGB) {
            // If red and green were equal, a replay that lost the channel choice could not be told
            // from a correct one.
            ASSERT_NE(std::vector<BYTE>(table, table + 256), std::vector<BYTE>(table + 256, table + 512))
                << "the red channel's point moved only red";
        }
        const std::string recorded = RecordedText();

        // The final slash matters: the script and the macro join file names directly to this text.
        const std::string folder = batch_run::dataFolder() + "lutdlg-replay-" + c.kind + "/";
        std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
        std::string numbers;
        // For a grey image the first 256 levels are repeated for all three channels, so the script
        // can always reshape the file to 3 by 256.
        for (int i = 0; i < 768; ++i)
            numbers += std::to_string(table[c.type == IMC_RGB ? i : i % 256]) + "\n";
        batch_run::writeText(folder + "table.txt", numbers);
        batch_run::writeText(folder + "oracle.py", kReplayOracle);
        // This step creates before.tif, so it must succeed before the macro loads that file.
        ASSERT_EQ(
            std::system(("/usr/bin/python3 '" + folder + "oracle.py' '" + folder + "' " + c.kind + " write").c_str()),
            0);
        // Lut(255) has 256 elements, 0 to 255, as the free form needs. The shorter curves fill the
        // first few of the same array.
        std::string body = "Sub Replay()\r\n Dim ret As Long, doc As Long, Lut(255) As Integer\r\n doc = VtWsLoad(\""
            + folder + "before.tif\", \"tif\")\r\n";
        std::istringstream lines(recorded);
        for (std::string line; std::getline(lines, line);) {
            while (!line.empty() && line.back() == '\r')
                line.pop_back();
            const size_t first = line.find_first_not_of(" \t");
            // Blank lines are dropped, and so are the statements that show or hide the dialog,
            // since the replay runs without one. The others are kept in their recorded order.
            if (first != std::string::npos && line.find("VtLutShow(") == std::string::npos)
                body += " " + line.substr(first) + "\r\n";
        }
        body += " Show \"apply\", VtLutApply()\r\n Show \"save\", VtWsSaveAs(\"" + folder
            + "after.tif\", \"tif\")\r\nEnd Sub\r\n";
        const batch_run::Outcome o = batch_run::runMacro("Replay", body);
        // Both commands must report 0. Checking this first separates a failed apply or save from a
        // wrong pixel result below.
        EXPECT_EQ(o.out, "apply 0\nsave 0\n") << o.err;
        const std::string result = folder + "oracle.out";
        // Error output goes into the same file, so a Python traceback appears in the failed
        // comparison instead of being lost. The file's content decides the result, not the exit
        // code.
        std::system(("/usr/bin/python3 '" + folder + "oracle.py' '" + folder + "' " + c.kind + " compare > '" + result
            + "' 2>&1")
                        .c_str());
        std::ifstream f(result);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()), "ok\n")
            << recorded.substr(0, 600);
        DestroyWindow(dialog);
        closeImagesUnsaved();
        vtsys::harness::pumpPending();
    }
}

} // namespace
} // namespace luttest
