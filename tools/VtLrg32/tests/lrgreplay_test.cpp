// A session done through the large filters' dialog (kind, sizes, passes
// and strength typed, Apply pressed twice, the dialog closed) recorded in
// the program, then the recorded statements run as a BASIC macro headless
// on the same start image: the replay must give the very pixels the
// session gave, and both what scipy's box filters give.
#include "batch_run.h"
#include "engine_fixture.h"
#include "lrg_fixture.h"
#include "lrg_dialog.h"

#include "corimg.h"

#include <sstream>

// A namespace of its own: the test sources are built as one unit.
namespace lrgtest::lrgreplay {
namespace {

constexpr int kW = 64, kH = 48;

// Dialog controls: the kind radio buttons 1000 + kind, the edits, the
// square box, the preview box and Apply.
constexpr int kWidth = 1005, kHeight = 1006, kPasses = 1007, kStrength = 1008;
constexpr int kApply = 1013, kPreview = 1015, kSquare = 1019;

int start(int x, int y)
{
    return (x * 29 + y * 53 + ((x * y) % 37) * 7 + 1) % 251;
}

const std::string kHelpers = "Sub Make()\r\n"
                             " Dim hv As Long, x As Integer, y As Integer, r As Long, whole(0 To 3) As Long\r\n"
                             " Dim row(0 To 63) As Integer, doc As Long\r\n"
                             " doc = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n"
                             " whole(2) = 64: whole(3) = 48\r\n"
                             " hv = VtDocOpenVri(-3, 2, whole(0))\r\n"
                             " For y = 0 To 47\r\n"
                             "  For x = 0 To 63\r\n"
                             "   row(x) = (x * 29 + y * 53 + ((x * y) Mod 37) * 7 + 1) Mod 251\r\n"
                             "  Next x\r\n"
                             "  r = VtDocPutLine(hv, y, row(0), 0)\r\n"
                             " Next y\r\n"
                             " r = VtDocCloseVri(hv)\r\n"
                             "End Sub\r\n"
                             "Sub Dump()\r\n"
                             " Dim hv As Long, x As Integer, y As Integer, r As Long, whole(0 To 3) As Long\r\n"
                             " Dim row(0 To 63) As Integer, s As String\r\n"
                             " whole(2) = 64: whole(3) = 48\r\n"
                             " hv = VtDocOpenVri(-3, 1, whole(0))\r\n"
                             " s = \"px\"\r\n"
                             " For y = 0 To 47\r\n"
                             "  r = VtDocGetLine(hv, y, row(0))\r\n"
                             "  For x = 0 To 63\r\n"
                             "   s = s & \" \" & CStr(row(x) And 255)\r\n"
                             "  Next x\r\n"
                             " Next y\r\n"
                             " r = VtDocCloseVri(hv)\r\n"
                             " Print s\r\n"
                             "End Sub\r\n";

using batch_run::macroLines;

// What the dialog is set to before one Apply.
struct Setting {
    int kind, width, height, passes, strength;
    bool square;
    const char* recorded;
};

class LrgDialogReplay : public LrgToolInProgram, public lrgtest::DialogDriver {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openTool("Large filters")); }
    void TearDown() override { closeTool(); }

    HWND openImage()
    {
        image = CorImgCreateEx(kW, kH, 1, IMC_GRAY, 0);
        EXPECT_GE(image, 0);
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        EXPECT_NE(area, nullptr);
        for (int y = 0; area && y < kH; ++y) {
            auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
            for (int x = 0; x < kW; ++x)
                row[x] = static_cast<uint8_t>(start(x, y));
        }
        if (area)
            CorImgCloseArea(area);
        return OpenImageWindow(nullptr, image, nullptr, 0);
    }
    std::vector<double> pixels() const
    {
        std::vector<double> out;
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
        if (!area)
            return out;
        for (int y = 0; y < kH; ++y) {
            const auto* row = static_cast<const uint8_t*>(CorImgGetRowPtr(area, y));
            out.insert(out.end(), row, row + kW);
        }
        CorImgCloseArea(area);
        return out;
    }

