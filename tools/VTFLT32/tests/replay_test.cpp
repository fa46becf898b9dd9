// A session with the filter sheet recorded and replayed: filters chosen on
// three pages, an option changed, Apply pressed a few times with recording
// on; the statements recorded are written into a macro that a headless run
// of the program replays on the same starting image, and the image it ends
// with must hold the very samples the sheet made.
#include "sample_macros.h"
#include "batch_run.h"
#include "flt_fixture.h"

#include "appfw/dialog.h"
#include "ksedit.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace flttest {
namespace replaytest {

constexpr int kSide = 16;
constexpr int kGaussSizeField = 1124; // the size of the Gaussian's options

const std::string kHelpers = std::string(kPatternSub) + kDumpSub;

using batch_run::macroLines;

using Entry = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);

class FilterReplay : public FilterTool { };

TEST_F(FilterReplay, ARecordedSheetSessionReplaysToTheSameImage)
{
    const CORIMG image
        = openImage(kSide, kSide, IMC_GRAY, [](int x, int y, int) { return double(patternSample(x, y)); });
    auto entry = reinterpret_cast<Entry>(GetProcAddress(module, "InterfaceFunction"));
    ASSERT_NE(entry, nullptr);
    ResetStatementBuffer();
    entry(nullptr, frame, 0, 0, 0, 100, nullptr);
    flt::FilterToolState& s = state();
    HWND sheet = s.sheet;
    ASSERT_NE(sheet, nullptr);
    const auto page = [&](int index) {
        SendMessage(sheet, appfw::PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
        return reinterpret_cast<HWND>(SendMessage(sheet, appfw::PSM_GETCURRENTPAGEHWND, 0, 0));
    };
    const auto click = [](HWND p, int id) {
        CheckDlgButton(p, id, BST_CHECKED);
        SendMessage(p, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(p, id)));
    };
    const auto apply = [&] { SendMessage(sheet, WM_COMMAND, MAKEWPARAM(flt::kApplyButton, BN_CLICKED), 0); };

    // Low pass as it comes, then the Gaussian of size 5 twice.
    HWND enhance = page(flt::kPageEnhance);
    click(enhance, flt::kLoPass);
    apply();
    click(enhance, flt::kGauss);
    // The size typed into the Gaussian's options.
    HWND options = s.optionDialog;
    ASSERT_NE(options, nullptr);
    HWND size = GetDlgItem(options, kGaussSizeField);
    ASSERT_NE(size, nullptr);
    double five = 5;
    SendMessage(size, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&five));
    SendMessage(options, WM_COMMAND, MAKEWPARAM(kGaussSizeField, KSN_EDITEND), reinterpret_cast<LPARAM>(size));
    ASSERT_EQ(s.current.sizeX, 5);
    apply();
    apply();
    // Sobel, then a dilation with the 3 x 3 cross.
    click(page(flt::kPageEdge), flt::kSobel);
    apply();
    click(page(flt::kPageMorph), flt::kDilate);
    apply();
    SendMessage(sheet, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    const std::vector<double> made = readPixels(image);
    std::vector<double> start;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            start.push_back(patternSample(x, y));
    ASSERT_NE(made, start) << "the session changed nothing";
    const std::string recorded = RecordedText();
    ASSERT_NE(recorded.find("VtFltGauss("), std::string::npos) << recorded;
    ASSERT_NE(recorded.find("VtFltDilate("), std::string::npos) << recorded;

    const batch_run::Outcome o = batch_run::runMacro("Replay",
        std::string(kHelpers) + "Sub Replay()\r\n Dim ret As Long\r\n Pattern\r\n" + macroLines(recorded)
            + " Dump\r\nEnd Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    const std::vector<double> replayed = dumpedSamples(o.out);
    ASSERT_EQ(replayed.size(), made.size()) << recorded << o.out << o.err;
    EXPECT_EQ(replayed, made) << recorded << o.out << o.err;
    if (::testing::Test::HasFailure() || std::getenv("VTFLT32_SHOW_REPLAY"))
        std::fprintf(stderr, "%s\n%s\n", recorded.c_str(), o.out.c_str());
}

} // namespace replaytest
} // namespace flttest
