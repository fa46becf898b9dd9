// Headless, nobody sees a macro command's answer but the macro: a command
// that fails in the macro library (a command the program has no server for,
// a missing image, an argument out of range, a buffer too small for the
// answer) says why on the error output, once, under its own name.  One that
// succeeds says nothing, and a failure the file library has said already is
// not said again.
#include "own_process.h"
#include "batch_run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using batch_run::Outcome;
using batch_run::runMacro;

using batch_run::occurrences;

struct FailureCase {
    const char* label;
    const char* call;    // the BASIC expression
    long answer;         // its documented answer
    const char* command; // the name the line carries
    const char* reason;  // words of the reason
};

// Before any image is open, then with one open (the second half).
const FailureCase kWithoutImage[] = {
    {"reload", "VtWsReload()", -6, "VtWsReload", "no image to reload"},
    {"paste", "VtWsPaste(0, 0)", -6, "VtWsPaste", "no image for it"},
    {"overlay", "VtWsOverlay(\"a.tif\", 0, 0)", -6, "VtWsOverlay", "no image for it"},
    {"copy", "VtWsCopy()", -6, "VtWsCopy", "no image for it"},
    {"lutkind", "VtLutData(9, 0)", -5, "VtLutData", "the kind is not 0 to 5"},
    // VtDocGet fails inside VtLutData: the line names the command called.
    {"lutnoimage", "VtLutData(1, big)", -6, "VtLutData", "no image for it"},
    {"vri", "VtWsCreateFromVri(-1, \"\", 1)", -7, "VtWsCreateFromVri", "the image handle is negative"},
    {"closeex", "VtDocCloseEx(999)", -6, "VtDocCloseEx", "no image window for it"},
    {"inikind", "VtIniFile(4, \"key\", v)", -7, "VtIniFile", "an unknown kind"},
    {"appset", "VtAppSet(58, 0)", -5, "VtAppSet", "an argument names nothing known"},
    {"appsetrange", "VtAppSet(52, 3)", -7, "VtAppSet", "an argument is out of range"},
    {"menued", "VtMenuEdGet(5, 0, v)", -7, "VtMenuEdGet", "attribute 5 can only be set"},
    {"toolbar", "VtToolbarShow(1)", -6, "VtToolbarShow", "no workflow toolbar is chosen"},
    {"autoname", "VtStAutoName(\"image###.tif\", 5, small)", -7, "VtStAutoName",
        "the name does not fit in the string the macro passed"},
};
const FailureCase kWithImage[] = {
    {"name", "VtWsGetName(doc, small, 0)", -7, "VtWsGetName", "a buffer the macro passed is too small for the answer"},
    {"lutsmall", "VtLutData(1, small)", -7, "VtLutData", "the buffer is missing or smaller than the display table"},
};

// The window names and other settings a batch run reads come from the
// settings folder earlier tests of this binary wrote to: a fresh one.
void eachFailureSaysWhyOnce()
{
    std::string body = "Sub Fails()\r\n"
                       " Dim v As Integer, doc As Long, small As String * 3, big As String * 1024\r\n";
    std::string expected;
    const auto add = [&](const FailureCase& c) {
        body += std::string(" Show \"") + c.label + "\", " + c.call + "\r\n";
        expected += std::string(c.label) + " " + std::to_string(c.answer) + "\n";
    };
    for (const FailureCase& c : kWithoutImage)
        add(c);
    body += " doc = VtWsCreate(8, 8, 72, IMC_GRAY)\r\n";
    body += " Show \"shown\", VtWsRulerShow(1)\r\n";
    expected += "shown 0\n";
    for (const FailureCase& c : kWithImage)
        add(c);
    body += "End Sub\r\n";
    const Outcome o = runMacro("Fails", body);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, expected) << o.err;
    // Each command's one line: "Vistrel Prime: NAME: reason (code)".
    const auto check = [&](const FailureCase& c) {
        const std::string prefix = std::string("Vistrel Prime: ") + c.command + ": ";
        const std::string line = prefix + c.reason;
        const std::string code = "(" + std::to_string(c.answer) + ")\n";
        size_t at = o.err.find(line);
        ASSERT_NE(at, std::string::npos) << c.label << "\n" << o.err;
        EXPECT_EQ(o.err.substr(o.err.find('\n', at) + 1 - code.size(), code.size()), code) << c.label << "\n" << o.err;
    };
    for (const FailureCase& c : kWithoutImage)
        check(c);
    for (const FailureCase& c : kWithImage)
        check(c);
    // Lines per command: one for each failing call of it.
    const auto lines
        = [&](const char* command) { return occurrences(o.err, std::string("Vistrel Prime: ") + command + ": "); };
    EXPECT_EQ(lines("VtWsReload"), 1u) << o.err;
    EXPECT_EQ(lines("VtWsPaste"), 1u) << o.err;
    EXPECT_EQ(lines("VtWsOverlay"), 1u) << o.err;
    EXPECT_EQ(lines("VtWsCopy"), 1u) << o.err;
    EXPECT_EQ(lines("VtLutData"), 3u) << o.err;
    EXPECT_EQ(lines("VtDocGet"), 0u) << o.err;
    EXPECT_EQ(lines("VtWsCreateFromVri"), 1u) << o.err;
    EXPECT_EQ(lines("VtDocCloseEx"), 1u) << o.err;
    EXPECT_EQ(lines("VtIniFile"), 1u) << o.err;
    EXPECT_EQ(lines("VtAppSet"), 2u) << o.err;
    EXPECT_EQ(lines("VtMenuEdGet"), 1u) << o.err;
    EXPECT_EQ(lines("VtWsGetName"), 1u) << o.err;
    EXPECT_EQ(lines("VtStAutoName"), 1u) << o.err;
    // Commands that succeeded say nothing.
    EXPECT_EQ(lines("VtWsCreate"), 0u) << o.err;
    EXPECT_EQ(lines("VtWsRulerShow"), 0u) << o.err;
    EXPECT_EQ(lines("VtToolbarShow"), 1u) << o.err;
    EXPECT_EQ(occurrences(o.err, "Vistrel Prime: "), 16u) << o.err;
}

TEST(MacroFailureReasons, eachFailureOfTheLibrarySaysWhyOnceUnderItsName)
{
    inOwnProcess([] { eachFailureSaysWhyOnce(); });
}

// A file that cannot be opened: the file library says why, naming the file,
// and the command adds no line of its own.
TEST(MacroFailureReasons, aFailureTheFileLibrarySaidIsNotSaidAgain)
{
    const std::string missing = batch_run::dataFolder() + "no-such-image.tif";
    const Outcome o = runMacro("Missing",
        "Sub Missing()\r\n"
        " Show \"load\", VtWsLoad(\""
            + missing
            + "\", \"tif\")\r\n"
              "End Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "load -1\n") << o.err;
    EXPECT_EQ(occurrences(o.err, missing), 1u) << o.err;
    EXPECT_EQ(occurrences(o.err, "VtWsLoad"), 0u) << o.err;
    EXPECT_EQ(occurrences(o.err, "Vistrel Prime: "), 1u) << o.err;
}

} // namespace
