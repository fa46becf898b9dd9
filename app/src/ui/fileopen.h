// Opening and saving image files from the main program: File Open, Close,
// Save, Save As, the recent files, dropped files and files handed over by
// a second start.
#ifndef VTWIN32_FILEOPEN_H
#define VTWIN32_FILEOPEN_H

#include "vtsys/windows.h"

#include <string>
#include <vector>

void OpenImageFiles();
void CloseActiveImage();
int SaveImageWindow(HWND window);
int SaveImageAs();
HWND OpenRecentFile(int id);
void OpenDroppedFiles(HANDLE drop); // the WM_DROPFILES handle
// Opens each file through the image document template; returns how many
// opened.
int OpenDroppedFileList(const std::vector<std::string>& paths);
// The framework's File New, Open, Close, Save and Save As ids; 1 when
// handled.
int HandleFrameworkFileCommand(UINT id);
// Records the statement that loads the image again (VtWsLoad and its
// sequence and preview forms).
void RecordLoadStatement(int image);
// True while File Open opens more files than it shows progress for.
bool IsOpeningFileBatch();

#endif
