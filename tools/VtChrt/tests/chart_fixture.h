// The chart library in the program's frame (in-process): its task made by
// InterfaceFunction code 1 as the program makes it, dropped at the end.
#pragma once

#include "tool_in_program.h"

#include "chart.h"
#include "vtutil/settings.h"

#include <gtest/gtest.h>

VT_EXPORT int WINAPI InterfaceFunction(
    HINSTANCE instance, HWND mainWindow, UINT menuCommand, LPARAM area, LPARAM reserved, int code, ProgressCallback);
VT_EXPORT int WINAPI ResourceFunction(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int code, LPARAM record);

namespace chrttest {

class ChartInProgram : public ToolInProgram {
protected:
    ChartInProgram()
        : ToolInProgram("VtChrt")
    {
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool(chrt::kSection));
        chrt::DropTask();
        forgetChartSettings();
        ASSERT_EQ(InterfaceFunction(nullptr, frame, 0, 0, 0, 1, nullptr), 0);
        task = chrt::Task(false);
        ASSERT_NE(task, nullptr);
    }
    void TearDown() override
    {
        chrt::DropTask();
        forgetChartSettings();
        closeTool();
    }
    // What the charts keep in the settings store (legend flags, the bin
    // count, placements, the toolbar's look): no test leaves them to the
    // next.
    void forgetChartSettings() const
    {
        HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS);
        RegDeleteTree(root, chrt::kSection);
        RegDeleteTree(root, chrt::kToolBarSection);
        CloseRootKey(root);
    }
    chrt::DChart2D* make2D(const char* title = "T", int type = chrt::CHRT_TYPE_GRAPH)
    {
        const int id = task->Create2D(title, type);
        return id > 0 ? task->Find2D(id) : nullptr;
    }
    chrt::ChartTask* task = nullptr;
};

} // namespace chrttest
