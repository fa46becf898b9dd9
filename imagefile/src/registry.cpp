// The format registry: the built-in rows, in registry order, and the
// lookups by extension and by file.
#include "stdfile_internal.h"
#include "vtbase/text.h"

#include <cctype>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// Word 6 bit 0x1 marks a format that cannot be written, 0x2 one that
// cannot be read; words 0-3 list the compressions each class can be stored
// with (see the save dialog).
const FileFormatEntry kRows[] = {
    {"pxftif32.dll", "TIFF (TIF, TIFF)", "*.tif", {287, 43569, 32817, 13361, 0, 0, 0, 3584}, "", 0x41, ";*.tiff"},
    {"", "Vistrel Workspaces (VTW)", "*.vtw", {16, 32848, 32784, 13392, 0, 0, 0, 3584}, "", 0x85, ""},
    {"pxftif32.dll", "Sequence (SEQ)", "*.seq", {287, 43569, 32817, 13361, 0, 0, 0, 3584}, "", 0x41, ""},
    {"", "Set Files (.vts)", "*.vts", {0, 0, 0, 0, 0, 0, 0, 0}, "", 0x80080, ""},
    {"", "InVivo image sets (.exp, .qrs, .qcl)", "*.exp", {0, 0, 0, 0, 0, 0, 0, 0}, "", 0x90080, ";*.qrs;*.qcl"},
    {"pxfjpg32.dll", "JPEG (JPG, JPEG)", "*.jpg", {0, 32832, 0, 1088, 0, 0, 0, 0}, "", 0x8, ";*.jpeg"},
    {"", "JPEG 2000 (.jp2, .jpf)", "*.jp2", {0, 32832, 0, 1088, 0, 0, 0, 0}, "", 0x40080, ";*.jpf"},
    {"pxfflt32.dll", "Flat (FLF)", "*.flf", {0, 32769, 0, 9217, 0, 0, 0, 3585}, "PXFFLAT.DES", 0x82, ""},
    {"pxftga32.dll", "TrueVision (TGA)", "*.tga", {0, 32771, 32771, 1539, 0, 0, 0, 0}, "", 0, ""},
    {"", "AVI (AVI)", "*.avi", {0, 32769, 32769, 1025, 0, 0, 0, 0}, "", 0xa1, ""},
    {"pxfbmp32.dll", "Windows Bitmap (BMP)", "*.bmp", {257, 34819, 32771, 1025, 0, 0, 0, 0}, "", 0, ""},
    {"pxfpcd32.dll", "Kodak PhotoCD (PCD)", "*.pcd", {0, 0, 0, 0, 0, 0, 1, 0}, "", 0, ""},
    {"pxfpct32.dll", "PICT (PCT, PICT)", "*.pct", {258, 32770, 32770, 1027, 0, 0, 0, 0}, "", 0, ";*.pict"},
    {"pxfcut32.dll", "Dr. NIMBRA (CUT)", "*.cut", {0, 32770, 32770, 0, 0, 0, 0, 0}, "", 0, ""},
    {"pxfpcx32.dll", "ZSoft (PCX)", "*.pcx", {258, 34818, 32770, 1026, 0, 0, 0, 0}, "", 0, ""},
    {"pxfgif32.dll", "Compuserve GIF (GIF)", "*.gif", {272, 35344, 32784, 0, 0, 0, 0, 0}, "", 0, ""},
    {"pxfeps32.dll", "PostScript (EPS)", "*.eps", {257, 32769, 32769, 1025, 0, 0, 2, 0}, "", 0, ""},
    {"pxftif32.dll", "Molecular Dynamics (GEL)", "*.gel", {0, 0, 0, 0, 0, 0, 0, 0}, "", 0xc1, ""},
    {"pxftif32.dll", "MetaMorph (STK)", "*.stk", {0, 0, 0, 0, 0, 0, 0, 0}, "", 0xc1, ""},
    {"", "BioRad (PIC)", "*.pic", {0, 0, 0, 0, 0, 0, 0, 0}, "", 0x280, ""},
    {"pxftif32.dll", "Zeiss (LSM)", "*.lsm", {0, 0, 0, 0, 0, 0, 0, 0}, "", 0xc1, ""},
    {"", "AutoQuant (DEB, AVZ)", "*.deb", {0, 0, 0, 0, 0, 0, 0, 0}, "", 0x180, ";*.avz"},
    {"", "AutoQuant (HDR)", "*.hdr", {0, 0, 0, 0, 0, 0, 0, 0}, "", 0x8080, ""},
    {"", "Leica (LEI)", "*.lei", {0, 0, 0, 0, 0, 0, 0, 0}, "", 0x880, ""},
    {"", "Gatan DigitalMicrograph (DM3)", "*.dm3", {0, 0, 0, 0, 0, 0, 0, 0}, "", 0x480, ""},
    {"pxfflt32.dll", "NIH (RAW)", "*.raw", {0, 0, 0, 0, 0, 0, 1, 2048}, "NIH.DES", 0x82, ""},
    {"", "Fuji (INF)", "*.inf", {0, 0, 0, 0, 0, 0, 0, 0}, "", 0x1080, ""},
    {"", "Nikon C1 (ICS)", "*.ics", {0, 0, 0, 0, 0, 0, 0, 0}, "", 0x2080, ""},
    {"", "Olympus FV1000 (.oif, .oib)", "*.oib", {0, 0, 0, 0, 0, 0, 0, 0}, "", 0x20080, ";*.oif"},
    {"", "FITS (.fit, .fits, .fts)", "*.fit", {0, 1, 0, 0, 0, 0, 0, 3584}, "", 0x100080, ";*.fits;*.fts"},
    {"", "DeltaVision (.dv)", "*.dv", {0, 0, 0, 0, 0, 0, 0, 0}, "", 0x400080, ""},
    {"", "PerkinElmer TIM (TIM)", "*.tim", {0, 0, 0, 0, 0, 0, 0, 0}, "", 0x4080, ""},
};
static_assert(sizeof(FileFormatEntry) == 440, "registry rows are shared with other deliverables");

