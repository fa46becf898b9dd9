// File Save As on a real X server (the display VT_SCREEN_DISPLAY names,
// else an Xvfb of the test's own) with a window manager: the program's
// frame with a grey image, the Save As dialog with the compression and bits
// lists beside the file list, read back with xwd and kept as
// file-screens/save-as.png beside the test binary (or in
// VT_SCREENSHOT_DIR) for a person to look at.  The lists must show their
// items, and the choice made in them must reach the file written.  Skipped
// when Xvfb, xwd, xwininfo, openbox or xdotool (which types on the type
// list as the user would) is not installed.
#include "batch_run.h"
#include "tool_screen.h"

#include "model/aoistate.h"
#include "model/programinfo.h"
#include "model/record.h"
#include "ui/fileopen.h"
#include "vtfile32.h"

#include "vtdisplay/display.h"
#include "vtsys/commdlg.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>
#include "frame_sets.h"

#include <tiffio.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>
#include <string>
#include <unistd.h>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace saveasscreen {

constexpr int kCompression = 212;
constexpr int kBits = 222;
constexpr int kOptions = 555;

CORIMG ramp()
{
    return toolscreen::greyImage(96, 64, [](int x, int y) { return (x * 2 + y) & 0xFF; });
}

// The hook's child dialog: the window holding both lists.
HWND findHookDialog()
{
    struct Search {
        HWND found = nullptr;
        static HWND inside(HWND parent)
        {
            for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                if (GetDlgItem(c, kCompression) && GetDlgItem(c, kBits))
                    return c;
                if (HWND deeper = inside(c))
                    return deeper;
            }
            return nullptr;
        }
        static BOOL CALLBACK each(HWND top, LPARAM self)
        {
            auto* s = reinterpret_cast<Search*>(self);
            s->found = inside(top);
            return s->found ? FALSE : TRUE;
        }
    } search;
    EnumWindows(&Search::each, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string selectedText(HWND dialog, int id)
{
    char text[128] = {};
    HWND list = GetDlgItem(dialog, id);
    const LRESULT at = SendMessage(list, CB_GETCURSEL, 0, 0);
    if (at >= 0)
        SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
    return text;
}

// Entry `target` of the list chosen as the user does: the arrow keys on
// the focused list, through xdotool on the display.
void chooseByKeys(QComboBox* list, int target, const std::string& display)
{
    list->setFocus();
    vttest::settle(4);
    const int steps = target - list->currentIndex();
    std::string keys;
    for (int i = 0; i < (steps < 0 ? -steps : steps); ++i)
        keys += steps < 0 ? " Up" : " Down";
    vttest::runCommand("DISPLAY=" + display + " xdotool key --delay 30" + keys + " 2>&1");
    vttest::settle(12);
}

// A fresh folder of that name below the test binaries' folder.
std::string freshScreenDir(const char* name)
{
    const std::string dir = toolscreen::binFolder() + "/" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// File > Save As (SaveImageAs) with `act` run on the file dialog and the
// hook dialog of its lists once both are shown (the dialog moved to 20, 20);
// a failure of `run` when they never came up, the dialog was never driven
// or Save As did not save.
void saveAsDriven(toolscreen::ToolScreenBase& run, const std::function<void(QFileDialog*, HWND)>& act)
{
    int attempts = 0;
    bool driven = false;
    std::function<void()> drive = [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        HWND hook = findHookDialog();
        if ((!dialog || !hook || !IsWindowVisible(hook)) && ++attempts < 200) {
            QTimer::singleShot(50, drive);
            return;
        }
        driven = true;
        if (!dialog || !hook) {
            run.fail("the Save As dialog with its lists did not come up");
            if (dialog)
                QMetaObject::invokeMethod(dialog, "reject", Qt::DirectConnection);
            return;
        }
        dialog->move(20, 20);
        vttest::settle(20);
        act(dialog, hook);
    };
    QTimer::singleShot(100, drive);
    const int result = SaveImageAs();
    if (!driven)
        run.fail("the dialog was never driven");
    if (result != 0)
        run.fail("Save As did not save");
}

int showSaveAs(const std::string& display)
{
    toolscreen::ToolScreenBase run(display, toolscreen::binFolder() + "/file-screens");
    if (const int code = run.openWith(&ramp, "VTFILE32"))
        return code;
    const std::string dir = freshScreenDir("savedlg-screen");
    saveAsDriven(run, [&](QFileDialog* dialog, HWND hook) {
        if (selectedText(hook, kCompression) != "None")
            run.fail("the compression list does not show None first");
        if (selectedText(hook, kBits) != "8")
            run.fail("the bits list does not show 8");
        vttest::XwdPicture pic;
        if (run.shoot("save-as", pic)) {
            // Where the child dialog is on the screen: its place in the
            // file dialog's panel, which Qt puts into the dialog.
            const HWND panel = GetParent(hook);
            QWidget* widget = vtdisplay::widgetOf(panel);
            RECT client {};
            GetClientRect(hook, &client);
            const QPoint at = widget ? widget->mapToGlobal(vtdisplay::clientOffsetIn(panel, hook)) : QPoint();
            const QRect placed(at, QSize(client.right, client.bottom));
            const RECT lists {placed.left(), placed.top(), placed.right() + 1, placed.bottom() + 1};
            if (!widget || toolscreen::darkPixels(pic, lists) < 100)
                run.fail("the lists beside the file list show no text");
            if (!dialog->frameGeometry().contains(placed))
                run.fail("the lists lie outside the dialog");
        }
        // A typed name ending in the type's extension follows the type.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        // Chosen as the user does: the X server's keys on the focused
        // type list.
        const auto chooseType = [&](const char* pattern) {
            int target = -1;
            for (int i = 0; types && i < types->count(); ++i)
                if (types->itemText(i).contains(pattern))
                    target = i;
            if (target < 0)
                return;
            chooseByKeys(types, target, display);
        };
        if (!name || !types) {
            run.fail("the name field or the type list is missing");
        } else {
            name->setText("shot.tif");
            chooseType("*.jpg");
            if (name->text() != "shot.jpg")
                run.fail(("the type change left the name " + name->text().toStdString()).c_str());
            if (selectedText(hook, kCompression) != "JPEG")
                run.fail(("the lists do not follow the type: " + selectedText(hook, kCompression)).c_str());
            if (!IsWindowVisible(GetDlgItem(hook, kOptions)))
                run.fail("JPEG shows no Options button");
            vttest::XwdPicture jpeg;
            run.shoot("save-as-jpeg", jpeg);
            chooseType("*.tif");
            if (name->text() != "shot.tif")
                run.fail("the change back did not rename the file");
        }
        // LZW, as a click in the list would choose it.
        HWND list = GetDlgItem(hook, kCompression);
        const LRESULT n = SendMessage(list, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i)
            if (SendMessage(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == 6) {
                SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
                SendMessage(hook, WM_COMMAND, MAKEWPARAM(kCompression, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
            }
        dialog->selectFile(QString::fromStdString(dir + "/shot"));
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    });
    TIFF* tif = TIFFOpen((dir + "/shot.tif").c_str(), "r");
    if (!tif) {
        run.fail("no shot.tif written");
    } else {
        uint16_t compression = 0;
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
        if (compression != COMPRESSION_LZW)
            run.fail("the compression chosen in the list was not written");
        TIFFClose(tif);
    }
    std::filesystem::remove_all(dir);
    return run.result();
}

class SaveAsOnX11 : public vttest::DrivenScreenTest { };

TEST_F(SaveAsOnX11, ListsShowBesideTheFileListAndTheirChoiceIsWritten)
{
    runInOwnProcess(showSaveAs);
}

// ---- Save As of an image with an area of interest ----

constexpr int kWidth = 160, kHeight = 120;
constexpr RECT kArea {20, 15, 120, 90}; // inclusive: 101 x 76 pixels

int sampleAt(int x, int y)
{
    return (x * 3 + y * 5) & 0xFF;
}

CORIMG pattern()
{
    return toolscreen::greyImage(kWidth, kHeight, &sampleAt);
}

// The 8-bit grey samples of a one-page TIFF read with libtiff, row by row;
// its size in width and height (0 when it cannot be read).
std::vector<int> tiffGrey(const std::string& path, uint32_t& width, uint32_t& height)
{
    width = height = 0;
    std::vector<int> samples;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return samples;
    uint16_t bits = 0, channels = 1;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &channels);
    if (bits == 8 && channels == 1) {
        std::vector<uint8_t> row(width);
        for (uint32_t y = 0; y < height; ++y) {
            if (TIFFReadScanline(tif, row.data(), y, 0) < 0)
                break;
            samples.insert(samples.end(), row.begin(), row.end());
        }
    }
    TIFFClose(tif);
    return samples;
}

// The whole image as a TIFF the replay loads: written with libtiff.
bool writePattern(const std::string& path)
{
    return frame_sets::writeGreyTiff(
        path, kWidth, kHeight, 8, [](int x, int y) { return static_cast<uint8_t>(sampleAt(x, y)); });
}

// The question File Close asks about an unsaved image: a window of the
// program's caption holding the question's text.
HWND saveChangesQuestion()
{
    HWND dialog = FindWindow(nullptr, GetAppName().c_str());
    return dialog && GetDlgItem(dialog, 1094) ? dialog : nullptr;
}

bool g_asked = false;

void CALLBACK answerCancel(HWND, UINT, UINT_PTR id, DWORD)
{
    if (HWND dialog = saveChangesQuestion()) {
        KillTimer(nullptr, id);
        g_asked = true;
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    }
}

int saveAreaAndReplay(const std::string& display)
{
    toolscreen::ToolScreenBase run(display, toolscreen::binFolder() + "/file-screens");
    if (const int code = run.openWith(&pattern, "VTFILE32"))
        return code;
    const std::string dir = freshScreenDir("savearea-screen");
    // A processed image, not saved yet, with the exact area.
    CorImgControl(run.image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    ApplyRectAoi(run.view, kArea);
    TIFFSetWarningHandler(nullptr);
    SetRecordingFlag(1);
    ResetStatementBuffer();
    bool driven = false;
    int attempts = 0;
    std::function<void()> drive = [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog && ++attempts < 200) {
            QTimer::singleShot(50, drive);
            return;
        }
        driven = dialog != nullptr;
        if (!dialog)
            return;
        vttest::settle(10);
        dialog->selectFile(QString::fromStdString(dir + "/screen.tif"));
        // The name field has the keys from the start, and a field being
        // typed in keeps its text: the name goes in as the user types it.
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"); name && name->hasFocus())
            name->setText("screen.tif");
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    };
    QTimer::singleShot(100, drive);
    // File > Save As.
    SendMessage(run.frame, WM_COMMAND, 105, 0);
    SetRecordingFlag(0);
    if (!driven)
        run.fail("the Save As dialog did not come up");

    // What the screen wrote: the area's pixels (read with libtiff).
    const int areaWidth = kArea.right - kArea.left + 1, areaHeight = kArea.bottom - kArea.top + 1;
    std::vector<int> expected;
    for (int y = kArea.top; y <= kArea.bottom; ++y)
        for (int x = kArea.left; x <= kArea.right; ++x)
            expected.push_back(sampleAt(x, y));
    uint32_t width = 0, height = 0;
    const std::vector<int> screen = tiffGrey(dir + "/screen.tif", width, height);
    if (static_cast<int>(width) != areaWidth || static_cast<int>(height) != areaHeight || screen != expected)
        run.fail(
            ("the screen did not write the area: " + std::to_string(width) + " x " + std::to_string(height)).c_str());

    // The recorded statement, replayed headless after the same area on the
    // same image, writes the same pixels.
    const std::string recorded = RecordedText();
    const std::string quoted = "\"" + dir + "/screen.tif\"";
    const size_t at = recorded.find("VtWsSaveAs(" + quoted);
    if (at == std::string::npos) {
        run.fail(("no VtWsSaveAs recorded: " + recorded).c_str());
    } else if (!writePattern(dir + "/source.tif")) {
        run.fail("the source image could not be written");
    } else {
        std::string statement = recorded.substr(at, recorded.find('\n', at) - at);
        statement.replace(statement.find(quoted), quoted.size(), "\"" + dir + "/replay.tif\"");
        const std::string macro = dir + "/replay.vtm";
        batch_run::writeText(macro,
            "Sub Main()\r\n Dim doc As Long, ret As Long, vtRect(0 To 3) As Long\r\n"
            " doc = VtWsLoad(\""
                + dir + "/source.tif\", \"tif\")\r\n vtRect(0) = " + std::to_string(kArea.left)
                + ": vtRect(1) = " + std::to_string(kArea.top) + ": vtRect(2) = " + std::to_string(kArea.right)
                + ": vtRect(3) = " + std::to_string(kArea.bottom) + "\r\n ret = VtAoiCreateBox(vtRect(0))\r\n Print "
                + statement + "\r\nEnd Sub\r\n");
        const batch_run::Outcome o = batch_run::runProgram({"--headless", "-S", macro, "-M", "Main"});
        if (o.status != 0 || o.out != " 0 \n")
            run.fail(("the replay failed: " + o.out + o.err).c_str());
        const std::vector<int> replay = tiffGrey(dir + "/replay.tif", width, height);
        if (replay != screen)
            run.fail(
                ("the replay wrote other pixels: " + std::to_string(width) + " x " + std::to_string(height)).c_str());
    }

    // Only the area went into the file: File Close asks before the image
    // goes (answered Cancel, so the window stays).
    LONG modified = 0;
    CorImgControl(run.image, COR_CTL_MODIFIED, 0, 0, &modified);
    if (modified == 0)
        run.fail("the image counts as saved");
    g_asked = false;
    SetTimer(nullptr, 0, 100, answerCancel);
    SendMessage(run.frame, WM_COMMAND, 103, 0);
    if (!g_asked)
        run.fail("File Close did not ask about the unsaved image");
    if (!IsWindow(run.view))
        run.fail("the image window closed after Cancel");
    std::filesystem::remove_all(dir);
    return run.result();
}

TEST_F(SaveAsOnX11, AnAreaSavedOnScreenReplaysHeadlessToTheSamePixelsAndTheImageStaysUnsaved)
{
    runInOwnProcess(saveAreaAndReplay);
}

// ---- Save As of a 16-bit image as JPEG 2000 ----

constexpr int kDeepWidth = 40, kDeepHeight = 30;

int deepSampleAt(int x, int y)
{
    return (x * 1601 + y * 2311 + x * y * 7) & 0xFFFF;
}

CORIMG deepImage()
{
    const CORIMG image = CorImgCreateEx(kDeepWidth, kDeepHeight, 1, IMC_GRAY16, 0);
    if (image < 0)
        return image;
    if (CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr)) {
        for (int y = 0; y < kDeepHeight; ++y) {
            auto* row = static_cast<uint16_t*>(CorImgGetRowPtr(area, y));
            for (int x = 0; x < kDeepWidth && row; ++x)
                row[x] = static_cast<uint16_t>(deepSampleAt(x, y));
        }
        CorImgCloseArea(area);
    }
    return image;
}

// The samples of a grey JPEG 2000 file as opj_decompress reads them, and
// its largest value; empty when it cannot be read.
std::vector<int> opjGrey(const std::string& path, const std::string& dir, int& width, int& height, int& maxval)
{
    width = height = maxval = 0;
    const std::string out = dir + "/opj.pgm";
    if (std::system(("opj_decompress -i '" + path + "' -o '" + out + "' > /dev/null 2>&1").c_str()) != 0)
        return {};
    std::ifstream in(out, std::ios::binary);
    std::string magic;
    in >> magic;
    // The header may hold comment lines (opj_decompress names itself).
    const auto number = [&in] {
        int value = 0;
        while (in >> std::ws && in.peek() == '#')
            in.ignore(1 << 16, '\n');
        in >> value;
        return value;
    };
    width = number();
    height = number();
    maxval = number();
    in.get();
    std::vector<int> samples;
    if (magic != "P5")
        return samples;
    for (int i = 0; i < width * height && in; ++i) {
        const int high = in.get();
        samples.push_back(maxval > 255 ? (high << 8 | in.get()) : high);
    }
    return samples;
}

// A 16-bit grey image: the type list offers JPEG 2000, choosing it keeps
// the bits list at 16, and the file written holds 16-bit samples (read by
// opj_decompress) close to the image's at the remembered quality.
int saveDeepAsJpeg2000(const std::string& display)
{
    toolscreen::ToolScreenBase run(display, toolscreen::binFolder() + "/file-screens");
    if (const int code = run.openWith(&deepImage, "VTFILE32"))
        return code;
    const std::string dir = freshScreenDir("savedeep-screen");
    saveAsDriven(run, [&](QFileDialog* dialog, HWND hook) {
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        int target = -1;
        for (int i = 0; types && i < types->count(); ++i)
            if (types->itemText(i).contains("*.jp2"))
                target = i;
        if (target < 0) {
            run.fail("the type list offers no JPEG 2000 for a 16-bit image");
            QMetaObject::invokeMethod(dialog, "reject", Qt::DirectConnection);
            return;
        }
        // Chosen as the user does: the keys on the focused type list.
        chooseByKeys(types, target, display);
        if (types->currentIndex() != target)
            run.fail("JPEG 2000 could not be chosen in the type list");
        if (selectedText(hook, kBits) != "16")
            run.fail(("the bits list shows " + selectedText(hook, kBits) + " for JPEG 2000").c_str());
        vttest::XwdPicture pic;
        run.shoot("save-as-jp2-16bit", pic);
        dialog->selectFile(QString::fromStdString(dir + "/deep.jp2"));
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"); name && name->hasFocus())
            name->setText("deep.jp2");
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    });
    int width = 0, height = 0, maxval = 0;
    const std::vector<int> theirs = opjGrey(dir + "/deep.jp2", dir, width, height, maxval);
    if (width != kDeepWidth || height != kDeepHeight || maxval != 65535
        || theirs.size() != static_cast<size_t>(kDeepWidth * kDeepHeight)) {
        run.fail(("deep.jp2 is not a 16-bit grey file of the image: " + std::to_string(width) + " x "
            + std::to_string(height) + ", maximum " + std::to_string(maxval))
                     .c_str());
    } else {
        double sum = 0;
        for (int y = 0; y < kDeepHeight; ++y)
            for (int x = 0; x < kDeepWidth; ++x) {
                const double d = theirs[static_cast<size_t>(y * kDeepWidth + x)] - deepSampleAt(x, y);
                sum += d * d;
            }
        const double psnr = sum == 0 ? 99.0 : 10.0 * std::log10(65535.0 * 65535.0 * kDeepWidth * kDeepHeight / sum);
        if (psnr < 20.0)
            run.fail(("deep.jp2 is far from the image: " + std::to_string(psnr) + " dB").c_str());
    }
    std::filesystem::remove_all(dir);
    return run.result();
}

TEST_F(SaveAsOnX11, ASixteenBitImageIsOfferedJpeg2000AndSavedAtSixteenBits)
{
    runInOwnProcess(saveDeepAsJpeg2000);
}

} // namespace saveasscreen
