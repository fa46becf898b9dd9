// Workspace files: the layout of what is written, every class and the
// image's companions read back, the streams of tools, and broken or
// cancelled transfers.
#include "docio_fixture.h"

#include "vtstorage/storage.h"
#include "vtsys/harness.h"
#include "vtutil/datafile.h"
#include "vtutil/display.h"

#include <cstdint>

using namespace docio_test;

namespace {

std::string streamOf(vtstg::Storage& st, const std::string& name)
{
    auto s = st.openStream(name);
    if (!s)
        return "<none>";
    std::string out(static_cast<size_t>(s->size()), '\0');
    s->read(out.data(), out.size());
    return out;
}

// Reads four bytes in the machine's own order without needing alignment. The caller must know that
// at + 4 lies within the string, so the tests assert the size first.
uint32_t u32At(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// Copies a workspace, replacing (or with "" dropping) one root stream.
void rewriteWorkspace(const std::string& from, const std::string& to, const std::string& name, const std::string& bytes)
{
    auto in = vtstg::Storage::open(from);
    // A failed ASSERT leaves only this function and the calling test goes on. It also needs a
    // function that returns void.
    ASSERT_TRUE(in);
    auto out = vtstg::Storage::create(to);
    for (const std::string& stream : in->streamNames()) {
        const std::string data = stream == name ? bytes : streamOf(*in, stream);
        // Empty bytes mean leaving the stream out, so this helper cannot write an empty one. A
        // name that the source lacks adds nothing.
        if (stream == name && bytes.empty())
            continue;
        // The new stream is a temporary that is released at the end of this statement, well before
        // the commit.
        out->createStream(stream)->write(data.data(), data.size());
    }
    // Sub-storages are copied unchanged and one level deep. A stream in them that has the given
    // name is not replaced.
    for (const std::string& storage : in->storageNames()) {
        auto src = in->openStorage(storage);
        auto dst = out->createStorage(storage);
        for (const std::string& stream : src->streamNames()) {
            const std::string data = streamOf(*src, stream);
            dst->createStream(stream)->write(data.data(), data.size());
        }
    }
    ASSERT_TRUE(out->commit());
}

class Workspace : public DocIo { };

TEST_F(Workspace, OneFrameHasShortContentsAndPixelsInTheRoot)
{
    const std::string path = dir + "/one.vtw";
    const CORIMG image = makeImage(IMC_GRAY, 13, 7);
    CorImgControl(image, COR_CTL_SET_TITLE, 0, 0, const_cast<char*>("Title"));
    CorImgControl(image, COR_CTL_SET_COMMENT, 0, 0, const_cast<char*>("A description"));
    ASSERT_EQ(saveAs(image, path, "vtw,6"), 0);
    EXPECT_EQ(world().recorded, std::vector<std::string> {"VtWsSave()"});
    EXPECT_EQ(IsWorkspaceFile(path.c_str()), 1);
    // One frame makes a workspace but not a sequence.
    EXPECT_EQ(IsWorkspaceSequence(path.c_str()), 0);

    auto root = vtstg::Storage::open(path);
    ASSERT_TRUE(root);
    const std::string contents = streamOf(*root, "CONTENTS");
    // The contents are a 6-byte head and a 32-byte text field. Byte 2 of the head is 0 for a
    // single frame, and the explicit length keeps the zeros.
    std::string expected("\x01\x00\x00\x00\x00\x00", 6);
    expected += "VTW Version 001.001";
    // The text has 19 characters and ends at byte 25. The rest up to 38 is zeros, and the
    // comparison covers them too.
    expected.resize(38, '\0');
    EXPECT_EQ(contents, expected);
    // "II" is the mark of a little-endian TIFF, so the pixel stream is itself a TIFF file.
    EXPECT_EQ(streamOf(*root, "ImageTIFF").substr(0, 2), "II");
    EXPECT_EQ(streamOf(*root, "FrameInfo"), "<none>");
    EXPECT_EQ(streamOf(*root, "FrameProperties"), "<none>") << "the frame has none of its blocks";
    EXPECT_EQ(streamOf(*root, "ImageResponse").size(), 874u);
    EXPECT_EQ(streamOf(*root, "ImageDisplayRange").size(), 12u);
    // Closes the storage before the load opens the same file.
    root.reset();

    // One frame announced with frame -1, then the whole file.
    ASSERT_EQ(world().announced.size(), 2u);
    EXPECT_EQ(world().announced[0].perFrame, 1);
    EXPECT_EQ(world().announced[0].frame, -1);
    EXPECT_EQ(world().announced[1].perFrame, 0);
    EXPECT_EQ(world().announced[1].writing, 1);

    // Leaves only the notices of the load for the checks further down.
    world().announced.clear();
    const LONG loaded = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(pixels(loaded, 0), pixels(image, 0));
    EXPECT_EQ(text(loaded, COR_CTL_TITLE), "Title");
    EXPECT_EQ(text(loaded, COR_CTL_COMMENT), "A description");
    // The format was given as "vtw,6" and comes back with capital letters.
    EXPECT_EQ(text(loaded, COR_CTL_FORMAT), "VTW,6");
    EXPECT_EQ(text(loaded, COR_CTL_FILE_NAME), path);
    ASSERT_EQ(world().announced.size(), 2u);
    // The single frame is number 0 here, although the save announced it with -1. A tool must
    // therefore go by perFrame, and not by the frame number, to tell a frame from the whole file.
    EXPECT_EQ(world().announced[0].frame, 0);
    EXPECT_EQ(world().announced[0].writing, 0);
    EXPECT_EQ(world().announced[1].frame, -1);
    CorImgFree(loaded);
    CorImgFree(image);
}

TEST_F(Workspace, FrameRangeGoesIntoNumberedSubStorages)
{
    const std::string path = dir + "/range.vtw";
    const CORIMG image = makeImage(IMC_GRAY16, 9, 5, 10);
    // Start 5 and three frames: frames 5, 6 and 7 of the image become frames 0, 1 and 2 of the
    // file.
    COR_FRAME_RANGE range {5, 3, 1};
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range), 0);
    const double z = 12.5;
    // Frame 6 is the second of the range, so its value must appear in the sub-storage that ends in
    // 1.
    CorImgSetFrameData(image, &z, sizeof z, -880, 6);
    const LONG rate = 25;
    CorImgSetData(image, &rate, sizeof rate, -883);
    ASSERT_EQ(saveAs(image, path, "vtw,6"), 0);

