// The profile's attribute changes in the program, from the window and from
// the macro commands: each geometry keeping its path, band, reference and
// freeze; the default circle; the band of a one-column line; a band or a
// geometry whose path is refused leaving the profile exactly as it was; a
// colour model already set recomputing nothing; the reference giving
// differences; and a session in the window replayed headless to the same
// values.
#include "prof_program.h"

#include "corimg.h"

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <cmath>
#include <sstream>

namespace proftest::attr {
namespace {

constexpr UINT kLineMove = 18020, kSetAttr = 18120, kGet = 18160, kUpdate = 18150;
constexpr LONG kColourModel = 100, kLineType = 106, kReference = 114, kFreeze = 115, kGeometry = 127;

class ProfileAttributes : public ProfileProgram {
protected:
    // Writes the tests' formula (plus `offset`) into `image`.
    static void fill(CORIMG image, int w, int h, int offset = 0)
    {
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        for (int y = 0; area && y < h; ++y) {
            auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
            for (int x = 0; x < w; ++x)
                row[x] = static_cast<uint8_t>((7 * x + 13 * y + (x * y) % 17 + offset) % 251);
        }
        if (area)
            CorImgCloseArea(area);
    }

    // A profile window on a new grey image of the formula.
    HWND openProfile(int w = kWidth, int h = kHeight)
    {
        const CORIMG image = CorImgCreateEx(w, h, 1, IMC_GRAY, 0);
        EXPECT_GE(image, 0);
        fill(image, w, h);
        images.push_back(image);
        view = OpenImageWindow(nullptr, image, nullptr, 0);
        EXPECT_NE(view, nullptr);
        const auto entry = tool<InterfaceFunctionProc>("InterfaceFunction");
        EXPECT_EQ(entry ? entry(nullptr, frame, 0, 0, 0, 0, nullptr) : -100, 1);
        HWND found = nullptr;
        EnumWindows(
            [](HWND window, LPARAM out) -> BOOL {
                char text[512] = {};
                GetWindowText(window, text, sizeof text);
                if (std::string(text).rfind("ラインプロファイル - ", 0) == 0)
                    *reinterpret_cast<HWND*>(out) = window;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        EXPECT_NE(found, nullptr);
        return found;
    }

    std::vector<int32_t> line() const
    {
        std::vector<int32_t> ends(4, -1);
        EXPECT_EQ(command(kGet, {102, 0}, ends.data(), 16), 0);
        return ends;
    }

    std::vector<double> values() const
    {
        int16_t n = 0;
        EXPECT_EQ(command(kGet, {100, 0}, &n, 2), 0);
        std::vector<float> v(static_cast<size_t>(std::max<int16_t>(n, 0)));
        if (!v.empty()) {
            EXPECT_EQ(command(kGet, {104, n}, v.data(), n * 4), 0);
        }
        return {v.begin(), v.end()};
    }

    // The first `count` values (at most 32767, what the count holds).
    std::vector<float> firstValues(int16_t count) const
    {
        std::vector<float> v(static_cast<size_t>(count));
        EXPECT_EQ(command(kGet, {104, count}, v.data(), count * 4), 0);
        return v;
    }

    static void click(HWND dialog, int id) { SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

    static bool marked(HWND dialog, UINT id)
    {
        HMENU bar = GetMenu(dialog);
        SendMessage(dialog, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
        return (GetMenuState(bar, id, MF_BYCOMMAND) & MF_CHECKED) != 0;
    }
};

TEST_F(ProfileAttributes, EachGeometryKeepsItsPathBandReferenceAndFreeze)
{
    const HWND dialog = openProfile();
    ASSERT_NE(dialog, nullptr);
    click(dialog, 1304); // a band of rows
    ASSERT_EQ(command(kLineMove, {10, 5, 40, 20}), 0);
    click(dialog, 1302); // freeze
    click(dialog, 116);  // reference
    ASSERT_TRUE(marked(dialog, 1302));
    ASSERT_EQ(IsDlgButtonChecked(dialog, 116), BST_CHECKED);

    click(dialog, 1017);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1017), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1016), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 116), BST_UNCHECKED) << "the circle has no reference of its own";
    EXPECT_FALSE(marked(dialog, 1302));
    ASSERT_EQ(command(kLineMove, {20, 10, 36, 30}), 0);
    const std::vector<int32_t> circle = line();

