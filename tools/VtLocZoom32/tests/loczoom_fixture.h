// The local zoom in the program: image windows of known pixels, the zoom
// window found by its caption, its view read back through WM_PRINTCLIENT,
// and Pillow's nearest-neighbour resize of an image region as the oracle
// of what the view must show.
#pragma once

#include "tool_in_program.h"

#include "corimg.h"
#include "vtmcall32_commands.h"
#include "vtutil/settings.h"

#include <vtsys/winreg.h>

#include <vtsys/wingdi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace loczoomtest {

inline constexpr const char* kCaption = "ローカルズーム";
inline constexpr BYTE kGreyLevel = 0xB0;
// The attributes of VtLocZoomSet and VtLocZoomGet (the macro constants).
inline constexpr LONG VT_LZ_ZOOM = 100;
inline constexpr LONG VT_LZ_CROSS = 101;

// A grey picture, row by row.
struct Picture {
    int width = 0, height = 0;
    std::vector<BYTE> grey;
    // -1 where the pixel is no grey (its red, green and blue differ).
    std::vector<int> at;
    int value(int x, int y) const { return at[static_cast<size_t>(y) * width + x]; }
};

inline bool pillowPresent()
{
    return std::system("/usr/bin/python3 -c 'import PIL.Image' >/dev/null 2>&1") == 0;
}

// Pillow's resize of `region` (width x height grey bytes) to
// outWidth x outHeight with Image.NEAREST; empty when Pillow did not answer.
inline std::vector<BYTE> pillowNearest(
    const std::vector<BYTE>& region, int width, int height, int outWidth, int outHeight)
{
    char folder[] = "/tmp/loczoom-oracle-XXXXXX";
    if (!mkdtemp(folder))
        return {};
    const std::string in = std::string(folder) + "/in.pgm", out = std::string(folder) + "/out.raw";
    {
        std::ofstream f(in, std::ios::binary);
        f << "P5\n" << width << " " << height << "\n255\n";
        f.write(reinterpret_cast<const char*>(region.data()), static_cast<std::streamsize>(region.size()));
    }
    const std::string script = "import sys; from PIL import Image; "
                               "im = Image.open(sys.argv[1]).resize((int(sys.argv[3]), int(sys.argv[4])), "
                               "Image.NEAREST); open(sys.argv[2], 'wb').write(im.tobytes())";
    const std::string command = "/usr/bin/python3 -c \"" + script + "\" " + in + " " + out + " "
        + std::to_string(outWidth) + " " + std::to_string(outHeight);
    std::vector<BYTE> result;
    if (std::system(command.c_str()) == 0) {
        std::ifstream f(out, std::ios::binary);
        result.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(folder);
    if (result.size() != static_cast<size_t>(outWidth) * static_cast<size_t>(outHeight))
        result.clear();
    return result;
}

class LocZoomInProgram : public ToolInProgram {
protected:
    LocZoomInProgram()
        : ToolInProgram("VtLocZoom32")
    {
    }

    // An 8-bit grey image window of w x h with the samples of `pixel`.
    HWND openImage(int w, int h, int (*pixel)(int, int), CORIMG* made = nullptr)
    {
        const CORIMG image = CorImgCreateEx(w, h, 1, 1, 0);
        EXPECT_GE(image, 0);
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        for (int y = 0; y < h; ++y) {
            auto* row = static_cast<BYTE*>(CorImgGetRowPtr(area, y));
            for (int x = 0; x < w; ++x)
                row[x] = static_cast<BYTE>(pixel(x, y));
        }
        CorImgCloseArea(area);
        if (made)
            *made = image;
        HWND view = OpenImageWindow(nullptr, image, nullptr, 0);
        EXPECT_NE(view, nullptr);
        return view;
    }

    // The program with the tool loaded, the tool's settings and window
    // place forgotten before and after.
    void start()
    {
        ASSERT_NO_FATAL_FAILURE(openTool());
        forgetSettings();
    }
    void finish()
    {
        VtLocZoomShow(0);
        forgetSettings();
        closeTool();
    }
    void forgetSettings() const
    {
        if (HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS)) {
            RegDeleteTree(root, "LocalZoom");
            RegDeleteTree(root, "VtLocZoom32");
            CloseRootKey(root);
        }
    }

    static HWND zoomWindow() { return FindWindow(nullptr, kCaption); }

    // The view's rectangle in the zoom window's client area.
    static RECT viewArea()
    {
        RECT r {};
        HWND w = zoomWindow();
        HWND area = w ? GetDlgItem(w, 101) : nullptr;
        if (!area)
            return r;
        GetWindowRect(area, &r);
        MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    // The zoom window sized by command so that its view is w x h.
    static void sizeViewTo(int w, int h)
    {
        HWND zoom = zoomWindow();
        ASSERT_NE(zoom, nullptr);
        RECT outer {};
        GetWindowRect(zoom, &outer);
        const RECT area = viewArea();
        ASSERT_EQ(VtLocZoomSize(outer.right - outer.left + w - (area.right - area.left),
                      outer.bottom - outer.top + h - (area.bottom - area.top)),
            0);
        const RECT now = viewArea();
        ASSERT_EQ(now.right - now.left, w);
        ASSERT_EQ(now.bottom - now.top, h);
    }

    // What the view shows: the zoom window painted into a bitmap of its
    // client size, the view's rectangle read back.
    static Picture viewPicture()
    {
        Picture p;
        HWND zoom = zoomWindow();
        if (!zoom)
            return p;
        RECT client {};
        GetClientRect(zoom, &client);
        const RECT area = viewArea();
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        // A colour the view never draws, so that an unpainted pixel shows.
        HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
        FillRect(dc, &client, magenta);
        DeleteObject(magenta);
        SendMessage(zoom, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0);
        p.width = area.right - area.left;
        p.height = area.bottom - area.top;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const COLORREF c = GetPixel(dc, area.left + x, area.top + y);
                p.at.push_back(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c) ? GetRValue(c) : -1);
            }
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return p;
    }

    // The image's pixels in [left, right) x [top, bottom).
    static std::vector<BYTE> region(CORIMG image, int left, int top, int right, int bottom)
    {
        std::vector<BYTE> out;
        const RECT r {left, top, right - 1, bottom - 1};
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, &r);
        if (!area)
            return out;
        for (int y = 0; y < bottom - top; ++y) {
            const auto* row = static_cast<const BYTE*>(CorImgGetRowPtr(area, y));
            out.insert(out.end(), row, row + (right - left));
        }
        CorImgCloseArea(area);
        return out;
    }

    // The statements recorded since the last look, and forgotten.
    static std::string takeRecorded()
    {
        std::string text = RecordedText();
        ResetStatementBuffer();
        return text;
    }

    static int exists()
    {
        int16_t n = -1;
        EXPECT_EQ(VtLocZoomGet(102, &n), 0);
        return n;
    }
};

} // namespace loczoomtest
