// The property editors driven headless as a user drives them: boxes
// clicked, numbers typed into the fields, list items chosen, OK pressed.
// What they wrote is read back from the frame tags of the image core and
// what they recorded from the statement buffer.  Expected values follow
// from the editors' rules (one statement per checked value, Z running down
// by the spacing, times spaced by the interval); times are checked against
// timegm() of the C library.
#include "ui/prop_editors.h"

#include "batch_run.h"
#include "frame_fixture.h"

#include "corimg.h"
#include "ksedit.h"
#include "model/frame_scope.h"
#include "model/record.h"
#include "ui/prop_controls.h"
#include "vtutil/dyes.h"

#include <vtsys/harness.h>
#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace propeditors {

namespace {

namespace harness = vtsys::harness;
namespace fs = std::filesystem;

std::string itemText(HWND dialog, int id)
{
    char text[300] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// Types into a numeric edit (its inner edit) or an edit, the old text
// selected, and ends the typing with Enter when asked.
void typeInto(HWND dialog, int id, const std::string& text, bool enter = false)
{
    HWND control = GetDlgItem(dialog, id);
    HWND edit = reinterpret_cast<HWND>(SendMessage(control, KSM_GETEDIT, 0, 0));
    if (!edit)
        edit = control;
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, -1);
    harness::typeText(text);
    if (enter) {
        harness::keyDown(VK_RETURN);
        harness::keyUp(VK_RETURN);
    }
    harness::pumpPending();
}

void click(HWND dialog, int id)
{
    SendMessage(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
    harness::pumpPending();
}

// Chooses the list item whose data is `data` as the user does: the
// selection moves and the dialog hears CBN_SELCHANGE.
bool chooseData(HWND dialog, int id, LPARAM data)
{
    HWND list = GetDlgItem(dialog, id);
    const LRESULT count = SendMessage(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (SendMessage(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) {
            SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
            harness::pumpPending();
            return true;
        }
    return false;
}

void chooseIndex(HWND dialog, int id, int index)
{
    HWND list = GetDlgItem(dialog, id);
    SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    harness::pumpPending();
}

std::vector<LPARAM> listData(HWND dialog, int id)
{
    std::vector<LPARAM> data;
    HWND list = GetDlgItem(dialog, id);
    const LRESULT count = SendMessage(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        data.push_back(SendMessage(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    return data;
}

std::vector<std::string> listTexts(HWND dialog, int id)
{
    std::vector<std::string> texts;
    HWND list = GetDlgItem(dialog, id);
    const LRESULT count = SendMessage(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[64] = {};
        SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        texts.push_back(text);
    }
    return texts;
}

double fieldValue(HWND dialog, int id)
{
    double value = 0;
    SendDlgItemMessage(dialog, id, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&value));
    return value;
}

bool checked(HWND dialog, int id)
{
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

std::optional<double> tagDouble(int image, LONG tag, int frame)
{
    LONG size = 0;
    double value = 0;
    if (CorImgGetFrameDataSize(image, tag, frame, &size) != 0 || size != 8
        || CorImgGetFrameData(image, tag, frame, &value) != 0)
        return std::nullopt;
    return value;
}

void setTagDouble(int image, LONG tag, int frame, double value)
{
    ASSERT_EQ(CorImgSetFrameData(image, &value, sizeof value, tag, frame), 0);
}

std::vector<std::string> recordedLines()
{
    std::vector<std::string> lines;
    std::istringstream in(RecordedText());
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find("ret = ");
        if (!line.empty())
            lines.push_back(at == std::string::npos ? line : line.substr(at + 6));
    }
    return lines;
}

// FILETIME of a UTC date and time: timegm gives seconds since 1970, and
// 1601 lies 11644473600 seconds before.
uint64_t fileTime(int year, int month, int day, int hour, int minute, int second, int ms)
{
    std::tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    const int64_t unix = static_cast<int64_t>(timegm(&t));
    return static_cast<uint64_t>(unix + 11644473600LL) * 10000000ull + static_cast<uint64_t>(ms) * 10000ull;
}

std::optional<uint64_t> frameDate(int image, int frame)
{
    uint64_t time = 0;
    if (CorImgControl(image, COR_CTL_FRAME_DATE, 2, frame, &time) != 0)
        return std::nullopt;
    return time;
}

class PropertyEditors : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openImageFrame(frame));
        // Empty dye and lens folders of the test's own: no records unless
        // a test writes some.
        folder = fs::temp_directory_path() / ("prop_editors_" + std::to_string(getpid()));
        fs::create_directories(folder / "dyes");
        fs::create_directories(folder / "lenses");
        SetDyePath(frame, ((folder / "dyes").string() + "/").c_str());
        SetLensPath(frame, ((folder / "lenses").string() + "/").c_str());
        SetScriptRunFlag(0);
        SetRecordingFlag(1);
        ResetStatementBuffer();
        harness::clearShownMessageBoxes();
    }
    void TearDown() override
    {
        harness::setDialogResponder(nullptr);
        harness::setMessageBoxResponder(nullptr);
        SetRecordingFlag(0);
        ClearToolEventTable();
        closeMainFrame(frame);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // An image window with `frames` grey frames, the active one.
    int openSequence(int frames, int width = 16, int height = 12)
    {
        const int image = CorImgCreateEx(width, height, frames, IMC_GRAY, 0);
        view = OpenImageWindow(nullptr, image, "sequence", 0);
        return view ? image : -1;
    }
    // Runs an editor with `drive` as the user at the dialog.
    int run(const std::function<int()>& editor, const std::function<void(HWND)>& drive)
    {
        harness::setDialogResponder([&](HWND dialog) { drive(dialog); });
        const int result = editor();
        harness::setDialogResponder(nullptr);
        return result;
    }

    HWND frame = nullptr;
    HWND view = nullptr;
    fs::path folder;
};

// ---- Capture ------------------------------------------------------------

TEST_F(PropertyEditors, CaptureOpensWithDefaultsOnAFrameWithoutCaptureTags)
{
    const int image = openSequence(2, 20, 10);
    ASSERT_GE(image, 0);
    run([&] { return EditCaptureProperties(frame, image, -1); },
        [&](HWND dialog) {
            for (int id :
                {IDC_CAPT_EXPOSURE, IDC_CAPT_GAIN, IDC_CAPT_OFFSET, IDC_CAPT_GAMMA, IDC_CAPT_BIN_X, IDC_CAPT_BIN_Y}) {
                EXPECT_EQ(fieldValue(dialog, id), 1.0) << id;
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
            }
            EXPECT_EQ(fieldValue(dialog, IDC_CAPT_LEFT), 0.0);
            EXPECT_EQ(fieldValue(dialog, IDC_CAPT_TOP), 0.0);
            EXPECT_EQ(fieldValue(dialog, IDC_CAPT_RIGHT), 19.0);
            EXPECT_EQ(fieldValue(dialog, IDC_CAPT_BOTTOM), 9.0);
            EXPECT_EQ(itemText(dialog, IDC_CAPT_MODEL), "Unknown");
            // Scope list: all frames, the current frame.
            EXPECT_EQ(listData(dialog, IDC_PROP_SCOPE), (std::vector<LPARAM> {2, 1}));
            click(dialog, IDC_CAPT_RECT_ON);
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_CAPT_BOTTOM)));
            click(dialog, IDCANCEL);
        });
    EXPECT_FALSE(tagDouble(image, -853, 0));
    EXPECT_TRUE(recordedLines().empty());
}

TEST_F(PropertyEditors, CheckingOnlyTheGainWritesItToEveryTargetAndRecordsOneStatement)
{
    const int image = openSequence(3);
    ASSERT_GE(image, 0);
    const int result = run([&] { return EditCaptureProperties(frame, image, -1); },
        [&](HWND dialog) {
            ASSERT_TRUE(chooseData(dialog, IDC_PROP_SCOPE, 2));
            click(dialog, IDC_CAPT_GAIN_ON);
            typeInto(dialog, IDC_CAPT_GAIN, "2.5", true);
            click(dialog, IDOK);
        });
    EXPECT_EQ(result, IDOK);
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(tagDouble(image, -853, f), 2.5) << f;
        for (LONG untouched : {-854, -851, -852})
            EXPECT_FALSE(tagDouble(image, untouched, f)) << untouched << " frame " << f;
    }
    EXPECT_EQ(recordedLines(),
        (std::vector<std::string> {"VtDocSetPropDbl(DOCSEL_ACTIVE, DOCPROP_GAIN, DOC_ENTIREIMAGE, 2.500000)"}));
}

