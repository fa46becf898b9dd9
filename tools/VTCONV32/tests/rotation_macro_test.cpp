// VtWsOrient and VtWsRotate from BASIC macros run headless through the
// program: good, too-small and wrong arguments on a 3 x 2 grey image of
// known samples, the code each answers and the samples of the window a
// rotation opens, against numpy; and a rotation made in the Rotate dialog,
// its recorded statement replayed headless to the same image.
#include "macro_table.h"
#include "rotation_fixture.h"

#include "ksedit.h"

#include <cstring>
#include <sstream>

namespace rottest {
namespace {

// BASIC code placed before each macro. Make draws the test pattern, Dump prints the samples after
// "px", and Say takes a command's result. As that result is an argument, the command has run
// before Dump opens the active image. Document ids vary, so Say prints "new" for any id and the
// number only for a refusal. The array row holds 64 entries, which limits pictures to 64 pixels in
// width.
const char* kHelpers = "Dim doc As Long\r\n"
                       "Sub Make(ByVal w As Integer, ByVal h As Integer)\r\n"
                       " Dim hv As Long, x As Integer, y As Integer, r As Long, whole(0 To 3) As Long\r\n"
                       " Dim row(0 To 63) As Integer\r\n"
                       " doc = VtWsCreate(w, h, 72, IMC_GRAY)\r\n"
                       " whole(2) = w: whole(3) = h\r\n"
                       " hv = VtDocOpenVri(-3, 2, whole(0))\r\n"
                       " For y = 0 To h - 1\r\n"
                       "  For x = 0 To w - 1\r\n"
                       "   row(x) = (x * 29 + y * 53 + x * y * 7 + 1) Mod 251\r\n"
                       "  Next x\r\n"
                       "  r = VtDocPutLine(hv, y, row(0), 0)\r\n"
                       " Next y\r\n"
                       " r = VtDocCloseVri(hv)\r\n"
                       "End Sub\r\n"
                       "Sub Dump(ByVal w As Integer, ByVal h As Integer)\r\n"
                       " Dim hv As Long, x As Integer, y As Integer, r As Long, whole(0 To 3) As Long\r\n"
                       " Dim row(0 To 63) As Integer, s As String\r\n"
                       " whole(2) = w: whole(3) = h\r\n"
                       " hv = VtDocOpenVri(-3, 1, whole(0))\r\n"
                       " s = \"px\"\r\n"
                       " For y = 0 To h - 1\r\n"
                       "  r = VtDocGetLine(hv, y, row(0))\r\n"
                       "  For x = 0 To w - 1\r\n"
                       "   s = s & \" \" & CStr(row(x) And 255)\r\n"
                       "  Next x\r\n"
                       " Next y\r\n"
                       " r = VtDocCloseVri(hv)\r\n"
                       " Print s\r\n"
                       "End Sub\r\n"
                       "Sub Say(ByVal r As Long, ByVal w As Integer, ByVal h As Integer)\r\n"
                       " If r >= 0 Then\r\n"
                       "  Print \"r new\"\r\n"
                       "  Dump w, h\r\n"
                       " Else\r\n"
                       "  Print \"r \" & CStr(r)\r\n"
                       " End If\r\n"
                       "End Sub\r\n";

// The same formula as in Make, so the two must change together. Sample (2, 1) is 58 + 53 + 14 + 1
// = 126, and the remainder by 251 keeps each value within a byte.
int patternSample(int x, int y)
{
    return (x * 29 + y * 53 + x * y * 7 + 1) % 251;
}

TEST(RotationMacro, BothCommandsWithGoodTooSmallAndWrongArguments)
{
    if (!convtest::numpyPresent())
        GTEST_SKIP() << "numpy is missing";
    // Each row holds a name, the BASIC body, the expected answer and a numpy expression. The two
    // numbers after the command are the size Dump shall read, so turns that swap the sides ask for
    // 2 x 3; refusals never reach Dump and give 0, 0. An empty expression leaves the samples
    // unchecked, as for 10.5 degrees, where only success is of interest.
    std::vector<convtest::MacroCase> cases = {
        {"orient without an image", " Say VtWsOrient(OR_UPDOWN), 0, 0\r\n", "-6", ""},
        {"rotate without an image", " Say VtWsRotate(10, 1), 0, 0\r\n", "-6", ""},
        {"up-down", " Make 3, 2\r\n Say VtWsOrient(OR_UPDOWN), 3, 2\r\n", "new", "np.flipud(m)"},
        {"left-right", " Make 3, 2\r\n Say VtWsOrient(OR_LEFTRIGHT), 3, 2\r\n", "new", "np.fliplr(m)"},
        {"transpose", " Make 3, 2\r\n Say VtWsOrient(OR_TRANSPOSE), 2, 3\r\n", "new", "m.T"},
        {"quarter turn left", " Make 3, 2\r\n Say VtWsOrient(OR_ROTATE90), 2, 3\r\n", "new", "np.rot90(m, 1)"},
        {"quarter turn right", " Make 3, 2\r\n Say VtWsOrient(OR_ROTATE270), 2, 3\r\n", "new", "np.rot90(m, -1)"},
        {"half turn", " Make 3, 2\r\n Say VtWsOrient(OR_ROTATE180), 3, 2\r\n", "new", "np.rot90(m, 2)"},
        {"orientation 0", " Make 3, 2\r\n Say VtWsOrient(0), 0, 0\r\n", "-7", ""},
        {"orientation -3", " Make 3, 2\r\n Say VtWsOrient(-3), 0, 0\r\n", "-7", ""},
        {"orientation 7", " Make 3, 2\r\n Say VtWsOrient(7), 0, 0\r\n", "-7", ""},
        {"rotate 180 keeping the size", " Make 3, 2\r\n Say VtWsRotate(180, 1), 3, 2\r\n", "new", "np.rot90(m, 2)"},
        {"rotate -90", " Make 3, 2\r\n Say VtWsRotate(-90, 0), 2, 3\r\n", "new", "np.rot90(m, -1)"},
        {"rotate 10.5 keeping the size", " Make 3, 2\r\n Say VtWsRotate(10.5, 1), 3, 2\r\n", "new", ""},
        {"rotate -6000", " Make 3, 2\r\n Say VtWsRotate(-6000, 0), 0, 0\r\n", "-7", ""},
        {"rotate 1E9", " Make 3, 2\r\n Say VtWsRotate(1E9, 1), 0, 0\r\n", "-7", ""},
    };
    // Row after row: 1 30 59, then 54 90 126.
    std::vector<int> samples;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            samples.push_back(patternSample(x, y));
    // The oracle gets the samples as a flat array a, so each expression is wrapped to see two rows
    // of three: np.flipud(m) becomes (lambda m: np.flipud(m))(a.reshape(2, 3)). Empty expressions
    // must stay empty to keep their meaning.
    for (convtest::MacroCase& c : cases)
        if (!c.expected.empty())
            c.expected = "(lambda m: " + c.expected + ")(a.reshape(2, 3))";
    const batch_run::Outcome o = convtest::runMacroTable({kHelpers, "RotMain"}, cases, samples);
    // Refusals are said on the error output in words.
    EXPECT_NE(o.err.find("VtWsOrient: the orientation code is not one of OR_LEFTRIGHT ... OR_ROTATE180 (-7)"),
        std::string::npos)
        << o.err;
    EXPECT_NE(
        o.err.find("VtWsRotate: the angle is not a number of degrees the tool can turn by (-7)"), std::string::npos)
        << o.err;
    // Without an image the program refuses before the tool is asked.
    EXPECT_NE(o.err.find("VtWsRotate: no image for it"), std::string::npos) << o.err;
}

class RotationReplay : public RotationTool { };

// A free rotation made in the dialog (the angle typed, the size not kept)
// records one statement; the same statement in a headless macro on the
// same picture gives the same samples.  The dialog's settings are kept.
TEST_F(RotationReplay, DialogRotationReplayedHeadlessGivesTheSameImage)
{
    // Turned by 12.5 degrees, a side of 16 grows to 16 * (0.976 + 0.216), about 19 pixels, well
    // within the 64 that Dump can read.
    const int side = 16;
    openImage(side, side, IMC_GRAY, [](int x, int y, int) { return patternSample(x, y); });
    ASSERT_EQ(menu(108), -1);
    conv::RotationState& s = *e->state();
    const HWND dialog = s.dialog;
    ASSERT_NE(dialog, nullptr);
    // The size not kept is the 0 at the end of the expected statement. It is set here because the
    // dialog may open with another setting.
    CheckDlgButton(dialog, 1003, BST_UNCHECKED);
    double typed = 12.5;
    SendDlgItemMessage(dialog, 1051, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&typed));
    // Setting the value alone is not the end of an edit. The notification, in the high word above
    // the control's id, makes the dialog take the angle over.
    SendMessage(dialog, WM_COMMAND, (KSN_EDITEND << 16) | 1051, 0);
    // Emptied just before OK, so that the recorded text can only come from the rotation itself.
    ResetStatementBuffer();
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
    const std::string recorded = RecordedText();
    ASSERT_EQ(recorded, statement("VtWsRotate(12.50, 0)"));
    const Picture made = readPicture(activeImage());
    // A picture wider than its source shows that the size was not kept. The upper limit is the
    // length of the row array in Dump.
    ASSERT_GT(made.width, side);
    ASSERT_LE(made.width, 64);

