// The clipboard image: copying by delayed rendering, and reading images
// back from the clipboard.
//
// The serialised image ("VriImage"), little-endian, what another running
// copy of the program reads back with every sample kept:
//
//    0   8   "VTIMAGE1"
//    8   4   image type (IMC_)
//   12   4   width, 1..kClipboardMaxSide
//   16   4   height, 1..kClipboardMaxSide
//   20   4   frames, at least 1
//   24   4   bytes of one row, CorImgLineBytes(width, type)
//   28   4   1 when a colour table of 256 red, green, blue entries follows
//   32   4   dots per metre across, 0 unknown
//   36   4   dots per metre down, 0 unknown
//   40       the colour table (768 bytes) when announced, then the rows of
//            every frame, top row first, frame after frame; the block ends
//            with the last row.
//
// A reader refuses a block whose size is not exactly what its head
// announces, so no image is ever made with rows the data did not hold.
#include "model/clipboard_image.h"
#include "model/state.h"

#include "model/imagewin.h"
#include "model/port.h"
#include "model/programinfo.h"
#include "model/record.h"
#include "model/render.h"

#include "vtbase/dib.h"
#include "vtproto/appmsg.h"
#include "vtutil/display.h"
#include "vtutil/errors.h"

#include <corcnv.h>
#include <corimg.h>
#include <corimg_guards.h>
#include <opxaoi.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr char kMagic[8] = {'V', 'T', 'I', 'M', 'A', 'G', 'E', '1'};
constexpr size_t kHeadBytes = 40;
constexpr size_t kTableBytes = 768;

ClipboardContext& clipboard()
{
    return Model().clipboard;
}

uint32_t getU32(const unsigned char* p)
{
    return vtbase::getLE32(p);
}

void putU32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

bool knownType(LONG type)
{
    switch (type) {
    case IMC_BILEVEL:
    case IMC_GRAY:
    case IMC_PALETTE:
    case IMC_RGB:
    case IMC_GRAY12:
    case IMC_FLOAT:
    case IMC_GRAY16:
    case IMC_RGB36:
    case IMC_RGB48:
        return true;
    default:
        return false;
    }
}

bool sizeAccepted(long long width, long long height)
{
    return width > 0 && height > 0 && width <= kClipboardMaxSide && height <= kClipboardMaxSide
        && width * height <= kClipboardMaxPixels;
}

LONG imageLong(int image, int code, LONG param = 0)
{
    LONG value = 0;
    return CorImgControl(image, code, param, 0, &value) == 0 ? value : 0;
}

// The window's image rectangle: the bounds of its AOI clipped to the
// image, or the whole image.
RECT imageRectOf(const ImageWindowRecord* record)
{
    RECT whole {};
    CorImgControl(record->image, COR_CTL_RECT, 0, 0, &whole);
    AttachActiveAoi();
    AOISHAPE shape = OpxAoiGetImageAoi(record->image);
    RECT bounds {};
    if (!shape || OpxAoiGetInfo(shape, AOI_INFO_BOUNDS, 0, 0, &bounds) != 0)
        return whole;
    const RECT clipped {std::max(bounds.left, whole.left), std::max(bounds.top, whole.top),
        std::min(bounds.right, whole.right), std::min(bounds.bottom, whole.bottom)};
    if (clipped.left > clipped.right || clipped.top > clipped.bottom)
        return whole;
    return clipped;
}

HGLOBAL handleBlock(int image)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof(int32_t));
    if (!block)
        return nullptr;
    if (void* p = GlobalLock(block)) {
        const int32_t value = image;
        std::memcpy(p, &value, sizeof value);
        GlobalUnlock(block);
        return block;
    }
    GlobalFree(block);
    return nullptr;
}

// The data of one format rendered from the clipboard image, or null.
HANDLE renderFormat(UINT format)
{
    if (clipboard().image < 0)
        return nullptr;
    if (format == VriClipboardFormat() || format == SeqVriClipboardFormat())
        return handleBlock(clipboard().image);
    if (format != CF_DIB && format != CF_BITMAP && format != CF_PALETTE)
        return nullptr;
    CORAREA area = CorImgOpenArea(clipboard().image, COR_ACCESS_READ, nullptr);
    if (!area)
        return nullptr;
    HANDLE data = nullptr;
    if (format == CF_DIB)
        data = CreateDibFromImage(area);
    else if (format == CF_BITMAP)
        data = CreateBitmapFromImage(area, static_cast<int>(imageLong(clipboard().image, COR_CTL_TYPE)));
    else
        data = CreateImagePalette(area);
    CorImgCloseArea(area);
    return data;
}