    click(dialog, 1016);
    EXPECT_EQ(line(), (std::vector<int32_t> {10, 5, 40, 20}));
    EXPECT_TRUE(marked(dialog, 1304)) << "the band of rows again";
    EXPECT_EQ(values().size(), 31u) << "one sample per column of the band";
    EXPECT_EQ(IsDlgButtonChecked(dialog, 116), BST_CHECKED);
    EXPECT_TRUE(marked(dialog, 1302));
    click(dialog, 1017);
    EXPECT_EQ(line(), circle);
}

TEST_F(ProfileAttributes, TheFirstCircleOnA640By480ImageIsTheDefaultRectangle)
{
    // x1 = W/10 + 20, y1 = H/10 + 20, x2 = 3W/10 + 20, y2 = 3H/10 + 20.
    const HWND dialog = openProfile(640, 480);
    ASSERT_NE(dialog, nullptr);
    ResetStatementBuffer();
    click(dialog, 1017);
    EXPECT_EQ(line(), (std::vector<int32_t> {84, 68, 212, 164}));
    EXPECT_EQ(recorded(), "VtProfSetAttr(LINEGEOMETRY, PROFTYPE_CIRCLE)\n");
}

TEST_F(ProfileAttributes, AHorizontalBandOfAVerticalLineAtTheLeftEdgeIsFiveColumnsFromZero)
{
    const HWND dialog = openProfile();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(command(kLineMove, {2, 10, 2, 30}), 0);
    click(dialog, 1304);
    EXPECT_EQ(line(), (std::vector<int32_t> {0, 10, 4, 30}));
    EXPECT_EQ(values().size(), 5u);
    // And a vertical band of a horizontal line at the top.
    ASSERT_EQ(command(kSetAttr, {kLineType, 0}), 0);
    ASSERT_EQ(command(kLineMove, {10, 1, 30, 1}), 0);
    click(dialog, 1305);
    EXPECT_EQ(line(), (std::vector<int32_t> {10, 0, 30, 4}));
    EXPECT_EQ(values().size(), 5u);
}

TEST_F(ProfileAttributes, ARefusedBandLeavesGeometryRectangleAndSamplesAsTheyWere)
{
    // A row band over 40000 columns is wider than a band may be: refused.
    // The line drawn right to left must stay so (not the band's
    // normalised rectangle), with its samples.
    const HWND dialog = openProfile(40000, 4);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(command(kLineMove, {39999, 1, 0, 2}), 0);
    const std::vector<int32_t> before = line();
    ASSERT_EQ(before, (std::vector<int32_t> {39999, 1, 0, 2}));
    const std::vector<float> samples = firstValues(30000);
    ResetStatementBuffer();
    click(dialog, 1304);
    EXPECT_EQ(line(), before);
    EXPECT_TRUE(marked(dialog, 1303)) << "the plain line still";
    EXPECT_EQ(firstValues(30000), samples);
    // Sampled again, the same line gives the same samples.
    ASSERT_EQ(command(kUpdate, {}), 0);
    EXPECT_EQ(firstValues(30000), samples);
    EXPECT_EQ(recorded(), "VtProfSetAttr(LINETYPE, THICKHORZ)\n") << "replayed, the refusal repeats";
    EXPECT_EQ(command(kSetAttr, {kLineType, 1}), 0);
    EXPECT_EQ(line(), before);
    ASSERT_EQ(command(kUpdate, {}), 0);
    EXPECT_EQ(firstValues(30000), samples);
}

TEST_F(ProfileAttributes, AGeometrySwitchWhosePathIsRefusedIsRefusedWhole)
{
    // On a 16 x 16 image the default circle (21, 21)-(24, 24) lies outside.
    const HWND dialog = openProfile(16, 16);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(command(kLineMove, {1, 2, 14, 2}), 0);
    const std::vector<double> samples = values();
    ASSERT_EQ(samples.size(), 14u);
    ResetStatementBuffer();
    click(dialog, 1017);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1016), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1017), BST_UNCHECKED);
    EXPECT_EQ(recorded(), "") << "a switch that did not happen records nothing";
    EXPECT_EQ(line(), (std::vector<int32_t> {1, 2, 14, 2}));
    EXPECT_EQ(values(), samples);
    EXPECT_EQ(command(kSetAttr, {kGeometry, 1017}), -1000);
    EXPECT_EQ(values(), samples);
    // Still a line: a new path is sampled as one.
    ASSERT_EQ(command(kLineMove, {3, 3, 3, 12}), 0);
    EXPECT_EQ(values().size(), 10u);
    EXPECT_TRUE(marked(dialog, 1303)) << "the line's band items are on";
}

