// A session over five images as the user works it: each image painted,
// counted by Count/Size, a rectangle measured on it, its histogram made;
// the collector's window given the area, the measured area and the
// histogram's mean and deviation, a user column "Cover" (each area over
// the measured one) written in the expression editor, every image
// collected with the button and the data graph opened.  The statements it
// recorded, with the image lines a macro makes, replayed headless in a
// fresh program give the same table, the same saved text and the same
// chart data, and both are the oracle's (tests/oracle/five_images.py).
#include "batch_run.h"
#include "collector_fixture.h"
#include "count_macro.h"
#include "statements.h"
#include "model/macroflags.h"

#include <vtsys/harness.h>
#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace collectortest {
namespace {

struct Rect {
    int x0, y0, x1, y1; // inclusive
};

// One image of the oracle's fixture and the block it collects.
struct Picture {
    int background = 0, value = 0;
    Rect box {};
    std::vector<Rect> objects;
    std::vector<double> areas, cover;
    double measured = 0, mean = 0, stdDev = 0;
};

std::vector<double> numbersOf(std::istringstream& in)
{
    std::vector<double> out;
    for (double v; in >> v;)
        out.push_back(v);
    return out;
}

std::vector<Picture> oraclePictures()
{
    std::ifstream file(std::string(VTDATA32_ORACLE_DIR) + "/five_images.txt");
    std::vector<Picture> pictures;
    for (std::string line; std::getline(file, line);) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "image") {
            Picture p;
            int k = 0;
            std::string boxWord, objectsWord;
            in >> k >> p.background >> p.value >> boxWord >> p.box.x0 >> p.box.y0 >> p.box.x1 >> p.box.y1
                >> objectsWord;
            for (Rect r; in >> r.x0 >> r.y0 >> r.x1 >> r.y1;)
                p.objects.push_back(r);
            pictures.push_back(p);
        } else if (pictures.empty()) {
            continue;
        } else if (word == "area") {
            pictures.back().areas = numbersOf(in);
        } else if (word == "box") {
            in >> pictures.back().measured;
        } else if (word == "mean") {
            in >> pictures.back().mean;
        } else if (word == "stddev") {
            in >> pictures.back().stdDev;
        } else if (word == "cover") {
            pictures.back().cover = numbersOf(in);
        }
    }
    return pictures;
}

// The macro's helpers: Picture k paints image k of the oracle's, counts
// it, measures its rectangle and makes its histogram; Dump prints the
// table's shape: its rows, columns, blocks and each block's rows.
std::string macroHelpers(const std::vector<Picture>& pictures)
{
    std::string inside = "Function Inside(ByVal k As Integer, ByVal x As Integer, ByVal y As Integer) As Boolean\r\n"
                         " Inside = False\r\n";
    std::string values = "Function ValueOf(ByVal k As Integer, ByVal inner As Boolean) As Integer\r\n";
    std::string boxes = "Sub BoxOf(ByVal k As Integer, pts() As Long)\r\n";
    for (size_t k = 0; k < pictures.size(); ++k) {
        const Picture& p = pictures[k];
        const std::string K = std::to_string(k);
        for (const Rect& r : p.objects)
            inside += " If k = " + K + " And x >= " + std::to_string(r.x0) + " And x <= " + std::to_string(r.x1)
                + " And y >= " + std::to_string(r.y0) + " And y <= " + std::to_string(r.y1) + " Then Inside = True\r\n";
        values += " If k = " + K + " Then ValueOf = " + std::to_string(p.background)
            + ": If inner Then ValueOf = " + std::to_string(p.value) + "\r\n";
        boxes += " If k = " + K + " Then pts(0) = " + std::to_string(p.box.x0)
            + ": pts(1) = " + std::to_string(p.box.y0) + ": pts(2) = " + std::to_string(p.box.x1)
            + ": pts(3) = " + std::to_string(p.box.y1) + "\r\n";
    }
    return collectortest::kCountAboveHundred + inside + "End Function\r\n" + values + "End Function\r\n" + boxes
        + "End Sub\r\n"
          "Sub Picture(ByVal k As Integer)\r\n"
          " Dim h As Long, y As Integer, x As Integer, r As Long, whole(0 To 3) As Long, row(0 To 63) As Integer\r\n"
          " Dim doc As Long, pts(0 To 3) As Long\r\n"
          " doc = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n"
          " whole(2) = 64: whole(3) = 48\r\n"
          " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
          " For y = 0 To 47\r\n"
          "  For x = 0 To 63: row(x) = ValueOf(k, Inside(k, x, y)): Next x\r\n"
          "  r = VtDocPutLine(h, y, row(0), 0)\r\n"
          " Next y\r\n"
          " r = VtDocCloseVri(h)\r\n"
          " r = CountAboveHundred()\r\n"
          " BoxOf k, pts\r\n"
          " r = VtMeasAdd(MEAS_RECT, 2, pts(0))\r\n"
          " r = VtHstCreate()\r\n"
          "End Sub\r\n"
          "Sub Dump()\r\n"
          " Dim r As Long, n As Long, b As Long, rows As Long, first As Long\r\n"
          " r = VtDcGet(100, -1, n): Print \"rows \" & CStr(n)\r\n"
          " r = VtDcGet(101, 0, n): Print \"columns \" & CStr(n)\r\n"
          " r = VtDcGet(102, 0, n): Print \"blocks \" & CStr(n)\r\n"
          " For b = 0 To n - 1\r\n"
          "  r = VtDcGet(100, b, rows): r = VtDcGet(106, b, first)\r\n"
          "  Print \"block \" & CStr(b) & \" rows \" & CStr(rows) & \" first \" & CStr(first)\r\n"
          " Next b\r\n"
          "End Sub\r\n";
}

