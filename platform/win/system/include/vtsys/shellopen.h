/*
 * Opening a link or a document in the desktop's own program.
 *
 *     if (reinterpret_cast<INT_PTR>(ShellExecuteA(hwnd, "open", "https://example.org/", nullptr, nullptr, SW_SHOWNORMAL)) <= 32)
 *         ... the link could not be handed on ...
 *
 * A web link (http, https, ftp), a mail link (mailto), a file link (file)
 * or the absolute path of an existing file is given to the desktop's
 * opener, "xdg-open", started with posix_spawnp and no shell, so no
 * character of the link is ever read as a command.  The opener runs on its
 * own; a small thread collects its exit status.  Without a screen
 * (vtsysIsHeadless) nothing is started: the link is written on standard
 * output as one line, which is what a headless run shows in place of the
 * browser.
 *
 * The result follows the Win32 rule: above 32 when the link was handed on,
 * else one of the SE_ERR_ codes below.  Links are refused when empty, when
 * they start with '-' (the opener would read them as an option), when they
 * hold a control character, or when their scheme is none of those above;
 * a path that names no file gives SE_ERR_FNF.
 */
#ifndef VTSYS_SHELLOPEN_H
#define VTSYS_SHELLOPEN_H

#include "vtsys/wintypes.h"

#ifdef __cplusplus
#include <functional>
#include <string>
#include <vector>
#endif

#define SE_ERR_FNF 2
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

/* lpOperation: null, "open" or "browse"; any other verb gives
 * SE_ERR_NOASSOC.  lpParameters, lpDirectory and nShowCmd are not used for
 * links. */
VT_EXPORT HINSTANCE ShellExecuteA(
    HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory, INT nShowCmd);
#define ShellExecute ShellExecuteA

#ifdef __cplusplus
namespace vtsys::shell {

// The same as ShellExecuteA("open", link): above 32 when handed on.
VTSYS_API int openLink(const std::string& link);

// True when openLink would hand the link on (the file of a path is not
// looked at).
VTSYS_API bool isOpenableLink(const std::string& link);

// Replaces the starting of the opener (argv is {"xdg-open", link}); true
// means started.  An empty function restores the real one.  Headless runs
// print the link and do not call it.
using LinkLauncher = std::function<bool(const std::vector<std::string>& argv)>;
VTSYS_API void setLinkLauncher(LinkLauncher launcher);

} // namespace vtsys::shell
#endif

#endif /* VTSYS_SHELLOPEN_H */
