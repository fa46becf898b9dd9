// Vendor metadata of TIFF-family files that tags only point at: the
// MetaMorph stack record (tags 33628-33631, "UIC1" to "UIC4"), whose planes
// after the first follow the first plane's pixels in the file without an
// image directory of their own, the Zeiss LSM record, the FluoView texts
// and header and the camera parameter record.
//
// The records are read as raw bytes of the file (control 0x4010 of the file
// format library) from the offsets the first image directory gives; every
// count and offset is checked against the file before it is used: a record
// that does not fit is dropped and the file loads as a plain image.
#include "docio_internal.h"
#include "vtbase/bytes.h"

#include "opxcal.h"
#include "vtproto/appmsg.h"
#include "vtutil/timeprint.h"

#include "corimg_guards.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unistd.h>

namespace stdfile {
namespace {

constexpr WORD kTagUic1 = 33628, kTagUic2 = 33629, kTagUic3 = 33630, kTagUic4 = 33631;
// Planes of a stack: far more than any microscope stores in one page, few
// enough that the per-plane tables stay small.
constexpr uint32_t kMaxPlanes = 100000;
constexpr uint32_t kMaxEntries = 4096;
// Julian day number of 1 January 1601, where file times begin.
constexpr int64_t kJulianDayOf1601 = 2305814;
// 31 December 9999: later days are damage (and would overflow a file time).
constexpr int64_t kLastJulianDay = 5373484;

// Whether two bytes are a TIFF byte-order mark: "II" (little-endian) or
// "MM" (big-endian, `big` set true).
bool byteOrderMark(const uint8_t* p, bool& big)
{
    if (p[0] == 'I' && p[1] == 'I')
        big = false;
    else if (p[0] == 'M' && p[1] == 'M')
        big = true;
    else
        return false;
    return true;
}

// Marks a frame as taken with the main program's next image counter, as
// frames the program acquires itself are.
void numberFrame(HWND window, CORIMG image, LONG frame)
{
    const LONG one = 1;
    CorImgSetFrameData(image, &one, 4, -838, frame);
    LONG counter = 0;
    if (window && IsWindow(window))
        counter = static_cast<LONG>(SendMessage(window, MSG_APP_REQUEST, REQ_NEXT_COUNTER, 0));
    CorImgSetFrameData(image, &counter, 4, -837, frame);
}

struct Entry {
    WORD type = 0;
    uint32_t count = 0;
    uint8_t value[4] = {};
};

// The file's raw bytes with its byte order.
class RawTiff {
public:
    explicit RawTiff(CorFflFile& file)
        : m_file(file)
    {
    }

    bool open()
    {
        uint8_t head[8];
        if (!read(0, head, sizeof head) || !byteOrderMark(head, m_big))
            return false;
        if (u16(head + 2) != 42)
            return false; // BigTIFF files have no such records
        const uint32_t ifd = u32(head + 4);
        uint8_t countBytes[2];
        if (!read(ifd, countBytes, 2))
            return false;
        const uint32_t n = u16(countBytes);
        if (n == 0 || n > kMaxEntries)
            return false;
        std::vector<uint8_t> entries(size_t(n) * 12);
        if (!read(ifd + 2, entries.data(), entries.size()))
            return false;
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* e = &entries[size_t(i) * 12];
            Entry entry;
            entry.type = u16(e + 2);
            entry.count = u32(e + 4);
            std::memcpy(entry.value, e + 8, 4);
            m_entries[u16(e)] = entry;
        }
        return true;
    }

    const Entry* entry(WORD tag) const
    {
        auto it = m_entries.find(tag);
        return it == m_entries.end() ? nullptr : &it->second;
    }

    // `size` bytes at a file offset; false outside the file.
    bool read(uint64_t offset, void* out, size_t size)
    {
        if (size == 0)
            return true;
        if (offset > 0xFFFFFFFFu || size > 0x7FFFFFFF)
            return false;
        std::vector<uint8_t> buffer(std::max<size_t>(size, 4));
        const uint32_t at = static_cast<uint32_t>(offset);
        std::memcpy(buffer.data(), &at, 4);
        if (CorFflControl(&m_file, CORFFL_CTL_FILE_BYTES, 0, static_cast<LONG>(size), buffer.data()) != 0)
            return false;
        std::memcpy(out, buffer.data(), size);
        return true;
    }

    // The data of an entry: in its value field when it fits, else at the
    // offset the field holds.
    bool data(const Entry& e, size_t bytes, std::vector<uint8_t>& out)
    {
        out.assign(bytes, 0);
        if (bytes == 0)
            return true;
        if (bytes <= 4) {
            std::memcpy(out.data(), e.value, bytes);
            return true;
        }
        return read(u32(e.value), out.data(), bytes);
    }

    // The first value of a SHORT or LONG entry.
    bool number(WORD tag, uint32_t& out) const
    {
        const Entry* e = entry(tag);
        if (!e || e->count < 1)
            return false;
        if (e->type == 3) {
            out = u16(e->value);
            return true;
        }
        if (e->type == 4) {
            out = e->count == 1 ? u32(e->value) : 0;
            return e->count == 1;
        }
        return false;
    }

    uint16_t u16(const uint8_t* p) const { return m_big ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]); }
    uint32_t u32(const uint8_t* p) const
    {
        return m_big ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                     : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    double rational(const uint8_t* p) const
    {
        const uint32_t den = u32(p + 4);
        return den ? double(u32(p)) / double(den) : 0.0;
    }
    bool bigEndian() const { return m_big; }

private:
    CorFflFile& m_file;
    bool m_big = false;
    std::map<WORD, Entry> m_entries;
};

// What the MetaMorph record gives the frames and the image.
struct UicRecord {
    uint32_t planes = 0;
    std::vector<double> z, wavelength, stageX, stageY;
    std::vector<int64_t> created; // file times; 0 none
    bool haveWavelength = false, haveStage = false;
    bool autoscale = false;
    uint32_t displayMin = 0, displayMax = 0;
    bool calibrate = false;
    double calX = 0, calY = 0;
    std::string unit;
};

