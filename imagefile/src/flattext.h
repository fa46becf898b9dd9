// The texts of flat (raw) file descriptors as the library writes and reads
// them, without a dialog: the block of one layout, the option words a
// descriptor's blocks give its format, and the small rules of the
// descriptor dialog's edits (the grey depths, the value widths, the
// row-length formulas).
//
//     flattext::Layout layout;                  // the dialog's defaults
//     layout.classIndex = flattext::kGrey;
//     layout.fields[flattext::kBitsRow].value = 16;
//     const auto formulas = flattext::rowLengthFormulas(layout.classIndex, 16);
//     std::string text = flattext::kHeaderLine + flattext::descriptorBlock(layout, formulas[0]);
//
//     const flattext::Options options = flattext::optionsFromDescriptor(text);
//     if (!options.error.empty()) ...           // all words 0, the line named
//
// The block is read back by the flat format module; what it does not write
// (the row-length arithmetic) is that module's.
#pragma once

#include "vtbase/text.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace flattext {

// The line a new descriptor file starts with (CR LF and a second LF).
inline const std::string kHeaderLine = "# Kestrane Systems Flat File Descriptor\r\n\n";

// Image classes of a layout: index into the class table.
constexpr int kBilevel = 0;
constexpr int kGrey = 1;
constexpr int kPalette = 2;
constexpr int kRgb = 3;
constexpr int kClassCount = 4;
const char* classKeyword(int classIndex); // "PXFCL_GRAY"; null outside the table
const char* className(int classIndex);    // "Gray"
int classDefaultBits(int classIndex);

// Rows of the field table.
constexpr int kWidthRow = 0;
constexpr int kHeightRow = 1;
constexpr int kStartOffsetRow = 2;
constexpr int kBitOffsetRow = 3;
constexpr int kPaletteRow = 4;
constexpr int kBitsRow = 5;
constexpr int kFieldCount = 6;
constexpr int kListedFields = 5; // rows shown in the field list

// One descriptor item: a fixed value or a value read from the file at a
// byte offset, `width` bytes wide.
struct Field {
    const char* keyword;
    int32_t value;
    int32_t minimum;
    int32_t maximum;
    int32_t offset = 0;
    int32_t fixed = 1;
    int16_t width = 2;
    int16_t control = 0; // the dialog's own edit of the row, 0 for none
    const char* label = nullptr;
};

// The layout the dialog describes, with its initial values.
struct Layout {
    std::array<Field, kFieldCount> fields = defaultFields();
    int classIndex = kGrey;
    bool intel = true; // least significant byte first

    static std::array<Field, kFieldCount> defaultFields();
};

// "byte", "ishort"/"sshort", "ilong"/"slong"; a width other than 1, 2 or 4
// counts as 2.
// The text without blanks, tabs and line ends at either end.
using vtbase::trim;

std::string typeKeyword(int width, bool intel);

// The row-length formulas offered for a class and depth, the first is the
// default; empty for a grey depth other than 8, 12, 16 or 32.
std::vector<std::string> rowLengthFormulas(int classIndex, int bits);
// What a descriptor holds of a listed formula: its text up to the last
// "(", the blank before it included.
std::string formulaOf(const std::string& listed);

// The block of the layout, CR LF line ends, with the listed row-length
// formula `listed`.
std::string descriptorBlock(const Layout& layout, const std::string& listed);

// The grey depths the bits edit stops at (8, 12, 16, 32): a value between
// them moves on to the next one in the direction of the step from
// `stored`.  1000 when there is none above.
int snapGreyBits(int value, int stored);

// The value-width edit steps 1, 2, 4: a 3 reached from above 3 becomes 2,
// otherwise 4.
int stepValueWidth(int value, int previous);

// The option words of a descriptor's format and their text "w0 w1 w2 w3 0 0
// 0 w7".  A text that is not a sound descriptor gives all words 0 and
// `error` in words, naming the line (`line`, counted from 1).
struct Options {
    std::array<uint32_t, 8> words {};
    int line = 0;
    std::string error;
    std::string text() const;
};
Options optionsFromDescriptor(const std::string& text);

} // namespace flattext