TEST_F(PropertyEditors, CaptureBinningAndRectangleAreStoredAsTyped)
{
    const int image = openSequence(1, 40, 30);
    ASSERT_GE(image, 0);
    run([&] { return EditCaptureProperties(frame, image, -1); },
        [&](HWND dialog) {
            click(dialog, IDC_CAPT_BINNING_ON);
            typeInto(dialog, IDC_CAPT_BIN_X, "2", true);
            typeInto(dialog, IDC_CAPT_BIN_Y, "4", true);
            click(dialog, IDC_CAPT_RECT_ON);
            typeInto(dialog, IDC_CAPT_LEFT, "3", true);
            typeInto(dialog, IDC_CAPT_RIGHT, "20", true);
            click(dialog, IDOK);
        });
    int16_t binning[2] = {};
    ASSERT_EQ(CorImgGetData(image, -894, binning), 0);
    EXPECT_EQ(binning[0], 2);
    EXPECT_EQ(binning[1], 4);
    int32_t rect[4] = {};
    ASSERT_EQ(CorImgGetFrameData(image, -848, 0, rect), 0);
    EXPECT_EQ(rect[0], 3);
    EXPECT_EQ(rect[1], 0);
    EXPECT_EQ(rect[2], 20);
    EXPECT_EQ(rect[3], 29);
    // A single frame offers only its own scope: all frames.
    const std::vector<std::string> lines = recordedLines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "VtDocSetPropLong(DOCSEL_ACTIVE, DOCPROP_BIN_X, DOC_ENTIREIMAGE, 2)");
    EXPECT_EQ(lines[2], "VtDocSetPropLong(DOCSEL_ACTIVE, DOCPROP_CAPTRECT_L, DOC_ENTIREIMAGE, 3)");
    EXPECT_EQ(lines[5], "VtDocSetPropLong(DOCSEL_ACTIVE, DOCPROP_CAPTRECT_B, DOC_ENTIREIMAGE, 29)");
}

// ---- Channel --------------------------------------------------------------

