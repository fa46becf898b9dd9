// Links and documents handed to the desktop's opener (see vtsys/shellopen.h).
#include "vtsys/shellopen.h"

#include "backend.h"
#include "vtbase/process.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <thread>

namespace vtsys::shell {

namespace {

struct LauncherSlot {
    std::mutex m;
    LinkLauncher launcher;
};

LauncherSlot& launcherSlot()
{
    static LauncherSlot s;
    return s;
}

bool startDetached(const std::vector<std::string>& argv)
{
    const pid_t pid = vtbase::spawnProcess(argv, true);
    if (pid < 0)
        return false;
    // The opener usually hands the link to a running browser and ends; the
    // thread collects it so that no zombie stays behind.
    std::thread([pid] { vtbase::reapProcess(pid); }).detach();
    return true;
}

std::string lowerScheme(std::string_view link)
{
    const size_t colon = link.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return {};
    std::string scheme(link.substr(0, colon));
    for (char& c : scheme) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.')
            return {};
        c = static_cast<char>(std::tolower(u));
    }
    return std::isalpha(static_cast<unsigned char>(scheme[0])) ? scheme : std::string();
}

enum class LinkKind { Refused, Url, Path };

LinkKind classify(std::string_view link)
{
    if (link.empty() || link.front() == '-')
        return LinkKind::Refused;
    if (std::any_of(link.begin(), link.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
        return LinkKind::Refused;
    if (link.front() == '/')
        return LinkKind::Path;
    const std::string scheme = lowerScheme(link);
    static constexpr std::string_view kSchemes[] = {"http", "https", "ftp", "mailto", "file"};
    for (std::string_view s : kSchemes)
        if (scheme == s && link.size() > scheme.size() + 1)
            return LinkKind::Url;
    return LinkKind::Refused;
}

} // namespace

bool isOpenableLink(const std::string& link)
{
    return classify(link) != LinkKind::Refused;
}

int openLink(const std::string& link)
{
    const LinkKind kind = classify(link);
    if (kind == LinkKind::Refused)
        return SE_ERR_NOASSOC;
    if (kind == LinkKind::Path) {
        struct stat st { };
        if (::stat(link.c_str(), &st) != 0)
            return SE_ERR_FNF;
    }
    if (backend::current().isHeadless()) {
        std::printf("%s\n", link.c_str());
        std::fflush(stdout);
        return 33;
    }
    const std::vector<std::string> argv {"xdg-open", link};
    LinkLauncher launcher;
    {
        LauncherSlot& s = launcherSlot();
        std::lock_guard lock(s.m);
        launcher = s.launcher;
    }
    const bool started = launcher ? launcher(argv) : startDetached(argv);
    return started ? 33 : SE_ERR_FNF;
}

void setLinkLauncher(LinkLauncher launcher)
{
    LauncherSlot& s = launcherSlot();
    std::lock_guard lock(s.m);
    s.launcher = std::move(launcher);
}

} // namespace vtsys::shell

VT_EXPORT HINSTANCE ShellExecuteA(
    HWND /*hwnd*/, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR /*lpParameters*/, LPCSTR /*lpDirectory*/, INT /*nShowCmd*/)
{
    int result = SE_ERR_NOASSOC;
    try {
        const std::string_view verb = lpOperation ? lpOperation : "open";
        if (!lpFile)
            result = SE_ERR_FNF;
        else if (verb == "open" || verb == "browse")
            result = vtsys::shell::openLink(lpFile);
    } catch (...) {
        result = SE_ERR_ACCESSDENIED;
    }
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(result));
}
