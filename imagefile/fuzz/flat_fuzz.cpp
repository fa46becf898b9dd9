// Fuzz target of flat (raw) file descriptors: the input is a descriptor
// text, a NUL, then the bytes of a raw file.
//
// - The options the library derives from the text: a text that is not a
//   sound descriptor gives all words 0 and names its line; a sound one gives
//   only the words of the classes and depths it can hold.
// - The flat format module opens the file through the descriptor and reads
//   every row into buffers of exactly the bytes it declares; what it takes
//   has a size, class and depth it supports.  A descriptor of one block
//   writes the image it read through that block (when the block lets it be
//   written), and what is written reads back to the same pixels and
//   palette.
// - The block the library writes for a layout (taken from the file's first
//   bytes) is a sound descriptor with the words of that class and depth.
#include "flattext.h"
#include "fuzz_scratch.h"

#include "corffl.h"
#include "corimg.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kModule = "pxfflt32.dll";

void checkOptions(const std::string& text)
{
    const flattext::Options o = flattext::optionsFromDescriptor(text);
    if (!o.error.empty()) {
        for (uint32_t w : o.words)
            if (w != 0)
                std::abort();
        if (o.line < 1 || o.error.rfind("line " + std::to_string(o.line) + ": ", 0) != 0)
            std::abort();
        return;
    }
    if (o.line != 0)
        std::abort();
    const auto& w = o.words;
    if (w[0] > 1 || (w[1] != 0 && w[1] != 0x8001) || (w[2] != 0 && w[2] != 0x8001) || (w[3] & ~0x3401u) != 0
        || !(w[3] & 1) || w[4] || w[5] || w[6] || (w[7] & ~0xE01u) != 0 || ((w[7] != 0) != ((w[7] & 1) != 0)))
        std::abort();
    const std::string t = o.text();
    if (std::count(t.begin(), t.end(), ' ') != 7)
        std::abort();
}

// A layout within the dialog's limits, from up to 16 bytes.
flattext::Layout layoutFrom(const uint8_t* b, size_t n)
{
    uint8_t k[16] = {};
    std::memcpy(k, b, std::min(n, sizeof k));
    flattext::Layout layout;
    layout.classIndex = k[0] % flattext::kClassCount;
    layout.intel = k[1] & 1;
    static const int kGrey[] = {8, 12, 16, 32};
    layout.fields[flattext::kBitsRow].value
        = layout.classIndex == flattext::kGrey ? kGrey[k[2] % 4] : flattext::classDefaultBits(layout.classIndex);
    for (int r = 0; r < flattext::kListedFields; ++r) {
        flattext::Field& f = layout.fields[size_t(r)];
        const uint8_t v = k[3 + r * 2], o = k[4 + r * 2];
        f.fixed = !(v & 0x80);
        f.value
            = std::clamp<int32_t>(int32_t(v & 0x7F) * (r == flattext::kStartOffsetRow ? 97 : 1), f.minimum, f.maximum);
        f.offset = o & 0x3F;
        f.width = int16_t(1 << (o >> 6 & 3)); // 1, 2, 4 and 8, which is written as 2
    }
    return layout;
}

void checkWrittenBlock(const uint8_t* b, size_t n)
{
    const flattext::Layout layout = layoutFrom(b, n);
    const int bits = layout.fields[flattext::kBitsRow].value;
    const auto formulas = flattext::rowLengthFormulas(layout.classIndex, bits);
    if (formulas.empty())
        std::abort(); // every class and offered depth has a row length
    const std::string& listed = formulas[size_t(n > 15 ? b[15] : 0) % formulas.size()];
    const std::string text = flattext::kHeaderLine + flattext::descriptorBlock(layout, listed);
    const flattext::Options o = flattext::optionsFromDescriptor(text);
    if (!o.error.empty())
        std::abort();
    const auto& w = o.words;
    switch (layout.classIndex) {
    case flattext::kBilevel:
        if (w[0] != 1 || w[1] || w[2] || w[3] != 1 || w[7])
            std::abort();
        break;
    case flattext::kGrey:
        if (w[0] || w[2] || w[3] != 1 || w[1] != (bits == 8 ? 0x8001u : 0u)
            || w[7]
                != (bits == 12       ? 0x201u
                        : bits == 16 ? 0x401u
                        : bits == 32 ? 0x801u
                                     : 0u))
            std::abort();
        break;
    case flattext::kPalette:
        if (w[0] || w[1] || w[2] != 0x8001 || w[3] != 1 || w[7])
            std::abort();
        break;
    default:
        if (w[0] || w[1] || w[2] || w[3] != 0x401 || w[7])
            std::abort();
    }
}

