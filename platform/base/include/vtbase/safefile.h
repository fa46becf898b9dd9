// The one way this program replaces a file: the new content is written whole
// to a temporary file beside the target, named as vtbase/staletemp.h says,
// flushed to disk and renamed over the target, and the folder is flushed
// too.  Until the rename the old file stays whole, whatever fails (a full
// disk, a write error, a crash between the steps); a temporary file left by
// a killed writer is removed by a later write to the same folder.
//
//     vtbase::SafeFile out;
//     if (int err = out.open(path))
//         return err;
//     out.write(bytes);               // or fprintf(out.stream(), ...)
//     return out.commit();            // 0, or the errno of the first failure
//
// A library that writes a file by name (a PDF writer, an image codec) is
// given temporaryPath() and the file is committed after it has closed it.
// Destroying a SafeFile that was not committed removes its temporary file.
#ifndef VTBASE_SAFEFILE_H
#define VTBASE_SAFEFILE_H

#include "vtbase/staletemp.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace vtbase {

struct SafeFileOptions {
    // Permissions of a new file, less the umask; an existing target keeps its own.
    mode_t newMode = 0666;
    // Replace the file a symbolic link names rather than the link itself.
    bool followLink = false;
    // False: commit fails with EEXIST, leaving it alone, when the target
    // exists by then (a copy that must not overwrite).
    bool replace = true;
};

class SafeFile {
public:
    SafeFile() = default;
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;
    ~SafeFile() { abandon(); }

    // Removes stale temporary files of the target's folder and creates this
    // write's temporary file beside the target.  0, or an errno.
    int open(const std::string& targetIn, const SafeFileOptions& options = {})
    {
        abandon();
        m_error = 0;
        m_replace = options.replace;
        m_target = targetIn;
        struct stat st { };
        if (options.followLink && ::lstat(m_target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            if (char* real = ::realpath(m_target.c_str(), nullptr)) {
                m_target = real;
                std::free(real);
            }
        }
        const bool exists = ::stat(m_target.c_str(), &st) == 0;
        if (exists && S_ISDIR(st.st_mode))
            return EISDIR;
        removeStaleTemporaries(folderOf(m_target));
        static std::atomic<unsigned> counter {0};
        for (int attempt = 0; attempt < 100; ++attempt) {
            char token[48];
            const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
            std::snprintf(token, sizeof token, "%u-%llx", counter++, static_cast<unsigned long long>(ticks) & 0xFFFFFF);
            m_temp = temporaryNameFor(m_target, token);
            m_fd = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, options.newMode);
            if (m_fd >= 0) {
                if (exists)
                    (void)::fchmod(m_fd, st.st_mode & 07777);
                return 0;
            }
            if (errno != EEXIST)
                break;
        }
        const int err = errno ? errno : EIO;
        m_temp.clear();
        return err;
    }

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const std::string& temporaryPath() const { return m_temp; }
    const std::string& target() const { return m_target; }

    // A stdio stream on the temporary file, owned by this object; null when
    // it is not open.
    FILE* stream()
    {
        if (!m_stream && m_fd >= 0) {
            m_stream = ::fdopen(m_fd, "wb");
            if (!m_stream)
                fail(errno);
        }
        return m_stream;
    }

    // Appends bytes; false (and the write fails at commit) when they could not be written.
    bool write(const void* data, size_t size)
    {
        if (m_error || m_fd < 0)
            return false;
        if (m_stream) {
            if (size && std::fwrite(data, 1, size, m_stream) != size)
                fail(errno);
            return m_error == 0;
        }
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t n = ::write(m_fd, p, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                fail(n < 0 ? errno : ENOSPC);
                return false;
            }
            p += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }
    bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }

    // Records that the caller's own writing failed: commit will not replace the target.
    void fail(int err = EIO)
    {
        if (!m_error)
            m_error = err ? err : EIO;
    }

    // Flushes the temporary file to disk and renames it over the target.
    // 0, or the errno of the first failure, in which case the temporary file
    // is removed and the target is as it was.
    int commit()
    {
        if (m_fd < 0)
            return m_error ? m_error : EBADF;
        if (m_stream && (std::fflush(m_stream) != 0 || std::ferror(m_stream)))
            fail(errno);
        // By name: a library given the path may have written a new file there.
        if (!m_error) {
            const int sync = ::open(m_temp.c_str(), O_RDONLY | O_CLOEXEC);
            if (sync < 0 || ::fsync(sync) != 0)
                fail(errno);
            if (sync >= 0)
                ::close(sync);
        }
        if (closeFile() != 0)
            fail(errno);
        // link() refuses an existing target atomically; rename replaces it.
        if (!m_error
            && (m_replace ? ::rename(m_temp.c_str(), m_target.c_str()) : ::link(m_temp.c_str(), m_target.c_str())) != 0)
            fail(errno);
        if (m_error || !m_replace) {
            ::unlink(m_temp.c_str());
            m_temp.clear();
            if (m_error)
                return m_error;
        }
        m_temp.clear();
        const int dir = ::open(folderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            (void)::fsync(dir);
            ::close(dir);
        }
        return 0;
    }

    // Removes the temporary file; the target is left as it was.
    void abandon()
    {
        closeFile();
        if (!m_temp.empty())
            ::unlink(m_temp.c_str());
        m_temp.clear();
    }

    static std::string folderOf(const std::string& path)
    {
        const size_t slash = path.find_last_of('/');
        if (slash == std::string::npos)
            return ".";
        return slash == 0 ? "/" : path.substr(0, slash);
    }

private:
    int closeFile()
    {
        int rc = 0;
        if (m_stream)
            rc = std::fclose(m_stream);
        else if (m_fd >= 0)
            rc = ::close(m_fd);
        m_stream = nullptr;
        m_fd = -1;
        return rc;
    }

    std::string m_target, m_temp;
    int m_fd = -1;
    FILE* m_stream = nullptr;
    int m_error = 0;
    bool m_replace = true;
};

// Replaces the file at path with bytes.  0, or an errno (the old file kept).
inline int writeFileSafely(const std::string& path, std::string_view bytes, const SafeFileOptions& options = {})
{
    SafeFile out;
    if (const int err = out.open(path, options))
        return err;
    out.write(bytes);
    return out.commit();
}

} // namespace vtbase

#endif // VTBASE_SAFEFILE_H
