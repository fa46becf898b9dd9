// The clipboard with the screen backend: what the program puts there
// reaches Qt's (the desktop's) clipboard, and what other programs put
// there comes back through the Win32 calls.
#include "vtdisplay/display.h"
#include "vtsys/shellapi.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Checks the clipboard in both directions inside one process. For content going out, the tests
// build global memory blocks and packed bitmaps by hand, hand them over through the Win32 calls
// and look at what QClipboard then holds. For content coming in, they fill QClipboard and read it
// with GetClipboardData. The fixture supplies a window that owns the clipboard, whose procedure
// answers requests for promised data and notes them in static members that the tests compare. The
// clipboard outlives each test, so the fixture empties it afterwards.
HGLOBAL globalOf(const void* data, size_t n)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
    std::memcpy(GlobalLock(h), data, n);
    GlobalUnlock(h);
    return h;
}

HGLOBAL textHandle(const std::string& text)
{
    // The terminating zero goes into the block, because a reader of CF_TEXT finds the end of the
    // text by it.
    return globalOf(text.c_str(), text.size() + 1);
}

// Copies the whole block, so the result stays valid after CloseClipboard. The handle must not be
// null.
std::vector<unsigned char> bytesOf(HANDLE h)
{
    const auto* p = static_cast<const unsigned char*>(GlobalLock(h));
    std::vector<unsigned char> out(p, p + GlobalSize(h));
    GlobalUnlock(h);
    return out;
}

// Null both when the clipboard holds nothing and when it holds something other than an image, so
// isNull() on the result means that no image was published.
QImage qtImage()
{
    const QMimeData* md = QGuiApplication::clipboard()->mimeData();
    return md && md->hasImage() ? qvariant_cast<QImage>(md->imageData()) : QImage();
}

// A packed bitmap with `bits` per pixel whose pixel (x, y) (y = 0 the top
// row) has palette index or colour `value(x, y)`.
struct Dib {
    // One of 1, 4, 8, 24 or 32; bytes() writes no pixel values for another depth.
    int bits;
    int width;
    int height; // negative: rows stored top-down
    std::vector<QRgb> palette;
    // Up to 8 bits the result must be below palette.size(), as expected() indexes with it
    // unchecked; at 24 and 32 bits it is 0xRRGGBB.
    std::function<uint32_t(int, int)> value;

    QRgb expected(int x, int y) const
    {
        const uint32_t v = value(x, y);
        return bits <= 8 ? palette[v] : qRgb(int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF));
    }

    std::vector<unsigned char> bytes() const
    {
        const int rows = std::abs(height);
        // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, (120 +
        // 31) / 32 = 4 words, so 16 bytes of which 15 hold pixels.
        const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
        const size_t bitsAt = sizeof(BITMAPINFOHEADER) + palette.size() * 4;
        // Padding bytes set, so that a reader taking them as pixels shows.
        std::vector<unsigned char> out(bitsAt + stride * rows, 0xAB);
        BITMAPINFOHEADER h {};
        h.biSize = sizeof h;
        h.biWidth = width;
        h.biHeight = height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(bits);
        h.biCompression = BI_RGB;
        // A short palette is declared as such, so the pixels follow it directly: five colours put
        // them at byte 40 + 20 = 60, not after a full table of 256.
        h.biClrUsed = static_cast<DWORD>(palette.size());
        std::memcpy(out.data(), &h, sizeof h);
        for (size_t i = 0; i < palette.size(); ++i) {
            // RGBQUAD stores blue first, so the channels are named one by one instead of copying
            // the QRgb.
            const RGBQUAD q {static_cast<BYTE>(qBlue(palette[i])), static_cast<BYTE>(qGreen(palette[i])),
                static_cast<BYTE>(qRed(palette[i])), 0};
            std::memcpy(out.data() + sizeof h + 4 * i, &q, 4);
        }
        for (int y = 0; y < rows; ++y) {
            // With a positive height the top row is stored last: of 3 rows, y = 0 goes to stored
            // row 2. A negative height keeps the order.
            unsigned char* row = out.data() + bitsAt + stride * static_cast<size_t>(height > 0 ? rows - 1 - y : y);
            // Clears just the bytes that hold pixels, since the 1 and 4 bit cases OR into them.
            // Nine pixels of 4 bits clear 5 bytes of a stride of 8; the other 3 keep 0xAB.
            std::memset(row, 0, (static_cast<size_t>(width) * bits + 7) / 8);
            for (int x = 0; x < width; ++x) {
                const uint32_t v = value(x, y);
                switch (bits) {
                case 1:
                    // The leftmost pixel is the highest bit: x = 9 lands in byte 1, shifted left
                    // by 6.
                    row[x / 8] |= static_cast<unsigned char>(v << (7 - x % 8));
                    break;
                case 4:
                    // The even pixel takes the high half of the byte, the odd one the low half.
                    row[x / 2] |= static_cast<unsigned char>(x % 2 ? v : v << 4);
                    break;
                case 8:
                    row[x] = static_cast<unsigned char>(v);
                    break;
                case 24:
                case 32:
                    // Lowest byte first gives blue, green, red: 0x102030 is stored as 30 20 10. At
                    // 32 bits the fourth byte stays zero.
                    for (int c = 0; c < 3; ++c)
                        row[x * bits / 8 + c] = static_cast<unsigned char>(v >> (8 * c));
                    break;
                }
            }
        }
        return out;
    }
};