struct Image {
    CorFflFile record {};
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> palette;
    LONG rowBytes = 0;
};

bool supportedRecord(const CorFflFile& f)
{
    if (f.width < 1 || f.height < 1 || f.width > 65535 || f.height > 65535 || f.compression != CORFFL_COMP_NONE)
        return false;
    switch (f.colorModel) {
    case CORFFL_MODEL_BILEVEL:
        return f.bitsPerSample == 1 && f.samplesPerPixel == 1;
    case CORFFL_MODEL_GREY:
        return (f.bitsPerSample == 8 || f.bitsPerSample == 12 || f.bitsPerSample == 16 || f.bitsPerSample == 32)
            && f.samplesPerPixel == 1;
    case CORFFL_MODEL_PALETTE:
        return f.bitsPerSample == 8 && f.samplesPerPixel == 1;
    case CORFFL_MODEL_RGB:
        return (f.bitsPerSample == 8 || f.bitsPerSample == 16) && f.samplesPerPixel == 3;
    default:
        return false;
    }
}

// The delivered bytes of a row: one byte a bilevel pixel, the samples of
// the other classes at their size.
LONG deliveredRow(const CorFflFile& f)
{
    const LONG sample = f.bitsPerSample <= 8 ? 1 : f.bitsPerSample <= 16 ? 2 : 4;
    return f.width * sample * (f.colorModel == CORFFL_MODEL_RGB ? 3 : 1);
}

// Opens and reads the whole image; false when the module refuses it.
bool readFlat(const std::string& path, const std::string& descriptor, Image& out)
{
    CorFflFile& f = out.record;
    f = CorFflFile {};
    f.module = kModule;
    if (CorFflOpenEx(&f, path.c_str(), CORFFL_READ, descriptor.c_str()) != 0)
        return false;
    if (!supportedRecord(f) || CorFflControl(&f, CORFFL_CTL_ROW_BYTES, 0, 0, &out.rowBytes) != 0
        || out.rowBytes != deliveredRow(f))
        std::abort();
    bool whole = true;
    out.pixels.clear();
    for (LONG r = 0; r < f.height && whole;) {
        const LONG n = std::min<LONG>(r == 0 ? 1 : 3, f.height - r);
        std::vector<uint8_t> rows(size_t(out.rowBytes) * size_t(n));
        whole = CorFflReadRows(&f, rows.data(), n) == 0;
        out.pixels.insert(out.pixels.end(), rows.begin(), rows.end());
        r += n;
    }
    if (!whole)
        std::abort(); // the file was checked to hold every row
    if (f.colorModel == CORFFL_MODEL_BILEVEL)
        for (uint8_t p : out.pixels)
            if (p != 0 && p != 255)
                std::abort();
    out.palette.assign(768, 0);
    if (CorFflControl(&f, CORFFL_CTL_PALETTE, 0, 0, out.palette.data()) != 0)
        out.palette.clear();
    else if (f.colorModel != CORFFL_MODEL_PALETTE)
        std::abort();
    LONG value = 0;
    CorFflControl(&f, CORFFL_CTL_FLOAT_SAMPLES, 0, 0, &value);
    if ((value != 0) != (f.colorModel == CORFFL_MODEL_GREY && f.bitsPerSample == 32))
        std::abort();
    CorFflControl(&f, CORFFL_CTL_BIG_ENDIAN, 0, 0, &value);
    if (CorFflClose(&f) != 0)
        std::abort();
    return true;
}