TEST_F(PropertyEditors, WavelengthsOutsideTheirRangeAreRefusedAndTheDialogStaysOpen)
{
    const int image = openSequence(2);
    ASSERT_GE(image, 0);
    struct Case {
        int field;
        const char* typed;
    };
    for (const Case& c : {Case {IDC_CHAN_EMISSION, "850"}, Case {IDC_CHAN_EMISSION, "299"},
             Case {IDC_CHAN_EXCITATION, "-10"}, Case {IDC_CHAN_EXCITATION, "801"}}) {
        harness::clearShownMessageBoxes();
        bool stayedOpen = false;
        const int result = run([&] { return EditChannelProperties(frame, view, image, -1); },
            [&](HWND dialog) {
                // Neither wavelength is set: both boxes start checked.
                EXPECT_TRUE(checked(dialog, IDC_CHAN_EMISSION_ON));
                EXPECT_EQ(fieldValue(dialog, c.field), 450.0);
                typeInto(dialog, c.field, c.typed);
                click(dialog, IDOK);
                stayedOpen = IsWindow(dialog) && IsWindowVisible(dialog);
                click(dialog, IDCANCEL);
            });
        EXPECT_TRUE(stayedOpen) << c.typed;
        EXPECT_EQ(result, IDCANCEL) << c.typed;
        EXPECT_FALSE(tagDouble(image, -879, 0)) << c.typed;
        EXPECT_FALSE(tagDouble(image, -864, 0)) << c.typed;
        ASSERT_FALSE(harness::shownMessageBoxes().empty()) << c.typed;
        EXPECT_NE(harness::shownMessageBoxes().back().text.find("between 300 and 800"), std::string::npos)
            << harness::shownMessageBoxes().back().text;
    }
    EXPECT_TRUE(recordedLines().empty());
}

TEST_F(PropertyEditors, AFrameWithWavelengthsChangesOnlyTheName)
{
    const int image = openSequence(2);
    ASSERT_GE(image, 0);
    setTagDouble(image, -879, 1, 520);
    setTagDouble(image, -864, 1, 490);
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_CURRENT_FRAME, 1, 0, nullptr), 0);
    run([&] { return EditChannelProperties(frame, view, image, -1); },
        [&](HWND dialog) {
            EXPECT_FALSE(checked(dialog, IDC_CHAN_EMISSION_ON));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_CHAN_EMISSION)));
            EXPECT_EQ(fieldValue(dialog, IDC_CHAN_EMISSION), 520.0);
            EXPECT_EQ(fieldValue(dialog, IDC_CHAN_EXCITATION), 490.0);
            ASSERT_TRUE(chooseData(dialog, IDC_PROP_SCOPE, 1));
            typeInto(dialog, IDC_CHAN_NAME, "GFP \"green\"");
            click(dialog, IDOK);
        });
    char name[64] = {};
    ASSERT_EQ(CorImgGetFrameData(image, -878, 1, name), 0);
    EXPECT_STREQ(name, "GFP \"green\"");
    EXPECT_EQ(tagDouble(image, -879, 1), 520.0);
    EXPECT_EQ(recordedLines().size(), 1u);
    EXPECT_EQ(
        recordedLines().front().rfind("VtDocSetPropStr(DOCSEL_ACTIVE, DOCPROP_CHANNELNAME, DOC_ACTIVEFRAME, ", 0), 0u);
}

TEST_F(PropertyEditors, ChannelCountsAndTheRemainderOfARange)
{
    const int image = openSequence(12);
    ASSERT_GE(image, 0);
    COR_FRAME_RANGE range {0, 5, 1};
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range), 0);
    run([&] { return EditChannelProperties(frame, view, image, -1); },
        [&](HWND dialog) {
            EXPECT_EQ(listTexts(dialog, IDC_CHAN_COUNT_LIST),
                (std::vector<std::string> {"  1", "  2", "  3", "  4", "  6", " 12"}));
            // The range comes first: its 5 frames are the divisor.
            EXPECT_EQ(listData(dialog, IDC_PROP_SCOPE), (std::vector<LPARAM> {3, 2, 1}));
            EXPECT_EQ(itemText(dialog, IDC_CHAN_RANGE_COUNT), "  5");
            EXPECT_EQ(itemText(dialog, IDC_CHAN_PER_CHANNEL), "2");
            EXPECT_EQ(itemText(dialog, IDC_CHAN_REMAINDER), "2 frames remaining");
            ASSERT_TRUE(chooseData(dialog, IDC_PROP_SCOPE, 2));
            chooseIndex(dialog, IDC_CHAN_COUNT_LIST, 3); // 4 channels
            EXPECT_EQ(itemText(dialog, IDC_CHAN_PER_CHANNEL), "3");
            EXPECT_EQ(itemText(dialog, IDC_CHAN_REMAINDER), "");
            click(dialog, IDCANCEL);
        });
}

