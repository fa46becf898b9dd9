// The new image dialog and the information pages on the screen, opened by
// their menu commands in the program's main frame: the dialogs are painted
// on the system's dialog face colour with their texts in place, the new
// image dialog's estimate shows the overflow and disables the create
// button, the information pages step with Next and Prev and a click on an
// area of the picture hands its link to the desktop's opener.  With
// VT_SCREENSHOT_DIR set the dialogs are kept there as PNG files for a
// person to look at (on an X server also as the server shows them in the
// window manager's frame, as name-x11.png, when xwd, xwininfo and
// ImageMagick's convert are installed).
#include "app.h"
#include "screen_fixture.h"
#include "screen_helpers.h"
#include "model/programinfo.h"
#include "model/record.h"
#include "model/strings_app.h"
#include "ui/imagewin.h"
#include "ui/info_pages.h"
#include "ui/mainframe.h"

#include "corimg.h"
#include "vtdisplay/display.h"
#include "vtsys/shellopen.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <string>
#include <vector>

namespace newimage_on_screen {

using screen_test::ClientPicture;
using screen_test::keepWithManagerFrame;
using screen_test::paintedPicture;
using screen_test::pumpScreen;
using screen_test::showMainFrame;
using screen_test::textOf;

// Keeps the picture as name.png when asked to; on an X server also the
// server's picture of the window in the manager's frame, as name-x11.png,
// with the client's contents from Qt's picture.
void keep(HWND window, const QImage& picture, const std::string& name)
{
    keepWithManagerFrame(window, picture, name, ClientPicture::FromQt);
}

// Pixels darker than mid grey in the client area of `control` (or a part of
// it) in the picture of its dialog.
int darkIn(const QImage& picture, HWND dialog, HWND control, QRect part = {})
{
    const QPoint at = vtdisplay::clientOffsetIn(dialog, control);
    RECT client {};
    GetClientRect(control, &client);
    if (part.isNull())
        part = QRect(0, 0, client.right, client.bottom);
    int dark = 0;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            if (picture.valid(at.x() + x, at.y() + y) && qGray(picture.pixel(at.x() + x, at.y() + y)) < 128)
                ++dark;
    return dark;
}

QRgb faceColour()
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    return qRgb(GetRValue(face), GetGValue(face), GetBValue(face));
}

// The colour at a point of the dialog's client area.
QRgb colourAt(const QImage& picture, HWND dialog, int x, int y)
{
    const QPoint at = vtdisplay::clientOffsetIn(dialog, dialog);
    return picture.pixel(at.x() + x, at.y() + y);
}

HWND findOwnWindow(const std::string& caption)
{
    struct Search {
        const std::string& caption;
        HWND found;
    } search {caption, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (!IsWindowVisible(window) || textOf(window) != s->caption)
                return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// What runs inside the dialog's modal loop: the timer waits for the dialog
// to have stood for half a second, then hands it to `steps`, which ends it.
struct Plan {
    std::string caption;
    std::function<void(HWND)> steps;
    UINT_PTR timer = 0;
    int ticks = 0, waited = 0;
    bool ran = false;
};
Plan g_plan;

void CALLBACK onTimer(HWND, UINT, UINT_PTR, DWORD)
{
    HWND dialog = findOwnWindow(g_plan.caption);
    g_plan.ticks = dialog ? g_plan.ticks + 1 : 0;
    if (!dialog && ++g_plan.waited > 200) {
        // Nothing came in ten seconds: whatever window is open is closed so
        // that the test fails instead of waiting for ever.
        KillTimer(nullptr, g_plan.timer);
        ADD_FAILURE() << "no window \"" << g_plan.caption << "\" came";
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM) -> BOOL {
                if (window != GetMainWindow() && IsWindowVisible(window))
                    SendMessage(window, WM_COMMAND, IDCANCEL, 0);
                return TRUE;
            },
            0);
        return;
    }
    if (g_plan.ticks < 10)
        return;
    KillTimer(nullptr, g_plan.timer);
    g_plan.ran = true;
    g_plan.steps(dialog);
}

void commandWithDialog(HWND frame, UINT id, const std::string& caption, std::function<void(HWND)> steps)
{
    g_plan = Plan {caption, std::move(steps)};
    g_plan.timer = SetTimer(nullptr, 0, 50, &onTimer);
    SendMessage(frame, WM_COMMAND, id, 0);
    KillTimer(nullptr, g_plan.timer);
    pumpScreen();
}

