// The calibration wizard in the program (its main frame and image windows
// in-process), driven page by page through its controls: the routes, the
// frame's Back, Next and Finish rules, the checks of the pages (magnification, names, the capture through
// a stand-in of the capture library, reference lines) and the calibration
// the wizard makes, replayed headless from what it recorded.
#include "batch_run.h"
#include "caldialogs.h"
#include "capturepeer.h"
#include "onimagedlg.h"
#include "model/toolmod.h"
#include "ui/imagewin.h"
#include "calibration_in_program.h"

#include "corimg.h"
#include "ksedit.h"
#include "opxcal.h"
#include "vtmcall32_commands.h"
#include "vtproto/toolproto.h"
#include "vtutil/dyes.h"
#include "vtutil/settings.h"

#include <vtsys/harness.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace caltest {
namespace {

constexpr const char* kWizardCaption = "空間較正作成";
constexpr int kBack = 1700, kNext = 1701, kFinish = 1702;
constexpr int kStartReference = 1935, kStartImage = 1936;
constexpr int kWelcomeSkip = 1810;
constexpr int kMagnifierUse = 1820, kMagnifierValue = 1821;
constexpr int kCaptureStatus = 1831, kCaptureTest = 1832, kCaptureText = 1833, kCaptureReset = 1834;
constexpr int kCaptureOpenFile = 1944;
constexpr int kObjectiveName = 1835;
constexpr int kMicrometerCapture = 1939;
constexpr int kNameEdit = 1835, kNameReference = 1940, kNameSystem = 1941;
constexpr int kLineStatistics = 1840, kLineDraw = 1839, kLineBestFit = 1838, kLineColour = 1021;
constexpr int kDoneText = 1841, kDoneAnother = 1842;
constexpr int kWizardAccepted = 2001;

// The tool's texts the tests look for.
constexpr const char* kNothingCreated = "基準較正が作成されていません。終了してよろしいですか？";
constexpr const char* kOutsideRange
    = "ご指定の縦横の倍率は、通常の0.1倍から10倍の範囲を超えています。この倍率でよろしいですか？";
constexpr const char* kNameTaken = "選択された較正名は既に使用されています。";
constexpr const char* kFarFromMean = "今引いた直線 (";
constexpr const char* kTestFailed
    = "テスト取り込みが失敗しました。取り込みのハードウェアを正しく設定しなおしてから続けて下さい。";
constexpr const char* kBinningReset = "ウィザードはビニングを 1 x 1 に設定します。";
constexpr const char* kNoLines = "較正のための定義線が引かれていません。終了してよろしいですか？";
constexpr const char* kNoSource = "取り込み装置がありません。";
constexpr const char* kTooShort = "直線が短すぎるため";
constexpr const char* kClosingActive = "空間較正を作成しているアクティブ画像を閉じようとしています。";
constexpr const char* kAppliedToImage = "この較正はアクティブな画像に適用されました。";

std::string windowText(HWND window)
{
    char text[1024] = {};
    GetWindowText(window, text, sizeof text);
    return text;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A stage micrometer: dark vertical lines `pitch` pixels apart on a light
// ground, a longer line every ten divisions.
std::vector<uint8_t> micrometer(int width, int height, int pitch)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 220);
    for (int x = pitch; x < width - pitch; x += pitch) {
        const int division = x / pitch;
        const int top = division % 10 == 0 ? height / 4 : height / 3;
        for (int y = top; y < height - top; ++y)
            for (int w = 0; w < 2; ++w)
                pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x + w)] = 30;
    }
    return pixels;
}

class WizardInProgram : public CalibrationToolInProgram {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startTool("Calibration"));
        // What an earlier test left with the library and the settings goes.
        ASSERT_EQ(VtSCalDestroyEx(-3), 0);
        ASSERT_EQ(VtSCalSetLong(-4, 31, 0), 0);
        resetSettings();
        vtsys::harness::setMessageBoxResponder([this](const vtsys::harness::ShownMessageBox& box) {
            asked.push_back(box.text);
            if (answers.empty())
                return 0;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }

    void TearDown() override
    {
        if (HWND w = FindWindow(nullptr, kWizardCaption))
            DestroyWindow(w);
        if (wizard && IsWindow(wizard))
            DestroyWindow(wizard);
        vtsys::harness::pumpPending();
        VtSCalDestroyEx(-3);
        VtSCalSetLong(-4, 31, 0);
        resetSettings();
        closeTool();
    }

    // The wizard's settings as a first run finds them.
    void resetSettings() const
    {
        SettingHandle* settings = OpenSetting(frame, 1, KEY_ALL_ACCESS);
        ASSERT_NE(settings, nullptr);
        SetSettingInt("Calibration", "SCalWizSkipWelcome", 0, settings);
        SetSettingString("Calibration", "SCalWizardPos", "", settings);
        SetSettingInt("Calibration", "SCalOnImageColor", 0x00FF00, settings);
        // The name page offers the last unit another test may have left.
        SetSettingString("Calibration", "SCalLastUnit", "microns", settings);
        CloseSetting(settings);
    }

    // A grey image window titled `title`.
    HWND openImage(const char* title, int width = 64, int height = 48, const std::vector<uint8_t>& pixels = {})
    {
        const CORIMG image = CorImgCreate(width, height, IMC_GRAY, 0);
        EXPECT_GE(image, 0);
        if (!pixels.empty()) {
            const RECT all {0, 0, width - 1, height - 1};
            CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, &all);
            for (int y = 0; y < height; ++y)
                CorImgWriteRow(area, y, pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width), 0);
            CorImgCloseArea(area);
        }
        HWND view = OpenImageWindow(nullptr, image, title, 0);
        EXPECT_NE(view, nullptr);
        vtsys::harness::pumpPending();
        return view;
    }

    void menu(int code) { entry(nullptr, frame, 0, 0, 0, code, nullptr); }

    // The wizard started from the menu.
    void startWizard()
    {
        menu(102);
        vtsys::harness::pumpPending();
        wizard = FindWindow(nullptr, kWizardCaption);
        ASSERT_NE(wizard, nullptr);
    }

    // The page the wizard shows: its visible child dialog holding `control`.
    HWND page(int control) const
    {
        for (HWND child = GetWindow(wizard, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (IsWindowVisible(child) && GetDlgItem(child, control))
                return child;
        return nullptr;
    }

    void press(int button) const
    {
        SendMessage(
            wizard, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(wizard, button)));
        vtsys::harness::pumpPending();
    }

    static void click(HWND dialog, int id)
    {
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
        vtsys::harness::pumpPending();
    }

    bool enabled(int button) const { return IsWindowEnabled(GetDlgItem(wizard, button)) != FALSE; }

    // The user accepts a line of `pixels` pixels and `known` units in the
    // line dialog.
    static void line(HWND linePage, double pixels, double known)
    {
        vtcal::WizardLine measured {pixels, known};
        SendMessage(linePage, WM_COMMAND, MAKEWPARAM(kWizardAccepted, 0), reinterpret_cast<LPARAM>(&measured));
    }

    // The active-image route up to the reference-line page: the start
    // page's Next (calibrate the active image), the name page's Next.
    HWND toLinePage()
    {
        EXPECT_NE(page(kStartImage), nullptr);
        press(kNext);
        EXPECT_NE(page(kNameEdit), nullptr);
        press(kNext);
        return page(kLineStatistics);
    }

    size_t askedContaining(const std::string& part) const
    {
        size_t n = 0;
        for (const std::string& text : asked)
            n += contains(text, part) ? 1 : 0;
        return n;
    }

    HWND wizard = nullptr;
    std::vector<std::string> asked;
    std::deque<int> answers;
};

