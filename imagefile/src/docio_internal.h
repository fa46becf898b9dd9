// What the workspace, private-tag and metadata parts of the library share
// with the load and save dispatchers.
#pragma once

#include "stdfile_internal.h"
#include "vtfile32_docio.h"

#include "opxcal.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vtstg {
class Storage;
}

namespace stdfile {

// ---- announcements (docstream.cpp)
// Sends tool event 2018 of `kind` with the record to every tool.
void announceDocFileIo(HWND window, int kind, DOCFILEIO& record);

// ---- workspace files (workspace.cpp)
int saveWorkspaceFile(HWND window, SaveRequest& request, CORIMG image, ProgressCallback progress);
int loadWorkspaceFile(HWND window, LoadRequest& request, int targetImage, ProgressCallback progress);
// The same from an open root storage (request.Path names it in messages).
// The frame the preview of a workspace sequence shows (0 until the preview
// chooses another).
LONG& workspacePreviewFrame();
int loadWorkspaceStorage(HWND window, std::unique_ptr<vtstg::Storage> root, LoadRequest& request, int targetImage,
    ProgressCallback progress);

// ---- private tags and the announcements around TIFF-family files (tags.cpp)
// Declares the tag {tag, TIFF field type, count} in the file being written
// and, when that succeeds, writes its data.
bool writeTag(CorFflFile& file, WORD tag, WORD type, DWORD count, const void* data);
// Saving: the tags of the whole file (before the rows), those of each page
// once its rows are written, and the announcements to the tools: each page,
// and the whole file while the first page is open (where loading reads it).
void tagsBeforeRows(CorFflFile& file, const FileFormatEntry& entry, const SaveRequest& request, CORIMG image);
void tagsAfterPage(HWND window, CorFflFile& file, const FileFormatEntry& entry, const SaveRequest& request,
    CORIMG image, int frame, int page);
// A file of a format outside the TIFF family, complete at its path.
void announceFileWritten(HWND window, const FileFormatEntry& entry, const SaveRequest& request, CORIMG image);
// Loading: the tags of the page just read into `frame`, and those of the
// whole file once every page is read (the file's first page is selected
// for them).
void tagsAfterPageRead(HWND window, CorFflFile& file, const FileFormatEntry& entry, CORIMG image, int frame);
void tagsAfterFileRead(HWND window, CorFflFile& file, const FileFormatEntry& entry, CORIMG image, const char* path);
// A file that another program wrote, read whole without error: the tools
// hear of it by its path.
void announceFileRead(HWND window, const FileFormatEntry& entry, const char* path, CORIMG image);

// Pseudo-colour tables: a pointer block (-926) of the image (frame -1) or
// of one frame, owning kLutBytes of core memory (tags.cpp).
constexpr size_t kLutBytes = 768;
bool lutOf(CORIMG image, int frame, uint8_t out[kLutBytes]);
// Attaches a copy of the table; false when no memory could hold it or the
// image refused it.
bool attachLut(CORIMG image, int frame, const uint8_t* planes);
// Hands a calibration read from a file to the main program, which answers
// the one to use (an equal one it already keeps), and attaches that.
void offerCalibration(HWND window, CORIMG image, OPXCAL cal);

// Vendor records that tags point at (metadata.cpp): a MetaMorph stack's
// planes become frames with their Z, wavelength, stage and time.
void readVendorMetadata(HWND window, CorFflFile& file, CORIMG image, const char* path);
// The EXIF values of a JPEG file given to a frame: make, model, exposure
// time and tag 41991.
void readExifValues(CorFflFile& file, CORIMG image, int frame);

// The planes of a one-page MetaMorph stack, which the page's reading turns
// into frames; 0 for any other file.
LONG stackPlanes(CorFflFile& file);

// Millimetres per unit of a calibration unit name; kUnknownUnit for a name
// outside the unit tables.
constexpr double kUnknownUnit = -1;
double unitToMillimetres(const std::string& unit);

} // namespace stdfile
