// The paste options (command 3006) and image overlay (command 3008)
// dialogs, driven headless as a user would: text typed into the percent
// edits, the spins clicked, the list and the buttons chosen.  The values
// are read back through request 183 and through a headless macro that
// replays what the dialog recorded; merged pixels come from the blending
// rule (p x source + (100 - p) x target) / 100.
#include "grey_samples.h"
#include "ui/paste_dialogs.h"

#include "batch_run.h"
#include "frame_fixture.h"

#include "corimg.h"
#include "model/clipboard_image.h"
#include "model/imagewin.h"
#include "model/record.h"
#include "model/settings.h"
#include "ui/paste_place.h"
#include "ui/zoom.h"
#include "vtproto/appmsg.h"
#include "vtutil/settings.h"

#include <vtsys/harness.h>
#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace pastedlg {

namespace {

namespace harness = vtsys::harness;

std::string caption(HWND window)
{
    char text[300] = {};
    GetWindowText(window, text, sizeof text);
    return text;
}

std::string itemText(HWND dialog, int id)
{
    char text[64] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// Types `text` into the edit as the user does: the edit focused, its text
// selected, one key after the other.
void typeInto(HWND dialog, int id, const std::string& text)
{
    HWND edit = GetDlgItem(dialog, id);
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, -1);
    harness::typeText(text);
    harness::pumpPending();
}

// A click on the upper (up) or lower half of a spin control.
void clickSpin(HWND dialog, int id, bool up)
{
    HWND spin = GetDlgItem(dialog, id);
    RECT r {};
    GetClientRect(spin, &r);
    harness::click(spin, r.right / 2, up ? r.bottom / 4 : r.bottom * 3 / 4);
    harness::pumpPending();
}

int greyImage(int width, int height, int value)
{
    const int image = CorImgCreate(width, height, IMC_GRAY, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    for (int y = 0; y < height; ++y) {
        auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
        for (int x = 0; x < width; ++x)
            row[x] = static_cast<uint8_t>(value);
    }
    CorImgCloseArea(area);
    return image;
}

using grey_samples::samplesOf;

// Counts the redraw requests (message 0x403) a view hears.
int g_redraws = 0;
WNDPROC g_viewProc = nullptr;
LRESULT CALLBACK countingViewProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == VIEW_REDRAW)
        ++g_redraws;
    return CallWindowProc(g_viewProc, view, message, wParam, lParam);
}

class PasteDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openImageFrame(frame));
        m_paste = programSettings().pasteOptions;
        m_overlay = programSettings().overlayOptions;
        SetScriptRunFlag(0);
        SetRecordingFlag(1);
        ResetStatementBuffer();
        harness::clearBeeps();
        g_redraws = 0;
    }
    void TearDown() override
    {
        CancelPaste();
        SetOverlayMode(false, 0);
        harness::setDialogResponder(nullptr);
        SetRecordingFlag(0);
        if (g_viewProc && counted && IsWindow(counted))
            SetWindowLongPtr(counted, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_viewProc));
        g_viewProc = nullptr;
        programSettings().pasteOptions = m_paste;
        programSettings().overlayOptions = m_overlay;
        ClearToolEventTable();
        closeMainFrame(frame);
    }
    // Runs a command whose dialog `drive` works in; the dialog's caption.
    std::string runDialog(UINT command, const std::function<void(HWND)>& drive)
    {
        std::string shown;
        harness::setDialogResponder([&](HWND dialog) {
            shown = caption(dialog);
            drive(dialog);
        });
        SendMessage(frame, WM_COMMAND, command, 0);
        harness::setDialogResponder(nullptr);
        return shown;
    }
    void countRedraws(HWND view)
    {
        counted = view;
        g_viewProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&countingViewProc)));
    }

    HWND frame = nullptr;
    HWND counted = nullptr;
    PasteOptions m_paste, m_overlay;
};

} // namespace

