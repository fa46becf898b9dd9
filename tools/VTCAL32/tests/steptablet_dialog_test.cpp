// The step tablet dialog in the program (its main frame and image windows
// in-process): Locate with a line given by scripted clicks, the markers on
// the image, the words said when no tablet is found, and OK building the
// image's calibration from the known values typed for the steps.
#include "tabletgen.h"
#include "calibration_in_program.h"

#include "corimg.h"
#include "opxcal.h"
#include "vtmcall32_commands.h"
#include "vtovrl32.h"
#include "vtproto/toolproto.h"

#include <vtsys/harness.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace caltest {
namespace {

using tabletgen::Tablet;

constexpr int kLocate = 1601, kFirstValue = 1631, kUnit = 1600;
constexpr LONG kTabletTag = -905;
constexpr const char* kNotFound = "ｽﾃｯﾌﾟﾀﾌﾞﾚｯﾄが見つかりません。";

// The layout of the located tablet the image keeps, as far as read here.
struct KeptTablet {
    int32_t count;
    int32_t stepWidth;
    int32_t bandThickness;
    int16_t positions[28];
    int32_t bandStart;
    int32_t horizontal;
    int32_t transmissive;
};

// The located tablet `image` keeps, false when it keeps none.  The block
// is copied whole, then its first fields taken.
bool keptTablet(CORIMG image, KeptTablet& kept)
{
    LONG size = 0;
    if (CorImgGetDataSize(image, kTabletTag, &size) != 0 || size < static_cast<LONG>(sizeof kept))
        return false;
    std::vector<char> block(static_cast<size_t>(size));
    if (CorImgGetData(image, kTabletTag, block.data()) != 0)
        return false;
    std::memcpy(&kept, block.data(), sizeof kept);
    return true;
}

// The clicks the line input gets: the two ends, or none (cancelled).
struct Clicks {
    std::vector<POINT> points;
    size_t next = 0;
    HWND window = nullptr;
    LONG doc = -1;
    std::vector<std::string> prompts;
    // Run while the line input waits for the first click.
    std::function<void()> during;
};
Clicks* g_clicks = nullptr;

LONG scriptedClick(const char* prompt, POINT* point)
{
    g_clicks->prompts.emplace_back(prompt ? prompt : "");
    if (g_clicks->during) {
        const std::function<void()> during = std::move(g_clicks->during);
        g_clicks->during = nullptr;
        during();
    }
    if (g_clicks->next >= g_clicks->points.size())
        return -1;
    *point = g_clicks->points[g_clicks->next++];
    return g_clicks->doc;
}

LONG scriptedActiveDoc()
{
    return g_clicks->doc;
}

HWND scriptedDocWindow(LONG doc)
{
    return doc == g_clicks->doc ? g_clicks->window : nullptr;
}

void scriptedEndWait()
{
}

class TabletInProgram : public CalibrationToolInProgram {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startTool("STEPTABLET"));
        overlay = LoadLibrary("VTOVRL32");
        ASSERT_NE(overlay, nullptr);
        auto setSource
            = reinterpret_cast<void (*)(const OverlayPickSource*)>(GetProcAddress(overlay, "OverlaySetPickSource"));
        ASSERT_NE(setSource, nullptr);
        g_clicks = &clicks;
        const OverlayPickSource source {&scriptedClick, &scriptedActiveDoc, &scriptedDocWindow, &scriptedEndWait};
        setSource(&source);
        show = tool<HWND(WINAPI*)(HWND)>("StepTabletShow");
        ASSERT_NE(show, nullptr);
    }
    void TearDown() override
    {
        if (dialog && IsWindow(dialog))
            DestroyWindow(dialog);
        vtsys::harness::pumpPending();
        if (overlay) {
            if (auto setSource
                = reinterpret_cast<void (*)(const OverlayPickSource*)>(GetProcAddress(overlay, "OverlaySetPickSource")))
                setSource(nullptr);
            FreeLibrary(overlay);
        }
        g_clicks = nullptr;
        VtICalDestroyEx(-2);
        closeTool();
    }

    // An 8-bit image window showing `t`.
    HWND openTablet(const Tablet& t)
    {
        const std::vector<uint8_t> pixels = tabletgen::Render(t);
        return openPixels(pixels, t.imageWidth, t.imageHeight);
    }

    HWND openPixels(const std::vector<uint8_t>& pixels, int w, int h)
    {
        image = CorImgCreate(w, h, IMC_GRAY, 0);
        EXPECT_GE(image, 0);
        const RECT all {0, 0, w - 1, h - 1};
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, &all);
        EXPECT_NE(area, nullptr);
        for (int y = 0; y < h; ++y)
            CorImgWriteRow(area, y, pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w), 0);
        CorImgCloseArea(area);
        view = OpenImageWindow(nullptr, image, "Tablet.tif", 0);
        EXPECT_NE(view, nullptr);
        vtsys::harness::pumpPending();
        clicks.window = view;
        clicks.doc = static_cast<LONG>(SendMessage(frame, MSG_APP_REQUEST, REQ_WINDOW_DOC_ID, 0));
        return view;
    }

    void openDialog()
    {
        dialog = show(frame);
        ASSERT_NE(dialog, nullptr);
    }

    // Locate with a line from (x0, y0) to (x1, y1) (no points: cancelled).
    void locate(std::vector<POINT> points)
    {
        clicks.points = std::move(points);
        clicks.next = 0;
        SendMessage(
            dialog, WM_COMMAND, MAKEWPARAM(kLocate, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, kLocate)));
        vtsys::harness::pumpPending();
    }

    void locateAlong(const Tablet& t)
    {
        int x0, y0, x1, y1;
        tabletgen::LineAlong(t, t.stepLength / 2.0, x0, y0, x1, y1);
        locate({{x0, y0}, {x1, y1}});
    }

    // Fields enabled for the steps found.
    int enabledFields() const
    {
        int n = 0;
        for (int i = 0; i < 28; ++i)
            n += IsWindowEnabled(GetDlgItem(dialog, kFirstValue + i)) ? 1 : 0;
        return n;
    }

    // Outlines of five points on the image windows (the step markers).
    static int outlines()
    {
        int n = 0;
        for (SHORT id = 0; id < 400; ++id) {
            SHORT points = 0;
            if (VtDrawGet(100, id, &points) == 0 && points == 5)
                ++n;
        }
        return n;
    }

    void type(int field, const std::string& text) const { SetDlgItemText(dialog, kFirstValue + field, text.c_str()); }

    void ok() const
    {
        SendMessage(
            dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
        vtsys::harness::pumpPending();
    }

    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        for (const auto& m : vtsys::harness::shownMessageBoxes())
            texts.push_back(m.text);
        return texts;
    }

    static Tablet tablet(int steps, double degrees)
    {
        Tablet t;
        t.imageWidth = 640;
        t.imageHeight = 480;
        t.steps = steps;
        t.stepLength = steps >= 21 ? 28 : steps >= 11 ? 48 : 100;
        t.thickness = steps >= 21 ? 80 : 120;
        t.degrees = degrees;
        if (degrees == 90.0)
            t.imageHeight = 640, t.imageWidth = 480;
        return t;
    }

    HMODULE overlay = nullptr;
    HWND (*show)(HWND) = nullptr;
    Clicks clicks;
    CORIMG image = -1;
    HWND view = nullptr;
    HWND dialog = nullptr;
};