TEST_F(PropertyEditors, ApplyingADyeTwiceReplacesTheColourTableWithoutLeakingTheFirst)
{
    const BYTE red[3] = {255, 128, 0};
    ASSERT_TRUE(WriteDye(frame, "Rhodamine", 580, 550, red, -1));
    const int image = openSequence(2);
    ASSERT_GE(image, 0);
    const auto apply = [&] {
        return run([&] { return EditChannelProperties(frame, view, image, -1); },
            [&](HWND dialog) {
                EXPECT_TRUE(checked(dialog, IDC_CHAN_FROM_LIST));
                EXPECT_TRUE(checked(dialog, IDC_CHAN_DYE_COLOUR));
                EXPECT_EQ(itemText(dialog, IDC_CHAN_NAME), "Rhodamine");
                ASSERT_TRUE(chooseData(dialog, IDC_PROP_SCOPE, 2));
                click(dialog, IDOK);
            });
    };
    const auto tableOf = [&](int f) {
        BYTE* table = nullptr;
        EXPECT_EQ(CorImgGetFrameData(image, COR_TAG_LUT_PTR, f, &table), 0);
        return table;
    };
    ASSERT_EQ(apply(), IDOK);
    BYTE* first = tableOf(0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first, tableOf(1)); // each frame owns its own table
    for (int i : {0, 1, 128, 255}) {
        EXPECT_EQ(first[i], i * 255 / 255) << i;
        EXPECT_EQ(first[256 + i], i * 128 / 255) << i;
        EXPECT_EQ(first[512 + i], 0) << i;
    }
    ASSERT_EQ(apply(), IDOK);
    BYTE* second = tableOf(0);
    ASSERT_NE(second, nullptr);
    // The core refuses to free a block it no longer holds: the first table
    // went with the tag it belonged to.  (A reused address was freed too.)
    if (second != first) {
        EXPECT_LT(CorImgFreeMem(first), 0);
    }
    EXPECT_EQ(second[255], 255);
    EXPECT_EQ(tagDouble(image, -879, 1), 580.0);
    EXPECT_EQ(tagDouble(image, -864, 1), 550.0);
}

// ---- Lens -----------------------------------------------------------------

TEST_F(PropertyEditors, RefractiveIndexFollowsTheImmersionMedium)
{
    const int image = openSequence(1);
    ASSERT_GE(image, 0);
    setTagDouble(image, -876, 0, 1.333);
    run([&] { return EditLensProperties(frame, image, -1, LENS_FIELD_INDEX); },
        [&](HWND dialog) {
            HWND medium = GetDlgItem(dialog, IDC_LENS_MEDIUM);
            EXPECT_EQ(SendMessage(medium, CB_GETCURSEL, 0, 0), MEDIUM_WATER);
            // Without lens records only the box of the field that opened
            // the dialog is checked; the others show the defaults.
            EXPECT_TRUE(checked(dialog, IDC_LENS_INDEX_ON));
            EXPECT_FALSE(checked(dialog, IDC_LENS_MAGNIFICATION_ON));
            EXPECT_FALSE(checked(dialog, IDC_LENS_APERTURE_ON));
            EXPECT_EQ(fieldValue(dialog, IDC_LENS_MAGNIFICATION), 10.0);
            EXPECT_EQ(fieldValue(dialog, IDC_LENS_APERTURE), 1.0);
            typeInto(dialog, IDC_LENS_INDEX, "1.4", true);
            EXPECT_EQ(SendMessage(medium, CB_GETCURSEL, 0, 0), MEDIUM_USER);
            chooseIndex(dialog, IDC_LENS_MEDIUM, MEDIUM_OIL);
            EXPECT_EQ(fieldValue(dialog, IDC_LENS_INDEX), 1.515);
            // The dialog's own write does not switch to the user setting.
            EXPECT_EQ(SendMessage(medium, CB_GETCURSEL, 0, 0), MEDIUM_OIL);
            click(dialog, IDOK);
        });
    EXPECT_EQ(tagDouble(image, -876, 0), 1.515);
    EXPECT_FALSE(tagDouble(image, -862, 0));
    EXPECT_FALSE(tagDouble(image, -877, 0));
    EXPECT_EQ(recordedLines(),
        (std::vector<std::string> {"VtDocSetPropDbl(DOCSEL_ACTIVE, DOCPROP_REFINDEX, DOC_ENTIREIMAGE, 1.515000)"}));
}

