// The conversion commands from BASIC macros run headless through the
// program: good, too-small and wrong arguments on a 16 x 1 16-bit grey
// image of known samples; the code each answers, and for a new image the
// samples of the window it opens, against numpy.
#include "macro_table.h"

#include <sstream>

namespace convtest {
namespace {

const std::string kHelpers = "Dim doc As Long\r\n" + std::string(kMake16) + kDump
    + "Sub Say(ByVal r As Long)\r\n"
      " If r >= 0 Then\r\n"
      "  Print \"r new\"\r\n"
      "  Dump\r\n"
      " Else\r\n"
      "  Print \"r \" & CStr(r)\r\n"
      " End If\r\n"
      "End Sub\r\n";

// The range of 1 % clipped at each end over 4096 bins of 16 levels, and
// the samples through it.
const char* kAutomatic = "(lambda h, f: (lambda lo, hi: (np.clip(a, lo, hi) - lo) * 255 // (hi - lo))("
                         "max(int(np.argmax(np.cumsum(h) > f * h.sum())) - 1, 0) * 16,"
                         "min(4095 - int(np.argmax(np.cumsum(h[::-1]) > f * h.sum())) + 1, 4095) * 16))"
                         "(np.bincount(a // 16, minlength=4096), float(np.float32(1) / np.float32(100)))";

TEST(ConvMacro, ConversionCommandsWithGoodTooSmallAndWrongArguments)
{
    if (!numpyPresent())
        GTEST_SKIP() << "numpy is missing";
    const std::vector<MacroCase> cases = {
        {"no image", " Say VtWsConvertToGray()\r\n", "-6", ""},
        {"user range found", " Make16\r\n Say VtWsConvertImage(IMC_GRAY, CONV_USER, 1, 0, 0, 255)\r\n", "new",
            kAutomatic},
        {"user range given", " Make16\r\n Say VtWsConvertImage(IMC_GRAY, CONV_USER, 0, 30000, 0, 255)\r\n", "new",
            "np.clip(a, 0, 30000) * 255 // 30000"},
        {"output high 256", " Make16\r\n Say VtWsConvertImage(IMC_GRAY, CONV_USER, 0, 30000, 0, 256)\r\n", "-7", ""},
        {"negative input low", " Make16\r\n Say VtWsConvertImage(IMC_GRAY, CONV_USER, -1, 30000, 0, 255)\r\n", "-7",
            ""},
        {"palette by scaling", " Make16\r\n Say VtWsConvertImage(IMC_PALETTE, CONV_SCALE, 0, 0, 0, 0)\r\n", "-7", ""},
        {"bilevel", " Make16\r\n Say VtWsConvertImage(IMC_BILEVEL, CONV_SCALE, 0, 0, 0, 0)\r\n", "-7", ""},
        {"method 9", " Make16\r\n Say VtWsConvertImage(IMC_GRAY, 9, 0, 0, 0, 0)\r\n", "-7", ""},
        {"12-bit by CONV_SHIFT", " Make16\r\n Say VtWsConvertImage(IMC_GRAY12, CONV_SHIFT, 0, 0, 0, 0)\r\n", "new",
            "a >> 4"},
        {"16-bit copy", " Make16\r\n Say VtWsConvertImage(IMC_GRAY16, CONV_DIRECT, 0, 0, 0, 0)\r\n", "new", "a"},
        {"median without a table", " Make16\r\n Say VtWsConvertToPaletteMedian(-1, -1)\r\n", "-10", ""},
        {"median of 16 colours", " Make16\r\n Say VtWsConvertToPaletteMedian(0, 16)\r\n", "new", ""},
        {"grey by shift", " Make16\r\n Say VtWsConvertToGray()\r\n", "new", ""},
        {"12-bit by shift", " Make16\r\n Say VtWsConvertToGray12()\r\n", "new", "a >> 4"},
        {"grey range", " Make16\r\n Say VtWsConvertToGrayEx(1000, 20000, 10, 250)\r\n", "new",
            "10 + (np.clip(a, 1000, 20000) - 1000) * 240 // 19000"},
        {"16 to 8", " Make16\r\n Say VtWsGray16To8(0, 30000, 0, 255)\r\n", "new",
            "np.clip(a, 0, 30000) * 255 // 30000"},
        {"16 to 8 empty range", " Make16\r\n Say VtWsGray16To8(100, 100, 0, 255)\r\n", "-985", ""},
        {"16 to 8 output 256", " Make16\r\n Say VtWsGray16To8(0, 30000, 0, 256)\r\n", "-985", ""},
        {"16 to 8 found", " Make16\r\n Say VtWsGray16To8(1, 0, 0, 255)\r\n", "new", kAutomatic},
        {"12 to 8 of a 16-bit image", " Make16\r\n Say VtWsGray12To8(0, 4095, 0, 255)\r\n", "new",
            "np.clip(a, 0, 4095) * 255 // 4095"},
        {"colour range of grey", " Make16\r\n Say VtWsConvertToRGBEx(0, 30000, 0, 255)\r\n", "-987", ""},
        {"colour", " Make16\r\n Say VtWsConvertToRGB()\r\n", "new", ""},
        {"RGB36", " Make16\r\n Say VtWsConvertToRGB36()\r\n", "new", ""},
        {"RGB48", " Make16\r\n Say VtWsConvertToRGB48()\r\n", "new", ""},
        {"floating point", " Make16\r\n Say VtWsConvertToFloat()\r\n", "new", ""},
        {"16-bit of 16-bit", " Make16\r\n Say VtWsConvertToGray16()\r\n", "new", "a"},
        {"M/Color palette", " Make16\r\n Say VtWsConvertToPaletteMColor()\r\n", "new", ""},
        {"median with start -1 and no colours", " Make16\r\n Say VtWsConvertToPaletteMedian(-1, 0)\r\n", "-985", ""},
        {"duplicate", " Make16\r\n Say VtWsDuplicate()\r\n", "new", "a"},
    };
    const batch_run::Outcome o = runMacroTable({kHelpers, "ConvMain"}, cases, make16Samples());
    // Refusals are said on the error output in words.
    EXPECT_NE(o.err.find("VtWsConvertToPaletteMedian: the image has no pseudo-colour table (-10)"), std::string::npos)
        << o.err;
    EXPECT_NE(o.err.find("VtWsGray16To8: the range is not valid for the image (-985)"), std::string::npos) << o.err;
}

// The bilevel conversion is not offered: the tool refuses it as a wrong
// argument (after the image it needs), whatever the values, says why once
// for each call, and makes no image.
TEST(ConvMacro, BilevelConversionIsRefusedWithItsReason)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {" Say VtWsConvertToBilevel(128, 0, 0)\r\n", "r -6"},
        {" Make16\r\n Say VtWsConvertToBilevel(0, 0, 0)\r\n", "r -7"},
        {" Make16\r\n Say VtWsConvertToBilevel(128, 1, 1)\r\n", "r -7"},
        {" Make16\r\n Say VtWsConvertToBilevel(-1, -1, -1)\r\n", "r -7"},
    };
    std::string script = kHelpers;
    std::string main = "Sub BilevelMain()\r\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string sub = "Case" + std::to_string(i);
        script += "Sub " + sub + "()\r\n Print \"[" + std::to_string(i) + "]\"\r\n" + cases[i].first
            + " Dim n As Long\r\n Do While VtDocClose() = 0\r\n  n = n + 1\r\n Loop\r\n"
              " Print \"windows \" & CStr(n)\r\nEnd Sub\r\n";
        main += " " + sub + "\r\n";
    }
    const batch_run::Outcome o = batch_run::runMacro("BilevelMain", script + main + "End Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].first);
        const std::string head = "[" + std::to_string(i) + "]\n";
        const size_t from = o.out.find(head);
        ASSERT_NE(from, std::string::npos) << o.out << o.err;
        std::istringstream lines(o.out.substr(from + head.size()));
        std::string line;
        std::getline(lines, line);
        EXPECT_EQ(line, cases[i].second) << o.err;
        std::getline(lines, line);
        EXPECT_EQ(line, i == 0 ? "windows 0" : "windows 1") << "no image is made";
    }
    EXPECT_EQ(batch_run::occurrences(o.err,
                  "Conversion: VtWsConvertToBilevel: a conversion to a bilevel image is not offered (threshold the "
                  "image instead) (-7)\n"),
        3u)
        << o.err;
    EXPECT_EQ(batch_run::occurrences(o.err, "Vistrel Prime: VtWsConvertToBilevel: no image for it"), 1u) << o.err;
    EXPECT_EQ(batch_run::occurrences(o.err, "VtWsConvertToBilevel:"), 4u) << o.err;
}

} // namespace
} // namespace convtest
