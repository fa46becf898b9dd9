// Flat file descriptor texts: the block the library writes for a layout,
// and the option words of a descriptor, after a check that it is one.
//
// A descriptor as written here (CR LF line ends; the flat module also
// takes LF):
//
//   # Kestrane Systems Flat File Descriptor      first line of a new file
//   PXFCL_GRAY {                                 a block: class keyword and "{"
//   \tbits: 16                                   items "keyword: value", where a
//   \twidth: @4=ishort                           value is a number or "@offset=type"
//   \theight: 512
//   \tstart_offset: 1024
//   \tdatatype: lsb_msb                          only above 8 bits
//   \tline_offset: width*2                       the row length, on width
//   }
#include "flattext.h"

#include <cctype>
#include <cstdlib>

namespace flattext {

namespace {

struct ClassRow {
    const char* keyword;
    const char* name;
    int bits;
};
// Rows stand in the order of kBilevel, kGrey, kPalette and kRgb, because a class index subscripts
// the table directly. A new class needs its constant, a higher kClassCount and its row at the same
// place.
constexpr ClassRow kClasses[kClassCount] = {
    {"PXFCL_BILEVEL", "Bilevel", 1},
    {"PXFCL_GRAY", "Gray", 8},
    {"PXFCL_PALETTE", "Palette", 8},
    {"PXFCL_RGB", "RGB", 8},
};

constexpr int kGreyDepths[] = {8, 12, 16, 32};

// Writes one item in either form: a fixed width of 256 gives "width: 256", a width read from byte
// 4 as a 2-byte Intel value gives "width: @4=ishort". The leading tab and the CR LF belong to the
// item.
std::string item(const Field& f, bool intel)
{
    if (f.fixed)
        return std::string("\t") + f.keyword + ": " + std::to_string(f.value) + "\r\n";
    return std::string("\t") + f.keyword + ": @" + std::to_string(f.offset) + "=" + typeKeyword(f.width, intel)
        + "\r\n";
}

// Takes an optional sign and at least one digit, nothing else; the size of the number is not
// looked at.
bool isNumber(const std::string& s)
{
    if (s.empty())
        return false;
    size_t i = s[0] == '+' || s[0] == '-' ? 1 : 0;
    if (i == s.size())
        return false;
    // The cast matters: isdigit is undefined for negative values, which a plain char above 127 can
    // be.
    for (; i < s.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
    return true;
}

// A value item: a number, or "@offset=type" with a type keyword.
bool isValue(const std::string& value)
{
    if (value.empty() || value[0] != '@')
        return isNumber(value);
    // For "@4=ishort" the "=" is at 2, so substr(1, 1) yields the offset "4"; "@=byte" yields an
    // empty offset, which isNumber refuses.
    const size_t eq = value.find('=');
    if (eq == std::string::npos || !isNumber(trim(value.substr(1, eq - 1))))
        return false;
    const std::string type = trim(value.substr(eq + 1));
    // These are the spellings typeKeyword writes; the comparison is exact, so upper case is
    // refused.
    for (const char* known : {"byte", "sshort", "ishort", "slong", "ilong"})
        if (type == known)
            return true;
    return false;
}

// Why one item line of a block is not sound, empty when it is.
std::string itemFault(const std::string& key, const std::string& value)
{
    // Unlike the width and height, the depth cannot be given as "@offset=type": "@4=byte" fails
    // here, as does 0.
    if (key == "bits")
        return isNumber(value) && std::atoi(value.c_str()) > 0 ? "" : "the bits are not a positive number";
    if (key == "width" || key == "height" || key == "start_offset" || key == "bit_offset" || key == "palette")
        return isValue(value) ? "" : "the value of \"" + key + "\" is neither a number nor @offset=type";
    if (key == "datatype")
        return value == "lsb_msb" || value == "msb_lsb" ? "" : "the datatype is neither lsb_msb nor msb_lsb";
    // The formula passes unread, since its arithmetic belongs to the flat format module.
    if (key == "line_offset")
        return "";
    return "unknown keyword \"" + key + "\"";
}

// The first fault of the text as a descriptor; line 0 when it has none.
struct Fault {
    int line = 0;
    std::string what;
};

// Walks the text line by line with one piece of state, openedAt: 0 between blocks, otherwise the
// line on which the open block began. The first fault ends the walk.
Fault checkDescriptor(const std::string& text)
{
    int number = 0, openedAt = 0, blocks = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        // The last line may lack its LF: end is then the text size and pos moves past it, which
        // ends the loop.
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        // Trimming also takes off the CR, so CR LF and LF texts read alike.
        const std::string t = trim(text.substr(pos, end - pos));
        pos = end + 1;
        ++number;
        // Blank and "#" lines are passed over in and between blocks, but only after being counted,
        // so that reported line numbers match the file.
        if (t.empty() || t[0] == '#')
            continue;
        const size_t brace = t.find('{');
        if (!openedAt) {
            if (brace == std::string::npos)
                return {number, "this is not a descriptor line (a block starts with a class keyword and \"{\")"};
            const std::string name = trim(t.substr(0, brace));
            bool known = false;
            for (const ClassRow& c : kClasses)
                known = known || name == c.keyword;
            if (!known)
                return {number, "unknown keyword \"" + name + "\""};
            openedAt = number;
            continue;
        }
        if (t[0] == '}') {
            openedAt = 0;
            ++blocks;
            continue;
        }
        // A "{" while a block is open means that block was not closed, so the fault names its
        // opening line and not this one.
        if (brace != std::string::npos)
            return {openedAt, "the block has no \"}\""};
        const size_t colon = t.find(':');
        if (colon == std::string::npos)
            return {number, "this is not a descriptor item (\"keyword: value\")"};
        const std::string fault = itemFault(trim(t.substr(0, colon)), trim(t.substr(colon + 1)));
        if (!fault.empty())
            return {number, fault};
    }
    if (openedAt)
        return {openedAt, "the block has no \"}\""};
    if (!blocks)
        return {1, "the text holds no block: it is not a descriptor"};
    return {};
}

// Each block of the class: from its keyword to the next "}".
std::vector<std::string> blocksOf(const std::string& text, const char* keyword)
{
    std::vector<std::string> out;
    for (size_t at = text.find(keyword); at != std::string::npos; at = text.find(keyword, at + 1)) {
        // The piece ends before the "}"; with none left it runs to the end of the text.
        const size_t close = text.find('}', at);
        out.push_back(text.substr(at, close == std::string::npos ? std::string::npos : close - at));
    }
    return out;
}

// Whether a bits line of the block (after "bits", from the next ":" to the
// end of that line) contains `digits`.
bool bitsLineHas(const std::string& block, const char* digits)
{
    for (size_t at = block.find("bits"); at != std::string::npos; at = block.find("bits", at + 1)) {
        const size_t colon = block.find(':', at);
        // With no ":" from here on, a later "bits" could not have one either, so the search can
        // end.
        if (colon == std::string::npos)
            return false;
        const size_t end = block.find('\n', colon);
        if (block.substr(colon + 1, end == std::string::npos ? std::string::npos : end - colon - 1).find(digits)
            != std::string::npos)
            return true;
    }
    return false;
}

// One matching block is enough; an empty list, meaning no block of the class, gives false.
bool anyBlockHas(const std::vector<std::string>& blocks, const char* digits)
{
    for (const std::string& b : blocks)
        if (bitsLineHas(b, digits))
            return true;
    return false;
}

} // namespace

const char* classKeyword(int classIndex)
{
    return classIndex >= 0 && classIndex < kClassCount ? kClasses[classIndex].keyword : nullptr;
}

const char* className(int classIndex)
{
    return classIndex >= 0 && classIndex < kClassCount ? kClasses[classIndex].name : nullptr;
}

int classDefaultBits(int classIndex)
{
    return classIndex >= 0 && classIndex < kClassCount ? kClasses[classIndex].bits : 8;
}

// The entries follow the row constants (kWidthRow to kBitsRow), since code picks a field by those
// numbers. Each gives keyword, value, minimum, maximum, offset, fixed, width, control and label.
// The bits row lies past the kListedFields rows and has no label.
std::array<Field, kFieldCount> Layout::defaultFields()
{
    return {{
        {"width", 256, 1, 32000, 0, 1, 2, 603, "Width"},
        {"height", 256, 1, 32000, 0, 1, 2, 604, "Height"},
        {"start_offset", 0, 0, 10000000, 0, 1, 2, 607, "Header Size"},
        {"bit_offset", 0, 0, 31, 0, 1, 2, 0, "Bit Offset"},
        {"palette", 0, 0, 10000000, 0, 1, 2, 0, "Palette Offset"},
        {"bits", 8, 1, 32, 0, 1, 2, 227, nullptr},
    }};
}

std::string typeKeyword(int width, bool intel)
{
    if (width == 1)
        return "byte";
    if (width == 4)
        return intel ? "ilong" : "slong";
    return intel ? "ishort" : "sshort";
}

std::vector<std::string> rowLengthFormulas(int classIndex, int bits)
{
    switch (classIndex) {
    // For 100 pixels the first formula gives 14 bytes (115/16 is 7, times 2), the second 13
    // (107/8). The depth argument plays no part for this class.
    case kBilevel:
        return {"(width+15)/16*2 (even byte alignment)", "(width+7)/8 (byte alignment)"};
    case kGrey:
        switch (bits) {
        case 8:
            return {"width (one byte per pixel)", "(width*8+15)/16*2 (even byte alignment)"};
        case 12:
            return {"width*2 (2 bytes per pixel)", "(width*12+15)/16*2 (even byte alignment)",
                "(width*12+7)/8*2 (byte alignment)"};
        case 16:
            return {"width*2 (2 bytes per pixel)"};
        case 32:
            return {"width*4 (4 bytes per pixel)"};
        // The list is empty here, so code that takes the first entry as the default must check for
        // that.
        default:
            return {};
        }
    case kPalette:
        return {"width (byte alignment)", "(width*8+15)/16*2 (even byte alignment)"};
    case kRgb:
        return {"width*3 (byte alignment)", "(width*24+15)/16*2 (even byte alignment)"};
    default:
        return {};
    }
}

// The last "(" is the one that opens the note; the first would cut "(width+7)/8 (byte alignment)"
// to nothing. A listed formula that has parentheses of its own therefore needs a note after it.
std::string formulaOf(const std::string& listed)
{
    const size_t paren = listed.find_last_of('(');
    return paren == std::string::npos ? listed : listed.substr(0, paren);
}

std::string descriptorBlock(const Layout& layout, const std::string& listed)
{
    std::array<Field, kFieldCount> f = layout.fields;
    // Only the copy is corrected, the caller's layout stays as it is. A width of 3 passes here,
    // and typeKeyword then names it as a 2-byte type.
    for (Field& field : f)
        if (field.width < 1 || field.width > 4)
            field.width = 2;
    const char* keyword = classKeyword(layout.classIndex);
    std::string out = std::string(keyword ? keyword : "PXFCL_GRAY") + " {\r\n";
    // The depth is written as a plain number whatever the field's fixed flag says, the one form
    // itemFault takes for bits.
    out += "\tbits: " + std::to_string(f[kBitsRow].value) + "\r\n";
    out += item(f[kWidthRow], layout.intel);
    out += item(f[kHeightRow], layout.intel);
    out += item(f[kStartOffsetRow], layout.intel);
    if (f[kBitsRow].value > 8)
        out += layout.intel ? "\tdatatype: lsb_msb\r\n" : "\tdatatype: msb_lsb\r\n";
    out += "\tline_offset: " + formulaOf(listed) + "\r\n";
    const Field& bitOffset = f[kBitOffsetRow];
    // A zero bit offset is left out, so the default layout writes no such line.
    if (bitOffset.fixed ? bitOffset.value > 0 : bitOffset.offset > 0)
        out += item(bitOffset, layout.intel);
    const Field& palette = f[kPaletteRow];
    // A fixed palette offset is written even when it is 0, but one read from the file only when
    // its position is above 0.
    if (layout.classIndex == kPalette && (palette.fixed || palette.offset > 0))
        out += item(palette, layout.intel);
    out += "}\r\n";
    return out;
}

// From 8 a step up to 9 gives 12; from 12 a step down to 11 gives 8. A value of 0 and the depths
// themselves pass unchanged.
int snapGreyBits(int value, int stored)
{
    if (value == 0)
        return value;
    for (int depth : kGreyDepths)
        if (value == depth)
            return value;
    // The start values are the answers at the ends of the list: a step below 8 stays at 8, and a
    // step above 32 finds no greater depth and keeps 1000.
    int below = 8, above = 1000;
    for (int depth : kGreyDepths) {
        if (depth < value && depth > below)
            below = depth;
        if (depth > value && depth < above)
            above = depth;
    }
    return value > stored ? above : below;
}

// The edit moves by one, so 3 is only passed through: 2 to 3 becomes 4, and 4 to 3 becomes 2.
int stepValueWidth(int value, int previous)
{
    if (value != 3)
        return value;
    return previous > 3 ? 2 : 4;
}

// Words 4 to 6 are written as literal zeros, since nothing here sets them. The numbers are
// decimal: a descriptor with one 8-bit grey block gives "0 32769 0 1 0 0 0 0".
std::string Options::text() const
{
    return std::to_string(words[0]) + " " + std::to_string(words[1]) + " " + std::to_string(words[2]) + " "
        + std::to_string(words[3]) + " 0 0 0 " + std::to_string(words[7]);
}

Options optionsFromDescriptor(const std::string& text)
{
    Options out;
    // The check comes first because the searches below look only for keywords and digits and would
    // find some in a damaged text too. On a fault the words are still all 0.
    const Fault fault = checkDescriptor(text);
    if (fault.line) {
        out.line = fault.line;
        out.error = "line " + std::to_string(fault.line) + ": " + fault.what;
        return out;
    }
    // For this class and the palette class the keyword is enough; their depth is not looked at.
    if (text.find("PXFCL_BILEVEL") != std::string::npos)
        out.words[0] = 1;
    const std::vector<std::string> grey = blocksOf(text, "PXFCL_GRAY");
    if (anyBlockHas(grey, "8"))
        out.words[1] = 0x8001;
    if (text.find("PXFCL_PALETTE") != std::string::npos)
        out.words[2] = 0x8001;
    const std::vector<std::string> rgb = blocksOf(text, "PXFCL_RGB");
    // This bit is set for every sound descriptor, and the RGB depths are added to it: blocks of 8
    // and 16 bits give 0x2401.
    out.words[3] = 1;
    if (anyBlockHas(rgb, "8"))
        out.words[3] |= 0x400;
    if (anyBlockHas(rgb, "12"))
        out.words[3] |= 0x1000;
    if (anyBlockHas(rgb, "16"))
        out.words[3] |= 0x2000;
    // The deeper greys go into word 7, apart from the 8-bit grey in word 1. Depths of 16 and 32
    // together give 0x400, 0x800 and the low bit below, 0xC01.
    if (anyBlockHas(grey, "12"))
        out.words[7] |= 0x200;
    if (anyBlockHas(grey, "16"))
        out.words[7] |= 0x400;
    if (anyBlockHas(grey, "32"))
        out.words[7] |= 0x800;
    if (out.words[7])
        out.words[7] |= 1;
    return out;
}

} // namespace flattext
