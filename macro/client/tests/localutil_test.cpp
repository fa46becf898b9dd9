// The commands that run in the caller's process: numbered names, the folder
// search and the point list of a text.
#include "../src/localutil.h"

#include "vtproto/appmsg.h"
#include "vtsys/harness.h"

#include "fake_main.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// One row of the table below: the result has to fit the 260-byte buffer the loop passes.
struct AutoNameCase {
    const char* templ;
    LONG number;
    const char* expected;
};

TEST(VtStAutoName, NumbersTheTemplate)
{
    // Padding comes from the length of the run: "a#b##c" with 5 has a last run of two, so 5
    // becomes "05" and the single # stays. A number wider than its run is written whole, as 123 is
    // for one #. The sign takes up width too: -3 already fills "##". For 0x10005 the low 16 bits
    // are 5.
    const AutoNameCase cases[] = {
        {"img###.tif", 7, "img007.tif"}, {"img.tif", 7, "img7.tif"}, {"img#.tif", 123, "img123.tif"},
        {"a#b##c", 5, "a#b05c"},                                                        // the last run counts
        {"########", 42, "00000042"}, {"#########x", 42, "42x"},                        // 9 or more: no padding
        {"img##", -3, "img-3"}, {"img", 12, "img12"}, {"dir.d\\img", 4, "dir4.d\\img"}, // the last dot, wherever it is
        {"dir.\\img", 4, "dir.\\img4"},                                   // a dot before a separator is no extension
        {"dir./img", 4, "dir./img4"}, {"", 9, "9"}, {"n", 0x10005, "n5"}, // an Integer: 16 bits
    };
    for (const auto& c : cases) {
        // The filler text makes a call that returns 0 without writing fail the comparison.
        char out[260] = "unchanged";
        EXPECT_EQ(0, VtStAutoName(c.templ, c.number, out)) << c.templ;
        EXPECT_STREQ(c.expected, out) << c.templ;
    }
}

TEST(VtStAutoName, LongTemplateStaysInTheNameLimit)
{
    // The template is longer than a 260-byte name, while the buffer has 300 bytes. A write past
    // the limit therefore still lands inside the array, where the 'Z' filler shows it: 259
    // characters, the terminator at index 259, and index 260 untouched.
    const std::string templ(400, 'a');
    char out[300];
    std::memset(out, 'Z', sizeof out);
    VtStAutoName(templ.c_str(), 1, out);
    EXPECT_EQ(259u, std::strlen(out));
    EXPECT_EQ('Z', out[260]);
}

// The list belongs to the process: each test leaves it empty and without an
// array, as other tests of this program expect to find it.
class PointList : public ::testing::Test {
protected:
    // The tests pass arrays on their own stack and the library keeps the address for VtMorePts. A
    // null array takes that address away before a later call could write through it.
    void TearDown() override { VtListPts(nullptr, ""); }
};

TEST_F(PointList, ParsesPointsAndMorePtsExtendsThem)
{
    LONG a[8] = {};
    // A point is two numbers, so the fifth number, 50, has no partner and is not counted.
    EXPECT_EQ(2, VtListPts(a, "10 20 30 40 50"));
    EXPECT_EQ(10, a[0]);
    EXPECT_EQ(20, a[1]);
    EXPECT_EQ(30, a[2]);
    EXPECT_EQ(40, a[3]);
    // The result is the total of the list, not the number added. Two points were there, so the new
    // one goes to index 2 * 2 = 4, and the leftover 50 is not paired with 55.
    EXPECT_EQ(3, VtMorePts("55 60"));
    EXPECT_EQ(55, a[4]);
    EXPECT_EQ(60, a[5]);
}

