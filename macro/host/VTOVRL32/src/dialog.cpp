// The dialog records and the six exports a macro calls directly.
#include "dialog.h"
#include "state.h"
#include "tool.h"
#include "vtovrl32.h"

#include "ksedit.h"
#include "kspfx/export.h"
#include "vtsys/windows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

// Keeps the records of macro-built dialogs in one registry and serves the exported calls that
// create, fill, show, read, change and destroy them. Inserting turns a description and its values
// into control records, and it has to come before showing, because the control windows are made
// only then. Reads go to a control's window while it exists and to the record otherwise. Macros
// hold ids and not pointers, so a later call looks its dialog up again. Destroying is put off
// while one of the dialog's subs still runs.
extern "C" int vtsysIsHeadless(void);

namespace vtovrl {

namespace {

DialogRegistry& registry()
{
    return overlayTool().dialogs;
}

// Advances the shared counter and steps over ids that a live record still holds, so a long-lived
// dialog keeps its id after the counter wraps. After 32767 comes 1; if dialog 1 still exists and 2
// is free, the result is 2.
int16_t nextId()
{
    DialogRegistry& r = registry();
    // Ids stay positive: negative values are the results' error codes.
    r.counter = r.counter >= INT16_MAX ? 1 : static_cast<int16_t>(r.counter + 1);
    while (findDialog(r.counter))
        r.counter = r.counter >= INT16_MAX ? 1 : static_cast<int16_t>(r.counter + 1);
    return r.counter;
}

bool anyDialogRecord()
{
    return !registry().dialogs.empty();
}

void destroyAllDialogs()
{
    // dialogIds returns a copy, which matters because VtDlgDestroy erases from the registry inside
    // this loop.
    for (const int16_t id : dialogIds()) {
        if (MacroDialog* d = findDialog(id)) {
            // At exit no sub may run any more: the close is no event.
            d->delivering = false;
            d->closePending = false;
            d->destroying = false;
        }
        VtDlgDestroy(id);
    }
}

// The entry points reach the dialogs through these.
const bool kHooked = [] {
    setDialogHooks({&anyDialogRecord, &destroyAllDialogs, &deliverImageClick});
    return true;
}();

// Control ids are 1-based positions in the vector: id 1 is element 0, while 0 or an id past the
// end gives null. The pointer lasts only until the next VtDlgInsert on this dialog, whose
// push_back may move the elements.
MacroDialogControl* findControl(MacroDialog& d, int16_t id)
{
    if (id < 1 || id > static_cast<int>(d.controls.size()))
        return nullptr;
    return &d.controls[static_cast<size_t>(id - 1)];
}

// Dialog units to pixels: x by the horizontal base unit over 4, y by the
// vertical one over 8.
RECT toPixels(const ControlDescription& c)
{
    const LONG units = GetDialogBaseUnits();
    const int bx = LOWORD(units), by = HIWORD(units);
    // Right and bottom name the last unit inside the control, hence the minus 1. With base units
    // of 8 by 16, the rectangle 8,24,40,14 has right 47 and bottom 37, which gives the pixel edges
    // 16, 48, 94 and 74.
    const int right = c.left + c.width - 1, bottom = c.top + c.height - 1;
    return {c.left * bx / 4, c.top * by / 8, right * bx / 4, bottom * by / 8};
}

// Values the macro leaves out count as 0, so callers read fixed positions without checking how
// many numbers were given.
double numberAt(const std::vector<double>& v, size_t i)
{
    return i < v.size() ? v[i] : 0.0;
}

// Writes at most size bytes, the closing NUL included. The size must be at least 1, since the NUL
// is written even when no text fits; callers deal with zero and negative sizes first.
void copyText(const std::string& text, LONG size, void* buffer)
{
    const size_t n = fittingLength(text, static_cast<size_t>(size));
    std::memcpy(buffer, text.data(), n);
    static_cast<char*>(buffer)[n] = '\0';
}

void putShort(void* buffer, double v)
{
    // Held to the 16-bit range before the conversion, so 40000 arrives as 32767 and does not wrap.
    const int16_t s = static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
    std::memcpy(buffer, &s, sizeof s);
}

void putFloat(void* buffer, double v)
{
    const float f = static_cast<float>(v);
    std::memcpy(buffer, &f, sizeof f);
}

std::string windowText(HWND window)
{
    // The buffer has one place more than the reported length for the NUL; the string is then cut
    // to the count really copied.
    const int length = GetWindowTextLength(window);
    std::string text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    const int got = GetWindowText(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(std::max(got, 0)));
    return text;
}

// A control's current value: from its window while it has one.
double currentNumber(const MacroDialogControl& c)
{
    if (!c.window)
        return c.value;
    // Preset with the record's value, so the result is defined even if the control leaves v alone.
    double v = c.value;
    SendMessage(c.window, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&v));
    return v;
}

// Answers the negative control numbers, which address the dialog itself. Number -1 only confirms
// that the dialog exists; with -2, size selects the item to read and is no buffer length.
LONG getDialogWide(const MacroDialog& d, int16_t control, LONG size, void* buffer)
{
    if (control == -1)
        return 0;
    if (control != -2)
        return -2;
    if (!buffer)
        return -2;
    switch (size) {
    case 0: {
        // This item fills 8 bytes, x first; the other two fill 2 bytes each.
        const int32_t xy[2] = {d.clickX, d.clickY};
        std::memcpy(buffer, xy, sizeof xy);
        return 0;
    }
    case 1:
        putShort(buffer, d.clickDocument);
        return 0;
    case 2:
        putShort(buffer, d.mouseEvents ? 1 : 0);
        return 0;
    default:
        return -7;
    }
}

double secondsNow()
{
    return GetTickCount() / 1000.0;
}

} // namespace

