// What the screen tests that check windows through their Qt widgets share:
// the run (in a process of its own: ManagedScreenTest::runInOwnProcess)
// counts its failures and ends with 0 when there were none; each window is
// grabbed from its widget and kept as <name>.png in a folder for a person
// to look at (VT_SCREENSHOT_DIR, or a folder of the build's bin folder),
// and checked by the count of its dark pixels.
#pragma once

#include "vtdisplay/display.h"
#include "vtsys/windows.h"

#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vttest {

// The failures of this process's run.
inline int& shotFailures()
{
    static int failures = 0;
    return failures;
}

// A failure of the run, told on stderr.
inline void fail(const std::string& what)
{
    std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    ++shotFailures();
}

// The exit code of the run: 0 when nothing failed.
inline int runResult()
{
    std::fflush(stderr);
    return shotFailures() == 0 ? 0 : 1;
}

// VT_SCREENSHOT_DIR, or the folder `name` in `binFolder`, made when it is
// not there.
inline std::string shotsFolder(const std::string& binFolder, const char* name)
{
    if (const char* dir = std::getenv("VT_SCREENSHOT_DIR"); dir && *dir)
        return dir;
    const std::string folder = binFolder + "/" + name;
    mkdir(folder.c_str(), 0755);
    return folder;
}

// Pixels darker than mid grey (text, borders, lines, marks) in `part` of
// the image, the whole image when `part` is null.
inline int darkPixels(const QImage& image, QRect part = {})
{
    if (part.isNull())
        part = image.rect();
    part &= image.rect();
    int n = 0;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++n;
    return n;
}

// The window as its widget draws it, kept as <name>.png in `folder`: a
// null image (and a failure) when the window has no widget, a failure
// when the picture cannot be kept.
inline QImage keepShot(HWND window, const std::string& folder, const std::string& name)
{
    QWidget* widget = vtdisplay::widgetOf(window);
    if (!widget) {
        fail(name + ": the window has no widget");
        return {};
    }
    const QImage image = widget->grab().toImage();
    if (!image.save(QString::fromStdString(folder + "/" + name + ".png")))
        fail(name + ": the picture could not be kept");
    return image;
}

} // namespace vttest
