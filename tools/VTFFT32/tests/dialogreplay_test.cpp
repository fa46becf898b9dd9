// A session done through the FFT tool window (Forward, the low pass chosen,
// its area drawn with the area dialog, Apply, the inverse into a new image
// and the window closed) recorded in the program, then the recorded
// statements run as a BASIC macro headless on the same start image: the
// replay must give the very pixels the session gave.
#include "batch_run.h"
#include "transform_fixture.h"
#include "windowtest.h"

#include "ksedit.h"

#include <vtsys/harness.h>
#include <vtsys/winctrl.h>

#include <cmath>
#include <sstream>

// A namespace of its own: the test sources are built as one unit.
namespace ffttest::dialogreplay {
namespace {

constexpr int kW = 128, kH = 64;

// Tool window and dialog controls.
constexpr int kForward = 107, kInverse = 108, kApply = 109, kOptions = 301, kAoi = 1014;
constexpr int kEllipse = 1019, kRadiusX = 1025, kRadiusY = 1026;
constexpr int kDestination = 202, kSharpCut = 402, kHanningCut = 403;

// Two sampled cosines: 16 cycles across (period 8) and 4 cycles down
// (period 16) over a mid grey, each rounded to whole grey levels.
int along(int x)
{
    return static_cast<int>(std::lround(60 * std::cos(2 * M_PI * (x % 8) / 8)));
}
int down(int y)
{
    return static_cast<int>(std::lround(40 * std::cos(2 * M_PI * (y % 16) / 16)));
}
int cosines(int x, int y)
{
    return 128 + along(x) + down(y);
}

// The start image in BASIC: the two cosine tables as literals, so that the
// macro makes exactly the samples drawn here.
std::string makeSub()
{
    std::string s = "Sub Cosines()\r\n"
                    " Dim hv As Long, x As Integer, y As Integer, r As Long, whole(0 To 3) As Long\r\n"
                    " Dim row(0 To "
        + std::to_string(kW - 1) + ") As Integer, ax(0 To 7) As Integer, dy(0 To 15) As Integer, doc As Long\r\n";
    for (int k = 0; k < 8; ++k)
        s += " ax(" + std::to_string(k) + ") = " + std::to_string(along(k)) + "\r\n";
    for (int k = 0; k < 16; ++k)
        s += " dy(" + std::to_string(k) + ") = " + std::to_string(down(k)) + "\r\n";
    s += " doc = VtWsCreate(" + std::to_string(kW) + ", " + std::to_string(kH)
        + ", 72, IMC_GRAY)\r\n"
          " whole(2) = "
        + std::to_string(kW) + ": whole(3) = " + std::to_string(kH)
        + "\r\n"
          " hv = VtDocOpenVri(-3, 2, whole(0))\r\n"
          " For y = 0 To "
        + std::to_string(kH - 1)
        + "\r\n"
          "  For x = 0 To "
        + std::to_string(kW - 1)
        + "\r\n"
          "   row(x) = 128 + ax(x Mod 8) + dy(y Mod 16)\r\n"
          "  Next x\r\n"
          "  r = VtDocPutLine(hv, y, row(0), 0)\r\n"
          " Next y\r\n"
          " r = VtDocCloseVri(hv)\r\n"
          "End Sub\r\n";
    return s;
}

// The active image's samples printed on one line after "px".
std::string dumpSub()
{
    return "Sub Dump()\r\n"
           " Dim hv As Long, x As Integer, y As Integer, r As Long, whole(0 To 3) As Long\r\n"
           " Dim row(0 To "
        + std::to_string(kW - 1)
        + ") As Integer, s As String\r\n"
          " whole(2) = "
        + std::to_string(kW) + ": whole(3) = " + std::to_string(kH)
        + "\r\n"
          " hv = VtDocOpenVri(-3, 1, whole(0))\r\n"
          " s = \"px\"\r\n"
          " For y = 0 To "
        + std::to_string(kH - 1)
        + "\r\n"
          "  r = VtDocGetLine(hv, y, row(0))\r\n"
          "  For x = 0 To "
        + std::to_string(kW - 1)
        + "\r\n"
          "   s = s & \" \" & CStr(row(x) And 255)\r\n"
          "  Next x\r\n"
          " Next y\r\n"
          " r = VtDocCloseVri(hv)\r\n"
          " Print s\r\n"
          "End Sub\r\n";
}

using batch_run::macroLines;

class FftDialogReplay : public SpectraInProgram {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SpectraInProgram::SetUp());
        const auto entriesOf = tool<FftWindowTestEntriesFn>("FftWindowTestEntries");
        ASSERT_NE(entriesOf, nullptr);
        e = entriesOf();
    }
    void TearDown() override
    {
        vtsys::harness::setDialogResponder(nullptr);
        if (e && e->tool().dialog)
            DestroyWindow(e->tool().dialog);
        SpectraInProgram::TearDown();
    }

    // The tool window as the menu item opens it.
    HWND openToolWindow()
    {
        using Entry = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);
        const auto entry = tool<Entry>("InterfaceFunction");
        EXPECT_NE(entry, nullptr);
        if (!entry)
            return nullptr;
        entry(nullptr, frame, 0, 0, 0, 100, nullptr);
        return e->tool().dialog;
    }

    static void press(HWND dialog, int id)
    {
        const HWND item = GetDlgItem(dialog, id);
        const LONG style = GetWindowLong(item, GWL_STYLE) & 0x0F;
        if (style == BS_AUTORADIOBUTTON)
            CheckDlgButton(dialog, id, BST_CHECKED);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(item));
    }
    static void setField(HWND dialog, int id, double value)
    {
        SendDlgItemMessage(dialog, id, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&value));
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, KSN_EDITEND), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }

    const fft::WindowTestEntries* e = nullptr;
};

