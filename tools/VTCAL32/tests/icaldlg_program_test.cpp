// The intensity calibration dialog, the free-form curve editor, the level
// picker and the optical density dialog in the program (its main frame
// and image windows in-process), driven as the user drives them: buttons
// clicked, numbers typed, the image clicked.  What they set is read back
// from the calibration library; expected values from Python's math and
// numpy.interp.
#include "calibration_in_program.h"

#include "batch_run.h"

#include "corimg.h"
#include "kspfx/kspfx.h"
#include "opxcal.h"
#include "vtmcall32_commands.h"
#include "vtproto/toolproto.h"

#include <vtsys/harness.h>
#include <vtsys/winctrl.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace caltest {
namespace {

// The tests find the windows by these captions, so the texts must match what the program shows.
// The main dialog's title goes on after this one with " - " and more, which the list test checks
// as a prefix.
constexpr const char* kMainCaption = "輝度較正";
constexpr const char* kCurveCaption = "自由曲線";
constexpr const char* kDensityCaption = "標準光学濃度";
constexpr const char* kInputPickerCaption = "入力レベル";
constexpr const char* kBlackPickerCaption = "黒レベル";

// The dialogs' controls.
enum : int {
    // The ids go by dialog: the 1200s and 1947 sit on the main dialog, the 1300s on the curve
    // editor, the 1400s on the level picker and the 1500s on the optical density dialog.
    kNew = 1200,
    kDefault = 1203,
    kOptions = 1202,
    kFreeCurve = 1207,
    kDensity = 1208,
    kUnit = 1206,
    kSamples = 1209,
    kNames = 1205,
    kReference = 1947,
    kCurveAdd = 1300,
    kCurveDelete = 1302,
    kCurvePick = 1303,
    kCurveInput = 1304,
    kCurveOutput = 1305,
    kCurveList = 1306,
    kCurveFit = 1307,
    kPickerValue = 1400,
    kPickerSize = 1401,
    kDensityBlack = 1501,
    kDensityBlackPick = 1502,
    kDensityIncident = 1503,
    kDensityDefault = 1500,
};

// The replay macros create an image of this same size, so a change here has to be made in their
// VtWsCreate lines too.
constexpr int kWidth = 64, kHeight = 48;

// Sends the dialog the notification a click would send, not the click itself. The button's own
// check state does not change, and a disabled button is not held back, so tests look at
// IsWindowEnabled separately. The handler may destroy the dialog, which is why the handle is not
// used after the send.
void press(HWND dialog, int id)
{
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    vtsys::harness::pumpPending();
}

// `text` typed into the numeric edit `id` of `dialog` over what it shows,
// then the field left (the edit's typing ends).
void typeInto(HWND dialog, int id, const std::string& text)
{
    // The answer to this message is used as a window handle: the edit inside the numeric control
    // that takes the keys. A failed assertion below returns from this helper alone; the calling
    // test goes on.
    const HWND edit = reinterpret_cast<HWND>(SendDlgItemMessage(dialog, id, 1037, 0, 0));
    ASSERT_NE(edit, nullptr);
    vtsys::harness::pumpPending();
    // Typed keys go to the window with the focus, so this comes before typeText.
    SetFocus(edit);
    // Selects the whole text, so that the first key replaces the old number. Otherwise "200" typed
    // over a shown 255 would be added to it.
    SendMessage(edit, EM_SETSEL, 0, -1);
    vtsys::harness::typeText(text);
    vtsys::harness::pumpPending();
    SendDlgItemMessage(dialog, id, 1038, 0, 0);
    vtsys::harness::pumpPending();
}

// The number a numeric control holds, written by the control through the pointer in LPARAM; the
// result is 0 if nothing is written.
double shown(HWND dialog, int id)
{
    double v = 0;
    SendDlgItemMessage(dialog, id, 1029, 0, reinterpret_cast<LPARAM>(&v));
    return v;
}

// Reads an attribute that is a single double. The library gets a bare pointer, so other kinds need
// their own buffer: the point count is read into a SHORT and the unit into a char array. A failed
// read is reported, but the test runs on.
double attr(OPXCAL cal, int code)
{
    double v = 0;
    EXPECT_EQ(OpxCalIntensityAttr(cal, code, 0, 0, &v), 0);
    return v;
}

// Calibrated values for a list of inputs, one for each and in the same order. The list comes by
// value, so the caller's own stays as it is.
std::vector<double> converted(OPXCAL cal, std::vector<double> in)
{
    std::vector<double> out(in.size());
    EXPECT_EQ(OpxCalConvert(cal, OPXCAL_CONVERT_DOUBLES, in.data(), static_cast<LONG>(in.size()), out.data()), 0);
    return out;
}

// The points as a flat list of input, output, input, output: the line from (0, 0) to (255, 255)
// comes back as {0, 0, 255, 255}. Without points the list is empty.
std::vector<double> pointsOf(OPXCAL cal)
{
    // The count is asked for first because the second call is given no buffer size: n points need
    // room for 2n doubles. A count that stays 0 or is negative skips that call.
    SHORT n = 0;
    OpxCalIntensityAttr(cal, OPXCAL_IN_POINT_COUNT, 0, 0, &n);
    std::vector<double> v(2 * static_cast<size_t>(std::max<SHORT>(n, 0)));
    if (n > 0)
        OpxCalIntensityAttr(cal, OPXCAL_IN_POINTS, 0, 0, v.data());
    return v;
}

// Counts matches that do not overlap, since each search starts behind the last match. `what` must
// not be empty, or the search would stay in one place.
size_t countOf(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// Starts each test from the same state: no calibrations, one image with known pixels in an open
// window, the intensity dialog shown and an empty statement buffer. Tests then act on `dialog`,
// and read the results from the library and from RecordedText().
class IntensityDialogs : public CalibrationToolInProgram {
protected:
    void SetUp() override
    {
        // A fatal failure inside startTool would return from startTool alone; the macro makes it
        // end SetUp as well, before anything uses a tool that did not start.
        ASSERT_NO_FATAL_FAILURE(startTool("Calibration"));
        // The calibrations an earlier test left with the library go.
        VtICalDestroyEx(-2);
        // An 8-bit image whose pixel (x, y) is 2x + y.
        image = CorImgCreateEx(kWidth, kHeight, 1, IMC_GRAY, 0);
        ASSERT_GE(image, 0);
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        std::vector<BYTE> row(kWidth);
        // The pickers' expected levels follow from this formula: (10, 20) holds 40 and (30, 7)
        // holds 67. The largest value is 2 x 63 + 47 = 173, so none wraps in a BYTE; a larger
        // image could.
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x)
                row[static_cast<size_t>(x)] = static_cast<BYTE>(2 * x + y);
            CorImgWriteRow(area, y, row.data(), 0);
        }
        CorImgCloseArea(area);
        view = OpenImageWindow(nullptr, image, nullptr, 0);
        ASSERT_NE(view, nullptr);
        vtsys::harness::pumpPending();
        // Measure > Calibration > Intensity.
        ASSERT_EQ(entry(nullptr, frame, 0, 0, 0, 1, nullptr), 0);
        // Lets the messages of the opening run before the window is looked up.
        vtsys::harness::pumpPending();
        dialog = shownWindow(kMainCaption);
        ASSERT_NE(dialog, nullptr);
        // Comes last, so that whatever starting the tool and opening the dialog recorded is
        // dropped and a test sees the statements of its own actions.
        ResetStatementBuffer();
    }
    // Runs after a failed SetUp too, so it relies on none of the fixture's fields. The
    // calibrations are destroyed while the tool is still up.
    void TearDown() override
    {
        VtICalDestroyEx(-2);
        closeTool();
    }

