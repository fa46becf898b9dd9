// The save dispatcher: one image, or the frames of its frame range, into
// one file through CORFFL32, and the exported save functions around it.
//
// The file-format library writes to a temporary file that replaces the
// target only when the whole file was written; a failed or cancelled save
// abandons it, so the file that was there before stays intact.
#include "stdfile_internal.h"
#include "formats.h"
#include "docio_internal.h" // workspace files, private tags
#include "filedialogs.h"    // the Save As dialog
#include "picheader.h"
#include "savelists.h"
#include "vtfile32_sequence.h"

#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtproto/toolproto.h"
#include "corcnv.h"
#include "corimg_guards.h"
#include "corxfm.h"
#include "vtutil/basicstr.h"
#include "vtutil/datafile.h"
#include "vtutil/settings.h"
#include "vtimg/exportguard.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr const char kSoftwareMark[] = "KS TIFF 4.0";
constexpr WORD kTagSoftwareMark = 50288;
constexpr WORD kTagPseudoColourMarker = 40000;
constexpr size_t kBlockBytes = 1 << 20;

struct FileCloser {
    CorFflFile* file;
    // Abandons a write still open: its temporary file goes at once, before
    // a message about the failure waits for the user.
    void discard()
    {
        if (file && file->internal) {
            CorFflControl(file, CORFFL_CTL_DISCARD, 0, 0, nullptr);
            CorFflClose(file);
        }
    }
    ~FileCloser() { discard(); }
};

int colourKind(unsigned cls)
{
    switch (cls) {
    case IMC_BILEVEL:
        return CORFFL_MODEL_BILEVEL;
    case IMC_PALETTE:
        return CORFFL_MODEL_PALETTE;
    case IMC_RGB:
    case IMC_RGB36:
    case IMC_RGB48:
        return CORFFL_MODEL_RGB;
    default:
        return CORFFL_MODEL_GREY;
    }
}

unsigned classBits(unsigned cls)
{
    switch (cls) {
    case IMC_BILEVEL:
        return 1;
    case IMC_RGB:
        return 24;
    case IMC_GRAY12:
        return 12;
    case IMC_FLOAT:
        return 32;
    case IMC_GRAY16:
        return 16;
    case IMC_RGB36:
        return 36;
    case IMC_RGB48:
        return 48;
    default:
        return 8;
    }
}

void writeText(CorFflFile& file, CORIMG image, int attribute, LONG fileCode)
{
    std::string text = stdfile::imageText(image, attribute);
    if (!text.empty())
        CorFflControl(&file, fileCode, 0, 0, text.data()); // a format without the field simply lacks it
}

// True when every pixel of the frames' rectangle is 0 or 255: an 8-bit grey
// image that one bit a pixel holds exactly (bilevel files load that way).
bool onlyBlackAndWhite(CORIMG image, const RECT& rect, int first, int count, LONG width, LONG height)
{
    for (int j = 0; j < count; ++j) {
        corimg::AreaOwner area(CorImgOpenFrameArea(image, COR_ACCESS_READ, &rect, first + j));
        if (!area)
            return false;
        for (LONG y = 0; y < height; ++y) {
            const auto* row = static_cast<const BYTE*>(CorImgGetRowPtr(area.get(), y));
            if (!row)
                return false;
            for (LONG x = 0; x < width; ++x)
                if (row[x] != 0 && row[x] != 255)
                    return false;
        }
    }
    return true;
}

// The JPEG quality the Save As dialog last stored (1-100, default 75).
LONG jpegQuality(HWND window)
{
    LONG quality = 75;
    if (HKEY root = window ? OpenRootKey(window, 1, KEY_ALL_ACCESS) : nullptr) {
        quality = GetRegistryInt("FilePreferences", "LastJPEGQuality", 75, root);
        CloseRootKey(root);
    }
    return std::clamp<LONG>(quality, 1, 100);
}

// How rows change on the way to the file when the class stored is not the
// image's own.
enum class Convert { None, RgbToPalette, RgbToGrey, PaletteToGrey, ToBilevel };

// Entry i of the fixed palette of colour images stored as palette images:
// 3 levels of red and green, 2 of blue.
void fixedPalette(BYTE (&palette)[768])
{
    auto mulDiv = [](int a, int b, int c) { return (a * b + c / 2) / c; };
    for (int i = 0; i < 256; ++i) {
        palette[i * 3] = BYTE(mulDiv(i >> 5, 3643, 100));
        palette[i * 3 + 1] = BYTE(mulDiv((i >> 2) & 7, 3643, 100));
        palette[i * 3 + 2] = BYTE((i & 3) * 85);
    }
}

BYTE greyOf(BYTE r, BYTE g, BYTE b)
{
    return BYTE((r * 299 + g * 587 + b * 114 + 500) / 1000);
}

