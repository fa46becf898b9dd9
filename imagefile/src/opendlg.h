// The library's open dialogs: the dialog functions (filedlg.cpp) and the
// hooks that keep the library's state in step with what the user does in
// them (opendlg.cpp).
//
//     LoadRequest request;
//     stdfile::initLoadRequest(window, request);
//     HGLOBAL list = stdfile::selectFilesPreviewDialog(window, request);
//
// One dialog at a time, on the user-interface thread: the list the hook
// builds at OK waits in module state until the dialog function takes it.
#pragma once

#include "stdfile_internal.h"

namespace stdfile {

// Controls of the open template (dialog 622) beside the file list.
constexpr int kOpenTemplate = 622;
constexpr int kIdInfo = 100;
constexpr int kIdPreview = 101;
constexpr int kIdOptions = 555;
constexpr int kIdAutoContrast = 370;
// The file list box of a dialog without the explorer style.
constexpr int kIdFileListBox = 1120;

// The library's module, for which template 622 is registered (registered
// on the first call).
HINSTANCE openTemplateModule();

// The list the hook built at OK: taken (the caller owns it) or dropped.
HGLOBAL takeBuiltFileList();
void dropBuiltFileList();

// Copies the accepted preview crop into crop (four values) and answers
// true; without one sets crop[0] to -1 and answers false.
bool takePreviewCrop(LONG* crop);

// The multiple-file dialogs: the list, or null after a cancel or failure.
HGLOBAL selectFilesDialog(HWND window, LoadRequest& request);
// With Info, Preview and Options; one file with an accepted crop is loaded
// here (its window opened, its statement recorded) and gives null too.
HGLOBAL selectFilesPreviewDialog(HWND window, LoadRequest& request);
// The single-file open dialog: the chosen type's registry row (the
// registry count plus one for all formats) with the path, the file's row
// and the crop in the request; -1 after a cancel or an unknown format.
int selectOpenFileDialog(HWND window, LoadRequest& request);

} // namespace stdfile
