// The clipboard image: copying with delayed rendering, images read back
// from device-independent bitmaps, bitmaps and the private formats, images
// exchanged with other programs of the session, and the data the readers
// refuse.
#include "batch_run.h"
#include "clipboard_peer/pictures.h"
#include "frame_fixture.h"
#include "sample_image_fixture.h"

#include "corimg.h"
#include "model/aoistate.h"
#include "model/clipboard_image.h"
#include "model/menu.h"
#include "model/record.h"
#include "model/settings.h"
#include "model/toolmod.h"
#include "model/undo.h"
#include "ui/imagewin.h"
#include "ui/mainframe.h"
#include "vtfile32.h"
#include "vtproto/appmsg.h"

#include <vtsys/harness.h>
#include <vttest/serving_run.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace clipboard_image_tests {
namespace {

using batch_run::Outcome;
using batch_run::runMacro;

// The other program: clipboard_peer puts its pictures on the clipboard.
std::string runClipboardPeer(const std::string& arguments)
{
    // Starting at -1 means a run that sets no status counts as failed. A failure becomes the text
    // "failed N: ...", which cannot equal the "put\n" the tests expect, so the peer's own output
    // appears in the assertion message.
    int status = -1;
    const std::string out = vttest::runServing("'" + testBinaryFolder() + "clipboard_peer' " + arguments, 20, &status);
    return status == 0 ? out : "failed " + std::to_string(status) + ": " + out;
}

// Copies n bytes into a new movable global block. The caller owns the block until it hands it to
// SetClipboardData, after which it must not free it.
HGLOBAL globalOf(const void* data, size_t n)
{
    // A movable allocation of 0 bytes gives a discarded block that cannot be locked for writing,
    // so an empty input still gets one byte.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n ? n : 1);
    std::memcpy(GlobalLock(h), data, n);
    GlobalUnlock(h);
    return h;
}

// Copies a block's contents out, leaving the block with its owner. The length is what GlobalSize
// reports, so comparing the result with the vector a block was made from relies on that size being
// exactly the requested one.
std::vector<unsigned char> bytesOf(HANDLE h)
{
    const auto* p = static_cast<const unsigned char*>(GlobalLock(h));
    std::vector<unsigned char> out(p, p + GlobalSize(h));
    GlobalUnlock(h);
    return out;
}

// Writes v little-endian, as bitmap headers store it: 300 (0x12C) becomes 2C 01 00 00. The vector
// must already hold at + 4 bytes, because nothing here grows it.
void putU32(std::vector<unsigned char>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

// A packed bitmap header of the given claims followed by `dataBytes` bytes.
std::vector<unsigned char> dibClaiming(int32_t width, int32_t height, int bits, uint32_t colours, size_t dataBytes)
{
    // The block's size comes from dataBytes alone and not from the claimed width, height or
    // colours. This independence lets a case claim more than it holds. Everything not set below
    // stays zero.
    std::vector<unsigned char> b(40 + dataBytes, 0);
    putU32(b, 0, 40);
    putU32(b, 4, static_cast<uint32_t>(width));
    putU32(b, 8, static_cast<uint32_t>(height));
    // Planes and bit count are 16-bit fields. Writing their low byte is enough, since the high
    // byte is already zero and the values passed stay below 256.
    b[12] = 1;
    b[14] = static_cast<unsigned char>(bits);
    putU32(b, 32, colours);
    return b;
}

// Reads one value through CorImgControl and gives -1 when the call fails. A freed or invalid image
// therefore shows up as a mismatch with the expected type or count rather than as a separate
// error.
LONG attribute(int image, int code)
{
    LONG v = -1;
    return CorImgControl(image, code, 0, 0, &v) == 0 ? v : -1;
}

// Reads one whole row of one frame in the image's own pixel format. The result is empty when the
// area cannot be opened.
std::vector<unsigned char> row(int image, int y, int frame = 0)
{
    CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, frame);
    if (!area)
        return {};
    RECT r {};
    CorImgControl(image, COR_CTL_RECT, 0, 0, &r);
    // The rectangle's edges are inclusive, hence the + 1. The byte count depends on the pixel type
    // as well as the width, so the buffer is sized by the library and not from the width alone.
    std::vector<unsigned char> out(
        static_cast<size_t>(CorImgLineBytes(r.right - r.left + 1, static_cast<int>(attribute(image, COR_CTL_TYPE)))));
    CorImgReadRow(area, y, out.data(), 0);
    CorImgCloseArea(area);
    return out;
}

// Fetches one 16-bit sample by reading its whole row, so it suits small images only. x counts
// samples, hence the byte offset 2 * x; memcpy avoids reading a 16-bit value through a byte
// pointer.
uint16_t sample16(int image, int x, int y)
{
    const std::vector<unsigned char> r = row(image, y);
    uint16_t v = 0;
    std::memcpy(&v, r.data() + 2 * x, 2);
    return v;
}

// The 16-bit sample image of the end-to-end sessions, made in memory.
int sampleImage()
{
    // The tests either free this handle with CorImgFree or give it to a window through open().
    const int image = CorImgCreate(sample_image::kWidth, sample_image::kHeight, IMC_GRAY16, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    std::vector<uint16_t> line(sample_image::kWidth);
    for (int y = 0; y < sample_image::kHeight; ++y) {
        for (int x = 0; x < sample_image::kWidth; ++x)
            line[static_cast<size_t>(x)] = sample_image::sample(x, y);
        CorImgWriteRow(area, y, line.data(), 0);
    }
    CorImgCloseArea(area);
    return image;
}

::testing::AssertionResult holdsSample(int image, int left = 0, int top = 0)
{
    // left and top say which pixel of the sample image the image's corner should be. With 5, 7 the
    // image's pixel (15, 9) must equal sample(20, 16). The loops cover the image's own rectangle,
    // so a copy that is too small would still pass; tests that care about size check it
    // separately.
    RECT r {};
    if (CorImgControl(image, COR_CTL_RECT, 0, 0, &r) != 0)
        return ::testing::AssertionFailure() << "no image " << image;
    // The type comes first because sample16 assumes two bytes per pixel; on an 8-bit image its
    // offsets would run past the row.
    if (attribute(image, COR_CTL_TYPE) != IMC_GRAY16)
        return ::testing::AssertionFailure() << "type " << attribute(image, COR_CTL_TYPE);
    for (int y = 0; y <= r.bottom - r.top; ++y)
        for (int x = 0; x <= r.right - r.left; ++x)
            if (sample16(image, x, y) != sample_image::sample(x + left, y + top))
                return ::testing::AssertionFailure() << "pixel " << x << ", " << y << " is " << sample16(image, x, y);
    return ::testing::AssertionSuccess();
}

// Gives each test a main frame with statement recording on and empty logs. The clipboard, the
// recorder and the message box list are shared by the whole process, so TearDown has to put them
// back before the next test starts.
class ClipboardExchange : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion inside openImageFrame leaves only that helper. The wrapper makes SetUp
        // stop as well, so the lines below do not go on without a frame.
        ASSERT_NO_FATAL_FAILURE(openImageFrame(frame));
        programSettings().prfWsZoomFit = 1;
        SetRecordingFlag(1);
        // Comes after recording is switched on, so whatever opening the frame left in the buffer
        // cannot satisfy a later recorded() check.
        ResetStatementBuffer();
        vtsys::harness::clearShownMessageBoxes();
    }
    void TearDown() override
    {
        // Recording stops first, so closing the windows leaves no statements for a later test. The
        // views are closed before the frame that was opened ahead of them.
        SetRecordingFlag(0);
        if (OpenClipboard(frame)) {
            EmptyClipboard();
            CloseClipboard();
        }
        // Drops a clipboard image that is still held, also when the clipboard could not be opened
        // and emptied above.
        ReleaseClipboardImage();
        for (HWND view : openViews)
            if (IsWindow(view))
                VtDocClose(view);
        closeMainFrame(frame);
    }
    // Opens a window on the image and notes it for TearDown. A null result is noted too, which
    // does no harm because IsWindow rejects it there.
    HWND open(int image)
    {
        HWND view = OpenImageWindow(nullptr, image, "test", 0);
        openViews.push_back(view);
        return view;
    }
    // Searches everything recorded since the last ResetStatementBuffer, so a test that looks for
    // the same statement twice must reset the buffer in between.
    static bool recorded(const std::string& s) { return RecordedText().find(s) != std::string::npos; }

