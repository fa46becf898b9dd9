// Olympus sets opened from BASIC macros run by the program headless: the
// folder form and the same set packed as a compound file, through VtWsLoad,
// VtSeqOpen and VtSeqOpenEx with good, too-small and wrong arguments; the
// code each answers and the words on the error output, and the images
// loaded saved as TIFF by the macro and read back with libtiff.
#include "macro_cases.h"
#include "oif_sets.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace oif_macro_test {

using format_test::MacroCase;
using oif_sets::OifSet;
using oif_sets::pixel;

// The pages of file frames `files` of a 5 x 4 set, 8 or 16 bits a sample.
std::vector<std::vector<int>> pagesOf(const std::vector<int>& files, bool deep = false)
{
    std::vector<std::vector<int>> pages;
    for (int k : files) {
        std::vector<int> page;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                page.push_back(deep ? pixel(k, x, y) : pixel(k, x, y) & 0xFF);
        pages.push_back(page);
    }
    return pages;
}

// 2 channels x 3 planes, the channel varying fastest in the files: the
// output frames are channel 1's planes, then channel 2's.
const std::vector<int> kAll = {0, 2, 4, 1, 3, 5};

class OifMacro : public testing::Test {
protected:
    void SetUp() override
    {
        dir = format_test::freshDir("oif_macro");
        OifSet good;
        good.depth = 1;
        good.validBits = "8";
        good.write(dir + "/good");
        ASSERT_TRUE(oif_sets::packTree(dir + "/good.oib", oif_sets::treeOfSet(dir + "/good", good)));

        OifSet deep;
        deep.write(dir + "/deep");
        ASSERT_TRUE(oif_sets::packTree(dir + "/deep.oib", oif_sets::treeOfSet(dir + "/deep", deep)));

        // A frame missing: file frame 3, channel 2's second plane.
        OifSet broken = good;
        broken.afterWrite = [](const std::string& f) { std::filesystem::remove(f + "/s_C002Z002.tif"); };
        broken.write(dir + "/broken");
        oif_sets::PackedTree tree = oif_sets::treeOfSet(dir + "/good", good);
        auto& streams = tree.storages[0].streams;
        for (size_t i = 0; i < streams.size(); ++i)
            if (streams[i].first == "s_C002Z002.tif")
                streams.erase(streams.begin() + static_cast<long>(i));
        ASSERT_TRUE(oif_sets::packTree(dir + "/broken.oib", tree));

        format_test::writeFile(dir + "/plain.oib", "[OibSaveInfo]\r\nMainFileName=cells.oif\r\n");
    }

    void runCases(const std::vector<MacroCase>& cases) { format_test::runMacroCases(dir, cases); }

    std::string load(const std::string& file, const std::string& format) const
    {
        return "VtWsLoad(\"" + dir + "/" + file + "\", \"" + format + "\")";
    }
    std::string open(const std::string& file, const std::string& rest) const
    {
        return "VtSeqOpen(\"" + dir + "/" + file + "\", \"oif\", " + rest + ")";
    }

    std::string dir;
};

TEST_F(OifMacro, VtWsLoadWithGoodTooSmallAndWrongArguments)
{
    runCases({
        {"folder by format", load("good/cells.oif", "oif"), "", pagesOf(kAll), nullptr, 8},
        {"folder by extension", load("good/cells.oif", ""), "", pagesOf(kAll), nullptr, 8},
        {"compound by format", load("good.oib", "oif"), "", pagesOf(kAll), nullptr, 8},
        {"compound by extension", load("good.oib", ""), "", pagesOf(kAll), nullptr, 8},
        {"16-bit folder", load("deep/cells.oif", "oif"), "", pagesOf(kAll, true), nullptr, 16},
        {"16-bit compound", load("deep.oib", "oif"), "", pagesOf(kAll, true), nullptr, 16},
        {"empty path", "VtWsLoad(\"\", \"oif\")", "-7", {}, "argument"},
        {"missing folder text", load("none.oif", "oif"), "-1", {}, "none.oif: the file cannot be opened"},
        {"missing compound file", load("none.oib", "oif"), "-1", {}, "none.oib: the file cannot be opened"},
        {"frame file missing", load("broken/cells.oif", "oif"), "-1", {}, "s_C002Z002.tif of IniFileName3 is missing"},
        {"frame stream missing", load("broken.oib", "oif"), "-1", {},
            "broken.oib: a header field is damaged: the TIFF stream s_C002Z002.tif cannot be read"},
        {"not a compound file", load("plain.oib", "oif"), "-1", {},
            "plain.oib: a header field is damaged: the file is not a compound file"},
        {"other format", load("good/cells.oif", "inf"), "-1", {}, nullptr},
        {"numbers", "VtWsLoad(5, 6)", "-1", {}, "unknown format"},
    });
}

// A call without its format does not run at all.
TEST_F(OifMacro, VtWsLoadWithoutItsFormatIsRefused)
{
    const batch_run::Outcome o
        = format_test::runMacro(dir, "Sub Main\r\n Print VtWsLoad(\"" + dir + "/good.oib\")\r\nEnd Sub\r\n");
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.err.find("Argument not optional"), std::string::npos) << o.err;
}