    // New: a calibration made, reset for the image and put on it.
    OPXCAL made()
    {
        // The result is read from the fixture's image, so that image has to be the active one when
        // this is called. The handle stays the library's: a test does not free it, and must not
        // use it once the calibration is deleted.
        press(dialog, kNew);
        const OPXCAL cal = OpxCalGetIntensity(image);
        EXPECT_NE(cal, nullptr);
        return cal;
    }

    // -1 stands for no image; SetUp accepts handles from 0 up.
    CORIMG image = -1;
    HWND view = nullptr;
    HWND dialog = nullptr;
};

TEST_F(IntensityDialogs, NewCalibrationIsResetForTheImageAndRecorded)
{
    const OPXCAL cal = made();
    EXPECT_EQ(attr(cal, OPXCAL_IN_LOW), 0.0);
    EXPECT_EQ(attr(cal, OPXCAL_IN_HIGH), 255.0);
    // Two points, (0, 0) and (255, 255): a reset calibration maps each level of the image's range
    // to itself.
    EXPECT_EQ(pointsOf(cal), (std::vector<double> {0, 0, 255, 255}));
    EXPECT_TRUE(IsDlgButtonChecked(dialog, kFreeCurve));
    const std::string& text = RecordedText();
    EXPECT_NE(text.find("vtLVal = VtICalCreate()"), std::string::npos) << text;
    EXPECT_NE(text.find("VtICalReset()"), std::string::npos) << text;
    // Its name is the selected item of the list, after <なし>.
    const HWND names = GetDlgItem(dialog, kNames);
    // Two entries are <なし> at index 0 and the new calibration at index 1.
    EXPECT_EQ(SendMessage(names, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessage(names, CB_GETCURSEL, 0, 0), 1);
}

// The cases below build on each other: each starts from the selection and the list the one before
// left, so they cannot be reordered or run alone.
TEST_F(IntensityDialogs, ListChoicesDeletesAndTheSystemCalibrationAreRecorded)
{
    const HWND names = GetDlgItem(dialog, kNames);
    // Typing without a calibration snaps the list back to <なし>.
    SetWindowText(names, "x");
    // The notification is sent by hand, as the combo box would send it after a key changed its
    // text.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kNames, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(names));
    EXPECT_EQ(SendMessage(names, CB_GETCURSEL, 0, 0), 0);
    const OPXCAL first = made();
    // The second calibration takes the first one's place on the image; the first stays in the list
    // and its handle is kept for the comparison below.
    made();
    EXPECT_EQ(SendMessage(names, CB_GETCOUNT, 0, 0), 3);
    // The caption names the image window.
    char caption[256] = {};
    GetWindowText(dialog, caption, sizeof caption);
    // rfind with start 0 can match at the very beginning and nowhere else, so this checks the
    // prefix and leaves the rest of the title open.
    EXPECT_EQ(std::string(caption).rfind("輝度較正 - ", 0), 0u) << caption;
    // One step of the session: `act` does it, `recorded` must then be found among the statements,
    // and `items` is the length of the name list afterwards, <なし> included.
    struct Case {
        const char* name;
        std::function<void()> act;
        const char* recorded;
        int items;
    };
    // Three entries stay through the selections. Deleting the current calibration leaves <なし> and
    // one calibration, which makes 2, and deleting all leaves <なし> alone, which makes 1.
    const Case cases[] = {
        {"the first chosen",
            [&] {
                // CB_SETCURSEL moves the selection without telling the parent, so the
                // CBN_SELCHANGE a user's choice would cause is sent after it.
                SendMessage(names, CB_SETCURSEL, 1, 0);
                SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kNames, CBN_SELCHANGE), reinterpret_cast<LPARAM>(names));
                EXPECT_EQ(OpxCalGetIntensity(image), first);
            },
            "VtICalSelect(\"輝度較正 0\")", 3},
        {"<なし> chosen: the image loses its calibration",
            [&] {
                SendMessage(names, CB_SETCURSEL, 0, 0);
                SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kNames, CBN_SELCHANGE), reinterpret_cast<LPARAM>(names));
                EXPECT_EQ(OpxCalGetIntensity(image), nullptr);
                // Without a calibration on the image there is nothing whose options could be
                // edited.
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kOptions)));
            },
            "VtICalSelect(\"<なし>\")", 3},
        {"the system calibration",
            [&] {
                // Index 2 is the second calibration made. Names are numbered from 0, so it is the
                // one ending in 1 that the system field must show.
                SendMessage(names, CB_SETCURSEL, 2, 0);
                SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kNames, CBN_SELCHANGE), reinterpret_cast<LPARAM>(names));
                // Drops the statement of the selection just made, so the text checked for this
                // case begins with the button below.
                ResetStatementBuffer();
                press(dialog, 1931);
                char system[128] = {};
                GetDlgItemText(dialog, 1932, system, sizeof system);
                EXPECT_STREQ(system, "輝度較正 1");
            },
            "VtICalSetSystem(ICAL_CURRENT_CAL, IMC_GRAY)", 3},
        {"delete", [&] { press(dialog, 1201); }, "VtICalDestroy()", 2},
        {"delete all", [&] { press(dialog, 1211); }, "VtICalDestroyEx(ICAL_ALL)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetStatementBuffer();
        c.act();
        vtsys::harness::pumpPending();
        EXPECT_NE(RecordedText().find(c.recorded), std::string::npos) << RecordedText();
        EXPECT_EQ(SendMessage(names, CB_GETCOUNT, 0, 0), c.items);
    }
}

