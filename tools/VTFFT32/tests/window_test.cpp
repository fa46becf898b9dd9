// The FFT tool window in the program: the frequency readout of spectrum
// positions, the stripe pattern's lines, the area dialog's rectangle, its
// labels and what its OK records and makes, the destination list of the
// inverse options, and the frame kind and area that the filter choice sets.
//
// Expected frequencies follow the Fourier library's documented placement:
// the pixel (x, y) of a w x h spectrum is ((x - w/2) / w, (y - h/2) / h)
// cycles a pixel, its period the reciprocal.
#include "window_fixture.h"

#include "model/aoistate.h"
#include "model/imagewin.h"
#include "vtfrmwk.h"
#include "ksedit.h"

#include <vtsys/harness.h>

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace ffttest {
namespace {

// Ids for text(), which loads the string from the tool module itself, so the expected labels come
// from the tool's own resources and are not spelled out here.
constexpr UINT kStrFilterPeriod = 4;
constexpr UINT kStrCursorPeriod = 5;
constexpr UINT kStrNewImage = 6;
constexpr UINT kStrHide = 12;
constexpr UINT kStrShow = 13;

// One line of the recorded macro: a tab, the text and a line feed. The buffer is compared
// literally, so these characters must match the recorder's layout exactly.
std::string plain(const std::string& text)
{
    return "\t" + text + "\n";
}

// A recorded call whose result the macro keeps: statement("VtFftShow(0)") gives a tab, "ret =
// VtFftShow(0)" and a line feed. Assignments such as "vtRect.left = 246" go through plain()
// instead.
std::string statement(const std::string& text)
{
    return "\tret = " + text + "\n";
}

// ---- Readout ----------------------------------------------------------------------------------

struct ReadoutCase {
    // Goes to SCOPED_TRACE, so a failure inside the loop names its row.
    const char* what;
    int width, height, x, y;
    // False asks for the filter readout, where magnitude and angle show their captions without a
    // value. The rows with false therefore carry a magnitude of -1.
    bool point;
    double px, py;    // periods along x and y (0: infinite)
    double magnitude; // period of the frequency (0: infinite, -1: caption only)
    double degrees;   // the angle (NaN: undetermined)
};

// NaN compares unequal even to itself, so the rows that use it have to be recognised with
// std::isnan and not with ==.
const double kUndet = std::nan("");

// Periods: 1 / |(x - w/2) / w| and 1 / |(y - h/2) / h|.
const ReadoutCase kReadoutCases[] = {
    {"zero frequency", 256, 256, 128, 128, true, 0, 0, 0, kUndet},
    {"negative x axis", 256, 256, 64, 128, true, 4, 0, 4, 180},
    {"positive x axis", 256, 256, 192, 128, true, 4, 0, 4, 0},
    {"negative y axis", 256, 256, 128, 96, true, 0, 8, 8, -90},
    {"positive y axis", 256, 256, 128, 160, true, 0, 8, 8, 90},
    // fx = fy = 1/8: |f| = sqrt(2)/8, angle atan2(1, 1).
    {"diagonal", 256, 256, 160, 160, true, 8, 8, 8 / std::sqrt(2.0), 45},
    // fx = 64/512 = 1/8, fy = -32/128 = -1/4: |f| = sqrt(1/64 + 1/16).
    {"oblong", 512, 128, 320, 32, true, 8, 4, 1 / std::sqrt(1.0 / 64 + 1.0 / 16),
        std::atan2(-0.25, 0.125) * 180 / 3.14159265358979},
    {"filter corner", 256, 256, 64, 96, false, 4, 8, -1, 0},
    {"filter corner at the centre", 64, 64, 32, 32, false, 0, 0, -1, 0},
};

// Each row takes one of three ways: filter mode expects bare captions, the zero frequency expects
// "undet", and the others expect numbers and a pattern. Periods carry no sign, so the direction
// shows in the angle alone: x = 64 of 256 gives (64 - 128) / 256 = -1/4, which reads as period 4
// at 180 degrees.
TEST_F(FftWindowInProgram, ReadoutOfSpectrumPositions)
{
    const std::string x = text(21), y = text(22), magnitude = text(23), angle = text(24);
    ASSERT_FALSE(x.empty() || y.empty() || magnitude.empty() || angle.empty());
    // The table writes an infinite period as 0, and this turns it into the readout's "inf."; other
    // values are formatted by shown(), so the comparison is made on the text.
    const auto period = [](double p) { return p == 0 ? std::string("inf.") : shown(p); };
    for (const ReadoutCase& c : kReadoutCases) {
        SCOPED_TRACE(c.what);
        const fft::Readout r = e->frequencyReadout(c.width, c.height, c.x, c.y, c.point);
        EXPECT_EQ(r.x, x + " " + period(c.px));
        EXPECT_EQ(r.y, y + " " + period(c.py));
        // The continue keeps the -1 marker from reaching period(), which would format it as a
        // number.
        if (c.magnitude < 0) {
            EXPECT_EQ(r.magnitude, magnitude) << "filter mode shows the caption only";
            EXPECT_EQ(r.angle, angle);
            EXPECT_FALSE(r.drawPattern);
            continue;
        }
        EXPECT_EQ(r.magnitude, magnitude + " " + period(c.magnitude));
        if (std::isnan(c.degrees)) {
            EXPECT_EQ(r.angle, angle + " undet");
            EXPECT_FALSE(r.drawPattern) << "no pattern at the zero frequency";
            continue;
        }
        EXPECT_EQ(r.angle, angle + " " + shown(c.degrees));
        EXPECT_TRUE(r.drawPattern);
        // The texts are rounded by their formatting, so the numeric fields are checked as well.
        // The angle gets the wider tolerance of 1e-4 degrees because its conversion uses a degree
        // constant of limited precision.
        EXPECT_NEAR(r.period, c.magnitude, 1e-9);
        EXPECT_NEAR(r.degrees, c.degrees, 1e-4);
    }
}

// ---- Stripe pattern -------------------------------------------------------------------------

TEST_F(FftWindowInProgram, PatternIsNeverDrawnWithoutAPositiveSpacing)
{
    const RECT client {0, 0, 100, 50};
    // NaN belongs with zero and the negative value because every ordered comparison with it is
    // false: a guard written as "spacing <= 0" would let it through, while "!(spacing > 0)" stops
    // it.
    for (double spacing : {0.0, -3.0, std::nan("")})
        EXPECT_TRUE(e->patternLines(30.0, spacing, client).empty()) << spacing;
}

// Three directions in a window of 100 x 50: stripes across x, stripes across y, and a slanted set.
// Positions are compared within one pixel because the line ends are whole pixels.
TEST_F(FftWindowInProgram, PatternLinesRunAcrossTheSourceWindow)
{
    const RECT client {0, 0, 100, 50};
    // A frequency along x: vertical stripes one period apart over the
    // width, the last on the right edge.
    auto lines = e->patternLines(0.0, 10.0, client);
    // A width of 100 at spacing 10 has ten gaps and so eleven lines, at 0, 10, up to 100.
    ASSERT_EQ(lines.size(), 11u);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_NEAR(lines[i].from.x, 10.0 * static_cast<double>(i), 1.0);
        EXPECT_NEAR(lines[i].to.x, lines[i].from.x, 1.0);
        // Vertical stripes are given from the bottom edge to the top, so from.y is the height and
        // to.y is 0. Swapping the ends would draw the same stripe but fail here.
        EXPECT_EQ(lines[i].from.y, 50);
        EXPECT_EQ(lines[i].to.y, 0);
    }
    // Along y: horizontal stripes from the top to one past the bottom.
    lines = e->patternLines(90.0, 10.0, client);
    // The height of 50 gives six lines, at 0, 10, up to 50; the line at 50 is the one past the
    // last visible row.
    ASSERT_EQ(lines.size(), 6u);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_NEAR(lines[i].from.y, 10.0 * static_cast<double>(i), 1.0);
        EXPECT_EQ(lines[i].from.x, 0);
        EXPECT_EQ(lines[i].to.x, 100);
    }
    // At 45 degrees (just past it in the conversion's degree constant) the
    // stripes run from the left to the right edge, falling by the width, and
    // start a width above the window so that its corners are covered:
    // p = q = tan(t) x 50 = -50, up to 50 - trunc(q) + 1 = 100 (exclusive).
    lines = e->patternLines(45.0, 10.0, client);
    // Steps of 10 from -50 while below 100 are -50, -40, up to 90, which makes 15. The first line
    // has its middle at -50, so it starts at 0 on the left edge and ends at -100 on the right.
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_NEAR(lines.front().from.y, 0, 1.0);
    EXPECT_NEAR(lines.front().to.y, -100, 1.0);
    for (const fft::PatternLine& line : lines) {
        EXPECT_EQ(line.from.x, 0);
        EXPECT_EQ(line.to.x, 100);
        EXPECT_NEAR(line.to.y - line.from.y, -100, 1.0);
    }
}