// ---- The frame's rules ----

TEST_F(WizardInProgram, finishWithNothingCreatedAsksAndStaysOnNo)
{
    ASSERT_NO_FATAL_FAILURE(startWizard());
    EXPECT_FALSE(enabled(kBack)); // the first page
    answers = {IDNO};
    press(kFinish);
    EXPECT_EQ(askedContaining(kNothingCreated), 1u);
    EXPECT_TRUE(IsWindow(wizard));
    answers = {IDYES};
    press(kFinish);
    EXPECT_EQ(askedContaining(kNothingCreated), 2u);
    EXPECT_FALSE(IsWindow(wizard));
}

TEST_F(WizardInProgram, aJumpThenBackGoesToTheRecordsBackIndexAndFinishAfterACalibrationAsksNothing)
{
    openImage("sample.tif");
    ASSERT_NO_FATAL_FAILURE(startWizard());
    const HWND lines = toLinePage();
    ASSERT_NE(lines, nullptr);
    line(lines, 100, 50);
    press(kNext);
    // The result page: the last record, Next off.
    const HWND done = page(kDoneText);
    ASSERT_NE(done, nullptr);
    EXPECT_FALSE(enabled(kNext));
    const std::string result = windowText(GetDlgItem(done, kDoneText));
    EXPECT_TRUE(contains(result, "sample")) << result;
    // The route of the active image all the way: its own result page, a
    // plain calibration in the unit of the name page applied to the image.
    EXPECT_TRUE(contains(result, kAppliedToImage)) << result;
    LONG current = 0, count = -1, references = -1;
    ASSERT_EQ(VtSCalGetLong(0, 11, &current), 0);
    ASSERT_NE(current, 0);
    char unit[128] = {};
    ASSERT_EQ(VtSCalGetStr(current, 101, unit), 0);
    EXPECT_STREQ(unit, "microns");
    float scale = 0;
    ASSERT_EQ(VtSCalGetSng(current, 60, &scale), 0);
    EXPECT_EQ(scale, 2.0f); // 100 pixels for 50 units
    ASSERT_EQ(VtSCalGetLong(0, 0, &count), 0);
    ASSERT_EQ(VtSCalGetLong(0, 1, &references), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(references, 0);
    // Create another: a jump to the name page, whose Back is the start
    // page, not the result page it came from.
    click(done, kDoneAnother);
    ASSERT_NE(page(kNameEdit), nullptr);
    press(kBack);
    EXPECT_NE(page(kStartImage), nullptr);
    EXPECT_EQ(page(kDoneText), nullptr);
    // A calibration was made: Finish closes without the question.
    press(kFinish);
    EXPECT_EQ(askedContaining(kNothingCreated), 0u);
    EXPECT_FALSE(IsWindow(wizard));
}

// ---- The start and name pages ----

TEST_F(WizardInProgram, theStartPageOffersTheActiveImageRouteOnlyWithAnImage)
{
    ASSERT_NO_FATAL_FAILURE(startWizard());
    HWND start = page(kStartImage);
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(start, kStartImage)));
    EXPECT_EQ(IsDlgButtonChecked(start, kStartReference), BST_CHECKED);
    DestroyWindow(wizard);
    vtsys::harness::pumpPending();

    openImage("sample.tif");
    ASSERT_NO_FATAL_FAILURE(startWizard());
    start = page(kStartImage);
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(start, kStartImage)));
    EXPECT_EQ(IsDlgButtonChecked(start, kStartImage), BST_CHECKED);
}

