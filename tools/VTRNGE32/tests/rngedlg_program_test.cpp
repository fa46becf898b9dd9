// The display range dialog in the program (its main frame and image
// windows in-process), driven as the user drives it: the markers dragged
// with the mouse, values typed into the range fields, the button released.
// What it sets is read back through VtDrGet; the levels a marker stands
// for follow the rule (levels - 1) x marker div (bins - 1), a typed value
// v of a 16-bit image (intensity range 0 .. 65535) is the level v.
#include "tool_in_program.h"

#include "model/toolevent.h"

#include "batch_run.h"

#include "corimg.h"
#include "ksedit.h"
#include "rngedlg.h"
#include "vtmcall32_commands.h"
#include "vtproto/toolproto.h"

#include <vtsys/harness.h>
#include <vtsys/winctrl.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kCaption = "表示範囲";
constexpr int kWidth = 256, kHeight = 16;

// An image of `type` whose first channel of pixel (x, y) is 256 x; for
// 16-bit grey that puts 16 pixels into every 16th of the 4096 bins.
CORIMG makeImage(int type)
{
    const CORIMG image = CorImgCreateEx(kWidth, kHeight, 1, type, 0);
    if (image < 0 || type != IMC_GRAY16)
        return image;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    std::vector<uint16_t> row(kWidth);
    for (int x = 0; x < kWidth; ++x)
        row[static_cast<size_t>(x)] = static_cast<uint16_t>(256 * x);
    for (int y = 0; y < kHeight; ++y)
        CorImgWriteRow(area, y, row.data(), 0);
    CorImgCloseArea(area);
    return image;
}

using Range = std::pair<LONG, LONG>;

LPARAM at(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

class RangeDialogInProgram : public ToolInProgram {
protected:
    RangeDialogInProgram()
        : ToolInProgram("VTRNGE32")
    {
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool("DisplayRange"));
        entry = tool<InterfaceFunctionProc>("InterfaceFunction");
        probeOf = tool<decltype(&RngeDialogProbeForTest)>("RngeDialogProbeForTest");
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(probeOf, nullptr);
        entry(nullptr, frame, 0, 0, 0, -1, nullptr);
    }
    void TearDown() override
    {
        if (dialog && IsWindow(dialog))
            DestroyWindow(dialog);
        vtsys::harness::pumpPending();
        // As the program's exit: the tool hears of it and lets its task go.
        BroadcastToolEvent(frame, 1, TE_APP_EXIT, 0, 0);
        closeTool();
    }

    // Enhance > Display Range on a new image of `type`.
    void openOn(int type) { openOnImage(makeImage(type)); }

    // Enhance > Display Range on the new image `made`.
    void openOnImage(CORIMG made)
    {
        image = made;
        ASSERT_GE(image, 0);
        view = OpenImageWindow(nullptr, image, nullptr, 0);
        ASSERT_NE(view, nullptr);
        vtsys::harness::pumpPending();
        entry(nullptr, frame, 0, 0, 0, 0, nullptr);
        vtsys::harness::pumpPending();
        dialog = shownWindow(kCaption);
        ASSERT_NE(dialog, nullptr);
        painted();
    }

    void painted()
    {
        InvalidateRect(dialog, nullptr, TRUE);
        UpdateWindow(dialog);
        vtsys::harness::pumpPending();
    }

    RngeDialogProbe probe() const
    {
        RngeDialogProbe p {};
        EXPECT_EQ(probeOf(&p), 0);
        return p;
    }

    Range range() const
    {
        LONG r[2] = {-1, -1};
        EXPECT_EQ(VtDrGet(1, 0, r), 0);
        return {r[0], r[1]};
    }

    // Pixels from the plot's left of a marker, as the hit test places it.
    static int pixelOf(const RngeDialogProbe& p, int marker)
    {
        const double scale = static_cast<double>(p.plotRight - p.plotLeft) / (p.zoomHigh - p.zoomLow);
        return static_cast<int>(std::trunc((marker - p.zoomLow) * scale + 0.5));
    }

    // `text` typed into the numeric edit `id` over what it shows, then the
    // field left (its typing ends).
    void typeInto(int id, const std::string& text)
    {
        const HWND edit = reinterpret_cast<HWND>(SendDlgItemMessage(dialog, id, KSM_GETEDIT, 0, 0));
        ASSERT_NE(edit, nullptr);
        SetFocus(edit);
        SendMessage(edit, EM_SETSEL, 0, -1);
        vtsys::harness::typeText(text);
        vtsys::harness::pumpPending();
        SendDlgItemMessage(dialog, id, KSM_SETEDITING, 0, 0);
        vtsys::harness::pumpPending();
    }

    InterfaceFunctionProc entry = nullptr;
    decltype(&RngeDialogProbeForTest) probeOf = nullptr;
    CORIMG image = -1;
    HWND view = nullptr;
    HWND dialog = nullptr;
};