TEST_F(IntensityDialogs, AResponseTableCannotBeEditedAndFloatImagesTakeUpTo1000Samples)
{
    const OPXCAL cal = made();
    for (int id : {kOptions, kDefault, kFreeCurve, kDensity, kSamples})
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
    double top = 0;
    // The answer is read as the field's upper limit: 256 for this 8-bit image, and 1000 once the
    // float image further down is active.
    SendDlgItemMessage(dialog, kSamples, 1027, 0, reinterpret_cast<LPARAM>(&top));
    EXPECT_EQ(top, 256.0);
    // The type is changed in the library behind the dialog's back, so the dialog does not yet show
    // it.
    ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_SET_TYPE, 2, 0, nullptr), 0);
    // The menu command given again makes the open dialog show the calibration's new state. The
    // checks go on with the same `dialog` handle, so the command has to renew that window and not
    // open a second one.
    entry(nullptr, frame, 0, 0, 0, 1, nullptr);
    vtsys::harness::pumpPending();
    for (int id : {kOptions, kDefault, kFreeCurve, kDensity, kSamples})
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
    EXPECT_FALSE(IsDlgButtonChecked(dialog, kFreeCurve));
    EXPECT_FALSE(IsDlgButtonChecked(dialog, kDensity));
    // A float image activated: 4 to 1000 samples.
    const CORIMG floats = CorImgCreateEx(16, 16, 1, IMC_FLOAT, 0);
    ASSERT_GE(floats, 0);
    // Opening the window makes the float image the active one, and the dialog follows the active
    // image without being reopened.
    ASSERT_NE(OpenImageWindow(nullptr, floats, nullptr, 0), nullptr);
    vtsys::harness::pumpPending();
    SendDlgItemMessage(dialog, kSamples, 1027, 0, reinterpret_cast<LPARAM>(&top));
    EXPECT_EQ(top, 1000.0);
}

// The windows opened here stay open from one type to the next; the newest is the active one, and
// its image is what the dialog judges.
TEST_F(IntensityDialogs, StepTabletsAreRefusedOnColourImages)
{
    for (int type : {IMC_RGB, IMC_RGB36, IMC_RGB48}) {
        SCOPED_TRACE(type);
        const CORIMG colour = CorImgCreateEx(16, 16, 1, type, 0);
        ASSERT_GE(colour, 0);
        const HWND window = OpenImageWindow(nullptr, colour, nullptr, 0);
        ASSERT_NE(window, nullptr);
        vtsys::harness::pumpPending();
        // Cleared for each type, so that the count of 1 below is the box of this press and not one
        // left from the type before.
        vtsys::harness::clearShownMessageBoxes();
        press(dialog, 1204);
        ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
        EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].text, "この画像ﾃﾞｰﾀ形式はｻﾎﾟｰﾄしていません");
        EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].caption, "ステップタブレット");
        EXPECT_TRUE(IsWindowVisible(dialog));
        // No system calibration for colour images either.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1931)));
        vtsys::harness::pumpPending();
    }
}

TEST_F(IntensityDialogs, OpticalDensityLevelsTypedGiveTheKnownDensities)
{
    const OPXCAL cal = made();
    // Choosing this button makes the current calibration one of optical density. It also decides
    // what the options button opens: the density dialog here, the curve editor for a free curve.
    press(dialog, kDensity);
    char unit[OPXCAL_TEXT_SIZE] = {};
    OpxCalIntensityAttr(cal, OPXCAL_IN_UNIT, 0, 0, unit);
    EXPECT_STREQ(unit, "OD");
    press(dialog, kOptions);
    const HWND density = shownWindow(kDensityCaption);
    ASSERT_NE(density, nullptr);
    // The main dialog hides while the density dialog is open and comes back when that one closes;
    // the check after OK covers the return.
    EXPECT_FALSE(IsWindowVisible(dialog));
    typeInto(density, kDensityBlack, "0");
    typeInto(density, kDensityIncident, "200");
    press(density, IDOK);
    EXPECT_FALSE(IsWindow(density));
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_EQ(attr(cal, OPXCAL_IN_BLACK), 0.0);
    EXPECT_EQ(attr(cal, OPXCAL_IN_INCIDENT), 200.0);
    // log10((200 - 0) / (v - 0)) at 200, 20 and 2.
    const std::vector<double> od = converted(cal, {200, 20, 2});
    EXPECT_NEAR(od[0], 0.0, 1e-12);
    EXPECT_NEAR(od[1], 1.0, 1e-12);
    EXPECT_NEAR(od[2], 2.0, 1e-12);
    const std::string& text = RecordedText();
    EXPECT_NE(text.find("VtICalShowFormat(1)"), std::string::npos) << text;
    EXPECT_NE(text.find("VtICalSetOptDens(0, 200)"), std::string::npos) << text;
}