    HWND frame = nullptr;
    std::vector<HWND> openViews;
};

// Copy with an AOI puts its bounding rectangle on the clipboard, request
// 42 the whole image; each records VtWsCopy.  The copy is a new image that
// keeps every 16-bit sample.
TEST_F(ClipboardExchange, copyTakesTheAoiBoundsAndRequest42TheWholeImage)
{
    HWND view = open(sampleImage());
    ASSERT_NE(view, nullptr);
    ImageWindowRecord* record = GetImageWindowRecord(view);
    ApplyRectAoi(view, RECT {5, 7, 20, 16});
    // The second argument asks for a cut and the third for recording: other tests pass true second
    // and find the source marked modified, or pass false third and find no VtWsCopy.
    ASSERT_EQ(CopyImageToClipboard(record, false, true), 1);
    const int copy = ClipboardImage();
    ASSERT_GE(copy, 0);
    EXPECT_NE(copy, record->image);
    RECT r {};
    CorImgControl(copy, COR_CTL_RECT, 0, 0, &r);
    // AOI edges are inclusive: 20 - 5 + 1 = 16 columns and 16 - 7 + 1 = 10 rows.
    EXPECT_EQ(r.right - r.left + 1, 16);
    EXPECT_EQ(r.bottom - r.top + 1, 10);
    EXPECT_TRUE(holdsSample(copy, 5, 7));
    EXPECT_TRUE(recorded("VtWsCopy()")) << RecordedText();
    EXPECT_TRUE(IsImageOnClipboard());
    EXPECT_TRUE(IsVriOnClipboard());
    EXPECT_FALSE(IsSeqVriOnClipboard());

    // Without this reset the statement of the first copy would satisfy the last check of the test.
    ResetStatementBuffer();
    // Nothing removes the AOI before this request, so the full size checked below shows that the
    // request ignores it.
    EXPECT_EQ(SendMessage(frame, MSG_APP_REQUEST, REQ_COPY_IMAGE, record->image), 1);
    CorImgControl(ClipboardImage(), COR_CTL_RECT, 0, 0, &r);
    EXPECT_EQ(r.right - r.left + 1, sample_image::kWidth);
    EXPECT_EQ(r.bottom - r.top + 1, sample_image::kHeight);
    EXPECT_TRUE(holdsSample(ClipboardImage()));
    EXPECT_TRUE(recorded("VtWsCopy()")) << RecordedText();
}