// Tablets of 5, 11 and 21 steps along x and y with noise of sigma 2: every
// step found and marked, and OK makes the image's calibration, whose points
// are the steps' measured levels (within 0.5 of the generated ones) against
// the densities typed, and which gives those densities at the step levels.
TEST_F(TabletInProgram, locatedStepsGiveTheCalibrationOfTheirDensities)
{
    for (int steps : {5, 11, 21})
        for (double degrees : {0.0, 90.0}) {
            SCOPED_TRACE(std::to_string(steps) + " steps at " + std::to_string(degrees) + " degrees");
            const Tablet t = tablet(steps, degrees);
            openTablet(t);
            ASSERT_NO_FATAL_FAILURE(openDialog());
            locateAlong(t);
            EXPECT_EQ(messages(), std::vector<std::string> {});
            ASSERT_EQ(enabledFields(), steps);
            KeptTablet kept {};
            // A transmissive tablet: the darkest step the densest.
            std::vector<double> density;
            for (int i = 0; i < steps; ++i) {
                density.push_back(0.15 * (steps - 1 - i));
                char text[32];
                std::snprintf(text, sizeof text, "%.2f", density.back());
                type(i, text);
            }
            SetDlgItemText(dialog, kUnit, "OD");
            ok();
            EXPECT_FALSE(IsWindow(dialog));
            ASSERT_TRUE(keptTablet(image, kept));
            EXPECT_EQ(kept.count, steps);
            EXPECT_EQ(kept.horizontal, degrees == 0.0 ? 1 : 0);
            EXPECT_EQ(kept.transmissive, 1);
            const OPXCAL cal = OpxCalGetIntensity(image);
            ASSERT_NE(cal, nullptr);
            SHORT n = 0;
            ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_POINT_COUNT, 0, 0, &n), 0);
            ASSERT_EQ(n, steps);
            std::vector<double> points(2 * static_cast<size_t>(n));
            ASSERT_EQ(OpxCalIntensityAttr(cal, OPXCAL_IN_POINTS, 0, 0, points.data()), 0);
            std::vector<double> levels, converted(static_cast<size_t>(steps));
            for (int i = 0; i < steps; ++i) {
                // Points run from the densest (darkest) step up the levels.
                const int step = i;
                EXPECT_NEAR(points[2 * static_cast<size_t>(i)], tabletgen::StepLevel(t, step), 0.5) << "step " << step;
                EXPECT_NEAR(points[2 * static_cast<size_t>(i) + 1], density[static_cast<size_t>(step)], 1e-9);
                levels.push_back(tabletgen::StepLevel(t, i));
            }
            ASSERT_EQ(OpxCalConvert(cal, OPXCAL_CONVERT_DOUBLES, levels.data(), steps, converted.data()), 0);
            // Half a level off is at most 0.15 / level spacing / 2 in density.
            const double spacing = (t.lastLevel - t.firstLevel) / (steps - 1);
            for (int i = 0; i < steps; ++i)
                EXPECT_NEAR(
                    converted[static_cast<size_t>(i)], density[static_cast<size_t>(i)], 0.15 / spacing / 2 + 1e-9)
                    << "step " << i;
            // The calibration is the current one of the macro commands,
            // which give the same densities.
            std::vector<double> commanded(static_cast<size_t>(steps), -1.0);
            ASSERT_EQ(VtICalCalibValues(-1, steps, levels.data(), commanded.data()), 0);
            for (int i = 0; i < steps; ++i)
                EXPECT_NEAR(commanded[static_cast<size_t>(i)], converted[static_cast<size_t>(i)], 1e-9);
            LONG points5 = -1;
            EXPECT_EQ(VtICalGetLong(-1, 5, &points5), 0);
            EXPECT_EQ(points5, steps);
            char unit[OPXCAL_TEXT_SIZE] = {};
            OpxCalIntensityAttr(cal, OPXCAL_IN_UNIT, 0, 0, unit);
            EXPECT_STREQ(unit, "OD");
            SHORT calType = -1;
            OpxCalIntensityAttr(cal, OPXCAL_IN_TYPE, 0, 0, &calType);
            EXPECT_EQ(calType, 0);
            vtsys::harness::clearShownMessageBoxes();
            CloseAllImages();
            vtsys::harness::pumpPending();
        }
}