void rgbTo332(BYTE* dst, const BYTE* src, LONG n)
{
    for (LONG x = 0; x < n; ++x) {
        const BYTE* p = src + 3 * x;
        dst[x] = BYTE((((p[0] * 7 + 127) / 255) << 5) | (((p[1] * 7 + 127) / 255) << 2) | ((p[2] * 3 + 127) / 255));
    }
}

void rgbToGrey(BYTE* dst, const BYTE* src, LONG n)
{
    for (LONG x = 0; x < n; ++x)
        dst[x] = greyOf(src[3 * x], src[3 * x + 1], src[3 * x + 2]);
}

void mapRow(BYTE* dst, const BYTE* src, const BYTE* table, LONG n)
{
    for (LONG x = 0; x < n; ++x)
        dst[x] = table[src[x]];
}

// The image's pseudo-colour table (256 red, 256 green, 256 blue bytes), or
// null.
const BYTE* pseudoColourTable(CORIMG image)
{
    LONG size = 0;
    void* table = nullptr;
    if (CorImgGetDataSize(image, COR_TAG_LUT_PTR, &size) != 0 || size != static_cast<LONG>(sizeof table)
        || CorImgGetData(image, COR_TAG_LUT_PTR, &table) != 0)
        return nullptr;
    return static_cast<const BYTE*>(table);
}

// A planar table as the 256 RGB triples of a file palette.
void interleave(BYTE (&palette)[768], const BYTE* planar)
{
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            palette[i * 3 + c] = planar[c * 256 + i];
}

// A size at the requested resolution: (size x requested + own / 2) / own,
// at least 1 pixel.
LONG scaledSize(LONG size, LONG requested, LONG own)
{
    if (requested <= 0 || own <= 0)
        return size;
    const long long n = (static_cast<long long>(size) * requested + own / 2) / own;
    return static_cast<LONG>(std::clamp<long long>(n, 1, 0xFFFF));
}

struct BilevelConverter {
    CORCNVTABLE table = nullptr;
    ~BilevelConverter() { CorCnvFreeTable(table); }
};

// True when the rectangle holds every pixel of the image: a save of it
// writes the image, not a part of it.
bool coversWholeImage(CORIMG image, const RECT& rect)
{
    RECT whole {};
    CorImgControl(image, COR_CTL_RECT, 0, 0, &whole);
    return rect.left <= whole.left && rect.top <= whole.top && rect.right >= whole.right && rect.bottom >= whole.bottom;
}

// Says on the status bar that only the rectangle went into the file, so
// that the image stays unsaved.
void sayPartSaved(HWND window, const std::string& path, const RECT& rect)
{
    stdfile::showStatus(window,
        "Saved the area (" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ")-("
            + std::to_string(rect.right) + ", " + std::to_string(rect.bottom) + ") into " + stdfile::fileNameOnly(path)
            + "; the whole image is not saved.");
}

} // namespace