// Copy (3001) and Cut (3000) of the menu: both put the AOI's rectangle on
// the clipboard and record VtWsCopy; Cut then whitens that rectangle, which
// its undo state brings back.
TEST_F(ClipboardExchange, cutWhitensTheRectangleItCopiedAndCanBeUndone)
{
    // Each pixel is 10 * y + x, at most 10 * 9 + 11 = 101. No original value is 255, so whitened
    // pixels cannot be mistaken for untouched ones.
    const int source = CorImgCreate(12, 10, IMC_GRAY, 0);
    CORAREA area = CorImgOpenArea(source, COR_ACCESS_READWRITE, nullptr);
    for (int y = 0; y < 10; ++y) {
        unsigned char line[12];
        for (int x = 0; x < 12; ++x)
            line[x] = static_cast<unsigned char>(10 * y + x);
        CorImgWriteRow(area, y, line, 0);
    }
    CorImgCloseArea(area);
    HWND view = open(source);
    // The menu commands below name no window, so the test image has to be the active one.
    ASSERT_EQ(GetActiveImageWindow(), view);
    ApplyRectAoi(view, RECT {2, 3, 6, 5});
    SendMessage(frame, WM_COMMAND, 3001, 0);
    EXPECT_TRUE(recorded("VtWsCopy()")) << RecordedText();
    // Row 0 of the copy is source row 3, columns 2 to 6: 10 * 3 + 2 = 32 up to 36.
    EXPECT_EQ(row(ClipboardImage(), 0), (std::vector<unsigned char> {32, 33, 34, 35, 36}));
    // A plain copy must leave the source unmodified; the same flag is expected to be 1 after the
    // cut.
    EXPECT_EQ(attribute(source, COR_CTL_MODIFIED), 0);

    SendMessage(frame, WM_COMMAND, 3000, 0);
    // Row 2 of the copy is source row 5, which gives 52 to 56. Values of 255 here would mean the
    // rectangle was whitened before it was copied.
    EXPECT_EQ(row(ClipboardImage(), 2), (std::vector<unsigned char> {52, 53, 54, 55, 56}));
    EXPECT_EQ(attribute(source, COR_CTL_MODIFIED), 1);
    for (int y = 0; y < 10; ++y) {
        const std::vector<unsigned char> line = row(source, y);
        for (int x = 0; x < 12; ++x) {
            // Both edges belong to the rectangle, so 5 x 3 = 15 pixels turn white, and every pixel
            // outside must keep its value.
            const bool inside = x >= 2 && x <= 6 && y >= 3 && y <= 5;
            ASSERT_EQ(line[static_cast<size_t>(x)], inside ? 255 : 10 * y + x) << x << ", " << y;
        }
    }
    ImageWindowRecord* record = GetImageWindowRecord(view);
    // The test takes a kind of -1 as an empty slot, so it stops here rather than undo something
    // that was not stored.
    ASSERT_NE(record->undoSlots[0].kind, -1) << "no undo state of the cut";
    UndoCommand(UNDO_COMMAND_FIRST, record);
    for (int y = 3; y <= 5; ++y)
        for (int x = 2; x <= 6; ++x)
            EXPECT_EQ(row(source, y)[static_cast<size_t>(x)], 10 * y + x) << x << ", " << y;
}

// The next copy frees the image of the one before; the formats are
// rendered from the clipboard image when a reader asks.
TEST_F(ClipboardExchange, aSecondCopyFreesTheFirstAndFormatsRenderOnRequest)
{
    const int gray = CorImgCreate(9, 4, IMC_GRAY, 0);
    HWND view = open(gray);
    ASSERT_EQ(CopyImageToClipboard(GetImageWindowRecord(view), false, false), 1);
    const int first = ClipboardImage();
    // The third argument was false, so this copy leaves no statement.
    EXPECT_FALSE(recorded("VtWsCopy()"));
    ASSERT_EQ(CopyImageToClipboard(GetImageWindowRecord(view), true, false), 1);
    const int second = ClipboardImage();
    EXPECT_NE(first, second);
    LONG type = 0;
    // The return code is what matters: a nonzero answer for the old handle shows that its image is
    // gone. The value in type is not used.
    EXPECT_NE(CorImgControl(first, COR_CTL_TYPE, 0, 0, &type), 0) << "the first clipboard image is still there";
    // The second copy was made with the cut argument true, so the source now counts as modified.
    EXPECT_EQ(attribute(gray, COR_CTL_MODIFIED), 1);

    // GetClipboardData works only while the clipboard is open, so all the formats are requested
    // inside this one open and close pair.
    ASSERT_TRUE(OpenClipboard(frame));
    HANDLE dib = GetClipboardData(CF_DIB);
    ASSERT_NE(dib, nullptr);
    const std::vector<unsigned char> bytes = bytesOf(dib);
    ASSERT_GE(bytes.size(), 40u);
    // Bytes 4 and 8 of the bitmap header are width and height. A positive height of 4 also means
    // the rows are stored bottom up.
    EXPECT_EQ(vtbase::getLE32(bytes.data() + 4), 9u);
    EXPECT_EQ(vtbase::getLE32(bytes.data() + 8), 4u);
    EXPECT_NE(GetClipboardData(CF_BITMAP), nullptr);
    EXPECT_NE(GetClipboardData(CF_PALETTE), nullptr);
    HANDLE vri = GetClipboardData(VriClipboardFormat());
    ASSERT_NE(vri, nullptr);
    // The "Vri" block starts with a 32-bit image handle. It must be the clipboard image itself,
    // not a copy of it.
    int32_t handle = -1;
    std::memcpy(&handle, GlobalLock(vri), 4);
    GlobalUnlock(vri);
    EXPECT_EQ(handle, second);
    // Starts as true so that the false below must have been written by the call. False means the
    // handle still belongs to the clipboard and the caller must not free it.
    bool owned = true;
    EXPECT_EQ(TakeVriFromClipboard(&owned), second);
    EXPECT_FALSE(owned);
    CloseClipboard();

    // Emptied by anyone: the image goes with the clipboard's contents.
    ASSERT_TRUE(OpenClipboard(frame));
    // Emptying the clipboard notifies its owner, which is the moment the held image is freed; the
    // old handle must then fail.
    EmptyClipboard();
    CloseClipboard();
    EXPECT_FALSE(HasClipboardImage());
    EXPECT_NE(CorImgControl(second, COR_CTL_TYPE, 0, 0, &type), 0);
}

// "Vri" and a bitmap both present give a copy of the core image, with its
// samples, independent of the clipboard image and without a file name.
TEST_F(ClipboardExchange, newImageFromVriIsAnIndependentCopyWithoutFileName)
{
    const int source = sampleImage();
    // The source gets a name first, since otherwise the empty name of the pasted image would show
    // nothing.
    CorImgControl(source, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>("/data/sample.tif"));
    HWND view = open(source);
    ASSERT_EQ(CopyImageToClipboard(GetImageWindowRecord(view), false, false), 1);
    // A bitmap is on offer as well, yet the pasted image must still have its 16-bit type and
    // samples, which shows that "Vri" is preferred.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    const int image = PasteImageFromClipboard();
    ASSERT_GE(image, 0);
    EXPECT_NE(image, ClipboardImage());
    EXPECT_TRUE(holdsSample(image));
    // Starts non-empty, so the empty string expected below has to come from the call.
    char name[COR_MAX_PATH] = "x";
    CorImgControl(image, COR_CTL_FILE_NAME, 0, 0, name);
    EXPECT_STREQ(name, "");
    // Freeing the clipboard image and comparing again shows that the pasted image has its own
    // pixels. The test owns it and frees it.
    ReleaseClipboardImage();
    EXPECT_TRUE(holdsSample(image));
    CorImgFree(image);
}