// Each way of not finding a tablet is said in its own words after the
// common ones; a cancelled line says nothing.
TEST_F(TabletInProgram, failuresSayWhatWentWrong)
{
    const Tablet t21 = tablet(21, 0);
    int ax0, ay0, ax1, ay1;
    tabletgen::LineAlong(tablet(21, 20), 14, ax0, ay0, ax1, ay1);
    Tablet t27 = tablet(27, 0);
    t27.stepLength = 20;
    t27.firstLevel = 5;
    t27.lastLevel = 239;
    t27.background = 252;
    int bx0, by0, bx1, by1;
    tabletgen::LineAlong(t27, 1, bx0, by0, bx1, by1);
    const std::string shortLine
        = std::string(kNotFound) + "\n引いた線が短すぎます。縦か横に 50 ピクセル以上の線を引いて下さい。";
    const std::string oblique
        = std::string(kNotFound) + "\n引いた線が斜めすぎます。タブレットに沿って水平か垂直に線を引いて下さい。";
    const std::string noSteps = std::string(kNotFound) + "\n線に沿って輝度ステップが見つかりませんでした。";
    Tablet texture = t21;
    texture.steps = 1;
    texture.thickness = 0;
    texture.noiseSigma = 80;
    struct Case {
        const char* title;
        Tablet t;
        std::vector<POINT> line;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"a line of two pixels", t21, {{300, 240}, {301, 240}}, {shortLine}},
        {"a line of 40 x 30", t21, {{300, 240}, {340, 270}}, {shortLine}},
        {"a line at 45 degrees", t21, {{100, 100}, {400, 400}}, {oblique}},
        {"along a tablet turned by 20 degrees", tablet(21, 20), {{ax0, ay0}, {ax1, ay1}}, {oblique}},
        {"no tablet in the image", texture, {{100, 240}, {540, 240}}, {noSteps}},
        {"27 levels", t27, {{bx0, by0}, {bx1, by1}}, {"ｽﾃｯﾌﾟが多すぎます。ｽﾃｯﾌﾟﾀﾌﾞﾚｯﾄが見つかりません。", noSteps}},
        {"the line cancelled", t21, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        openTablet(c.t);
        ASSERT_NO_FATAL_FAILURE(openDialog());
        vtsys::harness::clearShownMessageBoxes();
        locate(c.line);
        EXPECT_EQ(messages(), c.said);
        EXPECT_EQ(enabledFields(), 0);
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_TRUE(IsWindowEnabled(dialog));
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        vtsys::harness::pumpPending();
        EXPECT_FALSE(IsWindow(dialog));
        // Nothing was kept with the image and it has no calibration.
        KeptTablet kept {};
        EXPECT_FALSE(keptTablet(image, kept));
        EXPECT_EQ(OpxCalGetIntensity(image), nullptr);
        CloseAllImages();
        vtsys::harness::pumpPending();
    }
}