    auto root = vtstg::Storage::open(path);
    ASSERT_TRUE(root);
    const std::string contents = streamOf(*root, "CONTENTS");
    // The 38 bytes of a single-frame file plus a 4-byte frame count.
    ASSERT_EQ(contents.size(), 42u);
    EXPECT_EQ(contents[2], 1) << "several frames";
    EXPECT_EQ(u32At(contents, 38), 3u);
    // The numbers start again at 0 whatever the first frame of the range is, and are padded to ten
    // digits.
    EXPECT_EQ(root->storageNames(),
        (std::vector<std::string> {"ImageFrame0000000000", "ImageFrame0000000001", "ImageFrame0000000002"}));
    EXPECT_EQ(streamOf(*root, "FrameInfo").size(), 16u);
    // 25 is hexadecimal 19, stored with the lowest byte first.
    EXPECT_EQ(streamOf(*root, "FrameRate"), std::string("\x19\0\0\0", 4));
    EXPECT_EQ(streamOf(*root, "ImageTIFF"), "<none>");
    // Only the frame with a block has properties.
    EXPECT_EQ(streamOf(*root->openStorage("ImageFrame0000000000"), "FrameProperties"), "<none>");
    const std::string props = streamOf(*root->openStorage("ImageFrame0000000001"), "FrameProperties");
    ASSERT_EQ(props.size(), 2604u);
    EXPECT_EQ(u32At(props, 24), 1u);
    root.reset();

    ASSERT_EQ(world().announced.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(world().announced[i].perFrame, 1);
        // Tools hear the frame's number in the file, 0 to 2, and not its number in the image, 5 to
        // 7.
        EXPECT_EQ(world().announced[i].frame, i);
    }
    EXPECT_EQ(world().announced[3].frame, -1);

