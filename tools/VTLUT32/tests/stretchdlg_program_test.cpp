// The binarize and stretch dialogs in the program, opened as the Enhance
// menu opens them (InterfaceFunction codes 110 and 111 with the active
// image's area): what they preview while the user types, what OK writes
// into the pixels and records, what Cancel gives back, their settings, and
// the recorded statement replayed headless to the same pixels.  The 8-bit
// image holds every level once (pixel (x, y) = 16 y + x), so its pixels
// after a dialog are the dialog's level table.
#include "batch_run.h"
#include "lut_dialog_input.h"
#include "lut_fixture.h"

#include "kspfx/host.h"
#include "kspfx/kspfx.h"
#include "ksedit.h"
#include "opxaoi.h"
#include "pctable.h"
#include "stretch.h"
#include "stretchdlg.h"
#include "vtutil/settings.h"

#include <functional>
#include <sstream>

namespace luttest {
namespace {

using Entry = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);

using lutdialoginput::click;
using lutdialoginput::givePseudoColour;
using lutdialoginput::pseudoTable;
using lutdialoginput::ramp;
using lutdialoginput::rampBytes;
using lutdialoginput::type;

// The levels a table gives each level of the ramp.
std::vector<uint8_t> levelsOf(const std::function<int(int)>& f)
{
    std::vector<uint8_t> v(256);
    for (int i = 0; i < 256; ++i)
        v[size_t(i)] = uint8_t(f(i));
    return v;
}

std::vector<uint8_t> tripled(const std::vector<uint8_t>& t)
{
    std::vector<uint8_t> v;
    for (int c = 0; c < 3; ++c)
        v.insert(v.end(), t.begin(), t.end());
    return v;
}

std::vector<uint8_t> displayMap(CORIMG image)
{
    std::vector<uint8_t> map(768);
    EXPECT_EQ(CorImgControl(image, COR_CTL_DISPLAY_MAP, 0, 0, map.data()), 0);
    return map;
}

// Moves a range slider's handle as the user drags it.
void drag(HWND dialog, int id, bool start, double value)
{
    HWND slider = GetDlgItem(dialog, id);
    SendMessage(slider, start ? KSSM_SETRANGESTART : KSSM_SETRANGEEND, 0, reinterpret_cast<LPARAM>(&value));
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, start ? KSSN_STARTRELEASED : KSSN_ENDRELEASED),
        reinterpret_cast<LPARAM>(slider));
}

// The headless replay of recorded statements on a fresh ramp: the pixels.
std::vector<int> replayOnRamp(const std::string& recorded)
{
    const std::string script = "Sub Replay()\r\n"
                               " Dim doc As Long, h As Long, x As Integer, y As Integer, r As Long, ret As Long\r\n"
                               " Dim row(0 To 15) As Integer, whole(0 To 3) As Long, s As String\r\n"
                               " doc = VtWsCreate(16, 16, 72, IMC_GRAY)\r\n"
                               " whole(2) = 16: whole(3) = 16\r\n"
                               " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
                               " For y = 0 To 15\r\n"
                               "  For x = 0 To 15: row(x) = y * 16 + x: Next x\r\n"
                               "  r = VtDocPutLine(h, y, row(0), 0)\r\n"
                               " Next y\r\n"
                               " r = VtDocCloseVri(h)\r\n"
        + batch_run::macroLines(recorded)
        + " Print \"ret \" & CStr(ret)\r\n"
          " h = VtDocOpenVri(-3, 1, whole(0))\r\n"
          " s = \"px\"\r\n"
          " For y = 0 To 15\r\n"
          "  r = VtDocGetLine(h, y, row(0))\r\n"
          "  For x = 0 To 15: s = s & \" \" & CStr(row(x)): Next x\r\n"
          " Next y\r\n"
          " r = VtDocCloseVri(h)\r\n"
          " Print s\r\n"
          "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Replay", script);
    EXPECT_EQ(o.status, 0) << o.err;
    std::istringstream out(o.out);
    std::string word;
    int ret = 1;
    out >> word >> ret;
    EXPECT_EQ(ret, 0) << o.out << o.err;
    out >> word;
    std::vector<int> px;
    for (int v; out >> v;)
        px.push_back(v);
    return px;
}

