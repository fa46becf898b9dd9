// The scan-list decoder under the fuzzer: the runs it gives are never more
// than the input's bytes hold.
#define VTBLOB32_OUTLINE_DECODER_ONLY
#include "outlinefile.cpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace blob::outlinefile;
    const ScanList list = decodeScanList(data, size, 16);
    size_t runs = 0;
    for (const auto& range : list.ranges) {
        if (!range.empty() && range.size() != static_cast<size_t>(list.rows()))
            std::abort();
        for (const auto& row : range)
            runs += row.size();
    }
    if (runs > size / 4 || list.ranges.size() > 16)
        std::abort();
    return 0;
}
