// VtWsConvertImage in template mode: the dialog the menu command would
// show, filled with the command's values, whose confirmed values replace
// the command's; a cancel answers -12 and leaves nothing behind.  Headless
// nobody is there to answer: the command goes on with its own values.
// And a session recorded through the dialogs, replayed headless, gives
// the same image.
#include "convdialog_fixture.h"
#include "macro_table.h"

#include "corcnv.h"

#include <memory>
#include <sstream>

namespace convtest {
namespace templatetest {
namespace {

// The range fields of the dialogs, read by numberOf and filled by typeNumber. Which of them take
// part depends on the pair: 16-bit to grey uses the kIn16 and kOut fields, while 16-bit to 12-bit
// takes its output range from the kIn12 fields, which start at 0 and 4095.
constexpr int kIn12Low = 201, kIn12High = 202, kOutLow = 203, kOutHigh = 204, kIn16Low = 205, kIn16High = 206;
// The copy box belongs to the dialogs for 16-bit sources; the other three are the methods offered
// when an 8-bit source is widened to 12 or 16 bits.
constexpr int kCopyBox = 1011, kShift = 1013, kCopy = 1014, kMultiply = 1015;

// Reads the samples of the first "px" line at or after from; an output without one gives an empty
// list. A negative number is taken as the signed reading of a 16-bit sample, so -1 becomes 65535
// and -32768 becomes 32768.
std::vector<int> dumped(const std::string& out, size_t from = 0)
{
    const size_t at = out.find("px", from);
    if (at == std::string::npos)
        return {};
    // Where no line end follows, find gives npos and the count is larger than what is left, so
    // substr runs to the end of the text.
    std::istringstream in(out.substr(at + 2, out.find('\n', at) - at - 2));
    std::vector<int> v;
    // Reading stops at the first word that is not a number.
    for (int x = 0; in >> x;)
        v.push_back(x < 0 ? x + 65536 : x);
    return v;
}

// The image of the window now active. The tests compare it with the source to tell whether a
// command opened a new window or left the old one in front.
CORIMG activeImage(HWND frame)
{
    return static_cast<CORIMG>(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0));
}

using ConversionTemplate = ConversionDialogTool;

// One run of the command through its dialog. A successful case is checked against numpy when numpy
// is filled, else against the library's own conversion with libraryCode; a cancelled case fills
// neither.
struct TemplateCase {
    const char* name;
    int source;
    // The range is input low, input high, output low, output high.
    std::vector<LONG_PTR> args;                // target, method, range
    std::vector<std::pair<int, double>> shown; // the dialog's values at start
    std::vector<int> checked;                  // buttons checked at start
    // Has to end the dialog with OK or Cancel, as nothing else in the test closes it.
    std::function<void(HWND)> respond;
    int result;          // 0: a new window
    std::string numpy;   // over the samples `a`
    int libraryCode = 0; // else the library's answer
};

TEST_F(ConversionTemplate, DialogShowsTheCommandsValuesAndItsAnswerReplacesThem)
{
    if (!numpyPresent())
        GTEST_SKIP() << "numpy is missing";
    const auto ok = [](HWND d) { clickButton(d, IDOK); };
    // With 1000-20000 to 10-250, a sample of 10500 becomes 10 + 9500 * 240 // 19000 = 130. The
    // output range differs from 0-255 here so that a dialog which lost the command's output values
    // would show.
    const std::vector<TemplateCase> cases = {
        {"16-bit to grey, the command's range confirmed", IMC_GRAY16, {IMC_GRAY, 3, 1000, 20000, 10, 250},
            {{kIn16Low, 1000}, {kIn16High, 20000}, {kOutLow, 10}, {kOutHigh, 250}}, {}, ok, 0,
            "10 + (np.clip(a, 1000, 20000) - 1000) * 240 // 19000"},
        {"16-bit to grey, the high input changed", IMC_GRAY16, {IMC_GRAY, 3, 1000, 20000, 0, 255}, {{kIn16High, 20000}},
            {},
            [](HWND d) {
                // The typed value has to win over the command's 20000: a sample of 20000 then
                // gives 19000 * 255 // 29000 = 167 instead of 255.
                typeNumber(d, kIn16High, 30000);
                clickButton(d, IDOK);
            },
            0, "(np.clip(a, 1000, 30000) - 1000) * 255 // 29000"},
        {"16-bit to grey by scaling, a range typed makes it a user range", IMC_GRAY16, {IMC_GRAY, 0, 0, 0, 0, 0},
            {{kIn16Low, 0}, {kIn16High, 65535}}, {},
            [](HWND d) {
                // The command asked for method 0 with a range of zeros, which the dialog shows as
                // 0-65535. After this entry samples from 22500 up give 255.
                typeNumber(d, kIn16High, 22500);
                clickButton(d, IDOK);
            },
            0, "np.clip(a, 0, 22500) * 255 // 22500"},
        {"16-bit to grey copied: the box is checked", IMC_GRAY16, {IMC_GRAY, 2, 0, 0, 0, 0}, {}, {kCopyBox}, ok, 0, "",
            IMC_GRAY | CORCNV_DIRECT},
        {"16-bit to grey, cancelled", IMC_GRAY16, {IMC_GRAY, 3, 1000, 20000, 0, 255}, {}, {},
            [](HWND d) { clickButton(d, IDCANCEL); }, -12, ""},
        {"16-bit to 12-bit, copy box checked by the user", IMC_GRAY16, {IMC_GRAY12, 0, 0, 0, 0, 0},
            {{kIn16Low, 0}, {kIn16High, 65535}, {kIn12Low, 0}, {kIn12High, 4095}}, {},
            [](HWND d) {
                // The low value is typed before the box is checked, and the expected result is
                // still the plain copy: a checked box outranks a typed range.
                typeNumber(d, kIn16Low, 500);
                clickButton(d, kCopyBox);
                clickButton(d, IDOK);
            },
            0, "", IMC_GRAY12 | CORCNV_DIRECT},
        {"16-bit to 12-bit, range confirmed", IMC_GRAY16, {IMC_GRAY12, 3, 0, 20000, 0, 4095},
            {{kIn16High, 20000}, {kIn12High, 4095}}, {}, ok, 0, "np.clip(a, 0, 20000) * 4095 // 20000"},
        {"8-bit to 16-bit, shift shown, copy chosen", IMC_GRAY, {IMC_GRAY16, 1, 0, 0, 0, 0}, {}, {kShift},
            [](HWND d) {
                clickButton(d, kCopy);
                clickButton(d, IDOK);
            },
            0, "a"},
        {"8-bit to 12-bit, copy shown, multiply chosen", IMC_GRAY, {IMC_GRAY12, 2, 0, 0, 0, 0}, {}, {kCopy},
            [](HWND d) {
                clickButton(d, kMultiply);
                clickButton(d, IDOK);
            },
            0, "", IMC_GRAY12 | CORCNV_SCALE},
        {"8-bit to 16-bit, cancelled", IMC_GRAY, {IMC_GRAY16, 0, 0, 0, 0, 0}, {}, {kMultiply},
            [](HWND d) { clickButton(d, IDCANCEL); }, -12, ""},
    };
    const std::vector<int> grey = {0, 1, 2, 50, 100, 128, 200, 255};
    std::vector<std::pair<std::vector<int>, std::string>> questions;
    // Cancelled cases and those checked against the library put no question, so the answers have
    // fewer entries than the cases. All questions go to numpy in one call.
    for (const TemplateCase& c : cases)
        if (!c.numpy.empty())
            questions.emplace_back(c.source == IMC_GRAY ? grey : make16Samples(), c.numpy);
    const auto answers = oracle(questions);
    ASSERT_EQ(answers.size(), questions.size());
    // Index of the next numpy answer, not of the case. It moves on just where a case has an
    // expression, in the order the questions were put.
    size_t next = 0;
    for (const TemplateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the values confirmed in one case could turn up in the dialog of the next.
        e->remembered() = {};
        e->hook() = {};
        const CORIMG source = openImage(c.source, c.source == IMC_GRAY ? grey : make16Samples());
        // Held by shared pointers because the callback is copied into a function object, and its
        // copies must fill the same lists that are compared below.
        auto values = std::make_shared<std::vector<std::pair<int, double>>>();
        auto checked = std::make_shared<std::vector<int>>();
        // The dialog is read before respond runs, since respond changes the fields and then closes
        // it.
        answer({[&c, values, checked](HWND d) {
            for (const auto& [id, v] : c.shown)
                values->emplace_back(id, numberOf(d, id));
            // A dialog has just some of these buttons, so each is looked up first. The order here
            // is the order in which TemplateCase::checked has to list them.
            for (int id : {kCopyBox, kShift, kCopy, kMultiply})
                if (GetDlgItem(d, id) && IsDlgButtonChecked(d, id) == BST_CHECKED)
                    checked->push_back(id);
            c.respond(d);
        }});
        vtsys::harness::clearShownDialogs();
        // Both switches are global. They are set just for the command and put back before the
        // first assertion that can leave the test early.
        SetTemplateMode(1);
        SetMacroRunningFlag(1);
        const int result = macroCommand(23025, c.args);
        SetMacroRunningFlag(0);
        SetTemplateMode(0);
        // A dialog that did not appear would leave both lists empty, which some cases would accept
        // as equal; this count rules that out.
        EXPECT_EQ(vtsys::harness::shownDialogs().size(), 1u);
        EXPECT_EQ(*values, c.shown);
        EXPECT_EQ(*checked, c.checked);
        EXPECT_EQ(e->hook().opened, e->hook().closed);
        // On success one image the command made stays alive, the one in the new window; after a
        // cancel none does.
        EXPECT_EQ(e->hook().created, e->hook().freed + (result >= 0 ? 1 : 0));
        if (c.result != 0) {
            EXPECT_EQ(result, c.result);
            EXPECT_EQ(activeImage(frame), source);
        } else {
            ASSERT_GE(result, 0);
            const CORIMG shown = activeImage(frame);
            ASSERT_NE(shown, source);
            if (!c.numpy.empty()) {
                EXPECT_EQ(samplesOf(shown), answers[next++]);
            } else {
                // The source window is still open at this point, so the library can convert the
                // same image for comparison.
                EXPECT_EQ(samplesOf(shown), library(source, c.libraryCode));
            }
        }
        // Closed at the end of the case, so that activeImage cannot pick up a window of an earlier
        // one.
        CloseAllImages();
    }
}

// Out of template mode, and in it for a pair no dialog serves, the
// command runs at once.
TEST_F(ConversionTemplate, NoDialogWhereTheMenuCommandShowsNone)
{
    struct Case {
        const char* name;
        bool asTemplate;
        int source;
        std::vector<LONG_PTR> args;
    };
    // The first case has a pair that does have a dialog, with template mode off; the other three
    // have the mode on and pairs without a dialog. Each condition is thus tested by itself.
    const std::vector<Case> cases = {
        {"16-bit to grey out of template mode", false, IMC_GRAY16, {IMC_GRAY, 3, 0, 20000, 0, 255}},
        {"8-bit to grey in template mode", true, IMC_GRAY, {IMC_GRAY, 0, 0, 0, 0, 0}},
        {"8-bit to colour in template mode", true, IMC_GRAY, {IMC_RGB, 0, 0, 0, 0, 0}},
        {"16-bit to floating point in template mode", true, IMC_GRAY16, {IMC_FLOAT, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openImage(c.source, c.source == IMC_GRAY ? std::vector<int> {1, 2, 3} : make16Samples());
        vtsys::harness::clearShownDialogs();
        SetTemplateMode(c.asTemplate ? 1 : 0);
        SetMacroRunningFlag(1);
        EXPECT_GE(macroCommand(23025, c.args), 0);
        SetMacroRunningFlag(0);
        SetTemplateMode(0);
        EXPECT_TRUE(vtsys::harness::shownDialogs().empty());
        CloseAllImages();
    }
}

// Headless in template mode: the dialog is answered at once as it was
// filled, so the command converts with its own values; bad values are
// refused as out of template mode.
TEST(ConversionTemplateHeadless, TemplateModeRunsWithTheCommandsValues)
{
    if (!numpyPresent())
        GTEST_SKIP() << "numpy is missing";
    // One expression for each conversion of the script: the user range first, then the shift to 12
    // bits. Both start from a new Make16 image.
    const auto expected
        = oracle({{make16Samples(), "(np.clip(a, 1000, 20000) - 1000) * 255 // 19000"}, {make16Samples(), "a >> 4"}});
    ASSERT_EQ(expected.size(), 2u);
    // Template mode is switched on just before each conversion and off again before Dump. The
    // declaration and doc stand ahead of the routines that are appended to them.
    const std::string script
        = std::string("Declare Function VtTemplateMode Lib \"VTMCALL32\" (ByVal mode As Integer) As "
                      "Long\r\nDim doc As Long\r\n")
        + kMake16 + kDump
        + "Sub Main()\r\n Dim r As Long\r\n Make16\r\n r = VtTemplateMode(1)\r\n"
          " r = VtWsConvertImage(IMC_GRAY, CONV_USER, 1000, 20000, 0, 255)\r\n Print \"r \" & CStr(r >= 0)\r\n"
          " r = VtTemplateMode(0)\r\n Dump\r\n"
          " Make16\r\n r = VtTemplateMode(1)\r\n r = VtWsConvertImage(IMC_GRAY12, CONV_SHIFT, 0, 0, 0, 0)\r\n"
          " Print \"r \" & CStr(r >= 0)\r\n r = VtTemplateMode(0)\r\n Dump\r\n"
          // What the engine refuses is refused before any dialog.
          " r = VtTemplateMode(1)\r\n"
          " Print \"bad \" & CStr(VtWsConvertImage(IMC_GRAY, CONV_USER, 1000, 20000, 0, 256))\r\n"
          " Print \"bad \" & CStr(VtWsConvertImage(IMC_GRAY, CONV_USER, 3000, 2000, 0, 255))\r\n"
          " Print \"bad \" & CStr(VtWsConvertImage(IMC_GRAY, 9, 0, 0, 0, 0))\r\n"
          " Print \"bad \" & CStr(VtWsConvertImage(IMC_BILEVEL, CONV_SCALE, 0, 0, 0, 0))\r\n"
          " r = VtTemplateMode(0)\r\nEnd Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Main", script);
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    // Just past the first "px", so that the second call of dumped finds the samples of the second
    // conversion.
    const size_t second = o.out.find("px") + 2;
    EXPECT_EQ(dumped(o.out), expected[0]) << o.out << o.err;
    EXPECT_EQ(dumped(o.out, second), expected[1]) << o.out << o.err;
    EXPECT_EQ(batch_run::occurrences(o.out, "r True"), 2u) << o.out;
    // The four refusals are an output high of 256, a reversed input range, method 9 and a bilevel
    // target. The line end in the pattern keeps a longer number that begins with -7 from counting.
    EXPECT_EQ(batch_run::occurrences(o.out, "bad -7\n"), 4u) << o.out << o.err;
}

// A session through the dialogs with recording on: 16-bit to grey through
// a typed range, that grey to 12-bit by multiplication, a duplicate of it.
// The statements recorded, run headless on the same start, end with the
// same samples.
TEST_F(ConversionTemplate, RecordedDialogSessionReplaysHeadlessToTheSameImage)
{
    openImage(IMC_GRAY16, make16Samples());
    answer({[](HWND d) {
        typeNumber(d, kIn16Low, 1000);
        typeNumber(d, kIn16High, 20000);
        typeNumber(d, kOutLow, 10);
        typeNumber(d, kOutHigh, 250);
        clickButton(d, IDOK);
    }});
    const CORIMG grey = menuCommand(1);
    ASSERT_GE(grey, 0);
    // The image leaves made before a window is opened on it. The 12-bit image is treated the same
    // way; the duplicate gets no window and stays in the list.
    made.pop_back();
    ASSERT_NE(OpenImageWindow(nullptr, grey, nullptr, 0), nullptr);
    answer({[](HWND d) {
        clickButton(d, kMultiply);
        clickButton(d, IDOK);
    }});
    const CORIMG twelve = menuCommand(9);
    ASSERT_GE(twelve, 0);
    made.pop_back();
    ASSERT_NE(OpenImageWindow(nullptr, twelve, nullptr, 0), nullptr);
    const CORIMG copy = menuCommand(8);
    ASSERT_GE(copy, 0);
    const std::vector<int> session = samplesOf(copy);
    EXPECT_EQ(session, samplesOf(twelve));
    const std::string recorded = RecordedText();
    // One statement for each of the three commands. A missing one would otherwise show up just as
    // a difference in the samples.
    ASSERT_EQ(batch_run::occurrences(recorded, "\tret = "), 3u) << recorded;

    // The recorded text is split into lines, empty ones are dropped, and each line gets the line
    // end the rest of the script uses.
    std::string lines;
    std::istringstream in(recorded);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines += line + "\r\n";
    // The recorded statements assign to ret, so the routine around them has to declare it. Make16
    // builds the samples the session started from, and Dump prints the image the last statement
    // leaves.
    const batch_run::Outcome o = batch_run::runMacro("Replay",
        std::string("Dim doc As Long\r\n") + kMake16 + kDump + "Sub Replay()\r\n Dim ret As Long\r\n Make16\r\n" + lines
            + " Dump\r\nEnd Sub\r\n");
    ASSERT_EQ(o.status, 0) << recorded << o.out << o.err;
    EXPECT_EQ(dumped(o.out), session) << recorded << o.out << o.err;
}

} // namespace
} // namespace templatetest
} // namespace convtest
