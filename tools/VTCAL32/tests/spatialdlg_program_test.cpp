// The spatial calibration dialog in the program (its main frame and image
// windows in-process), driven as the user drives it: buttons clicked,
// numbers typed into the numeric edits, items chosen from the lists.  What
// it sets is read back from the calibration library; expected values from
// the arithmetic of the units (1 mm = 1000 microns) and the reciprocals of
// the numbers typed.
#include "calibration_in_program.h"

#include "batch_run.h"
#include "onimagedlg.h"

#include "corimg.h"
#include "kspfx/kspfx.h"
#include "opxcal.h"
#include "vtmcall32_commands.h"
#include "vtproto/toolproto.h"

#include <vtsys/harness.h>
#include <vtsys/winctrl.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace caltest::spatialdialog {
namespace {

constexpr const char* kCaption = "空間較正";

// The numeric edit's messages: its inner edit, the end of typing, its value.
constexpr UINT kGetEdit = 1037;
constexpr UINT kSetEditing = 1038;
constexpr UINT kGetValue = 1029;

// The dialog's controls.
enum : int {
    kNames = 1003,
    kReferenceOnly = 1023,
    kSystemName = 1939,
    kApply = 1026,
    kSystem = 1024,
    kNew = 1000,
    kDelete = 1001,
    kDeleteAll = 1016,
    kMark = 1015,
    kClose = 1022,
    kUnit = 1004,
    kScaleFrame = 1020,
    kPixelsPerUnit = 1017,
    kUnitsPerPixel = 1018,
    kConvert = 1019,
    kScaleX = 1005,
    kScaleY = 1006,
    kScaleOnImage = 1007,
    kAspectOnImage = 1009,
    kOriginOnImage = 1012,
    kAngleOnImage = 1014,
    kAspect = 1008,
    kOriginX = 1010,
    kOriginY = 1011,
    kAngle = 1013,
    kReference = 1947,
    kFromResolution = 1948,
    kResolution = 1949,
};

void press(HWND dialog, int id)
{
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    vtsys::harness::pumpPending();
}

// A radio button or check box clicked: its state as a click leaves it.
void click(HWND dialog, int id, bool checked)
{
    CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
    press(dialog, id);
}

// `text` typed into the numeric edit `id` of `dialog` over what it shows,
// then the field left (the edit's typing ends).
void typeInto(HWND dialog, int id, const std::string& text)
{
    const HWND edit = reinterpret_cast<HWND>(SendDlgItemMessage(dialog, id, kGetEdit, 0, 0));
    ASSERT_NE(edit, nullptr);
    vtsys::harness::pumpPending();
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, -1);
    vtsys::harness::typeText(text);
    vtsys::harness::pumpPending();
    SendDlgItemMessage(dialog, id, kSetEditing, 0, 0);
    vtsys::harness::pumpPending();
}

// What a numeric edit shows is its number in at most 12 characters: about
// nine significant digits of small numbers.
double nearField(double v)
{
    return 1e-7 * std::fabs(v);
}

double shown(HWND dialog, int id)
{
    double v = 0;
    SendDlgItemMessage(dialog, id, kGetValue, 0, reinterpret_cast<LPARAM>(&v));
    return v;
}

std::string textOf(HWND window)
{
    char text[512] = {};
    GetWindowText(window, text, sizeof text);
    return text;
}

// An item of a combo box chosen as the keyboard chooses it.
void choose(HWND dialog, int id, int index)
{
    const HWND combo = GetDlgItem(dialog, id);
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    vtsys::harness::pumpPending();
}

// The unit list's item named `name` chosen.
void chooseUnit(HWND dialog, const char* name)
{
    const HWND combo = GetDlgItem(dialog, kUnit);
    const auto index = SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
    ASSERT_GE(index, 0) << name;
    choose(dialog, kUnit, static_cast<int>(index));
}

// `text` typed into the edit field of the combo box `id`, then the field
// left.
void typeIntoCombo(HWND dialog, int id, const std::string& text)
{
    const HWND combo = GetDlgItem(dialog, id);
    SetWindowText(combo, text.c_str());
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(combo));
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_KILLFOCUS), reinterpret_cast<LPARAM>(combo));
    vtsys::harness::pumpPending();
}

double attr(OPXCAL cal, int code, int axis = 0)
{
    double v = 0;
    EXPECT_EQ(OpxCalSpatialAttr(cal, code, axis, 0, &v), 0);
    return v;
}

std::string textAttr(OPXCAL cal, int code)
{
    char text[OPXCAL_TEXT_SIZE] = {};
    OpxCalSpatialAttr(cal, code, 0, 0, text);
    return text;
}

bool contains(const std::string& text, const std::string& what)
{
    return text.find(what) != std::string::npos;
}