TEST_F(RangeDialogInProgram, DraggingBetweenTheMarkersMovesBothAndKeepsTheirDistance)
{
    ASSERT_NO_FATAL_FAILURE(openOn(IMC_GRAY16));
    const LONG set[2] = {16384, 32768};
    ASSERT_EQ(VtDrSet(1, 0, set), 0);
    painted();
    const RngeDialogProbe before = probe();
    ASSERT_EQ(before.bins, 4096);
    ASSERT_EQ(before.hasGraph, 1);
    ASSERT_GT(before.plotRight - before.plotLeft, 50);
    const int distance = before.highMarker - before.lowMarker;
    ASSERT_GT(distance, 0);
    const int p0 = pixelOf(before, before.lowMarker), p1 = pixelOf(before, before.highMarker);
    ASSERT_GT(p1 - p0, 20) << "the markers lie too close for a pointer between them";
    const int y = (before.plotTop + before.plotBottom) / 2;
    const int start = before.plotLeft + (p0 + p1) / 2;
    const double binsPerPixel
        = static_cast<double>(before.zoomHigh - before.zoomLow) / (before.plotRight - before.plotLeft);

    ResetStatementBuffer();
    SendMessage(dialog, WM_MOUSEMOVE, 0, at(start, y));
    SendMessage(dialog, WM_LBUTTONDOWN, MK_LBUTTON, at(start, y));
    SendMessage(dialog, WM_MOUSEMOVE, MK_LBUTTON, at(start + 30, y));
    const RngeDialogProbe moved = probe();
    EXPECT_EQ(moved.highMarker - moved.lowMarker, distance);
    // The marker lands on the bin under the pointer: within one pixel's
    // bins of 30 pixels further.
    EXPECT_NEAR(moved.lowMarker - before.lowMarker, 30 * binsPerPixel, binsPerPixel);
    // The image follows the pointer: its range is the markers' levels.
    EXPECT_EQ(range(),
        Range(static_cast<LONG>(65535L * moved.lowMarker / 4095), static_cast<LONG>(65535L * moved.highMarker / 4095)));
    EXPECT_EQ(RecordedText(), "") << "nothing is recorded before the button is released";

    // Far past the plot's left: the low marker stops at the zoom window's
    // start, the high one keeps its distance.
    SendMessage(dialog, WM_MOUSEMOVE, MK_LBUTTON, at(before.plotLeft - 400, y));
    const RngeDialogProbe stopped = probe();
    EXPECT_EQ(stopped.lowMarker, 0);
    EXPECT_EQ(stopped.highMarker, distance);
    SendMessage(dialog, WM_LBUTTONUP, 0, at(before.plotLeft - 400, y));

    const Range now = range();
    EXPECT_EQ(now, Range(0, static_cast<LONG>(65535L * distance / 4095)));
    const std::string recorded = RecordedText();
    EXPECT_NE(recorded.find("vtLArray(0) = 0"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("vtLArray(1) = " + std::to_string(now.second)), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("VtDrSet(DR_RANGE, 0, vtLArray(0))"), std::string::npos) << recorded;
}

TEST_F(RangeDialogInProgram, ReleasingTheButtonAnywhereRecordsTheRange)
{
    ASSERT_NO_FATAL_FAILURE(openOn(IMC_GRAY16));
    const LONG set[2] = {1000, 2000};
    ASSERT_EQ(VtDrSet(1, 0, set), 0);
    ResetStatementBuffer();
    // Over the buttons' column, nowhere near a marker.
    RECT client {};
    GetClientRect(dialog, &client);
    SendMessage(dialog, WM_LBUTTONUP, 0, at(client.right - 2, client.bottom - 2));
    const std::string recorded = RecordedText();
    EXPECT_NE(recorded.find("vtLArray(0) = 1000"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("vtLArray(1) = 2000"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("VtDrSet(DR_RANGE, 0, vtLArray(0))"), std::string::npos) << recorded;
}

TEST_F(RangeDialogInProgram, ALowTypedAboveTheHighSwapsTheFields)
{
    ASSERT_NO_FATAL_FAILURE(openOn(IMC_GRAY16));
    const LONG set[2] = {16384, 32768};
    ASSERT_EQ(VtDrSet(1, 0, set), 0);
    vtsys::harness::pumpPending();
    ResetStatementBuffer();
    ASSERT_NO_FATAL_FAILURE(typeInto(rnge::kDrHigh, "40000"));
    EXPECT_EQ(range().second, 40000);
    ASSERT_NO_FATAL_FAILURE(typeInto(rnge::kDrLow, "50000"));
    EXPECT_EQ(KseValue(dialog, rnge::kDrLow), 40000.0);
    EXPECT_EQ(KseValue(dialog, rnge::kDrHigh), 50000.0);
    EXPECT_EQ(range(), Range(40000, 50000));
    const std::string recorded = RecordedText();
    EXPECT_NE(recorded.find("vtLArray(0) = 40000"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("vtLArray(1) = 50000"), std::string::npos) << recorded;
    // The markers on the levels' bins: truncate(level x 4095 / 65535).
    const RngeDialogProbe p = probe();
    EXPECT_EQ(p.lowMarker, 2499);
    EXPECT_EQ(p.highMarker, 3124);

    // The session replayed headless on a new image gives the same range.
    std::string body = "Sub Replay()\r\n Dim r As Long, doc As Long, v(2) As Long\r\n"
                       " doc = VtWsCreate(256, 16, 72, IMC_GRAY16)\r\n";
    std::istringstream lines(recorded);
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            body += " " + line + "\r\n";
    }
    body
        += " r = VtDrGet(DR_RANGE, 0, v(0))\r\n Print CStr(r) & \" \" & CStr(v(0)) & \" \" & CStr(v(1))\r\nEnd Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Replay", body);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "0 40000 50000\n") << body << o.err;
}

void press(HWND dialog, int id)
{
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    vtsys::harness::pumpPending();
}

// The buttons from a range of 1000 .. 2000, not inverted.  The image's
// 4096 bins hold 16 pixels in every 16th bin (0, 16, .. 4080); 2 % of its
// 4096 pixels is 81.92, reached at the sixth such bin from either end: the
// best fit is bins 80 .. 4000, levels 65535 x 80 div 4095 = 1280 and
// 65535 x 4000 div 4095 = 64014.
TEST_F(RangeDialogInProgram, EachButtonActsOnTheImageAndIsRecorded)
{
    struct Case {
        const char* name;
        int button;
        LONG low, high;
        SHORT inverted;
        const char* statement;
    };
    const Case cases[] = {
        {"best fit", rnge::kDrBestFit, 1280, 64014, 0, "VtDrSet(DR_BEST, 0, VTNULL)"},
        {"reset", rnge::kDrReset, 0, 65535, 0, "VtDrSet(DR_RANGE_RESET, -1, VTNULL)"},
        {"invert", rnge::kDrInvert, 1000, 2000, 1, "VtDrSet(DR_INV, 1, VTNULL)"},
        {"reset all", rnge::kDrResetAll, 0, 65535, 0, "VtDrSet(DR_RANGE, -1, VTNULL)"},
        // The curves switched: the range stays exactly as set.
        {"curves box", rnge::kDrShowCurves, 1000, 2000, 0, nullptr},
    };
    ASSERT_NO_FATAL_FAILURE(openOn(IMC_GRAY16));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LONG set[2] = {1000, 2000};
        ASSERT_EQ(VtDrSet(1, 0, set), 0);
        ASSERT_EQ(VtDrSet(3, 0, nullptr), 0);
        if (c.button == rnge::kDrResetAll) {
            ASSERT_EQ(VtDrSet(3, 1, nullptr), 0); // inverted first: reset all clears it
        }
        ResetStatementBuffer();
        press(dialog, c.button);
        EXPECT_EQ(range(), Range(c.low, c.high));
        SHORT inverted = -1;
        EXPECT_EQ(VtDrGet(3, 0, &inverted), 0);
        EXPECT_EQ(inverted, c.inverted);
        if (c.statement) {
            EXPECT_NE(RecordedText().find(c.statement), std::string::npos) << RecordedText();
        }
    }
}

