// Measurement files: the writer and reader of the layout in msrfile.h.
#include "msrfile.h"

#include "measfeatures.h"

#include <appfw/archive.h>

#include <new>

namespace vtmsur::msrfile {

namespace {

constexpr int kKindSpots = 19;
constexpr uint32_t kLowestVersion = 0x04000000;
constexpr uint32_t kHighestVersion = 0x04FFFFFF;
constexpr uint32_t kHighestMinor = 5;
// The smallest feature record: kind, id, an empty name, data code and two counts.
constexpr size_t kSmallestFeature = 4 + 4 + 1 + 4 + 4 + 4;
// Three 32-bit fields and three doubles, 12 + 24 bytes. It must match the fields that Encode
// writes and Decode reads per entry, as the count check relies on it.
constexpr size_t kMeasurementSize = 36;

uint32_t minorOf(uint32_t version)
{
    return (version >> 16) & 0xFF;
}

std::string hex(uint32_t v)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s = "0x";
    // Starts at the top four bits and keeps leading zeros, so 5 becomes 0x00000005.
    for (int shift = 28; shift >= 0; shift -= 4)
        s.push_back(digits[(v >> shift) & 0xF]);
    return s;
}

// A failure with its error code; the archive's own failures are read errors.
struct Refusal {
    int error;
    std::string why;
};

// A count of items of at least `each` bytes that the remaining bytes can hold.
uint32_t boundedCount(appfw::Archive& in, size_t each, const char* what)
{
    uint32_t n = 0;
    in >> n;
    // The product is taken in 64 bits: 0x40000000 items of 4 bytes would wrap to 0 in 32 bits and
    // pass. `each` is a minimum, so passing does not prove that the items are complete.
    if (static_cast<uint64_t>(n) * each > in.Remaining())
        throw Refusal {kFileCannotRead,
            std::string("the file gives ") + std::to_string(n) + " " + what + " but holds only "
                + std::to_string(in.Remaining()) + " more bytes"};
    return n;
}

// The magic, identifier and version; kFileOk or the refusal's code.
int readHead(appfw::Archive& in, uint32_t& version, std::string& why)
{
    // Format and version refusals are returned, while the archive's own exceptions pass through to
    // Decode and Probe, which both catch them.
    uint32_t magic = 0;
    in >> magic;
    if (magic != kMagic) {
        why = "the file does not start with the magic number of a measurement file (" + hex(magic) + ")";
        return kFileWrongFormat;
    }
    if (in.ReadString() != kIdentifier) {
        why = "the file does not name itself a measurement document";
        return kFileWrongFormat;
    }
    in >> version;
    if (version < kLowestVersion) {
        why = "the file's version " + hex(version) + " is older than 4.0";
        return kFileWrongFormat;
    }
    // Two tests are needed because kHighestVersion spans the whole of major 4: 0x04060000 lies
    // below it and is stopped by its minor alone. The low 16 bits do not matter, so 0x0405FFFF is
    // accepted.
    if (version > kHighestVersion || minorOf(version) > kHighestMinor) {
        why = "the file's version " + hex(version) + " is newer than 4.5";
        return kFileWrongVersion;
    }
    return kFileOk;
}

void readFeature(appfw::Archive& in, FeatureRecord& f)
{
    uint32_t kind = 0, code = 0;
    in >> kind >> f.id;
    f.kind = static_cast<int32_t>(kind);
    f.name = in.ReadString();
    in >> code;
    f.storedDataCode = static_cast<int32_t>(code);
    // Both codes are kept, as they can differ: outside spot counts the stored one has no influence
    // on dataCode.
    f.dataCode = LoadedDataCode(f.kind, f.storedDataCode);
    if (f.kind == kKindSpots) {
        const uint32_t objects = boundedCount(in, 4, "spot outlines");
        uint32_t total = 0;
        in >> total;
        f.outlineSizes.resize(objects);
        for (uint32_t& n : f.outlineSizes)
            in >> n;
        // The total stands before the outline sizes in the file, so it can be checked only once
        // they are read; boundedCount, which checks right after reading a count, does not fit
        // here.
        if (static_cast<uint64_t>(total) * 8 > in.Remaining())
            throw Refusal {kFileCannotRead, "a spot count gives more outline points than the file holds"};
        // Each point is two 32-bit values, x then y, so 3 points make 6 elements and take 24
        // bytes.
        f.points.resize(static_cast<size_t>(total) * 2);
    } else {
        const uint32_t n = boundedCount(in, 8, "points");
        f.points.resize(static_cast<size_t>(n) * 2);
    }
    for (int32_t& c : f.points)
        in >> c;
    // Spot counts have no source list in the file; reading one would consume the start of the next
    // record.
    if (f.kind != kKindSpots) {
        f.sources.resize(boundedCount(in, 4, "source features"));
        for (uint32_t& id : f.sources)
            in >> id;
    }
}

} // namespace