// ---- Area dialog ------------------------------------------------------------------------------

struct AoiRectCase {
    // The spectrum's size in pixels. The centre below is an offset from the middle of the
    // spectrum, not a pixel position, so 0, 0 means the zero frequency.
    int width, height;
    double centreX, centreY, radiusX, radiusY;
    RECT expected;
};

// Each side is middle + centre - radius or middle + centre + radius. In the second case 257 halves
// to 128, and 128 - 10.5 - 4 = 113.5 becomes 113, while 128 - 10.5 + 4 = 121.5 becomes 121. The
// third case shows that the rectangle is not clipped to the image: 32 - 40 stays -8.
TEST_F(FftWindowInProgram, AreaDialogRectangle)
{
    const AoiRectCase cases[] = {
        {512, 512, 0, 0, 10, 20, {246, 236, 266, 276}},
        // Odd sides halve down; fractions truncate towards zero.
        {257, 129, -10.5, 3, 4, 4, {113, 63, 121, 71}},
        {64, 64, 0, 0, 40, 1, {-8, 31, 72, 33}},
    };
    for (const AoiRectCase& c : cases) {
        const RECT r = e->aoiDialogRect(c.width, c.height, c.centreX, c.centreY, c.radiusX, c.radiusY);
        EXPECT_EQ(r.left, c.expected.left) << c.width;
        EXPECT_EQ(r.top, c.expected.top) << c.width;
        EXPECT_EQ(r.right, c.expected.right) << c.width;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.width;
    }
}

