// The pseudo-colour dialogs in the program, opened as the Enhance menu
// opens them (tool command 201): the division count and the limits typed,
// the spread chosen, single divisions edited in the division editor by
// keyboard and by its range control, a custom spread in the colour-spread
// editor, reset, defaults and the last settings, OK and Cancel, template
// mode, and what the dialogs record replayed headless to the same
// pseudo-colour.  The 8-bit image holds every level once, the tables are
// compared with numpy (numpy.digitize of the levels over the boundaries).
#include "batch_run.h"
#include "lut_dialog_input.h"
#include "lut_fixture.h"

#include "kspfx/host.h"
#include "ksedit.h"
#include "model/macroflags.h"
#include "pcdlg.h"
#include "pctable.h"
#include "vtutil/settings.h"

#include <functional>
#include <unistd.h>
#include <map>
#include <set>
#include <sstream>

namespace luttest::pcdlgtest {
namespace {

using Entry = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);

constexpr int kOpenDialog = 201;

using lutdialoginput::click;
using lutdialoginput::givePseudoColour;
using lutdialoginput::pseudoTable;
using lutdialoginput::ramp;
using lutdialoginput::rampBytes;
using lutdialoginput::type;

void chooseSpread(HWND dialog, int spread)
{
    SendDlgItemMessage(dialog, vtlut::kPcSpreadList, CB_SETCURSEL, static_cast<WPARAM>(spread), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(vtlut::kPcSpreadList, CBN_SELCHANGE),
        reinterpret_cast<LPARAM>(GetDlgItem(dialog, vtlut::kPcSpreadList)));
}

// Moves a handle of the division editor's range control as a drag ends
// there.
void dragRange(HWND dialog, bool start, double level)
{
    HWND slider = GetDlgItem(dialog, vtlut::kPeRange);
    SendMessage(slider, start ? KSSM_SETRANGESTART : KSSM_SETRANGEEND, 0, reinterpret_cast<LPARAM>(&level));
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(vtlut::kPeRange, start ? KSSN_STARTMOVED : KSSN_ENDMOVED),
        reinterpret_cast<LPARAM>(slider));
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(vtlut::kPeRange, start ? KSSN_STARTRELEASED : KSSN_ENDRELEASED),
        reinterpret_cast<LPARAM>(slider));
}

