// Fuzz target of the calibration block of PIC-extension files: the input is
// the start of a file ("DISK PARAMETERS", magnification, 1 / pixel size,
// unit code...), read as the loader reads it.  A block taken gives the
// image the calibration it holds (one of the six units, square pixels of
// 1 / the stored size, "<n>X Magnification"); any other file gives none.
// A calibration taken writes a block again (when its magnification is a
// whole number other than 0) that reads back to the same calibration, and
// that block writes itself.
#include "fuzz_scratch.h"
#include "picheader.h"

#include "corimg.h"
#include "opxcal.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr size_t kBlock = 256;
constexpr WORD kWidth = 5, kHeight = 3;

struct Calibration {
    bool present = false;
    std::string name, unit;
    double width = 0, height = 0;
};

Calibration calibrationOf(CORIMG image)
{
    Calibration c;
    OPXCAL cal = OpxCalGetSpatial(image);
    if (!cal)
        return c;
    c.present = true;
    char name[OPXCAL_TEXT_SIZE] = {}, unit[OPXCAL_TEXT_SIZE] = {};
    OpxCalSpatialAttr(cal, OPXCAL_SP_NAME, 0, 0, name);
    OpxCalSpatialAttr(cal, OPXCAL_SP_UNIT, 0, 0, unit);
    c.name.assign(name, strnlen(name, sizeof name));
    c.unit.assign(unit, strnlen(unit, sizeof unit));
    OpxCalSpatialAttr(cal, OPXCAL_SP_PIXEL_SIZE, 0, 0, &c.width);
    OpxCalSpatialAttr(cal, OPXCAL_SP_PIXEL_SIZE, 1, 0, &c.height);
    return c;
}

void dropCalibration(CORIMG image)
{
    if (OPXCAL cal = OpxCalGetSpatial(image)) {
        OpxCalSetSpatial(image, nullptr);
        OpxCalFreeSpatial(cal);
    }
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes the image's block into a file whose first 256 bytes are reserved;
// the block, or "" when none was written.
std::string writtenBlock(const std::string& path, CORIMG image)
{
    std::string reserved(kBlock, '\0');
    reserved += "rows";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << reserved;
    const bool written = stdfile::writePicHeader(path, "PIC", image);
    const std::string bytes = readAll(path);
    if (bytes.size() != reserved.size() || bytes.compare(kBlock, std::string::npos, "rows") != 0)
        std::abort(); // the block covers only its own bytes
    if (!written) {
        if (bytes != reserved)
            std::abort();
        return {};
    }
    return bytes.substr(0, kBlock);
}

template<typename T> T at(const std::string& bytes, size_t offset)
{
    T v {};
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string input = fuzzScratchPath("vtfile32_picheader_fuzz", "input.pic");
    static const std::string output = fuzzScratchPath("vtfile32_picheader_fuzz", "output.pic");
    writeFuzzScratch(input, data, size);

    const CORIMG image = CorImgCreate(kWidth, kHeight, IMC_GRAY, 0);
    if (image < 0)
        std::abort();
    const bool taken = stdfile::calibrationFromPicHeader(nullptr, image, input);
    const Calibration first = calibrationOf(image);
    if (taken != first.present)
        std::abort();
    if (!taken) {
        CorImgFree(image);
        return 0;
    }

    // What the block holds: the unit its code names, square pixels of
    // 1 / the stored float, the magnification's whole part in the name.
    if (size < kBlock || std::memcmp(data, "DISK PARAMETERS", 15) != 0)
        std::abort();
    const std::string block(reinterpret_cast<const char*>(data), kBlock);
    const uint32_t code = at<uint32_t>(block, 24);
    const float perPixel = at<float>(block, 20), magnification = at<float>(block, 16);
    static const char* const kUnits[] = {"\xC2\xB5m", "mm", "minch", "inch", "m", "km"};
    if (code < 1 || code > 6 || first.unit != kUnits[code - 1])
        std::abort();
    if (!std::isfinite(perPixel) || perPixel <= 0 || first.width != first.height
        || std::fabs(first.width * static_cast<double>(perPixel) - 1.0) > 1e-12)
        std::abort();
    if (!std::isfinite(magnification))
        std::abort();
    const int whole = static_cast<int>(magnification);
    if (first.name != std::to_string(whole) + "X Magnification")
        std::abort();

    // Written again, the block holds the same calibration and reads back to it.
    const std::string again = writtenBlock(output, image);
    if (again.empty() != (whole == 0))
        std::abort();
    if (!again.empty()) {
        if (again.compare(0, 16, std::string("DISK PARAMETERS\0", 16)) != 0
            || at<float>(again, 16) != static_cast<float>(whole) || at<float>(again, 20) != perPixel
            || at<uint32_t>(again, 24) != code || at<uint16_t>(again, 36) != kWidth - 1
            || at<uint16_t>(again, 38) != kHeight - 1)
            std::abort();
        for (size_t i = 25; i < kBlock; ++i)
            if ((i < 36 || i >= 40) && again[i] != 0)
                std::abort(); // the rest of the block stays zero
        const CORIMG back = CorImgCreate(kWidth, kHeight, IMC_GRAY, 0);
        if (!stdfile::calibrationFromPicHeader(nullptr, back, output))
            std::abort();
        const Calibration second = calibrationOf(back);
        if (second.name != first.name || second.unit != first.unit || second.width != first.width)
            std::abort();
        if (writtenBlock(output, back) != again)
            std::abort();
        dropCalibration(back);
        CorImgFree(back);
    }
    dropCalibration(image);
    CorImgFree(image);
    return 0;
}
