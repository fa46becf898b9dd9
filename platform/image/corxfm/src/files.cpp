// Images to and from files through the file-format library's modules: the
// first page of a file into a new image, an area into a new file.  Rows go
// straight between the frame and the module in the module's row layout.
#include "corffl.h"
#include "corimg_guards.h"
#include "corxfm.h"
#include "vtimg/areaview.h"
#include "vtimg/exportguard.h"

#include <cstring>
#include <vector>

namespace {

using corimg::AreaOwner;
using corimg::ImageOwner;

// Closes a file record on every path (a failed write discards its
// temporary file).
struct FileGuard {
    CorFflFile& f;
    bool open = false;
    ~FileGuard()
    {
        if (open)
            CorFflClose(&f);
    }
};

// The core type of a file's model and sample size; -1 when none fits.
int typeOf(const CorFflFile& f, bool isFloat)
{
    switch (f.colorModel) {
    case CORFFL_MODEL_BILEVEL:
        return IMC_BILEVEL;
    case CORFFL_MODEL_GREY:
        if (isFloat && f.bitsPerSample == 32)
            return IMC_FLOAT;
        return f.bitsPerSample <= 8 ? IMC_GRAY
            : f.bitsPerSample <= 12 ? IMC_GRAY12
            : f.bitsPerSample == 16 ? IMC_GRAY16
                                    : -1;
    case CORFFL_MODEL_PALETTE:
        return f.bitsPerSample <= 8 ? IMC_PALETTE : -1;
    case CORFFL_MODEL_RGB:
    case CORFFL_MODEL_RGBX:
        return f.bitsPerSample == 8 ? IMC_RGB
            : f.bitsPerSample == 12 ? IMC_RGB36
            : f.bitsPerSample == 16 ? IMC_RGB48
                                    : -1;
    default:
        return -1;
    }
}

// Types whose samples go to and from the modules as 16-bit words.
bool wordSamples(int type)
{
    return type == IMC_GRAY12 || type == IMC_GRAY16 || type == IMC_RGB36 || type == IMC_RGB48;
}

// The model and sample size a file of each core type is written with.
struct FileLayout {
    int type;
    LONG model, bits;
};

constexpr FileLayout kLayouts[] = {
    {IMC_BILEVEL, CORFFL_MODEL_BILEVEL, 1},
    {IMC_GRAY, CORFFL_MODEL_GREY, 8},
    {IMC_PALETTE, CORFFL_MODEL_PALETTE, 8},
    {IMC_RGB, CORFFL_MODEL_RGB, 8},
    {IMC_GRAY12, CORFFL_MODEL_GREY, 12},
    {IMC_GRAY16, CORFFL_MODEL_GREY, 16},
    {IMC_FLOAT, CORFFL_MODEL_GREY, 32},
    {IMC_RGB36, CORFFL_MODEL_RGB, 12},
};

// Any other type (48-bit colour) as 16-bit colour.
FileLayout layoutOf(int type)
{
    for (const FileLayout& l : kLayouts)
        if (l.type == type)
            return l;
    return {type, CORFFL_MODEL_RGB, 16};
}

} // namespace