TEST_F(WizardInProgram, theNamePageNamesAfterTheImageAndRefusesBlanksAndAsksForATakenName)
{
    struct Case {
        const char* title;
        const char* name;
    };
    for (const Case& c : {Case {"sample.tif", "sample"}, Case {"a.b.c", "a.b"}}) {
        SCOPED_TRACE(c.title);
        const HWND view = openImage(c.title);
        ASSERT_NO_FATAL_FAILURE(startWizard());
        press(kNext);
        const HWND name = page(kNameEdit);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(windowText(GetDlgItem(name, kNameEdit)), c.name);
        EXPECT_TRUE(enabled(kNext));
        DestroyWindow(wizard);
        SendMessage(view, WM_CLOSE, 0, 0);
        closeImagesUnsaved();
        vtsys::harness::pumpPending();
    }

    openImage("sample.tif");
    VtSCalCreate();
    ASSERT_EQ(VtSCalSetName("taken"), 0);
    ASSERT_NO_FATAL_FAILURE(startWizard());
    press(kNext);
    const HWND name = page(kNameEdit);
    ASSERT_NE(name, nullptr);
    // Blanks only: Next stays off.
    SetDlgItemText(name, kNameEdit, " \t ");
    EXPECT_FALSE(enabled(kNext));
    // The reference check box enables the system one; unchecking it
    // unchecks that one too.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(name, kNameSystem)));
    CheckDlgButton(name, kNameReference, BST_CHECKED);
    click(name, kNameReference);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(name, kNameSystem)));
    CheckDlgButton(name, kNameSystem, BST_CHECKED);
    CheckDlgButton(name, kNameReference, BST_UNCHECKED);
    click(name, kNameReference);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(name, kNameSystem)));
    EXPECT_EQ(IsDlgButtonChecked(name, kNameSystem), BST_UNCHECKED);
    // A name in use asks; No stays on the page.
    SetDlgItemText(name, kNameEdit, "taken");
    EXPECT_TRUE(enabled(kNext));
    answers = {IDNO};
    press(kNext);
    EXPECT_EQ(askedContaining(kNameTaken), 1u);
    EXPECT_NE(page(kNameEdit), nullptr);
    answers = {IDYES};
    press(kNext);
    EXPECT_NE(page(kLineStatistics), nullptr);
}

// ---- Reference lines ----

TEST_F(WizardInProgram, linesFarFromTheRunningMeanAskAndTheStatisticsArePopulationStatistics)
{
    struct Case {
        const char* name;
        std::vector<double> values; // units per pixel, in order
        std::vector<int> answers;   // to the questions asked
        size_t questions;           // how many were asked
        const char* statistics;     // the text shown after the last
    };
    // Means and deviations: numpy mean and std (ddof 0) of the accepted
    // values.
    const Case cases[] = {
        {"near values", {1.00, 1.02, 0.99}, {}, 0, "平均： 1.003333 um/ﾋﾟｸｾﾙ\n標準偏差： 0.012472"},
        {"a fourth far off, refused", {1.00, 1.02, 0.99, 1.10}, {IDNO}, 1,
            "平均： 1.003333 um/ﾋﾟｸｾﾙ\n標準偏差： 0.012472"},
        {"0.97 of the mean is near", {1.0, 1.0, 0.97}, {}, 0, "平均： 0.990000 um/ﾋﾟｸｾﾙ\n標準偏差： 0.014142"},
        {"0.969 of the mean asks", {1.0, 1.0, 0.969}, {IDNO}, 1, "平均： 1.000000 um/ﾋﾟｸｾﾙ\n標準偏差： 0.000000"},
        {"3.0 after 1.0, kept", {1.0, 3.0}, {IDYES}, 1, "平均： 2.000000 um/ﾋﾟｸｾﾙ\n標準偏差： 1.000000"},
    };
    const HWND view = openImage("sample.tif");
    (void)view;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        answers.assign(c.answers.begin(), c.answers.end());
        ASSERT_NO_FATAL_FAILURE(startWizard());
        const HWND lines = toLinePage();
        ASSERT_NE(lines, nullptr);
        EXPECT_FALSE(enabled(kNext));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(lines, kLineDraw)));
        for (double v : c.values)
            line(lines, 100.0, v * 100.0);
        EXPECT_EQ(askedContaining(kFarFromMean), c.questions);
        EXPECT_TRUE(contains(windowText(GetDlgItem(lines, kLineStatistics)), c.statistics))
            << windowText(GetDlgItem(lines, kLineStatistics));
        EXPECT_TRUE(enabled(kNext));
        EXPECT_TRUE(enabled(kFinish));
        DestroyWindow(wizard);
        vtsys::harness::pumpPending();
    }
}

// Draw line opens the wizard's line dialog over the image with the frame
// hidden; the line drawn there (50 pixels for 5 units) and OK give the page
// its value, 0.1 units a pixel, and bring the frame back.
TEST_F(WizardInProgram, aLineDrawnInTheLineDialogIsTakenByThePage)
{
    openImage("sample.tif", 120, 90);
    const auto* dialogs = entries<vtcal::OnImageEntries>("CalOnImageEntries");
    ASSERT_NE(dialogs, nullptr);
    ASSERT_NO_FATAL_FAILURE(startWizard());
    const HWND lines = toLinePage();
    ASSERT_NE(lines, nullptr);
    click(lines, kLineDraw);
    vtsys::harness::pumpPending();
    const HWND drawing = dialogs->window();
    ASSERT_NE(drawing, nullptr) << "no line dialog";
    EXPECT_FALSE(IsWindowVisible(wizard)) << "the frame stays over the image";
    ASSERT_TRUE(dialogs->place(10, 10, 40, 50)); // 50 pixels long
    double known = 5.0;
    SendMessage(GetDlgItem(drawing, vtcal::kOnImageKnownLength), KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&known));
    SendMessage(drawing, WM_COMMAND, IDOK, 0);
    vtsys::harness::pumpPending();
    EXPECT_EQ(dialogs->window(), nullptr);
    EXPECT_TRUE(IsWindowVisible(wizard));
    EXPECT_TRUE(contains(windowText(GetDlgItem(lines, kLineStatistics)), "平均： 0.100000 um/ﾋﾟｸｾﾙ"))
        << windowText(GetDlgItem(lines, kLineStatistics));
    EXPECT_TRUE(enabled(kNext));
}