// UIC4: entries {u16 id, data} up to id 0: id 28 holds per plane two
// rationals (stage X and Y), every other id 4 bytes.
bool parseUic4(RawTiff& raw, const Entry& e, UicRecord& r)
{
    uint64_t at = raw.u32(e.value);
    for (uint32_t i = 0; i < 256; ++i) {
        uint8_t idBytes[2];
        if (!raw.read(at, idBytes, 2))
            return false;
        const uint16_t id = raw.u16(idBytes);
        at += 2;
        if (id == 0)
            return true;
        if (id == 28) {
            std::vector<uint8_t> stage(size_t(r.planes) * 16);
            if (!raw.read(at, stage.data(), stage.size()))
                return false;
            r.stageX.resize(r.planes);
            r.stageY.resize(r.planes);
            for (uint32_t p = 0; p < r.planes; ++p) {
                r.stageX[p] = raw.rational(&stage[size_t(p) * 16]);
                r.stageY[p] = raw.rational(&stage[size_t(p) * 16 + 8]);
                r.haveStage = r.haveStage || r.stageX[p] != 0 || r.stageY[p] != 0;
            }
            at += stage.size();
        } else {
            at += 4;
        }
    }
    return true;
}

// UIC1: pairs {u32 id, u32 value}; calibration, unit and absolute Z are
// found at the file offsets their values give.
bool parseUic1(RawTiff& raw, const Entry& e, UicRecord& r)
{
    if (e.count > kMaxEntries)
        return false;
    std::vector<uint8_t> pairs;
    if (!raw.data(e, size_t(e.count) * 8, pairs))
        return false;
    uint32_t reference = 0;
    bool haveAbsoluteZ = false;
    double absoluteZ = 0;
    for (uint32_t i = 0; i < e.count; ++i) {
        const uint32_t id = raw.u32(&pairs[size_t(i) * 8]), value = raw.u32(&pairs[size_t(i) * 8 + 4]);
        uint8_t rational[8];
        switch (id) {
        case 0:
            r.autoscale = value != 0;
            break;
        case 1:
            r.displayMin = value;
            break;
        case 2:
            r.displayMax = value;
            break;
        case 3:
            r.calibrate = value != 0;
            break;
        case 4:
        case 5:
            if (!raw.read(value, rational, 8))
                return false;
            (id == 4 ? r.calX : r.calY) = raw.rational(rational);
            break;
        case 6: {
            uint8_t lengthBytes[4];
            if (!raw.read(value, lengthBytes, 4))
                return false;
            const uint32_t length = raw.u32(lengthBytes);
            if (length > 128)
                return false;
            std::string text(length, '\0');
            if (!raw.read(uint64_t(value) + 4, text.data(), length))
                return false;
            r.unit = text.c_str();
            break;
        }
        case 18:
            reference = value;
            break;
        case 40:
            if (!raw.read(value, rational, 8))
                return false;
            absoluteZ = raw.rational(rational);
            haveAbsoluteZ = true;
            break;
        default:
            break;
        }
    }
    if (haveAbsoluteZ && reference < r.z.size()) {
        const double shift = absoluteZ - r.z[reference];
        for (double& z : r.z)
            z += shift;
    }
    return true;
}

bool readUicRecord(RawTiff& raw, UicRecord& r)
{
    const Entry* uic1 = raw.entry(kTagUic1);
    const Entry* uic2 = raw.entry(kTagUic2);
    if (uic2) {
        r.planes = uic2->count;
        if (r.planes == 0 || r.planes > kMaxPlanes)
            return false;
        std::vector<uint8_t> table(size_t(r.planes) * 24);
        if (!raw.read(raw.u32(uic2->value), table.data(), table.size()))
            return false;
        r.z.resize(r.planes);
        r.created.assign(r.planes, 0);
        double z = 0;
        for (uint32_t p = 0; p < r.planes; ++p) {
            const uint8_t* row = &table[size_t(p) * 24];
            z += raw.rational(row);
            r.z[p] = z;
            const uint32_t day = raw.u32(row + 8), ms = raw.u32(row + 12);
            if (day >= kJulianDayOf1601 && day <= kLastJulianDay && ms < 86400000u)
                r.created[p] = ((int64_t(day) - kJulianDayOf1601) * 86400000 + ms) * 10000;
        }
        if (const Entry* uic3 = raw.entry(kTagUic3); uic3 && uic3->count == r.planes) {
            std::vector<uint8_t> waves(size_t(r.planes) * 8);
            if (raw.read(raw.u32(uic3->value), waves.data(), waves.size())) {
                r.wavelength.resize(r.planes);
                for (uint32_t p = 0; p < r.planes; ++p)
                    r.wavelength[p] = raw.rational(&waves[size_t(p) * 8]);
                r.haveWavelength = true;
            }
        }
        if (const Entry* uic4 = raw.entry(kTagUic4); uic4 && !parseUic4(raw, *uic4, r))
            return false;
    } else if (uic1 && uic1->type == 5) {
        // Without UIC2 a rational UIC1 lists the Z distances.
        r.planes = uic1->count;
        if (r.planes == 0 || r.planes > kMaxPlanes)
            return false;
        std::vector<uint8_t> fractions;
        if (!raw.data(*uic1, size_t(r.planes) * 8, fractions))
            return false;
        r.z.resize(r.planes);
        r.created.assign(r.planes, 0);
        double z = 0;
        for (uint32_t p = 0; p < r.planes; ++p)
            r.z[p] = z += raw.rational(&fractions[size_t(p) * 8]);
        return true;
    } else {
        return false;
    }
    if (uic1 && uic1->type != 5 && !parseUic1(raw, *uic1, r))
        return false;
    return true;
}

