// The measurement tool in the program: its entry with the codes of the
// menu, the command numbers no stub sends, the data collector's handler
// before and after the tool was first used, and the client procedure's
// events.
#include "tool_in_program.h"

#include "corimg.h"
#include "vtproto/datacollector.h"

#include <gtest/gtest.h>

namespace {

using Handler = LONG(WINAPI*)(LONG, DataCollectorRequest*);
using ClientProc = int(WINAPI*)(HWND, int, int, UINT, WPARAM, LPARAM);

class MeasurementInProgram : public ToolInProgram {
protected:
    MeasurementInProgram()
        : ToolInProgram("Vtmsur32")
    {
    }
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openTool("Measurements")); }
    void TearDown() override
    {
        for (CORIMG image : images)
            CorImgControl(image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
        closeTool();
    }

    HWND openImage()
    {
        const CORIMG image = CorImgCreateEx(64, 48, 1, IMC_GRAY, 0);
        EXPECT_GE(image, 0);
        images.push_back(image);
        return OpenImageWindow(nullptr, image, nullptr, 0);
    }

    int menu(int code) const
    {
        const auto entry = tool<InterfaceFunctionProc>("InterfaceFunction");
        return entry ? entry(nullptr, frame, 0, 0, 0, code, nullptr) : -100;
    }

    // The handler's answer to a request of `type` for descriptor `code`;
    // `r` keeps what the handler wrote.
    LONG ask(LONG type, int32_t code, DataCollectorRequest& r, void* data = nullptr, int16_t* status = nullptr) const
    {
        const auto handler = tool<Handler>("DataCollectorHandler");
        if (!handler)
            return -100;
        r = DataCollectorRequest {};
        r.code = code;
        r.valueType = DataCollectorSingle;
        r.rows = 8;
        r.data = data;
        r.status = status;
        r.image = -1;
        r.textSize = DATA_COLLECTOR_TEXT_SLOT;
        return handler(type, &r);
    }

    std::vector<CORIMG> images;
};

TEST_F(MeasurementInProgram, TheEntryStartsOnlyTheMeasurementTool)
{
    // -1 and 1001 start nothing; 2 starts the distance tool, and only it.
    for (int code : {-1, 1001, 0})
        EXPECT_EQ(menu(code), -1) << code;
    EXPECT_EQ(menu(2), 0);
    DataCollectorRequest r {};
    EXPECT_EQ(ask(DataCollectorSizes, 0, r), 0) << "no tool state after the refused codes and the distance tool";
    EXPECT_EQ(menu(1), 0);
    EXPECT_EQ(ask(DataCollectorSizes, 0, r), 1);
    EXPECT_EQ(r.rows, 1);
}

TEST_F(MeasurementInProgram, CommandNumbersWithoutACommand)
{
    // Without an image window every number answers -6, known or not.
    EXPECT_EQ(stubCommand(14090, {}), -6);
    EXPECT_EQ(stubCommand(14225, {}), -6);
    openImage();
    for (UINT number : {14090u, 14225u, 14001u, 13990u})
        EXPECT_EQ(stubCommand(number, {}), -5) << number;
}

