// The headless presentation backend.
#include "backend.h"

#include <cerrno>
#include <mutex>
#include <poll.h>
#include <vector>

namespace vtsys::gdi {
HDC createWindowDc(HWND hwnd);
int releaseWindowDc(HDC dc);
void setPaintClip(HDC dc, const RECT& rect);
} // namespace vtsys::gdi

namespace vtsys::backend {

HDC Backend::getDC(HWND hwnd, bool /*wholeWindow*/) { return gdi::createWindowDc(hwnd); }

int Backend::releaseDC(HWND, HDC dc) { return gdi::releaseWindowDc(dc); }

void Backend::beginPaint(HWND, PAINTSTRUCT& ps)
{
    // ps.hdc and ps.rcPaint must be filled in before this call; without a context there is nothing
    // to clip.
    if (ps.hdc)
        gdi::setPaintClip(ps.hdc, ps.rcPaint);
}

int Backend::waitForEvents(const int* fds, int count, int timeoutMs)
{
    std::vector<pollfd> set(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        set[static_cast<size_t>(i)] = pollfd{fds[i], POLLIN, 0};
    for (;;) {
        // A signal restarts the wait with the full timeoutMs; any other failure returns 0, the
        // same as a timeout.
        const int rc = ::poll(set.data(), set.size(), timeoutMs);
        if (rc >= 0 || errno != EINTR)
            return rc < 0 ? 0 : rc;
    }
}

namespace {

std::unique_ptr<Backend>& slot()
{
    // Built on first use, so current() has a backend even if install() was never called.
    static std::unique_ptr<Backend> active = std::make_unique<Backend>();
    return active;
}

} // namespace

Backend& current() { return *slot(); }

void install(std::unique_ptr<Backend> backend)
{
    // The assignment destroys the previous backend, so references taken earlier from current()
    // must not be used afterwards.
    slot() = backend ? std::move(backend) : std::make_unique<Backend>();
}

} // namespace vtsys::backend
