// Object outline files (*.out), the form in which the Count/Size tool keeps
// object outlines and through which the measurement tool exchanges its
// features with it: plain data, read and written here without the tool.
//
// Binary form (little-endian): i16 0, "VtWin Blob Outline " CR LF, "v30"
// CR LF, i16 object count N, N point blocks (u16 count n, n x (i16 x,
// i16 y)), then N trailers of 47 bytes (i16 type, i16 index, i16 first
// reserved value, i16 name flag, i16 second reserved value, f64 value,
// 8 zero bytes, 21 name bytes padded with zeros).  The reader also takes
// line ends of one byte, files without the header (the count first) and
// files whose trailers are missing or cut short; it refuses versions
// above 30 and the text form.
//
//     std::vector<vtmsur::OutlineObject> objects;
//     const vtmsur::OutlineRead r = vtmsur::DecodeOutlineFile(bytes, objects);
//     if (r.status == vtmsur::OutlineStatus::ok) ...
#ifndef VTMSUR32_OUTLINEXCHANGE_H
#define VTMSUR32_OUTLINEXCHANGE_H

#include "planegeom.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vtmsur {

// Outline types.
enum OutlineType : int {
    kOutlinePolygon = 0,   // closed polygon (its last point repeats the first)
    kOutlineTwoLines = 1,  // two line segments, 4 points
    kOutlineLine = 2,      // one line, 2 points
    kOutlinePolyline = 3,  // open polyline
    kOutlineThickness = 4, // one or two thickness lines, 2 or 4 points
};

inline constexpr int kOutlineMaxPoints = 32000;
inline constexpr int kOutlineVersion = 30;
inline constexpr size_t kOutlineNameBytes = 21;
inline constexpr size_t kOutlineTrailerBytes = 47;
// An i16 holds the object count.
inline constexpr int kOutlineMaxObjects = 32767;
// Larger files are not read into memory: every object of the largest file
// the format can hold with the reader's point limit stays below it.
inline constexpr uint64_t kOutlineMaxFileBytes = uint64_t(512) << 20;

struct OutlineBounds {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct OutlineObject {
    int index = 0;
    int type = kOutlinePolyline;
    double value = 0;
    std::vector<Point> points; // at most kOutlineMaxPoints
    OutlineBounds bounds;      // filled for objects made from features; not stored
    int16_t reserved1 = 0;
    int16_t reserved2 = 0;
    std::string name; // at most kOutlineNameBytes bytes
};

enum class OutlineStatus {
    ok,
    notOutline, // too short, or nothing in it reads as an outline file
    newer,      // a version above kOutlineVersion
    textForm,   // the text form, which is not read
    damaged,    // a point block cut short
};

struct OutlineRead {
    OutlineStatus status = OutlineStatus::notOutline;
    int version = 0;         // of the header; 0 for a file without one
    bool header = false;     // the file has the "VtWin Blob Outline " header
    int lineEnd = 2;         // bytes of each line end of the header
    bool trailers = false;   // every object had its complete trailer
    std::string why() const; // the status in words, for the error output
};

// The file's bytes as objects.  `objects` holds what was read only when
// the status is ok (emptied otherwise).
OutlineRead DecodeOutlineFile(std::string_view bytes, std::vector<OutlineObject>& objects);

// The bytes of the file holding the objects (points beyond
// kOutlineMaxPoints and objects beyond kOutlineMaxObjects are left out;
// coordinates are stored as their low 16 bits; names are cut to
// kOutlineNameBytes bytes, at a character boundary).
std::string EncodeOutlineFile(const std::vector<OutlineObject>& objects);

// The name as the trailer keeps it: at most kOutlineNameBytes bytes, cut
// before a UTF-8 character that would not fit whole.
std::string OutlineName(std::string_view name);

// The closed polygon that stands for a circle inscribed in the bounding
// box: 2 x width points requested (at most kOutlineMaxPoints - 1) along
// the circle from angle 2 pi down to 0, repeats dropped, then the first
// point again.
std::vector<Point> CircleOutline(const OutlineBounds& bounds);

// Whole-file reading and writing.  ReadOutlineFile: the status of the
// bytes read (notOutline when the file cannot be read; `problem` then
// says why).  WriteOutlineFile writes through a temporary file renamed
// over the target: 0, or the errno of the failure (EINVAL for no objects).
OutlineRead ReadOutlineFile(
    const std::string& path, std::vector<OutlineObject>& objects, std::string* problem = nullptr);
int WriteOutlineFile(const std::string& path, const std::vector<OutlineObject>& objects);

} // namespace vtmsur

#endif // VTMSUR32_OUTLINEXCHANGE_H
