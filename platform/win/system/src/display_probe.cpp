// Whether a display server answers, asked before Qt's platform plugin is
// loaded: the plugin ends the whole program when its connection fails, so
// a stale DISPLAY (an ssh session without forwarding, a closed desktop)
// must lead to headless work instead.
#include "backend.h"

#include <QDir>
#include <QLibraryInfo>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace vtsys::backend {

namespace {

// Bounds each single wait, not the whole probe: a host name with three silent addresses can take
// two seconds to resolve and two more for each address, eight in all. The failure texts spell out
// "two seconds", so they have to change with this value.
constexpr int kBoundMs = 2000;

// Owns one descriptor and closes it on every way out of the probe. Copying is deleted because two
// owners would close the same number twice, and by the second time another thread might have been
// given it.
struct Fd {
    int fd = -1;
    explicit Fd(int f)
        : fd(f)
    {
    }
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// Connects without blocking longer than the bound; true when the peer
// took the connection (or is there but busy).
bool connectBounded(int family, const sockaddr* addr, socklen_t len, std::string& why)
{
    Fd s(::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (s.fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    // The socket is non-blocking, so connect may finish at once or report EINPROGRESS. Only the
    // latter goes on to the poll below.
    if (::connect(s.fd, addr, len) == 0)
        return true;
    // A local listener whose queue is full answers EAGAIN: it is there.
    if (errno == EAGAIN && family == AF_UNIX)
        return true;
    if (errno != EINPROGRESS) {
        why = std::strerror(errno);
        return false;
    }
    pollfd p {s.fd, POLLOUT, 0};
    int rc;
    do
        rc = ::poll(&p, 1, kBoundMs);
    while (rc < 0 && errno == EINTR);
    if (rc == 0) {
        why = "no answer within two seconds";
        return false;
    }
    // Poll waking up only means that the attempt has ended, since a refused connection wakes it
    // too. SO_ERROR tells which it was, with 0 for success.
    int err = 0;
    socklen_t errLen = sizeof err;
    if (rc < 0 || ::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &err, &errLen) != 0 || err != 0) {
        why = std::strerror(rc < 0 ? errno : err != 0 ? err : errno);
        return false;
    }
    return true;
}

bool connectUnix(const std::string& path, bool abstract, std::string& why)
{
    sockaddr_un a {};
    a.sun_family = AF_UNIX;
    // An abstract name begins with a zero byte. The structure is zeroed, so starting the copy at
    // index 1 is enough to provide it.
    const size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof a.sun_path) {
        why = "socket path too long";
        return false;
    }
    std::memcpy(a.sun_path + offset, path.data(), path.size());
    // The kernel takes every counted byte of an abstract name as part of it, so the length must
    // end exactly at the text, while a file path counts its terminator. For the 17 characters of
    // /tmp/.X11-unix/X0 that is 2 + 1 + 17 = 20 abstract and 2 + 17 + 1 = 20 as a path.
    const auto len
        = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    return connectBounded(AF_UNIX, reinterpret_cast<const sockaddr*>(&a), len, why);
}

// Name lookup may hang on a dead resolver: it runs on a thread of its own
// and is given up after the bound (the thread finishes by itself).
struct Lookup {
    // Guards the three fields below, which the lookup thread writes and the waiting caller reads.
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    int rc = 0;
    addrinfo* result = nullptr;
    ~Lookup()
    {
        if (result)
            freeaddrinfo(result);
    }
};

bool connectTcp(const std::string& host, int port, std::string& why)
{
    // Shared by the caller and the detached thread. After a timeout the caller returns first, and
    // the thread can still write here; whichever lets go last frees the address list. For the same
    // reason the thread captures host and port by value.
    auto lookup = std::make_shared<Lookup>();
    try {
        std::thread([lookup, host, port] {
            addrinfo hints {};
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* res = nullptr;
            const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &res);
            std::lock_guard lock(lookup->m);
            lookup->rc = rc;
            lookup->result = res;
            lookup->done = true;
            lookup->cv.notify_all();
        }).detach();
    } catch (...) {
        why = "cannot look up the host";
        return false;
    }
    std::unique_lock lock(lookup->m);
    // The predicate covers a lookup that finished before the wait began, as well as spurious
    // wakeups.
    if (!lookup->cv.wait_for(lock, std::chrono::milliseconds(kBoundMs), [&] { return lookup->done; })) {
        why = "the host name did not resolve within two seconds";
        return false;
    }
    if (lookup->rc != 0 || !lookup->result) {
        why = ::gai_strerror(lookup->rc);
        return false;
    }
    // Addresses are tried in the resolver's order until one answers. If none does, the reason left
    // is that of the last one.
    for (addrinfo* a = lookup->result; a; a = a->ai_next)
        if (connectBounded(a->ai_family, a->ai_addr, a->ai_addrlen, why))
            return true;
    return false;
}

} // namespace