// Red rises while green falls, so swapped channels or indices change the colour: entry 1 of 5 is
// (63, 192, 7). n must not be 1, which would divide by zero.
std::vector<QRgb> greyRamp(int n)
{
    std::vector<QRgb> p;
    for (int i = 0; i < n; ++i)
        p.push_back(qRgb(i * 255 / (n - 1), 255 - i * 255 / (n - 1), 7 * i % 256));
    return p;
}

LRESULT CALLBACK ownerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

class ClipboardBridge : public ::testing::Test {
protected:
    // Static because the window procedure is a free function without a fixture at hand. The values
    // outlive a test, so SetUp resets them.
    static inline std::vector<UINT> rendered;
    static inline int destroyed = 0;
    static inline UINT privateFormat = 0;

    void SetUp() override
    {
        ASSERT_TRUE(vtdisplay::installScreenBackend());
        WNDCLASS wc {};
        wc.lpfnWndProc = ownerProc;
        wc.lpszClassName = "VtClipOwner";
        // Runs again for every test, when the class may already exist; the result is therefore not
        // checked, and the window created next is what counts.
        RegisterClass(&wc);
        owner = CreateWindowEx(0, "VtClipOwner", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(owner);
        privateFormat = RegisterClipboardFormat("VtPrivateHandles");
        rendered.clear();
        destroyed = 0;
    }
    void TearDown() override
    {
        // Emptied while the owner window still exists, so that it can still be told and the next
        // test starts without this one's formats.
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
        DestroyWindow(owner);
    }

    // Opening with the owner window and then emptying is what makes that window the clipboard's
    // owner. A failed ASSERT leaves only this helper; the calling test runs on.
    void put(UINT format, HANDLE h)
    {
        ASSERT_TRUE(OpenClipboard(owner));
        ASSERT_TRUE(EmptyClipboard());
        ASSERT_EQ(SetClipboardData(format, h), h);
        ASSERT_TRUE(CloseClipboard());
    }

    HWND owner = nullptr;
    friend LRESULT CALLBACK ownerProc(HWND, UINT, WPARAM, LPARAM);
};

LRESULT CALLBACK ownerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_RENDERFORMAT) {
        ClipboardBridge::rendered.push_back(static_cast<UINT>(wp));
        // The answer to WM_RENDERFORMAT sets the data without opening the clipboard, which the
        // side asking for it already holds open.
        SetClipboardData(static_cast<UINT>(wp), textHandle(wp == CF_TEXT ? "rendered\r\nlate" : "private"));
        return 0;
    }
    if (msg == WM_DESTROYCLIPBOARD) {
        ++ClipboardBridge::destroyed;
        return 0;
    }
    return DefWindowProc(h, msg, wp, lp);
}

