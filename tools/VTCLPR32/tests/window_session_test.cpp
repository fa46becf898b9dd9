// A user's session in the caliper window in the program, offscreen:
// samplers drawn with the mouse, detectors made through the detector
// list's New, measurements defined in the measurement dialog and options
// changed on the options page.  The statements recorded meanwhile, run as
// a macro headless on the same picture, give the same samplers, edges and
// measurements; the settings saved through the input/output page and
// loaded by a fresh caliper measure each frame of a sequence as the window
// did.  The pictures are painted here, so the edges are known.
#include "recorded_statements.h"
#include "batch_run.h"
#include "tool_in_program.h"

#include "clpr.h"
#include "corimg.h"
#include "model/record.h"
#include "vtclpr32_macro.h"
#include "window.h"

#include <ksovr50.h>
#include <vtsys/harness.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace harness = vtsys::harness;
using namespace clpr;

// The detector dialog's controls.
constexpr int kKindDerivative = 1035, kChoose = 1062, kPreview = 1072, kRisingStyle = 1009, kFallingStyle = 1019;
// The measurement page's button and the measurement dialog's controls.
constexpr int kMeasureButton = 1051, kMeasPosX = 1092, kMeasDist = 1009, kMeasDist1 = 1007, kMeasDist2 = 1008,
              kMeasDetector = 1077, kMeasStart = 1033, kMeasEnd = 1034, kMeasAdd = 1003;
// The options page's edits.
constexpr int kOptSmoothing = 1030, kOptPrecision = 1005;
// The input/output page's settings buttons.
constexpr int kSaveSettings = 1025;

// The record of REQ_FRAME_CHANGED: the image window whose frame changed.
struct FrameChanged {
    HWND window;
};

// One line of a report: its words, the last one its value.
struct ReportLine {
    std::string key;
    std::string value;
};

std::vector<ReportLine> parseReport(const std::string& text)
{
    std::vector<ReportLine> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.empty())
            continue;
        const size_t cut = line.rfind(' ');
        if (cut == std::string::npos)
            out.push_back({line, ""});
        else
            out.push_back({line.substr(0, cut), line.substr(cut + 1)});
    }
    return out;
}

bool number(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == 0;
}

// The window's report against the macro's: the same lines, names equal,
// numbers equal as far as a single-precision number printed with seven
// digits tells.
void expectSameReport(const std::vector<ReportLine>& window, const std::vector<ReportLine>& replay)
{
    for (size_t i = 0; i < std::min(window.size(), replay.size()); ++i) {
        SCOPED_TRACE(window[i].key);
        ASSERT_EQ(window[i].key, replay[i].key) << "line " << i;
        double a = 0, b = 0;
        if (number(window[i].value, a) && number(replay[i].value, b))
            EXPECT_NEAR(a, b, 1e-6 * std::max(1.0, std::fabs(a)));
        else
            EXPECT_EQ(window[i].value, replay[i].value);
    }
    ASSERT_EQ(window.size(), replay.size()) << "lines of the two reports";
}

std::string num(double v)
{
    char b[40];
    std::snprintf(b, sizeof b, "%.9g", v);
    return b;
}

// The grid text of a value at `precision` decimals, as the measurement
// page shows it (right-aligned: compared without the blanks).
std::string fixed(double v, int precision)
{
    char b[40];
    std::snprintf(b, sizeof b, "%.*f", precision, v);
    return b;
}

