// The progress record long image operations take as their last argument:
// the caller's progress callback and the operation's text (either may be
// null).  The callback is called as (code, a, b, c):
//   0 begin, c the text;  2 range, a start, b end;
//   4 step, a the position, answers non-zero when the user cancelled;
//   1 end.
// Positions travel as 16-bit values, so a total above 32,000 is divided by
// total / 32,000 + 1 before it is reported.
#pragma once

#include "vtimg/threadpool.h"

#include <cstdint>

namespace vtimg {

using ProgressFn = int (*)(int code, intptr_t a, intptr_t b, intptr_t c);

struct ProgressRecord {
    ProgressFn callback;
    const char* text;
};

// Begins a report over `total` rows at construction (when the record has a
// callback) and ends it at destruction.  cancelled() reports the position
// and answers whether the user cancelled; it is what forEachBand polls.
class RowProgress final : public BandPoll {
public:
    RowProgress(const void* record, int total) noexcept
        : m_fn(record ? static_cast<const ProgressRecord*>(record)->callback : nullptr)
        , m_divisor(total / 32000 + 1)
    {
        if (m_fn) {
            m_fn(0, 0, 0, reinterpret_cast<intptr_t>(static_cast<const ProgressRecord*>(record)->text));
            m_fn(2, 0, total / m_divisor, 0);
        }
    }
    RowProgress(const RowProgress&) = delete;
    RowProgress& operator=(const RowProgress&) = delete;
    ~RowProgress()
    {
        if (m_fn)
            m_fn(1, 0, 0, 0);
    }

    bool cancelled(int rowsDone) override
    {
        if (!m_fn || m_cancelled)
            return m_cancelled;
        m_cancelled = m_fn(4, rowsDone / m_divisor, 0, 0) != 0;
        return m_cancelled;
    }
    bool wasCancelled() const noexcept { return m_cancelled; }
    bool active() const noexcept { return m_fn != nullptr; }

private:
    ProgressFn m_fn;
    int m_divisor;
    bool m_cancelled = false;
};

} // namespace vtimg
