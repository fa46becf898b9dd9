// The collector's window on a real X server with a window manager: opened
// from the tool's menu entry on the selection page, the automatic-collection
// box clicked with the mouse, the window closed with its button and the
// question answered No; and the expression editor with a function inserted.
// The pictures are kept as dc-screens/<name>.png under the build's bin
// folder (or VT_SCREENSHOT_DIR) for a person to look at.  Skipped without
// Xvfb, xwd, xwininfo, openbox or xdotool.
#include "exprdialog.h"
#include "tool_screen.h"

#include <vtsys/winctrl.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <gtest/gtest.h>

#include <string>

namespace dcscreen {
namespace {

using namespace toolscreen;

constexpr int kClose = 1, kAutoCollect = 1022, kTabs = 0x3020;

std::string folder()
{
    const char* dir = std::getenv("VT_SCREENSHOT_DIR");
    const std::string f = dir ? std::string(dir) : binFolder() + "/dc-screens";
    vttest::runCommand("mkdir -p '" + f + "'");
    return f;
}

// The question the closing asks, shown as a message box of the screen:
// moved off the window, kept as a picture and answered No from a timer
// inside its loop.
ToolScreenBase* g_run = nullptr;
bool g_asked = false;
std::string g_question;

void CALLBACK answerQuestion(HWND, UINT, UINT_PTR id, DWORD)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
            KillTimer(nullptr, id);
            g_asked = true;
            g_question = (box->windowTitle() + "|" + box->text()).toStdString();
            box->move(320, 300);
            vttest::XwdPicture pic;
            g_run->shoot("dc-close-question", pic);
            for (QAbstractButton* b : box->buttons())
                if (box->buttonRole(b) == QMessageBox::NoRole)
                    b->click();
            return;
        }
}

bool recorded(const std::string& statement)
{
    return RecordedText().find(statement) != std::string::npos;
}

int windowOnScreen(const std::string& display)
{
    ToolScreenBase run(display, folder());
    if (const int code = run.openWith(nullptr, "VTDATA32", SIZE {300, 200}))
        return code;
    SetRecordingFlag(1);
    ResetStatementBuffer();
    if (!run.entry || run.entry(nullptr, run.frame, 0, 0, 0, 1, nullptr) != 0)
        return 6;
    vttest::settle(10);
    const HWND window = FindWindow(nullptr, "Data Collector");
    if (!window || !IsWindowVisible(window)) {
        run.fail("the tool's menu entry shows no window");
        return run.result();
    }
    SetWindowPos(window, nullptr, 320, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    vttest::settle(10);
    if (SendDlgItemMessage(window, kTabs, TCM_GETCURSEL, 0, 0) != 2)
        run.fail("the window did not open on the selection page");
    if (!recorded("VtDcShow(3)"))
        run.fail("showing the window was not recorded");
    vttest::XwdPicture pic;
    if (run.shoot("dc-window", pic) && darkPixels(pic, screenRect(window)) < 300)
        run.fail("the window shows no texts");

    ResetStatementBuffer();
    clickControl(display, GetDlgItem(window, kAutoCollect));
    if (IsDlgButtonChecked(window, kAutoCollect) != BST_CHECKED)
        run.fail("the click did not check the automatic-collection box");
    if (!recorded("VtDcSet(DC_AUTO, 1)"))
        run.fail("the click on the box was not recorded");
    run.shoot("dc-window-auto", pic);

    // Closing asks whether to keep collecting; No switches it off.
    ResetStatementBuffer();
    g_run = &run;
    SetTimer(nullptr, 0, 300, answerQuestion);
    clickControl(display, GetDlgItem(window, kClose));
    for (int i = 0; i < 4 && IsWindowVisible(window); ++i)
        vttest::settle(10);
    if (!g_asked)
        run.fail("closing with automatic collection on asked nothing");
    else if (g_question.find("警告|自動収集がオンです。") != 0) {
        std::fprintf(stderr, "asked: %s\n", g_question.c_str());
        run.fail("closing asked another question");
    }
    if (IsWindowVisible(window))
        run.fail("the window stayed after closing");
    if (IsDlgButtonChecked(window, kAutoCollect) == BST_CHECKED)
        run.fail("No left automatic collection on");
    const std::string text = RecordedText();
    const size_t off = text.find("VtDcSet(DC_AUTO, 0)"), hide = text.find("VtDcShow(0)");
    if (off == std::string::npos || hide == std::string::npos || off > hide) {
        std::fprintf(stderr, "recorded: %s\n", text.c_str());
        run.fail("closing did not record switching off, then hiding");
    }
    run.shoot("dc-closed", pic);
    return run.result();
}

int editorOnScreen(const std::string& display)
{
    ToolScreenBase run(display, folder());
    if (const int code = run.openWith(nullptr, "VTDATA32", SIZE {300, 200}))
        return code;
    vtdata::UserMeasurementText edited {"Ratio", "Area/", true};
    bool shown = false;
    pending = {"ユーザ定義測定項目を追加", [&](HWND dialog) {
                   shown = true;
                   moveTo(dialog, 20, 240);
                   const LRESULT index = SendDlgItemMessage(dialog, vtdata::kIdFunctionList, CB_FINDSTRINGEXACT,
                       static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("MAX()"));
                   SendDlgItemMessage(dialog, vtdata::kIdFunctionList, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
                   SendDlgItemMessage(dialog, vtdata::kIdExpression, EM_SETSEL, 5, 5);
                   clickControl(display, GetDlgItem(dialog, vtdata::kIdInsertFunction));
                   xdo(display, "type --delay 40 'Perimeter'");
                   vttest::XwdPicture pic;
                   if (run.shoot("dc-expression-editor", pic) && darkPixels(pic, screenRect(dialog)) < 300)
                       run.fail("the editor shows no texts");
                   SendMessage(dialog, WM_COMMAND, IDOK, 0);
               }};
    SetTimer(nullptr, 0, 100, onDialogUp);
    const INT_PTR answer = vtdata::ShowExpressionEditor(
        run.frame, run.frame, edited, {"Area", "Perimeter"}, [](const std::string&) { return std::string(); });
    if (!shown || answer != IDOK)
        run.fail("the editor did not come up and close with OK");
    // The caret stood between the brackets of the inserted MAX().
    if (edited.expression != "Area/MAX(Perimeter)") {
        std::fprintf(stderr, "expression: %s\n", edited.expression.c_str());
        run.fail("typing after the insertion did not go between the brackets");
    }
    return run.result();
}

} // namespace

TOOL_SCREEN_TEST(CollectorWindowOnX11, OpenedAutomaticCollectionClickedAndClosedWithNo, windowOnScreen)
TOOL_SCREEN_TEST(ExpressionEditorOnX11, AFunctionInsertedAndTypedInto, editorOnScreen)

} // namespace dcscreen
