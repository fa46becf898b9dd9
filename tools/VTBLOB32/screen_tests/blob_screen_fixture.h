// What the tool's screen tests share: the pictures they keep for a person
// to look at (blob-screens/ of the build's bin folder, or
// VT_SCREENSHOT_DIR), and the whole screen read back with xwd.
#pragma once

#include "vttest/x11.h"

#include <QImage>

#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace blobscreen {

// The picture kept as `name`.png.
inline bool save(const vttest::XwdPicture& pic, const std::string& name)
{
    const char* dir = std::getenv("VT_SCREENSHOT_DIR");
    const std::string folder = dir ? std::string(dir) : std::string(VTBLOB32_BIN_DIR) + "/blob-screens";
    mkdir(folder.c_str(), 0755);
    QImage png(pic.width, pic.height, QImage::Format_RGB32);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            png.setPixel(x, y, pic.pixels[static_cast<size_t>(y * pic.width + x)]);
    return png.save(QString::fromStdString(folder + "/" + name + ".png"));
}

// The root window once the screen has settled (tried for up to 10 s).
inline bool grab(const std::string& display, vttest::XwdPicture& pic)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        vttest::settle(8);
        if (vttest::readXwd(vttest::runCommand("xwd -display " + display + " -silent -root 2>/dev/null"), pic))
            return true;
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

} // namespace blobscreen
