// The collector's window in the program on the offscreen platform: closing
// it with automatic collection on (the question answered, and while a
// macro runs), the check box after DC_AUTO, the page it opens on, the
// report objects' answers, and the tools a measurement list starts.
#include "collector_fixture.h"
#include "statements.h"
#include "kspfx/kspfx.h"
#include "model/macroflags.h"
#include "model/record.h"
#include "report_client.h"
#include "ui/output.h"
#include "vtrpt32.h"

#include <vtsys/harness.h>
#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace collectortest {
namespace {

constexpr int kClose = 1, kAutoCollect = 1022, kTabs = 0x3020;
constexpr UINT kAppExit = 2004;
constexpr const char* kKeepCollecting = "自動収集がオンです。ダイアログを閉じても継続してデータを収集しますか?";

using Statements = std::vector<std::string>;

class CollectorWindowTest : public CollectorInProgram {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CollectorInProgram::SetUp());
        start = tool<InterfaceFunctionProc>("InterfaceFunction");
        ASSERT_NE(start, nullptr);
    }
    void TearDown() override
    {
        SetMacroRunningFlag(0);
        VtDcSet(10, 0);
        CollectorInProgram::TearDown();
    }
    // The window made hidden (InterfaceFunction -1), or shown (1).
    HWND open(int code)
    {
        EXPECT_EQ(start(nullptr, frame, 0, 0, 0, code, nullptr), 0);
        return FindWindow(nullptr, "Data Collector");
    }
    static bool boxChecked(HWND window) { return IsDlgButtonChecked(window, kAutoCollect) == BST_CHECKED; }
    static void click(HWND window, int id) { SendMessage(GetDlgItem(window, id), BM_CLICK, 0, 0); }
    static int tab(HWND window) { return static_cast<int>(SendDlgItemMessage(window, kTabs, TCM_GETCURSEL, 0, 0)); }

    InterfaceFunctionProc start = nullptr;
};

TEST_F(CollectorWindowTest, ClosingWithAutomaticCollectionAsksAndNoSwitchesItOffTheTableKept)
{
    const HWND window = open(1);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    const LONG id = VtDcAddCol("c");
    const float values[3] = {1, 2, 3};
    ASSERT_EQ(VtDcAddSng(id, 1, 3, values), 0);
    ASSERT_EQ(VtDcSet(10, 1), 0);
    EXPECT_TRUE(boxChecked(window));
    takeStatements();
    std::vector<vtsys::harness::ShownMessageBox> asked;
    vtsys::harness::setMessageBoxResponder([&](const vtsys::harness::ShownMessageBox& box) {
        asked.push_back(box);
        return IDNO;
    });
    click(window, kClose);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, kKeepCollecting);
    EXPECT_EQ(asked[0].caption, "警告");
    EXPECT_EQ(asked[0].type & 0xF, static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(asked[0].type & 0xF0, static_cast<UINT>(MB_ICONQUESTION));
    EXPECT_EQ(takeStatements(), (Statements {"VtDcSet(DC_AUTO, 0)", "VtDcShow(0)"}));
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_FALSE(boxChecked(window));
    EXPECT_EQ(get(100, -1), 3) << "closing keeps the rows";

    // Closed with the question answered Yes: collection goes on.
    open(1);
    VtDcSet(10, 2);
    takeStatements();
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDYES; });
    click(window, kClose);
    EXPECT_EQ(takeStatements(), (Statements {"VtDcShow(0)"}));
    EXPECT_TRUE(boxChecked(window));
}

TEST_F(CollectorWindowTest, ClosingWhileAMacroRunsAsksNothingAndKeepsCollecting)
{
    const HWND window = open(1);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(VtDcSet(10, 1), 0);
    takeStatements();
    int asked = 0;
    vtsys::harness::setMessageBoxResponder([&](const vtsys::harness::ShownMessageBox&) {
        ++asked;
        return IDNO;
    });
    SetMacroRunningFlag(1);
    click(window, kClose);
    SetMacroRunningFlag(0);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(takeStatements(), (Statements {"VtDcShow(0)"}));
    EXPECT_TRUE(boxChecked(window));
    EXPECT_FALSE(IsWindowVisible(window));
}