// Controls of the window, its selection page and the page's dialogs.
constexpr int kCollectNow = 1001, kDataGraph = 1048;
constexpr int kSource = 1002, kAvailable = 1003, kColumns = 1004, kAdd = 1005, kVariable = 1008;
constexpr int kEditorName = 1226, kEditorExpression = 1228, kVarName = 1041;

class FiveImagesSession : public CollectorInProgram {
protected:
    void TearDown() override
    {
        vtsys::harness::setDialogResponder(nullptr);
        SetMacroRunningFlag(0);
        CollectorInProgram::TearDown();
    }

    // Image k painted, counted, measured and its histogram made as the
    // macro's Picture k does it (a macro's work: nothing recorded).
    void picture(const Picture& p)
    {
        SetMacroRunningFlag(1);
        const CORIMG image = CorImgCreateEx(64, 48, 1, IMC_GRAY, 0);
        ASSERT_GE(image, 0);
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        for (int y = 0; y < 48; ++y) {
            uint8_t* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
            for (int x = 0; x < 64; ++x) {
                bool inner = false;
                for (const Rect& r : p.objects)
                    inner = inner || (x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1);
                row[x] = static_cast<uint8_t>(inner ? p.value : p.background);
            }
        }
        CorImgCloseArea(area);
        windows.push_back(OpenImageWindow(nullptr, image, nullptr, 0));
        ASSERT_NE(windows.back(), nullptr);
        VtBlbSetAttr(10, 1); // BLOB_MEASUREOBJECTS
        VtBlbSetAttr(11, 0); // BLOB_FILTEROBJECTS
        VtBlbEnableMeas(-1, 1);
        VtBlbSetRange(100, 255);
        EXPECT_EQ(VtBlbCount(), static_cast<LONG>(p.objects.size()));
        const LONG corners[4] = {p.box.x0, p.box.y0, p.box.x1, p.box.y1};
        EXPECT_GE(VtMeasAdd(21 /* MEAS_RECT */, 2, corners), 0);
        EXPECT_GE(VtHstCreate(), 0);
        SetMacroRunningFlag(0);
    }