class SpatialDialog : public CalibrationToolInProgram {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startTool("Calibration"));
        // The calibrations an earlier test left with the library go.
        VtSCalDestroyEx(-3);
        image = CorImgCreateEx(64, 48, 1, IMC_GRAY, 0);
        ASSERT_GE(image, 0);
        // 150 dots per inch: 5906 dots per metre.
        CorImgControl(image, COR_CTL_SET_RESOLUTION32, 1, 5906, nullptr);
        CorImgControl(image, COR_CTL_SET_RESOLUTION32, 2, 5906, nullptr);
        view = OpenImageWindow(nullptr, image, nullptr, 0);
        ASSERT_NE(view, nullptr);
        vtsys::harness::pumpPending();
        ResetStatementBuffer();
        // Measure > Calibration > Spatial.
        ASSERT_EQ(entry(nullptr, frame, 0, 0, 0, 0, nullptr), 0);
        vtsys::harness::pumpPending();
        dialog = shownWindow(kCaption);
        ASSERT_NE(dialog, nullptr);
        // The colour the other tests expect, put back at the end.
        VtSCalGetLong(0, 10, &startColour);
        // The whole list rather than the reference set.
        click(dialog, kReferenceOnly, false);
        ResetStatementBuffer();
    }
    void TearDown() override
    {
        // The settings as the next test expects them: the dialog keeps its
        // display mode as it closes, the task its unit conversion.
        if (const HWND open = shownWindow(kCaption)) {
            click(open, kUnitsPerPixel, true);
            press(open, kClose);
        }
        VtSCalSetLong(0, 15, 0);
        VtSCalSetLong(0, 10, startColour);
        VtSCalDestroyEx(-3);
        closeTool();
    }

    // New: a calibration made and current; the image does not get it.
    OPXCAL made()
    {
        press(dialog, kNew);
        LONG h = 0;
        VtSCalGetLong(0, 11, &h);
        EXPECT_NE(h, 0);
        return vtHandleFromId<OPXCAL>(static_cast<uint32_t>(h));
    }

    // The display mode chosen with its radio button.
    void mode(bool pixelsPerUnit) { click(dialog, pixelsPerUnit ? kPixelsPerUnit : kUnitsPerPixel, true); }

    CORIMG image = -1;
    HWND view = nullptr;
    HWND dialog = nullptr;
    LONG startColour = 0;
};

TEST_F(SpatialDialog, OpensFromTheMenuNamesTheImageAndClosesRecorded)
{
    press(dialog, kClose);
    ResetStatementBuffer();
    ASSERT_EQ(entry(nullptr, frame, 0, 0, 0, 0, nullptr), 0);
    dialog = shownWindow(kCaption);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(contains(RecordedText(), "VtSCalShow(1)")) << RecordedText();
    EXPECT_EQ(textOf(dialog).rfind("空間較正 - ", 0), 0u) << textOf(dialog);
    // Without a calibration the fields show the defaults and are off.
    EXPECT_EQ(shown(dialog, kScaleX), 1.0);
    EXPECT_EQ(shown(dialog, kAspect), 1.0);
    EXPECT_EQ(shown(dialog, kAngle), 0.0);
    for (int id : {kScaleX, kScaleY, kAspect, kDelete, kReference, kConvert, kApply, kScaleOnImage})
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
    EXPECT_EQ(textOf(GetDlgItem(dialog, kSystemName)), "<なし>");
    EXPECT_EQ(textOf(GetDlgItem(dialog, kResolution)), "150 x 150 DPI");
    // Units per pixel is the first display mode.
    EXPECT_TRUE(IsDlgButtonChecked(dialog, kUnitsPerPixel));
    EXPECT_EQ(textOf(GetDlgItem(dialog, kScaleFrame)), "単位/ピクセル");
    // A unit chosen for a new calibration is the next one's unit.
    const OPXCAL first = made();
    chooseUnit(dialog, "cm");
    EXPECT_EQ(textAttr(first, OPXCAL_SP_UNIT), "cm");
    const OPXCAL cal = made();
    EXPECT_EQ(textAttr(cal, OPXCAL_SP_UNIT), "cm");
    EXPECT_EQ(textOf(GetDlgItem(dialog, kUnit)), "cm");
    for (int id : {kScaleX, kScaleY, kAspect, kDelete, kReference, kConvert, kApply, kScaleOnImage})
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
    // Mark needs the calibration on the image.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kMark)));
    press(dialog, kApply);
    EXPECT_EQ(OpxCalGetSpatial(image), cal);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kMark)));
    ResetStatementBuffer();
    press(dialog, kClose);
    EXPECT_TRUE(contains(RecordedText(), "VtSCalShow(0)")) << RecordedText();
    EXPECT_EQ(shownWindow(kCaption), nullptr);
    // The menu makes it again.
    ASSERT_EQ(entry(nullptr, frame, 0, 0, 0, 0, nullptr), 0);
    EXPECT_NE(shownWindow(kCaption), nullptr);
}

// Switching the display mode twice shows the same numbers again and never
// touches the calibration.
TEST_F(SpatialDialog, DisplayModeSwitchedTwiceRestoresTheNumbersAndKeepsTheCalibration)
{
    const OPXCAL cal = made();
    struct Case {
        double x, y; // pixels per unit
    };
    for (const Case c : {Case {10, 4}, Case {3, 7}, Case {0.001, 2.5}, Case {1e6, 0.125}}) {
        SCOPED_TRACE(c.x);
        ASSERT_EQ(VtSCalSetUnit(static_cast<float>(c.x), static_cast<float>(c.y)), 0);
        vtsys::harness::pumpPending();
        const double px = attr(cal, OPXCAL_SP_PIXELS_PER_UNIT, 0);
        const double py = attr(cal, OPXCAL_SP_PIXELS_PER_UNIT, 1);
        ResetStatementBuffer();
        EXPECT_NEAR(shown(dialog, kScaleX), 1 / px, nearField(1 / px));
        EXPECT_NEAR(shown(dialog, kScaleY), 1 / py, nearField(1 / py));
        mode(true);
        EXPECT_EQ(textOf(GetDlgItem(dialog, kScaleFrame)), "ピクセル/単位");
        EXPECT_NEAR(shown(dialog, kScaleX), px, nearField(px));
        EXPECT_NEAR(shown(dialog, kScaleY), py, nearField(py));
        mode(false);
        EXPECT_NEAR(shown(dialog, kScaleX), 1 / px, nearField(1 / px));
        EXPECT_NEAR(shown(dialog, kScaleY), 1 / py, nearField(1 / py));
        EXPECT_EQ(attr(cal, OPXCAL_SP_PIXELS_PER_UNIT, 0), px);
        EXPECT_EQ(attr(cal, OPXCAL_SP_PIXELS_PER_UNIT, 1), py);
        EXPECT_TRUE(RecordedText().empty()) << RecordedText();
    }
}

