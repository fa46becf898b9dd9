// The tool object, the task and the exports of the large filters, declared
// through the tool kit: InterfaceFunction opens the dialog,
// MacroExecFunction serves VtLSFltShow and VtLSFltApply through the
// generated table, the client procedure brings the main program's events
// to the task, LargeFlt runs the engine on an image; Apply filters the
// active document with an undo step.
#include "task.h"

#include "kspfx/tool.h"
#include "vtlrg32_macro.h"
#include "vtmcall32_codes.h"
#include "vtmotn.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

// Connects the host program's menu, macro and event calls to one tool object, which owns at most
// one task; the task in turn owns the dialog. Menu calls and the start of a macro command may
// create the task, whereas events only reach one that already exists. Filtering of the active
// document goes through Apply, which saves an undo step, runs the engine on the document's image
// and repaints. An integer tag on the image records whether the last filter is currently applied,
// and the task's undo events flip it. Parameters are loaded when the task is constructed and
// written back when it closes with a dialog.
PFX_DECLARE_CLIENT_PROC(Task1ClientProc);

namespace lrg {

namespace {

constexpr LONG kActiveDocId = 1; // VtDocGet: the active document's id
constexpr LONG kDocImage = 3;    // VtDocGet: the core image of a document

// Replaces an out-of-range value by the fallback instead of clamping it: a stored width of 5000
// becomes 17, not 4001.
int within(int value, int low, int high, int fallback)
{
    return value >= low && value <= high ? value : fallback;
}

} // namespace

// The library's tool object: the library object of the framework and the
// task it made.
class LargeFltTool : public pfx::Tool, public CkPluginDll {
public:
    ~LargeFltTool() override { dropTask(); }

    int menu(const pfx::MenuCall& call) override;
    LONG beginCommand(const MacroCall& call) override;
    int event(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam) override;

