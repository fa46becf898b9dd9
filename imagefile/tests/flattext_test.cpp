// Flat file descriptor texts: the block written for a layout, the option
// words a descriptor gives its format, the stops of the bits and value-width
// edits and the row-length formulas offered; a damaged descriptor gives no
// options and names its line.
#include "flattext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace flattexttest {

using flattext::Layout;

// The layout of a 16-bit grey file: width read at byte 4 as a 2-byte
// Intel value, height 512, 1024 bytes of header.
Layout grey16Layout()
{
    // Fields not set here keep the defaults of Layout, which the expected blocks below show as 256
    // for width and height and 0 for the start offset.
    Layout layout;
    layout.classIndex = flattext::kGrey;
    layout.intel = true;
    layout.fields[flattext::kBitsRow].value = 16;
    // With fixed at 0 the number is read from the image file: offset and width say where it stands
    // and how many bytes it has, and value is not written. This width is the size of the stored
    // number, not of the image.
    layout.fields[flattext::kWidthRow].fixed = 0;
    layout.fields[flattext::kWidthRow].offset = 4;
    layout.fields[flattext::kWidthRow].width = 2;
    layout.fields[flattext::kHeightRow].value = 512;
    layout.fields[flattext::kStartOffsetRow].value = 1024;
    return layout;
}

TEST(FlatDescriptorBlock, SixteenBitGreyExampleIsExactlyItsBlock)
{
    const Layout layout = grey16Layout();
    // The depth is passed by hand and has to agree with the bits field of the layout, or the block
    // would pair its bits with the row length of another depth.
    const auto formulas = flattext::rowLengthFormulas(layout.classIndex, 16);
    // A depth without formulas gives an empty list, so this must hold before formulas[0] is used.
    ASSERT_FALSE(formulas.empty());
    EXPECT_EQ(flattext::descriptorBlock(layout, formulas[0]),
        "PXFCL_GRAY {\r\n"
        "\tbits: 16\r\n"
        "\twidth: @4=ishort\r\n"
        "\theight: 512\r\n"
        "\tstart_offset: 1024\r\n"
        "\tdatatype: lsb_msb\r\n"
        "\tline_offset: width*2 \r\n"
        "}\r\n");
    // The header ends in CR LF and then a bare LF, unlike the lines of a block, which each end in
    // CR LF.
    EXPECT_EQ(flattext::kHeaderLine, "# Kestrane Systems Flat File Descriptor\r\n\n");
}