constexpr int kRowCount = static_cast<int>(sizeof kRows / sizeof kRows[0]);

bool equalNoCase(const std::string& a, const std::string& b)
{
    return vtbase::equalNoCase(a, b);
}

// A pattern "*.xyz" compared after its first two characters.
bool patternMatches(const std::string& pattern, const std::string& ext)
{
    return pattern.size() > 2 && equalNoCase(pattern.substr(2), ext);
}

} // namespace

namespace stdfile {

int formatCount()
{
    return kRowCount;
}

const FileFormatEntry* formatEntry(int index)
{
    return index >= 0 && index < kRowCount ? &kRows[index] : nullptr;
}

int tiffIndex()
{
    return 0;
}

std::string extensionOf(const FileFormatEntry& entry)
{
    const std::string pattern(entry.Pattern, strnlen(entry.Pattern, sizeof entry.Pattern));
    const size_t dot = pattern.find_last_of('.');
    return dot == std::string::npos ? std::string() : pattern.substr(dot + 1);
}

std::string pathExtension(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of('.');
    return dot == std::string::npos || dot < start ? std::string() : path.substr(dot + 1);
}

int formatIndexFromExt(const char* ext)
{
    if (!ext || !*ext)
        return -1;
    const std::string e(ext);
    for (int i = 0; i < kRowCount; ++i) {
        const FileFormatEntry& row = kRows[i];
        if (patternMatches(std::string(row.Pattern, strnlen(row.Pattern, sizeof row.Pattern)), e))
            return i;
        std::string extra(row.ExtraPatterns, strnlen(row.ExtraPatterns, sizeof row.ExtraPatterns));
        size_t pos = 0;
        while (pos < extra.size()) {
            size_t end = extra.find(';', pos);
            if (end == std::string::npos)
                end = extra.size();
            if (end > pos && patternMatches(extra.substr(pos, end - pos), e))
                return i;
            pos = end + 1;
        }
    }
    return -1;
}

int formatIndexFromFile(const char* path, int* error)
{
    if (error)
        *error = 0;
    if (!path || !*path)
        return -1;
    std::string p(path);
    for (char& c : p)
        if (c == '\\')
            c = '/';
    struct stat st { };
    if (::stat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return -2;
    const int byExt = formatIndexFromExt(pathExtension(p).c_str());
    if (byExt >= 0) {
        const FileFormatEntry& row = kRows[byExt];
        if (!row.Module[0])
            return byExt;
        CorFflFile file {};
        file.module = row.Module;
        const LONG rc = (row.HandlerFlags & FF_DESCRIPTOR) ? CorFflOpenEx(&file, p.c_str(), CORFFL_READ, row.Descriptor)
                                                           : CorFflOpen(&file, p.c_str(), CORFFL_READ);
        if (rc == 0) {
            CorFflClose(&file);
            return byExt;
        }
        if (error)
            *error = rc;
    }
    if (const char* module = CorFflModuleFor(p.c_str(), 1)) {
        for (int i = 0; i < kRowCount; ++i)
            if (equalNoCase(kRows[i].Module, module))
                return i;
    }
    return -1;
}

} // namespace stdfile

VT_EXPORT const FileFormatEntry* StdFileAssociate(LPCSTR path)
{
    if (!path)
        return nullptr;
    return stdfile::formatEntry(stdfile::formatIndexFromFile(path, nullptr));
}

VT_EXPORT const FileFormatEntry* StdFileGetLibFromExt(LPCSTR ext)
{
    return stdfile::formatEntry(stdfile::formatIndexFromExt(ext));
}

VT_EXPORT LONG StdFileIsSupportedExt(LPCSTR ext, LONG)
{
    return stdfile::formatIndexFromExt(ext) >= 0 ? 1 : 0;
}
