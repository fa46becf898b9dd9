// The Olympus folder form and compound form: sets generated here (see
// oif_sets.h), read through the load dispatcher and the open dialog's
// operations.
#include "format_support.h"
#include "load_probe.h"
#include "oif_sets.h"

#include "formats.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace oif_reader_test {

using format_test::frameDouble;
using format_test::frameText;
using format_test::freshDir;
using format_test::handleMark;
using format_test::heard;
using format_test::imagesAliveAfter;
using format_test::loadCapturing;
using format_test::mainWindow;
using format_test::pixelsOf;
using format_test::writeFile;
using oif_sets::OifSet;
using oif_sets::PackedTree;
using oif_sets::packTree;
using oif_sets::pixel;
using oif_sets::treeOfSet;
using oif_sets::writeTiff;

// Tag numbers passed to the frame data calls. The tests read kZ as micrometres, kTable as a
// pointer to colour table bytes and kTime as a FILETIME, so the buffer handed over has to match
// the tag.
constexpr LONG kZ = -880, kTable = -926, kChannelName = -878, kAperture = -877, kTime = -863;

// The frame's colour table, empty when it has none.
std::vector<uint8_t> frameTable(CORIMG image, int frame)
{
    // The tag's data is itself a pointer, so what is fetched here is an address and the table is
    // copied from behind it. The result is 768 bytes in three runs of 256: red at 0, green at 256,
    // blue at 512.
    void* table = nullptr;
    LONG size = 0;
    // The size is compared before the fetch because the call writes into a local of exactly one
    // pointer; a tag of another size counts as no table.
    if (CorImgGetFrameDataSize(image, kTable, frame, &size) != 0 || size != static_cast<LONG>(sizeof table))
        return {};
    CorImgGetFrameData(image, kTable, frame, &table);
    if (!table)
        return {};
    const auto* p = static_cast<const uint8_t*>(table);
    return std::vector<uint8_t>(p, p + 768);
}

