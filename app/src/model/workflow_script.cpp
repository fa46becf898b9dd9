// The generated macro file of a workflow toolbar window.
#include "model/workflow_script.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds the macro text of a toolbar's buttons and writes it to a newly created file in the
// temporary folder. WorkflowScriptText joins the subs in memory; WriteWorkflowScript then derives
// the file name, creates the file, writes it and hands its path to the caller, who owns the file
// from then on. A failure yields an empty path and leaves no partial file.
constexpr const char* kLineEnd = "\r\n";
constexpr const char* kExtension = ".vtm";

std::string baseNameOf(const std::string& path)
{
    // Both separators count, so "C:\bars\edit.tb" gives "edit". A leading dot is not taken as an
    // extension, and a path ending in a separator gives "toolbar".
    const size_t slash = path.find_last_of("/\\");
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        base.erase(dot);
    return base.empty() ? std::string("toolbar") : base;
}

bool writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        // write may take only part of the text, so the loop goes on from what is done; an
        // interrupted call is repeated.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::string WorkflowSubName(const std::string& macroName, int n)
{
    return macroName + "_" + std::to_string(n);
}

std::string WorkflowScriptText(const std::vector<WorkflowSub>& subs, bool oldVersion)
{
    std::string text = std::string("Option Explicit") + kLineEnd + kLineEnd;
    for (const WorkflowSub& sub : subs) {
        if (oldVersion)
            text += "sub " + sub.name + kLineEnd;
        text += sub.code;
        text += kLineEnd;
    }
    return text;
}

std::string UserTempFolder()
{
    if (const char* dir = std::getenv("TMPDIR"); dir && *dir) {
        struct stat st { };
        if (::stat(dir, &st) == 0 && S_ISDIR(st.st_mode)) {
            std::string folder = dir;
            // Trailing slashes go because the caller adds its own, but a lone "/" stays.
            while (folder.size() > 1 && folder.back() == '/')
                folder.pop_back();
            return folder;
        }
    }
    return "/tmp";
}

std::string WriteWorkflowScript(const std::string& toolbarPath, const std::string& text, std::string* error)
{
    std::string path = UserTempFolder() + "/" + baseNameOf(toolbarPath) + "-XXXXXX" + kExtension;
    // mkstemps replaces the X characters in place, so it needs a writable, null-terminated copy;
    // the suffix length, 4 for ".vtm", tells it where they end.
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    const int fd = ::mkstemps(name.data(), static_cast<int>(std::strlen(kExtension)));
    if (fd < 0) {
        if (error)
            *error = path + ": " + std::strerror(errno);
        return {};
    }
    path = name.data();
    const bool written = writeAll(fd, text);
    // Kept at once, because close may overwrite errno before the message is built.
    const int writeErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        if (error)
            *error = path + ": " + std::strerror(written ? errno : writeErrno);
        ::unlink(path.c_str());
        return {};
    }
    return path;
}