std::string trimmed(std::string s)
{
    s.erase(0, s.find_first_not_of(' '));
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

class CaliperSession : public ToolInProgram {
protected:
    CaliperSession()
        : ToolInProgram("VTCLPR32")
    {
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool("Caliper"));
        Tool().dropTask();
        Tool().Enter(frame, nullptr);
        char pattern[] = "/tmp/clpr-session-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        harness::setDialogResponder(nullptr);
        harness::setFileDialogResponder(nullptr);
        if (image >= 0)
            CorImgControl(image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
        Tool().dropTask();
        closeTool();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // An image of `frames` frames, frame f painted by paint(f, x, y),
    // opened in a window; the caliper window shown over it.
    void openImage(int width, int height, int frames, const std::function<int(int, int, int)>& paint)
    {
        image = CorImgCreateEx(width, height, frames, IMC_GRAY, 0);
        ASSERT_GE(image, 0);
        for (int f = 0; f < frames; ++f) {
            CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, f);
            ASSERT_TRUE(area);
            for (int y = 0; y < height; ++y) {
                auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
                ASSERT_NE(row, nullptr);
                for (int x = 0; x < width; ++x)
                    row[x] = static_cast<uint8_t>(paint(f, x, y));
            }
            CorImgCloseArea(area);
        }
        view = OpenImageWindow(nullptr, image, nullptr, 0);
        ASSERT_NE(view, nullptr);
        harness::pumpPending();
        startTask();
    }
    void startTask()
    {
        task = Tool().task(true);
        ASSERT_NE(task, nullptr);
        task->OnShowTaskDlg(TRUE);
        ASSERT_NE(WindowOf(*task, false), nullptr);
        ASSERT_TRUE(WindowVisible(*task));
        harness::pumpPending();
    }

    CaliperImageState* state() const { return task->activeState(false); }

    // A macro command served by the caliper of this program as a macro
    // sends it: numbers, texts and output buffers.
    struct Arg {
        LONG_PTR value;
        DWORD flags = 0;
        LONG size = 0;
    };
    static Arg textArg(const std::string& t) { return {reinterpret_cast<LONG_PTR>(t.c_str()), MACRO_ARG_IN_TEXT, -1}; }
    template<typename T> static Arg outArg(T* buffer, size_t bytes)
    {
        return {reinterpret_cast<LONG_PTR>(buffer), MACRO_ARG_OUT, static_cast<LONG>(bytes)};
    }
    LONG command(UINT number, std::initializer_list<Arg> args) const
    {
        MacroRequest r {};
        r.size = MACRO_REQUEST_SIZE;
        r.command = number;
        for (const Arg& a : args) {
            r.values[r.argCount] = a.value;
            r.flags[r.argCount] = a.flags;
            r.sizes[r.argCount] = a.size;
            ++r.argCount;
        }
        ProgressCallback progress = nullptr;
        return Tool().serve(vtclpr32::kMacroExecFunctionHandlers, frame, static_cast<int>(number), &r, &progress);
    }

    // The statements recorded since the last look, without "ret = ".
    static std::vector<std::string> statements() { return recorded::TakeStatements(); }

    // ---- The user's hands ----

    POINT client(POINT at) const
    {
        POINT to {};
        PointListRequest request {view, &at, &to, 1};
        SendMessage(frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&request));
        return to;
    }
    // The tool chosen on the caliper's toolbar, then a drag from `from` to
    // `to` (image pixels) on the image window.
    void draw(int tool, POINT from, POINT to) const
    {
        RunToolbarCommand(*task, tool);
        const POINT p = client(from);
        const POINT q = client(to);
        harness::mouseDown(view, p.x, p.y);
        for (int i = 1; i <= 4; ++i)
            harness::mouseMove(view, p.x + (q.x - p.x) * i / 4, p.y + (q.y - p.y) * i / 4, MK_LBUTTON);
        harness::mouseUp(view, q.x, q.y);
        harness::pumpPending();
    }
    HWND window() const { return WindowOf(*task, false); }
    // A click on tab `tab`: the tab control asks first, then tells.
    void clickTab(int tab) const
    {
        const HWND tabs = GetDlgItem(window(), kIdTabs);
        NMHDR asking {tabs, static_cast<UINT_PTR>(kIdTabs), TCN_SELCHANGING};
        if (SendMessage(window(), WM_NOTIFY, kIdTabs, reinterpret_cast<LPARAM>(&asking)))
            return;
        SendMessage(tabs, TCM_SETCURSEL, static_cast<WPARAM>(tab), 0);
        NMHDR told {tabs, static_cast<UINT_PTR>(kIdTabs), TCN_SELCHANGE};
        SendMessage(window(), WM_NOTIFY, kIdTabs, reinterpret_cast<LPARAM>(&told));
        harness::pumpPending();
    }
    static void click(HWND dialog, int id)
    {
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    static void choose(HWND dialog, int combo, int index)
    {
        SendDlgItemMessage(dialog, combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessage(
            dialog, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, combo)));
    }
    // New under the window's detector list: a derivative detector of the
    // style radio `style`, OK.
    void newDerivative(int style) const
    {
        const size_t before = task->detectors.size();
        harness::setDialogResponder([&](HWND dialog) {
            click(dialog, kKindDerivative);
            click(dialog, kChoose);
            HWND page = nullptr;
            for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
                if (GetDlgItem(child, kPreview))
                    page = child;
            ASSERT_NE(page, nullptr);
            click(page, style);
            click(dialog, IDOK);
            if (IsWindow(dialog))
                SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        RunDetectorCommand(*task, kIdDetectorNew, BN_CLICKED);
        harness::setDialogResponder(nullptr);
        EXPECT_EQ(task->detectors.size(), before + 1) << "the dialog took OK";
    }
    // The measurement page's button, the dialog driven by `drive`, OK.
    void defineMeasurements(const std::function<void(HWND)>& drive) const
    {
        clickTab(kPageMeasurements);
        MeasurementPage* page = MeasurementPageOf(*task);
        ASSERT_NE(page, nullptr);
        const HWND button = GetDlgItem(page->Window(), kMeasureButton);
        ASSERT_NE(button, nullptr);
        harness::setDialogResponder([&](HWND dialog) {
            drive(dialog);
            SendDlgItemMessage(dialog, IDOK, BM_CLICK, 0, 0);
        });
        SendMessage(button, BM_CLICK, 0, 0);
        harness::setDialogResponder(nullptr);
    }
    // Typing `typed` over the whole of an edit of the options page; the
    // page is left afterwards for the profile.
    void typeOptions(const std::vector<std::pair<int, std::string>>& edits) const
    {
        clickTab(kPageOptions);
        ASSERT_EQ(WindowPage(*task), kPageOptions);
        OptionsPage* page = OptionsPageOf(*task);
        ASSERT_NE(page, nullptr);
        for (const auto& [id, typed] : edits) {
            const HWND edit = GetDlgItem(page->Window(), id);
            ASSERT_NE(edit, nullptr);
            SetFocus(edit);
            SendMessage(edit, EM_SETSEL, 0, -1);
            for (char c : typed)
                SendMessage(edit, WM_CHAR, static_cast<unsigned char>(c), 0);
        }
        clickTab(kPageProfile);
        EXPECT_EQ(WindowPage(*task), kPageProfile) << "the options were taken";
    }
    // The sequence's current frame made `f` as the program's frame control
    // does: the image's frame, then the program told.
    void showFrame(int f) const
    {
        ASSERT_EQ(CorImgControl(image, COR_CTL_SET_CURRENT_FRAME, f, 0, nullptr), 0);
        FrameChanged changed {view};
        SendMessage(frame, MSG_APP_REQUEST, REQ_FRAME_CHANGED, reinterpret_cast<LPARAM>(&changed));
        harness::pumpPending();
    }

    // ---- What the window holds ----

    // The samplers of the image, their profiles and the edges of every
    // detector on them, and every measurement of each sampler, one line
    // each, as the replay's macro prints them.
    std::string windowReport() const
    {
        const CaliperImageState* s = state();
        if (!s)
            return "no state\n";
        std::string r = "samplers " + std::to_string(s->samplers.size()) + "\n";
        for (size_t i = 0; i < s->samplers.size(); ++i) {
            const Sampler& sampler = *s->samplers[i];
            const std::string at = " " + std::to_string(i);
            r += "name" + at + " " + sampler.name + "\n";
            r += "serial" + at + " " + std::to_string(sampler.serial) + "\n";
            r += "count" + at + " " + std::to_string(sampler.count) + "\n";
            for (int j = 0; j < sampler.count && j < static_cast<int>(sampler.profile.size()); ++j)
                r += "profile" + at + " " + std::to_string(j) + " "
                    + num(static_cast<float>(sampler.profile[static_cast<size_t>(j)])) + "\n";
            r += "detectors" + at + " " + std::to_string(sampler.detectors.size()) + "\n";
            for (size_t d = 0; d < sampler.detectors.size(); ++d) {
                const std::string ad = at + " " + std::to_string(d);
                r += "kind" + ad + " " + std::to_string(sampler.detectors[d].kind) + "\n";
                const EdgeList& edges = sampler.edges.at(d);
                r += "edges" + ad + " " + std::to_string(edges.size()) + "\n";
                for (size_t e = 0; e < edges.size(); ++e) {
                    const PointF p = PointAt(sampler, edges[e]);
                    r += "x" + ad + " " + std::to_string(e) + " " + num(p.x) + "\n";
                    r += "y" + ad + " " + std::to_string(e) + " " + num(p.y) + "\n";
                }
            }
            r += "measurements" + at + " " + std::to_string(task->measurements.size()) + "\n";
            for (size_t m = 0; m < task->measurements.size(); ++m) {
                const std::vector<double> v = MeasurementValues(task->measurements[m], sampler, *task);
                const std::string am = at + " " + std::to_string(m);
                r += "values" + am + " " + std::to_string(v.size()) + "\n";
                for (size_t k = 0; k < v.size(); ++k)
                    r += "value" + am + " " + std::to_string(k) + " " + num(static_cast<float>(v[k])) + "\n";
            }
        }
        r += "smoothing " + std::to_string(task->smoothing) + "\n";
        r += "precision " + std::to_string(task->precision) + "\n";
        return r;
    }

    // The measurement page's cells of the current sampler: column m + 1
    // holds measurement m's values from row 1 on.
    std::vector<std::vector<std::string>> gridValues() const
    {
        std::vector<std::vector<std::string>> out;
        MeasurementPage* page = MeasurementPageOf(*task);
        if (!page)
            return out;
        std::string text;
        if (page->GridData(1, 0, 0, text) != 0)
            return out;
        const int rows = std::atoi(text.c_str());
        for (size_t m = 0; m < task->measurements.size(); ++m) {
            std::vector<std::string> column;
            for (int row = 1; row <= rows; ++row) {
                text.clear();
                EXPECT_EQ(page->GridData(3, row, static_cast<int>(m) + 1, text), 0);
                if (trimmed(text).empty())
                    break;
                column.push_back(trimmed(text));
            }
            out.push_back(column);
        }
        return out;
    }

    // The measurements of the current sampler as VtClprGetDataEx answers
    // them in this program.
    std::vector<std::vector<float>> servedValues()
    {
        std::vector<std::vector<float>> out;
        for (size_t m = 0; m < task->measurements.size(); ++m) {
            float values[64] = {};
            const LONG answer = command(10260, {{static_cast<LONG_PTR>(m)}, {64}, outArg(values, sizeof values)});
            EXPECT_EQ(answer, 0) << "measurement " << m;
            const Sampler* current = state() ? state()->current() : nullptr;
            const size_t n = current ? MeasurementValues(task->measurements[m], *current, *task).size() : 0;
            out.emplace_back(values, values + n);
        }
        return out;
    }

    CORIMG image = -1;
    HWND view = nullptr;
    CaliperTask* task = nullptr;
    fs::path folder;
};

// The macro that prints what windowReport prints, with the statements
// recorded between the picture painted and the report.
const std::string kReport
    = " ret = VtClprGetIntEx(400, 0, n): Print \"samplers \" & CStr(n)\r\n"
      " For i = 0 To n - 1\r\n"
      "  t = String(64, \" \"): ret = VtClprGetStrEx(500, i, t): t = Left$(t, InStr(t, Chr$(0)) - 1)\r\n"
      "  Print \"name \" & CStr(i) & \" \" & t\r\n"
      "  ret = VtClprGetIntEx(401, i, k): Print \"serial \" & CStr(i) & \" \" & CStr(k)\r\n"
      "  ret = VtClprGetIntEx(402, i, k): Print \"count \" & CStr(i) & \" \" & CStr(k)\r\n"
      "  ret = VtClprGetSngEx(600, i, vals(0))\r\n"
      "  For j = 0 To k - 1\r\n"
      "   Print \"profile \" & CStr(i) & \" \" & CStr(j) & \" \" & CStr(vals(j))\r\n"
      "  Next j\r\n"
      "  ret = VtClprDetGetInt(700, i, 0, nd): Print \"detectors \" & CStr(i) & \" \" & CStr(nd)\r\n"
      "  For d = 0 To nd - 1\r\n"
      "   ret = VtClprDetGetInt(701, i, d, k): Print \"kind \" & CStr(i) & \" \" & CStr(d) & \" \" & CStr(k)\r\n"
      "   ret = VtClprDetGetInt(702, i, d, e): Print \"edges \" & CStr(i) & \" \" & CStr(d) & \" \" & CStr(e)\r\n"
      "   For j = 0 To e - 1\r\n"
      "    ret = VtClprDetGetSng(800, i, d, j, v)\r\n"
      "    Print \"x \" & CStr(i) & \" \" & CStr(d) & \" \" & CStr(j) & \" \" & CStr(v)\r\n"
      "    ret = VtClprDetGetSng(801, i, d, j, v)\r\n"
      "    Print \"y \" & CStr(i) & \" \" & CStr(d) & \" \" & CStr(j) & \" \" & CStr(v)\r\n"
      "   Next j\r\n"
      "  Next d\r\n"
      "  ret = VtClprSelectSampler(i)\r\n"
      "  ret = VtClprGetIntEx(403, 0, nm): Print \"measurements \" & CStr(i) & \" \" & CStr(nm)\r\n"
      "  For m = 0 To nm - 1\r\n"
      "   ret = VtClprGetIntEx(404, m, e): Print \"values \" & CStr(i) & \" \" & CStr(m) & \" \" & CStr(e)\r\n"
      "   If e > 0 Then ret = VtClprGetDataEx(m, e, vals(0))\r\n"
      "   For j = 0 To e - 1\r\n"
      "    Print \"value \" & CStr(i) & \" \" & CStr(m) & \" \" & CStr(j) & \" \" & CStr(vals(j))\r\n"
      "   Next j\r\n"
      "  Next m\r\n"
      " Next i\r\n"
      " ret = VtClprGet(CLPRO_SMOOTHING, v): Print \"smoothing \" & CStr(v)\r\n"
      " ret = VtClprGet(CLPRO_PRECISION, v): Print \"precision \" & CStr(v)\r\n";

// A 200 x 150 picture: 30 everywhere, 200 on the square of columns 70-129
// and rows 45-104.  Its borders lie half way between pixels: x 69.5 and
// 129.5, y 44.5 and 104.5.
int squarePixel(int, int x, int y)
{
    return x >= 70 && x < 130 && y >= 45 && y < 105 ? 200 : 30;
}

const std::string kPaintSquare = " doc = VtWsCreate(200, 150, 72, IMC_GRAY)\r\n"
                                 " whole(2) = 200: whole(3) = 150\r\n"
                                 " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
                                 " For y = 0 To 149\r\n"
                                 "  For x = 0 To 199\r\n"
                                 "   row(x) = 30\r\n"
                                 "   If x >= 70 And x < 130 And y >= 45 And y < 105 Then row(x) = 200\r\n"
                                 "  Next x\r\n"
                                 "  ret = VtDocPutLine(h, y, row(0), 0)\r\n"
                                 " Next y\r\n"
                                 " ret = VtDocCloseVri(h)\r\n";

TEST_F(CaliperSession, ASessionRecordedInTheWindowReplaysHeadlessToTheSameSamplersEdgesAndMeasurements)
{
    ASSERT_NO_FATAL_FAILURE(openImage(200, 150, 1, squarePixel));
    statements();

    // A line across the square's middle row, a clockwise circle of radius
    // 35 about its centre (in the square on four arcs round the diagonals).
    draw(kToolLine, {10, 75}, {190, 75});
    draw(kToolCwCircle, {65, 40}, {135, 110});
    ASSERT_NE(state(), nullptr);
    ASSERT_EQ(state()->samplers.size(), 2u);
    // Rising and falling detectors through New.
    newDerivative(kRisingStyle);
    newDerivative(kFallingStyle);
    ASSERT_EQ(task->detectors.size(), 2u);
    // The x of the rising edges, rising to falling, the spacing of the
    // falling edges and the distance of the falling edges along the path.
    defineMeasurements([](HWND dialog) {
        click(dialog, kMeasAdd);
        click(dialog, kMeasPosX);
        click(dialog, kMeasAdd);
        click(dialog, kMeasDist2);
        choose(dialog, kMeasStart, 0);
        choose(dialog, kMeasEnd, 1);
        click(dialog, kMeasAdd);
        click(dialog, kMeasDist1);
        choose(dialog, kMeasDetector, 1);
        click(dialog, kMeasAdd);
        click(dialog, kMeasDist);
    });
    ASSERT_EQ(task->measurements.size(), 4u);
    const int kinds[4] = {kPosX, kDist2, kDist1, kDist};
    for (size_t m = 0; m < 4; ++m)
        EXPECT_EQ(task->measurements[m].kind, kinds[m]) << m;
    EXPECT_EQ(task->measurements[1].detector2, task->detectors[1].get());
    EXPECT_EQ(task->measurements[3].detector1, task->detectors[1].get());
    // Less smoothing and four decimals.
    typeOptions({{kOptSmoothing, "5"}, {kOptPrecision, "4"}});
    EXPECT_EQ(task->smoothing, 5);
    EXPECT_EQ(task->precision, 4);
    const std::vector<std::string> recorded = statements();

    // The window's edges are where the picture has them.
    const CaliperImageState& s = *state();
    const Sampler& line = *s.samplers[0];
    const Sampler& circle = *s.samplers[1];
    EXPECT_EQ(line.name, "L1");
    EXPECT_EQ(circle.name, "C1");
    EXPECT_EQ(line.shape, kToolLine);
    EXPECT_EQ(circle.shape, kToolCwCircle);
    ASSERT_EQ(line.edges.size(), 2u);
    ASSERT_EQ(line.edges[0].size(), 1u);
    ASSERT_EQ(line.edges[1].size(), 1u);
    EXPECT_NEAR(PointAt(line, line.edges[0][0]).x, 69.5, 0.05);
    EXPECT_NEAR(PointAt(line, line.edges[1][0]).x, 129.5, 0.05);
    ASSERT_EQ(circle.edges.size(), 2u);
    EXPECT_EQ(circle.edges[0].size(), 4u) << "the circle enters the square four times";
    EXPECT_EQ(circle.edges[1].size(), 4u) << "and leaves it four times";
    for (const EdgeList& edges : circle.edges)
        for (double e : edges) {
            const PointF p = PointAt(circle, e);
            const double border = std::min(
                {std::fabs(p.x - 69.5), std::fabs(p.x - 129.5), std::fabs(p.y - 44.5), std::fabs(p.y - 104.5)});
            EXPECT_LT(border, 1.0) << p.x << ", " << p.y;
            EXPECT_NEAR(std::hypot(p.x - 100, p.y - 75), 35, 1.0) << p.x << ", " << p.y;
        }
    // The measurement page shows the current sampler's (the circle's)
    // values at four decimals.
    const std::vector<std::vector<std::string>> grid = gridValues();
    ASSERT_EQ(grid.size(), 4u);
    for (size_t m = 0; m < 4; ++m) {
        const std::vector<double> v = MeasurementValues(task->measurements[m], circle, *task);
        ASSERT_EQ(grid[m].size(), v.size()) << "column " << m;
        for (size_t k = 0; k < v.size(); ++k)
            EXPECT_EQ(grid[m][k], fixed(v[k], 4)) << "column " << m << " row " << k;
    }
    // On the line: x of the rising edge, the square's width, no spacing
    // of a single falling edge, and that edge's distance from x 10.
    const std::vector<std::vector<double>> onLine = {{69.5}, {60}, {}, {119.5}};
    for (size_t m = 0; m < 4; ++m) {
        const std::vector<double> v = MeasurementValues(task->measurements[m], line, *task);
        ASSERT_EQ(v.size(), onLine[m].size()) << m;
        for (size_t k = 0; k < v.size(); ++k)
            EXPECT_NEAR(v[k], onLine[m][k], 0.05) << m;
    }

    // Every statement is one of the caliper's, or a point list for one.
    for (const std::string& st : recorded)
        EXPECT_TRUE(st.rfind("VtClpr", 0) == 0 || st.rfind("VtListPts", 0) == 0 || st.rfind("VtMorePts", 0) == 0) << st;
    const std::string windowText = windowReport();
    std::string body = "Sub Replay()\r\n"
                       " Dim ret As Long, doc As Long, h As Long, x As Integer, y As Integer, t As String\r\n"
                       " Dim n As Integer, i As Integer, j As Integer, k As Integer, d As Integer, nd As Integer\r\n"
                       " Dim e As Integer, m As Integer, nm As Integer, v As Single\r\n"
                       " Dim whole(0 To 3) As Long, row(0 To 199) As Integer, vals(0 To 2047) As Single\r\n"
                       " Dim Pts(0 To 1023) As Long\r\n"
        + kPaintSquare;
    for (const std::string& st : recorded)
        body += " ret = " + st + "\r\n If ret < 0 Then Print \"failed: " + st.substr(0, st.find('(')) + "\"\r\n";
    body += kReport + "End Sub\r\n";
    const batch_run::Outcome run = batch_run::runMacro("Replay", body);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("failed"), std::string::npos) << run.out << run.err;
    ASSERT_NO_FATAL_FAILURE(expectSameReport(parseReport(windowText), parseReport(run.out))) << run.err << "\n" << body;
}

// 200 x 60, ten frames: 20 with a bar of 200 on columns 40 + 3f to
// 69 + 3f on frame f; its edges at x 39.5 + 3f and 69.5 + 3f.
int barPixel(int f, int x, int)
{
    return x >= 40 + 3 * f && x < 70 + 3 * f ? 200 : 20;
}

TEST_F(CaliperSession, SettingsSavedFromTheWindowMeasureEveryFrameOfASequenceAsTheWindowDid)
{
    constexpr int kFrames = 10;
    ASSERT_NO_FATAL_FAILURE(openImage(200, 60, kFrames, barPixel));
    draw(kToolLine, {10, 30}, {190, 30});
    ASSERT_NE(state(), nullptr);
    ASSERT_EQ(state()->samplers.size(), 1u);
    newDerivative(kRisingStyle);
    newDerivative(kFallingStyle);
    // x of the rising edges, x of the falling edges, rising to falling,
    // distance of the rising edges along the path.
    defineMeasurements([](HWND dialog) {
        click(dialog, kMeasAdd);
        click(dialog, kMeasPosX);
        click(dialog, kMeasAdd);
        choose(dialog, kMeasDetector, 1);
        click(dialog, kMeasAdd);
        click(dialog, kMeasDist2);
        choose(dialog, kMeasStart, 0);
        choose(dialog, kMeasEnd, 1);
        click(dialog, kMeasAdd);
        click(dialog, kMeasDist);
        choose(dialog, kMeasDetector, 0);
    });
    ASSERT_EQ(task->measurements.size(), 4u);
    typeOptions({{kOptSmoothing, "5"}, {kOptPrecision, "3"}});
    ASSERT_EQ(task->smoothing, 5);
    clickTab(kPageMeasurements);

    // Frame by frame in the window: the page's cells and the values served.
    std::vector<std::vector<std::vector<float>>> shown;
    for (int f = 0; f < kFrames; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        showFrame(f);
        ASSERT_EQ(state()->evaluatedFrame, f);
        const double rise = 39.5 + 3 * f, fall = 69.5 + 3 * f;
        const std::vector<std::vector<double>> painted = {{rise}, {fall}, {fall - rise}, {rise - 10}};
        const std::vector<std::vector<std::string>> grid = gridValues();
        const std::vector<std::vector<float>> served = servedValues();
        ASSERT_EQ(grid.size(), 4u);
        ASSERT_EQ(served.size(), 4u);
        for (size_t m = 0; m < 4; ++m) {
            ASSERT_EQ(served[m].size(), 1u) << m;
            EXPECT_NEAR(served[m][0], painted[m][0], 0.01) << m;
            ASSERT_EQ(grid[m].size(), 1u) << m;
            EXPECT_EQ(grid[m][0], fixed(served[m][0], 3)) << m;
        }
        shown.push_back(served);
    }

    // Saved through the input/output page.
    clickTab(kPageOutput);
    OutputPage* output = OutputPageOf(*task);
    ASSERT_NE(output, nullptr);
    const fs::path file = folder / "bar.cps";
    harness::setFileDialogResponder(
        [&](const harness::ShownFileDialog&) { return std::vector<std::string> {file.string()}; });
    statements();
    SendMessage(GetDlgItem(output->Window(), kSaveSettings), BM_CLICK, 0, 0);
    harness::setFileDialogResponder(nullptr);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(statements(),
        std::vector<std::string> {"VtClprSettings(" + std::string(PfxMakeQuoteString(file.string().c_str())) + ", 1)"});

    // The file as the settings file's layout has it: the sampler with its
    // defining points, the measurements naming their detectors by their
    // list texts.
    for (const auto& [section, key, value] : std::vector<std::tuple<const char*, const char*, std::string>> {
             {"Samplers", "L1", ""}, {"L1", "Shape", "32772"}, {"L1", "NumPoint", "2"}, {"L1", "X", "10 190"},
             {"L1", "Y", "30 30"}, {"Caliper Settings", "Smoothing", "5"}, {"Caliper Settings", "Precision", "3"},
             {"Measurement2", "Type", "4"}, {"Measurement2", "From", "立ち上がり点 (A)"},
             {"Measurement2", "To", "立ち下がり点 (B)"}, {"Measurement3", "From", "立ち上がり点 (A)"}}) {
        char read[256] = "(none)";
        GetPrivateProfileString(section, key, "(none)", read, sizeof read, file.string().c_str());
        EXPECT_EQ(std::string(read), value) << section << " " << key;
    }

    // A fresh caliper on the same sequence loads them: frame by frame the
    // same values.
    showFrame(0);
    Tool().dropTask();
    ASSERT_NO_FATAL_FAILURE(startTask());
    ASSERT_TRUE(task->detectors.empty());
    const std::string name = file.string();
    ASSERT_EQ(command(10180, {textArg(name), {0}}), 0);
    ASSERT_NE(state(), nullptr);
    ASSERT_EQ(state()->samplers.size(), 1u);
    EXPECT_EQ(task->detectors.size(), 2u);
    EXPECT_EQ(task->measurements.size(), 4u);
    EXPECT_EQ(task->smoothing, 5);
    for (int f = 0; f < kFrames; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        showFrame(f);
        EXPECT_EQ(servedValues(), shown[static_cast<size_t>(f)]);
    }
    // The file holds no template choice nor spatial calibration switch:
    // loading keeps the user's.
    task->loadAsTemplate = 1;
    task->applySCal = 1;
    ASSERT_EQ(command(10180, {textArg(name), {0}}), 0);
    EXPECT_EQ(task->loadAsTemplate, 1);
    EXPECT_EQ(task->applySCal, 1);
    EXPECT_EQ(task->measurements.size(), 4u);
}

} // namespace