TEST_F(IntensityDialogs, BlackAtOrAboveIncidentIsRefusedWithAMessage)
{
    const OPXCAL cal = made();
    press(dialog, kDensity);
    press(dialog, kOptions);
    const HWND density = shownWindow(kDensityCaption);
    ASSERT_NE(density, nullptr);
    struct Case {
        const char* black;
        const char* incident;
    };
    // Black equal to incident, black above it, and incident at 0: in each pair incident minus
    // black is not positive, and the density formula has no logarithm to take.
    for (const Case& c : {Case {"200", "200"}, Case {"250", "100"}, Case {"255", "0"}}) {
        SCOPED_TRACE(std::string(c.black) + " / " + c.incident);
        vtsys::harness::clearShownMessageBoxes();
        typeInto(density, kDensityBlack, c.black);
        typeInto(density, kDensityIncident, c.incident);
        press(density, IDOK);
        ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
        EXPECT_NE(vtsys::harness::shownMessageBoxes()[0].text.find("黒レベル"), std::string::npos);
        // The dialog stays, the calibration keeps its levels.
        EXPECT_TRUE(IsWindowVisible(density));
        // The levels are still 0 and 255, the range of the 8-bit image, so a refused OK has
        // written neither of the two numbers.
        EXPECT_EQ(attr(cal, OPXCAL_IN_BLACK), 0.0);
        EXPECT_EQ(attr(cal, OPXCAL_IN_INCIDENT), 255.0);
    }
    // Three refused presses of OK must leave no statement behind, or a replay would repeat the
    // refused levels.
    EXPECT_EQ(RecordedText().find("VtICalSetOptDens"), std::string::npos) << RecordedText();
    // Default and Cancel: the image's range stays on the calibration.
    typeInto(density, kDensityBlack, "10");
    typeInto(density, kDensityIncident, "20");
    // A valid pair closes the dialog, which is why it is opened again below. It also leaves levels
    // that differ from the defaults, so that the effect of Default can be seen.
    press(density, IDOK);
    EXPECT_EQ(attr(cal, OPXCAL_IN_INCIDENT), 20.0);
    press(dialog, kOptions);
    const HWND again = shownWindow(kDensityCaption);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(shown(again, kDensityBlack), 10.0);
    // Default writes the image's range to the calibration at once. Cancel does not take that back:
    // the levels end at 0 and 255, not at the 10 and 20 set before.
    press(again, kDensityDefault);
    press(again, IDCANCEL);
    EXPECT_EQ(attr(cal, OPXCAL_IN_BLACK), 0.0);
    EXPECT_EQ(attr(cal, OPXCAL_IN_INCIDENT), 255.0);
}

TEST_F(IntensityDialogs, CurveEditorWithNoneOneAndManyPoints)
{
    struct Case {
        const char* name;
        std::vector<std::string> typed; // in, out, in, out, ... as typed
        std::vector<double> kept;       // what the calibration holds after OK
        bool accepted;
    };
    // 51 points on a square root, typed with 9 digits (the fields take 12
    // characters); the calibration holds the numbers the texts say.
    std::vector<std::string> many;
    std::vector<double> manyKept;
    for (int i = 0; i <= 50; ++i) {
        char out[32];
        // For i = 1 this gives "2.23606798", 10 characters and so within the field. The expected
        // value is read back from the same text, not taken from sqrt, so the stored points can be
        // compared exactly.
        std::snprintf(out, sizeof out, "%.9g", std::sqrt(5.0 * i));
        many.insert(many.end(), {std::to_string(5 * i), out});
        manyKept.insert(manyKept.end(), {5.0 * i, std::strtod(out, nullptr)});
    }
    // In the refused cases `kept` is the straight line of the reset, because the editor works on
    // its own list and the calibration changes when OK accepts it.
    const Case cases[] = {
        {"no points", {}, {0, 0, 255, 255}, false},
        {"one point", {"10", "1"}, {0, 0, 255, 255}, false},
        {"two points, typed backwards", {"255", "1", "0", "0"}, {0, 0, 255, 1}, true},
        // Listed both, the older first, but refused by OK: a curve has one
        // output for each input.
        {"equal inputs", {"0", "0", "100", "0.25", "255", "1", "100", "0.75"}, {0, 0, 255, 255}, false},
        {"51 points", many, manyKept, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new calibration for each case, so that points accepted in one do not show up in the
        // next.
        const OPXCAL cal = made();
        ResetStatementBuffer();
        vtsys::harness::clearShownMessageBoxes();
        press(dialog, kOptions);
        const HWND editor = shownWindow(kCurveCaption);
        ASSERT_NE(editor, nullptr);
        // The reset's two points, deleted.
        const HWND list = GetDlgItem(editor, kCurveList);
        EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 2);
        // Deletes the first entry until none is left. The selection is set again each time because
        // the delete button works on the selected entry.
        while (SendMessage(list, LB_GETCOUNT, 0, 0) > 0) {
            SendMessage(list, LB_SETCURSEL, 0, 0);
            press(editor, kCurveDelete);
        }
        // With no typed texts the test is 0 + 1 < 0, which is false, so the loop is skipped;
        // writing size() - 1 instead would wrap around for the empty list.
        for (size_t i = 0; i + 1 < c.typed.size(); i += 2) {
            typeInto(editor, kCurveInput, c.typed[i]);
            typeInto(editor, kCurveOutput, c.typed[i + 1]);
            press(editor, kCurveAdd);
        }
        // One entry for each typed pair, equal inputs included: the list accepts them, and it is
        // OK that refuses.
        EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), static_cast<LRESULT>(c.typed.size() / 2));
        press(editor, IDOK);
        EXPECT_EQ(pointsOf(cal), c.kept);
        if (c.accepted) {
            EXPECT_FALSE(IsWindow(editor));
            EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
            const std::string& text = RecordedText();
            // One assignment for each number and one more mention in the call itself: two points
            // give 4 + 1 = 5, and 51 points give 102 + 1 = 103. The search minds upper and lower
            // case, so VtICalSetPoints does not count.
            EXPECT_EQ(countOf(text, "vtICal("), c.kept.size() + 1) << text;
            EXPECT_NE(text.find("VtICalSetPoints(vtICal(0), " + std::to_string(c.kept.size() / 2) + ", 4)"),
                std::string::npos)
                << text;
        } else {
            ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
            // Fewer than 4 texts are fewer than two points, which has its own message. The other
            // refused case names the input that occurs twice, here 100.
            EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].text,
                c.typed.size() < 4 ? "最低2点以上を指定して下さい"
                                   : "入力値 100 の点が2つ以上あります。どちらかを変更するか削除して下さい。");
            EXPECT_TRUE(IsWindowVisible(editor));
            EXPECT_EQ(RecordedText().find("VtICalSetPoints"), std::string::npos);
            // The refused editor is still open and the main dialog hidden. Destroying the editor
            // must bring the dialog back, which the check after this branch needs, as does the
            // next case.
            DestroyWindow(editor);
            vtsys::harness::pumpPending();
        }
        EXPECT_TRUE(IsWindowVisible(dialog));
    }
}