    // Gives the current task, or null when there is none and create is false or no main window is
    // known. SetHost must therefore have supplied the window before a creating call. A task bound
    // to a destroyed window is dropped first, so a creating call then builds a new one for the
    // present window.
    FilterTask* task(bool create)
    {
        // A task of a main window that is gone serves nothing any more.
        if (m_task.get() && !IsWindow(m_task.get()->MainWindow()))
            dropTask();
        if (!m_task.get() && create && MainWindow()) {
            Start();
            m_task.make(MainWindow());
        }
        return m_task.get();
    }
    void dropTask()
    {
        // The slot is emptied before the task closes, so a call to task(false) made during the
        // closing finds no task instead of one half torn down.
        FilterTask* task = m_task.release();
        if (task)
            task->close();
        delete task;
    }

private:
    pfx::TaskSlot<FilterTask> m_task;
};

namespace {

LargeFltTool& tool()
{
    return pfx::The<LargeFltTool>();
}

} // namespace

// ---- Settings, track bars, markers, messages ----

Params ReadSettings(HWND app)
{
    const CkSetting s(app, kSection);
    Params p;
    p.kind = within(s.GetInt("Type", kHighPass), kLowPass, kBandPass, kHighPass);
    p.width = within(s.GetInt("Width", 17), 1, kMaxSize, 17);
    p.height = within(s.GetInt("Height", 17), 1, kMaxSize, 17);
    p.passes = within(s.GetInt("Passes", 1), 1, kMaxPasses, 1);
    p.strength = within(s.GetInt("Strength", 1), 1, kMaxStrength, 1);
    // Only a stored 1 turns a flag on; other values read as false.
    p.preview = s.GetInt("Preview", 0) == 1;
    p.square = s.GetInt("Square", 0) == 1;
    p.spectrum = s.GetInt("Spectrum", 0) == 1;
    return p;
}

void WriteSettings(HWND app, const Params& p)
{
    CkSetting s(app, kSection);
    s.SetInt("Type", p.kind);
    s.SetInt("Width", p.width);
    s.SetInt("Height", p.height);
    s.SetInt("Passes", p.passes);
    s.SetInt("Strength", p.strength);
    s.SetInt("Preview", p.preview ? 1 : 0);
    s.SetInt("Square", p.square ? 1 : 0);
    s.SetInt("Spectrum", p.spectrum ? 1 : 0);
}

// Maps a track bar position to a kernel size on a logarithmic scale, so small sizes get most of
// the travel. Position 0 gives 1, 5000 gives 63 (the square root of 4000, cut down), and 3000
// gives 12, which the final OR with 1 lifts to the odd 13.
int SizeOfPosition(int position)
{
    const double size = std::exp(position * std::log(4000.0) * 0.0001);
    const int whole = size >= kMaxSize ? kMaxSize : static_cast<int>(size);
    return whole | 1;
}

// Inverse of SizeOfPosition, cut down to a whole position. Size 17 gives 3415, which maps back to
// 16.99, cut to 16 and made odd again as 17. Above roughly 1200 one position spans more than one
// size, so a large size need not survive the round trip exactly.
int PositionOfSize(int size)
{
    // The logarithm needs a positive argument, so zero and negative sizes count as 1, which is
    // position 0.
    if (size < 1)
        size = 1;
    return static_cast<int>(std::log(static_cast<double>(size)) / (std::log(4000.0) * 0.0001));
}

// Returns the stored mark, or -1 when there is no image, no tag, or the read fails. Callers treat
// a negative result as "not filtered by this tool", so stored marks must stay at 0 or above.
LONG UndoMark(CORIMG image)
{
    LONG size = 0;
    // The size is checked before the read because the data goes into a four-byte variable; a tag
    // of another length is treated as absent.
    if (image < 0 || CorImgGetDataSize(image, kUndoMarkTag, &size) != 0 || size != sizeof(int32_t))
        return -1;
    int32_t value = 0;
    return CorImgGetData(image, kUndoMarkTag, &value) == 0 ? value : -1;
}

void SetUndoMark(CORIMG image, LONG value)
{
    // Stored through a 32-bit copy, so the tag has exactly the size UndoMark accepts, however wide
    // LONG is.
    const int32_t v = static_cast<int32_t>(value);
    if (image >= 0)
        CorImgSetData(image, &v, sizeof v, kUndoMarkTag);
}

void DeleteUndoMark(CORIMG image)
{
    if (image >= 0)
        CorImgDeleteData(image, kUndoMarkTag);
}

// Shows a message box only when a main window exists and no macro is running. Otherwise the text
// goes to stderr and the answer is IDCANCEL, so callers that ask a question must treat IDCANCEL as
// the unattended answer.
int Message(HWND owner, const char* caption, const char* text, UINT flags)
{
    const HWND app = PfxMainWindow();
    if (!app || PfxSendPluginMessage(REQ_MACRO_RUNNING, 0) != 0) {
        std::fprintf(stderr, "%s: %s\n", caption, text);
        return IDCANCEL;
    }
    return MessageBox(owner, text, caption, flags);
}

// ---- Applying ----

void UndoStep(HWND app, int kind)
{
    if (static_cast<CORIMG>(pfx::Request(app, REQ_ACTIVE_IMAGE, 0)) < 0)
        return;
    VtMotnSetMainWindow(app);
    LONG first = VtMotnGet(MOTN_CURRENT_FRAME);
    LONG count = 1;
    if (VtMotnGet(MOTN_RANGE_ON) > 0) {
        first = VtMotnGet(MOTN_FIRST_FRAME);
        // Both ends of the range belong to it: frames 3 to 7 give a count of 5.
        count = VtMotnGet(MOTN_LAST_FRAME) - first + 1;
    }
    if (first < 0 || count < 1)
        return;
    RECT area {};
    pfx::Request(app, REQ_ACTIVE_IMAGE_RECT, &area);
    const auto window = reinterpret_cast<HWND>(pfx::Request(app, REQ_ACTIVE_WINDOW, 0));
    char caption[64];
    std::snprintf(caption, sizeof caption, "Large %s Filter ", KindName(kind));
    FrameUndoRequest request {window, FRAME_UNDO_CHANGED, caption, -1, first, count, &area};
    pfx::Request(app, REQ_SAVE_UNDO_KIND, &request);
}

// Returns the failed document lookup's negative code, MCR_NO_IMAGE when the document yields no
// image handle, or the engine's result. A passes value of 0 counts as 1.
int Apply(HWND app, int kind, int width, int height, int passes, int strength, ProgressCallback progress, bool preview)
{
    int16_t doc = 0;
    const LONG found = VtDocGet(kActiveDocId, 0, &doc);
    if (found < 0)
        return static_cast<int>(found);
    // The undo step comes first because the engine changes the image itself; saved later, it would
    // hold filtered samples.
    if (!preview)
        UndoStep(app, kind);
    if (passes == 0)
        passes = 1;
    int16_t handle = -1;
    if (VtDocGet(kDocImage, doc, &handle) < 0 || handle < 0)
        return MCR_NO_IMAGE;
    const CORIMG image = handle;
    int result = 0;
    // The high pass works on the low pass's output. With width 51, height 5 and 3 passes, the
    // image gets a 5 x 5 low pass three times, then a 51 x 51 high pass once.
    if (kind == kBandPass) {
        Engine(image, kLowPass, height, height, strength, passes, preview, progress);
        result = Engine(image, kHighPass, width, width, strength, 1, preview, progress);
    } else {
        result = Engine(image, kind, width, height, strength, passes, preview, progress);
    }
    if (!preview)
        VtAppUpdateDoc(doc);
    return result;
}

// ---- The task ----

FilterTask::FilterTask(HWND app)
    : CkPluginTask(app, kSection)
    , params(ReadSettings(app))
{
    VtMotnSetMainWindow(app);
    // Registered last, when the parameters are already loaded, so an event that arrives at once
    // finds them set.
    RegisterClient(CLIENT_TYPE_FOLLOWS, &Task1ClientProc);
}

FilterTask::~FilterTask()
{
    close();
}

// Reached from the exit event, from dropTask and from the destructor, so it must tolerate being
// called more than once.
void FilterTask::close()
{
    // The parameters live in the dialog while it exists and have to be fetched before its window
    // is ended. Without a dialog the stored settings stay untouched.
    if (m_dialog) {
        params = m_dialog->params();
        WriteSettings(MainWindow(), params);
    }
    EndTaskWindow(m_dialog);
    UnregisterClient();
}

FilterDialog* FilterTask::dialog(bool create)
{
    if (!m_dialog && create) {
        // The non-throwing new makes a failed allocation come back as null, which ends in the
        // message below rather than an exception.
        if (!MakeTaskWindow(m_dialog, [this] { return new (std::nothrow) FilterDialog(*this, MainWindow()); }))
            Message(nullptr, "Memory Allocation Error", "Not enough memory for filtering.", MB_OK | MB_ICONWARNING);
    }
    return m_dialog;
}

BOOL FilterTask::OnShowTaskDlg(BOOL show)
{
    FilterDialog* d = dialog(true);
    if (!d)
        return FALSE;
    if (show)
        d->show();
    else
        d->hide();
    return TRUE;
}

int FilterTask::ClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    // Keeps the raw event arguments in the task for the duration of the handling; the next event
    // overwrites them.
    m_slot = slot;
    m_flag = flag;
    m_wParam = wParam;
    m_lParam = lParam;
    return CkPluginTask::ClientProc(window, slot, flag, event, wParam, lParam);
}

