// The slots of a VtDc request as the command's table gives them: before a
// command reads anything, its request must carry every slot of the table
// with the kind the table says (a plain value, an input text, an input or
// output block of the bytes the command reads or writes), so that no
// request is read past its arguments.
#ifndef VTDATA32_MACROARGS_H
#define VTDATA32_MACROARGS_H

#include "vtdata32_macro.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

namespace vtdata {

enum class Slot {
    Value,   // a plain value (I, L)
    Text,    // an input text (S)
    In,      // an input block (In)
    Out,     // an output block (Out)
    OutText, // an output text (SOut)
};

// Whether the request's first slots are of these kinds; says which is not
// on the error output otherwise.
bool slotsAre(const MacroCall& call, std::initializer_list<Slot> kinds, const char* command);

inline int arg16(const MacroCall& c, int i)
{
    return static_cast<int16_t>(c.request->values[i] & 0xFFFF);
}

inline int32_t arg32(const MacroCall& c, int i)
{
    return static_cast<int32_t>(static_cast<uint32_t>(c.request->values[i] & 0xFFFFFFFF));
}

// An input text, read no further than `limit` bytes.
std::string argText(const MacroCall& c, int i, size_t limit = 65536);
inline bool hasText(const MacroCall& c, int i)
{
    return c.request->values[i] != 0;
}

// The bytes of block slot i (0 when the slot gives none).
inline size_t blockSize(const MacroCall& c, int i)
{
    return c.request->sizes[i] > 0 ? static_cast<size_t>(c.request->sizes[i]) : 0;
}

inline void* blockOf(const MacroCall& c, int i)
{
    return reinterpret_cast<void*>(c.request->values[i]);
}

} // namespace vtdata

#endif // VTDATA32_MACROARGS_H
