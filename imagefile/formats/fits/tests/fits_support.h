// What the FITS tests share: files made and read by astropy (the
// independent reader and writer), fitsverify's verdict, images made with
// known values and their pixels as numbers.
#pragma once

#include "format_support.h"
#include "load_probe.h"

#include "corimg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fits_test {

// The system's Python, where astropy and numpy are installed.
constexpr const char* kPython = "/usr/bin/python3";

inline std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs the Python text (numpy as np and astropy.io.fits as fits imported)
// with the arguments; its output, errors included.
inline std::string python(const std::string& dir, const std::string& text, const std::string& args = "")
{
    const std::string script = dir + "/script.py";
    format_test::writeFile(script,
        "import sys\nimport numpy as np\nfrom astropy.io import fits\nimport "
        "warnings\nwarnings.simplefilter('ignore')\n"
            + text);
    return format_test::commandOutput(std::string(kPython) + " " + quoted(script) + " " + args + " 2>&1");
}

// A file written by astropy: `build` is Python that sets `h` to an HDUList.
inline void astropyWrite(const std::string& dir, const std::string& path, const std::string& build)
{
    const std::string out
        = python(dir, build + "\nh.writeto(sys.argv[1], overwrite=True)\nprint('written')\n", quoted(path));
    ASSERT_NE(out.find("written"), std::string::npos) << out;
}

// The first plane of an image HDU as astropy reads it (scaled values).
struct AstropyImage {
    int bitpix = 0;
    double bzero = 0, bscale = 1;
    std::vector<long> shape; // astropy's order: slowest axis first
    std::vector<double> values;
    std::string output; // what the script printed, for failure messages
};

// hdu -1: the first HDU that holds image data, tile-compressed ones passed
// over as the reader passes them over.
inline AstropyImage astropyRead(const std::string& dir, const std::string& path, int hdu = -1)
{
    const std::string text = R"(
with fits.open(sys.argv[1]) as h:
    i = int(sys.argv[2])
    if i < 0:
        i = next(k for k, x in enumerate(h) if x.is_image and not isinstance(x, fits.CompImageHDU) and x.data is not None and x.data.size)
    x = h[i]
    d = x.data
    print(x.header['BITPIX'], repr(float(x.header.get('BZERO', 0))), repr(float(x.header.get('BSCALE', 1))))
    print(' '.join(str(n) for n in d.shape))
    plane = d.reshape((-1,) + d.shape[-2:])[0] if d.ndim >= 2 else d.reshape(1, -1)
    for v in plane.ravel():
        print(repr(float(v)))
)";
    AstropyImage image;
    image.output = python(dir, text, quoted(path) + " " + std::to_string(hdu));
    std::istringstream in(image.output);
    std::string line;
    if (!std::getline(in, line))
        return image;
    std::istringstream head(line);
    head >> image.bitpix >> image.bzero >> image.bscale;
    if (!std::getline(in, line))
        return image;
    std::istringstream shape(line);
    for (long n; shape >> n;)
        image.shape.push_back(n);
    while (std::getline(in, line))
        image.values.push_back(line == "nan" ? NAN : std::stod(line));
    return image;
}

// fitsverify's report of the file holds no warning and no error.
inline bool fitsverifyClean(const std::string& path, std::string* report = nullptr)
{
    const std::string out = format_test::commandOutput("fitsverify " + quoted(path) + " 2>&1");
    if (report)
        *report = out;
    return out.find("0 warning(s) and 0 error(s)") != std::string::npos;
}

using format_test::frameCount;
using format_test::imageSize;
using format_test::imageType;
using format_test::pixelsOf;

// An image of `frames` frames whose sample at (x, y) of frame f is
// value(x, y, f), stored in the type's own form.
inline CORIMG makeImage(int width, int height, int type, int frames, const std::function<double(int, int, int)>& value)
{
    const CORIMG image = CorImgCreateEx(width, height, frames, type, 0);
    for (int f = 0; f < frames && image >= 0; ++f) {
        CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, f);
        for (int y = 0; y < height; ++y) {
            void* row = CorImgGetRowPtr(area, y);
            for (int x = 0; x < width; ++x) {
                const double v = value(x, y, f);
                if (type == IMC_GRAY)
                    static_cast<uint8_t*>(row)[x] = static_cast<uint8_t>(v);
                else if (type == IMC_GRAY12 || type == IMC_GRAY16)
                    static_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(v);
                else if (type == IMC_FLOAT)
                    static_cast<float*>(row)[x] = static_cast<float>(v);
            }
        }
        CorImgCloseArea(area);
    }
    return image;
}

// Whether `a` and `b` hold the same numbers (NaN matching NaN); the first
// difference in `where`.
inline bool sameValues(const std::vector<double>& a, const std::vector<double>& b, std::string* where = nullptr)
{
    if (a.size() != b.size()) {
        if (where)
            *where = "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const bool same = (std::isnan(a[i]) && std::isnan(b[i])) || a[i] == b[i];
        if (!same) {
            if (where) {
                std::ostringstream s;
                s << "sample " << i << ": " << a[i] << " and " << b[i];
                *where = s.str();
            }
            return false;
        }
    }
    return true;
}

// The lines of a text (an empty last line not counted).
inline std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace fits_test