TEST_F(IntensityDialogs, EditorDefaultGivesTheImageRangeAndItsCloseBoxDiscards)
{
    // `recorded` is compared with the whole recorded text and not searched for in it, so an extra
    // statement fails the case as much as a missing one.
    struct Case {
        const char* name;
        bool close; // the close box instead of OK
        std::vector<double> kept;
        const char* recorded;
    };
    const Case cases[] = {
        // Default, OK: the straight line through the image's range, four
        // assignments and the statement (fit mode 0 shows the first entry,
        // Lagrange order 1, which OK writes as 4).
        {"default and OK", false, {0, 0, 255, 255},
            "\tvtICal(0) = 0.0\n\tvtICal(1) = 0.0\n\tvtICal(2) = 255\n\tvtICal(3) = 255\n"
            "\tret = VtICalSetPoints(vtICal(0), 2, 4)\n"},
        {"edits, then the close box", true, {0, 0, 255, 255}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OPXCAL cal = made();
        press(dialog, kOptions);
        const HWND editor = shownWindow(kCurveCaption);
        ASSERT_NE(editor, nullptr);
        // The edits add (30, 7) and delete the point at 0, so the list differs from the
        // calibration before either way of leaving is tried.
        typeInto(editor, kCurveInput, "30");
        typeInto(editor, kCurveOutput, "7");
        press(editor, kCurveAdd);
        SendMessage(GetDlgItem(editor, kCurveList), LB_SETCURSEL, 0, 0);
        press(editor, kCurveDelete);
        ResetStatementBuffer();
        if (c.close) {
            SendMessage(editor, WM_CLOSE, 0, 0);
        } else {
            // Default replaces the edited list with the two ends of the image's range; OK then
            // stores it.
            press(editor, 1310);
            press(editor, IDOK);
        }
        vtsys::harness::pumpPending();
        EXPECT_FALSE(IsWindow(editor));
        EXPECT_TRUE(IsWindowVisible(dialog));
        // Both cases end with the same points for different reasons: OK writes the straight line
        // anew, the close box leaves what the reset had put there. The recorded text tells the two
        // apart.
        EXPECT_EQ(pointsOf(cal), c.kept);
        EXPECT_EQ(RecordedText(), c.recorded);
    }
}

TEST_F(IntensityDialogs, PointsOfEqualInputAreListedInTheOrderAdded)
{
    made();
    press(dialog, kOptions);
    const HWND editor = shownWindow(kCurveCaption);
    ASSERT_NE(editor, nullptr);
    // The outputs are neither rising nor falling, so the order expected below can come from the
    // order of adding and not from a sort by output.
    for (const auto& p : {std::pair {"100", "0.25"}, std::pair {"100", "0.75"}, std::pair {"100", "0.5"}}) {
        typeInto(editor, kCurveInput, p.first);
        typeInto(editor, kCurveOutput, p.second);
        press(editor, kCurveAdd);
    }
    const HWND list = GetDlgItem(editor, kCurveList);
    // The first and last lines are the two points of the reset; the added ones stand between them
    // because the list is ordered by input.
    const char* expected[] = {"0 \t 0", "100 \t 0.25", "100 \t 0.75", "100 \t 0.5", "255 \t 255"};
    ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 5);
    for (int i = 0; i < 5; ++i) {
        char line[64] = {};
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
        EXPECT_STREQ(line, expected[i]) << i;
    }
    // The last one added is the one selected.
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 3);
}

TEST_F(IntensityDialogs, MorePointsThanVtICalHoldsAreRecordedIntoAnArrayOfTheirOwn)
{
    const OPXCAL cal = made();
    press(dialog, kOptions);
    const HWND editor = shownWindow(kCurveCaption);
    ASSERT_NE(editor, nullptr);
    const HWND list = GetDlgItem(editor, kCurveList);
    // 200 points: (i, i / 200) for i = 0 .. 199 (the reset's (0, 0) changed
    // into the first, its (255, 255) deleted).
    SendMessage(list, LB_SETCURSEL, 1, 0);
    press(editor, kCurveDelete);
    // Starts at 1 because the point (0, 0) is still in the list.
    for (int i = 1; i < 200; ++i) {
        typeInto(editor, kCurveInput, std::to_string(i));
        // to_string writes six decimals, so 1 / 200 becomes "0.005000", 8 characters, which fits
        // the field.
        typeInto(editor, kCurveOutput, std::to_string(i / 200.0).substr(0, 8));
        press(editor, kCurveAdd);
    }
    press(editor, IDOK);
    EXPECT_FALSE(IsWindow(editor));
    EXPECT_EQ(pointsOf(cal).size(), 400u);
    const std::string& text = RecordedText();
    const size_t dim = text.find("Dim vtICalPoints");
    ASSERT_NE(dim, std::string::npos) << text.substr(0, 400);
    // A Basic array is declared with its last index: 200 points are 400 numbers, 0 to 399.
    EXPECT_NE(text.find("(399) As Single", dim), std::string::npos);
    // The shared vtICal array must not appear at all: neither the assignments nor the call may use
    // it for this many points.
    EXPECT_EQ(text.find("vtICal("), std::string::npos);
    EXPECT_NE(text.find("(0), 200, 4)"), std::string::npos);
    // Replayed headless: the same 200 points.
    std::string body = "Sub ReplayMany()\r\n Dim r As Long, doc As Long, n As Long, d(0) As Double, e(0) As Double\r\n"
                       " doc = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n";
    // Builds the macro from the recorded lines: blank ones are left out and the indentation is
    // made one blank. Lines that show the dialog are dropped, since the replay has no windows. The
    // search includes the bracket, so VtICalShowFormat( is kept.
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find("VtICalShow(") == std::string::npos && line.find_first_not_of(" \t") != std::string::npos)
            body += " " + line.substr(line.find_first_not_of(" \t")) + "\r\n";
    body += " r = VtICalGetLong(ICAL_CURRENT_CAL, 5, n)\r\n d(0) = 150.5\r\n"
            " r = VtICalCalibValues(ICAL_CURRENT_CAL, 1, d(0), e(0))\r\n Print CStr(n) & \" \" & CStr(e(0))\r\nEnd "
            "Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("ReplayMany", body);
    EXPECT_EQ(o.status, 0) << o.err;
    // The recorded numbers pass through Singles (the macros' arrays are):
    // numpy.interp(150.5, [150, 151], [float32(0.75), float32(0.755)])
    //   = 0.7524999976158142
    ASSERT_EQ(o.out.rfind("200 ", 0), 0u) << o.out << o.err;
    // The first four characters are "200 ", the point count checked above, and the number starts
    // behind them.
    EXPECT_NEAR(std::strtod(o.out.c_str() + 4, nullptr), 0.7524999976158142, 1e-12) << o.out;
}

