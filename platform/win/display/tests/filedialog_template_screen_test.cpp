// The Open dialog on the screen with a template for the hook's dialog: the
// template's button and check box show beside the file list, a click on
// the button reaches the hook, choosing a file in Qt's list sends
// CDN_SELCHANGE and the file dialog then answers CDM_GETSPEC with its
// name, another type sends CDN_TYPECHANGE with the type list in step, and
// the file dialog's own buttons follow CDM_SETCONTROLTEXT and
// CDM_HIDECONTROL.  Once under Qt's offscreen platform, once on a real X
// server with a window manager (real pointer clicks with xdotool; the
// dialog captured with xwd -id and kept as
// display-screens/filedialog-template.png beside the test binary, or in
// VT_SCREENSHOT_DIR).
#include "screen_shots.h"
#include "vtdisplay/display.h"
#include "vtsys/commdlg.h"
#include "vtsys/windows.h"
#include "vttest/x11.h"
#include "vttest/x11_fixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Named: the tests are compiled together with others of the same names.
namespace filedialog_template_screen {
namespace {

using namespace std::chrono_literals;

// The control ids come back in the log: a click on the Info button is heard as "click 100".
constexpr int kInfo = 100;
constexpr int kContrast = 370;
// Names the template both where it is registered, in kPanel, and where it is asked for, in
// openRecord(); the two must agree.
constexpr int kTemplate = 7302;

// Positions and sizes are in dialog units, inside the 80 by 44 of kPanel; the lower control ends
// at 26 + 12 = 38.
const VtDlgItem kItems[] = {
    {kInfo, "BUTTON", "Info", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 6, 6, 60, 14},
    {kContrast, "BUTTON", "Auto contrast", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 6, 26, 70, 12},
};
// A child without a frame of its own, to be placed in the file dialog. The 2 is the number of
// entries in kItems and has to follow it.
const VtDlgTemplate kPanel {nullptr, kTemplate, "", WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_SETFONT, 0, 0, 80, 44,
    kItems, 2, "MS Sans Serif", 8};

// Links the hook with the code that drives the dialog: the driver finds the panel through
// hookDialog, and the test compares events with the expected order. Each run starts by resetting
// it, so that no old window or event is taken for a new one.
struct Log {
    HWND hookDialog = nullptr;
    std::vector<std::string> events; // in order: "click 100", "sel b.tif", "type 2 list 1", "ok"
};
Log g_log;

// Asks twice: first without a buffer for the length, then for the text. The length includes the
// terminating NUL, so "b.tif" needs 6 and the last character is cut off again. An answer of 0 or
// less becomes "-", which the hook takes as no selection.
std::string spec(HWND fileDialog)
{
    const LRESULT need = SendMessage(fileDialog, CDM_GETSPEC, 0, 0);
    if (need <= 0)
        return "-";
    std::string text(static_cast<size_t>(need), '\0');
    SendMessage(fileDialog, CDM_GETSPEC, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(text.size() - 1);
    return text;
}

// Turns each notification of interest into one line of the log and answers 0, so nothing is
// refused. Questions about the selection, folder and type go to the parent, as it is the parent
// that answers the CDM_ messages.
UINT_PTR CALLBACK hook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND fileDialog = GetParent(dialog);
    if (message == WM_INITDIALOG) {
        g_log.hookDialog = dialog;
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        g_log.events.push_back("click " + std::to_string(LOWORD(wParam)));
        return TRUE;
    }
    if (message != WM_NOTIFY)
        return 0;
    const auto* n = reinterpret_cast<const OFNOTIFYA*>(lParam);
    if (n->hdr.code == CDN_INITDONE) {
        // The two buttons belong to the file dialog, not to the template. geometryOf() later reads
        // the effect back from Qt's button box.
        SendMessage(fileDialog, CDM_SETCONTROLTEXT, IDOK, reinterpret_cast<LPARAM>(static_cast<const char*>("Add")));
        SendMessage(fileDialog, CDM_HIDECONTROL, IDCANCEL, 0);
    } else if (n->hdr.code == CDN_SELCHANGE) {
        const std::string name = spec(fileDialog);
        // The folder's first read may pass through an empty selection.
        if (name != "-")
            g_log.events.push_back("sel " + name);
    } else if (n->hdr.code == CDN_FOLDERCHANGE) {
        char folder[MAX_PATH] = "";
        // Logs the path from its last slash on, because the temporary folder's name changes from
        // run to run: a path ending in "/sub" gives "folder /sub".
        SendMessage(fileDialog, CDM_GETFOLDERPATH, sizeof folder, reinterpret_cast<LPARAM>(folder));
        g_log.events.push_back(std::string("folder ") + std::strrchr(folder, '/'));
    } else if (n->hdr.code == CDN_TYPECHANGE) {
        // The record counts types from 1 and the list counts rows from 0, so the two are in step
        // when they read "type 1 list 0".
        g_log.events.push_back("type " + std::to_string(n->lpOFN->nFilterIndex) + " list "
            + std::to_string(SendDlgItemMessage(fileDialog, FILEDLG_TYPE_LIST, CB_GETCURSEL, 0, 0)));
    } else if (n->hdr.code == CDN_FILEOK) {
        // Asks for the selection again instead of taking lpstrFile, which shows that CDM_GETSPEC
        // still answers while OK is being handled.
        g_log.events.push_back("ok " + spec(fileDialog));
    }
    return 0;
}

using screen_shots::pump;

// A folder with three image names and a folder of two more in it.
std::string makeFolder()
{
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/vttmpldlg-XXXXXX";
    if (!mkdtemp(folder))
        return "";
    const std::string sub = std::string(folder) + "/sub";
    // Made before the files, two of which go into it.
    mkdir(sub.c_str(), 0755);
    // The contents do not matter, as the dialog only lists names; the files just have to exist for
    // OFN_FILEMUSTEXIST.
    for (const char* name : {"a.tif", "b.tif", "c.jpg", "sub/d.tif", "sub/e.tif"})
        std::ofstream(std::string(folder) + "/" + name) << "x";
    return folder;
}

// The row of `name` in the dialog's list once the folder has been read,
// in the list's viewport coordinates (empty when it is not there yet).
QRect rowOf(QFileDialog* dialog, const QString& name, QAbstractItemView*& view)
{
    // Qt's own file dialog holds a list view and a detailed tree view under these object names and
    // shows one of them. The one in use is handed back through `view`, which callers need for the
    // viewport; it is null when neither is found.
    view = dialog->findChild<QAbstractItemView*>("listView");
    if (!view || !view->isVisible())
        view = dialog->findChild<QAbstractItemView*>("treeView");
    if (!view || !view->model())
        return {};
    // Rows are counted under the root index, which is the folder on show, not under the root of
    // the file system model. After a change to "sub" the same loop sees d.tif and e.tif.
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row) {
        const QModelIndex i = view->model()->index(row, 0, root);
        // The rectangle is relative to the viewport, so clicks have to be sent to view->viewport()
        // and not to the view.
        if (i.data().toString() == name)
            return view->visualRect(i);
    }
    return {};
}

// What both runs check: the template's panel lies beside the list.
struct Geometry {
    bool panelInDialog = false;
    bool besideTheList = false;
    // True when both template controls are found on the hook's dialog and that dialog is a child
    // of the file dialog's window.
    bool controlsOnHookDialog = false;
    // Text of the button with the accept role, which the hook changes to "Add".
    QString acceptText;
    bool cancelHidden = false;
};

// Measures while the dialog is up and returns plain values, so they can be checked after the
// widgets are gone. Parts that are not found leave their fields at the failing defaults.
Geometry geometryOf(QFileDialog* dialog, QWidget* panel, HWND standIn)
{
    Geometry g;
    g.panelInDialog = dialog->isAncestorOf(panel);
    // The splitter holds the side bar and the file list, so its right edge is where the panel may
    // begin.
    if (auto* list = dialog->findChild<QWidget*>("splitter")) {
        const QRect listAt(list->mapTo(dialog, QPoint(0, 0)), list->size());
        const QPoint panelAt = panel->mapTo(dialog, QPoint(0, 0));
        // right() is the last pixel inside: a splitter at x 0 and 500 wide gives 499, and a panel
        // from 499 on passes. The second half rules out a panel that lies wholly below the list.
        g.besideTheList = panelAt.x() >= listAt.right() && panelAt.y() < listAt.bottom();
    }
    g.controlsOnHookDialog = GetDlgItem(g_log.hookDialog, kInfo) && GetDlgItem(g_log.hookDialog, kContrast)
        && GetParent(g_log.hookDialog) == standIn;
    if (auto* box = dialog->findChild<QDialogButtonBox*>("buttonBox"))
        for (QAbstractButton* b : box->buttons()) {
            // Found by role and not by text, since the hook has changed the text.
            if (box->buttonRole(b) == QDialogButtonBox::AcceptRole)
                g.acceptText = b->text();
            // isHidden() tells whether the button itself was hidden; isVisible() would also be
            // false because of a hidden parent.
            if (box->buttonRole(b) == QDialogButtonBox::RejectRole)
                g.cancelHidden = b->isHidden();
        }
    return g;
}

// The record stores bare pointers to the folder's text and the file buffer. Both must outlive the
// dialog call, so the callers keep them in local variables.
OPENFILENAME openRecord(HWND owner, const std::string& folder, char* file, DWORD size)
{
    OPENFILENAME ofn {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = "TIFF\0*.tif\0All files\0*\0";
    // Counted from 1, so the dialog opens on "All files" and c.jpg is listed too; the first test
    // then moves to type 1.
    ofn.nFilterIndex = 2;
    ofn.lpstrFile = file;
    ofn.nMaxFile = size;
    ofn.lpstrInitialDir = folder.c_str();
    ofn.lpstrTitle = "Open image";
    ofn.lpTemplateName = MAKEINTRESOURCE(kTemplate);
    ofn.lpfnHook = &hook;
    // OFN_ENABLETEMPLATE makes lpTemplateName count. hInstance stays null, matching the null
    // module under which the tests register kPanel.
    ofn.Flags = OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    return ofn;
}

HWND makeOwner(const char* className)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = className;
    // Callers pass different class names, because a name can be registered only once per process.
    RegisterClass(&wc);
    return CreateWindowEx(
        0, className, "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr, nullptr, nullptr);
}

// Sends the events straight to the widget, without the window system. For a double-click the order
// is Qt's own: press, release, double-click, release, so the first click also selects the item.
void clickAt(QWidget* w, QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier, bool twice = false)
{
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, keys);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, keys);
    QCoreApplication::sendEvent(w, &press);
    // Lets the reaction to the press run before the release arrives.
    pump(2);
    QCoreApplication::sendEvent(w, &release);
    if (twice) {
        QMouseEvent again(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton, keys);
        QMouseEvent up(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, keys);
        QCoreApplication::sendEvent(w, &again);
        QCoreApplication::sendEvent(w, &up);
    }
}

