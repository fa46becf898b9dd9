// The new image dialog and the blank image it creates.
#include "ui/command.h"
#include "corimg.h"
#include "batch_run.h"
#include "frame_fixture.h"
#include "ui/imagewin.h"
#include "ui/newimage.h"
#include "model/record.h"
#include "model/settings.h"
#include "model/toolmod.h"

#include <vtsys/harness.h>
#include <vtutil/datafile.h>
#include <vtutil/settings.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <locale.h>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>

namespace {

// Drives the new image dialog from a responder callback and checks what results: the returned
// values, the image, the recorded macro statement, the stored settings and the message boxes. A
// test that answers the dialog installs its steps with respond() first, because they run while
// RunNewImageDialog or CreateNewImage is still waiting. The fixture stores known defaults (320 x
// 200 pixels, 300 dpi, one frame), so expected numbers can be worked out by hand. Later tests also
// run recorded statements in the headless program and compare the saved file with the image made
// here.
void setEdit(HWND dialog, int id, const char* text)
{
    SetDlgItemText(dialog, id, text);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void selectRow(HWND dialog, int id, int row)
{
    // CB_SETCURSEL does not notify the parent, so the dialog learns of the new row from the
    // CBN_SELCHANGE sent after it.
    SendDlgItemMessage(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void click(HWND dialog, int id)
{
    // SendMessage returns after the dialog has handled the click, so the next step of a callback
    // already sees its effect.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::string text(HWND dialog, int id)
{
    // Zeroed, so a control that delivers nothing reads as an empty string; text beyond 99
    // characters is cut.
    char buffer[100] = {};
    GetDlgItemText(dialog, id, buffer, sizeof buffer);
    return buffer;
}

class NewImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
        HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS);
        ASSERT_NE(root, nullptr);
        // Unit 2 is pixels, so tests that leave the unit alone type widths and heights as pixel
        // counts. Class 1 shows up as IMC_GRAY in the recorded statement.
        for (auto [name, value] : {std::pair {"Class", 1}, {"Width", 320}, {"Height", 200}, {"Resolution", 300},
                 {"Unit", 2}, {"NumberOfFrames", 1}})
            SetRegistryInt("FileNew", name, value, root);
        CloseRootKey(root);
        programSettings().prfWsPrefix = "New";
        SetRecordingFlag(1);
        // Recording is switched on and the buffer emptied last, so RecordedText() holds what the
        // test itself caused.
        ResetStatementBuffer();
        vtsys::harness::clearShownMessageBoxes();
    }
    // The responder, the recording flag and the hooks are global and outlive the fixture object;
    // left in place they would act on the next test.
    void TearDown() override
    {
        vtsys::harness::setDialogResponder(nullptr);
        SetRecordingFlag(0);
        closeMainFrame(frame);
        SetImageWindowHooks({});
        SetOpenImageFileHook(nullptr);
    }
    // The steps often hold references to a test's locals. Replace them before opening another
    // dialog once those locals are gone; TearDown clears them at the end.
    void respond(std::function<void(HWND)> steps) { vtsys::harness::setDialogResponder(std::move(steps)); }
    HWND frame = nullptr;
};

TEST_F(NewImage, CreatesTheChosenTypeSizeAndFramesAndRecordsIt)
{
    respond([](HWND dialog) {
        selectRow(dialog, 1101, 2); // 16-bit grey
        setEdit(dialog, 1103, "640");
        setEdit(dialog, 1104, "480");
        setEdit(dialog, 1111, "3");
        click(dialog, IDOK);
    });
    const int image = CreateNewImage();
    ASSERT_GE(image, 0);
    // The start values are ones the checks below would reject, so a query that writes nothing is
    // noticed.
    LONG type = -1, frames = 0, modified = 0;
    WORD size[2] = {};
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
    CorImgControl(image, COR_CTL_MODIFIED, 0, 0, &modified);
    EXPECT_EQ(type, IMC_GRAY16);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(size[0], 640);
    EXPECT_EQ(size[1], 480);
    EXPECT_EQ(modified, 1);
    // More than one frame records VtWsCreateEx with the frame count as its last argument; 300 is
    // the stored resolution, which the steps did not touch.
    EXPECT_EQ(RecordedText(), "\tret = VtWsCreateEx(640, 480, 300, IMC_GRAY16, 3)\n");
    CorImgFree(image);

    // The choice is the next default.
    std::string width;
    // Reads the width field of a second dialog and cancels: the 640 can come only from what OK
    // stored in the first one.
    respond([&](HWND dialog) {
        width = text(dialog, 1103);
        click(dialog, IDCANCEL);
    });
    EXPECT_EQ(CreateNewImage(), -1);
    EXPECT_EQ(width, "640");
}

TEST_F(NewImage, OneFrameRecordsVtWsCreateAndPaintsWhite)
{
    respond([](HWND dialog) { click(dialog, IDOK); });
    const int image = CreateNewImage();
    ASSERT_GE(image, 0);
    // With one frame the shorter VtWsCreate is recorded, without a frame argument.
    EXPECT_EQ(RecordedText(), "\tret = VtWsCreate(320, 200, 300, IMC_GRAY)\n");
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    ASSERT_TRUE(area);
    // Row 199 is the last of 200 and byte 319 the last pixel of an 8-bit row, so the two checks
    // reach both ends of the final row.
    const auto* row = static_cast<const unsigned char*>(CorImgGetRowPtr(area, 199));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row[0], 255);
    EXPECT_EQ(row[319], 255);
    CorImgCloseArea(area);
    CorImgFree(image);
}

TEST_F(NewImage, CancelCreatesNothing)
{
    respond([](HWND dialog) {
        setEdit(dialog, 1103, "999");
        click(dialog, IDCANCEL);
    });
    EXPECT_EQ(CreateNewImage(), -1);
    EXPECT_EQ(RecordedText(), "");
    int width = 0;
    // A second dialog accepted without changes shows that the 999 typed before Cancel was not
    // stored. Null may be passed for the values a caller does not want.
    respond([](HWND dialog) { click(dialog, IDOK); });
    ASSERT_EQ(RunNewImageDialog(&width, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(width, 320);
}

TEST_F(NewImage, AnOverflowingSizeDisablesCreate)
{
    bool disabled = false, enabledAgain = false;
    std::string shown;
    respond([&](HWND dialog) {
        // 65536 is one more than a side may have. The dialog reacts while the text is typed:
        // control 1109 shows the overflow and the create button is disabled before OK is pressed.
        setEdit(dialog, 1103, "65536");
        disabled = !IsWindowEnabled(GetDlgItem(dialog, IDOK));
        shown = text(dialog, 1109);
        setEdit(dialog, 1103, "65535");
        enabledAgain = IsWindowEnabled(GetDlgItem(dialog, IDOK)) != 0;
        click(dialog, IDCANCEL);
    });
    RunNewImageDialog(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(disabled);
    EXPECT_EQ(shown, "<overflow>");
    EXPECT_TRUE(enabledAgain);
}

TEST_F(NewImage, ALowResolutionIsRefusedAtOk)
{
    bool stillOpen = false;
    respond([&](HWND dialog) {
        setEdit(dialog, 1102, "5");
        click(dialog, IDOK);
        // A refused OK leaves the dialog open, so the same callback can correct the value and
        // press OK again; the result 1 belongs to that second press.
        stillOpen = IsWindow(dialog) != 0;
        setEdit(dialog, 1102, "300");
        click(dialog, IDOK);
    });
    EXPECT_EQ(RunNewImageDialog(nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_TRUE(stillOpen);
    ASSERT_FALSE(vtsys::harness::shownMessageBoxes().empty());
    EXPECT_EQ(vtsys::harness::shownMessageBoxes().front().text, "The resolution must lie between 10 and 9999.");
}

TEST_F(NewImage, LengthsAndResolutionFollowTheUnit)
{
    std::string resolution, width, resolutionBack;
    int widthAfterDouble = 0;
    respond([&](HWND dialog) {
        // Row 0 of the unit list is the length unit of the locale, inches or centimetres, so the
        // expected values branch on GetDefaultUnits().
        selectRow(dialog, 1105, 0);
        resolution = text(dialog, 1102);
        width = text(dialog, 1103);
        if (GetDefaultUnits() == 1) {
            setEdit(dialog, 1102, "600");
            widthAfterDouble = 1;
        } else {
            setEdit(dialog, 1102, "236"); // 236 dots / cm is 599 dpi
        }
        click(dialog, IDOK);
    });
    int w = 0, res = 0;
    ASSERT_EQ(RunNewImageDialog(&w, nullptr, nullptr, &res, nullptr), 1);
    if (GetDefaultUnits() == 1) {
        EXPECT_EQ(resolution, "300");
        EXPECT_EQ(width, "1.0666");
        EXPECT_EQ(res, 600);
        EXPECT_EQ(w, 640);
    } else {
        EXPECT_EQ(resolution, "118");
        EXPECT_EQ(width, "2.7093");
        // 236 dots per centimetre give (5994400 + 5000) / 10000 = 599 dpi, and the 320 pixels
        // follow: 599 x 320 / 300 = 638.
        EXPECT_EQ(res, (236 * 100 * 254 + 5000) / 10000);
        EXPECT_EQ(w, res * 320 / 300);
    }
    (void)widthAfterDouble;
}

TEST_F(NewImage, TheCommandOpensAnUntitledWindow)
{
    RegisterImageDocumentTemplates();
    respond([](HWND dialog) { click(dialog, IDOK); });
    HWND view = NewImageCommand();
    ASSERT_NE(view, nullptr);
    char name[64] = {};
    GetWindowName(view, name, sizeof name);
    // The name is the prefix "New" that SetUp put into the program settings, followed by a
    // three-digit number.
    EXPECT_STREQ(name, "New000");
}

} // namespace

// On a screen only visible controls are drawn and take input: every control
// of the dialog is shown.
TEST_F(NewImage, EveryControlOfTheDialogIsVisible)
{
    int controls = 0, hidden = 0;
    respond([&](HWND dialog) {
        // Walks the direct children from first to last. The count is checked as well, because a
        // dialog without children would have no hidden ones either and would pass.
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            ++controls;
            if (!IsWindowVisible(child))
                ++hidden;
        }
        click(dialog, IDCANCEL);
    });
    EXPECT_EQ(CreateNewImage(), -1);
    EXPECT_GT(controls, 10);
    EXPECT_EQ(hidden, 0);
}

namespace newimage_tests {

// The locale of the process for one test: the measurement system decides
// whether the unit list offers inches or centimetres, the numeric one the
// thousands separator of the memory estimate.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name)
    {
        // m_had keeps "not set" apart from "set to an empty string", so the destructor can restore
        // either state.
        if (const char* old = std::getenv("LC_ALL"))
            m_old = old, m_had = true;
        setenv("LC_ALL", name, 1);
        // Setting the variable succeeds for any name. Creating a locale object is what shows
        // whether the locale is installed: newlocale returns null if it is not.
        locale_t probe = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
        m_available = probe != static_cast<locale_t>(nullptr);
        if (probe)
            freelocale(probe);
    }
    // Restores the environment when the scope ends, also when a failed assertion or a skip leaves
    // the test early.
    ~ScopedLocale()
    {
        if (m_had)
            setenv("LC_ALL", m_old.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    // Must be asked before relying on the locale, since LC_ALL is changed even when the locale is
    // missing.
    bool available() const { return m_available; }

private:
    std::string m_old;
    bool m_had = false;
    bool m_available = false;
};

// The stored defaults of the dialog with some values replaced.
void storeSettings(HWND frame, std::initializer_list<std::pair<const char*, int>> values)
{
    HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS);
    // A fatal assertion leaves this helper alone, not the test that called it, so callers wrap the
    // call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_NE(root, nullptr);
    for (auto [name, value] : {std::pair {"Class", 1}, {"Width", 320}, {"Height", 200}, {"Resolution", 300},
             {"Unit", 2}, {"NumberOfFrames", 1}})
        SetRegistryInt("FileNew", name, value, root);
    // Written after the six defaults, so a replaced value wins. Each call thus starts from the
    // same base, and an empty list restores the defaults.
    for (auto [name, value] : values)
        SetRegistryInt("FileNew", name, value, root);
    CloseRootKey(root);
}

int storedSetting(HWND frame, const char* name)
{
    HKEY root = OpenRootKey(frame, 1, KEY_READ);
    // The fallback is a number no test stores, so a missing entry cannot pass for a stored 0 or
    // -1.
    const int value = GetRegistryInt("FileNew", name, -12345, root);
    if (root)
        CloseRootKey(root);
    return value;
}

// Filled by position in shown() and in the table of expected values; the six members have one
// type, so a changed order would compile and compare the wrong fields.
struct Shown {
    std::string resolution, width, height, resLabel, widthLabel, heightLabel;
};

Shown shown(HWND dialog)
{
    return {text(dialog, 1102), text(dialog, 1103), text(dialog, 1104), text(dialog, 1106), text(dialog, 1107),
        text(dialog, 1108)};
}

// The fields for each unit, from the conversions of the unit helpers:
// lengths are pixels x 10000 / dpi in inches and pixels x 25400 / dpi in
// centimetres (integer quotient, four decimals); the resolution in dots per
// centimetre is ((dpi x 10000 + 127) / 254) / 100.
TEST_F(NewImage, TheFieldsShowEachUnitAsTheUnitHelpersConvert)
{
    struct Case {
        const char* locale;
        int unit; // stored unit code: 0 cm, 1 inches, 2 pixels
        int resolution, width, height;
        Shown expected;
    } const cases[] = {
        {"en_US.utf8", 1, 300, 320, 200, {"300", "1.0666", "0.6666", "Dots / Inch:", "inch", "inch"}},
        {"de_DE.utf8", 0, 300, 320, 200, {"118", "2.7093", "1.6933", "Dots / cm:", "cm", "cm"}},
        {"en_US.utf8", 2, 300, 320, 200, {"300", "320", "200", "Dots / Inch:", "pixels", "pixels"}},
        {"de_DE.utf8", 2, 300, 320, 200, {"300", "320", "200", "Dots / Inch:", "pixels", "pixels"}},
        {"en_US.utf8", 1, 72, 100, 1, {"72", "1.3888", "0.0138", "Dots / Inch:", "inch", "inch"}},
        {"de_DE.utf8", 0, 72, 100, 1, {"28", "3.5277", "0.0352", "Dots / cm:", "cm", "cm"}},
        {"de_DE.utf8", 0, 600, 1, 65535, {"236", "0.0042", "277.4315", "Dots / cm:", "cm", "cm"}},
        {"en_US.utf8", 1, 9999, 65535, 9999, {"9999", "6.5541", "1.0000", "Dots / Inch:", "inch", "inch"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " unit " + std::to_string(c.unit) + " at " + std::to_string(c.resolution));
        ScopedLocale locale(c.locale);
        // A missing locale skips the whole test, including the cases after this one.
        if (!locale.available())
            GTEST_SKIP() << c.locale << " is not installed";
        // Opened with the unit stored, and switched to it in the unit list
        // from pixels: both show the same.
        for (const bool switched : {false, true}) {
            // In the switched pass the dialog opens in pixels and the callback selects the unit,
            // so the conversion runs on a change of the list instead of at opening.
            ASSERT_NO_FATAL_FAILURE(storeSettings(frame,
                {{"Unit", switched ? 2 : c.unit}, {"Resolution", c.resolution}, {"Width", c.width},
                    {"Height", c.height}}));
            Shown got;
            // CB_GETCURSEL answers -1 for no selection, so -2 shows that the callback did not run.
            int row = -2;
            respond([&](HWND dialog) {
                if (switched)
                    selectRow(dialog, 1105, c.unit == 2 ? 1 : 0);
                got = shown(dialog);
                row = static_cast<int>(SendDlgItemMessage(dialog, 1105, CB_GETCURSEL, 0, 0));
                click(dialog, IDCANCEL);
            });
            RunNewImageDialog(nullptr, nullptr, nullptr, nullptr, nullptr);
            EXPECT_EQ(got.resolution, c.expected.resolution) << switched;
            EXPECT_EQ(got.width, c.expected.width) << switched;
            EXPECT_EQ(got.height, c.expected.height) << switched;
            EXPECT_EQ(got.resLabel, c.expected.resLabel) << switched;
            EXPECT_EQ(got.widthLabel, c.expected.widthLabel) << switched;
            EXPECT_EQ(got.heightLabel, c.expected.heightLabel) << switched;
            EXPECT_EQ(row, c.unit == 2 ? 1 : 0) << switched;
        }
    }
}

TEST_F(NewImage, AnUnchosenUnitBecomesTheLocalesOwn)
{
    for (auto [name, expectedWidth, expectedLabel] :
        {std::tuple {"en_US.utf8", "1.0666", "inch"}, std::tuple {"de_DE.utf8", "2.7093", "cm"}}) {
        ScopedLocale locale(name);
        if (!locale.available())
            GTEST_SKIP() << name << " is not installed";
        // A stored -1 means that no unit was chosen yet. The dialog then shows the length unit of
        // the locale.
        ASSERT_NO_FATAL_FAILURE(storeSettings(frame, {{"Unit", -1}}));
        std::string width, label, row0;
        respond([&](HWND dialog) {
            width = text(dialog, 1103);
            label = text(dialog, 1107);
            char item[32] = {};
            SendDlgItemMessage(dialog, 1105, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(item));
            row0 = item;
            click(dialog, IDOK);
        });
        ASSERT_EQ(RunNewImageDialog(nullptr, nullptr, nullptr, nullptr, nullptr), 1);
        EXPECT_EQ(width, expectedWidth) << name;
        EXPECT_EQ(label, expectedLabel) << name;
        EXPECT_EQ(row0, expectedLabel) << name;
        // OK writes the unit found from the locale back as a real code, 1 for inches or 0 for
        // centimetres, so the -1 does not stay in the settings.
        EXPECT_EQ(storedSetting(frame, "Unit"), std::string(expectedLabel) == "inch" ? 1 : 0) << name;
    }
}

// Typed lengths become pixels by (fixed x dpi + 5000) / 10000 in inches and
// (fixed x dpi + 12700) / 25400 in centimetres, fixed being the text with
// four decimals (further digits ignored).
TEST_F(NewImage, TypedLengthsBecomePixelsAsTheUnitHelpersConvert)
{
    // The typed text goes into width and height alike, so both fields must convert by the same
    // rule. A leading point is accepted: ".5" is 5000, and (5000 x 300 + 5000) / 10000 = 150.
    struct Case {
        const char* locale;
        int unit;
        const char* typed;
        int pixels;
    } const cases[] = {
        {"en_US.utf8", 1, "1.5", 450},     // (15000 * 300 + 5000) / 10000
        {"en_US.utf8", 1, "1.23456", 370}, // 12345: (3703500 + 5000) / 10000
        {"en_US.utf8", 1, "2", 600}, {"en_US.utf8", 1, ".5", 150},
        {"de_DE.utf8", 0, "2.54", 300}, // (25400 * 300 + 12700) / 25400 = 300.5
        {"de_DE.utf8", 0, "1", 118},    // (10000 * 300 + 12700) / 25400 = 118.6
        {"de_DE.utf8", 0, "0.0084", 1}, // (84 * 300 + 12700) / 25400 = 1.49
        {"en_US.utf8", 2, "640", 640}, {"en_US.utf8", 2, "65535", 65535},
        {"en_US.utf8", 2, "12.9", 12}, // pixels: the integer part
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.typed);
        ScopedLocale locale(c.locale);
        if (!locale.available())
            GTEST_SKIP() << c.locale << " is not installed";
        ASSERT_NO_FATAL_FAILURE(storeSettings(frame, {{"Unit", c.unit}}));
        respond([&](HWND dialog) {
            setEdit(dialog, 1103, c.typed);
            setEdit(dialog, 1104, c.typed);
            click(dialog, IDOK);
        });
        int width = 0, height = 0;
        ASSERT_EQ(RunNewImageDialog(&width, &height, nullptr, nullptr, nullptr), 1);
        EXPECT_EQ(width, c.pixels);
        EXPECT_EQ(height, c.pixels);
    }
}

// A resolution typed in dots per centimetre d is (d x 100 x 254 + 5000) /
// 10000 dots per inch; in inches and centimetres the pixel sizes follow it
// (new x size / old), in pixels they stay.
TEST_F(NewImage, ATypedResolutionConvertsAndRescalesThePixelSizes)
{
    // Sizes are cut to whole pixels: at 10 dpi, 10 x 320 / 300 = 10 and 10 x 200 / 300 = 6. 118
    // dots per centimetre lead back to (2997200 + 5000) / 10000 = 300 dpi, so there the sizes stay
    // as they were.
    struct Case {
        const char* locale;
        int unit;
        const char* typed;
        int dpi, width, height; // from 300 dpi, 320 x 200
    } const cases[] = {
        {"de_DE.utf8", 0, "118", 300, 320, 200},
        {"de_DE.utf8", 0, "236", 599, 638, 399}, // 599 * 320 / 300 = 638.9
        {"en_US.utf8", 1, "600", 600, 640, 400},
        {"en_US.utf8", 1, "150", 150, 160, 100},
        {"en_US.utf8", 1, "10", 10, 10, 6},
        {"en_US.utf8", 2, "600", 600, 320, 200},
        {"en_US.utf8", 2, "72", 72, 320, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.typed);
        ScopedLocale locale(c.locale);
        if (!locale.available())
            GTEST_SKIP() << c.locale << " is not installed";
        ASSERT_NO_FATAL_FAILURE(storeSettings(frame, {{"Unit", c.unit}}));
        std::string widthField;
        respond([&](HWND dialog) {
            setEdit(dialog, 1102, c.typed);
            // Read before OK, while the dialog is open, to see the width field just after the
            // resolution has changed.
            widthField = text(dialog, 1103);
            click(dialog, IDOK);
        });
        int width = 0, height = 0, dpi = 0;
        ASSERT_EQ(RunNewImageDialog(&width, &height, nullptr, &dpi, nullptr), 1);
        EXPECT_EQ(dpi, c.dpi);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        // The length shown does not change with the resolution.
        EXPECT_EQ(widthField, c.unit == 2 ? "320" : c.unit == 1 ? "1.0666" : "2.7093");
    }
}

// A zero resolution is replaced by 1 dot per inch, and the sizes are
// rescaled from the resolution before it: 320 x 1 / 300 = 1 and
// 600 x 1 / 300 = 2, then back at 300 dpi 1 x 300 / 1 = 300 and 600.
TEST_F(NewImage, regression_zero_resolution_rescales_from_the_previous_one)
{
    ScopedLocale locale("en_US.utf8");
    if (!locale.available())
        GTEST_SKIP() << "en_US.utf8 is not installed";
    // The height is 600 here because the usual 200 would give 200 x 1 / 300 = 0 at one dot per
    // inch and could not grow back.
    ASSERT_NO_FATAL_FAILURE(storeSettings(frame, {{"Unit", 1}, {"Height", 600}}));
    std::string afterZero;
    unsigned beeps = 0;
    respond([&](HWND dialog) {
        // Cleared right before the step, so the count covers this one input and nothing from
        // opening the dialog.
        vtsys::harness::clearBeeps();
        setEdit(dialog, 1102, "0");
        beeps = vtsys::harness::beepCount();
        afterZero = text(dialog, 1102);
        setEdit(dialog, 1102, "300");
        click(dialog, IDOK);
    });
    int width = 0, height = 0, dpi = 0;
    ASSERT_EQ(RunNewImageDialog(&width, &height, nullptr, &dpi, nullptr), 1);
    EXPECT_EQ(afterZero, "1");
    EXPECT_EQ(beeps, 1u);
    EXPECT_EQ(dpi, 300);
    // The width ends at 300 and not at 320: the cut to one pixel at 1 dpi lost the rest. The
    // height 600 divides evenly and survives the round trip.
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 600);
}

TEST_F(NewImage, TextThatIsNoNumberBeepsAndTheFieldComesBack)
{
    // shownAfter is the kept value written back in the current unit: after "1.2.3" in inches the
    // field shows 1.0666 again. The resolution takes whole numbers only, so 3.5 is refused, and a
    // frame count of 0 is refused like text.
    struct Case {
        int unit;
        int field;
        const char* typed;
        const char* shownAfter;
    } const cases[] = {
        {2, 1102, "12a", "300"},
        {2, 1102, "-5", "300"},
        {2, 1102, "3.5", "300"},
        {2, 1103, "abc", "320"},
        {2, 1103, "-1", "320"},
        {1, 1103, "1.2.3", "1.0666"},
        {1, 1104, "1,5", "0.6666"},
        {2, 1111, "0", "1"},
        {2, 1111, "x", "1"},
        {2, 1111, "-2", "1"},
    };
    ScopedLocale locale("en_US.utf8");
    if (!locale.available())
        GTEST_SKIP() << "en_US.utf8 is not installed";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in " + std::to_string(c.field));
        ASSERT_NO_FATAL_FAILURE(storeSettings(frame, {{"Unit", c.unit}}));
        std::string after;
        unsigned beeps = 0;
        respond([&](HWND dialog) {
            vtsys::harness::clearBeeps();
            setEdit(dialog, c.field, c.typed);
            beeps = vtsys::harness::beepCount();
            after = text(dialog, c.field);
            // OK after the refused text must return the stored values, which shows that the input
            // was dropped and not just hidden in the field.
            click(dialog, IDOK);
        });
        int width = 0, height = 0, dpi = 0, frames = 0;
        ASSERT_EQ(RunNewImageDialog(&width, &height, nullptr, &dpi, &frames), 1);
        EXPECT_EQ(after, c.shownAfter);
        EXPECT_EQ(beeps, 1u);
        EXPECT_EQ(width, 320);
        EXPECT_EQ(height, 200);
        EXPECT_EQ(dpi, 300);
        EXPECT_EQ(frames, 1);
    }
}

// Typed through the keyboard: the pixel fields take five characters when
// the dialog opens in pixels and four after a change of the unit to pixels.
TEST_F(NewImage, ThePixelFieldsLimitWhatCanBeTyped)
{
    std::string opened, afterSwitch;
    respond([&](HWND dialog) {
        // The keys go through the focused control because the limit of an edit control applies to
        // typing; text set by a message, as setEdit does, is not cut.
        HWND width = GetDlgItem(dialog, 1103);
        SetFocus(width);
        // Selects the whole text, so the first typed character replaces the old content and does
        // not add to it.
        SendMessage(width, EM_SETSEL, 0, -1);
        vtsys::harness::typeText("654321");
        // The typed keys have to be processed before the field is read.
        vtsys::harness::pumpPending();
        opened = text(dialog, 1103);
        // Changes to the length unit and back to pixels, which leaves the fields with the limit
        // that follows a unit change.
        selectRow(dialog, 1105, 0);
        selectRow(dialog, 1105, 1);
        SetFocus(width);
        SendMessage(width, EM_SETSEL, 0, -1);
        vtsys::harness::typeText("654321");
        vtsys::harness::pumpPending();
        afterSwitch = text(dialog, 1103);
        click(dialog, IDCANCEL);
    });
    RunNewImageDialog(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(opened, "65432");
    EXPECT_EQ(afterSwitch, "6543");
}

TEST_F(NewImage, TheMemoryEstimateOverflowsBeyond32Bits)
{
    // The expected texts use commas between the thousands, which this locale supplies.
    ScopedLocale locale("en_US.utf8");
    if (!locale.available())
        GTEST_SKIP() << "en_US.utf8 is not installed";
    struct Case {
        int typeRow;
        const char *width, *height, *frames;
        const char* expected;
    } const cases[] = {
        // 8-bit grey: 4096 x 4096 x 255 = 4,278,190,080; one frame more is 2^32.
        {0, "4096", "4096", "255", "4,278,190,080 bytes"},
        {0, "4096", "4096", "256", "<overflow>"},
        {0, "4096", "4096", "1", "16,777,216 bytes"},
        // 24-bit colour: 40000 x 3 x 40000 = 4.8e9.
        {5, "40000", "40000", "1", "<overflow>"},
        {5, "1000", "1000", "2", "6,000,000 bytes"},
        // 16-bit grey: two bytes a pixel.
        {2, "640", "480", "3", "1,843,200 bytes"},
        // Over 65535 in either direction, whatever the total.
        {0, "65536", "1", "1", "<overflow>"},
        {0, "1", "65536", "1", "<overflow>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height + " x " + c.frames);
        std::string estimate;
        bool createEnabled = false;
        respond([&](HWND dialog) {
            selectRow(dialog, 1101, c.typeRow);
            // The estimate is read after the last of the four inputs. Values in between may mix
            // new and stored sizes and are not checked.
            setEdit(dialog, 1111, c.frames);
            setEdit(dialog, 1103, c.width);
            setEdit(dialog, 1104, c.height);
            estimate = text(dialog, 1109);
            createEnabled = IsWindowEnabled(GetDlgItem(dialog, IDOK)) != 0;
            click(dialog, IDCANCEL);
        });
        RunNewImageDialog(nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(estimate, c.expected);
        // An estimate that starts with '<' is the overflow mark, and the create button must be
        // disabled in exactly those cases.
        EXPECT_EQ(createEnabled, c.expected[0] != '<');
    }
}

// OK checks the resolution, then the width, then the height; each refusal
// says why and puts the focus on the field.
TEST_F(NewImage, OkRefusesOutOfRangeValuesInOrder)
{
    struct Case {
        const char *resolution, *width, *height;
        const char* message; // "" when accepted
        int focus;
    } const cases[] = {
        {"5", "320", "200", "The resolution must lie between 10 and 9999.", 1102},
        {"9", "320", "200", "The resolution must lie between 10 and 9999.", 1102},
        {"10000", "320", "200", "The resolution must lie between 10 and 9999.", 1102},
        {"5", "0", "0", "The resolution must lie between 10 and 9999.", 1102},
        {"10", "0", "200", "The image width is not valid.", 1103},
        {"9999", "65536", "200", "The image width is not valid.", 1103},
        {"300", "0", "0", "The image width is not valid.", 1103},
        {"300", "320", "0", "The image height is not valid.", 1104},
        {"300", "320", "65536", "The image height is not valid.", 1104},
        {"10", "1", "1", "", 0},
        {"9999", "65535", "1", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.resolution) + " dpi, " + c.width + " x " + c.height);
        vtsys::harness::clearShownMessageBoxes();
        // An accepted case stores its values, so the defaults are written again before each case.
        ASSERT_NO_FATAL_FAILURE(storeSettings(frame, {}));
        bool focused = false;
        respond([&](HWND dialog) {
            setEdit(dialog, 1102, c.resolution);
            setEdit(dialog, 1103, c.width);
            setEdit(dialog, 1104, c.height);
            // Straight to the dialog: also while the create button is disabled.
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            focused = GetFocus() == GetDlgItem(dialog, c.focus);
            // A refused dialog stays open; left alone it ends with its default
            // answer, which takes none of the values refused.
        });
        int width = 0, height = 0, dpi = 0;
        // The answer is 1 in refused cases too: the dialog left open ends by its default answer,
        // and the values are then the stored 320, 200 and 300.
        EXPECT_EQ(RunNewImageDialog(&width, &height, nullptr, &dpi, nullptr), 1);
        if (*c.message) {
            EXPECT_TRUE(focused);
            // Exactly one message: the default answer that ends the dialog must not raise a second
            // refusal.
            ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
            EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].text, c.message);
            EXPECT_NE(vtsys::harness::shownMessageBoxes()[0].type & MB_ICONERROR, 0u);
            EXPECT_EQ(std::tuple(width, height, dpi), std::tuple(320, 200, 300));
        } else {
            EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
            EXPECT_EQ(std::tuple(width, height, dpi),
                std::tuple(std::atoi(c.width), std::atoi(c.height), std::atoi(c.resolution)));
        }
    }
}

TEST_F(NewImage, TheTypeListOffersItsEightRowsInOrder)
{
    // Parallel to names: the same index gives the type code and the text of one row, so both lists
    // must change together.
    const int expected[] = {IMC_GRAY, IMC_GRAY12, IMC_GRAY16, IMC_FLOAT, IMC_PALETTE, IMC_RGB, IMC_RGB36, IMC_RGB48};
    const char* const names[] = {"8-bit Gray Scale", "12-bit Gray Scale", "16-bit Gray Scale", "Floating Point",
        "Palette Color", "24-bit Full Color", "36-bit Full Color", "48-bit Full Color"};
    for (int row = 0; row < 8; ++row) {
        std::string rowText;
        int count = 0;
        respond([&](HWND dialog) {
            count = static_cast<int>(SendDlgItemMessage(dialog, 1101, CB_GETCOUNT, 0, 0));
            char item[64] = {};
            SendDlgItemMessage(dialog, 1101, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(item));
            rowText = item;
            selectRow(dialog, 1101, row);
            click(dialog, IDOK);
        });
        int type = -1;
        ASSERT_EQ(RunNewImageDialog(nullptr, nullptr, &type, nullptr, nullptr), 1);
        EXPECT_EQ(count, 8);
        EXPECT_EQ(rowText, names[row]);
        EXPECT_EQ(type, expected[row]) << row;
        // What is stored is the type code, not the row number, so the stored setting does not
        // depend on the order of the list.
        EXPECT_EQ(storedSetting(frame, "Class"), expected[row]) << row;
        // Opened again, the list shows the stored type.
        int selected = -2;
        // The second dialog has to find the row from the stored code, the reverse of the step
        // above.
        respond([&](HWND dialog) {
            selected = static_cast<int>(SendDlgItemMessage(dialog, 1101, CB_GETCURSEL, 0, 0));
            click(dialog, IDCANCEL);
        });
        RunNewImageDialog(nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(selected, row);
    }
}

TEST_F(NewImage, AStoredTypeOfNoRowIsShownUnselectedAndKept)
{
    ASSERT_NO_FATAL_FAILURE(storeSettings(frame, {{"Class", IMC_BILEVEL}, {"Width", 64}, {"Height", 32}}));
    int selected = -2;
    respond([&](HWND dialog) {
        selected = static_cast<int>(SendDlgItemMessage(dialog, 1101, CB_GETCURSEL, 0, 0));
        click(dialog, IDOK);
    });
    const int image = CreateNewImage();
    ASSERT_GE(image, 0);
    // -1 is the combo box's answer for no selection. OK without touching the list must then keep
    // the stored type and not fall back to some row.
    EXPECT_EQ(selected, -1);
    LONG type = -1;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    EXPECT_EQ(type, IMC_BILEVEL);
    EXPECT_EQ(RecordedText(), "\tret = VtWsCreate(64, 32, 300, IMC_BILEVEL)\n");
    CorImgFree(image);
}

TEST_F(NewImage, OkStoresAllSixValuesAndCancelNone)
{
    // The same six steps are used in both runs, so the difference in the stored values comes from
    // the last click alone.
    respond([](HWND dialog) {
        selectRow(dialog, 1101, 5);
        setEdit(dialog, 1102, "150");
        setEdit(dialog, 1103, "77");
        setEdit(dialog, 1104, "55");
        setEdit(dialog, 1111, "4");
        click(dialog, IDCANCEL);
    });
    EXPECT_EQ(RunNewImageDialog(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    for (auto [name, value] : {std::pair {"Class", 1}, {"Width", 320}, {"Height", 200}, {"Resolution", 300},
             {"Unit", 2}, {"NumberOfFrames", 1}})
        EXPECT_EQ(storedSetting(frame, name), value) << name;

    respond([](HWND dialog) {
        selectRow(dialog, 1101, 5);
        setEdit(dialog, 1102, "150");
        setEdit(dialog, 1103, "77");
        setEdit(dialog, 1104, "55");
        setEdit(dialog, 1111, "4");
        click(dialog, IDOK);
    });
    int width = 0, height = 0, type = 0, dpi = 0, frames = 0;
    EXPECT_EQ(RunNewImageDialog(&width, &height, &type, &dpi, &frames), 1);
    // Row 5 of the type list is IMC_RGB. The unit was not changed and stays 2, so 77 and 55 are
    // pixels.
    EXPECT_EQ(std::tuple(width, height, type, dpi, frames), std::tuple(77, 55, IMC_RGB, 150, 4));
    for (auto [name, value] : {std::pair {"Class", IMC_RGB}, {"Width", 77}, {"Height", 55}, {"Resolution", 150},
             {"Unit", 2}, {"NumberOfFrames", 4}})
        EXPECT_EQ(storedSetting(frame, name), value) << name;
}

TEST_F(NewImage, TheHelpContextIs168WhileTheDialogRuns)
{
    // Set to another number first, so that the 168 seen in the callback must come from the dialog.
    SetHelpContextId(55);
    int during = -1;
    respond([&](HWND dialog) {
        during = GetHelpContextId();
        click(dialog, IDCANCEL);
    });
    RunNewImageDialog(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(during, 168);
    // The context is cleared to 0 when the dialog ends; the 55 from before does not come back.
    EXPECT_EQ(GetHelpContextId(), 0);
}

// Without a screen and without anyone answering, the dialog takes its
// defaults: the create button is the default answer.
TEST_F(NewImage, UnansweredTheDialogCreatesWithTheStoredValues)
{
    // No respond() in this test: with no steps installed the dialog is left to its default answer.
    ASSERT_NO_FATAL_FAILURE(
        storeSettings(frame, {{"Class", IMC_GRAY16}, {"Width", 640}, {"Height", 480}, {"NumberOfFrames", 3}}));
    const int image = CreateNewImage();
    ASSERT_GE(image, 0);
    EXPECT_EQ(RecordedText(), "\tret = VtWsCreateEx(640, 480, 300, IMC_GRAY16, 3)\n");
    CorImgFree(image);
}

} // namespace newimage_tests

// ---- The recorded session replayed by the program run headless ----

namespace newimage_tests {

// What an image is made of, the same way for the image in this process and
// for the file the headless program saved.
struct ImageFacts {
    int width = 0, height = 0, frames = 0, bitsPerSample = 0, dpi = 0;
    bool allWhite = false;
};

// Reads size, frames, type and resolution through control calls, then scans the pixel rows of each
// frame. allWhite starts true and goes false at the first byte that is not 0xFF, at a missing row
// or at a frame that cannot be opened.
ImageFacts factsOf(int image)
{
    ImageFacts f;
    WORD size[2] = {};
    LONG frames = 0, type = 0, dpm = 0;
    CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
    CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    CorImgControl(image, COR_CTL_RESOLUTION32, 1, 0, &dpm);
    f.width = size[0];
    f.height = size[1];
    f.frames = static_cast<int>(frames);
    // Tells apart 16-bit grey and everything else, which counts as 8 bits. Another type needs its
    // own case here, since the row length below depends on it.
    f.bitsPerSample = type == IMC_GRAY16 ? 16 : 8;
    f.dpi = DpiFromDpm(dpm);
    f.allWhite = true;
    // The length in bytes of one row's pixels: 64 pixels of 16 bits are 128. Bytes past that are
    // not looked at.
    const size_t rowBytes = static_cast<size_t>(f.width) * static_cast<size_t>(f.bitsPerSample / 8);
    for (int frame = 0; frame < f.frames; ++frame) {
        CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, frame);
        if (!area) {
            f.allWhite = false;
            return f;
        }
        for (int y = 0; y < f.height; ++y) {
            const auto* row = static_cast<const unsigned char*>(CorImgGetRowPtr(area, y));
            f.allWhite = f.allWhite && row;
            for (size_t i = 0; row && i < rowBytes; ++i)
                f.allWhite = f.allWhite && row[i] == 0xFF;
        }
        CorImgCloseArea(area);
    }
    return f;
}

// Collects the standard output of a shell command. If the command cannot be started the result is
// empty, and its exit status is not reported, so callers judge by the text.
std::string commandOutput(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// Read with libtiff's tiffinfo: one directory a frame, its strips dumped
// as hexadecimal bytes.
ImageFacts factsOfTiff(const std::string& path)
{
    ImageFacts f;
    std::stringstream listing(commandOutput("tiffinfo -d '" + path + "' 2>/dev/null"));
    // These patterns depend on the wording tiffinfo prints. hexRow must match a whole line made of
    // two-digit hexadecimal groups, so that ordinary tag lines do not count as pixel data.
    const std::regex size(R"(Image Width: (\d+) Image Length: (\d+))"), bits(R"(Bits/Sample: (\d+))"),
        resolution(R"(Resolution: (\d+), (\d+) pixels/inch)"), hexRow(R"(^\s*([0-9a-f]{2}( [0-9a-f]{2})*)\s*$)");
    size_t bytes = 0;
    f.allWhite = true;
    // The matches point into line, so they are used before the loop reads the next one.
    std::smatch m;
    for (std::string line; std::getline(listing, line);) {
        if (line.find("=== TIFF directory") != std::string::npos) {
            ++f.frames;
        } else if (std::regex_search(line, m, size)) {
            f.width = std::stoi(m[1]);
            f.height = std::stoi(m[2]);
        } else if (std::regex_search(line, m, bits)) {
            f.bitsPerSample = std::stoi(m[1]);
        } else if (f.frames == 1 && std::regex_search(line, m, resolution)) {
            f.dpi = std::stoi(m[1]);
        } else if (std::regex_match(line, m, hexRow)) {
            std::stringstream hex(m[1]);
            for (std::string b; hex >> b; ++bytes)
                f.allWhite = f.allWhite && b == "ff";
        }
    }
    // The number of dumped bytes must fit the size: 64 x 48 pixels of 2 bytes are 6144 a frame,
    // 18432 for three. Without this check a listing with no pixel data would pass as white.
    const size_t expected = static_cast<size_t>(f.width) * static_cast<size_t>(f.height)
        * static_cast<size_t>(f.bitsPerSample / 8) * static_cast<size_t>(f.frames);
    f.allWhite = f.allWhite && bytes == expected && expected > 0;
    return f;
}

void expectSame(const ImageFacts& a, const ImageFacts& b)
{
    // Non-fatal checks, so one run reports each fact that differs.
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.bitsPerSample, b.bitsPerSample);
    EXPECT_EQ(a.dpi, b.dpi);
    EXPECT_EQ(a.allWhite, b.allWhite);
}

// The statement the dialog records, run as a macro by the program without a
// screen, makes the image the dialog made: each saved frame read back by
// libtiff against the image of this process.
TEST_F(NewImage, TheRecordedStatementReplaysHeadlessToTheSameImage)
{
    // The saved file is judged by an outside reader; without the tool there is nothing to compare
    // with, so the test is skipped.
    if (std::system("command -v tiffinfo > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "tiffinfo is not installed";
    struct Case {
        const char* frames;
        const char* statement;
    } const cases[] = {
        {"1", "VtWsCreate(64, 48, 300, IMC_GRAY16)"},
        {"3", "VtWsCreateEx(64, 48, 300, IMC_GRAY16, 3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        // Empties the record at the start of each pass; otherwise the second would also contain
        // the first statement.
        ResetStatementBuffer();
        respond([&](HWND dialog) {
            selectRow(dialog, 1101, 2);
            setEdit(dialog, 1103, "64");
            setEdit(dialog, 1104, "48");
            setEdit(dialog, 1111, c.frames);
            click(dialog, IDOK);
        });
        const int image = CreateNewImage();
        ASSERT_GE(image, 0);
        const ImageFacts made = factsOf(image);
        // The facts are taken before the image is freed; from here on the comparison needs only
        // the struct.
        CorImgFree(image);
        const std::string recorded = RecordedText();
        EXPECT_EQ(recorded, std::string("\tret = ") + c.statement + "\n");
        // Fatal, because the cut below relies on this shape of the text.
        ASSERT_EQ(recorded.rfind("\tret = ", 0), 0u);
        EXPECT_TRUE(made.allWhite);
        EXPECT_EQ(made.dpi, 300);

        const std::string name = std::string("Replay") + c.frames;
        const std::string saved = batch_run::dataFolder() + name + ".tif";
        // Removes the file of an earlier run, so that a save that did nothing cannot pass by way
        // of an old file.
        std::remove(saved.c_str());
        // Drops the leading tab and the final newline: "\tret = X\n" becomes "ret = X", which fits
        // into the macro body as one line.
        const std::string line = recorded.substr(1, recorded.size() - 2);
        const batch_run::Outcome run = batch_run::runMacro(name,
            "Sub " + name + "()\r\n Dim ret As Long\r\n " + line
                + "\r\n Show \"created\", ret\r\n"
                  " Show \"saved\", VtWsSaveAs(\""
                + saved + "\", \"tif\")\r\nEnd Sub\r\n");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("created 0"), std::string::npos) << run.out << run.err;
        EXPECT_NE(run.out.find("saved 0"), std::string::npos) << run.out << run.err;
        expectSame(factsOfTiff(saved), made);
    }
}

// The two statements the dialog records, from a macro run headless with
// good, too small and wrong arguments: the answer, and for a refusal the
// words said once on the error output.
TEST_F(NewImage, TheCreateStatementsAnswerEachKindOfArgument)
{
    struct Case {
        const char* call;
        const char* answer;
        const char* said; // the line on the error output; null: none
    } const cases[] = {
        {"VtWsCreate(64, 48, 300, IMC_GRAY16)", "0", nullptr},
        {"VtWsCreateEx(64, 48, 300, IMC_GRAY16, 3)", "0", nullptr},
        {"VtWsCreateEx(8, 8, 72, IMC_RGB48, 2)", "0", nullptr},
        {"VtWsCreate(1, 1, 72, IMC_GRAY)", "0", nullptr}, // the smallest image
        // No image has no width, height or frame: a wrong size.
        {"VtWsCreate(0, 48, 300, IMC_GRAY)", "-7",
            "VtWsCreateEx: the size is wrong: 0 x 48 pixels and 1 frame (width, height and frames must each be 1 or "
            "more) (-7)"},
        {"VtWsCreate(64, -1, 300, IMC_GRAY)", "-7",
            "VtWsCreateEx: the size is wrong: 64 x -1 pixels and 1 frame (width, height and frames must each be 1 or "
            "more) (-7)"},
        {"VtWsCreate(-1, -1, 72, IMC_GRAY)", "-7",
            "VtWsCreateEx: the size is wrong: -1 x -1 pixels and 1 frame (width, height and frames must each be 1 or "
            "more) (-7)"},
        {"VtWsCreateEx(64, 48, 300, IMC_GRAY, 0)", "-7",
            "VtWsCreateEx: the size is wrong: 64 x 48 pixels and 0 frames (width, height and frames must each be 1 "
            "or more) (-7)"},
        {"VtWsCreateEx(64, 48, 300, IMC_GRAY, -2)", "-7",
            "VtWsCreateEx: the size is wrong: 64 x 48 pixels and -2 frames (width, height and frames must each be 1 "
            "or more) (-7)"},
        // 30000 x 30000 pixels of 100 frames: 90 GB, more than any memory.
        {"VtWsCreateEx(30000, 30000, 72, IMC_GRAY, 100)", "-6",
            "VtWsCreateEx: an image of 30000 x 30000 pixels and 100 frames does not fit in the memory; no image was "
            "made (-6)"},
        {"VtWsCreate(64, 48, 300, IMC_BILEVEL)", "-7", nullptr}, // types the dialog does not offer
        {"VtWsCreateEx(64, 48, 300, 7, 1)", "-7", nullptr},
        {"VtWsCreateEx(64, 48, 300, 12, 1)", "-6", nullptr},
    };
    std::string body = "Sub Answers()\r\n Dim r As Long\r\n";
    // One macro makes the calls in turn and prints the call text before its answer, so each line
    // of the output can be matched to its case. A successful call may return any number from 0 up,
    // so those are reduced to 0; negative answers stay as they are.
    for (const Case& c : cases)
        body += std::string(" r = ") + c.call + "\r\n If r >= 0 Then r = 0\r\n Show \"" + c.call + " ->\", r\r\n";
    body += "End Sub\r\n";
    const batch_run::Outcome run = batch_run::runMacro("Answers", body);
    EXPECT_EQ(run.status, 0) << run.err;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // The newline belongs to the search text, so an answer matches only as a whole: "-7" would
        // not be found in "-70".
        EXPECT_NE(run.out.find(std::string(c.call) + " -> " + c.answer + "\n"), std::string::npos) << run.out;
        if (c.said) {
            // Counts instead of searching, because a message said twice would be wrong as well.
            // Calls of VtWsCreate are also reported under the name VtWsCreateEx.
            EXPECT_EQ(batch_run::occurrences(run.err, std::string(c.said) + "\n"), 1u) << run.err;
        }
    }
    // Of the refusals, only type 12 gives this wording, and it appears once; IMC_BILEVEL and type
    // 7 are answered with -7 and not with this message.
    EXPECT_EQ(batch_run::occurrences(run.err, "no image for it"), 1u) << "only the unknown type 12\n" << run.err;
}

} // namespace newimage_tests

namespace newimage_tests {

// A length whose value in ten-thousandths does not fit 32 bits used to wrap
// to a small size (429497 inches is 4,294,970,000, which wraps to 2704: 81
// pixels at 300 dpi); every such length lies beyond 65535 pixels.
TEST_F(NewImage, regression_huge_length_wraps_to_a_small_size)
{
    struct Case {
        int unit;
        const char* typed;
    } const cases[] = {
        {1, "429497"},
        {1, "214748"},
        {1, "214748.3648"},
        {1, "99999999999999999999"},
        {0, "429497.5"},
        {2, "429497"},
        {2, "0000000000429497"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_NO_FATAL_FAILURE(storeSettings(frame, {{"Unit", c.unit}}));
        std::string estimate;
        // Starts as true, so the check below also fails if the callback never ran.
        bool createEnabled = true;
        respond([&](HWND dialog) {
            setEdit(dialog, 1103, c.typed);
            estimate = text(dialog, 1109);
            createEnabled = IsWindowEnabled(GetDlgItem(dialog, IDOK)) != 0;
            click(dialog, IDCANCEL);
        });
        RunNewImageDialog(nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(estimate, "<overflow>");
        EXPECT_FALSE(createEnabled);
    }
    // Leading zeros are no length: 000001 pixels is one.
    ASSERT_NO_FATAL_FAILURE(storeSettings(frame, {}));
    respond([](HWND dialog) {
        setEdit(dialog, 1103, "0000001");
        click(dialog, IDOK);
    });
    int width = 0;
    ASSERT_EQ(RunNewImageDialog(&width, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(width, 1);
}

} // namespace newimage_tests