TEST_F(ProfileAttributes, TheColourModelAlreadySetRecomputesNothing)
{
    const HWND dialog = openProfile();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(command(kLineMove, {5, 7, 40, 7}), 0);
    ASSERT_EQ(command(kSetAttr, {kColourModel, 1}), 0); // CM_HSI
    const std::vector<double> before = values();
    // The pixels change without the profile hearing of it.
    fill(images.back(), kWidth, kHeight, 3);
    ASSERT_EQ(command(kSetAttr, {kColourModel, 1}), 0); // the model set
    EXPECT_EQ(values(), before);
    click(dialog, 1201);
    EXPECT_EQ(values(), before);
    // Another model samples the image again.
    click(dialog, 1202);
    const std::vector<double> after = values();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_NE(after, before);
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i], std::fmod(before[i] + 3, 251)) << i;
}

TEST_F(ProfileAttributes, TheReferenceSampledAgainGivesZerosAndFreezeKeepsTheValues)
{
    const HWND dialog = openProfile();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(command(kLineMove, {5, 7, 40, 17}), 0);
    const std::vector<double> plain = values();
    ASSERT_EQ(command(kSetAttr, {kFreeze, 1}), 0);
    EXPECT_EQ(values(), plain) << "the freeze only adds curves";
    ASSERT_EQ(command(kSetAttr, {kReference, 1}), 0);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 116), BST_CHECKED);
    ASSERT_EQ(command(kUpdate, {}), 0);
    for (double v : values())
        EXPECT_EQ(v, 0.0);
    click(dialog, 116);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 116), BST_UNCHECKED);
    EXPECT_EQ(values(), plain);
}

TEST_F(ProfileAttributes, ASessionInTheWindowReplaysHeadlessToTheSameValues)
{
    ResetStatementBuffer();
    const HWND dialog = openProfile();
    ASSERT_NE(dialog, nullptr);
    for (int i = 0; i < 4; ++i)
        SendMessage(view, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessage(view, WM_KEYUP, VK_RIGHT, 0);
    click(dialog, 1305); // a band of columns
    click(dialog, 1307); // its standard deviation
    click(dialog, 1302); // freeze
    click(dialog, 1017); // circle
    for (int i = 0; i < 2; ++i)
        SendMessage(view, WM_KEYDOWN, VK_DOWN, 0);
    SendMessage(view, WM_KEYUP, VK_DOWN, 0);
    click(dialog, 1016); // the line with its band again
    click(dialog, 1311); // statistics
    click(dialog, 1308); // pixels
    click(dialog, 1300); // update
    SetWindowPos(dialog, nullptr, 50, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const std::vector<double> made = values();
    const std::vector<int32_t> ends = line();
    const std::string session = RecordedText();
    ASSERT_FALSE(made.empty());
    for (const char* statement : {"VtProfCreate()", "VtProfSetAttr(LINETYPE, THICKVERT)",
             "VtProfSetAttr(LINETYPE, THICKSTDDEV)", "VtProfSetAttr(FREEZE, 1)",
             "VtProfSetAttr(LINEGEOMETRY, PROFTYPE_CIRCLE)", "VtProfSetAttr(LINEGEOMETRY, PROFTYPE_LINE)",
             "VtProfSetAttr(STATISTICS, 1)", "VtProfSetAttr(SCAL, 0)", "VtProfUpdate()", "VtProfMove(50, 40)"})
        EXPECT_EQ(batch_run::occurrences(session, statement), 1u) << statement << "\n" << session;

    const batch_run::Outcome o = batch_run::runMacro("Replay",
        kMacroKit + "Sub Replay()\r\n Dim ret As Long, e(0 To 3) As Long\r\n Make 64, 48\r\n"
            + batch_run::macroLines(session)
            + " Values \"replayed\"\r\n ret = VtProfGet(PROFGET_LINE, 0, e(0))\r\n"
              " Print \"line \" & CStr(e(0)) & \" \" & CStr(e(1)) & \" \" & CStr(e(2)) & \" \" & CStr(e(3))\r\n"
              "End Sub\r\n");
    ASSERT_EQ(o.status, 0) << session << o.err;
    std::vector<double> replayed = shownValues(o.out, "replayed");
    ASSERT_GE(replayed.size(), 2u) << o.out << o.err;
    replayed.erase(replayed.begin(), replayed.begin() + 2);
    expectNear(replayed, made, session);
    EXPECT_NE(o.out.find("line " + std::to_string(ends[0]) + " " + std::to_string(ends[1]) + " "
                  + std::to_string(ends[2]) + " " + std::to_string(ends[3]) + "\n"),
        std::string::npos)
        << o.out;
    // Headless there is no window to move: said, and the replay goes on.
    EXPECT_NE(o.err.find("VtProfMove: the profile has no window to act on"), std::string::npos) << o.err;
}

} // namespace
} // namespace proftest::attr
