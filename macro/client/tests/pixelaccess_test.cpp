// Direct pixel access, served in the main program's process: the size of an
// area, and its pixels read and written, widened or as stored.
#include "vtmcall32.h"

#include "../src/pixelaccess.h"
#include "corimg.h"
#include "opxaoi.h"
#include "vtsys/winshare.h"
#include "vtproto/appmsg.h"

#include "fake_main.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kPixelDocId = 5;
const HWND kPixelDocWindow = reinterpret_cast<HWND>(0x5150);
CORIMG g_pixelImage = -1;

LRESULT CALLBACK imageMain(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != MSG_APP_REQUEST)
        return DefWindowProc(window, message, wParam, lParam);
    switch (wParam) {
    case REQ_ACTIVE_IMAGE:
        return g_pixelImage;
    case REQ_WINDOW_BY_DOC_ID:
        return lParam == kPixelDocId ? reinterpret_cast<LRESULT>(kPixelDocWindow) : 0;
    case REQ_WINDOW_IMAGE:
        // As the main program: a null window means the active one.
        return reinterpret_cast<HWND>(lParam) == kPixelDocWindow || lParam == 0 ? g_pixelImage : -1;
    default:
        return 0;
    }
}

using fakemain::Slot;

class PixelAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = fakemain::createMainWindow(imageMain, "VtMcallPixelMain");
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override
    {
        if (g_pixelImage >= 0)
            CorImgFree(g_pixelImage);
        g_pixelImage = -1;
        DestroyWindow(main);
    }

    // An image whose pixel (x, y), sample s holds x + 3 y + s (mod 256).
    void makeImage(int width, int height, int type)
    {
        g_pixelImage = CorImgCreate(width, height, type, 0);
        ASSERT_GE(g_pixelImage, 0);
        CORAREA area = CorImgOpenArea(g_pixelImage, COR_ACCESS_READWRITE, nullptr);
        ASSERT_NE(area, nullptr);
        const int channels = type == IMC_RGB ? 3 : 1;
        std::vector<uint8_t> row(static_cast<size_t>(width * channels));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                for (int s = 0; s < channels; ++s)
                    row[static_cast<size_t>(x * channels + s)] = static_cast<uint8_t>(x + 3 * y + s);
            ASSERT_EQ(0, CorImgWriteRow(area, y, row.data(), 0));
        }
        CorImgCloseArea(area);
        CorImgControl(g_pixelImage, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
    }

    LONG call(WORD command, std::initializer_list<Slot> slots) { return fakemain::callEntry(main, command, slots); }
    static Slot rectSlot(const int32_t* rect) { return {reinterpret_cast<LONG_PTR>(rect), MACRO_ARG_IN, 16}; }

    LONG areaSize(int doc, const int32_t* rect, LONG mode)
    {
        int32_t size = -1;
        const LONG answer = call(8080,
            {{doc}, rect ? rectSlot(rect) : Slot {0}, {mode}, {reinterpret_cast<LONG_PTR>(&size), MACRO_ARG_OUT, 4}});
        return answer == 0 ? size : answer;
    }

    HWND main = nullptr;
};

TEST_F(PixelAccess, AreaSizeIsTheRowBytesTimesTheHeight)
{
    makeImage(30, 20, IMC_RGB);
    const int32_t rect[4] = {2, 3, 11, 7}; // 10 x 5
    const LONG rgbRow = CorImgLineBytes(10, IMC_RGB);
    EXPECT_EQ(rgbRow * 5 * 2, areaSize(-3, rect, 1));
    EXPECT_EQ(rgbRow * 5, areaSize(-3, rect, 0x2001));
    EXPECT_EQ(CorImgLineBytes(30, IMC_RGB) * 20, areaSize(kPixelDocId, nullptr, 0x2001));
    // A negative width takes the image's.
    const int32_t oneRow[4] = {5, 0, 0, 0};
    EXPECT_EQ(CorImgLineBytes(30, IMC_RGB) * 2, areaSize(kPixelDocId, oneRow, 1));
    EXPECT_EQ(-6, areaSize(kPixelDocId + 1, rect, 1)); // no such document: not the active image
}

