// What the tools' screen tests share: the program's frame on the test's X
// server with one image window and a tool loaded over it (ToolScreenBase),
// the failures a run counts, the pictures they keep for a person to look at
// (a folder of the tool's, or VT_SCREENSHOT_DIR), the whole screen read back
// with xwd, and the pixel counts the checks use.
#pragma once

#include "app.h"
#include "batch_run.h"
#include "frame_fixture.h"
#include "model/settings.h"
#include "model/record.h"
#include "requests/dispatch.h"
#include "ui/imagewin.h"
#include "vtmcall32.h"

#include "corimg.h"

#include "vtsys/windows.h"
#include "vtutil/settings.h"
#include "vttest/screen_child.h"
#include "vttest/x11.h"
#include "vttest/x11_fixture.h"

#include <QImage>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace toolscreen {

// The picture kept as `name`.png in `folder` (VT_SCREENSHOT_DIR when it is
// set); the path in *path when asked.
inline bool savePicture(
    const vttest::XwdPicture& pic, const std::string& folder, const std::string& name, std::string* path = nullptr)
{
    const char* dir = std::getenv("VT_SCREENSHOT_DIR");
    const std::string into = dir ? std::string(dir) : folder;
    mkdir(into.c_str(), 0755);
    QImage png(pic.width, pic.height, QImage::Format_RGB32);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            png.setPixel(x, y, pic.pixels[static_cast<size_t>(y * pic.width + x)]);
    const std::string file = into + "/" + name + ".png";
    if (path)
        *path = file;
    return png.save(QString::fromStdString(file));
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

// The window moved to (x, y), its size kept.
inline void moveTo(HWND window, int x, int y)
{
    RECT r {};
    GetWindowRect(window, &r);
    MoveWindow(window, x, y, r.right - r.left, r.bottom - r.top, TRUE);
}

// A window's client area on the screen.
inline RECT clientOnScreen(HWND window)
{
    RECT client {};
    GetClientRect(window, &client);
    POINT origin {0, 0};
    ClientToScreen(window, &origin);
    return {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
}

// A control's rectangle on the screen (empty when there is no such control).
inline RECT screenRect(HWND window)
{
    RECT r {};
    if (window)
        GetWindowRect(window, &r);
    return r;
}

// xdotool with `args` on `display`, the screen let settle after it.
inline void xdo(const std::string& display, const std::string& args)
{
    vttest::runCommand("DISPLAY=" + display + " xdotool " + args + " >/dev/null 2>&1");
    vttest::settle(10);
}

// A click of the left button in the middle of `control`.
inline void clickControl(const std::string& display, HWND control)
{
    const RECT r = screenRect(control);
    xdo(display,
        "mousemove " + std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2)
            + " click 1");
}

// Types `text` into the numeric edit `id` of `dialog` over what it shows:
// its field clicked, its text selected, the keys typed and Tab pressed.
inline void typeInto(const std::string& display, HWND dialog, int id, const std::string& text)
{
    constexpr UINT kInnerEdit = 1037; // the numeric edit's inner edit window (KSM_GETEDIT)
    const HWND edit = reinterpret_cast<HWND>(SendDlgItemMessage(dialog, id, kInnerEdit, 0, 0));
    clickControl(display, edit);
    SendMessage(edit, EM_SETSEL, 0, -1);
    xdo(display, "type --delay 40 '" + text + "'");
    xdo(display, "key Tab");
}

inline uint32_t pixelAt(const vttest::XwdPicture& pic, int x, int y)
{
    return pic.pixels[static_cast<size_t>(y * pic.width + x)] & 0xFFFFFF;
}

// Pixels of the rectangle darker than mid-grey: text and lines.
inline int darkPixels(const vttest::XwdPicture& pic, const RECT& r)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (x >= 0 && y >= 0 && x < pic.width && y < pic.height) {
                const uint32_t p = pixelAt(pic, x, y);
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
            if (x >= 0 && y >= 0 && x < pic.width && y < pic.height && pixelAt(pic, x, y) == colour)
                ++n;
    return n;
}

// Distinct colours inside the rectangle (a drawn picture has many, an empty
// box one or two).
inline int distinctColours(const vttest::XwdPicture& pic, const RECT& r)
{
    std::vector<uint32_t> seen;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (x >= 0 && y >= 0 && x < pic.width && y < pic.height) {
                const uint32_t p = pixelAt(pic, x, y);
                bool known = false;
                for (uint32_t s : seen)
                    known = known || s == p;
                if (!known)
                    seen.push_back(p);
                if (seen.size() > 4096)
                    return static_cast<int>(seen.size());
            }
    return static_cast<int>(seen.size());
}

// Pixels of the rectangle near `colour` (0xRRGGBB: each channel within
// `tolerance`), or with `near` false the others.
inline int countNear(const vttest::XwdPicture& pic, const RECT& r, uint32_t colour, int tolerance, bool near = true)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            if (x < 0 || y < 0 || x >= pic.width || y >= pic.height)
                continue;
            const uint32_t p = pixelAt(pic, x, y);
            bool within = true;
            for (int shift : {0, 8, 16})
                within = within
                    && std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF))
                        <= tolerance;
            n += within == near ? 1 : 0;
        }
    return n;
}