TEST_F(CollectorWindowTest, TheCheckBoxShowsDcAutoAndRecordsTheStateItMakes)
{
    const HWND window = open(-1);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(boxChecked(window)) << "a new window starts with automatic collection off";
    // Each step: a DC_AUTO value set by a macro command (or -1: the user's
    // click on the box), the box afterwards and what the step recorded.
    struct Step {
        int dcAuto;
        bool checked;
        Statements recorded;
    };
    const Step steps[] = {
        {2, true, {}},
        {-1, false, {"VtDcSet(DC_AUTO, 0)"}},
        {-1, true, {"VtDcSet(DC_AUTO, 2)"}}, // the collect mode of DC_AUTO 2 stays
        {1, true, {}},
        {-1, false, {"VtDcSet(DC_AUTO, 0)"}},
        {-1, true, {"VtDcSet(DC_AUTO, 1)"}},
        {7, false, {}},
        {0, false, {}},
    };
    takeStatements();
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        if (s.dcAuto >= 0)
            EXPECT_EQ(VtDcSet(10, s.dcAuto), 0);
        else
            click(window, kAutoCollect);
        EXPECT_EQ(boxChecked(window), s.checked);
        EXPECT_EQ(takeStatements(), s.recorded);
    }
}

// The three chart buttons open a chart of the table each, bound to the
// collector and recorded as the command that makes it.
TEST_F(CollectorWindowTest, TheChartButtonsOpenChartsOfTheTableAndRecordThem)
{
    const HWND window = open(-1);
    ASSERT_NE(window, nullptr);
    takeStatements();
    const std::pair<int, const char*> buttons[] = {{1048, "VtDcCreateChart(CHRT_TYPE_GRAPH)"},
        {1049, "VtDcCreateChart(CHRT_TYPE_HIST)"}, {1050, "VtDcCreateChart(CHRT_TYPE_SCAT)"}};
    for (const auto& [id, statement] : buttons) {
        SCOPED_TRACE(id);
        click(window, id);
        EXPECT_EQ(takeStatements(), Statements {statement});
    }
    // Each is a chart of its own: the chart library knows ids 1 to 3.
    double series = -1;
    for (LONG id = 1; id <= 3; ++id) {
        EXPECT_EQ(VtChrt2DGet(id, 0, 0, &series), 0) << id;
    }
}

TEST_F(CollectorWindowTest, ShowingRecordsThePageAndANewWindowOpensOnTheSelectionPage)
{
    HWND window = open(1);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(tab(window), 2);
    EXPECT_EQ(takeStatements(), (Statements {"VtDcShow(3)"})) << "shown from the menu";
    // VtDcShow: a page chosen, a number beyond the pages, and hiding; a
    // macro command records nothing of its own doing.
    struct Case {
        int page;
        bool visible;
        int tab;
    };
    for (const Case& c :
        {Case {5, true, 4}, Case {9, true, 4}, Case {1, true, 0}, Case {0, false, 0}, Case {2, true, 1}}) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(VtDcShow(c.page), 0);
        EXPECT_EQ(IsWindowVisible(window) != 0, c.visible);
        EXPECT_EQ(tab(window), c.tab);
        EXPECT_TRUE(takeStatements().empty());
    }
    // The user's click on a tab records the page shown.
    SendDlgItemMessage(window, kTabs, TCM_SETCURSEL, 3, 0);
    NMHDR told {GetDlgItem(window, kTabs), static_cast<UINT_PTR>(kTabs), TCN_SELCHANGE};
    SendMessage(window, WM_NOTIFY, kTabs, reinterpret_cast<LPARAM>(&told));
    EXPECT_EQ(takeStatements(), (Statements {"VtDcShow(4)"}));

    // The program ends: the window goes, leaving its page in the settings.
    const auto clientProc = tool<ToolClientProc>("Task1ClientProc");
    ASSERT_NE(clientProc, nullptr);
    clientProc(frame, 0, 0, kAppExit, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(CkSetting(frame, "Data Collector").GetInt("ActivePage", -1), 3);
    // Whatever page was left, the new window opens on the selection page.
    window = open(1);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(tab(window), 2);
}