namespace stdfile {

std::string imageText(CORIMG image, int code)
{
    LONG length = 0;
    const int rc = CorImgControl(image, code | COR_CTL_TEXT_LENGTH, 0, 0, &length);
    const LONG n = rc > 0 ? rc : length;
    if (n <= 0)
        return {};
    std::vector<char> text(static_cast<size_t>(n) + 1, '\0');
    if (CorImgControl(image, code, 0, n + 1, text.data()) != 0)
        return {};
    return text.data();
}

void initSaveRequest(HWND window, SaveRequest& request)
{
    request = SaveRequest {};
    request.Window = window;
    request.FormatIndex = -1;
    request.Image = -1;
    request.DpiX = request.DpiY = -1;
}

bool fillSaveRequest(SaveRequest& request, CORIMG image, const LONG* rect, bool cutExtension)
{
    // Tools hear of the save before anything is read from the image, so
    // that what they keep with it is up to date when it is written.
    if (request.Window && IsWindow(request.Window)) {
        BroadcastRequest event {};
        event.event = TE_SAVE_STARTING;
        event.wParam = cutExtension ? 1 : 0;
        event.lParam = static_cast<LPARAM>(request.DocId);
        SendMessage(request.Window, MSG_APP_REQUEST, REQ_BROADCAST, reinterpret_cast<LPARAM>(&event));
    }
    LONG cls = -1;
    if (CorImgControl(image, COR_CTL_TYPE, 0, 0, &cls) != 0 || cls < 0)
        return false;
    request.Image = image;
    request.ImageClass = static_cast<unsigned>(cls);
    request.FileBits = classBits(request.ImageClass);
    request.ColourKind = colourKind(request.ImageClass);
    request.DpiX = request.DpiY = -1;
    if (rect)
        std::copy(rect, rect + 4, request.Rect);

    char name[COR_MAX_PATH] = {};
    CorImgControl(image, COR_CTL_FILE_NAME, 0, sizeof name, name);
    request.HasName = name[0] ? 1 : 0;
    std::string proposed = name;
    if (!name[0]) {
        // The window title, with the characters a file name cannot hold
        // turned into blanks.
        char title[COR_MAX_PATH] = {};
        CorImgControl(image, COR_CTL_TITLE, 0, sizeof title, title);
        proposed = title;
        for (char& c : proposed)
            if (std::strchr("*/:<>?\\|", c))
                c = ' ';
    }
    if (cutExtension) {
        const std::string ext = pathExtension(proposed);
        if (!ext.empty())
            proposed.resize(proposed.size() - ext.size() - 1);
    }
    std::strncpy(request.Path, proposed.c_str(), sizeof request.Path - 1);

    char format[COR_MAX_PATH] = {};
    request.FormatIndex = -1;
    request.Option = 0;
    if (CorImgControl(image, COR_CTL_FORMAT, 0, sizeof format, format) == 0 && format[0]) {
        const std::string text = format;
        const size_t comma = text.find(',');
        request.FormatIndex = formatIndexFromExt(text.substr(0, comma).c_str());
        if (comma != std::string::npos)
            request.Option = std::atoi(text.c_str() + comma + 1);
    }
    return true;
}

int saveImageFile(HWND window, SaveRequest& request, CORIMG image, const RECT& rect, ProgressCallback progress)
{
    const FileFormatEntry* entry = formatEntry(request.FormatIndex);
    const std::string path = request.Path;
    if (!entry)
        return STDFILE_CANNOT_OPEN;
    if (entry->HandlerFlags & FF_WORKSPACE) // workspace files: workspace.cpp
        return saveWorkspaceFile(window, request, image, progress);
    if (const vtfmt::FormatReaderSet* own = vtfmt::readerFor(entry->HandlerFlags); own && own->save) {
        // The writers name their own failures; the caller hears a write
        // failure (the file that was there before is kept).
        const LONG rc = own->save(window, &request, image, &rect, progress);
        return rc == 0 ? 0 : STDFILE_FAILED;
    }
    if (!entry->Module[0] || (entry->Options[6] & 0x1)) {
        showError(window,
            "Cannot save " + path + ": files of the type ." + extensionOf(*entry)
                + " cannot be written here. Save as TIFF (.tif).");
        return STDFILE_CANNOT_OPEN;
    }

    corimg::AreaOwner area(CorImgOpenArea(image, COR_ACCESS_READ, &rect));
    if (!area)
        return STDFILE_NO_AREA;
    RECT areaRect {};
    WORD size[2] = {};
    LONG cls = 0, dpmX = 0, dpmY = 0;
    CorImgAreaInfo(area.get(), COR_CTL_AREA_RECT, 0, 0, &areaRect);
    CorImgAreaInfo(area.get(), COR_CTL_AREA_SIZE, 0, 0, size);
    CorImgAreaInfo(area.get(), COR_CTL_TYPE, 0, 0, &cls);
    CorImgControl(image, COR_CTL_RESOLUTION, 1, 0, &dpmX);
    CorImgControl(image, COR_CTL_RESOLUTION, 2, 0, &dpmY);
    const LONG width = size[0], height = size[1];

    // The frames: the frame range when it is on, else the current frame.
    int first = 0, count = 1;
    COR_FRAME_RANGE range {};
    if ((entry->HandlerFlags & FF_MULTI_FRAME) && CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range) == 0
        && range.on && range.count > 0) {
        first = range.first;
        count = range.count;
    } else {
        LONG current = 0;
        CorImgControl(image, COR_CTL_CURRENT_FRAME, 0, 0, &current);
        first = current;
    }

    // The class stored: the image's own, or the one the request names; a
    // colour, palette or grey image is converted on the way.
    int kind = colourKind(static_cast<unsigned>(cls));
    unsigned fileBits = classBits(static_cast<unsigned>(cls));
    Convert convert = Convert::None;
    const int wanted = colourKind(request.ImageClass);
    if (static_cast<unsigned>(cls) != request.ImageClass) {
        if (cls == IMC_RGB && wanted == CORFFL_MODEL_PALETTE)
            convert = Convert::RgbToPalette;
        else if (cls == IMC_RGB && wanted == CORFFL_MODEL_GREY && request.ImageClass == IMC_GRAY)
            convert = Convert::RgbToGrey;
        else if (cls == IMC_PALETTE && wanted == CORFFL_MODEL_GREY && request.ImageClass == IMC_GRAY)
            convert = Convert::PaletteToGrey;
        else if ((cls == IMC_GRAY || cls == IMC_RGB || cls == IMC_PALETTE) && wanted == CORFFL_MODEL_BILEVEL)
            convert = Convert::ToBilevel;
        if (convert != Convert::None) {
            kind = wanted;
            fileBits = classBits(request.ImageClass);
        }
    }
    LONG bitsPerSample = kind == CORFFL_MODEL_BILEVEL ? 1
        : kind == CORFFL_MODEL_PALETTE                ? 8
        : kind == CORFFL_MODEL_RGB                    ? static_cast<LONG>(fileBits / 3)
                                                      : static_cast<LONG>(fileBits);
    LONG compression = request.Option < 0 ? 0 : request.Option;

