// A session through the lens manager's dialogs (a new lens, applied to
// every frame of a three-frame image, another lens deleted, the manager
// ended with OK) recorded in the program, then the recorded statements run
// headless as a BASIC macro on a copy of the starting folder and a new
// three-frame image: the replay must leave the same lens files (read by
// Python's INI reader) and stamp the same values on the frames.
#include "lens_program.h"

#include <sstream>

namespace lenstest {
namespace {

class LensReplay : public LensInProgram { };

std::string macroLines(const std::string& recorded)
{
    std::string lines;
    std::istringstream in(recorded);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines += " " + line + "\r\n";
    return lines;
}

TEST_F(LensReplay, ASessionOfTheDialogsReplaysHeadlessToTheSameFilesAndFrames)
{
    if (!pythonPresent())
        GTEST_SKIP() << "no python3";
    const auto start = [](const Folder& f) {
        f.lens("Plan 10x", "10.000000", "0.250000", "1.000000");
        f.lens("Oil 63x", "63.000000", "1.400000", "1.515000");
    };
    start(lenses);
    const CORIMG image = openImage(3);
    ResetStatementBuffer();
    std::string frameList;
    steps[kNewDialog] = [](HWND dialog) {
        SetDlgItemText(dialog, kNameEdit, "  Water 40x  ");
        press(dialog, IDOK);
    };
    steps[kApplyDialog] = [&](HWND dialog) {
        frameList = chosen(dialog, kFrameList);
        choose(dialog, kFrameList, "All frames");
        press(dialog, IDOK);
    };
    steps[kManager] = [&](HWND dialog) {
        choose(dialog, kLensList, "Plan 10x");
        press(dialog, kAddButton);
        ASSERT_EQ(chosen(dialog, kLensList), "Water 40x");
        press(dialog, kApplyButton);
        choose(dialog, kLensList, "Oil 63x");
        vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDYES; });
        press(dialog, kDeleteButton);
        vtsys::harness::setMessageBoxResponder(nullptr);
        choose(dialog, kLensList, "Water 40x");
        press(dialog, IDOK);
    };
    ASSERT_EQ(openManager(), 0);
    const std::string recorded = RecordedText();
    EXPECT_EQ(frameList, "All frames");

    // What the session left.
    const std::string water = iniLens(lenses.file("Water 40x"));
    EXPECT_EQ(water, "40.000000 0.250000 1.000000");
    EXPECT_EQ(iniLens(lenses.file("Oil 63x")), "no file");
    for (int f = 0; f < 3; ++f) {
        double m = 0, a = 0, r = 0;
        EXPECT_EQ(CorImgGetFrameData(image, -862, f, &m), 0);
        EXPECT_EQ(CorImgGetFrameData(image, -877, f, &a), 0);
        EXPECT_EQ(CorImgGetFrameData(image, -876, f, &r), 0);
        EXPECT_EQ(m, 40.0);
        EXPECT_EQ(a, 0.25);
        EXPECT_EQ(r, 1.0);
    }
    size_t at = 0;
    for (const char* step : {"VtLensAdd(\"Water 40x\", 40, 0.25, 1)", "VtLensApply(\"Water 40x\", APPLYTO_IMAGE)",
             "VtLensDelete(\"Oil 63x\")", "vtStrFixed = \"Water 40x\"", "VtLensSelect(vtStrFixed)"}) {
        const size_t found = recorded.find(step, at);
        ASSERT_NE(found, std::string::npos) << step << "\n" << recorded;
        at = found;
    }

    // The replay, headless, from the same start.
    const OwnSettings settings;
    const Folder again("lens-replay");
    start(again);
    const std::string body = "Sub Replay()\r\n Dim ret As Long, doc As Long, f As Long, d As Double, s As String\r\n"
                             " ret = VtLensSetStr(LENS_FOLDER, \""
        + again.path() + "\")\r\n doc = VtWsCreateEx(16, 12, 72, IMC_GRAY, 3)\r\n" + macroLines(recorded)
        + " For f = 0 To 2\r\n  s = \"frame\"\r\n"
          "  ret = VtDocGetPropDbl(-3, DOCPROP_MAGNIFICATION, f, d): s = s & \" \" & CStr(ret) & \" \" & CStr(d)\r\n"
          "  ret = VtDocGetPropDbl(-3, DOCPROP_NUMAPERTURE, f, d): s = s & \" \" & CStr(ret) & \" \" & CStr(d)\r\n"
          "  ret = VtDocGetPropDbl(-3, DOCPROP_REFINDEX, f, d): s = s & \" \" & CStr(ret) & \" \" & CStr(d)\r\n"
          "  Print s\r\n Next f\r\nEnd Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Replay", body);
    ASSERT_EQ(o.status, 0) << recorded << o.err;
    EXPECT_EQ(o.out, "frame 0 40 0 0.25 0 1\nframe 0 40 0 0.25 0 1\nframe 0 40 0 0.25 0 1\n") << recorded << o.err;
    EXPECT_EQ(iniLens(again.file("Water 40x")), water);
    EXPECT_EQ(iniLens(again.file("Oil 63x")), "no file");
    EXPECT_EQ(iniLens(again.file("Plan 10x")), "10.000000 0.250000 1.000000");
}

// A lens added in the manager from one of six decimals (as lens files hold
// them) is recorded with every digit: the replay writes the same file.
TEST_F(LensReplay, AnAddedLensOfSixDecimalsReplaysToTheSameFile)
{
    if (!pythonPresent())
        GTEST_SKIP() << "no python3";
    const auto start = [](const Folder& f) { f.lens("Fine", "12.345678", "0.654321", "1.333333"); };
    start(lenses);
    ResetStatementBuffer();
    steps[kNewDialog] = [](HWND dialog) {
        SetDlgItemText(dialog, kNameEdit, "Fine copy");
        press(dialog, IDOK);
    };
    steps[kManager] = [&](HWND dialog) {
        choose(dialog, kLensList, "Fine");
        press(dialog, kAddButton);
        press(dialog, IDOK);
    };
    ASSERT_EQ(openManager(), 0);
    const std::string recorded = RecordedText();
    EXPECT_EQ(iniLens(lenses.file("Fine copy")), "12.345678 0.654321 1.333333");
    EXPECT_NE(recorded.find("VtLensAdd(\"Fine copy\", 12.345678, 0.654321, 1.333333)"), std::string::npos) << recorded;

    const OwnSettings settings;
    const Folder again("lens-replay-fine");
    start(again);
    const batch_run::Outcome o = batch_run::runMacro("Replay",
        "Sub Replay()\r\n Dim ret As Long\r\n ret = VtLensSetStr(LENS_FOLDER, \"" + again.path() + "\")\r\n"
            + macroLines(recorded) + "End Sub\r\n");
    ASSERT_EQ(o.status, 0) << recorded << o.err;
    EXPECT_EQ(iniLens(again.file("Fine copy")), "12.345678 0.654321 1.333333") << recorded << o.err;
}

} // namespace
} // namespace lenstest
