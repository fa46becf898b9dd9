// The type conversion dialogs over the program's frame on a real X server
// (the display named by VT_SCREEN_DISPLAY, else an Xvfb of the test's own)
// with a window manager: each dialog brought up by its menu command on an
// image of the type that asks for it, read back with xwd and kept as
// conv-screens/<dialog>.png under the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at; its text drawn, its controls
// inside it and apart, its numbers shown.
// Skipped when Xvfb, xwd, xwininfo or openbox is not installed.
#include "conv_screen_fixture.h"

#include "ksedit.h"
#include "ui/imagewin.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <vector>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace convdialogscreen {

// A ramp of `type` (one channel or three) over 160 x 120.
CORIMG ramp(int type, int top)
{
    const int channels = type == IMC_RGB ? 3 : 1;
    const bool wide = type == IMC_GRAY12 || type == IMC_GRAY16;
    const CORIMG image = CorImgCreateEx(160, 120, 1, type, 0);
    if (image < 0)
        return image;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    if (!area)
        return image;
    std::vector<WORD> words(160 * 3);
    std::vector<BYTE> bytes(160 * 3);
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 160 * channels; ++x) {
            const int v = (x / channels + y) * top / (160 + 120);
            words[static_cast<size_t>(x)] = static_cast<WORD>(v);
            bytes[static_cast<size_t>(x)] = static_cast<BYTE>(v);
        }
        CorImgWriteRow(area, y, wide ? static_cast<const void*>(words.data()) : bytes.data(), 0);
    }
    CorImgCloseArea(area);
    return image;
}

CORIMG sixteenBit()
{
    return ramp(IMC_GRAY16, 65535);
}

struct Shown {
    const char* caption;
    const char* name;
    int type;
    int top;
    int code;
    std::vector<int> controls; // apart from each other, inside the dialog
    std::vector<int> numbers;  // numeric edits that must show digits
};

void look(convscreen::ToolScreen& run, HWND dialog, const Shown& s)
{
    convscreen::moveTo(dialog, 430, 10);
    vttest::settle(8);
    vttest::XwdPicture pic;
    if (!run.shoot(s.name, pic))
        return;
    const RECT whole = convscreen::screenRect(dialog);
    if (convscreen::darkPixels(pic, whole) < 300)
        run.fail("the dialog shows almost no text");
    std::vector<RECT> rects;
    for (int id : s.controls) {
        HWND item = GetDlgItem(dialog, id);
        if (!item || !IsWindowVisible(item)) {
            run.fail("a control is missing or hidden");
            continue;
        }
        const RECT r = convscreen::screenRect(item);
        if (r.left < whole.left || r.top < whole.top || r.right > whole.right || r.bottom > whole.bottom)
            run.fail("a control lies outside the dialog");
        rects.push_back(r);
    }
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j)
            if (rects[i].left < rects[j].right && rects[j].left < rects[i].right && rects[i].top < rects[j].bottom
                && rects[j].top < rects[i].bottom)
                run.fail("two controls overlap");
    for (int id : s.numbers) {
        HWND edit = reinterpret_cast<HWND>(SendDlgItemMessage(dialog, id, KSM_GETEDIT, 0, 0));
        if (!edit || convscreen::darkPixels(pic, convscreen::screenRect(edit)) < 10)
            run.fail("a number field shows no digits");
    }
}

int showDialogs(const std::string& display)
{
    convscreen::ToolScreen run(display);
    if (const int code = run.open(&sixteenBit))
        return code;
    const std::vector<Shown> dialogs = {
        {"16ビット範囲の選択", "select16bitrange", IMC_GRAY16, 65535, 1, {205, 206, 203, 204, 1011, 209, 1, 2},
            {205, 206, 203, 204}},
        {"12ビット範囲の選択", "select12bitrange", IMC_GRAY12, 4095, 1, {201, 202, 203, 204, 1011, 209, 1, 2},
            {201, 202, 203, 204}},
        {"16ビットから12ビットへの範囲の選択", "select16to12bitrange", IMC_GRAY16, 65535, 9,
            {205, 206, 201, 202, 1011, 209, 1, 2}, {205, 206, 201, 202}},
        {"スケーリング方法", "promotionscale", IMC_GRAY, 255, 11, {1013, 1014, 1015, 1, 2}, {}},
        {"減色", "colorreduction", IMC_RGB, 255, 2, {99, 100, 101, 106, 107, 108, 109, 110, 111, 1, 2}, {}},
    };
    for (const Shown& s : dialogs) {
        const CORIMG image = s.type == IMC_GRAY16 ? run.image : ramp(s.type, s.top);
        if (image != run.image && !OpenImageWindow(nullptr, image, nullptr, 0))
            return 6;
        bool up = false;
        convscreen::pending = {s.caption, [&](HWND dialog) {
                                   up = true;
                                   look(run, dialog, s);
                                   SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
                               }};
        SetTimer(nullptr, 0, 100, convscreen::onDialogUp);
        if (run.menu(image, s.code) != -1)
            run.fail("a cancelled dialog did not answer -1");
        if (!up) {
            std::fprintf(stderr, "FAILED: %s did not come up\n", s.caption);
            run.fail("a dialog did not come up");
        }
    }
    return run.result();
}

TOOL_SCREEN_TEST(ConversionDialogOnX11, EachConversionDialogShowsItsControls, showDialogs)

} // namespace convdialogscreen
