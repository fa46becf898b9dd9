// Small controls of the property dialogs, over the numeric edit control
// "KSEDITWCLASS32" of the control library (ksedit.h).
//
//     CNumericEdit gain(WS_CHILD);
//     gain.SetMinimum(0.0);              // kept, and sent when the window exists
//     gain.Attach(GetDlgItem(dialog, IDC_GAIN));
//     gain.SetValue(2.5);
//     double g = 0;
//     gain.GetValue(g);                  // read back from the control
//
//     CTimeSpanEdit interval(WS_CHILD);
//     interval.Attach(GetDlgItem(dialog, IDC_INTERVAL));   // 1 for a numeric edit
//     interval.SetFormat(2);                               // "hh:mm:ss.mmm"
//     interval.SetLowerBound(TimeSpan::fromParts(0, 0, 0, 0, 1, 0));
//     interval.SetValue(TimeSpan::fromParts(0, 0, 0, 10, 0, 0));
//     TimeSpan picked = interval.GetValue();
//
// CNumericEdit is a thin object: every setting is stored, so it can be set
// before the object is bound to its window, and each one is also sent to
// the control when it is set while the window exists.
//
// CTimeSpanEdit turns the same control into a duration field made of
// segments (days, hours, minutes, seconds, milliseconds, microseconds).
// Nothing can be typed: a click selects a segment, Left and Right move
// between segments, Up, Down and the spin buttons step the selected one
// and wrap at its ends without carrying into the next.  Hours run 0-23;
// a value of a day or more in a format without a days segment shows its
// days in front ("1d 06:00:00"), so 30 hours never reads as 6 hours.
//
// The spin buttons repeat while held, faster the longer they are held, and
// step by 10 once the repeat is at its fastest.  The repeat runs on a
// window timer and GetTickCount (the harness clock in tests), never on a
// loop that polls the mouse: the dialog keeps painting and a test drives
// the clock.  SpinRepeat is the schedule alone, on times it is given.
#ifndef VTWIN32_UI_PROP_CONTROLS_H
#define VTWIN32_UI_PROP_CONTROLS_H

#include "appfw/window.h"
#include "vtsys/windows.h"

#include <array>
#include <cstdint>
#include <string>

// ---- CNumericEdit ---------------------------------------------------------

class CNumericEdit : public appfw::Window {
public:
    // `style`: the window style of a control the object creates (dialogs
    // pass the child-window style).
    explicit CNumericEdit(DWORD style = WS_CHILD);
    ~CNumericEdit() override; // destroys the window

    // Binds the object to an existing numeric edit (a dialog item); false
    // when `control` is no window or the object is bound already.  The
    // stored settings are not sent by binding.
    bool Attach(HWND control);
    bool SubclassDlgItem(int id, HWND dialog) { return Attach(GetDlgItem(dialog, id)); }
    bool hasWindow() const;

    void SetMinimum(int minimum) { SetMinimum(static_cast<double>(minimum)); }
    void SetMinimum(double minimum);
    void SetMaximum(int maximum) { SetMaximum(static_cast<double>(maximum)); }
    void SetMaximum(double maximum);
    void SetIncrement(int increment) { SetIncrement(static_cast<double>(increment)); }
    void SetIncrement(double increment);
    void SetValue(int value) { SetValue(static_cast<double>(value)); }
    void SetValue(double value);
    // Reads the control's value into the stored one (when the window
    // exists) and copies it out; the int form truncates toward zero.
    void GetValue(int& value);
    void GetValue(double& value);
    // Sent only when the window exists; not stored.
    void SetTextLimit(int characters);

    // The text of the control's inner edit.
    void SetText(const std::string& text);
    void GetText(std::string& text);
    // At most length - 1 characters and the terminating zero.
    void GetText(char* buffer, int length);

    DWORD style() const { return m_style; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double increment() const { return m_increment; }
    double storedValue() const { return m_value; }
    const std::string& storedText() const { return m_text; }

private:
    HWND innerEdit() const;

    DWORD m_style;
    double m_minimum = 0.0;
    double m_maximum = 100000.0;
    double m_increment = 1.0;
    double m_value = 0.0;
    std::string m_text;
};

// ---- TimeSpan ---------------------------------------------------------------

// A duration in 100-nanosecond ticks with a status.  The parts are whole
// divisions of the tick count; composing from parts checks no part.
class TimeSpan {
public:
    enum Status : int32_t { Valid = 0, Invalid = 1, Null = 2 };