void setEdit(HWND dialog, int id, const char* text)
{
    SetDlgItemText(dialog, id, text);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

class NewImageInfoOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(showMainFrame(frame));
        UpdateWindow(frame);
        pumpScreen();
    }
    void TearDown() override
    {
        vtsys::shell::setLinkLauncher({});
        DestroyWindow(frame);
        SetMainWindow(nullptr);
    }
    HWND frame = nullptr;
};

struct NewImageSeen {
    std::string resolution, width, height, frames, memory, overflow;
    bool createEnabled = false, createEnabledAtOverflow = true;
    QRgb background = 0;
    int memoryDark = 0, widthDark = 0, typeDark = 0;
    QSize size;
};

TEST_F(NewImageInfoOnScreen, TheNewImageDialogShowsItsFieldsOnTheDialogFace)
{
    HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS);
    ASSERT_NE(root, nullptr);
    for (auto [name, value] : {std::pair {"Class", 6}, {"Width", 640}, {"Height", 480}, {"Resolution", 300},
             {"Unit", 2}, {"NumberOfFrames", 3}})
        SetRegistryInt("FileNew", name, value, root);
    CloseRootKey(root);
    ResetStatementBuffer();
    SetRecordingFlag(1);

    NewImageSeen seen;
    commandWithDialog(frame, 101, "Create New Image", [&](HWND dialog) {
        seen.resolution = textOf(GetDlgItem(dialog, 1102));
        seen.width = textOf(GetDlgItem(dialog, 1103));
        seen.height = textOf(GetDlgItem(dialog, 1104));
        seen.frames = textOf(GetDlgItem(dialog, 1111));
        seen.memory = textOf(GetDlgItem(dialog, 1109));
        seen.createEnabled = IsWindowEnabled(GetDlgItem(dialog, IDOK)) != 0;
        QImage picture = paintedPicture(dialog);
        seen.size = picture.size();
        // Below the buttons on the right nothing is drawn but the dialog's face.
        RECT cancel {};
        GetWindowRect(GetDlgItem(dialog, IDCANCEL), &cancel);
        POINT below {cancel.left + 4, cancel.bottom + 40};
        ScreenToClient(dialog, &below);
        seen.background = colourAt(picture, dialog, below.x, below.y);
        seen.memoryDark = darkIn(picture, dialog, GetDlgItem(dialog, 1109));
        seen.widthDark = darkIn(picture, dialog, GetDlgItem(dialog, 1103));
        seen.typeDark = darkIn(picture, dialog, GetDlgItem(dialog, 1101));
        keep(dialog, picture, "new-image");

        setEdit(dialog, 1103, "65536");
        seen.overflow = textOf(GetDlgItem(dialog, 1109));
        seen.createEnabledAtOverflow = IsWindowEnabled(GetDlgItem(dialog, IDOK)) != 0;
        keep(dialog, paintedPicture(dialog), "new-image-overflow");
        setEdit(dialog, 1103, "640");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(g_plan.ran) << "command 101 did not show the dialog";

    EXPECT_EQ(seen.resolution, "300");
    EXPECT_EQ(seen.width, "640");
    EXPECT_EQ(seen.height, "480");
    EXPECT_EQ(seen.frames, "3");
    EXPECT_EQ(seen.memory, "1,843,200 bytes"); // 640 x 2 x 480 x 3
    EXPECT_TRUE(seen.createEnabled);
    EXPECT_EQ(seen.overflow, "<overflow>");
    EXPECT_FALSE(seen.createEnabledAtOverflow);
    EXPECT_EQ(seen.background, faceColour()) << "the dialog is not painted in the face colour";
    EXPECT_NE(seen.background, qRgb(255, 255, 255));
    EXPECT_GT(seen.memoryDark, 40) << "the estimate is not painted";
    EXPECT_GT(seen.widthDark, 10) << "the width is not painted";
    EXPECT_GT(seen.typeDark, 20) << "the type is not painted";
    EXPECT_GT(seen.size.width(), 300);
    EXPECT_GT(seen.size.height(), 150);

    // Created: a window of the sequence, and the statement recorded.
    HWND view = GetActiveImageWindow();
    ASSERT_NE(view, nullptr);
    const ImageWindowRecord* record = GetImageWindowRecord(view);
    ASSERT_NE(record, nullptr);
    LONG frames = 0;
    CorImgControl(record->image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(RecordedText(), "\tret = VtWsCreateEx(640, 480, 300, IMC_GRAY16, 3)\n");
    SetRecordingFlag(0);
}

struct PageSeen {
    int page = -1;
    bool prev = false, next = false;
    int pictureDark = 0;
    QRgb pictureFace = 0;
    QImage picture;
};

TEST_F(NewImageInfoOnScreen, TheInformationPagesStepAndOpenTheirLinks)
{
    std::vector<std::vector<std::string>> opened;
    vtsys::shell::setLinkLauncher([&](const std::vector<std::string>& argv) {
        opened.push_back(argv);
        return true;
    });
    std::vector<PageSeen> pages;
    QSize size;
    commandWithDialog(frame, 706, "Learn More", [&](HWND dialog) {
        HWND picture = GetDlgItem(dialog, IDC_INFO_PICTURE);
        auto note = [&](const std::string& name) {
            PageSeen s;
            s.page = CurrentInfoPage(dialog);
            s.prev = IsWindowEnabled(GetDlgItem(dialog, IDC_INFO_PREV)) != 0;
            s.next = IsWindowEnabled(GetDlgItem(dialog, IDC_INFO_NEXT)) != 0;
            const QImage shot = paintedPicture(dialog);
            size = shot.size();
            s.pictureDark = darkIn(shot, dialog, picture);
            s.pictureFace = colourAt(shot, dialog, 5, 5);
            const QPoint at = vtdisplay::clientOffsetIn(dialog, picture);
            s.picture = shot.copy(at.x(), at.y(), kInfoPictureWidth, kInfoPictureHeight);
            keep(dialog, shot, name);
            pages.push_back(s);
        };
        note("info-page-1");
        // A click in the middle of the first page's first area.
        const InfoPage first = ParseInfoPage(InfoPageFragments()[0]);
        if (!first.areas.empty()) {
            const std::vector<int>& c = first.areas[0].coords;
            SendMessage(picture, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((c[0] + c[2]) / 2, (c[1] + c[3]) / 2));
            SendMessage(picture, WM_LBUTTONUP, 0, MAKELPARAM((c[0] + c[2]) / 2, (c[1] + c[3]) / 2));
        }
        SendMessage(picture, WM_LBUTTONUP, 0, MAKELPARAM(2, 2)); // beside every area
        const int last = static_cast<int>(InfoPageFragments().size()) - 1;
        for (int i = 0; i < last; ++i) {
            SendMessage(dialog, WM_COMMAND, IDC_INFO_NEXT, 0);
            note("info-page-" + std::to_string(i + 2));
        }
        SendMessage(dialog, WM_COMMAND, IDC_INFO_PREV, 0);
        note("info-page-back");
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    ASSERT_TRUE(g_plan.ran) << "command 706 did not show the dialog";
    ASSERT_GE(pages.size(), 3u);

    EXPECT_EQ(pages.front().page, 0);
    EXPECT_FALSE(pages.front().prev);
    EXPECT_TRUE(pages.front().next);
    const PageSeen& lastPage = pages[pages.size() - 2];
    EXPECT_EQ(lastPage.page, static_cast<int>(InfoPageFragments().size()) - 1);
    EXPECT_TRUE(lastPage.prev);
    EXPECT_FALSE(lastPage.next);
    EXPECT_EQ(pages.back().page, lastPage.page - 1);
    for (const PageSeen& s : pages) {
        EXPECT_GT(s.pictureDark, 500) << "page " << s.page << " shows too little";
        EXPECT_EQ(s.pictureFace, faceColour()) << "page " << s.page;
    }
    // Each page looks different.
    EXPECT_NE(pages[0].picture, pages[1].picture);
    EXPECT_NE(pages[1].picture, pages[2].picture);
    // The picture area of 800 x 600 and the buttons below it.
    EXPECT_GE(size.width(), kInfoPictureWidth);
    EXPECT_GT(size.height(), kInfoPictureHeight + 20);

    const InfoPage first = ParseInfoPage(InfoPageFragments()[0]);
    ASSERT_FALSE(first.areas.empty());
    ASSERT_EQ(opened.size(), 1u) << "the click beside the areas opened something, or the one on an area nothing";
    EXPECT_EQ(opened[0], (std::vector<std::string> {"xdg-open", first.areas[0].href}));
}

} // namespace newimage_on_screen