// The planes after the first, read into new frames of the image: only
// for an uncompressed single-sample page whose strips lie one after the
// other, the planes following them.
bool loadPlanes(RawTiff& raw, CORIMG image, uint32_t planes)
{
    uint32_t width = 0, height = 0, bits = 0, compression = 1, samples = 1;
    if (!raw.number(256, width) || !raw.number(257, height) || !raw.number(258, bits))
        return false;
    raw.number(259, compression);
    raw.number(277, samples);
    if (compression != 1 || samples != 1 || (bits != 8 && bits != 16) || width == 0 || height == 0)
        return false;
    const Entry* offsets = raw.entry(273);
    const Entry* counts = raw.entry(279);
    if (!offsets || !counts || offsets->count != counts->count || offsets->count == 0 || offsets->count > 65536
        || (offsets->type != 3 && offsets->type != 4) || (counts->type != 3 && counts->type != 4))
        return false;
    const size_t offsetSize = offsets->type == 3 ? 2 : 4, countSize = counts->type == 3 ? 2 : 4;
    std::vector<uint8_t> o, c;
    if (!raw.data(*offsets, offsets->count * offsetSize, o) || !raw.data(*counts, counts->count * countSize, c))
        return false;
    auto valueAt = [&](const std::vector<uint8_t>& v, size_t size, size_t i) {
        return size == 2 ? uint64_t(raw.u16(&v[i * 2])) : uint64_t(raw.u32(&v[i * 4]));
    };
    const uint64_t planeBytes = uint64_t(width) * height * (bits / 8);
    const uint64_t start = valueAt(o, offsetSize, 0);
    uint64_t next = start;
    for (size_t i = 0; i < offsets->count; ++i) {
        if (valueAt(o, offsetSize, i) != next)
            return false;
        next += valueAt(c, countSize, i);
    }
    if (next - start != planeBytes || planeBytes > 0x7FFFFFFF)
        return false;
    // Every plane must be in the file before any frame is made.
    uint8_t probe[1];
    if (!raw.read(start + planeBytes * planes - 1, probe, 1))
        return false;

    LONG cls = -1, frames = 0;
    WORD size[2] = {};
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &cls);
    CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
    const LONG expected = bits == 8 ? IMC_GRAY : IMC_GRAY16;
    if (cls != expected || frames < 1 || size[0] != width || size[1] != height)
        return false;
    // A reloaded image may have its frames already.
    const LONG added = frames < LONG(planes) ? LONG(planes) - frames : 0;
    if (added > 0 && CorImgInsertFrames(image, -1, static_cast<int>(added), 0) != 0)
        return false;
    // A plane that cannot be read takes the new frames away again.
    auto undo = [&] {
        if (added > 0)
            CorImgControl(image, COR_CTL_DELETE_FRAMES, frames, added, nullptr);
        return false;
    };
    std::vector<uint8_t> plane(static_cast<size_t>(planeBytes));
    const size_t rowBytes = size_t(width) * (bits / 8);
    for (uint32_t p = 1; p < planes; ++p) {
        if (!raw.read(start + planeBytes * p, plane.data(), plane.size()))
            return undo();
        if (bits == 16 && raw.bigEndian())
            for (size_t i = 0; i + 1 < plane.size(); i += 2)
                std::swap(plane[i], plane[i + 1]);
        corimg::AreaOwner area(CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, static_cast<int>(p)));
        if (!area)
            return undo();
        for (uint32_t y = 0; y < height; ++y) {
            void* row = CorImgGetRowPtr(area.get(), static_cast<int>(y));
            if (!row)
                return undo();
            std::memcpy(row, &plane[y * rowBytes], rowBytes);
        }
    }
    COR_FRAME_RANGE range {0, static_cast<LONG>(planes), 1};
    CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range);
    return true;
}

// A calibration of the pixel size (and of the unit, when the file names
// one) handed to the main program.
void offerPixelSize(HWND window, CORIMG image, double x, double y, const std::string& unit)
{
    if (OPXCAL cal = OpxCalCreateSpatial()) {
        OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXEL_SIZE, 0, 0, &x);
        OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXEL_SIZE, 1, 0, &y);
        if (!unit.empty())
            OpxCalSpatialAttr(cal, OPXCAL_SP_SET_UNIT, 0, 0, const_cast<char*>(unit.c_str()));
        offerCalibration(window, image, cal);
    }
}

void applyUicRecord(HWND window, CORIMG image, const UicRecord& r)
{
    LONG frames = 1;
    CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    const uint32_t n = std::min<uint32_t>(r.planes, static_cast<uint32_t>(std::max<LONG>(frames, 0)));
    for (uint32_t p = 0; p < n; ++p) {
        const int frame = static_cast<int>(p);
        if (r.haveStage) {
            CorImgSetFrameData(image, &r.stageX[p], 8, -882, frame);
            CorImgSetFrameData(image, &r.stageY[p], 8, -881, frame);
        }
        CorImgSetFrameData(image, &r.z[p], 8, -880, frame);
        if (r.haveWavelength)
            CorImgSetFrameData(image, &r.wavelength[p], 8, -879, frame);
        if (r.created[p])
            CorImgControl(image, COR_CTL_SET_FRAME_DATE, 2, frame, const_cast<int64_t*>(&r.created[p]));
        numberFrame(window, image, frame);
    }
    if (r.autoscale && r.displayMin < r.displayMax && r.displayMax <= 0xFFFF) {
        COR_DISPLAY_RANGE display {static_cast<WORD>(r.displayMin), static_cast<WORD>(r.displayMax), 0, 0, 0, 255};
        CorImgControl(image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &display);
    }
    if (r.calibrate && r.calX > 0 && r.calY > 0) {
        offerPixelSize(window, image, r.calX, r.calY, r.unit);
    }
}

// ---- Olympus FluoView: sections of the image description ("[LUT Ch0]"
// with "RGB 0=r g b" entries, "[Intensity Mapping]" with each channel's
// "Range=", "[Acquisition Parameters]" with "Channel 1 Dye=" names) and
// the header of tag 34361 with its dimension records.
constexpr WORD kTagFluoViewHeader = 34361;
constexpr size_t kFluoViewHeaderMax = 1456;
constexpr size_t kFluoViewNameMax = 92;

struct FluoViewRecord {
    int channels = 1;
    long minimum = -1, maximum = -1;
    std::vector<std::vector<uint8_t>> tables; // planar, empty when absent
    std::vector<std::string> names;
    bool calibrated = false;
    double pixelX = 0, pixelY = 0;
    std::string unit;
    // Dimensions 2-9 of the header: the one named with a Z and the one
    // named with a T (-1 none), with their step and, for T, the days of
    // one unit.  Each page's stamps (tag 34362) give its place along them.
    int zIndex = -1, tIndex = -1;
    double zScale = 0, tScale = 0, tDays = 0;
};