// Enters a number as a user would: it sets the value, then reports the end of the edit to the
// dialog. The tests rely on the second step for limits and period labels to be brought up to date.
// The value travels by address, which works because SendMessage returns only after the message is
// handled.
void setField(HWND dialog, int id, double value)
{
    SendDlgItemMessage(dialog, id, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&value));
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, KSN_EDITEND), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// The control writes its number through the pointer. The variable starts at 0, so a message nobody
// answers reads as 0.
double field(HWND dialog, int id)
{
    double value = 0;
    SendDlgItemMessage(dialog, id, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&value));
    return value;
}

// Runs the area button twice over the same spectrum, once for a box and once for an ellipse, and
// checks both results of OK: the macro statements recorded and the area set on the image window.
TEST_F(FftWindowInProgram, AreaDialogOkRecordsTheRectangleAndMakesTheArea)
{
    const HWND view = openSpectrum(512, 512);
    ASSERT_NE(view, nullptr);
    // A spike filter is chosen because the centre is entered by hand below; the low and high pass
    // filters keep their centre fields at 0 and disabled.
    e->tool().options.filterKind = fft::kSpikeCut;
    const HWND window = openToolWindow();
    ASSERT_NE(window, nullptr);
    for (const bool box : {true, false}) {
        SCOPED_TRACE(box ? "box" : "ellipse");
        // Emptied on every pass, since the assignments are expected at position 0 of the recorded
        // text and leftovers of the box pass would push the ellipse's ones back.
        ResetStatementBuffer();
        bool shownDialog = false;
        // The responder runs while the button's message is still being handled, in place of a user
        // at the dialog. It has to end the dialog itself, here with IDOK. The flag proves
        // afterwards that a dialog came up at all.
        vtsys::harness::setDialogResponder([&](HWND dialog) {
            shownDialog = true;
            setField(dialog, 1023, 0);
            setField(dialog, 1024, 0);
            // Radii 10 and 20 around the middle 256, 256 of the 512 x 512 spectrum give left 246,
            // top 236, right 266 and bottom 276, the numbers expected below.
            setField(dialog, 1025, 10);
            setField(dialog, 1026, 20);
            click(dialog, box ? 1020 : 1019);
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        SendMessage(window, WM_COMMAND, MAKEWPARAM(1014, BN_CLICKED), 0);
        // Removed before the pass ends because the lambda holds references to this pass's local
        // variables.
        vtsys::harness::setDialogResponder(nullptr);
        ASSERT_TRUE(shownDialog);
        const std::string command = box ? "VtAoiCreateBox(vtRect)" : "VtAoiCreateEllipse(vtRect)";
        const std::string recorded = RecordedText();
        const std::string assignments = plain("vtRect.left = 246") + plain("vtRect.top = 236")
            + plain("vtRect.right = 266") + plain("vtRect.bottom = 276");
        // The four assignments must open the recording, in this order and with nothing between
        // them. The create call is then searched for behind them, since a replayed macro has to
        // fill vtRect before using it.
        EXPECT_EQ(recorded.find(assignments), 0u) << recorded;
        EXPECT_NE(recorded.find(statement(command), assignments.size()), std::string::npos) << recorded;
        const ImageWindowRecord* r = GetImageWindowRecord(view);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->aoiType, box ? 1 : 2);
        // The window record keeps the two shapes in separate fields, so the type decides which
        // rectangle to read.
        const RECT made = box ? r->aoiRect : r->ellipseRect;
        EXPECT_EQ(made.left, 246);
        EXPECT_EQ(made.top, 236);
        EXPECT_EQ(made.right, 266);
        EXPECT_EQ(made.bottom, 276);
    }
}

// Looks at the area dialog for three filters without accepting it: which fields can be edited,
// what the period labels show while numbers change, and that Cancel leaves no recorded statement.
TEST_F(FftWindowInProgram, AreaDialogLabelsAndCentreFields)
{
    ASSERT_NE(openSpectrum(64, 64), nullptr);
    const HWND window = openToolWindow();
    ASSERT_NE(window, nullptr);
    struct Kind {
        int filter;
        bool centreEditable;
    };
    for (const Kind k : {Kind {fft::kSpikeBoost, true}, Kind {fft::kLowPass, false}, Kind {fft::kHighPass, false}}) {
        SCOPED_TRACE(k.filter);
        e->tool().options.filterKind = k.filter;
        // Stored centres other than 0 make the check for the pass filters meaningful: the zeros in
        // their fields must then come from the dialog and not from the options.
        e->tool().options.aoiCentreX = 3;
        e->tool().options.aoiCentreY = 10;
        bool checkedDialog = false;
        vtsys::harness::setDialogResponder([&](HWND dialog) {
            checkedDialog = true;
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, 1023)) != 0, k.centreEditable);
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, 1024)) != 0, k.centreEditable);
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1025)));
            // The pass filters are done once their centre is seen to be 0. The dialog is cancelled
            // before returning, as otherwise it would stay open and the button's message would not
            // come back.
            if (!k.centreEditable) {
                EXPECT_EQ(field(dialog, 1023), 0.0);
                EXPECT_EQ(field(dialog, 1024), 0.0);
                SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            setField(dialog, 1023, 0);
            setField(dialog, 1025, 8);
            setField(dialog, 1024, 10);
            setField(dialog, 1026, 5);
            // A 64-pixel side: offset v has the period 64 / |v|.
            EXPECT_EQ(itemText(dialog, 1027), "inf.");
            // The centre labels follow the offsets entered: x is 0 and so infinite, y is 10 and so
            // 64 / 10 = 6.4.
            EXPECT_EQ(itemText(dialog, 1028), shown(6.4));
            EXPECT_EQ(itemText(dialog, 1029), shown(8.0)) << "centre 0: the period of the radius";
            // With a centre other than 0 the label shows the span of the area. Centre 10 and
            // radius 5 reach from offset 5 to offset 15, so it reads 12.8, three dots and about
            // 4.27.
            EXPECT_EQ(itemText(dialog, 1030), shown(64.0 / 5) + "..." + shown(64.0 / 15));
            // Radii are at least 1.
            setField(dialog, 1025, 0);
            EXPECT_EQ(field(dialog, 1025), 1.0);
            SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        ResetStatementBuffer();
        SendMessage(window, WM_COMMAND, MAKEWPARAM(1014, BN_CLICKED), 0);
        vtsys::harness::setDialogResponder(nullptr);
        EXPECT_TRUE(checkedDialog);
        EXPECT_EQ(RecordedText(), "") << "Cancel records nothing";
    }
}

