// A text in a fixed character field of a record another library reads (a
// report descriptor's names, a grid request's cell text).  Header only.
#ifndef KSPFX_FIELDTEXT_H
#define KSPFX_FIELDTEXT_H

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace pfx {

// `text` in a field of `size` bytes, cut to fit, with its terminating zero.
inline void copyField(char* to, size_t size, std::string_view text)
{
    const size_t n = std::min(size - 1, text.size());
    std::memcpy(to, text.data(), n);
    to[n] = '\0';
}

} // namespace pfx

#endif
