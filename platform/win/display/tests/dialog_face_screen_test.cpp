// A dialog on the screen (Qt's offscreen platform) stands in the face
// colour its controls are drawn on: the free space between them, the
// label's own background and the check box's all read as COLOR_3DFACE, and
// a dialog that answers WM_CTLCOLORDLG with a brush of its own gets that.
#include "screen_shots.h"
#include "vtdisplay/display.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <QImage>

namespace dialog_face_screen_test {

HBRUSH g_ownBrush = nullptr;

INT_PTR CALLBACK plainProc(HWND, UINT msg, WPARAM, LPARAM)
{
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

INT_PTR CALLBACK ownBrushProc(HWND, UINT msg, WPARAM, LPARAM)
{
    if (msg == WM_CTLCOLORDLG)
        return reinterpret_cast<INT_PTR>(g_ownBrush);
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

QRgb rgbOf(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

QImage shotOf(DLGPROC proc)
{
    const VtDlgItem items[] = {
        {401, "STATIC", "Sample interval:", WS_VISIBLE, 0, 7, 7, 60, 10},
        {402, "BUTTON", "Do not ask again", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 7, 24, 90, 12},
        {IDOK, "BUTTON", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 120, 60, 50, 14},
    };
    const VtDlgTemplate tmpl {nullptr, 0, "Face", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 40, 40, 180, 80,
        items, static_cast<int>(sizeof items / sizeof items[0]), nullptr, 0};
    HWND dialog = CreateDialogIndirect(nullptr, &tmpl, nullptr, proc);
    if (!dialog)
        return {};
    UpdateWindow(dialog);
    screen_shots::pump();
    QImage shot = vtdisplay::grabWindow(dialog).convertToFormat(QImage::Format_RGB32);
    DestroyWindow(dialog);
    screen_shots::pump();
    return shot;
}

TEST(DialogOnScreen, StandsInTheFaceColourOrItsOwnBrush)
{
    ASSERT_TRUE(vtdisplay::installScreenBackend());
    const QImage plain = shotOf(plainProc);
    ASSERT_FALSE(plain.isNull());
    const QRgb face = rgbOf(GetSysColor(COLOR_3DFACE));
    // Free space below the controls and at the right of the label.
    EXPECT_EQ(plain.pixel(4, plain.height() - 4), face);
    EXPECT_EQ(plain.pixel(plain.width() / 2, 6), face);
    EXPECT_EQ(plain.pixel(plain.width() - 4, plain.height() / 3), face);

    g_ownBrush = CreateSolidBrush(RGB(200, 220, 240));
    const QImage own = shotOf(ownBrushProc);
    ASSERT_FALSE(own.isNull());
    EXPECT_EQ(own.pixel(4, own.height() - 4), qRgb(200, 220, 240));
    DeleteObject(g_ownBrush);
    plain.save(QString::fromStdString(screen_shots::folder() + "/dialog-face.png"));
}

} // namespace dialog_face_screen_test

namespace dialog_group_box_test {

struct Shot {
    QImage image;
    RECT box {}; // the check box in the picture's coordinates
};

Shot shotWith(bool groupBox)
{
    // The group box comes before the check box it surrounds, as dialog
    // templates often list them: it lies above the check box.
    const VtDlgItem items[] = {
        {403, "BUTTON", "Frame", WS_VISIBLE | BS_GROUPBOX, 0, 7, 7, 150, 50},
        {402, "BUTTON", "Inside the frame", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 0, 16, 24, 90, 12},
    };
    const VtDlgTemplate tmpl {nullptr, 0, "Group", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 40, 40, 180, 80,
        groupBox ? items : items + 1, groupBox ? 2 : 1, nullptr, 0};
    HWND dialog = CreateDialogIndirect(nullptr, &tmpl, nullptr, dialog_face_screen_test::plainProc);
    if (!dialog)
        return {};
    UpdateWindow(dialog);
    screen_shots::pump();
    Shot s;
    s.image = vtdisplay::grabWindow(dialog).convertToFormat(QImage::Format_RGB32);
    GetWindowRect(GetDlgItem(dialog, 402), &s.box);
    POINT corner {0, 0};
    ClientToScreen(dialog, &corner);
    // The picture holds the client area only when its size is the client's.
    RECT client {};
    GetClientRect(dialog, &client);
    if (s.image.width() == client.right && s.image.height() == client.bottom)
        OffsetRect(&s.box, -corner.x, -corner.y);
    else {
        RECT frame {};
        GetWindowRect(dialog, &frame);
        OffsetRect(&s.box, -frame.left, -frame.top);
    }
    DestroyWindow(dialog);
    screen_shots::pump();
    return s;
}

TEST(DialogOnScreen, AGroupBoxAboveItsControlsLeavesThemShowing)
{
    ASSERT_TRUE(vtdisplay::installScreenBackend());
    const Shot alone = shotWith(false), framed = shotWith(true);
    ASSERT_FALSE(alone.image.isNull());
    ASSERT_FALSE(framed.image.isNull());
    ASSERT_EQ(alone.box.left, framed.box.left);
    ASSERT_GT(alone.box.right - alone.box.left, 10);
    const QRgb face = dialog_face_screen_test::rgbOf(GetSysColor(COLOR_3DFACE));
    int differing = 0, drawn = 0;
    for (int y = alone.box.top; y < alone.box.bottom; ++y)
        for (int x = alone.box.left; x < alone.box.right; ++x) {
            const QRgb a = alone.image.pixel(x, y);
            drawn += a != face;
            differing += a != framed.image.pixel(x, y);
        }
    EXPECT_GT(drawn, 20) << "the check box draws its box and label";
    EXPECT_EQ(differing, 0) << "the frame above the check box covers it";
    framed.image.save(QString::fromStdString(screen_shots::folder() + "/dialog-group-box.png"));
}

} // namespace dialog_group_box_test
