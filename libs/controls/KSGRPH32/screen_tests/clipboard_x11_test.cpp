// A graph copied to the clipboard reaches another program through the
// desktop's clipboard on a real X server (an Xvfb of the test's own): the
// program that copied keeps serving it, a second program that knows
// nothing of this system reads it with Qt alone and finds the bitmap of
// the picture and its SVG document.  Skipped when Xvfb or xwininfo is not
// installed.
#include "vttest/x11.h"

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

using vttest::onPath;
using vttest::readFile;
using PeerChild = vttest::ChildProcess;

// The exit code of a wait status, -1 when the process did not exit.
int peerExitCode(int status)
{
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
    if (!onPath("Xvfb") || !onPath("xwininfo"))
        GTEST_SKIP() << "Xvfb or xwininfo is not installed";
    char folderTemplate[] = "/tmp/vtgraphclip-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::string folder = folderTemplate;
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";

    PeerChild server;
    const std::string display = vttest::startXvfb(server, folder, "800x600x24");
    ASSERT_FALSE(display.empty()) << readFile(folder + "/xvfb.log");
    const std::vector<std::string> env {"PATH=" + path, "DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "HOME=" + folder,
        "XDG_RUNTIME_DIR=" + folder, "XDG_CONFIG_HOME=" + folder + "/config"};

    PeerChild copier;
    copier.start({KSGRPH32_CLIPBOARD_PEER, "copy"}, env, folder + "/copy.log");
    std::string copied;
    for (const auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;) {
        copied = readFile(folder + "/copy.log");
        if (copied.find("copied") != std::string::npos)
            break;
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_NE(copied.find("copied 0"), std::string::npos) << copied;

    PeerChild reader;
    reader.start({KSGRPH32_CLIPBOARD_PEER, "read", folder}, env, folder + "/read.log");
    EXPECT_EQ(peerExitCode(reader.wait(30s)), 0) << readFile(folder + "/read.log");
    copier.stop();
    server.stop();

    const std::string types = readFile(folder + "/types.txt");
    EXPECT_NE(types.find("image/svg+xml"), std::string::npos) << types;
    const QImage bitmap(QString::fromStdString(folder + "/peer.png"));
    ASSERT_FALSE(bitmap.isNull()) << types;
    EXPECT_EQ(bitmap.size(), QSize(401, 301));
    int red = 0, green = 0;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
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
    EXPECT_EQ(peerStrokes(svg, "#c80000"), 1);
    EXPECT_EQ(peerStrokes(svg, "#009000"), 1);
    std::system(("rm -rf '" + folder + "'").c_str());
}

} // namespace
