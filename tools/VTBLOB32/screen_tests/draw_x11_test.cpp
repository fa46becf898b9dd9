// Counted objects drawn over an image window of the program on a real X
// server (the display named by VT_SCREEN_DISPLAY, else an Xvfb of the
// test's own) with a window manager: every outline mode (outline, holes,
// filled, ellipse, class outlines, filled classes, dot), the object
// numbers, the filled modes zoomed out beside every run drawn by a plain
// loop, and the object popup on the image window's context menu.  Each
// picture is kept as blob-screens/draw-<name>.png under the build's bin
// folder (or VT_SCREENSHOT_DIR) for a person to look at.  Skipped when
// Xvfb, xwd, xwininfo or openbox is not installed.
#include "frame_fixture.h"
#include "ui/imagewin.h"
#include "ui/zoom.h"
#include "vtproto/apprequest.h"

#include "blob.h"
#include "corimg.h"

#include "vtdisplay/display.h"
#include "vtsys/windows.h"
#include "vttest/screen_child.h"
#include "vttest/x11.h"
#include "vttest/x11_fixture.h"
#include "blob_screen_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <dlfcn.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kDrawWidth = 220, kDrawHeight = 160;
constexpr COLORREF kDrawRangeColour = RGB(0, 255, 0);

// Discs, a square with two holes, a ring, bars, single pixels and a row of
// twenty small squares (one class each) on a ground of 30.
CORIMG drawScreenImage()
{
    const CORIMG image = CorImgCreateEx(kDrawWidth, kDrawHeight, 1, IMC_GRAY, 0);
    if (image < 0)
        return image;
    std::vector<BYTE> px(static_cast<size_t>(kDrawWidth * kDrawHeight), 30);
    auto put = [&](int x, int y, BYTE v) {
        if (x >= 0 && y >= 0 && x < kDrawWidth && y < kDrawHeight)
            px[static_cast<size_t>(y * kDrawWidth + x)] = v;
    };
    auto disc = [&](int cx, int cy, double r, BYTE v) {
        for (int y = cy - 30; y <= cy + 30; ++y)
            for (int x = cx - 30; x <= cx + 30; ++x)
                if (std::hypot(x - cx, y - cy) <= r)
                    put(x, y, v);
    };
    disc(35, 35, 22, 200);
    disc(100, 30, 14, 200);
    disc(165, 40, 24, 200);
    disc(165, 40, 12, 30); // the ring's hole
    for (int y = 80; y < 125; ++y)
        for (int x = 20; x < 75; ++x)
            put(x, y, 200);
    for (int y = 90; y < 102; ++y)
        for (int x = 30; x < 42; ++x)
            put(x, y, 30);
    for (int y = 105; y < 115; ++y)
        for (int x = 52; x < 66; ++x)
            put(x, y, 30);
    for (int y = 75; y < 80; ++y)
        for (int x = 95; x < 150; ++x)
            put(x, y, 200); // a bar
    for (int i = 0; i < 4; ++i)
        put(100 + 12 * i, 95, 220); // single pixels
    for (int k = 0; k < 20; ++k)
        for (int y = 135; y < 145; ++y)
            for (int x = 6 + 10 * k; x < 13 + 10 * k; ++x)
                put(x, y, 200);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    if (area) {
        for (int y = 0; y < kDrawHeight; ++y)
            CorImgWriteRow(area, y, &px[static_cast<size_t>(y * kDrawWidth)], 0);
        CorImgCloseArea(area);
    }
    return image;
}

int drawScreenCount(const vttest::XwdPicture& pic, COLORREF colour)
{
    const uint32_t want = (static_cast<uint32_t>(GetRValue(colour)) << 16)
        | (static_cast<uint32_t>(GetGValue(colour)) << 8) | GetBValue(colour);
    int n = 0;
    for (uint32_t p : pic.pixels)
        n += (p & 0xFFFFFF) == want ? 1 : 0;
    return n;
}

