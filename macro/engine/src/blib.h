// The library's own helpers, shared by its files (blib_*.cpp): reading
// arguments, the table entry of a function, and each file's table.
//
// A library function takes its arguments in registers (a missing Optional
// argument is tagged T_ERRVAL) and leaves its result in ret.  Names carry
// no "$": Left$ and Left are the same function.
#pragma once

#include "bstate.h"

#include <cctype>
#include <cstdint>
#include <span>
#include <string>

namespace vtbeng {

OpenFile* findFile(State& S, int n);

namespace lib {

inline bool has(const Value* a, int n, int k)
{
    return k < n && a[k].tag != T_ERRVAL;
}

inline std::string sArg(const Value* a, int k)
{
    return toStr(a[k]);
}
inline int32_t lArg(const Value* a, int k)
{
    return toLong(a[k]);
}
inline double dArg(const Value* a, int k)
{
    return toDouble(a[k]);
}

inline void checkLength(State& S, size_t n)
{
    if (n > S.opt.memoryLimit)
        raiseError(ERR_STRING_SPACE);
}

inline std::string lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A date serial as year, month and day; its day of the week (1 = firstDay).
void civilOf(double serial, int& y, int& m, int& d);
int weekdayOf(double serial, int firstDay);

struct LibEntry {
    const char* name;
    LibFn fn;
    int minArgs, maxArgs;
    VType ret;
    uint32_t refArgs;
};

// Each file's functions.
std::span<const LibEntry> stringsFunctions();
std::span<const LibEntry> formatFunctions();
std::span<const LibEntry> numbersFunctions();
std::span<const LibEntry> arraysFunctions();
std::span<const LibEntry> datesFunctions();
std::span<const LibEntry> dialogsFunctions();
std::span<const LibEntry> filesFunctions();
std::span<const LibEntry> binaryFunctions();

} // namespace lib
} // namespace vtbeng
