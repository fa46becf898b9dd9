// What the tool's screen tests share: the program's frame on the test's X
// server with one image window and the tool loaded over it (ToolScreen),
// the failures a run counts, the pictures they keep for a person to look at
// (blob-screens/ of the build's bin folder, or VT_SCREENSHOT_DIR), the whole
// screen read back with xwd, and the pixel counts the checks use.
//
//     blobscreen::ToolScreen run(display);
//     if (const int code = run.open(&screenImage)) return code;
//     vttest::XwdPicture pic;
//     if (run.shoot("name", pic) && blobscreen::countColour(pic, r, 0x00FF00) < 100) run.fail("...");
//     return run.result();
#pragma once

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

#include <QImage>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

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

// An 8-bit grey image of width x height whose pixel (x, y) is grey(x, y).
template<typename Grey> CORIMG greyImage(int width, int height, Grey grey)
{
    const CORIMG image = CorImgCreateEx(width, height, 1, IMC_GRAY, 0);
    if (image < 0)
        return image;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    if (!area)
        return image;
    std::vector<BYTE> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            row[static_cast<size_t>(x)] = static_cast<BYTE>(grey(x, y));
        CorImgWriteRow(area, y, row.data(), 0);
    }
    CorImgCloseArea(area);
    return image;
}

// The tool's defaults set for a count of the grey ranges given, each
// {low, high}, chosen by hand rather than automatically.
inline void setRanges(blob::CountState& d, std::initializer_list<std::pair<float, float>> ranges)
{
    d.rangeCount = static_cast<LONG>(ranges.size());
    int r = 0;
    for (const auto& [low, high] : ranges) {
        d.ranges[r].low[0] = low;
        d.ranges[r].high[0] = high;
        ++r;
    }
    d.autoRange = 0;
}

// The window moved to (x, y), its size kept.
inline void moveTo(HWND window, int x, int y)
{
    RECT r {};
    GetWindowRect(window, &r);
    MoveWindow(window, x, y, r.right - r.left, r.bottom - r.top, TRUE);
}

// Pixels of the rectangle darker than mid-grey: a grid's text and lines.
inline int darkPixels(const vttest::XwdPicture& pic, const RECT& r)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (x >= 0 && y >= 0 && x < pic.width && y < pic.height) {
                const uint32_t p = pic.pixels[static_cast<size_t>(y * pic.width + x)];
                if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 96)
                    ++n;
            }
    return n;
}

// Pixels of the rectangle of exactly `colour` (0xRRGGBB).
inline int countColour(const vttest::XwdPicture& pic, const RECT& r, uint32_t colour)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (x >= 0 && y >= 0 && x < pic.width && y < pic.height
                && (pic.pixels[static_cast<size_t>(y * pic.width + x)] & 0xFFFFFF) == colour)
                ++n;
    return n;
}

// A modal dialog driven from a timer inside its loop, once a window of its
// caption is up: set `pending` and start the timer with onDialogUp.
struct Pending {
    const char* caption = nullptr;
    std::function<void(HWND)> drive;
};
inline Pending pending;

inline void CALLBACK onDialogUp(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND dialog = pending.caption ? FindWindow(nullptr, pending.caption) : nullptr;
    if (!dialog)
        return; // not yet: the timer comes again
    KillTimer(nullptr, id);
    auto drive = std::move(pending.drive);
    pending = {};
    if (drive)
        drive(dialog);
}

// The program's frame (420 x 320 at the origin) with the image that
// `makeImage` gives in an image window, and the tool started over it, as
// the program starts a tool.  The run counts its failures; its result is
// what the test's child process ends with.
class ToolScreen {
public:
    explicit ToolScreen(std::string display)
        : m_display(std::move(display))
    {
    }

    // 0, or what the child ends with: 2 the display could not be used, 3 no
    // frame, 4 no image window, 5 the tool or its entries missing.
    int open(CORIMG (*makeImage)())
    {
        if (!vttest::installOn(m_display))
            return 2;
        openImageFrame(frame);
        if (!frame)
            return 3;
        MoveWindow(frame, 0, 0, 420, 320, TRUE);
        ShowWindow(frame, SW_SHOW);
        InitIpcPrivate(frame, nullptr);
        SetMacroCommandHandler(&DispatchMacroCommand);
        image = makeImage();
        view = OpenImageWindow(nullptr, image, nullptr, 0);
        if (!view)
            return 4;
        tool = LoadLibrary("VTBLOB32");
        using Entry = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);
        using Engine = const blob::EngineEntries* (*)();
        auto entry = lookUp<Entry>("InterfaceFunction");
        auto engineEntries = lookUp<Engine>("BlobEngineEntries");
        if (!entry || !engineEntries)
            return 5;
        entry(nullptr, frame, 0, 0, 0, -1, nullptr);
        engine = engineEntries();
        return 0;
    }

    // An exported function of the tool, null when it has none.
    template<typename F> F lookUp(const char* name) const
    {
        return tool ? reinterpret_cast<F>(GetProcAddress(tool, name)) : nullptr;
    }

    void fail(const char* what)
    {
        std::fprintf(stderr, "FAILED: %s\n", what);
        ++m_failures;
    }

    // The screen read back and kept as `name`; a failure when it cannot be.
    bool shoot(const char* name, vttest::XwdPicture& pic)
    {
        if (!grab(m_display, pic) || !save(pic, name)) {
            fail("the screen could not be read back and kept");
            return false;
        }
        return true;
    }

    int result()
    {
        std::fflush(stderr);
        return m_failures == 0 ? 0 : 1;
    }

    // The modal dialog of `caption` that `bringUp` runs, moved to `at`, kept
    // as the picture `name` and answered with the command `answer`: false
    // when it did not come up.
    bool showModal(const char* caption, const char* name, POINT at, int answer, const std::function<void()>& bringUp)
    {
        bool shown = false;
        pending = {caption, [&](HWND dialog) {
                       shown = true;
                       moveTo(dialog, at.x, at.y);
                       vttest::XwdPicture pic;
                       shoot(name, pic);
                       SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(answer), 0);
                   }};
        SetTimer(nullptr, 0, 100, onDialogUp);
        bringUp();
        return shown;
    }

    const std::string& display() const { return m_display; }

    HWND frame = nullptr;
    HWND view = nullptr;
    CORIMG image = -1;
    HMODULE tool = nullptr;
    const blob::EngineEntries* engine = nullptr;

private:
    std::string m_display;
    int m_failures = 0;
};

// The process keeps one connection to its X server, so a test runs `body`
// in a process of its own that ends before the server stops; it passes
// when that process ends with 0.
inline void expectCleanRun(int (*body)(const std::string&), const std::string& display)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(body(display)), ::testing::ExitedWithCode(0), "");
}

} // namespace blobscreen