TEST_F(RangeDialogInProgram, ZoomShowsTheBinsBetweenTheMarkersAndBack)
{
    ASSERT_NO_FATAL_FAILURE(openOn(IMC_GRAY16));
    const LONG set[2] = {1000, 2000};
    ASSERT_EQ(VtDrSet(1, 0, set), 0);
    // The markers from the range: bin b = level x 4095 div 65535 (62 and
    // 124), its start 16 b (992 and 1984) on the scale of 4095 bins over
    // 0 .. 65536: 992 x 4095 / 65536 = 61.99 and 1984 x 4095 / 65536 =
    // 123.97, truncated.
    const RngeDialogProbe p = probe();
    ASSERT_EQ(p.lowMarker, 61);
    ASSERT_EQ(p.highMarker, 123);
    press(dialog, rnge::kDrZoomIn);
    RngeDialogProbe zoomed = probe();
    EXPECT_EQ(zoomed.zoomLow, 61);
    EXPECT_EQ(zoomed.zoomHigh, 123);
    EXPECT_EQ(range(), Range(1000, 2000)) << "zooming leaves the range";
    press(dialog, rnge::kDrZoomOut);
    zoomed = probe();
    EXPECT_EQ(zoomed.zoomLow, 0);
    EXPECT_EQ(zoomed.zoomHigh, 4095);
}