class StretchDialogs : public LutInProgram {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LutInProgram::SetUp());
        dropSettings();
        vtsys::harness::clearShownDialogs();
    }
    void TearDown() override
    {
        dropSettings();
        LutInProgram::TearDown();
    }

    // The dialogs' settings of whatever test ran before.
    void dropSettings()
    {
        if (HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS)) {
            RegDeleteTree(root, vtlut::kBinarizeSection);
            CloseRootKey(root);
        }
    }

    // Runs the menu code on the active image's area with `user` acting in
    // the dialog.
    void menu(int code, const std::function<void(HWND)>& user)
    {
        const CORIMG image = pfx::ActiveImage(frame);
        ASSERT_GE(image, 0);
        CORAREA area = OpxAoiOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        ASSERT_NE(area, nullptr);
        vtsys::harness::setDialogResponder(user);
        const auto entry = tool<Entry>("InterfaceFunction");
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry(nullptr, frame, 0, reinterpret_cast<LPARAM>(area), 0, code, nullptr), -1);
        vtsys::harness::setDialogResponder(nullptr);
        OpxAoiCloseArea(area);
        vtsys::harness::pumpPending();
    }
};

TEST_F(StretchDialogs, binarizeTypedPreviewedAppliedRecordedAndReplayed)
{
    const CORIMG image = ramp();
    ResetStatementBuffer();
    std::vector<uint8_t> opening, typed, reversed;
    menu(vtlut::kBinarizeMenuCode, [&](HWND dialog) {
        // The defaults: 128 to 255 white on black, shown at once.
        opening = pseudoTable(image);
        type(dialog, vtlut::kBinStartField, 100);
        type(dialog, vtlut::kBinEndField, 200);
        typed = pseudoTable(image);
        click(dialog, vtlut::kBinBlackOnWhite);
        reversed = pseudoTable(image);
        click(dialog, vtlut::kBinWhiteOnBlack);
        EXPECT_EQ(frameBytes(image), rampBytes()) << "the preview leaves the pixels";
        click(dialog, IDOK);
    });
    EXPECT_EQ(opening, tripled(levelsOf([](int i) { return i >= 128 ? 255 : 0; })));
    const auto white = levelsOf([](int i) { return i >= 100 && i <= 200 ? 255 : 0; });
    EXPECT_EQ(typed, tripled(white));
    EXPECT_EQ(reversed, tripled(levelsOf([](int i) { return i >= 100 && i <= 200 ? 0 : 255; })));
    EXPECT_EQ(frameBytes(image), white);
    EXPECT_TRUE(pseudoTable(image).empty()) << "the image had no pseudo-colour before";
    const std::string recorded = RecordedText();
    EXPECT_NE(recorded.find("VtLutBinarize(100, 200, 1)"), std::string::npos) << recorded;
    const CkSetting settings(frame, vtlut::kBinarizeSection);
    EXPECT_EQ(settings.GetInt("Start-Range", -1), 100);
    EXPECT_EQ(settings.GetInt("End-Range", -1), 200);
    EXPECT_EQ(settings.GetInt("WhiteOnBlack", -1), 1);

    const std::vector<int> replayed = replayOnRamp(recorded);
    ASSERT_EQ(replayed.size(), 256u);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(replayed[size_t(i)], white[size_t(i)]) << "level " << i;
}

TEST_F(StretchDialogs, binarizeRangeDraggedDownwardsIsTheSameRange)
{
    const CORIMG image = ramp();
    menu(vtlut::kBinarizeMenuCode, [&](HWND dialog) {
        drag(dialog, vtlut::kBinRangeSlider, true, 200);
        drag(dialog, vtlut::kBinRangeSlider, false, 50);
        click(dialog, IDOK);
    });
    EXPECT_EQ(frameBytes(image), levelsOf([](int i) { return i >= 50 && i <= 200 ? 255 : 0; }));
    EXPECT_NE(RecordedText().find("VtLutBinarize(200, 50, 1)"), std::string::npos) << RecordedText();
}

