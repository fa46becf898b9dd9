// The splitter bar: a thin horizontal bar between two child windows of
// one parent stacked one above the other, dragged up and down to share the
// height between them.  After a completed drag the bar lays the two
// windows out again and sends kSplitterMoved (wParam 0, lParam 0) to the
// parent, which may lay out the rest of its contents.
//
//   vtutil::SplitterBar bar;
//   bar.Create(WS_CHILD | WS_VISIBLE, rect, page, 999);
//   bar.SetMinimumDistances(top, bottom);
//   bar.Attach(upperGrid, lowerGrid);
#ifndef VTUTIL_SPLITTER_H
#define VTUTIL_SPLITTER_H

#include "vtsys/windows.h"

namespace vtutil {

inline constexpr UINT kSplitterMoved = 2024;

class VTSYS_API SplitterBar {
public:
    SplitterBar();
    ~SplitterBar();
    SplitterBar(const SplitterBar&) = delete;
    SplitterBar& operator=(const SplitterBar&) = delete;

    // The bar's window (class "CSplitterBar", no title); false when it
    // could not be made.
    bool Create(DWORD style, const RECT& rect, HWND parent, int id);
    HWND Window() const { return m_window; }
    // The least distance of the bar from the parent's top and bottom
    // (pixels; 0 when not set).
    void SetMinimumDistances(int top, int bottom);
    // Binds the panes: the bar goes across the upper pane's bottom edge,
    // as wide as it, and both panes are laid out.
    void Attach(HWND upper, HWND lower);
    // The panes laid out again at the bar's place.
    void Layout();
    // Ends a drag without moving anything.
    void CancelDrag();
    bool Dragging() const { return m_dragging; }
    // Where the cursor is held while dragging (screen coordinates, the
    // bottom edge excluded); empty when not dragging.
    RECT CursorLimits() const { return m_dragging ? m_clip : RECT {}; }

    // The window procedure's handling (splitter.cpp).
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

private:
    HWND m_window = nullptr;
    HWND m_upper = nullptr;
    HWND m_lower = nullptr;
    int m_minTop = 0;
    int m_minBottom = 0;
    bool m_dragging = false;
    RECT m_startRect {};
    RECT m_lastDrawn {};
    bool m_drawn = false;
    // Distance of the press below the bar's top: the bar keeps it while
    // it follows the cursor.
    int m_grab = 0;
    RECT m_clip {};

    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool topRange(int& low, int& high) const;
    int barTopAt(LPARAM cursor) const;
    RECT barRectAt(int top) const;
    void invertFeedback(const RECT& rect) const;
    void moveFeedback(const RECT& rect);
    void stopDragging();
    void paint();
    void pressed(LPARAM where);
    void released(LPARAM where);
};

} // namespace vtutil

#endif // VTUTIL_SPLITTER_H