    EXPECT_EQ(IsWorkspaceSequence(path.c_str()), 1);
    const LONG loaded = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(loaded, 0);
    LONG frames = 0;
    CorImgControl(loaded, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    ASSERT_EQ(frames, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pixels(loaded, i), pixels(image, 5 + i)) << "frame " << i;
    double back = 0;
    EXPECT_EQ(CorImgGetFrameData(loaded, -880, 1, &back), 0);
    // The value set on frame 6 of the image is found on frame 1 of the loaded one.
    EXPECT_EQ(back, 12.5);
    LONG rateBack = 0;
    EXPECT_EQ(CorImgGetData(loaded, -883, &rateBack), 0);
    EXPECT_EQ(rateBack, 25);

    // A range of the file's frames, and one beyond them.
    const LONG part = SequenceFileLoadEx(main, -1, path.c_str(), nullptr, 1, 2, 1, 1, nullptr);
    ASSERT_GE(part, 0);
    EXPECT_EQ(pixels(part, 0), pixels(image, 6));
    EXPECT_EQ(pixels(part, 1), pixels(image, 7));
    // Two frames from number 2 would need a frame 3, which the file does not have. The load is
    // refused and not cut down to the one frame left.
    EXPECT_LT(SequenceFileLoadEx(main, -1, path.c_str(), nullptr, 2, 2, 1, 1, nullptr), 0);
    CorImgFree(part);
    CorImgFree(loaded);
    CorImgFree(image);
}

TEST_F(Workspace, EveryClassComesBackWithItsCompanions)
{
    const int types[]
        = {IMC_BILEVEL, IMC_GRAY, IMC_PALETTE, IMC_RGB, IMC_GRAY12, IMC_FLOAT, IMC_GRAY16, IMC_RGB36, IMC_RGB48};
    for (int type : types) {
        SCOPED_TRACE(type);
        const std::string path = dir + "/class" + std::to_string(type) + ".vtw";
        // Bilevel rows of a whole number of bytes: the bits past the width
        // are nobody's.
        const CORIMG image = makeImage(type, type == IMC_BILEVEL ? 16 : 11, 6);
        BYTE palette[768];
        // The factor 7 is odd, so 256 entries in a row hold every byte value once. The product
        // wraps: entry 37 is 259 - 256 = 3.
        for (int i = 0; i < 768; ++i)
            palette[i] = BYTE(i * 7);
        if (type == IMC_PALETTE)
            CorImgControl(image, COR_CTL_SET_PALETTE, 0, 0, palette);
        const double range[2] = {-3.5, 250.25};
        // Set for every class, but compared after the load for IMC_FLOAT alone.
        CorImgControl(image, COR_CTL_SET_INTENSITY_RANGE, 0, 0, const_cast<double*>(range));
        COR_DISPLAY_RANGE display {10, 200, 0, 0, 0, 255};
        CorImgControl(image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &display);
        void* lut = CorImgAlloc(COR_MEM_FIXED, 768);
        // The falling ramp starts again at 255 for each of the three colours. It differs from a
        // plain rising table, so a default cannot pass for it.
        for (int i = 0; i < 768; ++i)
            static_cast<BYTE*>(lut)[i] = BYTE(255 - i % 256);
        // Stores the pointer and not the table, so the size is that of a pointer.
        CorImgSetData(image, &lut, sizeof lut, COR_TAG_LUT_PTR);
        ASSERT_EQ(saveAs(image, path, "vtw,6"), 0);

        const LONG loaded = StdFileLoad(main, path.c_str(), nullptr, nullptr);
        ASSERT_GE(loaded, 0);
        LONG cls = -1;
        CorImgControl(loaded, COR_CTL_TYPE, 0, 0, &cls);
        EXPECT_EQ(cls, type);
        EXPECT_EQ(pixels(loaded, 0), pixels(image, 0));
        if (type == IMC_PALETTE) {
            BYTE back[768] = {};
            CorImgControl(loaded, COR_CTL_PALETTE, 0, 0, back);
            EXPECT_EQ(std::memcmp(back, palette, 768), 0);
        }
        if (type == IMC_FLOAT) {
            double back[2] = {};
            CorImgControl(loaded, COR_CTL_INTENSITY_RANGE, 0, 0, back);
            EXPECT_EQ(back[0], -3.5);
            EXPECT_EQ(back[1], 250.25);
        }
        COR_DISPLAY_RANGE displayBack {};
        CorImgControl(loaded, COR_CTL_DISPLAY_RANGE, 0, 0, &displayBack);
        // Compares the whole record, including the fields that are 0 here.
        EXPECT_EQ(std::memcmp(&displayBack, &display, sizeof display), 0);
        void* lutBack = nullptr;
        // The getter also gives back a pointer, and the table behind it is read before the image
        // is freed.
        ASSERT_EQ(CorImgGetData(loaded, COR_TAG_LUT_PTR, &lutBack), 0);
        EXPECT_EQ(std::memcmp(lutBack, lut, 768), 0);
        CorImgFree(loaded);
        CorImgFree(image);
    }
}

TEST_F(Workspace, ToolStreamWrittenAtTheAnnouncementReadsBackIdentical)
{
    const std::string path = dir + "/tool.vtw";
    std::vector<BYTE> calSpatial(296);
    for (size_t i = 0; i < calSpatial.size(); ++i)
        calSpatial[i] = BYTE(i * 13 + 1);
    std::vector<BYTE> readBack;
    // Neither 0 nor a size, so the check further down fails if the callback never ran on the load.
    LONG sizeSeen = -2;
    // The save runs the writing branch and the load the reading one. Notices for single frames are
    // skipped, so each branch runs once.
    world().tool = [&](WPARAM kind, DOCFILEIO& r) {
        if (kind != DOCFILEIO_WORKSPACE || r.perFrame)
            return;
        if (r.writing) {
            EXPECT_EQ(StdDocWriteStream(r.window, r.handle, "CalSpatial", calSpatial.data(), 296), 1);
            // Names in a compound file have at most 31 characters, so one of 32 must be refused
            // with a message.
            const std::string tooLong(32, 'n');
            EXPECT_EQ(StdDocWriteStream(r.window, r.handle, tooLong.c_str(), calSpatial.data(), 296), 0);
            EXPECT_TRUE(messageShownContaining("cannot be written"));
            // Asking for the size of a name that cannot exist gives 0, as it does for a missing
            // stream.
            EXPECT_EQ(StdDocGetStreamSize(r.window, r.handle, tooLong.c_str()), 0);
        } else {
            sizeSeen = StdDocGetStreamSize(r.window, r.handle, "CalSpatial");
            // The filler shows what the read leaves alone: the stream ends after 296 bytes, and
            // the remaining 104 must keep 0xEE.
            readBack.assign(400, 0xEE);
            EXPECT_EQ(StdDocReadStream(r.window, r.handle, "CalSpatial", readBack.data(), 400), 1)
                << "a larger buffer takes the stream";
            EXPECT_EQ(StdDocGetStreamSize(r.window, r.handle, "Missing"), 0);
            EXPECT_EQ(StdDocReadStream(r.window, r.handle, "Missing", readBack.data(), 400), 0);
            // One byte too short. The filler shows that not even a part of the stream is copied.
            std::vector<BYTE> small(295, 0x55);
            EXPECT_EQ(StdDocReadStream(r.window, r.handle, "CalSpatial", small.data(), 295), 0);
            EXPECT_EQ(small, std::vector<BYTE>(295, 0x55)) << "nothing is read into a buffer too small";
        }
    };
    const CORIMG image = makeImage(IMC_RGB, 8, 4);
    ASSERT_EQ(saveAs(image, path, "vtw,6"), 0);
    const LONG loaded = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(sizeSeen, 296);
    ASSERT_EQ(readBack.size(), 400u);
    EXPECT_TRUE(std::equal(calSpatial.begin(), calSpatial.end(), readBack.begin()));
    // This is the first byte behind the stream.
    EXPECT_EQ(readBack[296], 0xEE);
    EXPECT_TRUE(messageShownContaining("cannot be read")) << "the short buffer is reported";
    CorImgFree(loaded);
    CorImgFree(image);
}

// The stored display response keeps its 32-bit values whole through a load
// and a save (only their low 16 bits would survive a 16-bit copy).
TEST_F(Workspace, ResponseRecordsKeepTheirFullWidth)
{
    // The first file is saved normally, the second is a copy of it with a handmade response, and
    // the third is what the library writes after loading the second.
    const std::string first = dir + "/response1.vtw", crafted = dir + "/response2.vtw", again = dir + "/response3.vtw";
    const CORIMG image = makeImage(IMC_GRAY, 6, 3);
    ASSERT_EQ(saveAs(image, first, "vtw,6"), 0);
    std::string response(874, '\0');
    response[0] = 60; // brightness
    // Neither value fits in 16 bits. Cut to that width, 0x12345 would become 0x2345 and -70000
    // would become -4464.
    const int32_t wide[2] = {0x00012345, -70000};
    // Offset 34 is not a multiple of 4, so the values are copied in as bytes.
    std::memcpy(&response[34], wide, sizeof wide);
    // Fills bytes 106 to 617 with a counting pattern that wraps after 255, to see that the block
    // is carried through unchanged.
    for (int i = 0; i < 512; ++i)
        response[106 + i] = char(i);
    rewriteWorkspace(first, crafted, "ImageResponse", response);

    const LONG loaded = StdFileLoad(main, crafted.c_str(), nullptr, nullptr);
    ASSERT_GE(loaded, 0);
    // The call gives a pointer to the record in the image itself. A change made through it is
    // therefore seen by the next save.
    COR_DISPLAY_RECORD* core = nullptr;
    ASSERT_EQ(CorImgControl(loaded, COR_CTL_DISPLAY_RECORD, 0, 0, &core), 0);
    EXPECT_EQ(core->brightness, 60);
    core->contrast = 70;
    ASSERT_EQ(saveAs(loaded, again, "vtw,6"), 0);
    auto root = vtstg::Storage::open(again);
    const std::string stored = streamOf(*root, "ImageResponse");
    ASSERT_EQ(stored.size(), 874u);
    int32_t back[2] = {};
    std::memcpy(back, &stored[34], sizeof back);
    // These values survive although the contrast was changed in between, so the save keeps what it
    // read and replaces only what the core holds.
    EXPECT_EQ(back[0], 0x00012345);
    EXPECT_EQ(back[1], -70000);
    EXPECT_EQ(stored[2], 70) << "what the core holds is written from the core";
    EXPECT_EQ(stored.substr(106, 512), response.substr(106, 512));
    CorImgFree(loaded);
    CorImgFree(image);
}

TEST_F(Workspace, FramePropertiesTravelWithTheirFrames)
{
    const std::string path = dir + "/props.vtw";
    const CORIMG image = makeImage(IMC_GRAY, 5, 4);
    const double stageX = 1.25, z = -7.5, v877 = 3.0;
    CorImgSetFrameData(image, &stageX, 8, -882, 0); // X without Y is not stored
    CorImgSetFrameData(image, &z, 8, -880, 0);
    CorImgSetFrameData(image, &v877, 8, -877, 0);
    CorImgSetFrameData(image, "channel", 8, -878, 0);
    const std::string longText(600, 'L');
    // The size counts the terminator, so 601 bytes are handed over.
    CorImgSetFrameData(image, longText.c_str(), static_cast<LONG>(longText.size() + 1), -840, 0);
    ASSERT_EQ(saveAs(image, path, "vtw,6"), 0);
    const LONG loaded = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(loaded, 0);
    double d = 0;
    // Nonzero means that the frame has no such value. The X set above was dropped when saving
    // because its Y was missing.
    EXPECT_NE(CorImgGetFrameData(loaded, -882, 0, &d), 0);
    EXPECT_EQ(CorImgGetFrameData(loaded, -880, 0, &d), 0);
    EXPECT_EQ(d, -7.5);
    EXPECT_EQ(CorImgGetFrameData(loaded, -877, 0, &d), 0);
    EXPECT_EQ(d, 3.0);
    char textBack[600] = {};
    EXPECT_EQ(CorImgGetFrameData(loaded, -878, 0, textBack), 0);
    EXPECT_STREQ(textBack, "channel");
    LONG size = 0;
    EXPECT_EQ(CorImgGetFrameDataSize(loaded, -840, 0, &size), 0);
    // The slot holds 511 characters and the terminator, and the size counts both.
    EXPECT_EQ(size, 512) << "a longer text is cut to its slot with its terminator";
    CorImgFree(loaded);
    CorImgFree(image);
}

TEST_F(Workspace, BrokenWorkspacesAreRefused)
{
    const std::string good = dir + "/good.vtw", bad = dir + "/bad.vtw";
    const CORIMG image = makeImage(IMC_GRAY, 5, 4);
    ASSERT_EQ(saveAs(image, good, "vtw,6"), 0);
    CorImgFree(image);
    // Names a root stream and the bytes to put in its place. Empty bytes remove the stream.
    struct Case {
        const char* what;
        std::string stream, bytes;
    };
    // The three variants build on each other, so that each has one fault: first the wrong prefix,
    // then a good prefix with flag 2, then flag 1 in contents that stop at 38 bytes where a
    // sequence has 42.
    std::string noPrefix("\x01\x00\x00\x00\x00\x00", 6);
    noPrefix += "VTX Version 001.001";
    noPrefix.resize(38, '\0');
    std::string badFlag = noPrefix;
    // Replaces the 19 characters behind the 6-byte head and leaves the zeros after them in place.
    badFlag.replace(6, 19, "VTW Version 001.001");
    badFlag[2] = 2;
    std::string missingCount = badFlag;
    missingCount[2] = 1;
    const Case cases[] = {
        {"contents text without the version prefix", "CONTENTS", noPrefix},
        {"contents flag 2", "CONTENTS", badFlag},
        {"contents of a sequence without its count", "CONTENTS", missingCount},
        {"short contents", "CONTENTS", "\x01"},
        {"no pixel stream", "ImageTIFF", ""},
        {"pixel stream not a TIFF", "ImageTIFF", "not a tiff file at all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rewriteWorkspace(good, bad, c.stream, c.bytes);
        // Clears the earlier messages, so the count below belongs to this case.
        vtsys::harness::clearShownMessageBoxes();
        // Every kind of damage gives the same code, -5, and the user sees a single message for it.
        EXPECT_EQ(StdFileLoad(main, bad.c_str(), nullptr, nullptr), -5);
        EXPECT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    }
    // A damaged information stream loses only its group.
    std::string info = "short";
    rewriteWorkspace(good, bad, "ImageInfo", info);
    const LONG loaded = StdFileLoad(main, bad.c_str(), nullptr, nullptr);
    EXPECT_GE(loaded, 0);
    CorImgFree(loaded);
    // The test for a workspace accepts a damaged ImageInfo, since the stream is there, and refuses
    // the file below, where it is gone.
    EXPECT_EQ(IsWorkspaceFile(bad.c_str()), 1);
    rewriteWorkspace(good, bad, "ImageInfo", "");
    EXPECT_EQ(IsWorkspaceFile(bad.c_str()), 0) << "without ImageInfo it is no workspace";
}

TEST_F(Workspace, CancelledSaveLeavesNoFileAndSaysSo)
{
    const std::string path = dir + "/cancel.vtw";
    const CORIMG image = makeImage(IMC_GRAY, 5, 4, 5);
    // With five frames the cancel comes in the middle of the work and not at its end.
    COR_FRAME_RANGE range {0, 5, 1};
    CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range);
    // Path and format are set by hand because this save needs a progress callback, which goes
    // straight to StdFilePut.
    CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(path.c_str()));
    CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>("vtw,6"));
    // A nonzero return asks the save to stop. It comes at the step whose first value is 2, and
    // everything else gets 0 and goes on.
    auto cancelAtTwo
        = [](int code, LPARAM a, LPARAM, LPARAM) -> int { return code == PROGRESS_STEP && a == 2 ? 1 : 0; };
    EXPECT_LT(StdFilePut(main, 0, image, nullptr, cancelAtTwo), 0);
    EXPECT_FALSE(exists(path));
    // The image was made in memory, so the directory must be empty. The -A option also counts
    // hidden files, so a leftover with a leading dot would be found.
    EXPECT_EQ(std::system(("test $(ls -A '" + dir + "' | wc -l) -eq 0").c_str()), 0) << "no temporary file left";
    EXPECT_TRUE(messageShownContaining("(20)"));
    CorImgFree(image);
}