// Ends stored outside 0-255 (by hand, or another version) are taken as
// the defaults: OK binarizes 128 to 255, not through the pseudo-colour the
// image carried.
TEST_F(StretchDialogs, binarizeSettingsOutsideTheScaleAreTakenAsTheDefaults)
{
    const CORIMG image = ramp();
    uint8_t* table = vtlut::NewPseudoTable();
    ASSERT_NE(table, nullptr);
    for (int i = 0; i < 768; ++i)
        table[i] = uint8_t((i * 7) % 251);
    ASSERT_TRUE(vtlut::SetImagePseudoTable(frame, table, image, 10));
    {
        CkSetting settings(frame, vtlut::kBinarizeSection);
        settings.SetInt("Start-Range", 999);
        settings.SetInt("End-Range", -3);
    }
    menu(vtlut::kBinarizeMenuCode, [&](HWND dialog) { click(dialog, IDOK); });
    EXPECT_EQ(frameBytes(image), levelsOf([](int i) { return i >= 128 ? 255 : 0; }));
    EXPECT_NE(RecordedText().find("VtLutBinarize(128, 255, 1)"), std::string::npos) << RecordedText();
}

// Cancel gives the image back the pseudo-colour it had, or none.
TEST_F(StretchDialogs, binarizeCancelRestoresThePseudoColourOrNone)
{
    for (const bool had : {true, false}) {
        SCOPED_TRACE(had ? "with a pseudo-colour" : "without");
        const CORIMG image = ramp();
        std::vector<uint8_t> before;
        if (had) {
            before = givePseudoColour(frame, image);
            ASSERT_FALSE(before.empty());
        }
        ResetStatementBuffer();
        bool previewed = false;
        menu(vtlut::kBinarizeMenuCode, [&](HWND dialog) {
            type(dialog, vtlut::kBinStartField, 10);
            previewed = pseudoTable(image) == tripled(levelsOf([](int i) { return i >= 10 ? 255 : 0; }));
            click(dialog, IDCANCEL);
        });
        EXPECT_TRUE(previewed);
        EXPECT_EQ(pseudoTable(image), before);
        EXPECT_EQ(frameBytes(image), rampBytes());
        EXPECT_EQ(RecordedText().find("VtLutBinarize"), std::string::npos) << RecordedText();
        closeAll();
    }
}

TEST_F(StretchDialogs, stretchTypedPreviewedAppliedRecordedAndReplayed)
{
    const CORIMG image = ramp();
    ResetStatementBuffer();
    std::vector<uint8_t> opening, inverted, wrapped;
    menu(vtlut::kStretchMenuCode, [&](HWND dialog) {
        opening = displayMap(image);
        // The whole scale onto 255..0: inverted.
        click(dialog, vtlut::kStrApplyWhole);
        type(dialog, vtlut::kStrOutStartField, 255);
        type(dialog, vtlut::kStrOutEndField, 0);
        inverted = displayMap(image);
        // 100..150 onto 0..255 over the input range: 2 x 255 / 100 a level.
        type(dialog, vtlut::kStrInStartField, 100);
        type(dialog, vtlut::kStrInEndField, 150);
        type(dialog, vtlut::kStrOutStartField, 0);
        type(dialog, vtlut::kStrOutEndField, 255);
        click(dialog, vtlut::kStrApplyInput);
        click(dialog, vtlut::kStrWrap);
        wrapped = displayMap(image);
        EXPECT_EQ(frameBytes(image), rampBytes()) << "the preview leaves the pixels";
        click(dialog, IDOK);
    });
    EXPECT_EQ(opening, tripled(rampBytes()));
    EXPECT_EQ(inverted, tripled(levelsOf([](int i) { return 255 - i; })));
    // (i - 100) x 255 / 50 over 100..150, the rest as it was.
    const auto want = levelsOf([](int i) { return i < 100 || i > 150 ? i : (i - 100) * 255 / 50; });
    EXPECT_EQ(wrapped, tripled(want));
    EXPECT_EQ(frameBytes(image), want);
    EXPECT_EQ(displayMap(image), tripled(rampBytes())) << "the display is neutral again";
    ASSERT_NO_FATAL_FAILURE(expectDisplayReset(image));
    const std::string recorded = RecordedText();
    EXPECT_NE(recorded.find("VtLutStretch(100.0, 150.0, 0.0, 255.0, 1)"), std::string::npos) << recorded;
    const CkSetting settings(frame, vtlut::kBinarizeSection);
    EXPECT_EQ(settings.GetInt("In-Start", -1), 100);
    EXPECT_EQ(settings.GetInt("In-End", -1), 150);
    EXPECT_EQ(settings.GetInt("Wrap", -1), 1);
    EXPECT_EQ(settings.GetInt("ApplyTo", -1), 0);

    const std::vector<int> replayed = replayOnRamp(recorded);
    ASSERT_EQ(replayed.size(), 256u);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(replayed[size_t(i)], want[size_t(i)]) << "level " << i;
}

