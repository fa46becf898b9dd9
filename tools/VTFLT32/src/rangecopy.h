// The frames of a working range as they were before an operation changed
// them: taken before the first frame is touched, written back when a later
// frame fails (so a range is all or nothing), and otherwise handed to the
// main program as the range's undo state, so the undo costs no second copy.
#ifndef VTFLT32_RANGECOPY_H
#define VTFLT32_RANGECOPY_H

#include "corimg.h"
#include "vtsys/wintypes.h"

namespace flt {

class RangeCopy {
public:
    RangeCopy() = default;
    ~RangeCopy();
    RangeCopy(const RangeCopy&) = delete;
    RangeCopy& operator=(const RangeCopy&) = delete;

    // Copies frames first .. first + count - 1 of `image` over the bounds
    // of its area of interest (the whole frames without one).  0, or the
    // error of the copy (-8 when the image's area could not be opened).
    int take(CORIMG image, int first, int count);
    bool taken() const { return m_copy >= 0; }
    // Writes the copy back into the frames (row by row, so a bilevel
    // rectangle that starts inside a byte comes back bit for bit).
    void restore() const;
    // Gives the copy to the main program as the undo state of the range of
    // `window` (null: the active window) under `text`; true when a state
    // was kept.  The copy is gone either way.
    bool handOver(HWND app, HWND window, const char* text);
    // Drops the copy.
    void release();

private:
    CORIMG m_image = -1;
    CORIMG m_copy = -1;
    int m_first = 0;
    int m_count = 0;
    RECT m_rect {};
    bool m_ofAoi = false;
};

} // namespace flt

#endif // VTFLT32_RANGECOPY_H