// Bitmaps of the screen: 15-bit rows give channel values that are
// multiples of 8, 32-bit rows the same colours as 24-bit colour (24-bit
// bitmaps are among the cases).
TEST_F(ClipboardExchange, screenBitmapsOf15And32BitsBecomeColourImages)
{
    struct Case {
        int bits;
    } cases[] = {{16}, {24}, {32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        constexpr int w = 7, h = 5;
        BITMAPINFO info {};
        // The positive height makes the section bottom up. With BI_RGB, 16-bit pixels use five
        // bits per channel and leave the top bit unused.
        info.bmiHeader
            = BITMAPINFOHEADER {sizeof(BITMAPINFOHEADER), w, h, 1, static_cast<WORD>(c.bits), BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        // Rows are padded to whole 32-bit units. Seven pixels take 16 bytes at 16 bits, 24 at 24
        // bits and 28 at 32 bits.
        const size_t stride = ((w * c.bits + 31) / 32) * 4;
        // Channel values that 5 bits hold: multiples of 8.
        auto channel = [](int x, int y, int k) { return static_cast<uint8_t>(((x * 5 + y * 3 + k * 11) % 32) * 8); };
        for (int y = 0; y < h; ++y) {
            // Image row 0 is the last row in memory, so with h = 5 row y is written at memory row
            // 4 - y.
            auto* line = static_cast<uint8_t*>(bits) + stride * static_cast<size_t>(h - 1 - y);
            for (int x = 0; x < w; ++x) {
                const uint8_t r = channel(x, y, 0), g = channel(x, y, 1), b = channel(x, y, 2);
                if (c.bits == 16) {
                    // Pixel (1, 0) has channels 40, 128 and 216, which shift down to 5, 16 and 27.
                    // Packed they give 0x161B, stored low byte first as 1B 16.
                    const unsigned v = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
                    line[2 * x] = static_cast<uint8_t>(v);
                    line[2 * x + 1] = static_cast<uint8_t>(v >> 8);
                } else if (c.bits == 24) {
                    // Bitmaps store blue first, while the rows of the core image checked below
                    // start with red.
                    line[3 * x] = b;
                    line[3 * x + 1] = g;
                    line[3 * x + 2] = r;
                } else {
                    line[4 * x] = b;
                    line[4 * x + 1] = g;
                    line[4 * x + 2] = r;
                    // The fourth byte carries no colour. A nonzero filler would show up in the
                    // comparison if a reader took it for a channel.
                    line[4 * x + 3] = 0x5A;
                }
            }
        }
        const int image = CreateImageFromBitmap(bitmap);
        ASSERT_GE(image, 0);
        EXPECT_EQ(attribute(image, COR_CTL_TYPE), IMC_RGB);
        for (int y = 0; y < h; ++y) {
            const std::vector<unsigned char> line = row(image, y);
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < 3; ++k) {
                    // Five bits must be widened by a plain shift: 5 becomes 40. Repeating the high
                    // bits in the low ones would give 41 and fail here.
                    EXPECT_EQ(line[3 * x + k] % 8, 0);
                    EXPECT_EQ(line[3 * x + k], channel(x, y, k)) << x << ", " << y << " channel " << k;
                }
        }
        CorImgFree(image);
        DeleteObject(bitmap);
    }
}

// A 256-colour bitmap takes its colours from the clipboard's palette when
// the clipboard holds one, else from its own colour table.
TEST_F(ClipboardExchange, aPaletteBitmapTakesTheClipboardsPalette)
{
    constexpr int w = 6, h = 3;
    // BITMAPINFO declares room for a single colour, so the header is followed by a full table of
    // 256 entries and the whole is passed through a cast.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info {};
    info.header = BITMAPINFOHEADER {sizeof(BITMAPINFOHEADER), w, h, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
    for (int i = 0; i < 256; ++i)
        info.colours[i] = RGBQUAD {static_cast<BYTE>(i), 0, 0, 0}; // blue ramp: the bitmap's own
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    // The 8 is the row length in bytes: six one-byte pixels padded to a multiple of four. Rows are
    // again stored bottom up.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            static_cast<uint8_t*>(bits)[8 * static_cast<size_t>(h - 1 - y) + static_cast<size_t>(x)]
                = clipboard_peer::indexAt(x, y);
    // LOGPALETTE already contains one entry, so 255 more make 256.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) {
        uint8_t r, g, b;
        clipboard_peer::paletteEntry(i, r, g, b);
        logical->palPalEntry[i] = PALETTEENTRY {r, g, b, 0};
    }
    HPALETTE palette = CreatePalette(logical);

    // Nothing has been put on the clipboard yet in this test, so the bitmap's own blue ramp must
    // be used: entry 200 has red 0 and blue 200.
    const int own = CreateImageFromBitmap(bitmap);
    ASSERT_GE(own, 0);
    BYTE table[768] = {};
    CorImgControl(own, COR_CTL_PALETTE, 0, 0, table);
    EXPECT_EQ(table[3 * 200], 0);
    EXPECT_EQ(table[3 * 200 + 2], 200);
    CorImgFree(own);

    ASSERT_TRUE(OpenClipboard(frame));
    EmptyClipboard();
    SetClipboardData(CF_BITMAP, bitmap);
    SetClipboardData(CF_PALETTE, palette);
    // The same bitmap is read again, now with the clipboard open and a palette on it. The colour
    // table must change while the pixel indices stay as they were.
    const int image = CreateImageFromBitmap(bitmap);
    CloseClipboard();
    ASSERT_GE(image, 0);
    EXPECT_EQ(attribute(image, COR_CTL_TYPE), IMC_PALETTE);
    CorImgControl(image, COR_CTL_PALETTE, 0, 0, table);
    for (int i = 0; i < 256; ++i) {
        uint8_t r, g, b;
        clipboard_peer::paletteEntry(i, r, g, b);
        ASSERT_EQ(table[3 * i], r) << i;
        ASSERT_EQ(table[3 * i + 1], g) << i;
        ASSERT_EQ(table[3 * i + 2], b) << i;
    }
    for (int y = 0; y < h; ++y) {
        const std::vector<unsigned char> line = row(image, y);
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(line[static_cast<size_t>(x)], clipboard_peer::indexAt(x, y));
    }
    CorImgFree(image);
    DeleteObject(bitmap);
    DeleteObject(palette);
}

// Data that claims more than it holds, empty and oversized bitmaps and
// colour tables of more than 256 entries give no image; the command shows
// string 30131 and opens no window; the clipboard keeps what it had.
TEST_F(ClipboardExchange, damagedClipboardDataIsRefusedAndLeavesTheClipboard)
{
    // Each case should fail for one reason. 100 x 100 at 24 bits needs 30,000 bytes but has 1,000.
    // 100,000 squared is 10,000,000,000 bytes, more than 32 bits hold. The 300-colour block does
    // hold its 1,200 table bytes and 16 pixels, so the count alone must refuse it. 256 colours
    // need 1,024 bytes, and 100 are there.
    struct Case {
        const char* what;
        std::vector<unsigned char> dib;
    } cases[] = {
        {"rows beyond the data", dibClaiming(100, 100, 24, 0, 1000)},
        {"0 x 0", dibClaiming(0, 0, 24, 0, 64)},
        {"100,000 x 100,000", dibClaiming(100000, 100000, 8, 0, 4096)},
        {"300 colours", dibClaiming(4, 4, 8, 300, 300 * 4 + 16)},
        {"colours beyond the data", dibClaiming(4, 4, 8, 256, 100)},
    };
    // An open image window lets the loop check that a refused paste does not replace the image of
    // an existing window either.
    HWND target = open(CorImgCreate(5, 5, IMC_GRAY, 0));
    const int targetImage = GetImageWindowRecord(target)->image;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HGLOBAL block = globalOf(c.dib.data(), c.dib.size());
        // The reader is tried on the block directly, before the block passes to the clipboard.
        // That handover is why the loop does not free it.
        EXPECT_EQ(CreateImageFromDib(block), -1);
        ASSERT_TRUE(OpenClipboard(frame));
        EmptyClipboard();
        SetClipboardData(CF_DIB, block);
        CloseClipboard();
        // Cleared for each case, so the one message box expected below must come from this
        // command.
        vtsys::harness::clearShownMessageBoxes();
        const int windows = GetImageWindowCount();
        ResetStatementBuffer();
        SendMessage(frame, WM_COMMAND, 3003, 0);
        EXPECT_EQ(GetImageWindowCount(), windows);
        EXPECT_FALSE(recorded("VtWsCreateFromClipboard"));
        const auto& boxes = vtsys::harness::shownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find("cannot be pasted"), std::string::npos) << boxes[0].text;
        // The refused data must still be there byte for byte, so that another program could go on
        // using it.
        ASSERT_TRUE(OpenClipboard(frame));
        HANDLE still = GetClipboardData(CF_DIB);
        ASSERT_NE(still, nullptr);
        EXPECT_EQ(bytesOf(still), c.dib);
        CloseClipboard();
        EXPECT_EQ(GetImageWindowRecord(target)->image, targetImage);
    }

    // Bitmaps the same: a palette of 300 entries on the clipboard refuses
    // the 256-colour bitmap read with it.
    // An 8-bit section's header comes with its 256 colours.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info {};
    // A colour count of 0 at 8 bits means the full 256. The system then reads that many entries
    // after the header, so the array has to be there although it is all black.
    info.header = BITMAPINFOHEADER {sizeof(BITMAPINFOHEADER), 4, 4, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap
        = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    std::vector<BYTE> block(sizeof(LOGPALETTE) + 299 * sizeof(PALETTEENTRY));
    auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = 300;
    HPALETTE palette = CreatePalette(logical);
    ASSERT_NE(palette, nullptr);
    ASSERT_TRUE(OpenClipboard(frame));
    EmptyClipboard();
    SetClipboardData(CF_BITMAP, bitmap);
    SetClipboardData(CF_PALETTE, palette);
    // CreateImageFromBitmap is called while the test holds the clipboard open,
    // PasteImageFromClipboard after it is closed. Both must refuse the oversized palette.
    EXPECT_EQ(CreateImageFromBitmap(bitmap), -1);
    CloseClipboard();
    EXPECT_EQ(PasteImageFromClipboard(), -1);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_PALETTE));
    ASSERT_TRUE(OpenClipboard(frame));
    EmptyClipboard();
    CloseClipboard();
    DeleteObject(bitmap);
    DeleteObject(palette);
    EXPECT_EQ(CreateImageFromBitmap(nullptr), -1);
}