// Announces the formats (in the order given) with the clipboard open and
// emptied.  Without a main window nobody would answer WM_RENDERFORMAT: the
// data is then rendered at once.
void offerFormats(const UINT* formats, size_t count)
{
    const bool delayed = GetMainWindow() != nullptr;
    for (size_t i = 0; i < count; ++i) {
        if (delayed)
            SetClipboardData(formats[i], nullptr);
        else
            RenderClipboardFormat(formats[i]);
    }
    // The serialised image travels to other processes by name; it must be
    // there when the clipboard is closed and published.
    if (HGLOBAL stream = SerialiseClipboardImage(clipboard().image))
        if (!SetClipboardData(VriImageClipboardFormat(), stream))
            GlobalFree(stream);
}

// Takes the copy as the clipboard image and announces its formats; the
// clipboard is open.
void takeClipboard(int copy, const UINT* formats, size_t count)
{
    EmptyClipboard();
    ReleaseClipboardImage();
    clipboard().image = copy;
    offerFormats(formats, count);
}

// The entries of the clipboard's CF_PALETTE when the caller has the
// clipboard open and it holds one; a palette of more than 256 entries is
// refused.
enum class TableSource { None, Clipboard, Refused };
TableSource clipboardPalette(unsigned char* rgb)
{
    if (!IsClipboardFormatAvailable(CF_PALETTE))
        return TableSource::None;
    // Null also when this thread has not opened the clipboard.
    auto palette = static_cast<HPALETTE>(GetClipboardData(CF_PALETTE));
    if (!palette)
        return TableSource::None;
    const UINT count = GetPaletteEntries(palette, 0, 0, nullptr);
    if (count == 0)
        return TableSource::None;
    if (count > 256)
        return TableSource::Refused;
    PALETTEENTRY entries[256] {};
    const UINT n = GetPaletteEntries(palette, 0, count, entries);
    std::memset(rgb, 0, kTableBytes);
    for (UINT i = 0; i < n; ++i) {
        rgb[3 * i] = entries[i].peRed;
        rgb[3 * i + 1] = entries[i].peGreen;
        rgb[3 * i + 2] = entries[i].peBlue;
    }
    return TableSource::Clipboard;
}

// A DIB header of one row of `bits` per pixel, with room for 256 colours.
struct RowInfo {
    BITMAPINFOHEADER header {};
    RGBQUAD colours[256] {};
};

// One row of a bitmap in the image row's layout: 15-bit rows give channel
// values that are multiples of 8, 32-bit rows drop their fourth byte.
void convertRow(unsigned char* out, const unsigned char* in, int width, int readBits)
{
    switch (readBits) {
    case 16:
        for (int x = 0; x < width; ++x) {
            const unsigned v = in[2 * x] | (unsigned(in[2 * x + 1]) << 8);
            out[3 * x] = static_cast<unsigned char>((v >> 7) & 0xF8);
            out[3 * x + 1] = static_cast<unsigned char>((v >> 2) & 0xF8);
            out[3 * x + 2] = static_cast<unsigned char>((v << 3) & 0xFF);
        }
        break;
    case 24:
    case 32: {
        // Blue, green, red (and a fourth byte) to red, green, blue.
        const int step = readBits / 8;
        for (int x = 0; x < width; ++x) {
            out[3 * x] = in[step * x + 2];
            out[3 * x + 1] = in[step * x + 1];
            out[3 * x + 2] = in[step * x];
        }
        break;
    }
    default: // 1 and 8 bits: the bytes of the row as they are
        std::memcpy(out, in, static_cast<size_t>(readBits == 1 ? (width + 7) / 8 : width));
        break;
    }
}

} // namespace

// ---- Formats -------------------------------------------------------------------