// The registry holds pointers to the records, so the result survives the insertion of other
// dialogs but not the destruction of its own. After running a sub, call this again.
MacroDialog* findDialog(int16_t id)
{
    for (const auto& d : registry().dialogs)
        if (d->id == id)
            return d.get();
    return nullptr;
}

std::vector<int16_t> dialogIds()
{
    std::vector<int16_t> ids;
    for (const auto& d : registry().dialogs)
        ids.push_back(d->id);
    return ids;
}

void setSubRunner(SubRunner runner)
{
    registry().runner = std::move(runner);
}

void runSub(const std::string& sub)
{
    if (registry().runner)
        registry().runner(sub);
    else
        VtMacroRun(sub.c_str(), "");
}

void setModalResponder(ModalResponder responder)
{
    registry().responder = std::move(responder);
}

const ModalResponder& modalResponder()
{
    return registry().responder;
}

void setMainProgramWait(bool wait)
{
    registry().mainProgramWait = wait;
}

bool mainProgramWait()
{
    return registry().mainProgramWait || !vtsysIsHeadless();
}

} // namespace vtovrl

using namespace vtovrl;

PFX_EXPORT(SHORT, VtDlgCreate, (const char* title), (title), OVRL_NO_MEMORY)
{
    ensureAttached();
    auto d = std::make_unique<MacroDialog>();
    const std::string text = title ? title : "";
    // fittingLength reserves a byte for a NUL, hence the plus 1: the title keeps at most 100
    // bytes.
    d->title = text.substr(0, fittingLength(text, kMaxTitle + 1));
    d->id = nextId();
    // Read before the move, which leaves d null.
    const SHORT id = d->id;
    registry().dialogs.insert(registry().dialogs.begin(), std::move(d));
    return id;
}

