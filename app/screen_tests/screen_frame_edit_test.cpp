// The dialogs of the Edit menu's frame commands on the screen, opened by the
// commands on a sequence of ten frames in the program's main frame: the
// confirmation before a cut or copy of the working range names its frames
// counted from 1 and can be switched off with its check box, and the
// sub-sampling dialog shows the stored interval and offset (the offset
// counted from 1) in its number fields and takes what the user types.
// With VT_SCREENSHOT_DIR set the dialogs are kept there as PNG files for a
// person to look at (on an X server also as the server shows them, with
// the window manager's frame, when xwd and ImageMagick's convert are
// installed).
#include "app.h"
#include "screen_fixture.h"
#include "screen_helpers.h"
#include "model/clipboard_image.h"
#include "model/frame_edit.h"
#include "model/imagewin.h"
#include "model/programinfo.h"
#include "model/strings_app.h"
#include "ui/frame_commands.h"
#include "ui/imagewin.h"
#include "ui/mainframe.h"

#include "corimg.h"
#include "ksedit.h"
#include "vtdisplay/display.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

namespace frame_dialogs_on_screen {

constexpr int kFrames = 10;

// Frame i of the sequence is filled with grey 20 * i, so that a frame is
// told by its first pixel.
int markOf(int frame)
{
    return 20 * frame;
}

using screen_test::ClientPicture;
using screen_test::keepWithManagerFrame;
using screen_test::paintedPicture;
using screen_test::pumpScreen;
using screen_test::showMainFrame;
using screen_test::textOf;

// Keeps the window's picture as name.png when asked to; on an X server
// also the server's picture of it in the manager's frame, as name-x11.png.
void keepScreen(HWND window, const QImage& picture, const std::string& name)
{
    keepWithManagerFrame(window, picture, name, ClientPicture::FromServer);
}

// Pixels darker than mid grey inside the client area of `control` in the
// picture of its dialog.
int darkIn(const QImage& picture, HWND dialog, HWND control, int width = -1)
{
    const QPoint at = vtdisplay::clientOffsetIn(dialog, control);
    RECT client {};
    GetClientRect(control, &client);
    const int right = at.x() + (width < 0 ? client.right : width);
    int dark = 0;
    for (int y = at.y(); y < at.y() + client.bottom; ++y)
        for (int x = at.x(); x < right; ++x)
            if (picture.valid(x, y) && qGray(picture.pixel(x, y)) < 128)
                ++dark;
    return dark;
}

// ---- What the timer finds inside the dialog's modal loop -------------------

struct EditSeen {
    std::string caption, text, range, box;
    bool boxVisible = false;
    UINT boxChecked = BST_INDETERMINATE;
    int textDark = 0, rangeDark = 0, boxDarkBefore = 0, boxDarkAfter = 0;
    QSize size;
};

struct Plan {
    std::string captionStart; // the dialog the timer waits for
    std::string name;         // the pictures' name
    bool tick = false;        // tick "do not show this prompt again"
    int answer = IDCANCEL;
    UINT_PTR timer = 0;
    std::vector<EditSeen> edits;
    int shown = 0;
};

Plan g_plan;

HWND findOwnWindow(const std::string& captionStart);

// Closes whatever window asks the user something when the one the test
// waits for did not come within ten seconds, so that a wrong window fails
// the test instead of waiting for ever.
int g_ticksWaited = 0;
void giveUpAfterAWhile(const std::string& captionStart)
{
    if (++g_ticksWaited < 200)
        return;
    g_ticksWaited = 0;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM) -> BOOL {
            if (window != GetMainWindow() && IsWindowVisible(window) && IsWindowEnabled(window)) {
                ADD_FAILURE() << "unexpected window \"" << textOf(window) << "\"";
                SendMessage(window, WM_COMMAND, IDCANCEL, 0);
                SendMessage(window, WM_COMMAND, IDOK, 0);
            }
            return TRUE;
        },
        0);
    ADD_FAILURE() << "no window \"" << captionStart << "...\" came";
}

// The dialog once it has stood in its own modal loop for half a second
// (the loop paints it as a user sees it), null before.
HWND settledDialog(const std::string& captionStart)
{
    static int ticks = 0;
    HWND dialog = findOwnWindow(captionStart);
    ticks = dialog ? ticks + 1 : 0;
    if (!dialog)
        giveUpAfterAWhile(captionStart);
    if (ticks < 10)
        return nullptr;
    ticks = 0;
    g_ticksWaited = 0;
    return dialog;
}