// The serialised image keeps type, size, frames, colour table and samples;
// a block that claims more than it holds is refused whole.
TEST_F(ClipboardExchange, theSerialisedImageRoundTripsAndRefusesShortBlocks)
{
    const int source = CorImgCreateEx(5, 3, 3, IMC_PALETTE, 0);
    // The samples differ across the whole image: frame 0 has 0 to 14, frame 1 has 50 to 64 and
    // frame 2 has 100 to 114. Swapped frames, rows or columns would all be noticed.
    for (int f = 0; f < 3; ++f) {
        CORAREA area = CorImgOpenFrameArea(source, COR_ACCESS_READWRITE, nullptr, f);
        for (int y = 0; y < 3; ++y) {
            unsigned char line[5];
            for (int x = 0; x < 5; ++x)
                line[x] = static_cast<unsigned char>(f * 50 + y * 5 + x);
            CorImgWriteRow(area, y, line, 0);
        }
        CorImgCloseArea(area);
    }
    BYTE table[768];
    // The product wraps at 256 (entry byte 20 is 260, stored as 4), so neighbouring bytes differ
    // and a shifted table would be found.
    for (int i = 0; i < 768; ++i)
        table[i] = static_cast<BYTE>(i * 13);
    CorImgControl(source, COR_CTL_SET_PALETTE, 0, 0, table);
    HGLOBAL block = SerialiseClipboardImage(source);
    ASSERT_NE(block, nullptr);
    // The bytes are copied out and the block freed, so reading back works from plain memory and
    // the damaged variants can be made from the same copy.
    std::vector<unsigned char> bytes = bytesOf(block);
    GlobalFree(block);

    const int back = DeserialiseClipboardImage(bytes.data(), bytes.size());
    ASSERT_GE(back, 0);
    EXPECT_EQ(attribute(back, COR_CTL_TYPE), IMC_PALETTE);
    EXPECT_EQ(attribute(back, COR_CTL_FRAME_COUNT), 3);
    for (int f = 0; f < 3; ++f)
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(row(back, y, f), row(source, y, f)) << f << ", " << y;
    BYTE backTable[768] = {};
    CorImgControl(back, COR_CTL_PALETTE, 0, 0, backTable);
    EXPECT_EQ(std::memcmp(backTable, table, 768), 0);
    CorImgFree(back);

    // Each case overwrites the 32-bit field at offset at, changes the length by sizeChange, or
    // both. By the cases, the type is at 8, the width at 12, the frame count at 20 and the row
    // length at 24, so a change of the block's layout must be repeated here.
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        long sizeChange;
    } cases[] = {
        {"one byte short", 0, 0, -1},
        {"one byte more", 0, 0, 1},
        {"a frame more", 20, 4, 0},
        {"0 x 0", 12, 0, 0},
        {"100,000 wide", 12, 100000, 0},
        {"wrong row length", 24, 6, 0},
        {"unknown type", 8, 7, 0},
        {"head only", 0, 0, -static_cast<long>(bytes.size()) + 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> damaged = bytes;
        // Offset 0 with value 0 means no overwrite, only a change of length. The "0 x 0" case also
        // has value 0, but its offset of 12 makes it write.
        if (c.value || c.at)
            putU32(damaged, c.at, c.value);
        // The change may be negative, so the sum is made in signed arithmetic. "Head only" comes
        // out at exactly 40 bytes.
        damaged.resize(static_cast<size_t>(static_cast<long>(damaged.size()) + c.sizeChange));
        EXPECT_EQ(DeserialiseClipboardImage(damaged.data(), damaged.size()), -1);
    }
    CorImgFree(source);
}