TEST_F(WizardInProgram, aLineTooShortOrWithoutKnownLengthIsRefusedInWordsAndLeavingWithoutLinesAsks)
{
    openImage("sample.tif");
    ASSERT_NO_FATAL_FAILURE(startWizard());
    const HWND lines = toLinePage();
    ASSERT_NE(lines, nullptr);
    struct Case {
        double pixels, known;
    };
    for (const Case& c : {Case {1.0, 10.0}, Case {0.0, 10.0}, Case {100.0, 0.0}, Case {100.0, -5.0}}) {
        SCOPED_TRACE(c.pixels);
        asked.clear();
        line(lines, c.pixels, c.known);
        EXPECT_EQ(asked.size(), 1u);
        EXPECT_EQ(windowText(GetDlgItem(lines, kLineStatistics)), "");
        EXPECT_FALSE(enabled(kNext));
    }
    line(lines, 1.0, 10.0);
    EXPECT_EQ(askedContaining(kTooShort), 1u);
    // Leaving the page with no line asks; No stays, and no calibration is
    // made.
    asked.clear();
    answers = {IDNO};
    ASSERT_TRUE(enabled(kFinish));
    press(kFinish);
    EXPECT_EQ(askedContaining(kNoLines), 1u);
    EXPECT_TRUE(IsWindow(wizard));
    LONG count = -1;
    ASSERT_EQ(VtSCalGetLong(0, 0, &count), 0);
    EXPECT_EQ(count, 0);
}

// The image being calibrated is about to close while the wizard runs on its
// route: the user is asked; No keeps the image, Yes lets it close and takes
// the wizard back to its first page.
TEST_F(WizardInProgram, closingTheActiveImageOnItsRouteAsksAndYesGoesBackToTheStart)
{
    const HWND view = openImage("sample.tif");
    ASSERT_NO_FATAL_FAILURE(startWizard());
    ASSERT_NE(toLinePage(), nullptr);
    answers = {IDNO};
    EXPECT_EQ(QueryCloseImage(view, nullptr), 0);
    EXPECT_EQ(askedContaining(kClosingActive), 1u);
    EXPECT_TRUE(IsWindow(view));
    answers = {IDYES};
    EXPECT_EQ(QueryCloseImage(view, reinterpret_cast<const void*>(1)), 1);
    EXPECT_EQ(askedContaining(kClosingActive), 2u);
    EXPECT_NE(page(kStartImage), nullptr);
}

// Best fit equalises the image the lines are drawn on; the colour button
// sets the task's on-image colour from the colour dialog without a
// statement.
TEST_F(WizardInProgram, theLinePageEqualisesTheImageAndSetsTheOnImageColour)
{
    std::vector<uint8_t> flat(64 * 48);
    for (size_t i = 0; i < flat.size(); ++i)
        flat[i] = static_cast<uint8_t>(100 + (i % 64) / 4); // 100-115, a faint ramp
    const HWND view = openImage("faint.tif", 64, 48, flat);
    const CORIMG image
        = static_cast<CORIMG>(SendMessage(frame, MSG_APP_REQUEST, REQ_WINDOW_IMAGE, reinterpret_cast<LPARAM>(view)));
    ASSERT_GE(image, 0);
    ASSERT_NO_FATAL_FAILURE(startWizard());
    const HWND lines = toLinePage();
    ASSERT_NE(lines, nullptr);
    auto spread = [image] {
        std::vector<uint8_t> row(64);
        int low = 255, high = 0;
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
        for (int y = 0; y < 48; ++y) {
            CorImgReadRow(area, y, row.data(), 0);
            for (uint8_t v : row) {
                low = std::min<int>(low, v);
                high = std::max<int>(high, v);
            }
        }
        CorImgCloseArea(area);
        return high - low;
    };
    ASSERT_EQ(spread(), 15);
    click(lines, kLineBestFit);
    EXPECT_GT(spread(), 100);

    vtsys::harness::setColorDialogResponder(
        [](const vtsys::harness::ShownColorDialog& shown, COLORREF& colour, std::array<COLORREF, 16>&) {
            EXPECT_EQ(shown.initial, RGB(0, 255, 0)); // the default on-image colour
            colour = RGB(255, 0, 0);
            return true;
        });
    ResetStatementBuffer();
    click(lines, kLineColour);
    vtsys::harness::setColorDialogResponder(nullptr);
    LONG colour = 0;
    ASSERT_EQ(VtSCalGetLong(0, 10, &colour), 0);
    EXPECT_EQ(static_cast<COLORREF>(colour), RGB(255, 0, 0));
    EXPECT_EQ(RecordedText().find("SCAL_ONIMAGE_COLOR"), std::string::npos) << RecordedText();
    // The colour is a setting of the program: the default again for the
    // tests after this one.
    EXPECT_EQ(VtSCalSetLong(0, 10, 0x00FF00), 0);
}

// ---- The capture pages, through the capture library's stand-in ----

class WizardWithCapture : public WizardInProgram {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WizardInProgram::SetUp());
        // The stand-in goes into the program's module cache under the
        // capture library's name, from its own folder.
        std::string folder = VTCAL32_CAPTUREPEER;
        folder.resize(folder.find_last_of('/'));
        char saved[1024] = {};
        vtsysGetModuleFolder(saved, sizeof saved);
        vtsysSetModuleFolder(folder.c_str());
        HMODULE module = LoadToolModule(frame, "kscapt32.dll");
        vtsysSetModuleFolder(saved[0] ? saved : nullptr);
        ASSERT_NE(module, nullptr);
        auto getState = reinterpret_cast<CapturePeerStateFn>(GetProcAddress(module, "CapturePeerGetState"));
        ASSERT_NE(getState, nullptr);
        capture = getState();
        *capture = CapturePeerState {};
        capture->mainWindow = frame;
        capture->width = 400;
        capture->height = 120;
        capture->pixels = micrometer(capture->width, capture->height, kPitch);
    }

    void TearDown() override
    {
        WizardInProgram::TearDown();
        // The stand-in leaves the cache with every other cached tool, so
        // that a later test finds no capture library.
        UnloadAllTools();
    }

    // The reference route up to the capture test page (no image open).
    HWND toCaptureTest()
    {
        EXPECT_NE(page(kStartReference), nullptr);
        press(kNext); // welcome
        press(kNext); // capture test
        return page(kCaptureTest);
    }

    static constexpr int kPitch = 20; // pixels per division of 10 µm
    CapturePeerState* capture = nullptr;
};