TEST_F(PasteDialogs, TheOptionsDialogShowsTheOptionsAndTheGroundsShare)
{
    programSettings().pasteOptions = PasteOptions {1, 0, 35, PST_APPLY_DARKER, 0, 0, 0};
    bool preview = false, apply = true;
    std::string source, ground;
    std::vector<std::string> choices;
    LRESULT chosen = -1, limit = 0;
    const std::string shown = runDialog(3006, [&](HWND dialog) {
        preview = IsDlgButtonChecked(dialog, IDC_PASTE_BLEND_PREVIEW) == BST_CHECKED;
        apply = IsDlgButtonChecked(dialog, IDC_PASTE_BLEND_APPLY) == BST_CHECKED;
        source = itemText(dialog, IDC_PASTE_SOURCE);
        ground = itemText(dialog, IDC_PASTE_GROUND);
        HWND combo = GetDlgItem(dialog, IDC_PASTE_APPLY_TYPE);
        for (LRESULT i = 0; i < SendMessage(combo, CB_GETCOUNT, 0, 0); ++i) {
            char text[80] = {};
            SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            choices.push_back(text);
        }
        chosen = SendMessage(combo, CB_GETCURSEL, 0, 0);
        limit = SendDlgItemMessage(dialog, IDC_PASTE_SOURCE, EM_GETLIMITTEXT, 0, 0);
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(shown, "Paste Options");
    EXPECT_TRUE(preview);
    EXPECT_FALSE(apply);
    EXPECT_EQ(source, "35");
    EXPECT_EQ(ground, "65");
    EXPECT_EQ(choices, (std::vector<std::string> {"All pixels", "Bright pixels only", "Dark pixels only"}));
    EXPECT_EQ(chosen, PST_APPLY_DARKER);
    EXPECT_EQ(limit, 3);
}

// What the user types: a whole number from 0 to 100 is taken (in the
// ground's edit as 100 minus it), anything else is taken back with a beep.
TEST_F(PasteDialogs, TypedPercentsFollowTheEditRules)
{
    const struct Row {
        int edit;
        const char* typed;
        int percent;    // the source percent afterwards
        const char* in; // what the edit typed into shows
        unsigned beeps;
    } rows[] = {
        {IDC_PASTE_SOURCE, "120", 12, "12", 1},
        {IDC_PASTE_GROUND, "30", 70, "30", 0},
        {IDC_PASTE_SOURCE, "7x", 7, "7", 1},
        {IDC_PASTE_SOURCE, "0", 0, "0", 0},
        {IDC_PASTE_GROUND, "0", 100, "0", 0},
        {IDC_PASTE_GROUND, "101", 90, "10", 1},
        {IDC_PASTE_SOURCE, "100", 100, "100", 0},
    };
    for (const Row& row : rows) {
        programSettings().pasteOptions = PasteOptions {};
        programSettings().pasteOptions.sourcePercent = 55;
        harness::clearBeeps();
        std::string in, other;
        runDialog(3006, [&](HWND dialog) {
            typeInto(dialog, row.edit, row.typed);
            in = itemText(dialog, row.edit);
            other = itemText(dialog, row.edit == IDC_PASTE_SOURCE ? IDC_PASTE_GROUND : IDC_PASTE_SOURCE);
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        const int percent = programSettings().pasteOptions.sourcePercent;
        EXPECT_EQ(percent, row.percent) << row.typed;
        EXPECT_EQ(in, row.in) << row.typed;
        const int shownOther = row.edit == IDC_PASTE_SOURCE ? 100 - row.percent : row.percent;
        EXPECT_EQ(other, std::to_string(shownOther)) << row.typed;
        EXPECT_EQ(harness::beepCount(), row.beeps) << row.typed;
    }
}

// The source's spin steps the percent, the ground's the other way; both
// stop at 0 and 100 and rewrite both edits.
TEST_F(PasteDialogs, TheSpinsStepThePercentWithinZeroToHundred)
{
    const struct Step {
        int spin;
        bool up;
        int percent;
    } steps[] = {
        {IDC_PASTE_SOURCE_SPIN, true, 99},
        {IDC_PASTE_SOURCE_SPIN, true, 100},
        {IDC_PASTE_SOURCE_SPIN, true, 100},
        {IDC_PASTE_GROUND_SPIN, true, 99},
        {IDC_PASTE_GROUND_SPIN, false, 100},
        {IDC_PASTE_SOURCE_SPIN, false, 99},
    };
    programSettings().pasteOptions = PasteOptions {};
    programSettings().pasteOptions.sourcePercent = 98;
    std::vector<std::string> seen;
    runDialog(3006, [&](HWND dialog) {
        for (const Step& s : steps) {
            clickSpin(dialog, s.spin, s.up);
            seen.push_back(itemText(dialog, IDC_PASTE_SOURCE) + "/" + itemText(dialog, IDC_PASTE_GROUND));
        }
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(seen.size(), std::size(steps));
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], std::to_string(steps[i].percent) + "/" + std::to_string(100 - steps[i].percent)) << i;
    EXPECT_EQ(programSettings().pasteOptions.sourcePercent, 99);
}

// OK stores the choices, which request 183 then reads, and records the
// blend and apply choices (not the percent); the recorded statements,
// replayed by a headless macro, give the same options there.
TEST_F(PasteDialogs, OkStoresTheOptionsAndTheRecordedStatementsReplayThem)
{
    programSettings().pasteOptions = PasteOptions {};
    runDialog(3006, [&](HWND dialog) {
        SendDlgItemMessage(dialog, IDC_PASTE_BLEND_PREVIEW, BM_CLICK, 0, 0);
        SendDlgItemMessage(dialog, IDC_PASTE_BLEND_APPLY, BM_CLICK, 0, 0);
        HWND combo = GetDlgItem(dialog, IDC_PASTE_APPLY_TYPE);
        SendMessage(combo, CB_SETCURSEL, PST_APPLY_LIGHTER, 0);
        SendMessage(
            dialog, WM_COMMAND, MAKEWPARAM(IDC_PASTE_APPLY_TYPE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
        typeInto(dialog, IDC_PASTE_GROUND, "25");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    int32_t read[5] = {0, -1, -1, -1, -1};
    SendMessage(frame, MSG_APP_REQUEST, REQ_PASTE_PARAMS, reinterpret_cast<LPARAM>(read));
    EXPECT_EQ(read[1], 0);
    EXPECT_EQ(read[2], 0);
    EXPECT_EQ(read[3], 75);
    EXPECT_EQ(read[4], PST_APPLY_LIGHTER);
    const std::string recorded = RecordedText();
    EXPECT_EQ(recorded,
        "\tret = VtAppSet(PST_BLEND_PREVIEW, 0)\n"
        "\tret = VtAppSet(PST_BLEND_APPLY, 0)\n"
        "\tret = VtAppSet(PST_APPLY_TYPE, PST_APPLY_LIGHTER)\n");

    std::string body = "Sub Replay()\r\n Dim ret As Integer\r\n Dim v As Integer\r\n";
    for (size_t start = 0, end; (end = recorded.find('\n', start)) != std::string::npos; start = end + 1)
        body += recorded.substr(start, end - start) + "\r\n Show \"ret\", ret\r\n";
    body += " ret = VtAppGet(PST_BLEND_PREVIEW, 0, v): Show \"preview\", v\r\n"
            " ret = VtAppGet(PST_BLEND_APPLY, 0, v): Show \"apply\", v\r\n"
            " ret = VtAppGet(PST_APPLY_TYPE, 0, v): Show \"type\", v\r\n"
            "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Replay", body);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "ret 0\nret 0\nret 0\npreview 0\napply 0\ntype 1\n") << o.err;
}

// Cancel puts every value back, records nothing and keeps the dialog's
// place for the next time; each dialog works on its own options only.
TEST_F(PasteDialogs, CancelRestoresEveryValueAndRecordsNothing)
{
    const struct Dialog {
        UINT command;
        PasteOptions ProgramSettings::*edited;
        PasteOptions ProgramSettings::*other;
        const char* placementKey;
    } dialogs[] = {
        {3006, &ProgramSettings::pasteOptions, &ProgramSettings::overlayOptions, "PasteOptWinPos"},
        {3008, &ProgramSettings::overlayOptions, &ProgramSettings::pasteOptions, "OverlayWinPos"},
    };
    ASSERT_NE(OpenImageWindow(nullptr, greyImage(8, 6, 10), "image", 0), nullptr);
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.command);
        const PasteOptions before {1, 1, 40, PST_APPLY_ALL, 0, 0, 0};
        const PasteOptions other {0, 1, 70, PST_APPLY_LIGHTER, 0, 0, 0};
        programSettings().*d.edited = before;
        programSettings().*d.other = other;
        ResetStatementBuffer();
        runDialog(d.command, [&](HWND dialog) {
            SendDlgItemMessage(dialog, IDC_PASTE_BLEND_PREVIEW, BM_CLICK, 0, 0);
            SendDlgItemMessage(dialog, IDC_PASTE_BLEND_APPLY, BM_CLICK, 0, 0);
            typeInto(dialog, IDC_PASTE_SOURCE, "90");
            clickSpin(dialog, IDC_PASTE_SOURCE_SPIN, true);
            HWND combo = GetDlgItem(dialog, IDC_PASTE_APPLY_TYPE);
            SendMessage(combo, CB_SETCURSEL, PST_APPLY_DARKER, 0);
            SendMessage(
                dialog, WM_COMMAND, MAKEWPARAM(IDC_PASTE_APPLY_TYPE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
            EXPECT_EQ((programSettings().*d.edited).sourcePercent, 91) << "in force while the dialog is open";
            EXPECT_EQ((programSettings().*d.edited).applyType, PST_APPLY_DARKER);
            EXPECT_EQ(programSettings().*d.other, other);
            SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(programSettings().*d.edited, before);
        EXPECT_EQ(programSettings().*d.other, other);
        EXPECT_EQ(RecordedText(), "");
        HKEY root = OpenRootKey(frame, 1, KEY_READ);
        char placement[200] = {};
        GetRegistryString(PREFERENCES_SECTION, d.placementKey, "", placement, sizeof placement, root);
        if (root)
            CloseRootKey(root);
        EXPECT_NE(placement[0], 0) << "the dialog's place is kept under " << d.placementKey;
    }
}

// With an image window: the view is asked to redraw when a spin is let
// go, when the apply type changes, and at the end when a typed value has
// not been shown yet (OK) or a spin changed it (Cancel).
TEST_F(PasteDialogs, TheViewIsAskedToRedrawWhenTheBlendItShowsChanged)
{
    HWND view = OpenImageWindow(nullptr, greyImage(16, 12, 90), "target", 0);
    ASSERT_NE(view, nullptr);
    countRedraws(view);
    const struct Case {
        const char* what;
        std::function<void(HWND)> drive;
        int redraws;
    } cases[] = {
        {"nothing changed, OK", [](HWND d) { SendMessage(d, WM_COMMAND, IDOK, 0); }, 0},
        {"typed, OK",
            [](HWND d) {
                typeInto(d, IDC_PASTE_SOURCE, "50");
                SendMessage(d, WM_COMMAND, IDOK, 0);
            },
            1},
        {"two spin clicks, OK",
            [](HWND d) {
                clickSpin(d, IDC_PASTE_SOURCE_SPIN, false);
                clickSpin(d, IDC_PASTE_GROUND_SPIN, true);
                SendMessage(d, WM_COMMAND, IDOK, 0);
            },
            2},
        {"a spin click, Cancel",
            [](HWND d) {
                clickSpin(d, IDC_PASTE_SOURCE_SPIN, false);
                SendMessage(d, WM_COMMAND, IDCANCEL, 0);
            },
            2},
        {"nothing changed, Cancel", [](HWND d) { SendMessage(d, WM_COMMAND, IDCANCEL, 0); }, 0},
    };
    for (const Case& c : cases) {
        programSettings().pasteOptions = PasteOptions {};
        g_redraws = 0;
        runDialog(3006, c.drive);
        EXPECT_EQ(g_redraws, c.redraws) << c.what;
    }
}

// During a paste placement the options dialog opens without ending it, and
// the preview follows a change of blend preview at once: the plain source
// with it off, the blend again after Cancel.
TEST_F(PasteDialogs, ThePasteOptionsFollowAPlacementInProgress)
{
    HWND source = OpenImageWindow(nullptr, greyImage(10, 8, 200), "source", 0);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(CopyImageToClipboard(GetImageWindowRecord(source), false, false), 1);
    HWND target = OpenImageWindow(nullptr, greyImage(40, 30, 100), "target", 0);
    ASSERT_NE(target, nullptr);
    ImageWindowRecord* record = GetImageWindowRecord(target);
    programSettings().pasteOptions = PasteOptions {1, 1, 50, PST_APPLY_ALL, 0, 0, 0};
    ASSERT_GE(PreparePasteDefault(record, false), 0);
    // A pixel well inside the preview, which starts at the image's top left.
    POINT image {4, 3}, window {};
    ImageToWindowPoint(record, &image, &window);
    const COLORREF blended = RGB(150, 150, 150), plain = RGB(200, 200, 200);
    ASSERT_EQ(harness::readPixel(target, window.x, window.y), blended);
    COLORREF previewOff = 0;
    bool activeInDialog = false;
    runDialog(3006, [&](HWND dialog) {
        activeInDialog = IsPlacementActive();
        SendDlgItemMessage(dialog, IDC_PASTE_BLEND_PREVIEW, BM_CLICK, 0, 0);
        previewOff = harness::readPixel(target, window.x, window.y);
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_TRUE(activeInDialog);
    EXPECT_EQ(previewOff, plain);
    EXPECT_TRUE(IsPlacementActive()) << "command 3006 does not end the placement";
    EXPECT_EQ(harness::readPixel(target, window.x, window.y), blended);
    EXPECT_EQ(programSettings().pasteOptions.blendPreview, 1);
}

// The overlay dialog lists the image windows by name; the active one is
// not offered first.  Merge lays the chosen image over the active one at
// once, blended by the overlay options, and records nothing.
TEST_F(PasteDialogs, OverlayMergeBlendsTheChosenImageIntoTheActiveOneAndRecordsNothing)
{
    HWND lighter = OpenImageWindow(nullptr, greyImage(8, 6, 200), "lighter", 0);
    HWND target = OpenImageWindow(nullptr, greyImage(8, 6, 100), "target", 0);
    ASSERT_NE(lighter, nullptr);
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(GetActiveImageWindow(), target);
    programSettings().overlayOptions = PasteOptions {1, 1, 100, PST_APPLY_ALL, 0, 0, 0};
    const PasteOptions pasteBefore = programSettings().pasteOptions;
    std::vector<std::string> sources;
    std::string chosen;
    const std::string shown = runDialog(3008, [&](HWND dialog) {
        HWND combo = GetDlgItem(dialog, IDC_OVERLAY_SOURCE);
        for (LRESULT i = 0; i < SendMessage(combo, CB_GETCOUNT, 0, 0); ++i) {
            char text[80] = {};
            SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            sources.push_back(text);
        }
        char text[80] = {};
        SendMessage(combo, CB_GETLBTEXT, SendMessage(combo, CB_GETCURSEL, 0, 0), reinterpret_cast<LPARAM>(text));
        chosen = text;
        typeInto(dialog, IDC_PASTE_SOURCE, "25");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(shown, "Image Overlay");
    EXPECT_EQ(sources, (std::vector<std::string> {"target", "lighter"}));
    EXPECT_EQ(chosen, "lighter");
    const int expected = (25 * 200 + 75 * 100) / 100;
    EXPECT_EQ(samplesOf(GetImageWindowRecord(target)->image), std::vector<int>(8 * 6, expected));
    EXPECT_EQ(samplesOf(GetImageWindowRecord(lighter)->image), std::vector<int>(8 * 6, 200));
    EXPECT_EQ(RecordedText(), "");
    EXPECT_FALSE(IsPlacementActive());
    EXPECT_FALSE(Placement().overlayMode);
    EXPECT_EQ(programSettings().overlayOptions.sourcePercent, 25);
    EXPECT_EQ(programSettings().pasteOptions, pasteBefore) << "the paste options are their own";
}

// Overlay leaves the placement to the user, in overlay mode; Enter merges
// it and records VtWsOverlayEx with the source's document id and the
// overlay options (the lighter rule: the target, lighter than the source,
// is blended).
TEST_F(PasteDialogs, OverlayStartsAPlacementWhoseEndRecordsTheOverlay)
{
    HWND darker = OpenImageWindow(nullptr, greyImage(4, 3, 20), "darker", 0);
    HWND target = OpenImageWindow(nullptr, greyImage(8, 6, 100), "target", 0);
    ASSERT_NE(darker, nullptr);
    ASSERT_NE(target, nullptr);
    programSettings().overlayOptions = PasteOptions {1, 1, 50, PST_APPLY_LIGHTER, 0, 0, 0};
    runDialog(3008, [&](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDC_OVERLAY_PLACE, 0); });
    ASSERT_TRUE(IsPlacementActive());
    EXPECT_TRUE(Placement().overlayMode);
    EXPECT_EQ(RecordedText(), "") << "nothing recorded on closing the dialog";
    SendMessage(target, WM_CHAR, 13, 0);
    EXPECT_FALSE(IsPlacementActive());
    EXPECT_FALSE(Placement().overlayMode);
    const int id = GetImageWindowRecord(darker)->docId;
    EXPECT_EQ(RecordedText(), "\tret = VtWsOverlayEx(" + std::to_string(id) + ", 0, 0, 50, 1)\n");
    std::vector<int> expected;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            expected.push_back(x < 4 && y < 3 ? (50 * 20 + 50 * 100) / 100 : 100);
    EXPECT_EQ(samplesOf(GetImageWindowRecord(target)->image), expected);
}

} // namespace pastedlg