HWND findOwnWindow(const std::string& captionStart)
{
    struct Search {
        const std::string& start;
        HWND found;
    } search {captionStart, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (!IsWindowVisible(window) || textOf(window).rfind(s->start, 0) != 0)
                return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Reads the confirmation dialog, keeps its pictures (and one with the box
// ticked when the plan says so) and answers it.
void CALLBACK answerEditDialog(HWND, UINT, UINT_PTR, DWORD)
{
    HWND dialog = settledDialog(g_plan.captionStart);
    if (!dialog)
        return;
    KillTimer(nullptr, g_plan.timer);
    ++g_plan.shown;
    EditSeen seen;
    seen.caption = textOf(dialog);
    HWND text = GetDlgItem(dialog, IDC_SEQEDIT_TEXT);
    HWND range = GetDlgItem(dialog, IDC_SEQEDIT_RANGE);
    HWND box = GetDlgItem(dialog, IDC_SEQEDIT_DONT_ASK);
    seen.text = textOf(text);
    seen.range = textOf(range);
    seen.box = textOf(box);
    seen.boxVisible = IsWindowVisible(box);
    seen.boxChecked = IsDlgButtonChecked(dialog, IDC_SEQEDIT_DONT_ASK);
    QImage picture = paintedPicture(dialog);
    seen.size = picture.size();
    seen.textDark = darkIn(picture, dialog, text);
    seen.rangeDark = darkIn(picture, dialog, range);
    // The square of the box: as wide as the control is high.
    RECT boxClient {};
    GetClientRect(box, &boxClient);
    seen.boxDarkBefore = darkIn(picture, dialog, box, boxClient.bottom);
    keepScreen(dialog, picture, g_plan.name);
    if (g_plan.tick) {
        // A click on the box, as the user's click reaches the dialog.
        SendMessage(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
        SendMessage(box, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
        picture = paintedPicture(dialog);
        seen.boxChecked = IsDlgButtonChecked(dialog, IDC_SEQEDIT_DONT_ASK);
        seen.boxDarkAfter = darkIn(picture, dialog, box, boxClient.bottom);
        keepScreen(dialog, picture, g_plan.name + "-ticked");
    }
    g_plan.edits.push_back(seen);
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(g_plan.answer), 0);
}

struct SampleSeen {
    std::string caption;
    std::string intervalCaption, offsetCaption;
    std::string intervalShown, offsetShown;
    double intervalMin = 0, intervalMax = 0, offsetMin = 0, offsetMax = 0;
    int intervalDark = 0, offsetDark = 0;
    std::string typed;
    bool seen = false;
};

SampleSeen g_sample;

double limitOf(HWND field, UINT message)
{
    double value = -1;
    SendMessage(field, message, 0, reinterpret_cast<LPARAM>(&value));
    return value;
}

// Reads the sub-sampling dialog, keeps its picture, types 4 over the
// interval as a user does, keeps that picture and presses OK.
void CALLBACK answerSampleDialog(HWND, UINT, UINT_PTR, DWORD)
{
    HWND dialog = settledDialog("Sub-sample Frames");
    if (!dialog)
        return;
    KillTimer(nullptr, g_plan.timer);
    ++g_plan.shown;
    g_sample.seen = true;
    g_sample.caption = textOf(dialog);
    HWND interval = GetDlgItem(dialog, IDC_SUBSAMPLE_INTERVAL);
    HWND offset = GetDlgItem(dialog, IDC_SUBSAMPLE_OFFSET);
    HWND intervalEdit = reinterpret_cast<HWND>(SendMessage(interval, KSM_GETEDIT, 0, 0));
    HWND offsetEdit = reinterpret_cast<HWND>(SendMessage(offset, KSM_GETEDIT, 0, 0));
    g_sample.intervalCaption = textOf(interval);
    g_sample.offsetCaption = textOf(offset);
    g_sample.intervalShown = textOf(intervalEdit);
    g_sample.offsetShown = textOf(offsetEdit);
    g_sample.intervalMin = limitOf(interval, KSM_GETMIN);
    g_sample.intervalMax = limitOf(interval, KSM_GETMAX);
    g_sample.offsetMin = limitOf(offset, KSM_GETMIN);
    g_sample.offsetMax = limitOf(offset, KSM_GETMAX);
    const QImage picture = paintedPicture(dialog);
    g_sample.intervalDark = intervalEdit ? darkIn(picture, dialog, intervalEdit) : 0;
    g_sample.offsetDark = offsetEdit ? darkIn(picture, dialog, offsetEdit) : 0;
    keepScreen(dialog, picture, "sub-sample");

    if (intervalEdit) {
        SetFocus(intervalEdit);
        SendMessage(intervalEdit, EM_SETSEL, 0, -1);
        SendMessage(intervalEdit, WM_CHAR, '4', 1);
        g_sample.typed = textOf(intervalEdit);
        keepScreen(dialog, paintedPicture(dialog), "sub-sample-typed");
    }
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
}

// ---- The program -----------------------------------------------------------

int imageOf(HWND view)
{
    const ImageWindowRecord* record = view ? GetImageWindowRecord(view) : nullptr;
    return record ? record->image : -1;
}

int firstValueOf(int image, int frame)
{
    const RECT one {0, 0, 0, 0};
    CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, &one, frame);
    if (!area)
        return -1;
    uint8_t value = 0;
    CorImgReadRow(area, 0, &value, 0);
    CorImgCloseArea(area);
    return value;
}

std::vector<int> marksOf(int image)
{
    std::vector<int> marks;
    for (int f = 0; f < FrameCountOf(image); ++f)
        marks.push_back(firstValueOf(image, f));
    return marks;
}

// The main frame, shown, with a window of a grey sequence of ten frames
// titled "seq", active.
void openSequence(HWND& frame, HWND& view)
{
    ASSERT_NO_FATAL_FAILURE(showMainFrame(frame));
    UpdateWindow(frame);
    const int image = CorImgCreateEx(64, 48, kFrames, IMC_GRAY, 0);
    ASSERT_GE(image, 0);
    for (int f = 0; f < kFrames; ++f) {
        CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, f);
        ASSERT_NE(area, nullptr);
        const std::vector<uint8_t> row(64, static_cast<uint8_t>(markOf(f)));
        for (int y = 0; y < 48; ++y)
            CorImgWriteRow(area, y, row.data(), 0);
        CorImgCloseArea(area);
    }
    view = OpenImageWindow(nullptr, image, "seq", 0);
    ASSERT_NE(view, nullptr);
    pumpScreen();
    ASSERT_EQ(GetActiveImageWindow(), view);
}

void setRange(HWND view, int first, int count, bool on)
{
    COR_FRAME_RANGE range {first, count, on ? 1 : 0};
    CorImgControl(imageOf(view), COR_CTL_SET_FRAME_RANGE, 0, 0, &range);
}

// Sends the command as the menu does, with the timer looking for the
// dialog meanwhile.
void commandWithTimer(HWND frame, UINT id, TIMERPROC answer)
{
    g_ticksWaited = 0;
    g_plan.timer = SetTimer(nullptr, 0, 50, answer);
    SendMessage(frame, WM_COMMAND, id, 0);
    KillTimer(nullptr, g_plan.timer);
    pumpScreen();
}

void closeProgram(HWND frame)
{
    DestroyWindow(frame);
    SetMainWindow(nullptr);
}

TEST(FrameDialogsOnScreen, TheEditConfirmationCountsFramesFromOneAndItsBoxSwitchesItOff)
{
    HWND frame = nullptr, view = nullptr;
    ASSERT_NO_FATAL_FAILURE(openSequence(frame, view));
    SetFrameEditPrompts(true);
    // Frames 3 to 5 of the user's count (first 2, three frames).
    setRange(view, 2, 3, true);

    // Cut, cancelled: the sequence keeps its frames.
    g_plan.captionStart = "Sequence Edit";
    g_plan.name = "sequence-edit-cut";
    g_plan.answer = IDCANCEL;
    commandWithTimer(frame, 3100, answerEditDialog);
    // Copy: the box ticked, then OK.
    g_plan.name = "sequence-edit-copy";
    g_plan.tick = true;
    g_plan.answer = IDOK;
    commandWithTimer(frame, 3101, answerEditDialog);
    ASSERT_EQ(g_plan.edits.size(), 2u) << "a command did not show the dialog";

    const EditSeen& cut = g_plan.edits[0];
    EXPECT_EQ(cut.caption, "Sequence Edit - Cut Frames");
    EXPECT_EQ(cut.text, "Frames 3 to 5 will be cut and moved to the clipboard.");
    EXPECT_EQ(cut.range, "The multiple-frame button is on.");
    EXPECT_EQ(cut.box, "&Do not show this prompt again");
    EXPECT_TRUE(cut.boxVisible);
    EXPECT_EQ(cut.boxChecked, static_cast<UINT>(BST_UNCHECKED));
    // The texts are painted in their places; the dialog is about a
    // message box's size.
    EXPECT_GT(cut.textDark, 60) << "the explanation is not painted";
    EXPECT_GT(cut.rangeDark, 40) << "the range's state is not painted";
    EXPECT_GT(cut.size.width(), 250);
    EXPECT_LT(cut.size.width(), 600);
    EXPECT_GT(cut.size.height(), 80);
    EXPECT_LT(cut.size.height(), 300);
    EXPECT_EQ(marksOf(imageOf(view)).size(), static_cast<size_t>(kFrames)) << "Cancel cut frames";

    const EditSeen& copy = g_plan.edits[1];
    EXPECT_EQ(copy.caption, "Sequence Edit - Copy Frames");
    EXPECT_EQ(copy.text, "Frames 3 to 5 will be copied to the clipboard.");
    EXPECT_EQ(copy.range, "The multiple-frame button is on.");
    EXPECT_EQ(copy.boxChecked, static_cast<UINT>(BST_CHECKED)) << "the click did not tick the box";
    EXPECT_GT(copy.boxDarkAfter, copy.boxDarkBefore + 4) << "the tick is not painted";
    EXPECT_FALSE(FrameEditPromptsOn()) << "the ticked box did not switch the prompts off";
    EXPECT_TRUE(IsSeqVriOnClipboard()) << "OK did not copy the frames";

    // Switched off: the delete of the range runs without asking.
    const int before = g_plan.shown;
    commandWithTimer(frame, 3102, answerEditDialog);
    EXPECT_EQ(g_plan.shown, before) << "the dialog came again";
    EXPECT_EQ(marksOf(imageOf(view)), (std::vector<int> {0, 20, 100, 120, 140, 160, 180}));

    SetFrameEditPrompts(true);
    closeProgram(frame);
}

TEST(FrameDialogsOnScreen, TheSubSampleDialogShowsTheStoredIntervalAndOffsetAndTakesWhatIsTyped)
{
    HWND frame = nullptr, view = nullptr;
    ASSERT_NO_FATAL_FAILURE(openSequence(frame, view));
    // Stored: start frame 2 (0-based), every third frame.
    SetSubSampleSettings(2, 3);
    commandWithTimer(frame, 3105, answerSampleDialog);
    ASSERT_TRUE(g_sample.seen) << "command 3105 did not show the dialog";

    EXPECT_EQ(g_sample.caption, "Sub-sample Frames");
    EXPECT_EQ(g_sample.intervalCaption, "Sample interval:");
    EXPECT_EQ(g_sample.offsetCaption, "Sample offset:");
    EXPECT_EQ(g_sample.intervalShown, "3");
    EXPECT_EQ(g_sample.offsetShown, "3") << "the offset is counted from 1";
    // The interval runs from 2 to the frames of the sequence, the
    // offset from 1 to one less.
    EXPECT_EQ(g_sample.intervalMin, 2);
    EXPECT_EQ(g_sample.intervalMax, kFrames);
    EXPECT_EQ(g_sample.offsetMin, 1);
    EXPECT_EQ(g_sample.offsetMax, kFrames - 1);
    EXPECT_GT(g_sample.intervalDark, 5) << "the interval's digit is not painted";
    EXPECT_GT(g_sample.offsetDark, 5) << "the offset's digit is not painted";
    EXPECT_EQ(g_sample.typed, "4");

    // Every fourth frame from the third: frames 3 and 7 of the user's
    // count, in a new window named after the sequence.
    HWND made = GetActiveImageWindow();
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made, view);
    EXPECT_EQ(marksOf(imageOf(made)), (std::vector<int> {markOf(2), markOf(6)}));
    EXPECT_STREQ(GetImageWindowRecord(made)->title, "seq sub-sampling");
    int start = 0, interval = 0;
    GetSubSampleSettings(&start, &interval);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(interval, 4);
    closeProgram(frame);
}

} // namespace frame_dialogs_on_screen