PFX_EXPORT(SHORT, VtDlgInsert, (SHORT dialog, const char* description, const char* caption, const char* values),
    (dialog, description, caption, values), OVRL_NO_MEMORY)
{
    MacroDialog* d = findDialog(dialog);
    if (!d)
        return OVRL_NOT_READY;
    ControlDescription desc;
    if (!parseDescription(description, desc))
        return OVRL_NOT_FOUND;
    // Controls get their windows when the dialog is shown: one inserted
    // later would never appear.
    if (d->window)
        return OVRL_UNKNOWN_COMMAND;
    // A sysmenu entry becomes no control: it only sets the name for the close event, takes no
    // control id and does not count towards kMaxControls.
    if (desc.kind == ControlKind::SysMenu) {
        d->closeName = desc.name;
        return d->id;
    }
    if (d->controls.size() >= static_cast<size_t>(kMaxControls))
        return OVRL_TOO_MANY;
    MacroDialogControl c;
    // The position the control will have after push_back. Ids run from 1 without gaps because
    // controls are never removed one by one.
    c.id = static_cast<uint32_t>(d->controls.size() + 1);
    c.kind = desc.kind;
    c.name = desc.name;
    c.style = desc.style;
    if (desc.hasRect)
        c.rect = toPixels(desc);
    c.text = caption ? caption : "";
    const std::vector<double> v = parseNumbers(values);
    switch (c.kind) {
    case ControlKind::Radio:
    case ControlKind::Check:
        c.state = static_cast<int32_t>(numberAt(v, 0));
        break;
    case ControlKind::Text:
        // The limit never falls below the caption's length: a caption of 12 bytes with a given
        // limit of 10 gets 12. It is 0 only for an empty caption, and setInitialState then sets no
        // limit.
        c.textLimit = std::max(static_cast<int32_t>(numberAt(v, 0)), static_cast<int32_t>(c.text.size()));
        break;
    case ControlKind::Memo:
        c.textLimit = static_cast<int32_t>(numberAt(v, 0));
        break;
    case ControlKind::Int:
    case ControlKind::Float:
    case ControlKind::Scroll:
        // The order is start value, minimum, maximum, so "5,0,100" starts at 5 in a range of 0 to
        // 100.
        c.value = numberAt(v, 0);
        c.minimum = numberAt(v, 1);
        c.maximum = numberAt(v, 2);
        if (c.kind == ControlKind::Int)
            c.value = static_cast<int32_t>(c.value);
        break;
    case ControlKind::List:
    case ControlKind::Combo:
        c.state = static_cast<int32_t>(numberAt(v, 0));
        break;
    case ControlKind::Timer:
        c.value = numberAt(v, 0);
        c.state = numberAt(v, 1) == 1.0 ? 1 : 0;
        break;
    case ControlKind::ScrollText: {
        // The first value is the id of a scroll bar inserted earlier. If the bar is 3 and this
        // control becomes 4, this link is 3 and the bar's is 4; for another kind or an unknown id
        // no link is made.
        const int16_t bar = static_cast<int16_t>(numberAt(v, 0));
        MacroDialogControl* partner = findControl(*d, bar);
        if (partner && partner->kind == ControlKind::Scroll) {
            c.link = bar;
            partner->link = static_cast<int32_t>(c.id);
        }
        break;
    }
    default:
        break;
    }
    d->controls.push_back(std::move(c));
    return static_cast<SHORT>(d->controls.size());
}

// Mode 0 is modal and returns after the dialog has closed, with the id of the button that ended it
// or 0. Modes 1 and 2 return the dialog's id at once, and mode 2 also disables the main window.
PFX_EXPORT(SHORT, VtDlgShow, (SHORT dialog, SHORT mode, const RECT* rect), (dialog, mode, rect), OVRL_NO_MEMORY)
{
    if (!ensureReady())
        return OVRL_NOT_READY;
    MacroDialog* d = findDialog(dialog);
    if (!d || mode < 0 || mode > 2)
        return OVRL_NOT_READY;
    if (d->window) {
        SetActiveWindow(d->window);
        return OVRL_UNKNOWN_COMMAND;
    }
    return static_cast<SHORT>(showDialog(*d, mode, rect));
}

