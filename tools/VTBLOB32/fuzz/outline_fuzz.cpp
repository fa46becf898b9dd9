// The outline file decoder under the fuzzer: every input decodes to a form
// and, for the readable forms, to blocks whose polygons lie in the input.
#define VTBLOB32_OUTLINE_DECODER_ONLY
#include "outlinefile.cpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace blob::outlinefile;
    const Decoded d = decode(data, size, 16);
    size_t points = 0;
    for (const Block& block : d.blocks)
        for (const Polygon& polygon : block)
            points += polygon.size();
    // Four bytes a point: a decoded file never holds more than its bytes.
    if (points > size / 4 || d.blocks.size() > 16 || (d.form == Form::Headerless && d.blocks.size() > 1))
        std::abort();
    return 0;
}