// A key pressed and let go, its messages dispatched as a dialog's loop
// does (Tab, Enter and Escape to the dialog).
void press(HWND dialog, UINT key)
{
    vtsys::harness::keyDown(key);
    vtsys::harness::keyUp(key);
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (IsWindow(dialog) && IsDialogMessage(dialog, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// Text typed into a numeric field, the field's text selected first.
void typeInto(HWND dialog, int id, const std::string& text)
{
    HWND edit = reinterpret_cast<HWND>(SendDlgItemMessage(dialog, id, KSM_GETEDIT, 0, 0));
    SetFocus(edit);
    SendDlgItemMessage(dialog, id, KSM_SETSEL, 0, -1);
    vtsys::harness::typeText(text);
    vtsys::harness::pumpPending();
}

std::string captionOf(HWND window)
{
    char text[128] = {};
    GetWindowText(window, text, sizeof text);
    return text;
}

// A spread in numpy: the colours of N divisions from start to end in
// RGB, boundaries L + (k + 1) (U - L) // N unless given.
struct Model {
    int n = 0, lower = 0, upper = 255;
    int start[3] = {0, 0, 0}, end[3] = {0, 0, 0};
    std::vector<int> boundaries; // empty: spread
    // Division (1-based) -> colour given by hand.
    std::map<int, std::array<int, 3>> colours;
};

std::string list(const std::vector<int>& v)
{
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i)
        s += (i ? ", " : "") + std::to_string(v[i]);
    return s + "]";
}

// The display table of the model as numpy makes it: every level its own
// grey, the levels L..U the colour of division numpy.digitize(level,
// boundaries, right=True) (the last division for anything above the
// next-to-last boundary).
std::vector<uint8_t> numpyTable(const Model& m)
{
    std::string program = "N, L, U = " + std::to_string(m.n) + ", " + std::to_string(m.lower) + ", "
        + std::to_string(m.upper) + "\n" + "start = np.array(" + list({m.start[0], m.start[1], m.start[2]})
        + ", dtype=float)\n" + "end = np.array(" + list({m.end[0], m.end[1], m.end[2]}) + ", dtype=float)\n"
        + "k = np.arange(N)\n"
        + (m.boundaries.empty() ? std::string("b = L + ((k + 1) * (U - L)) // N\n")
                                : "b = np.array(" + list(m.boundaries) + ")\n")
        + "c = np.trunc(start + k[:, None] * (end - start) / max(N - 1, 1)).astype(int)\n";
    for (const auto& [division, rgb] : m.colours)
        program += "c[" + std::to_string(division - 1) + "] = " + list({rgb[0], rgb[1], rgb[2]}) + "\n";
    program += "t = np.tile(np.arange(256), (3, 1))\n"
               "d = np.arange(L, U + 1)\n"
               "j = np.minimum(np.digitize(d, b, right=True), N - 1)\n"
               "t[:, L:U + 1] = c[j].T\n"
               "open('"
        + scratch("out") + "', 'wb').write(t.astype(np.uint8).tobytes())\n";
    return numpyBytes(program);
}

// The table numpy makes of a pseudo-colour file: its boundaries and
// colours read from the bytes.
std::vector<uint8_t> numpyTableOfFile(const std::string& path)
{
    return numpyBytes("f = open('" + path
        + "', 'rb').read()\n"
          "N, L, U = np.frombuffer(f[26:32], dtype='<i2')\n"
          "b = np.frombuffer(f[32:32 + 2 * N], dtype='<i2').astype(int)\n"
          "c = np.frombuffer(f[32 + 2 * N:32 + 5 * N], dtype=np.uint8).reshape(3, N)\n"
          "t = np.tile(np.arange(256), (3, 1))\n"
          "d = np.arange(L, U + 1)\n"
          "j = np.minimum(np.digitize(d, b, right=True), N - 1)\n"
          "t[:, L:U + 1] = c[:, j]\n"
          "open('"
        + scratch("out") + "', 'wb').write(t.astype(np.uint8).tobytes())\n");
}

// The statements replayed headless on a fresh ramp; the pseudo-colour the
// replay leaves saved into a file; its table as numpy makes it.
std::vector<uint8_t> replayedTable(const std::string& recorded, const std::string& lastPsc)
{
    // The replay starts as the dialog did: without last settings.
    std::remove(lastPsc.c_str());
    const std::string psc = batch_run::dataFolder() + "replayed.psc";
    std::remove(psc.c_str());
    const std::string script = "Sub Replay()\r\n"
                               " Dim doc As Long, ret As Long\r\n"
                               " doc = VtWsCreate(16, 16, 72, IMC_GRAY)\r\n"
        + batch_run::macroLines(recorded) + " Show \"save\", VtPcSave(\"" + psc + "\")\r\nEnd Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Replay", script);
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_NE(o.out.find("save 0"), std::string::npos) << o.out << o.err;
    return numpyTableOfFile(psc);
}

class PseudoColourDialogs : public LutInProgram {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LutInProgram::SetUp());
        if (!haveNumpy())
            GTEST_SKIP() << "numpy is missing";
        dropSettings();
        probeOf = tool<Probe>("PcDialogProbeForTest");
        ASSERT_NE(probeOf, nullptr);
        probeOf(nullptr, "");
        std::remove(lastPsc().c_str());
        vtsys::harness::clearShownDialogs();
    }
    void TearDown() override
    {
        dropSettings();
        std::remove(lastPsc().c_str());
        vtsys::harness::setColorDialogResponder(nullptr);
        if (probeOf)
            probeOf(nullptr, "");
        LutInProgram::TearDown();
    }

    void dropSettings()
    {
        if (HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS)) {
            RegDeleteTree(root, vtlut::kPseudoColorSection);
            CloseRootKey(root);
        }
    }

    // Runs the pseudo-colour dialog with `user` acting in it, `editor` in
    // the division editor and `spread` in the colour-spread editor.
    int run(const std::function<void(HWND)>& user, const std::function<void(HWND)>& editor = {},
        const std::function<void(HWND)>& spread = {})
    {
        vtsys::harness::setDialogResponder([&](HWND dialog) {
            const std::string caption = captionOf(dialog);
            if (caption == vtlut::kPcCaption && user)
                user(dialog);
            else if (caption == vtlut::kPcEditorCaption && editor)
                editor(dialog);
            else if (caption == vtlut::kPcSpreadCaption && spread)
                spread(dialog);
        });
        const auto entry = tool<Entry>("InterfaceFunction");
        EXPECT_NE(entry, nullptr);
        const int answer = entry ? entry(nullptr, frame, 0, 0, 0, kOpenDialog, nullptr) : 0;
        vtsys::harness::setDialogResponder(nullptr);
        vtsys::harness::pumpPending();
        return answer;
    }

    using Probe = int(WINAPI*)(vtlut::PcDialogProbe*, const char*);

    vtlut::PcDialogProbe probe() const
    {
        vtlut::PcDialogProbe p {};
        probeOf(&p, nullptr);
        return p;
    }
    vtlut::PseudoColorState* state() const { return probe().state; }
    HWND openDialog() const { return probe().dialog; }
    // "last.psc" in the user's data folder.
    std::string lastPsc() const
    {
        char folder[REQ_TEXT_BUFFER_SIZE] = {};
        SendMessage(frame, MSG_APP_REQUEST, REQ_GET_DATA_PATH, reinterpret_cast<LPARAM>(folder));
        std::string path = folder;
        if (!path.empty() && path.back() != '/')
            path += '/';
        return path + "last.psc";
    }
    bool lastExists() const { return access(lastPsc().c_str(), F_OK) == 0; }

    Probe probeOf = nullptr;
};

