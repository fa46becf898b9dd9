// Encapsulated PostScript, write only: one image drawn with the level-2
// image operator from a dictionary, its samples as hexadecimal text, and
// no preview.
//
// The picture measures the image at its resolution (72 dpi when none is
// given), in points; the bounding box is that rounded up.  Bilevel images
// are 1-bit DeviceGray (1 white), grey 8-bit DeviceGray, palette an Indexed
// space over DeviceRGB with the palette inline, colour DeviceRGB.
#include "eps.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace pxf::eps {
namespace {

int probe(const unsigned char*, size_t)
{
    return 0; // not read
}

LONG canWrite(const CorFflFile& f)
{
    if (const LONG status = checkCompression(f, CORFFL_COMP_NONE))
        return status;
    return eightBitModel(f, true);
}

// Hexadecimal lines of at most 72 digits.
class HexWriter {
public:
    explicit HexWriter(Out& out)
        : m_out(out)
    {
    }
    void put(const uint8_t* p, size_t n)
    {
        static const char digits[] = "0123456789abcdef";
        for (size_t i = 0; i < n; ++i) {
            m_out.u8(unsigned(digits[p[i] >> 4]));
            m_out.u8(unsigned(digits[p[i] & 15]));
            if (++m_column == 36) {
                m_out.u8('\n');
                m_column = 0;
            }
        }
    }
    void end()
    {
        if (m_column)
            m_out.u8('\n');
        m_column = 0;
    }

private:
    Out& m_out;
    int m_column = 0;
};

LONG encode(const Raster& r, const char*, Out& out)
{
    const double dpiX = r.dpiX > 0 ? r.dpiX : 72, dpiY = r.dpiY > 0 ? r.dpiY : 72;
    const double wPt = r.width * 72.0 / dpiX, hPt = r.height * 72.0 / dpiY;
    char text[512];
    std::snprintf(text, sizeof text,
        "%%!PS-Adobe-3.0 EPSF-3.0\n"
        "%%%%Creator: Vistrel Prime\n"
        "%%%%BoundingBox: 0 0 %ld %ld\n"
        "%%%%HiResBoundingBox: 0 0 %.3f %.3f\n"
        "%%%%LanguageLevel: 2\n"
        "%%%%Pages: 1\n"
        "%%%%DocumentData: Clean7Bit\n"
        "%%%%EndComments\n"
        "%%%%BeginProlog\n"
        "%%%%EndProlog\n"
        "%%%%Page: 1 1\n"
        "gsave\n"
        "%.3f %.3f scale\n",
        std::lround(std::ceil(wPt - 1e-6)), std::lround(std::ceil(hPt - 1e-6)), wPt, hPt, wPt, hPt);
    out.text(text);
    const bool bilevel = r.model == CORFFL_MODEL_BILEVEL;
    const char* decode = "[0 1]";
    if (r.model == CORFFL_MODEL_PALETTE) {
        out.text("[/Indexed /DeviceRGB 255 <\n");
        HexWriter hex(out);
        hex.put(r.palette, 768);
        hex.end();
        out.text(">] setcolorspace\n");
        decode = "[0 255]";
    } else if (r.model == CORFFL_MODEL_RGB) {
        out.text("/DeviceRGB setcolorspace\n");
        decode = "[0 1 0 1 0 1]";
    } else {
        out.text("/DeviceGray setcolorspace\n");
    }
    std::snprintf(text, sizeof text,
        "<<\n"
        "  /ImageType 1\n"
        "  /Width %ld\n"
        "  /Height %ld\n"
        "  /BitsPerComponent %d\n"
        "  /Decode %s\n"
        "  /ImageMatrix [%ld 0 0 -%ld 0 %ld]\n"
        "  /DataSource currentfile /ASCIIHexDecode filter\n"
        ">> image\n",
        long(r.width), long(r.height), bilevel ? 1 : 8, decode, long(r.width), long(r.height), long(r.height));
    out.text(text);
    HexWriter hex(out);
    std::vector<uint8_t> bits((size_t(r.width) + 7) / 8);
    for (LONG y = 0; y < r.height; ++y) {
        const uint8_t* s = r.row(y);
        if (!bilevel) {
            hex.put(s, r.rowBytes());
            continue;
        }
        std::fill(bits.begin(), bits.end(), 0);
        for (LONG x = 0; x < r.width; ++x)
            if (s[x])
                bits[size_t(x) >> 3] |= uint8_t(0x80 >> (x & 7));
        hex.put(bits.data(), bits.size());
    }
    hex.end();
    out.text(">\ngrestore\nshowpage\n%%Trailer\n%%EOF\n");
    return 0;
}

} // namespace

const Format kFormat = {probe, nullptr, canWrite, encode, true};

} // namespace pxf::eps

PXF_MODULE_ENTRY(pxf::eps::kFormat)
