// The display range tool in the program (its main frame and image windows
// in-process): the library's entries and what its client procedure answers
// for the events of image windows.
#include "tool_in_program.h"

#include "model/toolevent.h"

#include "corimg.h"
#include "vtmcall32_commands.h"
#include "vtproto/toolproto.h"

#include <vtsys/harness.h>

namespace {

using ClientProc = int(WINAPI*)(HWND, int, int, UINT, WPARAM, LPARAM);

class RangeInProgram : public ToolInProgram {
protected:
    RangeInProgram()
        : ToolInProgram("VTRNGE32")
    {
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool("DisplayRange"));
        entry = tool<InterfaceFunctionProc>("InterfaceFunction");
        client = tool<ClientProc>("HistoClientProc");
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(client, nullptr);
        // Start-up only: the client procedure registered, nothing shown.
        EXPECT_EQ(entry(nullptr, frame, 0, 0, 0, -1, nullptr), -1);
    }
    // As the program's exit: the tool hears of it and lets its task go.
    void TearDown() override
    {
        BroadcastToolEvent(frame, 1, TE_APP_EXIT, 0, 0);
        closeTool();
    }

    static HWND openImage(int type, CORIMG* made = nullptr)
    {
        const CORIMG image = CorImgCreateEx(40, 30, 1, type, 0);
        EXPECT_GE(image, 0);
        if (made)
            *made = image;
        HWND view = OpenImageWindow(nullptr, image, nullptr, 0);
        EXPECT_NE(view, nullptr);
        vtsys::harness::pumpPending();
        return view;
    }

    InterfaceFunctionProc entry = nullptr;
    ClientProc client = nullptr;
};

// The help topic is 70 with or without an image window; a right click
// without Shift is not the tool's, with Shift it is.
TEST_F(RangeInProgram, clientProcedureAnswers)
{
    int topic = 0;
    EXPECT_EQ(client(nullptr, 0, 1, TE_HELP_CONTEXT, 0, reinterpret_cast<LPARAM>(&topic)), 0);
    EXPECT_EQ(topic, 70);
    HWND view = openImage(IMC_GRAY16);
    topic = 0;
    EXPECT_EQ(client(view, 0, 1, TE_HELP_CONTEXT, 0, reinterpret_cast<LPARAM>(&topic)), 0);
    EXPECT_EQ(topic, 70);
    const struct {
        const char* name;
        WPARAM keys;
        int answer;
    } clicks[] = {{"plain", 0, 0}, {"shift", MK_SHIFT, 1}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(client(view, 0, 1, WM_RBUTTONUP, c.keys, MAKELPARAM(5, 5)), c.answer);
    }
}

// The menu command without an image window shows nothing; with one it
// makes the image's state, and the image's range is what the command reads.
TEST_F(RangeInProgram, menuCommandOnTheActiveImage)
{
    EXPECT_EQ(entry(nullptr, frame, 0, 0, 0, 0, nullptr), -1);
    LONG range[2] = {-1, -1};
    EXPECT_EQ(VtDrGet(1, 0, range), -7);
    openImage(IMC_GRAY12);
    EXPECT_EQ(entry(nullptr, frame, 0, 0, 0, 0, nullptr), -1);
    EXPECT_EQ(VtDrGet(1, 0, range), 0);
    EXPECT_EQ(range[0], 0);
    EXPECT_EQ(range[1], 4095);
    const LONG set[2] = {0, 255};
    EXPECT_EQ(VtDrSet(1, 0, set), 0);
    // The image's data changed: the range stays as it was set.
    SendMessage(frame, MSG_APP_REQUEST, REQ_REDRAW_WINDOW, 0);
    vtsys::harness::pumpPending();
    EXPECT_EQ(VtDrGet(1, 0, range), 0);
    EXPECT_EQ(range[0], 0);
    EXPECT_EQ(range[1], 255);
}

// A range another tool gave the image since the state was made stays when
// the image's data changes: the state follows the image, not the reverse.
TEST_F(RangeInProgram, aRangeSetElsewhereStaysWhenTheDataChanges)
{
    CORIMG image = -1;
    openImage(IMC_GRAY16, &image);
    const LONG set[2] = {1000, 2000};
    ASSERT_EQ(VtDrSet(1, 0, set), 0);
    ASSERT_EQ(VtDrSet(4, 0, nullptr), 0);
    COR_DISPLAY_RANGE record {};
    ASSERT_EQ(CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &record), 0);
    record.low = 300;
    record.high = 40000;
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &record), 0);
    SendMessage(frame, MSG_APP_REQUEST, REQ_REDRAW_WINDOW, 0);
    vtsys::harness::pumpPending();
    LONG range[2] = {-1, -1};
    EXPECT_EQ(VtDrGet(1, 0, range), 0);
    EXPECT_EQ(range[0], 300);
    EXPECT_EQ(range[1], 40000);
}

} // namespace