UINT VriClipboardFormat()
{
    static const UINT format = RegisterClipboardFormat("Vri");
    return format;
}

UINT SeqVriClipboardFormat()
{
    static const UINT format = RegisterClipboardFormat("SeqVri");
    return format;
}

UINT VriImageClipboardFormat()
{
    static const UINT format = RegisterClipboardFormat("VriImage");
    return format;
}

void RegisterClipboardImageFormats()
{
    VriClipboardFormat();
    SeqVriClipboardFormat();
    VriImageClipboardFormat();
}

bool HasClipboardImage()
{
    return clipboard().image >= 0;
}

int ClipboardImage()
{
    return clipboard().image;
}

bool IsImageOnClipboard()
{
    RegisterClipboardImageFormats();
    return IsClipboardFormatAvailable(CF_BITMAP) || IsClipboardFormatAvailable(CF_DIB)
        || IsClipboardFormatAvailable(VriClipboardFormat()) || IsClipboardFormatAvailable(VriImageClipboardFormat())
        || IsClipboardFormatAvailable(CF_OWNERDISPLAY);
}

bool IsVriOnClipboard()
{
    return IsClipboardFormatAvailable(VriClipboardFormat()) || IsClipboardFormatAvailable(VriImageClipboardFormat());
}

bool IsSeqVriOnClipboard()
{
    return IsClipboardFormatAvailable(SeqVriClipboardFormat());
}

// ---- Copying -------------------------------------------------------------------