    // A grey image with a pseudo-colour table is written as a palette
    // image with that table as its palette, where the format holds palette
    // images (elsewhere the private tags carry the table).
    const BYTE* pseudo = cls == IMC_GRAY ? pseudoColourTable(image) : nullptr;
    const bool pseudoPalette
        = pseudo && kind == CORFFL_MODEL_GREY && convert == Convert::None && (entry->Options[2] & 0xFF) != 0;
    if (pseudoPalette) {
        kind = CORFFL_MODEL_PALETTE;
        bitsPerSample = 8;
    }

    // A non-bilevel image stored as bilevel is resampled to the requested
    // resolution (-1: its own), which becomes the stored one.
    const LONG ownDpiX = std::max<LONG>(1, DpiFromDpm(dpmX)), ownDpiY = std::max<LONG>(1, DpiFromDpm(dpmY));
    LONG dpiX = ownDpiX, dpiY = ownDpiY;
    LONG outWidth = width, outHeight = height;
    if (convert == Convert::ToBilevel) {
        if (request.DpiX > 0) {
            outWidth = scaledSize(width, request.DpiX, ownDpiX);
            dpiX = request.DpiX;
        }
        if (request.DpiY > 0) {
            outHeight = scaledSize(height, request.DpiY, ownDpiY);
            dpiY = request.DpiY;
        }
    }

    // Keep what the file it was loaded from held where the image still
    // holds it; say what could not be kept.
    StoredForm form;
    LONG formSize = 0;
    const bool haveForm = CorImgGetDataSize(image, kTagStoredForm, &formSize) == 0
        && formSize == static_cast<LONG>(sizeof form) && CorImgGetData(image, kTagStoredForm, &form) == 0;
    std::vector<std::string> changes;
    const bool ccitt = compression == CORFFL_COMP_CCITTG3 || compression == CORFFL_COMP_CCITTG4;
    const bool wasBilevel = haveForm && (form.flags & kFormBilevel);
    bool bytesAsBits = false; // 8-bit grey of 0 and 255 written one bit a pixel
    if (cls == IMC_GRAY && convert == Convert::None && !pseudoPalette && (ccitt || wasBilevel)) {
        if (onlyBlackAndWhite(image, areaRect, first, count, width, height)) {
            kind = CORFFL_MODEL_BILEVEL;
            bitsPerSample = 1;
            bytesAsBits = true;
        } else if (wasBilevel) {
            changes.push_back("the black-and-white image now holds greys and was saved as 8-bit grey");
        }
    }
    if (ccitt && kind != CORFFL_MODEL_BILEVEL) {
        compression = CORFFL_COMP_LZW;
        changes.push_back("CCITT compression holds black and white only, so LZW compression was used");
    }
    if (haveForm && (form.flags & CORFFL_FORM_CMYK))
        changes.push_back("the CMYK file was saved as RGB");
    if (haveForm && (form.flags & CORFFL_FORM_ALPHA))
        changes.push_back("the alpha channel of the file it was loaded from was not kept");

    // Grey rows to bits: the request's method and parameter (method 0 is a
    // threshold, parameter 0 meaning 128).
    BilevelConverter bilevel;
    if (convert == Convert::ToBilevel) {
        bilevel.table = CorCnvBilevelOpen(
            static_cast<int>(request.BilevelMethod), static_cast<int>(request.BilevelParam), 1, outWidth);
        if (!bilevel.table) {
            showError(window, "Cannot save " + path + ": unknown conversion to black and white.");
            return STDFILE_CANNOT_OPEN;
        }
    }

