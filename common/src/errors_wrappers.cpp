// Thin wrappers of system functions that every deliverable calls in place
// of the system directly, and the few that this platform fills in itself
// (program start, volume information, metafile blobs, case mapping).
#include "vtutil/errors.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

VT_EXPORT UINT KsDdeInitialize(LPDWORD instance, PFNCALLBACK callback, DWORD commands, DWORD reserved)
{
    return DdeInitialize(instance, callback, commands, reserved);
}
VT_EXPORT BOOL KsDdeUninitialize(DWORD instance)
{
    return DdeUninitialize(instance);
}
VT_EXPORT HCONV KsDdeConnect(DWORD instance, HSZ service, HSZ topic, PCONVCONTEXT context)
{
    return DdeConnect(instance, service, topic, context);
}
VT_EXPORT BOOL KsDdeDisconnect(HCONV conversation)
{
    return DdeDisconnect(conversation);
}
VT_EXPORT HSZ KsDdeCreateStringHandle(DWORD instance, LPCSTR text, int codePage)
{
    return DdeCreateStringHandle(instance, text, codePage);
}
VT_EXPORT BOOL KsDdeFreeStringHandle(DWORD instance, HSZ handle)
{
    return DdeFreeStringHandle(instance, handle);
}
VT_EXPORT DWORD KsDdeQueryString(DWORD instance, HSZ handle, LPSTR text, DWORD size, int codePage)
{
    return DdeQueryString(instance, handle, text, size, codePage);
}
VT_EXPORT HDDEDATA KsDdeClientTransaction(
    LPBYTE data, DWORD size, HCONV conversation, HSZ item, UINT format, UINT type, DWORD timeout, LPDWORD result)
{
    return DdeClientTransaction(data, size, conversation, item, format, type, timeout, result);
}
VT_EXPORT HDDEDATA KsDdeCreateDataHandle(
    DWORD instance, LPBYTE source, DWORD size, DWORD offset, HSZ item, UINT format, UINT commands)
{
    return DdeCreateDataHandle(instance, source, size, offset, item, format, commands);
}
VT_EXPORT LPBYTE KsDdeAccessData(HDDEDATA data, LPDWORD size)
{
    return DdeAccessData(data, size);
}
VT_EXPORT BOOL KsDdeUnaccessData(HDDEDATA data)
{
    return DdeUnaccessData(data);
}
VT_EXPORT DWORD KsDdeGetData(HDDEDATA data, LPBYTE destination, DWORD size, DWORD offset)
{
    return DdeGetData(data, destination, size, offset);
}
VT_EXPORT BOOL KsDdeFreeDataHandle(HDDEDATA data)
{
    return DdeFreeDataHandle(data);
}
VT_EXPORT HDDEDATA KsDdeNameService(DWORD instance, HSZ name1, HSZ name2, UINT commands)
{
    return DdeNameService(instance, name1, name2, commands);
}
VT_EXPORT BOOL KsDdeSetUserHandle(HCONV conversation, DWORD id, DWORD_PTR user)
{
    return DdeSetUserHandle(conversation, id, user);
}
VT_EXPORT BOOL KsDdePostAdvise(DWORD instance, HSZ topic, HSZ item)
{
    return DdePostAdvise(instance, topic, item);
}
VT_EXPORT UINT KsDdeQueryConvInfo(HCONV conversation, DWORD transaction, PCONVINFO info)
{
    return DdeQueryConvInfo(conversation, transaction, info);
}

VT_EXPORT HANDLE KsCreateFileMapping(
    HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect, DWORD sizeHigh, DWORD sizeLow, LPCSTR name)
{
    return CreateFileMapping(file, attributes, protect, sizeHigh, sizeLow, name);
}
VT_EXPORT HANDLE KsOpenFileMapping(DWORD access, BOOL inherit, LPCSTR name)
{
    return OpenFileMapping(access, inherit, name);
}
VT_EXPORT LPVOID KsMapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T count)
{
    return MapViewOfFile(mapping, access, offsetHigh, offsetLow, count);
}
VT_EXPORT BOOL KsUnmapViewOfFile(LPCVOID view)
{
    return UnmapViewOfFile(view);
}

VT_EXPORT UINT KsGetProfileInt(LPCSTR section, LPCSTR key, INT defaultValue)
{
    return GetProfileInt(section, key, defaultValue);
}
VT_EXPORT DWORD KsGetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer, DWORD size)
{
    return GetProfileString(section, key, defaultText, buffer, size);
}

VT_EXPORT UINT KsGetWindowsDirectory(LPSTR buffer, UINT size)
{
    return GetWindowsDirectory(buffer, size);
}

