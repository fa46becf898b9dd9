// The progress and cancel control over the host's progress callback.
#include "ovr_internal.h"

#include "ksovr50/cancel.h"

#include <kspfx/kspfx.h>

#include <algorithm>
#include <cstdint>

namespace {

// The longest text the host's progress display takes.
constexpr size_t kMaxProgressText = 519;

// Shared by all controls and read without a lock; a null value makes the constructor take the
// class library's callback.
CkCancelDlg::ProgressProc g_hostCallback = nullptr;
CkCancelDlg::ClockProc g_clock = nullptr;

CkCancelDlg::Clock::time_point now()
{
    return g_clock != nullptr ? g_clock() : CkCancelDlg::Clock::now();
}

// Ranges and positions travel as 16-bit unsigned values.
LPARAM word(int v)
{
    // Only the low 16 bits survive: -1 travels as 65535 and 70000 as 4464.
    return static_cast<LPARAM>(static_cast<uint16_t>(v));
}

} // namespace

void CkCancelDlg::SetHostCallback(ProgressProc callback)
{
    g_hostCallback = callback;
}

CkCancelDlg::ProgressProc CkCancelDlg::GetHostCallback()
{
    return g_hostCallback;
}

CkCancelDlg::ClockProc CkCancelDlg::SetClock(ClockProc clock)
{
    const ClockProc previous = g_clock;
    g_clock = clock;
    return previous;
}

// The callback is chosen here once, so a later SetHostCallback does not reach a control that
// already exists.
CkCancelDlg::CkCancelDlg(int minimum, int maximum)
    : m_nMin(minimum)
    , m_nMax(maximum)
    , m_strText(ksovr::loadText(IDS_OVR_PROCESSING))
    , m_tStart(now())
    , m_pCallback(g_hostCallback != nullptr ? g_hostCallback : PfxProgressCallback())
{
    AdjustPos();
}

CkCancelDlg::CkCancelDlg(const CkCancelDlg& other) = default;
CkCancelDlg& CkCancelDlg::operator=(const CkCancelDlg& other) = default;

CkCancelDlg::~CkCancelDlg()
{
    if (m_bShown)
        Call(1, 0, 0, 0);
}

void CkCancelDlg::AdjustPos()
{
    // Raised to the minimum first, so an inverted range ends at its maximum.
    if (m_nPos < m_nMin)
        m_nPos = m_nMin;
    if (m_nPos > m_nMax)
        m_nPos = m_nMax;
}

void CkCancelDlg::SetRange(int minimum, int maximum)
{
    m_nMin = minimum;
    m_nMax = maximum;
    AdjustPos();
}

void CkCancelDlg::SetText(LPCSTR text)
{
    m_strText = text != nullptr ? text : "";
}

void CkCancelDlg::SetWaitMore(int percent)
{
    m_nWaitMore = std::min(percent, 100);
}

void CkCancelDlg::InitTime()
{
    m_tStart = now();
}

long CkCancelDlg::ElapsedMs() const
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now() - m_tStart).count();
    // A clock that steps back counts as 0 ms, and a very long run stays at the largest 32-bit
    // value.
    return static_cast<long>(std::clamp<decltype(ms)>(ms, 0, 0x7FFFFFFF));
}

int CkCancelDlg::Call(int code, LPARAM a, LPARAM b, LPARAM c)
{
    // Without a callback the answer is 0, which SetPos takes as leave to go on.
    return m_pCallback != nullptr ? m_pCallback(code, a, b, c) : 0;
}

BOOL CkCancelDlg::SetPos(int position)
{
    m_nPos = position;
    AdjustPos();
    if (!m_bShown) {
        const long elapsed = ElapsedMs();
        // With a time limit the delay is the deadline: the result turns FALSE once it is reached,
        // and the callback is not asked.
        if (m_bTimeLimit)
            return elapsed < m_lDelay;
        if (m_bMayShow && elapsed > m_lDelay && m_pCallback != nullptr) {
            // The share of the range done so far, from the minimum.
            const double span = static_cast<double>(m_nMax) - m_nMin;
            // Position 50 in 0..200 gives 25. With m_nWaitMore at 20 the work counts as far enough
            // along, and clearing m_bMayShow keeps later steps from opening the display; at 30 it
            // opens now.
            const double done = span != 0 ? (static_cast<double>(m_nPos) - m_nMin) * 100.0 / span : 0.0;
            if (done > m_nWaitMore) {
                m_bMayShow = FALSE;
            } else {
                // The cut copy is a named local so that its pointer stays valid during the call.
                const CString text = m_strText.substr(0, kMaxProgressText);
                Call(0, 0, 0, reinterpret_cast<LPARAM>(text.c_str()));
                Call(2, word(m_nMin), word(m_nMax), 0);
                m_bShown = TRUE;
            }
        }
    }
    // Sent even while no display is open; any non-zero answer becomes FALSE.
    return Call(4, word(m_nPos), 0, 0) == 0;
}

BOOL CkCancelDlg::StepIt()
{
    return SetPos(m_nPos + 1);
}
