// Image data exchange through named shared memory: request 1005 issued the
// way a tool inside the program issues it, and a second process that opens
// the per-area memory by its name.
#include "vtproto/appmsg.h"
#include "model/exchange.h"
#include "vtproto/exchange.h"
#include "requests/dispatch.h"
#include "vtproto/apprequest.h"
#include "test_paths.h"

#include "corimg.h"
#include "opxaoi.h"

#include <vtsys/winshare.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A tool's request to the main program.
LRESULT exchangeRequest(ImageExchangeRecord& record)
{
    // The record travels by address and is answered in place, so callers read the area, rectangle
    // and type from the same object afterwards. 0 means success; refusals give one of the
    // EXCHANGE_ERR values.
    return DispatchAppRequest(nullptr, REQ_IMAGE_EXCHANGE, reinterpret_cast<LPARAM>(&record));
}

ImageExchangeRecord makeRecord(int operation, CORIMG image, RECT r = {0, 0, -1, -1})
{
    // Zeroed first, so area, row, shapeOnly and name start empty and a test sets just what its
    // operation needs. The default rectangle has right -1 below left 0, which asks for the whole
    // image.
    ImageExchangeRecord record {};
    record.operation = static_cast<uint16_t>(operation);
    record.image = image;
    record.left = r.left;
    record.top = r.top;
    record.right = r.right;
    record.bottom = r.bottom;
    return record;
}

std::string memoryName(const ImageExchangeRecord& record)
{
    // Valid once an open request has filled in `area`; before that the name would end in 0.
    return "DocInstance" + std::to_string(record.area);
}

// Runs the peer program and returns its standard output (without the line
// end); `status` receives its exit status.
std::string runPeer(const std::string& arguments, int* status = nullptr)
{
    // The quotes keep a folder with spaces in one piece, while the arguments stay unquoted so that
    // the shell splits them into the peer's words.
    const std::string command = "'" + testBinaryFolder() + "exchange_peer' " + arguments;
    // If the pipe cannot be opened, `status` keeps the caller's value; a test that set it to -1
    // beforehand then fails its check instead of seeing 0.
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string out;
    char chunk[512];
    // A line longer than the chunk arrives in several pieces, which are joined here.
    while (std::fgets(chunk, sizeof chunk, pipe))
        out += chunk;
    // pclose gives a wait status, not the exit code; the code is taken out of it, and -1 stands
    // for a peer that did not exit normally.
    const int rc = pclose(pipe);
    if (status)
        *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

std::vector<unsigned char> fromHex(const std::string& hex)
{
    std::vector<unsigned char> bytes;
    // Two digits make a byte: "a0a1" gives 0xa0, 0xa1. A single digit left at the end is dropped,
    // and an empty string gives no bytes. Text that doesn't start as a hex number makes stoul
    // throw.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

template<typename T> T fieldAt(const std::vector<unsigned char>& bytes, size_t offset)
{
    T value {};
    // Copied rather than cast, because an offset into a byte vector need not be aligned for T.
    // There is no bounds check: the tests assert the vector's size before they read fields.
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// Keeps the images and mappings a test creates and gives them back in order: exchanges, then
// images, then the caller's mappings, which last until the destructor runs after TearDown.
class ImageExchange : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Ends the exchanges while the images they refer to still exist.
        ReleaseAllImageExchanges();
        for (CORIMG image : images)
            CorImgFree(image);
    }

    // A grey image whose pixel (x, y) holds y * 16 + x.
    CORIMG grayImage(int width, int height, int type = IMC_GRAY)
    {
        // Only IMC_GRAY images are filled; other types are returned as created. The fill makes a
        // value tell its place in hex: pixel (5, 3) holds 3 * 16 + 5 = 0x35. This stays
        // unambiguous up to 16 columns and 16 rows.
        CORIMG image = CorImgCreate(width, height, type, 0);
        EXPECT_GE(image, 0);
        images.push_back(image);
        if (type != IMC_GRAY)
            return image;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                setPixel(image, x, y, static_cast<BYTE>(y * 16 + x));
        return image;
    }

    static BYTE pixel(CORIMG image, int x, int y)
    {
        // Rectangles include their right and bottom edge, so equal corners give an area of one
        // pixel, found at the start of the area's row 0.
        const RECT r {x, y, x, y};
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, &r);
        // Taken before the area is closed, since the row pointer belongs to the open area.
        BYTE value = *static_cast<BYTE*>(CorImgGetRowPtr(area, 0));
        CorImgCloseArea(area);
        return value;
    }

    static void setPixel(CORIMG image, int x, int y, BYTE value)
    {
        const RECT r {x, y, x, y};
        // Needs write access, unlike the reading above; the area's row 0 is image row y.
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, &r);
        *static_cast<BYTE*>(CorImgGetRowPtr(area, 0)) = value;
        CorImgCloseArea(area);
    }

    // A mapping that the caller of operations 0 and 1 creates.
    HANDLE callerMemory(const char* name, DWORD size)
    {
        // INVALID_HANDLE_VALUE asks for shared memory without a file of its own. The handle is
        // kept in `mappings`, because the name can be opened only while the mapping is held.
        HANDLE h = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name);
        EXPECT_NE(h, nullptr);
        mappings.push_back(h);
        return h;
    }

    // Freed by TearDown. A test that frees an image itself must not put it here.
    std::vector<CORIMG> images;
    // Closed by the destructor, after the exchanges have been released.
    std::vector<HANDLE> mappings;