// The aspect gives Y from X in either display mode: the same calibration,
// 10 pixels per unit on X and 5 on Y.
TEST_F(SpatialDialog, AspectSetsYFromXInBothDisplayModes)
{
    struct Case {
        bool pixelsPerUnit;
        const char* x;
        double shownY;
    };
    for (const Case c : {Case {true, "10", 5.0}, Case {false, "0.1", 0.2}}) {
        SCOPED_TRACE(c.x);
        const OPXCAL cal = made();
        mode(c.pixelsPerUnit);
        typeInto(dialog, kScaleX, c.x);
        ResetStatementBuffer();
        typeInto(dialog, kAspect, "2");
        EXPECT_NEAR(shown(dialog, kScaleY), c.shownY, 1e-12);
        EXPECT_NEAR(attr(cal, OPXCAL_SP_PIXELS_PER_UNIT, 0), 10.0, 1e-12);
        EXPECT_NEAR(attr(cal, OPXCAL_SP_PIXELS_PER_UNIT, 1), 5.0, 1e-12);
        EXPECT_TRUE(contains(RecordedText(), "VtSCalSetAspect(2.000000)")) << RecordedText();
        // The aspect field shows what the calibration is.
        typeInto(dialog, kScaleY, c.pixelsPerUnit ? "2.5" : "0.4");
        EXPECT_NEAR(shown(dialog, kAspect), 4.0, 1e-12);
    }
}

// A scale committed in units per pixel is recorded in pixels per unit, with
// a selector that names the current calibration.
TEST_F(SpatialDialog, ScaleTypedInUnitsPerPixelIsRecordedInPixelsPerUnit)
{
    const OPXCAL cal = made();
    ResetStatementBuffer();
    typeInto(dialog, kScaleX, "0.5");
    EXPECT_EQ(attr(cal, OPXCAL_SP_PIXELS_PER_UNIT, 0), 2.0);
    const std::string& text = RecordedText();
    EXPECT_TRUE(contains(text, "' Original function VtSCalSetUnit(2.000000, 1.000000)")) << text;
    EXPECT_TRUE(contains(text, "VtSCalSetSng(SCAL_CURRENT_CAL, SCAL_SCALE_X, 2.000000)")) << text;
    ResetStatementBuffer();
    typeInto(dialog, kOriginX, "12.5");
    typeInto(dialog, kOriginY, "-3");
    typeInto(dialog, kAngle, "30");
    EXPECT_EQ(attr(cal, OPXCAL_SP_ORIGIN, 0), 12.5);
    EXPECT_EQ(attr(cal, OPXCAL_SP_ORIGIN, 1), -3.0);
    EXPECT_EQ(attr(cal, OPXCAL_SP_ANGLE), 30.0);
    EXPECT_TRUE(contains(RecordedText(), "VtSCalSetOrigin(12.500000, -3.000000)")) << RecordedText();
    EXPECT_TRUE(contains(RecordedText(), "VtSCalSetAngle(30.000000)")) << RecordedText();
}

// Input the calibration cannot take is refused in words; the calibration
// and the recording stay as they were and the field shows the calibration.
TEST_F(SpatialDialog, BadNumbersAreRefusedAndChangeNothing)
{
    struct Case {
        const char* name;
        bool pixelsPerUnit;
        int field;
        const char* typed;
        bool message; // refused in words (letters are refused as typed)
    };
    const Case cases[] = {
        {"X of 0", false, kScaleX, "0", true},
        {"Y of 0 per unit", true, kScaleY, "0", true},
        {"negative X", false, kScaleX, "-2", true},
        {"negative Y", true, kScaleY, "-0.5", true},
        {"letters", false, kScaleX, "abc", false},
        {"aspect of 0", false, kAspect, "0", true},
        {"negative aspect", false, kAspect, "-1", true},
        {"angle beyond 180", false, kAngle, "270", true},
    };
    const OPXCAL cal = made();
    ASSERT_EQ(VtSCalSetUnit(4.0f, 2.0f), 0);
    vtsys::harness::pumpPending();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mode(c.pixelsPerUnit);
        const double before = shown(dialog, c.field);
        ResetStatementBuffer();
        vtsys::harness::clearShownMessageBoxes();
        typeInto(dialog, c.field, c.typed);
        EXPECT_EQ(attr(cal, OPXCAL_SP_PIXELS_PER_UNIT, 0), 4.0);
        EXPECT_EQ(attr(cal, OPXCAL_SP_PIXELS_PER_UNIT, 1), 2.0);
        EXPECT_EQ(attr(cal, OPXCAL_SP_ANGLE), 0.0);
        EXPECT_EQ(shown(dialog, c.field), before);
        // The aspect is a sound number: x / y pixels per unit.
        EXPECT_EQ(shown(dialog, kAspect), 2.0);
        if (c.message) {
            EXPECT_TRUE(RecordedText().empty()) << RecordedText();
            ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
            EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].caption, kCaption);
        }
    }
}