    CorFflFile file {};
    file.module = entry->Module;
    file.width = outWidth;
    file.height = outHeight;
    file.colorModel = kind;
    file.bitsPerSample = bitsPerSample;
    file.compression = compression;
    FileCloser closer {&file};
    LONG rc = (entry->HandlerFlags & FF_DESCRIPTOR) ? CorFflOpenEx(&file, path.c_str(), CORFFL_WRITE, entry->Descriptor)
                                                    : CorFflOpen(&file, path.c_str(), CORFFL_WRITE);
    if (rc != 0) {
        showFileLibError(window, rc | 0x4000, path.c_str());
        return STDFILE_CANNOT_OPEN;
    }
    auto fail = [&](LONG code, int result) {
        closer.discard();
        showFileLibError(window, code | 0x4000, path.c_str());
        return result;
    };
    // Palette images as grey or bilevel go through a grey table of their
    // palette.
    BYTE imagePalette[768] = {};
    BYTE greyTable[256] = {};
    if (cls == IMC_PALETTE) {
        CorImgControl(image, COR_CTL_PALETTE, 1, 0, imagePalette);
        for (int i = 0; i < 256; ++i)
            greyTable[i] = greyOf(imagePalette[i * 3], imagePalette[i * 3 + 1], imagePalette[i * 3 + 2]);
    }
    if (kind == CORFFL_MODEL_PALETTE) {
        BYTE palette[768] = {};
        if (convert == Convert::RgbToPalette)
            fixedPalette(palette);
        else if (pseudoPalette)
            interleave(palette, pseudo);
        else
            std::memcpy(palette, imagePalette, sizeof palette);
        if ((rc = CorFflControl(&file, CORFFL_CTL_PALETTE, 0, 0, palette)) != 0)
            return fail(rc, -5);
        if (pseudoPalette) {
            // Tells a reader that the palette is a pseudo-colour table of a
            // grey image.
            CorFflTagDescriptor marker {kTagPseudoColourMarker, 3 /* SHORT */, 1, 0};
            CorFflControl(&file, CORFFL_CTL_TAG_DESCRIPTOR, kTagPseudoColourMarker, 0, &marker);
        }
    }
    if (entry->HandlerFlags & FF_JPEG)
        CorFflControl(&file, CORFFL_CTL_JPEG_QUALITY, 0, jpegQuality(window), nullptr);
    if (cls == IMC_FLOAT)
        CorFflControl(&file, CORFFL_CTL_FLOAT_SAMPLES, 1, 0, nullptr);
    CorFflControl(&file, CORFFL_CTL_RESOLUTION, 1, 0, &dpiX);
    rc = CorFflControl(&file, CORFFL_CTL_RESOLUTION, 2, 0, &dpiY);
    if (rc != 0 && rc != CORFFL_ERR_UNSUPPORTED && rc != CORFFL_ERR_CORE_UNSUPPORTED)
        return fail(rc, -5);
    bool unitless = false;
    if (haveForm && (form.flags & kFormUnitless) && dpmX == form.dpmX && dpmY == form.dpmY && dpiX == ownDpiX
        && dpiY == ownDpiY) {
        // The file had an aspect ratio, not a resolution: it stays one while
        // nobody gave the image a resolution of its own.
        CorFflResolution raw {CORFFL_UNIT_NONE, form.rawX, form.rawY};
        unitless = CorFflControl(&file, CORFFL_CTL_RAW_RESOLUTION, 0, 0, &raw) == 0;
    }
    const std::string caption = appCaption(window);
    rc = CorFflControl(&file, CORFFL_CTL_SOFTWARE, 0, 0, const_cast<char*>(caption.c_str()));
    if (rc != 0 && rc != CORFFL_ERR_UNSUPPORTED && rc != CORFFL_ERR_CORE_UNSUPPORTED)
        return fail(rc, -3);
    writeTag(file, kTagSoftwareMark, 1 /* BYTE */, sizeof kSoftwareMark, kSoftwareMark);
    writeText(file, image, COR_CTL_TITLE, CORFFL_CTL_TITLE);
    writeText(file, image, COR_CTL_AUTHOR, CORFFL_CTL_ARTIST);
    writeText(file, image, COR_CTL_COMMENT, CORFFL_CTL_DESCRIPTION);
    writeText(file, image, COR_CTL_TEXT2, CORFFL_CTL_FURTHER_TEXT);
    FILETIME imageDate {};
    const bool haveDate = CorImgControl(image, COR_CTL_DATE, 3, 0, &imageDate) == 0 && hasDate(imageDate);
    // One frame written alone carries its own date, where it has one.
    FILETIME pageDate = imageDate;
    const bool pageHasDate
        = (count == 1 && CorImgControl(image, COR_CTL_FRAME_DATE, 3, first, &pageDate) == 0 && hasDate(pageDate))
        || (pageDate = imageDate, haveDate);
    if (pageHasDate) {
        const std::string text = textFromFileTime(pageDate);
        if (!text.empty())
            CorFflControl(&file, CORFFL_CTL_DATE, 0, 0, const_cast<char*>(text.c_str()));
    }
    tagsBeforeRows(file, *entry, request, image); // private tags: tags.cpp
    area.reset();

    const LONG lineBytes = CorImgLineBytes(width, cls);
    if (static_cast<unsigned long long>(lineBytes) * height * count >= (1ull << 31)) {
        showError(window, "The image is too large to save. Save the frames separately.");
        return STDFILE_NO_MEMORY;
    }

    if (progress) {
        const std::string text = "Saving\n" + fileNameOnly(path);
        progress(PROGRESS_BEGIN, 0, 0, reinterpret_cast<LPARAM>(text.c_str()));
        progress(PROGRESS_RANGE, 0, count > 1 ? std::min(count, 32000) : outHeight, 0);
    }
    const int divisor = count < 32000 ? 1 : count / 32000 + 1;
    if (bytesAsBits)
        CorFflControl(&file, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_BILEVEL_BYTES, 0, nullptr);
    else if (cls == IMC_GRAY12 || cls == IMC_GRAY16 || cls == IMC_RGB36 || cls == IMC_RGB48)
        CorFflControl(&file, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_WORDS, 0, nullptr);
    else if (cls == IMC_FLOAT || cls == IMC_BILEVEL)
        CorFflControl(&file, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_FLOAT, 0, nullptr);

