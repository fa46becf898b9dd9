// The VtHst commands from BASIC macros run headless through the program: a
// table of every command with good, too-small and wrong arguments (the
// answer, the state after it and the words on the error output), the
// table of twenty histograms, and counts read by VtHstGet against numpy.
#include "hist_test_kit.h"
#include "macro_cases.h"

namespace histtest::macro {
namespace {

const std::string kPrelude = " Dim r As Long, n As Integer, l As Long, i As Long\r\n"
                             " Dim v(0 To 9) As Single, st(0 To 4) As Single, rg(0 To 7) As Single\r\n";

TEST(HistogramMacro, CommandsWithoutAHistogram)
{
    // Without a current histogram every command but VtHstCreate and
    // VtHstGet answers -2; without an image every command not on the
    // window itself -6.
    const macro_cases::Case cases[] = {
        {"CreateWithoutImage", " Show \"r\", VtHstCreate()\r\n", 0, "r -6\n", "there is no active image"},
        {"GetWithoutImage", " Show \"r\", VtHstGet(HSTGET_BINS32, 0, l)\r\n", 0, "r -6\n", "there is no active image"},
        {"SelectWithoutHistogram", " Make 64, 48\r\n Show \"r\", VtHstSelect(0)\r\n", 0, "r -2\n",
            "no histogram is current"},
        {"UpdateWithoutHistogram", " Make 64, 48\r\n Show \"r\", VtHstUpdate()\r\n", 0, "r -2\n",
            "no histogram is current"},
        {"SaveWithoutHistogram", " Make 64, 48\r\n Show \"r\", VtHstSave(\"x.hst\", S_DATA)\r\n", 0, "r -2\n",
            "no histogram is current"},
        {"SetAttrWithoutHistogram", " Make 64, 48\r\n Show \"r\", VtHstSetAttr(BIN, 64)\r\n", 0, "r -2\n",
            "no histogram is current"},
        {"ScaleWithoutHistogram", " Make 64, 48\r\n Show \"r\", VtHstScale(0, 0, 10, 100)\r\n", 0, "r -2\n",
            "no histogram is current"},
        {"DestroyWithoutHistogram", " Show \"r\", VtHstDestroy()\r\n", 0, "r -2\n", "no histogram is current"},
        {"MoveWithoutHistogram", " Show \"r\", VtHstMove(1, 1)\r\n", 0, "r -2\n", "no histogram is current"},
        // VtHstGet answers some items for the active image alone.
        {"WindowIndexWithNone", " Make 64, 48\r\n n = 5: Show \"r\", VtHstGet(HSTGET_WINDOW, 0, n): Show \"n\", n\r\n",
            0, "r 0\nn -1\n", ""},
        {"DefaultBinsOfAGreyImage",
            " Make 64, 48\r\n Show \"r\", VtHstGet(HSTGET_BINS32, 0, l): Show \"l\", l\r\n"
            " Show \"r16\", VtHstGet(HSTGET_BINS, 0, n): Show \"n\", n\r\n",
            0, "r 0\nl 256\nr16 0\nn 256\n", ""},
        {"DefaultBinsOfA16BitImage",
            " Blank 16, 16, IMC_GRAY16\r\n Show \"r\", VtHstGet(HSTGET_BINS32, 0, l): Show \"l\", l\r\n"
            " n = 9: Show \"r16\", VtHstGet(HSTGET_BINS, 0, n): Show \"n\", n\r\n",
            0, "r 0\nl 65536\nr16 -7\nn 0\n", "do not fit an Integer"},
        {"ChannelsOfAnRgbImage", " MakeRgb 8, 8\r\n Show \"r\", VtHstGet(HSTGET_CHANNELS, 0, n): Show \"n\", n\r\n", 0,
            "r 0\nn 3\n", ""},
        {"RangeWithoutHistogram", " Make 64, 48\r\n Show \"r\", VtHstGet(HSTGET_RANGE, 0, rg(0))\r\n", 0, "r -2\n",
            "no histogram is current"},
        // An unknown item is refused by the command itself, before the tool.
        {"UnknownItemWithoutHistogram", " Make 64, 48\r\n Show \"r\", VtHstGet(101, 0, n)\r\n", 0, "r -5\n",
            "not one this command knows"},
        // The statistics of the whole image without a histogram: mean,
        // SD, sum (of the values: a new image is white), minimum, maximum.
        {"StatisticsWithoutHistogram",
            " Blank 4, 4, IMC_GRAY\r\n Show \"r\", VtHstGet(HSTGET_STATS, 0, st(0))\r\n"
            " Show \"sum\", st(2): Show \"max\", st(4)\r\n",
            0, "r 0\nsum 4080\nmax 255\n", ""},
    };
    macro_cases::expectCases(cases, kMacroKit, kPrelude);
}

TEST(HistogramMacro, CommandsOnAHistogramWithGoodTooSmallAndWrongArguments)
{
    const std::string bins = " l = 0: r = VtHstGet(HSTGET_BINS32, 0, l): Show \"bins\", l\r\n";
    const std::string window = " n = 9: r = VtHstGet(HSTGET_WINDOW, 0, n): Show \"window\", n\r\n";
    struct Row {
        const char* name;
        std::string lines;
        const char* out;
        const char* err;
    };
    const Row rows[] = {
        {"Create", "", "create 0\n", ""},
        {"CreateAgainGivesTheSameHistogram", " Show \"again\", VtHstCreate()\r\n" + window,
            "create 0\nagain 0\nwindow 0\n", ""},
        {"CreateOnASecondImage", " Make 32, 32\r\n Show \"second\", VtHstCreate()\r\n" + window,
            "create 0\nsecond 1\nwindow 1\n", ""},
        // Activating an image makes its histogram current; closing the
        // active one leaves the other's.
        {"ActivatingAnImageMakesItsHistogramCurrent",
            " Dim first As Long, second As Long\r\n r = VtDocGet(1, -3, first)\r\n Make 32, 32\r\n"
            " r = VtHstCreate(): r = VtDocGet(1, -3, second)\r\n"
            " r = VtAppSelectDoc(first): r = VtHstGet(HSTGET_WINDOW, 0, n): Show \"first\", n\r\n"
            " r = VtAppSelectDoc(second): r = VtHstGet(HSTGET_WINDOW, 0, n): Show \"second\", n\r\n"
            " r = VtDocClose(): r = VtHstGet(HSTGET_WINDOW, 0, n): Show \"closed\", n\r\n"
            " Show \"gone\", VtHstSelect(1): Show \"kept\", VtHstSelect(0)\r\n",
            "create 0\nfirst 0\nsecond 1\nclosed 0\ngone -2\nkept 0\n", "there is no histogram 1"},
        {"SelectGood", " Show \"r\", VtHstSelect(0)\r\n", "create 0\nr 0\n", ""},
        {"Select20", " Show \"r\", VtHstSelect(20)\r\n" + window, "create 0\nr -7\nwindow 0\n", "not one of 0 to 19"},
        {"SelectNegative", " Show \"r\", VtHstSelect(-1)\r\n", "create 0\nr -7\n", "not one of 0 to 19"},
        {"SelectEmptySlot", " Show \"r\", VtHstSelect(3)\r\n" + window, "create 0\nr -2\nwindow 0\n",
            "there is no histogram 3"},
        {"GetUnknownItem", " Show \"r\", VtHstGet(101, 0, n)\r\n", "create 0\nr -5\n", "not one this command knows"},
        {"GetBins", " n = 0: Show \"r\", VtHstGet(HSTGET_BINS, 0, n): Show \"n\", n\r\n" + bins,
            "create 0\nr 0\nn 256\nbins 256\n", ""},
        {"GetChannels", " n = 0: Show \"r\", VtHstGet(HSTGET_CHANNELS, 0, n): Show \"n\", n\r\n",
            "create 0\nr 0\nn 1\n", ""},
        // 65536 bins do not fit an Integer: 0 written and -7; the 32-bit
        // item gives them.
        {"GetBinsOf65536",
            " Blank 16, 16, IMC_GRAY16\r\n r = VtHstCreate()\r\n"
            " n = 9: Show \"r\", VtHstGet(HSTGET_BINS, 0, n): Show \"n\", n\r\n"
                + bins,
            "create 0\nr -7\nn 0\nbins 65536\n", "do not fit an Integer"},
        {"GetBinsOf32768",
            " Blank 16, 16, IMC_GRAY16\r\n r = VtHstCreate(): r = VtHstSetAttr(BIN, 32767)\r\n"
            " n = 9: Show \"r\", VtHstGet(HSTGET_BINS, 0, n): Show \"n\", n\r\n"
                + bins,
            "create 0\nr 0\nn 32767\nbins 32767\n", ""},
        {"GetStatsIntoAnInteger", " n = 9: Show \"r\", VtHstGet(HSTGET_STATS, 0, n): Show \"n\", n\r\n",
            "create 0\nr -7\nn 9\n", "too small"},
        {"GetValuesMoreThanTheArrayHolds", " Show \"r\", VtHstGet(HSTGET_VALUES, 20, v(0))\r\n", "create 0\nr -7\n",
            "too small"},
        // The first N counts: grey levels 0 .. 2 of the image.
        {"GetValuesFewerThanTheBins",
            " Show \"r\", VtHstGet(HSTGET_VALUES, 3, v(0))\r\n"
            " Show \"v0\", v(0): Show \"v2\", v(2): Show \"v3\", v(3)\r\n",
            "create 0\nr 0\nv0 14\nv2 14\nv3 0\n", ""},
        {"GetValuesNegativeCount", " Show \"r\", VtHstGet(HSTGET_VALUES, -2, v(0))\r\n", "create 0\nr -7\n",
            "is negative"},
        // 64 bins; again changes nothing.
        {"SetAttrBin64", " Show \"r\", VtHstSetAttr(BIN, 64)\r\n Show \"again\", VtHstSetAttr(BIN, 64)\r\n" + bins,
            "create 0\nr 0\nagain 0\nbins 64\n", ""},
        {"SetAttrBinTooFew", " Show \"r\", VtHstSetAttr(BIN, 1)\r\n" + bins, "create 0\nr 0\nbins 256\n",
            "the bin count 1 is refused"},
        {"SetAttrBinZero", " Show \"r\", VtHstSetAttr(BIN, 0)\r\n" + bins, "create 0\nr 0\nbins 256\n",
            "the bin count 0 is refused"},
        {"SetAttrColourModelOutside", " Show \"r\", VtHstSetAttr(COLORMODEL, 7)\r\n", "create 0\nr 0\n",
            "is not one of 0 to 3"},
        {"SetAttrStatisticsOutside", " Show \"r\", VtHstSetAttr(STATISTICS, 3)\r\n", "create 0\nr 0\n",
            "is not one of 0 to 2"},
        {"SetAttrUnknownAttribute", " Show \"r\", VtHstSetAttr(999, 1)\r\n", "create 0\nr 0\n", ""},
        // Cumulative twice: the last bin holds all 3072 pixels, the
        // statistics still count them once.
        {"AccumulateTwice",
            " Show \"r\", VtHstSetAttr(ACCUMULATE, 1)\r\n Show \"again\", VtHstSetAttr(ACCUMULATE, 1)\r\n"
            " Dim all(0 To 255) As Single\r\n r = VtHstGet(HSTGET_VALUES, -1, all(0)): Show \"last\", all(255)\r\n"
            " r = VtHstGet(HSTGET_STATS, 0, st(0)): Show \"sum\", st(2)\r\n",
            "create 0\nr 0\nagain 0\nlast 3072\nsum 3072\n", ""},
        {"ScaleGoodAndReversed",
            " Show \"r\", VtHstScale(0, 0, 10, 100)\r\n Show \"reversed\", VtHstScale(0, 0, 100, 10)\r\n"
            " Show \"y\", VtHstScale(1, 1, 0, 0)\r\n",
            "create 0\nr 0\nreversed 0\ny 0\n", ""},
        {"Maximize", " Show \"r\", VtHstMaximize()\r\n", "create 0\nr -1000\n", "no window to act on"},
        {"Minimize", " Show \"r\", VtHstMinimize()\r\n", "create 0\nr -1000\n", "no window to act on"},
        {"Restore", " Show \"r\", VtHstRestore()\r\n", "create 0\nr -1000\n", "no window to act on"},
        {"Move", " Show \"r\", VtHstMove(10, 10)\r\n", "create 0\nr -1000\n", "no window to act on"},
        {"SizeTooSmall", " Show \"r\", VtHstSize(0, 0)\r\n", "create 0\nr -1000\n", "no window to act on"},
        // Headless the histogram has no window: good sizes and places are
        // answered as the bad ones, in words.
        {"SizeGood", " Show \"r\", VtHstSize(300, 200)\r\n", "create 0\nr -1000\n", "no window to act on"},
        {"MoveOffTheScreen", " Show \"r\", VtHstMove(-5000, -5000)\r\n", "create 0\nr -1000\n", "no window to act on"},
        // Headless the graph is there without a window: it is printed and
        // copied as the macro asks.
        {"PrintTheGraph", " Show \"r\", VtHstSave(\"x.hst\", S_PRINTER + S_GRAPH)\r\n", "create 0\nr 0\n", ""},
        {"PrintTheTable", " Show \"r\", VtHstSave(\"\", S_PRINTER + S_TABLE)\r\n", "create 0\nr -1000\n",
            "no data table to print"},
        {"CopyTheGraph", " Show \"r\", VtHstSave(\"\", S_CLIPBOARD + S_GRAPH)\r\n", "create 0\nr 0\n", ""},
        {"SaveWithoutAName", " Show \"r\", VtHstSave(\"\", S_DATA)\r\n", "create 0\nr -992\n", "no file is named"},
        {"SaveIntoAMissingFolder", " Show \"r\", VtHstSave(\"/nonexistent-folder/h.hst\", S_DATA)\r\n",
            "create 0\nr -992\n", "cannot be written"},
        {"Update", " Show \"r\", VtHstUpdate()\r\n", "create 0\nr 0\n", ""},
        {"Destroy", " Show \"r\", VtHstDestroy()\r\n" + window + " Show \"after\", VtHstUpdate()\r\n",
            "create 0\nr 0\nwindow -1\nafter -2\n", "no histogram is current"},
    };
    std::vector<macro_cases::Case> cases;
    for (const Row& row : rows)
        cases.push_back({row.name, row.lines, 0, row.out, row.err});
    macro_cases::expectCases(
        cases, kMacroKit + macro_cases::kShowHelpers, kPrelude + " Make 64, 48\r\n Show \"create\", VtHstCreate()\r\n");
}

TEST(HistogramMacro, WindowCommandsWithWrongArgumentsAreRefusedByTheMacroLanguage)
{
    // The language refuses them before the tool is asked: a missing place
    // when the macro is read, a text for a size when the line runs.
    const macro_cases::Case cases[] = {
        {"MoveWithOneArgument", " Show \"r\", VtHstMove(10)\r\n", 3, "", "Argument not optional: 'y' of 'VtHstMove'"},
        {"SizeWithAText", " Show \"r\", VtHstSize(\"wide\", 200)\r\n", 3, "create 0\n", "Type mismatch"},
        {"MaximizeWithAnArgument", " Show \"r\", VtHstMaximize(1)\r\n", 3, "", "Too many arguments to 'VtHstMaximize'"},
    };
    macro_cases::expectCases(
        cases, kMacroKit + macro_cases::kShowHelpers, kPrelude + " Make 64, 48\r\n Show \"create\", VtHstCreate()\r\n");
}

TEST(HistogramMacro, TwentyHistogramsAreOpenAndAnImageWithOneIsStillAnswered)
{
    // The 21st image gets none; the first image, active again, is answered
    // by its own histogram although every slot is in use.
    const batch_run::Outcome o = batch_run::runMacro("TwentyOne",
        kMacroKit
            + "Sub TwentyOne()\r\n Dim i As Integer, r As Long, s As String, first As Long, n As Integer\r\n"
              " For i = 1 To 21\r\n  Blank 16, 16, IMC_GRAY\r\n  If i = 1 Then r = VtDocGet(1, -3, first)\r\n"
              "  r = VtHstCreate(): s = s & \" \" & CStr(r)\r\n Next i\r\n"
              " Print \"created\" & s\r\n"
              " r = VtAppSelectDoc(first): Show \"first\", VtHstCreate()\r\n"
              " r = VtHstGet(HSTGET_WINDOW, 0, n): Show \"current\", n\r\n"
              "End Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "created 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 -1\nfirst 0\ncurrent 0\n") << o.err;
    EXPECT_NE(o.err.find("all 20 histograms are open"), std::string::npos) << o.err;
}

TEST(HistogramMacro, CountsReadByVtHstGetEqualNumpy)
{
    if (!numpyPresent())
        GTEST_SKIP() << "numpy is needed for the oracle";
    struct Case {
        const char* label;
        const char* kind;
        const char* lines;
    };
    // With a histogram, and without one (the counts of the active image).
    const Case cases[] = {
        {"grey", "grey", " Make 64, 48\r\n r = VtHstCreate()\r\n"},
        {"rgb", "rgb", " MakeRgb 64, 48\r\n r = VtHstCreate()\r\n"},
        {"greyWithout", "grey", " Make 64, 48\r\n"},
        {"rgbWithout", "rgb", " MakeRgb 64, 48\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const batch_run::Outcome o = batch_run::runMacro(
            "Read", kMacroKit + "Sub Read()\r\n Dim r As Long\r\n" + c.lines + " Counts \"counts\"\r\nEnd Sub\r\n");
        ASSERT_EQ(o.status, 0) << o.err;
        const std::vector<double> shown = shownValues(o.out, "counts");
        ASSERT_FALSE(shown.empty()) << o.out << o.err;
        EXPECT_EQ(shown[0], 0) << o.err;
        const std::vector<double> counts(shown.begin() + 1, shown.end());
        EXPECT_EQ(counts, numpyCounts(c.kind));
    }
}

} // namespace
} // namespace histtest::macro

namespace histtest::collector {
namespace {

// The collector's rows of its last block and their values.
const std::string kReadBlock = "Sub ReadBlock(ByVal label As String)\r\n"
                               " Dim r As Long, n As Long, rows As Long, first As Long, got As Long, i As Integer\r\n"
                               " Dim v(0 To 99) As Single, s As String\r\n"
                               " r = VtDcGet(102, 0, n)\r\n"
                               " r = VtDcGet(100, n - 1, rows): r = VtDcGet(106, n - 1, first)\r\n"
                               " r = VtDcSet(50, 0): r = VtDcSet(51, first): got = VtDcGet(107, rows, v(0))\r\n"
                               " s = label & \" \" & CStr(rows)\r\n"
                               " For i = 0 To got - 1: s = s & \" \" & CStr(v(i)): Next i\r\n"
                               " Print s\r\n"
                               "End Sub\r\n";

TEST(HistogramCollector, TheCollectorReadsTheCurrentHistogramFromAMacro)
{
    // Two histograms: the selected one is collected, whichever image is
    // active; "Y1" of an RGB histogram gives a row per channel.
    const batch_run::Outcome o = batch_run::runMacro("Collect",
        kMacroKit + kReadBlock
            + "Sub Collect()\r\n Dim r As Long\r\n"
              " Make 64, 48\r\n r = VtHstCreate()\r\n Blank 8, 8, IMC_GRAY\r\n r = VtHstCreate()\r\n"
              " Show \"select\", VtDcSelect(\"Histogram\", \"Min\", 0)\r\n"
              " r = VtHstSelect(0): Show \"fetch\", VtDcUpdate(DC_FETCH)\r\n ReadBlock \"first\"\r\n"
              " r = VtHstSelect(1): r = VtDcUpdate(DC_FETCH)\r\n ReadBlock \"second\"\r\n"
              " r = VtDcUpdate(DC_RESET): r = VtDcUnSelect(\"<all>\", \"\", 0)\r\n"
              " MakeRgb 8, 8\r\n r = VtHstCreate()\r\n r = VtDcSelect(\"Histogram\", \"Y1\", 0)\r\n"
              " r = VtDcUpdate(DC_FETCH)\r\n ReadBlock \"rgb\"\r\n"
              "End Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("select 0\nfetch 0\nfirst 1 0\nsecond 1 255\n"), std::string::npos) << o.out << o.err;
    const std::vector<double> rgb = shownValues(o.out, "rgb");
    ASSERT_FALSE(rgb.empty()) << o.out << o.err;
    EXPECT_EQ(rgb[0], 3) << o.out;
}

} // namespace
} // namespace histtest::collector