CORIMG FilterTask::imageOf(HWND window) const
{
    return static_cast<CORIMG>(PfxSendPluginMessage(REQ_WINDOW_IMAGE, reinterpret_cast<LPARAM>(window)));
}

LRESULT FilterTask::OnTaskMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    FilterDialog* d = m_dialog;
    switch (message) {
    case WM_ENABLE:
        if (d)
            EnableWindow(d->hwnd(), wParam != 0);
        return 0;
    case WM_MDIACTIVATE:
        // lParam names the window being activated. Comparing it with the event's window skips the
        // matching message for the window that loses activation.
        if (d && reinterpret_cast<HWND>(lParam) == m_eventWindow) {
            d->refresh(true);
            d->followMarker(imageOf(m_eventWindow));
        }
        return 0;
    case 1027: // the image window redrawn after a change
        if (d) {
            d->forgetBackupOf(m_eventWindow);
            d->refresh(true);
        }
        return 0;
    case TE_IMAGE_CLOSED:
        if (d) {
            d->forgetBackupOf(m_eventWindow);
            if (PfxSendPluginMessage(REQ_LIST_IMAGES, 0) == 1)
                d->hide();
        }
        return 0;
    case TE_APP_EXIT:
        // Closes the window and the registration but does not delete the task, since this method
        // is still running on it.
        close();
        return 0;
    case TE_AOI_CHANGED:
        if (d && ((wParam == REQ_SET_AOI && lParam != 0) || (wParam == REQ_AOI_TOOL && lParam >= 0 && lParam <= 3)))
            d->refresh(true);
        return 0;
    case TE_FRAME_CHANGED:
        if (d)
            d->refresh(true);
        return 0;
    // Keeps the image's mark in step with the undo list. A negative mark disables the Undo button;
    // kind -1 only shows the present state; kind 4 removes the mark. Other kinds flip it: a mark
    // of 1 becomes 0 and the button goes off, and the next such event makes it 1 again.
    case TE_UNDO_LIST_CHANGED: {
        if (lParam != 0)
            return 0;
        const CORIMG image = imageOf(m_eventWindow);
        const LONG mark = UndoMark(image);
        const auto kind = static_cast<LONG>(wParam);
        if (mark < 0) {
            if (d)
                d->enableUndo(false);
        } else if (kind == -1) {
            if (d)
                d->enableUndo(mark != 0);
        } else if (kind == 4) {
            DeleteUndoMark(image);
            if (d)
                d->enableUndo(false);
        } else {
            const LONG flipped = mark != 0 ? 0 : 1;
            SetUndoMark(image, flipped);
            if (flipped == 0)
                VtAppUpdateDoc(-3);
            if (d)
                d->enableUndo(flipped != 0);
        }
        return 0;
    }
    case TE_HELP_CONTEXT:
        pfx::AnswerHelpContext(lParam, kHelpTopic);
        return 0;
    default:
        return DefTaskProc(message, wParam, lParam);
    }
}