public:
    ~ImageExchange() override
    {
        for (HANDLE h : mappings)
            CloseHandle(h);
    }
};

TEST_F(ImageExchange, AnotherProcessSeesTheHeaderAndRowsOfAPerAreaExchange)
{
    CORIMG image = grayImage(8, 6);
    // Four columns (2 to 5) and three rows (1 to 3) with inclusive edges. At one byte a pixel the
    // block is 128 header bytes plus one row of 4, together 132.
    ImageExchangeRecord record = makeRecord(EXCHANGE_OPEN_AREA, image, {2, 1, 5, 3});
    ASSERT_EQ(exchangeRequest(record), 0);
    ASSERT_GT(record.area, 0);
    EXPECT_NE(record.memory, 0);
    EXPECT_EQ(record.type, IMC_GRAY);
    EXPECT_EQ(record.bitsPerPixel, 8);

    // The header as the other process reads it: the record's bytes.
    const std::string name = memoryName(record);
    int status = -1;
    std::vector<unsigned char> seen = fromHex(runPeer("read " + name + " 132", &status));
    ASSERT_EQ(status, 0);
    ASSERT_EQ(seen.size(), 132u);
    // The fixed offsets pin the layout that another program depends on: the operation at 0, the
    // image at 4, the area at 8, the rectangle from 20 and the memory handle at 120.
    EXPECT_EQ(fieldAt<uint16_t>(seen, 0), EXCHANGE_OPEN_AREA);
    EXPECT_EQ(fieldAt<int32_t>(seen, 4), image);
    EXPECT_EQ(fieldAt<int32_t>(seen, 8), record.area);
    EXPECT_EQ(fieldAt<int32_t>(seen, 12), IMC_GRAY);
    EXPECT_EQ(fieldAt<uint16_t>(seen, 16), 8);
    EXPECT_EQ(fieldAt<int32_t>(seen, 20), 2);
    EXPECT_EQ(fieldAt<int32_t>(seen, 24), 1);
    EXPECT_EQ(fieldAt<int32_t>(seen, 28), 5);
    EXPECT_EQ(fieldAt<int32_t>(seen, 32), 3);
    EXPECT_EQ(fieldAt<int32_t>(seen, 120), record.memory);
    // The block holds the header and exactly one row: no more can be mapped.
    runPeer("read " + name + " 133", &status);
    // Status 3 means that the peer found the mapping by its name but could not map that many
    // bytes.
    EXPECT_EQ(status, 3);

    // Operation 2 puts area row 1 (image row 2, columns 2..5) after the header.
    ImageExchangeRecord readRow {};
    // Sent in a fresh record with just the operation, area and row, which shows that the area id
    // is enough: the image and the rectangle checked below come back from the exchange.
    readRow.operation = EXCHANGE_READ_ROW;
    readRow.area = record.area;
    readRow.row = 1;
    ASSERT_EQ(exchangeRequest(readRow), 0);
    EXPECT_EQ(readRow.operation, EXCHANGE_READ_ROW);
    EXPECT_EQ(readRow.row, 1);
    EXPECT_EQ(readRow.image, image);
    EXPECT_EQ(readRow.right, 5);
    // Pixel (2, 2) holds 2 * 16 + 2 = 0x22, so the row bytes run from 0x22 to 0x25.
    seen = fromHex(runPeer("read " + name + " 132"));
    ASSERT_EQ(seen.size(), 132u);
    EXPECT_EQ(std::vector<unsigned char>(seen.begin() + 128, seen.end()),
        (std::vector<unsigned char> {0x22, 0x23, 0x24, 0x25}));

    // The other process writes a row; operation 3 puts it into area row 0.
    ASSERT_EQ(runPeer("write " + name + " 128 a0a1a2a3", &status), "");
    // A write prints nothing even when it fails, so the empty output proves little without this
    // status.
    ASSERT_EQ(status, 0);
    ImageExchangeRecord writeRow {};
    writeRow.operation = EXCHANGE_WRITE_ROW;
    writeRow.area = record.area;
    writeRow.row = 0;
    ASSERT_EQ(exchangeRequest(writeRow), 0);
    // Area row 0 is image row 1, and its four bytes belong to columns 2 to 5. The neighbours at
    // columns 1 and 6 and the pixel in the row below must keep their old values.
    EXPECT_EQ(pixel(image, 1, 1), 0x11);
    EXPECT_EQ(pixel(image, 2, 1), 0xa0);
    EXPECT_EQ(pixel(image, 5, 1), 0xa3);
    EXPECT_EQ(pixel(image, 6, 1), 0x16);
    EXPECT_EQ(pixel(image, 2, 2), 0x22);

    // Release ends the block, the tags and the area.
    ImageExchangeRecord release {};
    release.operation = EXCHANGE_RELEASE;
    release.area = record.area;
    ASSERT_EQ(exchangeRequest(release), 0);
    // Checked from outside first: the name can no longer be opened. Then the two tags must be
    // missing and the area handle must no longer lead to an image.
    EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
    LONG size = 0;
    EXPECT_LT(CorImgGetDataSize(image, EXCHANGE_TAG_AREA, &size), 0);
    EXPECT_LT(CorImgGetDataSize(image, EXCHANGE_TAG_MEMORY, &size), 0);
    EXPECT_LT(CorImgAreaImage(vtHandleFromId<CORAREA>(static_cast<uint32_t>(record.area))), 0);
    // `readRow` still carries the released area's id, so a stale id must be refused.
    EXPECT_EQ(exchangeRequest(readRow), EXCHANGE_ERR_INVALID);
}