// ---- Inverse options --------------------------------------------------------------------------

TEST_F(FftWindowInProgram, InverseOptionsListTheWindowsThatCanTakeTheResult)
{
    // Four windows that could be offered as destinations, of which the grey one alone qualifies.
    // It is 32 x 32 while the spectrum inverted is 64 x 64, so a different size does not exclude a
    // window.
    const HWND grey = OpenImageWindow(nullptr, greyImage(32, 32), nullptr, 0);
    const HWND colour = OpenImageWindow(nullptr, greyImage(32, 32, 1, IMC_RGB), nullptr, 0);
    const HWND frames = OpenImageWindow(nullptr, greyImage(32, 32, 3), nullptr, 0);
    ASSERT_NE(openSpectrum(32, 32), nullptr) << "another spectrum";
    fft::SpectrumRecord* record = nullptr;
    // Opened last so that it is the active image the options button acts on. Passing grey makes it
    // the record's source and output window, which is why the list comes up with it selected.
    ASSERT_NE(openSpectrum(64, 64, &record, grey), nullptr);
    ASSERT_TRUE(grey && colour && frames);
    const HWND window = openToolWindow();
    ASSERT_NE(window, nullptr);
    // Set before the dialog opens, because a floating-point result would select the new image
    // instead of the grey window.
    e->tool().options.floatOutput = 0;
    bool checkedDialog = false;
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        checkedDialog = true;
        const HWND list = GetDlgItem(dialog, 202);
        ASSERT_EQ(SendMessage(list, CB_GETCOUNT, 0, 0), 2) << "the new image and the grey window only";
        char entry[256] = {};
        SendMessage(list, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(entry));
        EXPECT_EQ(std::string(entry), text(kStrNewImage));
        // The item data holds the destination's window handle, and 0 stands for the new image. The
        // same convention shows in record->outputWindow, which turns null when entry 0 is chosen.
        EXPECT_EQ(SendMessage(list, CB_GETITEMDATA, 0, 0), 0);
        EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(list, CB_GETITEMDATA, 1, 0)), grey);
        EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), 1) << "the spectrum's destination is selected";
        // The new image chosen: no destination window.
        SendMessage(list, CB_SETCURSEL, 0, 0);
        // CB_SETCURSEL does not notify the parent of the change, so the notification is sent by
        // hand; without it the record would keep its old destination.
        notify(dialog, 202, CBN_SELCHANGE);
        EXPECT_EQ(record->outputWindow, nullptr);
        SendMessage(list, CB_SETCURSEL, 1, 0);
        notify(dialog, 202, CBN_SELCHANGE);
        EXPECT_EQ(record->outputWindow, grey);
        EXPECT_EQ(e->tool().options.floatOutput, 0);
        // A floating-point result goes to a new image.
        click(dialog, 1011);
        EXPECT_EQ(e->tool().options.floatOutput, 1);
        // Turning on floating-point output also moves the selection back to entry 0, the new
        // image.
        EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), 0);
        // The transition field follows the cross-section.
        click(dialog, 402);
        // The choice behind 402 has no transition to set and disables field 309. The one behind
        // 403 enables it and stores kHanning in the options at once, before OK.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 309)));
        click(dialog, 403);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 309)));
        EXPECT_EQ(e->tool().options.window, fft::kHanning);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    // The same button 301 serves both option dialogs: over a spectrum it opens the inverse
    // options, over a plain image the forward ones.
    SendMessage(window, WM_COMMAND, MAKEWPARAM(301, BN_CLICKED), 0);
    vtsys::harness::setDialogResponder(nullptr);
    EXPECT_TRUE(checkedDialog);
}

