// Appending to a file through the safe writer: the old bytes are copied to
// the temporary file first, so that until the commit the old file stays
// whole and a failure leaves it as it was.
//
//     vtbase::SafeFile out;
//     if (vtbase::openAfterExisting(out, path, append, "\r\n\r\n") != 0)
//         return failure;
//     out.write(text);
//     return out.commit();
#pragma once

#include "vtbase/file.h"
#include "vtbase/safefile.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vtbase {

// Writes the bytes of the regular file at `path` to `out`: 0, or the
// reason.  Only a regular file is read (a device or a pipe is never read
// from, nor waited on); its size is whatever the disk holds.
inline int copyRegularFileInto(const std::string& path, SafeFile& out)
{
    int fd = -1;
    if (const int err = openRegularFile(path, UINT64_MAX, fd))
        return err;
    std::vector<char> buffer(1 << 16);
    int err = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            err = errno ? errno : EIO;
            break;
        }
        if (n == 0)
            break;
        if (!out.write(buffer.data(), static_cast<size_t>(n))) {
            err = EIO;
            break;
        }
    }
    ::close(fd);
    return err;
}

// Opens `out` on `path`; with `append` and a regular file there, that
// file's bytes come first, then `gap`.  0, or the reason (nothing is left
// behind: the temporary file goes with `out`).
inline int openAfterExisting(SafeFile& out, const std::string& path, bool append, std::string_view gap = {})
{
    struct stat st { };
    append = append && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (const int err = out.open(path))
        return err;
    if (!append)
        return 0;
    if (const int err = copyRegularFileInto(path, out))
        return err;
    if (!gap.empty() && !out.write(gap.data(), gap.size()))
        return EIO;
    return 0;
}

} // namespace vtbase