TEST_F(ImageExchange, OpenStoresTheHandlesAsTagsOfTheImage)
{
    CORIMG image = grayImage(4, 4);
    ImageExchangeRecord record = makeRecord(EXCHANGE_OPEN_AREA, image, {0, 0, 1, 1});
    ASSERT_EQ(exchangeRequest(record), 0);
    LONG area = 0;
    LONG memory = 0;
    // The area handle is stored with the image, while the memory handle is looked up through the
    // area.
    ASSERT_EQ(CorImgGetData(image, EXCHANGE_TAG_AREA, &area), 0);
    ASSERT_EQ(
        CorImgGetAreaData(vtHandleFromId<CORAREA>(static_cast<uint32_t>(record.area)), EXCHANGE_TAG_MEMORY, &memory),
        0);
    EXPECT_EQ(area, record.area);
    EXPECT_EQ(memory, record.memory);
    // Handles mean nothing outside this process: they never reach a file.
    EXPECT_EQ(CorImgIsProcessLocalTag(image, EXCHANGE_TAG_AREA, -1), 1);
    EXPECT_EQ(CorImgIsProcessLocalTag(image, EXCHANGE_TAG_MEMORY, -1), 1);
}

TEST_F(ImageExchange, LeftBeyondRightOpensTheWholeImage)
{
    CORIMG image = grayImage(7, 5);
    // Left 3 lies beyond right 1, so the odd top and bottom don't matter either. The 7 by 5 image
    // comes back as 0, 0, 6, 4.
    ImageExchangeRecord record = makeRecord(EXCHANGE_OPEN_AREA, image, {3, 9, 1, -4});
    ASSERT_EQ(exchangeRequest(record), 0);
    EXPECT_EQ(record.left, 0);
    EXPECT_EQ(record.top, 0);
    EXPECT_EQ(record.right, 6);
    EXPECT_EQ(record.bottom, 4);
    // 128 header bytes plus one row of 7 pixels.
    const std::vector<unsigned char> seen = fromHex(runPeer("read " + memoryName(record) + " 135"));
    ASSERT_EQ(seen.size(), 135u);
    EXPECT_EQ(fieldAt<int32_t>(seen, 20), 0);
    EXPECT_EQ(fieldAt<int32_t>(seen, 28), 6);
    EXPECT_EQ(fieldAt<int32_t>(seen, 32), 4);
}