// Frames on the clipboard: "SeqVri" besides "Vri", and the frames image
// itself as the clipboard image; a copy of one frame has no "SeqVri".
TEST_F(ClipboardExchange, framesPutOnTheClipboardAreMarkedAsFrames)
{
    const int frames = CorImgCreateEx(4, 3, 3, IMC_GRAY, 0);
    // PutFramesOnClipboard expects the clipboard to be open already and closes it itself, as the
    // check after it shows. The frames image becomes the clipboard image under the same handle, so
    // the test does not free it.
    ASSERT_TRUE(OpenClipboard(frame));
    PutFramesOnClipboard(frames);
    EXPECT_EQ(GetOpenClipboardWindow(), nullptr) << "the clipboard stays open";
    EXPECT_EQ(ClipboardImage(), frames);
    EXPECT_TRUE(IsSeqVriOnClipboard());
    EXPECT_TRUE(IsVriOnClipboard());
    ASSERT_TRUE(OpenClipboard(frame));
    HANDLE stream = GetClipboardData(VriImageClipboardFormat());
    ASSERT_NE(stream, nullptr);
    const std::vector<unsigned char> bytes = bytesOf(stream);
    CloseClipboard();
    const int back = DeserialiseClipboardImage(bytes.data(), bytes.size());
    // The byte stream must carry all three frames, not just the one a bitmap could show.
    EXPECT_EQ(attribute(back, COR_CTL_FRAME_COUNT), 3);
    CorImgFree(back);

    HWND view = open(CorImgCreate(4, 3, IMC_GRAY, 0));
    // Copying a single frame must also take the earlier "SeqVri" mark away.
    ASSERT_EQ(CopyImageToClipboard(GetImageWindowRecord(view), false, false), 1);
    EXPECT_FALSE(IsSeqVriOnClipboard());
}

// The image a transient tool returns for the clipboard becomes the
// clipboard image as a copy does: every format on offer, "Vri" among them,
// and the statement of a copy recorded.
TEST_F(ClipboardExchange, aTransientToolsResultIsCopiedAsTheClipboardImage)
{
    // The variables are set before the command runs and removed once the tools are unloaded. Left
    // in the environment, they would reach later tests and the programs those start.
    setenv("VTTESTTOOL_TRANSIENT", "1", 1);
    setenv("VTTESTTOOL_RESULT", "image", 1);
    MenuItemEntry entry;
    entry.module = "vttesttool.dll";
    entry.flags = MIF_COPIES_RESULT;
    entry.number = 3;
    // This id ties the entry to the ExecuteMenuItem call below; the entry stays in the shared
    // table until reset().
    entry.commandId = 470;
    menuItemTable().entries.push_back(entry);
    EXPECT_EQ(ExecuteMenuItem(frame, 470, 0), 1);
    UnloadAllTools();
    unsetenv("VTTESTTOOL_TRANSIENT");
    unsetenv("VTTESTTOOL_RESULT");
    menuItemTable().reset();
    // The first fatal assertion comes after the clean-up. A fatal failure leaves the test at once
    // and would otherwise skip the unloading, the variables and the table reset.
    ASSERT_TRUE(HasClipboardImage());
    RECT r {};
    CorImgControl(ClipboardImage(), COR_CTL_RECT, 0, 0, &r);
    EXPECT_EQ(r.right - r.left + 1, 8);
    EXPECT_EQ(r.bottom - r.top + 1, 6);
    EXPECT_TRUE(IsVriOnClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_PALETTE));
    EXPECT_TRUE(recorded("VtWsCopy()")) << RecordedText();
}

// Another program's "Vri" holding a handle of this process is never taken
// as that image: nothing is pasted.
TEST_F(ClipboardExchange, aVriOfAnotherProgramIsNeverTakenAsAHandle)
{
    // The number sent to the peer is a live handle here. Taking it at face value would therefore
    // find a real image, and the refusal cannot be owed to a bad handle.
    const int mine = sampleImage();
    ASSERT_EQ(runClipboardPeer("vri " + std::to_string(mine)), "put\n");
    ASSERT_TRUE(IsClipboardFormatAvailable(VriClipboardFormat()));
    ASSERT_TRUE(OpenClipboard(frame));
    bool owned = true;
    EXPECT_EQ(TakeVriFromClipboard(&owned), -1);
    CloseClipboard();
    EXPECT_EQ(PasteImageFromClipboard(), -1);
    CorImgFree(mine);
}

