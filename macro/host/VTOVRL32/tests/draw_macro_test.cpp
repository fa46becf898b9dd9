// The drawing commands from a BASIC macro run headless by the program
// (VTWIN32 --headless -S file -M name) over an image it loads: good,
// too-small and wrong arguments, each answer printed by the macro.
#include "batch_run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CommandCase {
    const char* call;
    int result;
};

std::string imageFile()
{
    return std::string(VTOVRL32_IMAGE_DATA) + "/pil_grey8_lzw.tif";
}

TEST(DrawMacro, CommandsWithGoodTooSmallAndWrongArguments)
{
    const CommandCase cases[] = {
        {"VtDraw(pts(0), 2, &H0C00)", 0},
        {"VtDraw(pts(0), -3, 1)", 1},
        {"VtDraw(pts(0), -10, 2)", 2},
        {"VtDrawText(\"Cell\", pts(0), 3)", 3},
        {"VtDrawGet(100, 0, n)", 0},
        {"n", 2},
        {"VtDrawGet(102, 2, back(0))", 0},
        {"back(2)", 60},
        {"back(3)", 40},
        {"VtDrawGet(107, 0, n)", 0},
        {"n", 0},
        {"VtDrawGet(100, 9, n)", -1}, // no drawing 9: the macro learns it
        {"VtDrawGet(5, 0, n)", -7},   // not an attribute of drawings
        // Buffers too small for what the command reads or writes.
        {"VtDrawGet(102, 0, n)", -7},
        {"VtDrawGet(2, 0, n)", -7},
        {"VtDraw(small(0), 2, 0)", -7},
        {"VtDraw(small(0), -10, 0)", -7},
        {"VtDraw(small(0), -1, 0)", 4}, // one point: 8 bytes are enough
        {"VtDrawSet(1, 0, big(0))", 0},
        {"VtDrawSet(1, 9, big(0))", 0},
        {"VtDrawClear(77)", 0},
        {"VtDrawClear(1)", 0},
        {"VtDrawGet(100, 1, n)", -1},
        {"VtDrawClear(-2)", 0},
        {"VtDrawGet(100, 0, n)", -1},
        {"VtDraw(pts(0), 2, 0)", 0}, // the list was empty: ids start again
        {"VtDrawClear(-1)", 0},
        {"VtGetLine(\"\", back(0), n, 0, 0)", -2}, // a maximum below 1
        // A batch run has nobody to click: the click wait fails and the
        // pick is aborted with no point.
        {"VtGetLine(\"Click a point\", back(0), n, 3, 0)", -6},
        {"n", 0},
        {"VtGetLine(\"\", small(0), n, 3, 0)", -7}, // room for one point of three
        {"VtDrawClearDoc(-3)", 0},
    };
    std::string body = "Sub DrawMain()\r\n"
                       " Dim pts(9) As Long, back(9) As Long, big(1) As Long, small(1) As Long, n As Integer\r\n"
                       " VtWsLoad \""
        + imageFile()
        + "\", \"\"\r\n"
          " pts(0) = 10: pts(1) = 10: pts(2) = 60: pts(3) = 40\r\n";
    std::string expected;
    int i = 0;
    for (const CommandCase& c : cases) {
        const std::string label = "c" + std::to_string(i++);
        body += " Show \"" + label + "\", " + c.call + "\r\n";
        expected += label + " " + std::to_string(c.result) + "\n";
    }
    body += "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("DrawMain", body);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, expected) << o.err;
}

// Calls the language refuses before anything is sent (the macro stops
// with status 3 and the error), and calls without an image window.
constexpr const char* kNegativeRefused = "Vistrel Prime: VtDraw: the number of points is negative but neither a "
                                         "marker shape (-1 to -5) nor -10 (two corners) (-7)\n";

TEST(DrawMacro, MissingAndMistypedArgumentsAndNoImage)
{
    struct Case {
        const char* name;
        const char* call;
        int status;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {"DrawNone", "VtDraw()", 3, "", "Argument not optional"},
        {"DrawTwo", "VtDraw(pts(0), 2)", 3, "", "Argument not optional"},
        {"TextOne", "VtDrawText(\"t\")", 3, "", "Argument not optional"},
        {"ClearWord", "VtDrawClear(\"all\")", 3, "", "Type mismatch"},
        {"ClearDocNone", "VtDrawClearDoc()", 3, "", "Argument not optional"},
        {"GetTwo", "VtDrawGet(100, 0)", 3, "", "Argument not optional"},
        {"SetWord", "VtDrawSet(1, \"a\", pts(0))", 3, "", "Type mismatch"},
        {"LineTwo", "VtGetLine(\"p\", pts(0))", 3, "", "Argument not optional"},
        // No image is open: nothing to draw on.
        {"DrawNoImage", "VtDraw(pts(0), 2, 0)", 0, "v -2\n", ""},
        {"TextNoImage", "VtDrawText(\"t\", pts(0), 0)", 0, "v -2\n", ""},
        {"ClearNoImage", "VtDrawClear(-1)", 0, "v 0\n", ""},
        {"GetNoImage", "VtDrawGet(100, 0, n)", 0, "v -1\n", ""},
        // A negative count other than a marker shape (-1 to -5) or the two
        // corners (-10) is refused before anything is sent, and said once.
        {"DrawMinusSix", "VtDraw(pts(0), -6, 0)", 0, "v -7\n", kNegativeRefused},
        {"DrawMinusEleven", "VtDraw(pts(0), -11, 0)", 0, "v -7\n", kNegativeRefused},
        {"DrawMostNegative", "VtDraw(pts(0), -32768, 0)", 0, "v -7\n", kNegativeRefused},
        {"DrawMarkerNoImage", "VtDraw(pts(0), -5, 0)", 0, "v -2\n", ""},
        {"GetUnknown", "VtDrawGet(5, 0, n)", 0, "v -7\n",
            "Vistrel Prime: VtDrawGet: the attribute is not 1, 2, 100, 102 or 107 (-7)\n"},
    };
    for (const Case& c : cases) {
        const batch_run::Outcome o = batch_run::runMacro(c.name,
            std::string("Sub ") + c.name + "\r\n Dim pts(3) As Long, n As Integer\r\n Show \"v\", " + c.call
                + "\r\nEnd Sub\r\n");
        EXPECT_EQ(o.status, c.status) << c.name << "\n" << o.err;
        EXPECT_EQ(o.out, c.out) << c.name << "\n" << o.err;
        if (*c.err) {
            EXPECT_NE(o.err.find(c.err), std::string::npos) << c.name << "\n" << o.err;
        }
        if (c.err == kNegativeRefused || std::string(c.name) == "GetUnknown") {
            EXPECT_EQ(batch_run::occurrences(o.err, c.err), 1u) << c.name << "\n" << o.err;
            EXPECT_EQ(batch_run::occurrences(o.err, "(-7)"), 1u) << c.name << "\n" << o.err;
        }
    }
}

} // namespace
