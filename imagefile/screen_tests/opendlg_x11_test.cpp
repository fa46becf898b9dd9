// The open dialog with Info, Preview, Options and automatic contrast on a
// real X server (the display VT_SCREEN_DISPLAY names, else an Xvfb of the
// test's own) with a window manager, over the program's frame: the
// template's controls show inside the dialog with their texts, a file of
// the folder remembered is chosen and comes back as the list, and loads
// at its size.  The dialog is read back with xwd and kept as
// open-dialog.png under file-screens/ of the build's bin folder (or in
// VT_SCREENSHOT_DIR) for a person to look at.  Skipped when Xvfb, xwd,
// xwininfo or openbox is missing.
#include "tool_screen.h"

#include "vtdisplay/display.h"
#include "vtfile32.h"
#include "vtutil/settings.h"

#include "corimg.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include "frame_sets.h"

#include <tiffio.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Named, so that the unity build keeps these apart from other screen tests.
namespace openscreen {

bool writeGreyTiff(const std::string& path, int width, int height)
{
    return frame_sets::writeGreyTiff(path, width, height, 8, [](int x, int y) { return (x * 4 + y * 2) & 0xFF; });
}

std::string screenFolder()
{
    return toolscreen::binFolder() + "/file-screens";
}

CORIMG smallImage()
{
    return toolscreen::greyImage(64, 48, [](int x, int y) { return x * 3 + y; });
}

// The hook's dialog made from the template: the window holding Info (100)
// and the automatic-contrast box (370).
HWND g_template = nullptr;

BOOL CALLBACK findTemplateIn(HWND window, LPARAM)
{
    if (GetDlgItem(window, 100) && GetDlgItem(window, 370)) {
        g_template = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK findTemplate(HWND topLevel, LPARAM)
{
    EnumChildWindows(topLevel, &findTemplateIn, 0);
    return g_template ? FALSE : TRUE;
}

// A control of the template where the screen shows it.
QRect screenRectOf(HWND control)
{
    const HWND standIn = GetParent(g_template);
    QWidget* panel = standIn ? vtdisplay::widgetOf(standIn) : nullptr;
    if (!panel)
        return {};
    RECT r {};
    GetClientRect(control, &r);
    return QRect(panel->mapToGlobal(vtdisplay::clientOffsetIn(standIn, control)), QSize(r.right, r.bottom));
}

bool shown(HWND control)
{
    return control && (GetWindowLong(control, GWL_STYLE) & WS_VISIBLE);
}

int showOpenDialog(const std::string& display)
{
    toolscreen::ToolScreenBase run(display, screenFolder());
    if (const int code = run.openWith(&smallImage, "VTFILE32"))
        return code;
    InitializeStdFile(run.frame);
    char pattern[] = "/tmp/vtopenx11-XXXXXX";
    if (!mkdtemp(pattern))
        return 6;
    const std::string folder = pattern;
    const std::string chosen = folder + "/cells 01.tif";
    if (!writeGreyTiff(chosen, 120, 90) || !writeGreyTiff(folder + "/cells 02.tif", 30, 20))
        return 7;
    if (HKEY root = OpenRootKey(run.frame, 1, KEY_ALL_ACCESS)) {
        SetRegistryString("FilePreferences", "LastOpenPath", folder.c_str(), root);
        SetRegistryString("FilePreferences", "LastOpenFormat", "tif", root);
        CloseRootKey(root);
    }

    int attempts = 0;
    std::function<void()> drive = [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        g_template = nullptr;
        EnumWindows(&findTemplate, 0);
        if ((!dialog || !g_template || screenRectOf(g_template).isEmpty()) && ++attempts < 200) {
            QTimer::singleShot(50, drive);
            return;
        }
        if (!dialog || !g_template) {
            run.fail("the open dialog with its template did not come up");
            if (dialog)
                QMetaObject::invokeMethod(dialog, "reject", Qt::DirectConnection);
            PostMessage(run.frame, WM_NULL, 0, 0);
            return;
        }
        dialog->selectFile(QString::fromStdString(chosen));
        // The name field has the keys from the start, and a field being
        // typed in keeps its text: the name goes in as the user types it.
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"); name && name->hasFocus())
            name->setText(QString::fromStdString(std::filesystem::path(chosen).filename().string()));
        vttest::settle(20);
        const HWND info = GetDlgItem(g_template, 100), preview = GetDlgItem(g_template, 101);
        const HWND options = GetDlgItem(g_template, 555), contrast = GetDlgItem(g_template, 370);
        if (!shown(info) || !shown(preview) || !shown(contrast))
            run.fail("Info, Preview or the automatic-contrast box does not show");
        if (!options || shown(options))
            run.fail("Options shows for TIFF");
        vttest::XwdPicture screen;
        if (!toolscreen::grab(run.display(), screen)) {
            run.fail("the screen could not be read back");
        } else {
            const QRect frame = dialog->frameGeometry();
            std::vector<QRect> placed;
            for (HWND c : {info, preview, contrast}) {
                const QRect r = screenRectOf(c);
                placed.push_back(r);
                if (!frame.contains(r))
                    run.fail("a template control lies outside the dialog");
                if (toolscreen::darkPixels(screen, RECT {r.left(), r.top(), r.right(), r.bottom()}) < 20)
                    run.fail("a template control shows no text");
            }
            for (size_t i = 0; i < placed.size(); ++i)
                for (size_t j = i + 1; j < placed.size(); ++j)
                    if (placed[i].intersects(placed[j]))
                        run.fail("two template controls lie on each other");
            const QRect area = frame & QRect(0, 0, screen.width, screen.height);
            vttest::XwdPicture cut;
            cut.width = area.width();
            cut.height = area.height();
            for (int y = 0; y < area.height(); ++y)
                for (int x = 0; x < area.width(); ++x)
                    cut.pixels.push_back(
                        screen.pixels[static_cast<size_t>(y + area.top()) * screen.width + x + area.left()]);
            std::string path;
            if (!toolscreen::savePicture(cut, screenFolder(), "open-dialog", &path))
                run.fail("the picture could not be kept");
            else
                std::fprintf(stderr, "picture: %s\n", path.c_str());
        }
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        // The modal loop waits for a window message to see that it ended.
        PostMessage(run.frame, WM_NULL, 0, 0);
    };
    QTimer::singleShot(100, drive);
    HGLOBAL list = StdFileMultiSelectEx(run.frame);
    if (!list) {
        run.fail("OK gives no list");
    } else {
        char path[MAX_PATH] = {};
        if (StdFileCountFilesInList(list) != 1 || StdFileGetFileNameFromList(list, 0, path) != 1 || path != chosen)
            run.fail("the list is not the file chosen");
        GlobalFree(list);
        const LONG image = StdFileLoad(run.frame, chosen.c_str(), nullptr, nullptr);
        WORD size[2] = {};
        if (image < 0 || CorImgControl(image, COR_CTL_SIZE, 0, 0, size) != 0 || size[0] != 120 || size[1] != 90)
            run.fail("the file chosen does not load at its size");
        if (image >= 0)
            CorImgFree(image);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return run.result();
}

class OpenDialogOnX11 : public vttest::ManagedScreenTest { };

TEST_F(OpenDialogOnX11, TemplateShowsBesideTheListAndTheChosenFileComesBack)
{
    runInOwnProcess(showOpenDialog);
}

} // namespace openscreen
