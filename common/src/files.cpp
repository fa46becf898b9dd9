// Thin file-handle layer over POSIX descriptors with uniform results.
//
// Share modes of the open flags become advisory flock() locks, which every
// opener through KsOpenFile honours (other programs may not): exclusive
// and deny-read take an exclusive lock, deny-write a shared one, deny-none
// and the compatibility mode none.  A lock that is held elsewhere makes
// the open fail, as a sharing violation does.
#include "vtutil/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr HFILE kParsed = 32; // result of the parse and delete requests
constexpr size_t kRecordPathChars = 126;

// The path as this machine names it: '\' becomes '/', and a spelling that
// does not exist is matched without regard to case.
std::string nativePath(LPCSTR path)
{
    if (!path || !*path)
        return {};
    std::vector<char> buf(std::strlen(path) + 64);
    int n = vtsysResolvePath(path, buf.data(), static_cast<int>(buf.size()));
    if (n >= static_cast<int>(buf.size())) {
        buf.resize(static_cast<size_t>(n) + 1);
        n = vtsysResolvePath(path, buf.data(), static_cast<int>(buf.size()));
    }
    if (n <= 0 || n >= static_cast<int>(buf.size())) {
        std::string s(path);
        std::replace(s.begin(), s.end(), '\\', '/');
        return s;
    }
    return std::string(buf.data(), static_cast<size_t>(n));
}

void fillRecord(LPKSOFSTRUCT record, LPCSTR path)
{
    if (!record)
        return;
    record->cBytes = sizeof(KSOFSTRUCT);
    record->fFixedDisk = 1;
    const size_t len = std::min(std::strlen(path), kRecordPathChars);
    std::memcpy(record->szPathName, path, len);
    record->szPathName[len] = '\0';
    record->szPathName[sizeof record->szPathName - 1] = '\0';
}

int lockFor(UINT flags)
{
    switch (flags & 0x70) {
    case OF_SHARE_EXCLUSIVE:
    case OF_SHARE_DENY_READ:
        return LOCK_EX;
    case OF_SHARE_DENY_WRITE:
        return LOCK_SH;
    default:
        return 0;
    }
}

