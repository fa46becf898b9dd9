// The copy of a working range: see rangecopy.h.
#include "rangecopy.h"
#include "kspfx/host.h"

#include "flt.h"

#include "corcnv.h"
#include "opxaoi.h"
#include "vtproto/apprequest.h"

#include <vector>

namespace flt {

namespace {

// Holds the pixels of a run of frames while an operation changes them. Taking a copy fills one
// scratch image, which is later written back, handed to the main program or simply freed. A
// negative handle in m_copy means that nothing is held, and each of these paths tests it before
// touching an image.
constexpr int kNoArea = -8;

} // namespace

RangeCopy::~RangeCopy()
{
    release();
}

void RangeCopy::release()
{
    if (m_copy >= 0)
        CorImgFree(m_copy);
    m_copy = -1;
}

int RangeCopy::take(CORIMG image, int first, int count)
{
    release();
    m_image = image;
    m_first = first;
    m_count = count;
    RECT bounds {};
    const AOISHAPE shape = OpxAoiGetImageAoi(image);
    // Without a shape, or when its bounds cannot be read, the flag stays false and whole frames
    // are copied; handOver passes the rectangle on only when it is set.
    m_ofAoi = shape && OpxAoiGetInfo(shape, AOI_INFO_BOUNDS, 0, 0, &bounds) == AOI_OK;
    ScopedArea source(CorImgOpenArea(image, COR_ACCESS_READ, m_ofAoi ? &bounds : nullptr));
    if (!source.get())
        return kNoArea;
    CorImgAreaInfo(source.get(), COR_CTL_AREA_RECT, 0, 0, &m_rect);
    const CORIMG copy = CorCnvToTypeEx(source.get(), ImageType(image), first, count, nullptr);
    if (copy < 0)
        return static_cast<int>(copy);
    m_copy = copy;
    return 0;
}

void RangeCopy::restore() const
{
    if (m_copy < 0)
        return;
    // m_rect is inclusive: left 10 and right 19 make a width of 10.
    const LONG width = m_rect.right - m_rect.left + 1;
    const LONG rows = m_rect.bottom - m_rect.top + 1;
    const LONG bytes = CorImgLineBytes(static_cast<int>(width), ImageType(m_image));
    if (bytes <= 0)
        return;
    std::vector<unsigned char> row(static_cast<size_t>(bytes));
    RECT rect = m_rect;
    // Copy frame f belongs to image frame m_first + f: with m_first 5, copy frame 2 goes back to
    // frame 7.
    for (int f = 0; f < m_count && f < FrameCount(m_copy); ++f) {
        ScopedArea source(CorImgOpenFrameArea(m_copy, COR_ACCESS_READ, nullptr, f));
        ScopedArea target(CorImgOpenFrameArea(m_image, COR_ACCESS_READWRITE, &rect, m_first + f));
        if (!source.get() || !target.get())
            continue;
        for (LONG y = 0; y < rows; ++y)
            if (CorImgReadRow(source.get(), static_cast<int>(y), row.data(), 0) == 0)
                CorImgWriteRow(target.get(), static_cast<int>(y), row.data(), 0);
    }
}

bool RangeCopy::handOver(HWND app, HWND window, const char* text)
{
    if (m_copy < 0)
        return false;
    FrameUndoRequest record {window, FRAME_UNDO_CHANGED, text, m_copy, m_first, m_count, m_ofAoi ? &m_rect : nullptr};
    // The main program keeps the copy, or frees it when it keeps no state.
    const CORIMG handedOver = m_copy;
    // Cleared before the request, so the destructor cannot free an image the main program may now
    // own.
    m_copy = -1;
    if (pfx::Request(app, REQ_SAVE_UNDO_KIND, reinterpret_cast<LPARAM>(&record)) == 1)
        return true;
    // A request that found no window to keep it for hands it back.
    if (ImageType(handedOver) >= 0 && FrameCount(handedOver) == m_count)
        CorImgFree(handedOver);
    return false;
}

} // namespace flt