TEST_F(PropertyEditors, TheLensThatMatchesTheFrameIsChosenAndAllBoxesChecked)
{
    ASSERT_TRUE(WriteLens(frame, "Plan 10x", 10, 0.3, 1.0));
    ASSERT_TRUE(WriteLens(frame, "Water 60x", 60, 1.2, 1.333));
    const int image = openSequence(2);
    ASSERT_GE(image, 0);
    for (int f = 0; f < 2; ++f) {
        setTagDouble(image, -862, f, 60);
        setTagDouble(image, -877, f, 1.2);
        setTagDouble(image, -876, f, 1.333);
    }
    run([&] { return EditLensProperties(frame, image, -1, LENS_FIELD_APERTURE); },
        [&](HWND dialog) {
            EXPECT_TRUE(checked(dialog, IDC_LENS_FROM_LIST));
            for (int id : {IDC_LENS_MAGNIFICATION_ON, IDC_LENS_INDEX_ON, IDC_LENS_APERTURE_ON})
                EXPECT_TRUE(checked(dialog, id)) << id;
            EXPECT_EQ(itemText(dialog, IDC_LENS_LIST), "Water 60x");
            EXPECT_EQ(SendDlgItemMessage(dialog, IDC_LENS_MEDIUM, CB_GETCURSEL, 0, 0), MEDIUM_WATER);
            // Another lens sets all three fields and the medium.
            HWND list = GetDlgItem(dialog, IDC_LENS_LIST);
            chooseIndex(dialog, IDC_LENS_LIST,
                static_cast<int>(SendMessage(
                    list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Plan 10x"))));
            EXPECT_EQ(fieldValue(dialog, IDC_LENS_MAGNIFICATION), 10.0);
            EXPECT_EQ(fieldValue(dialog, IDC_LENS_APERTURE), 0.3);
            EXPECT_EQ(SendDlgItemMessage(dialog, IDC_LENS_MEDIUM, CB_GETCURSEL, 0, 0), MEDIUM_AIR);
            ASSERT_TRUE(chooseData(dialog, IDC_PROP_SCOPE, 2));
            click(dialog, IDOK);
        });
    for (int f = 0; f < 2; ++f) {
        EXPECT_EQ(tagDouble(image, -862, f), 10.0);
        EXPECT_EQ(tagDouble(image, -877, f), 0.3);
        EXPECT_EQ(tagDouble(image, -876, f), 1.0);
    }
    EXPECT_EQ(recordedLines(),
        (std::vector<std::string> {"VtDocSetPropDbl(DOCSEL_ACTIVE, DOCPROP_MAGNIFICATION, DOC_ENTIREIMAGE, 10.000000)",
            "VtDocSetPropDbl(DOCSEL_ACTIVE, DOCPROP_NUMAPERTURE, DOC_ENTIREIMAGE, 0.300000)",
            "VtDocSetPropDbl(DOCSEL_ACTIVE, DOCPROP_REFINDEX, DOC_ENTIREIMAGE, 1.000000)"}));
}

TEST_F(PropertyEditors, MediaAndTheirIndices)
{
    EXPECT_EQ(MediumOfIndex(1.0), MEDIUM_AIR);
    EXPECT_EQ(MediumOfIndex(1.333), MEDIUM_WATER);
    EXPECT_EQ(MediumOfIndex(1.47), MEDIUM_GLYCERINE);
    EXPECT_EQ(MediumOfIndex(1.515), MEDIUM_OIL);
    EXPECT_EQ(MediumOfIndex(1.4), MEDIUM_USER);
    EXPECT_EQ(IndexOfMedium(MEDIUM_USER), 0.0);
}

TEST_F(PropertyEditors, SinglePropertyInTextModeReturnsTheTextAndNoNumber)
{
    const int image = openSequence(1);
    ASSERT_GE(image, 0);
    SinglePropertyEdit edit;
    edit.image = image;
    edit.kind = SinglePropertyEdit::Text;
    edit.label = "Well:";
    edit.text = "A1";
    const int result = run([&] { return EditSingleProperty(frame, edit); },
        [&](HWND dialog) {
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_PROP_UNIT)));
            typeInto(dialog, IDC_PROP_VALUE, "B12 left");
            click(dialog, IDOK);
        });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(edit.textValue(), "B12 left");
    EXPECT_EQ(edit.realValue(), 0.0);
    EXPECT_EQ(edit.scope, 2);
}

// A set manager that knows one set of 3 channels and 4 Z positions.
LONG fakeSetManager(LONG setId, LONG code, LONG index, void* input, void* output)
{
    if (setId != 7 || code != 101 || index != 1 || !input || !output)
        return -1;
    const LONG* pair = static_cast<const LONG*>(input);
    *static_cast<LONG*>(output) = pair[0] == 0 ? 3 : pair[0] == 1 ? 4 : 1;
    return 0;
}

TEST_F(PropertyEditors, InASetTheChannelAndZEditorsOfferTheSetScopes)
{
    const int image = openSequence(12);
    ASSERT_GE(image, 0);
    SetSetManagerGet(&fakeSetManager);
    run([&] { return EditChannelProperties(frame, view, image, 7); },
        [&](HWND dialog) {
            EXPECT_EQ(listData(dialog, IDC_PROP_SCOPE), (std::vector<LPARAM> {6, 2, 1}));
            EXPECT_NE(itemText(dialog, IDC_PROP_SCOPE_MESSAGE).find("image set"), std::string::npos);
            click(dialog, IDCANCEL);
        });
    bool stayedOpen = false;
    run([&] { return EditZSpacing(frame, image, 7); },
        [&](HWND dialog) {
            EXPECT_EQ(listData(dialog, IDC_PROP_SCOPE), (std::vector<LPARAM> {5, 4, 2}));
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDC_Z_SET_STACKS)));
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_Z_STACK_LIST)));
            EXPECT_EQ(itemText(dialog, IDC_Z_SET_STACKS), "Apply to 3 stacks in the set");
            // The whole set names no frames: OK leaves the dialog open.
            ASSERT_TRUE(chooseData(dialog, IDC_PROP_SCOPE, 4));
            click(dialog, IDOK);
            stayedOpen = IsWindow(dialog) && IsWindowVisible(dialog);
            click(dialog, IDCANCEL);
        });
    SetSetManagerGet(nullptr);
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(tagDouble(image, -880, 0));
}

// ---- Times ----------------------------------------------------------------

