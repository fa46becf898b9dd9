// Measurement files beside a reader written from their layout alone: the
// file of a document with every kind of record reads in Python as it was
// saved, and the Python reader refuses the bad versions and the cut files
// with the same codes as the tool's reader.
#include "msrfile_oracle.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace vtmsur::msrfile;

TEST(MeasurementFileOracle, EveryKindOfRecordReadsInPythonAsItWasSaved)
{
    Contents c;
    c.width = 1024;
    c.height = 65535;
    // Kind 19 stands apart because its record carries outline sizes (3 + 2 for its 5 points) and
    // no sources. For the others the name grows by 20 letters a kind, 243 characters for kind 12
    // and 263 for kind 13, so both the one-byte and the 16-bit length are written. The coordinates
    // include both ends of the 32-bit range.
    for (int kind = 0; kind < 22; ++kind) {
        if (kind == 19)
            c.features.push_back(
                msrtest::Record(19, 100 + kind, "スポット", 15, {0, 0, 4, 0, 4, 4, -10, 10, 12, 10}, {}, {3, 2}));
        else
            c.features.push_back(
                msrtest::Record(kind, 100 + kind, "F" + std::to_string(kind) + std::string(kind * 20, 'n'), kind % 16,
                    {kind, -kind, 2147483647, -2147483647 - 1},
                    kind % 3 ? std::vector<uint32_t> {1, 2, 4294967295u} : std::vector<uint32_t> {}));
    }
    c.entries = {{101, 3, 1, 100.125, 0.5, 1e-300}, {109, 11, 0, -2.5, 1e300, 0.1}};
    c.valueDisplay = {0, 1, 4294967295u};
    const std::string folder = batch_run::freshFolder("msr-oracle-kinds");
    msrtest::WriteMsrFile(folder + "/all.msr", Encode(c));
    int status = 0;
    const std::string got = msrtest::ReadWithOracle({folder + "/all.msr"}, status);
    ASSERT_EQ(status, 0) << got;
    EXPECT_EQ(got, msrtest::ExpectedLines(c));
}

TEST(MeasurementFileOracle, BadVersionsAndCutFilesAreRefusedAsPythonRefusesThem)
{
    Contents c;
    c.features = {msrtest::Record(1, 1, "L1", 3, {10, 20, 110, 20}),
        msrtest::Record(19, 2, "S", 15, {1, 2, 3, 4, 5, 6}, {}, {3}), msrtest::Record(9, 3, "D", 11, {}, {1, 2})};
    c.entries = {{1, 3, 1, 1.0, 0.5, 0.5}};
    c.valueDisplay = {9};
    const std::vector<uint8_t> whole = Encode(c);
    const std::string folder = batch_run::freshFolder("msr-oracle-bad");
    std::vector<std::string> paths;
    std::vector<int> ours;
    // Keeps the two lists in step: ours[i] is the answer for paths[i], which the loop over the
    // output relies on.
    const auto add = [&](const std::vector<uint8_t>& bytes) {
        paths.push_back(folder + "/" + std::to_string(paths.size()) + ".msr");
        msrtest::WriteMsrFile(paths.back(), bytes);
        Contents out;
        std::string why;
        ours.push_back(Decode(bytes.data(), bytes.size(), out, why));
    };
    for (uint32_t version : {0x04060000u, 0x03050000u, 0x04040000u, 0x05000000u, 0x03FFFFFFu, 0x04FF0000u}) {
        std::vector<uint8_t> b = whole;
        // The version sits at bytes 20 to 23, low byte first; the rest of the file stays as it
        // was.
        for (int i = 0; i < 4; ++i)
            b[20 + i] = static_cast<uint8_t>(version >> (8 * i));
        add(b);
    }
    // Takes every third length of the 203 bytes, from the empty file to 201.
    for (size_t cut = 0; cut < whole.size(); cut += 3)
        add(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)));
    int status = 0;
    const std::string got = msrtest::ReadWithOracle(paths, status);
    ASSERT_EQ(status, 0) << got;
    std::istringstream in(got);
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        std::string line;
        ASSERT_TRUE(std::getline(in, line));
        // A refused file gives a single line with its code, so there is no block to skip.
        if (line.rfind("error ", 0) == 0) {
            EXPECT_EQ(std::stoi(line.substr(6)), ours[i]);
            continue;
        }
        EXPECT_EQ(ours[i], kFileOk) << line;
        // Skips the rest of this file's block. "end" is tested before another line is fetched, so
        // the next file's first line is left for the next turn.
        while (line != "end" && std::getline(in, line)) { }
    }
    // Agreement alone would not show that the codes are right, so the first three versions, 4.6,
    // 3.5 and 4.4, are checked directly.
    EXPECT_EQ(ours[0], kFileWrongVersion);
    EXPECT_EQ(ours[1], kFileWrongFormat);
    // 4.4 has no value-display list: the 9 of the 4.5 list is left unread.
    EXPECT_EQ(ours[2], kFileOk);
}

} // namespace
