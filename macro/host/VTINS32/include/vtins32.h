/*
 * The macro insert tool: statements that no tool records by itself, added
 * to a recording from the Insert submenu of the main program's macro menu.
 *
 *     // after the menu bar is built (item 756 becomes the Insert submenu)
 *     BuildMacroInsertMenu(mainWindow, 756);
 *     // whenever the menus are updated
 *     EnableMacroInsertMenu(mainWindow, recording);
 *     // commands 6000-6100 while recording
 *     MacroInsertCommand(mainWindow, command);
 *
 * Each command asks in a small modal dialog (or a message box) and hands
 * the composed statement to the main window with
 * SendMessage(window, MSG_MACRO_RECORD, kind, text): kind 0 is recorded with
 * "ret = " in front, kind 1 as a plain line.  User text (a program path, a
 * message, a menu name) is written as a macro string literal
 * (KsBasicQuote), so a double quote in it is kept, not refused.
 *
 * The last choices of every dialog are kept for the life of the process,
 * on the user-interface thread only (the library has no locks).
 */
#ifndef VTINS32_H
#define VTINS32_H

#include "vtsys/windows.h"

#define MACRO_INSERT_FIRST 6000
#define MACRO_INSERT_LAST 6100
#define MACRO_INSERT_MENU_ITEMS 9 /* 6000-6008 */

/* The commands of the Insert submenu. */
#define IDM_INSERT_RUN 6000
#define IDM_INSERT_MENUSELECT 6001
#define IDM_INSERT_STOP 6002
#define IDM_INSERT_DELAY 6003
#define IDM_INSERT_BREAKPOINT 6004
#define IDM_INSERT_COMMENT 6005
#define IDM_INSERT_REDRAW_OFF 6006
#define IDM_INSERT_REDRAW_ON 6007
#define IDM_INSERT_PAUSE 6008

/* The item with command itemCommand of the window's menu (searched in every
 * submenu) becomes a popup holding a fresh Insert submenu, keeping its text
 * (up to 32 characters).  Non-zero on success, 0 when the window has no
 * menu or the menu no such item. */
VT_EXPORT BOOL BuildMacroInsertMenu(HWND mainWindow, UINT itemCommand);
/* Enables (non-zero) or greys items 6000-6008 of the window's menu; the
 * result of the last EnableMenuItem (-1 when an item is missing or the
 * window has no menu). */
VT_EXPORT LONG EnableMacroInsertMenu(HWND mainWindow, BOOL enable);
/* Runs command 6000-6100.  A dialog's command answers 1 (Insert) or 0
 * (Cancel); a message box's command its answer when the user declined
 * (IDNO, IDCANCEL) and otherwise, as the comment's command after the
 * prompt's OK, what MSG_MACRO_RECORD answered; a command the tool does not
 * know answers command - 6000. */
VT_EXPORT LONG MacroInsertCommand(HWND mainWindow, UINT command);

/* Test hook: the kept choices go back to their initial values, as in a
 * fresh process. */
VT_EXPORT void MacroInsertResetChoices(void);

#endif /* VTINS32_H */
