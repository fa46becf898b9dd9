// The frame commands of the Edit menu and their dialogs (see
// frame_commands.h); the operations are the model's (model/frame_edit.h).
#include "ui/frame_commands.h"
#include "ui/dialog_items.h"

#include "model/clipboard_image.h"
#include "model/frame_edit.h"
#include "model/imagewin.h"
#include "model/macroflags.h"
#include "model/programinfo.h"
#include "model/record.h"
#include "model/strings_app.h"
#include "ui/command_internal.h"
#include "ui/imagewin.h"

#include "corimg.h"
#include "ksedit.h"

#include <cstdio>
#include <iterator>
#include <string>

namespace {

constexpr int kSubSampleHelpContext = 227;

const VtDlgItem kEditItems[] = {
    {IDC_SEQEDIT_TEXT, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 7, 7, 206, 26},
    {IDC_SEQEDIT_RANGE, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 7, 37, 206, 10},
    {IDC_SEQEDIT_DONT_ASK, "BUTTON", "&Do not show this prompt again", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 7,
        53, 150, 10},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 107, 70, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 0, 163, 70, 50, 14},
};
// The caption here is only the first half of the title; initEditDialog appends the name of the
// command.
const VtDlgTemplate kEditTemplate
    = {nullptr, DLG_SEQUENCE_EDIT, "Sequence Edit", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 220, 91,
        kEditItems, static_cast<int>(std::size(kEditItems)), "MS Sans Serif", 8};

const VtDlgItem kSampleItems[] = {
    {IDC_SUBSAMPLE_INTERVAL, KSEDIT_CLASS, "Sample interval:", WS_VISIBLE | WS_TABSTOP | KSES_CAPTION(4), 0, 7, 7, 150,
        12},
    {IDC_SUBSAMPLE_OFFSET, KSEDIT_CLASS, "Sample offset:", WS_VISIBLE | WS_TABSTOP | KSES_CAPTION(4), 0, 7, 25, 150,
        12},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 165, 7, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 0, 165, 25, 50, 14},
};
const VtDlgTemplate kSampleTemplate
    = {nullptr, DLG_SUBSAMPLE_FRAMES, "Sub-sample Frames", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0,
        222, 46, kSampleItems, static_cast<int>(std::size(kSampleItems)), "MS Sans Serif", 8};

// A command sent while a macro runs (a replay, a macro's menu command) asks
// nothing.
bool fromMacro()
{
    // Either flag is enough to silence the prompts.
    return GetScriptRunFlag() || GetMacroRunningFlag();
}

// Yes/No warning; true for Yes.
bool confirm(HWND owner, UINT caption, UINT text)
{
    // The caption is copied before the second LoadText, so it does not depend on the first result
    // outliving that call.
    const std::string title = LoadText(caption);
    return MessageBox(owner, LoadText(text), title.c_str(), MB_YESNO | MB_ICONWARNING) == IDYES;
}

// ---- The confirmation dialog ------------------------------------------------

struct EditDialogArgs {
    // 3100 cut, 3101 copy, 3102 delete, 3103 paste at the active frame, 3104 paste at the end. The
    // title and text strings are numbered in the same order, so a new command needs its strings at
    // the matching place.
    UINT command;
    int image;
};

// Fills in title, question and range note from the image's state at the moment the dialog opens.
void initEditDialog(HWND dialog, const EditDialogArgs& args)
{
    const FrameRun run = WorkingFrameRun(args.image);
    const int active = ActiveFrameOf(args.image);

    char caption[160] = {};
    GetWindowText(dialog, caption, sizeof caption);
    char title[400];
    // The command's distance from 3100 picks the string: delete, 3102, takes the one two after
    // IDS_SEQUENCE_EDIT_TITLE.
    std::snprintf(title, sizeof title, "%s - %s", caption, LoadText(IDS_SEQUENCE_EDIT_TITLE + args.command - 3100));
    SetWindowText(dialog, title);

    const UINT textId = IDS_SEQUENCE_EDIT_TEXT + args.command - 3100;
    const std::string format = LoadText(textId);
    char text[400] = {};
    // Copying the whole run has texts of its own without frame numbers, so this case must come
    // before the numbered one below, which 3101 would also match.
    if (args.command == 3101 && run.all()) {
        std::snprintf(text, sizeof text, "%s", LoadText(run.rangeOn ? IDS_COPY_ALL_FRAMES : IDS_COPY_ALL_RANGE_OFF));
    } else if (args.command <= 3102) {
        // Frames count from 0 inside and from 1 on the screen: first 4 and count 3 read as 5 to 7.
        // The string must hold two long conversions in that order.
        std::snprintf(text, sizeof text, format.c_str(), static_cast<long>(run.first + 1),
            static_cast<long>(run.first + run.count));
    } else if (args.command == 3103) {
        // Pasting at the active frame names that single frame, again counted from 1.
        std::snprintf(text, sizeof text, format.c_str(), static_cast<unsigned long>(active + 1));
    } else {
        std::snprintf(text, sizeof text, "%s", format.c_str());
    }
    SetDlgItemText(dialog, IDC_SEQEDIT_TEXT, text);
    SetDlgItemText(dialog, IDC_SEQEDIT_RANGE, LoadText(run.rangeOn ? IDS_FRAME_RANGE_ON : IDS_FRAME_RANGE_OFF));
}