TEST_F(PseudoColourDialogs, eightDivisionsTypedShownRecordedAndReplayedHeadless)
{
    const CORIMG image = ramp();
    ResetStatementBuffer();
    std::vector<uint8_t> opened, typed;
    EXPECT_EQ(run([&](HWND dialog) {
        opened = pseudoTable(image);
        type(dialog, vtlut::kPcCount, 8);
        type(dialog, vtlut::kPcLower, 50);
        type(dialog, vtlut::kPcUpper, 200);
        chooseSpread(dialog, 3); // green: black to 0x00FF00 in RGB
        typed = pseudoTable(image);
        EXPECT_EQ(frameBytes(image), rampBytes()) << "the pixels stay";
        click(dialog, IDOK);
    }),
        -1);
    EXPECT_FALSE(opened.empty()) << "the dialog shows a pseudo-colour as it opens";
    Model m;
    m.n = 8;
    m.lower = 50;
    m.upper = 200;
    m.end[1] = 255;
    const std::vector<uint8_t> expected = numpyTable(m);
    ASSERT_EQ(expected.size(), 768u);
    EXPECT_EQ(typed, expected);
    EXPECT_EQ(pseudoTable(image), expected) << "OK leaves the pseudo-colour on the image";
    EXPECT_TRUE(lastExists()) << "OK writes the last settings";
    const std::string recorded = RecordedText();
    for (const char* statement : {"VtPcShow(1)", "VtPcSetDivisions(8)", "VtPcSetRange(-1, 50, 255)",
             "VtPcSetRange(-1, 50, 200)", "VtPcSetColorSpread(3)"})
        EXPECT_NE(recorded.find(statement), std::string::npos) << statement << " in\n" << recorded;
    EXPECT_EQ(recorded.find("VtPcShow(0)"), std::string::npos) << recorded;
    EXPECT_EQ(replayedTable(recorded, lastPsc()), expected);
}

// A count of 0 takes the pseudo-colour off the image (showing a state of
// no divisions leaves whatever table the image had) and keeps the limits
// for the next count.
TEST_F(PseudoColourDialogs, countZeroRemovesThePseudoColourAndKeepsTheLimits)
{
    const CORIMG image = ramp();
    bool tableAtZero = true, limitsEnabled = true;
    int lower = -1, upper = -1;
    std::vector<uint8_t> four;
    run([&](HWND dialog) {
        chooseSpread(dialog, 2); // red
        type(dialog, vtlut::kPcLower, 40);
        type(dialog, vtlut::kPcUpper, 90);
        type(dialog, vtlut::kPcCount, 0);
        tableAtZero = !pseudoTable(image).empty();
        limitsEnabled = IsWindowEnabled(GetDlgItem(dialog, vtlut::kPcLower)) != 0;
        lower = state()->lower;
        upper = state()->upper;
        type(dialog, vtlut::kPcCount, 4);
        four = pseudoTable(image);
        type(dialog, vtlut::kPcCount, 0);
        click(dialog, IDOK);
    });
    EXPECT_FALSE(tableAtZero) << "a count of 0 leaves no pseudo-colour on the image";
    EXPECT_FALSE(limitsEnabled);
    EXPECT_EQ(lower, 40);
    EXPECT_EQ(upper, 90);
    Model m;
    m.n = 4;
    m.lower = 40;
    m.upper = 90;
    m.end[0] = 255;
    EXPECT_EQ(four, numpyTable(m));
    EXPECT_TRUE(pseudoTable(image).empty()) << "OK with a count of 0 leaves the image without pseudo-colour";
    EXPECT_NE(RecordedText().find("VtPcSetDivisions(0)"), std::string::npos) << RecordedText();
}

// Ten divisions over the five levels 0..4: repeated boundaries, empty
// divisions.  The table is numpy's, and the division bar selects only
// divisions that cover a level, from the bottom (division 1) to the top.
TEST_F(PseudoColourDialogs, moreDivisionsThanLevelsGiveEmptyDivisionsTheBarNeverSelects)
{
    const CORIMG image = ramp();
    std::vector<uint8_t> table;
    std::vector<int> selected;
    int bottom = 0, top = 0;
    run([&](HWND dialog) {
        chooseSpread(dialog, 4); // blue
        type(dialog, vtlut::kPcUpper, 4);
        type(dialog, vtlut::kPcCount, 10);
        table = pseudoTable(image);
        UpdateWindow(dialog);
        const vtlut::PcDialogProbe g = probe();
        ASSERT_TRUE(g.painted);
        const int x = (g.divisionBar.left + g.divisionBar.right) / 2;
        for (int y = g.divisionBar.top; y < g.divisionBar.bottom; ++y) {
            vtsys::harness::click(dialog, x, y);
            vtsys::harness::pumpPending();
            selected.push_back(state()->currentDivision);
        }
        vtsys::harness::click(dialog, x, g.divisionBar.bottom - 1);
        vtsys::harness::pumpPending();
        bottom = state()->currentDivision;
        // A drag from the bottom past the top ends on the top division.
        vtsys::harness::mouseDown(dialog, x, g.divisionBar.bottom - 1);
        vtsys::harness::pumpPending();
        for (const int y : {g.divisionBar.bottom - 20, g.divisionBar.top + 3, g.divisionBar.top - 40}) {
            vtsys::harness::mouseMove(dialog, x, y, MK_LBUTTON);
            vtsys::harness::pumpPending();
        }
        vtsys::harness::mouseUp(dialog, x, g.divisionBar.top - 40);
        vtsys::harness::pumpPending();
        top = state()->currentDivision;
        click(dialog, IDCANCEL);
    });
    Model m;
    m.n = 10;
    m.lower = 0;
    m.upper = 4;
    m.end[2] = 255;
    EXPECT_EQ(table, numpyTable(m));
    ASSERT_FALSE(selected.empty());
    // numpy.digitize([0, 1, 2, 3, 4], [0 0 1 1 2 2 2 3 3 4], right=True) + 1
    const std::set<int> seen(selected.begin(), selected.end());
    EXPECT_EQ(seen, (std::set<int> {1, 3, 5, 8, 10}));
    EXPECT_EQ(bottom, 1);
    EXPECT_EQ(top, 10);
    EXPECT_TRUE(pseudoTable(image).empty()) << "Cancel: the image had no pseudo-colour";
}

