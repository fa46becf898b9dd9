// A set of measurements saved with VtMeasSave, loaded in a fresh run of the
// program onto a new image of the same size with VtMeasLoad(..,
// MLOAD_RELOAD) and exported with VtMeasSaveData gives byte for byte the
// texts exported before the save: the feature table, the statistics and
// the measurement table with its nominal values and tolerances.
#include "batch_run.h"

#include <gtest/gtest.h>

#include <string>

namespace msrroundtrip {
namespace {

const std::string kPrelude = " Dim r As Long, n As Integer, doc As Long, pts(0 To 15) As Long\r\n"
                             " Dim iPoint As Long, iLine As Long, iSlant As Long, iBox As Long, iTrace As Long\r\n"
                             " doc = VtWsCreate(400, 300, 72, IMC_GRAY)\r\n";

// Every kind VtMeasAdd makes; auto add puts each feature's own measurement
// in the table.  The derived features come last, as the re-creation makes
// them after the features they are made from.
const std::string kFeatures
    = " pts(0) = 12: pts(1) = 14: iPoint = VtMeasAdd(20, 1, pts(0))\r\n"
      " pts(0) = 10: pts(1) = 20: pts(2) = 110: pts(3) = 20: iLine = VtMeasAdd(MEAS_LENGTH, 2, pts(0))\r\n"
      " pts(0) = 10: pts(1) = 60: pts(2) = 120: pts(3) = 75: iSlant = VtMeasAdd(MEAS_LENGTH, 2, pts(0))\r\n"
      " pts(0) = 150: pts(1) = 20: pts(2) = 210: pts(3) = 70: iBox = VtMeasAdd(21, 2, pts(0))\r\n"
      " pts(0) = 250: pts(1) = 30: pts(2) = 290: pts(3) = 71: r = VtMeasAdd(22, 2, pts(0))\r\n"
      " pts(0) = 20: pts(1) = 120: pts(2) = 50: pts(3) = 132: pts(4) = 80: pts(5) = 120: pts(6) = 100: pts(7) = 150\r\n"
      " iTrace = VtMeasAdd(7, 4, pts(0))\r\n"
      " pts(0) = 150: pts(1) = 120: pts(2) = 200: pts(3) = 120: pts(4) = 200: pts(5) = 160: pts(6) = 170: pts(7) = "
      "171\r\n"
      " r = VtMeasAdd(5, 4, pts(0))\r\n"
      " pts(0) = 220: pts(1) = 100: pts(2) = 280: pts(3) = 131: pts(4) = 340: pts(5) = 159: r = VtMeasAdd(23, 3, "
      "pts(0))\r\n"
      " pts(0) = 300: pts(1) = 200: pts(2) = 341: pts(3) = 240: pts(4) = 300: pts(5) = 281: r = VtMeasAdd(24, 3, "
      "pts(0))\r\n"
      " pts(0) = 230: pts(1) = 260: pts(2) = 250: pts(3) = 235: pts(4) = 280: pts(5) = 227: pts(6) = 310: pts(7) = "
      "236\r\n"
      " r = VtMeasAdd(25, 4, pts(0))\r\n"
      " pts(0) = 30: pts(1) = 200: pts(2) = 80: pts(3) = 250: pts(4) = 133: pts(5) = 205: r = VtMeasAdd(27, 3, "
      "pts(0))\r\n"
      " pts(0) = iPoint: pts(2) = iLine: r = VtMeasAdd(26, 2, pts(0))\r\n"
      " pts(0) = iLine: pts(2) = iSlant: r = VtMeasAdd(6, 2, pts(0))\r\n"
      " pts(0) = iLine: pts(2) = iSlant: r = VtMeasAdd(28, 2, pts(0))\r\n"
      " pts(0) = iSlant: pts(2) = iLine: r = VtMeasAdd(29, 2, pts(0))\r\n"
      " pts(0) = iTrace: pts(2) = iSlant: r = VtMeasAdd(30, 2, pts(0))\r\n"
      // Entries of other measurements with nominal values and tolerances.
      " r = VtMeasAddMeasure(iLine, 3, 100, 0.5, 1.5)\r\n"
      " r = VtMeasAddMeasure(iBox, 2, 3000, 25, 10)\r\n"
      " r = VtMeasAddMeasure(iSlant, 9, 8, 0.25, 0.25)\r\n";

std::string exports(const std::string& folder, const std::string& prefix)
{
    return " Show \"features\", VtMeasSaveData(\"" + folder + "/" + prefix
        + "-features.txt\", S_DATA)\r\n"
          " Show \"stats\", VtMeasSaveData(\""
        + folder + "/" + prefix
        + "-stats.txt\", S_STATS)\r\n"
          " Show \"entries\", VtMeasSaveData(\""
        + folder + "/" + prefix + "-entries.txt\", S_DATA2)\r\n";
}

size_t lineCount(const std::string& text)
{
    return batch_run::occurrences(text, "\r\n");
}

TEST(MeasurementFileRoundTripMacro, ExportsAfterALoadInAFreshRunAreTheExportsBeforeTheSave)
{
    const std::string folder = batch_run::freshFolder("msr-roundtrip");
    const std::string file = folder + "/set.msr";
    const std::string count = " n = -1: r = VtMeasGet(1, 0, n): Show \"count\", n\r\n";
    const batch_run::Outcome first = batch_run::runMacro("First",
        "Sub First()\r\n" + kPrelude + kFeatures + count + exports(folder, "a") + " Show \"save\", VtMeasSave(\"" + file
            + "\")\r\nEnd Sub\r\n");
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_NE(first.out.find("features 0\nstats 0\nentries 0\nsave 0\n"), std::string::npos) << first.out << first.err;
    EXPECT_EQ(first.err.find("VtMeasAdd"), std::string::npos) << "every feature was made: " << first.err;

    const batch_run::Outcome second = batch_run::runMacro("Second",
        "Sub Second()\r\n" + kPrelude + " Show \"load\", VtMeasLoad(\"" + file + "\", MLOAD_RELOAD)\r\n" + count
            + exports(folder, "b") + "End Sub\r\n");
    ASSERT_EQ(second.status, 0) << second.err;
    const long made = batch_run::shown(first.out, "count");
    EXPECT_GT(made, 20) << first.out;
    EXPECT_EQ(second.out, "load 0\ncount " + std::to_string(made) + "\nfeatures 0\nstats 0\nentries 0\n") << second.err;
    EXPECT_EQ(second.err.find("was not made"), std::string::npos) << second.err;

    // The texts hold what was made: a header and a row a listed feature, a
    // header and the seven statistics, a header and an entry a feature (auto
    // add) and the three added.
    const std::string features = batch_run::readBytes(folder + "/a-features.txt");
    const std::string entries = batch_run::readBytes(folder + "/a-entries.txt");
    EXPECT_EQ(lineCount(batch_run::readBytes(folder + "/a-stats.txt")), 8u);
    EXPECT_GT(lineCount(features), 15u) << features;
    EXPECT_GE(lineCount(entries), lineCount(features) + 3) << entries;
    for (const char* table : {"features", "stats", "entries"}) {
        SCOPED_TRACE(table);
        const std::string before = batch_run::readBytes(folder + "/a-" + table + ".txt");
        const std::string after = batch_run::readBytes(folder + "/b-" + table + ".txt");
        EXPECT_EQ(after, before);
    }
}

} // namespace
} // namespace msrroundtrip
