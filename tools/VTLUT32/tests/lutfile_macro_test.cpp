// LUT files from BASIC macros run headless through the program: VtLutSave
// and VtLutLoad with good, empty and wrong arguments.  What a save holds is
// read by Python's struct module from the file's layout and compared with
// the settings the macro made (as the commands store them: contrast in
// percent times 90 / 100, four- and eight-tone outputs, highlight/shadow
// inputs, free-form levels less their index); a save, a reset, a load and
// a second save give the same bytes; a file that cannot be read answers
// its negative code, says why on the error output and changes nothing.
#include "batch_run.h"
#include "lut_python.h"
#include "small_disk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <vector>

namespace lutfilemacrotest {
namespace {

using lutpython::havePython;
using lutpython::Parsed;
using lutpython::parseFileWithPython;

using batch_run::freshFolder;
using batch_run::readBytes;
using batch_run::shown;

// The statements that give every channel of the active image settings of
// its own, printing "gamma<c> <index>" of each.  Channel c: brightness
// 60 + c, contrast 40 + 10 c percent, gamma 1.5 + 0.1 c, highlight/shadow
// inputs 20 + c and 230 - c, four-tone outputs 60 i + c, eight-tone
// outputs 250 - 28 i - c; channel 0 also a free form of level
// min(255, i + (i mod 9)).
std::string settingsOf(int channels)
{
    return " Dim c As Integer, i As Integer, r As Long\r\n"
           " Dim Lut(8) As Integer, Free(255) As Integer\r\n"
           " For c = 0 To "
        + std::to_string(channels - 1)
        + "\r\n"
          "  r = VtLutSetAttr(118, c)\r\n"
          "  r = VtLutSetAttr(LUT_BRIGHTNESS, 60 + c)\r\n"
          "  r = VtLutSetAttr(LUT_CONTRAST, 40 + 10 * c)\r\n"
          "  r = VtLutSetAttr(LUT_GAMMA, 150 + 10 * c)\r\n"
          "  Lut(0) = 20 + c: Lut(1) = 230 - c\r\n"
          "  r = VtLutSetControl(LUT_HISHAD, Lut(0), 2)\r\n"
          "  For i = 0 To 4: Lut(i) = 60 * i + c: Next i\r\n"
          "  r = VtLutSetControl(LUT_4TONES, Lut(0), 5)\r\n"
          "  For i = 0 To 8: Lut(i) = 250 - 28 * i - c: Next i\r\n"
          "  r = VtLutSetControl(LUT_8TONES, Lut(0), 9)\r\n"
          "  If c = 0 Then\r\n"
          "   For i = 0 To 255\r\n"
          "    Free(i) = i + (i Mod 9)\r\n"
          "    If Free(i) > 255 Then Free(i) = 255\r\n"
          "   Next i\r\n"
          "   r = VtLutSetControl(LUT_FREEFORM, Free(0), 256)\r\n"
          "  End If\r\n"
          "  r = VtLutSetAttr(113, 0)\r\n"
          "  Show \"gamma\" & CStr(c), VtLutData(5, tb(0))\r\n"
          " Next c\r\n"
          " r = VtLutSetAttr(118, 0)\r\n";
}

std::vector<long> expectedValues(int c, long gamma)
{
    return {60 + c, (40 + 10 * c) * 90 / 100, gamma};
}

std::vector<long> expectedPoints(int c, unsigned base)
{
    std::vector<long> v;
    if (base == 5)
        return {20 + c, 0, 230 - c, 255};
    if (base == 9) {
        const int in[5] = {0, 63, 127, 191, 255};
        for (int i = 0; i < 5; ++i)
            v.insert(v.end(), {in[i], 60 * i + c});
    } else {
        const int in[9] = {0, 31, 63, 95, 127, 159, 191, 223, 255};
        for (int i = 0; i < 9; ++i)
            v.insert(v.end(), {in[i], 250 - 28 * i - c});
    }
    return v;
}

struct RoundTrip {
    const char* name;
    const char* type;
    int channels;
    size_t entries;
};

void PrintTo(const RoundTrip& t, std::ostream* out)
{
    *out << t.name;
}

class LutFileRoundTrip : public ::testing::TestWithParam<RoundTrip> { };

TEST_P(LutFileRoundTrip, EveryChannelSavedAsSetAndLoadedBack)
{
    const RoundTrip& t = GetParam();
    const std::string folder = freshFolder(std::string("lut-") + t.name);
    const std::string first = folder + "/first.lut", second = folder + "/second.lut";
    const batch_run::Outcome o = batch_run::runMacro("Main",
        "Sub Main()\r\n Dim doc As Long, tb(383) As Integer\r\n doc = VtWsCreate(32, 16, 72, " + std::string(t.type)
            + ")\r\n" + settingsOf(t.channels) + " Show \"save\", VtLutSave(\"" + first
            + "\", \"abc\")\r\n"
              " Show \"reset\", VtLutReset(4, 7)\r\n"
              " Show \"b\", VtLutData(3, tb(0))\r\n"
              " Show \"load\", VtLutLoad(\""
            + first + "\")\r\n Show \"again\", VtLutSave(\"" + second + "\", \"abc\")\r\nEnd Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(shown(o.out, "save"), 0) << o.out << o.err;
    EXPECT_EQ(shown(o.out, "reset"), 0) << o.out;
    EXPECT_EQ(shown(o.out, "b"), 50) << "the reset brightness\n" << o.out;
    EXPECT_EQ(shown(o.out, "load"), 0) << o.out << o.err;
    EXPECT_EQ(shown(o.out, "again"), 0) << o.out << o.err;
    // Loaded back, the settings and the tables the core makes of them are
    // those saved.
    const std::string saved = readBytes(first);
    ASSERT_NE(saved, "<missing>");
    EXPECT_TRUE(readBytes(second) == saved) << "the file saved after loading differs";

    if (!havePython())
        GTEST_SKIP() << "no python3";
    const Parsed p = parseFileWithPython(first);
    EXPECT_EQ(p.mark, 0x4949u);
    EXPECT_EQ(p.version, 512u);
    EXPECT_EQ(p.entries.size(), t.entries);
    ASSERT_NE(p.value(29), nullptr);
    EXPECT_EQ(*p.value(29), std::vector<long>({t.channels}));
    ASSERT_NE(p.value(0), nullptr);
    EXPECT_EQ(*p.value(0), std::vector<long>({'a', 'b', 'c', 0}));
    EXPECT_EQ(p.entries[0].where, "inline") << "a description of 3 characters lies in its entry";
    for (int c = 0; c < t.channels; ++c) {
        SCOPED_TRACE("channel " + std::to_string(c));
        const long gamma = shown(o.out, "gamma" + std::to_string(c));
        ASSERT_NE(p.value(static_cast<unsigned>(1 + c)), nullptr);
        EXPECT_EQ(*p.value(static_cast<unsigned>(1 + c)), expectedValues(c, gamma));
        for (unsigned base : {5u, 9u, 13u}) {
            ASSERT_NE(p.value(base + static_cast<unsigned>(c)), nullptr);
            EXPECT_EQ(*p.value(base + static_cast<unsigned>(c)), expectedPoints(c, base)) << "tag " << base + c;
        }
        ASSERT_NE(p.value(static_cast<unsigned>(21 + c)), nullptr);
        std::vector<long> free(256, 0);
        if (c == 0)
            for (int i = 0; i < 256; ++i)
                free[static_cast<size_t>(i)] = std::min(255, i + (i % 9)) - i;
        EXPECT_EQ(*p.value(static_cast<unsigned>(21 + c)), free);
    }
    const unsigned firstTable = t.channels == 1 ? 25 : 26;
    for (unsigned tag = firstTable; tag < firstTable + (t.channels == 1 ? 1u : 3u); ++tag) {
        ASSERT_NE(p.value(tag), nullptr) << "tag " << tag;
        EXPECT_EQ(p.value(tag)->size(), 256u);
    }
}

INSTANTIATE_TEST_SUITE_P(ImageTypes, LutFileRoundTrip,
    ::testing::Values(RoundTrip {"grey", "IMC_GRAY", 1, 8}, RoundTrip {"grey16", "6", 1, 8},
        RoundTrip {"colour", "IMC_RGB", 4, 25}, RoundTrip {"colour48", "9", 4, 25}),
    [](const ::testing::TestParamInfo<RoundTrip>& i) { return std::string(i.param.name); });

// A LUT file of `channels` by Python's struct module, as the layout says,
// with brightness 70 + c, contrast 30 + c and gamma index 40 + c.
void writeWithPython(const std::string& path, int channels, int version = 512, int cut = 0)
{
    const std::string script = lutpython::tempPath("write.py");
    std::ofstream(script) << "import struct, sys\n"
                             "path, channels, version, cut = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), "
                             "int(sys.argv[4])\n"
                             "blocks = b''; entries = []\n"
                             "def add(tag, typ, val):\n"
                             "    global blocks\n"
                             "    if len(val) <= 4:\n"
                             "        entries.append(struct.pack('<HHI', tag, typ, len(val)) + val.ljust(4, b'\\0'))\n"
                             "    else:\n"
                             "        entries.append(struct.pack('<HHII', tag, typ, len(val), 8 + len(blocks)))\n"
                             "        blocks += val\n"
                             "add(0, 2, b'py\\0')\n"
                             "add(29, 3, struct.pack('<H', channels))\n"
                             "for c in range(channels):\n"
                             "    add(1 + c, 2, struct.pack('<3H', 70 + c, 30 + c, 40 + c))\n"
                             "d = 8 + len(blocks)\n"
                             "data = struct.pack('<HHI', 0x4949, version, d) + blocks + struct.pack('<H', "
                             "len(entries)) + b''.join(entries) + b'\\0' * 4\n"
                             "open(path, 'wb').write(data[:cut] if cut else data)\n";
    const std::string command = "python3 " + script + " " + path + " " + std::to_string(channels) + " "
        + std::to_string(version) + " " + std::to_string(cut);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::remove(script.c_str());
}

// Channels loaded are the fewer of the file's and the image's: a
// four-channel file into a grey image sets its one channel; a one-channel
// file into a colour image sets channel 0 and leaves 1 to 3 at their reset
// values.
TEST(LutFileMacros, ChannelsLoadedAreTheFewerOfFileAndImage)
{
    if (!havePython())
        GTEST_SKIP() << "no python3";
    const std::string folder = freshFolder("lut-channels");
    writeWithPython(folder + "/four.lut", 4);
    writeWithPython(folder + "/one.lut", 1);
    const batch_run::Outcome o = batch_run::runMacro("Main",
        "Sub Main()\r\n Dim doc As Long, c As Integer, r As Long, tb(383) As Integer\r\n"
        " doc = VtWsCreate(32, 16, 72, IMC_GRAY)\r\n"
        " Show \"grey\", VtLutLoad(\""
            + folder
            + "/four.lut\")\r\n"
              " r = VtLutSetAttr(113, 0)\r\n"
              " Show \"gb\", VtLutData(3, tb(0))\r\n Show \"gk\", VtLutData(4, tb(0))\r\n Show \"gg\", VtLutData(5, "
              "tb(0))\r\n"
              " doc = VtWsCreate(32, 16, 72, IMC_RGB)\r\n"
              " r = VtLutSetAttr(113, 0)\r\n"
              " Show \"reset\", VtLutData(5, tb(0))\r\n"
              " Show \"colour\", VtLutLoad(\""
            + folder
            + "/one.lut\")\r\n"
              " For c = 0 To 3\r\n  r = VtLutSetAttr(118, c)\r\n  r = VtLutSetAttr(113, 0)\r\n"
              "  Show \"b\" & CStr(c), VtLutData(3, tb(0))\r\n  Show \"k\" & CStr(c), VtLutData(4, tb(0))\r\n"
              "  Show \"g\" & CStr(c), VtLutData(5, tb(0))\r\n Next c\r\nEnd Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(shown(o.out, "grey"), 0) << o.out << o.err;
    EXPECT_EQ(shown(o.out, "gb"), 70);
    EXPECT_EQ(shown(o.out, "gk"), 30);
    EXPECT_EQ(shown(o.out, "gg"), 40);
    EXPECT_EQ(shown(o.out, "colour"), 0) << o.out << o.err;
    EXPECT_EQ(shown(o.out, "b0"), 70);
    const long resetGamma = shown(o.out, "reset");
    for (int c = 1; c < 4; ++c) {
        EXPECT_EQ(shown(o.out, "b" + std::to_string(c)), 50) << c;
        EXPECT_EQ(shown(o.out, "k" + std::to_string(c)), 45) << c;
        EXPECT_EQ(shown(o.out, "g" + std::to_string(c)), resetGamma) << c;
    }
}

// Files that cannot be used, names that name none, and no image: each
// answers its code, a file error is said on the error output with the
// file's name, and the display settings stay as the macro made them
// (brightness 77).
TEST(LutFileMacros, BadFilesAndArgumentsAnswerTheirCodeAndChangeNothing)
{
    if (!havePython())
        GTEST_SKIP() << "no python3";
    const std::string folder = freshFolder("lut-bad");
    writeWithPython(folder + "/v513.lut", 1, 513);
    writeWithPython(folder + "/cut.lut", 1, 512, 20);
    writeWithPython(folder + "/header.lut", 1, 512, 8);
    batch_run::writeText(folder + "/text.lut", "[not a LUT file]\n");
    std::filesystem::create_directories(folder + "/folder.lut");
    struct Case {
        const char* name;
        std::string call;
        long answer;
        std::string said; // on the error output
    };
    const std::vector<Case> cases = {
        {"load, no such file", "VtLutLoad(\"" + folder + "/none.lut\")", -3007, "Open error " + folder + "/none.lut"},
        {"load, empty name", "VtLutLoad(\"\")", -3007, "Open error"},
        {"load, version 513", "VtLutLoad(\"" + folder + "/v513.lut\")", -3009, "Read error " + folder + "/v513.lut"},
        {"load, cut short", "VtLutLoad(\"" + folder + "/cut.lut\")", -3009, "Read error " + folder + "/cut.lut"},
        {"load, header only", "VtLutLoad(\"" + folder + "/header.lut\")", -3009, "cut short"},
        {"load, a text file", "VtLutLoad(\"" + folder + "/text.lut\")", -3009, "not a LUT file"},
        {"load, a folder", "VtLutLoad(\"" + folder + "/folder.lut\")", -3009, "Read error"},
        {"save, no such folder", "VtLutSave(\"" + folder + "/none/x.lut\", \"\")", -3008,
            "Create error " + folder + "/none/x.lut"},
        {"save, empty name", "VtLutSave(\"\", \"\")", -3008, "Create error"},
        {"save onto a folder", "VtLutSave(\"" + folder + "/folder.lut\", \"d\")", -3008, "folder.lut"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const batch_run::Outcome o = batch_run::runMacro("Main",
            "Sub Main()\r\n Dim doc As Long, r As Long, tb(383) As Integer\r\n doc = VtWsCreate(32, 16, 72, "
            "IMC_GRAY)\r\n"
            " r = VtLutSetAttr(LUT_BRIGHTNESS, 77)\r\n Show \"answer\", "
                + c.call + "\r\n r = VtLutSetAttr(113, 0)\r\n Show \"b\", VtLutData(3, tb(0))\r\nEnd Sub\r\n");
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(shown(o.out, "answer"), c.answer) << o.out << o.err;
        EXPECT_EQ(shown(o.out, "b"), 77) << "the settings are as they were\n" << o.out;
        EXPECT_NE(o.err.find(c.said), std::string::npos) << o.err;
    }
    // Nothing was made beside the files.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> {"cut.lut", "folder.lut", "header.lut", "text.lut", "v513.lut"}));

    // Without an image: -5 and no file.
    const batch_run::Outcome none = batch_run::runMacro("Main",
        "Sub Main()\r\n Show \"save\", VtLutSave(\"" + folder + "/x.lut\", \"\")\r\n Show \"load\", VtLutLoad(\""
            + folder + "/cut.lut\")\r\nEnd Sub\r\n");
    EXPECT_EQ(shown(none.out, "save"), -5) << none.out << none.err;
    EXPECT_EQ(shown(none.out, "load"), -5) << none.out << none.err;
    EXPECT_FALSE(std::filesystem::exists(folder + "/x.lut"));
}

// A save over an existing LUT file that cannot be written whole (a full
// disk, a read-only one) answers -3008, names the file on the error output
// and leaves the old file byte for byte, with nothing beside it.
TEST(LutFileMacros, AFailedSaveKeepsTheOldFile)
{
    batch_run::expectFailedSavesKeepTheOldFile(
        freshFolder("lut-disk"), "old.lut", "the old file, which must stay whole", [](const std::string& path) {
            const batch_run::Outcome o = batch_run::runMacro("Main",
                "Sub Main()\r\n Dim doc As Long, tb(383) As Integer\r\n doc = VtWsCreate(32, 16, 72, IMC_RGB)\r\n Show "
                "\"save\", VtLutSave(\""
                    + path + "\", \"new\")\r\nEnd Sub\r\n");
            EXPECT_EQ(shown(o.out, "save"), -3008) << o.out << o.err;
            EXPECT_NE(o.err.find(path), std::string::npos) << o.err;
        });
}

} // namespace
} // namespace lutfilemacrotest
