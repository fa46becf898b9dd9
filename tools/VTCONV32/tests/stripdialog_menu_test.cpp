// The test strip menu commands as the program calls them: the dialog of
// each code under the kind's title, the record filled from the settings
// (defaults when there are none), the settings written on OK only and read
// back by the next command, and a cancelled dialog that answers -1 and
// leaves settings, recording and images as they were.
#include "stripdialog_fixture.h"

namespace stripdlgtest {
namespace {

class StripMenu : public StripDialogFixture { };

std::string titleOf(HWND dialog)
{
    char caption[128] = {};
    GetWindowText(dialog, caption, sizeof caption);
    return caption;
}

// Index of the table entry nearest `gamma` (gamma x 10000).
int nearestTableIndex(int gamma)
{
    for (int i = 0; i < CorImgGammaSteps(); ++i)
        if (CorImgIndexToGamma(i) == nearestTableGamma(gamma))
            return i;
    return -1;
}

int imageCount(HWND frame)
{
    ImageListRequest list {};
    return static_cast<int>(SendMessage(frame, MSG_APP_REQUEST, REQ_LIST_IMAGES, reinterpret_cast<LPARAM>(&list)));
}

// Without an area there is nothing to make a strip of: a beep, -1 and no
// dialog.
TEST_F(StripMenu, NoAreaBeepsAndOpensNothing)
{
    ASSERT_NO_FATAL_FAILURE(openImage(IMC_GRAY));
    vtsys::harness::clearShownDialogs();
    vtsys::harness::clearBeeps();
    EXPECT_EQ(entry(module, frame, 0, 0, 0, 200, nullptr), -1);
    EXPECT_TRUE(vtsys::harness::shownDialogs().empty());
    EXPECT_EQ(vtsys::harness::beepCount(), 1u);
}

// Cancel: -1, nothing built, recorded or written, whatever was typed.
TEST_F(StripMenu, CancelLeavesEverythingAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(openImage(IMC_RGB));
    const std::vector<std::pair<const char*, const char*>> stored = {{"NumHorz", "3"}, {"NumVert", "4"},
        {"Resize", "40"}, {"GammaFrom", "40"}, {"GammaTo", "60"}, {"BrightFrom", "20"}, {"BrightTo", "30"},
        {"ContrastFrom", "60"}, {"ContrastTo", "70"}, {"Option", "5"}, {"HalftoneOption", "115"}, {"OutputDpi", "200"},
        {"VaryTypeOrScreen", "0"}, {"Halftone", "2"}, {"HalfOpt", "1 1 1 1 1 1"}};
    for (const auto& [key, value] : stored)
        store(key, value);
    const int images = imageCount(frame);
    for (int code = 200; code <= 206; ++code) {
        SCOPED_TRACE(code);
        ResetStatementBuffer();
        std::string title;
        bool second = false, halftone = false;
        const int result = runCommand(code, [&](HWND dialog) {
            title = titleOf(dialog);
            second = GetDlgItem(dialog, kSecondFrom) != nullptr;
            halftone = GetDlgItem(dialog, kDpiSpin) != nullptr;
            if (halftone) {
                typeInto(dialog, kDpi, "600");
                clickButton(dialog, kAllTypes);
            } else {
                typeInto(dialog, kColumns, "6");
                typeInto(dialog, kResize, "70");
            }
            press(dialog, IDCANCEL);
        });
        EXPECT_EQ(result, -1);
        EXPECT_EQ(title, text(1830 + code));
        EXPECT_EQ(second, code >= 203 && code <= 205);
        EXPECT_EQ(halftone, code == 206);
        for (const auto& [key, value] : stored)
            EXPECT_EQ(setting(key), value) << key;
        EXPECT_EQ(RecordedText(), "");
        EXPECT_EQ(imageCount(frame), images);
        EXPECT_TRUE(warnings().empty());
    }
}

// Without settings the dialog shows the defaults: 2 x 2 cells at 50 %,
// gamma from the table's 1.0 to its entry nearest 2.0, brightness and
// contrast 50 to 75, all channels, and the image's own dpi.
TEST_F(StripMenu, DefaultsWithoutSettings)
{
    ASSERT_NO_FATAL_FAILURE(openImage(IMC_RGB));
    ASSERT_EQ(nearestTableGamma(20000), 19953); // 10^(15/50) = 1.99526
    struct Case {
        int code;
        int field;
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {200, kFirstFrom, "1.0000", "1.9953"},
        {201, kFirstFrom, "50", "75"},
        {205, kSecondFrom, "50", "75"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::vector<std::string> shown;
        std::vector<UINT> boxes;
        runCommand(c.code, [&](HWND dialog) {
            for (int id : {kColumns, kRows, kResize, c.field, c.field + 1})
                shown.push_back(fieldText(dialog, id));
            for (int id : {kRed, kGreen, kBlue})
                boxes.push_back(IsDlgButtonChecked(dialog, id));
        });
        EXPECT_EQ(shown, (std::vector<std::string> {"2", "2", "50", c.from, c.to}));
        EXPECT_EQ(boxes, (std::vector<UINT> {BST_CHECKED, BST_CHECKED, BST_CHECKED}));
    }
    std::string dpi;
    bool bilevel = false, oneType = false;
    runCommand(206, [&](HWND dialog) {
        dpi = fieldText(dialog, kDpi);
        bilevel = IsDlgButtonChecked(dialog, kBilevel) == BST_CHECKED;
        oneType = IsDlgButtonChecked(dialog, kOneType) == BST_CHECKED;
    });
    EXPECT_EQ(dpi, "300");
    EXPECT_TRUE(bilevel);
    EXPECT_TRUE(oneType);
}

// OK writes what the dialog holds (gamma as table indices) and the next
// command shows it again.
TEST_F(StripMenu, SettingsReadBackOnTheNextCommand)
{
    ASSERT_NO_FATAL_FAILURE(openImage(IMC_RGB));
    runCommand(203, [&](HWND dialog) {
        typeInto(dialog, kColumns, "3");
        typeInto(dialog, kRows, "4");
        typeInto(dialog, kFirstFrom, "1.23");
        typeInto(dialog, kFirstTo, "2.5");
        typeInto(dialog, kSecondFrom, "10");
        typeInto(dialog, kSecondTo, "90");
        typeInto(dialog, kResize, "60");
        clickButton(dialog, kBlue);
        press(dialog, IDOK);
    });
    const std::vector<std::pair<const char*, std::string>> written
        = {{"NumHorz", "3"}, {"NumVert", "4"}, {"GammaFrom", std::to_string(nearestTableIndex(12300))},
            {"GammaTo", std::to_string(nearestTableIndex(25000))}, {"BrightFrom", "10"}, {"BrightTo", "90"},
            {"ContrastFrom", "50"}, {"ContrastTo", "75"}, {"Option", "3"}, {"OutputDpi", "300"}, {"Resize", "60"}};
    for (const auto& [key, value] : written)
        EXPECT_EQ(setting(key), value) << key;
    EXPECT_EQ(setting("GammaFrom"), "54");
    EXPECT_EQ(setting("HalftoneOption"), "<none>");

    std::vector<std::string> shown;
    std::vector<UINT> boxes;
    runCommand(203, [&](HWND dialog) {
        for (int id : {kColumns, kRows, kFirstFrom, kFirstTo, kSecondFrom, kSecondTo, kResize})
            shown.push_back(fieldText(dialog, id));
        for (int id : {kRed, kGreen, kBlue})
            boxes.push_back(IsDlgButtonChecked(dialog, id));
    });
    EXPECT_EQ(shown, (std::vector<std::string> {"3", "4", "1.2023", "2.5119", "10", "90", "60"}));
    EXPECT_EQ(boxes, (std::vector<UINT> {BST_CHECKED, BST_CHECKED, BST_UNCHECKED}));

    // The contrast strip shares the cell counts and resize.
    std::vector<std::string> contrast;
    runCommand(202, [&](HWND dialog) {
        for (int id : {kColumns, kRows, kResize, kFirstFrom, kFirstTo})
            contrast.push_back(fieldText(dialog, id));
    });
    EXPECT_EQ(contrast, (std::vector<std::string> {"3", "4", "60", "50", "75"}));
}

TEST_F(StripMenu, HalftoneSettingsReadBack)
{
    ASSERT_NO_FATAL_FAILURE(openImage(IMC_RGB));
    runCommand(206, [&](HWND dialog) {
        clickButton(dialog, kColour);
        clickButton(dialog, kAllTypes);
        pickCombo(dialog, kTypeCombo, 1);
        pickRow(dialog, kScreenList, 3);
        typeInto(dialog, kDpi, "600");
        typeInto(dialog, kHtResize, "30");
        press(dialog, IDOK);
    });
    const std::vector<std::pair<const char*, const char*>> written
        = {{"HalftoneOption", "115"}, {"VaryTypeOrScreen", "1"}, {"Halftone", "0"}, {"HalfOpt", "0 3 0 0 0 0"},
            {"OutputDpi", "600"}, {"Resize", "30"}, {"NumHorz", "<none>"}, {"Option", "<none>"}};
    for (const auto& [key, value] : written)
        EXPECT_EQ(setting(key), value) << key;

    bool colour = false, allTypes = false;
    std::string dpi, resize;
    std::vector<int> screens;
    runCommand(206, [&](HWND dialog) {
        colour = IsDlgButtonChecked(dialog, kColour) == BST_CHECKED;
        allTypes = IsDlgButtonChecked(dialog, kAllTypes) == BST_CHECKED;
        dpi = fieldText(dialog, kDpi);
        resize = fieldText(dialog, kHtResize);
        pickCombo(dialog, kTypeCombo, 1);
        screens = selectedRows(dialog, kScreenList);
    });
    EXPECT_TRUE(colour);
    EXPECT_TRUE(allTypes);
    EXPECT_EQ(dpi, "600");
    EXPECT_EQ(resize, "30");
    EXPECT_EQ(screens, std::vector<int> {3});
}

// OK builds the strip of the dialog's values: the strip comes back marked
// changed, and the statement recorded for it carries the cell counts, the
// gamma range on the table (2.5 -> 2.5119, written "251"), the resize and
// the channel bits the dialog held.
TEST_F(StripMenu, OkBuildsTheStripOfTheDialogsValues)
{
    ASSERT_NO_FATAL_FAILURE(openImage(IMC_GRAY));
    const int strip = runCommand(200, [&](HWND dialog) {
        typeInto(dialog, kColumns, "3");
        typeInto(dialog, kRows, "2");
        typeInto(dialog, kFirstFrom, "1");
        typeInto(dialog, kFirstTo, "2.5");
        press(dialog, IDOK);
    });
    ASSERT_GE(strip, 0);
    LONG type = -1, modified = 0;
    CorImgControl(strip, COR_CTL_TYPE, 0, 0, &type);
    CorImgControl(strip, COR_CTL_MODIFIED, 0, 0, &modified);
    EXPECT_EQ(type, IMC_GRAY);
    EXPECT_NE(modified, 0);
    EXPECT_NE(RecordedText().find("VtWsTestStrips(3, 2, LUT_GAMMA, 100, 251, 50, 1, 1, 1)"), std::string::npos)
        << RecordedText();
    CorImgFree(strip);

    // Every type with its screen, bilevel on a grey image: 2 x 3 cells.
    ResetStatementBuffer();
    const int halftone = runCommand(206, [&](HWND dialog) {
        clickButton(dialog, kAllTypes);
        pickCombo(dialog, kTypeCombo, 1);
        pickRow(dialog, kScreenList, 3);
        typeInto(dialog, kDpi, "600");
        press(dialog, IDOK);
    });
    ASSERT_GE(halftone, 0);
    CorImgControl(halftone, COR_CTL_TYPE, 0, 0, &type);
    EXPECT_EQ(type, IMC_BILEVEL);
    const std::string recorded = RecordedText();
    EXPECT_NE(recorded.find("vtHalfScreens(1) = 3"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("vtHalfTypes(5) = 5"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("vtHalfTypes(6)"), std::string::npos) << recorded;
    EXPECT_NE(
        recorded.find("VtWsTestStripsHalftone(1, 0, vtHalfTypes(0), vtHalfScreens(0), 600, 50)"), std::string::npos)
        << recorded;
    CorImgFree(halftone);
}

// A refused OK writes nothing: the settings wait for an OK that is taken.
TEST_F(StripMenu, RefusedOkWritesNothing)
{
    ASSERT_NO_FATAL_FAILURE(openImage(IMC_GRAY));
    runCommand(204, [&](HWND dialog) {
        typeInto(dialog, kColumns, "1");
        press(dialog, IDOK);
        EXPECT_TRUE(stillOpen(dialog));
    });
    EXPECT_EQ(warnings(), std::vector<std::string> {text(1039)});
    for (const char* key : {"NumHorz", "NumVert", "Resize", "GammaFrom", "OutputDpi"})
        EXPECT_EQ(setting(key), "<none>") << key;
}

// The dialog comes back where the user left it, per kind.
TEST_F(StripMenu, PositionKeptPerKind)
{
    ASSERT_NO_FATAL_FAILURE(openImage(IMC_GRAY));
    runCommand(201, [&](HWND dialog) { SetWindowPos(dialog, nullptr, 123, 77, 0, 0, SWP_NOSIZE | SWP_NOZORDER); });
    RECT again {};
    runCommand(201, [&](HWND dialog) { GetWindowRect(dialog, &again); });
    EXPECT_EQ(again.left, 123);
    EXPECT_EQ(again.top, 77);
}

} // namespace
} // namespace stripdlgtest