TEST_F(ClipboardBridge, TextTravelsBothWaysWithLineEnds)
{
    put(CF_TEXT, textHandle("first line\r\nzweite Zeile \xC3\xBC"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("first line\nzweite Zeile \xC3\xBC"));
    // Still the program's own: the same handle comes back.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(GetClipboardOwner(), owner);
    CloseClipboard();

    QGuiApplication::clipboard()->setText(QString::fromUtf8("from the desktop\nline \xE2\x82\xAC"));
    // Text set through Qt counts as another program's, so no window of this one owns the clipboard
    // any more.
    EXPECT_EQ(GetClipboardOwner(), nullptr);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE text = GetClipboardData(CF_TEXT);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(text)), "from the desktop\r\nline \xE2\x82\xAC");
    GlobalUnlock(text);
    // Asked again, the same handle (valid until the clipboard is emptied).
    EXPECT_EQ(GetClipboardData(CF_TEXT), text);
    HANDLE wide = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(wide, nullptr);
    const std::u16string expected = u"from the desktop\r\nline \u20AC";
    // The text is 24 UTF-16 units, the euro sign being one, so with the terminator the block has
    // 50 bytes. Checking the size first keeps memcmp inside it.
    ASSERT_EQ(GlobalSize(wide), (expected.size() + 1) * 2);
    EXPECT_EQ(std::memcmp(GlobalLock(wide), expected.c_str(), (expected.size() + 1) * 2), 0);
    GlobalUnlock(wide);
    CloseClipboard();
}

TEST_F(ClipboardBridge, BitmapsPutByTheProgramReachQtPixelForPixel)
{
    // Every width except the 32 bit one leaves padding at the row ends, and the height of -2
    // covers rows stored top-down.
    const std::vector<Dib> cases = {
        {24, 5, 3, {}, [](int x, int y) { return uint32_t(x * 40 << 16 | y * 90 << 8 | (x + y) * 17); }},
        {24, 3, -2, {}, [](int x, int y) { return uint32_t(0x102030u * (x + 1) + y * 0x0F); }},
        {32, 4, 2, {}, [](int x, int y) { return uint32_t(0xFF8000u >> x ^ y * 0x33); }},
        {8, 7, 3, greyRamp(5), [](int x, int y) { return uint32_t((x + y) % 5); }},
        {4, 9, 2, greyRamp(16), [](int x, int y) { return uint32_t((x * 3 + y) % 16); }},
        {1, 11, 3, {qRgb(0, 0, 0), qRgb(250, 240, 10)}, [](int x, int y) { return uint32_t((x + y) % 2); }},
    };
    for (const Dib& dib : cases) {
        SCOPED_TRACE(testing::Message() << dib.bits << " bits, " << dib.width << "x" << dib.height);
        const auto bytes = dib.bytes();
        put(CF_DIB, globalOf(bytes.data(), bytes.size()));
        const QImage img = qtImage();
        ASSERT_EQ(img.size(), QSize(dib.width, std::abs(dib.height)));
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                ASSERT_EQ(img.pixel(x, y) | 0xFF000000u, dib.expected(x, y)) << x << "," << y;
        // The 1 and 4 bit bitmaps are also expected as Format_Indexed8, with one index per byte.
        if (dib.bits <= 8) {
            EXPECT_EQ(img.format(), QImage::Format_Indexed8); // indices kept
            EXPECT_EQ(img.pixelIndex(1, 0), int(dib.value(1, 0)));
        }
    }
}