// Cancel writes back exactly the display the image had: here one set
// through the display record (brightness 70).
TEST_F(StretchDialogs, stretchCancelRestoresTheDisplayExactly)
{
    const CORIMG image = ramp();
    ASSERT_EQ(VtLutSetAttr(0, 70), 0); // LUT_BRIGHTNESS
    const std::vector<uint8_t> before = displayMap(image);
    ASSERT_NE(before, tripled(rampBytes()));
    ResetStatementBuffer();
    std::vector<uint8_t> previewed;
    menu(vtlut::kStretchMenuCode, [&](HWND dialog) {
        click(dialog, vtlut::kStrApplyWhole);
        drag(dialog, vtlut::kStrOutputSlider, true, 255);
        drag(dialog, vtlut::kStrOutputSlider, false, 0);
        previewed = displayMap(image);
        click(dialog, IDCANCEL);
    });
    // The preview shows the stretch in place of the image's display.
    EXPECT_EQ(previewed, tripled(levelsOf([](int i) { return 255 - i; })));
    EXPECT_EQ(displayMap(image), before);
    EXPECT_EQ(frameBytes(image), rampBytes());
    EXPECT_EQ(RecordedText().find("VtLutStretch"), std::string::npos) << RecordedText();
}

// A 16-bit image shown over its whole range of levels and inverted in the
// dialog keeps its precision (v becomes 65535 - v), and the recorded command gives the same pixels on a copy of
// the image as it was.
TEST_F(StretchDialogs, deepStretchInTheDialogAndFromItsStatementAgree)
{
    const CORIMG image = randomImage(IMC_GRAY16, 37, 23);
    const std::vector<uint8_t> before = frameBytes(image);
    show(image);
    // Shown over its whole range of levels (no display range).
    CorImgControl(image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, nullptr);
    ResetStatementBuffer();
    menu(vtlut::kStretchMenuCode, [&](HWND dialog) {
        click(dialog, vtlut::kStrApplyWhole);
        type(dialog, vtlut::kStrOutStartField, 255);
        type(dialog, vtlut::kStrOutEndField, 0);
        click(dialog, IDOK);
    });
    const std::vector<uint8_t> dialogPixels = frameBytes(image);
    ASSERT_EQ(dialogPixels.size(), before.size());
    for (size_t i = 0; i < before.size(); i += 2) {
        uint16_t v = 0, w = 0;
        std::memcpy(&v, &before[i], 2);
        std::memcpy(&w, &dialogPixels[i], 2);
        ASSERT_EQ(w, 65535 - v) << "sample " << i / 2;
    }
    const std::string recorded = RecordedText();
    ASSERT_NE(recorded.find("VtLutStretch(0.0, 255.0, 255.0, 0.0, 4)"), std::string::npos) << recorded;
    closeAll();

    const CORIMG copy = randomImage(IMC_GRAY16, 37, 23);
    ASSERT_EQ(frameBytes(copy), before);
    show(copy);
    CorImgControl(copy, COR_CTL_SET_DISPLAY_RANGE, 0, 0, nullptr);
    ASSERT_EQ(VtLutStretch(0.0f, 255.0f, 255.0f, 0.0f, 4), 0);
    EXPECT_TRUE(frameBytes(copy) == dialogPixels) << "the statement gives other pixels than the dialog";
    EXPECT_EQ(displayMap(copy), tripled(rampBytes()));
}