TEST_F(ImageExchange, BilevelAreasAreExchangedAsBytes)
{
    CORIMG image = grayImage(10, 2, IMC_BILEVEL);
    const RECT all {0, 0, 9, 0};
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, &all);
    // The highest bit is the leftmost pixel: 0x81 sets pixels 0 and 7 of the first byte, and 0x40
    // sets the second pixel of the next byte, 8 + 1 = 9.
    const BYTE pattern[2] = {0x81, 0x40}; // pixels 0, 7 and 9 set
    ASSERT_EQ(CorImgWriteRow(area, 0, pattern, 0), 0);
    CorImgCloseArea(area);

    ImageExchangeRecord record = makeRecord(EXCHANGE_OPEN_AREA, image);
    ASSERT_EQ(exchangeRequest(record), 0);
    EXPECT_EQ(record.type, IMC_BILEVEL);
    // The type still says bilevel, but the depth describes the exchanged row, where a pixel takes
    // a whole byte. A reader must size its row by this value.
    EXPECT_EQ(record.bitsPerPixel, 8);
    // The record is used again, so it already carries the area id from the open request.
    record.operation = EXCHANGE_READ_ROW;
    record.row = 0;
    ASSERT_EQ(exchangeRequest(record), 0);
    // 128 header bytes plus ten pixels of one byte; a set pixel arrives as 255 and a clear one as
    // 0.
    const std::vector<unsigned char> seen = fromHex(runPeer("read " + memoryName(record) + " 138"));
    ASSERT_EQ(seen.size(), 138u);
    EXPECT_EQ(std::vector<unsigned char>(seen.begin() + 128, seen.end()),
        (std::vector<unsigned char> {255, 0, 0, 0, 0, 0, 0, 255, 0, 255}));
}