// The count field takes 0 to 256: 256 divisions over 0..255 make every
// level its own division; 300 typed is refused with a beep and changes
// nothing.
TEST_F(PseudoColourDialogs, countsAbove256AreRefusedInTheField)
{
    const CORIMG image = ramp();
    std::vector<uint8_t> all;
    int afterRefusal = -1;
    unsigned beeps = 0;
    double maximum = 0;
    run([&](HWND dialog) {
        chooseSpread(dialog, 5); // cyan
        type(dialog, vtlut::kPcCount, 256);
        all = pseudoTable(image);
        SendDlgItemMessage(dialog, vtlut::kPcCount, KSM_GETMAX, 0, reinterpret_cast<LPARAM>(&maximum));
        ResetStatementBuffer();
        vtsys::harness::clearBeeps();
        typeInto(dialog, vtlut::kPcCount, "300");
        press(dialog, VK_RETURN);
        beeps = vtsys::harness::beepCount();
        press(dialog, VK_ESCAPE); // the typing given up
        afterRefusal = state()->divisions;
        click(dialog, IDCANCEL);
    });
    EXPECT_EQ(maximum, 256.0);
    Model m;
    m.n = 256;
    m.end[1] = 255;
    m.end[2] = 255;
    EXPECT_EQ(all, numpyTable(m));
    EXPECT_GE(beeps, 1u) << "the refusal is heard";
    EXPECT_EQ(afterRefusal, 256);
    EXPECT_EQ(RecordedText().find("VtPcSetDivisions(300)"), std::string::npos) << RecordedText();
}

// The limits of a 16-bit image with a display range of 1000 to 3000 are
// intensities: 2000 typed as the lower limit is level trunc(1000 / (2000 /
// 255) + 0.5) = 128.
TEST_F(PseudoColourDialogs, limitsOfASixteenBitImageAreIntensitiesOfItsDisplayRange)
{
    const CORIMG image = CorImgCreateEx(16, 16, 1, IMC_GRAY16, 0);
    COR_DISPLAY_RANGE range {1000, 3000, 0, 0, 0, 255};
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_DISPLAY_RANGE, 0, 0, &range), 0);
    show(image);
    ResetStatementBuffer();
    std::string lowerText, upperText;
    int lower = -1;
    double lowest = 0;
    run([&](HWND dialog) {
        char text[32] = {};
        GetDlgItemText(dialog, vtlut::kPcLowerText, text, sizeof text);
        lowerText = text;
        GetDlgItemText(dialog, vtlut::kPcUpperText, text, sizeof text);
        upperText = text;
        SendDlgItemMessage(dialog, vtlut::kPcLower, KSM_GETMIN, 0, reinterpret_cast<LPARAM>(&lowest));
        type(dialog, vtlut::kPcLower, 2000);
        lower = state()->lower;
        click(dialog, IDCANCEL);
    });
    EXPECT_EQ(lowerText, " 1000");
    EXPECT_EQ(upperText, " 3000");
    EXPECT_EQ(lowest, 1000.0);
    EXPECT_EQ(lower, 128);
    EXPECT_NE(RecordedText().find("VtPcSetRange(-1, 128, 255)"), std::string::npos) << RecordedText();
}

// A floating-point image with intensities -1 to 3: the limit edits take
// fractions, the lower one starts a little below -1 (moved outward), and
// 1.0 typed as the lower limit is level trunc(2 / (4 / 255) + 0.5) = 128.
TEST_F(PseudoColourDialogs, limitsOfAFloatingPointImageTakeFractions)
{
    const CORIMG image = CorImgCreateEx(16, 16, 1, IMC_FLOAT, 0);
    const double range[2] = {-1.0, 3.0};
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_INTENSITY_RANGE, 0, 0, const_cast<double*>(range)), 0);
    show(image);
    ResetStatementBuffer();
    double lowest = 0, highest = 0;
    bool fractions = false;
    int lower = -1;
    run([&](HWND dialog) {
        SendDlgItemMessage(dialog, vtlut::kPcLower, KSM_GETMIN, 0, reinterpret_cast<LPARAM>(&lowest));
        SendDlgItemMessage(dialog, vtlut::kPcUpper, KSM_GETMAX, 0, reinterpret_cast<LPARAM>(&highest));
        fractions = (GetWindowLong(GetDlgItem(dialog, vtlut::kPcLower), GWL_STYLE) & KSES_REAL) != 0;
        type(dialog, vtlut::kPcLower, 1.0);
        lower = state()->lower;
        click(dialog, IDCANCEL);
    });
    EXPECT_TRUE(fractions);
    EXPECT_DOUBLE_EQ(lowest, -1.0001);
    EXPECT_DOUBLE_EQ(highest, 3.0003);
    EXPECT_EQ(lower, 128);
    EXPECT_NE(RecordedText().find("VtPcSetRange(-1, 128, 255)"), std::string::npos) << RecordedText();
}