// VtLutBinarize on deep grey images: each sample is taken at 8 bits
// (12-bit and 16-bit samples by their top 8 bits, floating point over its
// intensity range 0 to 1) and becomes 0 or the top of its scale.
TEST_F(StretchDialogs, binarizeOfDeepGreySamplesGivesTheirTwoLevels)
{
    struct Row {
        const char* name;
        int type;
        double low, high;       // two samples: below and inside 128..255 at 8 bits
        double lowOut, highOut; // what they become
    };
    const Row rows[] = {
        {"12-bit", IMC_GRAY12, 1000, 3000, 0, 4095},     // top 8 bits 62 and 187
        {"16-bit", IMC_GRAY16, 32767, 32768, 0, 65535},  // 127 and 128
        {"floating point", IMC_FLOAT, 0.2, 0.9, 0, 1.0}, // 51 and 230 over 0..1
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const CORIMG image = CorImgCreateEx(2, 1, 1, r.type, 0);
        std::vector<uint8_t> bytes;
        const auto put = [&](double v) {
            if (r.type == IMC_FLOAT) {
                const float f = float(v);
                bytes.insert(
                    bytes.end(), reinterpret_cast<const uint8_t*>(&f), reinterpret_cast<const uint8_t*>(&f) + 4);
            } else {
                const uint16_t w = uint16_t(v);
                bytes.insert(
                    bytes.end(), reinterpret_cast<const uint8_t*>(&w), reinterpret_cast<const uint8_t*>(&w) + 2);
            }
        };
        put(r.low);
        put(r.high);
        setFrameBytes(image, 0, bytes);
        show(image);
        ASSERT_EQ(VtLutBinarize(128, 255, 1), 0);
        const std::vector<uint8_t> got = frameBytes(image);
        double out[2] = {-1, -1};
        for (int i = 0; i < 2; ++i) {
            if (r.type == IMC_FLOAT) {
                float f = 0;
                std::memcpy(&f, &got[size_t(i) * 4], 4);
                out[i] = f;
            } else {
                uint16_t w = 0;
                std::memcpy(&w, &got[size_t(i) * 2], 2);
                out[i] = w;
            }
        }
        EXPECT_EQ(out[0], r.lowOut);
        EXPECT_EQ(out[1], r.highOut);
        closeAll();
    }
}

// The dialogs refuse the types they do not serve without showing.
TEST_F(StretchDialogs, colourAndPaletteImagesOpenNoDialog)
{
    for (const int t : {IMC_RGB, IMC_PALETTE, IMC_RGB48}) {
        SCOPED_TRACE(t);
        show(CorImgCreateEx(8, 8, 1, t, 0));
        bool shown = false;
        for (const int code : {vtlut::kBinarizeMenuCode, vtlut::kStretchMenuCode})
            menu(code, [&](HWND dialog) {
                shown = true;
                click(dialog, IDCANCEL);
            });
        EXPECT_FALSE(shown);
        closeAll();
    }
}

// The equalise items: best fit on a floating-point image first sets its
// intensity range to the span of the area's values and records it.
TEST_F(StretchDialogs, bestFitOnFloatRecordsTheRangeFirst)
{
    const CORIMG image = CorImgCreateEx(8, 8, 1, IMC_FLOAT, 0);
    std::vector<uint8_t> bytes(8 * 8 * 4);
    for (int i = 0; i < 64; ++i) {
        const float v = 2.0f + 0.25f * float(i % 9);
        std::memcpy(&bytes[size_t(i) * 4], &v, 4);
    }
    setFrameBytes(image, 0, bytes);
    show(image);
    ResetStatementBuffer();
    menu(101, [](HWND) {});
    const std::string recorded = RecordedText();
    const size_t range = recorded.find("VtWsChangeDescription(INF_RANGE, \"auto\")");
    const size_t fit = recorded.find("VtHstEqualize(EQ_BESTFIT)");
    ASSERT_NE(range, std::string::npos) << recorded;
    ASSERT_NE(fit, std::string::npos) << recorded;
    EXPECT_LT(range, fit);
    double r[2] = {};
    CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, r);
    EXPECT_EQ(r[0], 2.0);
    EXPECT_EQ(r[1], 4.0);
}

TEST_F(StretchDialogs, eachEqualiseItemRecordsItsMode)
{
    const char* statements[] = {"VtHstEqualize(EQ_BESTFIT)", "VtHstEqualize(EQ_LINEAR)", "VtHstEqualize(EQ_BELL)",
        "VtHstEqualize(EQ_LOGARITHMIC)", "VtHstEqualize(EQ_EXPONENTIAL)"};
    ramp();
    for (int mode = 0; mode < 5; ++mode) {
        SCOPED_TRACE(mode);
        ResetStatementBuffer();
        menu(101 + mode, [](HWND) {});
        EXPECT_NE(RecordedText().find(statements[mode]), std::string::npos) << RecordedText();
    }
}

} // namespace
} // namespace luttest