TEST_F(WizardWithCapture, theCaptureTestPageReportsTheFrameTheBinningAndAFailedTestCapture)
{
    struct Case {
        const char* name;
        int16_t rect[4];
        int16_t binning[2];
        bool initialised;
        bool resetShown;
        bool binningReset;
    };
    const Case cases[] = {
        {"full frame, 1 x 1", {0, 0, 1023, 1279}, {1, 1}, true, false, false},
        {"part of the frame", {0, 0, 511, 639}, {1, 1}, true, true, false},
        {"binning 2 x 2", {0, 0, 1023, 1279}, {2, 2}, true, false, true},
        {"binning 1 x 2", {0, 0, 1023, 1279}, {1, 2}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::copy(std::begin(c.rect), std::end(c.rect), capture->captureRect);
        std::copy(std::begin(c.binning), std::end(c.binning), capture->binning);
        capture->initialised = c.initialised;
        ASSERT_NO_FATAL_FAILURE(startWizard());
        const HWND test = toCaptureTest();
        ASSERT_NE(test, nullptr);
        EXPECT_EQ(IsWindowVisible(GetDlgItem(test, kCaptureReset)) != FALSE, c.resetShown);
        EXPECT_EQ(
            contains(windowText(GetDlgItem(test, kCaptureText)) + windowText(GetDlgItem(test, 1835)), kBinningReset),
            c.binningReset);
        EXPECT_EQ(capture->binning[0], 1);
        EXPECT_EQ(capture->binning[1], 1);
        EXPECT_EQ(enabled(kNext), c.initialised);
        EXPECT_FALSE(enabled(kFinish));
        if (c.resetShown) {
            click(test, kCaptureReset);
            EXPECT_EQ(capture->captureRect[2], 1023);
            EXPECT_EQ(capture->captureRect[3], 1279);
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(test, kCaptureReset)));
        }
        DestroyWindow(wizard);
        vtsys::harness::pumpPending();
    }
}

TEST_F(WizardWithCapture, aFailedCaptureShowsItsReasonOnBothCapturePagesAndKeepsNextOff)
{
    capture->initialised = false;
    capture->snapFails = true;
    ASSERT_NO_FATAL_FAILURE(startWizard());
    const HWND test = toCaptureTest();
    ASSERT_NE(test, nullptr);
    EXPECT_FALSE(enabled(kNext));
    click(test, kCaptureTest);
    EXPECT_EQ(windowText(GetDlgItem(test, kCaptureStatus)), kTestFailed);
    EXPECT_FALSE(enabled(kNext));
    // The hardware comes up: the test capture succeeds.
    capture->snapFails = false;
    click(test, kCaptureTest);
    EXPECT_TRUE(enabled(kNext));
    press(kNext); // magnifier
    press(kNext); // objective
    const HWND objective = page(kObjectiveName);
    ASSERT_NE(objective, nullptr);
    SetDlgItemText(objective, kObjectiveName, "Obj10x");
    SendMessage(objective, WM_COMMAND, MAKEWPARAM(kObjectiveName, CBN_EDITCHANGE),
        reinterpret_cast<LPARAM>(GetDlgItem(objective, kObjectiveName)));
    press(kNext);
    const HWND micrometerPage = page(kMicrometerCapture);
    ASSERT_NE(micrometerPage, nullptr);
    EXPECT_TRUE(capture->live); // the preview runs while the page shows
    capture->snapFails = true;
    asked.clear();
    click(micrometerPage, kMicrometerCapture);
    EXPECT_EQ(askedContaining(kTestFailed), 1u);
    EXPECT_EQ(windowText(GetDlgItem(micrometerPage, kCaptureStatus)), kTestFailed);
    EXPECT_FALSE(enabled(kNext));
}

// Without a capture library the capture pages say so and offer an image
// file of the micrometer instead: the reference route goes on through the
// capture test, and the micrometer page opens the file the user picks.
TEST_F(WizardInProgram, withoutACaptureSourceTheUserGoesOnWithAnImageFile)
{
    ASSERT_EQ(GetModuleHandle("kscapt32"), nullptr);
    // The micrometer as a file.
    const HWND shot = openImage("micrometer.tif", 400, 120, micrometer(400, 120, 20));
    const std::string file = ::testing::TempDir() + "wizard_micrometer.tif";
    ASSERT_GE(VtWsSaveAs(file.c_str(), ""), 0);
    SendMessage(shot, WM_CLOSE, 0, 0);
    closeImagesUnsaved();
    vtsys::harness::pumpPending();
    vtsys::harness::setFileDialogResponder(
        [&file](const vtsys::harness::ShownFileDialog&) { return std::vector<std::string> {file}; });

    ASSERT_NO_FATAL_FAILURE(startWizard());
    press(kNext);
    press(kNext);
    const HWND test = page(kCaptureTest);
    ASSERT_NE(test, nullptr);
    EXPECT_TRUE(contains(windowText(GetDlgItem(test, kCaptureStatus)), kNoSource));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(test, kCaptureOpenFile)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(test, kCaptureTest)));
    EXPECT_TRUE(enabled(kNext));
    press(kNext); // magnifier
    press(kNext);
    const HWND objective = page(kObjectiveName);
    ASSERT_NE(objective, nullptr);
    SetDlgItemText(objective, kObjectiveName, "Obj 4x");
    SendMessage(objective, WM_COMMAND, MAKEWPARAM(kObjectiveName, CBN_EDITCHANGE),
        reinterpret_cast<LPARAM>(GetDlgItem(objective, kObjectiveName)));
    press(kNext);
    const HWND micrometerPage = page(kMicrometerCapture);
    ASSERT_NE(micrometerPage, nullptr);
    EXPECT_TRUE(contains(windowText(GetDlgItem(micrometerPage, kCaptureStatus)), kNoSource));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(micrometerPage, kMicrometerCapture)));
    EXPECT_FALSE(enabled(kNext));
    click(micrometerPage, kCaptureOpenFile);
    vtsys::harness::setFileDialogResponder(nullptr);
    EXPECT_TRUE(enabled(kNext));
    ASSERT_NE(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_WINDOW, 0), 0);
    press(kNext);
    const HWND lines = page(kLineStatistics);
    ASSERT_NE(lines, nullptr);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(lines, kLineDraw)));
    line(lines, 200, 100);
    press(kNext);
    LONG system = 0;
    ASSERT_EQ(VtSCalGetLong(0, 12, &system), 0);
    EXPECT_NE(system, 0);
    std::remove(file.c_str());
}