// OK with values that cannot be used asks whether to close: No keeps the
// dialog and makes no calibration, Yes closes it without one.
TEST_F(TabletInProgram, unusableValuesAskBeforeClosing)
{
    const Tablet t = tablet(5, 0);
    struct Case {
        const char* title;
        bool locate;
        std::vector<std::string> values;
        std::string asked;
    };
    const Case cases[] = {
        {"no tablet located", false, {}, "ｽﾃｯﾌﾟﾀﾌﾞﾚｯﾄの位置は設定されてません。ダイアログを閉じますか?"},
        {"a value with a comma", true, {"0.6", "0.45", "1,5", "0.15", "0"},
            "セル#3の値は不適切です。ダイアログを閉じますか?"},
        {"an empty value", true, {"0.6", "0.45", "0.3", "", "0"}, "セル#4の値は不適切です。ダイアログを閉じますか?"},
    };
    for (const Case& c : cases)
        for (const int answer : {IDNO, IDYES}) {
            SCOPED_TRACE(std::string(c.title) + (answer == IDYES ? ", Yes" : ", No"));
            openTablet(t);
            ASSERT_NO_FATAL_FAILURE(openDialog());
            if (c.locate)
                locateAlong(t);
            for (size_t i = 0; i < c.values.size(); ++i)
                type(static_cast<int>(i), c.values[i]);
            vtsys::harness::clearShownMessageBoxes();
            vtsys::harness::setMessageBoxResponder([answer](const vtsys::harness::ShownMessageBox&) { return answer; });
            ok();
            vtsys::harness::setMessageBoxResponder(nullptr);
            EXPECT_EQ(messages(), std::vector<std::string> {c.asked});
            EXPECT_EQ(IsWindow(dialog) != FALSE, answer == IDNO);
            EXPECT_EQ(OpxCalGetIntensity(image), nullptr);
            if (IsWindow(dialog))
                DestroyWindow(dialog);
            CloseAllImages();
            vtsys::harness::pumpPending();
        }
}

