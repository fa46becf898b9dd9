// The tree-view control on the screen (Qt's offscreen platform), in a
// dialog: the rows shown are drawn where the control lays them out, each
// label with its text, children indented below their parent; the selected
// label in the highlight colours, the others not; a "-" box before an
// expanded item, a "+" box before a collapsed one, dotted lines joining
// siblings; a click on a "+" as the user makes it expands the item and
// tells the dialog.  The picture is kept as display-screens/tree-screen.png
// beside the test binary for a person to look at.
#include "screen_shots.h"
#include "vtdisplay/display.h"
#include "vtsys/harness.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace treeview_screen_test {

constexpr int kTree = 310;
std::vector<UINT> g_notes;

INT_PTR CALLBACK dialogProc(HWND, UINT msg, WPARAM, LPARAM lParam)
{
    if (msg == WM_NOTIFY) {
        const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
        if (nm->idFrom == static_cast<UINT_PTR>(kTree))
            g_notes.push_back(nm->code);
        return FALSE;
    }
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

HTREEITEM add(HWND tree, HTREEITEM parent, const char* text)
{
    TVINSERTSTRUCT is {};
    is.hParent = parent;
    is.hInsertAfter = TVI_LAST;
    is.item.mask = TVIF_TEXT;
    is.item.pszText = const_cast<char*>(text);
    return TreeView_InsertItem(tree, &is);
}

// A label's place in the picture and what is drawn there.
struct LabelLook {
    QRect rect;
    int dark = 0;      // text pixels on the base colour
    int highlight = 0; // pixels of the highlight colour
    int light = 0;     // text pixels on the highlight
    int area = 0;
};

LabelLook lookOf(const QImage& shot, HWND dialog, HWND tree, HTREEITEM item)
{
    RECT lr {};
    EXPECT_TRUE(TreeView_GetItemRect(tree, item, &lr, TRUE));
    LabelLook look;
    look.rect = QRect(vtdisplay::clientOffsetIn(dialog, tree) + QPoint(lr.left, lr.top),
        QSize(lr.right - lr.left, lr.bottom - lr.top));
    const QRgb hl = QApplication::palette().color(QPalette::Highlight).rgb();
    const int hlText = qGray(QApplication::palette().color(QPalette::HighlightedText).rgb());
    for (int y = look.rect.top() + 1; y < look.rect.bottom(); ++y)
        for (int x = look.rect.left() + 1; x < look.rect.right(); ++x) {
            const QRgb c = shot.pixel(x, y);
            ++look.area;
            look.highlight += (c & 0xFFFFFF) == (hl & 0xFFFFFF);
            look.dark += qGray(c) < 110;
            look.light += std::abs(qGray(c) - hlText) < 40 && (c & 0xFFFFFF) != (hl & 0xFFFFFF);
        }
    return look;
}

TEST(TreeViewOnScreen, RowsButtonsLinesAndTheSelectionAreDrawnWhereTheControlLaysThemOut)
{
    ASSERT_TRUE(vtdisplay::installScreenBackend());
    const VtDlgItem items[] = {
        {kTree, WC_TREEVIEW, "",
            WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
            0, 4, 4, 150, 100},
        {IDOK, "BUTTON", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 100, 110, 50, 14},
    };
    const VtDlgTemplate tmpl {nullptr, 0, "Macro functions", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 40, 40,
        160, 130, items, static_cast<int>(sizeof items / sizeof items[0]), nullptr, 0};
    HWND dialog = CreateDialogIndirect(nullptr, &tmpl, nullptr, dialogProc);
    ASSERT_TRUE(dialog);
    HWND tree = GetDlgItem(dialog, kTree);
    ASSERT_TRUE(tree);
    HTREEITEM counting = add(tree, TVI_ROOT, "Counting");
    HTREEITEM cells = add(tree, counting, "Count_Cells");
    HTREEITEM objects = add(tree, counting, "Measure_Objects");
    HTREEITEM images = add(tree, TVI_ROOT, "Images");
    HTREEITEM sharpen = add(tree, images, "Sharpen");
    ASSERT_TRUE(counting && cells && objects && images && sharpen);
    TreeView_Expand(tree, counting, TVE_EXPAND);
    TreeView_SelectItem(tree, objects);
    SetFocus(GetDlgItem(dialog, IDOK)); // selection shown without the focus (TVS_SHOWSELALWAYS)
    UpdateWindow(dialog);
    screen_shots::pump();

    QImage shot = vtdisplay::grabWindow(dialog).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());
    const QRgb base = QApplication::palette().color(QPalette::Base).rgb();
    const QPoint origin = vtdisplay::clientOffsetIn(dialog, tree);

    // Rows from the top, one row height apart; children one indent further in.
    const int rowH = static_cast<int>(SendMessage(tree, TVM_GETITEMHEIGHT, 0, 0));
    const int indent = static_cast<int>(SendMessage(tree, TVM_GETINDENT, 0, 0));
    const LabelLook lCounting = lookOf(shot, dialog, tree, counting);
    const LabelLook lCells = lookOf(shot, dialog, tree, cells);
    const LabelLook lObjects = lookOf(shot, dialog, tree, objects);
    const LabelLook lImages = lookOf(shot, dialog, tree, images);
    EXPECT_EQ(lCells.rect.top(), lCounting.rect.top() + rowH);
    EXPECT_EQ(lImages.rect.top(), lCounting.rect.top() + 3 * rowH);
    EXPECT_EQ(lCells.rect.left(), lCounting.rect.left() + indent);
    EXPECT_EQ(lImages.rect.left(), lCounting.rect.left());

    // Unselected labels: dark text on the base colour, no highlight.
    for (const LabelLook* l : {&lCounting, &lCells, &lImages}) {
        EXPECT_GT(l->dark, 8) << "a label shows its text";
        EXPECT_EQ(l->highlight, 0) << "only the selection is highlighted";
    }
    // The selected label: the highlight colour with its text in the highlighted-text colour.
    EXPECT_GT(lObjects.highlight, lObjects.area / 2);
    EXPECT_GT(lObjects.light, 8);

    // The boxes: centred in the column before the label, "-" for the
    // expanded item, "+" for the collapsed one.
    auto boxCentre
        = [&](const LabelLook& l) { return QPoint(l.rect.left() - 3 - indent + indent / 2, l.rect.center().y()); };
    for (const LabelLook* l : {&lCounting, &lImages}) {
        const QPoint c = boxCentre(*l);
        EXPECT_NE(shot.pixel(c.x() - 4, c.y()), base) << "the box's left edge";
        EXPECT_NE(shot.pixel(c.x() + 4, c.y()), base) << "the box's right edge";
        EXPECT_NE(shot.pixel(c.x() - 1, c.y()), base) << "the minus stroke";
        EXPECT_EQ(shot.pixel(c.x() - 3, c.y() - 3), base) << "the inside of the box";
    }
    EXPECT_EQ(shot.pixel(boxCentre(lCounting) + QPoint(0, -2)), base) << "an expanded item shows '-'";
    EXPECT_NE(shot.pixel(boxCentre(lImages) + QPoint(0, -2)), base) << "a collapsed item shows '+'";
    // A leaf has no box.
    const QPoint leaf = boxCentre(lCells);
    EXPECT_EQ(shot.pixel(leaf.x() - 4, leaf.y() - 3), base);

    // The dotted line of the roots passes down the root column between
    // Counting and Images, through the rows of Counting's children.
    {
        const int x = boxCentre(lCounting).x();
        int drawn = 0;
        for (int y = lCells.rect.top(); y < lObjects.rect.bottom(); ++y)
            drawn += shot.pixel(x, y) != base;
        EXPECT_GT(drawn, rowH / 2) << "dotted: about every other pixel";
        EXPECT_LT(drawn, 2 * rowH);
        // Nothing drawn past the labels of the rows shown.
        int stray = 0;
        for (int y = lImages.rect.bottom() + 2; y < origin.y() + 90; ++y)
            for (int px = origin.x(); px < origin.x() + 100; ++px)
                stray += shot.pixel(px, y) != base;
        EXPECT_EQ(stray, 0) << "the collapsed child is not drawn";
    }

    const std::string kept = screen_shots::folder() + "/tree-screen.png";
    EXPECT_TRUE(shot.save(QString::fromStdString(kept)));
    std::printf("screenshot: %s\n", kept.c_str());

    // The user clicks the "+" of Images.
    {
        QWidget* top = vtdisplay::widgetOf(dialog);
        ASSERT_TRUE(top);
        const QPoint where = boxCentre(lImages);
        QMouseEvent press(
            QEvent::MouseButtonPress, where, top->mapToGlobal(where), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(
            QEvent::MouseButtonRelease, where, top->mapToGlobal(where), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        g_notes.clear();
        QCoreApplication::sendEvent(top, &press);
        screen_shots::pump();
        QCoreApplication::sendEvent(top, &release);
        screen_shots::pump();
    }
    EXPECT_EQ(g_notes, (std::vector<UINT> {TVN_ITEMEXPANDING, TVN_ITEMEXPANDED, NM_CLICK}));
    EXPECT_EQ(TreeView_GetItemState(tree, images, TVIS_EXPANDED), static_cast<UINT>(TVIS_EXPANDED));
    QImage after = vtdisplay::grabWindow(dialog).convertToFormat(QImage::Format_RGB32);
    const LabelLook lSharpen = lookOf(after, dialog, tree, sharpen);
    EXPECT_EQ(lSharpen.rect.top(), lImages.rect.top() + rowH);
    EXPECT_GT(lSharpen.dark, 8) << "the child shows now";
    EXPECT_EQ(after.pixel(boxCentre(lImages) + QPoint(0, -2)), base) << "and its parent shows '-'";
    EXPECT_EQ(TreeView_GetSelection(tree), objects) << "a click on the box does not select";
    DestroyWindow(dialog);
}

} // namespace treeview_screen_test