// The text of a section: from its heading to the next heading.
std::string section(const std::string& text, const std::string& heading)
{
    const size_t at = text.find(heading);
    if (at == std::string::npos)
        return {};
    const size_t start = at + heading.size();
    const size_t end = text.find("\n[", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The number in the five characters at `at`; kNoNumber when none starts
// there.
constexpr long kNoNumber = -1;

long fiveDigits(const std::string& text, size_t at)
{
    if (at >= text.size())
        return kNoNumber;
    const std::string digits = text.substr(at, 5);
    char* end = nullptr;
    const long v = std::strtol(digits.c_str(), &end, 10);
    return end == digits.c_str() ? kNoNumber : v;
}

bool parseFluoViewText(const std::string& text, FluoViewRecord& r)
{
    const bool versioned = text.find("[Version Info]") != std::string::npos;
    if (!versioned && text.find("[Intensity Mapping]") == std::string::npos)
        return false;
    const std::string mapping = section(text, "[Intensity Mapping]");
    const std::string mapKey = versioned ? "Map Ch" : "Map ";
    int channels = 0;
    for (size_t at = mapping.find(mapKey); at != std::string::npos && channels < 64;
         at = mapping.find(mapKey, at + 1)) {
        ++channels;
        const size_t range = mapping.find("Range=", at);
        if (range == std::string::npos)
            continue;
        const long lo = fiveDigits(mapping, range + 6), hi = fiveDigits(mapping, range + 6 + 9);
        if (lo >= 0 && (r.minimum < 0 || lo < r.minimum))
            r.minimum = lo;
        if (hi >= 0 && hi > r.maximum)
            r.maximum = hi;
    }
    r.channels = std::max(1, channels);
    const std::string acquisition = section(text, "[Acquisition Parameters]");
    for (int c = 0; c < r.channels; ++c) {
        char heading[32];
        std::snprintf(heading, sizeof heading, versioned ? "[LUT Ch%d]" : "[LUT %d]", c);
        const std::string lut = section(text, heading);
        std::vector<uint8_t> table;
        if (!lut.empty()) {
            table.assign(768, 0);
            for (int i = 0; i < 256; ++i) {
                char key[16];
                std::snprintf(key, sizeof key, "RGB %d=", i);
                const size_t at = lut.find(key);
                if (at == std::string::npos)
                    continue;
                int rgb[3] = {};
                if (std::sscanf(lut.c_str() + at + std::strlen(key), "%d %d %d", &rgb[0], &rgb[1], &rgb[2]) == 3)
                    for (int k = 0; k < 3; ++k)
                        table[size_t(k) * 256 + size_t(i)] = uint8_t(std::clamp(rgb[k], 0, 255));
            }
        }
        r.tables.push_back(std::move(table));
        std::string name;
        for (const char* form : {"Channel %d Dye=", "Channel %dDye="}) {
            char key[32];
            std::snprintf(key, sizeof key, form, c + 1);
            const size_t at = acquisition.find(key);
            if (at == std::string::npos)
                continue;
            const size_t start = at + std::strlen(key);
            const size_t end = acquisition.find_first_of("\r\n", start);
            name = acquisition.substr(start, end == std::string::npos ? std::string::npos : end - start);
            name.erase(name.find_last_not_of(" \t") + 1);
            break;
        }
        if (name.empty())
            name = "Channel " + std::to_string(c + 1);
        if (name.size() > kFluoViewNameMax - 1)
            name.resize(kFluoViewNameMax - 1);
        r.names.push_back(name);
    }
    return true;
}

// Tag 34361: dimension records of 100 bytes from offset 284 {name 16,
// u32 size, double origin, double resolution, unit 64}; dimension 0 is x
// unless its name lacks "X", then dimension 1 is x and 0 is y.
void parseFluoViewHeader(RawTiff& raw, FluoViewRecord& r)
{
    const Entry* e = raw.entry(kTagFluoViewHeader);
    if (!e || e->type != 1 || e->count < 284 + 200)
        return;
    std::vector<uint8_t> header;
    if (!raw.data(*e, std::min<size_t>(e->count, kFluoViewHeaderMax), header))
        return;
    auto name = [&](int d) {
        return std::string(reinterpret_cast<const char*>(&header[284 + size_t(d) * 100]),
            strnlen(reinterpret_cast<const char*>(&header[284 + size_t(d) * 100]), 16));
    };
    auto resolution = [&](int d) {
        double v = 0;
        std::memcpy(&v, &header[284 + size_t(d) * 100 + 28], 8);
        return v;
    };
    const int x = name(0).find('X') == std::string::npos ? 1 : 0, y = 1 - x;
    r.pixelX = resolution(x);
    r.pixelY = resolution(y);
    const char* unit = reinterpret_cast<const char*>(&header[284 + size_t(x) * 100 + 36]);
    r.unit.assign(unit, strnlen(unit, 64));
    r.calibrated = std::isfinite(r.pixelX) && std::isfinite(r.pixelY) && r.pixelX > 0 && r.pixelY > 0;
    const int dimensions = static_cast<int>(std::min<size_t>((header.size() - 284) / 100, 10));
    for (int d = 2; d < dimensions; ++d) {
        const std::string n = name(d);
        const double step = resolution(d);
        if (!std::isfinite(step))
            continue;
        if (r.zIndex < 0 && n.find('Z') != std::string::npos) {
            r.zIndex = d;
            r.zScale = step;
        } else if (r.tIndex < 0 && n.find('T') != std::string::npos) {
            // The unit's first letter: seconds, minutes or hours.
            const char first = header[284 + size_t(d) * 100 + 36];
            r.tDays = first == 'S' ? 1.0 / 86400 : first == 'M' ? 1.0 / 1440 : first == 'H' ? 1.0 / 24 : 0;
            if (r.tDays > 0) {
                r.tIndex = d;
                r.tScale = step;
            }
        }
    }
}

// Tag 34362 of each page: one double per dimension of the header, the
// page's place along it.  A frame's Z is its Z stamp times the Z step; its
// time the image's creation time plus its T stamp in the T unit.  Every
// frame is numbered as the program's own acquisitions are.
constexpr WORD kTagFluoViewStamps = 34362;
constexpr size_t kFluoViewStampsMax = 64;

void applyFluoViewStamps(HWND window, CorFflFile& file, CORIMG image, const FluoViewRecord& r)
{
    LONG frames = 1;
    CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    const LoadSelection& chosen = loadSelection();
    FILETIME created {};
    double createdDays = 0;
    const bool haveCreated
        = CorImgControl(image, COR_CTL_DATE, 3, 0, &created) >= 0 && KsFileTimeToDate(created, &createdDays);
    const LONG step = std::max<LONG>(1, chosen.Step);
    // The frames are the pages chosen (not the planes of a stack, nor a
    // reduced-resolution image).
    const bool pagesLoaded = frames == chosen.FramesToRead && chosen.FirstFrame >= 0
        && static_cast<long long>(chosen.FirstFrame) + static_cast<long long>(frames - 1) * step < chosen.Pages;
    const bool stamped = (r.zIndex >= 0 || r.tIndex >= 0) && pagesLoaded;
    for (LONG i = 0; i < frames; ++i) {
        const LONG page = chosen.FirstFrame + i * step;
        std::vector<double> stamps;
        LONG size = 0;
        if (stamped && CorFflControl(&file, CORFFL_CTL_SELECT_IMAGE, 0, page, nullptr) == 0
            && CorFflControl(&file, CORFFL_CTL_TAG_SIZE, static_cast<SHORT>(kTagFluoViewStamps), 0, &size) == 0
            && size >= 8 && size % 8 == 0 && size <= LONG(kFluoViewStampsMax * 8)) {
            std::vector<uint8_t> bytes(static_cast<size_t>(size));
            if (CorFflControl(&file, CORFFL_CTL_TAG_DATA, static_cast<SHORT>(kTagFluoViewStamps), size, bytes.data())
                == 0) {
                stamps.resize(std::min(bytes.size() / 8, kFluoViewStampsMax));
                std::memcpy(stamps.data(), bytes.data(), stamps.size() * 8);
            }
        }
        if (r.zIndex >= 0 && size_t(r.zIndex) < stamps.size() && std::isfinite(stamps[size_t(r.zIndex)])) {
            const double z = stamps[size_t(r.zIndex)] * r.zScale;
            CorImgSetFrameData(image, &z, 8, -880, static_cast<int>(i));
        }
        if (r.tIndex >= 0 && size_t(r.tIndex) < stamps.size() && haveCreated) {
            const double days = createdDays + stamps[size_t(r.tIndex)] * r.tScale * r.tDays;
            FILETIME time {};
            if (std::isfinite(days) && KsDateToFileTime(days, &time))
                CorImgSetFrameData(image, &time, 8, -863, static_cast<int>(i));
        }
        numberFrame(window, image, i);
    }
    if (stamped)
        CorFflControl(&file, CORFFL_CTL_SELECT_IMAGE, 0, chosen.FirstFrame, nullptr);
}

void applyFluoViewRecord(HWND window, CORIMG image, const FluoViewRecord& r)
{
    if (r.calibrated) {
        offerPixelSize(window, image, r.pixelX, r.pixelY, r.unit);
    }
    LONG bits = 0, frames = 1;
    CorImgControl(image, COR_CTL_BITS, 0, 0, &bits);
    CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    if (bits != 8 && bits != 24 && r.minimum >= 0 && r.minimum < r.maximum && r.maximum <= 0xFFFF) {
        COR_DISPLAY_RANGE display {static_cast<WORD>(r.minimum), static_cast<WORD>(r.maximum), 0, 0, 0, 255};
        CorImgControl(image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &display);
    }
    if (r.channels == 1) {
        if (!r.tables.empty() && r.tables[0].size() == 768)
            attachLut(image, -1, r.tables[0].data());
        return;
    }
    // Several channels: each frame its channel's table and name.
    const LONG perChannel = frames >= r.channels ? frames / r.channels : 1;
    for (LONG f = 0; f < frames; ++f) {
        const size_t c = static_cast<size_t>(std::min<LONG>(f / perChannel, r.channels - 1));
        if (r.tables[c].size() == 768)
            attachLut(image, static_cast<int>(f), r.tables[c].data());
        CorImgSetFrameData(
            image, r.names[c].c_str(), static_cast<LONG>(r.names[c].size() + 1), -878, static_cast<int>(f));
    }
}

// ---- the camera parameter record (tags 34987 and 34988): a 16-bit entry
// count, then 12-byte entries {u16 id, 2 bytes, u32, u32 value}.
constexpr WORD kTagCameraMark = 34987, kTagCameraRecord = 34988;

struct CameraRecord {
    long lo = 0, hi = -1; // display range; hi -1 none
    bool twelveBit = false;
    float scale = 0;
    int unitCode = 3;
    uint32_t depth = 16;
    long gamma = 0; // x 10000; 0 none
};

// The display range a camera's contrast and brightness give at a bit depth.
void displayFromContrast(long contrast, long brightness, uint32_t depth, long& lo, long& hi)
{
    const double f = double(uint16_t((uint32_t(1) << std::min<uint32_t>(depth, 16)) - 1));
    const double e = std::tan(double(contrast) * 1.57 / 9000);
    double h = 128 / (f + 1) * e;
    const double l = brightness >= 1 ? brightness * 0.5 : brightness < 0 ? brightness * h * (f + 1) / 256 : 0;
    if (h == 0)
        h = 1e-7;
    auto truncated = [](double v) { return std::isfinite(v) ? std::trunc(std::clamp(v, -1e9, 1e9)) : 0.0; };
    lo = long(std::min(f, std::max(0.0, truncated(-(l / h)))));
    hi = long(std::max(0.0, std::min(f, truncated((127 - l) / h))));
}

bool readCameraRecord(RawTiff& raw, CameraRecord& r)
{
    const Entry* e = raw.entry(kTagCameraRecord);
    if (!raw.entry(kTagCameraMark) || !e || e->type != 1 || e->count < 2 || e->count > 65536)
        return false;
    std::vector<uint8_t> data;
    if (!raw.data(*e, e->count, data))
        return false;
    const size_t entries = std::min<size_t>(raw.u16(data.data()), (data.size() - 2) / 12);
    long contrast = 4500, brightness = 0, gamma = 100;
    bool haveContrast = false, haveBrightness = false, display = false;
    for (size_t i = 0; i < entries; ++i) {
        const uint8_t* p = &data[2 + i * 12];
        const uint32_t value = raw.u32(p + 8);
        switch (raw.u16(p)) {
        case 10020:
            contrast = long(int32_t(value));
            haveContrast = true;
            break;
        case 10021:
            brightness = long(int32_t(value));
            haveBrightness = true;
            break;
        case 10022:
            gamma = long(int32_t(value));
            break;
        case 10033:
            r.depth = value & 0xFFFF;
            r.twelveBit = r.depth <= 12;
            break;
        case 10044:
            std::memcpy(&r.scale, &value, sizeof r.scale);
            break;
        case 10057:
            display = (value & 1) == 0;
            break;
        case 10062:
            r.unitCode = int(int32_t(value)) < 1 ? 3 : int(value);
            break;
        default:
            break;
        }
    }
    if (display && ((haveContrast && contrast != 4500) || (haveBrightness && brightness != 0))) {
        long lo = 0, hi = 0;
        displayFromContrast(contrast, brightness, r.depth, lo, hi);
        if (lo > 0 || hi < (r.twelveBit ? 4095 : 65535)) {
            r.lo = lo;
            r.hi = hi;
        }
    } else if (r.depth != 8 && r.depth != 12 && r.depth != 16 && r.depth >= 1 && r.depth <= 16) {
        r.lo = 0;
        r.hi = long((1u << r.depth) - 1);
    }
    if (gamma != 100 && gamma > 0)
        r.gamma = long(100.0 / double(gamma) * 10000);
    return true;
}

const char* cameraUnit(int code)
{
    static const char* names[]
        = {"", "nm", "Angstrom", "microns", "mm", "cm", "dm", "m", "Dm", "hm", "km", "", "in", "ft", "mi"};
    return code >= 0 && code < 15 ? names[code] : "";
}

void applyCameraRecord(HWND window, CORIMG image, const CameraRecord& r, const char* path)
{
    if (r.scale > 0 && std::isfinite(r.scale)) {
        // Named after the file: no folder, cut at the first '_' (else at
        // the last '.').
        std::string name = path ? path : "";
        if (const size_t slash = name.find_last_of("/\\"); slash != std::string::npos)
            name = name.substr(slash + 1);
        const size_t cut = name.find('_') != std::string::npos ? name.find('_') : name.find_last_of('.');
        if (cut != std::string::npos)
            name.resize(cut);
        if (name.size() > 127)
            name.resize(127);
        if (OPXCAL cal = OpxCalCreateSpatial()) {
            double size = r.scale;
            OpxCalSpatialAttr(cal, OPXCAL_SP_SET_NAME, 0, 0, const_cast<char*>(name.c_str()));
            OpxCalSpatialAttr(cal, OPXCAL_SP_SET_UNIT, 0, 0, const_cast<char*>(cameraUnit(r.unitCode)));
            OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXEL_SIZE, 0, 0, &size);
            OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXEL_SIZE, 1, 0, &size);
            offerCalibration(window, image, cal);
        }
    }
    if (r.hi != -1 && r.lo >= 0 && r.hi <= 0xFFFF) {
        COR_DISPLAY_RANGE display {static_cast<WORD>(r.lo), static_cast<WORD>(r.hi), 0, 0, 0, 255};
        CorImgControl(image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &display);
    }
    if (r.gamma > 0) {
        COR_DISPLAY_RECORD* record = nullptr;
        if (CorImgControl(image, COR_CTL_DISPLAY_RECORD, 0, 0, &record) == 0 && record) {
            record->gamma = static_cast<WORD>(CorImgGammaToIndex(r.gamma));
            CorImgControl(image, COR_CTL_REDRAW, 0, 0, nullptr);
        }
    }
    const LONG depth = static_cast<LONG>(r.depth);
    CorImgSetData(image, &depth, 4, -836);
}