// Waits (pumping) until `name` shows in the dialog's list and stays in
// its row (the model sorts a folder a moment after reading it); its row.
QRect waitForRow(QFileDialog* dialog, const QString& name, QAbstractItemView*& view)
{
    QRect row;
    for (int i = 0; i < 100; ++i) {
        // Reads the row, lets events run, and reads it again: only a row that has not moved is
        // taken, because a click at the old place would hit another file once the model sorts.
        // After 100 rounds it gives the last one read, which may be empty.
        row = rowOf(dialog, name, view);
        pump(3, 20ms);
        if (!row.isEmpty() && rowOf(dialog, name, view) == row)
            break;
    }
    return row;
}

// GetOpenFileName blocks, so the steps run from a timer inside its modal loop: the Info button,
// the file b.tif, the other type, then OK. The hook's log must show them in exactly that order.
TEST(FileDialogTemplateOnScreen, PanelBesideTheListTakesClicksAndTheHookFollowsTheChoice)
{
    ASSERT_TRUE(vtdisplay::installScreenBackend());
    g_log = Log {};
    vtsysRegisterDialogTemplate(nullptr, &kPanel);
    const std::string folder = makeFolder();
    ASSERT_FALSE(folder.empty());
    HWND frame = makeOwner("VtTemplateScreenOwner");

    Geometry geometry;
    bool found = false;
    int attempts = 0;
    std::function<void()> drive = [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        HWND standIn = g_log.hookDialog ? GetParent(g_log.hookDialog) : nullptr;
        QWidget* panel = standIn ? vtdisplay::widgetOf(standIn) : nullptr;
        QAbstractItemView* view = nullptr;
        const QRect row = dialog ? rowOf(dialog, "b.tif", view) : QRect();
        // Waits for the panel and also for the file's row, since the folder is read after the
        // dialog is up. It looks every 50 ms, up to 100 times.
        if ((!dialog || !panel || !panel->isVisible() || row.isEmpty()) && ++attempts < 100) {
            QTimer::singleShot(50, drive);
            return;
        }
        if (dialog && panel && !row.isEmpty()) {
            found = true;
            // Taken now, because the panel and the buttons no longer exist when the checks run.
            geometry = geometryOf(dialog, panel, standIn);
            // On a loaded machine the panel may still be moving into its
            // place: the button is clicked again until its click is heard.
            const auto clicked
                = [] { return std::find(g_log.events.begin(), g_log.events.end(), "click 100") != g_log.events.end(); };
            // Stops at the first click that is heard; the expected log holds "click 100" exactly
            // once.
            for (int tries = 0; tries < 20 && !clicked(); ++tries) {
                clickAt(panel, vtdisplay::clientOffsetIn(standIn, GetDlgItem(g_log.hookDialog, kInfo)) + QPoint(8, 8));
                pump(3, 20ms);
            }
            // Looks the row up afresh, as the one found while waiting may have moved since.
            clickAt(view->viewport(), waitForRow(dialog, "b.tif", view).center());
            pump(3);
            if (auto* types = dialog->findChild<QComboBox*>("fileTypeCombo")) {
                types->setFocus();
                // A key press counts as the user's choice, for which QComboBox emits activated();
                // setCurrentIndex() would not. Up goes from row 1, "All files", to row 0, "TIFF".
                QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
                QCoreApplication::sendEvent(types, &up);
            }
            pump(3);
            // accept() is protected in QFileDialog and so is called by name. OK asks the hook with
            // CDN_FILEOK before the blocked call returns.
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        }
        PostMessage(frame, WM_NULL, 0, 0);
    };
    QTimer::singleShot(100, drive);

    char file[MAX_PATH] = "";
    OPENFILENAME ofn = openRecord(frame, folder, file, sizeof file);
    const BOOL ok = GetOpenFileName(&ofn);

    // Comes first, because without the dialog the checks below would only repeat the same failure.
    ASSERT_TRUE(found) << "the dialog, its panel and the folder's files did not show";
    EXPECT_TRUE(ok) << CommDlgExtendedError();
    EXPECT_EQ(std::string(file), folder + "/b.tif");
    // The record went in with 2; the type chosen in the list is written back into it.
    EXPECT_EQ(ofn.nFilterIndex, 1u);
    EXPECT_TRUE(geometry.panelInDialog);
    EXPECT_TRUE(geometry.besideTheList);
    EXPECT_TRUE(geometry.controlsOnHookDialog);
    EXPECT_EQ(geometry.acceptText, "Add");
    EXPECT_TRUE(geometry.cancelHidden);
    // b.tif belongs to both types, so it is still selected after the change of type and "ok" names
    // it.
    EXPECT_EQ(g_log.events, (std::vector<std::string> {"click 100", "sel b.tif", "type 1 list 0", "ok b.tif"}));
    // The hook's dialog has to be destroyed together with the file dialog.
    EXPECT_FALSE(IsWindow(g_log.hookDialog));
    DestroyWindow(frame);
    std::system(("rm -rf '" + folder + "'").c_str());
}

