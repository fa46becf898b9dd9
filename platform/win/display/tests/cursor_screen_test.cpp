// A module's cursor with a picture of its own is shown as that picture
// with its hot spot (Qt's offscreen platform); the system's cursors keep
// the style's shapes.
#include "vtdisplay/display.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace cursor_screen_test {

// Uses its own address to find the module it is part of, so the test registers and loads the
// picture under one and the same handle.
HINSTANCE thisModule()
{
    return vtsysModuleFromAddress(reinterpret_cast<const void*>(&thisModule));
}

TEST(CursorOnScreen, AModulesPictureShowsWithItsHotSpot)
{
    ASSERT_TRUE(vtdisplay::installScreenBackend());
    HWND frame = CreateWindowEx(
        0, "STATIC", "Cursor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 120, 80, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(frame);
    QWidget* widget = vtdisplay::widgetOf(frame);
    ASSERT_NE(widget, nullptr);

    // Top row first. The picture differs from its mirror images, so a flipped one fails: mirrored
    // left to right, the '#' at (0, 0) would become '.'.
    const char* rows[] = {"#o..", "o#..", "....", "...#"};
    // Four wide, four high, hot spot at x 1 and y 2; the two differ so that swapping them would
    // show.
    const VtCursorImage picture {4, 4, 1, 2, rows};
    ASSERT_TRUE(vtsysRegisterCursorImage(thisModule(), MAKEINTRESOURCE(77), &picture));
    SetCursor(LoadCursor(thisModule(), MAKEINTRESOURCE(77)));
    const QCursor shown = widget->cursor();
    EXPECT_EQ(shown.shape(), Qt::BitmapCursor);
    EXPECT_EQ(shown.hotSpot(), QPoint(1, 2));
    // qRgb() gives alpha 255, so the colour comparisons below also require black and white to be
    // fully opaque.
    const QImage image = shown.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(4, 4));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0)) << "'#' is black";
    EXPECT_EQ(image.pixel(1, 0), qRgb(255, 255, 255)) << "'o' is white";
    EXPECT_EQ(qAlpha(image.pixel(2, 0)), 0) << "'.' is transparent";
    EXPECT_EQ(image.pixel(3, 3), qRgb(0, 0, 0));

    // The picture is still set at this point, so this also covers changing from it to a system
    // shape.
    SetCursor(LoadCursor(nullptr, IDC_CROSS));
    EXPECT_EQ(widget->cursor().shape(), Qt::CrossCursor);
    DestroyWindow(frame);
}

} // namespace cursor_screen_test
