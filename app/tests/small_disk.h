// A small file system of a test's own, mounted on a folder (as root): a
// disk that can be filled up or made read-only under a save.
#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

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

} // namespace batch_run