    static constexpr uint64_t kTicksPerMicrosecond = 10;
    static constexpr uint64_t kTicksPerMillisecond = 10'000;
    static constexpr uint64_t kTicksPerSecond = 10'000'000;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(uint64_t ticks)
        : m_ticks(ticks)
    {
    }
    constexpr TimeSpan(uint64_t ticks, Status status)
        : m_ticks(ticks)
        , m_status(status)
    {
    }
    static TimeSpan fromParts(uint64_t days, uint64_t hours, uint64_t minutes, uint64_t seconds, uint64_t milliseconds,
        uint64_t microseconds);

    uint64_t ticks() const { return m_ticks; }
    Status status() const { return m_status; }
    bool valid() const { return m_status == Valid; }

    uint64_t days() const { return m_ticks / kTicksPerSecond / 86400; }
    uint64_t hours() const { return (m_ticks / kTicksPerSecond / 3600) % 24; }
    uint64_t minutes() const { return (m_ticks / kTicksPerSecond / 60) % 60; }
    uint64_t seconds() const { return (m_ticks / kTicksPerSecond) % 60; }
    uint64_t milliseconds() const { return (m_ticks / kTicksPerMillisecond) % 1000; }
    uint64_t microseconds() const { return (m_ticks / kTicksPerMicrosecond) % 1000; }
    // Part `segment` (0 days ... 5 microseconds).
    uint64_t part(int segment) const;

    // Null if either is null, else invalid if either is invalid, else the sum.
    friend TimeSpan operator+(const TimeSpan& a, const TimeSpan& b);
    TimeSpan& operator+=(const TimeSpan& other);
    // False whenever either span is not valid.
    friend bool operator<(const TimeSpan& a, const TimeSpan& b);
    friend bool operator>(const TimeSpan& a, const TimeSpan& b);

private:
    uint64_t m_ticks = 0;
    Status m_status = Valid;
};

// ---- The text of a time-span field ---------------------------------------------

enum TimeSegment : int {
    kSegmentNone = -1,
    kSegmentDays = 0,
    kSegmentHours = 1,
    kSegmentMinutes = 2,
    kSegmentSeconds = 3,
    kSegmentMilliseconds = 4,
    kSegmentMicroseconds = 5,
    kSegmentCount = 6,
};

// Formats 0 to 5:
//   0 "ddd:hh:mm:ss"  1 "hh:mm:ss"  2 "hh:mm:ss.mmm"
//   3 "mm:ss.mmm"     4 "mm:ss:mmm.uuu"  5 "ss:mmm.uuu"
constexpr int kTimeFormatCount = 6;

// A segment's characters: from `start` up to, not including, `end`;
// start == end == -1 when the format has no such segment.
struct SegmentRange {
    int start = -1;
    int end = -1;
};

struct TimeSpanText {
    std::string text;
    std::array<SegmentRange, kSegmentCount> ranges {};
    int first = kSegmentNone; // first and last segment of the format
    int last = kSegmentNone;
};

// The field's text of `value` in `format` (0 to 5; any other gives an empty
// text without segments).  Formats 1 and 2 put the days in front, as "Nd ",
// when the value is a day or more; the segment ranges then start after it.
TimeSpanText formatTimeSpan(const TimeSpan& value, int format);

// The highest value of a segment: 23 for hours, 59 for minutes and
// seconds, 999 for days, milliseconds and microseconds.
uint64_t segmentMaximum(int segment);

// `value` with part `segment` stepped by `step` and wrapped: up gives
// p + step when that is at most the maximum, else 0; down gives p - step
// when p >= step, else the maximum.  The other parts are kept, the result
// is valid and no bound applies.  A segment out of 0..5 changes nothing.
TimeSpan stepSegment(const TimeSpan& value, int segment, bool up, uint64_t step);

// ---- The spin repeat -----------------------------------------------------------

// When a held spin button repeats.  The first repeat comes more than
// 300 + 200 ms after the press, each later one more than the current
// interval after the previous one.  The intervals are 200, 150, 100, 50
// and 10 ms; after a repeat the interval moves on one level when the time
// since the press exceeds 800, 1600, 2400 or 3200 ms (the level's
// threshold).  A repeat made while the interval is already 10 ms sets the
// multiplier to 10, and the step of that repeat is 10.
class SpinRepeat {
public:
    static constexpr DWORD kFirstDelay = 300 + 200;
    static constexpr std::array<DWORD, 5> kIntervals {200, 150, 100, 50, 10};
    static constexpr std::array<DWORD, 4> kThresholds {800, 1600, 2400, 3200};