TEST_F(ImageExchange, DeepColourRowsFitTheirBlock)
{
    // A 36-bit pixel is 5 bytes by its depth but 6 in the core's rows.
    CORIMG image = grayImage(3, 2, IMC_RGB36);
    ImageExchangeRecord record = makeRecord(EXCHANGE_OPEN_AREA, image);
    ASSERT_EQ(exchangeRequest(record), 0);
    EXPECT_EQ(record.bitsPerPixel, 36);
    int status = -1;
    // Three pixels of 6 bytes make 18, so 128 + 18 = 146 must be mappable. Sized at 5 bytes a
    // pixel, the block would end at 143 and the peer would exit with 3.
    runPeer("read " + memoryName(record) + " 146", &status);
    EXPECT_EQ(status, 0);
    // Eighteen bytes holding the nine 16-bit values 1 to 9, low byte first.
    ASSERT_EQ(runPeer("write " + memoryName(record) + " 128 010002000300040005000600070008000900", &status), "");
    record.operation = EXCHANGE_WRITE_ROW;
    record.row = 1;
    ASSERT_EQ(exchangeRequest(record), 0);
    record.operation = EXCHANGE_READ_ROW;
    ASSERT_EQ(exchangeRequest(record), 0);
    const std::vector<unsigned char> seen = fromHex(runPeer("read " + memoryName(record) + " 146"));
    ASSERT_EQ(seen.size(), 146u);
    // The ninth value sits in the last two bytes of the row, those that a row sized too short
    // would lose.
    EXPECT_EQ(fieldAt<uint16_t>(seen, 128 + 16), 9);
}

TEST_F(ImageExchange, AoiExchangeCoversTheAreaOfInterestAndShapeWritesStayInside)
{
    CORIMG image = grayImage(12, 12);
    const RECT bounds {2, 3, 9, 10};
    AOISHAPE shape = OpxAoiCreate(&bounds, 1, AOI_KIND_ELLIPSE);
    ASSERT_NE(shape, nullptr);
    // The image's shape is fetched from the image again further down; the test's own handle is
    // freed right after this call.
    ASSERT_EQ(OpxAoiSetImageAoi(image, shape), 0);
    OpxAoiFree(shape);

    // The rectangle asks for the whole image, but the answer must be the shape's bounds, 2, 3, 9,
    // 10.
    ImageExchangeRecord record = makeRecord(EXCHANGE_OPEN_AOI_AREA, image, {0, 0, 11, 11});
    ASSERT_EQ(exchangeRequest(record), 0);
    EXPECT_EQ(record.left, 2);
    EXPECT_EQ(record.top, 3);
    EXPECT_EQ(record.right, 9);
    EXPECT_EQ(record.bottom, 10);

    // Area row 0 is image row 3: the ellipse covers only its middle there.
    const std::string ones(16, 'f');
    ASSERT_EQ(runPeer("write " + memoryName(record) + " 128 " + ones), "");
    record.operation = EXCHANGE_WRITE_ROW;
    record.row = 0;
    record.shapeOnly = 1;
    ASSERT_EQ(exchangeRequest(record), 0);
    OPXAOI_RUN runs[AOI_MAX_ROW_RUNS];
    // The run count is taken from the low 16 bits of the result. The row is given in image
    // coordinates, 3 and not 0, and the runs' first and last columns are inclusive.
    const LONG count = OpxAoiGetRowRuns(OpxAoiGetImageAoi(image), runs, 3) & 0xffff;
    ASSERT_GT(count, 0);
    int outside = 0;
    for (int x = 2; x <= 9; ++x) {
        bool inside = false;
        for (LONG i = 0; i < count; ++i)
            inside = inside || (x >= runs[i].first && x <= runs[i].last);
        outside += inside ? 0 : 1;
        // Inside the ellipse the written 0xff must appear; outside, the fill stays, for example 3
        // * 16 + 2 = 50 at column 2 if no run covers it.
        EXPECT_EQ(pixel(image, x, 3), inside ? 0xff : 3 * 16 + x) << "column " << x;
    }
    // Makes sure that some columns do lie outside; otherwise a write that ignored the shape would
    // pass the loop too.
    EXPECT_GT(outside, 0);

    // Without the flag the whole row is written.
    record.row = 0;
    record.shapeOnly = 0;
    // The bytes the peer wrote are still in the block, so the same row is written again, now
    // including the corners outside the ellipse.
    ASSERT_EQ(exchangeRequest(record), 0);
    EXPECT_EQ(pixel(image, 2, 3), 0xff);
    EXPECT_EQ(pixel(image, 9, 3), 0xff);
}

