// Pseudo-colour palettes of grey images (see compix.h).
#include "compix.h"

#include <cstring>
#include <string>
#include <vector>

namespace stdfile {
namespace {

// Decides whether a palette file is really a grey image with a pseudo-colour table, trying the
// tests in order and stopping at the first match. Tag descriptors are checked for type and size
// before any data is fetched. The caller's palette is overwritten only by the last test, once its
// table has been read completely.
constexpr WORD kTagMarker = 40000;
constexpr WORD kTagMake = 271, kTagModel = 272;
constexpr WORD kTagPseudoColour = 40010;
constexpr WORD kShort = 3, kAscii = 2, kByte = 1;

// Clears the descriptor first, so no values from an earlier query remain when the tag is missing.
bool hasTag(CorFflFile& file, WORD tag, CorFflTagDescriptor& d)
{
    d = {};
    return CorFflControl(&file, CORFFL_CTL_TAG_DESCRIPTOR, tag, 0, &d) == 0;
}

// An ASCII tag of at most `most` bytes with its terminator, as text; ""
// for a missing tag or one of another type or length.
std::string asciiTag(CorFflFile& file, WORD tag, DWORD most)
{
    CorFflTagDescriptor d {};
    LONG size = 0;
    if (!hasTag(file, tag, d) || d.type != kAscii || d.count == 0 || d.count > most
        || CorFflControl(&file, CORFFL_CTL_TAG_SIZE, tag, 0, &size) != 0 || size <= 0 || DWORD(size) > most)
        return {};
    // The extra zero byte keeps the text terminated even if the file stored no terminator.
    std::vector<char> text(static_cast<size_t>(size) + 1, '\0');
    if (CorFflControl(&file, CORFFL_CTL_TAG_DATA, static_cast<SHORT>(tag), size, text.data()) != 0)
        return {};
    return std::string(text.data(), strnlen(text.data(), static_cast<size_t>(size)));
}

} // namespace

bool isCompixPalette(CorFflFile& file, uint8_t palette[768])
{
    if (file.colorModel != CORFFL_MODEL_PALETTE)
        return false;
    if (file.bitsPerSample > 8)
        return true;
    CorFflTagDescriptor d {};
    if (hasTag(file, kTagMarker, d) && d.type == kShort)
        return true;
    // The limits bound the stored bytes: "COMPIX" with its terminator takes exactly 7.
    if (asciiTag(file, kTagMake, 7) == "COMPIX" && asciiTag(file, kTagModel, 9) == "6000")
        return true;
    LONG size = 0;
    // 768 is 256 colours of 3 bytes; both the declared count and the reported size must match,
    // since the read below fills a fixed array.
    if (!hasTag(file, kTagPseudoColour, d) || d.type != kByte || d.count != 768
        || CorFflControl(&file, CORFFL_CTL_TAG_SIZE, kTagPseudoColour, 0, &size) != 0 || size != 768)
        return false;
    // Reading into a local table leaves the caller's palette unchanged when the read fails.
    uint8_t table[768] = {};
    if (CorFflControl(&file, CORFFL_CTL_TAG_DATA, static_cast<SHORT>(kTagPseudoColour), size, table) != 0)
        return false;
    std::memcpy(palette, table, sizeof table);
    return true;
}

} // namespace stdfile
