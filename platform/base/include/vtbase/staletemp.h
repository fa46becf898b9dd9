// Temporary files of writes in progress.  A file is written whole to a
// hidden temporary file beside it and renamed over it; a writer killed
// before the rename leaves that temporary file behind.  Every such file of
// this program is named
//
//     .<file name>.<writer's process id>.<unique token>.part
//
// (the token holds letters, digits and '-'), so that the next write to the
// folder can recognise the leftovers of writers that are gone.
#ifndef VTBASE_STALETEMP_H
#define VTBASE_STALETEMP_H

#include <cerrno>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vtbase {

namespace detail {

inline constexpr char kSuffix[] = ".part";
inline constexpr time_t kStaleSeconds = 24 * 60 * 60;
// A file written to this recently may belong to a writer on another machine
// sharing the folder, whose process id means nothing here.
inline constexpr time_t kQuietSeconds = 60;

// The writer's process id of a temporary name, or 0 when the name is not
// one of ours: ".<name>.<digits>.<token>.part" with a non-empty name.
inline pid_t writerOf(const std::string& entry)
{
    const size_t suffixLength = sizeof detail::kSuffix - 1;
    if (entry.size() <= suffixLength + 1 || entry[0] != '.'
        || entry.compare(entry.size() - suffixLength, suffixLength, detail::kSuffix) != 0)
        return 0;
    const std::string stem = entry.substr(0, entry.size() - suffixLength);
    const size_t tokenDot = stem.find_last_of('.');
    if (tokenDot == std::string::npos || tokenDot + 1 == stem.size())
        return 0;
    for (size_t i = tokenDot + 1; i < stem.size(); ++i) {
        const char c = stem[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'))
            return 0;
    }
    const size_t pidDot = stem.find_last_of('.', tokenDot - 1);
    if (pidDot == std::string::npos || pidDot <= 1 || pidDot + 1 == tokenDot)
        return 0; // the name before the process id must not be empty
    long pid = 0;
    for (size_t i = pidDot + 1; i < tokenDot; ++i) {
        if (stem[i] < '0' || stem[i] > '9' || pid > 100000000)
            return 0;
        pid = pid * 10 + (stem[i] - '0');
    }
    return static_cast<pid_t>(pid);
}

inline bool running(pid_t pid)
{
    return kill(pid, 0) == 0 || errno != ESRCH;
}

} // namespace detail

inline std::string temporaryNameFor(const std::string& path, const std::string& token)
{
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + name + "." + std::to_string(getpid()) + "." + token + detail::kSuffix;
}

// True when an existing file must not be replaced by a write: the rename
// that replaces it asks only for the folder's permission, so the file's own
// is checked first.  A file without any write bit is read-only for every
// user, root too (access() grants root every write); otherwise the caller
// needs the right to write it.  False when the file does not exist.
inline bool isWriteProtected(const std::string& path)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

inline int removeStaleTemporaries(const std::string& folderIn)
{
    const std::string folder = folderIn.empty() ? std::string(".") : folderIn;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    const time_t now = std::time(nullptr);
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    while (dirent* e = readdir(dir)) {
        const pid_t pid = detail::writerOf(e->d_name);
        if (pid <= 0)
            continue;
        const std::string path = prefix + e->d_name;
        struct stat st { };
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())
            continue;
        const time_t age = now - st.st_mtime;
        const bool stale = age > detail::kStaleSeconds || (age > detail::kQuietSeconds && !detail::running(pid));
        if (stale && unlink(path.c_str()) == 0)
            ++removed;
    }
    closedir(dir);
    return removed;
}

} // namespace vtbase

#endif // VTBASE_STALETEMP_H