TEST_F(ClipboardBridge, ImagesPutByQtComeBackAsBottomUpBitmaps)
{
    QImage rgb(5, 3, QImage::Format_ARGB32);
    // The pixels are half transparent, but the bitmap has no alpha: the comparison below expects
    // the plain colour, neither blended nor darkened.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            rgb.setPixel(x, y, qRgba(x * 50, y * 100, 255 - x * 10, 128));
    QImage indexed(6, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(1, 2, 3), qRgb(200, 100, 50), qRgb(9, 9, 250)});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            indexed.setPixel(x, y, uint((x + y) % 3));

    for (const QImage& source : {rgb, indexed}) {
        const bool paletted = source.format() == QImage::Format_Indexed8;
        SCOPED_TRACE(paletted ? "indexed" : "rgb");
        QGuiApplication::clipboard()->setImage(source);
        ASSERT_TRUE(IsClipboardFormatAvailable(CF_DIB));
        ASSERT_TRUE(OpenClipboard(nullptr));
        HANDLE h = GetClipboardData(CF_DIB);
        ASSERT_NE(h, nullptr);
        const auto b = bytesOf(h);
        CloseClipboard();
        BITMAPINFOHEADER hdr;
        ASSERT_GE(b.size(), sizeof hdr);
        std::memcpy(&hdr, b.data(), sizeof hdr);
        EXPECT_EQ(hdr.biSize, sizeof hdr);
        EXPECT_EQ(hdr.biWidth, source.width());
        EXPECT_EQ(hdr.biHeight, source.height()); // bottom-up
        EXPECT_EQ(hdr.biCompression, static_cast<DWORD>(BI_RGB));
        EXPECT_EQ(hdr.biBitCount, paletted ? 8 : 24);
        const size_t colours = paletted ? 3 : 0;
        EXPECT_EQ(hdr.biClrUsed, colours);
        const size_t stride = ((size_t(hdr.biWidth) * hdr.biBitCount + 31) / 32) * 4;
        // No slack is allowed: the 5x3 picture gives 40 + 3 * 16 = 88 bytes, the indexed 6x2 one
        // 40 + 3 * 4 + 2 * 8 = 68.
        ASSERT_EQ(b.size(), sizeof hdr + colours * 4 + stride * size_t(hdr.biHeight));
        const unsigned char* pixels = b.data() + sizeof hdr + colours * 4;
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x) {
                const unsigned char* row = pixels + stride * size_t(source.height() - 1 - y);
                QRgb got;
                if (paletted) {
                    EXPECT_EQ(row[x], source.pixelIndex(x, y));
                    const unsigned char* q = b.data() + sizeof hdr + 4 * row[x];
                    got = qRgb(q[2], q[1], q[0]);
                } else {
                    got = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                }
                ASSERT_EQ(got, source.pixel(x, y) | 0xFF000000u) << x << "," << y;
            }
    }
}

TEST_F(ClipboardBridge, DelayedRenderingAndPrivateFormatsStayWorking)
{
    ASSERT_TRUE(OpenClipboard(owner));
    ASSERT_TRUE(EmptyClipboard());
    // A null handle only promises the format; the owner is asked for the data by WM_RENDERFORMAT.
    SetClipboardData(CF_TEXT, nullptr);
    SetClipboardData(privateFormat, nullptr);
    ASSERT_TRUE(CloseClipboard());
    // The desktop's format was rendered when published; the private one
    // waits for a reader in this process.
    EXPECT_EQ(rendered, std::vector<UINT> {CF_TEXT});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "rendered\nlate");
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->formats().join(' ').contains("Private"));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE priv = GetClipboardData(privateFormat);
    ASSERT_NE(priv, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(priv)), "private");
    GlobalUnlock(priv);
    // Reading the private format adds one request, and CF_TEXT is not rendered a second time.
    EXPECT_EQ(rendered, (std::vector<UINT> {CF_TEXT, privateFormat}));
    CloseClipboard();
    EXPECT_EQ(destroyed, 0);

    // Another program takes the clipboard: the owner hears of it and the
    // private data is gone with the rest.
    QGuiApplication::clipboard()->setText("elsewhere");
    EXPECT_FALSE(IsClipboardFormatAvailable(privateFormat));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(CountClipboardFormats(), 2); // text in both forms
}

// A picture's SVG document, set under the registered name "image/svg+xml",
// reaches the desktop as that type, byte for byte.
TEST_F(ClipboardBridge, SvgDocumentsTravelUnderTheirType)
{
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"3\"/>";
    const UINT format = RegisterClipboardFormat("image/svg+xml");
    ASSERT_NE(format, 0u);
    // The block is exactly as long as the document, without a terminating zero, which would
    // otherwise show up in the comparison.
    put(format, globalOf(svg.data(), svg.size()));
    const QMimeData* md = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(md, nullptr);
    EXPECT_EQ(md->data("image/svg+xml").toStdString(), svg);
}

