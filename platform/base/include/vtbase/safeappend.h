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

namespace vtbase {

// Writes the bytes of the regular file at `path` to `out`: 0, or the
// reason.  Only a regular file is read (a device or a pipe is never read
// from, nor waited on); its size is whatever the disk holds.
inline int copyRegularFileInto(const std::string& path, SafeFile& out)
{
    int fd = -1;
    if (const int err = openRegularFile(path, UINT64_MAX, fd))
        return err;
    const int err = readChunks(fd, [&out](const char* bytes, size_t n) { return out.write(bytes, n) ? 0 : EIO; });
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
