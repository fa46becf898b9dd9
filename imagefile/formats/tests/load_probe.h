// Probes of the readers' tests: images a load left alive, a load whose
// words on the error output are kept, a progress that cancels, the numbers
// a macro printed and the 8-bit or 16-bit pages of a TIFF file it saved.
#pragma once

#include "format_support.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace format_test {

// The handle of an image made and freed now: images a load leaves alive
// have handles above it (the core counts handles up).
inline LONG handleMark()
{
    const LONG probe = CorImgCreate(1, 1, IMC_GRAY, 0);
    CorImgFree(probe);
    return probe;
}

// Images alive of the handles above `mark` and below `end`, but `except`.
inline int imagesAliveBetween(LONG mark, LONG end, LONG except = -1)
{
    int alive = 0;
    for (LONG h = mark + 1; h < end; ++h) {
        LONG type = 0;
        if (h != except && CorImgControl(h, COR_CTL_TYPE, 0, 0, &type) == 0)
            ++alive;
    }
    return alive;
}

inline int imagesAliveAfter(LONG mark, LONG except = -1)
{
    return imagesAliveBetween(mark, mark + 256, except);
}

// The images made since it was made that are still alive: a failed load
// left them behind.
class LeftBehind {
public:
    int count() const { return imagesAliveBetween(m_mark, handleMark()); }

private:
    LONG m_mark = handleMark();
};

// A load whose words on the error output are kept.
struct Refusal {
    LONG result = 0;
    std::string words;
};

inline Refusal loadCapturing(
    const std::string& path, LONG first = 0, LONG count = -2, LONG target = -1, ProgressCallback progress = nullptr)
{
    mainWindow();
    testing::internal::CaptureStderr();
    Refusal r;
    r.result = load(path, first, count, target, progress);
    r.words = testing::internal::GetCapturedStderr();
    return r;
}

// Cancels at the second step.
inline int WINAPI cancelAtSecond(int code, LPARAM a, LPARAM, LPARAM)
{
    return code == PROGRESS_STEP && a >= 2 ? 1 : 0;
}

// A load of the file cancelled at the second step says nothing, leaves no
// image alive and does not announce the file loaded; into `target` (when
// it is 0 or more) it also leaves the target a valid image.
inline void expectCancelLeavesNothing(const std::string& path, LONG target = -1)
{
    LONG mark = handleMark();
    Refusal r = loadCapturing(path, 0, -2, -1, cancelAtSecond);
    EXPECT_LT(r.result, 0);
    EXPECT_EQ(r.words, "");
    EXPECT_EQ(imagesAliveAfter(mark), 0);
    EXPECT_EQ(std::count(heard().loadedPaths.begin(), heard().loadedPaths.end(), path), 0);
    if (target < 0)
        return;
    mark = handleMark();
    r = loadCapturing(path, 0, -2, target, cancelAtSecond);
    EXPECT_LT(r.result, 0);
    EXPECT_EQ(r.words, "");
    LONG type = 0;
    EXPECT_EQ(CorImgControl(target, COR_CTL_TYPE, 0, 0, &type), 0);
    EXPECT_EQ(imagesAliveAfter(mark), 0);
}

// A damaged file: `reader` called directly answers `status` with one line
// on the error output that names `name` and says `words`; the dispatcher
// refuses it (its words are not asked).
inline void expectDamaged(
    vtfmt::LoadFn reader, const std::string& path, const char* name, LONG status, const std::string& words)
{
    testing::internal::CaptureStderr();
    const LONG direct = loadWith(reader, path);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(direct, status);
    EXPECT_NE(err.find(words), std::string::npos) << err;
    EXPECT_NE(err.find(name), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    testing::internal::CaptureStderr();
    EXPECT_EQ(load(path), STDFILE_CANNOT_OPEN);
    testing::internal::GetCapturedStderr();
}

// The words a macro printed, in order.
inline std::vector<std::string> printedWords(const std::string& out)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : out + "\n") {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

// A TIFF file opened for reading with libtiff, its warnings not shown; null
// when it is missing or cannot be opened.
inline TIFF* openTiffToRead(const std::string& path)
{
    if (!fileExists(path))
        return nullptr;
    TIFFSetWarningHandler(nullptr);
    return TIFFOpen(path.c_str(), "r");
}

// The 8-bit pages of a TIFF file read with libtiff, each width x height
// bytes; none when the file is missing.
inline std::vector<std::vector<uint8_t>> tiffPages(const std::string& path, uint32_t& width, uint32_t& height)
{
    std::vector<std::vector<uint8_t>> pages;
    TIFF* tif = openTiffToRead(path);
    if (!tif)
        return pages;
    do {
        uint16_t bits = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
        if (bits != 8)
            break;
        std::vector<uint8_t> page(static_cast<size_t>(width) * height);
        for (uint32_t y = 0; y < height; ++y)
            TIFFReadScanline(tif, page.data() + static_cast<size_t>(y) * width, y, 0);
        pages.push_back(std::move(page));
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return pages;
}

// The gray pages of a TIFF file of 8 or 16 bits a sample read with libtiff,
// each width x height samples as numbers, and the bits of the pages in
// `bits`. None when the file is missing or cannot be read, or when a page
// is of another depth, of more than one sample a pixel or of other sizes
// than the first.
inline std::vector<std::vector<int>> tiffSamplePages(const std::string& path, int& bits)
{
    bits = 0;
    std::vector<std::vector<int>> pages;
    TIFF* tif = openTiffToRead(path);
    if (!tif)
        return pages;
    uint32_t firstWidth = 0, firstHeight = 0;
    bool ok = true;
    do {
        uint32_t width = 0, height = 0;
        uint16_t pageBits = 0, samples = 1;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &pageBits);
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
        if (pages.empty()) {
            firstWidth = width;
            firstHeight = height;
            bits = pageBits;
        }
        if ((pageBits != 8 && pageBits != 16) || pageBits != bits || samples != 1 || width != firstWidth
            || height != firstHeight || TIFFIsTiled(tif)) {
            ok = false;
            break;
        }
        std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(tif)) + 2);
        std::vector<int> page;
        page.reserve(static_cast<size_t>(width) * height);
        for (uint32_t y = 0; y < height && ok; ++y) {
            if (TIFFReadScanline(tif, row.data(), y, 0) < 0) {
                ok = false;
                break;
            }
            for (uint32_t x = 0; x < width; ++x) {
                if (bits == 8) {
                    page.push_back(row[x]);
                } else {
                    uint16_t v = 0;
                    std::memcpy(&v, row.data() + 2 * static_cast<size_t>(x), 2);
                    page.push_back(v);
                }
            }
        }
        if (ok)
            pages.push_back(std::move(page));
    } while (ok && TIFFReadDirectory(tif));
    TIFFClose(tif);
    if (!ok) {
        pages.clear();
        bits = 0;
    }
    return pages;
}

} // namespace format_test