TEST_F(PropertyEditors, ThreeFramesSpacedByTheIntervalFromThePickedBase)
{
    const int image = openSequence(3);
    ASSERT_GE(image, 0);
    const uint64_t now = fileTime(2026, 12, 29, 4, 0, 0, 0);
    const int result = run([&] { return EditImageTimes(frame, image, -1, now); },
        [&](HWND dialog) {
            // No time points: the times are kept, the time point is off.
            EXPECT_TRUE(checked(dialog, IDC_TIME_KEEP));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_TIME_FROM_TIMEPOINT)));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_TIME_DATE)));
            click(dialog, IDC_TIME_FROM_PICKERS);
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_TIME_DATE)));
            typeInto(dialog, IDC_TIME_DATE, "2026-03-14");
            typeInto(dialog, IDC_TIME_OF_DAY, "12:00:00.000");
            ASSERT_TRUE(chooseData(dialog, IDC_PROP_SCOPE, 2));
            click(dialog, IDOK);
        });
    EXPECT_EQ(result, IDOK);
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(frameDate(image, f), fileTime(2026, 3, 14, 12, 0, 10 * f, 0)) << f;
    EXPECT_TRUE(recordedLines().empty());
}

// Frames 0-1 share one time point and frames 2-3 another: every group
// starts again at the base, its frames spaced by the interval.
TEST_F(PropertyEditors, EveryTimePointGroupStartsAgainAtTheBase)
{
    const int image = openSequence(4);
    ASSERT_GE(image, 0);
    const uint64_t t = fileTime(2026, 5, 5, 6, 0, 0, 0), u = fileTime(2026, 5, 5, 7, 0, 0, 0);
    const uint64_t points[] = {t, t, u, u};
    for (int f = 0; f < 4; ++f)
        ASSERT_EQ(CorImgSetFrameData(image, &points[f], 8, -863, f), 0);
    run([&] { return EditImageTimes(frame, image, -1, u); },
        [&](HWND dialog) {
            EXPECT_TRUE(checked(dialog, IDC_TIME_FROM_TIMEPOINT));
            const std::vector<LPARAM> scopes = listData(dialog, IDC_PROP_SCOPE);
            ASSERT_EQ(scopes.size(), 3u);
            EXPECT_EQ(scopes[0], 7);
            EXPECT_EQ(scopes[2], 2);
            chooseIndex(dialog, IDC_PROP_SCOPE, 1);
            click(dialog, IDOK);
        });
    const uint64_t expected[] = {t, t + 10 * 10000000ull, t, t + 10 * 10000000ull};
    for (int f = 0; f < 4; ++f)
        EXPECT_EQ(frameDate(image, f), expected[f]) << f;
}

TEST_F(PropertyEditors, AZeroIntervalIsRefusedAndTheDialogStaysOpen)
{
    const int image = openSequence(2);
    ASSERT_GE(image, 0);
    bool stayedOpen = false;
    const int result = run([&] { return EditImageTimes(frame, image, -1, fileTime(2026, 1, 1, 0, 0, 0, 0)); },
        [&](HWND dialog) {
            auto* interval
                = dynamic_cast<CTimeSpanEdit*>(appfw::Window::fromHandle(GetDlgItem(dialog, IDC_TIME_INTERVAL)));
            ASSERT_NE(interval, nullptr);
            EXPECT_EQ(interval->GetValue().ticks(), 10 * TimeSpan::kTicksPerSecond);
            interval->SetValue(TimeSpan(0));
            click(dialog, IDOK);
            stayedOpen = IsWindow(dialog) && IsWindowVisible(dialog);
            click(dialog, IDCANCEL);
        });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(frameDate(image, 0));
    ASSERT_FALSE(harness::shownMessageBoxes().empty());
    EXPECT_NE(harness::shownMessageBoxes().back().text.find("interval"), std::string::npos);
}

TEST_F(PropertyEditors, TheTimePointKeepsThePickedMilliseconds)
{
    const int image = openSequence(2);
    ASSERT_GE(image, 0);
    struct Case {
        const char* typedTime; // null: the time shown is kept
        uint64_t expected;
    };
    const uint64_t start = fileTime(2025, 7, 1, 8, 30, 15, 250);
    for (const Case& c : {Case {nullptr, start}, Case {"09:45:01.125", fileTime(2025, 7, 1, 9, 45, 1, 125)},
             Case {"23:59:59.999", fileTime(2025, 7, 1, 23, 59, 59, 999)}}) {
        TimePropertyEdit edit;
        edit.image = image;
        edit.time = start;
        const int result = run([&] { return EditTimeProperty(frame, edit); },
            [&](HWND dialog) {
                EXPECT_EQ(itemText(dialog, IDC_TIME_DATE), "2025-07-01");
                EXPECT_EQ(itemText(dialog, IDC_TIME_OF_DAY), "08:30:15.250");
                if (c.typedTime)
                    typeInto(dialog, IDC_TIME_OF_DAY, c.typedTime);
                click(dialog, IDOK);
            });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(edit.time, c.expected) << (c.typedTime ? c.typedTime : "kept");
    }
}

TEST_F(PropertyEditors, DateAndTimeTextsReadBackAndRefuseImpossibleDates)
{
    const uint64_t t = fileTime(2024, 2, 29, 23, 5, 7, 42);
    EXPECT_EQ(FileTimeDateText(t), "2024-02-29");
    EXPECT_EQ(FileTimeClockText(t), "23:05:07.042");
    uint64_t back = 0;
    ASSERT_TRUE(ParseFileTime("2024-02-29", "23:05:07.042", back));
    EXPECT_EQ(back, t);
    EXPECT_EQ(FileTimeDateText(0), "1601-01-01");
    for (auto [date, clock] : {std::pair {"2023-02-29", "00:00:00"}, std::pair {"2024-04-31", "00:00:00"},
             std::pair {"2024-01-01", "24:00:00"}, std::pair {"2024-01-01", "12:60:00"},
             std::pair {"2024-1-01x", "12:00:00"}, std::pair {"2024-01-01", "12:00:00.1234"}})
        EXPECT_FALSE(ParseFileTime(date, clock, back)) << date << " " << clock;
}