TEST_F(PixelAccess, GreyRowsTravelWidenedUnlessAskedAsStored)
{
    makeImage(100, 4, IMC_GRAY);
    const int32_t row2[4] = {0, 2, 99, 2};
    EXPECT_EQ(200, areaSize(-3, row2, 1));
    EXPECT_EQ(100, areaSize(-3, row2, 0x2001));

    std::vector<uint16_t> wide(101, 0xEEEE);
    ASSERT_EQ(
        0, call(8140, {{-3}, rectSlot(row2), {reinterpret_cast<LONG_PTR>(wide.data()), MACRO_ARG_OUT, 200}, {1}}));
    for (int x = 0; x < 100; ++x)
        ASSERT_EQ(static_cast<uint16_t>((x + 6) & 0xFF), wide[static_cast<size_t>(x)]) << x;
    EXPECT_EQ(0xEEEE, wide[100]);

    std::vector<uint8_t> stored(101, 0xEE);
    ASSERT_EQ(0,
        call(8140, {{-3}, rectSlot(row2), {reinterpret_cast<LONG_PTR>(stored.data()), MACRO_ARG_OUT, 100}, {0x2001}}));
    EXPECT_EQ(6, stored[0]);
    EXPECT_EQ(105, stored[99]);
    EXPECT_EQ(0xEE, stored[100]);
}

TEST_F(PixelAccess, AreaNeverOverrunsTheDeclaredBuffer)
{
    makeImage(7, 3, IMC_GRAY);
    std::vector<uint8_t> buffer(64, 0xEE);
    // The whole image widened is 42 bytes; a slot of 41 gets nothing.
    EXPECT_EQ(-7, call(8140, {{-3}, {0}, {reinterpret_cast<LONG_PTR>(buffer.data()), MACRO_ARG_OUT, 41}, {1}}));
    EXPECT_EQ(-7, call(8140, {{-3}, {0}, {reinterpret_cast<LONG_PTR>(buffer.data())}, {1}})); // no declared size
    for (uint8_t b : buffer)
        ASSERT_EQ(0xEE, b);
    EXPECT_EQ(-7, call(8140, {{-3}, {0}, {0, MACRO_ARG_OUT, 42}, {1}}));
    EXPECT_EQ(0, call(8140, {{-3}, {0}, {reinterpret_cast<LONG_PTR>(buffer.data()), MACRO_ARG_OUT, 42}, {1}}));
    EXPECT_EQ(0xEE, buffer[42]);
    const int32_t outside[4] = {50, 50, 60, 60};
    EXPECT_EQ(
        -6, call(8140, {{-3}, rectSlot(outside), {reinterpret_cast<LONG_PTR>(buffer.data()), MACRO_ARG_OUT, 64}, {1}}));
}

TEST_F(PixelAccess, PutAreaStoresTheLowBytesAndMarksTheImage)
{
    makeImage(5, 4, IMC_GRAY);
    const int32_t rect[4] = {1, 1, 3, 2}; // 3 x 2
    const uint16_t wide[6] = {0x1101, 0x2202, 0x3303, 0x4404, 0x5505, 0x6606};
    ASSERT_EQ(
        0, call(8150, {{kPixelDocId}, rectSlot(rect), {reinterpret_cast<LONG_PTR>(wide), MACRO_ARG_IN, 12}, {2}}));
    LONG modified = 0;
    CorImgControl(g_pixelImage, COR_CTL_MODIFIED, 0, 0, &modified);
    EXPECT_EQ(1, modified);

    uint8_t all[20] = {};
    ASSERT_EQ(0, call(8140, {{kPixelDocId}, {0}, {reinterpret_cast<LONG_PTR>(all), MACRO_ARG_OUT, 20}, {0x2001}}));
    const uint8_t expected[20] = {0, 1, 2, 3, 4, 3, 1, 2, 3, 7, 6, 4, 5, 6, 10, 9, 10, 11, 12, 13};
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(expected[i], all[i]) << i;
    // Data shorter than the rectangle writes nothing.
    const uint8_t few[5] = {};
    EXPECT_EQ(
        -7, call(8150, {{kPixelDocId}, rectSlot(rect), {reinterpret_cast<LONG_PTR>(few), MACRO_ARG_IN, 5}, {0x2002}}));
    ASSERT_EQ(0, call(8140, {{kPixelDocId}, {0}, {reinterpret_cast<LONG_PTR>(all), MACRO_ARG_OUT, 20}, {0x2001}}));
    EXPECT_EQ(1, all[6]);
}

