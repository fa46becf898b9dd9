// Pseudo-colour files under the fuzzer: whatever the bytes, the file is
// read into a state, the display table and every level's division are made
// from what was read, and the state is written again and read back the
// same; nothing may crash, leak or hang.
#include "pcmodel.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vtlut::PseudoColorState state {};
    if (vtlut::DecodePscFile(data, size, state) != vtlut::PscReadError::None)
        return 0;
    uint8_t table[768];
    vtlut::BuildPseudoColorTable(state, table);
    for (int level = -1; level <= 256; ++level)
        if (vtlut::DivisionOfLevel(state, level) > state.divisions)
            __builtin_trap();
    const auto again = vtlut::EncodePscFile(state);
    if (again.size() != vtlut::PscFileBytes(state.divisions))
        __builtin_trap();
    vtlut::PseudoColorState reread {};
    if (vtlut::DecodePscFile(again.data(), again.size(), reread) != vtlut::PscReadError::None)
        __builtin_trap();
    uint8_t tableAgain[768];
    vtlut::BuildPseudoColorTable(reread, tableAgain);
    if (std::memcmp(table, tableAgain, sizeof table) != 0)
        __builtin_trap();
    return 0;
}