int CopyImageToClipboard(ImageWindowRecord* record, bool markModified, bool recordStatement)
{
    if (!record || record->image < 0)
        return 0;
    if (!OpenClipboard(GetMainWindow()))
        return 0;
    const RECT rect = imageRectOf(record);
    const int copy = CopyImageArea(record->image, &rect);
    if (copy < 0) {
        CloseClipboard();
        return 0;
    }
    static const UINT formats[] = {CF_DIB, CF_BITMAP, CF_PALETTE, VriClipboardFormat()};
    takeClipboard(copy, formats, std::size(formats));
    CloseClipboard();
    if (recordStatement)
        RecordStatement("VtWsCopy()");
    if (markModified)
        CorImgControl(record->image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    return 1;
}

int CopyImageAreaToClipboard(int image)
{
    RECT whole {};
    if (image < 0 || CorImgControl(image, COR_CTL_RECT, 0, 0, &whole) != 0)
        return 0;
    const int copy = CopyImageArea(image, &whole);
    if (copy < 0)
        return 0;
    if (!OpenClipboard(GetMainWindow())) {
        CorImgFree(copy);
        return 0;
    }
    static const UINT formats[] = {CF_BITMAP, CF_DIB, CF_PALETTE, VriClipboardFormat()};
    takeClipboard(copy, formats, std::size(formats));
    CloseClipboard();
    RecordStatement("VtWsCopy()");
    return 1;
}

int CopyResultImageToClipboard(int image)
{
    return CopyImageAreaToClipboard(image);
}

void PutFramesOnClipboard(int framesImage)
{
    if (framesImage < 0) {
        CloseClipboard();
        return;
    }
    static const UINT formats[] = {CF_DIB, CF_BITMAP, CF_PALETTE, VriClipboardFormat(), SeqVriClipboardFormat()};
    takeClipboard(framesImage, formats, std::size(formats));
    CloseClipboard();
}

// ---- Main window messages -------------------------------------------------------

void RenderClipboardFormat(UINT format)
{
    HANDLE data = renderFormat(format);
    if (!data)
        return;
    const bool gdiObject = format == CF_BITMAP || format == CF_PALETTE;
    if (!SetClipboardData(format, data)) {
        if (gdiObject)
            DeleteObject(data);
        else
            GlobalFree(data);
        return;
    }
    if (gdiObject) {
        try {
            clipboard().rendered.push_back(data);
        } catch (const std::bad_alloc&) {
            // Out of memory: the object stays until the program ends.
        }
    }
}

void RenderAllClipboardFormats()
{
    if (clipboard().image < 0 || !OpenClipboard(GetMainWindow()))
        return;
    GetClipboardData(CF_BITMAP);
    GetClipboardData(CF_DIB);
    GetClipboardData(CF_PALETTE);
    CloseClipboard();
}

void ReleaseClipboardImage()
{
    if (clipboard().image >= 0)
        CorImgFree(clipboard().image);
    clipboard().image = -1;
    for (HGDIOBJ object : clipboard().rendered)
        DeleteObject(object);
    clipboard().rendered.clear();
}

// ---- The serialised image ----------------------------------------------------------

HGLOBAL SerialiseClipboardImage(int image)
{
    if (image < 0)
        return nullptr;
    const LONG type = imageLong(image, COR_CTL_TYPE);
    RECT whole {};
    if (!knownType(type) || CorImgControl(image, COR_CTL_RECT, 0, 0, &whole) != 0)
        return nullptr;
    const long long width = whole.right - whole.left + 1, height = whole.bottom - whole.top + 1;
    const LONG frames = std::max<LONG>(imageLong(image, COR_CTL_FRAME_COUNT), 1);
    const LONG rowBytes = CorImgLineBytes(static_cast<int>(width), static_cast<int>(type));
    if (!sizeAccepted(width, height) || rowBytes <= 0)
        return nullptr;
    const bool table = type == IMC_PALETTE;
    const unsigned long long total = kHeadBytes + (table ? kTableBytes : 0)
        + static_cast<unsigned long long>(rowBytes) * static_cast<unsigned long long>(height) * frames;
    if (total > (256ULL << 20))
        return nullptr; // more than another process takes: the DIB still goes
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(total));
    auto* p = block ? static_cast<unsigned char*>(GlobalLock(block)) : nullptr;
    if (!p) {
        if (block)
            GlobalFree(block);
        return nullptr;
    }
    std::memcpy(p, kMagic, sizeof kMagic);
    putU32(p + 8, static_cast<uint32_t>(type));
    putU32(p + 12, static_cast<uint32_t>(width));
    putU32(p + 16, static_cast<uint32_t>(height));
    putU32(p + 20, static_cast<uint32_t>(frames));
    putU32(p + 24, static_cast<uint32_t>(rowBytes));
    putU32(p + 28, table ? 1 : 0);
    putU32(p + 32, static_cast<uint32_t>(imageLong(image, COR_CTL_RESOLUTION32, 1)));
    putU32(p + 36, static_cast<uint32_t>(imageLong(image, COR_CTL_RESOLUTION32, 2)));
    unsigned char* at = p + kHeadBytes;
    if (table) {
        if (CorImgControl(image, COR_CTL_PALETTE, 0, 0, at) != 0)
            std::memset(at, 0, kTableBytes);
        at += kTableBytes;
    }
    bool complete = true;
    for (LONG f = 0; f < frames && complete; ++f) {
        CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, f);
        if (!area) {
            complete = false;
            break;
        }
        for (long long y = 0; y < height; ++y, at += rowBytes) {
            if (CorImgReadRow(area, static_cast<int>(y), at, 0) < 0) {
                complete = false;
                break;
            }
        }
        CorImgCloseArea(area);
    }
    GlobalUnlock(block);
    if (!complete) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

