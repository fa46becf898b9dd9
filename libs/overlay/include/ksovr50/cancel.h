// CkCancelDlg: the host's progress display and Esc cancellation for a
// tool's long loop, shown only when the work runs long.
//
//   CkCancelDlg progress(0, count);            // the host's callback
//   for (int i = 0; i < count; ++i) {
//       work(i);
//       if (!progress.SetPos(i + 1))
//           break;                             // the user cancelled
//   }                                          // ends the display if shown
//
// Why it looks like this: it owns no window.  It drives the main program's
// progress display through the progress callback the host handed to the
// tool: the one the tool framework was last handed (PfxProgressCallback),
// unless SetHostCallback chose another for the process or SetCallback one
// for the object.  The
// display starts only when the work has run longer than the delay (500 ms)
// and is not yet past the wait-more share of its range (30 %); work that
// ends quickly shows nothing, but every position still reaches the host,
// so Esc is honoured.  In time-limit mode it is a plain timer: SetPos is
// TRUE until the delay has passed and the host is not called.
//
// Time is measured on the monotonic clock: setting the system clock never
// starts or stops a display.  Tests replace the clock with SetClock.
#ifndef KSOVR50_CANCEL_H
#define KSOVR50_CANCEL_H

#include "ksovr50/ovrtypes.h"

#include <chrono>

class KSOVR_API CkCancelDlg {
public:
    // The host's progress callback (code, a, b, c): 0 begin (text in c),
    // 2 range (a to b), 4 position (a; non-zero answer: cancelled), 1 end.
    typedef int(WINAPI* ProgressProc)(int code, LPARAM a, LPARAM b, LPARAM c);
    using Clock = std::chrono::steady_clock;
    typedef Clock::time_point (*ClockProc)();

    CkCancelDlg(int minimum = 0, int maximum = 100);
    CkCancelDlg(const CkCancelDlg& other);
    CkCancelDlg& operator=(const CkCancelDlg& other);
    virtual ~CkCancelDlg();

    void SetRange(int minimum, int maximum);
    // FALSE when the user cancelled (or, in time-limit mode, the time is up).
    BOOL SetPos(int position);
    BOOL StepIt();
    // Kept for the caller; StepIt always steps by one.
    void SetStep(int step) { m_nStep = step; }
    void SetText(LPCSTR text);
    void SetDelay(long milliseconds) { m_lDelay = milliseconds; }
    // At most 100.
    void SetWaitMore(int percent);
    void SetTimeLimit() { m_bTimeLimit = TRUE; }
    void InitTime();

    int GetPos() const { return m_nPos; }
    int GetStep() const { return m_nStep; }
    int GetWaitMore() const { return m_nWaitMore; }
    long GetDelay() const { return m_lDelay; }
    const CString& GetText() const { return m_strText; }
    BOOL IsShown() const { return m_bShown; }

    // This object's callback; new objects take the host callback.
    void SetCallback(ProgressProc callback) { m_pCallback = callback; }
    ProgressProc GetCallback() const { return m_pCallback; }
    // The callback new objects use (the tool sets it from its library
    // object on every entry call); null shows nothing.
    static void SetHostCallback(ProgressProc callback);
    static ProgressProc GetHostCallback();
    // The clock elapsed times are measured on (null: the monotonic clock);
    // returns the previous one.
    static ClockProc SetClock(ClockProc clock);

protected:
    void AdjustPos();
    long ElapsedMs() const;
    int Call(int code, LPARAM a, LPARAM b, LPARAM c);

    int m_nMin;
    int m_nMax;
    int m_nPos = 0;
    int m_nStep = 1;
    CString m_strText;
    BOOL m_bShown = FALSE;
    Clock::time_point m_tStart;
    long m_lDelay = 500;
    int m_nWaitMore = 30;
    BOOL m_bMayShow = TRUE;
    BOOL m_bTimeLimit = FALSE;
    ProgressProc m_pCallback = nullptr;
};

#endif