TEST_F(MeasurementInProgram, TheDataCollectorIsAnsweredOnlyOnceTheToolWasUsed)
{
    DataCollectorRequest r {};
    float values[8] = {};
    int16_t status[8] = {};
    // Before the tool was ever used: 0 for every type.
    for (LONG type = 0; type <= 4; ++type)
        EXPECT_EQ(ask(type, 0, r, values, status), 0) << type;

    // A first command makes the tool's (hidden) state; the image has no
    // features yet.
    openImage();
    EXPECT_EQ(stubCommand(14060, {}), 0);
    EXPECT_EQ(ask(DataCollectorSelected, 1, r), 1);
    EXPECT_EQ(ask(DataCollectorLabels, 1, r), 0);
    EXPECT_EQ(ask(DataCollectorSelectObjects, 1, r), 0);
    EXPECT_EQ(ask(DataCollectorSizes, 3, r), 1);
    EXPECT_EQ(r.rows, 0) << "no measurement frame without features";
    EXPECT_EQ(ask(DataCollectorValues, 0, r, values, status), 0) << "no values without features";
    EXPECT_EQ(ask(DataCollectorSizes, 99, r), 0) << "a code the tool does not know";

    // Two lines: sizes and values.
    int32_t line[4] = {0, 0, 30, 40};
    MacroRequest add {};
    add.size = MACRO_REQUEST_SIZE;
    add.command = 14190;
    add.argCount = 3;
    add.values[0] = 4;
    add.values[1] = 2;
    add.values[2] = reinterpret_cast<LONG_PTR>(line);
    add.flags[2] = MACRO_ARG_IN;
    add.sizes[2] = sizeof line;
    const auto exec = tool<MacroExecFunctionProc>("MacroExecFunction");
    ASSERT_NE(exec, nullptr);
    ProgressCallback progress = nullptr;
    EXPECT_EQ(exec(frame, 14190, &add, &progress), 0);
    line[2] = 5, line[3] = 12;
    EXPECT_EQ(exec(frame, 14190, &add, &progress), 1);

    EXPECT_EQ(ask(DataCollectorSizes, 1, r), 1);
    EXPECT_EQ(r.rows, 2);
    EXPECT_EQ(r.valueType, DataCollectorSingle);
    ASSERT_EQ(ask(DataCollectorValues, 1, r, values, status), 1);
    r.param = 3; // MDATA_LEN
    const auto handler = tool<Handler>("DataCollectorHandler");
    r.rows = 2;
    ASSERT_EQ(handler(DataCollectorValues, &r), 1);
    EXPECT_FLOAT_EQ(values[0], 50);
    EXPECT_FLOAT_EQ(values[1], 13);
    EXPECT_EQ(status[0], ValueValid);
    // Sub-index 7 of the length: the number of features it was counted for.
    r.subIndex = 7;
    ASSERT_EQ(handler(DataCollectorValues, &r), 1);
    EXPECT_FLOAT_EQ(values[0], 2);
    // The area does not apply to a line: status missing.
    r.subIndex = 0;
    r.param = 2;
    ASSERT_EQ(handler(DataCollectorValues, &r), 1);
    EXPECT_EQ(status[0], ValueMissing);

    // The outline of a line: its two ends.
    int32_t points[16] = {};
    DataCollectorRequest o {};
    ASSERT_EQ(ask(DataCollectorValues, static_cast<int32_t>(0xEE645F74u), o, points), 1);
    EXPECT_EQ(o.columns, 2);
    EXPECT_EQ(o.rows, 2);
    EXPECT_EQ(points[2], 30);
    EXPECT_EQ(points[3], 40);
}

TEST_F(MeasurementInProgram, ClientEvents)
{
    const HWND window = openImage();
    EXPECT_EQ(stubCommand(14060, {}), 0);
    const auto proc = tool<ClientProc>("MeasurementClientProc");
    ASSERT_NE(proc, nullptr);
    int topic = 0;
    proc(nullptr, 0, 0, TE_HELP_CONTEXT, 0, reinterpret_cast<LPARAM>(&topic));
    EXPECT_EQ(topic, 160);

    // A point on the image; its window's close takes the image's features.
    int32_t point[2] = {5, 6};
    MacroRequest add {};
    add.size = MACRO_REQUEST_SIZE;
    add.argCount = 3;
    add.values[0] = 20;
    add.values[1] = 1;
    add.values[2] = reinterpret_cast<LONG_PTR>(point);
    add.flags[2] = MACRO_ARG_IN;
    add.sizes[2] = sizeof point;
    const auto exec = tool<MacroExecFunctionProc>("MacroExecFunction");
    ProgressCallback progress = nullptr;
    ASSERT_EQ(exec(frame, 14190, &add, &progress), 0);
    int16_t count = -1;
    EXPECT_EQ(stubCommand(14140, {1, 0}, nullptr, &count, sizeof count), 0);
    EXPECT_EQ(count, 1);
    proc(window, 0, 0, TE_IMAGE_CLOSED, 0, 0);
    EXPECT_EQ(stubCommand(14140, {1, 0}, nullptr, &count, sizeof count), -6);
}

} // namespace
