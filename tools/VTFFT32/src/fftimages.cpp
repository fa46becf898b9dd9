// Small questions to the image core and the main program that the
// transforms, filters and loading share, and frame copies that keep the
// Fourier library's own tags (its size and plane of the data).
#include "fftimages.h"

#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace fft {

namespace {

// REQ_WINDOW_RECT: the window, and the rectangle written back.
struct WindowRectRequest {
    HWND window;
    RECT rect;
};

bool copyTags(CORIMG from, CORIMG to)
{
    for (int i = 0;; ++i) {
        LONG tag = 0, size = 0;
        if (CorImgEnumData(from, -1, i, &tag, &size) != 0)
            return true;
        if (tag == kSpectrumTag || size <= 0)
            continue;
        std::vector<unsigned char> block(static_cast<size_t>(size));
        if (CorImgGetData(from, tag, block.data()) != 0 || CorImgSetData(to, block.data(), size, tag) != 0)
            return false;
    }
}

// Copies the first rows of one open area to the other, each of the same
// bytes, then closes both areas (either may be null: nothing is copied).
bool copyRowsAndClose(CORAREA from, CORAREA to, int rows, size_t bytes)
{
    bool ok = from && to;
    for (int y = 0; ok && y < rows; ++y) {
        const void* s = CorImgGetRowPtr(from, y);
        void* d = CorImgGetRowPtr(to, y);
        ok = s && d;
        if (ok)
            std::memcpy(d, s, bytes);
    }
    if (to)
        CorImgCloseArea(to);
    if (from)
        CorImgCloseArea(from);
    return ok;
}

} // namespace

int ImageType(CORIMG image)
{
    return CorImgTypeOf(image);
}

bool ImageSize(CORIMG image, int* width, int* height)
{
    WORD size[2] = {};
    if (image < 0 || CorImgControl(image, COR_CTL_SIZE, 0, 0, size) != 0)
        return false;
    *width = size[0];
    *height = size[1];
    return true;
}

int FrameCountOf(CORIMG image)
{
    LONG n = 0;
    if (image < 0 || CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &n) != 0)
        return 0;
    return static_cast<int>(n);
}

bool PowerOfTwo(int v)
{
    return v >= 2 && (v & (v - 1)) == 0;
}

HWND ActiveWindow(HWND app)
{
    return reinterpret_cast<HWND>(pfx::Request(app, REQ_ACTIVE_WINDOW, 0));
}

CORIMG WindowImage(HWND app, HWND window)
{
    if (!window)
        return -1;
    return static_cast<CORIMG>(pfx::Request(app, REQ_WINDOW_IMAGE, reinterpret_cast<LPARAM>(window)));
}

int DocIdOf(HWND app, HWND window)
{
    if (!window)
        return -1;
    return static_cast<int>(pfx::Request(app, REQ_WINDOW_DOC_ID, reinterpret_cast<LPARAM>(window)));
}

RECT AoiRect(HWND app, HWND window)
{
    WindowRectRequest request {window, {0, 0, -1, -1}};
    pfx::Request(app, REQ_WINDOW_RECT, reinterpret_cast<LPARAM>(&request));
    return request.rect;
}

bool Shown(HWND app, CORIMG image)
{
    if (image < 0)
        return false;
    for (const pfx::ImageWindow& shown : pfx::ImageWindows(app))
        if (shown.image == image)
            return true;
    return false;
}

CORIMG CopyFrame(CORIMG image, int frame)
{
    int w = 0, h = 0;
    const int type = ImageType(image);
    if (type < 0 || !ImageSize(image, &w, &h))
        return COR_ERR_BAD_IMAGE;
    const CORIMG copy = CorImgCreateEx(w, h, 1, type, 0);
    if (copy < 0)
        return copy;
    const CORAREA from = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, frame);
    const CORAREA to = from ? CorImgOpenArea(copy, COR_ACCESS_READWRITE, nullptr) : nullptr;
    const bool ok = copyRowsAndClose(from, to, h, static_cast<size_t>(CorImgLineBytes(w, type)));
    double range[2] = {};
    if (ok && CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range) == 0)
        CorImgControl(copy, COR_CTL_SET_INTENSITY_RANGE, 0, 0, range);
    if (!ok || !copyTags(image, copy)) {
        CorImgFree(copy);
        return COR_ERR_BAD_IMAGE;
    }
    return copy;
}

CORIMG CopyImage(CORIMG image)
{
    const int n = FrameCountOf(image);
    const CORIMG copy = CopyFrame(image, 0);
    for (int f = 1; copy >= 0 && f < n; ++f) {
        const CORIMG next = CopyFrame(image, f);
        const bool ok = next >= 0 && CorImgCopyFrames(copy, next, 0, 1, -1) >= 0;
        if (next >= 0)
            CorImgFree(next);
        if (!ok) {
            CorImgFree(copy);
            return COR_ERR_NO_MEMORY;
        }
    }
    return copy;
}

bool WriteFrame(CORIMG to, int frame, CORIMG from)
{
    int w = 0, h = 0;
    const int type = ImageType(to);
    if (from < 0 || type < 0 || !ImageSize(to, &w, &h))
        return false;
    const CORAREA s = CorImgOpenArea(from, COR_ACCESS_READ, nullptr);
    const CORAREA d = s ? CorImgOpenFrameArea(to, COR_ACCESS_READWRITE, nullptr, frame) : nullptr;
    return copyRowsAndClose(s, d, h, static_cast<size_t>(CorImgLineBytes(w, type)));
}

void FreeWithRecord(CORIMG image)
{
    if (image < 0)
        return;
    if (SpectrumRecord* record = RecordOf(image)) {
        DetachRecord(image);
        FreeRecord(record);
    }
    CorImgFree(image);
}

} // namespace fft
