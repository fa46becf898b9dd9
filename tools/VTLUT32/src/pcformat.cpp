// The pseudo-colour file format and the display table of a model: no
// files, windows or images, so that the reader can be fuzzed alone.
#include "pcmodel.h"

#include <algorithm>
#include <string_view>

namespace vtlut {

namespace {

// DecodePscFile searches for this text anywhere in the signature, and a hit means the spread
// fields follow the blues.
constexpr std::string_view kVersion3 = "3.0";

// The count is clamped before it bounds a loop or an index, so a negative one counts as no
// divisions and a large one stays inside the arrays.
int divisionsOf(const PseudoColorState& s)
{
    return std::clamp<int>(s.divisions, 0, kMaxDivisions);
}

// The cast through int16_t restores the sign: bytes FF FF give -1, not 65535.
int16_t readI16(const uint8_t* p)
{
    return static_cast<int16_t>(p[0] | (p[1] << 8));
}

uint32_t readU32(const uint8_t* p)
{
    // Each byte is widened before its shift, because a top byte of 0x80 or more would otherwise
    // land in the sign bit of an int.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void putI16(std::vector<uint8_t>& out, int v)
{
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void putU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}

} // namespace

// Gives the 1-based division of a level, or 0 when the level lies outside the limits and keeps its
// grey. A boundary belongs to the division it closes: with limits 0 to 255 and boundaries 99, 199,
// 255, level 99 gives 1 and level 100 gives 2.
int DivisionOfLevel(const PseudoColorState& s, int level)
{
    const int n = divisionsOf(s);
    if (n == 0 || level < s.lower || level > s.upper || level < 0 || level > 255)
        return 0;
    int j = 0;
    // The walk stops at the last division, which therefore takes any level up to the upper limit,
    // even one past its own boundary.
    while (level > s.boundaries[static_cast<size_t>(j)] && j < n - 1)
        ++j;
    return j + 1;
}

void BuildPseudoColorTable(const PseudoColorState& s, uint8_t* table)
{
    // The table is three planes of 256 bytes, red, green, blue. Starting from greys leaves levels
    // outside the limits uncoloured.
    for (int d = 0; d < 256; ++d)
        table[d] = table[256 + d] = table[512 + d] = static_cast<uint8_t>(d);
    const int n = divisionsOf(s);
    if (n == 0)
        return;
    // Limits read from a file may lie outside 0..255: only display levels
    // are coloured.
    const int first = std::max<int>(s.lower, 0), last = std::min<int>(s.upper, 255);
    // The division index is carried from level to level: a boundary below one level is below the
    // next as well, so the result agrees with DivisionOfLevel without a new search.
    int j = 0;
    for (int d = first; d <= last; ++d) {
        while (d > s.boundaries[static_cast<size_t>(j)] && j < n - 1)
            ++j;
        const auto k = static_cast<size_t>(j);
        table[d] = s.red[k];
        table[256 + d] = s.green[k];
        table[512 + d] = s.blue[k];
    }
}

const char* PscReadErrorText(PscReadError error)
{
    switch (error) {
    case PscReadError::None:
        return "no error";
    case PscReadError::Truncated:
        return "the file ends before its divisions do";
    case PscReadError::NoDivisions:
        return "the file holds no divisions";
    case PscReadError::TooManyDivisions:
        return "the division count is outside 0 to 256";
    }
    return "not a pseudo-colour file";
}

// Every check comes before the first assignment, so any answer but None leaves the state
// untouched.
PscReadError DecodePscFile(const uint8_t* data, size_t size, PseudoColorState& state)
{
    // The signature and the count are enough to go on, so a bad count is reported even when the
    // limits are cut off.
    if (!data || size < kPscHeaderBytes - 4)
        return PscReadError::Truncated;
    const int n = readI16(data + kPscSignatureBytes);
    if (n < 0 || n > kMaxDivisions)
        return PscReadError::TooManyDivisions;
    if (size < kPscHeaderBytes)
        return PscReadError::Truncated;
    if (n == 0)
        return PscReadError::NoDivisions;
    const std::string_view signature(reinterpret_cast<const char*>(data), kPscSignatureBytes);
    const bool version3 = signature.find(kVersion3) != std::string_view::npos;
    // With N = 2 the boundaries start at 32, reds at 36, greens at 38, blues at 40 and the spread
    // fields at 42.
    const size_t colours = kPscHeaderBytes + 2 * static_cast<size_t>(n);
    const size_t spread = colours + 3 * static_cast<size_t>(n);
    if (size < (version3 ? PscFileBytes(n) : spread))
        return PscReadError::Truncated;
    state.divisions = static_cast<int16_t>(n);
    state.lower = readI16(data + 28);
    state.upper = readI16(data + 30);
    for (int k = 0; k < n; ++k) {
        const auto i = static_cast<size_t>(k);
        state.boundaries[i] = readI16(data + kPscHeaderBytes + 2 * i);
        state.red[i] = data[colours + i];
        state.green[i] = data[colours + static_cast<size_t>(n) + i];
        state.blue[i] = data[colours + 2 * static_cast<size_t>(n) + i];
    }
    if (version3) {
        state.startColour = readU32(data + spread);
        state.endColour = readU32(data + spread + 4);
        state.spread = readI16(data + spread + 8);
        state.interpolation = readI16(data + spread + 10);
    } else {
        // Older files carry no spread, so the defaults replace whatever the state held before.
        state.spread = 0;
        state.startColour = kDefaultStartColour;
        state.endColour = kDefaultEndColour;
        state.interpolation = kSpreadHueUp;
    }
    return PscReadError::None;
}

// The spread fields are written for every state, in the order DecodePscFile reads them; a change
// to one needs the same change in the other.
std::vector<uint8_t> EncodePscFile(const PseudoColorState& state)
{
    const int n = std::clamp<int>(state.divisions, 0, kMaxDivisions);
    std::vector<uint8_t> out(kPscSignature, kPscSignature + kPscSignatureBytes);
    out.reserve(PscFileBytes(n));
    putI16(out, n);
    putI16(out, state.lower);
    putI16(out, state.upper);
    for (int k = 0; k < n; ++k)
        putI16(out, state.boundaries[static_cast<size_t>(k)]);
    out.insert(out.end(), state.red.begin(), state.red.begin() + n);
    out.insert(out.end(), state.green.begin(), state.green.begin() + n);
    out.insert(out.end(), state.blue.begin(), state.blue.begin() + n);
    putU32(out, state.startColour);
    putU32(out, state.endColour);
    putI16(out, state.spread);
    putI16(out, state.interpolation);
    return out;
}

} // namespace vtlut
