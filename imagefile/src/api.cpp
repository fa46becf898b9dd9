// Exports around loading: the tag functions tools use on an open TIFF file
// while they hear of it, the file selection without loading (the open
// dialog of opendlg.h), and the preset of the next multi-resolution load.
#include "docio_internal.h"
#include "opendlg.h"

#include "vtimg/exportguard.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes of one value of a TIFF field type.
LONG fieldTypeSize(WORD type)
{
    switch (type) {
    case 3: // SHORT
    case 8: // SSHORT
        return 2;
    case 4:  // LONG
    case 9:  // SLONG
    case 11: // FLOAT
        return 4;
    case 5:  // RATIONAL
    case 10: // SRATIONAL
    case 12: // DOUBLE
        return 8;
    default:
        return 1;
    }
}

CorFflFile* fileOf(void* file)
{
    auto* f = static_cast<CorFflFile*>(file);
    return f && f->internal ? f : nullptr;
}

} // namespace

using namespace stdfile;

VT_EXPORT LONG StdFileGetTagSize(LONG, void* file, WORD tag)
try {
    CorFflFile* f = fileOf(file);
    if (!f)
        return 0;
    CorFflTagDescriptor d {};
    if (CorFflControl(f, CORFFL_CTL_TAG_DESCRIPTOR, tag, 0, &d) != 0)
        return 0;
    const unsigned long long bytes = static_cast<unsigned long long>(d.count) * fieldTypeSize(d.type);
    return bytes > 0x7FFFFFFF ? 0 : static_cast<LONG>(bytes);
}
VT_EXPORT_GUARD(0)

VT_EXPORT LONG StdFileReadTag(LONG reserved, void* file, WORD tag, void* buffer, LONG size)
try {
    CorFflFile* f = fileOf(file);
    if (!f || !buffer || size <= 0 || StdFileGetTagSize(reserved, file, tag) != size)
        return 0;
    std::memset(buffer, 0, static_cast<size_t>(size));
    return CorFflControl(f, CORFFL_CTL_TAG_DATA, static_cast<SHORT>(tag), size, buffer) == 0 ? 1 : 0;
}
VT_EXPORT_GUARD(0)

VT_EXPORT LONG StdFileWriteTag(LONG, void* file, WORD tag, const void* data, LONG count)
try {
    CorFflFile* f = fileOf(file);
    if (!f || !data || count <= 0)
        return 0;
    CorFflTagDescriptor d {tag, 1 /* BYTE */, static_cast<DWORD>(count), 0};
    if (CorFflControl(f, CORFFL_CTL_TAG_DESCRIPTOR, tag, 0, &d) != 0)
        return 0;
    return CorFflControl(f, CORFFL_CTL_TAG_DATA, static_cast<SHORT>(tag), count, const_cast<void*>(data)) == 0 ? 1 : 0;
}
VT_EXPORT_GUARD(0)

VT_EXPORT void StdFileSetCheckRes(SHORT res)
{
    // The loader reads the choice at its next load and resets the ask and
    // smallest flags after it.
    LoadSelection& s = loadSelection();
    s.Smallest = res == -2 ? 1 : 0;
    s.Ask = res == -2 || res == 0 ? 1 : 0;
    s.ResolutionChoice = static_cast<unsigned short>(res);
}

VT_EXPORT LONG StdFileSelect(HWND mainWindow, LPSTR pathOut, LPSTR moduleOut, LONG* cropOut)
try {
    const HWND window = libraryWindow(mainWindow);
    LoadRequest request;
    initLoadRequest(window, request);
    if (selectOpenFileDialog(window, request) < 0)
        return STDFILE_FAILED;
    if (pathOut) {
        const size_t n = strnlen(request.Path, MAX_PATH - 1);
        std::memcpy(pathOut, request.Path, n);
        pathOut[n] = '\0';
    }
    if (moduleOut) {
        const FileFormatEntry* entry = formatEntry(request.FormatIndex);
        const size_t n = entry ? strnlen(entry->Module, sizeof entry->Module) : 0;
        if (n)
            std::memcpy(moduleOut, entry->Module, n);
        moduleOut[n] = '\0';
    }
    if (cropOut)
        std::memcpy(cropOut, request.CropRect, sizeof request.CropRect);
    return request.FormatIndex;
}
VT_EXPORT_GUARD(STDFILE_NO_MEMORY)