TEST_F(FftWindowInProgram, OptionsButtonOpensTheForwardOptionsOverAPlainImage)
{
    ASSERT_NE(OpenImageWindow(nullptr, greyImage(32, 32), nullptr, 0), nullptr);
    const HWND window = openToolWindow();
    ASSERT_NE(window, nullptr);
    // A reference to the tool's live options, so the responder sees through it what the dialog
    // changes while it is still open.
    fft::SpectrumRecord& o = e->tool().options;
    // The starting state is fixed before the button is pressed, since the dialog fills its
    // controls from these options.
    o.displayKind = fft::kMagnitude;
    o.floatData = 0;
    o.logScale = 1;
    bool checkedDialog = false;
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        checkedDialog = true;
        EXPECT_EQ(IsDlgButtonChecked(dialog, 102), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, 1012), BST_CHECKED);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 112)));
        // Phase in floating point: applied at once; no log scale, no half set.
        click(dialog, 1009);
        EXPECT_EQ(o.displayKind, fft::kPhase);
        EXPECT_EQ(o.floatData, 1);
        EXPECT_EQ(IsDlgButtonChecked(dialog, 1012), BST_UNCHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, 102), BST_UNCHECKED);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 111)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 112)));
        click(dialog, 1010);
        EXPECT_EQ(o.displayKind, fft::kBoth);
        click(dialog, 102);
        EXPECT_EQ(o.displayKind, fft::kMagnitude);
        EXPECT_EQ(o.floatData, 0);
        // The log scale box was cleared for the phase display, yet logScale kept its value, so the
        // box is checked again when the magnitude returns.
        EXPECT_EQ(IsDlgButtonChecked(dialog, 1012), BST_CHECKED) << "the log scale was kept";
        // The gain stays within 1 to 200.
        setField(dialog, 204, 500);
        EXPECT_DOUBLE_EQ(o.gain, 200.0);
        // Cancel only ends the dialog here; the choices above were checked in the options before
        // it was sent.
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    SendMessage(window, WM_COMMAND, MAKEWPARAM(301, BN_CLICKED), 0);
    vtsys::harness::setDialogResponder(nullptr);
    EXPECT_TRUE(checkedDialog);
    EXPECT_TRUE(IsWindowEnabled(frame)) << "the main window is enabled again";
}

// ---- Frame kind and controls -------------------------------------------------------------------

