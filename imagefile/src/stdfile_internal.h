// What the parts of the image file library share: the registry lookups,
// messages and recording, and the load and save dispatchers.
#pragma once

#include "corffl.h"
#include "corimg.h"
#include "stdformat.h"
#include "vtfile32.h"
#include "vtfile32_load.h"
#include "vtfile32_save.h"

#include <string>
#include <vector>

namespace stdfile {

// ---- registry (registry.cpp)
// Builds the registry from the built-in rows, the main INI file's add-ons
// and reserved extensions, and the flat format's stored settings.
void buildRegistry(HWND mainWindow);
int formatCount();
const FileFormatEntry* formatEntry(int index);
// kNoFormat for none.
constexpr int kNoFormat = -1;
int formatIndexFromExt(const char* ext);
// A format defined while the program runs (a new flat format) appended as
// the last row; false when the registry cannot grow.  Pointers to the
// other rows stay valid.
bool appendFormatEntry(const FileFormatEntry& row);
// Row `index` given another descriptor file and option words.
bool setFormatDescriptor(int index, const std::string& descriptor, const LONG (&options)[8]);
// kNoFormat, kNoSuchFile, kIsFolder; *error gets the module's open
// error.
constexpr int kNoSuchFile = -2;
constexpr int kIsFolder = -3;
int formatIndexFromFile(const char* path, int* error);
// The extension of a row: the text after the last '.' of its pattern.
std::string extensionOf(const FileFormatEntry& entry);
// The extension after the last '.' of a path's file name ("" when none).
std::string pathExtension(const std::string& path);
int tiffIndex();

// ---- messages (messages.cpp)
HWND libraryWindow(HWND given);
std::string appCaption(HWND window);
// Shown in an error box unless a macro runs.
void showError(HWND window, const std::string& text);
// Puts the text in the main program's status bar (application request 23).
void showStatus(HWND window, const std::string& text);
// The texts of the file-format library's codes; 0x4000 marks a write.
void showFileLibError(HWND window, int code, const char* path);
std::string fileLibErrorText(int code, const char* path);
// Kind 0 statement to the window (MSG_MACRO_RECORD).
void recordStatement(HWND window, const std::string& statement);
std::string fileNameOnly(const std::string& path);

// ---- dates (filedate.cpp)
bool fileTimeFromText(const char* text, FILETIME& out);
// "YYYY:MM:DD HH:MM:SS", or empty for a time outside the years 1601-9999.
std::string textFromFileTime(const FILETIME& ft);
// The current image's date: its date text, else the time the file (by its
// module's handle, else by `path`) was last written.
bool fileDate(CorFflFile& file, const char* path, FILETIME& out);
// False for the zero time of a date that was never set.
bool hasDate(const FILETIME& ft);

// ---- image texts (save.cpp)
// A text attribute of the image (COR_CTL_TITLE, ...), empty when it has none.
std::string imageText(CORIMG image, int code);

// ---- loading (load.cpp, sequence.cpp)
void initLoadRequest(HWND window, LoadRequest& request);
int loadImageFile(HWND owner, LoadRequest& request, int targetImage, ProgressCallback progress);
LoadSelection& loadSelection();
// "PrfSequencePrompt" of the main program's settings (default on).
bool sequencePromptOn(HWND window);
// The sequence selection dialog for a file of `frames` images: false when
// cancelled; the range lands in the selection.
bool sequenceDialog(HWND window, const char* path, LONG frames);
// The image row of the sequence-th row of a file in row order 0
// (top-down), 1 (bottom-up) or 2 (interlaced in four passes); kNoRow past
// the last.
constexpr LONG kNoRow = -1;
LONG imageRowOf(LONG rowOrder, LONG sequence, LONG height);
// The image class that holds the file's pixels, kNoImageClass for none.
constexpr int kNoImageClass = -1;
int imageClassFromFileInfo(const CorFflFile& file);

// What the rows of a loaded file left out, kept with the image (a
// process-local tag) so that a save can keep the file's form or say what it
// could not keep.
constexpr LONG kTagStoredForm = -860;
constexpr LONG kFormBilevel = 0x100;  // the file was one bit a pixel
constexpr LONG kFormUnitless = 0x200; // its resolution was a unitless aspect
constexpr LONG kFormSplit = 0x400;    // its colour channels became grey frames
struct StoredForm {
    LONG flags = 0;           // CORFFL_FORM_ bits and the three above
    float rawX = 0, rawY = 0; // the unitless resolution as stored
    LONG dpmX = 0, dpmY = 0;  // the resolution the load gave the image
    LONG channels = 1;        // frames per page of a split file
};

// ---- saving (save.cpp)
void initSaveRequest(HWND window, SaveRequest& request);
// Fills the request from the image; false for an invalid image.
bool fillSaveRequest(SaveRequest& request, CORIMG image, const LONG* rect, bool cutExtension);
int saveImageFile(HWND window, SaveRequest& request, CORIMG image, const RECT& rect, ProgressCallback progress);

// ---- dialogs (filedlg.cpp)
// The frames warning (dialog 621) before only the frame shown of a sequence
// is exported: true to go on.  Its check box stops the warning for the
// rest of the session; once stopped it answers true without asking.
bool confirmCurrentFrameOnly(HWND window);
// The resolution dialog for the images of a file of several resolutions:
// the index of the chosen image, kNoResolution when cancelled.
constexpr int kNoResolution = -1;
struct ImageSize {
    LONG width, height;
    std::string kind; // "grey 16-bit": shown when two images have one size
};
int chooseResolution(HWND owner, const std::vector<ImageSize>& sizes);

} // namespace stdfile
