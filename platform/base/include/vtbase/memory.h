// Two ways of handling large blocks of bytes that the image core, its
// operations and the data exchange share: a vector allocator that leaves
// the bytes a resize adds unwritten (a buffer about to be filled is not
// cleared first), and a copy whose stores go around the caches when its
// target is not read again soon.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vtbase {

template<typename T> struct UninitializedAllocator : std::allocator<T> {
    template<typename U> struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template<typename U> UninitializedAllocator(const UninitializedAllocator<U>&) noexcept { }
    template<typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template<typename U, typename... A> void construct(U* p, A&&... a)
    {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};

// Bytes a resize leaves unwritten.
using UninitializedBytes = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;

// A copy whose target is not read again soon: on x86-64 its stores go
// around the caches (no read of the target's lines first), the rest as
// memcpy.  streamFence orders them before what follows.
inline void streamStore(uint8_t* to, const uint8_t* from, size_t n)
{
#if defined(__SSE2__)
    while (n > 0 && (reinterpret_cast<uintptr_t>(to) & 15) != 0) {
        *to++ = *from++;
        --n;
    }
    for (; n >= 64; n -= 64, to += 64, from += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(to), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + 48), d);
    }
#endif
    std::memcpy(to, from, n);
}

inline void streamFence()
{
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

} // namespace vtbase