TEST_F(FftWindowInProgram, LowPassCentresTheAreaAndSpikeCutLeavesIt)
{
    const HWND view = openSpectrum(64, 64);
    ASSERT_NE(view, nullptr);
    const HWND window = openToolWindow();
    ASSERT_NE(window, nullptr);
    const std::string x = text(21), y = text(22), magnitude = text(23), angle = text(24);

    // Each filter starts from the same off-centre area. It is applied again before the spike cut
    // because the low pass has moved it by then.
    ASSERT_EQ(ApplyRectAoi(view, RECT {2, 4, 12, 14}), 0);
    notify(window, 304, BN_CLICKED);
    const ImageWindowRecord* r = GetImageWindowRecord(view);
    ASSERT_NE(r, nullptr);
    // Centre (2 + 12 + 1) / 2 = 7, (4 + 14 + 1) / 2 = 9 moved onto 32, 32.
    EXPECT_EQ(r->aoiRect.left, 27);
    // The area moves by 32 - 7 = 25 in x and 32 - 9 = 23 in y and keeps its size: 2 to 12 becomes
    // 27 to 37, and 4 to 14 also becomes 27 to 37.
    EXPECT_EQ(r->aoiRect.top, 27);
    EXPECT_EQ(r->aoiRect.right, 37);
    EXPECT_EQ(r->aoiRect.bottom, 37);
    // Kind 9 is the frame of the centred filters, 2 the program's plain frame and 10 the one for
    // an image that is not a spectrum.
    EXPECT_EQ(VtFrmGetKind(view), 9);
    // The filter period of the corner (27, 27): 64 / 5 along both axes.
    EXPECT_EQ(itemText(window, 407), x + " " + shown(12.8));
    EXPECT_EQ(itemText(window, 408), y + " " + shown(12.8));
    // A pass filter shows the periods of its corner, which has no single direction to report, so
    // the magnitude label stays a bare caption.
    EXPECT_EQ(itemText(window, 409), magnitude);

    ASSERT_EQ(ApplyRectAoi(view, RECT {2, 4, 12, 14}), 0);
    notify(window, 306, BN_CLICKED);
    EXPECT_EQ(r->aoiRect.left, 2);
    EXPECT_EQ(r->aoiRect.top, 4);
    EXPECT_EQ(r->aoiRect.right, 12);
    EXPECT_EQ(r->aoiRect.bottom, 14);
    EXPECT_EQ(VtFrmGetKind(view), 2);
    EXPECT_EQ(e->tool().options.boost, 0);
    // The frequency at the centre (7, 9): (-25/64, -23/64).
    const double fx = -25.0 / 64, fy = -23.0 / 64;
    // The label leaves out the sign of the frequency: offset -25 reads as 64 / 25 = 2.56. The
    // signs return in the angle, about -137 degrees for this centre.
    EXPECT_EQ(itemText(window, 407), x + " " + shown(64.0 / 25));
    EXPECT_EQ(itemText(window, 408), y + " " + shown(64.0 / 23));
    EXPECT_EQ(itemText(window, 409), magnitude + " " + shown(1 / std::sqrt(fx * fx + fy * fy)));
    EXPECT_EQ(itemText(window, 410), angle + " " + shown(std::atan2(fy, fx) * 180 / 3.14159265358979));

    notify(window, 307, BN_CLICKED);
    // Boosting sets the flag and the filter kind together; the spike cut before it had left the
    // flag at 0.
    EXPECT_EQ(e->tool().options.boost, 1);
    EXPECT_EQ(e->tool().options.filterKind, fft::kSpikeBoost);
}

TEST_F(FftWindowInProgram, FrameKindFollowsTheImageAndTheWindow)
{
    const HWND plainView = OpenImageWindow(nullptr, greyImage(32, 32), nullptr, 0);
    ASSERT_NE(plainView, nullptr);
    const HWND window = openToolWindow();
    ASSERT_NE(window, nullptr);
    // updateFrame() takes no window and works on the active image, so the order of opening decides
    // which view gets its frame changed.
    e->updateFrame();
    EXPECT_EQ(VtFrmGetKind(plainView), 10) << "not a spectrum";

    const HWND view = openSpectrum(32, 32);
    ASSERT_NE(view, nullptr);
    e->tool().options.filterKind = fft::kHighPass;
    e->updateFrame();
    EXPECT_EQ(VtFrmGetKind(view), 9);
    // Another window that is not the one activated goes back to the plain frame.
    e->windowMessage(plainView, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(plainView), reinterpret_cast<LPARAM>(view));
    EXPECT_EQ(VtFrmGetKind(plainView), 2);
    // Closing the tool window puts back the plain frame on the active window.
    DestroyWindow(window);
    // The view had kind 9 until now. The tool window has to put the frame back while it is being
    // destroyed, as nothing else is called in between.
    EXPECT_EQ(VtFrmGetKind(view), 2);
}