// A unit chosen or typed converts the scale only with conversion on and
// both units known.
TEST_F(SpatialDialog, UnitChangesConvertOnlyWithConversionOn)
{
    struct Case {
        const char* name;
        bool convert;
        const char* unit;
        bool typed;
        double unitsPerPixel; // afterwards, from 0.01 mm per pixel
        bool convertEnabled;
    };
    const Case cases[] = {
        {"chosen, converted", true, "microns", false, 10.0, true},
        {"chosen, not converted", false, "microns", false, 0.01, true},
        {"typed, converted", true, "microns", true, 10.0, true},
        {"typed in other case, converted", true, "MICRONS", true, 10.0, true},
        {"typed, not converted", false, "microns", true, 0.01, true},
        {"typed unknown unit", true, "furlong", true, 0.01, false},
        {"chosen inches, converted", true, "inches", false, 0.01 / 25.4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OPXCAL cal = made();
        chooseUnit(dialog, "mm");
        typeInto(dialog, kScaleX, "0.01");
        typeInto(dialog, kScaleY, "0.01");
        click(dialog, kConvert, c.convert);
        ResetStatementBuffer();
        if (c.typed)
            typeIntoCombo(dialog, kUnit, c.unit);
        else
            chooseUnit(dialog, c.unit);
        EXPECT_EQ(textAttr(cal, OPXCAL_SP_UNIT), c.unit);
        for (int axis = 0; axis < 2; ++axis)
            EXPECT_NEAR(attr(cal, OPXCAL_SP_PIXEL_SIZE, axis), c.unitsPerPixel, 1e-12 * c.unitsPerPixel);
        EXPECT_NEAR(shown(dialog, kScaleX), c.unitsPerPixel, nearField(c.unitsPerPixel));
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, kConvert)) != FALSE, c.convertEnabled);
        const std::string& text = RecordedText();
        EXPECT_TRUE(contains(text, std::string("VtSCalSetUnitName(\"") + c.unit + "\")")) << text;
        // A conversion is recorded with its scale: the unit name alone does
        // not convert when replayed.
        EXPECT_EQ(contains(text, "VtSCalSetUnit("), c.unitsPerPixel != 0.01) << text;
    }
    // The conversion setting is the task's and is recorded.
    ResetStatementBuffer();
    click(dialog, kConvert, true);
    EXPECT_TRUE(contains(RecordedText(), "VtSCalSetLong(0, SCAL_UNIT_CONVERT, 1)")) << RecordedText();
    LONG on = 0;
    VtSCalGetLong(0, 15, &on);
    EXPECT_EQ(on, 1);
}

TEST_F(SpatialDialog, TheListRenamesSelectsAndDeletesRecorded)
{
    const HWND names = GetDlgItem(dialog, kNames);
    // A keystroke without a current calibration snaps back to <なし>.
    SetWindowText(names, "x");
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kNames, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(names));
    EXPECT_EQ(SendMessage(names, CB_GETCURSEL, 0, 0), 0);
    const OPXCAL first = made();
    made();
    EXPECT_EQ(SendMessage(names, CB_GETCOUNT, 0, 0), 3);
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<const char*> recorded;
        int items;
    };
    const Case cases[] = {
        {"renamed", [&] { typeIntoCombo(dialog, kNames, "Stage"); },
            {"' Original function : VtSCalSetName(\"Stage\")", "VtSCalSetStr(SCAL_CURRENT_CAL, SCAL_NAME, \"Stage\")"},
            3},
        {"the first chosen",
            [&] {
                choose(dialog, kNames, 1);
                EXPECT_EQ(OpxCalGetSpatial(image), first);
            },
            {"VtSCalSelect(\"空間較正 0\")"}, 3},
        {"<なし> chosen",
            [&] {
                choose(dialog, kNames, 0);
                LONG current = -1;
                VtSCalGetLong(0, 11, &current);
                EXPECT_EQ(current, 0);
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kScaleX)));
            },
            {"VtSCalSelect(\"<none>\")"}, 3},
        {"system",
            [&] {
                choose(dialog, kNames, 2);
                ResetStatementBuffer();
                press(dialog, kSystem);
                EXPECT_EQ(textOf(GetDlgItem(dialog, kSystemName)), "Stage");
            },
            {"VtSCalGetLong(0, SCAL_CURRENT, vtLVal)", "VtSCalSetLong(vtLVal, SCAL_SYSTEM, 0)"}, 3},
        {"reference removed",
            [&] {
                click(dialog, kReference, false);
                EXPECT_EQ(textOf(GetDlgItem(dialog, kSystemName)), "<なし>");
            },
            {"VtSCalSetLong(SCAL_CURRENT_CAL, SCAL_REMOVE_FROM_REF, 0)"}, 3},
        {"delete", [&] { press(dialog, kDelete); }, {"VtSCalDestroy()"}, 2},
        {"delete all", [&] { press(dialog, kDeleteAll); }, {"VtSCalDestroyEx(SCAL_ALL)"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetStatementBuffer();
        c.act();
        for (const char* statement : c.recorded)
            EXPECT_TRUE(contains(RecordedText(), statement)) << statement << "\n" << RecordedText();
        EXPECT_EQ(SendMessage(names, CB_GETCOUNT, 0, 0), c.items);
    }
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kDeleteAll)));
}

