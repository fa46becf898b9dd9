// A small file system of a test's own, mounted on a folder (as root): a
// disk that can be filled up or made read-only under a save.
#pragma once

#include "batch_run.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace batch_run {

class SmallDisk {
public:
    // size: the file system's size as mount takes it ("64k", "256k").
    explicit SmallDisk(const std::string& folder, const std::string& size = "64k")
        : m_folder(folder)
        , m_size(size)
    {
        if (mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0)
            m_mounted = true;
        else
            m_reason = std::string("a small file system cannot be mounted here: ") + std::strerror(errno);
    }
    ~SmallDisk()
    {
        if (m_mounted)
            umount(m_folder.c_str());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    // Fills what is left of the disk (up to 4 MiB) with one file.
    void fillUp()
    {
        std::ofstream out(m_folder + "/filler", std::ios::binary);
        const std::string block(4096, 'f');
        for (int i = 0; i < 1024 && out; ++i)
            out.write(block.data(), static_cast<std::streamsize>(block.size())).flush();
    }
    bool readOnly()
    {
        return mount("tmpfs", m_folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, ("size=" + m_size).c_str()) == 0;
    }
    bool mounted() const { return m_mounted; }
    const std::string& reason() const { return m_reason; }

private:
    std::string m_folder;
    std::string m_size;
    bool m_mounted = false;
    std::string m_reason;
};

// A save over the file `name` of `disk`, which holds `old`, on a small disk
// mounted there, once full and once read-only: `save(path)` runs it and
// checks what it answered and said.  After each the old file is byte for
// byte as it was, with no temporary file beside it.  Skipped where no
// small disk can be mounted.
inline void expectFailedSavesKeepTheOldFile(const std::string& disk, const std::string& name, const std::string& old,
    const std::function<void(const std::string& path)>& save, const std::string& size = "64k")
{
    const std::string path = disk + "/" + name;
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "full" : "read-only");
        SmallDisk small(disk, size);
        if (!small.mounted())
            GTEST_SKIP() << small.reason();
        writeText(path, old);
        if (full)
            small.fillUp();
        else
            ASSERT_TRUE(small.readOnly());
        save(path);
        EXPECT_EQ(readBytes(path), old);
        EXPECT_EQ(namesIn(disk, "filler"), std::vector<std::string> {name}) << "no temporary file is left";
    }
}

} // namespace batch_run
