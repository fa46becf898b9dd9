// The measurement file reader under the fuzzer: every input is read or
// refused with a code, a refused input leaves nothing read, what is read
// never holds more than its bytes, and it is written and read back the same.
#include "msrfile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vtmsur::msrfile;
    Contents c;
    std::string why;
    const int error = Decode(data, size, c, why);
    if (error != kFileOk) {
        if (!(c == Contents {}) || why.empty()
            || (error != kFileWrongFormat && error != kFileWrongVersion && error != kFileCannotRead))
            std::abort();
        return 0;
    }
    size_t items = c.entries.size() * 9 + c.valueDisplay.size();
    for (const FeatureRecord& f : c.features)
        items += f.points.size() + f.sources.size() + f.outlineSizes.size();
    // Four bytes an item at least: a file never decodes to more than it holds.
    if (items > size / 4 || !Probe(data, size))
        std::abort();
    const std::vector<uint8_t> again = Encode(c);
    Contents back;
    if (Decode(again.data(), again.size(), back, why) != kFileOk)
        std::abort();
    back.version = c.version;
    // A 4.4 file gains an empty value-display list; stored data codes are rewritten as loaded.
    for (FeatureRecord& f : c.features)
        f.storedDataCode = f.dataCode;
    // Tolerances may be NaN, which equals nothing: the entries are compared
    // by the bytes they write.
    if (back.features != c.features || back.valueDisplay != c.valueDisplay || back.width != c.width
        || back.height != c.height || back.entries.size() != c.entries.size() || Encode(back) != again)
        std::abort();
    return 0;
}
