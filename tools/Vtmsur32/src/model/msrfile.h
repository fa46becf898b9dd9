// Measurement files (*.msr): the byte layout of a saved measurement
// document as plain data, written whole into memory and read back from
// memory, so that the tool, its tests and the fuzzer share one reader.
//
//     vtmsur::msrfile::Contents c;
//     c.features.push_back({.kind = 1, .id = 1, .name = "L1", .dataCode = 3, .points = {0, 0, 10, 0}});
//     std::vector<uint8_t> bytes = vtmsur::msrfile::Encode(c);
//     vtmsur::msrfile::Contents back;
//     std::string why;
//     int error = vtmsur::msrfile::Decode(bytes.data(), bytes.size(), back, why);   // kFileOk
//
// Layout, little-endian (strings in the object archive's string form,
// appfw/archive.h: 8-bit text written, UTF-16 read into UTF-8):
//
//   u32 magic 0x53550052
//   u8 15, "MeasurementsDoc"            identifier, as an archive string
//   u32 version                          0x04050000 written; major = top byte,
//                                        minor = bits 16-23
//   u32 width, u32 height                the active image's size at saving (0 0: none)
//   u32 F, then F feature records:
//     kind 19 (spot count):  u32 kind, u32 id, string name, u32 data code,
//                            u32 object count k, u32 point total P,
//                            k x u32 points of each outline, P x (i32 x, i32 y)
//     every other kind:      u32 kind, u32 id, string name, u32 data code,
//                            u32 n, n x (i32 x, i32 y), u32 r, r x u32 source ids
//   u32 M, then M x 36 bytes: u32 feature id, u32 measurement code,
//                             u32 pass flag, f64 nominal, f64 lower, f64 upper
//   u32 N, N x u32                       the value-display list (minor 5 and on)
//
// Decoding trusts nothing: every count is bounded by the bytes that remain
// before anything is reserved, and a failure leaves `out` empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vtmsur::msrfile {

inline constexpr uint32_t kMagic = 0x53550052;
inline constexpr const char* kIdentifier = "MeasurementsDoc";
inline constexpr uint32_t kVersionWritten = 0x04050000;
// The length of a file without features, entries or value-display values.
inline constexpr size_t kEmptyFileSize = 44;

// The last file error of the tool's file operations.
enum FileError : int {
    kFileOk = 0,
    kFileCannotOpen = 2,
    kFileWrongFormat = 3,
    kFileWrongVersion = 4,
    kFileCannotRead = 5,
    kFileCannotWrite = 6,
};

// One stored feature.  `dataCode` is the code the tool uses: a spot
// count's stored code when it is 0 or more, otherwise the kind's primary
// value; `storedDataCode` is what the file holds.
struct FeatureRecord {
    int32_t kind = -1;
    uint32_t id = 0;
    std::string name;
    int32_t dataCode = -1;
    int32_t storedDataCode = -1;
    std::vector<int32_t> points;        // x and y of each point in turn, image pixels
    std::vector<uint32_t> sources;      // ids of the features it is built from
    std::vector<uint32_t> outlineSizes; // spot count: the point count of each object's outline
    friend bool operator==(const FeatureRecord&, const FeatureRecord&) = default;
};

struct MeasurementRecord {
    uint32_t featureId = 0;
    uint32_t code = 0;
    uint32_t pass = 0;
    double nominal = 0;
    double lower = 0;
    double upper = 0;
    friend bool operator==(const MeasurementRecord&, const MeasurementRecord&) = default;
};

struct Contents {
    uint32_t version = kVersionWritten;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<FeatureRecord> features;
    std::vector<MeasurementRecord> entries;
    std::vector<uint32_t> valueDisplay;
    friend bool operator==(const Contents&, const Contents&) = default;
};

// The file's bytes, always with version 0x04050000 and the value-display
// list (`version` is not looked at).  A spot count writes its outline
// sizes and points; other kinds their points and sources.
std::vector<uint8_t> Encode(const Contents& contents);

// Reads a whole file.  kFileOk, or kFileWrongFormat (magic, identifier,
// version below 4.0), kFileWrongVersion (above 4.255 or minor above 5) or
// kFileCannotRead (short, a bad string, a count beyond the bytes), with
// `why` in words and `out` left empty.  Bytes after the last field are
// ignored.
int Decode(const uint8_t* data, size_t size, Contents& out, std::string& why);

// Whether the first bytes of a file are a measurement file's: magic,
// identifier and a version with major 4 and minor below 6.
bool Probe(const uint8_t* data, size_t size);

// The kind's own measurement code as a loaded record takes it.
int32_t LoadedDataCode(int32_t kind, int32_t stored);

} // namespace vtmsur::msrfile
