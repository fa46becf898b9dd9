// Fuzz target of the measurement list reader: the input is the bytes of a
// list file.  Whatever the bytes, the reader answers one of its statuses;
// entries come only with Ok or Truncated; and the entries read, written
// again, read back as the same entries.
#include "dclfile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const vtdata::DclRead read = vtdata::readDcl(bytes);
    switch (read.status) {
    case vtdata::DclStatus::Ok:
    case vtdata::DclStatus::Truncated:
        break;
    case vtdata::DclStatus::NotAList:
    case vtdata::DclStatus::Newer:
        if (!read.entries.empty())
            std::abort();
        break;
    default:
        std::abort();
    }
    // No entry can hold more text than the file brings (a wide character
    // of two bytes becomes at most three bytes of 8-bit text).
    size_t text = 0;
    for (const vtdata::DclEntry& e : read.entries)
        text += e.varName.size() + e.dataSet.size() + e.name.size() + e.userName.size() + e.expression.size();
    if (text > size * 2)
        std::abort();
    const std::string again = vtdata::writeDcl(read.entries);
    const vtdata::DclRead back = vtdata::readDcl(again);
    if (back.status != vtdata::DclStatus::Ok || back.entries != read.entries)
        std::abort();
    return 0;
}