INT_PTR CALLBACK editDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        // The arguments are needed only here, so they are not kept in the window.
        initEditDialog(dialog, *reinterpret_cast<const EditDialogArgs*>(lParam));
        return TRUE;
    case WM_COMMAND:
        if (EndDialogOnOkOrCancel(dialog, msg, wParam))
            return TRUE;
        switch (LOWORD(wParam)) {
        case IDC_SEQEDIT_DONT_ASK:
            // The choice holds from the click on, whichever button ends
            // the dialog.
            SetFrameEditPrompts(IsDlgButtonChecked(dialog, IDC_SEQEDIT_DONT_ASK) != BST_CHECKED);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

// The dialog when the prompts are on and no macro runs; IDOK otherwise.
int offerEditDialog(UINT command, int image)
{
    // Both reasons to stay silent count as consent, so callers only have to compare with IDOK.
    if (fromMacro() || !FrameEditPromptsOn())
        return IDOK;
    return RunSequenceEditDialog(command, image);
}

// ---- The sub-sampling dialog ------------------------------------------------

struct SampleDialogArgs {
    int runCount;
    int interval; // in: stored, out: chosen
    // Counted from 0, while the dialog's offset field counts from 1.
    int start;
};

// The range is set before the value, so the value meets the limits meant for it. The step goes by
// address, which is enough because SendDlgItemMessage returns only after the control has handled
// it.
void setUpNumber(HWND dialog, int id, double minimum, double value, double step, double maximum)
{
    KseSetRange(dialog, id, minimum, maximum);
    SendDlgItemMessage(dialog, id, KSM_SETSTEP, 0, reinterpret_cast<LPARAM>(&step));
    KseSetValue(dialog, id, value);
}

int numberOf(HWND dialog, int id)
{
    // A fraction typed into the field is cut off, not rounded: 3.7 gives 3.
    return static_cast<int>(KseValue(dialog, id));
}

INT_PTR CALLBACK sampleDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* args = DialogData<SampleDialogArgs>(dialog, msg, lParam);
    switch (msg) {
    case WM_INITDIALOG: {
        const int count = args->runCount;
        // A stored interval may come from a longer sequence. With 5 frames an interval of 4 is
        // kept, while 5 or more falls back to 2.
        const int interval = args->interval > count - 1 ? 2 : args->interval;
        const int offset = args->start < count ? args->start + 1 : 0;
        setUpNumber(dialog, IDC_SUBSAMPLE_INTERVAL, 2, interval, 1, count);
        setUpNumber(dialog, IDC_SUBSAMPLE_OFFSET, 1, offset, 1, count - 1);
        return TRUE;
    }
    case WM_COMMAND:
        // `args` is null until WM_INITDIALOG has stored it. The fields are read before EndDialog,
        // and the start goes back to counting from 0, so an offset of 3 is returned as 2. Cancel
        // leaves the arguments untouched.
        if (LOWORD(wParam) == IDOK && args) {
            args->interval = numberOf(dialog, IDC_SUBSAMPLE_INTERVAL);
            args->start = numberOf(dialog, IDC_SUBSAMPLE_OFFSET) - 1;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// Gives the active window only if it has an image record, else null, which the menu handlers take
// as nothing to do.
HWND commandView()
{
    HWND view = GetActiveImageWindow();
    return view && GetImageWindowRecord(view) ? view : nullptr;
}

} // namespace

// The arguments live on this stack frame, which holds because the call returns only after the
// dialog has ended. Any answer but IDOK, a dialog that could not be created included, becomes
// IDCANCEL.
int RunSequenceEditDialog(UINT command, int image)
{
    EditDialogArgs args {command, image};
    const INT_PTR answer = DialogBoxIndirectParam(
        AppInstance(), &kEditTemplate, GetMainWindow(), &editDialogProc, reinterpret_cast<LPARAM>(&args));
    return answer == IDOK ? IDOK : IDCANCEL;
}

// Returns the number of frames copied, or -1 when there is no image, the user declines, or the
// clipboard or the copy fails.
int CopyFramesCommand(HWND view, bool cut)
{
    ImageWindowRecord* record = view ? GetImageWindowRecord(view) : nullptr;
    if (!record)
        return -1;
    const FrameRun run = WorkingFrameRun(record->image);
    const bool macro = fromMacro();
    // A cut of every frame closes the window: the warning below asks
    // instead of the dialog.
    const bool offered = !cut || (run.rangeOn && !run.all());
    if (offered && offerEditDialog(cut ? 3100 : 3101, record->image) != IDOK)
        return -1;
    if (cut && !macro && run.all()) {
        // The "range off" text is for a range that is switched off yet shorter than the sequence,
        // for instance 4 of 10 frames: it tells the user that the range does not limit the cut.
        const UINT text = run.rangeOn || run.rangeCount == run.frames ? IDS_CUT_ALL_FRAMES : IDS_CUT_ALL_RANGE_OFF;
        if (!confirm(GetMainWindow(), IDS_CUT_FRAMES, text))
            return -1;
    }
    // The clipboard is opened before any frame is touched, so a cut removes nothing while another
    // program holds it. After a failed copy it is closed here; on success it is still open when
    // PutFramesOnClipboard takes over.
    if (!OpenClipboard(GetMainWindow()))
        return -1;
    const int frames = CopyFrames(view, run.first, run.count, cut, true);
    if (frames < 0) {
        CloseClipboard();
        return -1;
    }
    PutFramesOnClipboard(frames);
    return frames;
}

// Part of a sequence goes through the dialog, which the user can switch off. Everything else gets
// the Yes/No warning, which appears even with the prompts off; only a macro skips it.
void DeleteFramesCommand(HWND view)
{
    ImageWindowRecord* record = view ? GetImageWindowRecord(view) : nullptr;
    if (!record)
        return;
    const FrameRun run = WorkingFrameRun(record->image);
    const bool macro = fromMacro();
    if (run.rangeOn && !run.all()) {
        if (offerEditDialog(3102, record->image) != IDOK)
            return;
    } else if (!macro) {
        const UINT text
            = run.rangeOn || run.rangeCount == run.frames ? IDS_DELETE_ALL_FRAMES : IDS_DELETE_ALL_RANGE_OFF;
        if (!confirm(GetMainWindow(), IDS_DELETE_FRAMES, text))
            return;
    }
    const auto first = static_cast<unsigned long>(run.first);
    const bool all = run.all();
    // Deleting every frame may close the window, so neither `view` nor `record` is used after this
    // call.
    DeleteFramesOrClose(view, run.first, run.count);
    // A deletion of the whole run is recorded with -1 in place of the count; first 2 and count 3
    // is recorded as (2, 3).
    if (all)
        RecordStatement("VtWsDeleteFrames(%lu, -1)", first);
    else
        RecordStatement("VtWsDeleteFrames(%lu, %lu)", first, static_cast<unsigned long>(run.count));
}

// Nothing is recorded unless at least one frame was pasted.
void PasteFramesCommand(HWND view, bool atEnd)
{
    ImageWindowRecord* record = view ? GetImageWindowRecord(view) : nullptr;
    if (!record)
        return;
    if (offerEditDialog(atEnd ? 3104 : 3103, record->image) != IDOK)
        return;
    // -1 stands for the end, both for the paste and in the recorded statement. Otherwise the
    // position is the active frame, counted from 0.
    const int position = atEnd ? -1 : ActiveFrameOf(record->image);
    if (PasteFramesFromClipboard(view, position) <= 0)
        return;
    if (atEnd)
        RecordStatement("VtWsPasteFrames(-1)");
    else
        RecordStatement("VtWsPasteFrames(%lu)", static_cast<unsigned long>(position));
}

// Returns 1 once the window with the sampled frames is open, 0 in every other case. The given
// `start` and `interval` count only when the dialog is not shown; otherwise its values replace
// them.
int SubSampleFramesCommand(HWND view, int start, int interval)
{
    ImageWindowRecord* record = view ? GetImageWindowRecord(view) : nullptr;
    if (!record)
        return 0;
    const FrameRun run = WorkingFrameRun(record->image);
    const bool macro = fromMacro();
    // A single frame cannot be sampled, and the dialog's offset, which runs from 1 to count - 1,
    // would have no valid value. A macro gets the 0 without a message.
    if (run.count < 2) {
        if (!macro) {
            const std::string caption = LoadText(IDS_SUBSAMPLE_CAPTION);
            MessageBox(GetMainWindow(), LoadText(IDS_NOT_A_SEQUENCE), caption.c_str(), MB_OK | MB_ICONWARNING);
        }
        return 0;
    }
    // Template mode shows the dialog even while a macro runs.
    if (!macro || GetTemplateMode()) {
        // Interval 2 and start 0 are in place before the stored settings are fetched over them.
        SampleDialogArgs args {run.count, 2, 0};
        GetSubSampleSettings(&args.start, &args.interval);
        const INT_PTR answer = DialogBoxIndirectParam(
            AppInstance(), &kSampleTemplate, GetMainWindow(), &sampleDialogProc, reinterpret_cast<LPARAM>(&args));
        if (answer != IDOK)
            return 0;
        start = args.start;
        interval = args.interval;
        // Only values confirmed in the dialog are stored; those a macro passes in leave the
        // settings alone.
        SetSubSampleSettings(start, interval);
    }
    const int image = SubSampleFrames(view, start, interval);
    // Only kFrameEditFailed brings up the out-of-memory message; other negative results end
    // quietly.
    if (image < 0) {
        if (image == kFrameEditFailed && !macro)
            ShowFramesOutOfMemory(GetMainWindow());
        return 0;
    }
    char title[IMAGEWIN_TITLE_MAX + 64];
    // The loaded string is the format and takes the source window's title; a result too long for
    // the buffer is cut.
    std::snprintf(title, sizeof title, LoadText(IDS_SUBSAMPLED_TITLE), record->title);
    if (!OpenImageWindow(nullptr, image, title, 0))
        return 0;
    // Recorded last, so a failed sampling or window leaves no statement, and with `start` counted
    // from 0 as SubSampleFrames received it.
    if (!macro)
        RecordStatement(
            "VtWsSubSampleFrames(%lu, %lu)", static_cast<unsigned long>(start), static_cast<unsigned long>(interval));
    return 1;
}

namespace {

// Without an active image window a frame command does nothing.
int cutOrCopyFrames(const MenuCommandContext&, UINT id, LPARAM, LRESULT*)
{
    // One handler serves both ids, and the id decides whether the frames are cut. The 1 means the
    // command was dealt with, even without a view or after a refusal.
    if (HWND view = commandView())
        CopyFramesCommand(view, id == MENU_FRAMES_CUT);
    return 1;
}

int deleteFrames(const MenuCommandContext&, UINT, LPARAM, LRESULT*)
{
    if (HWND view = commandView())
        DeleteFramesCommand(view);
    return 1;
}

int pasteFrames(const MenuCommandContext&, UINT id, LPARAM, LRESULT*)
{
    if (HWND view = commandView())
        PasteFramesCommand(view, id == MENU_FRAMES_APPEND);
    return 1;
}

int subSampleFrames(const MenuCommandContext&, UINT, LPARAM, LRESULT*)
{
    if (HWND view = commandView()) {
        // Covers the whole command, so the sampling dialog opens with its own help context. The -1
        // values are placeholders that the dialog's answers replace.
        HelpContextScope help(kSubSampleHelpContext);
        SubSampleFramesCommand(view, -1, -1);
    }
    return 1;
}

// Each row gives a first id, a last id and the handler for that range. A handler that covers two
// ids tells them apart by the id it is passed.
constexpr MenuCommandEntry kFrameMenuCommands[] = {
    {MENU_FRAMES_CUT, MENU_FRAMES_COPY, &cutOrCopyFrames},
    {MENU_FRAMES_DELETE, MENU_FRAMES_DELETE, &deleteFrames},
    {MENU_FRAMES_INSERT, MENU_FRAMES_APPEND, &pasteFrames},
    {MENU_FRAMES_SUBSAMPLE, MENU_FRAMES_SUBSAMPLE, &subSampleFrames},
};

} // namespace

// constinit has the table ready before any dynamic initialisation runs, so start-up code elsewhere
// cannot find it empty.
constinit const std::span<const MenuCommandEntry> FrameMenuCommands = kFrameMenuCommands;