// One session: the cross-section chosen in the options, what Apply
// records, and whether numpy's sharp mask is the oracle of the result.
struct Session {
    const char* name;
    int cut; // the options' radio button: 402 sharp, 403 Hanning
    const char* lowPass;
    bool numpyMask;
};

TEST_F(FftDialogReplay, LowPassSessionThroughTheToolWindowReplaysHeadlessToTheSamePixels)
{
    const Session sessions[] = {
        {"sharp cut", kSharpCut, "VtFftLoPass(FFT_NOTCH, ", true},
        {"Hanning cut", kHanningCut, "VtFftLoPass(FFT_HANNING, ", false},
    };
    // The opening of the tool window asks whether to record it: yes.
    // Whatever else asks (saving the images closed after a session): no.
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox& box) {
        return box.text.find("VtFftShow(1)") != std::string::npos ? IDYES : IDNO;
    });
    for (const Session& session : sessions) {
        SCOPED_TRACE(session.name);
        const HWND source = openImage(kW, kH, IMC_GRAY, [](int x, int y) { return double(cosines(x, y)); });
        ASSERT_NE(source, nullptr);
        ResetStatementBuffer();
        const HWND window = openToolWindow();
        ASSERT_NE(window, nullptr);
        activate(source);

        press(window, kForward);
        const HWND spectrumView = activeWindow();
        ASSERT_NE(spectrumView, source) << "Forward opened the spectrum";
        ASSERT_TRUE(spectrum(imageOf(spectrumView)));

        // The options over a spectrum: the cross-section of the filter and
        // a new image for the inverse.
        bool optionsShown = false;
        vtsys::harness::setDialogResponder([&](HWND dialog) {
            optionsShown = true;
            press(dialog, session.cut);
            const HWND list = GetDlgItem(dialog, kDestination);
            SendMessage(list, CB_SETCURSEL, 0, 0);
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kDestination, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        press(window, kOptions);
        ASSERT_TRUE(optionsShown);

        press(window, fft::kLowPass);
        bool aoiShown = false;
        vtsys::harness::setDialogResponder([&](HWND dialog) {
            aoiShown = true;
            // Radii 10 across and 8 down about the centre: the cosine 16
            // bins out across is cut, the one 4 bins out down is kept.
            setField(dialog, kRadiusX, 10);
            setField(dialog, kRadiusY, 8);
            press(dialog, kEllipse);
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        press(window, kAoi);
        vtsys::harness::setDialogResponder(nullptr);
        ASSERT_TRUE(aoiShown);

        press(window, kApply);
        press(window, kInverse);
        const HWND result = activeWindow();
        ASSERT_NE(result, spectrumView);
        ASSERT_NE(result, source);
        const Samples made = read(imageOf(result));
        ASSERT_EQ(made.width, kW);
        ASSERT_EQ(made.height, kH);
        SendMessage(window, WM_COMMAND, IDCANCEL, 0);
        const std::string recorded = RecordedText();

        // What each press recorded, in order.
        size_t at = 0;
        for (const char* step : {"VtFftShow(1)", "VtFftForward(", "vtRect.left = ", "VtAoiCreateEllipse(vtRect)",
                 session.lowPass, "VtFftInverse(FFT_NEWIMAGE, ", "VtFftShow(0)"}) {
            const size_t found = recorded.find(step, at);
            ASSERT_NE(found, std::string::npos) << step << " after " << at << "\n" << recorded;
            at = found;
        }

        // The low pass cut the cosine across: every row is nearly flat,
        // and the cosine down is still there.
        double across = 0, lowest = 255, highest = 0;
        for (int y = 0; y < kH; ++y) {
            double rowLow = 255, rowHigh = 0;
            for (int x = 0; x < kW; ++x) {
                rowLow = std::min(rowLow, made.at(x, y));
                rowHigh = std::max(rowHigh, made.at(x, y));
            }
            across = std::max(across, rowHigh - rowLow);
            lowest = std::min(lowest, made.at(0, y));
            highest = std::max(highest, made.at(0, y));
        }
        EXPECT_LE(across, 4) << "the cosine across was cut";
        EXPECT_GE(highest - lowest, 40) << "the cosine down was kept";
        if (session.numpyMask && numpyPresent()) {
            const auto numpy = askNumpy({{"\"op\":\"filter\",\"pass\":\"lo\",\"rx\":10,\"ry\":8,\"ellipse\":1",
                sampled(kW, kH, [](int x, int y) { return double(cosines(x, y)); })}});
            ASSERT_EQ(numpy.size(), 1u);
            ASSERT_EQ(numpy[0].size(), made.v.size() + 2);
            for (size_t i = 0; i < made.v.size(); ++i)
                ASSERT_NEAR(made.v[i], numpy[0][2 + i], 1.0) << "at " << i;
        }

        const batch_run::Outcome o = batch_run::runMacro("Replay",
            makeSub() + dumpSub() + "Sub Replay()\r\n Dim ret As Long\r\n Cosines\r\n" + macroLines(recorded)
                + " Dump\r\nEnd Sub\r\n");
        ASSERT_EQ(o.status, 0) << recorded << o.err;
        const size_t px = o.out.find("px");
        ASSERT_NE(px, std::string::npos) << recorded << o.out << o.err;
        std::vector<double> replayed;
        std::istringstream values(o.out.substr(px + 2));
        for (double v; values >> v;)
            replayed.push_back(v);
        EXPECT_EQ(replayed, made.v) << recorded << o.err;
        closeAll();
    }
}

} // namespace
} // namespace ffttest::dialogreplay