// Several files chosen with Ctrl, then a double-click into another folder
// and two files there: the hook hears each selection and the folder
// change in order, and OK gives the folder and the two names.
TEST(FileDialogTemplateOnScreen, SeveralFilesAndAnotherFolderReachTheHookInOrder)
{
    ASSERT_TRUE(vtdisplay::installScreenBackend());
    g_log = Log {};
    vtsysRegisterDialogTemplate(nullptr, &kPanel);
    const std::string folder = makeFolder();
    ASSERT_FALSE(folder.empty());
    HWND frame = makeOwner("VtTemplateScreenOwner2");

    bool found = false;
    int attempts = 0;
    std::function<void()> drive = [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QAbstractItemView* view = nullptr;
        // Only the list is used here, so unlike the test above this one does not wait for the
        // panel.
        if ((!dialog || rowOf(dialog, "b.tif", view).isEmpty()) && ++attempts < 100) {
            QTimer::singleShot(50, drive);
            return;
        }
        if (dialog && view) {
            found = true;
            clickAt(view->viewport(), waitForRow(dialog, "a.tif", view).center());
            // Ctrl adds to the selection. With two files, CDM_GETSPEC gives each name in quotes,
            // while a single one stands bare.
            clickAt(view->viewport(), waitForRow(dialog, "b.tif", view).center(), Qt::ControlModifier);
            pump(3);
            // The first click of the pair replaces the two files by the folder, heard as "sel
            // sub"; the double-click then enters it, heard as "folder /sub".
            clickAt(view->viewport(), waitForRow(dialog, "sub", view).center(), Qt::NoModifier, true);
            pump(3);
            // d.tif exists only in the subfolder, so waiting for its row also waits for the new
            // folder to be read.
            clickAt(view->viewport(), waitForRow(dialog, "d.tif", view).center());
            clickAt(view->viewport(), waitForRow(dialog, "e.tif", view).center(), Qt::ControlModifier);
            pump(3);
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        }
        PostMessage(frame, WM_NULL, 0, 0);
    };
    QTimer::singleShot(100, drive);

    // Larger than MAX_PATH, because the buffer takes the folder and all chosen names one after the
    // other.
    std::vector<char> file(4096, '\0');
    OPENFILENAME ofn = openRecord(frame, folder, file.data(), static_cast<DWORD>(file.size()));
    ofn.Flags |= OFN_ALLOWMULTISELECT;
    const BOOL ok = GetOpenFileName(&ofn);

    ASSERT_TRUE(found) << "the dialog and the folder's files did not show";
    EXPECT_TRUE(ok) << CommDlgExtendedError();
    // With several files the buffer holds the folder, a NUL, then each name with a NUL of its own.
    // Read as a plain string it therefore ends after the folder.
    EXPECT_EQ(std::string(file.data()), folder + "/sub");
    EXPECT_EQ(std::string(file.data() + ofn.nFileOffset), "d.tif");
    // nFileOffset leads to the first name; the second starts 6 further on, after the five
    // characters of "d.tif" and its NUL.
    EXPECT_EQ(std::string(file.data() + ofn.nFileOffset + 6), "e.tif");
    EXPECT_EQ(g_log.events,
        (std::vector<std::string> {"sel a.tif", R"(sel "a.tif" "b.tif")", "sel sub", "folder /sub", "sel d.tif",
            R"(sel "d.tif" "e.tif")", R"(ok "d.tif" "e.tif")"}));
    DestroyWindow(frame);
    std::system(("rm -rf '" + folder + "'").c_str());
}

