// What the workspace, private-tag and metadata parts of the library share
// with the load and save dispatchers.
#pragma once

#include "stdfile_internal.h"
#include "vtfile32_docio.h"

#include <cstdint>
#include <string>
#include <vector>

namespace stdfile {

// ---- announcements (docstream.cpp)
// Sends tool event 2018 of `kind` with the record to every tool.
void announceDocFileIo(HWND window, int kind, DOCFILEIO& record);

// ---- workspace files (workspace.cpp)
int saveWorkspaceFile(HWND window, SaveRequest& request, CORIMG image, ProgressCallback progress);
int loadWorkspaceFile(HWND window, LoadRequest& request, int targetImage, ProgressCallback progress);

// ---- private tags (tags.cpp)
// Tags of the whole file, written once while the file is open for writing.
void writeImageTags(CorFflFile& file, const FileFormatEntry& entry, CORIMG image);
// Tags of the page holding `frame`.
void writeFrameTags(CorFflFile& file, const FileFormatEntry& entry, CORIMG image, int frame);
// The same tags read back after a load of a file of the TIFF family.
void readImageTags(CorFflFile& file, const FileFormatEntry& entry, CORIMG image);
void readFrameTags(CorFflFile& file, const FileFormatEntry& entry, CORIMG image, int frame);

// ---- the resolution choice of the next multi-resolution load (api.cpp)
struct ResolutionChoice {
    bool ask = true;
    bool smallest = false;
    unsigned short choice = 0; // 1-based image of the next load; 0 none
};
ResolutionChoice& resolutionChoice();

} // namespace stdfile
