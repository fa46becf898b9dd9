// The format registry: the built-in rows, in registry order, the site's
// add-on formats from the main INI file, and the lookups by extension and
// by file.
#include "stdfile_internal.h"
#include "vtbase/text.h"
#include "vtfile32_docio.h"
#include "vtproto/appmsg.h"
#include "vtutil/settings.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// One format as the library knows it.  The registry row shared with the
// other deliverables (FileFormatEntry, fixed-size text fields) is built
// from it at compile time; a text too long for its field does not compile.
struct FormatDescriptor {
    const char* module;        // format module of CORFFL32; "" for an own reader
    const char* displayName;   // shown in the file dialogs' type lists
    const char* pattern;       // "*.tif"
    const char* extraPatterns; // ";*.tiff"
    std::array<LONG, 8> options;
    const char* descriptor; // flat-file descriptor of FF_DESCRIPTOR rows
    DWORD flags;            // FF_
};

template<size_t N> constexpr void copyField(char (&field)[N], const char* text)
{
    size_t i = 0;
    for (; text[i]; ++i) {
        if (i + 1 >= N)
            throw "text too long for its registry field";
        field[i] = text[i];
    }
    for (; i < N; ++i)
        field[i] = '\0';
}

constexpr FileFormatEntry makeRow(const FormatDescriptor& d)
{
    FileFormatEntry row {};
    copyField(row.Module, d.module);
    copyField(row.DisplayName, d.displayName);
    copyField(row.Pattern, d.pattern);
    for (size_t i = 0; i < 8; ++i)
        row.Options[i] = d.options[i];
    copyField(row.Descriptor, d.descriptor);
    row.HandlerFlags = d.flags;
    copyField(row.ExtraPatterns, d.extraPatterns);
    return row;
}

constexpr std::array<LONG, 8> kNoOptions {};