TEST_F(ImageExchange, WholeAreasMoveThroughTheCallersMemory)
{
    CORIMG image = grayImage(8, 6);
    // Exactly 4 columns by 3 rows: these operations use no header, and the pixels start at the
    // first byte.
    HANDLE memory = callerMemory("CallerBlock", 12);
    ImageExchangeRecord record = makeRecord(EXCHANGE_READ_AREA, image, {1, 1, 4, 3});
    std::strcpy(record.name, "CallerBlock");
    ASSERT_EQ(exchangeRequest(record), 0);
    auto* view = static_cast<BYTE*>(MapViewOfFile(memory, FILE_MAP_ALL_ACCESS, 0, 0, 12));
    ASSERT_NE(view, nullptr);
    // The rows follow each other without padding: image rows 1, 2 and 3, columns 1 to 4 of each.
    EXPECT_EQ(std::vector<BYTE>(view, view + 12),
        (std::vector<BYTE> {0x11, 0x12, 0x13, 0x14, 0x21, 0x22, 0x23, 0x24, 0x31, 0x32, 0x33, 0x34}));

    for (int i = 0; i < 12; ++i)
        view[i] = static_cast<BYTE>(200 + i);
    record.operation = EXCHANGE_WRITE_AREA;
    ASSERT_EQ(exchangeRequest(record), 0);
    // The first byte, 200, belongs to the top left corner (1, 1) and the twelfth, 200 + 11 = 211,
    // to the bottom right corner (4, 3). The pixels just outside keep their fill.
    EXPECT_EQ(pixel(image, 1, 1), 200);
    EXPECT_EQ(pixel(image, 4, 3), 211);
    EXPECT_EQ(pixel(image, 0, 1), 0x10);
    EXPECT_EQ(pixel(image, 5, 3), 0x35);
    UnmapViewOfFile(view);

    // A rectangle reaching outside is clipped, and the record learns it.
    record = makeRecord(EXCHANGE_READ_AREA, image, {-3, -3, 1, 1});
    // After clipping, 2 by 2 pixels are left, so 4 of the 12 bytes are needed: a block larger than
    // the area is accepted.
    std::strcpy(record.name, "CallerBlock");
    ASSERT_EQ(exchangeRequest(record), 0);
    EXPECT_EQ(record.left, 0);
    EXPECT_EQ(record.top, 0);
    EXPECT_EQ(record.right, 1);
    EXPECT_EQ(record.bottom, 1);
}

TEST_F(ImageExchange, CallersMemoryTooSmallOrMissingIsRefused)
{
    CORIMG image = grayImage(8, 6);
    // One byte less than the 4 * 3 = 12 that the rectangle needs.
    HANDLE memory = callerMemory("SmallBlock", 11);
    auto* view = static_cast<BYTE*>(MapViewOfFile(memory, FILE_MAP_ALL_ACCESS, 0, 0, 11));
    ASSERT_NE(view, nullptr);
    // A marker value that differs from the image's pixels, so a refused read that had still begun
    // to copy would show in the first byte.
    std::memset(view, 0xee, 11);
    for (int operation : {EXCHANGE_READ_AREA, EXCHANGE_WRITE_AREA}) {
        ImageExchangeRecord record = makeRecord(operation, image, {1, 1, 4, 3});
        std::strcpy(record.name, "SmallBlock");
        EXPECT_EQ(exchangeRequest(record), EXCHANGE_ERR_MEMORY) << operation;
        std::strcpy(record.name, "NoSuchBlock");
        EXPECT_EQ(exchangeRequest(record), EXCHANGE_ERR_MEMORY) << operation;
        // A name without its terminator inside the field names nothing.
        std::memset(record.name, 'S', sizeof record.name);
        EXPECT_EQ(exchangeRequest(record), EXCHANGE_ERR_MEMORY) << operation;
    }
    EXPECT_EQ(view[0], 0xee);
    // A refused write must not have reached the image either; 0x11 is the original fill.
    EXPECT_EQ(pixel(image, 1, 1), 0x11);
    UnmapViewOfFile(view);
}