// ---- the Zeiss LSM record (tag 34412, BYTE): a little-endian block of at
// least 512 reserved bytes whose file offsets lead to the channel colours
// and names, the scan information and the time stamps.
constexpr WORD kTagLsm = 34412;
constexpr size_t kLsmHead = 136; // the words read of the block
constexpr uint32_t kLsmMaxChannels = 256;
constexpr uint32_t kLsmMaxTracks = 20;
constexpr size_t kLsmMaxName = 255; // characters of a channel name
constexpr uint32_t kLsmMaxEntrySize = 1000;
constexpr uint32_t kLsmMaxEntries = 100000; // heads walked of the scan information
constexpr uint32_t kLsmMaxBlock = 1u << 20; // bytes of the channel block

struct LsmRecord {
    uint32_t channels = 0, zPlanes = 0, timePoints = 0;
    double voxelX = 0, voxelY = 0, voxelZ = 0; // metres
    double interval = 0;                       // seconds; 0 none
    std::vector<std::string> names;            // per channel, when known
    std::vector<uint32_t> colours;             // per channel (red in the low byte), when known
    std::vector<double> stamps;                // seconds per time point, when present
};

double leDouble(const uint8_t* p)
{
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | p[i];
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::string boundedText(const uint8_t* p, size_t size)
{
    const char* text = reinterpret_cast<const char*>(p);
    return std::string(text, strnlen(text, std::min(size, kLsmMaxName)));
}

// The channel block: {u32 block size, u32 colours, u32 names, u32 offset of
// the colours, u32 offset of the names, ...}, offsets from the block's
// start; one 32-bit colour per channel and consecutive NUL-terminated names.
bool readLsmChannelBlock(RawTiff& raw, uint32_t at, LsmRecord& r)
{
    uint8_t head[20];
    if (at == 0 || !raw.read(at, head, sizeof head))
        return false;
    const uint32_t size = vtbase::getLE32(head), colours = vtbase::getLE32(head + 4), names = vtbase::getLE32(head + 8);
    const uint32_t colourAt = vtbase::getLE32(head + 12), nameAt = vtbase::getLE32(head + 16);
    if (colours != r.channels || colours == 0 || size < 20 || size > kLsmMaxBlock)
        return false;
    std::vector<uint8_t> block(size);
    if (!raw.read(at, block.data(), block.size()))
        return false;
    if (colourAt > size || uint64_t(colours) * 4 > size - colourAt)
        return false;
    r.colours.resize(colours);
    for (uint32_t c = 0; c < colours; ++c)
        r.colours[c] = vtbase::getLE32(&block[colourAt + size_t(c) * 4]);
    if (nameAt < size) {
        size_t p = nameAt;
        for (uint32_t c = 0; c < std::min(names, colours) && p < size; ++c) {
            const size_t end = std::find(block.begin() + ptrdiff_t(p), block.end(), uint8_t(0)) - block.begin();
            r.names.push_back(boundedText(&block[p], end - p));
            p = end + 1;
        }
    }
    r.names.resize(colours);
    return true;
}

// The scan information: 12-byte heads {u32 id, u32 type, u32 size}, each
// followed by its data; tracks hold the channels' names and colours.
void readLsmScanInformation(RawTiff& raw, uint32_t at, LsmRecord& r)
{
    if (at == 0)
        return;
    struct Channel {
        std::string name;
        uint32_t colour = 0;
        bool named = false, coloured = false;
    };
    std::vector<std::vector<Channel>> tracks;
    uint64_t pos = at;
    int depth = 0;
    for (uint32_t n = 0; n < kLsmMaxEntries; ++n) {
        uint8_t head[12];
        if (!raw.read(pos, head, sizeof head))
            break;
        const uint32_t id = vtbase::getLE32(head), size = vtbase::getLE32(head + 8);
        pos += sizeof head;
        if (id == 0xFFFFFFFFu) {
            if (depth-- == 0)
                break;
            continue;
        }
        if ((id & 0xFFFF00u) != 0 || size > kLsmMaxEntrySize)
            break;
        std::vector<uint8_t> data(size);
        if (!raw.read(pos, data.data(), data.size()))
            break;
        pos += size;
        if (id == 0x40000000u) {
            ++depth;
        } else if (id == 0x20000000u) {
            if (tracks.size() >= kLsmMaxTracks)
                break;
            tracks.emplace_back();
        } else if (id == 0xD0000001u || id == 0xD0000004u) {
            if (tracks.empty())
                tracks.emplace_back();
            auto& channels = tracks.back();
            // A name starts a channel; a colour belongs to the last channel
            // unless that one has its colour already.
            const bool name = id == 0xD0000001u;
            if (channels.empty() || (name ? channels.back().named : channels.back().coloured))
                channels.emplace_back();
            if (name) {
                channels.back().name = boundedText(data.data(), data.size());
                channels.back().named = true;
            } else if (size >= 4) {
                channels.back().colour = vtbase::getLE32(data.data());
                channels.back().coloured = true;
            }
        }
    }
    bool any = false;
    for (size_t t = 0; t < tracks.size(); ++t) {
        for (const Channel& c : tracks[t]) {
            std::string name = c.name;
            if (tracks.size() > 1 && !name.empty()) {
                char track[32];
                std::snprintf(track, sizeof track, "Track %d", int(t + 1));
                name = std::string(track) + " " + name;
            }
            r.names.push_back(name.substr(0, kLsmMaxName));
            r.colours.push_back(c.colour);
            any = any || c.named || c.coloured;
        }
    }
    if (!any) {
        r.names.clear();
        r.colours.clear();
    }
}

// The time stamps: a count that must equal the time points, then one double
// per time point.  Some files give the block's byte size before the count.
void readLsmTimeStamps(RawTiff& raw, uint32_t at, LsmRecord& r)
{
    uint8_t head[8];
    if (at == 0 || r.timePoints == 0 || r.timePoints > kMaxPlanes || !raw.read(at, head, sizeof head))
        return;
    uint64_t first = 0;
    if (vtbase::getLE32(head) == r.timePoints)
        first = uint64_t(at) + 4;
    else if (vtbase::getLE32(head + 4) == r.timePoints && vtbase::getLE32(head) == 8 + 8 * r.timePoints)
        first = uint64_t(at) + 8;
    else
        return;
    std::vector<uint8_t> values(size_t(r.timePoints) * 8);
    if (!raw.read(first, values.data(), values.size()))
        return;
    r.stamps.resize(r.timePoints);
    for (uint32_t t = 0; t < r.timePoints; ++t)
        r.stamps[t] = leDouble(&values[size_t(t) * 8]);
}

bool readLsmRecord(RawTiff& raw, LsmRecord& r)
{
    const Entry* e = raw.entry(kTagLsm);
    if (!e || e->type != 1 || e->count < kLsmHead)
        return false;
    std::vector<uint8_t> head;
    if (!raw.data(*e, kLsmHead, head))
        return false;
    const uint32_t magic = vtbase::getLE32(head.data());
    if ((magic & 0xFFFF) != 0x494C || magic < 0x3000000)
        return false;
    r.zPlanes = std::max<uint32_t>(vtbase::getLE32(&head[16]), 1);
    r.channels = vtbase::getLE32(&head[20]);
    r.timePoints = std::max<uint32_t>(vtbase::getLE32(&head[24]), 1);
    if (r.channels == 0 || r.channels > kLsmMaxChannels)
        r.channels = 1;
    auto length = [](double v) { return std::isfinite(v) && v > 0 && v < 1 ? v : 0.0; };
    r.voxelX = length(leDouble(&head[40]));
    r.voxelY = length(leDouble(&head[48]));
    r.voxelZ = length(leDouble(&head[56]));
    const double interval = leDouble(&head[112]);
    if (r.timePoints > 1 && interval > 0.001 && interval < 86400)
        r.interval = interval;
    if (!readLsmChannelBlock(raw, vtbase::getLE32(&head[108]), r)) {
        r.names.clear();
        r.colours.clear();
        readLsmScanInformation(raw, vtbase::getLE32(&head[124]), r);
    }
    readLsmTimeStamps(raw, vtbase::getLE32(&head[132]), r);
    return true;
}

// The file's name without folder and extension.
std::string lsmCalibrationName(const char* path)
{
    std::string name = path ? path : "";
    if (const size_t slash = name.find_last_of("/\\"); slash != std::string::npos)
        name = name.substr(slash + 1);
    if (const size_t dot = name.find_last_of('.'); dot != std::string::npos)
        name.resize(dot);
    if (name.size() > 127)
        name.resize(127);
    return name;
}

void applyLsmRecord(HWND window, CorFflFile& file, CORIMG image, const LsmRecord& r, const char* path)
{
    if (r.voxelX > 0 && r.voxelY > 0) {
        if (OPXCAL cal = OpxCalCreateSpatial()) {
            const std::string name = lsmCalibrationName(path);
            double x = r.voxelX * 1e6, y = r.voxelY * 1e6;
            OpxCalSpatialAttr(cal, OPXCAL_SP_SET_NAME, 0, 0, const_cast<char*>(name.c_str()));
            OpxCalSpatialAttr(cal, OPXCAL_SP_SET_UNIT, 0, 0, const_cast<char*>("um"));
            OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXEL_SIZE, 0, 0, &x);
            OpxCalSpatialAttr(cal, OPXCAL_SP_SET_PIXEL_SIZE, 1, 0, &y);
            offerCalibration(window, image, cal);
        }
    }
    // Channels split by the loader: colour pages that became grey frames,
    // channel c of page i in frame c x pages + i.
    LONG frames = 1, cls = -1;
    CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &cls);
    const bool colourFile = file.colorModel == CORFFL_MODEL_RGB || file.colorModel == CORFFL_MODEL_RGBX
        || file.colorModel == CORFFL_MODEL_RGB_PLANES;
    const bool grey = cls == IMC_GRAY || cls == IMC_GRAY12 || cls == IMC_GRAY16;
    LONG channels = 1;
    if (colourFile && grey && r.channels > 1) {
        for (LONG c = std::min<LONG>(LONG(r.channels), 3); c > 1; --c)
            if (frames % c == 0) {
                channels = c;
                break;
            }
    }
    const LONG perChannel = std::max<LONG>(frames / channels, 1);
    const bool named = channels > 1 || (r.channels == 1 && !r.names.empty());
    const double zStep = r.voxelZ * 1e6;
    for (LONG c = 0; c < channels; ++c) {
        const size_t known = static_cast<size_t>(c);
        std::string name = known < r.names.size() ? r.names[known] : std::string();
        if (name.empty()) {
            char fallback[32];
            std::snprintf(fallback, sizeof fallback, "Channel %ld", long(c + 1));
            name = fallback;
        }
        std::vector<uint8_t> ramp;
        if (known < r.colours.size()) {
            const uint32_t colour = r.colours[known];
            const unsigned red = colour & 0xFF, green = colour >> 8 & 0xFF, blue = colour >> 16 & 0xFF;
            if (red + green + blue > 128) {
                ramp.resize(768);
                for (unsigned i = 0; i < 256; ++i) {
                    ramp[i] = uint8_t(red * i / 255);
                    ramp[256 + i] = uint8_t(green * i / 255);
                    ramp[512 + i] = uint8_t(blue * i / 255);
                }
            }
        }
        for (LONG i = 0; i < perChannel; ++i) {
            const int frame = static_cast<int>(c * perChannel + i);
            const double z = double(uint32_t(i) % r.zPlanes) * zStep;
            CorImgSetFrameData(image, &z, 8, -880, frame);
            if (r.timePoints > 1) {
                const uint32_t t = uint32_t(i) / r.zPlanes;
                const double seconds = t < r.stamps.size() ? r.stamps[t] : r.interval > 0 ? r.interval * t : double(t);
                FILETIME time {};
                if (std::isfinite(seconds) && KsDateToFileTime(seconds / 86400, &time))
                    CorImgSetFrameData(image, &time, 8, -863, frame);
            }
            if (named)
                CorImgSetFrameData(image, name.c_str(), static_cast<LONG>(name.size() + 1), -878, frame);
            if (!ramp.empty())
                attachLut(image, frame, ramp.data());
            numberFrame(window, image, frame);
        }
    }
}