// Word 6 bit 0x1 marks a format that cannot be written, 0x2 one that
// cannot be read; words 0-3 list the compressions each class can be stored
// with (see the save dialog).  The words say what the format's writer
// stores: JPEG 2000 takes black and white (as grey of 0 and 255), 12- and
// 16-bit grey (word 7 0x600) and 36- and 48-bit colour (word 3 0x3000).
constexpr FormatDescriptor kFormats[] = {
    {"pxftif32.dll", "TIFF (TIF, TIFF)", "*.tif", ";*.tiff", {287, 43569, 32817, 13361, 0, 0, 0, 3584}, "", 0x41},
    {"", "Vistrel Workspaces (VTW)", "*.vtw", "", {16, 32848, 32784, 13392, 0, 0, 0, 3584}, "", 0x85},
    {"pxftif32.dll", "Sequence (SEQ)", "*.seq", "", {287, 43569, 32817, 13361, 0, 0, 0, 3584}, "", 0x41},
    {"", "Set Files (.vts)", "*.vts", "", kNoOptions, "", 0x80080},
    {"", "InVivo image sets (.exp, .qrs, .qcl)", "*.exp", ";*.qrs;*.qcl", kNoOptions, "", 0x90080},
    {"pxfjpg32.dll", "JPEG (JPG, JPEG)", "*.jpg", ";*.jpeg", {0, 32832, 0, 1088, 0, 0, 0, 0}, "", 0x8},
    {"", "JPEG 2000 (.jp2, .jpf)", "*.jp2", ";*.jpf", {64, 32832, 0, 13376, 0, 0, 0, 1536}, "", 0x40080},
    {"pxfflt32.dll", "Flat (FLF)", "*.flf", "", {0, 32769, 0, 9217, 0, 0, 0, 3585}, "PXFFLAT.DES", 0x82},
    {"pxftga32.dll", "TrueVision (TGA)", "*.tga", "", {0, 32771, 32771, 1539, 0, 0, 0, 0}, "", 0},
    {"", "AVI (AVI)", "*.avi", "", {0, 32769, 32769, 1025, 0, 0, 0, 0}, "", 0xa1},
    {"pxfbmp32.dll", "Windows Bitmap (BMP)", "*.bmp", "", {257, 34819, 32771, 1025, 0, 0, 0, 0}, "", 0},
    {"pxfpcd32.dll", "Kodak PhotoCD (PCD)", "*.pcd", "", {0, 0, 0, 0, 0, 0, 1, 0}, "", 0},
    {"pxfpct32.dll", "PICT (PCT, PICT)", "*.pct", ";*.pict", {258, 32770, 32770, 1027, 0, 0, 0, 0}, "", 0},
    {"pxfcut32.dll", "Dr. NIMBRA (CUT)", "*.cut", "", {0, 32770, 32770, 0, 0, 0, 0, 0}, "", 0},
    {"pxfpcx32.dll", "ZSoft (PCX)", "*.pcx", "", {258, 34818, 32770, 1026, 0, 0, 0, 0}, "", 0},
    {"pxfgif32.dll", "Compuserve GIF (GIF)", "*.gif", "", {272, 35344, 32784, 0, 0, 0, 0, 0}, "", 0},
    {"pxfeps32.dll", "PostScript (EPS)", "*.eps", "", {257, 32769, 32769, 1025, 0, 0, 2, 0}, "", 0},
    {"pxftif32.dll", "Molecular Dynamics (GEL)", "*.gel", "", kNoOptions, "", 0xc1},
    {"pxftif32.dll", "MetaMorph (STK)", "*.stk", "", kNoOptions, "", 0xc1},
    {"", "BioRad (PIC)", "*.pic", "", kNoOptions, "", 0x280},
    {"pxftif32.dll", "Zeiss (LSM)", "*.lsm", "", kNoOptions, "", 0xc1},
    {"", "AutoQuant (DEB, AVZ)", "*.deb", ";*.avz", kNoOptions, "", 0x180},
    {"", "AutoQuant (HDR)", "*.hdr", "", kNoOptions, "", 0x8080},
    {"", "Leica (LEI)", "*.lei", "", kNoOptions, "", 0x880},
    {"", "Gatan DigitalMicrograph (DM3)", "*.dm3", "", kNoOptions, "", 0x480},
    {"pxfflt32.dll", "NIH (RAW)", "*.raw", "", {0, 0, 0, 0, 0, 0, 1, 2048}, "NIH.DES", 0x82},
    {"", "Fuji (INF)", "*.inf", "", kNoOptions, "", 0x1080},
    {"", "Nikon C1 (ICS)", "*.ics", ";*.ids", kNoOptions, "", 0x2080},
    {"", "Olympus FV1000 (.oif, .oib)", "*.oib", ";*.oif", kNoOptions, "", 0x20080},
    {"", "FITS (.fit, .fits, .fts)", "*.fit", ";*.fits;*.fts", {0, 1, 0, 0, 0, 0, 0, 3584}, "", 0x100080},
    {"", "DeltaVision (.dv)", "*.dv", "", kNoOptions, "", 0x400080},
    {"", "PerkinElmer TIM (TIM)", "*.tim", "", kNoOptions, "", 0x4080},
};
constexpr size_t kBuiltInCount = sizeof kFormats / sizeof kFormats[0];
static_assert(kBuiltInCount == 32, "the registry has 32 built-in rows");
static_assert(sizeof(FileFormatEntry) == 440, "registry rows are shared with other deliverables");

constexpr std::array<FileFormatEntry, kBuiltInCount> buildRows()
{
    std::array<FileFormatEntry, kBuiltInCount> rows {};
    for (size_t i = 0; i < kBuiltInCount; ++i)
        rows[i] = makeRow(kFormats[i]);
    return rows;
}
constexpr std::array<FileFormatEntry, kBuiltInCount> kBuiltInRows = buildRows();

