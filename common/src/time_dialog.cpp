// The time-interval dialog "DLG_TIMESELECT": hours, minutes, seconds and
// milliseconds in four numeric edit controls whose limits follow each
// other so that the whole interval stays between the record's minimum and
// maximum.
#include "vtutil/timeprint.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Messages of the numeric edit control (window class "KSEDITWCLASS32").
constexpr UINT kSetMinimum = 1026;
constexpr UINT kSetMaximum = 1028;
constexpr UINT kGetValue = 1029;
constexpr UINT kSetValue = 1030;
constexpr WORD kNotifyStepped = 2;
constexpr WORD kNotifyEditEnd = 6;
constexpr char kNumericEditClass[] = "KSEDITWCLASS32";
constexpr DWORD kNoCaption = 0x0020; // the labels stand beside the fields

HINSTANCE ownModule()
{
    return vtsysModuleFromAddress(reinterpret_cast<const void*>(&SelectTimeProc));
}

const VtDlgItem kTimeItems[] = {
    {-1, "STATIC", "Hours:", WS_VISIBLE | SS_LEFT, 0, 8, 10, 50, 10},
    {IDC_TIME_HOURS, kNumericEditClass, "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | kNoCaption, 0, 64, 8, 50, 13},
    {-1, "STATIC", "Minutes:", WS_VISIBLE | SS_LEFT, 0, 8, 28, 50, 10},
    {IDC_TIME_MINUTES, kNumericEditClass, "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | kNoCaption, 0, 64, 26, 50, 13},
    {-1, "STATIC", "Seconds:", WS_VISIBLE | SS_LEFT, 0, 8, 46, 50, 10},
    {IDC_TIME_SECONDS, kNumericEditClass, "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | kNoCaption, 0, 64, 44, 50, 13},
    {-1, "STATIC", "Milliseconds:", WS_VISIBLE | SS_LEFT, 0, 8, 64, 54, 10},
    {IDC_TIME_MILLISECONDS, kNumericEditClass, "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | kNoCaption, 0, 64, 62, 50, 13},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 126, 8, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 0, 126, 26, 50, 14},
};

const VtDlgTemplate kTimeTemplate = {
    "DLG_TIMESELECT",
    0,
    "Time Interval",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    0,
    0,
    184,
    84,
    kTimeItems,
    static_cast<int>(sizeof kTimeItems / sizeof kTimeItems[0]),
    "MS Sans Serif",
    8,
};

void registerTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] { vtsysRegisterDialogTemplate(ownModule(), &kTimeTemplate); });
}

// The dialog needs the numeric edit class; a program that has not loaded
// the edit control library yet gets it loaded here.
void ensureNumericEditClass()
{
    WNDCLASS wc {};
    if (!GetClassInfo(nullptr, kNumericEditClass, &wc))
        LoadLibrary("KSEDIT32");
}

struct Parts {
    DWORD h, m, s, ms;
};

Parts split(DWORD ms)
{
    return {ms / 3600000u, ms / 60000u % 60u, ms / 1000u % 60u, ms % 1000u};
}

double fieldValue(HWND dialog, int id)
{
    double v = 0.0;
    SendDlgItemMessage(dialog, id, kGetValue, 0, reinterpret_cast<LPARAM>(&v));
    return v;
}

// Sets a field's range and puts its value back inside; returns the value.
DWORD limitField(HWND dialog, int id, DWORD low, DWORD high, double value)
{
    double lo = low, hi = high;
    SendDlgItemMessage(dialog, id, kSetMinimum, 0, reinterpret_cast<LPARAM>(&lo));
    SendDlgItemMessage(dialog, id, kSetMaximum, 0, reinterpret_cast<LPARAM>(&hi));
    double v = std::clamp(std::floor(value), lo, hi);
    SendDlgItemMessage(dialog, id, kSetValue, 0, reinterpret_cast<LPARAM>(&v));
    return static_cast<DWORD>(v);
}

// Each field's range depends on the fields before it: only when every
// larger part sits on the minimum's (maximum's) part is the smaller part
// bounded by the minimum's (maximum's) part.
void applyLimits(HWND dialog, const KSTIMEINTERVAL& rec, Parts want)
{
    const Parts lo = split(rec.dwMin);
    const Parts hi = split(rec.dwMax);
    const DWORD h = limitField(dialog, IDC_TIME_HOURS, lo.h, hi.h, want.h);
    bool atLow = h == lo.h, atHigh = h == hi.h;
    const DWORD m = limitField(dialog, IDC_TIME_MINUTES, atLow ? lo.m : 0, atHigh ? hi.m : 59, want.m);
    atLow = atLow && m == lo.m;
    atHigh = atHigh && m == hi.m;
    const DWORD s = limitField(dialog, IDC_TIME_SECONDS, atLow ? lo.s : 0, atHigh ? hi.s : 59, want.s);
    atLow = atLow && s == lo.s;
    atHigh = atHigh && s == hi.s;
    limitField(dialog, IDC_TIME_MILLISECONDS, atLow ? lo.ms : 0, atHigh ? hi.ms : 999, want.ms);
}

Parts readFields(HWND dialog)
{
    auto part = [&](int id) {
        const double v = fieldValue(dialog, id);
        return v <= 0 ? 0u : static_cast<DWORD>(v);
    };
    return {part(IDC_TIME_HOURS), part(IDC_TIME_MINUTES), part(IDC_TIME_SECONDS), part(IDC_TIME_MILLISECONDS)};
}

KSTIMEINTERVAL* recordOf(HWND dialog)
{
    return reinterpret_cast<KSTIMEINTERVAL*>(GetWindowLongPtr(dialog, DWLP_USER));
}

} // namespace

VT_EXPORT INT_PTR CALLBACK SelectTimeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        auto* rec = reinterpret_cast<KSTIMEINTERVAL*>(lParam);
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        if (rec)
            applyLimits(dialog, *rec, split(rec->dwTime));
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        KSTIMEINTERVAL* rec = recordOf(dialog);
        if (id == IDOK) {
            if (rec) {
                const Parts p = readFields(dialog);
                rec->dwTime = p.h * 3600000u + p.m * 60000u + p.s * 1000u + p.ms;
            }
            EndDialog(dialog, 1);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        if (rec && id >= IDC_TIME_MINUTES && id <= IDC_TIME_MILLISECONDS
            && (code == kNotifyStepped || code == kNotifyEditEnd)) {
            // Setting limits rewrites fields, which must not start another
            // round from inside this one.
            static bool busy = false;
            if (!busy) {
                busy = true;
                applyLimits(dialog, *rec, readFields(dialog));
                busy = false;
            }
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

VT_EXPORT BOOL SelectTime(HWND owner, LPKSTIMEINTERVAL interval)
{
    if (!interval)
        return FALSE;
    ensureNumericEditClass();
    registerTemplate();
    const INT_PTR result
        = DialogBoxParam(ownModule(), "DLG_TIMESELECT", owner, SelectTimeProc, reinterpret_cast<LPARAM>(interval));
    return result == 1 ? TRUE : FALSE;
}