// Another program emptying the clipboard frees the clipboard image and
// takes "Vri" with it.
TEST_F(ClipboardExchange, anotherProgramEmptyingTheClipboardFreesTheImage)
{
    HWND view = open(sampleImage());
    ASSERT_EQ(CopyImageToClipboard(GetImageWindowRecord(view), false, false), 1);
    // The handle is kept because ClipboardImage() can no longer supply it once the clipboard has
    // been emptied.
    const int held = ClipboardImage();
    ASSERT_EQ(runClipboardPeer("text other"), "put\n");
    EXPECT_FALSE(IsClipboardFormatAvailable(VriClipboardFormat()));
    EXPECT_FALSE(HasClipboardImage());
    LONG type = 0;
    EXPECT_NE(CorImgControl(held, COR_CTL_TYPE, 0, 0, &type), 0);
    // The peer left a text behind, which must not count as an image.
    EXPECT_FALSE(IsImageOnClipboard());
}

// An image another program copied becomes a new image with its colours:
// 24-bit colour and 256 colours with their table.
TEST_F(ClipboardExchange, anImageOfAnotherProgramBecomesANewImageWithItsColours)
{
    // Eleven pixels of 24 bits take 33 bytes, padded to 36 in the bitmap, so a reader that ignored
    // the padding would go wrong from the second row on.
    ASSERT_EQ(runClipboardPeer("dib24 11 6"), "put\n");
    const int windows = GetImageWindowCount();
    SendMessage(frame, WM_COMMAND, 3003, 0);
    ASSERT_EQ(GetImageWindowCount(), windows + 1);
    EXPECT_TRUE(recorded("VtWsCreateFromClipboard()")) << RecordedText();
    HWND view = GetActiveImageWindow();
    // The command made this window, not open(), so it has to be added by hand for TearDown to
    // close it.
    openViews.push_back(view);
    const int image = GetImageWindowRecord(view)->image;
    EXPECT_EQ(attribute(image, COR_CTL_TYPE), IMC_RGB);
    // The pasted image starts out as modified, since it has not been saved anywhere.
    EXPECT_EQ(attribute(image, COR_CTL_MODIFIED), 1);
    for (int y = 0; y < 6; ++y) {
        const std::vector<unsigned char> line = row(image, y);
        for (int x = 0; x < 11; ++x) {
            uint8_t r, g, b;
            clipboard_peer::colourAt(x, y, r, g, b);
            ASSERT_EQ(line[3 * x], r) << x << ", " << y;
            ASSERT_EQ(line[3 * x + 1], g) << x << ", " << y;
            ASSERT_EQ(line[3 * x + 2], b) << x << ", " << y;
        }
    }

    ASSERT_EQ(runClipboardPeer("dib8 9 4"), "put\n");
    const int indexed = PasteImageFromClipboard();
    ASSERT_GE(indexed, 0);
    BYTE table[768] = {};
    CorImgControl(indexed, COR_CTL_PALETTE, 0, 0, table);
    for (int y = 0; y < 4; ++y) {
        const std::vector<unsigned char> line = row(indexed, y);
        for (int x = 0; x < 9; ++x) {
            uint8_t r, g, b;
            clipboard_peer::paletteEntry(clipboard_peer::indexAt(x, y), r, g, b);
            // Compares colours looked up through the table instead of raw indices, so the check
            // holds even if the reader orders its table differently.
            const int at = 3 * line[static_cast<size_t>(x)];
            ASSERT_EQ(table[at], r) << x << ", " << y;
            ASSERT_EQ(table[at + 1], g);
            ASSERT_EQ(table[at + 2], b);
        }
    }
    CorImgFree(indexed);
}

// Between two running copies of the program: an image copied in the other
// pastes here with its 16-bit samples, and one copied here becomes a new
// image there.
TEST_F(ClipboardExchange, imagesTravelBetweenTwoRunningProgramsWithTheirSamples)
{
    const std::string folder = batch_run::dataFolder();
    // The sample goes through a file because the macro runs in another process, where an image
    // handle of this one means nothing.
    const std::string file = sample_image::writeSampleFile(frame, folder + "sample.tif");
    ASSERT_FALSE(file.empty());
    const Outcome copied = runMacro("CopyThere",
        "Sub CopyThere()\r\n"
        " Dim doc As Long\r\n"
        " doc = VtWsLoad(\""
            + file
            + "\", \"\")\r\n"
              " Show \"copy\", VtWsCopy()\r\n"
              "End Sub\r\n");
    ASSERT_EQ(copied.out, "copy 0\n") << copied.err;
    ASSERT_TRUE(IsVriOnClipboard());
    ASSERT_TRUE(OpenClipboard(frame));
    // Starts as false so that true must come from the call. True means the image was newly made in
    // this process and the caller must free it, as happens below.
    bool owned = false;
    const int here = TakeVriFromClipboard(&owned);
    CloseClipboard();
    ASSERT_GE(here, 0);
    EXPECT_TRUE(owned) << "a handle of the other process was taken";
    EXPECT_TRUE(holdsSample(here));
    CorImgFree(here);

    HWND view = open(sampleImage());
    ASSERT_EQ(CopyImageToClipboard(GetImageWindowRecord(view), false, false), 1);
    // The windows of the other program cannot be inspected from here, so its pasted image is saved
    // to a file and loaded back for the comparison.
    const std::string saved = folder + "pasted.tif";
    const Outcome pasted = runMacro("PasteThere",
        "Sub PasteThere()\r\n"
        " Dim doc As Long, rc As Long, info(11) As Integer\r\n"
        " doc = VtWsCreateFromClipboard()\r\n"
        " Show \"new\", Abs(doc >= 0)\r\n"
        " rc = VtDocGet(7, -3, info)\r\n"
        " Print CStr(info(0)) & \" x \" & CStr(info(1)) & \" type \" & CStr(info(2))\r\n"
        " Show \"save\", VtWsSaveAs(\""
            + saved
            + "\", \"tif\")\r\n"
              "End Sub\r\n");
    // The text holds the sample image's size and the number of its 16-bit type, so it must be
    // changed along with the sample image.
    EXPECT_EQ(pasted.out, "new 1\n48 x 40 type 6\nsave 0\n") << pasted.err;
    const LONG back = StdFileLoad(frame, saved.c_str(), nullptr, nullptr);
    ASSERT_GE(back, 0);
    EXPECT_TRUE(holdsSample(back));
    CorImgFree(back);
}