// Row access inside the main program's process: the exports work on the
// image directly.
class RowAccess : public PixelAccess {
protected:
    void SetUp() override
    {
        PixelAccess::SetUp();
        ASSERT_EQ(InitIpc(main, nullptr), 1);
    }
    void TearDown() override
    {
        CloseIpc();
        PixelAccess::TearDown();
    }
};

TEST_F(RowAccess, GreyRowOfWidth100Is200BytesWidenedAnd100Stored)
{
    makeImage(100, 3, IMC_GRAY);
    const LONG handle = VtDocOpenVri(-3, 1, nullptr);
    ASSERT_GT(handle, 0);
    std::vector<uint16_t> wide(101, 0xEEEE);
    ASSERT_EQ(0, VtDocGetLine(handle, 1, wide.data()));
    EXPECT_EQ(3, wide[0]);
    EXPECT_EQ(102, wide[99]);
    EXPECT_EQ(0xEEEE, wide[100]);
    // One access per image: a second open answers -7 and the first stays.
    EXPECT_EQ(-7, VtDocOpenVri(kPixelDocId, 0x2001, nullptr));
    EXPECT_EQ(0, VtDocGetLine(handle, 2, wide.data()));
    EXPECT_EQ(0, VtDocCloseVri(handle));
    EXPECT_EQ(-7, VtDocGetLine(handle, 0, nullptr));

    const LONG stored = VtDocOpenVri(kPixelDocId, 0x2001, nullptr);
    ASSERT_GT(stored, 0);
    std::vector<uint8_t> bytes(101, 0xEE);
    ASSERT_EQ(0, VtDocGetLine(stored, 1, bytes.data()));
    EXPECT_EQ(3, bytes[0]);
    EXPECT_EQ(102, bytes[99]);
    EXPECT_EQ(0xEE, bytes[100]);
    EXPECT_EQ(0, VtDocCloseVri(stored));
    EXPECT_EQ(-7, VtDocCloseVri(0));
    EXPECT_EQ(-6, VtDocOpenVri(kPixelDocId + 1, 1, nullptr));
}

TEST_F(RowAccess, PutLineStoresLowBytesOfItsRectangle)
{
    makeImage(6, 3, IMC_GRAY);
    const int32_t rect[4] = {2, 0, 4, 2};
    const LONG handle = VtDocOpenVri(-3, 2, rect);
    ASSERT_GT(handle, 0);
    const uint16_t row[3] = {0x1A01, 0x2B02, 0x3C03};
    ASSERT_EQ(0, VtDocPutLine(handle, 1, row, 0));
    EXPECT_EQ(0, VtDocCloseVri(handle));
    uint8_t all[18] = {};
    ASSERT_EQ(0, call(8140, {{-3}, {0}, {reinterpret_cast<LONG_PTR>(all), MACRO_ARG_OUT, 18}, {0x2001}}));
    const uint8_t line1[6] = {3, 4, 1, 2, 3, 8};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(line1[i], all[6 + i]) << i;
    LONG modified = 0;
    CorImgControl(g_pixelImage, COR_CTL_MODIFIED, 0, 0, &modified);
    EXPECT_EQ(1, modified);
}