TEST_F(RangeDialogInProgram, TheGraphFollowsTheDialogsSizeAndTheCurvesBoxIsClearedWhenReopened)
{
    ASSERT_NO_FATAL_FAILURE(openOn(IMC_GRAY16));
    RECT graph {}, button {}, window {};
    GetWindowRect(GetDlgItem(dialog, rnge::kDrGraph), &graph);
    GetWindowRect(GetDlgItem(dialog, rnge::kDrBestFit), &button);
    GetWindowRect(dialog, &window);
    SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left + 120, window.bottom - window.top + 60,
        SWP_NOMOVE | SWP_NOZORDER);
    vtsys::harness::pumpPending();
    RECT grown {}, kept {};
    GetWindowRect(GetDlgItem(dialog, rnge::kDrGraph), &grown);
    GetWindowRect(GetDlgItem(dialog, rnge::kDrBestFit), &kept);
    EXPECT_EQ(grown.right - grown.left, graph.right - graph.left + 120);
    EXPECT_EQ(grown.bottom - grown.top, graph.bottom - graph.top + 60);
    EXPECT_EQ(kept.right - kept.left, button.right - button.left);

    // The curves ticked, the dialog closed and opened again: not ticked.
    CheckDlgButton(dialog, rnge::kDrShowCurves, BST_CHECKED);
    press(dialog, rnge::kDrShowCurves);
    DestroyWindow(dialog);
    vtsys::harness::pumpPending();
    EXPECT_NE(RecordedText().find("VtDrShow(0)"), std::string::npos);
    entry(nullptr, frame, 0, 0, 0, 0, nullptr);
    vtsys::harness::pumpPending();
    dialog = shownWindow(kCaption);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(dialog, rnge::kDrShowCurves), BST_UNCHECKED);
}

