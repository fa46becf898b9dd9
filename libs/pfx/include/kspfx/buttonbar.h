// The tool bar of a tool's window: a row (or rows) of picture buttons that
// send their commands to the window they sit in, with the common tool bar
// messages for their states and layout, and a tip for each button.
//
//   static const pfx::BarButton kButtons[] = {{1001, 0, "Select"}, {0, -1, nullptr}, {1002, 1, "Cut"}};
//   bar.Create(dialog, 102, x, y, kButtons, 3, glyphs);   // glyphs: pictures drawn as text
//   SendMessage(bar.hwnd(), pfx::kTbCheckButton, 1001, MAKELONG(TRUE, 0));
//   SendMessage(bar.hwnd(), pfx::kTbSetRows, MAKEWPARAM(2, TRUE), (LPARAM)&outer);
//
// Why it looks like this: a tool window's bar needs no docking, no
// customising and no bitmap resources; its owner decides every button's
// checked and enabled state (a click only tells the owner), and the
// pictures are small drawings of characters, one character a pixel.
#ifndef KSPFX_BUTTONBAR_H
#define KSPFX_BUTTONBAR_H

#include "kspfx/drawnbar.h"
#include "vtproto/toolproto.h"

#include <string>
#include <vector>

namespace pfx {

// Tool bar messages (the common controls' numbers).  Enable and check:
// wParam the command, LOWORD(lParam) the state; TRUE when the bar has the
// button.  The tests answer -1 for a command the bar does not have.
inline constexpr UINT kTbEnableButton = WM_USER + 1;
inline constexpr UINT kTbCheckButton = WM_USER + 2;
inline constexpr UINT kTbIsButtonEnabled = WM_USER + 9;
inline constexpr UINT kTbIsButtonChecked = WM_USER + 10;
inline constexpr UINT kTbButtonCount = WM_USER + 24;
// The index of a command's button, -1 when there is none.
inline constexpr UINT kTbCommandToIndex = WM_USER + 25;
// wParam an index, lParam a RECT that receives the button's rectangle.
inline constexpr UINT kTbGetItemRect = WM_USER + 29;
// LOWORD(wParam) the rows wanted, lParam null or a RECT that receives the
// bar's outer rectangle (screen coordinates) after the layout.
inline constexpr UINT kTbSetRows = WM_USER + 39;
inline constexpr UINT kTbGetRows = WM_USER + 40;
// wParam a command, lParam null or a buffer of 128 bytes: the button's tip;
// its length.
inline constexpr UINT kTbGetButtonText = WM_USER + 45;

// One button: its command (0: a separator, which begins a new row), its
// picture (an index into the bar's glyphs, -1 none) and its tip.
struct BarButton {
    UINT id;
    int glyph;
    const char* tip;
};

// The pictures: `count` drawings of `height` rows of `width` characters,
// one after the other; '.' is the button's face, any other character the
// colour `colour` gives it (enabled or not).
struct BarGlyphs {
    int width = 16;
    int height = 15;
    const char* const* rows = nullptr;
    int count = 0;
    COLORREF (*colour)(char c, bool enabled) = nullptr;
};

class VTSYS_API ButtonBar : public DrawnBar {
public:
    static constexpr int kButtonWidth = 23;
    static constexpr int kButtonHeight = 22;

    ButtonBar();
    ~ButtonBar() override;
    ButtonBar(const ButtonBar&) = delete;
    ButtonBar& operator=(const ButtonBar&) = delete;

    // A child of `parent` with id `id` at (x, y), its buttons in one row.
    // False when it cannot be made.
    bool Create(HWND parent, UINT id, int x, int y, const BarButton* buttons, int count, const BarGlyphs& glyphs);
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    struct Button {
        UINT id = 0;
        int glyph = -1;
        std::string tip;
        bool checked = false;
        bool enabled = true;
        RECT rect {};
    };
    int indexOf(UINT id) const;
    int buttonAt(POINT pt) const override;
    // The buttons in `rows` rows of equal length, a separator ending a row
    // early; the bar takes their size.
    void layOut(int rows);
    void paint(HDC dc) override;
    void released(int index, POINT pt) override;
    void addTips();

    std::vector<Button> m_buttons;
    BarGlyphs m_glyphs;
    int m_rows = 1;
    HWND m_tips = nullptr;
};

} // namespace pfx

#endif // KSPFX_BUTTONBAR_H
