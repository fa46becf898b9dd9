// VtPcSaveData from BASIC macros run headless through the program: the
// area table of generated 8-bit and 16-bit images (with and without an
// area of interest and a spatial calibration) holds the division areas
// numpy.digitize gives times the pixel area; the flags choose the lines
// (only the division lines with none); good, too-small and wrong
// arguments; a full or read-only disk answers the file error and leaves
// the old file whole; a transfer puts the table into the spreadsheet
// file.  Every run has a data folder of its own (its last.psc).
#include "area_oracle.h"
#include "batch_run.h"
#include "small_disk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pcareamacrotest {
namespace {

std::string freshFolder(const std::string& name)
{
    return batch_run::freshFolder("pcarea-" + name);
}

using batch_run::readBytes;
using batch_run::shown;

// Runs `lines` in Main with the data and settings folders of `folder`.
batch_run::Outcome run(const std::string& folder, const std::string& lines)
{
    return batch_run::runMacro("Main",
        "Sub Main()\r\n Dim doc As Long, r As Long, h As Long, b(0 To 3) As Long\r\n" + lines + "End Sub\r\n",
        {"XDG_DATA_HOME=" + folder + "/data", "XDG_CONFIG_HOME=" + folder + "/config"});
}

// A 41 x 29 image of random samples written by tifffile.
std::string makeImage(const std::string& folder, bool sixteen)
{
    const std::string path = folder + (sixteen ? "/grey16.tif" : "/grey8.tif");
    const std::vector<std::string> said = areaoracle::numpyLines("import tifffile\n"
                                                                 "rng = np.random.default_rng(2026)\n"
        + std::string(sixteen ? "v = rng.integers(0, 65536, size=(29, 41), dtype=np.uint16)\n"
                              : "v = rng.integers(0, 256, size=(29, 41), dtype=np.uint8)\n")
        + "tifffile.imwrite('" + path + "', v)\nprint('ok')\n");
    return said.size() == 1 && said[0] == "ok" ? path : std::string();
}

struct AreaCase {
    const char* name;
    bool sixteen;
    int box[4];          // left, top, right, bottom; right < 0: none
    double unitX, unitY; // pixels per unit; 0: uncalibrated
};

TEST(PcSaveDataMacro, AreasAreNumpyCountsTimesThePixelArea)
{
    if (!areaoracle::haveNumpy())
        GTEST_SKIP() << "numpy is not installed";
    const std::string folder = freshFolder("areas");
    const AreaCase cases[] = {
        {"8-bit", false, {0, 0, -1, 0}, 0, 0},
        {"8-bit in a box", false, {4, 3, 30, 20}, 0, 0},
        {"8-bit calibrated", false, {0, 0, -1, 0}, 4, 2.5},
        {"8-bit in a box, calibrated", false, {10, 0, 40, 28}, 0.5, 3},
        {"16-bit", true, {0, 0, -1, 0}, 0, 0},
        {"16-bit in a box, calibrated", true, {2, 5, 35, 27}, 4, 2.5},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string image = makeImage(folder, c.sixteen);
        ASSERT_FALSE(image.empty());
        const std::string table = folder + "/areas.pc";
        std::remove(table.c_str());
        std::string lines = " doc = VtWsLoad(\"" + image + "\", \"tif\")\r\n";
        if (c.box[2] >= 0)
            lines += " b(0) = " + std::to_string(c.box[0]) + ": b(1) = " + std::to_string(c.box[1])
                + ": b(2) = " + std::to_string(c.box[2]) + ": b(3) = " + std::to_string(c.box[3])
                + "\r\n Show \"aoi\", VtAoiCreateBox(b(0))\r\n";
        if (c.unitX > 0) {
            std::ostringstream cal;
            cal << " h = VtSCalCreate()\r\n Show \"unit\", VtSCalSetUnit(" << c.unitX << ", " << c.unitY
                << ")\r\n Show \"attach\", VtSCalSetLong(h, 32, 0)\r\n";
            lines += cal.str();
        }
        lines += " Show \"divisions\", VtPcSetDivisions(9)\r\n"
                 " Show \"range\", VtPcSetRange(-1, 15, 240)\r\n"
                 " Show \"save\", VtPcSaveData(\""
            + table + "\", S_X_AXIS + S_STATS)\r\n";
        const batch_run::Outcome o = run(folder, lines);
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(shown(o.out, "save"), 0) << o.out << o.err;
        if (c.box[2] >= 0) {
            EXPECT_EQ(shown(o.out, "aoi"), 0) << o.out;
        }
        if (c.unitX > 0) {
            EXPECT_EQ(shown(o.out, "attach"), 0) << o.out << o.err;
        }

        // numpy: the boundaries L + (k + 1) (U - L) / N, each pixel's
        // display level (a 16-bit value's high byte), the divisions by
        // digitize over the levels L..U; areas are counts times the pixel
        // area, written truncated; percentages of the total.
        std::ostringstream p;
        p << "import tifffile\nv = tifffile.imread('" << image << "').astype(np.int64)\n";
        if (c.box[2] >= 0)
            p << "v = v[" << c.box[1] << ":" << c.box[3] + 1 << ", " << c.box[0] << ":" << c.box[2] + 1 << "]\n";
        p << "d = v.ravel()" << (c.sixteen ? " >> 8" : "") << "\n"
          << "L, U, N = 15, 240, 9\n"
             "b = np.array([L + ((k + 1) * (U - L)) // N for k in range(N)])\n"
             "d = d[(d >= L) & (d <= U)]\n"
             "c = np.bincount(np.digitize(d, b[:-1], right=True), minlength=N)\n"
          << "pa = (1.0 / " << (c.unitX > 0 ? c.unitX : 1.0) << ") * (1.0 / " << (c.unitY > 0 ? c.unitY : 1.0)
          << ")\n"
             "a = c * pa\n"
             "t = c.sum() * pa\n"
             "first = [L] + [int(x) + 1 for x in b[:-1]]\n"
             "for i in range(N):\n"
             "    print(i + 1, first[i], int(b[i]), int(a[i]), repr(float(a[i] / t * 100)))\n"
             "print(repr(float(a.min())), repr(float(a.max())), repr(float(a.mean())), repr(float(a.std())), "
             "repr(float(t)))\n";
        const std::vector<std::string> expected = areaoracle::numpyLines(p.str());
        ASSERT_EQ(expected.size(), 10u) << (expected.empty() ? "" : expected[0]);
        const auto rows = areaoracle::tableFields(readBytes(table));
        ASSERT_EQ(rows.size(), 11u) << readBytes(table);
        for (int i = 0; i < 9; ++i) {
            SCOPED_TRACE("division " + std::to_string(i + 1));
            std::istringstream e(expected[size_t(i)]);
            long number, lower, upper, area;
            double percent;
            e >> number >> lower >> upper >> area >> percent;
            ASSERT_EQ(rows[size_t(i)].size(), 5u);
            EXPECT_EQ(std::atol(rows[size_t(i)][0].c_str()), number);
            EXPECT_EQ(std::atol(rows[size_t(i)][1].c_str()), lower);
            EXPECT_EQ(std::atol(rows[size_t(i)][2].c_str()), upper);
            EXPECT_EQ(std::atol(rows[size_t(i)][3].c_str()), area);
            EXPECT_NEAR(std::atof(rows[size_t(i)][4].c_str()), percent, 1e-6 * std::max(1.0, percent));
            for (const std::string& field : rows[size_t(i)])
                EXPECT_EQ(field.size(), 10u) << "'" << field << "'";
        }
        EXPECT_EQ(rows[9][0], "   Minimum");
        std::istringstream e(expected[9]);
        for (size_t f = 0; f < 5; ++f) {
            double v = 0;
            e >> v;
            EXPECT_NEAR(std::atof(rows[10][f].c_str()), v, 1e-6 * std::max(1.0, std::fabs(v))) << f;
        }
    }
}

// The flags decide the lines: none of S_HEADER, S_X_AXIS and S_STATS
// writes only the division lines; S_APPEND adds to an existing file and
// makes one that does not exist.
TEST(PcSaveDataMacro, FlagsChooseTheLines)
{
    const std::string folder = freshFolder("flags");
    const std::string table = folder + "/t.pc";
    const std::string head = " doc = VtWsCreate(16, 12, 72, IMC_GRAY)\r\n"
                             ""
                             " Show \"divisions\", VtPcSetDivisions(3)\r\n";
    struct Row {
        const char* name;
        std::string flags;
        std::string expected; // the file after the command
    };
    const std::string titles = "       区分\t     下限値\t       上限値\t      絶対面積\t%% of total\r\n";
    const std::string titlesPlain = "     下限値\t       上限値\t      絶対面積\t%% of total\r\n";
    // 3 divisions over 0..255: 0-85, 86-170, 171-255; a new image is
    // white, its 192 pixels all in the third.
    const std::string plain = "         0\t        85\t         0\t         0\r\n"
                              "        86\t       170\t         0\t         0\r\n"
                              "       171\t       255\t       192\t       100\r\n";
    const std::string numbered = "         1\t         0\t        85\t         0\t         0\r\n"
                                 "         2\t        86\t       170\t         0\t         0\r\n"
                                 "         3\t       171\t       255\t       192\t       100\r\n";
    const std::string stats = "   Minimum\t   Maximum\t      Mean\t Std. Dev.\tTotal Area\r\n"
                              "         0\t       192\t        64\t 90.509668\t       192\r\n";
    const Row rows[] = {
        {"no flags: the division lines only", "0", plain},
        {"titles", "S_HEADER", titlesPlain + plain},
        {"division numbers", "S_X_AXIS", numbered},
        {"statistics", "S_STATS", plain + stats},
        {"all three", "S_HEADER + S_X_AXIS + S_STATS", titles + numbered + stats},
        {"appended", "S_APPEND + S_X_AXIS", titles + numbered + stats + numbered},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const batch_run::Outcome o
            = run(folder, head + " Show \"save\", VtPcSaveData(\"" + table + "\", " + r.flags + ")\r\n");
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(shown(o.out, "save"), 0) << o.out << o.err;
        EXPECT_EQ(readBytes(table), r.expected);
    }
    // Appending to a file that does not exist makes it.
    const std::string fresh = folder + "/fresh.pc";
    const batch_run::Outcome o
        = run(folder, head + " Show \"save\", VtPcSaveData(\"" + fresh + "\", S_APPEND + S_X_AXIS)\r\n");
    EXPECT_EQ(shown(o.out, "save"), 0) << o.out << o.err;
    EXPECT_EQ(readBytes(fresh), numbered);
}

TEST(PcSaveDataMacro, GoodTooSmallAndWrongArguments)
{
    const std::string folder = freshFolder("arguments");
    const std::string table = folder + "/t.pc";
    struct Row {
        const char* name;
        std::string lines;
        long answer;
        const char* err;         // a part of the error output, or ""
        const char* fileContent; // "<missing>" or a prefix of the file
    };
    const std::string image = " doc = VtWsCreate(16, 12, 72, IMC_GRAY)\r\n";
    const std::string save = " Show \"save\", VtPcSaveData(\"" + table + "\", ";
    const Row rows[] = {
        {"no image window", " Show \"save\", VtPcSaveData(\"" + table + "\", S_HEADER)\r\n", -5,
            "no image window is open", "<missing>"},
        {"no pseudo-colour yet: the titles alone", image + save + "S_HEADER)\r\n", 0, "",
            "     下限値\t       上限値\t      絶対面積\t%% of total\r\n"},
        {"one division", image + " r = VtPcSetDivisions(1)\r\n" + save + "0)\r\n", 0, "",
            "         0\t       255\t       192\t       100\r\n"},
        {"flags the table does not know", image + save + "&H8000)\r\n", -7, "the flags are S_APPEND", "<missing>"},
        {"flags of -1", image + save + "-1)\r\n", -7, "the flags are S_APPEND", "<missing>"},
        {"a folder that does not exist",
            image + " Show \"save\", VtPcSaveData(\"" + folder + "/none/t.pc\", S_HEADER)\r\n", -3008,
            "/none/t.pc (No such file or directory)", "<missing>"},
        {"a folder in place of the file", image + " Show \"save\", VtPcSaveData(\"" + folder + "\", S_HEADER)\r\n",
            -3008, "ﾌｧｲﾙを書込めません", "<missing>"},
        {"no file name and no clipboard", image + " Show \"save\", VtPcSaveData(\"\", S_HEADER)\r\n", 0, "",
            "<missing>"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::filesystem::remove_all(folder + "/data");
        std::remove(table.c_str());
        const batch_run::Outcome o = run(folder, r.lines);
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(shown(o.out, "save"), r.answer) << o.out << o.err;
        EXPECT_NE(o.err.find(r.err), std::string::npos) << o.err;
        const std::string content = readBytes(table);
        if (std::string(r.fileContent) == "<missing>") {
            EXPECT_EQ(content, "<missing>");
        } else {
            EXPECT_EQ(content.rfind(r.fileContent, 0), 0u) << content;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/none"));
}

// S_DDE puts the table on the clipboard and into the spreadsheet file of
// the user's data folder, at the target cell; no receiver takes it, which
// is said, and the command still answers 0.
TEST(PcSaveDataMacro, ATransferLandsInTheSheetFile)
{
    const std::string folder = freshFolder("transfer");
    const batch_run::Outcome o = run(folder,
        " doc = VtWsCreate(16, 12, 72, IMC_GRAY)\r\n r = VtPcSetDivisions(2)\r\n"
        " Show \"dde\", VtPcSaveData(\"\", S_DDE + S_X_AXIS)\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(shown(o.out, "dde"), 0) << o.out << o.err;
    const std::string sheet = readBytes(folder + "/data/VistrelPrime/Transfer/Sheet1.csv");
    // A new image is white: its 192 pixels are in the second division.
    // The sheet keeps each field as the table has it, padded.
    EXPECT_NE(
        sheet.find("\"         1\",\"         0\",\"       127\",\"         0\",\"         0\""), std::string::npos)
        << sheet;
    EXPECT_NE(
        sheet.find("\"         2\",\"       128\",\"       255\",\"       192\",\"       100\""), std::string::npos)
        << sheet;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        EXPECT_EQ(e.path().filename().string().rfind("TEMP$$$", 0), std::string::npos) << e.path();
}

// Ten divisions over the five levels 0..4 share them (boundaries 0 0 1 1
// 2 2 2 3 3 4): a division whose boundary equals the one before covers no
// level, and its line starts at the level after the previous division's
// last, above its own last level.
TEST(PcSaveDataMacro, AnEmptyDivisionStartsAfterThePreviousOne)
{
    const std::string folder = freshFolder("empty");
    const std::string table = folder + "/t.pc";
    const batch_run::Outcome o = run(folder,
        " doc = VtWsCreate(16, 12, 72, IMC_GRAY)\r\n Show \"divisions\", VtPcSetDivisions(10)\r\n"
        " Show \"range\", VtPcSetRange(-1, 0, 4)\r\n Show \"save\", VtPcSaveData(\""
            + table + "\", S_X_AXIS)\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(shown(o.out, "save"), 0) << o.out << o.err;
    const auto rows = areaoracle::tableFields(readBytes(table));
    ASSERT_EQ(rows.size(), 10u) << readBytes(table);
    const int bounds[10] = {0, 0, 1, 1, 2, 2, 2, 3, 3, 4};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE("division " + std::to_string(i + 1));
        EXPECT_EQ(std::atoi(rows[size_t(i)][1].c_str()), i == 0 ? 0 : bounds[i - 1] + 1);
        EXPECT_EQ(std::atoi(rows[size_t(i)][2].c_str()), bounds[i]);
        // A new image is white: nothing lies in 0..4.
        EXPECT_EQ(std::atoi(rows[size_t(i)][3].c_str()), 0);
    }
}

// A table that cannot be written whole (a full disk, a read-only one)
// answers -3008, names the file on the error output and leaves the old
// file byte for byte, with nothing beside it, appending or not.
TEST(PcSaveDataMacro, AFailedSaveKeepsTheOldFile)
{
    const std::string folder = freshFolder("disk");
    const std::string disk = folder + "/disk";
    std::filesystem::create_directories(disk);
    const std::string old = "the old table, which must stay whole\r\n";
    for (const char* flags : {"S_HEADER + S_X_AXIS + S_STATS", "S_APPEND + S_HEADER"}) {
        SCOPED_TRACE(flags);
        batch_run::expectFailedSavesKeepTheOldFile(disk, "old.pc", old, [&](const std::string& path) {
            const batch_run::Outcome o = run(folder,
                " doc = VtWsCreate(400, 300, 72, IMC_GRAY)\r\n r = VtPcSetDivisions(256)\r\n"
                " Show \"save\", VtPcSaveData(\""
                    + path + "\", " + flags + ")\r\n");
            EXPECT_EQ(shown(o.out, "save"), -3008) << o.out << o.err;
            EXPECT_NE(o.err.find(path), std::string::npos) << o.err;
        });
    }
}

} // namespace
} // namespace pcareamacrotest
