// What the library's file dialogs share: the remembered file preferences,
// the filters and their map, and the entry of each dialog that another one
// opens (the open dialog's Info, Preview and Options buttons, the Save As
// dialog's Options button).  One dialog at a time, on the user-interface
// thread.
#pragma once

#include "stdfile_internal.h"

#include <string>
#include <vector>

namespace stdfile {

// ---- "FilePreferences" of the program's settings (prefs.cpp)
std::string filePreference(HWND window, const char* key, const std::string& fallback);
void setFilePreference(HWND window, const char* key, const std::string& value);
LONG filePreferenceInt(HWND window, const char* key, LONG fallback);
void setFilePreferenceInt(HWND window, const char* key, LONG value);
// The system's measure, read once: true for inches (profile section "intl",
// key "iMeasure", default 1), false for centimetres.
bool measureInInches();
// For tests: forget the measure read, so that the next call reads it again.
void forgetMeasure();

// ---- Filters and the map of the dialog that is up (filters.cpp)
constexpr int kOpenMode = 1;
constexpr int kSaveMode = 2;
struct FilterMap {
    std::vector<int> rows;        // registry row of each filter position; open: the last is count + 1
    int openPosition = 0;         // current open position (0-based)
    int savePosition = 0;         // current save position (0-based)
    int saveClass = 0;            // class chosen for saving
    std::vector<int> saveClasses; // classes the Save As lists offer
};
FilterMap& filterMap();
// The filter text (pairs of NUL-terminated texts ended by an empty one) and
// the map.  Save mode lists the rows that can write `imageClass`, only
// several-frame rows when `image` has an active range of several frames.
std::string buildFilterString(int mode, int imageClass, LONG image, int requestedIndex);
// The position of a registry row in the map, 0 when it is not shown.
int filterPositionOf(int registryIndex);
// Fits the drop-down of the type list 1136 of the dialog (or its parent).
void fitFileTypeList(HWND dialog);
// The "Images" folder beside the main program's INI file, ending in a
// separator.
std::string defaultImageFolder(HWND window);

// ---- The preview and crop dialog (preview.cpp)
// Runs it for a file chosen in an open dialog: 0 after OK, -1 after Cancel,
// 0 when the file cannot be previewed (after a beep and a message).
int inspectSelectedFile(HWND dialog, const char* path, int formatIndex);
// The crop rectangle the preview left (left, top, right, bottom, pixels,
// inclusive) and the frame it showed; valid while the accepted flag
// (loadSelection().PreviewCrop) is set.
const LONG* previewCropRect();
LONG previewFrame();

// ---- The image information dialog (infodlg.cpp)
// For a file chosen in an open dialog (read only); 0.
int getSelectedFileInfo(HWND owner, const char* path, int formatIndex);

// ---- The flat descriptor dialog (flatdesc.cpp)
// Dialog 600 for registry row `row`; `forImage` when it describes the image
// about to be saved.  IDOK after OK, 0 after Cancel.
int flatDescriptorDialog(HWND owner, int row, bool forImage);

// ---- The Save As dialog (savedlg.cpp)
// Mode 2 of the file dialog for a save request: the chosen registry row
// with Path, FormatIndex, ImageClass, FileBits, Option and the resolution
// set in the request, or -1 after a cancel; kSaveNameRefused when the
// name chosen cannot be saved (said in a message).
constexpr int kSaveNameRefused = -2;
int selectSaveFileDialog(HWND window, SaveRequest& request);

// ---- Saves (save.cpp)
// The rectangle of the last StdFilePut or StdFileExport call.
const LONG* lastSaveRect();

// ---- Batch conversion (batch.cpp)
// Command 23020 played back: 0 converted, -7 refused or failed.
int runConvertFileCommand(HWND mainWindow, const void* args, ProgressCallback progress);

} // namespace stdfile