    void press(DWORD now);
    // More than the wait has passed since the press or the last repeat.
    bool due(DWORD now) const { return now - m_last > m_wait; }
    // Milliseconds from `now` until the next repeat is due (at least 1).
    DWORD untilDue(DWORD now) const;
    // Records a repeat made at `now`; returns the step it makes.
    int repeat(DWORD now);

    int multiplier() const { return m_multiplier; }
    DWORD interval() const { return kIntervals[static_cast<size_t>(m_level)]; }
    int level() const { return m_level; }

private:
    DWORD m_press = 0;
    DWORD m_last = 0;
    DWORD m_wait = kFirstDelay;
    int m_level = 0;
    int m_multiplier = 1;
};

// ---- CTimeSpanEdit ---------------------------------------------------------

// Notifications the field sends its parent (WM_COMMAND, code in the high
// word, the control's window as lParam).
constexpr WORD kTimeSpanSpinPressed = 1;
constexpr WORD kTimeSpanSpinReleased = 3;
// The key data of the key releases that the spin sends to the inner edit.
constexpr LPARAM kTimeSpanSpinKeyData = 0x80F0001;

class CTimeSpanEdit : public appfw::Window {
public:
    enum Spin : int { SpinNone = 0, SpinUp = 1, SpinDown = 2 };

    explicit CTimeSpanEdit(DWORD style = WS_CHILD);
    // Puts the inner edit's procedure back and destroys the window.
    ~CTimeSpanEdit() override;

    // 1 when `item` is a "KSEDITWCLASS32" control (class name without
    // regard to case): the object takes it over, subclasses its inner edit
    // and writes the text.  The control is put into text style, since its
    // own filter refuses a text that is no number.  Any other window: 0,
    // nothing changed.
    BOOL Attach(HWND item);

    // Format 0 to 5 (other values are ignored); clears the active segment.
    void SetFormat(int format);
    // A value below the lower (above the upper) bound becomes the bound.
    void SetLowerBound(const TimeSpan& bound);
    void SetUpperBound(const TimeSpan& bound);
    // Stored as given: no bound applies.
    void SetValue(const TimeSpan& value);
    TimeSpan GetValue() const { return m_value; }

    DWORD style() const { return m_style; }
    TimeSpan lowerBound() const { return m_lower; }
    TimeSpan upperBound() const { return m_upper; }
    int format() const { return m_format; }
    int activeSegment() const { return m_active; }
    int firstSegment() const { return m_first; }
    int lastSegment() const { return m_last; }
    SegmentRange segmentRange(int segment) const;
    uint64_t activeMaximum() const { return m_activeMaximum; }
    int spinState() const { return m_spin; }
    int stepMultiplier() const { return m_spinRepeat.multiplier(); }
    HWND innerEdit() const { return m_edit; }
    // The text the field shows for the current value and format.
    std::string fieldText() const { return formatTimeSpan(m_value, m_format).text; }

    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    static LRESULT CALLBACK innerEditProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT editMessage(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT callEdit(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam);
    void writeText();
    void selectAt(int charIndex);
    void step(bool up);
    LRESULT spinDown(int x, int y);
    LRESULT spinUp();
    void spinTimer();
    void endSpin();
    void restoreEdit();

    DWORD m_style;
    HWND m_edit = nullptr;
    TimeSpan m_lower;
    TimeSpan m_upper = TimeSpan::fromParts(0, 23, 59, 59, 0, 0);
    TimeSpan m_value;
    int m_format = 1;
    int m_active = kSegmentNone;
    int m_first = kSegmentHours;
    int m_last = kSegmentSeconds;
    uint64_t m_activeMaximum = 0;
    int m_spin = SpinNone;
    SpinRepeat m_spinRepeat;
    WNDPROC m_editProc = nullptr;
};

#endif