TEST_F(Workspace, StreamCallbacksServeTenStreams)
{
    auto root = vtstg::Storage::create(dir + "/slots.vtw");
    auto stream = root->createStream("S");
    std::string hundred(100, 'h');
    stream->write(hundred.data(), hundred.size());
    // The block holds the stream as a plain pointer, so the stream object must live as long as
    // slots are in use.
    StreamCallbackBlock block {&StreamOpen, &StreamClose, &StreamRead, &StreamWrite, &StreamSeek, stream.get()};
    std::vector<LONG> slots;
    // Ten slots are opened on the same stream, and the numbers come from 0 upwards.
    for (int i = 0; i < 10; ++i)
        slots.push_back(StreamOpen(&block, 0, 0));
    EXPECT_EQ(slots.front(), 0);
    EXPECT_EQ(slots.back(), 9);
    EXPECT_EQ(StreamOpen(&block, 0, 0), -1) << "an eleventh stream";
    // Origin 2 counts from the end: 100 - 10 = 90.
    EXPECT_EQ(StreamSeek(3, -10, 2), 90);
    char buf[20] = {};
    // Twenty bytes are asked for, but only ten lie between 90 and the end. The short count is the
    // result and not a failure.
    EXPECT_EQ(StreamRead(3, buf, 20), 10);
    // The read left the position at 100, so these three bytes make the stream longer.
    EXPECT_EQ(StreamWrite(3, "abc", 3), 3);
    // Origin 1 counts from the current position, so a move by 0 reports it: 100 + 3 = 103.
    EXPECT_EQ(StreamSeek(3, 0, 1), 103);
    // 103 - 200 would lie before the start of the stream, so the move is refused.
    EXPECT_EQ(StreamSeek(3, -200, 1), -1);
    for (LONG s : slots)
        EXPECT_EQ(StreamClose(s), 0);
    EXPECT_EQ(StreamClose(4), -1) << "already free";
    // Slots run from 0 to 9, so 10 is out of range.
    EXPECT_EQ(StreamClose(10), -1);
    // A closed slot cannot be read, even though the stream behind it still exists.
    EXPECT_EQ(StreamRead(0, buf, 1), -1);
    StreamCallbackBlock empty {};
    // All ten slots are free again, so the refusal comes from the empty block and not from a lack
    // of room.
    EXPECT_EQ(StreamOpen(&empty, 0, 0), -1);
}

