// A user's session with chart windows in the program, offscreen: charts
// made and placed by a macro, then moved and sized as the window manager
// moves and sizes them, the block buttons of a chart whose source has
// blocks clicked, the toolbar's look switched through its context menu, the
// drop-down arrows clicked, and charts closed with their close boxes.  The
// statements recorded meanwhile, run after the macro's own as a macro on a
// fresh headless program, leave the windows where the user left them, shown
// or hidden as they were, with the block mode the buttons gave.
#include "batch_run.h"
#include "tool_in_program.h"

#include "chart.h"
#include "vtutil/settings.h"

#include <vtsys/harness.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

VT_EXPORT int WINAPI MacroExecFunction1(HWND mainWindow, int command, void* request, ProgressCallback* progress);

namespace {

// Where a control of the chart window lies in its client area.
RECT childPlace(HWND window, int id)
{
    RECT r {};
    GetWindowRect(GetDlgItem(window, id), &r);
    POINT corner {r.left, r.top}, end {r.right, r.bottom};
    ScreenToClient(window, &corner);
    ScreenToClient(window, &end);
    return RECT {corner.x, corner.y, end.x, end.y};
}

namespace harness = vtsys::harness;

// A source with blocks that answers nothing else.
int BlockSource(int code, ChartDataRequest* r)
{
    if (code == CDS_HAS_BLOCKS) {
        r->series = 1;
        return 1;
    }
    return code == CDS_DETACH ? 1 : 0;
}

// One command of the macro that starts the session: its BASIC statement
// and, in-process, the request its stub sends.
struct Call {
    const char* name;
    UINT number;
    const char* text; // first argument, or null
    std::vector<int> values;
};

const Call kMacro[] = {
    {"VtChrt2DCreate", 10040, "Chart One", {chrt::CHRT_TYPE_GRAPH}},
    {"VtChrt2DCreate", 10040, "Chart Two", {chrt::CHRT_TYPE_HIST}},
    {"VtChrt3DCreate", 10090, "Chart Three", {}},
    {"VtChrt2DMove", 10070, nullptr, {1, 40, 30}},
    {"VtChrt2DSize", 10080, nullptr, {1, 380, 260}},
    {"VtChrt2DMove", 10070, nullptr, {2, 60, 320}},
    {"VtChrt3DMove", 10120, nullptr, {0, 500, 40}},
    {"VtChrt2DShow", 10060, nullptr, {1, 1}},
    {"VtChrt2DShow", 10060, nullptr, {2, 1}},
    {"VtChrt3DShow", 10110, nullptr, {0, 1}},
};

std::string basic(const Call& c)
{
    std::string s = std::string(c.name) + "(";
    bool first = true;
    if (c.text) {
        s += "\"" + std::string(c.text) + "\"";
        first = false;
    }
    for (int v : c.values) {
        s += (first ? "" : ", ") + std::to_string(v);
        first = false;
    }
    return s + ")";
}

// The window titles the report names, in its order.
const char* const kTitles[] = {"Chart One", "Chart Two", "Chart Three"};

// The report both runs give: each window's corner, size and whether it is
// shown; chart 1's block mode; whether chart 2 still answers; the id the
// next chart gets.  In-process it is read from the windows, in the replay
// through VtAppWndPos, VtAppWndState and the chart commands.
std::string reportMacro()
{
    std::string m = " Dim rc(0 To 3) As Long, st As Integer, v As Double, shown As String\r\n";
    for (const char* t : kTitles) {
        const std::string title = std::string("\"") + t + "\"";
        m += " ret = VtAppWndPos(" + title + ", rc(0), 0)\r\n";
        m += " ret = VtAppWndState(" + title + ", st, 0)\r\n";
        m += " shown = \" hidden\"\r\n If (st And 2) <> 0 Then shown = \" shown\"\r\n";
        m += " Print " + title
            + " & \": \" & CStr(rc(0)) & \" \" & CStr(rc(1)) & \" \" & CStr(rc(2) - rc(0)) & \" \" & "
              "CStr(rc(3) - rc(1)) & shown\r\n";
    }
    m += " ret = VtChrt2DGet(1, CHRT_DC_BLOCKS, 0, v)\r\n";
    m += " Print \"blocks \" & CStr(ret) & \" \" & CStr(v)\r\n";
    return m;
}

std::string windowLine(HWND w, const char* title)
{
    RECT r {};
    GetWindowRect(w, &r);
    std::ostringstream s;
    s << title << ": " << r.left << " " << r.top << " " << r.right - r.left << " " << r.bottom - r.top
      << (IsWindowVisible(w) ? " shown" : " hidden");
    return s.str();
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        line.erase(0, line.find_first_not_of(" \t"));
        if (!line.empty())
            out.push_back(line);
    }
    return out;
}