bool isFolder(int fd)
{
    struct stat st { };
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegular(int fd)
{
    struct stat st { };
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Runs `step(done)`, one read or write of the bytes from `done` on, until
// `count` bytes are moved (an interrupted call is made again): the bytes
// moved, -1 on an error; with endAtZero fewer when a call moves none (the
// end of a file being read).
template<typename Step> LONG moveBytes(LONG count, bool endAtZero, Step step)
{
    LONG done = 0;
    while (done < count) {
        const ssize_t n = step(done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0 && endAtZero)
            break;
        done += static_cast<LONG>(n);
    }
    return done;
}

} // namespace

VT_EXPORT HFILE KsOpenFile(LPCSTR path, LPKSOFSTRUCT record, UINT flags)
{
    if (!path)
        return HFILE_ERROR;
    const std::string native = nativePath(path);
    if (flags & OF_PARSE) {
        fillRecord(record, path);
        return kParsed;
    }
    if (flags & OF_DELETE) {
        if (native.empty() || ::unlink(native.c_str()) != 0)
            return HFILE_ERROR;
        return kParsed;
    }
    fillRecord(record, path);
    if (native.empty())
        return HFILE_ERROR;

    if (flags & OF_EXIST) {
        // A pipe is not waited on to say that it is there.
        const int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return HFILE_ERROR;
        const bool folder = isFolder(fd);
        ::close(fd);
        return folder ? HFILE_ERROR : fd;
    }

    int access = O_RDONLY;
    if (flags & OF_READWRITE)
        access = O_RDWR;
    else if (flags & OF_WRITE)
        access = O_WRONLY;
    const bool create = (flags & OF_CREATE) != 0;
    if (create && access == O_RDONLY)
        access = O_WRONLY;
    // Truncation waits until the share lock is ours, so a refused open
    // never empties a file that someone else holds.
    // A file opened for reading is a regular file: a device (endless) or a
    // pipe (which would keep the program waiting for a writer) is refused.
    const bool reading = access == O_RDONLY;
    const int fd
        = ::open(native.c_str(), access | O_CLOEXEC | (create ? O_CREAT : 0) | (reading ? O_NONBLOCK : 0), 0666);
    if (fd < 0)
        return HFILE_ERROR;
    if (isFolder(fd) || (reading && !isRegular(fd))) {
        ::close(fd);
        return HFILE_ERROR;
    }
    if (reading)
        (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (const int lock = lockFor(flags); lock && ::flock(fd, lock | LOCK_NB) != 0) {
        ::close(fd);
        return HFILE_ERROR;
    }
    if (create && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return HFILE_ERROR;
    }
    return fd;
}

VT_EXPORT int KsCloseFile(HFILE file)
{
    if (file < 0)
        return -1;
    return ::close(file) == 0 ? 0 : -1;
}

VT_EXPORT LONG KsReadFile(HFILE file, LPVOID buffer, LONG count)
{
    if (file < 0 || count < 0 || (!buffer && count > 0))
        return -1;
    auto* p = static_cast<char*>(buffer);
    return moveBytes(count, true, [&](LONG done) { return ::read(file, p + done, static_cast<size_t>(count - done)); });
}

VT_EXPORT LONG KsWriteFile(HFILE file, LPCVOID buffer, LONG count)
{
    if (file < 0 || count < 0 || (!buffer && count > 0))
        return -1;
    const auto* p = static_cast<const char*>(buffer);
    return moveBytes(
        count, false, [&](LONG done) { return ::write(file, p + done, static_cast<size_t>(count - done)); });
}

VT_EXPORT DWORD KsSeekFile(HFILE file, LONG distance, int origin)
{
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (file < 0 || origin < 0 || origin > 2)
        return 0xFFFFFFFFu;
    const off_t pos = ::lseek(file, distance, whence[origin]);
    return pos < 0 ? 0xFFFFFFFFu : static_cast<DWORD>(pos);
}

VT_EXPORT DWORD KsGetFileSize(HFILE file)
{
    struct stat st { };
    if (file < 0 || ::fstat(file, &st) != 0)
        return 0xFFFFFFFFu;
    return static_cast<DWORD>(st.st_size);
}

VT_EXPORT DWORD KsGetFileTime(HFILE file, LPVOID)
{
    struct stat st { };
    if (file < 0 || ::fstat(file, &st) != 0)
        return 0;
    return static_cast<DWORD>(st.st_mtime);
}

VT_EXPORT BOOL KsGetCurrentDirectory(LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return FALSE;
    return ::getcwd(buffer, static_cast<size_t>(size)) ? TRUE : FALSE;
}

VT_EXPORT BOOL KsSetCurrentDirectory(LPCSTR path)
{
    const std::string native = nativePath(path);
    return !native.empty() && ::chdir(native.c_str()) == 0 ? TRUE : FALSE;
}

VT_EXPORT BOOL waccess(LPCSTR path)
{
    const std::string native = nativePath(path);
    struct stat st { };
    return !native.empty() && ::stat(native.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) ? TRUE : FALSE;
}

VT_EXPORT HGLOBAL KsTextBlock(LPCSTR text, DWORD length, UINT flags, DWORD zeros)
{
    if (length && !text)
        return nullptr;
    char* p = nullptr;
    HGLOBAL block = vtsysGlobalAllocLocked(flags, static_cast<SIZE_T>(length) + zeros, &p);
    if (!block)
        return nullptr;
    if (length)
        std::memcpy(p, text, length);
    std::memset(p + length, 0, zeros);
    GlobalUnlock(block);
    return block;
}

VT_EXPORT BOOL CopyTextFileToClipboard(HWND owner, LPCSTR path)
{
    const HFILE file = KsOpenFile(path, nullptr, OF_READ);
    if (file == HFILE_ERROR)
        return FALSE;
    std::string text;
    char chunk[65536];
    for (LONG n; (n = KsReadFile(file, chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<size_t>(n));
    KsCloseFile(file);
    if (text.empty())
        return TRUE;
    HGLOBAL block = KsTextBlock(text.data(), static_cast<DWORD>(text.size()), GMEM_MOVEABLE, 1);
    if (!block)
        return TRUE;
    if (OpenClipboard(owner)) {
        EmptyClipboard();
        if (SetClipboardData(CF_TEXT, block))
            block = nullptr; // the clipboard owns it now
        CloseClipboard();
    }
    if (block)
        GlobalFree(block);
    return TRUE;
}
