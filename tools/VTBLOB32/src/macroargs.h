// The arguments of the tool's macro commands, shared by the files that
// serve them.  A slot the vocabulary marks `I` carries a 16-bit value in its
// low half, `L` a 32-bit value and `F` the bits of a single; outputs are
// written only when the slot is an output block of at least the bytes
// written.
#ifndef VTBLOB32_MACROARGS_H
#define VTBLOB32_MACROARGS_H

#include "kspfx/slotargs.h"
#include "vtblob32_macro.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace blob {

inline constexpr LONG kNoWindow = -6;
inline constexpr LONG kBadArgument = -7;
inline constexpr LONG kNoArea = -8;
inline constexpr LONG kNoSet = -10;
inline constexpr LONG kOutputCommand = 26230; // VtOutput of the main program

// A failure said on the error output (sayFailure, and messages that stand
// for a box while a macro runs), counted by the tool kit.
void countSaidFailure();

// A command's failure in words on the error output, once: a macro command
// shows no message box, and its code alone says little to whoever reads the
// run.  Answers the code.
inline LONG sayFailure(const char* command, LONG code, const char* why)
{
    std::fprintf(stderr, "Count/Size: %s: %s (%ld)\n", command, why, static_cast<long>(code));
    countSaidFailure();
    return code;
}

// A file a command could not read or write (the file library's -992; -981
// and -985 for an outline file that is damaged or of a newer version)
// answers the commands' code for a wrong argument: the file named cannot be
// used.  The reason was said where the file failed.
inline LONG fileRefused(LONG code)
{
    return code == -992 || code == -981 || code == -985 ? kBadArgument : code;
}

// The common failures of a command that needs counted objects.
inline LONG sayNoObjects(const char* command, LONG code)
{
    return sayFailure(
        command, code, code == kNoWindow ? "no image window is active" : "no objects are counted on the active image");
}

// ---- Arguments ------------------------------------------------------------------

using pfx::argFloat;
using pfx::argText;
using pfx::argU16;
using pfx::hasSlot;
using pfx::slot;
// The longest text argument read; a file name of this length is refused.
inline constexpr size_t kLongestName = pfx::kLongestArgText;

// An `I` argument: the low 16 bits, sign-extended.
inline int arg16(const MacroCall& c, int i)
{
    return static_cast<int16_t>(slot(c, i) & 0xFFFF);
}

inline LONG arg32(const MacroCall& c, int i)
{
    return static_cast<LONG>(static_cast<uint32_t>(slot(c, i) & 0xFFFFFFFF));
}

// The output block of slot i when it holds at least `bytes`, else null.
inline void* output(const MacroCall& c, int i, size_t bytes)
{
    if (!hasSlot(c, i) || (c.request->flags[i] & MACRO_ARG_OUT) == 0 || c.request->values[i] == 0)
        return nullptr;
    const LONG size = c.request->sizes[i];
    if (size < 0 || static_cast<size_t>(size) < bytes)
        return nullptr;
    return reinterpret_cast<void*>(c.request->values[i]);
}

// The bytes behind output slot i (0 when it is none).
inline size_t outputSize(const MacroCall& c, int i)
{
    if (!hasSlot(c, i) || (c.request->flags[i] & MACRO_ARG_OUT) == 0 || c.request->values[i] == 0)
        return 0;
    return c.request->sizes[i] > 0 ? static_cast<size_t>(c.request->sizes[i]) : 0;
}

// The last output slot of the request: VtBlbGet sends its buffer in the
// third slot for the attribute codes and in the fourth for the others.
inline int outputSlot(const MacroCall& c)
{
    for (int i = (c.request ? c.request->argCount : 0) - 1; i >= 0; --i)
        if (hasSlot(c, i) && (c.request->flags[i] & MACRO_ARG_OUT) != 0)
            return i;
    return -1;
}

template<typename T> bool put(const MacroCall& c, int i, T value)
{
    void* out = output(c, i, sizeof(T));
    if (!out)
        return false;
    std::memcpy(out, &value, sizeof(T));
    return true;
}

} // namespace blob

#endif // VTBLOB32_MACROARGS_H