// ---- Macro commands ----

namespace {

// Macro arguments are read as signed 16-bit numbers, which the largest allowed size, 4001, fits.
int16_t argument(const MacroCall& call, int i)
{
    return static_cast<int16_t>(call.request->values[i]);
}

} // namespace

} // namespace lrg

using namespace lrg;

LONG vtlrg32::serveVtLSFltShow(const MacroCall& call)
{
    if (!call.request || call.request->argCount < 1) {
        std::fprintf(stderr, "VtLSFltShow: the argument show is missing\n");
        return MCR_BAD_ARGUMENT;
    }
    // Does not create a task itself but relies on the one beginCommand made; without it the
    // command answers MCR_NO_MEMORY.
    FilterTask* task = tool().task(false);
    FilterDialog* dialog = task ? task->dialog(true) : nullptr;
    if (!dialog)
        return MCR_NO_MEMORY;
    if (argument(call, 0) != 0) {
        dialog->show();
    } else {
        dialog->hide();
        PfxRecordFunction("VtLSFltShow(0)");
        dialog->restoreArea(1);
    }
    return 0;
}

LONG vtlrg32::serveVtLSFltApply(const MacroCall& call)
{
    if (!call.request || call.request->argCount < 5) {
        std::fprintf(stderr, "VtLSFltApply: five arguments are needed (kind, sizeX, sizeY, passes, strength)\n");
        return MCR_BAD_ARGUMENT;
    }
    const int kind = argument(call, 0), width = argument(call, 1), height = argument(call, 2);
    const int passes = argument(call, 3), strength = argument(call, 4);
    // The checks run in argument order and only the first failure is reported. Nothing has been
    // changed by then, so a rejected command leaves the image and dialog alone.
    const char* wrong = nullptr;
    if (kind < kLowPass || kind > kBandPass)
        wrong = "kind must be LF_LOPASS, LF_HIPASS, LF_EDGEPL, LF_EDGEMN or LF_BANDPASS (0-4)";
    else if (width < 1 || width > kMaxSize)
        wrong = "sizeX must lie in 1-4001";
    else if (height < 1 || height > kMaxSize)
        wrong = "sizeY must lie in 1-4001";
    else if (passes < 1 || passes > kMaxPasses)
        wrong = "passes must lie in 1-20";
    else if (strength < 1 || strength > kMaxStrength)
        wrong = "strength must lie in 1-10";
    if (wrong) {
        std::fprintf(stderr, "VtLSFltApply: %s\n", wrong);
        return MCR_BAD_ARGUMENT;
    }
    FilterTask* task = tool().task(false);
    // The dialog is optional here: filtering needs only the main window and the arguments. Just a
    // visible dialog is told before and after the filter runs.
    FilterDialog* dialog = task ? task->dialog(false) : nullptr;
    const bool shown = dialog && dialog->visible();
    if (shown)
        dialog->restoreArea(0);
    // The call holds a pointer to the callback, which may be null; the engine then gets no
    // callback.
    const ProgressCallback progress = call.progress ? *call.progress : nullptr;
    const int result = Apply(call.mainWindow, kind, width, height, passes, strength, progress, false);
    if (shown)
        dialog->refresh(false);
    return result;
}