// The registry in force: the built-in rows until InitializeStdFile reads
// the site's add-ons and reserved extensions.  Rebuilt only by
// InitializeStdFile; pointers into it stay valid until then, also when a
// flat format defined in the descriptor dialog is appended (a deque moves
// no row when it grows at the end).
using RowTable = std::deque<FileFormatEntry>;
RowTable& rows()
{
    static auto* table = new RowTable(kBuiltInRows.begin(), kBuiltInRows.end());
    return *table;
}
int g_tiffIndex = 0;

std::string fieldText(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

// A pattern "*.xyz" compared after its first two characters.
bool patternMatches(const std::string& pattern, const std::string& ext)
{
    return pattern.size() > 2 && vtbase::equalNoCase(pattern.substr(2), ext);
}

// The extensions a row answers to: its pattern's, then each extra
// pattern's, in that order.
std::vector<std::string> rowPatterns(const FileFormatEntry& row)
{
    std::vector<std::string> out {fieldText(row.Pattern, sizeof row.Pattern)};
    const std::string extra = fieldText(row.ExtraPatterns, sizeof row.ExtraPatterns);
    size_t pos = 0;
    while (pos < extra.size()) {
        size_t end = extra.find(';', pos);
        if (end == std::string::npos)
            end = extra.size();
        if (end > pos)
            out.push_back(extra.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

// Decimal option words separated by blanks: at most eight; a token without
// digits is 0; words not given keep their value.
void parseOptionWords(const std::string& text, LONG (&words)[8])
{
    size_t pos = 0;
    for (int i = 0; i < 8; ++i) {
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
        if (pos >= text.size())
            return;
        size_t end = text.find(' ', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string token = text.substr(pos, std::min<size_t>(end - pos, 27));
        words[i] = static_cast<LONG>(std::strtol(token.c_str(), nullptr, 10));
        pos = end;
    }
}

// The key names of an INI section (a double-NUL list) as texts.
std::vector<std::string> sectionKeys(const std::string& ini, const char* section, DWORD size)
{
    std::vector<char> buffer(size, '\0');
    GetPrivateProfileString(section, nullptr, "", buffer.data(), size, ini.c_str());
    std::vector<std::string> keys;
    for (const char* p = buffer.data(); *p && p < buffer.data() + size; p += std::strlen(p) + 1)
        keys.emplace_back(p);
    return keys;
}

std::string profileText(const std::string& ini, const std::string& section, const char* key, const char* fallback)
{
    char buffer[512] = {};
    GetPrivateProfileString(section.c_str(), key, fallback, buffer, sizeof buffer, ini.c_str());
    return buffer;
}

// A built-in row is reserved when a reserved name is one of its whole
// extensions, ignoring case.
bool isReserved(const FileFormatEntry& row, const std::vector<std::string>& reserved)
{
    for (const std::string& pattern : rowPatterns(row))
        for (const std::string& name : reserved)
            if (patternMatches(pattern, name))
                return true;
    return false;
}

template<size_t N> void setField(char (&field)[N], const std::string& text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

} // namespace

namespace stdfile {

void buildRegistry(HWND mainWindow)
{
    std::string ini;
    if (mainWindow && IsWindow(mainWindow)) {
        char path[MAX_PATH] = {};
        SendMessage(mainWindow, MSG_APP_REQUEST, REQ_GET_PROFILE_PATH, reinterpret_cast<LPARAM>(path));
        path[MAX_PATH - 1] = '\0';
        ini = path;
    }
    std::vector<FileFormatEntry> builtIn(kBuiltInRows.begin(), kBuiltInRows.end());

    // The flat format's descriptor and options as the flat descriptor
    // dialog last stored them.
    if (HKEY root = mainWindow ? OpenRootKey(mainWindow, 1, KEY_ALL_ACCESS) : nullptr) {
        char descriptor[MAX_PATH] = {}, options[MAX_PATH] = {};
        GetRegistryString("FilePreferences", "FlatFileDescriptor", "", descriptor, sizeof descriptor, root);
        GetRegistryString("FilePreferences", "FlatFileOptions", "", options, sizeof options, root);
        CloseRootKey(root);
        for (FileFormatEntry& row : builtIn) {
            if (!(row.HandlerFlags & FF_DESCRIPTOR) || !vtbase::equalNoCase(extensionOf(row), "FLF"))
                continue;
            if (descriptor[0])
                setField(row.Descriptor, descriptor);
            if (options[0])
                parseOptionWords(options, row.Options);
            break;
        }
    }

    std::vector<std::string> reserved, addOnKeys;
    bool addOnsFirst = false;
    if (!ini.empty()) {
        addOnsFirst = GetPrivateProfileInt("STDFILE", "ListAddOnsFirst", 0, ini.c_str()) != 0;
        addOnKeys = sectionKeys(ini, "FORMATS", 4096);
        reserved = sectionKeys(ini, "RESERVEDEXTS", 260);
    }
    std::vector<FileFormatEntry> kept;
    for (const FileFormatEntry& row : builtIn)
        if (!isReserved(row, reserved))
            kept.push_back(row);

    std::vector<FileFormatEntry> addOns;
    for (const std::string& key : addOnKeys) {
        FileFormatEntry row {};
        setField(row.DisplayName, key.substr(0, 63));
        setField(row.Module, profileText(ini, "FORMATS", key.c_str(), "").substr(0, 15));
        setField(row.Pattern, profileText(ini, key, "Ext", "").substr(0, 31));
        parseOptionWords(profileText(ini, key, "Options", ""), row.Options);
        setField(row.Descriptor, profileText(ini, key, "Descriptor", "PXFFLAT.DES"));
        row.HandlerFlags = static_cast<DWORD>(GetPrivateProfileInt(key.c_str(), "FormatOptions", 0, ini.c_str()));
        if (row.HandlerFlags == 0) {
            if (vtbase::equalNoCase(row.Module, "PXFFLT32.DLL") && row.Descriptor[0])
                row.HandlerFlags = FF_DESCRIPTOR;
            else if (vtbase::equalNoCase(row.Module, "PXFTIF32.DLL"))
                row.HandlerFlags = FF_TIFF_FAMILY;
        }
        bool duplicate = false;
        for (const FileFormatEntry& b : kept)
            duplicate = duplicate
                || (vtbase::equalNoCase(b.Module, row.Module) && vtbase::equalNoCase(b.Pattern, row.Pattern));
        if (!duplicate)
            addOns.push_back(row);
    }

    RowTable& table = rows();
    table.clear();
    if (addOnsFirst) {
        table.assign(addOns.begin(), addOns.end());
        table.insert(table.end(), kept.begin(), kept.end());
    } else {
        table.assign(kept.begin(), kept.end());
        table.insert(table.end(), addOns.begin(), addOns.end());
    }
    g_tiffIndex = std::max(0, formatIndexFromExt("TIF"));
}

bool appendFormatEntry(const FileFormatEntry& row)
{
    try {
        rows().push_back(row);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool setFormatDescriptor(int index, const std::string& descriptor, const LONG (&options)[8])
{
    if (index < 0 || index >= formatCount())
        return false;
    FileFormatEntry& row = rows()[static_cast<size_t>(index)];
    setField(row.Descriptor, descriptor);
    std::memcpy(row.Options, options, sizeof row.Options);
    return true;
}

int formatCount()
{
    return static_cast<int>(rows().size());
}

const FileFormatEntry* formatEntry(int index)
{
    return index >= 0 && index < formatCount() ? &rows()[static_cast<size_t>(index)] : nullptr;
}

int tiffIndex()
{
    return g_tiffIndex;
}

std::string extensionOf(const FileFormatEntry& entry)
{
    const std::string pattern = fieldText(entry.Pattern, sizeof entry.Pattern);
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
        return kNoFormat;
    const std::string e(ext);
    const RowTable& table = rows();
    for (size_t i = 0; i < table.size(); ++i)
        for (const std::string& pattern : rowPatterns(table[i]))
            if (patternMatches(pattern, e))
                return static_cast<int>(i);
    return kNoFormat;
}

int formatIndexFromFile(const char* path, int* error)
{
    if (error)
        *error = 0;
    if (!path || !*path)
        return kNoFormat;
    std::string p(path);
    for (char& c : p)
        if (c == '\\')
            c = '/';
    struct stat st { };
    if (::stat(p.c_str(), &st) != 0)
        return kNoSuchFile;
    if (S_ISDIR(st.st_mode))
        return kIsFolder;
    // A workspace is known by its storage signature and its "ImageInfo"
    // stream, whatever it is named.
    if (IsWorkspaceFile(p.c_str())) {
        const int workspace = formatIndexFromExt("vtw");
        if (workspace >= 0)
            return workspace;
    }
    const RowTable& table = rows();
    const int byExt = formatIndexFromExt(pathExtension(p).c_str());
    if (byExt >= 0) {
        const FileFormatEntry& row = table[static_cast<size_t>(byExt)];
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
        for (size_t i = 0; i < table.size(); ++i)
            if (vtbase::equalNoCase(table[i].Module, module))
                return static_cast<int>(i);
    }
    return kNoFormat;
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

VT_EXPORT LONG StdFileFormatIndexFromExt(LPCSTR ext)
{
    return stdfile::formatIndexFromExt(ext);
}

VT_EXPORT LONG StdFileFormatCount(void)
{
    return stdfile::formatCount();
}

VT_EXPORT const FileFormatEntry* StdFileFormatEntry(LONG index)
{
    return stdfile::formatEntry(index);
}

namespace {

// The extension of a row as a text inside the registry (valid while the
// registry stands): the part of its pattern after the last '.'.
const char* extensionIn(const FileFormatEntry* row)
{
    if (!row)
        return nullptr;
    const char* dot = nullptr;
    for (const char* p = row->Pattern; p < row->Pattern + sizeof row->Pattern && *p; ++p)
        if (*p == '.')
            dot = p;
    return dot ? dot + 1 : nullptr;
}

// The row of the format stored with an image: the text before the comma of
// its format attribute, looked up as an extension.
const FileFormatEntry* rowOfImage(LONG image)
{
    char format[COR_MAX_PATH] = {};
    if (CorImgControl(image, COR_CTL_FORMAT, 0, sizeof format, format) != 0)
        return nullptr;
    format[sizeof format - 1] = '\0';
    char* comma = std::strchr(format, ',');
    if (!comma)
        return nullptr;
    *comma = '\0';
    return stdfile::formatEntry(stdfile::formatIndexFromExt(format));
}

} // namespace

VT_EXPORT const FileFormatEntry* StdImageAssociate(LONG image)
{
    return rowOfImage(image);
}

VT_EXPORT LPCSTR StdFileFormatFromFile(LPCSTR path)
{
    return path ? extensionIn(stdfile::formatEntry(stdfile::formatIndexFromFile(path, nullptr))) : nullptr;
}

VT_EXPORT LPCSTR StdFileFormatFromImage(LONG image)
{
    return extensionIn(rowOfImage(image));
}

VT_EXPORT LPCSTR StdFileFormatFromExt(LPCSTR ext)
{
    return extensionIn(stdfile::formatEntry(stdfile::formatIndexFromExt(ext)));
}

VT_EXPORT LPCSTR StdFileFormatFromLibrary(LPCSTR module)
{
    if (!module)
        return nullptr;
    for (int i = 0; i < stdfile::formatCount(); ++i) {
        const FileFormatEntry* row = stdfile::formatEntry(i);
        if (row->Module[0] && vtbase::equalNoCase(row->Module, module))
            return extensionIn(row);
    }
    return nullptr;
}

VT_EXPORT LPCSTR StdFileFormatFromMemory(void* source)
{
    const char* module = source ? CorFflModuleFor(source, 0) : nullptr;
    return module ? StdFileFormatFromLibrary(module) : nullptr;
}

VT_EXPORT LONG StdFileGetMacFileTypeFromExt(LPCSTR)
{
    return 0;
}