// A lossy workspace keeps 8-bit samples and no display response; where no
// JPEG module is installed the save says so and writes nothing.
TEST_F(Workspace, LossyWorkspaceHoldsEightBitsOrIsRefusedWhole)
{
    const std::string path = dir + "/lossy.vtw";
    const CORIMG image = makeImage(IMC_GRAY16, 16, 8);
    const LONG rc = saveAs(image, path, "vtw,8");
    // Both outcomes are accepted. Without the module the test checks the refusal and ends here,
    // otherwise it goes on to the file.
    if (rc != 0) {
        EXPECT_FALSE(exists(path));
        EXPECT_TRUE(messageShownContaining("(17)")) << "the missing module is named by its code";
        CorImgFree(image);
        return;
    }
    auto root = vtstg::Storage::open(path);
    ASSERT_TRUE(root);
    // The pixels are in ImageJPEG instead, and a file holds one of the two streams.
    EXPECT_EQ(streamOf(*root, "ImageTIFF"), "<none>");
    EXPECT_NE(streamOf(*root, "ImageJPEG"), "<none>");
    EXPECT_EQ(streamOf(*root, "ImageResponse"), "<none>");
    root.reset();
    const LONG loaded = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(loaded, 0);
    LONG cls = -1;
    CorImgControl(loaded, COR_CTL_TYPE, 0, 0, &cls);
    // The image was IMC_GRAY16 and comes back as IMC_GRAY. The pixels are not compared, as JPEG
    // does not keep them exactly.
    EXPECT_EQ(cls, IMC_GRAY);
    EXPECT_EQ(text(loaded, COR_CTL_FORMAT), "VTW,8");
    CorImgFree(loaded);
    CorImgFree(image);
}

