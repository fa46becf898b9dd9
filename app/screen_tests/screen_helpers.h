// Helpers of the tests that run the main frame and its dialogs in-process
// on the screen: the main frame shown, the message loop pumped by hand, the
// painted picture of a window, and its picture kept in VT_SCREENSHOT_DIR
// for a person to look at.
#pragma once

#include "screen_fixture.h"
#include "model/programinfo.h"
#include "model/strings_app.h"
#include "ui/mainframe.h"

#include "vtdisplay/display.h"
#include "vtsys/windows.h"
#include "vttest/x11.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>

namespace screen_test {

// The main frame on the screen backend, shown, for a user who chose the
// full menu once.  Call it under ASSERT_NO_FATAL_FAILURE.
inline void showMainFrame(HWND& frame)
{
    ASSERT_TRUE(vtdisplay::installScreenBackend());
    RegisterAppStrings();
    ASSERT_NO_FATAL_FAILURE(rememberCompleteMenu());
    frame = CreateMainFrame(AppInstance());
    ASSERT_NE(frame, nullptr);
    ShowWindow(frame, SW_SHOW);
}

// Runs the queued messages and Qt's events, `rounds` times 5 ms apart.
inline void pumpScreen(int rounds = 40)
{
    for (int i = 0; i < rounds; ++i) {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        QCoreApplication::processEvents();
        usleep(5000);
    }
}

inline std::string textOf(HWND window)
{
    char text[400] = {};
    GetWindowText(window, text, sizeof text);
    return text;
}

// The painted picture of the dialog, after its queued painting.
inline QImage paintedPicture(HWND dialog)
{
    pumpScreen();
    return vtdisplay::grabWindow(dialog).convertToFormat(QImage::Format_RGB32);
}

// The folder VT_SCREENSHOT_DIR names, "" when pictures are not kept.
inline std::string screenshotFolder()
{
    const char* dir = std::getenv("VT_SCREENSHOT_DIR");
    return dir ? dir : "";
}

// Keeps the picture as name.png when asked to.
inline void keepPicture(const QImage& picture, const std::string& name)
{
    const std::string dir = screenshotFolder();
    if (!dir.empty())
        picture.save(QString::fromStdString(dir + "/" + name + ".png"));
}

// Keeps the window's picture as name.png when asked to (the window is
// grabbed only then).
inline void keepPicture(HWND window, const std::string& name)
{
    if (!screenshotFolder().empty())
        keepPicture(vtdisplay::grabWindow(window), name);
}

// The first word after `name` in xwininfo's output, "" when none.
inline std::string fieldOf(const std::string& text, const std::string& name)
{
    const auto at = text.find(name);
    if (at == std::string::npos)
        return {};
    std::stringstream words(text.substr(at + name.size()));
    std::string value;
    words >> value;
    return value;
}

// The X window the window manager framed `client` in (the root window's
// child above it), or the client itself when it is not framed.
inline std::string managerFrameOf(const std::string& client)
{
    std::string id = client;
    for (int depth = 0; depth < 8; ++depth) {
        const std::string tree = vttest::runCommand("xwininfo -tree -id " + id + " 2>/dev/null");
        const std::string root = fieldOf(tree, "Root window id:");
        const std::string parent = fieldOf(tree, "Parent window id:");
        if (parent.empty() || parent == root)
            return id;
        id = parent;
    }
    return client;
}

// Where the contents of the framed window's client come from in its
// picture in the manager's frame: the server's picture of the client
// window, or Qt's picture of the window.
enum class ClientPicture { FromServer, FromQt };

// Keeps the window's picture as name.png when asked to; on an X server
// also the server's picture of it in the manager's frame, as name-x11.png
// (when xwd, xwininfo and ImageMagick's convert are installed).  The server
// gives the frame's picture without its client (Qt's window contents are
// read from the client window alone), so the two are put together.
inline void keepWithManagerFrame(HWND window, const QImage& picture, const std::string& name, ClientPicture client)
{
    const std::string dir = screenshotFolder();
    if (dir.empty())
        return;
    const std::string path = dir + "/" + name;
    picture.save(QString::fromStdString(path + ".png"));
    QWidget* widget = vtdisplay::widgetOf(window);
    if (!widget || QGuiApplication::platformName() != "xcb" || !vttest::onPath("xwd") || !vttest::onPath("convert")
        || !vttest::onPath("xwininfo"))
        return;
    // The manager frames the window a moment after it is mapped.
    const std::string clientId = std::to_string(widget->winId());
    std::string frame = managerFrameOf(clientId);
    for (int i = 0; i < 30 && frame == clientId; ++i) {
        pumpScreen();
        frame = managerFrameOf(clientId);
    }
    pumpScreen();
    const auto corner = [](const std::string& id) {
        const std::string info = vttest::runCommand("xwininfo -id " + id + " 2>/dev/null");
        const std::string x = fieldOf(info, "Absolute upper-left X:"), y = fieldOf(info, "Absolute upper-left Y:");
        return QPoint(x.empty() ? 0 : std::stoi(x), y.empty() ? 0 : std::stoi(y));
    };
    const QPoint at = corner(clientId) - corner(frame);
    const std::string offset = " -geometry +" + std::to_string(at.x()) + "+" + std::to_string(at.y());
    const std::string command = client == ClientPicture::FromServer
        ? "xwd -silent -id " + frame + " > '" + path + "-frame.xwd' && xwd -silent -id " + clientId + " > '" + path
            + "-client.xwd' && convert 'xwd:" + path + "-frame.xwd' 'xwd:" + path + "-client.xwd'" + offset
            + " -composite '" + path + "-x11.png'; rm -f '" + path + "-frame.xwd' '" + path + "-client.xwd'"
        : "xwd -silent -id " + frame + " > '" + path + "-frame.xwd' && convert 'xwd:" + path + "-frame.xwd' '" + path
            + ".png'" + offset + " -composite '" + path + "-x11.png'; rm -f '" + path + "-frame.xwd'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

} // namespace screen_test
