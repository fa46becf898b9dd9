// Files, folders and temporary files in the Win32 style, and the path
// helpers the other process services share.
#include "tempfile_internal.h"

#include "vtbase/safefile.h"
#include "vtsys/winbase.h"
#include "vtbase/text.h"
#include "vtbase/file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vtsys::sys {

// Serves Win32-style file calls with POSIX ones. A path from the caller goes through resolvePath,
// which repairs separators and letter case, and a failed system call has its errno turned into a
// last-error code by errorFromErrno. Copies, and moves across file systems, share copyContents,
// which writes through a SafeFile and commits at the end. A search is read whole by FindFirstFile
// into a table behind a mutex, and the handle it returns serves FindNextFile until FindClose drops
// the entry. The folder queries share answerPath, so they report a short buffer in the same way.
unsigned long errorFromErrno(int err)
{
    switch (err) {
    case 0:
        return NO_ERROR;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case ENAMETOOLONG:
        return ERROR_INVALID_NAME;
    case EBUSY:
        return ERROR_BUSY;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    default:
        return ERROR_GEN_FAILURE;
    }
}

std::string foldCase(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Works from the leaf upwards: for "a/b/c" it first calls itself for "a/b". A parent's failure is
// not checked, because the mkdir of the leaf then fails as well. An existing path that is not a
// folder gives false.
bool makeFolders(const std::string& path, unsigned mode)
{
    if (path.empty())
        return false;
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const size_t slash = path.find_last_of('/');
    // A slash at position 0 is the root, which needs no creating.
    if (slash != std::string::npos && slash > 0)
        makeFolders(path.substr(0, slash), mode);
    // EEXIST still counts as success when a folder is there: another process may have made it
    // since the stat above, or the path ends in a slash and the recursion has just made it.
    return mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0
        || (errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

std::string configFolder()
{
    std::string base;
    const char* xdg = getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, since the result would then depend on the current
    // directory.
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        // An unset or empty HOME falls back to the user database, and then to /tmp, so there is
        // always a base to build on.
        const char* home = getenv("HOME");
        if (!home || !*home) {
            struct passwd* pw = getpwuid(geteuid());
            home = pw && pw->pw_dir ? pw->pw_dir : "/tmp";
        }
        base = std::string(home) + "/.config";
    }
    std::string folder = base + "/VistrelPrime";
    makeFolders(folder, 0700);
    return folder;
}

namespace {
// Starts false and is only ever set to true, so a process that has switched to memory stays there.
std::atomic<bool> g_settingsInMemory {false};
}

bool settingsInMemory()
{
    return g_settingsInMemory.load();
}

// Compares text only, so the path must be spelled the way configFolder builds it. The added slash
// keeps a sibling folder whose name merely begins the same from matching, and means the folder
// itself is not inside. The call to configFolder may create the folder.
bool inConfigFolder(const std::string& path)
{
    const std::string folder = configFolder() + "/";
    return path.compare(0, folder.size(), folder) == 0;
}

// Walks the path part by part and builds the result in out. With an existing "data/song.ini", the
// input "Data\Song.INI" becomes "data/song.ini". Repeated separators collapse into one, while "."
// and ".." are kept as they are.
std::string resolvePath(std::string_view input)
{
    std::string path(input);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    if (path.empty())
        return path;

    std::string out = path[0] == '/' ? "/" : "";
    size_t pos = 0;
    // Turns false at the first part that matches nothing on disk; later parts are then copied as
    // spelled, without further lookups.
    bool resolving = true;
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos)
            next = path.size();
        std::string part = path.substr(pos, next - pos);
        const bool last = next >= path.size();
        if (!part.empty()) {
            if (!out.empty() && out.back() != '/')
                out += '/';
            std::string candidate = out + part;
            struct stat st;
            // The exact spelling is tried first, so it wins over entries that differ only in case.
            // lstat lets a dangling link count as existing. Among several case variants the first
            // one readdir returns is taken.
            if (resolving && part != "." && part != ".." && lstat(candidate.c_str(), &st) != 0) {
                // Not as spelled: look for the same name in another case.
                std::string found;
                if (DIR* dir = opendir(out.empty() ? "." : out.c_str())) {
                    while (dirent* e = readdir(dir)) {
                        if (vtbase::equalNoCase(e->d_name, part)) {
                            found = e->d_name;
                            break;
                        }
                    }
                    closedir(dir);
                }
                if (found.empty())
                    resolving = false; // the rest cannot exist either
                else
                    part = found;
            }
            out += part;
        }
        if (last)
            break;
        pos = next + 1;
    }
    // The loop drops the empty part after a final separator, so the slash is put back here: "dir/"
    // stays "dir/", and "/" is not doubled.
    if (path.back() == '/' && (out.empty() || out.back() != '/'))
        out += '/';
    return out;
}

