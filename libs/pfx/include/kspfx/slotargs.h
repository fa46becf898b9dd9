// A macro command's arguments read slot by slot from its request, for the
// tools that read them so rather than through the dispatch's typed
// readers.  A slot the vocabulary marks `I` carries a 16-bit value in its
// low half, `F` the bits of a single, `S` the address of a text.  A slot
// the request does not carry reads as 0 (as "" for a text).  Header only.
#ifndef KSPFX_SLOTARGS_H
#define KSPFX_SLOTARGS_H

#include "macrodispatch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace pfx {

inline bool hasSlot(const MacroCall& c, int i)
{
    return c.request && i >= 0 && i < c.request->argCount && i < MACRO_MAX_ARGS;
}

inline LONG_PTR slot(const MacroCall& c, int i)
{
    return hasSlot(c, i) ? c.request->values[i] : 0;
}

// An `I` argument read as unsigned 16 bits (-1 arrives as 65535).
inline int argU16(const MacroCall& c, int i)
{
    return static_cast<int>(slot(c, i) & 0xFFFF);
}

// An `F` argument: the single's 32 bits.
inline float argFloat(const MacroCall& c, int i)
{
    const uint32_t bits = static_cast<uint32_t>(slot(c, i) & 0xFFFFFFFF);
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// An `S` argument, "" when the slot holds no text: read within the slot's
// bytes and never beyond kLongestArgText bytes, so that a text too long for
// what it names is seen as such (a text of kLongestArgText bytes or more is
// cut there, and the callers refuse it) without reading further.
inline constexpr size_t kLongestArgText = 4096;
inline std::string argText(const MacroCall& c, int i)
{
    if (!hasSlot(c, i) || c.request->values[i] == 0 || (c.request->flags[i] & MACRO_ARG_TEXT) == 0)
        return {};
    size_t limit = kLongestArgText;
    if (c.request->sizes[i] > 0)
        limit = std::min(limit, static_cast<size_t>(c.request->sizes[i]));
    const char* p = reinterpret_cast<const char*>(c.request->values[i]);
    return std::string(p, strnlen(p, limit));
}

} // namespace pfx

#endif // KSPFX_SLOTARGS_H
