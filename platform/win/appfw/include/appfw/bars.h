// Control bars: bars docked along an edge of a frame, the status bar with
// its panes, and a plain button tool bar.
#ifndef APPFW_BARS_H
#define APPFW_BARS_H

#include "appfw/frame.h"
#include "appfw/window.h"

#include <string>
#include <vector>

namespace appfw {

class VTSYS_API ControlBar : public Window {
public:
    ControlBar();
    ~ControlBar() override;

    // Creates the bar as a child of the frame with the given control id and
    // adds it to the frame's bars.  `style` holds window styles and one
    // CBRS_ALIGN_ side.
    bool createBar(FrameWnd* frame, DWORD style, UINT id, const char* className = nullptr);

    UINT barId() const { return m_barId; }
    FrameWnd* frame() const { return m_frame; }
    // The side the bar is docked on (CBRS_ALIGN_TOP / _BOTTOM / _LEFT / _RIGHT).
    DWORD dockSide() const { return m_side; }
    void setDockSide(DWORD side) { m_side = side; }
    bool isHorizontal() const { return (m_side & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0; }
    // Which sides the bar may dock on (CBRS_ALIGN_ flags).
    void enableDocking(DWORD sides) { m_dockable = sides; }
    DWORD dockableSides() const { return m_dockable; }

    // A floating bar is left out of the frame's layout; its position is
    // kept (screen coordinates) for the bar state.
    bool isFloating() const { return m_floating; }
    void setFloating(bool floating, POINT where = POINT {0, 0});
    POINT floatingPoint() const { return m_floatPoint; }

    // Thickness across the docking edge (height of a horizontal bar, width
    // of a vertical one), for a bar that is `length` long.
    virtual int calcFixedThickness(bool horizontal, int length) const;

    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    friend class FrameWnd;
    FrameWnd* m_frame = nullptr;
    UINT m_barId = 0;
    DWORD m_side = CBRS_ALIGN_TOP;
    DWORD m_dockable = 0;
    bool m_floating = false;
    POINT m_floatPoint {0, 0};
    int m_thickness = 26;
};

// Pane styles.
constexpr UINT SBPS_NORMAL = 0x0000;
constexpr UINT SBPS_NOBORDERS = 0x0100;
constexpr UINT SBPS_POPOUT = 0x0200;
constexpr UINT SBPS_OWNERDRAW = 0x1000;
constexpr UINT SBPS_DISABLED = 0x04000000;
constexpr UINT SBPS_STRETCH = 0x08000000;
// Window style of the status bar: a size grip at the right end.
constexpr DWORD SBARS_SIZEGRIP = 0x0100;

// Status bar messages understood by the bar window (for code that talks to
// it through messages).
constexpr UINT SB_SETTEXT = WM_USER + 1;
constexpr UINT SB_GETTEXT = WM_USER + 2;
constexpr UINT SB_GETTEXTLENGTH = WM_USER + 3;
constexpr UINT SB_SETPARTS = WM_USER + 4;
constexpr UINT SB_GETPARTS = WM_USER + 6;
constexpr UINT SB_SETMINHEIGHT = WM_USER + 8;
constexpr UINT SB_GETRECT = WM_USER + 10;

class VTSYS_API StatusBar : public ControlBar {
public:
    struct Pane {
        UINT id = 0;
        UINT style = SBPS_NORMAL;
        int width = 0; // pixels; a stretching pane takes what is left
        std::string text;
    };

    StatusBar();

    // Bottom-aligned child of the frame (style: WS_CHILD | WS_VISIBLE |
    // CBRS_BOTTOM by default, SBARS_SIZEGRIP for a grip).
    bool create(FrameWnd* frame, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);

    // One pane per id; ID_SEPARATOR gives an empty pane.  Pane 0 stretches.
    // Other ids take their text from the application's string table and a
    // width that fits it.
    bool setIndicators(const UINT* ids, int count);
    int paneCount() const { return static_cast<int>(m_panes.size()); }
    int commandToIndex(UINT id) const; // -1 when absent
    UINT itemId(int index) const;
    void getPaneInfo(int index, UINT& id, UINT& style, int& width) const;
    void setPaneInfo(int index, UINT id, UINT style, int width);
    UINT paneStyle(int index) const;
    void setPaneStyle(int index, UINT style);
    int paneWidth(int index) const;
    void setPaneWidth(int index, int width);
    std::string paneText(int index) const;
    bool setPaneText(int index, const std::string& text, bool update = true);
    // Pane rectangle in client coordinates (empty for a pane of width 0).
    RECT itemRect(int index) const;
    // The pane at a client point, -1 when none.
    int hitTest(POINT pt) const;
    void setMinHeight(int height);
    int minHeight() const { return m_minHeight; }
    // Recomputes the pane rectangles (after width or style changes).
    void recalcPanes();

    int calcFixedThickness(bool horizontal, int length) const override;
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Space around panes: left and top border, gap between panes.
    static constexpr int kBorderX = 0;
    static constexpr int kBorderY = 2;
    static constexpr int kGap = 2;

protected:
    virtual void drawPanes(HDC dc);

    std::vector<Pane> m_panes;
    std::vector<RECT> m_rects;
    int m_minHeight = 0;
    HFONT m_font = nullptr;
};

// Button styles of the tool bar.
constexpr UINT TBBS_BUTTON = 0x0000;
constexpr UINT TBBS_SEPARATOR = 0x0001;
constexpr UINT TBBS_CHECKBOX = 0x0002;
constexpr UINT TBBS_CHECKED = 0x0100;
constexpr UINT TBBS_DISABLED = 0x0400;

// A row of buttons that send their command to the frame.  Drawing is the
// program's (a later tool bar builds on this seam): the bar only lays
// buttons out, hit-tests them and keeps their state.
class VTSYS_API ToolBar : public ControlBar {
public:
    struct Button {
        UINT id = 0;
        UINT style = TBBS_BUTTON;
        int image = -1;
    };

    ToolBar();
    bool create(FrameWnd* frame, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
    // ID_SEPARATOR makes a separator.
    void setButtons(const UINT* ids, int count);
    int buttonCount() const { return static_cast<int>(m_buttons.size()); }
    const Button& button(int index) const { return m_buttons.at(static_cast<size_t>(index)); }
    int commandToIndex(UINT id) const;
    void setButtonStyle(int index, UINT style);
    void setSizes(SIZE button, SIZE image);
    RECT itemRect(int index) const;
    int hitTest(POINT pt) const;

    int calcFixedThickness(bool horizontal, int length) const override;
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    std::vector<Button> m_buttons;
    SIZE m_buttonSize {23, 22};
    SIZE m_imageSize {16, 15};
    int m_pressed = -1;
};

} // namespace appfw

#endif // APPFW_BARS_H