TEST_F(IntensityDialogs, CurvePointsConvertAsNumpyInterpolates)
{
    const OPXCAL cal = made();
    press(dialog, kOptions);
    HWND editor = shownWindow(kCurveCaption);
    ASSERT_NE(editor, nullptr);
    const HWND list = GetDlgItem(editor, kCurveList);
    while (SendMessage(list, LB_GETCOUNT, 0, 0) > 0) {
        SendMessage(list, LB_SETCURSEL, 0, 0);
        press(editor, kCurveDelete);
    }
    for (const auto& p : {std::pair {"0", "0"}, std::pair {"255", "1"}}) {
        typeInto(editor, kCurveInput, p.first);
        typeInto(editor, kCurveOutput, p.second);
        press(editor, kCurveAdd);
    }
    press(editor, IDOK);
    // numpy.interp([127.5, 0, 255, 51], [0, 255], [0, 1]) = [0.5, 0, 1, 0.2]
    const std::vector<double> v = converted(cal, {127.5, 0, 255, 51});
    EXPECT_NEAR(v[0], 0.5, 1e-12);
    EXPECT_NEAR(v[1], 0.0, 1e-12);
    EXPECT_NEAR(v[2], 1.0, 1e-12);
    EXPECT_NEAR(v[3], 0.2, 1e-12);
    // Three more points, typed: (64, 0.5), (128, 0.6), (192, 0.9).
    press(dialog, kOptions);
    editor = shownWindow(kCurveCaption);
    ASSERT_NE(editor, nullptr);
    // Typed out of order on purpose of the check below: entry 1 must be the 64, between the 0 and
    // the 128, although 128 was added first.
    for (const auto& p : {std::pair {"128", "0.6"}, std::pair {"64", "0.5"}, std::pair {"192", "0.9"}}) {
        typeInto(editor, kCurveInput, p.first);
        typeInto(editor, kCurveOutput, p.second);
        press(editor, kCurveAdd);
    }
    char line[64] = {};
    SendMessage(GetDlgItem(editor, kCurveList), LB_GETTEXT, 1, reinterpret_cast<LPARAM>(line));
    EXPECT_STREQ(line, "64 \t 0.5");
    press(editor, IDOK);
    // numpy.interp([32, 96, 160, 224, 10], [0, 64, 128, 192, 255],
    //              [0, 0.5, 0.6, 0.9, 1])
    //   = [0.25, 0.55, 0.75, 0.95079365079365075, 0.078125]
    const std::vector<double> w = converted(cal, {32, 96, 160, 224, 10});
    // Worked by hand, 10 lies in the first piece: 0.5 x 10 / 64 = 0.078125. 224 lies in the last:
    // 0.9 + 0.1 x 32 / 63 = 0.950794.
    const double expected[] = {0.25, 0.55, 0.75, 0.95079365079365075, 0.078125};
    for (size_t i = 0; i < w.size(); ++i)
        EXPECT_NEAR(w[i], expected[i], 1e-12) << i;
}

TEST_F(IntensityDialogs, InputPickerAveragesTheSquareUnderTheClick)
{
    made();
    press(dialog, kOptions);
    const HWND editor = shownWindow(kCurveCaption);
    ASSERT_NE(editor, nullptr);
    SendMessage(GetDlgItem(editor, kCurveList), LB_SETCURSEL, 0, 0);
    // The picker opens in the editor's place, and the editor must be hidden until the picker
    // closes.
    press(editor, kCurvePick);
    const HWND picker = shownWindow(kInputPickerCaption);
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(IsWindowVisible(editor));
    // 5 x 5: the pixels 2x + y around image point (10, 20), mean 40.
    const HWND sizes = GetDlgItem(picker, kPickerSize);
    SendMessage(sizes, CB_SETCURSEL, 2, 0);
    SendMessage(picker, WM_COMMAND, MAKEWPARAM(kPickerSize, CBN_SELCHANGE), reinterpret_cast<LPARAM>(sizes));
    POINT at {10, 20}, client {};
    // The request holds pointers to `at` and `client`. Changing `at` and sending it again
    // therefore renews `client`, as is done for the corner below; both variables must outlive the
    // request.
    PointListRequest toWindow {view, &at, &client, 1};
    SendMessage(frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&toWindow));
    vtsys::harness::mouseDown(view, client.x, client.y);
    vtsys::harness::mouseUp(view, client.x, client.y);
    vtsys::harness::pumpPending();
    char text[64] = {};
    GetDlgItemText(picker, kPickerValue, text, sizeof text);
    EXPECT_STREQ(text, "40");
    // Dragged to the corner (0, 0) with 5 x 5: 9 pixels, mean (0+1+2+2+3+4+4+5+6)/9 = 3.
    at = {0, 0};
    SendMessage(frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&toWindow));
    // The button goes down 5 pixels away and the mouse is then moved to the corner, so the value
    // read must come from the drag. At (0, 0) the square is cut to x and y from 0 to 2, the 9
    // pixels of the mean.
    vtsys::harness::mouseDown(view, client.x + 5, client.y + 5);
    vtsys::harness::mouseMove(view, client.x, client.y, MK_LBUTTON);
    vtsys::harness::mouseUp(view, client.x, client.y);
    vtsys::harness::pumpPending();
    GetDlgItemText(picker, kPickerValue, text, sizeof text);
    EXPECT_STREQ(text, "3");
    press(picker, IDOK);
    EXPECT_FALSE(IsWindow(picker));
    EXPECT_TRUE(IsWindowVisible(editor));
    // OK in the picker puts the level into the editor's input field; it does not yet change a
    // point of the calibration.
    EXPECT_EQ(shown(editor, kCurveInput), 3.0);
    // The size is kept for the next picker.
    CkSetting settings(frame, "Calibration");
    // What is stored is the side of the square, 5, and not its index 2 in the list of sizes.
    EXPECT_EQ(settings.GetInt("CursorSize", 0), 5);
}

