// The backend choice when a display is named but does not answer: the
// program works headless instead of ending inside Qt's platform plugin.
#include "backend.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" int vtsysIsHeadless(void);

namespace {

using vtsys::backend::waylandReachable;
using vtsys::backend::x11Reachable;

// Started again as a child with VT_BACKEND_CHILD set, this program only
// reports the backend its environment gives (before any test runs).
const bool g_child = [] {
    if (!std::getenv("VT_BACKEND_CHILD"))
        return false;
    std::printf("headless=%d\n", vtsysIsHeadless());
    std::fflush(stdout);
    std::_Exit(0);
}();

struct Listener {
    int fd = -1;
    ~Listener()
    {
        if (fd >= 0)
            close(fd);
    }
};

// A TCP listener on the loopback with a port of 6000 or more; its X
// display number, -1 when none could be had.
int listenAsX11Display(Listener& l)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        l.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(l.fd, reinterpret_cast<sockaddr*>(&a), len) == 0 && listen(l.fd, 4) == 0
            && getsockname(l.fd, reinterpret_cast<sockaddr*>(&a), &len) == 0 && ntohs(a.sin_port) >= 6000)
            return ntohs(a.sin_port) - 6000;
        close(l.fd);
        l.fd = -1;
    }
    return -1;
}

TEST(DisplayProbe, X11NamesAnsweredOrNot)
{
    std::string why;
    struct stat st;
    if (stat("/tmp/.X11-unix/X97", &st) == 0)
        GTEST_SKIP() << "an X server uses display :97 here";
    EXPECT_FALSE(x11Reachable(":97", why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(x11Reachable("unix:97.0", why));
    for (const char* bad : {"", "nohost", ":", ":x", "host:1x"})
        EXPECT_FALSE(x11Reachable(bad, why)) << bad;

    Listener l;
    const int number = listenAsX11Display(l);
    ASSERT_GE(number, 0);
    EXPECT_TRUE(x11Reachable("127.0.0.1:" + std::to_string(number) + ".0", why)) << why;
    close(l.fd);
    l.fd = -1;
    EXPECT_FALSE(x11Reachable("127.0.0.1:" + std::to_string(number), why));
}

TEST(DisplayProbe, WaylandSocketInTheRuntimeFolder)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr);
    const std::string path = std::string(runtime) + "/wl-probe";
    Listener l;
    l.fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a {};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(l.fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(l.fd, 4), 0);
    std::string why;
    EXPECT_TRUE(waylandReachable("wl-probe", why)) << why;
    EXPECT_TRUE(waylandReachable(path, why)) << why;
    EXPECT_FALSE(waylandReachable("wl-none", why));
    close(l.fd);
    l.fd = -1;
    // The socket file left behind by a server that is gone.
    EXPECT_FALSE(waylandReachable("wl-probe", why));
    unlink(path.c_str());
}

TEST(BackendChoice, UnansweredDisplayGivesHeadlessWithOneLine)
{
    struct stat st;
    if (stat("/tmp/.X11-unix/X97", &st) == 0)
        GTEST_SKIP() << "an X server uses display :97 here";
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    // Qt left to choose its own platform, as on a desktop.
    const std::string command = std::string("env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY=:97 "
                                            "VISTREL_BACKEND=auto VT_BACKEND_CHILD=1 '")
        + self + "' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (size_t got = std::fread(buf, 1, sizeof buf, p))
        out.append(buf, got);
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    EXPECT_NE(out.find("headless=1"), std::string::npos) << out;
    const auto line = out.find("vistrel: display \":97\" does not answer");
    EXPECT_NE(line, std::string::npos) << out;
    EXPECT_EQ(out.find("running headless\n"), out.find('\n', line) - std::string("running headless").size()) << out;
}

} // namespace
