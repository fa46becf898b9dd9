// The population-density window over the program's frame on a real X server
// (the display named by VT_SCREEN_DISPLAY, else an Xvfb of the test's own)
// with a window manager: two sites loaded from an outline file over an
// image of counted objects, the table window beside the image window, read
// back with xwd and kept as blob-screens/popdens-window.png under the
// build's bin folder (or VT_SCREENSHOT_DIR) for a person to look at; the
// sites' outlines are checked to show in the label colour on the image
// window, and to be gone once the window is closed.
// Skipped when Xvfb, xwd, xwininfo or openbox is not installed.
#include "frame_fixture.h"
#include "model/record.h"
#include "requests/dispatch.h"
#include "ui/imagewin.h"
#include "vtmcall32.h"

#include "blob.h"
#include "corimg.h"

#include "vtdisplay/display.h"
#include "vtsys/windows.h"
#include "vttest/screen_child.h"
#include "vttest/x11.h"
#include "vttest/x11_fixture.h"
#include "blob_screen_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace popdensscreen {

constexpr int kShowPopDens = 4105;

// 200 x 150, background 30; twelve 6 x 6 objects of 200 in a row pair.
CORIMG screenImage()
{
    const CORIMG image = CorImgCreateEx(200, 150, 1, IMC_GRAY, 0);
    if (image < 0)
        return image;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    if (!area)
        return image;
    std::vector<BYTE> row(200);
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 200; ++x) {
            const bool object = (x % 30) >= 10 && (x % 30) < 16 && ((y >= 30 && y < 36) || (y >= 100 && y < 106));
            row[static_cast<size_t>(x)] = static_cast<BYTE>(object && x < 180 ? 200 : 30);
        }
        CorImgWriteRow(area, y, row.data(), 0);
    }
    CorImgCloseArea(area);
    return image;
}