// The control's kind decides what goes to buffer: 2 bytes for a short, 4 for a float, or up to
// size bytes of text. For numbers size is no limit, so the caller must provide that room.
PFX_EXPORT(LONG, VtDlgGet, (SHORT dialog, SHORT control, LONG size, void* buffer), (dialog, control, size, buffer),
    OVRL_NO_MEMORY)
{
    MacroDialog* d = findDialog(dialog);
    if (!d)
        return OVRL_NOT_READY;
    if (control < 0)
        return getDialogWide(*d, control, size, buffer);
    MacroDialogControl* c = findControl(*d, control);
    if (!c || !buffer || size < 0)
        return OVRL_NOT_READY;
    switch (c->kind) {
    case ControlKind::Button:
    case ControlKind::Label:
        if (size == 0)
            return OVRL_NOT_READY;
        copyText(c->window ? windowText(c->window) : c->text, size, buffer);
        return 0;
    case ControlKind::Radio:
    case ControlKind::Check:
        putShort(buffer, c->window ? static_cast<double>(SendMessage(c->window, BM_GETCHECK, 0, 0)) : c->state);
        return 0;
    case ControlKind::Text:
    case ControlKind::Memo: {
        const std::string text = c->window ? windowText(c->window) : c->text;
        // Size 0 asks for the length of the text without its NUL, so a macro can learn how large a
        // buffer it needs.
        if (size == 0)
            putShort(buffer, static_cast<double>(text.size()));
        else
            copyText(text, size, buffer);
        return 0;
    }
    case ControlKind::Int:
        putShort(buffer, currentNumber(*c));
        return 0;
    case ControlKind::Float:
        putFloat(buffer, currentNumber(*c));
        return 0;
    case ControlKind::Scroll:
        putShort(buffer, c->window ? GetScrollPos(c->window, SB_CTL) : c->value);
        return 0;
    case ControlKind::List:
        // The inner cast to int keeps LB_ERR as -1, the answer for a list without a selection.
        putShort(buffer,
            c->window ? static_cast<double>(static_cast<int>(SendMessage(c->window, LB_GETCURSEL, 0, 0))) : c->state);
        return 0;
    case ControlKind::Combo:
        putShort(buffer,
            c->window ? static_cast<double>(static_cast<int>(SendMessage(c->window, CB_GETCURSEL, 0, 0))) : c->state);
        return 0;
    case ControlKind::Timer:
        // Size 0 tells whether the timer runs; another size gives the seconds since it started,
        // which a timer keeps in minimum.
        if (size == 0)
            putShort(buffer, c->window ? 1 : 0);
        else
            putFloat(buffer, c->window ? secondsNow() - c->minimum : 0.0);
        return 0;
    default:
        return OVRL_NOT_FOUND;
    }
}

