// The calibration block of PIC-extension exports.  Layout (256 bytes,
// little-endian, zero-filled):
//   0   16  "DISK PARAMETERS" and a NUL
//   16   4  float magnification: the number before the first 'X' of the
//           calibration name ("10X objective" -> 10)
//   20   4  float 1 / calibrated pixel size
//   24   1  unit code: 1 micrometre, 2 "mm", 3 "minch", 4 "inch", 5 "m", 6 "km"
//   36   2  u16 image width - 1
//   38   2  u16 image height - 1
// The block overwrites the start of the file: it is written only where the
// format's writer reserved those bytes (left them zero), never over a
// header or pixels of the file itself.  On loading, any file that begins
// with "DISK PARAMETERS" gives the image the block's calibration: the unit
// code read as a 32-bit value, square pixels of 1 / the float at 20, and
// the name "<magnification>X Magnification".
#include "picheader.h"

#include "opxcal.h"
#include "vtbase/file.h"
#include "vtproto/appmsg.h"

#include <cmath>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stdfile {
namespace {

constexpr size_t kBlockSize = 256;

int unitCode(const char* unit)
{
    if (std::strcmp(unit, "\xB5m") == 0 || std::strcmp(unit, "\xC2\xB5m") == 0)
        return 1;
    const char* names[] = {"mm", "minch", "inch", "m", "km"};
    for (int i = 0; i < 5; ++i)
        if (std::strcmp(unit, names[i]) == 0)
            return i + 2;
    return 0;
}

const char* unitName(uint32_t code)
{
    static const char* const names[] = {"\xC2\xB5m", "mm", "minch", "inch", "m", "km"};
    return code >= 1 && code <= 6 ? names[code - 1] : nullptr;
}

} // namespace

bool writePicHeader(const std::string& path, const std::string& extension, CORIMG image)
{
    if (extension != "PIC" && extension != "pic")
        return false;
    OPXCAL cal = OpxCalGetSpatial(image);
    if (!cal)
        return false;
    char unit[OPXCAL_TEXT_SIZE] = {}, name[OPXCAL_TEXT_SIZE] = {};
    OpxCalSpatialAttr(cal, OPXCAL_SP_UNIT, 0, 0, unit);
    OpxCalSpatialAttr(cal, OPXCAL_SP_NAME, 0, 0, name);
    unit[sizeof unit - 1] = name[sizeof name - 1] = '\0';
    const int code = unitCode(unit);
    double w = 0, h = 0;
    OpxCalSpatialAttr(cal, OPXCAL_SP_PIXEL_SIZE, 0, 0, &w);
    OpxCalSpatialAttr(cal, OPXCAL_SP_PIXEL_SIZE, 1, 0, &h);
    const char* x = std::strchr(name, 'X');
    if (!code || w != h || w == 0 || !x)
        return false;
    const std::string number(name, static_cast<size_t>(x - name));
    const double magnification = std::strtod(number.c_str(), nullptr);
    if (magnification == 0)
        return false;
    WORD size[2] = {};
    CorImgControl(image, COR_CTL_SIZE, 0, 0, size);

    // Only a regular file has a header to fill in: a device or a pipe is
    // neither read nor waited on.
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st { };
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    FILE* f = ::fdopen(fd, "r+b");
    if (!f) {
        ::close(fd);
        return false;
    }
    unsigned char head[kBlockSize] = {};
    bool reserved = std::fread(head, 1, kBlockSize, f) == kBlockSize;
    for (size_t i = 0; i < kBlockSize && reserved; ++i)
        reserved = head[i] == 0;
    bool written = false;
    if (reserved) {
        unsigned char block[kBlockSize] = {};
        std::memcpy(block, "DISK PARAMETERS", 16);
        const float mag = static_cast<float>(magnification), perPixel = static_cast<float>(1.0 / w);
        std::memcpy(block + 16, &mag, 4);
        std::memcpy(block + 20, &perPixel, 4);
        block[24] = static_cast<unsigned char>(code);
        const WORD lastX = static_cast<WORD>(size[0] - 1), lastY = static_cast<WORD>(size[1] - 1);
        std::memcpy(block + 36, &lastX, 2);
        std::memcpy(block + 38, &lastY, 2);
        written = std::fseek(f, 0, SEEK_SET) == 0 && std::fwrite(block, 1, kBlockSize, f) == kBlockSize;
    }
    written = std::fclose(f) == 0 && written;
    return written;
}

bool calibrationFromPicHeader(HWND window, CORIMG image, const std::string& path)
{
    unsigned char block[kBlockSize] = {};
    std::string file = path;
    for (char& c : file)
        if (c == '\\')
            c = '/';
    int fd = -1;
    if (vtbase::openRegularFile(file, UINT64_MAX, fd) != 0)
        return false;
    const bool whole = ::read(fd, block, kBlockSize) == static_cast<ssize_t>(kBlockSize);
    ::close(fd);
    if (!whole || std::memcmp(block, "DISK PARAMETERS", 15) != 0)
        return false;
    float magnification = 0, perPixel = 0;
    uint32_t code = 0;
    std::memcpy(&magnification, block + 16, 4);
    std::memcpy(&perPixel, block + 20, 4);
    std::memcpy(&code, block + 24, 4);
    const char* unit = unitName(code);
    if (!unit || !std::isfinite(perPixel) || perPixel <= 0 || !std::isfinite(magnification)
        || std::fabs(magnification) > 1e9f)
        return false;
    OPXCAL cal = OpxCalCreateSpatial();
    if (!cal)
        return false;
    char name[OPXCAL_TEXT_SIZE] = {};
    std::snprintf(name, sizeof name, "%iX %s", static_cast<int>(magnification), "Magnification");
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_NAME, 0, 0, name);
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_UNIT, 0, 0, const_cast<char*>(unit));
    double size = 1.0 / static_cast<double>(perPixel);
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXEL_SIZE, 0, 0, &size);
    OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXEL_SIZE, 1, 0, &size);
    // The main program answers an equal calibration it already keeps, or
    // this one.
    OPXCAL use = cal;
    if (window && IsWindow(window))
        if (const LRESULT answer = SendMessage(window, MSG_APP_REQUEST, REQ_SPATIAL_CAL, reinterpret_cast<LPARAM>(cal)))
            use = reinterpret_cast<OPXCAL>(answer);
    OpxCalSetSpatial(image, use);
    if (use != cal)
        OpxCalFreeSpatial(cal);
    return true;
}

} // namespace stdfile