// The optional items, the byte order and the value widths of the other
// classes.
TEST(FlatDescriptorBlock, ItemsFollowClassByteOrderAndWidth)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; each one
        // changes a fresh default Layout.
        void (*edit)(Layout&);
        // The formula as the list offers it, with its note in brackets. The block keeps the text
        // up to the note, including the blank before it, so the expected line_offset lines end in
        // a blank.
        const char* listed;
        const char* expected;
    };
    // The expected blocks have a datatype line for 12-bit grey but none for bilevel, palette and
    // 8-bit RGB. Where it is missing, the byte order still shows in the keyword of a value read
    // from the file, as in @768=ishort.
    const Case cases[] = {
        {"bilevel with a fixed bit offset",
            [](Layout& l) {
                l.classIndex = flattext::kBilevel;
                l.fields[flattext::kBitsRow].value = 1;
                l.fields[flattext::kBitOffsetRow].value = 3;
            },
            "(width+7)/8 (byte alignment)",
            "PXFCL_BILEVEL {\r\n\tbits: 1\r\n\twidth: 256\r\n\theight: 256\r\n\tstart_offset: 0\r\n"
            "\tline_offset: (width+7)/8 \r\n\tbit_offset: 3\r\n}\r\n"},
        {"Motorola height as a 4-byte value, bit offset read at 0 left out",
            [](Layout& l) {
                l.fields[flattext::kBitsRow].value = 12;
                // The byte order shows in two places of the block: the height becomes slong
                // instead of ilong, and datatype becomes msb_lsb.
                l.intel = false;
                l.fields[flattext::kHeightRow].fixed = 0;
                l.fields[flattext::kHeightRow].offset = 8;
                l.fields[flattext::kHeightRow].width = 4;
                // The offset stays 0, and a bit offset read from byte 0 means that there is none,
                // so its line is left out. The palette follows the same rule, but width does not:
                // the next case writes @0=byte.
                l.fields[flattext::kBitOffsetRow].fixed = 0;
            },
            "(width*12+7)/8*2 (byte alignment)",
            "PXFCL_GRAY {\r\n\tbits: 12\r\n\twidth: 256\r\n\theight: @8=slong\r\n\tstart_offset: 0\r\n"
            "\tdatatype: msb_lsb\r\n\tline_offset: (width*12+7)/8*2 \r\n}\r\n"},
        {"palette with a fixed palette offset of 0, a byte read from the file",
            [](Layout& l) {
                l.classIndex = flattext::kPalette;
                l.fields[flattext::kWidthRow].fixed = 0;
                // The palette field is untouched here and stays fixed at 0. That is a real
                // position and is written as palette: 0, unlike a palette read from the file at
                // offset 0.
                l.fields[flattext::kWidthRow].width = 1;
            },
            "width (byte alignment)",
            "PXFCL_PALETTE {\r\n\tbits: 8\r\n\twidth: @0=byte\r\n\theight: 256\r\n\tstart_offset: 0\r\n"
            "\tline_offset: width \r\n\tpalette: 0\r\n}\r\n"},
        {"palette read from the file at 0 left out",
            [](Layout& l) {
                l.classIndex = flattext::kPalette;
                l.fields[flattext::kPaletteRow].fixed = 0;
            },
            "width (byte alignment)",
            "PXFCL_PALETTE {\r\n\tbits: 8\r\n\twidth: 256\r\n\theight: 256\r\n\tstart_offset: 0\r\n"
            "\tline_offset: width \r\n}\r\n"},
        {"palette read from the file at 768, a width out of range stored as 2",
            [](Layout& l) {
                l.classIndex = flattext::kPalette;
                l.fields[flattext::kPaletteRow].fixed = 0;
                l.fields[flattext::kPaletteRow].offset = 768;
                // 9 is not a size a stored number can have; the block falls back to 2 bytes and
                // writes ishort.
                l.fields[flattext::kPaletteRow].width = 9;
            },
            "width (byte alignment)",
            "PXFCL_PALETTE {\r\n\tbits: 8\r\n\twidth: 256\r\n\theight: 256\r\n\tstart_offset: 0\r\n"
            "\tline_offset: width \r\n\tpalette: @768=ishort\r\n}\r\n"},
        {"RGB: a palette row is not written",
            [](Layout& l) {
                l.classIndex = flattext::kRgb;
                // The value is set only to show that the class decides: an RGB block has no
                // palette line even when the field holds a number.
                l.fields[flattext::kPaletteRow].value = 50;
            },
            "(width*24+15)/16*2 (even byte alignment)",
            "PXFCL_RGB {\r\n\tbits: 8\r\n\twidth: 256\r\n\theight: 256\r\n\tstart_offset: 0\r\n"
            "\tline_offset: (width*24+15)/16*2 \r\n}\r\n"},
    };
    for (const Case& c : cases) {
        Layout layout;
        c.edit(layout);
        EXPECT_EQ(flattext::descriptorBlock(layout, c.listed), c.expected) << c.name;
    }
}

// The stored depth gives the direction. A typed number above it goes up to the next grey depth and
// one below it goes down, so 20 becomes 32 when 8 was stored and 16 when 32 was stored. Below 8
// the answer stays at 8.
TEST(FlatDescriptorEdits, GreyBitsStopAtTheGreyDepths)
{
    struct Step {
        int typed, stored, shown;
    };
    const Step steps[] = {
        {9, 8, 12}, {13, 12, 16}, {17, 16, 32},             // up from 8
        {31, 32, 16}, {15, 16, 12}, {11, 12, 8},            // down from 32
        {8, 12, 8}, {12, 8, 12}, {16, 32, 16}, {32, 8, 32}, // the depths stay
        {20, 8, 32}, {20, 32, 16}, {3, 8, 8}, {5, 1, 8},    // typed between depths
        {33, 32, 1000},                                     // none above
    };
    for (const Step& s : steps)
        EXPECT_EQ(flattext::snapGreyBits(s.typed, s.stored), s.shown) << s.typed << " from " << s.stored;

    // The whole walk, as the spin buttons make it.
    std::vector<int> up {8}, down {32};
    // Each shown depth becomes the stored one of the next step, with a typed number just one away.
    // The walk reaches 32 only if every such step moves on to a further depth.
    while (up.back() < 32)
        up.push_back(flattext::snapGreyBits(up.back() + 1, up.back()));
    while (down.back() > 8)
        down.push_back(flattext::snapGreyBits(down.back() - 1, down.back()));
    EXPECT_EQ(up, (std::vector<int> {8, 12, 16, 32}));
    EXPECT_EQ(down, (std::vector<int> {32, 16, 12, 8}));
}