// Timers and the dialog's own settings can be changed before the dialog is shown. The other
// settable kinds need their window and give OVRL_NOT_READY without it.
PFX_EXPORT(LONG, VtDlgSet, (SHORT dialog, SHORT control, LONG value, const void* data), (dialog, control, value, data),
    OVRL_NO_MEMORY)
{
    MacroDialog* d = findDialog(dialog);
    if (!d)
        return OVRL_NOT_READY;
    if (control == -2) {
        d->mouseEvents = value != 0;
        if (d->mouseEvents && !ensureReady())
            return OVRL_NOT_READY;
        return 0;
    }
    if (control == -3) {
        // deliverImageClick clears this flag before each lmouse_click and reads it afterwards, so
        // it counts when the sub run by that click sets it.
        d->consumeClick = value != 0;
        return 0;
    }
    MacroDialogControl* c = findControl(*d, control);
    if (!c)
        return OVRL_NOT_READY;
    if (c->kind == ControlKind::Timer) {
        // The timer runs, or is marked to start when the dialog is shown. Only 0 has an effect
        // here, so a new interval needs a stop with 0 and then a start with 1.
        if (c->window || c->state) {
            if (value == 0) {
                if (c->window && d->window)
                    KillTimer(d->window, reinterpret_cast<UINT_PTR>(c->window));
                c->window = nullptr;
                c->state = 0;
            }
            return 0;
        }
        if (value != 1)
            return 0;
        if (data) {
            float seconds = 0.0f;
            std::memcpy(&seconds, data, sizeof seconds);
            c->value = seconds;
        }
        c->state = 1;
        if (d->window) {
            // An interval of 0.5 becomes 500 ms; zero and negative intervals are raised to 1 ms.
            const UINT ms = static_cast<UINT>(std::clamp(c->value * 1000.0, 1.0, 2147483647.0));
            c->window = reinterpret_cast<HWND>(SetTimer(d->window, c->id, ms, nullptr));
            c->minimum = secondsNow();
        }
        return 0;
    }
    switch (c->kind) {
    case ControlKind::Frame:
    case ControlKind::ScrollText:
        return OVRL_NOT_FOUND;
    default:
        break;
    }
    if (!c->window)
        return OVRL_NOT_READY;
    switch (c->kind) {
    case ControlKind::Button:
    case ControlKind::Text:
    case ControlKind::Label:
    case ControlKind::Memo:
        if (data)
            SetWindowText(c->window, static_cast<const char*>(data));
        return 0;
    case ControlKind::Radio:
    case ControlKind::Check:
        SendMessage(c->window, BM_SETCHECK, static_cast<WPARAM>(value), 0);
        return 0;
    case ControlKind::Int:
    case ControlKind::Float: {
        if (!data)
            return 0;
        double v = 0.0;
        if (c->kind == ControlKind::Int) {
            int16_t s = 0;
            std::memcpy(&s, data, sizeof s);
            v = s;
        } else {
            float f = 0.0f;
            std::memcpy(&f, data, sizeof f);
            v = f;
        }
        SendMessage(c->window, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&v));
        // Read back, so the record holds what the control made of the value.
        c->value = currentNumber(*c);
        return 0;
    }
    case ControlKind::Scroll: {
        if (!data)
            return 0;
        int16_t s = 0;
        std::memcpy(&s, data, sizeof s);
        const double pos
            = std::clamp(static_cast<double>(s), std::min(c->minimum, c->maximum), std::max(c->minimum, c->maximum));
        SetScrollPos(c->window, SB_CTL, static_cast<int>(pos), TRUE);
        // the bar's page may hold it lower
        c->value = GetScrollPos(c->window, SB_CTL);
        if (MacroDialogControl* text = findControl(*d, static_cast<int16_t>(c->link)))
            if (text->window)
                SetWindowText(text->window, std::to_string(static_cast<int>(c->value)).c_str());
        return 0;
    }
    case ControlKind::List:
        SendMessage(c->window, LB_SETCURSEL, static_cast<WPARAM>(value), 0);
        return 0;
    case ControlKind::Combo:
        SendMessage(c->window, CB_SETCURSEL, static_cast<WPARAM>(value), 0);
        return 0;
    default:
        return OVRL_NOT_FOUND;
    }
}

PFX_EXPORT(const vtovrl::DialogTestEntries*, OverlayDialogTestEntries, (), (), nullptr)
{
    // The initialisers must follow the member order of DialogTestEntries. The table is static, so
    // the returned pointer outlives the call.
    static const vtovrl::DialogTestEntries entries {&findDialog, &parseDescription, &parseNumbers, &listItems,
        &fittingLength, &setSubRunner, &setModalResponder, &overlayState, &ensureAttached, &anyDialog,
        &setMainProgramWait};
    return &entries;
}

PFX_EXPORT(LONG, VtDlgDestroy, (SHORT dialog), (dialog), OVRL_NO_MEMORY)
{
    MacroDialog* d = findDialog(dialog);
    if (!d)
        return OVRL_NOT_READY;
    // The first call is still closing the window and will remove the record itself.
    if (d->destroying)
        return OVRL_TOO_MANY;
    if (d->delivering) {
        // The sub of one of its events still runs: the window closes
        // when it returns.
        d->closePending = true;
        return 0;
    }
    // Set before the window goes: onDestroy then raises no close event and does not call back into
    // this function, which would erase the record in use here.
    d->destroying = true;
    d->closeName.clear();
    destroyDialogWindows(*d);
    auto& list = registry().dialogs;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p->id == dialog; }), list.end());
    releaseWhenIdle();
    return 0;
}