    // A whole-width area of a byte-aligned class is written straight from
    // the frame; anything else row by row through the core's row reader,
    // which also aligns bilevel rows that start inside a byte.
    WORD imageSize[2] = {};
    CorImgControl(image, COR_CTL_SIZE, 0, 0, imageSize);
    const bool wholeRows = areaRect.left == 0 && width == imageSize[0] && convert == Convert::None;
    std::vector<BYTE> row(static_cast<size_t>(lineBytes));
    std::vector<BYTE> converted(convert == Convert::None ? 0 : static_cast<size_t>(width));
    std::vector<BYTE> scaled(convert == Convert::ToBilevel ? static_cast<size_t>(outWidth) : 0);
    std::vector<BYTE> bits(convert == Convert::ToBilevel ? static_cast<size_t>(outWidth + 7) / 8 : 0);
    const size_t blockRows = std::max<size_t>(1, kBlockBytes / static_cast<size_t>(std::max<LONG>(lineBytes, 1)));
    bool cancelled = false;
    LONG writeError = 0;
    for (int j = 0; j < count && !cancelled && !writeError; ++j) {
        if (j > 0 && (writeError = CorFflControl(&file, CORFFL_CTL_SELECT_IMAGE, 0, 0, nullptr)) != 0)
            break;
        corimg::AreaOwner frame(CorImgOpenFrameArea(image, COR_ACCESS_READ, &areaRect, first + j));
        if (!frame) {
            writeError = -1;
            break;
        }
        for (LONG l = 0; l < outHeight && !writeError;) {
            if (count == 1 && progress && progress(PROGRESS_STEP, l & 0xFFFF, 0, 0) == 1) {
                cancelled = true;
                break;
            }
            const LONG n = static_cast<LONG>(std::min<size_t>(blockRows, static_cast<size_t>(outHeight - l)));
            if (wholeRows && file.rowOrder == 0) {
                const BYTE* src = static_cast<const BYTE*>(CorImgGetRowPtr(frame.get(), l));
                writeError = src ? CorFflWriteRows(&file, src, n) : -1;
                l += n;
                continue;
            }
            // The module asks for its rows top-down, bottom-up or in the
            // four passes of an interlaced file.
            for (LONG end = l + n; l < end && !writeError; ++l) {
                // A resampled bilevel file takes the nearest image row.
                const LONG place = imageRowOf(file.rowOrder, l, outHeight);
                const LONG source = place < 0 || outHeight == height
                    ? place
                    : static_cast<LONG>(static_cast<long long>(place) * height / outHeight);
                if (source < 0 || CorImgReadRow(frame.get(), source, row.data(), 0) != 0) {
                    writeError = -1;
                    break;
                }
                const BYTE* out = row.data();
                if (convert != Convert::None) {
                    BYTE* c = converted.data();
                    if (cls == IMC_RGB)
                        (convert == Convert::RgbToPalette ? rgbTo332 : rgbToGrey)(c, row.data(), width);
                    else if (cls == IMC_PALETTE)
                        mapRow(c, row.data(), greyTable, width);
                    else
                        std::memcpy(c, row.data(), converted.size());
                    out = c;
                    if (convert == Convert::ToBilevel) {
                        if (outWidth != width) {
                            CorXfmScaleRow8(scaled.data(), c, outWidth, width);
                            out = scaled.data();
                        }
                        if (CorCnvBilevelRow(bilevel.table, bits.data(), out, outWidth) != 0) {
                            writeError = -1;
                            break;
                        }
                        out = bits.data();
                    }
                }
                writeError = CorFflWriteRows(&file, out, 1);
            }
        }
        // The page's date: the frame's own, else the image's.
        FILETIME frameDate {};
        const bool frameHasDate
            = CorImgControl(image, COR_CTL_FRAME_DATE, 3, first + j, &frameDate) == 0 && hasDate(frameDate);
        if (!writeError && count > 1 && (frameHasDate || haveDate)) {
            const std::string text = textFromFileTime(frameHasDate ? frameDate : imageDate);
            if (!text.empty())
                CorFflControl(&file, CORFFL_CTL_DATE, 0, 0, const_cast<char*>(text.c_str()));
        }
        if (!cancelled && !writeError) // private tags of the page: tags.cpp
            tagsAfterPage(window, file, *entry, request, image, first + j, j);
        if (count > 1 && progress && progress(PROGRESS_STEP, ((j + 1) / divisor) & 0xFFFF, 0, 0) == 1)
            cancelled = true;
    }
    if (progress && !cancelled && !writeError)
        progress(PROGRESS_STEP, (count > 1 ? count / divisor : outHeight) & 0xFFFF, 0, 0);
    if (!cancelled && !writeError) {
        writeError = CorFflClose(&file);
    }
    if (progress)
        progress(PROGRESS_END, 0, 0, 0);
    if (cancelled || writeError) {
        closer.discard();
        if (writeError > 0)
            showFileLibError(window, writeError | 0x4000, path.c_str());
        else
            showError(window, "File write error: " + path);
        return STDFILE_FAILED;
    }
    // Only a file that holds the whole image saves it; a part written
    // leaves the image unsaved.
    if (coversWholeImage(image, areaRect))
        CorImgControl(image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
    announceFileWritten(window, *entry, request, image); // tools hear of other formats: tags.cpp
    // The whole image saved: from now on it is the file just written that
    // the next save keeps the form of.
    if (haveForm && areaRect.left == 0 && areaRect.top == 0 && width == imageSize[0] && height == imageSize[1]) {
        form.flags = (bytesAsBits ? kFormBilevel : 0) | (unitless ? kFormUnitless : 0);
        if (form.flags)
            CorImgSetLocalData(image, &form, sizeof form, kTagStoredForm, -1);
        else
            CorImgDeleteData(image, kTagStoredForm);
    }
    if (!changes.empty()) {
        std::string text = "Saved " + fileNameOnly(path) + ": ";
        for (size_t i = 0; i < changes.size(); ++i)
            text += (i ? "; " : "") + changes[i];
        showStatus(window, text + ".");
    }
    return 0;
}

} // namespace stdfile