// ---- EXIF values of JPEG files (controls 0x5702 and 0x5703 of the JPEG
// module: the descriptor and the data of a tag in an IFD).
constexpr LONG kCtlExifDescriptor = 0x5702, kCtlExifSize = 0xD703, kCtlExifData = 0x5703;
// IFD selectors: 0 the first image directory, 2 the EXIF directory.
constexpr LONG kExifIfd0 = 0, kExifIfdExif = 2;
constexpr WORD kTagExifPointer = 34665, kTagExposureTime = 33434, kTagExif41991 = 41991;

bool exifData(CorFflFile& file, LONG ifd, WORD tag, WORD type, uint32_t count, std::vector<uint8_t>& out)
{
    CorFflTagDescriptor d {};
    if (CorFflControl(&file, kCtlExifDescriptor, ifd, tag, &d) != 0 || d.type != type || (count && d.count != count))
        return false;
    LONG size = 0;
    if (CorFflControl(&file, kCtlExifSize, ifd, tag, &size) != 0 || size <= 0 || size > 65536)
        return false;
    out.assign(static_cast<size_t>(size), 0);
    return CorFflControl(&file, kCtlExifData, ifd, tag, out.data()) == 0;
}

// Whether the EXIF block of the JPEG file is big-endian ("MM"): the APP1
// segment that begins "Exif" is found by walking the segments from the start
// of the file (read through its descriptor, without moving it).
bool exifBigEndian(CorFflFile& file, bool& big)
{
    LONG fd = -1;
    if (CorFflControl(&file, CORFFL_CTL_SYSTEM_HANDLE, 0, 0, &fd) != 0 || fd < 0)
        return false;
    uint8_t head[12];
    if (::pread(fd, head, 2, 0) != 2 || head[0] != 0xFF || head[1] != 0xD8)
        return false;
    off_t at = 2;
    for (int segment = 0; segment < 64; ++segment) {
        if (::pread(fd, head, sizeof head, at) != ssize_t(sizeof head) || head[0] != 0xFF)
            return false;
        const unsigned length = unsigned(head[2]) << 8 | head[3];
        if (head[1] == 0xE1 && length >= 10 && std::memcmp(head + 4, "Exif\0\0", 6) == 0)
            return byteOrderMark(head + 10, big);
        if (head[1] == 0xDA || length < 2) // the pixels begin
            return false;
        at += 2 + off_t(length);
    }
    return false;
}