    HWND openDialog()
    {
        auto entry = tool<InterfaceFunctionProc>("InterfaceFunction");
        EXPECT_NE(entry, nullptr);
        if (!entry)
            return nullptr;
        EXPECT_EQ(entry(nullptr, frame, 0, 0, 0, 1, nullptr), 0);
        dialog = FindWindow(nullptr, lrgtest::kCaption);
        return dialog;
    }
    void set(const Setting& s) const
    {
        chooseKind(s.kind);
        choose(kSquare, s.square);
        type(kWidth, s.width);
        type(kHeight, s.height);
        type(kPasses, s.passes);
        type(kStrength, s.strength);
    }

    CORIMG image = -1;
};

// scipy's answer to the steps one after the other over the start image
// (a band pass: the low pass of its larger size, then the high pass of its
// smaller one on that).
std::vector<double> oracleOf(const std::vector<OracleCase>& steps)
{
    std::vector<double> samples;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            samples.push_back(start(x, y));
    for (OracleCase c : steps) {
        c.w = kW;
        c.h = kH;
        c.type = IMC_GRAY;
        c.samples = samples;
        const auto answer = oracle({c});
        if (answer.size() != 1)
            return {};
        samples = answer[0].samples;
    }
    return samples;
}

TEST_F(LrgDialogReplay, TwoAppliesThroughTheDialogReplayHeadlessToTheSamePixels)
{
    const Setting session[] = {
        {1, 17, 17, 1, 2, true, "VtLSFltApply(LF_HIPASS,17,17,1,2)"},
        {4, 5, 31, 1, 1, true, "VtLSFltApply(LF_BANDPASS,5,31,1,1)"},
    };
    // The same session with the preview off and with it on: what the
    // preview shows never reaches the image nor the record.
    for (const bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "preview on" : "preview off");
        const HWND view = openImage();
        ASSERT_NE(view, nullptr);
        const std::vector<double> before = pixels();
        ResetStatementBuffer();
        ASSERT_NE(openDialog(), nullptr);
        choose(kPreview, preview);
        for (const Setting& s : session) {
            set(s);
            press(kApply);
        }
        press(IDCANCEL);
        const std::vector<double> made = pixels();
        const std::string recorded = RecordedText();
        ASSERT_NE(made, before) << "the session changed nothing";

        size_t at = 0;
        for (const char* step : {"VtLSFltShow(1)", session[0].recorded, session[1].recorded, "VtLSFltShow(0)"}) {
            const size_t found = recorded.find(step, at);
            ASSERT_NE(found, std::string::npos) << step << "\n" << recorded;
            at = found;
        }

        if (scipyPresent()) {
            const std::vector<double> expected = oracleOf({{kW, kH, IMC_GRAY, 1, 17, 17, 1, 2, {}},
                {kW, kH, IMC_GRAY, 0, 31, 31, 1, 1, {}}, {kW, kH, IMC_GRAY, 1, 5, 5, 1, 1, {}}});
            EXPECT_TRUE(sameSamples(expected, made, IMC_GRAY));
        }

        const batch_run::Outcome o = batch_run::runMacro("Replay",
            kHelpers + "Sub Replay()\r\n Dim ret As Long\r\n Make\r\n" + macroLines(recorded) + " Dump\r\nEnd Sub\r\n");
        ASSERT_EQ(o.status, 0) << recorded << o.err;
        const size_t px = o.out.find("px");
        ASSERT_NE(px, std::string::npos) << recorded << o.out << o.err;
        std::vector<double> replayed;
        std::istringstream values(o.out.substr(px + 2));
        for (double v; values >> v;)
            replayed.push_back(v);
        EXPECT_EQ(replayed, made) << recorded << o.err;

        CorImgControl(image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
        CloseAllImages();
    }
}

} // namespace
} // namespace lrgtest::lrgreplay
