// The 2D chart window's drop-down menus: the toolbar's arrows show the
// export and chart-type menus as owner-drawn icon menus, and the item
// chosen comes back to the window as a command.
#include "chart.h"
#include "iconmenu.h"
#include "tool_in_program.h"

#include <vtsys/harness.h>
#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

VT_EXPORT int WINAPI MacroExecFunction1(HWND mainWindow, int command, void* request, ProgressCallback* progress);

namespace {

class ChartDropDown : public ToolInProgram {
protected:
    ChartDropDown()
        : ToolInProgram("VtChrt")
    {
    }
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openTool(chrt::kSection)); }
    void TearDown() override
    {
        vtsys::harness::setPopupMenuResponder(nullptr);
        if (chrt::ChartTask* t = chrt::Task(false))
            t->PurgeCharts(true);
        closeTool();
    }
};

TEST_F(ChartDropDown, ArrowsShowTheExportAndChartTypeMenusWithIcons)
{
    // VtChrt2DCreate("Chart", type) as the program serves it.
    MacroRequest r {};
    r.size = MACRO_REQUEST_SIZE;
    r.command = 10040;
    r.values[0] = reinterpret_cast<LONG_PTR>("Chart");
    r.flags[0] = MACRO_ARG_IN_TEXT;
    r.sizes[0] = 6;
    r.values[1] = chrt::CHRT_TYPE_GRAPH;
    r.argCount = 2;
    ProgressCallback progress = nullptr;
    const int id = MacroExecFunction1(frame, 10040, &r, &progress);
    chrt::ChartTask* task = chrt::Task(false);
    ASSERT_NE(task, nullptr);
    chrt::DChart2D* chart = task->Find2D(id);
    ASSERT_NE(chart, nullptr);
    struct Seen {
        std::vector<UINT> commands;
        bool ownerDrawn = true, iconsShared = true;
    };
    std::vector<Seen> seen;
    vtsys::harness::setPopupMenuResponder([&](HMENU menu) -> UINT {
        Seen s;
        chrt::CIconMenu* icons = chrt::CIconMenu::FromHandlePermanent(menu);
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            s.commands.push_back(GetMenuItemID(menu, i));
            s.ownerDrawn = s.ownerDrawn && (GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_OWNERDRAW);
            s.iconsShared = s.iconsShared && icons && icons->Items()[size_t(i)]->sharedImageIndex >= 0;
        }
        seen.push_back(s);
        return s.commands.empty() ? 0 : s.commands.back();
    });
    const LPARAM at = MAKELPARAM(100, 120);
    SendMessage(chart->hwnd(), chrt::kDropDownMessage, chrt::DChartBase::kCmdExportData, at);
    SendMessage(chart->hwnd(), chrt::kDropDownMessage, chrt::DChartBase::kCmdOptions, at);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].commands, (std::vector<UINT> {40004}));
    EXPECT_EQ(seen[1].commands, (std::vector<UINT> {40016, 40015, 40014, 40013, 40011, 40012}));
    for (const Seen& s : seen) {
        EXPECT_TRUE(s.ownerDrawn);
        EXPECT_TRUE(s.iconsShared);
    }
    // The menus are gone once they close.
    EXPECT_EQ(chrt::CIconMenu::RegisteredSubMenuCount(), 0u);
}

