// Olympus sets opened from BASIC macros run by the program headless: the
// folder form and the same set packed as a compound file, through VtWsLoad,
// VtSeqOpen and VtSeqOpenEx with good, too-small and wrong arguments; the
// code each answers and the words on the error output, and the images
// loaded saved as TIFF by the macro and read back with libtiff.
#include "macro_cases.h"
#include "oif_sets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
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

} // namespace oif_macro_test