    char ini[REQ_TEXT_BUFFER_SIZE] = {};
    SendMessage(frame, MSG_APP_REQUEST, REQ_GET_PROFILE_PATH, reinterpret_cast<LPARAM>(ini));
    // The angle is stored in two whole numbers, 12 and 50 hundredths. A key that is absent would
    // come back as the default -1, which as an unsigned value differs from each expected number.
    if (ini[0]) {
        EXPECT_EQ(GetPrivateProfileInt("XFORMLIB", "KeepSize", -1, ini), 0u);
        EXPECT_EQ(GetPrivateProfileInt("XFORMLIB", "RotateAngInt", -1, ini), 12u);
        EXPECT_EQ(GetPrivateProfileInt("XFORMLIB", "RotateAngFrac", -1, ini), 50u);
    }

    // Drops the tab and "ret = ", leaving the bare call, which can then stand as the first
    // argument of Say.
    std::string line = recorded.substr(recorded.find("VtWsRotate"));
    line.pop_back(); // the line feed
    // Make draws the picture the dialog worked on, and Dump is told the size the dialog's result
    // had.
    const std::string script = std::string(kHelpers) + "Sub Replay()\r\n Make " + std::to_string(side) + ", "
        + std::to_string(side) + "\r\n Say " + line + ", " + std::to_string(made.width) + ", "
        + std::to_string(made.height) + "\r\nEnd Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Replay", script);
    ASSERT_EQ(o.status, 0) << o.err;
    // Only the line that starts with "px" is parsed, since numbers elsewhere in the output are no
    // samples.
    const size_t at = o.out.find("px");
    ASSERT_NE(at, std::string::npos) << o.out << o.err;
    EXPECT_NE(o.out.find("r new"), std::string::npos);
    const std::string px = o.out.substr(at, o.out.find('\n', at) - at);
    // Grey samples are whole numbers, so turning them into int loses nothing, and the comparison
    // allows no difference in value, order or count.
    EXPECT_EQ(convtest::numbersAfter(px), std::vector<int>(made.samples.begin(), made.samples.end()));
}

} // namespace
} // namespace rottest