// The screen with the popup menu laid over it: a menu window of its own
// visual reads back black in a dump of the root window, so it is read by
// its id (the last small top-level window mapped) and put in its place.
bool drawScreenKeepPopup(const std::string& display)
{
    vttest::XwdPicture screen;
    if (!vttest::readXwd(vttest::runCommand("xwd -display " + display + " -silent -root 2>/dev/null"), screen))
        return false;
    std::stringstream tree(vttest::runCommand("xwininfo -display " + display + " -root -children 2>/dev/null"));
    int menus = 0;
    for (std::string line; std::getline(tree, line);) {
        int w = 0, h = 0, left = 0, top = 0;
        const size_t at = line.rfind(")  ");
        if (at == std::string::npos || std::sscanf(line.c_str() + at + 3, "%dx%d+%d+%d", &w, &h, &left, &top) != 4)
            continue;
        if (w < 60 || w > 400 || h < 40 || h > 600)
            continue;
        std::stringstream words(line);
        std::string id;
        words >> id;
        vttest::XwdPicture menu;
        if (!vttest::readXwd(
                vttest::runCommand("xwd -display " + display + " -silent -id " + id + " 2>/dev/null"), menu))
            continue;
        ++menus;
        for (int y = 0; y < menu.height; ++y)
            for (int x = 0; x < menu.width; ++x)
                if (left + x >= 0 && top + y >= 0 && left + x < screen.width && top + y < screen.height)
                    screen.pixels[static_cast<size_t>((top + y) * screen.width + left + x)]
                        = menu.pixels[static_cast<size_t>(y * menu.width + x)];
    }
    return menus > 0 && blobscreen::save(screen, "draw-popup");
}