TEST_F(RowAccess, MaskedPutLineWritesOnlyWhatTheAreaOfInterestCovers)
{
    makeImage(10, 3, IMC_GRAY);
    // Two pieces: columns 1-2 and 6-7, so the area spans columns 1-7.
    const RECT left {1, 0, 2, 2}, right {6, 0, 7, 2};
    AOISHAPE shape = OpxAoiCombine(nullptr, &left, 1, AOI_KIND_RECT);
    shape = OpxAoiCombine(shape, &right, 1, AOI_KIND_RECT);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(0, OpxAoiSetImageAoi(g_pixelImage, shape));
    OpxAoiFree(shape);
    const LONG handle = VtDocOpenAoi(-3, 0x2002);
    ASSERT_GT(handle, 0);
    const uint8_t row[7] = {90, 91, 92, 93, 94, 95, 96};
    ASSERT_EQ(0, VtDocPutLine(handle, 0, row, 1));
    ASSERT_EQ(0, VtDocPutLine(handle, 1, row, 0));
    EXPECT_EQ(0, VtDocCloseVri(handle));
    uint8_t all[30] = {};
    ASSERT_EQ(0, call(8140, {{-3}, {0}, {reinterpret_cast<LONG_PTR>(all), MACRO_ARG_OUT, 30}, {0x2001}}));
    const uint8_t masked[10] = {0, 90, 91, 3, 4, 5, 95, 96, 8, 9};
    const uint8_t whole[10] = {3, 90, 91, 92, 93, 94, 95, 96, 11, 12};
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(masked[x], all[x]) << x;
        EXPECT_EQ(whole[x], all[10 + x]) << x;
    }
}

// The serving side of a caller in another process: its one-row block,
// named after a packet id, carries the rows.
TEST_F(PixelAccess, ServedRowsTravelThroughTheCallersBlock)
{
    makeImage(100, 2, IMC_GRAY);
    // Names are shared by every process: the tests running beside this one
    // take other ids.
    const LONG_PTR id = 3000000000LL + getpid() % 1000000 * 2;
    const std::string name = "VT4IPCPacket_" + std::to_string(id);
    HANDLE mapping = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 200, name.c_str());
    ASSERT_NE(mapping, nullptr);
    auto* view = static_cast<uint8_t*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 200));
    ASSERT_NE(view, nullptr);
    int32_t widen = -1;
    const LONG area = call(8100, {{id}, {-3}, {1}, {0}, {0}, {reinterpret_cast<LONG_PTR>(&widen), MACRO_ARG_OUT, 4}});
    ASSERT_GT(area, 0);
    EXPECT_EQ(1, widen);
    EXPECT_EQ(-7, call(8100, {{id}, {-3}, {1}, {0}, {0}, {0}}));
    int32_t count = 0;
    ASSERT_EQ(0, call(8120, {{area}, {1}, {reinterpret_cast<LONG_PTR>(&count), MACRO_ARG_OUT, 4}}));
    EXPECT_EQ(200, count);
    uint16_t last = 0;
    std::memcpy(&last, view + 198, 2);
    EXPECT_EQ(102, last);
    EXPECT_EQ(0, call(8110, {{area}}));
    EXPECT_EQ(-7, call(8110, {{area}}));
    const LONG stored = call(8100, {{id}, {-3}, {0x2001}, {0}, {0}, {0}});
    ASSERT_GT(stored, 0);
    ASSERT_EQ(0, call(8120, {{stored}, {0}, {reinterpret_cast<LONG_PTR>(&count), MACRO_ARG_OUT, 4}}));
    EXPECT_EQ(100, count);
    EXPECT_EQ(0, call(8110, {{stored}}));
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    EXPECT_EQ(-8, call(8100, {{id}, {-3}, {1}, {0}, {0}, {0}})); // no such block

    // A block smaller than the row gets nothing.
    const std::string smallName = "VT4IPCPacket_" + std::to_string(id + 1);
    HANDLE small = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 150, smallName.c_str());
    ASSERT_NE(small, nullptr);
    const LONG tight = call(8100, {{id + 1}, {-3}, {1}, {0}, {0}, {0}});
    ASSERT_GT(tight, 0);
    EXPECT_EQ(-7, call(8120, {{tight}, {0}, {reinterpret_cast<LONG_PTR>(&count), MACRO_ARG_OUT, 4}}));
    EXPECT_EQ(-7, call(8130, {{tight}, {0}, {0}}));
    EXPECT_EQ(0, call(8110, {{tight}}));
    CloseHandle(small);
}

} // namespace