TEST_F(PointList, SeparatorsLinesAndLongTokens)
{
    LONG a[8] = {};
    // Tabs and runs of blanks part the numbers, and the line end stops the parse: "5 6" on the
    // second line adds no third point.
    EXPECT_EQ(2, VtListPts(a, "\t1  -2\t3 4\r\n5 6"));
    EXPECT_EQ(-2, a[1]);
    EXPECT_EQ(4, a[3]);
    // A 31st character ends the token and is dropped: 30 ones then "2".
    const std::string longToken = std::string(30, '0') + "7" + "8";
    // The first 30 characters are zeros and give 0, the 7 in place 31 is swallowed, and the 8
    // starts the next token. The two tokens make the one point (0, 8).
    EXPECT_EQ(1, VtListPts(a, longToken.c_str()));
    EXPECT_EQ(0, a[0]);
    EXPECT_EQ(8, a[1]);
    EXPECT_EQ(0, VtListPts(a, ""));
}

TEST_F(PointList, CapacityBoundsTheCallersArray)
{
    // The -1 filler shows which elements the library has written.
    LONG a[6] = {-1, -1, -1, -1, -1, -1};
    // The capacity counts points, not numbers: 2 points fill a[0] to a[3]. The result still counts
    // all three points of the text.
    EXPECT_EQ(3, VtListPtsCapacity(a, 2, "1 2 3 4 5 6"));
    EXPECT_EQ(4, a[3]);
    EXPECT_EQ(-1, a[4]); // the third point is the library's only
    // The capacity given with the list also holds for later additions, so the fourth point is
    // counted but not copied out.
    EXPECT_EQ(4, VtMorePts("7 8"));
    EXPECT_EQ(-1, a[4]);
    // A null array keeps the list all the same.
    EXPECT_EQ(1, VtListPts(nullptr, "9 9"));
}

class VtStSearchDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The object's address is part of the name, so two fixtures alive at once in this process
        // get different folders.
        m_dir = std::filesystem::temp_directory_path()
            / ("vtsearch_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_"
                + std::to_string(reinterpret_cast<uintptr_t>(this)));
        // One call makes both the folder and its "sub". The entry count in FindsFilesAndFolders
        // depends on exactly this content: add something here and that count changes.
        std::filesystem::create_directories(m_dir / "sub");
        std::FILE* f = std::fopen((m_dir / "one.tif").c_str(), "w");
        ASSERT_NE(nullptr, f);
        std::fclose(f);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::filesystem::path m_dir;
};

TEST_F(VtStSearchDirTest, GetNameShowsTheFolderAndFilterAndTellsWhetherTheFileExists)
{
    vtsys::harness::ShownFileDialog shown;
    std::string answer;
    // The responder stands in for the user. It keeps a copy of what the dialog was asked to show,
    // and an empty `answer` returns no file, which the caller sees as Cancel.
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog& d) {
        shown = d;
        return answer.empty() ? std::vector<std::string> {} : std::vector<std::string> {answer};
    });
    char out[260] = "unchanged";
    const std::string file = (m_dir / "one.tif").string();
    EXPECT_EQ(0, VtStGetName("Pick", file.c_str(), "*.tif", out)); // cancelled
    EXPECT_STREQ("unchanged", out);
    EXPECT_EQ("Pick", shown.title);
    // The path of a file is split: the dialog opens in its folder.
    EXPECT_EQ(m_dir.string(), shown.initialDir);
    // The filter is a flat list of label and pattern pairs, so "*.tif" yields two pairs, the
    // second of them for all files.
    ASSERT_EQ(4u, shown.filter.size());
    EXPECT_EQ("*.tif", shown.filter[0]);
    EXPECT_EQ("*.tif", shown.filter[1]);
    EXPECT_EQ("*.*", shown.filter[3]);
    answer = file;
    // The result 2 means that the chosen file exists, 1 that it does not, and 0 is Cancel. Without
    // a filter just one pair is left.
    EXPECT_EQ(2, VtStGetName("Pick", file.c_str(), nullptr, out));
    EXPECT_EQ(file, std::string(out));
    EXPECT_EQ(2u, shown.filter.size());
    answer = (m_dir / "new.tif").string();
    EXPECT_EQ(1, VtStGetName("Pick", m_dir.string().c_str(), "", out));
    EXPECT_EQ(answer, std::string(out));
    // The responder refers to locals of this test, so it must be gone before they are.
    vtsys::harness::setFileDialogResponder(nullptr);
}