// With the reference set shown, what the dialog makes joins it and Delete
// all empties it.
TEST_F(SpatialDialog, WithReferencesOnlyNewCalibrationsAreReferences)
{
    click(dialog, kReferenceOnly, true);
    struct Case {
        const char* name;
        int button;
        const char* recorded;
        int items;
    };
    const Case cases[] = {
        {"new", kNew, "VtSCalSetLong(vtLVal, SCAL_ADD_TO_REF, 0)", 2},
        {"from the resolution", kFromResolution, "VtSCalSetLong(0, SCAL_APPLY_RESOLUTION, SCAL_ADD_TO_REF)", 3},
        {"delete all", kDeleteAll, "VtSCalDestroyEx(SCAL_ALL_REF)", 1},
    };
    const HWND names = GetDlgItem(dialog, kNames);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetStatementBuffer();
        press(dialog, c.button);
        EXPECT_TRUE(contains(RecordedText(), c.recorded)) << RecordedText();
        EXPECT_EQ(SendMessage(names, CB_GETCOUNT, 0, 0), c.items);
        LONG references = 0;
        VtSCalGetLong(0, 1, &references);
        EXPECT_EQ(references, c.items - 1);
        EXPECT_EQ(IsDlgButtonChecked(dialog, kReference) == BST_CHECKED, c.items > 1);
    }
}

// A calibration from the resolution is made in inches; when it cannot be
// made the user hears why, not that memory ran out.
TEST_F(SpatialDialog, FromResolutionMakesInchesOrSaysWhyNot)
{
    ResetStatementBuffer();
    press(dialog, kFromResolution);
    const OPXCAL cal = OpxCalGetSpatial(image);
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(textAttr(cal, OPXCAL_SP_UNIT), "in");
    EXPECT_EQ(attr(cal, OPXCAL_SP_PIXELS_PER_UNIT, 0), 150.0);
    EXPECT_EQ(attr(cal, OPXCAL_SP_PIXELS_PER_UNIT, 1), 150.0);
    EXPECT_TRUE(contains(RecordedText(), "VtSCalSetLong(0, SCAL_APPLY_RESOLUTION, 0)")) << RecordedText();
    // An image without a resolution.
    CorImgControl(image, COR_CTL_SET_RESOLUTION32, 1, 0, nullptr);
    CorImgControl(image, COR_CTL_SET_RESOLUTION32, 2, 0, nullptr);
    vtsys::harness::clearShownMessageBoxes();
    ResetStatementBuffer();
    press(dialog, kFromResolution);
    ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].text, "アクティブな画像には解像度が設定されていません。");
    EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].caption, kCaption);
    EXPECT_TRUE(RecordedText().empty()) << RecordedText();
    EXPECT_EQ(OpxCalGetSpatial(image), cal);
}

// The on-image buttons: scale and origin need an image (a warning beep
// otherwise) and ask before working on a binned one; each opens its
// on-image dialog with this dialog hidden, and the dialog comes back when
// the on-image one is cancelled.
TEST_F(SpatialDialog, OnImageButtonsBeepWithoutAnImageAndAskAboutBinning)
{
    made();
    const auto* onImage = entries<vtcal::OnImageEntries>("CalOnImageEntries");
    ASSERT_NE(onImage, nullptr);
    const int16_t binning[2] = {2, 1};
    ASSERT_EQ(CorImgSetData(image, binning, sizeof binning, -894), 0);
    struct Case {
        int button;
        bool asks;
    };
    for (const Case c : {Case {kScaleOnImage, true}, Case {kOriginOnImage, true}, Case {kAspectOnImage, false},
             Case {kAngleOnImage, false}}) {
        SCOPED_TRACE(c.button);
        vtsys::harness::clearShownMessageBoxes();
        press(dialog, c.button);
        ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].caption, "Scaling");
            EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].text,
                "画像がビニング付きで取り込まれました。較正はこの画像にのみ適合しています。操作を続けますか?");
        }
        vtsys::harness::pumpPending();
        const HWND sub = onImage->window();
        ASSERT_NE(sub, nullptr) << "no on-image dialog";
        EXPECT_FALSE(IsWindowVisible(dialog)) << "the dialog stays over the image";
        SendMessage(sub, WM_COMMAND, IDCANCEL, 0);
        vtsys::harness::pumpPending();
        EXPECT_EQ(onImage->window(), nullptr);
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, c.button)));
    }
    // Without an image window: a beep, and nothing else.
    closeImagesUnsaved();
    vtsys::harness::pumpPending();
    for (int button : {int {kScaleOnImage}, int {kOriginOnImage}}) {
        SCOPED_TRACE(button);
        vtsys::harness::clearBeeps();
        vtsys::harness::clearShownMessageBoxes();
        press(dialog, button);
        EXPECT_GE(vtsys::harness::beepCount(), 1u);
        EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
        EXPECT_TRUE(IsWindowVisible(dialog));
    }
}