VT_EXPORT int KsDlgDirListComboBox(HWND dialog, LPSTR pathSpec, int comboId, int staticId, UINT fileType)
{
    return DlgDirListComboBox(dialog, pathSpec, comboId, staticId, fileType);
}
VT_EXPORT BOOL KsDlgDirSelectComboBoxEx(HWND dialog, LPSTR buffer, int size, int comboId)
{
    return DlgDirSelectComboBoxEx(dialog, buffer, size, comboId);
}
VT_EXPORT BOOL KsDlgDirSelectEx(HWND dialog, LPSTR buffer, int size, int listId)
{
    return DlgDirSelectEx(dialog, buffer, size, listId);
}

VT_EXPORT BOOL KsTrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND window, const RECT* rect)
{
    return TrackPopupMenu(menu, flags, x, y, reserved, window, rect);
}

VT_EXPORT BOOL KsClipCursor(const RECT* rect)
{
    return ClipCursor(rect);
}

// The system's edge drawing.  Each of the two borders is one pixel wide,
// the outer one drawn first; its top-left and bottom-right sides take these
// colours:
//   raised outer: 3-D light / 3-D dark shadow    sunken outer: shadow / highlight
//   raised inner: highlight / shadow              sunken inner: 3-D dark shadow / 3-D light
// BF_FLAT draws every side in the shadow colour, BF_MONO in the frame colour;
// BF_MIDDLE fills the rest with the face colour (the window colour when
// flat or mono); BF_ADJUST gives the caller the rectangle inside the edges.
// Diagonal edges are not drawn: FALSE.
VT_EXPORT BOOL KsDrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags)
{
    if (!dc || !rect || (flags & BF_DIAGONAL))
        return FALSE;
    RECT r = *rect;
    struct Border {
        UINT outer;
        UINT inner;
    };
    const bool plain = (flags & (BF_FLAT | BF_MONO)) != 0;
    const int plainColour = (flags & BF_MONO) ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW;
    auto side = [dc](int left, int top, int right, int bottom, int colour) {
        if (right <= left || bottom <= top)
            return;
        const RECT part {left, top, right, bottom};
        FillRect(dc, &part, GetSysColorBrush(colour));
    };
    auto border = [&](int topLeft, int bottomRight) {
        if (plain)
            topLeft = bottomRight = plainColour;
        if (flags & BF_TOP)
            side(r.left, r.top, r.right, r.top + 1, topLeft);
        if (flags & BF_LEFT)
            side(r.left, r.top, r.left + 1, r.bottom, topLeft);
        if (flags & BF_BOTTOM)
            side(r.left, r.bottom - 1, r.right, r.bottom, bottomRight);
        if (flags & BF_RIGHT)
            side(r.right - 1, r.top, r.right, r.bottom, bottomRight);
        if (flags & BF_TOP)
            ++r.top;
        if (flags & BF_LEFT)
            ++r.left;
        if (flags & BF_BOTTOM)
            --r.bottom;
        if (flags & BF_RIGHT)
            --r.right;
    };
    if (edge & BDR_RAISEDOUTER)
        border(COLOR_3DLIGHT, COLOR_3DDKSHADOW);
    else if (edge & BDR_SUNKENOUTER)
        border(COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    if (edge & BDR_RAISEDINNER)
        border(COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
    else if (edge & BDR_SUNKENINNER)
        border(COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    if ((flags & BF_MIDDLE) && r.right > r.left && r.bottom > r.top)
        FillRect(dc, &r, GetSysColorBrush(plain ? COLOR_WINDOW : COLOR_BTNFACE));
    if (flags & BF_ADJUST)
        *rect = r;
    return TRUE;
}

// Bitmaps, icons and cursors of the system's image loading.
VT_EXPORT HANDLE KsLoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags)
{
    return LoadImage(instance, name, type, cx, cy, flags);
}

// ---- Case mapping (ASCII; other UTF-8 bytes stay as they are) ------------------

namespace {

template<int (*Map)(int)> LPSTR mapCase(LPSTR text)
{
    // A value below 0x10000 is a single character, as the system call takes it.
    if (!text)
        return text;
    if (IS_INTRESOURCE(text)) {
        const auto c = static_cast<unsigned char>(reinterpret_cast<ULONG_PTR>(text));
        return reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(c < 0x80 ? Map(c) : c));
    }
    for (char* p = text; *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x80)
            *p = static_cast<char>(Map(static_cast<unsigned char>(*p)));
    return text;
}

int lower(int c)
{
    return std::tolower(c);
}
int upper(int c)
{
    return std::toupper(c);
}

} // namespace

VT_EXPORT LPSTR KsCharLower(LPSTR text)
{
    return mapCase<lower>(text);
}
VT_EXPORT LPSTR KsCharUpper(LPSTR text)
{
    return mapCase<upper>(text);
}

// ---- Starting a program -------------------------------------------------------

namespace {

// Splits a command line as the system's program start does: blanks
// separate arguments, double quotes group them, a backslash before a quote
// escapes it.  No shell ever sees the text.
std::vector<std::string> splitCommandLine(const char* line)
{
    std::vector<std::string> args;
    std::string current;
    bool inQuotes = false;
    bool any = false;
    for (const char* p = line; *p; ++p) {
        const char c = *p;
        if (c == '\\' && p[1] == '"') {
            current += '"';
            any = true;
            ++p;
        } else if (c == '"') {
            inQuotes = !inQuotes;
            any = true;
        } else if (!inQuotes && (c == ' ' || c == '\t')) {
            if (any)
                args.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any)
        args.push_back(current);
    return args;
}

} // namespace

VT_EXPORT UINT KsWinExec(LPCSTR commandLine, UINT /*showCmd*/)
{
    if (!commandLine)
        return ERROR_FILE_NOT_FOUND;
    std::vector<std::string> args = splitCommandLine(commandLine);
    if (args.empty())
        return ERROR_FILE_NOT_FOUND;
    // A program named by a path may use either separator.
    if (args[0].find_first_of("\\/") != std::string::npos) {
        char resolved[MAX_PATH * 4];
        const int n = vtsysResolvePath(args[0].c_str(), resolved, sizeof resolved);
        if (n > 0 && static_cast<size_t>(n) < sizeof resolved)
            args[0] = resolved;
    }
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return ERROR_FILE_NOT_FOUND;
    // The started program runs on its own; its exit status is collected so
    // that it leaves no zombie behind.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    }).detach();
    return 33; // above 31: started
}

// ---- Volume information ------------------------------------------------------------

VT_EXPORT BOOL KsGetVolumeInformation(LPCSTR root, LPSTR volumeName, DWORD volumeNameSize, LPDWORD serial,
    LPDWORD maxComponentLength, LPDWORD fileSystemFlags, LPSTR fileSystemName, DWORD fileSystemNameSize)
{
    std::string path = root && *root ? root : "/";
    char resolved[MAX_PATH * 4];
    const int n = vtsysResolvePath(path.c_str(), resolved, sizeof resolved);
    if (n > 0 && static_cast<size_t>(n) < sizeof resolved)
        path = resolved;
    struct statvfs vfs { };
    if (statvfs(path.c_str(), &vfs) != 0) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    struct statfs fs { };
    const bool haveType = statfs(path.c_str(), &fs) == 0;
    const char* typeName = "unknown";
    if (haveType) {
        switch (static_cast<unsigned long>(fs.f_type)) {
        case 0xEF53:
            typeName = "ext4";
            break;
        case 0x01021994:
            typeName = "tmpfs";
            break;
        case 0x9123683E:
            typeName = "btrfs";
            break;
        case 0x58465342:
            typeName = "xfs";
            break;
        case 0x6969:
            typeName = "nfs";
            break;
        case 0x794C7630:
            typeName = "overlay";
            break;
        case 0x4D44:
            typeName = "vfat";
            break;
        case 0x5346544E:
            typeName = "ntfs";
            break;
        default:
            break;
        }
    }
    auto copyText = [](LPSTR out, DWORD size, const char* text) {
        if (!out || size == 0)
            return;
        std::strncpy(out, text, size - 1);
        out[size - 1] = '\0';
    };
    copyText(volumeName, volumeNameSize, "");
    copyText(fileSystemName, fileSystemNameSize, typeName);
    if (serial)
        *serial = static_cast<DWORD>(vfs.f_fsid);
    if (maxComponentLength)
        *maxComponentLength = static_cast<DWORD>(vfs.f_namemax);
    if (fileSystemFlags)
        *fileSystemFlags = 0x00000001 | 0x00000002; // case-sensitive search, case-preserved names
    return TRUE;
}

// ---- Metafiles ----------------------------------------------------------------------

VT_EXPORT HMETAFILE KsSetMetaFileBitsEx(UINT size, const BYTE* data)
{
    return SetMetaFileBitsEx(size, data);
}

VT_EXPORT UINT KsGetMetaFileBitsEx(HMETAFILE metafile, UINT size, LPVOID data)
{
    return GetMetaFileBitsEx(metafile, size, data);
}

VT_EXPORT BOOL KsDeleteMetaFile(HMETAFILE metafile)
{
    return DeleteMetaFile(metafile);
}
