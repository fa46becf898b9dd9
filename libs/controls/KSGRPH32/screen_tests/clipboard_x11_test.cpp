// A graph copied to the clipboard reaches another program through the
// desktop's clipboard on a real X server (an Xvfb of the test's own): the
// program that copied keeps serving it, a second program that knows
// nothing of this system reads it with Qt alone and finds the bitmap of
// the picture and its SVG document.  Skipped when Xvfb is not installed.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Walks the PATH entries in order and stops at the first directory holding an executable of that
// name. Empty entries are skipped, and an unset PATH falls back to the same default the test later
// hands to its children.
bool peerOnPath(const std::string& tool)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string d; std::getline(dirs, d, ':');)
        if (!d.empty() && access((d + "/" + tool).c_str(), X_OK) == 0)
            return true;
    return false;
}

// A file that does not exist yet reads as an empty string, so the polling loop below can call this
// before the child has created its log.
std::string peerReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Owns at most one child process. The destructor kills and reaps it, so an ASSERT that leaves the
// test early does not leave Xvfb or the copier running. A pid of -1 means there is nothing to
// stop.
struct PeerChild {
    pid_t pid = -1;
    ~PeerChild() { stop(); }
    void start(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& log,
        int keepFd = -1)
    {
        // The pointer arrays are built before fork, because the child of a process with several
        // threads may only make async-signal-safe calls, which rules out allocating memory. They
        // point into args and env, which outlive the call.
        std::vector<char*> argv, envp;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const auto& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        pid = fork();
        if (pid == 0) {
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out >= 0) {
                dup2(out, 1);
                dup2(out, 2);
            }
            // Drops the descriptors inherited from the test. Only keepFd survives, which is how
            // Xvfb still has the pipe end it writes its display number to.
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != keepFd)
                    close(fd);
            // execve does not search PATH and takes envp as the whole environment, so args[0] must
            // be a full path; Xvfb is therefore started through /usr/bin/env.
            execve(argv[0], argv.data(), envp.data());
            // Reached only when execve fails. _exit skips the exit handlers and stream buffers
            // copied from the test process.
            _exit(127);
        }
    }
    void stop()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
    // The exit status after at most `limit`, or -1.
    int wait(std::chrono::milliseconds limit)
    {
        // Polls every 20 ms. Reaping the child clears pid, so a later stop() cannot signal a
        // number the system has reused; on a timeout pid stays set and stop() still kills the
        // child. A child ended by a signal also gives -1.
        for (const auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }
};

// Counts the path elements whose effective stroke is the given colour, which must be in lower
// case. A stack carries the stroke down from parent to child: for a g with stroke #C80000 around a
// path without one, the path counts for "#c80000". Malformed XML gives -1.
int peerStrokes(const QByteArray& svg, const std::string& colour)
{
    QXmlStreamReader xml(svg);
    std::vector<std::string> inherited {"none"};
    int n = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto attrs = xml.attributes();
            inherited.push_back(attrs.hasAttribute("stroke") ? attrs.value("stroke").toString().toLower().toStdString()
                                                             : inherited.back());
            if (xml.name() == QLatin1String("path") && inherited.back() == colour)
                ++n;
        } else if (xml.isEndElement()) {
            inherited.pop_back();
        }
    }
    return xml.hasError() ? -1 : n;
}

TEST(GraphClipboardX11, AnotherProgramReadsTheBitmapAndTheSvg)
{
    if (!peerOnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    char folderTemplate[] = "/tmp/vtgraphclip-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::string folder = folderTemplate;
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";

    // The server picks a free display number and writes it to the pipe.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    PeerChild server;
    server.start({"/usr/bin/env", "Xvfb", "-displayfd", std::to_string(fds[1]), "-noreset", "-screen", "0",
                     "800x600x24", "-nolisten", "tcp"},
        {"PATH=" + path}, folder + "/xvfb.log", fds[1]);
    // With the test's own write end closed, read() returns 0 as soon as Xvfb exits, and the loop
    // below ends at once instead of running to its deadline.
    close(fds[1]);
    std::string number;
    pollfd p {fds[0], POLLIN, 0};
    // The number may arrive in pieces, so bytes are gathered until the newline; "12\n" becomes
    // display ":12". The 100 ms poll keeps the deadline checked while nothing arrives.
    for (const auto end = std::chrono::steady_clock::now() + 10s;
         std::chrono::steady_clock::now() < end && number.find('\n') == std::string::npos;) {
        if (poll(&p, 1, 100) <= 0)
            continue;
        char c[16];
        const ssize_t n = read(fds[0], c, sizeof c);
        if (n <= 0)
            break;
        number.append(c, static_cast<size_t>(n));
    }
    close(fds[0]);
    ASSERT_NE(number.find('\n'), std::string::npos) << peerReadFile(folder + "/xvfb.log");
    const std::string display = ":" + number.substr(0, number.find('\n'));
    const std::vector<std::string> env {"PATH=" + path, "DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "HOME=" + folder,
        "XDG_RUNTIME_DIR=" + folder, "XDG_CONFIG_HOME=" + folder + "/config"};

    PeerChild copier;
    copier.start({KSGRPH32_CLIPBOARD_PEER, "copy"}, env, folder + "/copy.log");
    std::string copied;
    for (const auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;) {
        copied = peerReadFile(folder + "/copy.log");
        if (copied.find("copied") != std::string::npos)
            break;
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_NE(copied.find("copied 0"), std::string::npos) << copied;

    // An X clipboard's contents are served by the program that owns them, so the copier and the
    // server must both run until the reader has finished.
    PeerChild reader;
    reader.start({KSGRPH32_CLIPBOARD_PEER, "read", folder}, env, folder + "/read.log");
    EXPECT_EQ(reader.wait(30s), 0) << peerReadFile(folder + "/read.log");
    copier.stop();
    server.stop();

    const std::string types = peerReadFile(folder + "/types.txt");
    EXPECT_NE(types.find("image/svg+xml"), std::string::npos) << types;
    const QImage bitmap(QString::fromStdString(folder + "/peer.png"));
    ASSERT_FALSE(bitmap.isNull()) << types;
    // The 400 by 300 rectangle comes out one pixel larger each way, with both edges counted.
    EXPECT_EQ(bitmap.size(), QSize(401, 301));
    int red = 0, green = 0;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            // Only pixels of exactly the plot's colour count; blended ones do not.
            const QRgb c = bitmap.pixel(x, y);
            red += qRed(c) == 0xC8 && qGreen(c) == 0 && qBlue(c) == 0;
            green += qRed(c) == 0 && qGreen(c) == 0x90 && qBlue(c) == 0;
        }
    EXPECT_GT(red, 100); // the plots' lines, drawn across the plot area
    EXPECT_GT(green, 100);
    QFile svgFile(QString::fromStdString(folder + "/peer.svg"));
    ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
    const QByteArray svg = svgFile.readAll();
    EXPECT_TRUE(QSvgRenderer(svg).isValid());
    // Each plot's line is expected as one single path, not one per segment.
    EXPECT_EQ(peerStrokes(svg, "#c80000"), 1);
    EXPECT_EQ(peerStrokes(svg, "#009000"), 1);
    std::system(("rm -rf '" + folder + "'").c_str());
}

} // namespace