std::string le16(int v)
{
    return std::string {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

// Two rectangular sites: (5, 20)-(94, 49) and (100, 90)-(189, 119).
std::string sitesBytes()
{
    std::string bytes = le16(0) + "VtWin Blob Outline \r\nv30\r\n" + le16(2);
    const int boxes[2][4] = {{5, 20, 94, 49}, {100, 90, 189, 119}};
    for (const auto& b : boxes) {
        std::vector<std::pair<int, int>> p;
        for (int x = b[0]; x <= b[2]; ++x)
            p.emplace_back(x, b[1]);
        for (int y = b[1] + 1; y <= b[3]; ++y)
            p.emplace_back(b[2], y);
        for (int x = b[2] - 1; x >= b[0]; --x)
            p.emplace_back(x, b[3]);
        for (int y = b[3] - 1; y > b[1]; --y)
            p.emplace_back(b[0], y);
        p.emplace_back(b[0], b[1]);
        bytes += le16(static_cast<int>(p.size()));
        for (const auto& [x, y] : p)
            bytes += le16(x) + le16(y);
    }
    return bytes;
}

int countColour(const vttest::XwdPicture& pic, const RECT& r, uint32_t colour)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (x >= 0 && y >= 0 && x < pic.width && y < pic.height
                && (pic.pixels[static_cast<size_t>(y * pic.width + x)] & 0xFFFFFF) == colour)
                ++n;
    return n;
}

int showWindow(const std::string& display)
{
    if (!vttest::installOn(display))
        return 2;
    HWND frame = nullptr;
    openImageFrame(frame);
    if (!frame)
        return 3;
    MoveWindow(frame, 0, 0, 420, 320, TRUE);
    ShowWindow(frame, SW_SHOW);
    InitIpcPrivate(frame, nullptr);
    SetMacroCommandHandler(&DispatchMacroCommand);
    const CORIMG image = screenImage();
    HWND view = OpenImageWindow(nullptr, image, nullptr, 0);
    if (!view)
        return 4;
    HMODULE tool = LoadLibrary("VTBLOB32");
    using Entry = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);
    using Macro = int(WINAPI*)(HWND, int, void*, ProgressCallback*);
    using Engine = const blob::EngineEntries* (*)();
    auto entry = tool ? reinterpret_cast<Entry>(GetProcAddress(tool, "InterfaceFunction")) : nullptr;
    auto macro = tool ? reinterpret_cast<Macro>(GetProcAddress(tool, "MacroExecFunction")) : nullptr;
    auto engine = tool ? reinterpret_cast<Engine>(GetProcAddress(tool, "BlobEngineEntries")) : nullptr;
    if (!entry || !macro || !engine)
        return 5;
    entry(nullptr, frame, 0, 0, 0, -1, nullptr);
    const blob::EngineEntries* e = engine();
    blob::CountState& d = e->tool().defaults;
    d.rangeCount = 1;
    d.ranges[0].low[0] = 128;
    d.ranges[0].high[0] = 255;
    d.autoRange = 0;
    d.overwrite = 1;
    d.showMeasureGraphics = 1;
    d.outlineMode = 1;
    d.labelMode = 0;  // the objects unnumbered: only the sites carry labels
    d.labelColor = 2; // green labels and sites, apart from the red objects
    d.drawScale = 1.0f;
    vttest::settle(8);

    int failures = 0;
    const auto fail = [&](const char* what) {
        std::fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    };

    if (e->countObjects(-1, -1) != 0)
        fail("the objects were not counted");
    char folder[] = "/tmp/vtblob-popscreen-XXXXXX";
    if (!mkdtemp(folder))
        return 6;
    const std::string file = std::string(folder) + "/sites.out";
    std::ofstream(file, std::ios::binary) << sitesBytes();

    MacroRequest request {};
    request.size = MACRO_REQUEST_SIZE;
    request.argCount = 2;
    request.values[0] = reinterpret_cast<LONG_PTR>(file.c_str());
    request.flags[0] = MACRO_ARG_IN_TEXT;
    request.sizes[0] = -1;
    request.values[1] = 1;
    ProgressCallback progress = nullptr;
    if (macro(frame, kShowPopDens, &request, &progress) != 0)
        fail("the sites file was not loaded");
    HWND window = e->tool().popDensity;
    const uint32_t siteColour = 0x00FF00; // palette entry 2, (0, 255, 0)
    if (!window) {
        fail("the population density window did not open");
    } else {
        MoveWindow(window, 20, 340, 600, 260, TRUE);
        InvalidateRect(view, nullptr, TRUE);
        vttest::settle(8);
        vttest::XwdPicture pic;
        if (!blobscreen::grab(display, pic) || !blobscreen::save(pic, "popdens-window")) {
            fail("the screen could not be read back and kept");
        } else {
            RECT r {};
            GetWindowRect(view, &r);
            // Two outlines of 90 x 30: about 470 pixels, however the labels fall.
            if (countColour(pic, r, siteColour) < 300)
                fail("the sites do not show in the label colour on the image window");
        }
        SendMessage(window, WM_COMMAND, IDCANCEL, 0);
        vttest::settle(8);
        if (e->tool().popDensity)
            fail("Cancel did not close the window");
        InvalidateRect(view, nullptr, TRUE);
        vttest::settle(8);
        vttest::XwdPicture after;
        if (blobscreen::grab(display, after)) {
            blobscreen::save(after, "popdens-closed");
            RECT r {};
            GetWindowRect(view, &r);
            if (countColour(after, r, siteColour) >= 300)
                fail("the sites are still drawn after the window closed");
        }
    }
    std::remove(file.c_str());
    rmdir(folder);
    std::fflush(stderr);
    return failures == 0 ? 0 : 1;
}

class PopulationDensityOnX11 : public vttest::ManagedScreenTest { };

// The process keeps one connection to its X server, so the test runs in a
// process of its own that ends before the server stops.
TEST_F(PopulationDensityOnX11, TheWindowShowsBesideTheSitesDrawnOnTheImage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(showWindow(m_display)), ::testing::ExitedWithCode(0), "");
}

} // namespace popdensscreen