class ChartSession : public ToolInProgram {
protected:
    ChartSession()
        : ToolInProgram("VtChrt")
    {
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool(chrt::kSection));
        forgetSettings();
    }
    void TearDown() override
    {
        harness::setPopupMenuResponder(nullptr);
        if (chrt::ChartTask* t = chrt::Task(false))
            t->PurgeCharts(true);
        forgetSettings();
        closeTool();
    }
    void forgetSettings() const
    {
        HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS);
        RegDeleteTree(root, chrt::kSection);
        RegDeleteTree(root, chrt::kToolBarSection);
        CloseRootKey(root);
    }
    int run(const Call& c) const
    {
        MacroRequest r {};
        r.size = MACRO_REQUEST_SIZE;
        r.command = c.number;
        if (c.text) {
            r.values[0] = reinterpret_cast<LONG_PTR>(c.text);
            r.flags[0] = MACRO_ARG_IN_TEXT;
            r.sizes[0] = -1;
            r.argCount = 1;
        }
        for (int v : c.values)
            r.values[r.argCount++] = v;
        ProgressCallback progress = nullptr;
        return MacroExecFunction1(frame, static_cast<int>(c.number), &r, &progress);
    }
    chrt::ChartTask& task() { return *chrt::Task(false); }
    // The user's mouse on a toolbar button (its middle, or its drop-down
    // arrow at the right edge); `button` 1 the right button.
    static void clickButton(chrt::ChartToolBar& bar, int command, bool arrow = false, int button = 0)
    {
        const chrt::ChartToolBar::Button* b = bar.Find(command);
        ASSERT_NE(b, nullptr);
        ASSERT_FALSE(b->hidden) << command;
        const int x = arrow ? b->rect.right - 2 : (b->rect.left + b->rect.right) / 2;
        harness::click(bar.hwnd(), x, (b->rect.top + b->rect.bottom) / 2, button);
        harness::pumpPending();
    }
    // What the window manager does with a window the user drags or pulls
    // at: one change of place and size, as the screen's window reports it.
    static void userPlaces(HWND w, int x, int y, int width, int height)
    {
        SetWindowPos(w, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        harness::pumpPending();
    }
    static void userMoves(HWND w, int x, int y)
    {
        SetWindowPos(w, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        harness::pumpPending();
    }
    // The close box: the window manager asks the window to close.
    static void closeBox(HWND w)
    {
        PostMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0);
        harness::pumpPending();
    }
};