TEST_F(FftWindowInProgram, CursorReadoutFollowsTheMouseOverASpectrum)
{
    const HWND view = openSpectrum(64, 64);
    ASSERT_NE(view, nullptr);
    // Zero selects the cursor readout. With the filter readout the labels follow the area and
    // ignore the mouse, as the end of this test shows.
    e->tool().options.filterReadout = 0;
    const HWND window = openToolWindow();
    ASSERT_NE(window, nullptr);
    // The image pixel (48, 32): 16 right of the centre, fx = 1/4, fy = 0.
    POINT image[1] = {{48, 32}}, client[1] = {};
    PointListRequest request {view, image, client, 1};
    // The program converts the image pixel to window coordinates, so the test does not depend on
    // how the view is scaled or scrolled. The answer is written into client during the call.
    SendMessage(frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&request));
    POINT screen = client[0];
    ClientToScreen(view, &screen);
    SetCursorPos(screen.x, screen.y);
    // The real cursor is put there too, and the test stops here if another window covers the spot,
    // since the readout checks below assume the cursor is over the spectrum.
    ASSERT_EQ(WindowFromPoint(screen), view) << "the cursor is over the spectrum";
    e->windowMessage(view, WM_MOUSEMOVE, 0, MAKELPARAM(client[0].x, client[0].y));
    EXPECT_EQ(itemText(window, 407), text(21) + " " + shown(4.0));
    EXPECT_EQ(itemText(window, 408), text(22) + " inf.");
    EXPECT_EQ(itemText(window, 409), text(23) + " " + shown(4.0));
    EXPECT_EQ(itemText(window, 410), text(24) + " " + shown(0.0));
    const fft::SpectrumRecord* record = e->recordOf(GetImageWindowRecord(view)->image);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->cursorInside, 1);

    // In filter readout the labels stay.
    e->tool().options.filterReadout = 1;
    // Blanking the label first makes any rewrite visible; a label left alone stays empty.
    SetDlgItemText(window, 407, "");
    e->windowMessage(view, WM_MOUSEMOVE, 0, MAKELPARAM(client[0].x, client[0].y));
    EXPECT_EQ(itemText(window, 407), "");
}

TEST_F(FftWindowInProgram, SaveAndLoadButtonsGoThroughTheFileDialog)
{
    const HWND view = openSpectrum(32, 32);
    ASSERT_NE(view, nullptr);
    const HWND window = openToolWindow();
    ASSERT_NE(window, nullptr);
    // A writable array and not a pointer to a literal, because mkdtemp replaces the X characters
    // in place with the name it made.
    char folder[] = "/tmp/vtfft-window-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/spectrum.fft";
    std::vector<vtsys::harness::ShownFileDialog> shownDialogs;
    // Stands in for the file dialog: it notes what was asked for and returns the chosen path. An
    // empty list, used further down, means the user cancelled.
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog& d) {
        shownDialogs.push_back(d);
        return std::vector<std::string> {path};
    });
    ResetStatementBuffer();
    notify(window, 114, BN_CLICKED);
    ASSERT_EQ(shownDialogs.size(), 1u);
    EXPECT_TRUE(shownDialogs[0].save);
    EXPECT_EQ(shownDialogs[0].title, text(3));
    EXPECT_TRUE(IsWindowEnabled(window)) << "enabled again after the dialog";
    EXPECT_EQ(RecordedText(), statement("VtFftSave(\"" + path + "\")"));
    FILE* written = std::fopen(path.c_str(), "rb");
    EXPECT_NE(written, nullptr) << "the file was written";
    if (written)
        std::fclose(written);

    // Cancelled: nothing saved or recorded.
    vtsys::harness::setFileDialogResponder(
        [&](const vtsys::harness::ShownFileDialog&) { return std::vector<std::string> {}; });
    ResetStatementBuffer();
    notify(window, 114, BN_CLICKED);
    EXPECT_EQ(RecordedText(), "");

    // Loading shows the saved spectrum in a new window.
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog& d) {
        shownDialogs.push_back(d);
        return std::vector<std::string> {path};
    });
    notify(window, 201, BN_CLICKED);
    vtsys::harness::setFileDialogResponder(nullptr);
    // The cancelled save used a responder that notes nothing, so the load is the second entry, at
    // index 1.
    ASSERT_EQ(shownDialogs.size(), 2u);
    EXPECT_FALSE(shownDialogs[1].save);
    EXPECT_EQ(shownDialogs[1].title, text(2));
    const CORIMG loaded = static_cast<CORIMG>(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0));
    EXPECT_NE(loaded, GetImageWindowRecord(view)->image) << "a new window";
    EXPECT_NE(e->recordOf(loaded), nullptr) << "a spectrum";
    // The file goes first because rmdir removes only an empty folder.
    std::remove(path.c_str());
    rmdir(folder);
}