TEST_F(ChartDropDown, AChartTypeChosenInTheMenuIsAppliedAndRecorded)
{
    MacroRequest r {};
    r.size = MACRO_REQUEST_SIZE;
    r.command = 10040;
    r.values[0] = reinterpret_cast<LONG_PTR>("Chart");
    r.flags[0] = MACRO_ARG_IN_TEXT;
    r.sizes[0] = 6;
    r.values[1] = chrt::CHRT_TYPE_GRAPH;
    r.argCount = 2;
    ProgressCallback progress = nullptr;
    const int id = MacroExecFunction1(frame, 10040, &r, &progress);
    chrt::DChart2D* chart = chrt::Task(false) ? chrt::Task(false)->Find2D(id) : nullptr;
    ASSERT_NE(chart, nullptr);
    // Each item of the chart-type menu, the plot type the chart takes (1
    // plot, 5 area, 2 bar) and the statement the choice records.
    struct Case {
        UINT command;
        int plotType;
        const char* constant;
    };
    const Case cases[] = {{40014, 2, "CHARTTYPE_BAR2D"}, {40015, 5, "CHARTTYPE_AREA2D"}, {40013, 1, "CHARTTYPE_PLOT3D"},
        {40012, 2, "CHARTTYPE_BAR3D"}, {40011, 5, "CHARTTYPE_AREA3D"}, {40016, 1, "CHARTTYPE_PLOT2D"}};
    for (const Case& c : cases) {
        ResetStatementBuffer();
        vtsys::harness::setPopupMenuResponder([&](HMENU) -> UINT { return c.command; });
        SendMessage(chart->hwnd(), chrt::kDropDownMessage, chrt::DChartBase::kCmdOptions, MAKELPARAM(100, 120));
        // The choice comes back as a posted command.
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&m);
        EXPECT_EQ(chart->control().plotType, c.plotType) << c.constant;
        EXPECT_NE(RecordedText().find("VtChrt2DSet(" + std::to_string(id) + ",CHRT_PREDEF_TYPE,0," + c.constant + ")"),
            std::string::npos)
            << RecordedText();
    }
    // The 3D types turn the view to 45 and 30 degrees; the 2D ones give it
    // no depth.
    EXPECT_EQ(chart->control().view3d[0], 0);
}

// A chart type set by a macro is the one the chart-type menu checks, as
// one chosen in the menu is.
TEST_F(ChartDropDown, TheChartTypeMenuChecksTheTypeAMacroSet)
{
    MacroRequest r {};
    r.size = MACRO_REQUEST_SIZE;
    r.command = 10040;
    r.values[0] = reinterpret_cast<LONG_PTR>("Chart");
    r.flags[0] = MACRO_ARG_IN_TEXT;
    r.sizes[0] = 6;
    r.values[1] = chrt::CHRT_TYPE_GRAPH;
    r.argCount = 2;
    ProgressCallback progress = nullptr;
    const int id = MacroExecFunction1(frame, 10040, &r, &progress);
    chrt::DChart2D* chart = chrt::Task(false) ? chrt::Task(false)->Find2D(id) : nullptr;
    ASSERT_NE(chart, nullptr);
    // CHARTTYPE_AREA3D (4) is the menu's item 40011, CHARTTYPE_BAR2D (2)
    // its item 40014.
    for (const auto& [type, item] : {std::pair {4, 40011u}, std::pair {2, 40014u}}) {
        double value = type;
        MacroRequest set {};
        set.size = MACRO_REQUEST_SIZE;
        set.command = 10020; // VtChrt2DSet(id, CHRT_PREDEF_TYPE, 0, type)
        set.values[0] = id;
        set.values[1] = 31;
        set.values[2] = 0;
        set.values[3] = reinterpret_cast<LONG_PTR>(&value);
        set.flags[3] = MACRO_ARG_IN;
        set.sizes[3] = sizeof value;
        set.argCount = 4;
        ASSERT_EQ(MacroExecFunction1(frame, 10020, &set, &progress), 0) << type;
        std::vector<UINT> checked;
        vtsys::harness::setPopupMenuResponder([&](HMENU menu) -> UINT {
            for (int i = 0; i < GetMenuItemCount(menu); ++i)
                if (GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_CHECKED)
                    checked.push_back(GetMenuItemID(menu, i));
            return 0;
        });
        SendMessage(chart->hwnd(), chrt::kDropDownMessage, chrt::DChartBase::kCmdOptions, MAKELPARAM(100, 120));
        EXPECT_EQ(checked, std::vector<UINT> {item}) << type;
    }
}

} // namespace