// Typed intensities become levels by truncate((v - low) x top level /
// (high - low)) over the image's intensity range: the levels themselves
// for the integer types, a 65535th of the range for floating point.
TEST_F(RangeDialogInProgram, TypedValuesBecomeLevelsOfEachImageType)
{
    struct Case {
        const char* name;
        int type;
        const char* low;
        const char* high;
        double lowValue, highValue;
        double topLevel;
    };
    const Case cases[] = {
        {"8-bit", IMC_GRAY, "10", "200", 10, 200, 255},
        {"12-bit", IMC_GRAY12, "100", "3000", 100, 3000, 4095},
        {"16-bit", IMC_GRAY16, "1000", "60000", 1000, 60000, 65535},
        {"48-bit", IMC_RGB48, "1000", "60000", 1000, 60000, 65535},
        {"floating point", IMC_FLOAT, "0.25", "0.75", 0.25, 0.75, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(openOn(c.type));
        float intensity[2] = {0, 0};
        ASSERT_EQ(VtDrGet(5, 1, intensity), 0);
        const double lo = intensity[0], hi = intensity[1];
        ASSERT_LT(lo, c.lowValue);
        ASSERT_GT(hi, c.highValue);
        ASSERT_NO_FATAL_FAILURE(typeInto(rnge::kDrHigh, c.high));
        ASSERT_NO_FATAL_FAILURE(typeInto(rnge::kDrLow, c.low));
        EXPECT_EQ(range(),
            Range(static_cast<LONG>(std::trunc((c.lowValue - lo) * c.topLevel / (hi - lo))),
                static_cast<LONG>(std::trunc((c.highValue - lo) * c.topLevel / (hi - lo)))));
        DestroyWindow(dialog);
        dialog = nullptr;
        closeImagesUnsaved();
        vtsys::harness::pumpPending();
    }
}

TEST_F(RangeDialogInProgram, ColourImagesShowThreeHistogramPlotsGreyImagesOne)
{
    struct Case {
        const char* name;
        int type;
        int plots;
    };
    const Case cases[] = {
        {"36-bit colour", IMC_RGB36, 3},
        {"48-bit colour", IMC_RGB48, 3},
        {"24-bit colour", IMC_RGB, 3},
        {"8-bit grey", IMC_GRAY, 1},
        {"16-bit grey", IMC_GRAY16, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(openOn(c.type));
        EXPECT_EQ(probe().visiblePlots, c.plots);
        DestroyWindow(dialog);
        dialog = nullptr;
        closeImagesUnsaved();
        vtsys::harness::pumpPending();
    }
}

// An image of one level puts every pixel into one bin, which does not set
// the top of the count axis: the axis reads 0 to 1, and its tick labels
// say so, no two of them the same text.
TEST_F(RangeDialogInProgram, TheCountAxisOfAnImageOfOneLevelHasNoTwoLabelsAlike)
{
    const CORIMG white = CorImgCreateEx(kWidth, kHeight, 1, IMC_GRAY, 0);
    ASSERT_GE(white, 0);
    CORAREA area = CorImgOpenArea(white, COR_ACCESS_READWRITE, nullptr);
    for (int y = 0; y < kHeight; ++y)
        std::memset(CorImgGetRowPtr(area, y), 255, kWidth);
    CorImgCloseArea(area);
    ASSERT_NO_FATAL_FAILURE(openOnImage(white));
    const RngeDialogProbe p = probe();
    ASSERT_EQ(p.hasGraph, 1);
    // The tick labels stand right-aligned left of the tick marks, the
    // axis's title ("Count", a letter a line) further left.
    HDC dc = GetDC(dialog);
    const int left = p.plotLeft - 44, right = p.plotLeft - 10;
    const COLORREF background = GetPixel(dc, left, p.plotTop - 2);
    std::vector<std::string> labels;
    std::string label;
    for (int y = p.plotTop - 8; y <= p.plotBottom + 8; ++y) {
        std::string row;
        for (int x = left; x <= right; ++x)
            row += GetPixel(dc, x, y) == background ? '.' : '#';
        if (row.find('#') != std::string::npos) {
            label += row + "\n";
        } else if (!label.empty()) {
            labels.push_back(label);
            label.clear();
        }
    }
    ReleaseDC(dialog, dc);
    ASSERT_GE(labels.size(), 3u);
    for (size_t i = 0; i < labels.size(); ++i)
        for (size_t j = i + 1; j < labels.size(); ++j)
            EXPECT_NE(labels[i], labels[j]) << "labels " << i << " and " << j << ":\n" << labels[i];
}

} // namespace
