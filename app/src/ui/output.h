// The output window: the text that macros print, kept in a closed-window
// buffer while the window is closed.  Headless, every text also goes to
// standard output.
#ifndef VTWIN32_OUTPUT_H
#define VTWIN32_OUTPUT_H

#include "vtsys/windows.h"

#include <string>
#include <vector>

// Most characters of the window and of the closed-window buffer.
constexpr size_t kOutputLimit = 25000;

struct OutputWindowContext {
    HWND window = nullptr;
    std::string buffer; // while the window is closed
    RECT lastRect {-1, 0, 0, 0};
    std::vector<WORD> tabStops;
    bool toStdout = false; // set for headless runs
    LONG reportObject = 0; // "Output Text", while the window exists
};

// Adds a text (any length) to the window, or to the buffer while it is
// closed; an empty or null text does nothing.
void AddOutputText(const char* text);
// length bytes of text, NUL characters included (the window shows the
// text without them; standard output and the kept text have them).
void AddOutputText(const char* text, size_t length);
// The whole text of the window or the buffer.
std::string OutputText();
void ShowOutputWindow(HWND owner);
void CloseOutputWindow();
HWND GetOutputWindow();
void ClearOutput();
// 0, -1 nothing to save or cancelled, -2 no memory, -992 the file cannot be
// opened.  Without a name the user chooses the file.
int SaveOutput(const char* fileName, bool append);
void CopyOutputToClipboard();
// Puts a text on the clipboard as CF_TEXT, owned by the main window.
void CopyTextToClipboard(const std::string& text);
// Headless runs print the output on standard output as well.
void SetOutputToStdout(bool on);
// Commands 26200-26299 (the VtOutput family).
LRESULT OutputMacroCommand(HWND mainWindow, UINT command, const LONG_PTR* values, int count);
// Exit: the window and the buffer go.
void ResetOutput();

#endif