// The commands of embedded objects are in the Edit menu, greyed, their
// menu help saying that this system does not have them.
TEST_F(ClipboardExchange, theObjectCommandsArePresentAndGreyed)
{
    HMENU bar = readMenuFile(menuItemTable(), testBinaryFolder() + "Resources/Complete.mnu");
    ASSERT_NE(bar, nullptr);
    SetMenu(frame, bar);
    HMENU edit = GetSubMenu(bar, 1);
    ASSERT_NE(edit, nullptr);
    // The greyed state is worked out by this call, so it is repeated after each change of the
    // clipboard before a state is read.
    UpdateMenuPopup(edit, 1);
    for (UINT id : {57856u, 32768u, 32769u}) {
        SCOPED_TRACE(id);
        const UINT state = GetMenuState(edit, id, MF_BYCOMMAND);
        // GetMenuState answers -1 for an item that is not there. All bits of that value are set,
        // MF_GRAYED included, so without this check a missing item would pass as greyed.
        ASSERT_NE(state, static_cast<UINT>(-1)) << "not in the Edit menu";
        EXPECT_TRUE(state & MF_GRAYED);
        const MenuItemEntry* entry = findMenuEntry(id);
        ASSERT_NE(entry, nullptr);
        // Position 0 from this rfind means the help text begins with these words; anything may
        // follow.
        EXPECT_EQ(entry->text.rfind("Not available on this system", 0), 0u) << entry->text;
    }
    // Paste as new image follows the clipboard: greyed with a text on it,
    // available once an image was copied.
    ASSERT_TRUE(OpenClipboard(frame));
    EmptyClipboard();
    CloseClipboard();
    UpdateMenuPopup(edit, 1);
    EXPECT_TRUE(GetMenuState(edit, 3003, MF_BYCOMMAND) & MF_GRAYED);
    HWND view = open(CorImgCreate(4, 4, IMC_GRAY, 0));
    ASSERT_EQ(CopyImageToClipboard(GetImageWindowRecord(view), false, false), 1);
    UpdateMenuPopup(edit, 1);
    EXPECT_FALSE(GetMenuState(edit, 3003, MF_BYCOMMAND) & MF_GRAYED);
    // An image on the clipboard must also enable 3002, not just the command that makes a new
    // image.
    EXPECT_FALSE(GetMenuState(edit, 3002, MF_BYCOMMAND) & MF_GRAYED);
}

// VtWsCopy and VtWsCreateFromClipboard from a macro, each case starting
// with only a text on the clipboard: no image window, a whole image, an
// AOI, the smallest image, and nothing to paste.
TEST(ClipboardMacro, copyAndCreateFromClipboardAnswerEachCase)
{
    // Shared ending of the macros that create an image: it prints width, height and type number.
    // The variables rc and info are declared by the Sub wrapper built in the loop.
    const std::string describe = " rc = VtDocGet(7, -3, info)\r\n"
                                 " Print CStr(info(0)) & \" x \" & CStr(info(1)) & \" type \" & CStr(info(2))\r\n";
    // A comparison that holds is -1 in the macro language, so Abs turns it into the 1 expected in
    // the output. The box from (2, 3) to (11, 7) is inclusive and gives 10 x 5.
    struct Case {
        const char* name;
        std::string body;
        std::string out;
    } cases[] = {
        {"NoWindow", " Show \"copy\", VtWsCopy()\r\n Show \"new\", VtWsCreateFromClipboard()\r\n", "copy -6\nnew -1\n"},
        {"Whole",
            " doc = VtWsCreate(30, 20, 72, IMC_RGB)\r\n Show \"copy\", VtWsCopy()\r\n"
            " Show \"new\", Abs(VtWsCreateFromClipboard() > doc)\r\n"
                + describe,
            "copy 0\nnew 1\n30 x 20 type 3\n"},
        {"Aoi",
            " doc = VtWsCreate(30, 20, 72, IMC_GRAY16)\r\n v(0) = 2: v(1) = 3: v(2) = 11: v(3) = 7\r\n"
            " Show \"box\", VtAoiCreateBox(v(0))\r\n Show \"copy\", VtWsCopy()\r\n"
            " Show \"new\", Abs(VtWsCreateFromClipboard() > doc)\r\n"
                + describe,
            "box 0\ncopy 0\nnew 1\n10 x 5 type 6\n"},
        {"OnePixel",
            " doc = VtWsCreate(1, 1, 72, IMC_FLOAT)\r\n Show \"copy\", VtWsCopy()\r\n"
            " Show \"new\", Abs(VtWsCreateFromClipboard() > doc)\r\n"
                + describe,
            "copy 0\nnew 1\n1 x 1 type 5\n"},
        {"TextOnly", " doc = VtWsCreate(8, 8, 72, IMC_GRAY)\r\n Show \"new\", VtWsCreateFromClipboard()\r\n",
            "new -1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces what the previous case copied. Without it, "NoWindow" or "TextOnly" could find
        // an older image and create a window instead of answering -1.
        ASSERT_EQ(runClipboardPeer("text none"), "put\n");
        // The case name serves as both the macro to run and the name of its Sub, so it must be a
        // valid identifier.
        const Outcome o = runMacro(c.name,
            std::string("Sub ") + c.name
                + "()\r\n Dim doc As Long, rc As Long, info(11) As Integer, v(0 To 3) As Long\r\n" + c.body
                + "End Sub\r\n");
        EXPECT_EQ(o.out, c.out) << o.err;
    }
}

} // namespace
} // namespace clipboard_image_tests
