// The library's own formats: the four operations each provides to the
// load dispatcher and the open dialog, and the writers of the three it
// also saves.  The handler flag of a format's registry row chooses them.
//
// Load (main window, request, target, progress): a target below 0 asks for
// a new image; a target of 0 or more is read into and must match the file
// (size, type and, where the format says so, frames); the result is the
// image, or a negative status after the reader's own message (-1: nothing
// more to show).  Information (window, path, record): 1 after filling the
// record, 0 when the file cannot be described.  Preview (window, path,
// device context, left, top, width, height): draws the frame the preview
// chose scaled into the rectangle; 0, or a negative value.  Multi-frame
// (path): 1 when the file holds more than one frame (most formats also
// store the count in the library's selection), else 0.
#pragma once

#include "corimg.h"
#include "vtfile32_docio.h"
#include "vtfile32_load.h"
#include "vtfile32_save.h"

#define VT_FORMAT_OPS(Name)                                                                                            \
    VT_EXPORT LONG Load##Name##File(HWND mainWindow, LoadRequest* request, LONG target, ProgressCallback progress);    \
    VT_EXPORT LONG Get##Name##FileInfo(HWND window, LPCSTR path, ImageInfoRecord* info);                               \
    VT_EXPORT LONG Load##Name##Preview(                                                                                \
        HWND window, LPCSTR path, HDC dc, LONG left, LONG top, LONG width, LONG height);                               \
    VT_EXPORT LONG Is##Name##MultiFrame(LPCSTR path);

VT_FORMAT_OPS(Avi)
VT_FORMAT_OPS(Fits)
VT_FORMAT_OPS(Jp2)
VT_FORMAT_OPS(AutoQuant)
VT_FORMAT_OPS(AutoQuantHdr)
VT_FORMAT_OPS(BioRadPic)
VT_FORMAT_OPS(DeltaVision)
VT_FORMAT_OPS(FujiInf)
VT_FORMAT_OPS(Dm3)
VT_FORMAT_OPS(Ics)
VT_FORMAT_OPS(LeicaLei)
VT_FORMAT_OPS(Tim)
VT_FORMAT_OPS(Qed)
VT_FORMAT_OPS(OlympusOif)
#undef VT_FORMAT_OPS

// Writers (main window, request, image, inclusive rectangle of the area to
// write or null for the whole image, progress): 0 saved, else negative.
VT_EXPORT LONG SaveAviFile(
    HWND mainWindow, SaveRequest* request, LONG image, const RECT* rect, ProgressCallback progress);
VT_EXPORT LONG SaveFitsFile(
    HWND mainWindow, SaveRequest* request, LONG image, const RECT* rect, ProgressCallback progress);
VT_EXPORT LONG SaveJp2File(
    HWND mainWindow, SaveRequest* request, LONG image, const RECT* rect, ProgressCallback progress);

// The AVI compressors that can take the image: fills combo box `control`
// of the dialog (item 0 "no compression") and selects item `select`; 1, or
// 0 when the dialog has no such control.  BuildAviCodecTable makes the same
// table without a dialog.  The save request's option indexes the table.
VT_EXPORT LONG FillAviCodecList(HWND dialog, int control, int select, LONG image);
VT_EXPORT void BuildAviCodecTable(LONG image);

namespace vtfmt {

using LoadFn = LONG (*)(HWND, LoadRequest*, LONG, ProgressCallback);
using InfoFn = LONG (*)(HWND, LPCSTR, ImageInfoRecord*);
using PreviewFn = LONG (*)(HWND, LPCSTR, HDC, LONG, LONG, LONG, LONG);
using MultiFrameFn = LONG (*)(LPCSTR);
using SaveFn = LONG (*)(HWND, SaveRequest*, LONG, const RECT*, ProgressCallback);

struct FormatReaderSet {
    DWORD flag; // FF_ handler flag of the registry row
    LoadFn load;
    InfoFn info;
    PreviewFn preview;
    MultiFrameFn multiFrame;
    SaveFn save;            // null: the format is only read
    bool dispatcherReports; // a negative load result other than -1 is shown by the dispatcher
};

// The reader of a registry row's handler flags (masked with FF_READER_MASK);
// null for rows read through the format modules.
const FormatReaderSet* readerFor(DWORD handlerFlags);

} // namespace vtfmt