TEST_F(ClipboardBridge, FileListsTravelAsUrls)
{
    put(CF_HDROP, vtsys::shell::makeDrop({"/tmp/a file.txt", "/data/b.tif"}, POINT {0, 0}, false));
    const QList<QUrl> urls = QGuiApplication::clipboard()->mimeData()->urls();
    EXPECT_EQ(urls, (QList<QUrl> {QUrl::fromLocalFile("/tmp/a file.txt"), QUrl::fromLocalFile("/data/b.tif")}));

    auto* md = new QMimeData;
    // The web address has no local path and must be left out, so two names remain and index 1 is
    // the third entry. The clipboard owns md once it is set.
    md->setUrls({QUrl::fromLocalFile("/x/one.bmp"), QUrl("https://example.invalid/no"), QUrl::fromLocalFile("/y/two")});
    QGuiApplication::clipboard()->setMimeData(md);
    ASSERT_TRUE(OpenClipboard(nullptr));
    auto drop = static_cast<HDROP>(GetClipboardData(CF_HDROP));
    ASSERT_NE(drop, nullptr);
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    ASSERT_EQ(DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0), 2u);
    char name[64];
    DragQueryFile(drop, 0, name, sizeof name);
    EXPECT_STREQ(name, "/x/one.bmp");
    DragQueryFile(drop, 1, name, sizeof name);
    EXPECT_STREQ(name, "/y/two");
    CloseClipboard();
}

TEST_F(ClipboardBridge, MalformedBitmapPublishesNoImageAndKeepsLocalData)
{
    Dib dib {24, 40, 40, {}, [](int, int) { return 0x123456u; }};
    auto bytes = dib.bytes();
    // The header still promises 40 rows of 120 bytes, but 2420 of the 4840 bytes remain, enough
    // for 19 whole rows.
    bytes.resize(bytes.size() / 2); // rows missing
    put(CF_DIB, globalOf(bytes.data(), bytes.size()));
    EXPECT_TRUE(qtImage().isNull());
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE h = GetClipboardData(CF_DIB);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), bytes.size());
    CloseClipboard();
}

// Headers that lie about their own size, the colour table or the pixel
// layout publish no image; none may lead the reader past the block.
TEST_F(ClipboardBridge, DamagedBitmapHeadersPublishNoImage)
{
    struct Case {
        const char* name;
        uint32_t headerSize;
        // INT32_MIN has no positive counterpart in 32 bits, so a reader cannot simply negate it to
        // get the row count.
        int32_t width, height;
        uint16_t bits;
        // A table can be wrong in two ways: 1000 entries fit the block but exceed what 8 bits can
        // index, while 256 entries need 1024 bytes where 64 follow the header.
        uint32_t compression, colours;
        size_t total; // bytes in the block
    } cases[] = {
        {"header_longer_than_block", 200, 4, 4, 24, BI_RGB, 0, 120},
        {"masks_missing", 40, 4, 4, 16, BI_BITFIELDS, 0, 40},
        {"table_too_long_for_8_bits", 40, 4, 4, 8, BI_RGB, 1000, 40 + 4000 + 16},
        {"table_past_the_block", 40, 4, 4, 8, BI_RGB, 256, 40 + 64},
        {"negative_width", 40, -4, 4, 24, BI_RGB, 0, 40 + 48},
        {"most_negative_height", 40, 4, INT32_MIN, 24, BI_RGB, 0, 40 + 48},
        {"run_length_coded", 40, 4, 4, 8, 1 /* BI_RLE8 */, 0, 40 + 1024 + 16},
        {"two_bits_per_pixel", 40, 4, 4, 2, BI_RGB, 0, 40 + 16 + 16},
    };
    for (const Case& c : cases) {
        // Header fields not set below keep 0x5A in each byte. A total must be at least 40, as the
        // fields are written without a bounds check.
        std::vector<unsigned char> bytes(c.total, 0x5A);
        auto put32 = [&bytes](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                bytes[at + size_t(i)] = static_cast<unsigned char>(v >> (8 * i));
        };
        put32(0, c.headerSize);
        put32(4, static_cast<uint32_t>(c.width));
        put32(8, static_cast<uint32_t>(c.height));
        bytes[12] = 1;
        bytes[13] = 0;
        bytes[14] = static_cast<unsigned char>(c.bits);
        bytes[15] = static_cast<unsigned char>(c.bits >> 8);
        put32(16, c.compression);
        put32(32, c.colours);
        put(CF_DIB, globalOf(bytes.data(), bytes.size()));
        // EXPECT rather than ASSERT, so one failing header does not hide the results of those
        // after it.
        EXPECT_TRUE(qtImage().isNull()) << c.name;
    }
}

} // namespace