TEST_F(Workspace, LossyWorkspaceKeepsThePictureOfTheOverlays)
{
    // A tool that draws its overlay when asked.
    int drawn = 0;
    // Stands in for a tool: it answers REQ_NOTIFY_2012 with 1 and any other request with 0.
    world().request = [&](WPARAM code, LPARAM data) -> LRESULT {
        if (code != REQ_NOTIFY_2012)
            return 0;
        // The event is a 16-bit value at the start of the block and the device context lies at
        // offset 8. Both are copied out of the raw bytes.
        const auto* block = reinterpret_cast<const uint8_t*>(data);
        WORD event = 0;
        HDC dc = nullptr;
        std::memcpy(&event, block, 2);
        std::memcpy(&dc, block + 8, sizeof dc);
        // Draws only for this event and only when a device context came with it, so drawn counts
        // real drawings.
        if (event == TE_DRAW_OVERLAY && dc) {
            MoveToEx(dc, 1, 1, nullptr);
            LineTo(dc, 6, 4);
            ++drawn;
        }
        return 1;
    };
    const CORIMG image = makeImage(IMC_GRAY, 16, 8);
    const std::string path = dir + "/overlay.vtw";
    if (saveAs(image, path, "vtw,8") != 0) {
        // GTEST_SKIP leaves the test at once, so the image is freed first.
        CorImgFree(image);
        GTEST_SKIP() << "no JPEG module";
    }
    // The save asks for the overlay exactly once.
    EXPECT_EQ(drawn, 1);
    auto root = vtstg::Storage::open(path);
    ASSERT_TRUE(root);
    const std::string picture = streamOf(*root, "ImageOverlay");
    root.reset();
    ASSERT_NE(picture, "<none>");
    // Windows makes a handle only from valid metafile bits, so a null handle would mean that the
    // stream holds something else.
    HMETAFILE metafile = SetMetaFileBitsEx(UINT(picture.size()), reinterpret_cast<const BYTE*>(picture.data()));
    EXPECT_TRUE(metafile) << "the stream holds a metafile";
    DeleteMetaFile(metafile);

    // What was read is written back as it was, without asking the tools.
    world().request = nullptr;
    const LONG loaded = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(loaded, 0);
    const std::string again = dir + "/again.vtw";
    ASSERT_EQ(saveAs(loaded, again, "vtw,8"), 0);
    root = vtstg::Storage::open(again);
    EXPECT_EQ(streamOf(*root, "ImageOverlay"), picture);
    // The next save goes to the same path, so the storage is closed first.
    root.reset();
    // A lossless workspace has no picture; an image without overlays gets
    // none either.
    ASSERT_EQ(saveAs(loaded, again, "vtw,6"), 0);
    root = vtstg::Storage::open(again);
    EXPECT_EQ(streamOf(*root, "ImageOverlay"), "<none>");
    root.reset();
    // This image got its picture from the tool during the first save and kept none of it, so
    // without a tool nothing is written.
    ASSERT_EQ(saveAs(image, again, "vtw,8"), 0);
    root = vtstg::Storage::open(again);
    EXPECT_EQ(streamOf(*root, "ImageOverlay"), "<none>");
    CorImgFree(loaded);
    CorImgFree(image);
}