class OifTest : public testing::Test {
protected:
    void SetUp() override
    {
        mainWindow();
        // The folder is named after the running test, so tests that write a set under the same
        // fixed name, cells.oif, do not meet each other's files.
        dir = freshDir(testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    std::string dir;
};

// 2 channels x 3 planes stored with the channel fastest: channel 1's
// planes, then channel 2's; Z from 1000 to 3000 nm gives 1, 2, 3 um.
TEST_F(OifTest, ChannelsThenPlanesWithTagsTablesAndRange)
{
    // Cleared before the load, so that the count of calibrations checked further down belongs to
    // this load alone.
    heard() = format_test::Heard {};
    const OifSet set;
    const std::string path = set.write(dir);
    const CORIMG image = format_test::load(path);
    ASSERT_GE(image, 0);
    EXPECT_EQ(format_test::imageType(image), IMC_GRAY16);
    EXPECT_EQ(format_test::imageSize(image), std::make_pair(5, 4));
    ASSERT_EQ(format_test::frameCount(image), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const int channel = i / 3, plane = i % 3;
        // The output frame goes back to its file frame: output frame 4 is channel 1 (counted from
        // 0), plane 1, hence file frame 1 x 2 + 1 = 3, whose first pixel is 3000.
        const int k = plane * 2 + channel;
        const std::vector<double> px = pixelsOf(image, i);
        ASSERT_EQ(px.size(), 20u);
        EXPECT_EQ(px[0], pixel(k, 0, 0));
        // Index 19 is the last of the 5 x 4 pixels in row order, so a wrong width or flipped rows
        // would show here even when the first pixel is right.
        EXPECT_EQ(px[19], pixel(k, 4, 3));
        EXPECT_NEAR(frameDouble(image, i, kZ), plane + 1.0, 1e-9);
        // The property texts hold this value and the next a thousandfold: NAValue=1400 must come
        // out as 1.4 and Magnification=60000 as 60.
        EXPECT_NEAR(frameDouble(image, i, kAperture), 1.4, 1e-9);
        EXPECT_NEAR(frameDouble(image, i, -862), 60.0, 1e-9);
        // The set's second dye is the word "none", which must not become the name; the channel's
        // number is used in its place.
        EXPECT_EQ(frameText(image, i, kChannelName), channel == 0 ? "Alexa488" : "Channel 2");
        const std::vector<uint8_t> table = frameTable(image, i);
        ASSERT_EQ(table.size(), 768u);
        // Entry 10 was written as red 10, green 255 - 10 = 245 and blue 40 or 80 by channel. The
        // file packs the three colours in one 32-bit value, while the table read back keeps them
        // in separate runs.
        EXPECT_EQ(table[10], 10);
        EXPECT_EQ(table[256 + 10], 245);
        EXPECT_EQ(table[512 + 10], 40 * (channel + 1));
    }
    COR_DISPLAY_RANGE range {};
    CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &range);
    // The top of the range follows ValidBitCounts and not the sample size: 12 valid bits give 2^12
    // - 1 = 4095.
    EXPECT_EQ(range.low, 0);
    EXPECT_EQ(range.high, 4095);
    // One offer for the whole load, not one for each of the six frames.
    EXPECT_EQ(heard().calibrationsOffered, 1);
    const format_test::Calibration cal = format_test::calibrationOf(image);
    ASSERT_TRUE(cal.present);
    // The calibration takes the file's name without its extension; its pixel sizes are the two
    // ConvertValue entries of the main text, unequal here so that a swap of width and height is
    // noticed.
    EXPECT_EQ(cal.name, "cells");
    EXPECT_EQ(cal.unit, "um");
    EXPECT_DOUBLE_EQ(cal.width, 0.2);
    EXPECT_DOUBLE_EQ(cal.height, 0.25);
    CorImgFree(image);

    ImageInfoRecord info {};
    ASSERT_EQ(GetOlympusOifFileInfo(mainWindow(), path.c_str(), &info), 1);
    EXPECT_EQ(info.width, 5);
    EXPECT_EQ(info.height, 4);
    EXPECT_EQ(info.imageClass, IMC_GRAY16);
    EXPECT_EQ(info.bits, 16);
    EXPECT_EQ(info.frameCount, 6);
    // Unlike the display range, the range in the file information covers the full 16-bit type
    // whatever ValidBitCounts says.
    EXPECT_EQ(info.rangeMax, 65535.0);
    EXPECT_EQ(info.resX, 3780);
    EXPECT_EQ(IsOlympusOifMultiFrame(path.c_str()), 1);
    EXPECT_EQ(StdFileLoadSelection()->TotalImages, 6);
    // The mark has to be taken before the preview call, since the check after it concerns images
    // made from this point on.
    const LONG mark = handleMark();
    EXPECT_EQ(LoadOlympusOifPreview(mainWindow(), path.c_str(), nullptr, 0, 0, 10, 8), 0);
    EXPECT_EQ(imagesAliveAfter(mark), 0);
}

// Layouts: frame order, type and the display range by ValidBitCounts;
// a channel whose table file is missing gets no table.
TEST_F(OifTest, LayoutsTable)
{
    struct Case {
        const char* name;
        std::function<void(OifSet&)> edit;
        std::vector<int> order; // file frame of each output frame
        LONG type;
        int displayHigh; // -1: not checked
        // One entry for each output frame, in output order: whether it must have a colour table.
        std::vector<bool> tables;
    };
    const Case cases[] = {
        {"one channel",
            [](OifSet& s) {
                // With one channel the file order is already the output order, so the expected
                // frames are simply 0, 1, 2.
                s.channels = 1;
                s.luts = {true};
            },
            {0, 1, 2}, IMC_GRAY16, 4095, {true, true, true}},
        {"three planes, two channels", [](OifSet&) {}, {0, 2, 4, 1, 3, 5}, IMC_GRAY16, 4095,
            {true, true, true, true, true, true}},
        {"8-bit",
            [](OifSet& s) {
                // Depth 1 makes the set write 8-bit TIFF files, which hold the low byte of the
                // constructed value.
                s.depth = 1;
                s.validBits = "8";
            },
            {0, 2, 4, 1, 3, 5}, IMC_GRAY, -1, {true, true, true, true, true, true}},
        {"first table missing",
            [](OifSet& s) {
                // The main text still names the first table under LutFileName0, but the file is
                // not written. The load must go on, with channel 1's three frames left without a
                // table.
                s.luts = {false, true};
            },
            {0, 2, 4, 1, 3, 5}, IMC_GRAY16, 4095, {false, false, false, true, true, true}},
        {"short table",
            [](OifSet& s) {
                // Runs after the set has written its full tables, so it replaces channel 2's. Four
                // bytes after the marker line are far fewer than the 256 entries need; the table
                // is dropped and the image still loads.
                s.afterWrite = [](const std::string& f) { writeFile(f + "/s_LUT2.lut", "[ColorLUTData]\r\n1234"); };
            },
            {0, 2, 4, 1, 3, 5}, IMC_GRAY16, 4095, {true, true, true, false, false, false}},
        {"valid bits 14", [](OifSet& s) { s.validBits = "14"; }, {0, 2, 4, 1, 3, 5}, IMC_GRAY16, 16383,
            {true, true, true, true, true, true}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A numbered folder for each case, so that a table or frame file left by an earlier case
        // cannot stand in for one the present case lacks.
        const std::string sub = dir + "/" + std::to_string(n++);
        OifSet s;
        c.edit(s);
        const CORIMG image = format_test::load(s.write(sub));
        ASSERT_GE(image, 0);
        EXPECT_EQ(format_test::imageType(image), c.type);
        ASSERT_EQ(format_test::frameCount(image), static_cast<LONG>(c.order.size()));
        for (size_t i = 0; i < c.order.size(); ++i) {
            const std::vector<double> px = pixelsOf(image, static_cast<int>(i));
            // Pixel (2, 1) is index 1 x 5 + 2 = 7. For file frame 4 it is 4012, and in the 8-bit
            // set 4012 & 0xFF = 172.
            const uint16_t v = pixel(c.order[i], 2, 1);
            EXPECT_EQ(px[7], c.type == IMC_GRAY16 ? v : v & 0xFF) << i;
            EXPECT_EQ(frameTable(image, static_cast<int>(i)).empty(), !c.tables[i]) << i;
        }
        // The 8-bit case carries -1 and skips this; the others expect 4095 for 12 valid bits and
        // 16383 for 14.
        if (c.displayHigh >= 0) {
            COR_DISPLAY_RANGE range {};
            CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &range);
            EXPECT_EQ(range.high, c.displayHigh);
        }
        CorImgFree(image);
    }
}

// Damaged sets fail with one line naming the file and the field, and
// leave no image.
TEST_F(OifTest, DamagedSetsRefused)
{
    struct Case {
        const char* name;
        std::function<void(OifSet&)> edit;
        const char* words;
    };
    // Builds a case's edit in two stages: the outer function installs editText when the case is
    // run, and the inner one changes the text during write, just before it is saved. Both capture
    // the strings by value because they outlive this call.
    auto replace = [](const std::string& from, const std::string& to) {
        return [from, to](OifSet& s) {
            s.editText = [from, to](std::string& t) {
                const size_t at = t.find(from);
                // If the wanted text is not there the case fails, instead of going on with an
                // undamaged set. Only the first occurrence is replaced, so "MaxSize=3" hits the
                // plane axis.
                ASSERT_NE(at, std::string::npos);
                t.replace(at, from.size(), to);
            };
        };
    };
    const Case cases[] = {
        {"missing frame file",
            [](OifSet& s) {
                s.afterWrite = [](const std::string& f) { std::filesystem::remove(f + "/s_C001Z002.tif"); };
            },
            "s_C001Z002.tif of IniFileName2 is missing"},
        {"missing frame key", replace("IniFileName3=", "Other="), "ProfileSaveInfo has no IniFileName3"},
        {"name without extension", replace("s_C002Z001.pty", "s_C002Z001"), "IniFileName1"},
        {"oversized counts", replace("MaxSize=3", "MaxSize=99999999"), "MaxSize 99999999"},
        {"too many frames",
            [](OifSet& s) {
                // Each axis alone is small enough to get past the limit that stops 99999999; it is
                // the product that is refused. 50000 x 50000 = 2500000000 does not fit a signed
                // 32-bit integer, so the expected words also show that the count was not wrapped.
                s.editText = [](std::string& t) {
                    t.replace(t.find("MaxSize=2"), 9, "MaxSize=50000");
                    t.replace(t.find("MaxSize=3"), 9, "MaxSize=50000");
                };
            },
            "give 2500000000 frames"},
        {"no width", replace("ImageWidth=5", "ImageWidth="), "ImageWidth"},
        {"zero height", replace("ImageHeight=4", "ImageHeight=0"), "ImageHeight"},
        {"short frame file",
            [](OifSet& s) { s.afterWrite = [](const std::string& f) { writeFile(f + "/s_C002Z003.tif", "II*\0"); }; },
            "s_C002Z003.tif"},
        {"frame of another size",
            [](OifSet& s) {
                // Overwrites one good 5 x 4 frame with a valid TIFF of 6 x 4, so that the size
                // differing from the set's is the only damage.
                s.afterWrite = [](const std::string& f) { writeTiff(f + "/s_C001Z003.tif", 6, 4, true, 0); };
            },
            "s_C001Z003.tif"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sub = dir + "/" + std::to_string(n++);
        OifSet s;
        c.edit(s);
        const std::string path = s.write(sub);
        const LONG mark = handleMark();
        const format_test::Refusal r = loadCapturing(path);
        EXPECT_LT(r.result, 0);
        EXPECT_NE(r.words.find(c.words), std::string::npos) << r.words;
        // A refusal may come after some frames were already read, as with the third plane's file
        // here; the partly filled image must be gone by then too.
        EXPECT_EQ(imagesAliveAfter(mark), 0);
    }
    // A file of another extension must be a compound file.
    writeFile(dir + "/cells.oib", "not a compound file");
    const format_test::Refusal r = loadCapturing(dir + "/cells.oib");
    EXPECT_LT(r.result, 0);
    EXPECT_NE(r.words.find("cells.oib: a header field is damaged: the file is not a compound file"), std::string::npos)
        << r.words;
}

// The text's last line without its end still counts; upper-case
// extension is the folder form.
TEST_F(OifTest, UnterminatedLastLineAndUpperCaseExtension)
{
    OifSet s;
    // After the trimming the text ends inside the line of IniFileName5. Dropping that line would
    // lose file frame 5, which is also output frame 5, the one whose pixel is checked below.
    s.editText = [](std::string& t) {
        while (!t.empty() && (t.back() == '\r' || t.back() == '\n'))
            t.pop_back();
    };
    const std::string path = s.write(dir);
    const std::string upper = dir + "/CELLS.OIF";
    // The copy lies beside the original, so the frame names in the text, which are relative to its
    // folder, still lead to cells.oif.files although the text is now called CELLS.OIF.
    std::filesystem::copy_file(path, upper);
    const CORIMG image = format_test::load(upper);
    ASSERT_GE(image, 0);
    EXPECT_EQ(format_test::frameCount(image), 6);
    EXPECT_EQ(pixelsOf(image, 5)[0], pixel(5, 0, 0));
    CorImgFree(image);
}

// ---- the compound form

// The folder form's set (in `dir`) packed by the storage layer's writer.
bool packCompound(const std::string& dir, const OifSet& set, const std::string& path)
{
    // The streams are read back from the files in `dir`, so the set must have been written there
    // first, with the same OifSet, and must still be there.
    return packTree(path, treeOfSet(dir, set));
}

// The same set as a compound file gives the same image.
TEST_F(OifTest, CompoundFormGivesTheSameImage)
{
    OifSet set;
    // The compound file then holds a single table stream, the second channel's. Comparing the
    // tables frame by frame shows that it is not handed to the first channel.
    set.luts = {false, true};
    const std::string path = set.write(dir);
    const std::string oib = dir + "/packed.oib";
    ASSERT_TRUE(packCompound(dir, set, oib));
    // The folder form is removed so that the compound file has to supply everything from its own
    // streams; the set to compare with is written elsewhere.
    std::filesystem::remove_all(dir + "/cells.oif.files");
    std::filesystem::remove(path);
    const std::string again = set.write(dir + "/again");
    const CORIMG folder = format_test::load(again);
    const CORIMG compound = format_test::load(oib);
    ASSERT_GE(folder, 0);
    ASSERT_GE(compound, 0);
    EXPECT_EQ(format_test::imageType(compound), IMC_GRAY16);
    ASSERT_EQ(format_test::frameCount(compound), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pixelsOf(compound, i), pixelsOf(folder, i));
        EXPECT_EQ(frameDouble(compound, i, kZ), frameDouble(folder, i, kZ));
        EXPECT_EQ(frameText(compound, i, kChannelName), frameText(folder, i, kChannelName));
        EXPECT_EQ(frameTable(compound, i), frameTable(folder, i));
    }
    COR_DISPLAY_RANGE range {};
    CorImgControl(compound, COR_CTL_DISPLAY_RANGE, 0, 0, &range);
    EXPECT_EQ(range.high, 4095);
    OPXCAL cal = OpxCalGetSpatial(compound);
    ASSERT_NE(cal, nullptr);
    char name[OPXCAL_TEXT_SIZE] = {};
    OpxCalSpatialAttr(cal, OPXCAL_SP_NAME, 0, 0, name);
    // The name comes from the compound file itself, not from cells.oif, the main text stream
    // inside it.
    EXPECT_STREQ(name, "packed");
    CorImgFree(folder);
    CorImgFree(compound);
    ImageInfoRecord info {};
    ASSERT_EQ(GetOlympusOifFileInfo(mainWindow(), oib.c_str(), &info), 1);
    EXPECT_EQ(info.frameCount, 6);
    EXPECT_EQ(IsOlympusOifMultiFrame(oib.c_str()), 1);
    const LONG mark = handleMark();
    EXPECT_EQ(LoadOlympusOifPreview(mainWindow(), oib.c_str(), nullptr, 0, 0, 10, 8), 0);
    EXPECT_EQ(imagesAliveAfter(mark), 0);
}

// Damaged compound files: one line naming the file and what is missing.
TEST_F(OifTest, DamagedCompoundFilesRefused)
{
    OifSet set;
    set.write(dir);
    // A real main text and a real frame are reused, so each case below fails for the part it
    // leaves out and not for bad content.
    const std::string main = format_test::readFile(dir + "/cells.oif");
    const std::string frame = format_test::readFile(dir + "/cells.oif.files/s_C001Z001.tif");
    struct Case {
        const char* name;
        PackedTree tree;
        const char* words;
    };
    const std::string listed = "MainFileName=cells.oif\r\nStorage00001=x\r\nStream00002=s_C001Z001.tif\r\n";
    // The cases go step by step through the set: contents list, its TIFF entries, main text,
    // storage, frame count, frame stream. The last two differ in the list: one listed frame is no
    // multiple of 2 channels, while two listed frames pass that check and fail when the absent one
    // is read.
    const Case cases[] = {
        {"no contents", {{{"cells.oif", main}}, {}}, "OIBInfo.txt is missing"},
        {"no TIFF stream", {{{"OIBInfo.txt", "MainFileName=cells.oif\r\nStorage00001=x"}, {"cells.oif", main}}, {}},
            "lists no TIFF stream"},
        {"no main text", {{{"OIBInfo.txt", listed}}, {}}, "MainFileName stream cells.oif is missing"},
        {"no storage", {{{"OIBInfo.txt", listed}, {"cells.oif", main}}, {}}, "the storage Storage00001 is missing"},
        {"fewer frames than channels",
            {{{"OIBInfo.txt", listed}, {"cells.oif", main}}, {{"Storage00001", {{"s_C001Z001.tif", frame}}}}},
            "not a multiple of the 2 channels"},
        {"frame stream listed but absent",
            {{{"OIBInfo.txt", listed + "Stream00003=s_C002Z001.tif\r\n"}, {"cells.oif", main}},
                {{"Storage00001", {{"s_C001Z001.tif", frame}}}}},
            "the TIFF stream s_C002Z001.tif cannot be read"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = "bad" + std::to_string(n++) + ".oib";
        const std::string path = dir + "/" + file;
        ASSERT_TRUE(packTree(path, c.tree));
        const LONG mark = handleMark();
        const format_test::Refusal r = loadCapturing(path);
        EXPECT_LT(r.result, 0);
        EXPECT_NE(r.words.find(file), std::string::npos) << r.words;
        EXPECT_NE(r.words.find(c.words), std::string::npos) << r.words;
        EXPECT_EQ(imagesAliveAfter(mark), 0);
    }
}

// A packed file cut short at any point is refused with words naming it,
// or, when what is left still holds every stream, read whole; never a
// crash nor an image left behind.
TEST_F(OifTest, TruncatedCompoundFilesRefused)
{
    OifSet set;
    set.write(dir);
    const std::string whole = dir + "/whole.oib";
    ASSERT_TRUE(packCompound(dir, set, whole));
    const std::string bytes = format_test::readFile(whole);
    // Also keeps the cut at bytes.size() - 4096 below from wrapping round, as the sizes are
    // unsigned.
    ASSERT_GT(bytes.size(), 4096u);
    // A compound file's header takes 512 bytes, so 511 and 512 end just inside it and right after
    // it. The later cuts leave the header whole and lose a growing or shrinking part of what
    // follows, down to a single byte.
    for (size_t cut : {size_t(0), size_t(8), size_t(511), size_t(512), size_t(1536), bytes.size() / 3, bytes.size() / 2,
             bytes.size() - 4096, bytes.size() - 512, bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        const std::string file = "cut" + std::to_string(cut) + ".oib";
        writeFile(dir + "/" + file, bytes.substr(0, cut));
        const LONG mark = handleMark();
        const format_test::Refusal r = loadCapturing(dir + "/" + file);
        if (r.result >= 0) {
            EXPECT_EQ(format_test::frameCount(r.result), 6);
            // A result of 0 or more is the image's handle. It must be freed before the check for
            // images left behind, or a good load would count as one.
            CorImgFree(r.result);
        } else {
            EXPECT_NE(r.words.find(file), std::string::npos) << r.words;
        }
        EXPECT_EQ(imagesAliveAfter(mark), 0);
    }
}

// The files the tests pack are read back by Python's olefile: the same
// storages and streams with the same bytes, in the regular sectors (the
// colour tables) and in the small-stream area (the short texts and frames).
TEST_F(OifTest, PackedCompoundFilesReadBackByOlefile)
{
    if (!oif_sets::olefileAvailable())
        GTEST_SKIP() << "Python's olefile is not installed (/usr/bin/python3 -c \"import olefile\" fails)";
    OifSet set;
    set.write(dir);
    PackedTree tree = treeOfSet(dir, set);
    // A byte order mark and then each character followed by a zero byte, 2 + 16 x 2 = 34 bytes: a
    // stream that would come out short if it were treated as zero-terminated text.
    std::string wide = "\xFF\xFE";
    for (char c : std::string("[ColorLUTData]\r\n"))
        wide += std::string {c, '\0'};
    // Sizes at the edges of the format: nothing at all, a few bytes, and exactly 4096, the first
    // size that goes to regular sectors instead of the small-stream area.
    tree.storages.push_back({"Second storage", {{"empty", ""}, {"wide.lut", wide}, {"sized", std::string(4096, 'x')}}});
    const std::string path = dir + "/checked.oib";
    // Written with writeTree, as packTree would already run the olefile check that is made
    // explicitly on the next line.
    ASSERT_TRUE(oif_sets::writeTree(path, tree));
    oif_sets::expectOlefileReads(path, tree, dir + "/olefile");
    // A stream changed after packing is noticed.
    tree.storages[0].streams[0].second[10] ^= 1;
    // The bit was changed in the tree in memory, not in the file, and the length stayed the same.
    // The macro wants exactly one failure, so the size check must pass and the byte comparison
    // alone must object.
    EXPECT_NONFATAL_FAILURE(oif_sets::expectOlefileReads(path, tree, dir + "/olefile"), "the bytes differ");
}

// The time axis: (Number - 1) x step after 1 January 1601 as tag -863, the
// step from the axis' ends over MaxSize - 1 time points in seconds or
// milliseconds.  A compound file whose frame streams are a multiple of
// MaxSize + 1 but not of MaxSize has MaxSize + 1 time points.
uint64_t frameTicks(CORIMG image, int frame)
{
    FILETIME when {};
    LONG size = 0;
    // A missing tag gives UINT64_MAX and not 0, because 0 is the proper value of the first time
    // point.
    if (CorImgGetFrameDataSize(image, kTime, frame, &size) != 0 || size != static_cast<LONG>(sizeof when))
        return UINT64_MAX;
    CorImgGetFrameData(image, kTime, frame, &when);
    return static_cast<uint64_t>(when.dwHighDateTime) << 32 | when.dwLowDateTime;
}

TEST_F(OifTest, TimeAxisTable)
{
    struct Case {
        const char* name;
        int planes;
        std::string maxSize, end, unit;
        bool compound;
        std::vector<double> seconds; // of each frame; < 0: no time tag
    };
    // Ten seconds over 11 points is a step of 10 / (11 - 1) = 1 s.
    const std::vector<double> elevenSeconds = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // With MaxSize 2 and three frames written, the folder form reads two, 10 / (2 - 1) = 10 s
    // apart. The compound form sees 3 streams, no multiple of 2 but one of 3, and takes three
    // points 10 / (3 - 1) = 5 s apart. Four streams are a multiple of 2, so two points remain and
    // the frames numbered 3 and 4 get no time. A single point has no step and no tag.
    const Case cases[] = {
        {"0 to 10 s over 11", 11, "11", "10", "s", false, elevenSeconds},
        {"0 to 10000 ms over 11", 11, "11", "10000", "ms", false, elevenSeconds},
        {"same as compound file", 11, "11", "10", "s", true, elevenSeconds},
        {"MaxSize one short, folder form", 3, "2", "10", "s", false, {0, 10}},
        {"MaxSize one short, compound file", 3, "2", "10", "s", true, {0, 5, 10}},
        {"MaxSize dividing the streams", 4, "2", "10", "s", true, {0, 10, -1, -1}},
        {"one time point", 1, "1", "10", "s", false, {-1}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sub = dir + "/" + std::to_string(n++);
        OifSet s;
        // One channel keeps the output order equal to the file order, so entry i of the expected
        // seconds belongs to the frame whose property text has Number i + 1.
        s.channels = 1;
        s.luts = {true};
        s.planes = c.planes;
        s.editText = [&c](std::string& t) {
            // Must match, character for character, the plane axis that OifSet::write puts into the
            // text; the assertion below catches a change made in one place only.
            const std::string from = "AxisCode=\"Z\"\r\nMaxSize=" + std::to_string(c.planes)
                + "\r\nStartPosition=1000.0\r\nEndPosition=3000.0\r\nPixUnit=\"nm\"";
            const size_t at = t.find(from);
            ASSERT_NE(at, std::string::npos);
            t.replace(at, from.size(),
                "AxisCode=\"T\"\r\nMaxSize=" + c.maxSize + "\r\nStartPosition=0.0\r\nEndPosition=" + c.end
                    + "\r\nPixUnit=\"" + c.unit + "\"");
        };
        std::string path = s.write(sub);
        if (c.compound) {
            path = sub + "/cells.oib";
            ASSERT_TRUE(packCompound(sub, s, path));
        }
        const CORIMG image = format_test::load(path);
        ASSERT_GE(image, 0);
        ASSERT_EQ(format_test::frameCount(image), static_cast<LONG>(c.seconds.size()));
        for (size_t i = 0; i < c.seconds.size(); ++i) {
            const uint64_t ticks = frameTicks(image, static_cast<int>(i));
            if (c.seconds[i] < 0) {
                EXPECT_EQ(ticks, UINT64_MAX) << i;
                continue;
            }
            // 100 ns ticks from 1 January 1601, within a millisecond.
            const double want = c.seconds[i] * 1e7;
            EXPECT_NEAR(static_cast<double>(ticks), want, 1e4) << i;
            // With the plane axis turned into a time axis no Z position may be given; NaN is what
            // the helper answers for the absent tag.
            EXPECT_TRUE(std::isnan(frameDouble(image, static_cast<int>(i), kZ))) << i;
        }
        CorImgFree(image);
    }
}

// A compound file whose main text has no channel axis has one channel a
// colour-table stream: its frames go channel by channel, each with its
// channel's table, and no channel name tag (no axis gives the number).
TEST_F(OifTest, CompoundFileWithoutChannelAxisCountsItsColourTables)
{
    OifSet s;
    s.editText = [](std::string& t) {
        const size_t at = t.find("AxisCode=\"C\"");
        ASSERT_NE(at, std::string::npos);
        // Only the axis letter changes, at equal length. The axis' MaxSize=2 stays in the text but
        // no longer speaks of channels, so the count must come from the two packed tables: 6
        // frames / 2 = 3 planes each.
        t.replace(at, 12, "AxisCode=\"Y\"");
    };
    s.write(dir);
    const std::string path = dir + "/cells.oib";
    ASSERT_TRUE(packCompound(dir, s, path));
    const CORIMG image = format_test::load(path);
    ASSERT_GE(image, 0);
    ASSERT_EQ(format_test::frameCount(image), 6);
    const int order[] = {0, 2, 4, 1, 3, 5};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pixelsOf(image, i)[0], pixel(order[i], 0, 0));
        const std::vector<uint8_t> table = frameTable(image, i);
        ASSERT_EQ(table.size(), 768u);
        // Blue of entry 7 tells the tables apart: 40 for output frames 0 to 2, 80 for 3 to 5.
        EXPECT_EQ(table[512 + 7], 40 * (i / 3 + 1));
        EXPECT_EQ(frameText(image, i, kChannelName), "<none>");
        // The integer division gives the plane of a file frame: output frame 4 is file frame 3, 3
        // / 2 = 1, so 2 um.
        EXPECT_NEAR(frameDouble(image, i, kZ), order[i] / 2 + 1.0, 1e-9);
    }
    CorImgFree(image);
}

} // namespace oif_reader_test
