/*
 * The macro insert menu (served by vtbas32 in this installation): menu
 * items 6000-6100 that insert ready-made macro text into a recording.
 */
#ifndef VTINS32_H
#define VTINS32_H

#include "vtsys/windows.h"

#define MACRO_INSERT_FIRST 6000
#define MACRO_INSERT_LAST 6100
#define MACRO_INSERT_MENU_ITEMS 9 /* 6000-6008 */

/* Builds the insert menu below the main menu's item (command 756). */
VT_EXPORT void BuildMacroInsertMenu(HWND mainWindow, UINT itemCommand);
/* Enables (non-zero) or greys items 6000-6008 of the main window's menu;
 * the last EnableMenuItem result (-1 when an item is missing). */
VT_EXPORT LONG EnableMacroInsertMenu(HWND mainWindow, BOOL enable);
/* Inserts the macro text of command 6000-6100 into the recording. */
VT_EXPORT LONG MacroInsertCommand(HWND mainWindow, UINT command);

#endif /* VTINS32_H */