TEST_F(Workspace, FileInfoReadsTheHeadTextsAndFrameCountWithoutThePixels)
{
    const CORIMG image = makeImage(IMC_GRAY16, 12, 5, 3);
    // The third argument selects the axis, 1 for x and 2 for y. The different values show up a
    // swap.
    CorImgControl(image, COR_CTL_SET_RESOLUTION, 1, DpmFromDpi(300), nullptr);
    CorImgControl(image, COR_CTL_SET_RESOLUTION, 2, DpmFromDpi(150), nullptr);
    CorImgControl(image, COR_CTL_SET_TITLE, 0, 0, const_cast<char*>("A title"));
    // Longer than the 511 characters that the record can return.
    const std::string longComment(700, 'c');
    CorImgControl(image, COR_CTL_SET_COMMENT, 0, 0, const_cast<char*>(longComment.c_str()));
    CorImgControl(image, COR_CTL_SET_AUTHOR, 0, 0, const_cast<char*>("Me"));
    CorImgControl(image, COR_CTL_SET_DATE, 0, 0, const_cast<char*>("2026:12:17 10:00:00"));
    COR_FRAME_RANGE range {0, 3, 1};
    CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range);
    const std::string path = dir + "/info.vtw";
    ASSERT_EQ(saveAs(image, path, "vtw,6"), 0);
    // Everything checked below has to come from the file.
    CorImgFree(image);

    ImageInfoRecord info;
    // Filled with a pattern, so a field that is left unset or a text without its terminator cannot
    // pass as zero.
    std::memset(&info, 0x5A, sizeof info);
    ASSERT_EQ(GetWorkspaceFileInfo(main, path.c_str(), &info), 1);
    EXPECT_EQ(info.width, 12);
    EXPECT_EQ(info.height, 5);
    EXPECT_EQ(info.imageClass, IMC_GRAY16);
    EXPECT_EQ(info.bits, 16);
    EXPECT_STREQ(info.fileName, path.c_str());
    // The resolution is returned in two forms: converted back to 300 here, and in resX as the
    // number that DpmFromDpi made of it.
    EXPECT_EQ(info.dpiX, 300);
    EXPECT_EQ(info.dpiY, 150);
    EXPECT_EQ(info.resX, DpmFromDpi(300));
    EXPECT_EQ(info.resYOrig, DpmFromDpi(150));
    EXPECT_EQ(info.resYKnown, 1);
    EXPECT_EQ(info.rangeMin, 0);
    // The range given is the full one of 16 bits, not the one found in the pixels.
    EXPECT_EQ(info.rangeMax, 65535);
    EXPECT_STREQ(info.title, "A title");
    EXPECT_EQ(std::string(info.comment), longComment.substr(0, 511)) << "cut to its field";
    EXPECT_STREQ(info.artist, "Me") << "the text after a cut one is read where it is";
    EXPECT_STREQ(info.date, "2026:12:17 10:00:00");
    EXPECT_EQ(info.currentFrame, 0);
    EXPECT_EQ(info.frameCount, 3);

    // Files that are no workspace: a message with the library's code.
    EXPECT_EQ(GetWorkspaceFileInfo(main, (dir + "/none.vtw").c_str(), &info), 0);
    EXPECT_TRUE(messageShownContaining("(8)"));
    const std::string broken = dir + "/broken.vtw";
    rewriteWorkspace(path, broken, "ImageInfo", "");
    EXPECT_EQ(GetWorkspaceFileInfo(main, broken.c_str(), &info), 0);
    EXPECT_TRUE(messageShownContaining("(10)"));
}