TEST_F(WizardWithCapture, theMagnifierPageAsksOutsideTheUsualRangeAndStoresSinglePrecision)
{
    struct Case {
        double value;
        int answer;
        bool asks;
        bool moves;
    };
    const Case cases[] = {
        {10.0, 0, false, true},
        {0.1, 0, false, true},
        {10.5, IDNO, true, false},
        {0.05, IDNO, true, false},
        {0.05, IDYES, true, true},
        {2.3, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        asked.clear();
        ASSERT_EQ(VtSCalSetSng(0, 65, 1.0f), 0);
        ASSERT_NO_FATAL_FAILURE(startWizard());
        ASSERT_NE(toCaptureTest(), nullptr);
        press(kNext);
        const HWND magnifier = page(kMagnifierValue);
        ASSERT_NE(magnifier, nullptr);
        EXPECT_EQ(IsDlgButtonChecked(magnifier, kMagnifierUse), BST_UNCHECKED);
        CheckDlgButton(magnifier, kMagnifierUse, BST_CHECKED);
        click(magnifier, kMagnifierUse);
        double value = c.value;
        SendDlgItemMessage(magnifier, kMagnifierValue, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&value));
        if (c.answer)
            answers = {c.answer};
        press(kNext);
        EXPECT_EQ(askedContaining(kOutsideRange), c.asks ? 1u : 0u);
        EXPECT_EQ(page(kMagnifierValue) == nullptr, c.moves);
        float stored = 0;
        ASSERT_EQ(VtSCalGetSng(0, 65, &stored), 0);
        EXPECT_EQ(stored, c.moves ? static_cast<float>(c.value) : 1.0f);
        DestroyWindow(wizard);
        vtsys::harness::pumpPending();
    }
    // Unchecked: the magnification goes back to 1.
    ASSERT_EQ(VtSCalSetSng(0, 65, 2.0f), 0);
    ASSERT_NO_FATAL_FAILURE(startWizard());
    ASSERT_NE(toCaptureTest(), nullptr);
    press(kNext);
    const HWND magnifier = page(kMagnifierValue);
    ASSERT_NE(magnifier, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(magnifier, kMagnifierUse), BST_CHECKED);
    CheckDlgButton(magnifier, kMagnifierUse, BST_UNCHECKED);
    click(magnifier, kMagnifierUse);
    press(kNext);
    float stored = 0;
    ASSERT_EQ(VtSCalGetSng(0, 65, &stored), 0);
    EXPECT_EQ(stored, 1.0f);
}

// A taken objective name asks before the calibration of that name is
// replaced; with the welcome page skipped the route goes from the start
// straight to the capture test.
TEST_F(WizardWithCapture, aTakenObjectiveNameAsksAndTheSkippedWelcomeIsLeftOut)
{
    const LONG taken = VtSCalCreate();
    ASSERT_EQ(VtSCalSetName("Obj 10x"), 0);
    ASSERT_EQ(VtSCalSetLong(taken, 30, 0), 0);
    // The welcome page told to stay away from now on.
    ASSERT_NO_FATAL_FAILURE(startWizard());
    press(kNext);
    const HWND welcome = page(kWelcomeSkip);
    ASSERT_NE(welcome, nullptr);
    CheckDlgButton(welcome, kWelcomeSkip, BST_CHECKED);
    press(kNext);
    DestroyWindow(wizard);
    vtsys::harness::pumpPending();
    ASSERT_NO_FATAL_FAILURE(startWizard());
    press(kNext);
    ASSERT_NE(page(kCaptureTest), nullptr);
    press(kNext); // magnifier
    press(kNext);
    const HWND objective = page(kObjectiveName);
    ASSERT_NE(objective, nullptr);
    // Blanks only keep Next off.
    SetDlgItemText(objective, kObjectiveName, "  \t");
    SendMessage(objective, WM_COMMAND, MAKEWPARAM(kObjectiveName, CBN_EDITCHANGE),
        reinterpret_cast<LPARAM>(GetDlgItem(objective, kObjectiveName)));
    EXPECT_FALSE(enabled(kNext));
    SetDlgItemText(objective, kObjectiveName, "Obj 10x");
    SendMessage(objective, WM_COMMAND, MAKEWPARAM(kObjectiveName, CBN_EDITCHANGE),
        reinterpret_cast<LPARAM>(GetDlgItem(objective, kObjectiveName)));
    answers = {IDNO};
    press(kNext);
    EXPECT_EQ(askedContaining(kNameTaken), 1u);
    EXPECT_NE(page(kObjectiveName), nullptr);
    answers = {IDYES};
    press(kNext);
    const HWND micrometerPage = page(kMicrometerCapture);
    ASSERT_NE(micrometerPage, nullptr);
    click(micrometerPage, kMicrometerCapture);
    press(kNext);
    const HWND lines = page(kLineStatistics);
    ASSERT_NE(lines, nullptr);
    line(lines, 10 * kPitch, 50.0);
    press(kNext);
    // The reference of that name is reused: one calibration, 4 pixels per
    // micrometre now.
    LONG count = -1, system = 0;
    ASSERT_EQ(VtSCalGetLong(0, 0, &count), 0);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(VtSCalGetLong(0, 12, &system), 0);
    EXPECT_EQ(system, taken);
    float scale = 0;
    ASSERT_EQ(VtSCalGetSng(taken, 60, &scale), 0);
    EXPECT_EQ(scale, 4.0f);
}