// VtSeqOpen (path, format, first, count) and VtSeqOpenEx (..., interval):
// the output frames chosen, channel by channel, from either form.
TEST_F(OifMacro, VtSeqOpenWithGoodTooSmallAndWrongArguments)
{
    runCases({
        {"channel 2 of the folder", open("good/cells.oif", "3, 3"), "", pagesOf({1, 3, 5}), nullptr, 8},
        {"channel 2 of the compound file", open("good.oib", "3, 3"), "", pagesOf({1, 3, 5}), nullptr, 8},
        {"all frames", open("good.oib", "0, 6"), "", pagesOf(kAll), nullptr, 8},
        {"last frame", open("good/cells.oif", "5, 1"), "", pagesOf({5}), nullptr, 8},
        {"every second frame", "VtSeqOpenEx(\"" + dir + "/good.oib\", \"oif\", 0, 6, 2)", "", pagesOf({0, 4, 3}),
            nullptr, 8},
        {"every second frame of the folder", "VtSeqOpenEx(\"" + dir + "/good/cells.oif\", \"oif\", 0, 6, 2)", "",
            pagesOf({0, 4, 3}), nullptr, 8},
        // The missing frame is not among those chosen.
        {"frames before the missing stream", open("broken.oib", "0, 2"), "", pagesOf({0, 2}), nullptr, 8},
        {"frames before the missing file", open("broken/cells.oif", "0, 2"), "", pagesOf({0, 2}), nullptr, 8},
        {"range over the missing stream", open("broken.oib", "3, 2"), "-7", {},
            "the TIFF stream s_C002Z002.tif cannot be read"},
        {"an interval of 0", "VtSeqOpenEx(\"" + dir + "/good.oib\", \"oif\", 0, 6, 0)", "-7", {}, nullptr},
        {"a negative count", open("good.oib", "0, -2"), "-7", {}, nullptr},
        {"beyond the last", open("good/cells.oif", "5, 3"), "-7", {}, nullptr},
        {"missing file", open("none.oib", "0, 1"), "-7", {}, "none.oib: the file cannot be opened"},
        {"other format", "VtSeqOpen(\"" + dir + "/good.oib\", \"inf\", 0, 2)", "-7", {}, nullptr},
    });
}

// Section names and keys in another case than the usual: the acquisition
// software reads them without regard to case, and so must the program.
// Both forms are opened by a macro, which prints the channel name of each
// frame; the names must be those of the usual case.
TEST_F(OifMacro, SectionNamesAndKeysInAnyCaseGiveTheDyeNames)
{
    struct CaseOfText {
        const char* name;
        std::vector<std::pair<std::string, std::string>> replace; // in the main text
        bool upperInfoKeys;                                       // of OIBInfo.txt
    };
    const CaseOfText texts[] = {
        {"usual", {}, false},
        {"Parameters", {{" parameters]", " Parameters]"}}, false},
        {"upper section and key", {{"[Channel 1 parameters]", "[CHANNEL 1 PARAMETERS]"}, {"DyeName", "DYENAME"}}, true},
        {"lower everywhere",
            {{"[Channel 2 parameters]", "[channel 2 parameters]"}, {"DyeName", "dyename"},
                {"[Reference Image Parameter]", "[reference image parameter]"}, {"ImageWidth", "imagewidth"},
                {"[ProfileSaveInfo]", "[profilesaveinfo]"}, {"IniFileName", "inifilename"}},
            false},
    };
    const std::string expected = "[Alexa488][Alexa488][Alexa488][Cy5][Cy5][Cy5]";
    std::string macro = "Sub Main\r\n Dim r As Long\r\n Dim f As Long\r\n Dim s As String\r\n Dim m As String\r\n";
    std::vector<std::string> heads;
    for (const CaseOfText& c : texts) {
        OifSet set;
        set.dyes[1] = "Cy5";
        set.editText = [&c](std::string& t) {
            for (const auto& [from, to] : c.replace) {
                for (size_t at = t.find(from); at != std::string::npos; at = t.find(from, at + to.size()))
                    t.replace(at, from.size(), to);
            }
        };
        const std::string folder = dir + "/case " + c.name;
        set.write(folder);
        oif_sets::PackedTree tree = oif_sets::treeOfSet(folder, set);
        if (c.upperInfoKeys) {
            std::string& info = tree.streams[0].second;
            for (const char* key : {"MainFileName", "Stream"})
                for (size_t at = info.find(key); at != std::string::npos; at = info.find(key, at + 1)) {
                    for (size_t i = at; i < at + std::string(key).size(); ++i)
                        info[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(info[i])));
                }
        }
        ASSERT_TRUE(oif_sets::packTree(folder + ".oib", tree));
        for (const std::string& path : {folder + "/cells.oif", folder + ".oib"}) {
            heads.push_back(path);
            macro += " Print \"[" + path + "]\"\r\n";
            macro += " m = \"\"\r\n";
            macro += " r = VtWsLoad(\"" + path + "\", \"oif\")\r\n";
            macro += " If r < 0 Then Print \"failed \" & CStr(r)\r\n";
            macro += " If r >= 0 Then\r\n";
            macro += "  For f = 0 To 5\r\n";
            macro += "   s = Space$(256)\r\n";
            macro += "   If VtDocGetPropStr(-3, 10, f, s) = 0 Then m = m & \"[\" & Left$(s, InStr(s, Chr$(0)) - 1) & "
                     "\"]\" Else m = m & \"-\"\r\n";
            macro += "  Next f\r\n";
            macro += "  Print m\r\n";
            macro += "  r = VtDocClose()\r\n";
            macro += " End If\r\n";
        }
    }
    macro += "End Sub\r\n";
    const batch_run::Outcome o = format_test::runMacro(dir, macro);
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    for (const std::string& head : heads) {
        SCOPED_TRACE(head);
        const std::string marker = "[" + head + "]\n";
        const size_t at = o.out.find(marker);
        ASSERT_NE(at, std::string::npos) << o.out;
        const size_t from = at + marker.size();
        EXPECT_EQ(o.out.substr(from, o.out.find('\n', from) - from), expected) << o.err;
    }
}

} // namespace oif_macro_test
