// The Count/Size tool's main window over an image window of the program on
// a real X server (the display named by VT_SCREEN_DISPLAY, else an Xvfb of
// the test's own) with a window manager: the tool opened as the program
// opens it, three squares counted with the automatic range, and the screen
// read back with xwd and kept as blob-screens/main-window.png under the
// build's bin folder (or VT_SCREENSHOT_DIR) for a person to look at.
// Skipped when Xvfb, xwd, xwininfo or openbox is not installed.
#include "frame_fixture.h"
#include "model/record.h"
#include "requests/dispatch.h"
#include "ui/imagewin.h"
#include "vtmcall32.h"

#include "corimg.h"

#include "vtdisplay/display.h"
#include "vtsys/windows.h"
#include "vttest/screen_child.h"
#include "vttest/x11.h"
#include "vttest/x11_fixture.h"
#include "blob_screen_fixture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr const char* kBlobCaption = "ｶｳﾝﾄ/ｻｲｽﾞ";
constexpr int kBlobCount = 1001;
constexpr int kBlobAutoBright = 1007;
constexpr int kBlobTotal = 1025;

// A 240 x 180 grey image: three squares of 200 on a ground of 30.
CORIMG blobScreenImage()
{
    const int width = 240, height = 180;
    const CORIMG image = CorImgCreateEx(width, height, 1, IMC_GRAY, 0);
    if (image < 0)
        return image;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    if (!area)
        return image;
    struct Square {
        int left, top, size;
    };
    const Square squares[] = {{20, 20, 40}, {120, 40, 30}, {60, 110, 50}};
    std::vector<BYTE> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        std::fill(row.begin(), row.end(), BYTE {30});
        for (const Square& s : squares)
            if (y >= s.top && y < s.top + s.size)
                for (int x = s.left; x < s.left + s.size; ++x)
                    row[static_cast<size_t>(x)] = 200;
        CorImgWriteRow(area, y, row.data(), 0);
    }
    CorImgCloseArea(area);
    return image;
}

class BlobMainWindowOnX11 : public vttest::ManagedScreenTest { };

// The process keeps one connection to its X server, so the test runs in a
// process of its own that ends before the server stops.
TEST_F(BlobMainWindowOnX11, TheMainWindowShowsItsControlsMenuAndTotalsBesideTheCountedImage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!vttest::installOn(m_display))
                std::_Exit(2);
            HWND frame = nullptr;
            openImageFrame(frame);
            if (!frame)
                std::_Exit(3);
            MoveWindow(frame, 0, 0, 760, 560, TRUE);
            ShowWindow(frame, SW_SHOW);
            InitIpcPrivate(frame, nullptr);
            SetMacroCommandHandler(&DispatchMacroCommand);
            HWND view = OpenImageWindow(nullptr, blobScreenImage(), nullptr, 0);
            if (!view)
                std::_Exit(4);
            HMODULE tool = LoadLibrary("VTBLOB32");
            using Entry = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);
            auto entry = tool ? reinterpret_cast<Entry>(GetProcAddress(tool, "InterfaceFunction")) : nullptr;
            if (!entry)
                std::_Exit(5);
            entry(nullptr, frame, 0, 0, 0, 1000, nullptr);
            vttest::settle(8);
            HWND dialog = FindWindow(nullptr, kBlobCaption);
            if (!dialog)
                std::_Exit(6);
            RECT place {};
            GetWindowRect(dialog, &place);
            MoveWindow(dialog, 430, 60, place.right - place.left, place.bottom - place.top, TRUE);
            SendMessage(GetDlgItem(dialog, kBlobAutoBright), BM_CLICK, 0, 0);
            SendMessage(GetDlgItem(dialog, kBlobCount), BM_CLICK, 0, 0);
            vttest::settle(15);

            int failures = 0;
            char total[32] = {};
            GetDlgItemText(dialog, kBlobTotal, total, sizeof total);
            if (std::string(total) != "3") {
                std::fprintf(stderr, "FAILED: the total shows '%s', not 3\n", total);
                ++failures;
            }
            if (!IsWindowVisible(dialog) || !GetMenu(dialog)) {
                std::fprintf(stderr, "FAILED: the window or its menu is not shown\n");
                ++failures;
            }
            // The whole screen: the program's frame with the image window
            // and the tool's window beside it.
            vttest::XwdPicture pic;
            const bool read = blobscreen::grab(m_display, pic);
            if (!read || !blobscreen::save(pic, "main-window")) {
                std::fprintf(stderr, "FAILED: the screen could not be read back and kept\n");
                ++failures;
            }
            // The tool's window lies where it was put: its caption and
            // controls are not the plain desktop.
            if (read) {
                const uint32_t desktop = pic.pixels[static_cast<size_t>((pic.height - 1) * pic.width + pic.width - 1)];
                int drawn = 0;
                for (int y = 80; y < 200 && y < pic.height; ++y)
                    for (int x = 440; x < 640 && x < pic.width; ++x)
                        drawn += pic.pixels[static_cast<size_t>(y * pic.width + x)] != desktop;
                if (drawn < 1000) {
                    std::fprintf(stderr, "FAILED: nothing drawn where the window lies (%d pixels)\n", drawn);
                    ++failures;
                }
            }
            std::fflush(stderr);
            std::_Exit(failures == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