// The dialog follows the active image window: its caption, its calibration
// and the buttons that need an image.
TEST_F(SpatialDialog, FollowsTheActiveImageWindow)
{
    const OPXCAL cal = made();
    press(dialog, kApply);
    const std::string firstCaption = textOf(dialog);
    const CORIMG second = CorImgCreateEx(32, 32, 1, IMC_GRAY, 0);
    ASSERT_GE(second, 0);
    const HWND other = OpenImageWindow(nullptr, second, nullptr, 0);
    ASSERT_NE(other, nullptr);
    vtsys::harness::pumpPending();
    const std::string caption = textOf(dialog);
    EXPECT_EQ(caption.rfind("空間較正 - ", 0), 0u) << caption;
    EXPECT_NE(caption, firstCaption);
    EXPECT_EQ(SendMessage(GetDlgItem(dialog, kNames), CB_GETCURSEL, 0, 0), 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kScaleX)));
    // Back to the first window: its calibration.
    const HWND child = GetParent(view);
    SendMessage(GetParent(child), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
    vtsys::harness::pumpPending();
    LONG current = 0;
    VtSCalGetLong(0, 11, &current);
    EXPECT_EQ(vtHandleFromId<OPXCAL>(static_cast<uint32_t>(current)), cal);
    EXPECT_EQ(SendMessage(GetDlgItem(dialog, kNames), CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(textOf(dialog), firstCaption);
    // No image window: the caption alone, nothing to apply.
    closeImagesUnsaved();
    vtsys::harness::pumpPending();
    EXPECT_EQ(textOf(dialog), kCaption);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kApply)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kFromResolution)));
    EXPECT_EQ(textOf(GetDlgItem(dialog, kResolution)), "");
}

// The system calibration chosen and then cleared with "<none>" through
// the dialog: the replay ends without one as well.
TEST_F(SpatialDialog, SystemCalibrationChosenAndClearedReplays)
{
    made();
    press(dialog, kSystem);
    LONG system = 0;
    VtSCalGetLong(0, 12, &system);
    EXPECT_NE(system, 0);
    choose(dialog, kNames, 0);
    press(dialog, kSystem);
    VtSCalGetLong(0, 12, &system);
    EXPECT_EQ(system, 0);
    EXPECT_EQ(textOf(GetDlgItem(dialog, kSystemName)), "<なし>");
    std::string body = "Sub ReplaySystem()\r\n Dim r As Long, doc As Long, h As Long\r\n"
                       " doc = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n r = VtSCalDestroyEx(SCAL_ALL)\r\n";
    std::istringstream in(RecordedText());
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find_first_not_of(" \t");
        if (at != std::string::npos && !contains(line, "VtSCalShow("))
            body += " " + line.substr(at) + "\r\n";
    }
    body += " r = VtSCalGetLong(0, 12, h)\r\n Show \"system\", h\r\n"
            " r = VtSCalGetLong(0, 1, h)\r\n Show \"references\", h\r\nEnd Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("ReplaySystem", body);
    EXPECT_EQ(o.status, 0) << o.err << "\n" << body;
    EXPECT_EQ(o.out, "system 0\nreferences 1\n") << o.err << "\n" << body;
}

// The colour button: the colour dialog starts from the on-image colour;
// the one chosen is the task's, recorded, and the button's caption is
// black on a light colour and white on a dark one.
TEST_F(SpatialDialog, TheColourButtonChoosesTheOnImageColour)
{
    struct Case {
        COLORREF chosen;
        const char* recorded;
        COLORREF caption;
    };
    const Case cases[] = {
        {RGB(255, 255, 0), "VtSCalSetLong(0, SCAL_ONIMAGE_COLOR, RGB(255, 255, 0))", RGB(0, 0, 0)},
        {RGB(0, 0, 128), "VtSCalSetLong(0, SCAL_ONIMAGE_COLOR, RGB(0, 0, 128))", RGB(255, 255, 255)},
    };
    const HWND button = GetDlgItem(dialog, 1021);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recorded);
        LONG before = 0;
        VtSCalGetLong(0, 10, &before);
        vtsys::harness::clearShownColorDialogs();
        vtsys::harness::setColorDialogResponder(
            [&](const vtsys::harness::ShownColorDialog&, COLORREF& colour, std::array<COLORREF, 16>&) {
                colour = c.chosen;
                return true;
            });
        ResetStatementBuffer();
        press(dialog, 1021);
        vtsys::harness::setColorDialogResponder(nullptr);
        ASSERT_EQ(vtsys::harness::shownColorDialogs().size(), 1u);
        EXPECT_EQ(vtsys::harness::shownColorDialogs()[0].initial, static_cast<COLORREF>(before));
        LONG after = 0;
        VtSCalGetLong(0, 10, &after);
        EXPECT_EQ(static_cast<COLORREF>(after), c.chosen);
        EXPECT_TRUE(contains(RecordedText(), c.recorded)) << RecordedText();
        // The inside of the button in the colour, its caption readable.
        UpdateWindow(button);
        vtsys::harness::pumpPending();
        RECT r {};
        GetClientRect(button, &r);
        EXPECT_EQ(vtsys::harness::readPixel(button, 5, 4), c.chosen);
        int caption = 0;
        for (int x = r.left + 4; x < r.right - 4; ++x)
            for (int y = r.top + 4; y < r.bottom - 4; ++y)
                caption += vtsys::harness::readPixel(button, x, y) == c.caption ? 1 : 0;
        EXPECT_GT(caption, 3);
    }
    // Cancel keeps the colour and records nothing.
    LONG before = 0;
    VtSCalGetLong(0, 10, &before);
    ResetStatementBuffer();
    press(dialog, 1021);
    LONG after = 0;
    VtSCalGetLong(0, 10, &after);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(RecordedText().empty()) << RecordedText();
    // A macro's colour is shown too.
    ASSERT_EQ(VtSCalSetLong(0, 10, static_cast<LONG>(RGB(255, 0, 255))), 0);
    UpdateWindow(button);
    vtsys::harness::pumpPending();
    EXPECT_EQ(vtsys::harness::readPixel(button, 5, 4), RGB(255, 0, 255));
}

