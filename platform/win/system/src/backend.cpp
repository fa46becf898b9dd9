// The headless presentation backend.
#include "backend.h"
#include "clipboard_session.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <mutex>
#include <poll.h>
#include <vector>

namespace vtsys::gdi {
HDC createWindowDc(HWND hwnd);
int releaseWindowDc(HDC dc);
void setPaintClip(HDC dc, const RECT& rect);
} // namespace vtsys::gdi

namespace vtsys::backend {

HDC Backend::getDC(HWND hwnd, bool /*wholeWindow*/)
{
    return gdi::createWindowDc(hwnd);
}

int Backend::releaseDC(HWND, HDC dc)
{
    return gdi::releaseWindowDc(dc);
}

void Backend::beginPaint(HWND, PAINTSTRUCT& ps)
{
    if (ps.hdc)
        gdi::setPaintClip(ps.hdc, ps.rcPaint);
}

// Without a display the clipboard other programs see is the session's.
bool Backend::clipboardCarries(UINT format) const
{
    return clipboard::SessionClipboard::carries(format);
}

void Backend::clipboardPublish(const std::vector<ClipboardItem>& items)
{
    clipboard::sessionClipboard().publish(items);
}

uint64_t Backend::clipboardForeignSerial()
{
    return clipboard::sessionClipboard().foreignSerial();
}

std::vector<UINT> Backend::clipboardFormats()
{
    return clipboard::sessionClipboard().formats();
}

bool Backend::clipboardFetch(UINT format, std::vector<unsigned char>& bytes)
{
    return clipboard::sessionClipboard().fetch(format, bytes);
}

int Backend::waitForEvents(const int* fds, int count, int timeoutMs)
{
    std::vector<pollfd> set(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        set[static_cast<size_t>(i)] = pollfd {fds[i], POLLIN, 0};
    for (;;) {
        const int rc = ::poll(set.data(), set.size(), timeoutMs);
        if (rc >= 0 || errno != EINTR)
            return rc < 0 ? 0 : rc;
    }
}

namespace {

// Backends are never destroyed: another thread may still be inside the one
// being replaced, and a display backend must outlive every window.
struct Slot {
    std::mutex m;
    std::atomic<Backend*> active {nullptr};
    std::vector<std::unique_ptr<Backend>> kept;
    bool chosen = false;
};

Slot& slot()
{
    static Slot* s = new Slot;
    return *s;
}

void setActive(std::unique_ptr<Backend> b)
{
    Slot& s = slot();
    std::lock_guard lock(s.m);
    s.active.store(b.get());
    s.kept.push_back(std::move(b));
}

std::string envChoice()
{
    const char* v = std::getenv("VISTREL_BACKEND");
    return v ? std::string(v) : std::string();
}

bool displayPresent()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v)
            return true;
    return false;
}

// The screen backend from libvtdisplay.so in this library's folder (then
// the loader's search path).
std::unique_ptr<Backend> loadScreenBackend()
{
    std::vector<std::string> candidates;
    Dl_info info {};
    if (dladdr(reinterpret_cast<void*>(&current), &info) && info.dli_fname) {
        std::string self = info.dli_fname;
        const auto slash = self.rfind('/');
        if (slash != std::string::npos)
            candidates.push_back(self.substr(0, slash + 1) + "libvtdisplay.so");
    }
    candidates.push_back("libvtdisplay.so");
    std::string error;
    for (const auto& path : candidates) {
        void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            if (const char* e = dlerror())
                error = e;
            continue;
        }
        using Factory = Backend* (*)();
        auto factory = reinterpret_cast<Factory>(dlsym(lib, "vtdisplayCreateBackend"));
        if (!factory) {
            error = path + ": no vtdisplayCreateBackend";
            continue;
        }
        if (Backend* b = factory())
            return std::unique_ptr<Backend>(b);
        error = path + ": the screen could not be opened";
    }
    std::fprintf(stderr, "vistrel: no screen backend (%s); running headless\n", error.c_str());
    return nullptr;
}

void choose(const std::string& name)
{
    {
        Slot& s = slot();
        std::lock_guard lock(s.m);
        if (s.chosen)
            return;
        s.chosen = true;
        // Headless while the screen backend loads: code it runs meanwhile
        // (and other threads) finds a backend in place.
        auto headless = std::make_unique<Backend>();
        s.active.store(headless.get());
        s.kept.push_back(std::move(headless));
    }
    const bool screen = name == "screen" || ((name.empty() || name == "auto") && displayPresent());
    if (!screen)
        return;
    // Qt's platform plugin ends the program when its display does not
    // answer: ask first, and work headless instead.
    if (std::string why; !screenReachable(why)) {
        std::fprintf(stderr, "vistrel: %s; running headless\n", why.c_str());
        return;
    }
    if (auto b = loadScreenBackend())
        setActive(std::move(b));
}

} // namespace

Backend& current()
{
    Backend* b = slot().active.load();
    if (!b) {
        choose(envChoice());
        b = slot().active.load();
    }
    return *b;
}

void install(std::unique_ptr<Backend> backend)
{
    {
        Slot& s = slot();
        std::lock_guard lock(s.m);
        s.chosen = true;
    }
    setActive(backend ? std::move(backend) : std::make_unique<Backend>());
}

bool select(const std::string& name)
{
    if (name != "screen" && name != "headless" && name != "auto")
        return false;
    {
        Slot& s = slot();
        std::lock_guard lock(s.m);
        if (s.chosen)
            return false;
    }
    const std::string env = envChoice();
    // The environment forces a choice over the option only when the option
    // says "auto".
    choose(name == "auto" ? env : name);
    return true;
}

} // namespace vtsys::backend

// C entry for programs and scripts: "screen", "headless" or "auto"; 1 when
// taken (before any window was made), 0 otherwise.
VT_EXPORT int vtsysSelectBackend(const char* name)
{
    return name && vtsys::backend::select(name) ? 1 : 0;
}

VT_EXPORT int vtsysIsHeadless(void)
{
    return vtsys::backend::current().isHeadless() ? 1 : 0;
}
