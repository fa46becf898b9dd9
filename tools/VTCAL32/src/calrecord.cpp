// The records of the calibration kept inside image files.
#include "calrecord.h"

#include "vtbase/bytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vtcal {
namespace {

// Copies at most field - 1 bytes and writes no terminator of its own, so the field must be zero
// beforehand; both encoders start from a zeroed array. A text of 200 bytes in a field of 128 keeps
// its first 127, and byte 127 stays 0.
void putText(uint8_t* at, size_t field, const std::string& text)
{
    std::memcpy(at, text.data(), std::min(text.size(), field - 1));
}

// Ends at the first NUL or after field - 1 bytes, whichever comes first, so a field filled to its
// last byte still gives a bounded text and no byte of the next field is read.
std::string getText(const uint8_t* at, size_t field)
{
    const char* p = reinterpret_cast<const char*>(at);
    return std::string(p, strnlen(p, field - 1));
}

// Shifting the bits out low byte first gives the same file on a machine of either byte order: 1.0,
// with the bits 0x3FF0000000000000, is stored as six zero bytes, then F0 and 3F.
void putDouble(uint8_t* at, double v)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

double getDouble(const uint8_t* at)
{
    const uint64_t bits = vtbase::getLE64(at);
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void putInt(uint8_t* at, int32_t v)
{
    vtbase::putLE32(at, static_cast<uint32_t>(v));
}

int32_t getInt(const uint8_t* at)
{
    return static_cast<int32_t>(vtbase::getLE32(at));
}

} // namespace

std::array<uint8_t, kSpatialRecordSize> EncodeSpatialRecord(const SpatialRecord& r)
{
    std::array<uint8_t, kSpatialRecordSize> b {};
    putText(&b[0], 128, r.name);
    putText(&b[128], 128, r.unit);
    putDouble(&b[256], r.pixelsPerUnit[0]);
    putDouble(&b[264], r.pixelsPerUnit[1]);
    putDouble(&b[272], r.origin[0]);
    putDouble(&b[280], r.origin[1]);
    putDouble(&b[288], r.angle);
    return b;
}

bool DecodeSpatialRecord(const uint8_t* data, size_t size, SpatialRecord& out, std::string& why)
{
    // The offsets below are fixed and reach byte 295, so the size has to be settled before
    // anything is read.
    if (size != kSpatialRecordSize) {
        why = "its calibration record holds " + std::to_string(size) + " bytes, not "
            + std::to_string(kSpatialRecordSize);
        return false;
    }
    SpatialRecord r;
    r.name = getText(&data[0], 128);
    r.unit = getText(&data[128], 128);
    r.pixelsPerUnit[0] = getDouble(&data[256]);
    r.pixelsPerUnit[1] = getDouble(&data[264]);
    r.origin[0] = getDouble(&data[272]);
    r.origin[1] = getDouble(&data[280]);
    r.angle = getDouble(&data[288]);
    // The finite test is needed beside v <= 0, because a comparison with NaN is false and would
    // let it through.
    for (double v : r.pixelsPerUnit)
        if (!std::isfinite(v) || v <= 0) {
            why = "its calibration record gives pixels per unit that are not above 0";
            return false;
        }
    if (!std::isfinite(r.origin[0]) || !std::isfinite(r.origin[1]) || !std::isfinite(r.angle)) {
        why = "its calibration record holds an origin or angle that is not a number";
        return false;
    }
    // The caller's record is assigned only once each check has passed; a refused record leaves it
    // as it was.
    out = std::move(r);
    return true;
}

std::array<uint8_t, kMarkerRecordSize> EncodeMarkerRecord(const MarkerRecord& r)
{
    std::array<uint8_t, kMarkerRecordSize> b {};
    vtbase::putLE32(&b[0], kMarkerMagic);
    vtbase::putLE32(&b[4], r.version);
    // A count other than 2 is written as 1, so the decoder's check of the count holds for what is
    // written here.
    const int lines = r.lines == 2 ? 2 : 1;
    vtbase::putLE32(&b[8], static_cast<uint32_t>(lines));
    for (int l = 0; l < lines; ++l)
        for (int i = 0; i < 4; ++i)
            putInt(&b[12 + 16 * l + 4 * i], r.line[l][i]);
    putInt(&b[44], r.labelX);
    putInt(&b[48], r.labelY);
    putText(&b[60], 252, r.text);
    vtbase::putLE32(&b[312], r.colour);
    const MarkerFont& f = r.font;
    putInt(&b[316], f.height);
    putInt(&b[320], f.width);
    putInt(&b[324], f.escapement);
    putInt(&b[328], f.orientation);
    putInt(&b[332], f.weight);
    const uint8_t bytes[8]
        = {f.italic, f.underline, f.strikeOut, f.charSet, f.outPrecision, f.clipPrecision, f.quality, f.pitchAndFamily};
    std::memcpy(&b[336], bytes, sizeof bytes);
    putText(&b[344], 32, f.face);
    return b;
}

bool DecodeMarkerRecord(const uint8_t* data, size_t size, MarkerRecord& out, std::string& why)
{
    if (size != kMarkerRecordSize) {
        why = "its scale marker record holds " + std::to_string(size) + " bytes, not "
            + std::to_string(kMarkerRecordSize);
        return false;
    }
    if (vtbase::getLE32(&data[0]) != kMarkerMagic) {
        why = "its scale marker record does not begin with the marker's mark";
        return false;
    }
    MarkerRecord r;
    r.version = vtbase::getLE32(&data[4]);
    if (r.version != 1 && r.version != 2) {
        why = "its scale marker record is of version " + std::to_string(r.version) + ", not 1 or 2";
        return false;
    }
    // Compared as unsigned before the cast to int. The check also bounds the loop below, as the
    // record has room for two lines only.
    const uint32_t lines = vtbase::getLE32(&data[8]);
    if (lines != 1 && lines != 2) {
        why = "its scale marker record has " + std::to_string(lines) + " lines, not 1 or 2";
        return false;
    }
    r.lines = static_cast<int>(lines);
    for (int l = 0; l < r.lines; ++l)
        for (int i = 0; i < 4; ++i)
            r.line[l][i] = getInt(&data[12 + 16 * l + 4 * i]);
    r.labelX = getInt(&data[44]);
    r.labelY = getInt(&data[48]);
    r.text = getText(&data[60], 252);
    r.colour = vtbase::getLE32(&data[312]);
    MarkerFont& f = r.font;
    f.height = getInt(&data[316]);
    f.width = getInt(&data[320]);
    f.escapement = getInt(&data[324]);
    f.orientation = getInt(&data[328]);
    f.weight = getInt(&data[332]);
    f.italic = data[336];
    f.underline = data[337];
    f.strikeOut = data[338];
    f.charSet = data[339];
    f.outPrecision = data[340];
    f.clipPrecision = data[341];
    f.quality = data[342];
    f.pitchAndFamily = data[343];
    f.face = getText(&data[344], 32);
    out = std::move(r);
    return true;
}

} // namespace vtcal