// A request of the report generator to the collector's handler.
HGLOBAL ask(HGLOBAL(WINAPI* handler)(const RptObjRequest*, HWND), LONG kind, DWORD format, const char* name)
{
    const RptObjRequest r {kind, format, name, name};
    return handler(&r, nullptr);
}

TEST_F(CollectorWindowTest, TheReportObjectsAnswerTheirNamesAsTextAndNoPictureWithoutGrids)
{
    const auto handler = tool<HGLOBAL(WINAPI*)(const RptObjRequest*, HWND)>("ReportGeneratorHandler");
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(ask(handler, RPTREQ_PICTURE, CF_TEXT, "KsDataCollectorData"), nullptr) << "no window, no answer";
    ASSERT_NE(open(-1), nullptr);
    for (const char* name : {"KsDataCollectorData", "KsDataCollectorStats"}) {
        SCOPED_TRACE(name);
        HGLOBAL text = ask(handler, RPTREQ_PICTURE, CF_TEXT, name);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(GlobalSize(text), std::strlen(name) + 2);
        const char* p = static_cast<const char*>(GlobalLock(text));
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p, name);
        EXPECT_EQ(p[std::strlen(name) + 1], '\0');
        GlobalUnlock(text);
        GlobalFree(text);
        // The pages have no grids yet: nothing to show, no picture.
        EXPECT_EQ(ask(handler, RPTREQ_AVAILABLE, RPT_FORMAT_AVAILABILITY, name), nullptr);
        EXPECT_EQ(ask(handler, RPTREQ_PICTURE, CF_METAFILEPICT, name), nullptr);
    }
    // Names are compared exactly.
    EXPECT_EQ(ask(handler, RPTREQ_AVAILABLE, RPT_FORMAT_AVAILABILITY, "ksdatacollectordata"), nullptr);
}

TEST_F(CollectorWindowTest, TheWindowServesTheTwoItemsToTheReportGenerator)
{
    ASSERT_NE(open(-1), nullptr);
    open(-1); // a second look at the window registers nothing more
    vtsys::harness::pumpPending();
    rpttest::ReportClient generator;
    EXPECT_EQ(generator.listed("データコレクタ"), 1u) << generator.services();
    HCONV conv = generator.object("データコレクタ");
    if (!conv)
        GTEST_SKIP() << "the object was registered under an earlier frame, whose servers are shut down";
    EXPECT_EQ(generator.text(conv, "Data Objects"),
        "KsDataCollectorData,データコレクタ.データコレクタ表,データコレクタ表,1;"
        "KsDataCollectorStats,データコレクタ.データコレクタ統計,データコレクタ統計,1;");
    EXPECT_EQ(generator.text(conv, "KsDataCollectorData", RPT_FORMAT_AVAILABILITY), "False");
    DdeDisconnect(conv);
}