// Pixels of the rectangle that differ between two pictures of one screen.
inline int differingPixels(const vttest::XwdPicture& a, const vttest::XwdPicture& b, const RECT& r)
{
    if (a.width != b.width || a.height != b.height)
        return -1;
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (x >= 0 && y >= 0 && x < a.width && y < a.height && pixelAt(a, x, y) != pixelAt(b, x, y))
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

// The program's frame (at the origin, 420 x 320 unless asked otherwise) with
// the image that `makeImage` gives in an image window (none without
// `makeImage`), and a tool library loaded over it as the program loads a
// tool; the pictures go to `folder`.  The run counts its failures; its
// result is what the test's child process ends with.
class ToolScreenBase {
public:
    ToolScreenBase(std::string display, std::string folder)
        : m_display(std::move(display))
        , m_folder(std::move(folder))
    {
    }

    // 0, or what the child ends with: 2 the display could not be used, 3 no
    // frame, 4 no image window, 5 the tool missing.
    int openWith(CORIMG (*makeImage)(), const char* module, SIZE frameSize = {420, 320})
    {
        if (!vttest::installOn(m_display))
            return 2;
        openImageFrame(frame);
        if (!frame)
            return 3;
        MoveWindow(frame, 0, 0, frameSize.cx, frameSize.cy, TRUE);
        ShowWindow(frame, SW_SHOW);
        InitIpcPrivate(frame, nullptr);
        SetMacroCommandHandler(&DispatchMacroCommand);
        if (makeImage) {
            image = makeImage();
            view = OpenImageWindow(nullptr, image, nullptr, 0);
            if (!view)
                return 4;
        }
        tool = LoadLibrary(module);
        entry = lookUp<InterfaceFunctionProc>("InterfaceFunction");
        return tool ? 0 : 5;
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
        std::string path;
        if (!grab(m_display, pic) || !savePicture(pic, m_folder, name, &path)) {
            fail("the screen could not be read back and kept");
            return false;
        }
        std::fprintf(stderr, "picture: %s\n", path.c_str());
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
    InterfaceFunctionProc entry = nullptr; // the tool's menu entry, null when it has none

private:
    std::string m_display;
    std::string m_folder;
    int m_failures = 0;
};

// The folder of the running test binary.
inline std::string binFolder()
{
    char exe[4096] = "";
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string folder = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string("/tmp/x");
    return folder.substr(0, folder.rfind('/'));
}

inline bool overlap(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A group box of the button class: it frames other controls.
inline bool isGroupBox(HWND window)
{
    char name[32] = {};
    GetClassName(window, name, sizeof name);
    return (std::strcmp(name, "Button") == 0 || std::strcmp(name, "BUTTON") == 0)
        && (GetWindowLong(window, GWL_STYLE) & 0x0F) == BS_GROUPBOX;
}

// What a layout check leaves out and asks for.
struct LayoutRules {
    std::function<bool(HWND)> frames; // controls that frame others, kept out of the overlap check (null: none)
    bool shrunk = false;              // controls at or below the dialog's bottom edge are cut off and not checked
    int expectShown = 0;              // how many controls must show (0: any number)
};

// The dialog as the picture shows it: it shows texts, and its visible
// controls lie inside it and apart from each other; each fault is a failure
// of the run.
inline void checkLayout(ToolScreenBase& run, HWND dialog, const vttest::XwdPicture& pic, const LayoutRules& rules = {})
{
    const RECT placed = screenRect(dialog);
    if (darkPixels(pic, placed) < 300)
        run.fail("the dialog shows no texts");
    std::vector<RECT> controls;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child))
            continue;
        const RECT r = screenRect(child);
        if (rules.shrunk && r.top >= placed.bottom)
            continue;
        if (r.left < placed.left || r.top < placed.top || r.right > placed.right || r.bottom > placed.bottom)
            run.fail("a control reaches beyond its dialog");
        if (!rules.frames || !rules.frames(child))
            controls.push_back(r);
    }
    if (rules.expectShown && static_cast<int>(controls.size()) != rules.expectShown) {
        std::fprintf(stderr, "controls shown: %zu, expected %d\n", controls.size(), rules.expectShown);
        run.fail("the dialog does not show the controls of its part");
    }
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j)
            if (overlap(controls[i], controls[j]))
                run.fail("two controls lie on each other");
}

// Runs the macro `name` of the file `script` in the program on `display`
// (its windows and dialogs open there) with this test's settings, in
// which the full menu was chosen once (so that no menu chooser comes up);
// the macro ends the program (VtAppExit).  Its status and output.
inline batch_run::Outcome runMacroOnScreen(
    const std::string& display, const std::string& script, const std::string& name)
{
    ResolveProgramPaths(testBinaryFolder());
    HKEY root = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, GetRegistrySubKey().c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
            KEY_ALL_ACCESS, nullptr, &root, &disposition)
        == ERROR_SUCCESS) {
        SetRegistryInt(PREFERENCES_SECTION, "PromptForMenuOnStartup", 0, root);
        SetRegistryString(PREFERENCES_SECTION, "LastMenu", "Complete.mnu", root);
        RegCloseKey(root);
    }
    return batch_run::runProgram(
        {"--screen", "-S", script, "-M", name}, -1, 60000, {"DISPLAY=" + display, "VISTREL_BACKEND=screen"});
}

// A screen test of its own suite that runs `body` in a process of its own
// (ManagedScreenTest::runInOwnProcess).
#define TOOL_SCREEN_TEST(Suite, Name, body)                                                                            \
    class Suite : public vttest::ManagedScreenTest { };                                                                \
    TEST_F(Suite, Name)                                                                                                \
    {                                                                                                                  \
        runInOwnProcess(&(body));                                                                                      \
    }

} // namespace toolscreen
