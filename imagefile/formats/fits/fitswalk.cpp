// The headers of a FITS file walked before CFITSIO reads them.  FITS
// headers are 2880-byte blocks of 36 cards of 80 ASCII characters, the last
// one END; the data follows, padded to 2880 bytes: |BITPIX| / 8 x GCOUNT x
// (PCOUNT + NAXIS1 x ... x NAXISn) bytes.  Every header is refused here
// when a card holds a control character or a keyword field of other
// characters, when the keywords the standard puts first are not in their
// places, or when a keyword that sizes something holds no plain integer
// within its bounds: CFITSIO sizes its own tables from these keywords and
// does not withstand every damaged one, so it only meets sound ones.
#include "fitssource.h"

#include "readerkit.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace vtfits {

namespace {

// A compressed image's tile may take at most this many times the bytes of
// the whole file, so that a forged header makes CFITSIO ask for no more
// memory than the file's length allows.
constexpr uint64_t kCompressionBound = 4096;
constexpr uint64_t kBlock = 2880;
constexpr int kCardsPerBlock = 36;
constexpr int kCard = 80;
constexpr int64_t kMostAxes = 999;
constexpr int64_t kMostFields = 999;

// The card's value as an integer: "KEYWORD = [+-]digits [/ comment]".
bool integerValue(const char* card, int64_t& out)
{
    if (card[8] != '=' || card[9] != ' ')
        return false;
    int at = 10;
    while (at < kCard && card[at] == ' ')
        ++at;
    bool negative = false;
    if (at < kCard && (card[at] == '+' || card[at] == '-'))
        negative = card[at++] == '-';
    int64_t value = 0;
    int digits = 0;
    for (; at < kCard && card[at] >= '0' && card[at] <= '9'; ++at, ++digits) {
        if (digits == 18)
            return false;
        value = value * 10 + (card[at] - '0');
    }
    while (at < kCard && card[at] == ' ')
        ++at;
    if (digits == 0 || (at < kCard && card[at] != '/'))
        return false;
    out = negative ? -value : value;
    return true;
}

// The axis number of "NAXISn", "ZNAXISn" or "ZTILEn" (prefix given), 0 when
// the keyword is another.
int indexedKeyword(const char* card, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    if (std::strncmp(card, prefix, n) != 0 || card[n] < '1' || card[n] > '9')
        return 0;
    int index = 0;
    size_t at = n;
    for (; at < 8 && card[at] >= '0' && card[at] <= '9'; ++at)
        index = index * 10 + (card[at] - '0');
    for (; at < 8; ++at)
        if (card[at] != ' ')
            return 0;
    return index;
}

struct Structure {
    int64_t bitpix = 0, naxis = 0, pcount = 0, gcount = 1, zaxes = 0;
    int64_t axes[kMostAxes + 1] = {};
    int64_t tiles[kMostAxes + 1] = {};
};

// Checks one card; false when it is damaged.
bool noteCard(const char* card, Structure& s)
{
    // Control characters are refused everywhere; bytes above 127, which
    // some writers leave in comments, only where a size is read.
    for (int i = 0; i < kCard; ++i) {
        const auto c = static_cast<unsigned char>(card[i]);
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    static const char* const kPlain[] = {"BITPIX  ", "NAXIS   ", "PCOUNT  ", "GCOUNT  ", "TFIELDS ", "THEAP   ",
        "ZBITPIX ", "ZNAXIS  ", "ZPCOUNT ", "ZGCOUNT "};
    int plain = -1;
    for (int k = 0; k < static_cast<int>(std::size(kPlain)); ++k)
        if (std::strncmp(card, kPlain[k], 8) == 0)
            plain = k;
    const int axis = indexedKeyword(card, "NAXIS");
    const int zaxis = indexedKeyword(card, "ZNAXIS");
    const int tile = indexedKeyword(card, "ZTILE");
    const int column = indexedKeyword(card, "TBCOL");
    if (plain < 0 && !axis && !zaxis && !tile && !column)
        return true;
    int64_t v = 0;
    if (!integerValue(card, v))
        return false;
    if (axis > kMostAxes || zaxis > kMostAxes || tile > kMostAxes)
        return false;
    if (axis)
        s.axes[axis] = v;
    if (tile)
        s.tiles[tile] = v;
    // A compressed image's axis or tile of no pixels divides by zero in
    // CFITSIO's tile arithmetic (a missing ZTILEn takes ZNAXISn, the first).
    if (zaxis || tile)
        return v >= 1;
    if (axis)
        return v >= 0;
    if (column)
        return v >= 1;
    switch (plain) {
    case 0: // BITPIX
    case 6: // ZBITPIX
        if (v != 8 && v != 16 && v != 32 && v != 64 && v != -32 && v != -64)
            return false;
        if (plain == 0)
            s.bitpix = v;
        return true;
    case 1:
        s.naxis = v;
        return v >= 0 && v <= kMostAxes;
    case 2:
        s.pcount = v;
        return v >= 0;
    case 3:
        s.gcount = v;
        return v >= 0;
    case 4:
        return v >= 0 && v <= kMostFields;
    case 7:
        s.zaxes = v;
        return v >= 0 && v <= kMostAxes;
    default:
        return v >= 0;
    }
}

// The bytes of an HDU's data; false when they overflow or a tile of a
// compressed image would take more than the file's bound.
bool dataBytes(const Structure& s, bool primary, uint64_t fileSize, uint64_t& out)
{
    uint64_t product = s.naxis > 0 ? 1 : 0;
    // Random groups: NAXIS1 0 in the primary header does not count.
    const int64_t firstAxis = primary && s.naxis > 1 && s.axes[1] == 0 ? 2 : 1;
    for (int64_t i = firstAxis; i <= s.naxis; ++i)
        if (__builtin_mul_overflow(product, static_cast<uint64_t>(s.axes[i]), &product))
            return false;
    uint64_t bytes = 0;
    if (__builtin_add_overflow(product, static_cast<uint64_t>(s.pcount), &bytes)
        || __builtin_mul_overflow(bytes, static_cast<uint64_t>(s.gcount), &bytes)
        || __builtin_mul_overflow(bytes, static_cast<uint64_t>(std::abs(s.bitpix) / 8), &bytes))
        return false;
    uint64_t tile = 1;
    for (int64_t i = 1; i <= s.zaxes; ++i)
        if (s.tiles[i] > 0 && __builtin_mul_overflow(tile, static_cast<uint64_t>(s.tiles[i]), &tile))
            return false;
    if (tile / kCompressionBound > fileSize)
        return false;
    out = bytes;
    return true;
}

// A keyword field: capitals, digits, '-' and '_', then blanks only.
bool keywordField(const char* card)
{
    int at = 0;
    for (; at < 8; ++at) {
        const char c = card[at];
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            break;
    }
    for (; at < 8; ++at)
        if (card[at] != ' ')
            return false;
    return true;
}

// The keyword the standard puts at card `index` of a header, empty where
// any may stand: SIMPLE or XTENSION, BITPIX, NAXIS, NAXIS1 to NAXISn, and
// in extensions PCOUNT, GCOUNT and, in tables, TFIELDS.  CFITSIO reads
// them in this order and sizes its tables from them.
std::string mandatoryKeywordAt(int index, bool primary, bool table, const Structure& s)
{
    const int64_t afterAxes = 3 + s.naxis;
    std::string name;
    if (index == 0)
        name = primary ? "SIMPLE" : "XTENSION";
    else if (index == 1)
        name = "BITPIX";
    else if (index == 2)
        name = "NAXIS";
    else if (index < afterAxes)
        name = "NAXIS" + std::to_string(index - 2);
    else if (!primary && index == afterAxes)
        name = "PCOUNT";
    else if (!primary && index == afterAxes + 1)
        name = "GCOUNT";
    else if (!primary && table && index == afterAxes + 2)
        name = "TFIELDS";
    if (!name.empty())
        name.resize(8, ' ');
    return name;
}

} // namespace

int walkFitsHeaders(vtfmt::BinaryFile& file)
{
    uint64_t offset = 0;
    std::vector<char> block(kBlock);
    auto structure = std::make_unique<Structure>();
    for (bool primary = true; offset < file.size(); primary = false) {
        *structure = Structure {};
        uint64_t at = offset;
        bool ended = false, table = false;
        for (int index = 0; !ended;) {
            if (!file.holds(at, kBlock) || !file.readAt(at, block.data(), kBlock))
                return 0;
            if (at == offset && !primary && std::strncmp(block.data(), "XTENSION=", 9) != 0)
                return 0;
            if (at == offset && !primary)
                table = std::strncmp(block.data() + 10, "'BINTABLE", 9) == 0
                    || std::strncmp(block.data() + 10, "'TABLE", 6) == 0
                    || std::strncmp(block.data() + 10, "'A3DTABLE", 9) == 0;
            at += kBlock;
            for (int c = 0; c < kCardsPerBlock && !ended; ++c, ++index) {
                const char* card = block.data() + c * kCard;
                const std::string mandatory = mandatoryKeywordAt(index, primary, table, *structure);
                if (!mandatory.empty() && std::strncmp(card, mandatory.c_str(), 8) != 0)
                    return BAD_ORDER;
                if (std::strncmp(card, "END     ", 8) == 0)
                    ended = true;
                else if (!keywordField(card) || !noteCard(card, *structure))
                    return BAD_KEYCHAR;
            }
        }
        uint64_t bytes = 0;
        if (!dataBytes(*structure, primary, file.size(), bytes))
            return BAD_NAXES;
        const uint64_t padded = bytes / kBlock + (bytes % kBlock != 0);
        if (padded > (file.size() - at) / kBlock + 1)
            return 0; // the data runs past the end: CFITSIO says so when it is read
        offset = at + padded * kBlock;
    }
    return 0;
}

} // namespace vtfits
