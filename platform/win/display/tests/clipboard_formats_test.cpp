// Registered clipboard formats on the desktop's clipboard: their bytes
// travel under "application/x-vistrel-format;name=<the name,
// percent-encoded>", come back only under a name this program registered,
// and reach a second program on a real X server (an Xvfb of the test's
// own; skipped when Xvfb or xwininfo is not installed).  The second
// program is this test binary again, running the hidden case
// ClipboardFormatsPeer.Role as VT_CLIPBOARD_PEER tells it.
#include "vtdisplay/display.h"
#include "vtsys/windows.h"
#include "vttest/x11.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr char kType[] = "application/x-vistrel-format;name=VtTest%3A%3AObjects";

HGLOBAL globalOf(const std::string& bytes)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

bool put(UINT format, const std::string& bytes)
{
    if (!OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    const bool ok = SetClipboardData(format, globalOf(bytes)) != nullptr;
    return CloseClipboard() && ok;
}

// The bytes of a format; false when it cannot be had.
bool clipboardBytes(UINT format, std::string& out)
{
    if (!IsClipboardFormatAvailable(format) || !OpenClipboard(nullptr))
        return false;
    HANDLE h = GetClipboardData(format);
    const auto* p = h ? static_cast<const char*>(GlobalLock(h)) : nullptr;
    if (p) {
        out.assign(p, GlobalSize(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    return p != nullptr;
}

std::string allByteValues()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    return bytes + std::string("\0\0tail", 6);
}

std::string hexOf(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (unsigned char c : bytes) {
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

// Another program's content on the desktop: one type with its bytes.
void putOnDesktop(const QString& type, const QByteArray& bytes)
{
    auto* md = new QMimeData;
    md->setData(type, bytes);
    QGuiApplication::clipboard()->setMimeData(md);
}

class ClipboardFormats : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(vtdisplay::installScreenBackend());
        format = RegisterClipboardFormat("VtTest::Objects");
        ASSERT_NE(format, 0u);
    }
    void TearDown() override
    {
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }
    UINT format = 0;
};

TEST_F(ClipboardFormats, RegisteredFormatReachesTheDesktopUnderItsNamedType)
{
    const std::string bytes = allByteValues();
    ASSERT_TRUE(put(format, bytes));
    const QMimeData* md = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(md, nullptr);
    EXPECT_EQ(md->data(kType).toStdString(), bytes) << md->formats().join(' ').toStdString();
    // The program's own copy still reads back whole.
    std::string got;
    ASSERT_TRUE(clipboardBytes(format, got));
    EXPECT_EQ(got, bytes);
}

TEST_F(ClipboardFormats, DesktopTypesComeBackOnlyUnderNamesRegisteredHere)
{
    const struct {
        const char* what;
        const char* type;
        bool taken;
    } cases[] = {
        {"the name as written", kType, true},
        {"lower-case escapes", "application/x-vistrel-format;name=VtTest%3a%3aObjects", true},
        {"the name in other case", "application/x-vistrel-format;name=vttest%3A%3AOBJECTS", true},
        {"a name not registered here", "application/x-vistrel-format;name=VtTest%3A%3AOther", false},
        {"an escape cut short", "application/x-vistrel-format;name=VtTest%3A%3AObjects%3", false},
        {"a zero byte", "application/x-vistrel-format;name=VtTest%3A%3AObjects%00", false},
        {"a character left unescaped", "application/x-vistrel-format;name=VtTest::Objects", false},
        {"no name", "application/x-vistrel-format;name=", false},
        {"another vendor's type", "application/x-other;name=VtTest%3A%3AObjects", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        putOnDesktop(QString::fromLatin1(c.type), QByteArray("\x01\x00\x02", 3));
        EXPECT_EQ(IsClipboardFormatAvailable(format), c.taken ? TRUE : FALSE);
        std::string got;
        EXPECT_EQ(clipboardBytes(format, got), c.taken);
        if (c.taken) {
            EXPECT_EQ(got, std::string("\x01\x00\x02", 3));
        }
    }
    // A name of more than 255 bytes is no format's.
    const std::string longName(256, 'n');
    ASSERT_NE(RegisterClipboardFormat(longName.c_str()), 0u);
    putOnDesktop(QString::fromLatin1("application/x-vistrel-format;name=") + QString::fromStdString(longName), "x");
    EXPECT_EQ(CountClipboardFormats(), 0);
    // An empty block is one that did not arrive.
    putOnDesktop(QString::fromLatin1(kType), QByteArray());
    EXPECT_TRUE(IsClipboardFormatAvailable(format));
    std::string got;
    EXPECT_FALSE(clipboardBytes(format, got));
}

// A name registered after the desktop's content was taken over is offered
// from then on.
TEST_F(ClipboardFormats, NameRegisteredLaterIsOffered)
{
    putOnDesktop(QString::fromLatin1("application/x-vistrel-format;name=VtTest%3A%3ALate"), "late");
    EXPECT_EQ(CountClipboardFormats(), 0);
    const UINT late = RegisterClipboardFormat("VtTest::Late");
    std::string got;
    ASSERT_TRUE(clipboardBytes(late, got));
    EXPECT_EQ(got, "late");
}

// An SVG document another program put under its own type comes back
// under the registered name of that type.
TEST_F(ClipboardFormats, SvgDocumentsComeBackUnderTheirType)
{
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" height=\"1\"/>";
    const UINT type = RegisterClipboardFormat("image/svg+xml");
    putOnDesktop(QStringLiteral("image/svg+xml"), svg);
    std::string got;
    ASSERT_TRUE(clipboardBytes(type, got));
    EXPECT_EQ(got, svg.toStdString());
}

// The other program: puts or reads as VT_CLIPBOARD_PEER says, after
// registering names of its own so that its numbers differ.
//   put HEX    puts the bytes under VtTest::Objects, says "put" on
//              standard output and serves the clipboard for 30 s
//   get        says the bytes of VtTest::Objects as hex, "none" without
TEST(ClipboardFormatsPeer, Role)
{
    const char* role = std::getenv("VT_CLIPBOARD_PEER");
    if (!role)
        GTEST_SKIP() << "run as the second program of ClipboardFormatsX11";
    ASSERT_TRUE(vtdisplay::installScreenBackend());
    for (const char* filler : {"VtPeer::First", "VtPeer::Second"})
        RegisterClipboardFormat(filler);
    const UINT format = RegisterClipboardFormat("vttest::objects");
    const std::string what = role;
    if (what.rfind("put ", 0) == 0) {
        std::string bytes;
        for (size_t i = 4; i + 1 < what.size(); i += 2)
            bytes += static_cast<char>(std::stoi(what.substr(i, 2), nullptr, 16));
        ASSERT_TRUE(put(format, bytes));
        std::printf("put\n");
        std::fflush(stdout);
        QTimer::singleShot(30000, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
        return;
    }
    std::string got;
    bool ok = false;
    for (int tries = 0; !ok && tries < 50; ++tries) {
        QCoreApplication::processEvents();
        ok = clipboardBytes(format, got);
        if (!ok)
            QThread::msleep(100);
    }
    std::printf("%s\n", ok ? hexOf(got).c_str() : "none");
    std::fflush(stdout);
}

std::string waitForLine(const std::string& log, std::chrono::milliseconds limit)
{
    for (const auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
        const std::string text = vttest::readFile(log);
        if (text.find("\nput\n") != std::string::npos || text.rfind("put\n", 0) == 0)
            return text;
        std::this_thread::sleep_for(50ms);
    }
    return vttest::readFile(log);
}

// The line the peer said among GoogleTest's own output.
std::string saidLine(const std::string& text)
{
    const std::string from = "[ RUN      ] ClipboardFormatsPeer.Role\n";
    const size_t at = text.find(from);
    if (at == std::string::npos)
        return {};
    const size_t start = at + from.size();
    return text.substr(start, text.find('\n', start) - start);
}

TEST(ClipboardFormatsX11, SecondProgramReadsTheBytesExactly)
{
    if (!vttest::onPath("Xvfb") || !vttest::onPath("xwininfo"))
        GTEST_SKIP() << "Xvfb or xwininfo is not installed";
    char folderTemplate[] = "/tmp/vtclipfmt-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::string folder = folderTemplate;
    vttest::ChildProcess server;
    const std::string display = vttest::startXvfb(server, folder, "640x480x24");
    ASSERT_FALSE(display.empty()) << vttest::readFile(folder + "/xvfb.log");

    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    auto environment = [&](const std::string& role) {
        std::vector<std::string> env = vttest::environmentOnDisplay(display);
        for (auto it = env.begin(); it != env.end();)
            it = it->rfind("QT_QPA_PLATFORM=", 0) == 0 || it->rfind("VT_CLIPBOARD_PEER=", 0) == 0 ? env.erase(it)
                                                                                                  : it + 1;
        env.push_back("QT_QPA_PLATFORM=xcb");
        env.push_back("VT_CLIPBOARD_PEER=" + role);
        return env;
    };
    const std::vector<std::string> args {self, "--gtest_filter=ClipboardFormatsPeer.Role"};
    const std::string bytes = allByteValues();

    vttest::ChildProcess copier;
    copier.start(args, environment("put " + hexOf(bytes)), folder + "/put.log");
    const std::string put = waitForLine(folder + "/put.log", 20s);
    ASSERT_EQ(saidLine(put), "put") << put;

    vttest::ChildProcess reader;
    reader.start(args, environment("get"), folder + "/get.log");
    const int status = reader.wait(30s);
    const std::string got = vttest::readFile(folder + "/get.log");
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << got;
    EXPECT_EQ(saidLine(got), hexOf(bytes)) << got;
    copier.stop();
    server.stop();
    std::system(("rm -rf '" + folder + "'").c_str());
}

} // namespace
