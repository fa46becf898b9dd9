// The ftoa and DoubleToString of the utility library as it was before its formatting was
// made allocation-free, kept unchanged so that the equivalence tests can
// compare the two byte for byte, and what those tests share: a fixed
// random sequence, every format word, and the byte-for-byte comparison.
// Test use only.
#pragma once

#include "vtutil/files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ftoa_reference {

LPSTR referenceFtoa(double value, LPSTR out, WORD format);
LPSTR referenceDoubleToString(LPSTR out, double value, SHORT digits);

// splitmix64: the same sequence on every platform.
inline uint64_t nextRandom(uint64_t& state)
{
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

inline double fromBits(uint64_t bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Every width 0-31 and significant-digit count 0-7 with each combination
// of the five flag bits (0x0800-0x8000), flags outermost: 8192 words.
inline std::vector<WORD> everyFormat()
{
    std::vector<WORD> formats;
    for (int flags = 0; flags < 32; ++flags)
        for (int digits = 0; digits < 8; ++digits)
            for (int width = 0; width < 32; ++width)
                formats.push_back(static_cast<WORD>(FTOA_FORMAT(width, digits) | (flags << 11)));
    return formats;
}

// ftoa beside the reference, byte for byte over the whole buffer; the
// first twenty differences are reported.
struct Comparison {
    uint64_t compared = 0;
    uint64_t differing = 0;

    void check(double value, WORD format)
    {
        char ours[64];
        char theirs[64];
        std::memset(ours, 'X', sizeof ours);
        std::memset(theirs, 'X', sizeof theirs);
        ftoa(value, ours, format);
        referenceFtoa(value, theirs, format);
        ++compared;
        if (std::memcmp(ours, theirs, sizeof ours) != 0 && ++differing <= 20) {
            uint64_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            ADD_FAILURE() << "value " << value << " (bits 0x" << std::hex << bits << ") format 0x" << format << std::dec
                          << ": \"" << std::string(ours, strnlen(ours, sizeof ours)) << "\" where it was \""
                          << std::string(theirs, strnlen(theirs, sizeof theirs)) << "\"";
        }
    }
};

} // namespace ftoa_reference
