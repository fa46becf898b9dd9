// The pure parts of batch conversion: the destination's name, the
// statement recorded for a converted file, the classes and compressions a
// format offers, the file form of a destination class and the row
// converter that turns a source row into a destination row.  They take
// plain values (option words, class codes), so that they are checked on
// their own:
//
//     for (const OfferedClass& c : offeredClasses(entry.Options))
//         for (int code : offeredCompressions(entry.Options, c.word, c.cls))
//             ...;                                     // the dialog's lists
//     const RowPlan plan = rowPlan(sourceClass, c.cls); // once per file
//     recordStatement(window, convertStatement(dst, "tif", src, "bmp", 6, c.cls));
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace stdfile::batch {

// Image class codes as the file library and its statements use them.
constexpr int kBilevel = 0, kGrey = 1, kPalette = 2, kRgb = 3, kGrey12 = 4, kFloat = 5, kGrey16 = 6, kRgb36 = 8,
              kRgb48 = 9;

// The destination file name: `name` with its last extension replaced by the
// pattern's ("*.jpg": cells.01.tif -> cells.01.jpg); a name without one
// gets the extension added.
std::string destinationName(const std::string& name, const std::string& pattern);

// "PXFCOMP_LZW" for 6 ..., "PXFCOMP_DEFAULT" for a code of no name.
const char* compressionConstant(int code);
// "IMC_GRAY" for 1 ..., "" for bilevel and unknown codes.
const char* classConstant(int cls);
// The statement of one converted file; the texts are quoted for the macro
// language, the extensions upper-cased.
std::string convertStatement(const std::string& destination, const std::string& destinationExt,
    const std::string& source, const std::string& sourceExt, int compression, int cls);

// A destination class a format offers, and the option word (1 grey-like,
// 2 palette, 3 colour) that lists its compressions.
struct OfferedClass {
    int cls;
    int word;
};
// The classes of the option words, in the order of the class list.
std::vector<OfferedClass> offeredClasses(const int32_t options[8]);
// The compression codes of option word `word` for class `cls`, in list
// order (JPEG for grey and colour only).
std::vector<int> offeredCompressions(const int32_t options[8], int word, int cls);

// The destination record of a class: file colour model, bits per sample
// (for colour a third of the pixel's) and bits per pixel.
struct FileForm {
    int model; // 0 bilevel, 1 grey, 2 palette, 3 colour
    int bitsPerSample;
    int bitsPerPixel;
};
// Model -1 for an unknown class.
FileForm fileFormOf(int cls);

// How a source row becomes a destination row: palette rows are first
// expanded to colour (`expandPalette`), bilevel rows arrive as bytes and
// count as 8-bit grey; then `first` (and `second` on the result, for deep
// colour into palette) converts it; 0 means the row is written as it is.
// The converters are named by the conversion library's ordinals.
struct RowPlan {
    bool copy = false;          // same form on both sides: the row unchanged
    bool expandPalette = false; // palette indices to colour first
    int first = 0;
    int second = 0;
    bool usesRange = false;   // a floating-point converter: range below
    double fixedRange[2] {};  // for sources that are not floating point
    bool sourceRange = false; // the range is the float source's own
    bool valid = false;       // false: no converter for the pair
};
// `sourceCls`: the class the source file's rows hold (bilevel, grey ...);
// `destCls`: a destination class.
RowPlan rowPlan(int sourceCls, int destCls);

} // namespace stdfile::batch