TEST_F(IntensityDialogs, BlackPickerSetsTheLevelAtOnce)
{
    const OPXCAL cal = made();
    press(dialog, kDensity);
    press(dialog, kOptions);
    const HWND density = shownWindow(kDensityCaption);
    ASSERT_NE(density, nullptr);
    press(density, kDensityBlackPick);
    const HWND picker = shownWindow(kBlackPickerCaption);
    ASSERT_NE(picker, nullptr);
    // 1 x 1 at (30, 7): 67.
    const HWND sizes = GetDlgItem(picker, kPickerSize);
    SendMessage(sizes, CB_SETCURSEL, 0, 0);
    SendMessage(picker, WM_COMMAND, MAKEWPARAM(kPickerSize, CBN_SELCHANGE), reinterpret_cast<LPARAM>(sizes));
    // The expected level is 2 x 30 + 7 = 67; with a square of one pixel no mean is involved.
    POINT at {30, 7}, client {};
    PointListRequest toWindow {view, &at, &client, 1};
    SendMessage(frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&toWindow));
    vtsys::harness::click(view, client.x, client.y);
    vtsys::harness::pumpPending();
    press(picker, IDOK);
    // The density dialog is still open and its OK has not been pressed, so the level was written
    // by the picker's OK.
    EXPECT_EQ(attr(cal, OPXCAL_IN_BLACK), 67.0);
    EXPECT_TRUE(IsWindowVisible(density));
    EXPECT_EQ(shown(density, kDensityBlack), 67.0);
    // Cancel keeps the picked level.
    press(density, IDCANCEL);
    EXPECT_EQ(attr(cal, OPXCAL_IN_BLACK), 67.0);
}

// What a calibration is, one line each, as the replay prints it: name,
// type, unit, black, incident, number of points, then the calibrated values
// of 200, 20, 2 and 127.5.
struct Described {
    // The point count stays text, because it is compared as printed; the levels and values are
    // turned into numbers, so that 200 and 200.0 count as equal.
    std::string name, type, unit;
    double black = 0, incident = 0;
    std::string points;
    double values[4] = {};
};

// Turns the replay's output into descriptions. Each line gives ten fields: 0 to 5 are name, type,
// unit, black, incident and point count, and 6 to 9 the four calibrated values. The order has to
// match the macro's Print line and its keys array.
std::vector<Described> parseDescriptions(const std::string& out)
{
    std::vector<Described> all;
    for (const std::vector<std::string>& f : CalLineFields(out, 10)) {
        Described d {f[0], f[1], f[2], std::strtod(f[3].c_str(), nullptr), std::strtod(f[4].c_str(), nullptr), f[5]};
        for (int i = 0; i < 4; ++i)
            d.values[i] = std::strtod(f[6 + static_cast<size_t>(i)].c_str(), nullptr);
        all.push_back(d);
    }
    return all;
}

// The same description of every listed calibration, read through the
// commands in this process.
std::vector<Described> describeHere()
{
    std::vector<Described> all;
    LONG n = 0;
    VtICalGetLong(0, 0, &n);
    for (LONG i = 0; i < n; ++i) {
        LONG h = 0;
        VtICalGetLong(i, 2, &h);
        // Makes the calibration current, because VtCalGet below takes no handle and answers for
        // the current one. As a side effect the last one listed is current when the function
        // returns.
        VtICalSetLong(h, 10, 0);
        auto key = [](const char* k) {
            char text[256] = {};
            VtCalGet(k, text);
            return std::string(text);
        };
        Described d {key("iname"), key("itype"), key("iunitname"), std::strtod(key("iblack").c_str(), nullptr),
            std::strtod(key("iincident").c_str(), nullptr), key("inumpoints")};
        // The same inputs in the same order as d(0) to d(3) in the replay macro; the two must be
        // changed together.
        const double in[4] = {200, 20, 2, 127.5};
        VtICalCalibValues(-1, 4, in, d.values);
        all.push_back(d);
    }
    return all;
}

