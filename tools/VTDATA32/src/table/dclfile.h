// The measurement list file (*.dcl): the column list as a source-by-source
// list of measurements, so that a user or a macro can set up the same
// table again.  This is the format alone; resolving the entries against the
// registry is the collector's.
//
// Layout, integers little-endian:
//
//   uint32 magic 0x78991499
//   int32  version 1 (files of version 1 or lower are read)
//   int32  count
//   count x entry:
//     int32  subIndex
//     string varName      (empty: the derived name)
//     string dataSet
//     string name
//     string userName     } only when dataSet is "UserDefModuleID"
//     string expression   }
//
//   string: a length, then the characters without terminator.
//     length < 255        1 byte
//     255 .. 65533        0xFF, uint16
//     longer              0xFF, uint16 0xFFFF, uint32
//     wide (read only)    0xFF, uint16 0xFFFE, then the length in characters
//                         in the same scheme and UTF-16LE characters
//
// Strings are written as the program's 8-bit text (UTF-8); wide strings are
// turned into it when read.
//
//     std::string bytes = vtdata::writeDcl(entries);
//     vtdata::DclRead read = vtdata::readDcl(bytes);
//     if (read.status != vtdata::DclStatus::Ok) ...   // entries read so far kept
#ifndef VTDATA32_DCLFILE_H
#define VTDATA32_DCLFILE_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vtdata {

inline constexpr uint32_t kDclMagic = 0x78991499u;
inline constexpr int32_t kDclVersion = 1;
// The data set of user-defined measurements, whose entries carry a name and
// an expression.
inline constexpr std::string_view kUserDataSet = "UserDefModuleID";

struct DclEntry {
    int32_t subIndex = 0;
    std::string varName;
    std::string dataSet;
    std::string name;
    std::string userName;   // user-defined measurements only
    std::string expression; // user-defined measurements only

    bool isUserDefined() const { return dataSet == kUserDataSet; }
    bool operator==(const DclEntry&) const = default;
};

enum class DclStatus {
    Ok,
    NotAList,   // the magic is not there
    Newer,      // a version above 1
    Truncated,  // the file ends before its count says (or a length runs past it)
    CannotOpen, // loadDcl: the file could not be read
};

struct DclRead {
    DclStatus status = DclStatus::Ok;
    std::vector<DclEntry> entries; // with Truncated: the whole entries before the end
};

std::string writeDcl(std::span<const DclEntry> entries);
DclRead readDcl(std::string_view bytes);

// Writes the list to `path` through the program's one safe writer (a
// temporary file renamed over the target): 0, or the errno of the failure,
// the old file then kept whole.
int saveDcl(const std::string& path, std::span<const DclEntry> entries);
// Reads the file at `path`: CannotOpen when it cannot be read.
DclRead loadDcl(const std::string& path);

// The user's words for a status other than Ok, in the texts the collector
// shows (the first two are the file's own messages).
const char* dclStatusText(DclStatus status);

} // namespace vtdata

#endif // VTDATA32_DCLFILE_H