TEST(FlatDescriptorEdits, ValueWidthStepsOneTwoFour)
{
    // 3 lies between two sizes, so only the stored size tells whether the step goes up to 4 or
    // down to 2. A typed 1, 2 or 4 is taken as it is.
    EXPECT_EQ(flattext::stepValueWidth(3, 2), 4); // 2 up
    EXPECT_EQ(flattext::stepValueWidth(3, 4), 2); // 4 down
    EXPECT_EQ(flattext::stepValueWidth(2, 1), 2);
    EXPECT_EQ(flattext::stepValueWidth(1, 2), 1);
    EXPECT_EQ(flattext::stepValueWidth(4, 4), 4);
    // One byte has no byte order, so both orders give the same keyword; the longer sizes start
    // with i for Intel order and s for the other.
    EXPECT_EQ(flattext::typeKeyword(1, true), "byte");
    EXPECT_EQ(flattext::typeKeyword(1, false), "byte");
    EXPECT_EQ(flattext::typeKeyword(2, true), "ishort");
    EXPECT_EQ(flattext::typeKeyword(2, false), "sshort");
    EXPECT_EQ(flattext::typeKeyword(4, true), "ilong");
    EXPECT_EQ(flattext::typeKeyword(4, false), "slong");
}

TEST(FlatDescriptorEdits, RowLengthFormulasByClassAndBits)
{
    using List = std::vector<std::string>;
    // The order is part of the check, because other tests pick a formula by its index. For a width
    // of 3 the first formula gives 18/16*2 = 2 bytes and the second 10/8 = 1, as the divisions
    // drop the remainder.
    EXPECT_EQ(flattext::rowLengthFormulas(flattext::kBilevel, 1),
        (List {"(width+15)/16*2 (even byte alignment)", "(width+7)/8 (byte alignment)"}));
    EXPECT_EQ(flattext::rowLengthFormulas(flattext::kGrey, 8),
        (List {"width (one byte per pixel)", "(width*8+15)/16*2 (even byte alignment)"}));
    EXPECT_EQ(flattext::rowLengthFormulas(flattext::kGrey, 12),
        (List {"width*2 (2 bytes per pixel)", "(width*12+15)/16*2 (even byte alignment)",
            "(width*12+7)/8*2 (byte alignment)"}));
    EXPECT_EQ(flattext::rowLengthFormulas(flattext::kGrey, 16), (List {"width*2 (2 bytes per pixel)"}));
    EXPECT_EQ(flattext::rowLengthFormulas(flattext::kGrey, 32), (List {"width*4 (4 bytes per pixel)"}));
    // 10 is not one of the grey depths, so nothing is offered.
    EXPECT_TRUE(flattext::rowLengthFormulas(flattext::kGrey, 10).empty());
    EXPECT_EQ(flattext::rowLengthFormulas(flattext::kPalette, 8),
        (List {"width (byte alignment)", "(width*8+15)/16*2 (even byte alignment)"}));
    // For a width of 5 the first formula gives 15 bytes and the second 135/16*2 = 16, the next
    // even length.
    EXPECT_EQ(flattext::rowLengthFormulas(flattext::kRgb, 8),
        (List {"width*3 (byte alignment)", "(width*24+15)/16*2 (even byte alignment)"}));
    // The formula may itself start with a bracket, so the cut has to come at the note and not at
    // the first bracket. The blank before the note stays.
    EXPECT_EQ(flattext::formulaOf("(width*12+15)/16*2 (even byte alignment)"), "(width*12+15)/16*2 ");
}