bool x11Reachable(const std::string& display, std::string& why)
{
    if (display.empty()) {
        why = "DISPLAY is empty";
        return false;
    }
    // A socket path of its own (as some launchers set it).
    if (display.front() == '/') {
        // The whole text is tried as a path first, because a file name may itself contain a colon.
        // Only then is the part from the last colon on taken as a display number and cut off.
        if (connectUnix(display, false, why))
            return true;
        const auto colon = display.rfind(':');
        return colon != std::string::npos && connectUnix(display.substr(0, colon), false, why);
    }
    // [protocol/]host:number[.screen]
    std::string rest = display;
    std::string protocol;
    if (const auto slash = rest.find('/'); slash != std::string::npos) {
        protocol = rest.substr(0, slash);
        rest = rest.substr(slash + 1);
    }
    // The last colon separates the number, so an IPv6 host such as [::1]:0 keeps its own colons.
    const auto colon = rest.rfind(':');
    if (colon == std::string::npos) {
        why = "not a display name";
        return false;
    }
    std::string host = rest.substr(0, colon);
    if (!host.empty() && host.back() == ':') {
        why.clear();
        return true; // DECnet: cannot be asked here; let the plugin try
    }
    const std::string numberText = rest.substr(colon + 1, rest.find('.', colon) - colon - 1);
    // Five digits at most also keep the atoi below within the range of int.
    if (numberText.empty() || numberText.find_first_not_of("0123456789") != std::string::npos
        || numberText.size() > 5) {
        why = "not a display name";
        return false;
    }
    const int number = std::atoi(numberText.c_str());
    if (host.size() > 1 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    // An explicit TCP protocol overrides the empty host, so tcp/:0 goes to localhost on port 6000
    // instead of the local socket.
    const bool local
        = (host.empty() || host == "unix") && protocol != "tcp" && protocol != "inet" && protocol != "inet6";
    if (local) {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        std::string abstractWhy;
        // The abstract socket is tried first and its reason dropped; a failure reports the one for
        // the socket file.
        return connectUnix(path, true, abstractWhy) || connectUnix(path, false, why);
    }
    // Display numbers are added to port 6000, and 6000 + 59535 = 65535 is the highest port there
    // is.
    if (number > 59535) {
        why = "not a display name";
        return false;
    }
    return connectTcp(host.empty() ? std::string("localhost") : host, 6000 + number, why);
}

bool waylandReachable(const std::string& display, std::string& why)
{
    std::string path = display.empty() ? std::string("wayland-0") : display;
    if (path.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime) {
            why = "XDG_RUNTIME_DIR is not set";
            return false;
        }
        path = std::string(runtime) + "/" + path;
    }
    return connectUnix(path, false, why);
}

namespace {

std::string envOf(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// The platform Qt is told to use ("" when it chooses itself), without
// options and alternatives.
std::string forcedPlatform()
{
    std::string p = envOf("QT_QPA_PLATFORM");
    // The alternatives go first, then the options: "wayland-egl:opt;xcb" becomes "wayland-egl".
    p = p.substr(0, p.find(';'));
    return p.substr(0, p.find(':'));
}

bool waylandPluginPresent()
{
    QStringList dirs;
    for (const char* var : {"QT_QPA_PLATFORM_PLUGIN_PATH"})
        if (const std::string v = envOf(var); !v.empty())
            dirs << QString::fromStdString(v);
    // These entries are plugin roots, hence the subdirectory; the variable above already names the
    // platforms directory itself.
    for (const QString& p : QString::fromStdString(envOf("QT_PLUGIN_PATH")).split(':', Qt::SkipEmptyParts))
        dirs << p + "/platforms";
    dirs << QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms";
    for (const QString& d : dirs)
        if (!QDir(d).entryList({"libqwayland*.so"}, QDir::Files).isEmpty())
            return true;
    return false;
}

} // namespace

// X is asked before Wayland, and the first usable answer ends the probe. The reason is written
// only on failure. Success through Wayland may change this process's environment, which Qt reads
// later.
bool screenReachable(std::string& why)
{
    const std::string platform = forcedPlatform();
    const bool wantX = platform.empty() || platform == "xcb";
    // A prefix test, so that variants such as wayland-egl count as well.
    const bool wantWayland = platform.empty() || platform.rfind("wayland", 0) == 0;
    if (!wantX && !wantWayland)
        return true; // offscreen, vnc, a framebuffer: no server to ask
    const std::string x = envOf("DISPLAY");
    const std::string wayland = envOf("WAYLAND_DISPLAY");
    std::string reasons;
    auto note = [&reasons](const std::string& what) { reasons += (reasons.empty() ? "" : "; ") + what; };
    std::string r;
    if (wantX && !x.empty()) {
        if (x11Reachable(x, r))
            return true;
        note("display \"" + x + "\" does not answer (" + r + ")");
    }
    if (wantWayland && !wayland.empty()) {
        if (!waylandReachable(wayland, r)) {
            note("Wayland display \"" + wayland + "\" does not answer (" + r + ")");
        } else if (!platform.empty()) {
            // The platform is already forced to Wayland, so the environment needs no change.
            return true;
        } else if (waylandPluginPresent()) {
            // Left to itself Qt would try X, which is not there.
            setenv("QT_QPA_PLATFORM", "wayland", 1);
            return true;
        } else {
            note("Wayland display \"" + wayland + "\" answers but Qt has no Wayland plugin");
        }
    }
    // Still empty only if no wanted variable was set, as each failed attempt leaves a note.
    if (reasons.empty())
        reasons = wantX && !wantWayland ? "DISPLAY is not set"
            : !wantX                    ? "WAYLAND_DISPLAY is not set"
                                        : "neither DISPLAY nor WAYLAND_DISPLAY is set";
    why = reasons;
    return false;
}

} // namespace vtsys::backend