// Default puts the current calibration back to 1 pixel per unit, origin
// 0 and angle 0, as VtSCalReset does.
TEST_F(SpatialDialog, DefaultResetsTheValues)
{
    const OPXCAL cal = made();
    ASSERT_EQ(VtSCalSetUnit(4.0f, 2.0f), 0);
    ASSERT_EQ(VtSCalSetOrigin(3.0f, 5.0f), 0);
    ASSERT_EQ(VtSCalSetAngle(45.0f), 0);
    ResetStatementBuffer();
    press(dialog, 1002);
    EXPECT_EQ(attr(cal, OPXCAL_SP_PIXELS_PER_UNIT, 0), 1.0);
    EXPECT_EQ(attr(cal, OPXCAL_SP_PIXELS_PER_UNIT, 1), 1.0);
    EXPECT_EQ(attr(cal, OPXCAL_SP_ORIGIN, 0), 0.0);
    EXPECT_EQ(attr(cal, OPXCAL_SP_ORIGIN, 1), 0.0);
    EXPECT_EQ(attr(cal, OPXCAL_SP_ANGLE), 0.0);
    EXPECT_EQ(shown(dialog, kAngle), 0.0);
    EXPECT_EQ(shown(dialog, kScaleX), 1.0);
    EXPECT_TRUE(contains(RecordedText(), "VtSCalReset()")) << RecordedText();
}

