// The wizard and the system reference calibration window from BASIC macros
// run headless: VtSCalShow(5) and (6) and VtSCalShowEx(5 or 6, 7) open
// them, VtSCalShowEx(…, 0) closes them and (…, 4) minimises the wizard;
// a window that is not open answers -10, the system window refuses to be
// minimised with -7.
#include "batch_run.h"

#include <gtest/gtest.h>

#include <string>

namespace caltest {
namespace {

TEST(WizardMacro, ShowMinimiseAndCloseAnswerAsTheWindowsAreOpenOrNot)
{
    struct Case {
        const char* name;
        const char* body;
        const char* out;
    };
    const Case cases[] = {
        {"wizard closed while not open", " Show \"close\", VtSCalShowEx(5, SCAL_HIDE)\r\n", "close -10\n"},
        {"wizard minimised while not open", " Show \"min\", VtSCalShowEx(5, 4)\r\n", "min -10\n"},
        {"wizard shown, then closed",
            " Show \"show\", VtSCalShow(5)\r\n Show \"close\", VtSCalShowEx(5, SCAL_HIDE)\r\n", "show 0\nclose 0\n"},
        {"wizard shown twice, minimised",
            " Show \"a\", VtSCalShowEx(5, 7)\r\n Show \"b\", VtSCalShow(5)\r\n Show \"min\", VtSCalShowEx(5, 4)\r\n",
            "a 0\nb 0\nmin 0\n"},
        {"system window closed while not open", " Show \"close\", VtSCalShowEx(6, SCAL_HIDE)\r\n", "close -10\n"},
        {"system window shown, not minimised, closed",
            " Show \"show\", VtSCalShow(6)\r\n Show \"min\", VtSCalShowEx(6, 4)\r\n"
            " Show \"close\", VtSCalShowEx(6, SCAL_HIDE)\r\n",
            "show 0\nmin -7\nclose 0\n"},
        {"system window shown by mode 7, all closed",
            " Show \"show\", VtSCalShowEx(6, 7)\r\n Show \"all\", VtSCalShowEx(6, 8)\r\n", "show 0\nall 0\n"},
        {"no such window", " Show \"r\", VtSCalShowEx(7, 7)\r\n", "r -10\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const batch_run::Outcome o = batch_run::runMacro("ShowWizard",
            std::string("Sub ShowWizard()\r\n Dim doc As Long\r\n doc = VtWsCreate(64, 64, 72, IMC_GRAY)\r\n") + c.body
                + "End Sub\r\n");
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, c.out) << o.err;
    }
}

// Without a screen VtSCalShow(3) shows no marker dialog for the macro to
// wait on (nobody could close it): it says so, the macro goes on, and the
// batch run ends (it never ended before, held by the dialog at exit).
TEST(WizardMacro, WithoutAScreenTheMarkerDialogIsNotShownAndTheRunEnds)
{
    const batch_run::Outcome o = batch_run::runMacro("Marker",
        "Sub Marker()\r\n Dim doc As Long\r\n doc = VtWsCreate(64, 64, 72, IMC_GRAY)\r\n"
        " Show \"marker\", VtSCalCreate() > 0\r\n Show \"show\", VtSCalShow(3)\r\n Show \"after\", 1\r\n"
        "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "marker -1\nshow 0\nafter 1\n") << o.err; // True is -1
    EXPECT_NE(o.err.find("VtSCalShow: without a screen the marker dialog is not shown"), std::string::npos) << o.err;
}

} // namespace
} // namespace caltest