TEST_F(Workspace, PreviewDrawsTheFrameScaledIntoTheRectangle)
{
    // The display helpers are started before anything is drawn.
    ASSERT_EQ(InitDisplayUtils(), 1);
    // Two frames of 32 x 16: the first black on the left half and white on
    // the right, the second white.
    const CORIMG image = CorImgCreateEx(32, 16, 2, IMC_GRAY, 0);
    for (int f = 0; f < 2; ++f) {
        // Rows are written through an area opened on one frame, and the area is closed before the
        // next frame is opened.
        CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, f);
        for (int y = 0; y < 16; ++y) {
            auto* row = static_cast<BYTE*>(CorImgGetRowPtr(area, y));
            for (int x = 0; x < 32; ++x)
                row[x] = f == 1 || x >= 16 ? 255 : 0;
        }
        CorImgCloseArea(area);
    }
    COR_FRAME_RANGE range {0, 2, 1};
    CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range);
    const std::string path = dir + "/preview.vtw";
    ASSERT_EQ(saveAs(image, path, "vtw,6"), 0);
    CorImgFree(image);

    WNDCLASS wc {};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "VtPreviewCanvas";
    RegisterClass(&wc);
    // A popup without a border, so window and drawing coordinates agree. At 64 x 32 it leaves room
    // around the preview, which ends at column 19 and row 9.
    HWND canvas = CreateWindowEx(
        0, "VtPreviewCanvas", "Canvas", WS_POPUP | WS_VISIBLE, 0, 0, 64, 32, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(canvas);
    HDC dc = GetDC(canvas);
    // Noted before the drawing, so the later check does not depend on the background colour.
    const COLORREF outside = vtsys::harness::readPixel(canvas, 40, 20);
    // Halved into 16 x 8 at (4, 2): columns 4-11 black, 12-19 white.
    EXPECT_EQ(LoadWorkspacePreview(main, path.c_str(), dc, 4, 2, 16, 8), 0);
    // Column 5 shows source column (5 - 4) * 2 = 2, in the black half. This also proves that the
    // first frame is drawn, since the second is white throughout.
    EXPECT_EQ(GetRValue(vtsys::harness::readPixel(canvas, 5, 3)), 0);
    EXPECT_EQ(GetRValue(vtsys::harness::readPixel(canvas, 10, 9)), 0);
    // Column 12 shows source column (12 - 4) * 2 = 16, the first white one, so the edge has to be
    // exact.
    EXPECT_EQ(GetRValue(vtsys::harness::readPixel(canvas, 12, 3)), 255);
    EXPECT_EQ(GetRValue(vtsys::harness::readPixel(canvas, 19, 9)), 255);
    EXPECT_EQ(vtsys::harness::readPixel(canvas, 40, 20), outside) << "nothing outside the rectangle";
    // The rectangle covers rows 2 to 9, so row 10 is the first one below it. A preview drawn too
    // high would put black here.
    EXPECT_NE(vtsys::harness::readPixel(canvas, 5, 10), RGB(0, 0, 0)) << "nothing below it";

    // A file or a pixel stream that is missing draws nothing.
    EXPECT_EQ(LoadWorkspacePreview(main, (dir + "/none.vtw").c_str(), dc, 0, 0, 8, 8), -1);
    const std::string one = dir + "/one.vtw";
    const CORIMG single = makeImage(IMC_GRAY, 4, 4);
    ASSERT_EQ(saveAs(single, one, "vtw,6"), 0);
    CorImgFree(single);
    const std::string bare = dir + "/bare.vtw";
    // Empty bytes drop the pixel stream and leave the rest of the workspace intact.
    rewriteWorkspace(one, bare, "ImageTIFF", "");
    EXPECT_EQ(LoadWorkspacePreview(main, bare.c_str(), dc, 0, 0, 8, 8), -1);
    // The unchanged file succeeds with the same arguments, so the failure before it comes from the
    // missing stream.
    EXPECT_EQ(LoadWorkspacePreview(main, one.c_str(), dc, 0, 0, 8, 8), 0);
    // The device context belongs to the window and is given back before the window is destroyed.
    ReleaseDC(canvas, dc);
    DestroyWindow(canvas);
}

} // namespace