// Writes the image through the descriptor; false when the module refuses.
bool writeFlat(const std::string& path, const std::string& descriptor, const Image& image)
{
    CorFflFile w {};
    w.module = kModule;
    w.width = image.record.width;
    w.height = image.record.height;
    w.colorModel = image.record.colorModel;
    w.bitsPerSample = image.record.bitsPerSample;
    w.samplesPerPixel = image.record.samplesPerPixel;
    if (CorFflOpenEx(&w, path.c_str(), CORFFL_WRITE, descriptor.c_str()) != 0)
        return false;
    if (w.colorModel == CORFFL_MODEL_BILEVEL)
        CorFflControl(&w, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_BILEVEL_BYTES, 0, nullptr);
    if (w.colorModel == CORFFL_MODEL_GREY && w.bitsPerSample == 32)
        CorFflControl(&w, CORFFL_CTL_FLOAT_SAMPLES, 1, 0, nullptr);
    if (!image.palette.empty())
        CorFflControl(&w, CORFFL_CTL_PALETTE, 0, 0, const_cast<uint8_t*>(image.palette.data()));
    LONG rowBytes = 0;
    if (CorFflControl(&w, CORFFL_CTL_ROW_BYTES, 0, 0, &rowBytes) != 0 || rowBytes != image.rowBytes)
        std::abort();
    bool ok = true;
    for (LONG r = 0; r < w.height && ok; ++r)
        ok = CorFflWriteRows(&w, image.pixels.data() + size_t(r) * size_t(rowBytes), 1) == 0;
    const LONG closed = CorFflClose(&w);
    return ok && closed == 0;
}

// A small image of pixels from up to 4 bytes: class and depth, width,
// height, value.
Image imageFrom(const uint8_t* b, size_t n)
{
    uint8_t k[4] = {};
    std::memcpy(k, b, std::min(n, sizeof k));
    static const LONG kForms[][2]
        = {{CORFFL_MODEL_BILEVEL, 1}, {CORFFL_MODEL_GREY, 8}, {CORFFL_MODEL_GREY, 12}, {CORFFL_MODEL_GREY, 16},
            {CORFFL_MODEL_GREY, 32}, {CORFFL_MODEL_PALETTE, 8}, {CORFFL_MODEL_RGB, 8}, {CORFFL_MODEL_RGB, 16}};
    Image image;
    CorFflFile& f = image.record;
    f.colorModel = kForms[k[0] % 8][0];
    f.bitsPerSample = kForms[k[0] % 8][1];
    f.samplesPerPixel = f.colorModel == CORFFL_MODEL_RGB ? 3 : 1;
    f.width = 1 + k[1] % 16;
    f.height = 1 + k[2] % 16;
    image.rowBytes = deliveredRow(f);
    image.pixels.assign(size_t(image.rowBytes) * size_t(f.height), k[3]);
    if (f.colorModel == CORFFL_MODEL_BILEVEL)
        for (uint8_t& p : image.pixels)
            p = p & 1 ? 255 : 0;
    if (f.colorModel == CORFFL_MODEL_GREY && f.bitsPerSample == 12)
        for (size_t i = 1; i < image.pixels.size(); i += 2)
            image.pixels[i] &= 0x0F; // 12 bits in each word
    if (f.colorModel == CORFFL_MODEL_PALETTE)
        image.palette.assign(768, k[3]);
    return image;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Images beyond this are refused before they are read: the fuzzer looks
    // for faults, not for large allocations.
    CorImgSetMemoryLimit(64ull << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string descriptor = fuzzScratchPath("vtfile32_flat_fuzz", "fuzz.des");
    static const std::string input = fuzzScratchPath("vtfile32_flat_fuzz", "input.flf");
    static const std::string output = fuzzScratchPath("vtfile32_flat_fuzz", "output.flf");
    const auto* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t textSize = nul ? size_t(nul - data) : size;
    const std::string text(reinterpret_cast<const char*>(data), textSize);
    const uint8_t* file = nul ? nul + 1 : data + size;
    const size_t fileSize = size_t(data + size - file);

    checkOptions(text);
    checkWrittenBlock(file, fileSize);

    writeFuzzScratch(descriptor, data, textSize);
    writeFuzzScratch(input, file, fileSize);
    Image image;
    const bool fromFile = readFlat(input, descriptor, image);
    if (!fromFile) {
        // The file does not fit: an image of a class, depth and size taken
        // from its first bytes is written instead.
        image = imageFrom(file, fileSize);
    }
    // With a single block, the writer and the reader take the same layout.
    if (std::count(text.begin(), text.end(), '{') != 1 || !writeFlat(output, descriptor, image))
        return 0;
    Image back;
    if (!readFlat(output, descriptor, back))
        std::abort();
    if (back.record.width != image.record.width || back.record.height != image.record.height
        || back.record.colorModel != image.record.colorModel || back.record.bitsPerSample != image.record.bitsPerSample
        || back.pixels != image.pixels)
        std::abort();
    // The colour table comes back where the descriptor has a place for it.
    if (back.palette.empty() ? fromFile && !image.palette.empty() : back.palette != image.palette)
        std::abort();
    return 0;
}