// ---- The entries ----

namespace lrg {

int LargeFltTool::menu(const pfx::MenuCall& call)
{
    // Must precede task(true), which needs the main window set here. It also happens for code -1,
    // which otherwise does nothing and succeeds.
    SetHost(call.mainWindow, call.progress);
    if (call.code == -1)
        return 0;
    if (call.code != 1)
        return -1;
    PfxRecordFunction("VtLSFltShow(1)");
    FilterTask* task = this->task(true);
    if (!task)
        return -1;
    // Refreshed on each opening, because the task may be left from an earlier call with another
    // callback.
    task->progress = call.progress;
    return task->OnShowTaskDlg(TRUE) ? 0 : -1;
}

// Makes sure the task and its dialog exist before a macro handler runs, as the handlers only look
// them up. The progress callback already set is kept, and a call without a window leaves the host
// unchanged.
LONG LargeFltTool::beginCommand(const MacroCall& call)
{
    if (call.mainWindow)
        SetHost(call.mainWindow, Progress());
    FilterTask* task = this->task(true);
    if (!task || !task->dialog(true))
        return MCR_NO_MEMORY;
    return 0;
}

int LargeFltTool::event(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    // Passing task(false) keeps an event from creating a task. The lambda lets the framework drop
    // the task through the tool, so the slot is emptied too.
    return pfx::TaskEvent(task(false), window, slot, flag, event, wParam, lParam, [this] { dropTask(); });
}

} // namespace lrg

PFX_INTERFACE_FUNCTION(LargeFltTool)
PFX_MACRO_ENTRY(MacroExecFunction, LargeFltTool, vtlrg32::kMacroExecFunctionHandlers)
PFX_CLIENT_PROC(Task1ClientProc, LargeFltTool)

PFX_EXPORT(int, LargeFlt, (CORIMG image, int kind, int width, int height, int strength, int passes, int preview),
    (image, kind, width, height, strength, passes, preview), -8)
{
    // Goes straight to the engine, with no undo step, repaint or progress. Strength comes before
    // passes here, the reverse of VtLSFltApply, and kind 4 is not composed into a band-pass
    // because that happens in Apply.
    return Engine(image, kind, width, height, strength, passes, preview != 0, nullptr);
}