int32_t LoadedDataCode(int32_t kind, int32_t stored)
{
    if (kind == kKindSpots)
        return stored >= 0 ? stored : -1;
    return PrimaryValue(kind);
}

std::vector<uint8_t> Encode(const Contents& c)
{
    std::vector<uint8_t> bytes;
    // This is only an estimate, at 64 bytes per feature; longer names or point lists make the
    // vector grow.
    bytes.reserve(
        kEmptyFileSize + c.features.size() * 64 + c.entries.size() * kMeasurementSize + c.valueDisplay.size() * 4);
    appfw::Archive out(bytes);
    out << kMagic;
    out.WriteString(kIdentifier);
    out << kVersionWritten << c.width << c.height;
    out << static_cast<uint32_t>(c.features.size());
    for (const FeatureRecord& f : c.features) {
        out << static_cast<uint32_t>(f.kind) << f.id;
        out.WriteString(f.name);
        // The code in use is written, not storedDataCode, so loading and saving a file can change
        // this field.
        out << static_cast<uint32_t>(f.dataCode);
        // An odd last coordinate is dropped: 5 values count as 2 points. The count and the bytes
        // written below both come from this number and so agree.
        const uint32_t pointCount = static_cast<uint32_t>(f.points.size() / 2);
        if (f.kind == kKindSpots) {
            out << static_cast<uint32_t>(f.outlineSizes.size()) << pointCount;
            for (uint32_t n : f.outlineSizes)
                out << n;
        } else {
            out << pointCount;
        }
        out.Write(f.points.data(), static_cast<size_t>(pointCount) * 8);
        if (f.kind != kKindSpots) {
            out << static_cast<uint32_t>(f.sources.size());
            out.Write(f.sources.data(), f.sources.size() * 4);
        }
    }
    out << static_cast<uint32_t>(c.entries.size());
    for (const MeasurementRecord& m : c.entries)
        out << m.featureId << m.code << m.pass << m.nominal << m.lower << m.upper;
    out << static_cast<uint32_t>(c.valueDisplay.size());
    out.Write(c.valueDisplay.data(), c.valueDisplay.size() * 4);
    out.Close();
    return bytes;
}

int Decode(const uint8_t* data, size_t size, Contents& out, std::string& why)
{
    out = {};
    why.clear();
    // Everything is read into this local and moved to `out` after the last field, so a failure
    // halfway exposes no partial contents.
    Contents c;
    try {
        appfw::Archive in(data, size);
        if (const int error = readHead(in, c.version, why))
            return error;
        in >> c.width >> c.height;
        // Resizing is allowed only after the count has been checked against the smallest record,
        // 21 bytes; the reads in readFeature then check each record's own lists.
        c.features.resize(boundedCount(in, kSmallestFeature, "features"));
        for (FeatureRecord& f : c.features)
            readFeature(in, f);
        c.entries.resize(boundedCount(in, kMeasurementSize, "measurement entries"));
        for (MeasurementRecord& m : c.entries)
            in >> m.featureId >> m.code >> m.pass >> m.nominal >> m.lower >> m.upper;
        // Files of minor 4 and below end after the entries, so their list stays empty; looking for
        // a count there would run past the end.
        if (minorOf(c.version) >= 5) {
            c.valueDisplay.resize(boundedCount(in, 4, "value-display values"));
            for (uint32_t& v : c.valueDisplay)
                in >> v;
        }
    } catch (const Refusal& r) {
        why = r.why;
        return r.error;
    } catch (const appfw::ArchiveException& e) {
        why = std::string("the file is cut short or damaged (") + e.what() + ")";
        return kFileCannotRead;
    } catch (const std::bad_alloc&) {
        // A count that passes the byte check can still exhaust memory, because a FeatureRecord
        // takes more room in memory than its smallest form in the file.
        why = "there is no memory for the file's features";
        return kFileCannotRead;
    }
    out = std::move(c);
    return kFileOk;
}

bool Probe(const uint8_t* data, size_t size)
{
    try {
        appfw::Archive in(data, size);
        uint32_t version = 0;
        std::string why;
        // Only the head is read, so Decode may still refuse a file that passes here.
        return readHead(in, version, why) == kFileOk;
    } catch (const appfw::ArchiveException&) {
        return false;
    }
}

} // namespace vtmsur::msrfile