// ---- Z spacing ------------------------------------------------------------

TEST_F(PropertyEditors, ZSpacingRunsDownThroughAllFramesAndRecordsEachFrame)
{
    const int image = openSequence(4);
    ASSERT_GE(image, 0);
    const int result = run([&] { return EditZSpacing(frame, image, -1); },
        [&](HWND dialog) {
            EXPECT_EQ(listData(dialog, IDC_PROP_SCOPE), (std::vector<LPARAM> {2}));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_PROP_SCOPE)));
            EXPECT_EQ(fieldValue(dialog, IDC_Z_START), 0.0);
            EXPECT_EQ(fieldValue(dialog, IDC_Z_SPACING), 0.25);
            typeInto(dialog, IDC_Z_START, "10", true);
            typeInto(dialog, IDC_Z_SPACING, "0.5", true);
            click(dialog, IDOK);
        });
    EXPECT_EQ(result, IDOK);
    const double expected[] = {10, 9.5, 9, 8.5};
    for (int f = 0; f < 4; ++f)
        EXPECT_EQ(tagDouble(image, -880, f), expected[f]) << f;
    EXPECT_EQ(recordedLines(),
        (std::vector<std::string> {"VtDocSetPropDbl(DOCSEL_ACTIVE, DOCPROP_ZPOSITION, 0, 10.000000)",
            "VtDocSetPropDbl(DOCSEL_ACTIVE, DOCPROP_ZPOSITION, 1, 9.500000)",
            "VtDocSetPropDbl(DOCSEL_ACTIVE, DOCPROP_ZPOSITION, 2, 9.000000)",
            "VtDocSetPropDbl(DOCSEL_ACTIVE, DOCPROP_ZPOSITION, 3, 8.500000)"}));
    // Replayed headless on a new image of four frames, each frame gets its
    // own Z again.
    std::string macro = "Sub Replay()\r\n"
                        " Dim doc As Long, f As Long, ret As Long, v As Double\r\n"
                        " doc = VtWsCreateEx(16, 12, 72, IMC_GRAY, 4)\r\n";
    for (const std::string& line : recordedLines())
        macro += " ret = " + line + "\r\n";
    macro += " For f = 0 To 3\r\n"
             "  v = -1\r\n"
             "  ret = VtDocGetPropDbl(DOCSEL_ACTIVE, DOCPROP_ZPOSITION, f, v)\r\n"
             "  Print CStr(v)\r\n"
             " Next f\r\n"
             "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Replay", macro);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "10\n9.5\n9\n8.5\n") << macro << o.err;
}

TEST_F(PropertyEditors, ZeroOrNegativeSpacingIsRefusedAndNothingWritten)
{
    const int image = openSequence(3);
    ASSERT_GE(image, 0);
    for (const char* spacing : {"0", "-0.5", "0.0000001"}) {
        harness::clearShownMessageBoxes();
        bool stayedOpen = false;
        const int result = run([&] { return EditZSpacing(frame, image, -1); },
            [&](HWND dialog) {
                typeInto(dialog, IDC_Z_SPACING, spacing);
                click(dialog, IDOK);
                stayedOpen = IsWindow(dialog) && IsWindowVisible(dialog);
                click(dialog, IDCANCEL);
            });
        EXPECT_TRUE(stayedOpen) << spacing;
        EXPECT_EQ(result, IDCANCEL) << spacing;
        ASSERT_FALSE(harness::shownMessageBoxes().empty()) << spacing;
        EXPECT_NE(harness::shownMessageBoxes().back().text.find("Z spacing"), std::string::npos);
    }
    EXPECT_FALSE(tagDouble(image, -880, 0));
    EXPECT_TRUE(recordedLines().empty());
}

TEST_F(PropertyEditors, ZStackSizesAndTheRemainderOfARange)
{
    const int image = openSequence(12);
    ASSERT_GE(image, 0);
    COR_FRAME_RANGE range {2, 5, 1};
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range), 0);
    run([&] { return EditZSpacing(frame, image, -1); },
        [&](HWND dialog) {
            EXPECT_EQ(
                listTexts(dialog, IDC_Z_STACK_LIST), (std::vector<std::string> {"  2", "  3", "  4", "  6", " 12"}));
            EXPECT_EQ(listData(dialog, IDC_PROP_SCOPE), (std::vector<LPARAM> {3, 2}));
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_Z_STACK_LIST)));
            EXPECT_EQ(itemText(dialog, IDC_Z_RANGE_COUNT), "  5");
            EXPECT_EQ(itemText(dialog, IDC_Z_STACKS), "2");
            EXPECT_EQ(itemText(dialog, IDC_Z_REMAINDER), "2 frames remaining");
            typeInto(dialog, IDC_Z_START, "1", true);
            typeInto(dialog, IDC_Z_SPACING, "1", true);
            click(dialog, IDOK);
        });
    // The range's frames 2 to 6 only.
    EXPECT_FALSE(tagDouble(image, -880, 1));
    EXPECT_EQ(tagDouble(image, -880, 2), 1.0);
    EXPECT_EQ(tagDouble(image, -880, 6), -3.0);
    EXPECT_FALSE(tagDouble(image, -880, 7));
    EXPECT_EQ(recordedLines().size(), 5u);
    EXPECT_EQ(recordedLines().front(), "VtDocSetPropDbl(DOCSEL_ACTIVE, DOCPROP_ZPOSITION, 2, 1.000000)");
}