int DeserialiseClipboardImage(const void* data, size_t size)
{
    const auto* p = static_cast<const unsigned char*>(data);
    if (!p || size < kHeadBytes || std::memcmp(p, kMagic, sizeof kMagic) != 0)
        return -1;
    const auto type = static_cast<LONG>(getU32(p + 8));
    const uint32_t width = getU32(p + 12), height = getU32(p + 16), frames = getU32(p + 20);
    const uint32_t rowBytes = getU32(p + 24), table = getU32(p + 28);
    if (!knownType(type) || !sizeAccepted(width, height) || frames == 0 || table > 1 || (table && type != IMC_PALETTE))
        return -1;
    if (static_cast<LONG>(rowBytes) != CorImgLineBytes(static_cast<int>(width), static_cast<int>(type)))
        return -1;
    const unsigned long long frameBytes = static_cast<unsigned long long>(rowBytes) * height;
    const size_t head = kHeadBytes + (table ? kTableBytes : 0);
    // Exactly the announced rows: frames beyond what the block holds are
    // refused before anything is made.
    if (size < head || frames > (size - head) / frameBytes || (size - head) != frameBytes * frames)
        return -1;
    corimg::ImageOwner image {CorImgCreateEx(
        static_cast<int>(width), static_cast<int>(height), static_cast<int>(frames), static_cast<int>(type), 0)};
    if (!image)
        return -1;
    const unsigned char* at = p + head;
    for (uint32_t f = 0; f < frames; ++f) {
        CORAREA area = CorImgOpenFrameArea(image.get(), COR_ACCESS_READWRITE, nullptr, static_cast<int>(f));
        if (!area)
            return -1;
        for (uint32_t y = 0; y < height; ++y, at += rowBytes) {
            if (CorImgWriteRow(area, static_cast<int>(y), at, 0) < 0) {
                CorImgCloseArea(area);
                return -1;
            }
        }
        CorImgCloseArea(area);
    }
    if (table)
        CorImgControl(image.get(), COR_CTL_SET_PALETTE, 0, 0, const_cast<unsigned char*>(p + kHeadBytes));
    const auto dpmX = static_cast<LONG>(getU32(p + 32)), dpmY = static_cast<LONG>(getU32(p + 36));
    if (dpmX > 0)
        CorImgControl(image.get(), COR_CTL_SET_RESOLUTION32, 1, dpmX, nullptr);
    if (dpmY > 0)
        CorImgControl(image.get(), COR_CTL_SET_RESOLUTION32, 2, dpmY, nullptr);
    return image.release();
}

// ---- Reading back ------------------------------------------------------------------

int TakeVriFromClipboard(bool* owned)
{
    if (owned)
        *owned = false;
    // "Vri" is a handle of this process: taken only while this process's
    // own content is on the clipboard and the handle is its clipboard
    // image.  Another program's "Vri" bytes are never read as one.
    if (clipboard().image >= 0 && GetClipboardOwner() != nullptr && IsClipboardFormatAvailable(VriClipboardFormat())) {
        HANDLE block = GetClipboardData(VriClipboardFormat());
        const void* p = block && GlobalSize(block) >= sizeof(int32_t) ? GlobalLock(block) : nullptr;
        if (p) {
            int32_t value = -1;
            std::memcpy(&value, p, sizeof value);
            GlobalUnlock(block);
            if (value >= 0 && value == clipboard().image)
                return value;
        }
    }
    if (!IsClipboardFormatAvailable(VriImageClipboardFormat()))
        return -1;
    HANDLE stream = GetClipboardData(VriImageClipboardFormat());
    const size_t size = stream ? GlobalSize(stream) : 0;
    const void* p = size ? GlobalLock(stream) : nullptr;
    if (!p)
        return -1;
    const int image = DeserialiseClipboardImage(p, size);
    GlobalUnlock(stream);
    if (image >= 0 && owned)
        *owned = true;
    return image;
}

int CreateImageFromDib(HGLOBAL dib)
{
    const size_t size = dib ? GlobalSize(dib) : 0;
    const void* p = size ? GlobalLock(dib) : nullptr;
    if (!p)
        return -1;
    vtbase::PackedDib info;
    int image = -1;
    if (vtbase::checkPackedDib(p, size, kClipboardMaxSide, &info) && sizeAccepted(info.width, info.height))
        image = VriFromPresDib(p);
    GlobalUnlock(dib);
    return image >= 0 ? image : -1;
}

