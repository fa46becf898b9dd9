// VtMeasSave and VtMeasLoad from BASIC macros run headless: a save read
// back by the Python reader and loaded again onto a new image, the
// answers and words of missing files, bad modes, wrong files and saves
// that cannot be written, and a save onto a full disk that keeps the
// previous file byte for byte.
#include "macro_cases.h"
#include "msrfile_oracle.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <string>
#include <vector>

namespace msrfilemacro {
namespace {

const std::string kPrelude = " Dim r As Long, n As Integer, doc As Long, pts(0 To 4095) As Long\r\n";
const std::string kImage = " doc = VtWsCreate(200, 150, 72, IMC_GRAY)\r\n";
// A line from (10, 20) to (110, 20) with its length in the table (auto
// add), a point at (5, 6), and the distance between them.
const std::string kFeatures = " pts(0) = 10: pts(1) = 20: pts(2) = 110: pts(3) = 20: r = VtMeasAdd(4, 2, pts(0))\r\n"
                              " pts(0) = 5: pts(1) = 6: r = VtMeasAdd(20, 1, pts(0))\r\n";
const std::string kCount = " n = -1: r = VtMeasGet(1, 0, n): Show \"count\", n\r\n";

std::string save(const std::string& path)
{
    return " Show \"save\", VtMeasSave(\"" + path + "\")\r\n";
}

std::string load(const std::string& path, int mode)
{
    return " Show \"load\", VtMeasLoad(\"" + path + "\", " + std::to_string(mode) + ")\r\n";
}

TEST(MeasurementFileMacro, ASavedFileReadsInPythonAndLoadsOntoANewImage)
{
    const std::string folder = batch_run::freshFolder("msr-macro-save");
    const std::string path = folder + "/two.msr";
    const std::string lines
        = kImage + kFeatures + save(path) + kImage + kCount /* no features: -6, n untouched */ + load(path, 2) + kCount;
    macro_cases::expectCase(
        {"SaveAndLoad", lines, 0, "save 0\ncount -1\nload 0\ncount 2\n", ""}, macro_cases::kShowHelpers, kPrelude);
    int status = 0;
    const std::string got = msrtest::ReadWithOracle({path}, status);
    ASSERT_EQ(status, 0) << got;
    vtmsur::msrfile::Contents want;
    want.width = 200;
    want.height = 150;
    // The line's length (3) and the point's position (0) are their data codes.
    want.features = {msrtest::Record(1, 1, "L1", 3, {10, 20, 110, 20}), msrtest::Record(0, 2, "P1", 0, {5, 6})};
    // Auto add puts each new feature's current measurement in the table.
    const std::string head = msrtest::ExpectedLines(want);
    EXPECT_EQ(got.substr(0, got.find("entry")), head.substr(0, head.find("values"))) << got;
    EXPECT_NE(got.find("entry 1 3 "), std::string::npos) << got;
}

TEST(MeasurementFileMacro, GoodTooSmallAndWrongArguments)
{
    const std::string folder = batch_run::freshFolder("msr-macro-cases");
    batch_run::writeText(folder + "/text.msr", "not a measurement file at all, only words\n");
    vtmsur::msrfile::Contents empty;
    std::vector<uint8_t> v46 = vtmsur::msrfile::Encode(empty);
    v46[22] = 6;
    msrtest::WriteMsrFile(folder + "/v46.msr", v46);
    std::vector<uint8_t> v35 = v46;
    v35[22] = 5;
    v35[23] = 3;
    msrtest::WriteMsrFile(folder + "/v35.msr", v35);
    std::vector<uint8_t> cut = vtmsur::msrfile::Encode(empty);
    cut.resize(40);
    msrtest::WriteMsrFile(folder + "/cut.msr", cut);
    msrtest::WriteMsrFile(folder + "/empty.msr", vtmsur::msrfile::Encode(empty));
    const std::string line = kFeatures;
    const macro_cases::Case cases[] = {
        {"LoadAnEmptyFile", load(folder + "/empty.msr", 2) + kCount, 0, "load 0\ncount 0\n", ""},
        {"LoadInteractiveAnEmptyFile", load(folder + "/empty.msr", 1) + kCount, 0, "load 0\ncount 0\n", ""},
        {"LoadMissing", load(folder + "/none.msr", 2), 0, "load -7\n", "ファイルを開けません"},
        {"LoadAFolder", load(folder, 2), 0, "load -7\n", "VtMeasLoad"},
        {"LoadNoName", load("", 2), 0, "load -7\n", "no file is named"},
        {"LoadBadMode", load(folder + "/empty.msr", 3), 0, "load -7\n", "not 1 or 2"},
        {"LoadText", line + load(folder + "/text.msr", 2) + kCount, 0, "load -7\ncount 2\n", "ファイル形式が違います"},
        {"LoadVersion46", line + load(folder + "/v46.msr", 2) + kCount, 0, "load -7\ncount 2\n",
            "バージョンが違います"},
        {"LoadVersion35", load(folder + "/v35.msr", 2), 0, "load -7\n", "ファイル形式が違います"},
        {"LoadCut", line + load(folder + "/cut.msr", 2) + kCount, 0, "load -7\ncount 2\n", "ファイルを読み込めません"},
        {"SaveWithoutFeatures", save(folder + "/x.msr"), 0, "save -6\n", "no measurements"},
        {"SaveIntoAMissingFolder", line + save(folder + "/none/x.msr"), 0, "save -7\n", "ファイルを開けません"},
        {"SaveOntoAFolder", line + save(folder), 0, "save -7\n", "ファイルを開けません"},
        {"SaveNoName", line + save(""), 0, "save -7\n", "no file is named"},
    };
    macro_cases::expectCases(std::vector<macro_cases::Case>(std::begin(cases), std::end(cases)),
        macro_cases::kShowHelpers, kPrelude + kImage);
}

TEST(MeasurementFileMacro, ASaveOntoAFullDiskKeepsThePreviousFile)
{
    const std::string folder = batch_run::freshFolder("msr-macro-full");
    const std::string disk = folder + "/disk";
    ASSERT_EQ(system(("mkdir -p '" + disk + "'").c_str()), 0);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "no small disk can be mounted here";
    const std::string path = disk + "/kept.msr";
    // A first save of two features fits; a trace of 2000 points does not.
    std::string big = " For r = 0 To 3999: pts(r) = (r Mod 140) + 5: Next r\r\n r = VtMeasAdd(7, 2000, pts(0))\r\n";
    const std::string lines = kImage + kFeatures + save(path) + big + save(path);
    const batch_run::Outcome o
        = batch_run::runMacro("Full", "Sub Full()\r\n" + kPrelude + lines + "End Sub\r\n" + macro_cases::kShowHelpers);
    const std::string before = batch_run::readBytes(path);
    const std::vector<std::string> left = batch_run::namesIn(disk);
    umount(disk.c_str());
    EXPECT_NE(o.out.find("save 0\nsave -7\n"), std::string::npos) << o.out << o.err;
    EXPECT_NE(o.err.find("ファイルに書き込めません"), std::string::npos) << o.err;
    // The first file whole, and no temporary file beside it.
    EXPECT_EQ(left, std::vector<std::string> {"kept.msr"});
    vtmsur::msrfile::Contents c;
    std::string why;
    ASSERT_EQ(vtmsur::msrfile::Decode(reinterpret_cast<const uint8_t*>(before.data()), before.size(), c, why),
        vtmsur::msrfile::kFileOk)
        << why;
    EXPECT_EQ(c.features.size(), 2u);
}

} // namespace

} // namespace msrfilemacro