// Cuts the named block of this session to nothing, as another process
// that holds it can at any time; false when it is not found.
bool shrinkToNothing(const std::string& name)
{
    // An entry is matched by the user's prefix at its start and the block's name at its end; what
    // stands between is left open.
    const std::string prefix = "vistrel." + std::to_string(getuid()) + ".";
    const std::string suffix = ".f." + name;
    bool done = false;
    if (DIR* dir = opendir("/dev/shm")) {
        while (dirent* e = readdir(dir)) {
            const std::string entry = e->d_name;
            // The size is compared before the subtraction below, which would wrap round for an
            // entry shorter than the suffix.
            if (entry.compare(0, prefix.size(), prefix) != 0 || entry.size() <= suffix.size()
                || entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            // shm_open takes the name with a leading slash, which the directory entry lacks.
            const int fd = shm_open(("/" + entry).c_str(), O_RDWR | O_CLOEXEC, 0);
            // True once a match was opened and cut; if several entries match, the last one
            // decides.
            done = fd >= 0 && ftruncate(fd, 0) == 0;
            if (fd >= 0)
                close(fd);
        }
        closedir(dir);
    }
    return done;
}

// The memory is read and written with bounded copies, never through a view
// that would fault where a shrunk block now ends: the request is refused.
TEST_F(ImageExchange, MemoryShrunkByAnotherHolderIsRefused)
{
    CORIMG image = grayImage(8, 6);
    // Twelve bytes would be enough for the rectangle used below, so the refusal can come only from
    // the cut.
    callerMemory("ShrunkBlock", 12);
    ASSERT_TRUE(shrinkToNothing("ShrunkBlock"));
    for (int operation : {EXCHANGE_READ_AREA, EXCHANGE_WRITE_AREA}) {
        ImageExchangeRecord record = makeRecord(operation, image, {1, 1, 4, 3});
        std::strcpy(record.name, "ShrunkBlock");
        EXPECT_EQ(exchangeRequest(record), EXCHANGE_ERR_MEMORY) << operation;
    }

    ImageExchangeRecord record = makeRecord(EXCHANGE_OPEN_AREA, image, {0, 0, 7, 5});
    ASSERT_EQ(exchangeRequest(record), 0);
    // The header is gone along with the row, so the exchange must be found by its area id and not
    // through the block's contents.
    ASSERT_TRUE(shrinkToNothing(memoryName(record)));
    for (int operation : {EXCHANGE_READ_ROW, EXCHANGE_WRITE_ROW}) {
        record.operation = static_cast<uint16_t>(operation);
        record.row = 1;
        EXPECT_EQ(exchangeRequest(record), EXCHANGE_ERR_MEMORY) << operation;
    }
    EXPECT_EQ(pixel(image, 1, 1), 0x11);
    // Losing the block's contents must not keep the exchange from being ended.
    record.operation = EXCHANGE_RELEASE;
    EXPECT_EQ(exchangeRequest(record), 0);
}

TEST_F(ImageExchange, InvalidRequestsAreRefused)
{
    CORIMG gray = grayImage(8, 6);
    CORIMG bilevel = grayImage(8, 6, IMC_BILEVEL);
    // Large enough for the 4 by 4 pixels asked for, so a refused whole-area case is due to its
    // image and not to the memory.
    callerMemory("AnyBlock", 4096);
    // A working exchange for the last case, where just the row is wrong: the area has rows 0 to 3,
    // and 4 is the first one past it.
    ImageExchangeRecord open = makeRecord(EXCHANGE_OPEN_AREA, gray, {0, 0, 3, 3});
    ASSERT_EQ(exchangeRequest(open), 0);
    const RECT r {0, 0, 3, 3};
    // A valid area opened directly, without an exchange. Its id is genuine, so the requests must
    // look for an exchange rather than merely for a living area.
    CORAREA foreign = CorImgOpenArea(gray, COR_ACCESS_READWRITE, &r);
    const int32_t foreignId = static_cast<int32_t>(vtHandleId(foreign));

    struct Case {
        const char* what;
        int operation;
        CORIMG image;
        int32_t area;
        uint16_t row;
        int expected;
    };
    const Case cases[] = {
        {"operation 7", 7, gray, 0, 0, EXCHANGE_ERR_OPERATION},
        {"1-bit image read", EXCHANGE_READ_AREA, bilevel, 0, 0, EXCHANGE_ERR_INVALID},
        {"1-bit image write", EXCHANGE_WRITE_AREA, bilevel, 0, 0, EXCHANGE_ERR_INVALID},
        {"negative image read", EXCHANGE_READ_AREA, -1, 0, 0, EXCHANGE_ERR_INVALID},
        {"unknown image open", EXCHANGE_OPEN_AREA, 4711, 0, 0, EXCHANGE_ERR_INVALID},
        {"no area read row", EXCHANGE_READ_ROW, gray, 0, 0, EXCHANGE_ERR_INVALID},
        {"made-up area write row", EXCHANGE_WRITE_ROW, gray, 0x7ffffff0, 0, EXCHANGE_ERR_INVALID},
        {"negative area release", EXCHANGE_RELEASE, gray, -3, 0, EXCHANGE_ERR_INVALID},
        {"area not of an exchange", EXCHANGE_READ_ROW, gray, foreignId, 0, EXCHANGE_ERR_INVALID},
        {"area not of an exchange released", EXCHANGE_RELEASE, gray, foreignId, 0, EXCHANGE_ERR_INVALID},
        {"row past the area", EXCHANGE_READ_ROW, gray, open.area, 4, EXCHANGE_ERR_INVALID},
    };
    for (const Case& c : cases) {
        // The rectangle and the block name are the same good values throughout, which leaves the
        // fields of the case as the reason for a refusal.
        ImageExchangeRecord record = makeRecord(c.operation, c.image, {0, 0, 3, 3});
        std::strcpy(record.name, "AnyBlock");
        record.area = c.area;
        record.row = c.row;
        EXPECT_EQ(exchangeRequest(record), c.expected) << c.what;
    }
    // The area someone else opened is still theirs.
    EXPECT_EQ(CorImgAreaImage(foreign), gray);
    CorImgCloseArea(foreign);
    // A request without a record is answered with an error as well, not by reading through the
    // null address.
    EXPECT_EQ(DispatchAppRequest(nullptr, REQ_IMAGE_EXCHANGE, 0), EXCHANGE_ERR_INVALID);
}

TEST_F(ImageExchange, AnExchangeEndsWithItsImage)
{
    // Created directly and not with grayImage, because the test frees the image itself and
    // TearDown would free it a second time.
    CORIMG image = CorImgCreate(4, 4, IMC_GRAY, 0);
    ASSERT_GE(image, 0);
    ImageExchangeRecord record = makeRecord(EXCHANGE_OPEN_AREA, image);
    ASSERT_EQ(exchangeRequest(record), 0);
    CorImgFree(image);
    // The record still holds the old area id. After the image is freed without a release request,
    // both the id and the block's name must lead nowhere.
    record.operation = EXCHANGE_READ_ROW;
    EXPECT_EQ(exchangeRequest(record), EXCHANGE_ERR_INVALID);
    EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, memoryName(record).c_str()), nullptr);
}

} // namespace