TEST(FlatDescriptorOptions, WordsComeFromTheBlocksClassesAndBits)
{
    struct Case {
        const char* text;
        const char* options;
    };
    // The words count from 0 and gather the bits of all blocks. Grey of 16 and 32 bits gives word
    // 7 as 0x400 + 0x800 + 1 = 3073, and RGB of 12 and 16 bits gives word 3 as 0x1000 + 0x2000 + 1
    // = 12289. Line ends may be CR LF or LF alone, and items may be indented by a tab or a blank.
    const Case cases[] = {
        {"# Kestrane Systems Flat File Descriptor\r\n\nPXFCL_GRAY {\r\n\tbits: 12\r\n\twidth: 10\r\n}\r\n"
         "PXFCL_RGB {\r\n\tbits: 8\r\n\twidth: 10\r\n}\r\n",
            "0 0 0 1025 0 0 0 513"},
        {"PXFCL_GRAY {\n bits: 8\n}\n", "0 32769 0 1 0 0 0 0"},
        {"PXFCL_GRAY {\n bits: 16\n}\nPXFCL_GRAY {\n bits: 32\n}\n", "0 0 0 1 0 0 0 3073"},
        {"PXFCL_BILEVEL {\n bits: 1\n}\nPXFCL_PALETTE {\n bits: 8\n palette: 0\n}\n", "1 0 32769 1 0 0 0 0"},
        {"PXFCL_RGB {\n bits: 12\n}\nPXFCL_RGB {\n bits: 16\n}\n", "0 0 0 12289 0 0 0 0"},
        // Only the block's own bits count: the RGB depth does not make grey words.
        {"PXFCL_GRAY {\n width: 8\n bits: 12\n}\nPXFCL_RGB {\n bits: 16\n}\n", "0 0 0 8193 0 0 0 513"},
    };
    for (const Case& c : cases) {
        const flattext::Options options = flattext::optionsFromDescriptor(c.text);
        EXPECT_EQ(options.error, "") << c.text;
        EXPECT_EQ(options.text(), c.options) << c.text;
    }
}

TEST(FlatDescriptorOptions, BlocksTheLibraryWritesAreSoundDescriptors)
{
    Layout layout = grey16Layout();
    std::string text = flattext::kHeaderLine
        + flattext::descriptorBlock(layout, flattext::rowLengthFormulas(flattext::kGrey, 16)[0]);
    layout.classIndex = flattext::kPalette;
    // The layout is reused and still holds the 16 bits of the grey block, so the depth must be set
    // back for the palette. The width read at byte 4 and the start offset carry over.
    layout.fields[flattext::kBitsRow].value = 8;
    text += flattext::descriptorBlock(layout, flattext::rowLengthFormulas(flattext::kPalette, 8)[1]);
    const flattext::Options options = flattext::optionsFromDescriptor(text);
    EXPECT_EQ(options.error, "");
    // Both blocks show in the words: 32769 in word 2 comes from the palette, as in the table
    // above, and word 7 is 0x400 + 1 = 1025 for the 16-bit grey.
    EXPECT_EQ(options.text(), "0 0 32769 1 0 0 0 1025");
}

TEST(FlatDescriptorOptions, DamagedDescriptorGivesNoOptionsAndNamesTheLine)
{
    struct Case {
        const char* text;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"# header\r\n\r\nPXFCL_GRAY {\r\n\tbits: 8\r\n\twidth: 10\r\n", 3, "no \"}\""},
        {"PXFCL_GRAY {\n bits: 8\nPXFCL_RGB {\n bits: 8\n}\n", 1, "no \"}\""},
        {"PXFCL_GRAY {\n bits: 8\n colour: 3\n}\n", 3, "unknown keyword \"colour\""},
        {"PXFCL_GREY {\n bits: 8\n}\n", 1, "unknown keyword \"PXFCL_GREY\""},
        {"# a note\nThis is a letter, not a descriptor.\n", 2, "not a descriptor line"},
        {"", 1, "no block"},
        {"# only a comment\n", 1, "no block"},
        {"PXFCL_GRAY {\n bits: eight\n}\n", 2, "bits"},
        {"PXFCL_GRAY {\n bits: 8\n width: @4=word\n}\n", 3, "width"},
        {"PXFCL_GRAY {\n bits: 8\n height 5\n}\n", 3, "not a descriptor item"},
        {"PXFCL_GRAY {\n bits: 16\n datatype: little\n}\n", 3, "datatype"},
    };
    for (const Case& c : cases) {
        const flattext::Options options = flattext::optionsFromDescriptor(c.text);
        // One bad line clears all eight words, even when sound items came before it, like the
        // bits: 8 ahead of the unknown keyword.
        EXPECT_EQ(options.text(), "0 0 0 0 0 0 0 0") << c.text;
        EXPECT_EQ(options.line, c.line) << c.text;
        EXPECT_NE(options.error.find("line " + std::to_string(c.line) + ":"), std::string::npos) << options.error;
        EXPECT_NE(options.error.find(c.says), std::string::npos) << options.error;
    }
}

} // namespace flattexttest