// The division editor by keyboard: the division number typed, Tab to the
// red and green fields, values typed; Enter is OK.  The statements come
// with OK; an editor left with Escape records nothing and puts the colours
// back.
TEST_F(PseudoColourDialogs, divisionEditorByKeyboardRecordsOnOkAndEscapeCancels)
{
    const CORIMG image = ramp();
    std::vector<uint8_t> afterOk, afterEscape;
    std::string recordedInside;
    int pass = 0;
    run(
        [&](HWND dialog) {
            type(dialog, vtlut::kPcCount, 8);
            chooseSpread(dialog, 2); // red: (trunc(k x 255 / 7), 0, 0)
            ResetStatementBuffer();
            click(dialog, vtlut::kPcEditDivision);
            afterOk = pseudoTable(image);
            click(dialog, vtlut::kPcEditDivision);
            afterEscape = pseudoTable(image);
            click(dialog, IDOK);
        },
        [&](HWND editor) {
            if (pass++ == 0) {
                typeInto(editor, vtlut::kPeNumber, "3");
                press(editor, VK_TAB);
                typeInto(editor, vtlut::kPeRed, "10");
                press(editor, VK_TAB);
                typeInto(editor, vtlut::kPeGreen, "200");
                press(editor, VK_TAB);
                recordedInside = RecordedText();
                press(editor, VK_RETURN); // OK
            } else {
                typeInto(editor, vtlut::kPeRed, "77");
                press(editor, VK_TAB);
                press(editor, VK_ESCAPE); // Cancel
            }
        });
    EXPECT_EQ(pass, 2);
    Model m;
    m.n = 8;
    m.end[0] = 255;
    m.colours[3] = {10, 200, 0};
    const std::vector<uint8_t> expected = numpyTable(m);
    EXPECT_EQ(afterOk, expected);
    EXPECT_EQ(afterEscape, expected) << "Escape puts the colour back";
    EXPECT_EQ(recordedInside.find("VtPcSetColor("), std::string::npos) << "nothing is recorded before OK";
    const std::string recorded = RecordedText();
    EXPECT_NE(recorded.find("VtPcSetColor(3, 10, 0, 0)"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("VtPcSetColor(3, 10, 200, 0)"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("77"), std::string::npos) << recorded;
    EXPECT_EQ(pseudoTable(image), expected);
}

// The range control: the lower thumb of division 3 at level 101 stores
// boundary 1 = 100 (division 3 then begins at the thumb), the upper thumb
// at 120 boundary 2 = 120; the boundaries around are repaired as
// VtPcSetRange(3, 100, 120) repairs them, and the replay agrees.
TEST_F(PseudoColourDialogs, divisionRangeDraggedRecordedAndReplayed)
{
    const CORIMG image = ramp();
    ResetStatementBuffer();
    std::vector<uint8_t> table;
    std::vector<int> boundaries;
    std::string lowText, highText;
    run(
        [&](HWND dialog) {
            type(dialog, vtlut::kPcCount, 8);
            chooseSpread(dialog, 6); // magenta
            state()->currentDivision = 3;
            click(dialog, vtlut::kPcEditDivision);
            table = pseudoTable(image);
            for (int k = 0; k < 8; ++k)
                boundaries.push_back(state()->boundaries[size_t(k)]);
            click(dialog, IDOK);
        },
        [&](HWND editor) {
            dragRange(editor, false, 120);
            dragRange(editor, true, 101);
            char text[32] = {};
            GetDlgItemText(editor, vtlut::kPeLowText, text, sizeof text);
            lowText = text;
            GetDlgItemText(editor, vtlut::kPeHighText, text, sizeof text);
            highText = text;
            click(editor, IDOK);
        });
    // 8 over 0..255: 31 63 95 127 159 191 223 255.
    const std::vector<int> expectedBoundaries = {31, 100, 120, 127, 159, 191, 223, 255};
    EXPECT_EQ(boundaries, expectedBoundaries);
    EXPECT_EQ(lowText, "  101");
    EXPECT_EQ(highText, "  120");
    Model m;
    m.n = 8;
    m.end[0] = 255;
    m.end[2] = 255;
    m.boundaries = expectedBoundaries;
    const std::vector<uint8_t> expected = numpyTable(m);
    EXPECT_EQ(table, expected);
    const std::string recorded = RecordedText();
    EXPECT_NE(recorded.find("VtPcSetRange(3, 63, 120)"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("VtPcSetRange(3, 100, 120)"), std::string::npos) << recorded;
    EXPECT_EQ(replayedTable(recorded, lastPsc()), expected);
}

// Cancel, by button or Escape, gives the image the pseudo-colour it had
// when the dialog opened (byte for byte), or none.
TEST_F(PseudoColourDialogs, cancelLeavesTheImageAsItWasBeforeTheDialog)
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
        bool changed = false;
        run([&](HWND dialog) {
            type(dialog, vtlut::kPcCount, 5);
            chooseSpread(dialog, 7);
            changed = pseudoTable(image) != before;
            SetFocus(GetDlgItem(dialog, IDOK));
            press(dialog, VK_ESCAPE);
        });
        EXPECT_TRUE(changed) << "the dialog showed its pseudo-colour";
        EXPECT_EQ(openDialog(), nullptr) << "Escape closed the dialog";
        EXPECT_EQ(pseudoTable(image), before);
        EXPECT_NE(RecordedText().find("VtPcShow(0)"), std::string::npos) << RecordedText();
        EXPECT_FALSE(lastExists()) << "Cancel writes no last settings";
        closeAll();
    }
}

// Reset takes the pseudo-colour off and the limits back to 0..255;
// Defaults is 32 divisions over 0..255 with spread 0, recorded; the
// last-settings button waits for a first OK.
TEST_F(PseudoColourDialogs, resetDefaultsAndLastSettings)
{
    const CORIMG image = ramp();
    bool lastBefore = true, lastAfter = false, tableAfterReset = true;
    int n = -1, l = -1, u = -1, spread = -1;
    run([&](HWND dialog) {
        lastBefore = IsWindowEnabled(GetDlgItem(dialog, vtlut::kPcLastSettings)) != 0;
        type(dialog, vtlut::kPcCount, 6);
        type(dialog, vtlut::kPcLower, 30);
        chooseSpread(dialog, 3);
        click(dialog, IDOK);
    });
    const std::vector<uint8_t> accepted = pseudoTable(image);
    ResetStatementBuffer();
    std::vector<uint8_t> restored;
    run([&](HWND dialog) {
        lastAfter = IsWindowEnabled(GetDlgItem(dialog, vtlut::kPcLastSettings)) != 0;
        click(dialog, vtlut::kPcReset);
        tableAfterReset = !pseudoTable(image).empty();
        l = state()->lower;
        u = state()->upper;
        click(dialog, vtlut::kPcLastSettings);
        restored = pseudoTable(image);
        click(dialog, vtlut::kPcDefaults);
        n = state()->divisions;
        spread = state()->spread;
        click(dialog, IDCANCEL);
    });
    EXPECT_FALSE(lastBefore);
    EXPECT_TRUE(lastAfter);
    EXPECT_FALSE(tableAfterReset);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(u, 255);
    EXPECT_EQ(restored, accepted) << "the last settings are what OK left";
    EXPECT_EQ(n, 32);
    EXPECT_EQ(spread, 0);
    const std::string recorded = RecordedText();
    for (const char* statement : {"VtPcSetColorSpread(0)", "VtPcSetDivisions(32)", "VtPcSetRange(-1, 0, 255)"})
        EXPECT_NE(recorded.find(statement), std::string::npos) << statement << " in\n" << recorded;
}

// A custom spread edited in the colour-spread editor: its colours chosen
// in the colour dialog, RGB interpolation; recorded, kept in the settings
// and shown.
TEST_F(PseudoColourDialogs, customSpreadEditedRecordedAndKept)
{
    const CORIMG image = ramp();
    ResetStatementBuffer();
    int chosen = 0;
    vtsys::harness::setColorDialogResponder(
        [&](const vtsys::harness::ShownColorDialog&, COLORREF& colour, std::array<COLORREF, 16>&) {
            colour = chosen++ == 0 ? RGB(10, 20, 30) : RGB(200, 100, 0);
            return true;
        });
    bool editEnabledBefore = true, editEnabledCustom = false;
    std::vector<uint8_t> table;
    run(
        [&](HWND dialog) {
            type(dialog, vtlut::kPcCount, 6);
            editEnabledBefore = IsWindowEnabled(GetDlgItem(dialog, vtlut::kPcEditSpread)) != 0;
            chooseSpread(dialog, 8);
            editEnabledCustom = IsWindowEnabled(GetDlgItem(dialog, vtlut::kPcEditSpread)) != 0;
            click(dialog, vtlut::kPcEditSpread);
            table = pseudoTable(image);
            click(dialog, IDOK);
        },
        {},
        [&](HWND spread) {
            click(spread, vtlut::kPsChooseStart);
            click(spread, vtlut::kPsChooseEnd);
            SendDlgItemMessage(spread, vtlut::kPsRgb, BM_CLICK, 0, 0);
            click(spread, IDOK);
        });
    EXPECT_EQ(chosen, 2);
    EXPECT_FALSE(editEnabledBefore);
    EXPECT_TRUE(editEnabledCustom);
    Model m;
    m.n = 6;
    m.start[0] = 10;
    m.start[1] = 20;
    m.start[2] = 30;
    m.end[0] = 200;
    m.end[1] = 100;
    EXPECT_EQ(table, numpyTable(m));
    // Colours as values with red in the low byte: 30 x 65536 + 20 x 256 + 10.
    const std::string recorded = RecordedText();
    EXPECT_NE(recorded.find("VtPcDefineColorSpread(8, 1971210, 25800, 0)"), std::string::npos) << recorded;
    {
        const CkSetting settings(frame, vtlut::kPseudoColorSection);
        EXPECT_EQ(settings.GetInt("Custom1Interpolation", -1), 0);
        EXPECT_EQ(settings.GetString("Custom1From", ""), "1971210");
        EXPECT_EQ(settings.GetString("Custom1To", ""), "25800");
    }
    EXPECT_EQ(replayedTable(recorded, lastPsc()), numpyTable(m));
}

// The colour-spread editor by keyboard: the arrow keys move among the
// interpolation buttons (each choice shown at once), Escape cancels and
// puts the spread back, Enter is OK and records it.
TEST_F(PseudoColourDialogs, spreadEditorByKeyboardEscapeCancelsEnterKeeps)
{
    const CORIMG image = ramp();
    std::vector<uint8_t> before, during, afterEscape, afterEnter;
    std::string recordedAfterEscape;
    int pass = 0;
    run(
        [&](HWND dialog) {
            type(dialog, vtlut::kPcCount, 6);
            chooseSpread(dialog, 9); // the second custom spread: black to red in RGB
            before = pseudoTable(image);
            ResetStatementBuffer();
            click(dialog, vtlut::kPcEditSpread);
            afterEscape = pseudoTable(image);
            recordedAfterEscape = RecordedText();
            click(dialog, vtlut::kPcEditSpread);
            afterEnter = pseudoTable(image);
            click(dialog, IDOK);
        },
        {},
        [&](HWND spread) {
            SetFocus(GetDlgItem(spread, vtlut::kPsRgb));
            press(spread, VK_DOWN); // hue clockwise
            press(spread, VK_DOWN); // hue counter-clockwise
            if (pass++ == 0) {
                during = pseudoTable(image);
                press(spread, VK_ESCAPE);
            } else {
                press(spread, VK_UP); // back to hue clockwise
                press(spread, VK_RETURN);
            }
        });
    EXPECT_EQ(pass, 2);
    Model m;
    m.n = 6;
    m.end[0] = 255;
    EXPECT_EQ(before, numpyTable(m));
    EXPECT_NE(during, before) << "the choice is shown at once";
    EXPECT_EQ(afterEscape, before) << "Escape puts the spread back";
    EXPECT_EQ(recordedAfterEscape.find("VtPcDefineColorSpread"), std::string::npos) << recordedAfterEscape;
    EXPECT_NE(afterEnter, before);
    EXPECT_NE(RecordedText().find("VtPcDefineColorSpread(9, 0, 255, 1)"), std::string::npos) << RecordedText();
    const CkSetting settings(frame, vtlut::kPseudoColorSection);
    EXPECT_EQ(settings.GetInt("Custom2Interpolation", -1), 1);
}

// Images the dialog does not colour (here a 24-bit one): nothing is set
// up, nothing changes, and OK keeps the last settings there were.
TEST_F(PseudoColourDialogs, colourImagesLeaveTheDialogUninitialised)
{
    const CORIMG image = CorImgCreateEx(8, 8, 1, IMC_RGB, 0);
    show(image);
    ResetStatementBuffer();
    bool countEnabled = true;
    run([&](HWND dialog) {
        countEnabled = IsWindowEnabled(GetDlgItem(dialog, vtlut::kPcCount)) != 0;
        type(dialog, vtlut::kPcCount, 12);
        click(dialog, IDOK);
    });
    EXPECT_FALSE(countEnabled);
    EXPECT_TRUE(pseudoTable(image).empty());
    EXPECT_FALSE(lastExists());
    EXPECT_EQ(RecordedText().find("VtPcSetDivisions"), std::string::npos) << RecordedText();
}

// A second opening while the dialog is open is refused with a message.
TEST_F(PseudoColourDialogs, aSecondOpeningIsRefused)
{
    ramp();
    int second = 0;
    run([&](HWND dialog) {
        vtsys::harness::clearShownMessageBoxes();
        second = tool<Entry>("InterfaceFunction")(nullptr, frame, 0, 0, 0, kOpenDialog, nullptr);
        click(dialog, IDCANCEL);
    });
    EXPECT_EQ(second, -1);
    bool said = false;
    for (const auto& box : vtsys::harness::shownMessageBoxes())
        said = said || box.text.find("擬似ｶﾗｰは別のｱﾌﾟﾘｹｰｼｮﾝで使用中です") != std::string::npos;
    EXPECT_TRUE(said);
}

// Without the colour editor (its module missing), a double-click on the
// swatch says so and the red, green and blue fields still set the colour.
TEST_F(PseudoColourDialogs, withoutTheColourEditorTheFieldsStillSetTheColour)
{
    const CORIMG image = ramp();
    probeOf(nullptr, "VTNOSUCHMODULE32");
    std::vector<uint8_t> table;
    bool said = false;
    run(
        [&](HWND dialog) {
            type(dialog, vtlut::kPcCount, 4);
            chooseSpread(dialog, 3);
            click(dialog, vtlut::kPcEditDivision);
            table = pseudoTable(image);
            click(dialog, IDOK);
        },
        [&](HWND editor) {
            vtsys::harness::clearShownMessageBoxes();
            RECT r {};
            GetWindowRect(GetDlgItem(editor, vtlut::kPeSwatch), &r);
            POINT centre {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            ScreenToClient(editor, &centre);
            vtsys::harness::doubleClick(editor, centre.x, centre.y);
            vtsys::harness::pumpPending();
            said = !vtsys::harness::shownMessageBoxes().empty();
            type(editor, vtlut::kPeBlue, 99);
            click(editor, IDOK);
        });
    EXPECT_TRUE(said);
    Model m;
    m.n = 4;
    m.end[1] = 255;
    m.colours[1] = {0, 0, 99};
    EXPECT_EQ(table, numpyTable(m));
}

// In template mode VtPcShow(1) opens the dialog for the user; VtPcShow(0)
// from the macro cancels it and VtPcShow(2) ends it with OK.
TEST_F(PseudoColourDialogs, templateModeOpensTheDialogAndTheMacroEndsIt)
{
    const CORIMG image = ramp();
    const int running = SetMacroRunningFlag(1);
    SetTemplateMode(1);
    struct Case {
        int end;
        bool table, last;
    };
    for (const Case c : {Case {0, false, false}, Case {2, true, true}}) {
        SCOPED_TRACE(c.end);
        std::remove(lastPsc().c_str());
        bool opened = false;
        LONG inner = 1;
        vtsys::harness::setDialogResponder([&](HWND dialog) {
            if (captionOf(dialog) != vtlut::kPcCaption)
                return;
            opened = true;
            type(dialog, vtlut::kPcCount, 3);
            inner = VtPcShow(c.end);
        });
        const LONG answer = VtPcShow(1);
        vtsys::harness::setDialogResponder(nullptr);
        vtsys::harness::pumpPending();
        EXPECT_TRUE(opened);
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(inner, 0);
        EXPECT_EQ(openDialog(), nullptr);
        EXPECT_EQ(!pseudoTable(image).empty(), c.table);
        EXPECT_EQ(lastExists(), c.last);
    }
    SetTemplateMode(0);
    SetMacroRunningFlag(running);
}

// The menu's Save writes the dialog's pseudo-colour into the file chosen
// and Load reads one back, each recorded with its path; a file that cannot
// be read is said and changes and records nothing.  In template mode
// VtPcLoad from the macro runs the dialog's Load: the user chooses.
TEST_F(PseudoColourDialogs, menuSaveAndLoadRecordOnlyWhatSucceeded)
{
    const CORIMG image = ramp();
    const std::string path = scratch("saved.psc"), bad = scratch("bad.psc");
    writeBytes(bad, "VTWIN 3.0 PSEUDO", 16);
    const std::vector<std::string> answers = {path, path, bad, path};
    size_t asked = 0;
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog&) -> std::vector<std::string> {
        return {answers[std::min(asked++, answers.size() - 1)]};
    });
    ResetStatementBuffer();
    std::vector<uint8_t> saved, loaded, macroLoaded;
    int loadedCount = 0, countAfterBad = 0, macroCount = 0;
    bool saidBad = false;
    LONG macroAnswer = 1;
    run([&](HWND dialog) {
        type(dialog, vtlut::kPcCount, 5);
        chooseSpread(dialog, 3);
        saved = pseudoTable(image);
        SendMessage(dialog, WM_COMMAND, vtlut::kPcMenuSave, 0);
        type(dialog, vtlut::kPcCount, 9);
        SendMessage(dialog, WM_COMMAND, vtlut::kPcMenuLoad, 0);
        loaded = pseudoTable(image);
        loadedCount = state()->divisions;
        vtsys::harness::clearShownMessageBoxes();
        SendMessage(dialog, WM_COMMAND, vtlut::kPcMenuLoad, 0);
        for (const auto& box : vtsys::harness::shownMessageBoxes())
            saidBad = saidBad || box.text.find("ﾌｧｲﾙを読込めません") != std::string::npos;
        countAfterBad = state()->divisions;
        type(dialog, vtlut::kPcCount, 12);
        const int running = SetMacroRunningFlag(1);
        SetTemplateMode(1);
        macroAnswer = VtPcLoad("not the user's choice");
        SetTemplateMode(0);
        SetMacroRunningFlag(running);
        macroLoaded = pseudoTable(image);
        macroCount = state()->divisions;
        click(dialog, IDCANCEL);
    });
    vtsys::harness::setFileDialogResponder(nullptr);
    EXPECT_EQ(asked, 4u);
    EXPECT_EQ(readBytes(path).size(), 44u + 5u * 5u);
    EXPECT_FALSE(saved.empty());
    EXPECT_EQ(loaded, saved);
    EXPECT_EQ(loadedCount, 5);
    EXPECT_TRUE(saidBad);
    EXPECT_EQ(countAfterBad, 5);
    EXPECT_EQ(macroAnswer, 0);
    EXPECT_EQ(macroLoaded, saved);
    EXPECT_EQ(macroCount, 5);
    const std::string recorded = RecordedText();
    EXPECT_EQ(batch_run::occurrences(recorded, "VtPcSave(\"" + path + "\")"), 1u) << recorded;
    EXPECT_EQ(batch_run::occurrences(recorded, "VtPcLoad(\"" + path + "\")"), 2u) << recorded;
    EXPECT_EQ(recorded.find(bad), std::string::npos) << recorded;
    std::remove(path.c_str());
    std::remove(bad.c_str());
}

} // namespace
} // namespace luttest::pcdlgtest