TEST_F(FftWindowInProgram, ControlsFollowTheActiveImage)
{
    const HWND plainView = OpenImageWindow(nullptr, greyImage(32, 32), nullptr, 0);
    ASSERT_NE(plainView, nullptr);
    const HWND window = openToolWindow();
    ASSERT_NE(window, nullptr);
    const auto enabled = [&](int id) { return IsWindowEnabled(GetDlgItem(window, id)) != 0; };
    EXPECT_TRUE(enabled(107)) << "a grey image can be transformed";
    // These controls need a spectrum, so they are disabled over the plain image and enabled
    // together once a spectrum is active.
    for (int id : {108, 109, 114, 1014, 304, 307})
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_EQ(itemText(window, 406), text(kStrFilterPeriod));
    EXPECT_FALSE(enabled(1000)) << "the pattern needs the cursor readout";

    ASSERT_NE(openSpectrum(32, 32), nullptr);
    // Asks for the refresh directly after the active image has changed, so the checks that follow
    // see the state for the new image.
    e->updateControls();
    EXPECT_FALSE(enabled(107));
    for (int id : {108, 109, 114, 1014, 304, 307})
        EXPECT_TRUE(enabled(id)) << id;

    click(window, 412);
    EXPECT_EQ(e->tool().options.filterReadout, 0);
    EXPECT_EQ(itemText(window, 406), text(kStrCursorPeriod));
    EXPECT_TRUE(enabled(1000));
    // The pattern box can be set only now: button 412 has switched to the cursor readout. Going
    // back with 411 disables the box again.
    click(window, 1000);
    EXPECT_EQ(e->tool().options.patternOn, 1);
    click(window, 411);
    EXPECT_EQ(e->tool().options.filterReadout, 1);
    EXPECT_FALSE(enabled(1000));

    ASSERT_NE(OpenImageWindow(nullptr, greyImage(32, 32, 1, IMC_RGB), nullptr, 0), nullptr);
    e->updateControls();
    EXPECT_FALSE(enabled(107)) << "colour images are not transformed";
}

TEST_F(FftWindowInProgram, ShowHideAndClose)
{
    ASSERT_NE(openSpectrum(32, 32), nullptr);
    // Set before the window is created, which takes its initial width from this option.
    e->tool().options.expanded = 0;
    const HWND window = openToolWindow();
    ASSERT_NE(window, nullptr);
    RECT collapsed {}, group {};
    GetWindowRect(window, &collapsed);
    // Control 406 sits at the left of the readout part. Its left edge therefore bounds the
    // collapsed window, and its right edge plus 10 pixels gives the expanded one.
    GetWindowRect(GetDlgItem(window, 406), &group);
    EXPECT_LE(collapsed.right, group.left) << "the readout is hidden";
    EXPECT_EQ(itemText(window, 405), text(kStrShow));

    notify(window, 405, BN_CLICKED);
    RECT expanded {};
    GetWindowRect(window, &expanded);
    EXPECT_EQ(expanded.right, group.right + 10);
    EXPECT_EQ(expanded.bottom - expanded.top, collapsed.bottom - collapsed.top) << "the height stays";
    EXPECT_EQ(expanded.left, collapsed.left) << "the position stays";
    EXPECT_EQ(itemText(window, 405), text(kStrHide));
    EXPECT_EQ(e->tool().options.expanded, 1);

    notify(window, 405, BN_CLICKED);
    RECT again {};
    GetWindowRect(window, &again);
    EXPECT_EQ(again.right, collapsed.right);

    ResetStatementBuffer();
    // Closing through the window's own button is recorded as a macro statement, and the tool must
    // also forget the handle so that dialog is null afterwards.
    notify(window, IDOK, BN_CLICKED);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(e->tool().dialog, nullptr);
    EXPECT_EQ(RecordedText(), statement("VtFftShow(0)"));
}

TEST_F(FftWindowInProgram, PositionIsKeptAcrossOpenings)
{
    HWND window = openToolWindow();
    ASSERT_NE(window, nullptr);
    RECT r {};
    GetWindowRect(window, &r);
    // Different shifts in x and y, so that exchanged coordinates would be noticed.
    MoveWindow(window, r.left + 37, r.top + 23, r.right - r.left, r.bottom - r.top, TRUE);
    RECT moved {};
    // The position is read back and not calculated, so the comparison holds even if the system
    // placed the window differently from what was asked.
    GetWindowRect(window, &moved);
    // Destroyed directly, without the close button, so the position has to be saved on the way out
    // of any kind of closing.
    DestroyWindow(window);
    window = openToolWindow();
    ASSERT_NE(window, nullptr);
    RECT again {};
    GetWindowRect(window, &again);
    EXPECT_EQ(again.left, moved.left);
    EXPECT_EQ(again.top, moved.top);
}

} // namespace
} // namespace ffttest
