// What the fuzz targets of the format modules share: the input becomes a
// file that the module opens, and every row and control a loader uses is
// read from it.  A module may refuse the file; it must never crash, hang or
// overrun.
#pragma once

#include "corffl.h"
#include "corimg.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace fuzz {

inline std::string inputPath(const char* name)
{
    static const std::string path = [name] {
        std::string dir = "/tmp/" + std::string(name) + ".XXXXXX";
        if (!mkdtemp(dir.data()))
            std::abort();
        return dir + "/input";
    }();
    return path;
}

inline void writeInput(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
}

// Asks for the row layout the loader asks for with the file's model and
// depth, so that every layout a module delivers is decoded.
inline void chooseLayout(CorFflFile& f)
{
    if (f.colorModel == CORFFL_MODEL_BILEVEL)
        CorFflControl(&f, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_BILEVEL_BYTES, 0, nullptr);
    else if (f.colorModel == CORFFL_MODEL_GREY && f.bitsPerSample == 32)
        CorFflControl(&f, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_FLOAT, 0, nullptr);
    else if (f.colorModel != CORFFL_MODEL_PALETTE && (f.bitsPerSample == 12 || f.bitsPerSample == 16))
        CorFflControl(&f, CORFFL_CTL_LAYOUT, CORFFL_LAYOUT_WORDS, 0, nullptr);
}

// Reads the current image of an open file as the loader would: one row,
// then blocks of rows, each into a buffer of exactly the bytes the module
// declares, so that a module writing past its rows is caught at once.
inline void readImage(CorFflFile& f)
{
    chooseLayout(f);
    LONG rowBytes = 0;
    if (CorFflControl(&f, CORFFL_CTL_ROW_BYTES, 0, 0, &rowBytes) != 0 || rowBytes <= 0)
        return;
    LONG fills = 0;
    CorFflControl(&f, CORFFL_CTL_FILLS_ROWS, 0, 0, &fills);
    constexpr LONG kBlock = 3;
    for (LONG r = 0; r < f.height;) {
        const LONG n = r == 0 ? 1 : (f.height - r < kBlock ? f.height - r : kBlock);
        std::vector<uint8_t> rows(size_t(rowBytes) * size_t(n));
        if (CorFflReadRows(&f, rows.data(), n) != 0)
            break;
        r += n;
    }
    uint8_t palette[768];
    CorFflControl(&f, CORFFL_CTL_PALETTE, 0, 0, palette);
    LONG value = 0;
    CorFflControl(&f, CORFFL_CTL_RESOLUTION, 1, 0, &value);
    CorFflControl(&f, CORFFL_CTL_RESOLUTION, 2, 0, &value);
    CorFflControl(&f, CORFFL_CTL_FLOAT_SAMPLES, 0, 0, &value);
    CorFflControl(&f, CORFFL_CTL_STORED_FORM, 0, 0, &value);
    LONG span[2] = {};
    CorFflControl(&f, CORFFL_CTL_SAMPLE_SPAN, 0, 0, span);
    for (LONG code :
        {CORFFL_CTL_DESCRIPTION, CORFFL_CTL_SOFTWARE, CORFFL_CTL_ARTIST, CORFFL_CTL_TITLE, CORFFL_CTL_DATE}) {
        LONG length = 0;
        if (CorFflControl(&f, code | CORFFL_CTL_LENGTH, 0, 0, &length) == 0 && length >= 0 && length < (1 << 20)) {
            std::vector<char> text(size_t(length) + 1);
            CorFflControl(&f, code, 0, length + 1, text.data());
        }
    }
}

// Opens the input with `module` and reads up to four of its pages.
inline void run(const char* name, const char* module, const uint8_t* data, size_t size)
{
    static const bool limited = [] {
        // Images beyond this are refused before they are decoded: the
        // fuzzer looks for faults, not for large allocations.
        CorImgSetMemoryLimit(64ull << 20);
        return true;
    }();
    (void)limited;
    const std::string path = inputPath(name);
    writeInput(path, data, size);
    CorFflFile f {};
    f.module = module;
    if (CorFflOpen(&f, path.c_str(), CORFFL_READ) != 0)
        return;
    LONG pages = 1;
    CorFflControl(&f, CORFFL_CTL_IMAGE_COUNT, 0, 0, &pages);
    for (LONG p = 0; p < pages && p < 4; ++p) {
        if (p > 0 && CorFflControl(&f, CORFFL_CTL_SELECT_IMAGE, 0, p, nullptr) != 0)
            break;
        readImage(f);
    }
    CorFflClose(&f);
}

} // namespace fuzz