TEST_F(IntensityDialogs, ASessionRecordedThroughTheDialogsReplaysHeadlessToTheSameCalibrations)
{
    // An optical density calibration, black 0 and incident 200, renamed,
    // with its own unit and 128 samples.
    made();
    press(dialog, kDensity);
    press(dialog, kOptions);
    HWND density = shownWindow(kDensityCaption);
    ASSERT_NE(density, nullptr);
    typeInto(density, kDensityBlack, "0");
    typeInto(density, kDensityIncident, "200");
    press(density, IDOK);
    const HWND names = GetDlgItem(dialog, kNames);
    SetWindowText(names, "Film density");
    // A rename is a changed text followed by leaving the field, so both notifications are sent, in
    // that order.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kNames, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(names));
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kNames, CBN_KILLFOCUS), reinterpret_cast<LPARAM>(names));
    typeInto(dialog, kUnit, "D");
    typeInto(dialog, kSamples, "128");
    EXPECT_EQ(shown(dialog, kSamples), 128.0);
    // A free curve through (0, 0), (64, 0.5) and (255, 1), taken out of the
    // reference set.
    made();
    // A new calibration is a free curve, so the options button opens the curve editor this time,
    // although the density dialog came up before.
    press(dialog, kOptions);
    const HWND editor = shownWindow(kCurveCaption);
    ASSERT_NE(editor, nullptr);
    const HWND list = GetDlgItem(editor, kCurveList);
    while (SendMessage(list, LB_GETCOUNT, 0, 0) > 0) {
        SendMessage(list, LB_SETCURSEL, 0, 0);
        press(editor, kCurveDelete);
    }
    for (const auto& p : {std::pair {"0", "0"}, std::pair {"255", "1"}, std::pair {"64", "0.5"}}) {
        typeInto(editor, kCurveInput, p.first);
        typeInto(editor, kCurveOutput, p.second);
        press(editor, kCurveAdd);
    }
    press(editor, IDOK);
    // The reference box cleared, as a click clears it.
    CheckDlgButton(dialog, kReference, BST_UNCHECKED);
    press(dialog, kReference);
    // The first one chosen again.
    SendMessage(names, CB_SETCURSEL, 1, 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kNames, CBN_SELCHANGE), reinterpret_cast<LPARAM>(names));
    vtsys::harness::pumpPending();

    // A copy, not a reference: describeHere() and the replay come later, and the macro has to be
    // built from the session alone.
    const std::string recorded = RecordedText();
    for (const char* statement : {"VtICalShowFormat(1)", "VtICalSetOptDens(0, 200)", "VtICalSetName(\"Film density\")",
             "VtICalSetUnitName(\"D\")", "VtICalSetSamples(128)", "VtICalSetPoints(vtICal(0), 3, 4)",
             "VtICalSetLong(ICAL_CURRENT_CAL, ICAL_REMOVE_FROM_REF, 0)", "VtICalSelect(\"Film density\")"})
        EXPECT_NE(recorded.find(statement), std::string::npos) << statement << "\n" << recorded;
    const std::vector<Described> here = describeHere();
    ASSERT_EQ(here.size(), 2u);

    std::string body = "Sub Replay()\r\n Dim r As Long, doc As Long, n As Long, i As Long, h As Long, k As Integer\r\n"
                       " Dim s As String, line As String, d(3) As Double, e(3) As Double\r\n"
                       " Dim keys(5) As String\r\n"
                       " keys(0) = \"iname\": keys(1) = \"itype\": keys(2) = \"iunitname\"\r\n"
                       " keys(3) = \"iblack\": keys(4) = \"iincident\": keys(5) = \"inumpoints\"\r\n"
                       " doc = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n r = VtICalDestroyEx(ICAL_ALL)\r\n";
    std::istringstream in(recorded);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        if (line.find("VtICalShow(") != std::string::npos)
            continue;
        // The macro starts from an empty list, so the recorded calls create the calibrations in
        // the same order as the session did, and the two lists can be compared by index.
        body += " " + line.substr(line.find_first_not_of(" \t")) + "\r\n";
    }
    // The macro's counterpart of describeHere(), one printed line for each calibration. The string
    // is filled with 128 blanks before VtCalGet writes into it, then cut at the first null
    // character; the null added in InStr makes sure one is found.
    body += " r = VtICalGetLong(0, 0, n)\r\n"
            " For i = 0 To n - 1\r\n"
            "  r = VtICalGetLong(i, 2, h)\r\n  r = VtICalSetLong(h, 10, 0)\r\n  line = \"cal\"\r\n"
            "  For k = 0 To 5\r\n"
            "   s = Space$(128)\r\n"
            "   r = VtCalGet(keys(k), s)\r\n"
            "   line = line & \"|\" & RTrim$(Left$(s, InStr(s & Chr$(0), Chr$(0)) - 1))\r\n"
            "  Next k\r\n"
            "  d(0) = 200: d(1) = 20: d(2) = 2: d(3) = 127.5\r\n"
            "  r = VtICalCalibValues(ICAL_CURRENT_CAL, 4, d(0), e(0))\r\n"
            "  Print line & \"|\" & CStr(e(0)) & \"|\" & CStr(e(1)) & \"|\" & CStr(e(2)) & \"|\" & CStr(e(3))\r\n"
            " Next i\r\nEnd Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Replay", body);
    ASSERT_EQ(o.status, 0) << o.err << "\n" << body;
    const std::vector<Described> replayed = parseDescriptions(o.out);
    // The sizes have to agree before the loop below indexes both lists; the output and the macro
    // are printed to show what the replay did.
    ASSERT_EQ(replayed.size(), here.size()) << o.out << o.err << "\n" << body;
    for (size_t i = 0; i < here.size(); ++i) {
        SCOPED_TRACE(here[i].name);
        EXPECT_EQ(replayed[i].name, here[i].name);
        EXPECT_EQ(replayed[i].type, here[i].type);
        EXPECT_EQ(replayed[i].unit, here[i].unit);
        EXPECT_EQ(replayed[i].black, here[i].black);
        EXPECT_EQ(replayed[i].incident, here[i].incident);
        EXPECT_EQ(replayed[i].points, here[i].points);
        // The values have been printed as text and read back, hence a tolerance here, where the
        // typed levels above are compared exactly.
        for (int v = 0; v < 4; ++v)
            EXPECT_NEAR(replayed[i].values[v], here[i].values[v], 1e-9) << v;
    }
    // The optical density known answers, replayed: log10(200 / v).
    ASSERT_FALSE(replayed.empty());
    // Checked against fixed answers as well, since a mistake shared by the session and its replay
    // would pass the comparison above.
    EXPECT_EQ(replayed[0].name, "Film density");
    EXPECT_EQ(replayed[0].unit, "D");
    EXPECT_NEAR(replayed[0].values[0], 0.0, 1e-12);
    EXPECT_NEAR(replayed[0].values[1], 1.0, 1e-12);
    EXPECT_NEAR(replayed[0].values[2], 2.0, 1e-12);
    // numpy.interp(127.5, [0, 64, 255], [0, 0.5, 1]) = 0.66623036649214662
    EXPECT_NEAR(replayed[1].values[3], 0.66623036649214662, 1e-12);
}

} // namespace
} // namespace caltest