// The window commands reach the dialog: moved, minimised, closed; a closed
// dialog is missing to them.
TEST_F(SpatialDialog, WindowCommandsMoveMinimiseAndCloseTheDialog)
{
    EXPECT_EQ(VtSCalMove(30, 40), 0);
    RECT r {};
    GetWindowRect(dialog, &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(VtSCalShowEx(1, 4), 0);
    EXPECT_TRUE(IsIconic(dialog));
    EXPECT_EQ(VtSCalShowEx(1, 0), 0);
    vtsys::harness::pumpPending();
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(VtSCalShowEx(1, 0), -10);
    EXPECT_EQ(VtSCalMove(30, 40), -10);
    EXPECT_EQ(VtSCalShow(1), 0);
    dialog = shownWindow(kCaption);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(VtSCalShow(0), 0);
    vtsys::harness::pumpPending();
    EXPECT_EQ(shownWindow(kCaption), nullptr);
    EXPECT_EQ(VtSCalShow(9), -7);
}

// The same commands from a BASIC macro run headless: good, too few and
// wrong arguments.
TEST(SpatialDialogHeadless, WindowCommandsFromAMacro)
{
    const batch_run::Outcome o = batch_run::runMacro("SpatialWindows",
        "Sub SpatialWindows()\r\n Dim doc As Long\r\n"
        " doc = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n"
        " Show \"show\", VtSCalShow(1)\r\n"
        " Show \"move\", VtSCalMove(10, 20)\r\n"
        " Show \"minimise\", VtSCalShowEx(1, 4)\r\n"
        " Show \"bad mode\", VtSCalShowEx(1, 3)\r\n"
        " Show \"bad window\", VtSCalShowEx(9, 0)\r\n"
        " Show \"close\", VtSCalShowEx(1, 0)\r\n"
        " Show \"bad code\", VtSCalShow(9)\r\n"
        "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "show 0\nmove 0\nminimise 0\nbad mode -7\nbad window -10\nclose 0\nbad code -7\n") << o.err;
    EXPECT_NE(o.err.find("no window mode has the code 3"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("no calibration window has the code 9"), std::string::npos) << o.err;
}

// What a calibration is, one line each: name, unit, pixels per unit x and
// y, origin x and y, angle, whether it is a reference.
struct Described {
    std::string name, unit;
    double values[5] = {};
    long reference = 0;
};

std::vector<Described> parseDescriptions(const std::string& out)
{
    std::vector<Described> all;
    for (const std::vector<std::string>& f : CalLineFields(out, 8)) {
        Described d {f[0], f[1]};
        for (int i = 0; i < 5; ++i)
            d.values[i] = std::strtod(f[2 + static_cast<size_t>(i)].c_str(), nullptr);
        d.reference = std::strtol(f[7].c_str(), nullptr, 10);
        all.push_back(d);
    }
    return all;
}

std::vector<Described> describeHere()
{
    std::vector<Described> all;
    LONG n = 0;
    VtSCalGetLong(0, 0, &n);
    for (LONG i = 0; i < n; ++i) {
        LONG h = 0;
        VtSCalGetLong(i, 2, &h);
        const OPXCAL cal = vtHandleFromId<OPXCAL>(static_cast<uint32_t>(h));
        Described d {textAttr(cal, OPXCAL_SP_NAME), textAttr(cal, OPXCAL_SP_UNIT),
            {attr(cal, OPXCAL_SP_PIXELS_PER_UNIT, 0), attr(cal, OPXCAL_SP_PIXELS_PER_UNIT, 1),
                attr(cal, OPXCAL_SP_ORIGIN, 0), attr(cal, OPXCAL_SP_ORIGIN, 1), attr(cal, OPXCAL_SP_ANGLE)}};
        LONG reference = 0;
        d.reference = VtSCalGetLong(h, 4, &reference);
        all.push_back(d);
    }
    return all;
}

TEST_F(SpatialDialog, ASessionRecordedThroughTheDialogReplaysHeadlessToTheSameCalibrations)
{
    // A calibration in millimetres, renamed, 0.5 x 1 mm per pixel, then
    // converted to microns, with its origin and angle, made a reference.
    made();
    typeIntoCombo(dialog, kNames, "Stage");
    chooseUnit(dialog, "mm");
    typeInto(dialog, kScaleX, "0.5");
    typeInto(dialog, kAspect, "2");
    click(dialog, kConvert, true);
    chooseUnit(dialog, "microns");
    typeInto(dialog, kOriginX, "12.5");
    typeInto(dialog, kOriginY, "-3");
    typeInto(dialog, kAngle, "30");
    click(dialog, kReference, true);
    // A second one in pixels per unit, on the image.
    made();
    mode(true);
    typeInto(dialog, kScaleX, "4");
    typeInto(dialog, kScaleY, "8");
    press(dialog, kApply);
    // The first chosen again.
    choose(dialog, kNames, 1);

    const std::vector<Described> here = describeHere();
    ASSERT_EQ(here.size(), 2u);
    // Known answers: 0.5 mm = 500 microns per pixel, 1 mm = 1000.
    EXPECT_EQ(here[0].name, "Stage");
    EXPECT_EQ(here[0].unit, "microns");
    EXPECT_NEAR(here[0].values[0], 1 / 500.0, 1e-15);
    EXPECT_NEAR(here[0].values[1], 1 / 1000.0, 1e-15);
    EXPECT_EQ(here[0].reference, 1);

    const std::string recorded = RecordedText();
    std::string body = "Sub Replay()\r\n Dim r As Long, doc As Long, n As Long, i As Long, h As Long, k As Long\r\n"
                       " Dim s As String, line As String, v As Single\r\n"
                       " doc = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n r = VtSCalDestroyEx(SCAL_ALL)\r\n"
                       " r = VtSCalSetLong(0, SCAL_UNIT_CONVERT, 0)\r\n";
    std::istringstream in(recorded);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos || contains(line, "VtSCalShow("))
            continue;
        body += " " + line.substr(line.find_first_not_of(" \t")) + "\r\n";
    }
    body += " r = VtSCalGetLong(0, 0, n)\r\n"
            " For i = 0 To n - 1\r\n"
            "  r = VtSCalGetLong(i, 2, h)\r\n  r = VtSCalSetLong(h, 11, 0)\r\n  line = \"cal\"\r\n"
            "  s = Space$(128)\r\n  r = VtCalGet(\"sname\", s)\r\n"
            "  line = line & \"|\" & RTrim$(Left$(s, InStr(s & Chr$(0), Chr$(0)) - 1))\r\n"
            "  s = Space$(128)\r\n  r = VtCalGet(\"sunitname\", s)\r\n"
            "  line = line & \"|\" & RTrim$(Left$(s, InStr(s & Chr$(0), Chr$(0)) - 1))\r\n"
            "  r = VtSCalGetSng(h, 60, v)\r\n  line = line & \"|\" & CStr(v)\r\n"
            "  r = VtSCalGetSng(h, 61, v)\r\n  line = line & \"|\" & CStr(v)\r\n"
            "  s = Space$(128)\r\n  r = VtCalGet(\"sxorigin\", s)\r\n"
            "  line = line & \"|\" & RTrim$(Left$(s, InStr(s & Chr$(0), Chr$(0)) - 1))\r\n"
            "  s = Space$(128)\r\n  r = VtCalGet(\"syorigin\", s)\r\n"
            "  line = line & \"|\" & RTrim$(Left$(s, InStr(s & Chr$(0), Chr$(0)) - 1))\r\n"
            "  s = Space$(128)\r\n  r = VtCalGet(\"sangleoffset\", s)\r\n"
            "  line = line & \"|\" & RTrim$(Left$(s, InStr(s & Chr$(0), Chr$(0)) - 1))\r\n"
            "  Print line & \"|\" & CStr(VtSCalGetLong(h, 4, k))\r\n"
            " Next i\r\nEnd Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Replay", body);
    ASSERT_EQ(o.status, 0) << o.err << "\n" << body;
    const std::vector<Described> replayed = parseDescriptions(o.out);
    ASSERT_EQ(replayed.size(), here.size()) << o.out << o.err << "\n" << body;
    for (size_t i = 0; i < here.size(); ++i) {
        SCOPED_TRACE(here[i].name);
        EXPECT_EQ(replayed[i].name, here[i].name);
        EXPECT_EQ(replayed[i].unit, here[i].unit);
        // The scale travels as single precision numbers.
        for (int v = 0; v < 2; ++v)
            EXPECT_NEAR(replayed[i].values[v], here[i].values[v], 1e-6 * here[i].values[v]) << v << "\n" << body;
        for (int v = 2; v < 5; ++v)
            EXPECT_NEAR(replayed[i].values[v], here[i].values[v], 1e-9) << v;
        EXPECT_EQ(replayed[i].reference, here[i].reference);
    }
}

} // namespace
} // namespace caltest::spatialdialog