class ListStartsSources : public CollectorWindowTest {
protected:
    void TearDown() override
    {
        vtsysSetModuleFolder(bin[0] ? bin : nullptr);
        if (HMODULE source = GetModuleHandle("VtCoLoc32"))
            if (auto withdraw = reinterpret_cast<void (*)()>(GetProcAddress(source, "TestSourceWithdraw")))
                withdraw();
        if (!list.empty())
            std::remove(list.c_str());
        CollectorWindowTest::TearDown();
    }
    // A list naming `columns` (data set, name) saved while none of them is
    // registered, and the column list emptied.
    void saveList(const std::vector<std::pair<const char*, const char*>>& columns)
    {
        for (const auto& [dataSet, name] : columns)
            ASSERT_EQ(VtDcSelect(dataSet, name, 0), 0);
        list = "/tmp/vtdata-sources-" + std::to_string(getpid()) + ".dcl";
        ASSERT_EQ(VtDcMeasList(1, list.c_str()), 0);
        ASSERT_EQ(VtDcUnSelect("<all>", "", 0), 0);
    }
    // The stand-in tool's calls so far, 0 while it is not loaded.
    static int sourceCalls(HINSTANCE* instance = nullptr, HWND* main = nullptr, UINT* command = nullptr,
        int* code = nullptr, int* progress = nullptr)
    {
        HMODULE source = GetModuleHandle("VtCoLoc32");
        auto calls = source
            ? reinterpret_cast<int (*)(HINSTANCE*, HWND*, UINT*, int*, int*)>(GetProcAddress(source, "TestSourceCalls"))
            : nullptr;
        HINSTANCE i {};
        HWND m {};
        UINT c {};
        int k = 0, p = 0;
        const int n = calls ? calls(&i, &m, &c, &k, &p) : 0;
        if (instance)
            *instance = i, *main = m, *command = c, *code = k, *progress = p;
        return n;
    }
    // The headers of the table's columns after one collection, joined by
    // "|" (a placeholder makes no column).
    std::string headers()
    {
        VtDcUpdate(0);
        std::string all;
        for (int c = 0; c < get(101); ++c)
            all += (c ? "|" : "") + header(c);
        VtDcUpdate(1);
        return all;
    }

    char bin[4096] = {};
    std::string list;
};

TEST_F(ListStartsSources, AKnownDataSetStartsItsToolAnUnknownOneNothing)
{
    ASSERT_GT(vtsysGetModuleFolder(bin, int(sizeof bin)), 0);
    const int before = sourceCalls();
    saveList({{"Nowhere", "Thing"}, {"Colocalization", "Overlap"}});
    vtsysSetModuleFolder(VTDATA32_TEST_SOURCE_DIR);
    ASSERT_EQ(VtDcMeasList(0, list.c_str()), 0);
    // The stand-in tool was started once, as the program starts a tool:
    // with the collector's module, the main window and its code (1) as the
    // menu command too, and no progress display.
    HINSTANCE instance {};
    HWND main {};
    UINT command = 0;
    int code = -1, progress = -1;
    ASSERT_EQ(sourceCalls(&instance, &main, &command, &code, &progress), before + 1);
    EXPECT_EQ(reinterpret_cast<void*>(instance), reinterpret_cast<void*>(module));
    EXPECT_EQ(main, frame);
    EXPECT_EQ(command, 1u);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(progress, 0);
    // Its measurement is a column now; the unknown one stays a placeholder,
    // which makes no column.
    const std::string columns = headers();
    EXPECT_NE(columns.find("Overlap"), std::string::npos) << columns;
    EXPECT_EQ(columns.find('|'), std::string::npos) << columns;
}

TEST_F(ListStartsSources, AToolThatIsNotThereIsNamedAndItsColumnsStayPlaceholders)
{
    ASSERT_GT(vtsysGetModuleFolder(bin, int(sizeof bin)), 0);
    saveList({{"Tracking_Measurements", "Speed"}});
    vtsysSetModuleFolder(VTDATA32_TEST_SOURCE_DIR);
    ClearOutput();
    testing::internal::CaptureStderr();
    ASSERT_EQ(VtDcMeasList(0, list.c_str()), 0);
    const std::string said = testing::internal::GetCapturedStderr() + OutputText();
    EXPECT_NE(said.find("VtTrack32"), std::string::npos) << said;
    EXPECT_NE(said.find("Tracking_Measurements"), std::string::npos) << said;
    EXPECT_EQ(headers(), "");
}

} // namespace
} // namespace collectortest