TEST_F(ChartSession, WhatTheUserDidComesBackWhenTheRecordingRunsHeadless)
{
    for (const Call& c : kMacro)
        ASSERT_GE(run(c), 0) << basic(c);
    ASSERT_NE(task().Find2D(1), nullptr);
    ASSERT_NE(task().Find2D(2), nullptr);
    ASSERT_NE(task().Find3D(0), nullptr);
    chrt::DChart2D& one = *task().Find2D(1);
    chrt::DChart2D& two = *task().Find2D(2);
    chrt::DChart3D& three = *task().Find3D(0);
    harness::pumpPending();
    ASSERT_EQ(lines(RecordedText()), std::vector<std::string> {}) << "the macro's own placing is not recorded";

    // Chart 1 shows the data collector's table, which has blocks.
    one.BindSource(&BlockSource);
    one.RefreshBlockButtons();
    ASSERT_TRUE(one.hasBlocks);

    userMoves(one.hwnd(), 120, 90);
    userPlaces(one.hwnd(), 100, 70, 460, 330); // pulled at its top-left corner
    clickButton(one.toolBar(), chrt::DChartBase::kCmdAllBlocks);
    clickButton(one.toolBar(), chrt::DChartBase::kCmdSeparateBlocks);
    clickButton(one.toolBar(), chrt::DChartBase::kCmdBlocksOnX);
    clickButton(one.toolBar(), chrt::DChartBase::kCmdBlocksOnX);
    ASSERT_EQ(one.blockMode, CHRT_BLOCKS_ALL_SEPARATE);

    // The toolbar's look from its context menu: a setting, no statement;
    // the chart keeps its window.
    harness::setPopupMenuResponder([](HMENU) { return chrt::ChartToolBar::kCmdShowText; });
    clickButton(one.toolBar(), chrt::DChartBase::kCmdCopy, false, 1);
    ASSERT_TRUE(one.toolBar().TextShown());
    // The graph's two boxes right below the bar, the chart below them.
    EXPECT_EQ(childPlace(one.hwnd(), chrt::DChart2D::kValueBox).top, one.toolBar().Height());
    EXPECT_EQ(one.ChartRect().top, childPlace(one.hwnd(), chrt::DChart2D::kLabelBox).bottom + 1);

    // The drop-down arrows of the chart window: no menu yet, nothing
    // recorded, the window and its buttons as they were.
    const std::string before = windowLine(one.hwnd(), "one");
    clickButton(one.toolBar(), chrt::DChartBase::kCmdExportData, true);
    clickButton(one.toolBar(), chrt::DChartBase::kCmdOptions, true);
    EXPECT_EQ(windowLine(one.hwnd(), "one"), before);
    EXPECT_EQ(one.blockMode, CHRT_BLOCKS_ALL_SEPARATE);

    // Minimised and restored from the title bar: neither moves nor sizes.
    SendMessage(one.hwnd(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    harness::pumpPending();
    SendMessage(one.hwnd(), WM_SYSCOMMAND, SC_RESTORE, 0);
    harness::pumpPending();

    // The 3D window's arrows likewise.
    clickButton(three.toolBar(), chrt::DChartBase::kCmdExportData, true);
    clickButton(three.toolBar(), chrt::DChartBase::kCmdOptions, true);
    ASSERT_TRUE(IsWindowVisible(three.hwnd()));

    userPlaces(two.hwnd(), 60, 320, 300, 240);
    userMoves(three.hwnd(), 520, 380);
    userPlaces(three.hwnd(), 520, 380, 340, 280);
    closeBox(two.hwnd());
    ASSERT_EQ(two.chartId, -1);
    ASSERT_FALSE(IsWindowVisible(two.hwnd()));

    const std::vector<std::string> recorded = lines(RecordedText());
    ResetStatementBuffer();
    const std::vector<std::string> wanted = {
        "ret = VtChrt2DMove(1, 120, 90)",
        "ret = VtChrt2DMove(1, 100, 70)",
        "ret = VtChrt2DSize(1, 460, 330)",
        "ret = VtChrt2DSet(1,CHRT_DC_BLOCKS,0,CHRT_BLOCKS_ALL_IN_ONE)",
        "ret = VtChrt2DSet(1,CHRT_DC_BLOCKS,0,CHRT_BLOCKS_ALL_SEPARATE)",
        "ret = VtChrt2DSet(1,CHRT_DC_BLOCKS,0,CHRT_BLOCKS_ALL_SEP_BY_VAL)",
        "ret = VtChrt2DSet(1,CHRT_DC_BLOCKS,0,CHRT_BLOCKS_ALL_SEPARATE)",
        "ret = VtChrt2DSize(2, 300, 240)",
        "ret = VtChrt3DMove(0, 520, 380)",
        "ret = VtChrt3DSize(0, 340, 280)",
        "ret = VtChrt2DShow(2, 0)",
    };
    EXPECT_EQ(recorded, wanted);

    std::vector<std::string> report;
    const HWND windows[] = {one.hwnd(), two.hwnd(), three.hwnd()};
    for (size_t i = 0; i < 3; ++i)
        report.push_back(windowLine(windows[i], kTitles[i]));
    report.push_back("blocks 0 " + std::to_string(one.blockMode));
    EXPECT_EQ(report[0], "Chart One: 100 70 460 330 shown");
    EXPECT_EQ(report[2], "Chart Three: 520 380 340 280 shown");

    std::string body = "Sub ChartReplay()\r\n Dim ret As Long\r\n";
    for (const Call& c : kMacro)
        body += " ret = " + basic(c) + "\r\n";
    for (const std::string& st : recorded) {
        body += " " + st + "\r\n";
        body += " If ret < 0 Then Print \"failed: " + st.substr(6) + " \" & ret\r\n";
    }
    body += reportMacro();
    body += "End Sub\r\n";
    const batch_run::Outcome replay = batch_run::runMacro("ChartReplay", body);
    EXPECT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(replay.out.find("failed"), std::string::npos) << replay.out;
    EXPECT_EQ(lines(replay.out), report) << replay.err << "\n" << body;
}

// The second session: a graph, a histogram and a scatter of one own data
// set made by a macro; the user chooses a measurement in the graph's value
// box, types the histogram's bin count, drags a band over three points of
// the scatter and saves the graph's and the histogram's data as CSV.  The
// macro and the recorded statements run headless give the same choice,
// the same bin count and the same two files.
const double kSeries[3][6] = {{2, 4, 6, 8, 10, 12}, {1, 3, 5, 7, 9, 11}, {5, 1, 4, 2, 6, 3}};

std::string ownDataMacro()
{
    std::string m = " Dim d(0 To 5) As Double\r\n";
    m += " ret = VtChrt2DCreate(\"Graph\", CHRT_TYPE_GRAPH)\r\n";
    m += " ret = VtChrt2DSet(1, CHRT_SERIES_COUNT, 0, 3)\r\n";
    for (int s = 0; s < 3; ++s) {
        for (int k = 0; k < 6; ++k)
            m += " d(" + std::to_string(k) + ") = " + std::to_string(static_cast<int>(kSeries[s][k])) + "\r\n";
        m += " ret = VtChrt2DSetArr(1, CHRT_DOUBLE, " + std::to_string(s) + ", 6, d(0))\r\n";
    }
    m += " ret = VtChrt2DCreate(\"Histogram\", CHRT_TYPE_HIST)\r\n";
    m += " ret = VtChrt2DSet(2, CHRT_SHARE_DATA, 0, 1)\r\n";
    m += " ret = VtChrt2DCreate(\"Scatter\", CHRT_TYPE_SCAT)\r\n";
    m += " ret = VtChrt2DSet(3, CHRT_SHARE_DATA, 0, 1)\r\n";
    for (int id = 1; id <= 3; ++id)
        m += " ret = VtChrt2DUpdate(" + std::to_string(id) + ")\r\n ret = VtChrt2DShow(" + std::to_string(id)
            + ", 1)\r\n";
    return m;
}

TEST_F(ChartSession, ChoicesBinsAndSavedDataComeBackWhenTheRecordingRunsHeadless)
{
    ProgressCallback progress = nullptr;
    auto request = [&](UINT command, std::vector<LONG_PTR> values, const char* text = nullptr, const void* in = nullptr,
                       int inSize = 0) {
        MacroRequest r {};
        r.size = MACRO_REQUEST_SIZE;
        r.command = command;
        if (text) {
            r.values[r.argCount] = reinterpret_cast<LONG_PTR>(text);
            r.flags[r.argCount] = MACRO_ARG_IN_TEXT;
            r.sizes[r.argCount++] = -1;
        }
        for (LONG_PTR v : values)
            r.values[r.argCount++] = v;
        if (in) {
            r.values[r.argCount] = reinterpret_cast<LONG_PTR>(in);
            r.flags[r.argCount] = MACRO_ARG_IN;
            r.sizes[r.argCount++] = inSize;
        }
        return MacroExecFunction1(frame, static_cast<int>(command), &r, &progress);
    };
    auto set = [&](int id, int attribute, double value) {
        return request(10020, {id, attribute, 0}, nullptr, &value, 8);
    };
    // The macro's part, in-process as the program serves it.
    ASSERT_EQ(request(10040, {chrt::CHRT_TYPE_GRAPH}, "Graph"), 1);
    ASSERT_EQ(set(1, 0, 3), 0);
    for (int s = 0; s < 3; ++s)
        ASSERT_EQ(request(10170, {1, 0, s, 6}, nullptr, kSeries[s], 6 * 8), 0) << s;
    ASSERT_EQ(request(10040, {chrt::CHRT_TYPE_HIST}, "Histogram"), 2);
    ASSERT_EQ(set(2, 4, 1), 0);
    ASSERT_EQ(request(10040, {chrt::CHRT_TYPE_SCAT}, "Scatter"), 3);
    ASSERT_EQ(set(3, 4, 1), 0);
    for (int id = 1; id <= 3; ++id) {
        ASSERT_EQ(request(10180, {id}), 0);
        ASSERT_EQ(request(10060, {id, 1}), 0);
    }
    harness::pumpPending();
    ResetStatementBuffer();
    chrt::DChart2D& graph = *task().Find2D(1);
    chrt::DChart2D& hist = *task().Find2D(2);
    chrt::DChart2D& scatter = *task().Find2D(3);

    // The graph's value box: the second measurement.
    HWND box = GetDlgItem(graph.hwnd(), chrt::DChart2D::kValueBox);
    ASSERT_GE(SendMessage(box, CB_GETCOUNT, 0, 0), 3);
    SendMessage(box, CB_SETCURSEL, 1, 0);
    SendMessage(
        graph.hwnd(), WM_COMMAND, MAKEWPARAM(chrt::DChart2D::kValueBox, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
    ASSERT_EQ(graph.measChoice1, 1);
    // The histogram's bin count typed.
    SetDlgItemText(hist.hwnd(), chrt::DChart2D::kBinsEdit, "4");
    ASSERT_EQ(hist.bins, 4);

    // A band over the pairs (4, 3), (6, 5), (8, 7) of the scatter (the
    // first measurement against the second).
    InvalidateRect(scatter.hwnd(), nullptr, FALSE);
    UpdateWindow(scatter.hwnd());
    ASSERT_TRUE(scatter.control().geometry().valid);
    ASSERT_EQ(scatter.effX.size(), 1u);
    ASSERT_EQ(scatter.effY.size(), 1u);
    const RECT area = scatter.ChartRect();
    auto at = [&](double X, double Y) {
        int px = 0, py = 0;
        scatter.control().DataToPixel(X, Y, px, py);
        return MAKELPARAM(px + area.left, py + area.top);
    };
    SendMessage(scatter.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at(3, 8));
    SendMessage(scatter.hwnd(), WM_MOUSEMOVE, MK_LBUTTON, at(6, 5));
    SendMessage(scatter.hwnd(), WM_MOUSEMOVE, MK_LBUTTON, at(9, 2));
    SendMessage(scatter.hwnd(), WM_LBUTTONUP, 0, at(9, 2));
    harness::pumpPending();
    std::vector<int> selected;
    for (int k = 0; k < 6; ++k)
        if (scatter.SourceIsSelected(scatter.effX[0], k))
            selected.push_back(k);
    EXPECT_EQ(selected, (std::vector<int> {1, 2, 3}));

    // Both tables saved as CSV through the save dialog.
    const std::string folder = batch_run::freshFolder("chartsession");
    const std::string graphFile = folder + "/graph.csv", histFile = folder + "/histogram.csv";
    std::string chosen;
    harness::setFileDialogResponder([&](const harness::ShownFileDialog& d) {
        d.chooseType(2);
        return std::vector<std::string> {chosen};
    });
    chosen = graphFile;
    ASSERT_TRUE(graph.SaveChartData("", -1));
    chosen = histFile;
    ASSERT_TRUE(hist.SaveChartData("", -1));
    harness::setFileDialogResponder(nullptr);
    const std::string graphText = batch_run::readBytes(graphFile), histText = batch_run::readBytes(histFile);
    // The graph holds the second measurement's values; the histogram four
    // bins of the first's over 2 to 12, 2.5 wide: 2, 1, 1, 2 values.
    for (const char* v : {"1", "3", "5", "7", "9", "11"})
        EXPECT_NE(graphText.find(std::string(", ") + v + "\n"), std::string::npos) << v << "\n" << graphText;
    EXPECT_EQ(std::count(histText.begin(), histText.end(), '\n'), 5) << histText;
    for (const char* row : {"1,2,4.5, 2\n", "2,4.5,7, 1\n", "3,7,9.5, 1\n", "4,9.5,12, 2\n"})
        EXPECT_NE(histText.find(row), std::string::npos) << row << "\n" << histText;

    const std::vector<std::string> recorded = lines(RecordedText());
    ResetStatementBuffer();
    std::remove(graphFile.c_str());
    std::remove(histFile.c_str());

    std::string body = "Sub ChartReplay()\r\n Dim ret As Long, v As Double\r\n" + ownDataMacro();
    for (const std::string& st : recorded) {
        std::string quoted;
        for (char ch : st.substr(std::min<size_t>(6, st.size())))
            quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        body += " " + st + "\r\n";
        body += " If ret < 0 Then Print \"failed: " + quoted + " \" & ret\r\n";
    }
    body += " ret = VtChrt2DGet(1, CHRT_DSPL_MEAS, 0, v)\r\n Print \"choice \" & CStr(v)\r\n";
    body += " ret = VtChrt2DGet(2, CHRT_HIST_BINS, 0, v)\r\n Print \"bins \" & CStr(v)\r\n";
    body += "End Sub\r\n";
    const batch_run::Outcome replay = batch_run::runMacro("ChartReplay", body);
    EXPECT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(replay.out.find("failed"), std::string::npos) << replay.out << "\n" << body;
    EXPECT_EQ(lines(replay.out), (std::vector<std::string> {"choice 1", "bins 4"})) << replay.err << "\n" << body;
    EXPECT_EQ(batch_run::readBytes(graphFile), graphText) << body;
    EXPECT_EQ(batch_run::readBytes(histFile), histText) << body;
}

} // namespace