double exifRational(const std::vector<uint8_t>& data, bool big)
{
    auto word = [&](size_t at) {
        const uint8_t* p = &data[at];
        return big ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                   : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    };
    const uint32_t denominator = word(4);
    return denominator ? double(word(0)) / double(denominator) : 0.0;
}

} // namespace

LONG stackPlanes(CorFflFile& file)
{
    RawTiff raw(file);
    if (!raw.open() || (!raw.entry(kTagUic2) && !raw.entry(kTagUic1)))
        return 0;
    UicRecord record;
    return readUicRecord(raw, record) && record.planes > 1 ? static_cast<LONG>(record.planes) : 0;
}

void readVendorMetadata(HWND window, CorFflFile& file, CORIMG image, const char* path)
{
    RawTiff raw(file);
    if (!raw.open())
        return;
    // The camera record, else the LSM record, else the stack record; the
    // FluoView texts unless the file is an LSM file.
    CameraRecord camera;
    const bool haveCamera = readCameraRecord(raw, camera);
    LsmRecord lsm;
    const bool haveLsm = !haveCamera && readLsmRecord(raw, lsm);
    FluoViewRecord fluoView;
    if (!haveLsm && parseFluoViewText(imageText(image, COR_CTL_COMMENT), fluoView)) {
        parseFluoViewHeader(raw, fluoView);
        applyFluoViewRecord(window, image, fluoView);
        applyFluoViewStamps(window, file, image, fluoView);
    }
    if (haveCamera) {
        applyCameraRecord(window, image, camera, path);
        return;
    }
    if (haveLsm) {
        applyLsmRecord(window, file, image, lsm, path);
        return;
    }
    if (!raw.entry(kTagUic2) && !raw.entry(kTagUic1))
        return;
    UicRecord record;
    if (!readUicRecord(raw, record))
        return;
    LONG pages = 1;
    if (CorFflControl(&file, CORFFL_CTL_IMAGE_COUNT, 0, 0, &pages) != 0)
        pages = 1;
    if (record.planes > 1 && pages == 1)
        loadPlanes(raw, image, record.planes);
    applyUicRecord(window, image, record);
}