int replaceFile(const std::string& path, std::string_view contents)
{
    // Through a link, the file it names is replaced.
    vtbase::SafeFile out;
    if (const int err = out.open(path, {.newMode = 0600, .followLink = true}))
        return err;
    out.write(contents);
    return out.commit();
}

bool readFile(const std::string& path, std::string& contents)
{
    return vtbase::readRegularFile(path, contents, kLargestSettingsFile) == 0;
}

} // namespace vtsys::sys

using namespace vtsys::sys;

namespace {

// The default argument reads errno at the moment of the call, so call this before anything that
// may change errno, such as close.
void setErrnoError(int err = errno)
{
    SetLastError(static_cast<DWORD>(errorFromErrno(err)));
}

// Copies text with the convention of the Win32 folder queries: the length
// without terminator, or the needed size with it when the buffer is short.
DWORD answerPath(const std::string& text, LPSTR buffer, DWORD size)
{
    // For "/tmp/" (5 characters) a size of 5 returns 6, the size needed, and a size of 6 copies
    // the text and returns 5. A caller can thus tell success by a result smaller than its buffer
    // size. A null buffer just asks for the size.
    if (!buffer || size < text.size() + 1)
        return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

// Unix time 0 gives 116444736000000000 ticks, stored as high 0x019DB1DE and low 0xD53E8000. Less
// than 100 ns is cut off.
void toFileTime(const struct timespec& ts, FILETIME* ft)
{
    // FILETIME counts 100 ns steps since 1601-01-01.
    const uint64_t ticks
        = (static_cast<uint64_t>(ts.tv_sec) + 11644473600ull) * 10000000ull + static_cast<uint64_t>(ts.tv_nsec) / 100u;
    ft->dwLowDateTime = static_cast<DWORD>(ticks);
    ft->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

// The name decides the hidden flag by its leading dot, the path is used for the write check, and
// st must come from a stat of the same file. A folder is never reported read-only.
// FILE_ATTRIBUTE_NORMAL stands in only when no other flag applies.
DWORD attributesOf(const std::string& path, const std::string& name, const struct stat& st)
{
    DWORD attrs = 0;
    if (S_ISDIR(st.st_mode))
        attrs |= FILE_ATTRIBUTE_DIRECTORY;
    if (!name.empty() && name[0] == '.' && name != "." && name != "..")
        attrs |= FILE_ATTRIBUTE_HIDDEN;
    if (!S_ISDIR(st.st_mode) && access(path.c_str(), W_OK) != 0)
        attrs |= FILE_ATTRIBUTE_READONLY;
    return attrs ? attrs : FILE_ATTRIBUTE_NORMAL;
}

// Trailing slashes are dropped first, so "/a/b/" gives "b". The root gives an empty name, which
// attributesOf allows for.
std::string baseName(const std::string& path)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const size_t slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Wildcard match of '*' and '?' without regard to case.
bool matchWild(const char* pat, const char* name)
{
    // star remembers the last '*' seen and resume the place in the name where its match currently
    // ends. On a mismatch that '*' swallows one more byte and matching starts again behind it. For
    // "*ab" against "aab", 'b' fails on the second 'a', so the '*' takes the first 'a' and "ab"
    // then matches.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pat == '*') {
            star = pat++;
            resume = name;
        } else if (*pat && (*pat == '?' || vtbase::equalNoCase(std::string_view(pat, 1), std::string_view(name, 1)))) {
            ++pat;
            ++name;
        } else if (star) {
            pat = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which match nothing as well, may be left in the pattern.
    while (*pat == '*')
        ++pat;
    return *pat == '\0';
}

// Win32 patterns: "*.*" matches every name, and "x.*" also matches "x".
bool matchPattern(const std::string& pattern, const std::string& name)
{
    if (pattern == "*" || pattern == "*.*")
        return true;
    if (matchWild(pattern.c_str(), name.c_str()))
        return true;
    // Applies only to names without a dot: "make*.*" is cut to "make*" and so finds "Makefile".
    if (pattern.size() > 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 && name.find('.') == std::string::npos)
        return matchWild(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
    return false;
}

// The results of one search, collected up front, so changes in the folder do not disturb a running
// enumeration. next is the index of the entry FindNextFile hands out next.
struct FindState {
    std::vector<WIN32_FIND_DATA> entries;
    size_t next = 0;
};

// Open searches by handle id. The mutex guards the map, the id counter and the position inside
// each search.
struct FindTable {
    std::mutex mutex;
    std::map<uint32_t, std::unique_ptr<FindState>> searches;
    uint32_t nextId = 0x01000000u;
};

FindTable& findTable()
{
    // Allocated once and never destroyed, so searches can still be used or closed while static
    // objects are torn down at exit.
    static FindTable* t = new FindTable;
    return *t;
}

// Copies bytes and permission bits, and sets the last error itself when it returns false. Nothing
// counts as copied until commit returns 0.
bool copyContents(const std::string& from, const std::string& to, bool failIfExists)
{
    const int in = open(from.c_str(), O_RDONLY);
    if (in < 0) {
        setErrnoError();
        return false;
    }
    struct stat st;
    // Opening a folder read-only succeeds on POSIX, so folders have to be turned away here.
    if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(in);
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    vtbase::SafeFile out;
    int err = out.open(to, {.replace = !failIfExists});
    if (err) {
        setErrnoError(err);
        close(in);
        return false;
    }
    std::vector<char> buf(1 << 16);
    for (;;) {
        const ssize_t n = read(in, buf.data(), buf.size());
        // A read interrupted by a signal has moved no data and is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out.fail(errno);
            break;
        }
        if (n == 0 || !out.write(buf.data(), static_cast<size_t>(n)))
            break;
    }
    close(in);
    // Gives the copy the source's mode bits before commit, so the file does not take its final
    // place with other permissions.
    if (fchmod(out.fd(), st.st_mode & 07777) != 0)
        out.fail(errno);
    err = out.commit();
    if (err) {
        setErrnoError(err);
        return false;
    }
    return true;
}

} // namespace

VT_EXPORT void vtsysKeepSettingsInMemory(void)
{
    vtsys::sys::g_settingsInMemory.store(true);
}

// Returns 0 for a null or empty input, the length when the result fits, and otherwise the size
// needed with its terminator.
VT_EXPORT int vtsysResolvePath(const char* in, char* out, int outSize)
{
    if (!in || !*in)
        return 0;
    const std::string path = resolvePath(in);
    // The test for a negative size must come before the cast, which would turn it into a huge one.
    if (!out || outSize < 0 || static_cast<size_t>(outSize) < path.size() + 1)
        return static_cast<int>(path.size() + 1);
    std::memcpy(out, path.c_str(), path.size() + 1);
    return static_cast<int>(path.size());
}

VT_EXPORT DWORD GetFileAttributes(LPCSTR lpFileName)
{
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    const std::string path = resolvePath(lpFileName);
    struct stat st;
    // stat follows links, so a link reports the attributes of its target and a dangling one fails.
    if (stat(path.c_str(), &st) != 0) {
        setErrnoError();
        return INVALID_FILE_ATTRIBUTES;
    }
    return attributesOf(path, baseName(path), st);
}

VT_EXPORT BOOL SetFileAttributes(LPCSTR lpFileName, DWORD dwFileAttributes)
{
    if (!lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string path = resolvePath(lpFileName);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        setErrnoError();
        return FALSE;
    }
    // Only the read-only flag has an effect. Setting it removes write permission for everyone,
    // 0664 becoming 0444; clearing it gives write permission back to the owner alone, 0444
    // becoming 0644.
    mode_t mode = st.st_mode & 07777;
    if (dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~static_cast<mode_t>(0222);
    else
        mode |= S_IWUSR;
    if (chmod(path.c_str(), mode) != 0) {
        setErrnoError();
        return FALSE;
    }
    return TRUE;
}

VT_EXPORT BOOL DeleteFile(LPCSTR lpFileName)
{
    if (!lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string path = resolvePath(lpFileName);
    struct stat st;
    // lstat looks at the link itself, so a link to a folder can be deleted while a real folder is
    // refused.
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (unlink(path.c_str()) != 0) {
        setErrnoError();
        return FALSE;
    }
    return TRUE;
}

VT_EXPORT BOOL MoveFileEx(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags)
{
    if (!lpExistingFileName || !lpNewFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string from = resolvePath(lpExistingFileName);
    const std::string to = resolvePath(lpNewFileName);
    struct stat st;
    // Reports a missing source early; st is also needed below to keep folders out of the copy
    // fallback.
    if (lstat(from.c_str(), &st) != 0) {
        setErrnoError();
        return FALSE;
    }
    const bool replace = dwFlags & MOVEFILE_REPLACE_EXISTING;
    int rc;
    if (replace) {
        rc = rename(from.c_str(), to.c_str());
    } else {
        rc = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
        // EINVAL is what a file system without RENAME_NOREPLACE answers. An existing target then
        // sets EEXIST by hand, so both routes end in the same error below.
        if (rc != 0 && errno == EINVAL) {
            // The file system cannot refuse atomically: check, then rename.
            struct stat dst;
            if (lstat(to.c_str(), &dst) == 0) {
                errno = EEXIST;
            } else {
                rc = rename(from.c_str(), to.c_str());
            }
        }
    }
    if (rc == 0)
        return TRUE;
    // rename cannot cross file systems. With the caller's consent a file is copied and the source
    // removed afterwards, so a failed copy leaves the source in place.
    if (errno == EXDEV && (dwFlags & MOVEFILE_COPY_ALLOWED) && !S_ISDIR(st.st_mode)) {
        if (!copyContents(from, to, !replace))
            return FALSE;
        unlink(from.c_str());
        return TRUE;
    }
    setErrnoError();
    return FALSE;
}

VT_EXPORT BOOL MoveFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName)
{
    return MoveFileEx(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

VT_EXPORT BOOL CopyFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists)
{
    if (!lpExistingFileName || !lpNewFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string from = resolvePath(lpExistingFileName);
    const std::string to = resolvePath(lpNewFileName);
    if (bFailIfExists) {
        struct stat st;
        if (lstat(to.c_str(), &st) == 0) {
            SetLastError(ERROR_FILE_EXISTS);
            return FALSE;
        }
    }
    if (!copyContents(from, to, bFailIfExists)) {
        // The target may appear after the check above; copyContents then reports
        // ERROR_ALREADY_EXISTS, which is changed so that both cases give the caller the same code.
        if (GetLastError() == ERROR_ALREADY_EXISTS)
            SetLastError(ERROR_FILE_EXISTS);
        return FALSE;
    }
    return TRUE;
}

VT_EXPORT BOOL CreateDirectory(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES)
{
    if (!lpPathName || !*lpPathName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string path = resolvePath(lpPathName);
    if (mkdir(path.c_str(), 0777) != 0) {
        // Only the last part is created, so ENOENT means a missing parent, which Win32 calls a
        // path error rather than a file error.
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : static_cast<DWORD>(errorFromErrno(errno)));
        return FALSE;
    }
    return TRUE;
}

VT_EXPORT BOOL RemoveDirectory(LPCSTR lpPathName)
{
    if (!lpPathName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string path = resolvePath(lpPathName);
    if (rmdir(path.c_str()) != 0) {
        SetLastError(errno == ENOTDIR ? ERROR_DIRECTORY : static_cast<DWORD>(errorFromErrno(errno)));
        return FALSE;
    }
    return TRUE;
}

VT_EXPORT HANDLE FindFirstFile(LPCSTR lpFileName, LPWIN32_FIND_DATA lpFindFileData)
{
    if (!lpFileName || !*lpFileName || !lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string spec(lpFileName);
    for (char& c : spec)
        if (c == '\\')
            c = '/';
    const size_t slash = spec.find_last_of('/');
    // Only the folder part is resolved; the pattern is kept apart for matchPattern. "Data\*.ini"
    // searches the resolved "Data" for "*.ini", a bare pattern searches the current directory, and
    // a spec ending in a separator has no pattern and finds nothing.
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : resolvePath(spec.substr(0, slash)));
    const std::string pattern = slash == std::string::npos ? spec : spec.substr(slash + 1);
    if (pattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        SetLastError(
            errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : static_cast<DWORD>(errorFromErrno(errno)));
        return INVALID_HANDLE_VALUE;
    }
    auto state = std::make_unique<FindState>();
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (!matchPattern(pattern, name))
            continue;
        const std::string full = folder == "/" ? "/" + name : folder + "/" + name;
        struct stat st;
        if (stat(full.c_str(), &st) != 0)
            continue; // a dangling link or a file removed meanwhile
        WIN32_FIND_DATA fd {};
        fd.dwFileAttributes = attributesOf(full, name, st);
        // st_ctim is the time of the last inode change, which stands in for the creation time
        // here.
        toFileTime(st.st_ctim, &fd.ftCreationTime);
        toFileTime(st.st_atim, &fd.ftLastAccessTime);
        toFileTime(st.st_mtim, &fd.ftLastWriteTime);
        const uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
        // A file of 5 GiB, 0x140000000 bytes, is stored as high 1 and low 0x40000000.
        fd.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        fd.nFileSizeLow = static_cast<DWORD>(size);
        std::snprintf(fd.cFileName, sizeof fd.cFileName, "%s", name.c_str());
        state->entries.push_back(fd);
    }
    closedir(dir);
    if (state->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *lpFindFileData = state->entries[0];
    // Entry 0 has just been handed out, so FindNextFile goes on with entry 1.
    state->next = 1;
    FindTable& t = findTable();
    std::lock_guard lock(t.mutex);
    uint32_t id = t.nextId++;
    // Keeps the ids between 0x01000000 and 0x01FFFFFE; the counter starts over before it leaves
    // that range.
    if (t.nextId == 0x01FFFFFFu)
        t.nextId = 0x01000000u;
    t.searches[id] = std::move(state);
    return vtHandleFromId<HANDLE>(id);
}

VT_EXPORT BOOL FindNextFile(HANDLE hFindFile, LPWIN32_FIND_DATA lpFindFileData)
{
    FindTable& t = findTable();
    // Held to the end of the call, so FindClose on another thread cannot free the search while an
    // entry is copied.
    std::lock_guard lock(t.mutex);
    auto it = t.searches.find(vtHandleId(hFindFile));
    if (it == t.searches.end() || !lpFindFileData) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    FindState& s = *it->second;
    // Reaching the end does not release the search; the handle stays valid until FindClose.
    if (s.next >= s.entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *lpFindFileData = s.entries[s.next++];
    return TRUE;
}

VT_EXPORT BOOL FindClose(HANDLE hFindFile)
{
    FindTable& t = findTable();
    std::lock_guard lock(t.mutex);
    if (t.searches.erase(vtHandleId(hFindFile)) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

VT_EXPORT DWORD GetCurrentDirectory(DWORD nBufferLength, LPSTR lpBuffer)
{
    std::vector<char> buf(4096);
    // ERANGE means the buffer was too short, so it is doubled until the path fits; any other error
    // ends the call with 0.
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE) {
            setErrnoError();
            return 0;
        }
        buf.resize(buf.size() * 2);
    }
    return answerPath(buf.data(), lpBuffer, nBufferLength);
}

VT_EXPORT BOOL SetCurrentDirectory(LPCSTR lpPathName)
{
    if (!lpPathName || !*lpPathName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (chdir(resolvePath(lpPathName).c_str()) != 0) {
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : static_cast<DWORD>(errorFromErrno(errno)));
        return FALSE;
    }
    return TRUE;
}

// Answers with the configuration folder, as GetSystemDirectory does, so a file path built from
// either result passes inConfigFolder.
VT_EXPORT UINT GetWindowsDirectory(LPSTR lpBuffer, UINT uSize)
{
    return answerPath(configFolder(), lpBuffer, uSize);
}
VT_EXPORT UINT GetSystemDirectory(LPSTR lpBuffer, UINT uSize)
{
    return answerPath(configFolder(), lpBuffer, uSize);
}

VT_EXPORT DWORD GetTempPath(DWORD nBufferLength, LPSTR lpBuffer)
{
    std::string folder = "/tmp";
    // TMPDIR counts only if it names an existing folder. The result ends in a slash, so a file
    // name can be appended directly.
    if (const char* env = getenv("TMPDIR"); env && *env) {
        struct stat st;
        if (stat(env, &st) == 0 && S_ISDIR(st.st_mode))
            folder = env;
    }
    if (folder.back() != '/')
        folder += '/';
    return answerPath(folder, lpBuffer, nBufferLength);
}

// A non-zero uUnique only composes a name and touches no file; zero creates an empty file, which
// the caller has to delete.
VT_EXPORT UINT GetTempFileName(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName)
{
    if (!lpPathName || !lpTempFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string folder = resolvePath(lpPathName);
    if (folder.empty())
        folder = ".";
    if (folder.back() != '/')
        folder += '/';
    const std::string prefix = std::string(lpPrefixString ? lpPrefixString : "").substr(0, 3);
    std::string name;
    UINT result = uUnique;
    if (uUnique != 0) {
        char unique[16];
        // Only the low 16 bits go into the name, so 0x12345 gives "2345", while the full value is
        // returned.
        std::snprintf(unique, sizeof unique, "%04X", uUnique & 0xFFFFu);
        name = folder + prefix + unique + ".tmp";
    } else {
        name = folder + prefix + "XXXXXX.tmp";
        // The 4 is the length of ".tmp", which must stay behind the replaced X's. mkstemps picks
        // the name and creates the file in one step, so no other process can take it in between.
        const int fd = mkstemps(name.data(), 4);
        if (fd < 0) {
            SetLastError(errno == ENOENT ? ERROR_DIRECTORY : static_cast<DWORD>(errorFromErrno(errno)));
            return 0;
        }
        close(fd);
        // The number only has to be non-zero; derive it from the name.
        uint32_t h = 2166136261u;
        for (char c : name)
            h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        // The remainder lies between 0 and 0xFFFE, so the result is 1 to 0xFFFF and never the 0
        // that means failure.
        result = (h % 0xFFFFu) + 1;
    }
    // The interface passes no buffer size, so the caller's buffer is taken to hold MAX_PATH bytes.
    // A file already created is removed again before failing.
    if (name.size() + 1 > MAX_PATH) {
        if (uUnique == 0)
            unlink(name.c_str());
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return 0;
    }
    std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
    return result;
}
