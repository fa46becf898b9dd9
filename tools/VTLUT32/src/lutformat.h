// LUT files (*.lut, and the scanner maps *.SCF and printer maps *.PCF that
// share their format): the display settings of every display channel of an
// image, with the tables they give, as a little-endian tagged file.
//
//     offset 0   u16 0x4949 ("II"), u16 version (512), u32 directory offset
//     offset 8   data blocks, one after another
//     directory  u16 entry count N, N entries of 12 bytes, u32 0
//     entry      u16 tag, u16 type (1 byte, 2 bytes, 3 u16, 4 u32),
//                u32 count (bytes), u32 value (count <= 4) or block offset
//
// Tags: 0 description (zero-terminated), 29 channel count (1 or 4), per
// channel c: 1 + c brightness/contrast/gamma index (three u16), 5 + c
// highlight/shadow points, 9 + c four tones, 13 + c eight tones (points of
// two i32: input, output level), 21 + c free form (256 i16 offsets); 25 the
// table of a single-channel file, 26 to 28 the red, green and blue tables
// of a four-channel file.
//
// Everything here works on bytes in memory and a plain settings record,
// so that it can be tested and fuzzed without an image.
#ifndef VTLUT32_LUTFORMAT_H
#define VTLUT32_LUTFORMAT_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vtlut {

constexpr uint16_t kLutByteOrderMark = 0x4949;
constexpr uint16_t kLutVersion = 512;
constexpr size_t kLutHeaderBytes = 8;
constexpr size_t kLutEntryBytes = 12;
// The description a reader keeps: at most this many bytes with the zero.
constexpr size_t kLutDescriptionBytes = 256;

enum LutTag : uint16_t {
    kTagDescription = 0,
    kTagValues = 1,      // + channel
    kTagHighShadow = 5,  // + channel
    kTagFourTones = 9,   // + channel
    kTagEightTones = 13, // + channel
    kTagFreeForm = 21,   // + channel
    kTagTable = 25,      // + channel: 25 grey; 26, 27, 28 red, green, blue
    kTagChannelCount = 29,
};

enum LutEntryType : uint16_t {
    kTypeByte = 1,
    kTypeBytes = 2,
    kTypeShort = 3,
    kTypeLong = 4,
};

struct LutPoint {
    int32_t in = 0;
    int32_t out = 0;
};

// One display channel's settings as the file keeps them: the fields of the
// image core's display record in the same order and widths.
struct LutChannelSettings {
    uint16_t brightness = 50;
    uint16_t contrast = 45;
    uint16_t gamma = 0;
    std::array<LutPoint, 2> highShadow {};
    std::array<LutPoint, 5> fourTones {};
    std::array<LutPoint, 9> eightTones {};
    std::array<int16_t, 256> freeForm {};
};

using LutTable = std::array<uint8_t, 256>;

// What a writer puts in a file.
struct LutFileContents {
    std::string description;
    // 1 (grey images) or 4 (palette and colour images: all, red, green, blue).
    uint16_t channels = 1;
    std::array<LutChannelSettings, 4> channel {};
    // [0] the single-channel table; [1] to [3] the red, green and blue ones.
    std::array<LutTable, 4> table {};
};

// The bytes of the whole file: header, blocks in the order tag 0, tag 29,
// then per channel tags 1 + c, 5 + c, 9 + c, 13 + c, 21 + c and its table
// entry (tag 25 for a single channel, 26 to 28 for channels 1 to 3 of four),
// then the directory.  A grey file has 8 entries, a colour file 25.
std::vector<uint8_t> EncodeLutFile(const LutFileContents& contents);

struct LutEntry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint32_t value = 0;
};

// Why a file could not be read.
enum class LutReadError {
    None,
    // Not a LUT file: the mark is not "II" or the version is above 512.
    NotLutFile,
    // The directory lies outside the file or its entries run past its end.
    Truncated,
    // The file gives no channel count (tag 29).
    NoChannelCount,
};

// A file's directory over the file's bytes (which it does not own: they
// must outlive it).
class LutDirectory {
public:
    // Reads the header and the directory; `error` tells what failed.
    LutDirectory(const uint8_t* data, size_t size);

    LutReadError error() const { return m_error; }
    bool ok() const { return m_error == LutReadError::None; }
    uint16_t version() const { return m_version; }
    const std::vector<LutEntry>& entries() const { return m_entries; }

    // The first entry of `tag`: min(its count, `length`) bytes copied into
    // `destination` from its block (count above 4) or from its value field
    // (a byte, a 16-bit or 32-bit integer or the bytes themselves, by type).
    // False when the tag is missing or its block lies outside the file.
    bool find(uint16_t tag, void* destination, size_t length) const;
    // The first entry of `tag`, or null.
    const LutEntry* entry(uint16_t tag) const;

    // The description (tag 0) up to its zero and at most `capacity` - 1
    // bytes; empty when there is none.
    std::string description(size_t capacity = kLutDescriptionBytes) const;
    // The channel count (tag 29); false when the file has none.
    bool channelCount(uint16_t& count) const;

private:
    const uint8_t* m_data;
    size_t m_size;
    LutReadError m_error = LutReadError::None;
    uint16_t m_version = 0;
    std::vector<LutEntry> m_entries;
};

// The channel settings of a readable file put into `records` (an image's
// channels, `imageChannels` of them): for each of the first min(file's
// count, image's count) channels every present block replaces that part of
// the record; a missing block leaves it as it was.  Values outside the
// display record's ranges are brought into them (brightness 0 to 100,
// contrast 0 to 90, gamma index below `gammaSteps`, point levels 0 to 255,
// free-form levels 0 to 255).  The number of channels loaded; -1 when the
// file gives no channel count.
int LoadLutChannels(const LutDirectory& file, int imageChannels, LutChannelSettings* records, int gammaSteps);

// The tables of a readable file for another module: `n` (1 or 3) tables of
// 256 bytes, first set to the identity.  A single-channel file gives its
// table (copied into all three for n = 3); a four-channel file its red,
// green and blue tables, or for n = 1 their luminance (77 R + 151 G + 28 B
// + 128) / 256.  n, or 0 when the file lacks a table, its channel count or
// n is neither 1 nor 3 (the identity tables left where nothing was read).
int LutResponse(const LutDirectory& file, uint8_t* tables, int n);

// The luminance of one entry of three tables.
constexpr uint8_t LumaOf(uint8_t red, uint8_t green, uint8_t blue)
{
    return static_cast<uint8_t>((77 * red + 151 * green + 28 * blue + 128) / 256);
}

} // namespace vtlut

#endif // VTLUT32_LUTFORMAT_H