using namespace stdfile;

namespace {

RECT rectOf(CORIMG image, const LONG* r)
{
    RECT rect {};
    if (r)
        rect = RECT {r[0], r[1], r[2], r[3]};
    else
        CorImgControl(image, COR_CTL_RECT, 0, 0, &rect);
    return rect;
}

std::string saveStatement(const SaveRequest& request)
{
    const FileFormatEntry* entry = formatEntry(request.FormatIndex);
    const std::string ext = entry ? extensionOf(*entry) : std::string();
    const std::string arguments = KsBasicQuote(request.Path) + ", " + KsBasicQuote(ext);
    if (request.OptionsChosen)
        return "VtWsSaveEx(" + arguments + "," + std::to_string(request.Option) + "," + std::to_string(request.FileBits)
            + ")";
    return "VtWsSaveAs(" + arguments + ")";
}

void takeNewName(CORIMG image, const SaveRequest& request)
{
    CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(request.Path));
    const FileFormatEntry* entry = formatEntry(request.FormatIndex);
    const std::string format
        = (entry ? extensionOf(*entry) : std::string("tif")) + "," + std::to_string(request.Option);
    CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>(format.c_str()));
}

// A class the row cannot store goes as the class the Save As dialog would
// have listed for it (colour as palette into GIF, palette as grey into
// JPEG); the writer converts the rows on the way.  Everything else, the
// compression above all, stays as the request has it.
void fitClassToRow(SaveRequest& request)
{
    const FileFormatEntry* row = formatEntry(request.FormatIndex);
    SaveForm form {};
    if (!row || request.ImageClass > 3 || (row->HandlerFlags & FF_AVI)
        || !chooseSaveForm(*row, static_cast<int>(request.ImageClass), request.Option, form)
        || form.storedClass == static_cast<int>(request.ImageClass))
        return;
    request.ImageClass = static_cast<unsigned>(form.storedClass);
    request.FileBits = static_cast<unsigned>(form.bits);
}

// The rectangle of the last StdFilePut or StdFileExport call: the flat
// descriptor dialog takes the size of the image about to be saved from it.
LONG g_lastSaveRect[4] = {0, 0, 0, 0};

void keepSaveRect(const RECT& rect)
{
    g_lastSaveRect[0] = rect.left;
    g_lastSaveRect[1] = rect.top;
    g_lastSaveRect[2] = rect.right;
    g_lastSaveRect[3] = rect.bottom;
}

// A save request for a document's image (or the part `rect` names).
bool startSave(HWND window, LONG docId, CORIMG image, const LONG* rect, bool cutExtension, SaveRequest& request)
{
    initSaveRequest(window, request);
    request.DocId = static_cast<unsigned>(docId);
    return fillSaveRequest(request, image, rect, cutExtension);
}

} // namespace

namespace stdfile {

const LONG* lastSaveRect()
{
    return g_lastSaveRect;
}

} // namespace stdfile

