// The menu editor on a real X server (the display named by
// VT_SCREEN_DISPLAY, else an Xvfb of the test's own) with a window manager:
// opened over the program's frame as the program opens it, with the shipped
// menu file both as the edited and as the reference menu (items with an
// accelerator show it after a tab), an item selected (the item page with
// its type check boxes), then a column (the group
// page), then closed without a change.  Read back with xwd and kept as
// menued-screens/menued-item.png and menued-group.png under the build's bin
// folder (or VT_SCREENSHOT_DIR) for a person to look at.  Skipped when
// Xvfb, xwd, xwininfo or openbox is not installed.
#include "tool_screen.h"
#include "tree_lines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace menuedscreen {

using namespace toolscreen;

constexpr const char* kCaption = "メニューエディタ";

CORIMG plainImage()
{
    return greyImage(120, 90, [](int x, int y) { return (x + y) % 256; });
}

// The first line of a tree whose text starts with `text`, at any depth.
HTREEITEM findLine(HWND tree, HTREEITEM from, const char* text)
{
    return findTreeLine(tree, from, [&](const std::string& line) { return line.rfind(text, 0) == 0; });
}

bool selectLine(HWND dialog, int treeId, const char* text)
{
    HWND tree = GetDlgItem(dialog, treeId);
    HTREEITEM item
        = findLine(tree, reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), text);
    if (!item)
        return false;
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    return true;
}

int showEditor(const std::string& display)
{
    std::string folder = VTMENUED_BIN_DIR;
    folder.append("/menued-screens");
    ToolScreenBase run(display, folder);
    if (const int code = run.openWith(&plainImage, "VtMenuEd"))
        return code;
    using Exec = int(WINAPI*)(HWND, int, void*, ProgressCallback*);
    auto exec = run.lookUp<Exec>("MacroExecFunction1");
    auto entry = run.lookUp<InterfaceFunctionProc>("InterfaceFunction");
    if (!exec || !entry)
        return 5;
    // The shipped menu as the edited menu too.
    MacroRequest r {};
    r.size = MACRO_REQUEST_SIZE;
    r.argCount = 3;
    r.values[0] = 4;
    r.values[2] = reinterpret_cast<LONG_PTR>("Complete.mnu");
    if (exec(run.frame, 10020, &r, nullptr) != 0)
        return 6;
    bool shown = false;
    pending = {kCaption, [&](HWND dialog) {
                   shown = true;
                   moveTo(dialog, 10, 10);
                   if (!selectLine(dialog, 2001, "File"))
                       run.fail("the reference tree has no line File");
                   if (!selectLine(dialog, 2000, "Open"))
                       run.fail("the edited tree has no line Open");
                   // An item with an accelerator shows it as the program's
                   // menu does: after a tab, not as the file's backslash-t.
                   for (int treeId : {2000, 2001}) {
                       HWND tree = GetDlgItem(dialog, treeId);
                       HTREEITEM line = findLine(tree,
                           reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), "New...");
                       if (!line || treeLineText(tree, line) != "New...\tCtrl+N")
                           run.fail(("the tree shows the item New... as \"" + (line ? treeLineText(tree, line) : "")
                               + "\", not with its accelerator after a tab")
                                        .c_str());
                   }
                   vttest::settle(8);
                   vttest::XwdPicture item;
                   if (run.shoot("menued-item", item)) {
                       if (darkPixels(item, screenRect(GetDlgItem(dialog, 2000))) < 300)
                           run.fail("the edited tree shows no texts");
                       if (darkPixels(item, screenRect(GetDlgItem(dialog, 2001))) < 300)
                           run.fail("the reference tree shows no texts");
                       if (darkPixels(item, screenRect(GetDlgItem(dialog, 201))) < 300)
                           run.fail("the option pane shows no item page");
                   }
                   if (!selectLine(dialog, 2000, "File"))
                       run.fail("the edited tree has no line File");
                   vttest::settle(8);
                   vttest::XwdPicture group;
                   if (run.shoot("menued-group", group) && darkPixels(group, screenRect(GetDlgItem(dialog, 201))) < 60)
                       run.fail("the option pane shows no group page");
                   SendMessage(dialog, WM_COMMAND, MAKEWPARAM(2034, BN_CLICKED), 0);
               }};
    SetTimer(nullptr, 0, 100, onDialogUp);
    entry(run.tool, run.frame, 0, 0, 0, 1, nullptr);
    if (!shown)
        run.fail("the editor did not come up");
    return run.result();
}

class MenuEditorOnX11 : public vttest::ManagedScreenTest { };

TEST_F(MenuEditorOnX11, BothTreesAndTheOptionPagesShow)
{
    runInOwnProcess(showEditor);
}

} // namespace menuedscreen