// ---- On a real X server ------------------------------------------------

void realClick(const QPoint& at)
{
    // Takes screen coordinates. With --sync the pointer has arrived before the button goes down,
    // and the display is the one in the DISPLAY variable.
    vttest::runCommand(
        "xdotool mousemove --sync " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1 2>&1");
}

// The child's side: shows the dialog, checks it and answers; its exit code
// is 0 when every check held.
int showTemplateDialog(const std::string& display)
{
    // Set before the backend is installed, because Qt picks its platform and display when the
    // application object is made.
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (!vtdisplay::installScreenBackend())
        return 2;
    g_log = Log {};
    vtsysRegisterDialogTemplate(nullptr, &kPanel);
    const std::string folder = makeFolder();
    if (folder.empty())
        return 3;
    HWND frame = makeOwner("VtTemplateX11Owner");
    int failures = 0;
    // Prints and counts instead of stopping: the parent process sees just the exit code, and the
    // dialog still has to be closed after a failure.
    auto check = [&failures](bool ok, const std::string& what) {
        if (!ok) {
            std::fprintf(stderr, "FAILED: %s\n", what.c_str());
            ++failures;
        }
    };
    int attempts = 0;
    std::function<void()> drive = [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        HWND standIn = g_log.hookDialog ? GetParent(g_log.hookDialog) : nullptr;
        QWidget* panel = standIn ? vtdisplay::widgetOf(standIn) : nullptr;
        QAbstractItemView* view = nullptr;
        const QRect row = dialog ? rowOf(dialog, "b.tif", view) : QRect();
        // Allows 200 attempts of 50 ms, twice as many as the offscreen tests.
        if ((!dialog || !panel || !panel->isVisible() || row.isEmpty()) && ++attempts < 200) {
            QTimer::singleShot(50, drive);
            return;
        }
        check(dialog && panel && !row.isEmpty(), "the dialog shows the panel and the folder's files");
        if (dialog && panel && !row.isEmpty()) {
            // Gives the window time to be framed and painted; what follows measures positions and
            // reads real pixels.
            pump(20, 30ms);
            const Geometry g = geometryOf(dialog, panel, standIn);
            check(g.panelInDialog && g.besideTheList, "the panel lies beside the file list");
            check(g.controlsOnHookDialog, "the template's controls are on the hook's dialog");
            // The dialog as the X server shows it, in the window manager's
            // frame.
            vttest::XwdPicture picture;
            // The picture is taken of the window manager's frame, so its origin is the frame's
            // corner and not the dialog's.
            const std::string id = vttest::frameOf(display, std::to_string(dialog->winId()));
            // Width of the frame's left and top edges. With a border of 1 and a title bar of 20,
            // the dialog's (0, 0) lies at (1, 20) in the picture.
            const QPoint inFrame = dialog->geometry().topLeft() - dialog->frameGeometry().topLeft();
            // A failed capture leaves the width at 0 and is tried again, up to 50 times.
            for (int i = 0; i < 50 && !picture.width; ++i)
                vttest::readXwd(
                    vttest::runCommand("xwd -display " + display + " -silent -id " + id + " 2>/dev/null"), picture);
            check(picture.width > 0, "the dialog can be read back");
            if (picture.width > 0) {
                const std::string shots = screen_shots::folder();
                mkdir(shots.c_str(), 0755);
                QImage png(picture.width, picture.height, QImage::Format_RGB32);
                for (int y = 0; y < picture.height; ++y)
                    for (int x = 0; x < picture.width; ++x)
                        png.setPixel(x, y, picture.pixels[static_cast<size_t>(y) * picture.width + x]);
                check(png.save(QString::fromStdString(shots + "/filedialog-template.png")), "the picture is saved");
                // The button's face shows text (dark pixels) where it lies.
                const QPoint info = inFrame
                    + panel->mapTo(dialog, vtdisplay::clientOffsetIn(standIn, GetDlgItem(g_log.hookDialog, kInfo)));
                int dark = 0;
                // Looks at 80 by 20 pixels from the button's corner, clipped to the picture.
                for (int y = info.y(); y < std::min(picture.height, info.y() + 20); ++y)
                    for (int x = info.x(); x < std::min(picture.width, info.x() + 80); ++x) {
                        const uint32_t p = picture.pixels[static_cast<size_t>(y) * picture.width + x];
                        // Dark when the channels sum to less than 300, an average below 100 each.
                        dark += ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) < 300;
                    }
                check(dark > 20, "the Info button shows on the screen (" + std::to_string(dark) + " dark pixels)");
            }
            // The X server's own pointer clicks the Info button, then the file.
            realClick(panel->mapToGlobal(
                vtdisplay::clientOffsetIn(standIn, GetDlgItem(g_log.hookDialog, kInfo)) + QPoint(10, 10)));
            // A real click takes its way through the X server. Waiting until the hook has logged
            // it keeps the click on the file from being sent too early and fixes the order of the
            // two events.
            for (int i = 0; i < 100 && g_log.events.empty(); ++i)
                pump(1, 30ms);
            realClick(view->viewport()->mapToGlobal(waitForRow(dialog, "b.tif", view).center()));
            // The second entry is the selection; OK must not come before it, or there would be no
            // file to accept.
            for (int i = 0; i < 100 && g_log.events.size() < 2; ++i)
                pump(1, 30ms);
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        }
        PostMessage(frame, WM_NULL, 0, 0);
    };
    QTimer::singleShot(100, drive);
    char file[MAX_PATH] = "";
    OPENFILENAME ofn = openRecord(frame, folder, file, sizeof file);
    check(GetOpenFileName(&ofn) == TRUE, "OK gives the choice");
    check(std::string(file) == folder + "/b.tif", std::string("the chosen path: ") + file);
    std::string heard;
    // Joins what was heard into the message, so a failure shows the actual order in the child's
    // output.
    for (const std::string& e : g_log.events)
        heard += e + "; ";
    // No "type" entry here, since this run leaves the type list alone.
    check(g_log.events == std::vector<std::string> {"click 100", "sel b.tif", "ok b.tif"}, "the hook heard " + heard);
    std::system(("rm -rf '" + folder + "'").c_str());
    std::fflush(stderr);
    return failures == 0 ? 0 : 1;
}

class FileDialogTemplateOnX11 : public vttest::DrivenScreenTest { };

TEST_F(FileDialogTemplateOnX11, PanelBesideTheListTakesRealClicks)
{
    // Runs in a process of its own, because the xcb platform cannot share one with the offscreen
    // platform of the tests above.
    runInOwnProcess(showTemplateDialog);
}

} // namespace
} // namespace filedialog_template_screen