    void findPage()
    {
        const auto start = tool<InterfaceFunctionProc>("InterfaceFunction");
        ASSERT_EQ(start(nullptr, frame, 0, 0, 0, 1, nullptr), 0);
        window = FindWindow(nullptr, "Data Collector");
        ASSERT_NE(window, nullptr);
        page = pageHolding(window, kColumns);
        ASSERT_NE(page, nullptr);
    }
    void command(int id, int code) const
    {
        SendMessage(page, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
    }
    std::vector<std::string> lines(int id, UINT count, UINT get) const { return itemLines(page, id, count, get); }
    // The measurement of that label of the source of that title, added as
    // the user does.
    void add(const char* source, const char* label) const
    {
        const auto s = SendDlgItemMessage(
            page, kSource, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(source));
        ASSERT_GE(s, 0) << source;
        SendDlgItemMessage(page, kSource, CB_SETCURSEL, static_cast<WPARAM>(s), 0);
        command(kSource, CBN_SELCHANGE);
        const auto m = SendDlgItemMessage(
            page, kAvailable, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(label));
        ASSERT_GE(m, 0) << label;
        SendDlgItemMessage(page, kAvailable, LB_SETCURSEL, static_cast<WPARAM>(m), 0);
        command(kAvailable, LBN_SELCHANGE);
        SendDlgItemMessage(page, kAdd, BM_CLICK, 0, 0);
    }
    // Column line `line` given the variable name `name` in its dialog.
    void nameVariable(int line, const char* name) const
    {
        vtsys::harness::setDialogResponder([name](HWND dialog) {
            SetDlgItemText(dialog, kVarName, name);
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        SendDlgItemMessage(page, kColumns, LB_SETSEL, FALSE, -1);
        SendDlgItemMessage(page, kColumns, LB_SETSEL, TRUE, line);
        command(kColumns, LBN_SELCHANGE);
        SendDlgItemMessage(page, kVariable, BM_CLICK, 0, 0);
        vtsys::harness::setDialogResponder(nullptr);
    }
    // The ids of the charts there are (each test's frame starts without
    // any, their ids counted from 1).
    static std::vector<LONG> charts()
    {
        std::vector<LONG> ids;
        for (LONG id = 1; id <= 8; ++id) {
            double series = -1;
            if (VtChrt2DGet(id, 0, 0, &series) == 0)
                ids.push_back(id);
        }
        return ids;
    }
    void clickWindow(int id) const { SendDlgItemMessage(window, id, BM_CLICK, 0, 0); }

    HWND window = nullptr;
    HWND page = nullptr;
};

// The table's shape as the replay's Dump prints it.
std::string shapeHere()
{
    auto get = [](int code, int param) {
        LONG v = -1;
        return VtDcGet(code, param, &v) < 0 ? -1L : long(v);
    };
    std::string text = "rows " + std::to_string(get(100, -1)) + "\ncolumns " + std::to_string(get(101, 0)) + "\nblocks "
        + std::to_string(get(102, 0)) + "\n";
    for (long b = 0; b < get(102, 0); ++b)
        text += "block " + std::to_string(b) + " rows " + std::to_string(get(100, int(b))) + " first "
            + std::to_string(get(106, int(b))) + "\n";
    return text;
}

// The chart's exported data: the first measurement's values in the last
// block (the graph's defaults), the ftoa way whole numbers print.
std::string chartCsvOf(const Picture& last)
{
    std::string text = "ｲﾝﾃﾞｯｸｽ, 面積 (値):ｶｳﾝﾄ/ｻｲｽﾞ [最終ﾌﾞﾛｯｸのみ]\n";
    for (size_t i = 0; i < last.areas.size(); ++i)
        text += std::to_string(i + 1) + ", " + std::to_string(long(last.areas[i])) + "\n";
    return text;
}

TEST_F(FiveImagesSession, RecordedAndReplayedHeadlessGivesTheOraclesTableAndChart)
{
    const std::vector<Picture> pictures = oraclePictures();
    ASSERT_EQ(pictures.size(), 5u);
    const std::string folder = batch_run::freshFolder("fiveimages");
    const std::string hereTable = folder + "/here.txt", hereChart3 = folder + "/here3.csv",
                      hereChart4 = folder + "/here4.csv";

    // The first image, then the columns chosen and named, the user column
    // written, and the image collected.
    ResetStatementBuffer();
    ASSERT_NO_FATAL_FAILURE(picture(pictures[0]));
    ASSERT_EQ(RecordedText(), std::string()) << "a macro's work is not recorded";
    ASSERT_NO_FATAL_FAILURE(findPage());
    add("ｶｳﾝﾄ/ｻｲｽﾞ", "面積");
    add("ﾏﾆｭｱﾙ測定", "面積");
    add("ヒストグラム", "平均");
    add("ヒストグラム", "標準偏差");
    nameVariable(0, "Area");
    nameVariable(1, "Box");
    vtsys::harness::setDialogResponder([](HWND dialog) {
        SetDlgItemText(dialog, kEditorName, "Cover");
        SetDlgItemText(dialog, kEditorExpression, "Area / S_Max(Box)");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    add("ﾕｰｻﾞ定義測定項目", "UserMeasurement");
    vtsys::harness::setDialogResponder(nullptr);
    EXPECT_EQ(lines(kColumns, LB_GETCOUNT, LB_GETTEXT),
        (std::vector<std::string> {"面積 (値)\tｶｳﾝﾄ/ｻｲｽﾞ", "面積 (ﾏﾆｭｱﾙ測定)\tﾏﾆｭｱﾙ測定", "平均\tヒストグラム",
            "標準偏差\tヒストグラム", "Cover\tﾕｰｻﾞ定義測定項目"}));
    clickWindow(kCollectNow);
    // Each part of the replay: the recorded statements after image k (the
    // chart's after image 3).
    std::vector<std::string> recorded {RecordedText()};
    ResetStatementBuffer();
    LONG chart = -1;
    for (size_t k = 1; k < pictures.size(); ++k) {
        ASSERT_NO_FATAL_FAILURE(picture(pictures[k]));
        clickWindow(kCollectNow);
        recorded.push_back(RecordedText());
        ResetStatementBuffer();
        if (k == 3) {
            // The data graph opened: it shows the last block, and follows
            // the next collection.
            const std::vector<LONG> before = charts();
            clickWindow(kDataGraph);
            for (LONG id : charts())
                if (std::find(before.begin(), before.end(), id) == before.end())
                    chart = id;
            ASSERT_GE(chart, 0) << "the button made a chart";
            recorded.push_back(RecordedText());
            ResetStatementBuffer();
            SetMacroRunningFlag(1);
            EXPECT_EQ(VtChrt2DSetStr(chart, 30 /* CHRT_EXPORT_DATA */, 2 /* CHRT_FILE_CSV */, hereChart3.c_str()), 0);
            SetMacroRunningFlag(0);
        }
    }
    SetMacroRunningFlag(1);
    double series = -1;
    EXPECT_EQ(VtChrt2DGet(chart, 0, 0, &series), 0);
    EXPECT_EQ(series, 1) << "one series: the first measurement";
    EXPECT_EQ(VtChrt2DSetStr(chart, 30, 2, hereChart4.c_str()), 0);
    ASSERT_EQ(VtDcSaveData(hereTable.c_str(), 0xC00 /* S_X_AXIS + S_Y_AXIS */), 0);
    SetMacroRunningFlag(0);

    // What was recorded: the window's statements alone.
    ASSERT_EQ(recorded.size(), 6u);
    const std::string collect = "\tret = VtDcSet(DC_AUTO, 0)\n\tret = VtDcUpdate(DC_FETCH)\n";
    EXPECT_EQ(recorded[0],
        "\tret = VtDcShow(3)\n"
        "\tret = VtDcSelect(\"Count_Size\", \"BLBM_AREA\", 0)\n"
        "\tret = VtDcSelect(\"Measurements\", \"MDATA_AREA\", 0)\n"
        "\tret = VtDcSelect(\"Histogram\", \"Mean\", 0)\n"
        "\tret = VtDcSelect(\"Histogram\", \"StdDev\", 0)\n"
        "\tret = VtDcSetVarName(\"Count_Size\", \"BLBM_AREA\", 0, \"Area\")\n"
        "\tret = VtDcSetVarName(\"Measurements\", \"MDATA_AREA\", 0, \"Box\")\n"
        "\tret = VtDcSelect(\"UserDefModuleID\", \"Cover:Area / S_Max(Box)\", 0)\n"
            + collect);
    for (size_t i : {1, 2, 3, 5})
        EXPECT_EQ(recorded[i], collect) << i;
    EXPECT_EQ(recorded[4], "\tret = VtDcCreateChart(CHRT_TYPE_GRAPH)\n");

    // The table against the oracle: a block per image, each image's
    // objects, its one measured rectangle and histogram row, and the user
    // column computed for every object.
    EXPECT_EQ(get(102), 5);
    EXPECT_EQ(get(101), 5);
    int first = 0;
    for (int b = 0; b < 5; ++b) {
        SCOPED_TRACE("block " + std::to_string(b));
        const Picture& p = pictures[static_cast<size_t>(b)];
        const int rows = static_cast<int>(p.areas.size());
        ASSERT_EQ(get(100, b), rows);
        ASSERT_EQ(get(106, b), first);
        const std::vector<float> areas = numbers(0, first, rows);
        EXPECT_EQ(std::vector<double>(areas.begin(), areas.end()), p.areas);
        EXPECT_EQ(numbers(1, first, 1), (std::vector<float> {float(p.measured)}));
        const std::vector<float> mean = numbers(2, first, 1), deviation = numbers(3, first, 1);
        ASSERT_EQ(mean.size(), 1u);
        ASSERT_EQ(deviation.size(), 1u);
        EXPECT_FLOAT_EQ(mean[0], float(p.mean));
        EXPECT_FLOAT_EQ(deviation[0], float(p.stdDev));
        for (int row = first + 1; row < first + rows; ++row)
            for (int c : {1, 2, 3})
                EXPECT_EQ(cellText(c, row), "") << "one row of column " << c << ", row " << row << " empty";
        const std::vector<float> cover = numbers(4, first, rows);
        ASSERT_EQ(cover.size(), p.cover.size());
        for (size_t i = 0; i < cover.size(); ++i)
            EXPECT_FLOAT_EQ(cover[i], float(p.cover[i])) << i;
        first += rows;
    }
    EXPECT_EQ(get(100, -1), first);
    EXPECT_EQ(batch_run::readBytes(hereChart3), chartCsvOf(pictures[3]));
    EXPECT_EQ(batch_run::readBytes(hereChart4), chartCsvOf(pictures[4]));
    const std::string shape = shapeHere();

    // The replay: each image made as the macro makes it, then what was
    // recorded after it, in a fresh program.
    const std::string replayTable = folder + "/replay.txt", replayChart3 = folder + "/replay3.csv",
                      replayChart4 = folder + "/replay4.csv";
    std::string main = "Sub Main()\r\n Dim ret As Long, chart As Long\r\n";
    for (size_t k = 0, part = 0; k < pictures.size(); ++k) {
        main += " Picture " + std::to_string(k) + "\r\n" + batch_run::macroLines(recorded[part++]);
        if (k == 3)
            main += batch_run::macroLines(recorded[part++]) + " chart = ret\r\n"
                + " ret = VtChrt2DSetStr(chart, CHRT_EXPORT_DATA, CHRT_FILE_CSV, \"" + replayChart3 + "\")\r\n";
    }
    main += " Dump\r\n"
            " Show \"save\", VtDcSaveData(\""
        + replayTable
        + "\", S_X_AXIS + S_Y_AXIS)\r\n"
          " Show \"export\", VtChrt2DSetStr(chart, CHRT_EXPORT_DATA, CHRT_FILE_CSV, \""
        + replayChart4 + "\")\r\nEnd Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Main", macroHelpers(pictures) + main);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, shape + "save 0\nexport 0\n") << o.err;
    const std::string table = batch_run::readBytes(hereTable);
    EXPECT_NE(table.find("Cover"), std::string::npos) << table;
    EXPECT_EQ(batch_run::readBytes(replayTable), table);
    EXPECT_EQ(batch_run::readBytes(replayChart3), chartCsvOf(pictures[3]));
    EXPECT_EQ(batch_run::readBytes(replayChart4), chartCsvOf(pictures[4]));
    EXPECT_EQ(o.err.find("Data Collector"), std::string::npos) << o.err;
    EXPECT_EQ(batch_run::namesIn(folder),
        (std::vector<std::string> {"here.txt", "here3.csv", "here4.csv", "replay.txt", "replay3.csv", "replay4.csv"}));
}

// Wrong input in the same work, headless: a user column naming a variable
// there is not keeps its cells empty and says so once per collection, the
// rest collected; a chart of a type there is not is refused in words, and
// the table goes on.
TEST(FiveImagesSessionErrors, UnknownVariablesAndChartTypesAreToldAndTheWorkGoesOn)
{
    const std::vector<Picture> pictures = oraclePictures();
    ASSERT_EQ(pictures.size(), 5u);
    const std::string select = " r = VtDcSelect(\"Count_Size\", \"BLBM_AREA\", 0)\r\n"
                               " r = VtDcSetVarName(\"Count_Size\", \"BLBM_AREA\", 0, \"Area\")\r\n";
    // Cells of column c in the last block, then its rows.
    const std::string cells
        = "Sub Cells(ByVal c As Long)\r\n"
          " Dim r As Long, n As Long, rows As Long, first As Long, v(0 To 99) As Single\r\n"
          " r = VtDcGet(102, 0, n): r = VtDcGet(100, n - 1, rows): r = VtDcGet(106, n - 1, first)\r\n"
          " r = VtDcSet(50, c): r = VtDcSet(51, first)\r\n"
          " Print \"cells \" & CStr(VtDcGet(107, rows, v(0))) & \" of \" & CStr(rows)\r\n"
          "End Sub\r\n";
    struct Case {
        const char* name;
        std::string lines;
        int status;
        std::string out;
        std::string err;  // a part of every line said, or ""
        size_t saidTimes; // how many lines say it
    };
    const Case cases[] = {
        {"UnknownVariable",
            select
                + " r = VtDcSelect(\"UserDefModuleID\", \"Ratio:Area / Box\", 0)\r\n"
                  " Picture 0: Show \"collect\", VtDcUpdate(DC_FETCH): Cells 0: Cells 1\r\n"
                  " Picture 1: Show \"collect\", VtDcUpdate(DC_FETCH): Cells 0: Cells 1\r\n",
            0, "collect 0\ncells 3 of 3\ncells 0 of 3\ncollect 0\ncells 2 of 2\ncells 0 of 2\n",
            "the user-defined column \"Ratio\" (Area / Box) has no values: Undefined variable: Box\n", 2},
        {"UnknownVariableOfAStatistic",
            select
                + " r = VtDcSelect(\"UserDefModuleID\", \"Cover:Area / S_Max(Box)\", 0)\r\n"
                  " Picture 0: Show \"collect\", VtDcUpdate(DC_FETCH): Cells 1\r\n"
                  " Picture 1: Show \"collect\", VtDcUpdate(DC_FETCH): Cells 1\r\n"
                  " Picture 2: Show \"collect\", VtDcUpdate(DC_FETCH): Cells 1\r\n",
            0, "collect 0\ncells 0 of 3\ncollect 0\ncells 0 of 2\ncollect 0\ncells 0 of 4\n",
            "\"Cover\" (Area / S_Max(Box)) has no values: Non valid variable name in RStats function: Box\n", 3},
        // The variable is there once its measurement is chosen and named.
        {"VariableAddedLater",
            select
                + " r = VtDcSelect(\"UserDefModuleID\", \"Cover:Area / S_Max(Box)\", 0)\r\n"
                  " Picture 0: Show \"collect\", VtDcUpdate(DC_FETCH): Cells 1\r\n"
                  " r = VtDcUpdate(DC_RESET)\r\n"
                  " r = VtDcSelect(\"Measurements\", \"MDATA_AREA\", 0)\r\n"
                  " r = VtDcSetVarName(\"Measurements\", \"MDATA_AREA\", 0, \"Box\")\r\n"
                  " Picture 1: Show \"collect\", VtDcUpdate(DC_FETCH): Cells 1\r\n",
            0, "collect 0\ncells 0 of 3\ncollect 0\ncells 2 of 2\n", "has no values", 1},
        {"ChartTypes",
            select
                + " Picture 0\r\n"
                  " Show \"three\", VtDcCreateChart(3): Show \"below\", VtDcCreateChart(-1)\r\n"
                  " Show \"collect\", VtDcUpdate(DC_FETCH): Cells 0\r\n",
            0, "three -7\nbelow -7\ncollect 0\ncells 3 of 3\n",
            "is none of CHRT_TYPE_GRAPH, CHRT_TYPE_HIST, CHRT_TYPE_SCAT (0-2)", 2},
        {"ChartTypeText", select + " Show \"text\", VtDcCreateChart(\"graph\")\r\n", 3, "", "Type mismatch", 1},
        {"ChartTypeBeyondItsSixteenBits", select + " Show \"big\", VtDcCreateChart(65536)\r\n", 3, "", "Overflow", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const batch_run::Outcome o = batch_run::runMacro(c.name,
            macroHelpers(pictures) + cells + "Sub " + c.name + "()\r\n Dim r As Long\r\n" + c.lines + "End Sub\r\n");
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_EQ(o.out, c.out) << o.err;
        EXPECT_EQ(batch_run::occurrences(o.err, c.err), c.saidTimes) << o.err;
    }
}

} // namespace
} // namespace collectortest
