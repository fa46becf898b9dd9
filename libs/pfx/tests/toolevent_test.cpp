// The events every tool answers alike: only the close request closes the
// tool's windows, only the help question gets the topic, and every answer
// is 0.
#include "kspfx/toolevent.h"

#include <vtsys/winuser.h>

#include <gtest/gtest.h>

namespace {

TEST(CommonToolEvent, ClosesOnlyOnTheCloseRequestAndAnswersOnlyTheHelpQuestion)
{
    const struct {
        const char* name;
        UINT event;
        int closes;
        int topic;
    } cases[] = {
        {"close request", TE_CLOSE_TOOLS, 1, -1},
        {"help question", TE_HELP_CONTEXT, 0, 42},
        {"program exit", TE_APP_EXIT, 0, -1},
        {"image closed", TE_IMAGE_CLOSED, 0, -1},
        {"ordinary message", WM_MOUSEMOVE, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int closes = 0;
        int topic = -1;
        EXPECT_EQ(pfx::AnswerCommonEvent(c.event, reinterpret_cast<LPARAM>(&topic), 42, [&] { ++closes; }), 0);
        EXPECT_EQ(closes, c.closes);
        EXPECT_EQ(topic, c.topic);
    }
}

TEST(CommonToolEvent, helpQuestionWithoutAnAnswerPlaceIsLeftAlone)
{
    int closes = 0;
    EXPECT_EQ(pfx::AnswerCommonEvent(TE_HELP_CONTEXT, 0, 42, [&] { ++closes; }), 0);
    EXPECT_EQ(closes, 0);
}

} // namespace
