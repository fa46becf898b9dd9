// A tool library for the transport tests: it serves a few commands through
// its macro entry and writes their outputs.
//
//   1  (text in, text out, block out of 8 bytes, plain value): writes the
//      text reversed into argument 2 (as far as it has room), {length of the
//      text, value * 2} into argument 3; returns 100 + value
//   2  (text out): fills all sizes[0] bytes of argument 1 with 'x', no
//      terminator; returns 2
//   3  returns the argument count it received
//   4  (plain values): returns the sum of its arguments
//   5  ends the process that serves it at once (a main program that goes
//      away in the middle of a request)
#include "vtmcall32.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

VT_EXPORT int WINAPI MacroExecFunction(HWND, int command, void* request, ProgressCallback*)
{
    auto* r = static_cast<MacroRequest*>(request);
    switch (command) {
    case 1: {
        const char* in = reinterpret_cast<const char*>(r->values[0]);
        char* out = reinterpret_cast<char*>(r->values[1]);
        const size_t length = in ? std::strlen(in) : 0;
        if (out && r->sizes[1] > 0) {
            const size_t n = std::min(length, static_cast<size_t>(r->sizes[1] - 1));
            for (size_t i = 0; i < n; ++i)
                out[i] = in[length - 1 - i];
            out[n] = '\0';
        }
        const int32_t block[2] = {static_cast<int32_t>(length), static_cast<int32_t>(r->values[3] * 2)};
        if (r->values[2] && r->sizes[2] >= static_cast<LONG>(sizeof block))
            std::memcpy(reinterpret_cast<void*>(r->values[2]), block, sizeof block);
        return static_cast<int>(100 + r->values[3]);
    }
    case 2:
        if (r->values[0])
            std::memset(
                reinterpret_cast<void*>(r->values[0]), 'x', static_cast<size_t>(std::max<LONG>(r->sizes[0], 0)));
        return 2;
    case 3:
        return r->argCount;
    case 4: {
        LONG_PTR sum = 0;
        for (int i = 0; i < r->argCount; ++i)
            sum += r->values[i];
        return static_cast<int>(sum);
    }
    case 5:
        std::_Exit(0);
    default:
        return -5;
    }
}

// Exported, but not a macro entry: requests may not reach it.
VT_EXPORT int InterfaceFunction(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback)
{
    return 12345;
}
