// What the lens manager's tests share: a lens folder of the test's own,
// lens files written there as text, and Python's INI reader as the
// independent reader of what the tool wrote.
#pragma once

#include "batch_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace lenstest {

// A folder made empty for one test, ending in '/', removed at its end.
class Folder {
public:
    explicit Folder(const std::string& name)
        : m_path(batch_run::dataFolder() + name + "/")
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
        std::filesystem::create_directories(m_path);
    }
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + name + ".vtl"; }
    // A lens file of the three values as texts (a null value: no key).
    void lens(const std::string& name, const char* magnification, const char* aperture, const char* index) const
    {
        std::string text = "[LensDefinition]\r\n";
        if (magnification)
            text += std::string("Magnification=") + magnification + "\r\n";
        if (aperture)
            text += std::string("NumericAperture=") + aperture + "\r\n";
        if (index)
            text += std::string("RefractiveIndex=") + index + "\r\n";
        batch_run::writeText(file(name), text);
    }
    bool has(const std::string& name) const { return std::filesystem::exists(file(name)); }

private:
    std::string m_path;
};

// The program started by a test gets a settings folder of its own, so that
// the lens folder it is given reaches no other test.
class OwnSettings {
public:
    OwnSettings()
        : m_folder("lens-settings")
    {
        const char* before = std::getenv("XDG_CONFIG_HOME");
        m_had = before != nullptr;
        m_before = before ? before : "";
        setenv("XDG_CONFIG_HOME", m_folder.path().c_str(), 1);
    }
    ~OwnSettings()
    {
        if (m_had)
            setenv("XDG_CONFIG_HOME", m_before.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    OwnSettings(const OwnSettings&) = delete;
    OwnSettings& operator=(const OwnSettings&) = delete;

private:
    Folder m_folder;
    bool m_had = false;
    std::string m_before;
};

inline bool pythonPresent()
{
    return std::system("/usr/bin/python3 -c 'import configparser' >/dev/null 2>&1") == 0;
}

// What Python's INI reader finds in the lens file `path`: "magnification
// aperture index" as the file's texts ("-" for a missing key), "no file"
// or "no section".
inline std::string iniLens(const std::string& path, std::string* keys = nullptr)
{
    const std::string here = __FILE__;
    const std::string script = here.substr(0, here.find_last_of('/')) + "/oracle/lensfile.py";
    const std::string command = "/usr/bin/python3 '" + script + "' '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "python3 did not start";
    std::string out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    pclose(pipe);
    const std::string name = path.substr(path.find_last_of('/') + 1) + ": ";
    std::string values;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos)
            end = out.size();
        const std::string line = out.substr(at, end - at);
        if (line.rfind(name + "keys ", 0) == 0) {
            if (keys)
                *keys = line.substr(name.size() + 5);
        } else if (line.rfind(name, 0) == 0) {
            values = line.substr(name.size());
        }
        at = end + 1;
    }
    return values.empty() ? out : values;
}

} // namespace lenstest