VT_EXPORT CORIMG CorXfmLoadFile(LPCSTR path, LPCSTR module, LONG /*flags*/)
try {
    if (!path || !module)
        return COR_ERR_BAD_PARAMETER;
    CorFflFile f {};
    f.module = module;
    FileGuard guard {f};
    if (CorFflOpen(&f, path, CORFFL_READ) != 0)
        return COR_ERR_CACHE_OPEN;
    guard.open = true;
    LONG isFloat = 0;
    CorFflControl(&f, CORFFL_CTL_FLOAT_SAMPLES, 0, 0, &isFloat);
    const int type = typeOf(f, isFloat != 0);
    if (type < 0 || f.width < 1 || f.height < 1)
        return COR_ERR_UNSUPPORTED;
    if (wordSamples(type))
        CorFflControl(&f, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_WORDS, 0, nullptr);
    LONG rowBytes = 0;
    if (CorFflControl(&f, CORFFL_CTL_ROW_BYTES, 0, 0, &rowBytes) != 0 || rowBytes < 1)
        return COR_ERR_CACHE_READ;
    ImageOwner image(CorImgCreate(int(f.width), int(f.height), type, 0));
    if (!image)
        return image.get() < 0 ? image.get() : COR_ERR_NO_MEMORY;
    if (type == IMC_PALETTE) {
        BYTE palette[768] = {};
        if (CorFflControl(&f, CORFFL_CTL_PALETTE, 0, 0, palette) == 0)
            CorImgControl(image.get(), COR_CTL_SET_PALETTE, 0, 0, palette);
    }
    AreaOwner area(CorImgOpenArea(image.get(), COR_ACCESS_READWRITE, nullptr));
    if (!area)
        return COR_ERR_NO_MEMORY;
    const size_t coreBytes = size_t(CorImgLineBytes(int(f.width), type));
    std::vector<uint8_t> row(std::max(size_t(rowBytes), coreBytes));
    for (LONG y = 0; y < f.height; ++y) {
        if (CorFflReadRows(&f, row.data(), 1) != 0)
            return COR_ERR_CACHE_READ;
        auto* d = static_cast<uint8_t*>(CorImgGetRowPtr(area.get(), int(y)));
        if (!d)
            return COR_ERR_BAD_LINE;
        if (type == IMC_BILEVEL) {
            // Bilevel rows arrive as bytes 0 / 255: pack them.
            std::memset(d, 0, coreBytes);
            for (LONG x = 0; x < f.width; ++x)
                if (row[size_t(x)])
                    d[x >> 3] |= uint8_t(0x80u >> (x & 7));
        } else if (f.colorModel == CORFFL_MODEL_RGBX) {
            for (LONG x = 0; x < f.width; ++x)
                std::memcpy(d + 3 * x, row.data() + 4 * x, 3);
        } else {
            std::memcpy(d, row.data(), std::min(coreBytes, size_t(rowBytes)));
        }
    }
    area.reset();
    return image.release();
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)

VT_EXPORT int CorXfmSaveArea(LPCSTR path, CORAREA area, LPCSTR module, LONG /*flags*/)
try {
    vtimg::AreaView a;
    if (!path || !module)
        return COR_ERR_BAD_PARAMETER;
    if (vtimg::Status s = vtimg::describeArea(area, a); !s)
        return s.code();
    CorFflFile f {};
    f.module = module;
    f.width = a.width;
    f.height = a.height;
    const FileLayout layout = layoutOf(a.type);
    f.colorModel = layout.model;
    f.bitsPerSample = layout.bits;
    FileGuard guard {f};
    if (CorFflOpen(&f, path, CORFFL_WRITE) != 0)
        return COR_ERR_CACHE_OPEN;
    guard.open = true;
    if (a.type == IMC_FLOAT)
        CorFflControl(&f, CORFFL_CTL_FLOAT_SAMPLES, 1, 0, nullptr);
    if (wordSamples(a.type))
        CorFflControl(&f, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_WORDS, 0, nullptr);
    if (a.type == IMC_PALETTE) {
        BYTE palette[768] = {};
        CorImgControl(a.image, COR_CTL_PALETTE, 0, 0, palette);
        CorFflControl(&f, CORFFL_CTL_PALETTE, 0, 0, palette);
    }
    std::vector<uint8_t> row(size_t(CorImgLineBytes(a.width, a.type)) + 1);
    for (int y = 0; y < a.height; ++y) {
        // The core's row access aligns bilevel areas that start inside a byte.
        if (CorImgReadRow(area, y, row.data(), 0) != 0 || CorFflWriteRows(&f, row.data(), 1) != 0) {
            CorFflControl(&f, CORFFL_CTL_DISCARD, 0, 0, nullptr);
            return COR_ERR_CACHE_WRITE;
        }
    }
    guard.open = false;
    return CorFflClose(&f) == 0 ? 0 : COR_ERR_CACHE_WRITE;
}
VT_EXPORT_GUARD(COR_ERR_NO_MEMORY)