VT_EXPORT LONG StdFilePut(HWND mainWindow, LONG docId, LONG image, const LONG* rect, ProgressCallback progress)
try {
    const HWND window = libraryWindow(mainWindow);
    const RECT area = rectOf(image, rect);
    keepSaveRect(area);
    SaveRequest request;
    if (!startSave(window, docId, image, rect, false, request))
        return STDFILE_CANNOT_OPEN;
    int result = 0;
    if (!request.HasName || request.FormatIndex < 0) {
        if (const int chosen = selectSaveFileDialog(window, request); chosen < 0) {
            // A macro hears why nothing was saved; the user who cancelled
            // the dialog knows.
            if (chosen != kSaveNameRefused && window && IsWindow(window)
                && SendMessage(window, MSG_APP_REQUEST, REQ_MACRO_RUNNING, 0) != 0) {
                const std::string name = fileNameOnly(request.Path);
                showError(window,
                    "Cannot save " + (name.empty() ? std::string("the image") : name)
                        + ": it has no file name yet, and no name was chosen for it in the Save As dialog.");
            }
            return STDFILE_CANNOT_OPEN;
        }
        fitClassToRow(request);
        result = saveImageFile(window, request, image, area, progress);
        if (result >= 0) {
            takeNewName(image, request);
            recordStatement(window, saveStatement(request));
        }
    } else {
        fitClassToRow(request);
        result = saveImageFile(window, request, image, area, progress);
        // A save that failed is nothing to repeat.
        if (result == 0)
            recordStatement(window, "VtWsSave()");
    }
    if (result == 0) {
        // A workspace file holds the whole image whatever the rectangle.
        const FileFormatEntry* entry = formatEntry(request.FormatIndex);
        if (coversWholeImage(image, area) || (entry && (entry->HandlerFlags & FF_WORKSPACE)))
            CorImgControl(image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
        else
            sayPartSaved(window, request.Path, area);
    }
    return result;
}
VT_EXPORT_GUARD(STDFILE_NO_MEMORY)

VT_EXPORT LONG StdFileExport(HWND mainWindow, LONG docId, LONG image, const LONG* rect, ProgressCallback progress)
try {
    const HWND window = libraryWindow(mainWindow);
    // The whole image is the whole rectangle and, for a sequence, all
    // its frames; with the frame range off only the frame shown is
    // written, which the user is asked about first.
    const RECT area = rectOf(image, rect);
    keepSaveRect(area);
    RECT whole {};
    CorImgControl(image, COR_CTL_RECT, 0, 0, &whole);
    LONG frames = 1;
    CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    COR_FRAME_RANGE range {};
    const bool rangeOn = CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range) == 0 && range.on;
    const bool allFrames = frames <= 1 || (rangeOn && range.first == 0 && range.count >= frames);
    const bool wholeImage = area.left == whole.left && area.top == whole.top && area.right == whole.right
        && area.bottom == whole.bottom && allFrames;
    if (frames > 1 && !rangeOn && !confirmCurrentFrameOnly(window))
        return STDFILE_DECLINED;
    SaveRequest request;
    if (!startSave(window, docId, image, rect, true, request))
        return STDFILE_CANNOT_OPEN;
    const bool hadName = request.HasName != 0;
    if (const int chosen = selectSaveFileDialog(window, request); chosen < 0)
        return chosen == kSaveNameRefused ? STDFILE_CANNOT_OPEN : STDFILE_EXPORT_CANCELLED;
    fitClassToRow(request);
    const int result = saveImageFile(window, request, image, area, progress);
    if (result == 0) {
        if (!hadName || wholeImage)
            takeNewName(image, request);
        recordStatement(window, saveStatement(request));
        const FileFormatEntry* entry = formatEntry(request.FormatIndex);
        if (entry) // picheader.cpp
            writePicHeader(request.Path, extensionOf(*entry), image);
        if (!coversWholeImage(image, area) && !(entry && (entry->HandlerFlags & FF_WORKSPACE)))
            sayPartSaved(window, request.Path, area);
    }
    return result;
}
VT_EXPORT_GUARD(STDFILE_NO_MEMORY)

VT_EXPORT LONG SequenceFileSave(
    HWND mainWindow, LONG image, LONG first, LONG count, const LONG* rect, ProgressCallback progress)
{
    if (first != -1 && count != -1) {
        COR_FRAME_RANGE range {first, count, 1};
        CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range);
    }
    return StdFilePut(mainWindow, 0, image, rect, progress);
}

VT_EXPORT void InitSaveRequest(HWND window, SaveRequest* request)
{
    if (request)
        initSaveRequest(window, *request);
}

VT_EXPORT LONG SaveImageFile(HWND window, SaveRequest* request, LONG image, const LONG* rect, ProgressCallback progress)
try {
    if (!request)
        return STDFILE_CANNOT_OPEN;
    LONG cls = -1;
    if (CorImgControl(image, COR_CTL_TYPE, 0, 0, &cls) != 0 || cls < 0)
        return STDFILE_NO_AREA;
    return saveImageFile(libraryWindow(window), *request, image, rectOf(image, rect), progress);
}
VT_EXPORT_GUARD(STDFILE_NO_MEMORY)
