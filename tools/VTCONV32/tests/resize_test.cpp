// Resizing in the program: the sizes the Resize dialog shows in each unit,
// the percentages that follow them, the limits OK enforces, the statement
// recorded, the spatial calibration carried to the new size, the frame
// range resized frame by frame, failures that leave nothing behind, and the
// pixels against numpy and scipy.
#include "resize_fixture.h"

#include <cmath>
#include <sstream>

namespace resizetest {
namespace resizecases {

// ---- Sizes, units and percentages --------------------------------------------------------

struct UnitCase {
    // The unit decides how a size counts. Centimetres and inches are shown to three decimals and
    // depend on the resolution, while pixels are whole numbers and the dpi has no effect on them.
    int unit;
    int width;
    int dpi;
    double percent;
    const char* shown;
};

// Two calls are chained: sizeFromPercent turns a percentage of the record's pixels into a size in
// the unit, and showSize formats it. 100 pixels at 72 dpi are 100 / 72 = 1.3889 inches, shown as
// 1.389. One pixel at 300 dpi and 1 % is about 0.00008 cm, which would round to nothing, so the
// smallest step, 0.001, is shown.
TEST_F(ResizeTool, SizesShownInEachUnit)
{
    // 600 pixels at 300 dpi are 2 inches, 5.08 cm.
    const UnitCase cases[] = {
        {conv::kCentimetres, 600, 300, 100, "5.080"},
        {conv::kCentimetres, 600, 300, 50, "2.540"},
        {conv::kInches, 600, 300, 100, "2.000"},
        {conv::kInches, 600, 300, 50, "1.000"},
        {conv::kInches, 100, 72, 100, "1.389"},
        {conv::kPixels, 600, 300, 50, "300"},
        {conv::kPixels, 3, 300, 50, "2"}, // 1.5 rounds up
        {conv::kPixels, 1, 300, 10, "1"}, // 0 becomes 1
        {conv::kCentimetres, 1, 300, 1, "0.001"},
    };
    for (const UnitCase& c : cases) {
        conv::ResizeRecord r;
        r.unit = c.unit;
        r.width = c.width;
        r.height = c.width;
        r.dpi = c.dpi;
        SCOPED_TRACE(std::string(c.shown));
        // Width and height are equal in the record, so both values of the flag must give the same
        // text.
        EXPECT_EQ(e->showSize(c.unit, e->sizeFromPercent(r, false, c.percent)), c.shown);
        EXPECT_EQ(e->showSize(c.unit, e->sizeFromPercent(r, true, c.percent)), c.shown);
    }
}

// The way back from text to percentage: readSize parses the text and percentFromSize relates it to
// the image. At 300 dpi 2.54 cm are 300 pixels, 50 % of 600. The percentage keeps its fraction:
// 601 of 600 pixels must come out as 100.1666..., not 100.
TEST_F(ResizeTool, PercentOfATypedSize)
{
    struct Case {
        int unit;
        const char* typed;
        double percent;
    };
    const Case cases[] = {
        {conv::kCentimetres, "2.54", 50.0},
        {conv::kCentimetres, "10.16", 200.0},
        {conv::kInches, "1", 50.0},
        {conv::kInches, "0.5", 25.0},
        {conv::kPixels, "300", 50.0},
        {conv::kPixels, "601", 100.0 * 601 / 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        conv::ResizeRecord r;
        r.unit = c.unit;
        r.width = r.height = 600;
        r.dpi = 300;
        long value = 0;
        // This has to stop the case on failure, because value would still be 0 and the percentage
        // check below would say nothing.
        ASSERT_TRUE(e->readSize(c.unit, c.typed, value));
        EXPECT_NEAR(e->percentFromSize(r, false, value), c.percent, 1e-9);
    }
}

// A length is read as a whole number of thousandths, so "3" inches gives 3000, while pixels are
// read as they stand. Digits past the third decimal are cut off rather than rounded: "5.0809"
// gives 5080, where rounding would give 5081. A sign, a second point, a lone point and an empty
// text are all refused.
TEST_F(ResizeTool, TypedSizesThatAreNoNumberAreRefused)
{
    struct Case {
        int unit;
        const char* text;
        bool number;
        long value;
    };
    const Case cases[] = {
        {conv::kCentimetres, "5.08", true, 5080},
        {conv::kCentimetres, "5.0809", true, 5080}, // thousandths kept
        {conv::kInches, ".5", true, 500},
        {conv::kInches, "3", true, 3000},
        {conv::kPixels, "640", true, 640},
        {conv::kPixels, "12.5", false, 0}, // pixels are whole
        {conv::kCentimetres, "1.2.3", false, 0},
        {conv::kCentimetres, "abc", false, 0},
        {conv::kPixels, "-5", false, 0},
        {conv::kPixels, "", false, 0},
        {conv::kInches, ".", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        long value = 0;
        EXPECT_EQ(e->readSize(c.unit, c.text, value), c.number);
        // The value counts only when the text was accepted; what a refusal leaves in it is left
        // open.
        if (c.number) {
            EXPECT_EQ(value, c.value);
        }
    }
}

// checkNewSize answers 0 for a size that may be used and otherwise the number of a warning: 1012
// for a width over 65535, 1013 for a height over it, 1014 when either side is below 1. Both ends
// of the range, 1 and 65535, are themselves allowed.
TEST_F(ResizeTool, SizeLimitsOfOk)
{
    struct Case {
        long width, height;
        UINT warning;
    };
    const Case cases[] = {
        {70000, 10, 1012},
        {65536, 10, 1012},
        {10, 65536, 1013},
        {65535, 65535, 0},
        {1, 1, 0},
        {0, 5, 1014},
        {5, 0, 1014},
        {-3, 5, 1014},
        {5, -3, 1014},
    };
    for (const Case& c : cases)
        EXPECT_EQ(e->checkNewSize(c.width, c.height), c.warning) << c.width << " x " << c.height;
}

TEST_F(ResizeTool, SystemUnitFromTheProfileAndElseTheLocale)
{
    // The profile is changed between calls on the same object, so systemUnit has to read the entry
    // each time and may not keep its first answer.
    setMeasure(1);
    EXPECT_EQ(e->systemUnit(), conv::kInches);
    setMeasure(0);
    EXPECT_EQ(e->systemUnit(), conv::kCentimetres);
    // Without the entry the locale's measurement system answers.
    WriteProfileString("intl", "iMeasure", nullptr);
    // The locale answers with a digit as text, "1" for the U.S. system and "0" for metric. The
    // expected unit is worked out from the machine's own locale, so the test holds whatever that
    // locale is.
    char text[8] = "";
    GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, text, sizeof text);
    EXPECT_EQ(e->systemUnit(), std::atoi(text) == 1 ? conv::kInches : conv::kCentimetres);
}

// ---- The dialog ---------------------------------------------------------------------------

TEST_F(ResizeTool, DialogShowsCentimetresOfTheResolutionAndPixels)
{
    // At 300 dpi the image is 2 x 1 inches, hence 5.080 x 2.540 cm further down.
    openImage(600, 300, IMC_GRAY, 300);
    setSetting("RulerScale", 0);
    std::string width, height, percent, unit, widthPixels, heightPixels;
    bool percentFocused = false;
    // The lambda is handed over before the command is sent, because it runs while menuCommand has
    // the dialog open. It has to close the dialog itself, and what it reads goes into locals that
    // are checked once the command has returned.
    answer([&](HWND d) {
        // Pending messages are handled first, so that the focus is read after the dialog has
        // settled.
        vtsys::harness::pumpPending();
        percentFocused = GetFocus() == GetDlgItem(d, kResizeWidthPercent);
        width = itemText(d, kResizeWidthSize);
        height = itemText(d, kResizeHeightSize);
        percent = itemText(d, kResizeWidthPercent);
        char text[32] = "";
        SendDlgItemMessage(d, kResizeUnit, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
        unit = text;
        // Entry 1 of the unit list is pixels. The percentages stay at 100 while both sizes are
        // shown afresh in the new unit.
        chooseUnit(d, 1);
        widthPixels = itemText(d, kResizeWidthSize);
        heightPixels = itemText(d, kResizeHeightSize);
        pressButton(d, IDCANCEL);
    });
    // A cancelled dialog makes the command answer -1, the same answer a refused command gives; a
    // resize that worked answers with an image of 0 or more.
    EXPECT_EQ(menuCommand(109), -1);
    EXPECT_TRUE(percentFocused);
    EXPECT_EQ(width, "5.080");
    EXPECT_EQ(height, "2.540");
    EXPECT_EQ(percent, "100");
    EXPECT_EQ(unit, "cm");
    EXPECT_EQ(widthPixels, "600");
    EXPECT_EQ(heightPixels, "300");
    // Cancel records nothing and writes no setting.
    EXPECT_EQ(RecordedText(), "");
    EXPECT_EQ(setting("RulerScale"), 0);
}

TEST_F(ResizeTool, DialogInInchesWhenTheSystemMeasuresSo)
{
    setMeasure(1);
    openImage(600, 300, IMC_GRAY, 300);
    setSetting("RulerScale", 0);
    std::string width, unit;
    answer([&](HWND d) {
        width = itemText(d, kResizeWidthSize);
        char text[32] = "";
        // Entry 0 of the list is the unit the system measures in, so its text changes with the
        // profile entry although RulerScale is 0 here as in the centimetre test.
        SendDlgItemMessage(d, kResizeUnit, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
        unit = text;
        pressButton(d, IDCANCEL);
    });
    EXPECT_EQ(menuCommand(110), -1);
    EXPECT_EQ(width, "2.000");
    EXPECT_EQ(unit, "ｲﾝﾁ");
}

TEST_F(ResizeTool, WidthPercentCarriesTheHeightUnlessDistorted)
{
    struct Case {
        bool distort;
        const char* heightPercent;
        const char* heightSize;
    };
    // 400 pixels at 300 dpi are 3.387 cm; at 200 % 6.773 cm.
    const Case cases[] = {{false, "200", "6.773"}, {true, "100", "3.387"}};
    // The Distort setting is stored before the dialog opens, which takes it over. Without
    // distortion a width percentage is copied to the height and the height's size follows; with it
    // the height stays at 100 %.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distort ? "distorted" : "kept");
        openImage(600, 400, IMC_GRAY, 300);
        setSetting("RulerScale", 0);
        setSetting("Distort", c.distort);
        std::string widthSize, heightPercent, heightSize;
        answer([&](HWND d) {
            typeInto(d, kResizeWidthPercent, "200");
            widthSize = itemText(d, kResizeWidthSize);
            heightPercent = itemText(d, kResizeHeightPercent);
            heightSize = itemText(d, kResizeHeightSize);
            pressButton(d, IDCANCEL);
        });
        EXPECT_EQ(menuCommand(109), -1);
        EXPECT_EQ(widthSize, "10.160");
        EXPECT_EQ(heightPercent, c.heightPercent);
        EXPECT_EQ(heightSize, c.heightSize);
    }
}

// One run through the dialog in which each step starts from what the step before it left, so the
// order of the calls matters. A click moves a centimetre size by 0.5, a percentage by 5 and a
// pixel size by 5.
TEST_F(ResizeTool, SpinsStepSizesAndPercentsAndClearingDistortEvensTheHeight)
{
    openImage(600, 400, IMC_GRAY, 300);
    setSetting("RulerScale", 0);
    setSetting("Distort", 1);
    std::string afterSpin, afterPercentSpin, heightAfterPercentSpin, heightAfterClear, widthAfterPixels;
    answer([&](HWND d) {
        // 5.080 cm + 0.5 cm; the percent follows (5.58 / 5.08).
        stepSpin(d, kResizeWidthSizeSpin, 1);
        afterSpin = itemText(d, kResizeWidthSize) + " " + itemText(d, kResizeWidthPercent);
        // 5.58 / 5.08 is 109.84 %, shown as 110, and one step down gives 105. The 625 pixels
        // expected at the end need exactly 105 %: stepping from the unrounded value would give
        // 104.84 %, 629 pixels, and then 624.
        stepSpin(d, kResizeWidthPercentSpin, -1);
        afterPercentSpin = itemText(d, kResizeWidthPercent);
        heightAfterPercentSpin = itemText(d, kResizeHeightPercent);
        // Clearing the box is enough to bring the height to the width's 105 %; nothing has to be
        // typed after it.
        clickBox(d, kResizeDistort);
        heightAfterClear = itemText(d, kResizeHeightPercent);
        chooseUnit(d, 1);
        stepSpin(d, kResizeWidthSizeSpin, -1);
        widthAfterPixels = itemText(d, kResizeWidthSize);
        pressButton(d, IDCANCEL);
    });
    EXPECT_EQ(menuCommand(109), -1);
    EXPECT_EQ(afterSpin, "5.580 110");
    EXPECT_EQ(afterPercentSpin, "105");
    EXPECT_EQ(heightAfterPercentSpin, "100"); // distorted: the height stays
    EXPECT_EQ(heightAfterClear, "105");
    // 105 % of 600 pixels is 630; one step down is 625.
    EXPECT_EQ(widthAfterPixels, "625");
}

TEST_F(ResizeTool, LettersTypedIntoASizeAreUndoneWithABeep)
{
    openImage(600, 400, IMC_GRAY, 300);
    std::string shown;
    // Beeps add up across tests, so the count is cleared before the one this test expects.
    vtsys::harness::clearBeeps();
    answer([&](HWND d) {
        typeInto(d, kResizeWidthSize, "30x");
        shown = itemText(d, kResizeWidthSize) + " " + itemText(d, kResizeWidthPercent);
        pressButton(d, IDCANCEL);
    });
    EXPECT_EQ(menuCommand(109), -1);
    // The letter is taken back and the digits before it stay. The 5 % shows that the dialog is in
    // pixels here: 30 of 600 pixels, while 30 cm would be about 591 %.
    EXPECT_EQ(shown, "30 5");
    EXPECT_GE(vtsys::harness::beepCount(), 1u);
}

TEST_F(ResizeTool, SizesOutsideTheLimitsWarnAndKeepTheDialogOpen)
{
    struct Case {
        const char* typed;
        std::string warning;
    };
    const Case cases[] = {
        {"70000", "処理結果の画像の幅が限界( 65535 ﾋﾟｸｾﾙ)を超えます"},
        {"0", "結果の画像が1x1ﾋﾟｸｾﾙ以上のｻｲｽﾞになるようにして下さい"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        openImage(600, 400, IMC_GRAY, 300);
        setSetting("RulerScale", 2);
        // With distortion on, the height keeps its 400 pixels whatever is typed for the width, so
        // the warning comes from the width alone.
        setSetting("Distort", 1);
        // The list of message boxes is cleared for each case, since exactly one box is expected
        // below and the previous case left its own there.
        vtsys::harness::clearShownMessageBoxes();
        bool openAfterOk = false;
        answer([&](HWND d) {
            typeInto(d, kResizeWidthSize, c.typed);
            pressButton(d, IDOK);
            // After a refused OK the window must still exist and be visible, with the user's entry
            // to correct. It is the Cancel that follows which ends the dialog, so the command
            // answers -1.
            openAfterOk = IsWindow(d) && IsWindowVisible(d);
            pressButton(d, IDCANCEL);
        });
        EXPECT_EQ(menuCommand(111), -1);
        EXPECT_TRUE(openAfterOk);
        const auto& shown = vtsys::harness::shownMessageBoxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.warning);
        EXPECT_EQ(RecordedText(), "");
    }
}

TEST_F(ResizeTool, HeightOverTheLimitWarnsWithTheHeightText)
{
    openImage(100, 1000, IMC_GRAY, 300);
    setSetting("RulerScale", 0);
    answer([&](HWND d) {
        // The percentage carries over to the height. 7000 % of 100 pixels is a width of 7000,
        // within the limit, while 7000 % of 1000 is a height of 70000, over it, so the height's
        // text must appear.
        typeInto(d, kResizeWidthPercent, "7000");
        pressButton(d, IDOK);
        pressButton(d, IDCANCEL);
    });
    EXPECT_EQ(menuCommand(109), -1);
    const auto& shown = vtsys::harness::shownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "処理結果の画像の高さが限界( 65535 ﾋﾟｸｾﾙ)を超えます");
}

TEST_F(ResizeTool, OkResizesRecordsAndKeepsTheSettings)
{
    openImage(600, 400, IMC_GRAY, 300);
    setSetting("RulerScale", 0);
    // The dialog works in centimetres, but the recorded statement gives the new size in pixels,
    // 300 x 200, followed by the smoothing flag the click turned on. OK also stores the choices,
    // which Cancel does not.
    answer([&](HWND d) {
        typeInto(d, kResizeWidthPercent, "50");
        clickBox(d, kResizeSmooth);
        pressButton(d, IDOK);
    });
    const int result = menuCommand(109);
    ASSERT_GE(result, 0);
    EXPECT_EQ(sizeOf(result).cx, 300);
    EXPECT_EQ(sizeOf(result).cy, 200);
    EXPECT_EQ(RecordedText(), statement("VtWsScale(300, 200, 1)"));
    EXPECT_EQ(setting("Smooth"), 1);
    EXPECT_EQ(setting("RulerScale"), 0);
    EXPECT_EQ(setting("Distort"), 0);
}

TEST_F(ResizeTool, DialogResizeThatFailsRecordsNothingAndFreesAll)
{
    openImage(600, 400, IMC_GRAY, 300);
    setSetting("RulerScale", 2);
    // failCreate is the zero-based number of the image creation to refuse, so 0 refuses the first
    // and -1 refuses none. It is set after openImage, so that the resize is what meets it.
    e->hook().failCreate = 0;
    answer([&](HWND d) {
        typeInto(d, kResizeWidthPercent, "50");
        pressButton(d, IDOK);
    });
    EXPECT_LT(menuCommand(109), 0);
    EXPECT_EQ(RecordedText(), "");
    EXPECT_EQ(e->hook().created, e->hook().freed);
    EXPECT_EQ(e->hook().opened, e->hook().closed);
}

// The samples of a palette image are colour numbers, and the mean of two numbers can name an
// unrelated colour. The box is therefore disabled and cleared even though the setting is on, and
// the statement ends in 0.
TEST_F(ResizeTool, PaletteImagesAreNeverSmoothed)
{
    openImage(8, 8, IMC_PALETTE, 72);
    setSetting("Smooth", 1);
    setSetting("RulerScale", 2);
    // Both start as true, the opposite of what is expected, so the checks fail if the dialog never
    // opened.
    bool enabled = true, checked = true;
    answer([&](HWND d) {
        enabled = IsWindowEnabled(GetDlgItem(d, kResizeSmooth));
        checked = IsDlgButtonChecked(d, kResizeSmooth) == BST_CHECKED;
        typeInto(d, kResizeWidthPercent, "50");
        pressButton(d, IDOK);
    });
    ASSERT_GE(menuCommand(109), 0);
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(checked);
    EXPECT_EQ(RecordedText(), statement("VtWsScale(4, 4, 0)"));
    // The stored 1 survives, so the next image that can be smoothed still starts from the user's
    // choice.
    EXPECT_EQ(setting("Smooth"), 1); // not written for a palette image
}

TEST_F(ResizeTool, CodesThatOnlyReadTheSettingsAnswerRefused)
{
    openImage(8, 8, IMC_GRAY, 72);
    for (int code = 101; code <= 107; ++code)
        EXPECT_EQ(menuCommand(code), -1) << code;
    // The codes answer -1 just as a cancelled dialog does, so the list of shown dialogs is what
    // tells the two apart.
    EXPECT_TRUE(vtsys::harness::shownDialogs().empty());
}

// ---- Calibration --------------------------------------------------------------------------

OPXCAL makeCalibration(const std::string& name, double pixelsPerUnit)
{
    // The caller owns the handle returned and releases it with OpxCalFreeSpatial. The attribute
    // call takes an untyped pointer for setting and reading alike, hence the casts on the texts.
    OPXCAL c = OpxCalCreateSpatial();
    OpxCalSpatialAttr(c, OPXCAL_SP_SET_NAME, 0, 0, const_cast<char*>(name.c_str()));
    OpxCalSpatialAttr(c, OPXCAL_SP_SET_UNIT, 0, 0, const_cast<char*>("µm"));
    for (int axis = 0; axis < 2; ++axis)
        OpxCalSpatialAttr(c, OPXCAL_SP_SET_PIXELS_PER_UNIT, axis, 0, &pixelsPerUnit);
    return c;
}

std::string nameOf(OPXCAL c)
{
    char text[OPXCAL_TEXT_SIZE] = "";
    OpxCalSpatialAttr(c, OPXCAL_SP_NAME, 0, 0, text);
    return text;
}

// Axis 0 is the width and axis 1 the height. The two can differ once an image has been distorted.
double perUnit(OPXCAL c, int axis)
{
    double v = 0;
    OpxCalSpatialAttr(c, OPXCAL_SP_PIXELS_PER_UNIT, axis, 0, &v);
    return v;
}

TEST_F(ResizeTool, CalibrationScaledToTheNewSizeUnderItsName)
{
    // 0.5 µm a pixel is 2 pixels a µm; at 50 % a pixel is 1 µm.
    const CORIMG image = openImage(40, 20, IMC_GRAY, 72);
    // The values go from 2.0 to 1.0 pixels per µm at 50 %: the factor multiplies the pixels per
    // unit, since the same length now covers half as many pixels.
    const OPXCAL c = makeCalibration("Objective x40", 2.0);
    ASSERT_EQ(OpxCalSetSpatial(image, c), 0);
    ASSERT_GE(macroCommand(23310, {20, 10, 0}), 0);
    const CORIMG half = activeImage();
    ASSERT_NE(half, image);
    const OPXCAL scaled = OpxCalGetSpatial(half);
    ASSERT_NE(scaled, nullptr);
    // The new image must get a calibration of its own. Scaling the shared one would change the
    // lengths measured in the source as well.
    EXPECT_NE(scaled, c);
    EXPECT_EQ(nameOf(scaled), "Objective x40 50%");
    EXPECT_DOUBLE_EQ(perUnit(scaled, 0), 1.0);
    EXPECT_DOUBLE_EQ(perUnit(scaled, 1), 1.0);
    char unit[OPXCAL_TEXT_SIZE] = "";
    OpxCalSpatialAttr(scaled, OPXCAL_SP_UNIT, 0, 0, unit);
    EXPECT_STREQ(unit, "µm");
    // The source keeps its own.
    EXPECT_EQ(OpxCalGetSpatial(image), c);
    EXPECT_DOUBLE_EQ(perUnit(c, 0), 2.0);

    // Resized again, the name tells the size against the first calibration
    // instead of growing; a distortion scales each axis by its own factor.
    ASSERT_GE(macroCommand(23310, {10, 10, 0}), 0);
    // From 40 x 20 by way of 20 x 10 to 10 x 10, the width is 25 % of the first image and the
    // height 50 %. The name follows the width, and the old " 50%" is replaced. The axes become 2.0
    // * 0.25 = 0.5 and 2.0 * 0.5 = 1.0.
    const OPXCAL twice = OpxCalGetSpatial(activeImage());
    EXPECT_EQ(nameOf(twice), "Objective x40 25%");
    EXPECT_DOUBLE_EQ(perUnit(twice, 0), 0.5);
    EXPECT_DOUBLE_EQ(perUnit(twice, 1), 1.0);
    OpxCalFreeSpatial(c);
}

TEST_F(ResizeTool, CalibrationNamesKeepTheirPercentSuffix)
{
    struct Case {
        std::string name;
        int width; // of 40
        std::string expected;
    };
    // 127 characters are the full length of a name. The suffix " 50%" takes 4 of them, so 123 of
    // the name remain and the total is 127 again.
    const std::string longName(127, 'n');
    const Case cases[] = {
        // A percentage the user wrote is part of the name.
        {"Zoom 40%", 20, "Zoom 40% 50%"},
        {"", 20, " 50%"},
        {"Wide", 80, "Wide 200%"},
        // A name of the full length gives way to the suffix.
        {longName, 20, std::string(123, 'n') + " 50%"},
        // Never inside a character: 42 three-byte characters, cut to 41.
        {[] {
             // 42 characters of three bytes make 126 bytes, and with the 4 of the suffix 130, over
             // the 127 allowed. Dropping one character leaves 123 + 4 = 127.
             std::string s;
             for (int i = 0; i < 42; ++i)
                 s += "顕";
             return s;
         }(),
            20,
            [] {
                std::string s;
                for (int i = 0; i < 41; ++i)
                    s += "顕";
                return s + " 50%";
            }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const CORIMG image = openImage(40, 20, IMC_GRAY, 72);
        const OPXCAL cal = makeCalibration(c.name, 2.0);
        ASSERT_EQ(OpxCalSetSpatial(image, cal), 0);
        // The height stays at 20 in each case while the width changes, so the suffix must come
        // from the width: 80 of 40 gives 200%.
        ASSERT_GE(macroCommand(23310, {c.width, 20, 0}), 0);
        EXPECT_EQ(nameOf(OpxCalGetSpatial(activeImage())), c.expected);
        OpxCalFreeSpatial(cal);
    }
}

TEST_F(ResizeTool, UncalibratedImagesGetNoCalibration)
{
    openImage(40, 20, IMC_GRAY, 72);
    ASSERT_GE(macroCommand(23310, {20, 10, 0}), 0);
    // Nothing is made up for a source without a calibration; lengths stay unknown instead of being
    // given in an invented scale.
    EXPECT_EQ(OpxCalGetSpatial(activeImage()), nullptr);
}

// ---- Frames -------------------------------------------------------------------------------

int WINAPI countSteps(int code, LPARAM a, LPARAM, LPARAM);
// The progress callback is a plain function, so the test reaches it through globals. Null means
// that calls are not collected. The vector pointed to lives for one case, so the pointer is
// cleared before that case ends.
std::vector<std::pair<int, LPARAM>>* g_calls = nullptr;
// The number of the progress step to cancel at; -1 stands for no cancelling.
int g_cancelAt = -1;
int WINAPI countSteps(int code, LPARAM a, LPARAM, LPARAM)
{
    if (g_calls)
        g_calls->push_back({code, a});
    // A non-zero answer to a step asks the resize to stop. The begin and end calls are answered
    // with 0 even if their argument happens to match.
    return code == PROGRESS_STEP && a == g_cancelAt ? 1 : 0;
}

TEST_F(ResizeTool, FrameRangeResizedFrameByFrame)
{
    struct Case {
        const char* name;
        // First frame, number of frames, and whether the range is on: {3, 5, 1} means frames 3 to
        // 7. With the last value 0 the other two are ignored and the current frame is resized.
        COR_FRAME_RANGE range;
        int cancelAt;
        std::vector<int> frames; // source frames expected, in order
    };
    const Case cases[] = {
        {"range 3-7", {3, 5, 1}, -1, {3, 4, 5, 6, 7}},
        {"cancelled after two", {3, 5, 1}, 2, {3, 4}},
        {"range off: the current frame", {3, 5, 0}, -1, {0}},
        {"frame 0 alone", {0, 1, 1}, -1, {0}},
        {"frame 5 alone", {5, 1, 1}, -1, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Samples of frame * 20 + column tell both apart and stay within a byte: the largest is 8
        // * 20 + 7 = 167.
        const CORIMG image = openImage(8, 4, IMC_GRAY, 72, 9, [](int x, int, int f) { return f * 20 + x; });
        ASSERT_EQ(CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, const_cast<COR_FRAME_RANGE*>(&c.range)), 0);
        // Each frame's channel property (an 8-byte tag) names its frame.
        for (int f = 0; f < 9; ++f) {
            const double wavelength = 400.0 + f;
            ASSERT_EQ(CorImgSetFrameData(image, &wavelength, sizeof wavelength, -879, f), 0);
        }
        std::vector<std::pair<int, LPARAM>> calls;
        g_calls = &calls;
        g_cancelAt = c.cancelAt;
        CORAREA area = OpxAoiOpenFrameArea(image, COR_ACCESS_READ, nullptr, 0);
        // Cancelling is no failure here: stopped at step 2, the resize still returns an image,
        // holding the two frames finished by then.
        const conv::ProgressRecord record {&countSteps, nullptr};
        const CORIMG result = e->resizeArea(frame, area, 4, 2, 0, &record);
        OpxAoiCloseArea(area);
        g_calls = nullptr;
        ASSERT_GE(result, 0);
        made.push_back(result);
        ASSERT_EQ(framesOf(result), static_cast<LONG>(c.frames.size()));
        for (size_t i = 0; i < c.frames.size(); ++i) {
            // Frames are renumbered from 0 in the result, so result frame 0 holds source frame 3
            // for the range 3-7. Halving the width without smoothing keeps columns 0, 2, 4 and 6.
            const int f = c.frames[i];
            EXPECT_EQ(
                samplesOf(result, static_cast<int>(i)), (std::vector<int> {f * 20, f * 20 + 2, f * 20 + 4, f * 20 + 6}))
                << "frame " << i;
            double wavelength = 0;
            EXPECT_EQ(CorImgGetFrameData(result, -879, static_cast<int>(i), &wavelength), 0);
            // The property has to travel with its frame: result frame 0 of the range 3-7 must say
            // 403, not 400.
            EXPECT_EQ(wavelength, 400.0 + f) << "frame " << i;
        }
        // The two cases that resize frame 0 alone may do without progress calls, so none are asked
        // for. Elsewhere the end call must come last, after a cancel too, or the display opened by
        // the begin call would be left standing.
        if (c.frames.size() > 1 || c.range.first == 5) {
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ(calls.front().first, PROGRESS_BEGIN);
            EXPECT_EQ(calls.back().first, PROGRESS_END);
        }
        // One image may remain, the result itself; whatever was created on the way for single
        // frames must have been freed. The source opened by the fixture is not in these counts.
        EXPECT_EQ(e->hook().created - e->hook().freed, 1);
        EXPECT_EQ(e->hook().opened, e->hook().closed);
        // The result is still alive, so without fresh counters the next case would find a
        // difference of 2.
        e->hook() = {};
    }
}

// ---- Failures -----------------------------------------------------------------------------

TEST_F(ResizeTool, FailuresLeaveNothingBehind)
{
    struct Case {
        const char* name;
        COR_FRAME_RANGE range;
        // Both numbers count from 0 and cover the calls of the resize, not the area the test opens
        // itself. In a range of four frames, failOpen 3 refuses the area of the last one.
        int failCreate;
        int failOpen;
    };
    const Case cases[] = {
        {"one frame, result refused", {0, 1, 0}, 0, -1},
        {"range, first frame refused", {1, 4, 1}, 0, -1},
        {"range, third frame refused", {1, 4, 1}, 2, -1},
        {"range, second frame area refused", {1, 4, 1}, -1, 1},
        {"range, last frame area refused", {1, 4, 1}, -1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CORIMG image = openImage(8, 4, IMC_GRAY, 72, 6);
        ASSERT_EQ(CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, const_cast<COR_FRAME_RANGE*>(&c.range)), 0);
        e->hook() = {};
        e->hook().failCreate = c.failCreate;
        e->hook().failOpen = c.failOpen;
        CORAREA area = OpxAoiOpenFrameArea(image, COR_ACCESS_READ, nullptr, 0);
        const CORIMG result = e->resizeArea(frame, area, 4, 2, 1, nullptr);
        OpxAoiCloseArea(area);
        // Unlike a cancel, a failure gives up the frames already finished. With the third creation
        // refused, the two images made before it must be freed as well.
        EXPECT_LT(result, 0);
        EXPECT_EQ(e->hook().created, e->hook().freed);
        EXPECT_EQ(e->hook().opened, e->hook().closed);
    }
}

TEST_F(ResizeTool, ScaleCommandThatFailsOpensNothingAndFreesAll)
{
    struct Case {
        const char* name;
        std::vector<LONG_PTR> args;
        int failCreate;
        int failOpen;
        // -7 covers a creation that was refused, a side outside 1 to 65535 and a missing argument;
        // -8 means that the area could not be opened, and -6, checked at the end, that there is no
        // image to scale.
        int result;
    };
    const Case cases[] = {
        {"result refused", {4, 2, 0}, 0, -1, -7},
        {"area refused", {4, 2, 0}, -1, 0, -8},
        {"width 65536", {65536, 2, 0}, -1, -1, -7},
        {"height 70000", {4, 70000, 0}, -1, -1, -7},
        {"width 0", {0, 2, 0}, -1, -1, -7},
        {"negative height", {4, -2, 0}, -1, -1, -7},
        {"two arguments", {4, 2}, -1, -1, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CORIMG image = openImage(8, 4, IMC_GRAY, 72);
        e->hook() = {};
        e->hook().failCreate = c.failCreate;
        e->hook().failOpen = c.failOpen;
        EXPECT_EQ(macroCommand(23310, c.args), c.result);
        // The source must still be the active image, so a macro that carries on after the error
        // works on the image it had.
        EXPECT_EQ(activeImage(), image);
        EXPECT_EQ(e->hook().created, e->hook().freed);
        EXPECT_EQ(e->hook().opened, e->hook().closed);
    }
    // This comes after the cases because every one of them needs an open image.
    CloseAllImages();
    EXPECT_EQ(macroCommand(23310, {4, 2, 0}), -6);
}

TEST_F(ResizeTool, ScaleCommandTitlesTheWindowAndRecordsNothing)
{
    openImage(8, 4, IMC_GRAY, 72);
    char name[REQ_TEXT_BUFFER_SIZE] = "";
    // The source window's title is read before the command, as the new title is built from it.
    WindowTextRequest read {view, name, static_cast<int32_t>(sizeof name), 0};
    ASSERT_TRUE(SendMessage(frame, MSG_APP_REQUEST, REQ_WINDOW_TEXT, reinterpret_cast<LPARAM>(&read)));
    const int doc = macroCommand(23310, {4, 2, 1});
    ASSERT_GE(doc, 0);
    const HWND opened = reinterpret_cast<HWND>(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_WINDOW, 0));
    EXPECT_NE(opened, view);
    // The command's answer is the document number of the window it opened, so a macro can go on
    // with the new image.
    EXPECT_EQ(SendMessage(frame, MSG_APP_REQUEST, REQ_WINDOW_DOC_ID, reinterpret_cast<LPARAM>(opened)), doc);
    char title[REQ_TEXT_BUFFER_SIZE] = "";
    WindowTextRequest readNew {opened, title, static_cast<int32_t>(sizeof title), 0};
    ASSERT_TRUE(SendMessage(frame, MSG_APP_REQUEST, REQ_WINDOW_TEXT, reinterpret_cast<LPARAM>(&readNew)));
    EXPECT_EQ(std::string(title), std::string(name) + " ｻｲｽﾞ変更");
    // The command is itself what the recorded statement runs, so it leaves no statement; the menu
    // path records one on OK.
    EXPECT_EQ(RecordedText(), "");
}

// ---- Pixels -------------------------------------------------------------------------------

// scipy and numpy over a 12 x 8 image of known samples, one line of
// integers per case.
std::vector<std::vector<int>> pixelOracle(const std::vector<std::string>& expressions)
{
    // near picks source column floor(i * 12 / w). area weights each source pixel by its overlap
    // with the target cell: from 12 to 5 a cell is 2.4 wide, so the first takes pixels 0 and 1
    // whole and 0.4 of pixel 2, divided by 2.4. up interpolates between pixel centres and repeats
    // the edge. out rounds halves up, where numpy's own rounding would go to the even number.
    std::string script = "import numpy as np\nimport scipy.ndimage as nd\n"
                         "a = np.array([[(x * 37 + y * 101 + x * y * 7) % 256 for x in range(12)] for y in range(8)],"
                         " dtype=np.float64)\n"
                         "def near(h, w):\n"
                         "    return a[(np.arange(h) * 8) // h][:, (np.arange(w) * 12) // w]\n"
                         "def area(n, m):\n"
                         "    s = n / m\n"
                         "    M = np.zeros((m, n))\n"
                         "    for i in range(m):\n"
                         "        for k in range(n):\n"
                         "            M[i, k] = max(0.0, min((i + 1) * s, k + 1) - max(i * s, k)) / s\n"
                         "    return M\n"
                         "def mean(h, w):\n"
                         "    return area(8, h) @ a @ area(12, w).T\n"
                         "def up(h, w):\n"
                         "    return nd.zoom(a, (h / 8, w / 12), order=1, grid_mode=True, mode='nearest')\n"
                         "def out(v):\n"
                         "    print(' '.join(str(int(x)) for x in np.clip(np.floor(v + 0.5), 0, 255).flatten()))\n";
    for (const std::string& e : expressions)
        script += "out(" + e + ")\n";
    // Each expression prints one line, so the answers come back in the order of the expressions
    // and are matched by index.
    return pythonLines(script, "resize_oracle");
}

TEST_F(ResizeTool, PixelsAgainstScipyAndNumpy)
{
    if (std::system("/usr/bin/python3 -c 'import scipy.ndimage' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "scipy is missing";
    struct Case {
        const char* name;
        int width, height, smooth;
        std::string oracle;
        // Enlargements and reductions by whole factors must agree exactly; a reduction from 12 x 8
        // to 5 x 3 may differ by one grey level.
        int tolerance; // the weighted means of a reduction by a fraction
    };
    const Case cases[] = {
        {"nearest 50 %", 6, 4, 0, "near(4, 6)", 0},
        {"nearest 150 %", 18, 12, 0, "near(12, 18)", 0},
        {"nearest distorted", 5, 16, 0, "near(16, 5)", 0},
        {"smooth 50 %: mean of 2 x 2", 6, 4, 1, "mean(4, 6)", 0},
        {"smooth 25 % x 33 %", 3, 2, 1, "mean(2, 3)", 0},
        {"smooth 200 %: linear", 24, 16, 1, "up(16, 24)", 0},
        {"smooth 300 %: linear", 36, 24, 1, "up(24, 36)", 0},
        {"smooth by a fraction", 5, 3, 1, "mean(3, 5)", 1},
    };
    // The expressions are gathered first so that one Python run answers them all.
    std::vector<std::string> expressions;
    for (const Case& c : cases)
        expressions.push_back(c.oracle);
    const auto expected = pixelOracle(expressions);
    ASSERT_EQ(expected.size(), expressions.size());
    // The formula has to stay the same as the one in the Python script, or the two sides would be
    // resizing different images.
    const CORIMG image
        = openImage(12, 8, IMC_GRAY, 72, 1, [](int x, int y, int) { return (x * 37 + y * 101 + x * y * 7) % 256; });
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        CORAREA area = OpxAoiOpenFrameArea(image, COR_ACCESS_READ, nullptr, 0);
        const CORIMG result = e->resizeArea(frame, area, c.width, c.height, c.smooth, nullptr);
        OpxAoiCloseArea(area);
        ASSERT_GE(result, 0);
        made.push_back(result);
        std::vector<int> got;
        for (int y = 0; y < c.height; ++y) {
            const auto row = samplesOf(result, 0, y);
            got.insert(got.end(), row.begin(), row.end());
        }
        // A different length must end the test here, since the loop below indexes both lists
        // together.
        ASSERT_EQ(got.size(), expected[i].size());
        for (size_t k = 0; k < got.size(); ++k)
            EXPECT_LE(std::abs(got[k] - expected[i][k]), c.tolerance) << "pixel " << k;
    }
}

// Reductions of 16-bit grey and colour images by whole factors (powers of
// two and not) against numpy's block means, rounded half up.
TEST_F(ResizeTool, BlockMeansOfWideAndColourSamples)
{
    if (!numpyPresent())
        GTEST_SKIP() << "numpy is missing";
    struct Case {
        const char* name;
        int type, width, height, newWidth, newHeight;
    };
    const Case cases[] = {
        {"16-bit by 4 x 4", IMC_GRAY16, 16, 8, 4, 2},
        {"16-bit by 2 x 1", IMC_GRAY16, 16, 8, 8, 8},
        {"16-bit by 3 x 2", IMC_GRAY16, 12, 8, 4, 4},
        {"12-bit by 2 x 2", IMC_GRAY12, 16, 8, 8, 4},
        {"colour by 2 x 2", IMC_RGB, 16, 8, 8, 4},
        {"colour by 8 x 4", IMC_RGB, 16, 8, 2, 2},
    };
    // One function supplies the samples for numpy and for the image, so the two cannot drift
    // apart. The remainder keeps each value within the range of its type, up to 4095 for 12 bits,
    // for example.
    auto sample = [](int type, int x, int y, int c) {
        const int top = type == IMC_GRAY16 ? 65535 : type == IMC_GRAY12 ? 4095 : 255;
        return (x * 7919 + y * 104729 + c * 31337 + x * y * 13) % (top + 1);
    };
    std::vector<std::pair<std::vector<int>, std::string>> questions;
    for (const Case& c : cases) {
        const int channels = channelsOf(c.type);
        std::vector<int> a;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                for (int ch = 0; ch < channels; ++ch)
                    a.push_back(sample(c.type, x, y, ch));
        // These divisions must leave no remainder, because the reshape below splits the image into
        // whole blocks: 12 columns to 4 gives blocks 3 wide.
        const int fx = c.width / c.newWidth, fy = c.height / c.newHeight;
        char expression[256];
        // Axes 1 and 3 run inside a block, so the sum leaves one value per block and channel. (2 *
        // sum + n) // (2 * n) rounds the mean half up in integers: four samples with the sum 10
        // give 24 // 8 = 3 for a mean of 2.5.
        std::snprintf(expression, sizeof expression, "(a.reshape(%d, %d, %d, %d, %d).sum(axis=(1, 3)) * 2 + %d) // %d",
            c.newHeight, fy, c.newWidth, fx, channels, fx * fy, 2 * fx * fy);
        questions.emplace_back(a, expression);
    }
    const auto expected = oracle(questions);
    ASSERT_EQ(expected.size(), questions.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const int channels = channelsOf(c.type);
        const CORIMG image = CorImgCreateEx(c.width, c.height, 1, c.type, 0);
        made.push_back(image);
        CORAREA write = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        for (int y = 0; y < c.height; ++y) {
            // The row is built in both widths, and the type decides which one is written. The byte
            // copy loses the high bits of 12-bit and 16-bit samples, but it is not used for those.
            std::vector<WORD> w;
            std::vector<BYTE> b;
            for (int x = 0; x < c.width; ++x)
                for (int ch = 0; ch < channels; ++ch) {
                    w.push_back(static_cast<WORD>(sample(c.type, x, y, ch)));
                    b.push_back(static_cast<BYTE>(sample(c.type, x, y, ch)));
                }
            CorImgWriteRow(write, y, wide(c.type) ? static_cast<const void*>(w.data()) : b.data(), 0);
        }
        // Writing ends before the area for reading is opened, so the resize starts from the
        // finished samples.
        CorImgCloseArea(write);
        CORAREA area = OpxAoiOpenFrameArea(image, COR_ACCESS_READ, nullptr, 0);
        const CORIMG result = e->resizeArea(frame, area, c.newWidth, c.newHeight, 1, nullptr);
        OpxAoiCloseArea(area);
        ASSERT_GE(result, 0);
        made.push_back(result);
        std::vector<int> got;
        for (int y = 0; y < c.newHeight; ++y) {
            const auto row = samplesOf(result, 0, y);
            got.insert(got.end(), row.begin(), row.end());
        }
        // No tolerance is given here: block means by whole factors must match for the factor 3 as
        // well as for powers of two.
        EXPECT_EQ(got, expected[i]);
    }
}

} // namespace resizecases
} // namespace resizetest