// The tablet kept with the image comes back when the dialog opens again,
// its steps marked again; the values typed come back from the settings.
TEST_F(TabletInProgram, theKeptTabletAndValuesComeBack)
{
    const Tablet t = tablet(11, 0);
    openTablet(t);
    ASSERT_NO_FATAL_FAILURE(openDialog());
    locateAlong(t);
    ASSERT_EQ(enabledFields(), 11);
    for (int i = 0; i < 11; ++i)
        type(i, std::to_string(0.1 * i).substr(0, 4));
    ok();
    ASSERT_FALSE(IsWindow(dialog));
    ASSERT_NE(OpxCalGetIntensity(image), nullptr);
    ASSERT_NO_FATAL_FAILURE(openDialog());
    EXPECT_EQ(enabledFields(), 11);
    char text[32] = {};
    GetDlgItemText(dialog, kFirstValue + 10, text, sizeof text);
    EXPECT_STREQ(text, "1.00");
    // The markers are back on the image: 11 outlines of 5 points.
    EXPECT_EQ(outlines(), 11);
}

// A location that fails takes the markers of the one before along, and
// the fields are off again.
TEST_F(TabletInProgram, aFailedLocationLeavesNoMarkers)
{
    const Tablet t = tablet(11, 0);
    openTablet(t);
    ASSERT_NO_FATAL_FAILURE(openDialog());
    locateAlong(t);
    ASSERT_EQ(enabledFields(), 11);
    EXPECT_EQ(outlines(), 11);
    locate({{300, 240}, {310, 240}});
    EXPECT_EQ(enabledFields(), 0);
    EXPECT_EQ(outlines(), 0);
    // Cancel takes the markers of a new location along too.
    locateAlong(t);
    EXPECT_EQ(outlines(), 11);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    vtsys::harness::pumpPending();
    EXPECT_EQ(outlines(), 0);
}

// The dialog ended while the line is being drawn (the tool ends): the line
// input is ended, nothing is marked, and the dialog opens again afresh.
TEST_F(TabletInProgram, theDialogEndedWhileTheLineIsDrawn)
{
    const Tablet t = tablet(5, 0);
    openTablet(t);
    ASSERT_NO_FATAL_FAILURE(openDialog());
    const HWND first = dialog;
    clicks.during = [first] { DestroyWindow(first); };
    locateAlong(t);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(outlines(), 0);
    EXPECT_EQ(messages(), std::vector<std::string> {});
    ASSERT_NO_FATAL_FAILURE(openDialog());
    locateAlong(t);
    EXPECT_EQ(enabledFields(), 5);
    EXPECT_EQ(outlines(), 5);
}

// Known values typed against the tablet's direction: the steps are
// numbered the other way round, so that the calibration still pairs each
// step with its own density.  Step 1 of a transmissive setting with
// densities rising from step 1 is the lightest step.
TEST_F(TabletInProgram, valuesTypedAgainstTheTabletReorderTheSteps)
{
    const Tablet t = tablet(5, 0);
    WritePrivateProfileString("STEPTABLET", "Transmissive", "1", ini.c_str());
    for (int i = 0; i < 5; ++i)
        WritePrivateProfileString("STEPTABLET", ("Step" + std::to_string(i + 1)).c_str(),
            std::to_string(0.25 * i).substr(0, 4).c_str(), ini.c_str());
    openTablet(t);
    ASSERT_NO_FATAL_FAILURE(openDialog());
    char text[32] = {};
    GetDlgItemText(dialog, kFirstValue + 4, text, sizeof text);
    EXPECT_STREQ(text, "1.00");
    locateAlong(t);
    ASSERT_EQ(enabledFields(), 5);
    ok();
    ASSERT_FALSE(IsWindow(dialog));
    KeptTablet kept {};
    ASSERT_TRUE(keptTablet(image, kept));
    ASSERT_EQ(kept.count, 5);
    // Step 1 is the rightmost (lightest) step now.
    for (int i = 1; i < 5; ++i)
        EXPECT_LT(kept.positions[i], kept.positions[i - 1]);
    EXPECT_EQ(kept.transmissive, 1);
    const OPXCAL cal = OpxCalGetIntensity(image);
    ASSERT_NE(cal, nullptr);
    std::vector<double> levels, density(5);
    for (int i = 0; i < 5; ++i)
        levels.push_back(tabletgen::StepLevel(t, i));
    ASSERT_EQ(OpxCalConvert(cal, OPXCAL_CONVERT_DOUBLES, levels.data(), 5, density.data()), 0);
    // The darkest step (generated step 0) is step 5: density 1.
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(density[static_cast<size_t>(i)], 0.25 * (4 - i), 0.25 / 50 / 2 + 1e-9) << "step " << i;
}

} // namespace
} // namespace caltest
