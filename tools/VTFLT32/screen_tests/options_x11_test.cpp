// The option dialogs of the filters on a real X server (the display named
// by VT_SCREEN_DISPLAY, else an Xvfb of the test's own) with a window
// manager: each dialog shown in a page with its options group, as the
// sheet's pages show them, read back with xwd and kept as
// flt-screens/options-<template>.png under the build's bin folder (or
// VT_SCREENSHOT_DIR) for a person to look at.  Each dialog must lie inside
// the group, show its texts, and keep its controls inside itself.
// Skipped when Xvfb, xwd, xwininfo or openbox is not installed.
#include "flt_screen_fixture.h"

#include "appfw/dialog.h"

#include <gtest/gtest.h>

#include <string>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace optionsscreen {

constexpr int kPlaceholder = 501;

const VtDlgItem kPageItems[] = {
    {-1, "BUTTON", "ﾌｨﾙﾀ", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 8, 8, 60, 10},
    {kPlaceholder, "BUTTON", "ｵﾌﾟｼｮﾝ", WS_VISIBLE | BS_GROUPBOX, 0, 8, 24, 140, 148},
};
const VtDlgTemplate kPageTemplate = {
    nullptr, 0, "ｵﾌﾟｼｮﾝのﾍﾟｰｼﾞ", WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0, 156, 180, kPageItems, 2, "MS Sans Serif", 8};

INT_PTR CALLBACK pageProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

CORIMG screenImage()
{
    return fltscreen::greyImage(120, 90, [](int x, int y) { return (x / 10 + y / 10) % 2 ? 200 : 40; });
}

struct Shown {
    int filterId;
    int templateId;
};

int showDialogs(const std::string& display)
{
    fltscreen::ToolScreen run(display);
    if (const int code = run.open(&screenImage))
        return code;
    HWND page = nullptr;
    flt::FilterToolState* s = nullptr;
    if (const int code = run.openPage(kPageTemplate, &pageProc, page, s))
        return code;
    s->localEq.method = 2; // the deviation field enabled
    s->current.pointTypes = 0x30;
    s->current.stopAfter = 1;
    const Shown shown[] = {{114, 200}, {101, 300}, {1333, 303}, {1086, 1115}, {118, 500}, {601, 601}, {602, 600},
        {1063, 615}, {128, 616}, {1062, 1062}, {1087, 1116}, {1113, 1117}, {1108, 1118}, {1085, 1119}, {1110, 1120}};
    for (const Shown& c : shown) {
        s->current.filterId = c.filterId;
        run.e->showOptions(s->current, page, *s);
        HWND dialog = s->optionDialog;
        const std::string name = "options-" + std::to_string(c.templateId);
        if (!dialog || s->optionTemplate != c.templateId) {
            run.fail(("no option dialog " + std::to_string(c.templateId)).c_str());
            continue;
        }
        vttest::XwdPicture pic;
        if (!run.shoot(name.c_str(), pic))
            continue;
        const RECT group = fltscreen::screenRect(GetDlgItem(page, kPlaceholder));
        const RECT placed = fltscreen::screenRect(dialog);
        if (placed.left != group.left || placed.top != group.top || placed.right > group.right
            || placed.bottom > group.bottom)
            run.fail((name + ": the dialog does not lie inside the options group").c_str());
        if (fltscreen::darkPixels(pic, placed) < 40)
            run.fail((name + ": the dialog shows no texts").c_str());
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            const RECT r = fltscreen::screenRect(child);
            if (r.right > placed.right || r.bottom > placed.bottom)
                run.fail((name + ": a control reaches beyond the dialog").c_str());
        }
    }
    run.e->destroyOptions(*s);
    DestroyWindow(page);
    return run.result();
}

// The sheet's own pages with the tallest and the widest dialogs chosen.
int showInSheet(const std::string& display)
{
    fltscreen::ToolScreen run(display);
    if (const int code = run.open(&screenImage))
        return code;
    HWND sheet = run.openSheet();
    flt::FilterToolState* s = run.state();
    if (!sheet || !s)
        return 6;
    fltscreen::moveTo(sheet, 430, 10);
    const struct {
        int page;
        int filterId;
        const char* name;
    } chosen[] = {{flt::kPageEnhance, 1087, "options-sheet-1116"}, {flt::kPageMorph, 114, "options-sheet-200"},
        {flt::kPageEnhance, 1062, "options-sheet-1062"}};
    for (const auto& c : chosen) {
        SendMessage(sheet, appfw::PSM_SETCURSEL, static_cast<WPARAM>(c.page), 0);
        HWND page = reinterpret_cast<HWND>(SendMessage(sheet, appfw::PSM_GETCURRENTPAGEHWND, 0, 0));
        if (!page) {
            run.fail("the sheet shows no page");
            continue;
        }
        CheckDlgButton(page, c.filterId, BST_CHECKED);
        SendMessage(page, WM_COMMAND, MAKEWPARAM(c.filterId, BN_CLICKED),
            reinterpret_cast<LPARAM>(GetDlgItem(page, c.filterId)));
        vttest::XwdPicture pic;
        if (!s->optionDialog) {
            run.fail((std::string(c.name) + ": no option dialog").c_str());
            continue;
        }
        if (!run.shoot(c.name, pic))
            continue;
        const RECT group = fltscreen::screenRect(GetDlgItem(page, kPlaceholder));
        const RECT placed = fltscreen::screenRect(s->optionDialog);
        if (placed.left != group.left || placed.top != group.top || placed.right > group.right
            || placed.bottom > group.bottom)
            run.fail((std::string(c.name) + ": the dialog does not lie inside the options group").c_str());
        if (fltscreen::darkPixels(pic, placed) < 40)
            run.fail((std::string(c.name) + ": the dialog shows no texts").c_str());
        // A numeric field shows its caption on its left half.
        for (int id : {208, 1120})
            if (HWND field = GetDlgItem(s->optionDialog, id)) {
                RECT r = fltscreen::screenRect(field);
                r.right = (r.left + r.right) / 2;
                if (fltscreen::darkPixels(pic, r) < 15)
                    run.fail((std::string(c.name) + ": a numeric field shows no caption").c_str());
            }
    }
    run.e->closeSheet(*s);
    return run.result();
}

class OptionDialogsOnX11 : public vttest::ManagedScreenTest { };

TEST_F(OptionDialogsOnX11, InTheSheetTheDialogsShowInTheirPagesGroup)
{
    runInOwnProcess(showInSheet);
}

TEST_F(OptionDialogsOnX11, EachOptionDialogShowsInsideItsPagesGroup)
{
    runInOwnProcess(showDialogs);
}

} // namespace optionsscreen