TEST(VtStGetString, EnteredTextWithinTheLimitAndTheDefaultAnswer)
{
    // Nobody at the screen: OK, the destination as it was, the prompt on stderr.
    char text[16] = "keep";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(1, VtStGetString("Your name?", text, 15));
    EXPECT_NE(std::string::npos, ::testing::internal::GetCapturedStderr().find("Your name?"));
    EXPECT_STREQ("keep", text);

    // The answer goes through the dialog's own controls: text into control 101, then the OK
    // command, so the limit is applied on the way the real dialog takes.
    vtsys::harness::setDialogResponder([](HWND dialog) {
        SetDlgItemText(dialog, 101, "a rather long answer");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    char limited[8];
    std::memset(limited, 'Z', sizeof limited);
    // The limit excludes the terminator: 4 characters and a NUL use limited[0] to limited[4], and
    // index 5 keeps its filler.
    EXPECT_EQ(1, VtStGetString("Name?", limited, 4));
    EXPECT_STREQ("a ra", limited);
    EXPECT_EQ('Z', limited[5]);
    vtsys::harness::setDialogResponder([](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(0, VtStGetString("Name?", text, 15));
    EXPECT_STREQ("keep", text);
    vtsys::harness::setDialogResponder(nullptr);
}

// The value the responder types into the numeric control, then OK.
void answerWith(double value)
{
    // The value is captured by copy because the responder runs after this function has returned.
    vtsys::harness::setDialogResponder([value](HWND dialog) {
        double v = value;
        // The message carries the address of a double. SendMessage returns only after it is
        // handled, so the local `v` lives long enough.
        SendDlgItemMessage(dialog, 101, 1030 /* set value */, 0, reinterpret_cast<LPARAM>(&v));
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
}

TEST(VtStGetNumber, EnteredClampedOrInitialValues)
{
    // Nobody at the screen: OK and the initial value.
    int16_t i = -1;
    // Starting from -1 shows that the initial value 12 is really stored, not just left alone.
    EXPECT_EQ(1, VtStGetInt("How many?", &i, 12, 0, 100));
    EXPECT_EQ(12, i);
    answerWith(42.9);
    EXPECT_EQ(1, VtStGetInt("How many?", &i, 12, 0, 100));
    EXPECT_EQ(42, i); // whole numbers
    answerWith(500);
    EXPECT_EQ(1, VtStGetInt("How many?", &i, 12, 0, 100));
    EXPECT_EQ(100, i); // the control keeps the range
    int32_t l = 0;
    answerWith(123456);
    // 123456 does not fit into 16 bits, so this would fail if the value passed through the short
    // form.
    EXPECT_EQ(1, VtStGetLong("Long?", &l, 5, -200000, 200000));
    EXPECT_EQ(123456, l);
    float f = 0;
    answerWith(2.25);
    EXPECT_EQ(1, VtStGetFloat("Scale?", &f, 1.0f, 0.0f, 10.0f, 0.25f));
    EXPECT_FLOAT_EQ(2.25f, f);
    double d = 0;
    answerWith(-3.5);
    EXPECT_EQ(1, VtStGetDouble("Offset?", &d, 1.0, -10.0, 10.0, 0.5));
    EXPECT_DOUBLE_EQ(-3.5, d);
    // A value is typed before Cancel, so the 1.5 below proves that neither the typed 7 nor the
    // earlier -3.5 survives.
    vtsys::harness::setDialogResponder([](HWND dialog) {
        double v = 7;
        SendDlgItemMessage(dialog, 101, 1030, 0, reinterpret_cast<LPARAM>(&v));
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(0, VtStGetDouble("Offset?", &d, 1.5, -10.0, 10.0, 0.5));
    EXPECT_DOUBLE_EQ(1.5, d); // Cancel gives the initial value
    vtsys::harness::setDialogResponder(nullptr);
}

TEST_F(VtStSearchDirTest, FindsFilesAndFolders)
{
    char out[260] = "unchanged";
    const std::string folder = m_dir.string() + "/";
    // The third argument is the index among the matches, from 0. The result tells the kind: 1 for
    // a file, 2 for a folder, 0 for no such match.
    EXPECT_EQ(1, VtStSearchDir(folder.c_str(), "*.tif", 0, out));
    EXPECT_EQ(m_dir.string() + "/one.tif", std::string(out));
    // A file's path searches its folder.
    EXPECT_EQ(2, VtStSearchDir(out, "s*", -1, out));
    EXPECT_EQ(m_dir.string() + "/sub", std::string(out));
    std::strcpy(out, "unchanged");
    EXPECT_EQ(0, VtStSearchDir(folder.c_str(), "*.tif", 1, out));
    EXPECT_EQ(0, VtStSearchDir(folder.c_str(), "*.none", 0, out));
    EXPECT_STREQ("unchanged", out);
    // Every entry, "." and ".." included, as the search gives them.
    int entries = 0;
    // A null pattern matches every entry, and the first index past the end gives 0 and stops the
    // loop.
    while (VtStSearchDir(folder.c_str(), nullptr, entries, out) != 0)
        ++entries;
    EXPECT_EQ(4, entries);
}

} // namespace

namespace {

// Set in SetUp before InitIpc, and read by the window procedure whenever the library asks for the
// path.
std::string g_profile;

// The main program as far as the settings file needs it: requests to the
// library's own entry, and the profile's path.
LRESULT CALLBACK profileMain(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MSG_MACRO_REQUEST) {
        auto* request = reinterpret_cast<MacroRequest*>(lParam);
        return MacroExecFunction(window, static_cast<int>(request->command), request, nullptr);
    }
    if (message == MSG_APP_REQUEST && wParam == REQ_GET_PROFILE_PATH) {
        std::strcpy(reinterpret_cast<char*>(lParam), g_profile.c_str());
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

class VtIniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::path(::testing::TempDir()) / ("vtini_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
        // This file is never created. Only its folder counts, since the library puts vtmacro.ini
        // next to it.
        g_profile = (m_dir / "vistrel.ini").string();
        m_main = fakemain::createMainWindow(profileMain, "VtMcallIniMain");
        ASSERT_NE(m_main, nullptr);
        ASSERT_EQ(InitIpc(m_main, nullptr), 1);
    }
    void TearDown() override
    {
        // The connection is closed while the window it was opened with still exists.
        CloseIpc();
        DestroyWindow(m_main);
        std::filesystem::remove_all(m_dir);
    }
    std::filesystem::path m_dir;
    HWND m_main = nullptr;
};

TEST_F(VtIniFileTest, ValuesRoundTripThroughVtmacroIni)
{
    int16_t i = -1234;
    // Kinds 5, 6 and 7 write a 16-bit integer, a float and a text; 1, 2 and 3 read the same types
    // back.
    EXPECT_EQ(0, VtIniFile(5, "Count", &i));
    float f = 2.5f;
    EXPECT_EQ(0, VtIniFile(6, "Scale", &f));
    char s[256] = "a text";
    EXPECT_EQ(0, VtIniFile(7, "Name", s));
    EXPECT_TRUE(std::filesystem::exists(m_dir / "vtmacro.ini"));

    int16_t i2 = 0;
    EXPECT_EQ(0, VtIniFile(1, "Count", &i2));
    EXPECT_EQ(-1234, i2);
    float f2 = 0;
    EXPECT_EQ(0, VtIniFile(2, "Scale", &f2));
    EXPECT_FLOAT_EQ(2.5f, f2);
    char s2[256] = "";
    EXPECT_EQ(0, VtIniFile(3, "Name", s2));
    EXPECT_STREQ("a text", s2);

    std::strcpy(s2, "unchanged");
    // A missing key gives -2 in both reads, but the text is emptied while the integer keeps its
    // old value.
    EXPECT_EQ(-2, VtIniFile(3, "Missing", s2));
    EXPECT_STREQ("", s2);
    i2 = 7;
    EXPECT_EQ(-2, VtIniFile(1, "Missing", &i2));
    EXPECT_EQ(7, i2);
    for (LONG kind : {0, 4, 8, -1})
        EXPECT_EQ(-7, VtIniFile(kind, "Count", &i2)) << kind;
    EXPECT_EQ(-7, VtIniFile(1, "Count", nullptr));
}

} // namespace
