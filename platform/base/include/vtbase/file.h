// Whole-file reading and existence checks.
//
// Every file a user names (a list, a kernel, a menu, a macro, settings) is
// read through readRegularFile: only a regular file is read, never a folder, a
// device such as /dev/zero or a pipe (opened without waiting, so a pipe
// that no one writes to is refused at once), and never more than the
// bound its caller states for its format, so a huge or endless file is
// refused before memory runs out.  fileProblem words the refusal.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vtbase {

// The reasons readRegularFile gives beside those of open and read (ENOENT,
// EACCES...): a folder, something that is not a regular file, a file
// larger than its bound.
constexpr int kFileIsFolder = EISDIR;
constexpr int kFileNotRegular = ENODEV;
constexpr int kFileTooLarge = EFBIG;

// The bounds of the text formats that several parts of the program read.
// A menu file (menus, toolbar buttons, macro buttons) is written by hand
// or by the menu editor: a few hundred KB for the largest menus in use;
// 4 MB leave room for tens of thousands of items.
constexpr uint64_t kLargestMenuFile = uint64_t(4) << 20;
// A macro file (BASIC source, a recorded macro): 64 MB is more than a
// million lines, far past what the editor or the engine works with.
constexpr uint64_t kLargestMacroFile = uint64_t(64) << 20;

// Opens a regular file of at most limit bytes for reading.  0 with fd set,
// or the reason (fd -1).  The open never waits on a pipe or a device.
inline int openRegularFile(const std::string& path, uint64_t limit, int& fd)
{
    fd = -1;
    if (path.empty())
        return ENOENT;
    const int f = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (f < 0)
        return errno ? errno : EIO;
    struct stat st { };
    int err = 0;
    if (::fstat(f, &st) != 0)
        err = errno ? errno : EIO;
    else if (S_ISDIR(st.st_mode))
        err = kFileIsFolder;
    else if (!S_ISREG(st.st_mode))
        err = kFileNotRegular;
    else if (static_cast<uint64_t>(st.st_size) > limit)
        err = kFileTooLarge;
    else if (const int flags = ::fcntl(f, F_GETFL); flags < 0 || ::fcntl(f, F_SETFL, flags & ~O_NONBLOCK) != 0)
        err = errno ? errno : EIO;
    if (err) {
        ::close(f);
        return err;
    }
    fd = f;
    return 0;
}

// Reads the open file `fd` to its end in chunks of up to 64 KB, each handed
// to `sink(const char* bytes, size_t n)`, which answers 0 to go on or a
// reason to stop.  0, or the reason (read's errno, or the sink's).
template<typename Sink> int readChunks(int fd, Sink&& sink)
{
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno ? errno : EIO;
        if (n == 0)
            return 0;
        if (const int err = sink(static_cast<const char*>(chunk), static_cast<size_t>(n)))
            return err;
    }
}

// Reads the regular file at path whole into out when it holds at most
// limit bytes.  0 (out replaced), or the reason (out unchanged).  A file
// that grows past the bound while it is read (or a file of the system
// that tells no size) is refused as too large.
inline int readRegularFile(const std::string& path, std::string& out, uint64_t limit)
{
    int fd = -1;
    if (const int err = openRegularFile(path, limit, fd))
        return err;
    struct stat st { };
    std::string text;
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        text.reserve(static_cast<size_t>(st.st_size));
    const int err = readChunks(fd, [&](const char* bytes, size_t n) {
        if (static_cast<uint64_t>(n) > limit - text.size())
            return kFileTooLarge;
        text.append(bytes, n);
        return 0;
    });
    ::close(fd);
    if (err)
        return err;
    out = std::move(text);
    return 0;
}

// A size in words: "64 MB", "512 KB", "100 bytes".
inline std::string sizeInWords(uint64_t bytes)
{
    constexpr uint64_t kb = 1024, mb = kb * 1024, gb = mb * 1024;
    if (bytes >= gb && bytes % gb == 0)
        return std::to_string(bytes / gb) + " GB";
    if (bytes >= mb && bytes % mb == 0)
        return std::to_string(bytes / mb) + " MB";
    if (bytes >= kb && bytes % kb == 0)
        return std::to_string(bytes / kb) + " KB";
    return std::to_string(bytes) + " bytes";
}

// Why readRegularFile refused, in words that follow "cannot be read: ".
inline std::string fileProblem(int err, uint64_t limit)
{
    switch (err) {
    case 0:
        return "no problem";
    case kFileIsFolder:
        return "it is a folder";
    case kFileNotRegular:
        return "it is not a regular file (a device, a pipe or a socket)";
    case kFileTooLarge:
        return "it is larger than " + sizeInWords(limit) + ", the most such a file may hold";
    case ENOENT:
        return "there is no such file";
    case EACCES:
    case EPERM:
        return "reading it is not permitted";
    default:
        return std::strerror(err);
    }
}

// The whole sentence: "<what> "<path>" cannot be read: <why>".
inline std::string fileReadFailure(const std::string& what, const std::string& path, int err, uint64_t limit)
{
    return what + " \"" + path + "\" cannot be read: " + fileProblem(err, limit);
}

// A regular file (or a link to one) by that name.
inline bool fileExists(const std::string& path)
{
    struct stat st { };
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Anything by that name: file, folder, device.
inline bool pathExists(const std::string& path)
{
    struct stat st { };
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

} // namespace vtbase