// The reference route from the start page to the result: the stand-in's
// micrometer captured, ten divisions of 10 µm measured across 200 pixels,
// the calibration made the system calibration and applied; what the wizard
// recorded, replayed headless, makes the same calibration field by field.
TEST_F(WizardWithCapture, aReferenceCalibrationFromTheMicrometerReplaysToTheSameCalibration)
{
    ASSERT_NO_FATAL_FAILURE(startWizard());
    ResetStatementBuffer();
    const HWND test = toCaptureTest();
    ASSERT_NE(test, nullptr);
    EXPECT_TRUE(enabled(kNext));
    press(kNext); // magnifier: none
    press(kNext);
    const HWND objective = page(kObjectiveName);
    ASSERT_NE(objective, nullptr);
    EXPECT_FALSE(enabled(kNext));
    SetDlgItemText(objective, kObjectiveName, "Obj 10x");
    SendMessage(objective, WM_COMMAND, MAKEWPARAM(kObjectiveName, CBN_EDITCHANGE),
        reinterpret_cast<LPARAM>(GetDlgItem(objective, kObjectiveName)));
    EXPECT_TRUE(enabled(kNext));
    press(kNext);
    const HWND micrometerPage = page(kMicrometerCapture);
    ASSERT_NE(micrometerPage, nullptr);
    EXPECT_FALSE(enabled(kNext));
    click(micrometerPage, kMicrometerCapture);
    EXPECT_EQ(capture->snaps, 1);
    EXPECT_FALSE(capture->live);
    EXPECT_TRUE(enabled(kNext));
    ASSERT_NE(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_WINDOW, 0), 0);
    press(kNext);
    EXPECT_FALSE(capture->live);
    const HWND lines = page(kLineStatistics);
    ASSERT_NE(lines, nullptr);
    // Ten divisions across the micrometer's lines, twice.
    line(lines, 10 * kPitch, 100.0);
    line(lines, 10 * kPitch, 100.0);
    press(kNext);
    const HWND done = page(kDoneText);
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(contains(windowText(GetDlgItem(done, kDoneText)), "Obj 10x"));

    LONG system = 0;
    ASSERT_EQ(VtSCalGetLong(0, 12, &system), 0);
    ASSERT_NE(system, 0);
    LONG reference = 0;
    EXPECT_EQ(VtSCalGetLong(system, 4, &reference), 1);
    char name[128] = {}, unit[128] = {};
    ASSERT_EQ(VtSCalGetStr(-2, 100, name), 0);
    ASSERT_EQ(VtSCalGetStr(-2, 101, unit), 0);
    EXPECT_STREQ(name, "Obj 10x");
    EXPECT_STREQ(unit, "um");
    float made[5] = {};
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(VtSCalGetSng(-2, 60 + i, &made[i]), 0);
    EXPECT_EQ(made[0], 2.0f); // 200 pixels for 100 µm
    EXPECT_EQ(made[1], 2.0f);
    LONG current = 0;
    ASSERT_EQ(VtSCalGetLong(0, 11, &current), 0);
    EXPECT_EQ(current, system); // applied to the captured image

    const std::string recorded = RecordedText();
    EXPECT_TRUE(contains(recorded, "VtSCalSetUnit(2.000000, 2.000000)")) << recorded;
    std::ostringstream expected;
    expected << "name " << name << "\nunit " << unit << "\n";
    for (int i = 0; i < 5; ++i)
        expected << "v" << i << " " << made[i] << "\n";
    expected << "system 1\ncurrent 1\n";
    const batch_run::Outcome o = batch_run::runMacro("ReplayWizard",
        "Sub ReplayWizard()\r\n Dim ret As Long, doc As Long, v As Single, t As String, s As Long, c As Long\r\n"
        " doc = VtWsCreate(400, 120, 72, IMC_GRAY)\r\n"
            + batch_run::macroLines(recorded)
            + " t = String(128, \" \")\r\n ret = VtSCalGetStr(SCAL_SYSTEM_CAL, 100, t)\r\n"
              " Print \"name \" & Left(t, InStr(t, Chr(0)) - 1)\r\n t = String(128, \" \")\r\n"
              " ret = VtSCalGetStr(SCAL_SYSTEM_CAL, SCAL_UNITS, t)\r\n Print \"unit \" & Left(t, InStr(t, Chr(0)) - "
              "1)\r\n"
              " For c = 0 To 4\r\n  ret = VtSCalGetSng(SCAL_SYSTEM_CAL, 60 + c, v)\r\n"
              "  Print \"v\" & CStr(c) & \" \" & CStr(v)\r\n Next c\r\n"
              " ret = VtSCalGetLong(0, 12, s)\r\n ret = VtSCalGetLong(0, 11, c)\r\n"
              " Show \"system\", IIf(s <> 0, 1, 0)\r\n Show \"current\", IIf(c = s, 1, 0)\r\nEnd Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, expected.str()) << o.err << "\n" << recorded;
}

// ---- The lens manager from the objective and name pages ----

constexpr const char* kLensManager = "Lens Manager";
constexpr const char* kNewLens = "New Lens";
constexpr int kLensList = 1000, kLensAdd = 1014, kNewLensName = 1031;
constexpr int kObjectiveText = 1834, kLensButton = 1836; // 1836 on both pages
constexpr const char* kChooseObjective = "下から対物レンズを選択するか、「追加/編集」ボタンで追加して下さい。";
constexpr const char* kNoLensFiles = "対物レンズの情報が定義されていません。レンズ情報ファイルを選択して下さい。";