int CreateImageFromBitmap(HBITMAP bitmap)
{
    BITMAP bm {};
    if (!bitmap || GetObject(bitmap, sizeof bm, &bm) == 0)
        return -1;
    const long long width = bm.bmWidth, height = bm.bmHeight < 0 ? -static_cast<long long>(bm.bmHeight) : bm.bmHeight;
    const int bits = bm.bmBitsPixel * std::max<int>(bm.bmPlanes, 1);
    if (!sizeAccepted(width, height) || bits <= 0 || bits > 32)
        return -1;
    const int type = bits == 1 ? IMC_BILEVEL : bits <= 8 ? IMC_PALETTE : IMC_RGB;
    const int readBits = bits == 1 ? 1 : bits <= 8 ? 8 : bits == 15 || bits == 16 ? 16 : bits == 32 ? 32 : 24;

    unsigned char rgb[kTableBytes] {};
    TableSource tableSource = TableSource::None;
    if (type == IMC_PALETTE) {
        tableSource = clipboardPalette(rgb);
        if (tableSource == TableSource::Refused)
            return -1;
    }

    corimg::ImageOwner image {CorImgCreate(static_cast<int>(width), static_cast<int>(height), type, 0)};
    if (!image)
        return -1;
    const auto w = static_cast<int>(width), h = static_cast<int>(height);
    const size_t stride = ((static_cast<size_t>(w) * static_cast<size_t>(readBits) + 31) / 32) * 4;
    std::vector<unsigned char> in, out;
    try {
        in.resize(stride);
        out.resize(static_cast<size_t>(CorImgLineBytes(w, type)) + 4);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    auto info = std::make_unique<RowInfo>();
    // A memory context of the screen's format reads the bitmap's rows.
    HDC screen = CreateCompatibleDC(nullptr);
    bool whole = screen != nullptr;
    if (whole && type == IMC_PALETTE && tableSource == TableSource::None) {
        // The bitmap's own colours, as an 8-bit DIB reports them.
        info->header = BITMAPINFOHEADER {sizeof(BITMAPINFOHEADER), w, h, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
        if (GetDIBits(screen, bitmap, 0, 1, in.data(), reinterpret_cast<BITMAPINFO*>(info.get()), DIB_RGB_COLORS)) {
            for (int i = 0; i < 256; ++i) {
                rgb[3 * i] = info->colours[i].rgbRed;
                rgb[3 * i + 1] = info->colours[i].rgbGreen;
                rgb[3 * i + 2] = info->colours[i].rgbBlue;
            }
        }
    }
    CORAREA area = whole ? CorImgOpenArea(image.get(), COR_ACCESS_READWRITE, nullptr) : nullptr;
    whole = area != nullptr;
    // Rows from the top; the DIB rows count from the bottom.  A row that
    // cannot be read fails the whole image: none is made with rows unwritten.
    for (int y = 0; y < h && whole; ++y) {
        info->header
            = BITMAPINFOHEADER {sizeof(BITMAPINFOHEADER), w, h, 1, static_cast<WORD>(readBits), BI_RGB, 0, 0, 0, 0, 0};
        if (GetDIBits(screen, bitmap, static_cast<UINT>(h - 1 - y), 1, in.data(),
                reinterpret_cast<BITMAPINFO*>(info.get()), DIB_RGB_COLORS)
            != 1) {
            whole = false;
            break;
        }
        convertRow(out.data(), in.data(), w, readBits);
        if (CorImgWriteRow(area, y, out.data(), 0) < 0)
            whole = false;
    }
    if (area)
        CorImgCloseArea(area);
    if (screen)
        DeleteDC(screen);
    if (!whole)
        return -1;
    if (type == IMC_PALETTE)
        CorImgControl(image.get(), COR_CTL_SET_PALETTE, 0, 0, rgb);
    return image.release();
}

int PasteImageFromClipboard()
{
    RegisterClipboardImageFormats();
    if (!OpenClipboard(GetMainWindow()))
        return -1;
    vtutil::WaitCursor wait;
    int image = -1;
    bool owned = false;
    const int source = TakeVriFromClipboard(&owned);
    if (source >= 0 && owned) {
        image = source;
    } else if (source >= 0) {
        if (CORAREA area = CorImgOpenArea(source, COR_ACCESS_READ, nullptr)) {
            image = CorCnvToTypeEx(area, static_cast<int>(imageLong(source, COR_CTL_TYPE)), 0, -1, nullptr);
            CorImgCloseArea(area);
        }
    } else if (IsClipboardFormatAvailable(CF_DIB)) {
        image = CreateImageFromDib(static_cast<HGLOBAL>(GetClipboardData(CF_DIB)));
    } else if (IsClipboardFormatAvailable(CF_BITMAP)) {
        image = CreateImageFromBitmap(static_cast<HBITMAP>(GetClipboardData(CF_BITMAP)));
    }
    if (image >= 0)
        CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(""));
    CloseClipboard();
    return image < 0 ? -1 : image;
}