TEST_F(PropertyEditors, ARangeThatIsOffButPartialAsksFirstAndNoEndsWithoutChanges)
{
    const int image = openSequence(10);
    ASSERT_GE(image, 0);
    COR_FRAME_RANGE range {4, 3, 0};
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range), 0);
    harness::setMessageBoxResponder([](const harness::ShownMessageBox&) { return IDNO; });
    bool shown = false;
    const int result = run([&] { return EditZSpacing(frame, image, -1); }, [&](HWND) { shown = true; });
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_NE(harness::shownMessageBoxes().front().text.find("multi-frame button"), std::string::npos);
    EXPECT_EQ(harness::shownMessageBoxes().front().caption, "Edit Z Spacing");
    for (int f = 0; f < 10; ++f)
        EXPECT_FALSE(tagDouble(image, -880, f)) << f;
    EXPECT_TRUE(recordedLines().empty());
    (void)shown;
}

// ---- An image closed under an open editor ------------------------------------

TEST_F(PropertyEditors, AnEditorWhoseImageIsClosedClosesWithoutWriting)
{
    for (const bool pressOk : {false, true}) {
        const int image = openSequence(2);
        ASSERT_GE(image, 0);
        ResetStatementBuffer();
        bool closedByItself = false;
        const int result = run([&] { return EditCaptureProperties(frame, image, -1); },
            [&](HWND dialog) {
                click(dialog, IDC_CAPT_GAIN_ON);
                typeInto(dialog, IDC_CAPT_GAIN, "3", true);
                VtDocClose(view);
                harness::pumpPending();
                if (pressOk) {
                    click(dialog, IDOK); // before the editor noticed
                    return;
                }
                harness::useManualClock(true);
                harness::advanceClock(1000);
                harness::pumpPending();
                harness::useManualClock(false);
                closedByItself = !IsWindow(dialog) || !IsWindowVisible(dialog);
                if (!closedByItself)
                    click(dialog, IDCANCEL);
            });
        EXPECT_EQ(result, IDCANCEL) << pressOk;
        EXPECT_TRUE(pressOk || closedByItself);
        // Closing the window records itself; the editor records nothing.
        for (const std::string& line : recordedLines())
            EXPECT_EQ(line.find("VtDocSetProp"), std::string::npos) << line;
        EXPECT_EQ(GetActiveImageWindow(), nullptr);
    }
}

// ---- Replay -----------------------------------------------------------------

// What the capture and lens editors recorded, replayed by a headless run on
// a new three-frame image, gives the same frame tags (the lens edit went to
// the current frame, frame 0 in both).
TEST_F(PropertyEditors, RecordedEditsReplayHeadlessToTheSameTags)
{
    const int image = openSequence(3);
    ASSERT_GE(image, 0);
    run([&] { return EditCaptureProperties(frame, image, -1); },
        [&](HWND dialog) {
            ASSERT_TRUE(chooseData(dialog, IDC_PROP_SCOPE, 2));
            click(dialog, IDC_CAPT_GAIN_ON);
            typeInto(dialog, IDC_CAPT_GAIN, "2.5", true);
            click(dialog, IDC_CAPT_EXPOSURE_ON);
            typeInto(dialog, IDC_CAPT_EXPOSURE, "0.02", true);
            click(dialog, IDOK);
        });
    run([&] { return EditLensProperties(frame, image, -1, LENS_FIELD_APERTURE); },
        [&](HWND dialog) {
            ASSERT_TRUE(chooseData(dialog, IDC_PROP_SCOPE, 1));
            typeInto(dialog, IDC_LENS_APERTURE, "1.4", true);
            click(dialog, IDOK);
        });
    std::string body;
    for (const std::string& line : recordedLines())
        body += " ret = " + line + "\r\n";
    ASSERT_EQ(recordedLines().size(), 3u) << RecordedText();
    const std::string macro = "Sub Replay()\r\n"
                              " Dim doc As Long, f As Long, ret As Long, v As Double\r\n"
                              " doc = VtWsCreateEx(16, 12, 72, IMC_GRAY, 3)\r\n"
        + body
        + " For f = 0 To 2\r\n"
          "  v = -1\r\n"
          "  ret = VtDocGetPropDbl(DOCSEL_ACTIVE, DOCPROP_GAIN, f, v)\r\n"
          "  Print CStr(v)\r\n"
          "  v = -1\r\n"
          "  ret = VtDocGetPropDbl(DOCSEL_ACTIVE, DOCPROP_EXPOSURE, f, v)\r\n"
          "  Print CStr(v)\r\n"
          "  v = -1\r\n"
          "  If VtDocGetPropDbl(DOCSEL_ACTIVE, DOCPROP_NUMAPERTURE, f, v) <> 0 Then v = -1\r\n"
          "  Print CStr(v)\r\n"
          " Next f\r\n"
          "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Replay", macro);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "2.5\n0.02\n1.4\n2.5\n0.02\n-1\n2.5\n0.02\n-1\n") << macro << o.err;
}

} // namespace

} // namespace propeditors
