// The sizes the measuring program reads from its command line
// ("kind,width,height,threads"): any text is refused or is four runs of
// decimal digits, separated by commas and nothing else, within their ranges.
#include "plans.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find('\0') != std::string::npos)
        return 0; // a command-line word holds no NUL
    if (!opxfft::measuringKeyReads(text.c_str()))
        return 0;
    long v[4];
    size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        size_t end = at;
        const size_t digits = end;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        if (end == digits)
            std::abort();
        v[i] = std::strtol(text.substr(at, end - at).c_str(), nullptr, 10);
        if (i < 3 && (end >= text.size() || text[end] != ','))
            std::abort();
        at = end + 1;
        if (i == 3 && end != text.size())
            std::abort();
    }
    if (v[0] < 0 || v[0] > 2 || v[1] < 1 || v[2] < 1 || v[3] < 1 || v[3] > 64)
        std::abort();
    return 0;
}