// The child's part: what it shows, what it checks; its exit code.
int drawScreensOn(const std::string& display)
{
    alarm(120); // a popup that never closes must not hold the run
    blobscreen::ToolScreen run(display);
    if (const int code = run.open(&drawScreenImage, {700, 520}))
        return code;
    const HWND frame = run.frame;
    const HWND view = run.view;
    const CORIMG image = run.image;
    const HMODULE tool = run.tool;
    run.macro(frame, 1, nullptr, nullptr); // registers the client
    const blob::EngineEntries* e = run.engine;
    blob::Tool& t = e->tool();
    blob::CountState& d = t.defaults;
    d.rangeCount = 1;
    d.ranges[0].low[0] = 100;
    d.ranges[0].high[0] = 255;
    d.ranges[0].colour[0] = GetBValue(kDrawRangeColour);
    d.ranges[0].colour[1] = GetGValue(kDrawRangeColour);
    d.ranges[0].colour[2] = GetRValue(kDrawRangeColour);
    d.autoRange = 0;
    d.filterObjects = 0;
    d.measureObjects = 1;
    d.showMeasureGraphics = 1;
    d.drawScale = 1.0f;
    d.labelMode = 0;
    d.outlineMode = 1;
    if (e->countObjects(image, -1) != 0)
        return 6;
    blob::CountState* record = e->recordOf(image);
    if (!record || record->sets[0] <= 0)
        return 7;
    // The twenty small squares are the last twenty objects in scan
    // order: classes 1 to 20, the others class 1.
    void* opx = dlopen("libOPXBLB32.so", RTLD_LAZY | RTLD_NOLOAD);
    auto objectAttr = opx ? reinterpret_cast<decltype(&OpxBlbObjectAttr)>(dlsym(opx, "OpxBlbObjectAttr")) : nullptr;
    auto objectCount = opx ? reinterpret_cast<decltype(&OpxBlbObjectCount)>(dlsym(opx, "OpxBlbObjectCount")) : nullptr;
    if (!objectAttr || !objectCount)
        return 8;
    const LONG objects = objectCount(record->sets[0]);
    for (LONG i = 0; i < objects; ++i)
        objectAttr(record->sets[0], 16, i, i >= objects - 20 ? i - (objects - 20) + 1 : 1, nullptr);
    record->classCount = 20;
    record->colourByRange = 0;
    HWND viewFrame = FindFrameOfView(view);
    SetZoomFactor(view, 2);
    MoveWindow(viewFrame, 10, 10, kDrawWidth * 2 + 40, kDrawHeight * 2 + 70, TRUE);

    int failures = 0;
    struct Picture {
        const char* name;
        int outlineMode;
        int labelMode;
        bool rangeColour; // drawn in the range's colour
    };
    const Picture pictures[]
        = {{"outline", 1, 0, true}, {"holes", 2, 0, true}, {"filled", 3, 0, true}, {"ellipse", 4, 0, true},
            {"class-outline", 5, 0, false}, {"class-filled", 6, 0, false}, {"dot", 7, 0, true}, {"labels", 1, 1, true}};
    for (const Picture& p : pictures) {
        record->outlineMode = p.outlineMode;
        record->labelMode = p.labelMode;
        record->labelColor = 3; // yellow
        InvalidateRect(view, nullptr, FALSE);
        UpdateWindow(view);
        vttest::XwdPicture pic;
        if (!blobscreen::grab(display, pic) || !blobscreen::save(pic, std::string("draw-") + p.name)) {
            std::fprintf(stderr, "FAILED: %s: the screen could not be read back and kept\n", p.name);
            ++failures;
            continue;
        }
        const int range = drawScreenCount(pic, kDrawRangeColour);
        if (p.rangeColour && range < 40) {
            std::fprintf(stderr, "FAILED: %s: %d pixels in the range colour\n", p.name, range);
            ++failures;
        }
        // Class 17 takes the colour of class 1 (red), class 2 yellow.
        if (!p.rangeColour
            && (drawScreenCount(pic, RGB(255, 0, 0)) < 20 || drawScreenCount(pic, RGB(255, 255, 0)) < 20)) {
            std::fprintf(stderr, "FAILED: %s: the class colours are missing\n", p.name);
            ++failures;
        }
        if (p.labelMode && drawScreenCount(pic, RGB(255, 255, 0)) < 10) {
            std::fprintf(stderr, "FAILED: %s: no label is shown\n", p.name);
            ++failures;
        }
    }

    // Zoomed out, the filled modes show on the screen what drawing each of
    // their runs shows: the picture after the tool's paint beside the
    // picture of the objects hidden and every run drawn over the window by
    // a plain loop (a rectangle filled when at least two pixels high, else
    // a line along its top row), as the tool drew them before it joined
    // the lines of a window row.
    MoveWindow(viewFrame, 10, 10, kDrawWidth + 40, kDrawHeight + 70, TRUE);
    for (int zoom : {-2, -4}) {
        for (int mode : {2, 3}) {
            const std::string name = "zoom" + std::to_string(-zoom) + "-mode" + std::to_string(mode);
            SetZoomFactor(view, zoom);
            record->outlineMode = mode;
            record->labelMode = 0;
            record->showMeasureGraphics = 1;
            InvalidateRect(view, nullptr, FALSE);
            UpdateWindow(view);
            vttest::XwdPicture tool, plain;
            const bool first = blobscreen::grab(display, tool) && blobscreen::save(tool, "draw-" + name);
            record->showMeasureGraphics = 0;
            InvalidateRect(view, nullptr, FALSE);
            UpdateWindow(view);
            std::vector<RECT> runs;
            void* opxRuns = dlopen("libOPXBLB32.so", RTLD_LAZY | RTLD_NOLOAD);
            auto scanRuns
                = opxRuns ? reinterpret_cast<decltype(&OpxBlbScanRuns)>(dlsym(opxRuns, "OpxBlbScanRuns")) : nullptr;
            if (scanRuns)
                scanRuns(
                    record->sets[0],
                    [](LONG x0, LONG x1, LONG y, void* user) {
                        static_cast<std::vector<RECT>*>(user)->push_back(RECT {x0, y, x1 + 1, y + 1});
                        return 1;
                    },
                    nullptr, 0x4000, mode == 2 ? 1 : 0, &runs);
            HDC dc = GetDC(view);
            HBRUSH brush = CreateSolidBrush(kDrawRangeColour);
            HPEN pen = CreatePen(PS_SOLID, 1, kDrawRangeColour);
            HGDIOBJ oldPen = SelectObject(dc, pen);
            for (RECT run : runs) {
                POINT corners[2] = {{run.left, run.top}, {run.right, run.bottom}};
                PointListRequest r {view, corners, corners, 2};
                SendMessage(frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&r));
                run = RECT {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
                if (run.bottom - run.top >= 2) {
                    FillRect(dc, &run, brush);
                } else {
                    MoveToEx(dc, run.left, run.top, nullptr);
                    LineTo(dc, run.right, run.top);
                }
            }
            SelectObject(dc, oldPen);
            DeleteObject(pen);
            DeleteObject(brush);
            ReleaseDC(view, dc);
            GdiFlush();
            const bool second = blobscreen::grab(display, plain) && blobscreen::save(plain, "draw-" + name + "-runs");
            record->showMeasureGraphics = 1;
            if (!first || !second || runs.empty()) {
                std::fprintf(
                    stderr, "FAILED: %s: the screen could not be read back (%zu runs)\n", name.c_str(), runs.size());
                ++failures;
                continue;
            }
            int differ = 0;
            for (size_t i = 0; i < tool.pixels.size() && i < plain.pixels.size(); ++i)
                differ += (tool.pixels[i] & 0xFFFFFF) != (plain.pixels[i] & 0xFFFFFF);
            if (tool.pixels.size() != plain.pixels.size() || differ != 0
                || drawScreenCount(tool, kDrawRangeColour) < 40) {
                std::fprintf(stderr, "FAILED: %s: %d screen pixels differ from every run drawn (%d in the colour)\n",
                    name.c_str(), differ, drawScreenCount(tool, kDrawRangeColour));
                ++failures;
            }
        }
    }
    SetZoomFactor(view, 2);
    MoveWindow(viewFrame, 10, 10, kDrawWidth * 2 + 40, kDrawHeight * 2 + 70, TRUE);

    // The popup: the pointer on the first disc, the right button's
    // event as the image window passes it on; while the menu is up
    // a timer takes the picture and Escape closes it.
    if (vttest::onPath("xdotool")) {
        record->outlineMode = 1;
        record->labelMode = 0;
        InvalidateRect(view, nullptr, FALSE);
        UpdateWindow(view);
        POINT at {35, 35};
        PointListRequest r {view, &at, &at, 1};
        SendMessage(frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&r));
        POINT screen = at;
        ClientToScreen(view, &screen);
        vttest::runCommand(
            "DISPLAY=" + display + " xdotool mousemove " + std::to_string(screen.x) + " " + std::to_string(screen.y));
        vttest::settle(6);
        static std::string popupDisplay;
        static bool popupKept;
        popupDisplay = display;
        popupKept = false;
        static int ticks;
        ticks = 0;
        // The menu paints between the ticks: the picture is taken on the
        // third.
        const UINT_PTR timer = SetTimer(nullptr, 0, 500, [](HWND, UINT, UINT_PTR id, DWORD) {
            ++ticks;
            if (ticks == 2) // the tool's entry highlighted and its submenu opened
                vttest::runCommand("DISPLAY=" + popupDisplay + " xdotool key Down key Right");
            if (ticks < 4)
                return;
            KillTimer(nullptr, id);
            popupKept = drawScreenKeepPopup(popupDisplay);
            vttest::runCommand("DISPLAY=" + popupDisplay + " xdotool key Escape key Escape");
        });
        auto clientProc = reinterpret_cast<ToolClientProc>(GetProcAddress(tool, "BlobClientProc"));
        const int shown = clientProc(view, t.slot, 1, WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        KillTimer(nullptr, timer);
        if (shown != 1 || !popupKept) {
            std::fprintf(stderr, "FAILED: the popup was not shown (%d) or not kept\n", shown);
            ++failures;
        }
    }
    std::fflush(stderr);
    return failures == 0 ? 0 : 1;
}

TOOL_SCREEN_TEST(BlobDrawingOnX11, EveryOutlineModeLabelsAndThePopupReachTheScreen, drawScreensOn)

} // namespace
