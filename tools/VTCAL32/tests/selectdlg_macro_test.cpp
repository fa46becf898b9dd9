// The select-calibration dialog from BASIC macros run headless: shown by
// VtSCalShow(2) and VtSCalShowEx(2, 7), minimised and closed by
// VtSCalShowEx(2, 4) and (2, 0), which answer -10 while it is not open.
#include "batch_run.h"

#include <gtest/gtest.h>

#include <string>

namespace caltest {
namespace {

TEST(SelectDialogMacro, ShowMinimiseAndCloseAnswerAsTheDialogIsOpenOrNot)
{
    struct Case {
        const char* name;
        const char* body;
        const char* out;
    };
    const Case cases[] = {
        {"close while not open", " Show \"close\", VtSCalShowEx(SCAL_DLG_SELECT, SCAL_HIDE)\r\n", "close -10\n"},
        {"minimise while not open", " Show \"min\", VtSCalShowEx(SCAL_DLG_SELECT, 4)\r\n", "min -10\n"},
        {"shown, then closed",
            " Show \"show\", VtSCalShow(SCAL_DLG_SELECT)\r\n"
            " Show \"close\", VtSCalShowEx(SCAL_DLG_SELECT, SCAL_HIDE)\r\n",
            "show 0\nclose 0\n"},
        {"shown, then minimised",
            " Show \"show\", VtSCalShowEx(SCAL_DLG_SELECT, 7)\r\n Show \"min\", VtSCalShowEx(SCAL_DLG_SELECT, 4)\r\n",
            "show 0\nmin 0\n"},
        // Shown twice: one dialog, closed once.
        {"shown twice",
            " Show \"a\", VtSCalShow(SCAL_DLG_SELECT)\r\n Show \"b\", VtSCalShow(SCAL_DLG_SELECT)\r\n"
            " Show \"close\", VtSCalShowEx(SCAL_DLG_SELECT, SCAL_HIDE)\r\n",
            "a 0\nb 0\nclose 0\n"},
        {"unknown mode", " Show \"r\", VtSCalShowEx(SCAL_DLG_SELECT, 3)\r\n", "r -7\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const batch_run::Outcome o = batch_run::runMacro("ChooseDialog",
            std::string("Sub ChooseDialog()\r\n Dim doc As Long\r\n doc = VtWsCreate(64, 64, 72, IMC_GRAY)\r\n")
                + c.body + "End Sub\r\n");
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, c.out) << o.err;
    }
}

} // namespace
} // namespace caltest