// The button beside the objective (reference route) or the name (the
// active image's route) opens the lens manager modally with the page's
// name; closed with a lens chosen the page takes that lens's name, its list
// refilled and Next decided again; Cancel, or OK with no lens at all,
// leaves the page as it was.  The name taken is the one Next checks: a
// reference calibration named "Plan 40x" makes Next ask.
TEST_F(WizardInProgram, theLensManagerGivesThePageTheLensChosenAndCancelLeavesItAlone)
{
    char before[MAX_PATH] = {};
    GetLensPath(frame, before);
    const std::string folder = batch_run::dataFolder() + "wizard-lenses/";
    const LONG taken = VtSCalCreate();
    ASSERT_EQ(VtSCalSetName("Plan 40x"), 0);
    ASSERT_EQ(VtSCalSetLong(taken, 30, 0), 0);

    enum Route { Objective, Name };
    struct Case {
        const char* name;
        Route route;
        bool lenses;            // the folder holds Plan 10x and Plan 40x, else nothing
        const char* typed;      // null: the page's own name
        int answer;             // how the manager is closed
        const char* choose;     // the lens chosen there ("": none; "+name": a new lens added)
        const char* shownFirst; // the lens the manager opens on
        const char* after;      // the page's name afterwards
        int listed;             // the objective list's entries afterwards
        bool next, asksTaken;
    };
    const Case cases[] = {
        {"objective, a lens chosen", Objective, true, "Plan 10x", IDOK, "Plan 40x", "Plan 10x", "Plan 40x", 2, true,
            true},
        {"objective, nothing typed, Cancel", Objective, true, "", IDCANCEL, "Plan 40x", "Plan 10x", "", 2, false,
            false},
        {"objective, typed, Cancel", Objective, true, "Obj 4x", IDCANCEL, "", "Plan 10x", "Obj 4x", 2, true, false},
        // No lens files: the manager's OK has no name to give.
        {"objective, no lenses, OK", Objective, false, "Obj 4x", IDOK, "", "(none)", "Obj 4x", 0, true, false},
        {"objective, a lens added", Objective, false, "", IDOK, "+Plan 100x", "(none)", "Plan 100x", 1, true, false},
        {"name, a lens chosen", Name, true, nullptr, IDOK, "Plan 40x", "Plan 10x", "Plan 40x", -1, true, true},
        {"name, Cancel", Name, true, nullptr, IDCANCEL, "Plan 40x", "Plan 10x", "sample", -1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        if (c.lenses)
            for (const char* lens : {"Plan 10x", "Plan 40x"})
                batch_run::writeText(folder + lens + ".vtl",
                    "[LensDefinition]\r\nMagnification=10\r\nNumericAperture=0.3\r\nRefractiveIndex=1\r\n");
        SetLensPath(frame, folder.c_str());
        std::string shown = "(not opened)";
        const std::string choose = c.choose;
        vtsys::harness::setDialogResponder([&](HWND dialog) {
            const std::string caption = windowText(dialog);
            if (caption == kNewLens) {
                SetDlgItemText(dialog, kNewLensName, choose.substr(1).c_str());
                click(dialog, IDOK);
                return;
            }
            if (caption != kLensManager)
                return;
            const HWND list = GetDlgItem(dialog, kLensList);
            const auto at = SendMessage(list, CB_GETCURSEL, 0, 0);
            char text[512] = "(none)";
            if (at >= 0)
                SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
            shown = text;
            if (!choose.empty() && choose[0] == '+') {
                click(dialog, kLensAdd);
            } else if (!choose.empty()) {
                const auto item = SendMessage(
                    list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(choose.c_str()));
                SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
                SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kLensList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
            }
            click(dialog, c.answer);
        });

        HWND p = nullptr;
        int field = kObjectiveName;
        if (c.route == Objective) {
            ASSERT_NO_FATAL_FAILURE(startWizard());
            press(kNext); // welcome
            press(kNext); // capture test: no capture library, Next stays on
            press(kNext); // magnifier
            press(kNext); // objective
            p = page(kObjectiveName);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(windowText(GetDlgItem(p, kObjectiveText)), c.lenses ? kChooseObjective : kNoLensFiles);
        } else {
            openImage("sample.tif");
            ASSERT_NO_FATAL_FAILURE(startWizard());
            press(kNext);
            p = page(kNameEdit);
            ASSERT_NE(p, nullptr);
            field = kNameEdit;
        }
        if (c.typed) {
            SetDlgItemText(p, field, c.typed);
            SendMessage(
                p, WM_COMMAND, MAKEWPARAM(field, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(p, field)));
        }
        click(p, kLensButton);
        vtsys::harness::setDialogResponder(nullptr);
        EXPECT_EQ(shown, c.shownFirst);
        EXPECT_EQ(windowText(GetDlgItem(p, field)), c.after);
        if (c.route == Objective) {
            EXPECT_EQ(SendDlgItemMessage(p, kObjectiveName, CB_GETCOUNT, 0, 0), c.listed);
            EXPECT_EQ(windowText(GetDlgItem(p, kObjectiveText)), c.listed > 0 ? kChooseObjective : kNoLensFiles);
        }
        EXPECT_EQ(enabled(kNext), c.next);
        if (c.next) {
            asked.clear();
            answers = {IDNO};
            press(kNext);
            EXPECT_EQ(askedContaining(kNameTaken), c.asksTaken ? 1u : 0u);
            EXPECT_EQ(page(field) != nullptr, c.asksTaken) << "No to the question stays on the page";
        }
        DestroyWindow(wizard);
        closeImagesUnsaved();
        vtsys::harness::pumpPending();
    }
    SetLensPath(frame, before);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace caltest