void readExifValues(CorFflFile& file, CORIMG image, int frame)
{
    std::vector<uint8_t> data;
    // The EXIF directory, through its pointer or its values.
    bool exif = exifData(file, kExifIfd0, kTagExifPointer, 4, 1, data);
    std::vector<uint8_t> exposure, gain;
    const bool haveExposure = exifData(file, kExifIfdExif, kTagExposureTime, 5, 1, exposure);
    const bool haveGain = exifData(file, kExifIfdExif, kTagExif41991, 5, 1, gain);
    exif = exif || haveExposure || haveGain;
    if (!exif)
        return;
    const std::pair<WORD, LONG> texts[2] = {{271, -844}, {272, -842}};
    for (const auto& [tag, block] : texts) {
        if (!exifData(file, kExifIfd0, tag, 2, 0, data))
            continue;
        const std::string text(reinterpret_cast<const char*>(data.data()),
            strnlen(reinterpret_cast<const char*>(data.data()), data.size()));
        CorImgSetFrameData(image, text.c_str(), static_cast<LONG>(text.size() + 1), block, frame);
    }
    bool big = false;
    if ((haveExposure || haveGain) && exifBigEndian(file, big)) {
        if (haveExposure && exposure.size() == 8) {
            const double v = exifRational(exposure, big);
            CorImgSetFrameData(image, &v, 8, -854, frame);
        }
        if (haveGain && gain.size() == 8) {
            const double v = exifRational(gain, big);
            CorImgSetFrameData(image, &v, 8, -853, frame);
        }
    }
}

} // namespace stdfile
