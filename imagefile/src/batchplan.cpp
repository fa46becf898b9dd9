// The pure parts of batch conversion (see batchplan.h).
#include "batchplan.h"

#include "vtutil/basicstr.h"

#include <cctype>

namespace stdfile::batch {

// Plans a batch conversion from plain values and constant tables, touching no file or window. The
// option words first yield the classes on offer, each paired with the word whose bits then give
// its compressions. For a source and a destination class, rowPlan compares the layouts from
// fileFormOf and chooses between a plain copy and the converter ordinals in kTable. Once a class
// and a compression are chosen, their codes are turned into the constant names of the recorded
// statement. No state is kept between calls.
std::string destinationName(const std::string& name, const std::string& pattern)
{
    // Only the last extension goes: cells.01.tif and cells.02.tif must not
    // both become cells.jpg.
    const size_t dot = name.find_last_of('.');
    // A leading dot does not start an extension: with the pattern "*.jpg", ".cells" becomes
    // ".cells.jpg" and not just ".jpg".
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const size_t star = pattern.find('*');
    // Only the text after the first star counts; a pattern without a star is appended whole, so it
    // must bring its own dot.
    const std::string ext = star == std::string::npos ? pattern : pattern.substr(star + 1);
    return stem + ext;
}

namespace {

// The flag tested in an option word and the code passed around are separate numberings (0x10 is
// code 6), so neither can be computed from the other. Row order is the order offeredCompressions
// returns.
struct Compression {
    int bit;
    int code;
    const char* constant;
};
constexpr Compression kCompressions[] = {
    {0x1, 0, "PXFCOMP_NONE"},
    {0x2, 2, "PXFCOMP_RLE"},
    {0x4, 4, "PXFCOMP_CCITTG3"},
    {0x8, 5, "PXFCOMP_CCITTG4"},
    {0x10, 6, "PXFCOMP_LZW"},
    {0x20, 7, "PXFCOMP_LZWHPRED"},
    {0x40, 8, "PXFCOMP_JPEG"},
};

// Deep classes have no compression word of their own: grey 12, grey 16 and float share word 1 with
// grey, RGB 36 and RGB 48 share word 3 with RGB.
struct ClassRow {
    int cls;
    int word; // option word of its compressions
    const char* constant;
};
// In the order of the class list.
constexpr ClassRow kClasses[] = {
    {kGrey, 1, "IMC_GRAY"},
    {kPalette, 2, "IMC_PALETTE"},
    {kRgb, 3, "IMC_RGB"},
    {kGrey12, 1, "IMC_GRAY12"},
    {kGrey16, 1, "IMC_GRAY16"},
    {kRgb36, 3, "IMC_RGB36"},
    {kRgb48, 3, "IMC_RGB48"},
    {kFloat, 1, "IMC_FLOAT"},
};

// The 8-bit classes are offered when the low byte of their own word has a bit set, the deeper ones
// by a single flag elsewhere. With options[7] = 0x200 and options[1] = 0, grey 12 is therefore
// offered but its compression list is empty.
bool offered(const int32_t options[8], int cls)
{
    switch (cls) {
    case kGrey:
        return (options[1] & 0xFF) != 0;
    case kPalette:
        return (options[2] & 0xFF) != 0;
    case kRgb:
        return (options[3] & 0xFF) != 0;
    case kGrey12:
        return (options[7] & 0x200) != 0;
    case kGrey16:
        return (options[7] & 0x400) != 0;
    case kRgb36:
        return (options[3] & 0x1000) != 0;
    case kRgb48:
        return (options[3] & 0x2000) != 0;
    case kFloat:
        return (options[7] & 0x800) != 0;
    default:
        return false;
    }
}

std::string upper(std::string text)
{
    // The cast to unsigned char matters: std::toupper is undefined for the negative values a plain
    // char may hold.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

const char* compressionConstant(int code)
{
    for (const Compression& c : kCompressions)
        if (c.code == code)
            return c.constant;
    return "PXFCOMP_DEFAULT";
}

const char* classConstant(int cls)
{
    for (const ClassRow& c : kClasses)
        if (c.cls == cls)
            return c.constant;
    return "";
}

std::string convertStatement(const std::string& destination, const std::string& destinationExt,
    const std::string& source, const std::string& sourceExt, int compression, int cls)
{
    // The two constants go in unquoted, as identifiers: compression 6 and class 3 give
    // PXFCOMP_LZW, IMC_RGB.
    return "VtWsConvertFile(" + KsBasicQuote(destination) + "," + KsBasicQuote(upper(destinationExt)) + ","
        + KsBasicQuote(source) + "," + KsBasicQuote(upper(sourceExt)) + "," + compressionConstant(compression) + ", "
        + classConstant(cls) + ", 0, 0, 96)";
}

std::vector<OfferedClass> offeredClasses(const int32_t options[8])
{
    std::vector<OfferedClass> out;
    for (const ClassRow& c : kClasses)
        if (offered(options, c.cls))
            out.push_back({c.cls, c.word});
    return out;
}

std::vector<int> offeredCompressions(const int32_t options[8], int word, int cls)
{
    std::vector<int> out;
    if (word < 0 || word > 7)
        return out;
    for (const Compression& c : kCompressions) {
        if (!(options[word] & c.bit))
            continue;
        // Needed because the deep classes read a shared word: 0x41 in word 1 gives codes 0 and 8
        // for grey, but only 0 for grey 16.
        if (c.code == 8 && cls != kGrey && cls != kRgb)
            continue;
        out.push_back(c.code);
    }
    return out;
}

FileForm fileFormOf(int cls)
{
    switch (cls) {
    case kBilevel:
        return {0, 1, 1};
    case kGrey:
        return {1, 8, 8};
    case kPalette:
        return {2, 8, 8};
    case kRgb:
        return {3, 8, 24};
    case kGrey12:
        return {1, 12, 12};
    case kFloat:
        return {1, 32, 32};
    case kGrey16:
        return {1, 16, 16};
    case kRgb36:
        return {3, 12, 36};
    case kRgb48:
        return {3, 16, 48};
    default:
        return {-1, 0, 0};
    }
}

namespace {

// The normalised source rows: the columns of the converter table.
enum Column { kColGrey8, kColGrey12, kColGrey16, kColFloat, kColRgb24, kColRgb36, kColRgb48, kColumns };

struct Cell {
    int first;
    int second;
};
// Rows: grey, palette, RGB, grey 12, float, grey 16, RGB 36, RGB 48; 0 is
// "as is".
constexpr int kDestinations[] = {kGrey, kPalette, kRgb, kGrey12, kFloat, kGrey16, kRgb36, kRgb48};
// Rows follow kDestinations, not the order of kClasses, and columns follow Column; reordering
// either without the table picks wrong converters. A second step appears only for deep colour into
// palette: RGB 36 goes through 78, its converter to RGB, then 20, the one from RGB to palette.
constexpr Cell kTable[8][kColumns] = {
    {{0, 0}, {37, 0}, {50, 0}, {39, 0}, {16, 0}, {74, 0}, {82, 0}},
    {{0, 0}, {37, 0}, {50, 0}, {39, 0}, {20, 0}, {78, 20}, {86, 20}},
    {{14, 0}, {35, 0}, {53, 0}, {38, 0}, {0, 0}, {78, 0}, {86, 0}},
    {{33, 0}, {0, 0}, {51, 0}, {40, 0}, {32, 0}, {75, 0}, {83, 0}},
    {{34, 0}, {36, 0}, {52, 0}, {0, 0}, {31, 0}, {77, 0}, {85, 0}},
    {{46, 0}, {47, 0}, {0, 0}, {48, 0}, {49, 0}, {76, 0}, {84, 0}},
    {{62, 0}, {64, 0}, {66, 0}, {68, 0}, {72, 0}, {0, 0}, {87, 0}},
    {{63, 0}, {65, 0}, {67, 0}, {69, 0}, {73, 0}, {79, 0}, {0, 0}},
};

int columnOf(int cls)
{
    switch (cls) {
    case kBilevel:
    case kGrey:
        return kColGrey8;
    case kGrey12:
        return kColGrey12;
    case kGrey16:
        return kColGrey16;
    case kFloat:
        return kColFloat;
    // Palette rows use the RGB column because rowPlan has them expanded to colour before the
    // converter runs.
    case kPalette:
    case kRgb:
        return kColRgb24;
    case kRgb36:
        return kColRgb36;
    case kRgb48:
        return kColRgb48;
    default:
        return -1;
    }
}

// Converters from floating point take the float source's range; those into
// floating point the integer source's full range.
bool isFloatConverter(int ordinal)
{
    // These are the nonzero ordinals of kTable's float column and float row; an ordinal changed
    // there must be changed here too.
    switch (ordinal) {
    case 31:
    case 34:
    case 36:
    case 38:
    case 39:
    case 40:
    case 48:
    case 52:
    case 68:
    case 69:
    case 77:
    case 85:
        return true;
    default:
        return false;
    }
}

} // namespace

// A bilevel destination has no row in kDestinations, so it yields an invalid plan, as unknown
// classes do.
RowPlan rowPlan(int sourceCls, int destCls)
{
    RowPlan plan;
    const FileForm from = fileFormOf(sourceCls), to = fileFormOf(destCls);
    int row = -1;
    for (int i = 0; i < 8; ++i)
        if (kDestinations[i] == destCls)
            row = i;
    const int column = columnOf(sourceCls);
    if (from.model < 0 || row < 0 || column < 0)
        return plan;
    plan.valid = true;
    // Equal layouts leave early, so palette to palette is copied without expansion and float to
    // float asks for no range.
    if (from.model == to.model && from.bitsPerSample == to.bitsPerSample) {
        plan.copy = true;
        return plan;
    }
    plan.expandPalette = sourceCls == kPalette;
    // Zero is a valid answer here: bilevel to grey is not a copy by its layout, yet its rows,
    // already bytes, need no converter.
    plan.first = kTable[row][column].first;
    plan.second = kTable[row][column].second;
    plan.usesRange = isFloatConverter(plan.first);
    plan.sourceRange = sourceCls == kFloat;
    // The top is the source's largest sample value, 4095 for 12 bits and 65535 for 16. A float
    // source also gets 255 here, but sourceRange tells the caller to use the file's own range.
    const double top = column == kColGrey12 || column == kColRgb36 ? 4095.0
        : column == kColGrey16 || column == kColRgb48              ? 65535.0
                                                                   : 255.0;
    plan.fixedRange[0] = 0;
    plan.fixedRange[1] = top;
    return plan;
}

} // namespace stdfile::batch
