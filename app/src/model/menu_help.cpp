// Help entries of menu files and the help commands of the program.
#include "model/menu_help.h"
#include "model/state.h"
#include "vtbase/process.h"

#include <vtsys/winbase.h>
#include <vtutil/errors.h>

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace {

MenuHelpContext& help()
{
    return Model().menuHelp;
}

const char* const kProductSection = "Vistrel Prime";

std::string profilePath()
{
    return help().profilePath.empty() ? menuEnvironment().programFolder + "vtwin32.ini" : help().profilePath;
}

std::string profileString(const char* key)
{
    char buf[260] = {};
    GetPrivateProfileString(kProductSection, key, "", buf, sizeof buf, profilePath().c_str());
    return buf;
}

// The configured viewer, or the desktop's opener.
std::vector<std::string> viewerCommand(const std::string& file, const std::string& detail)
{
    const std::string viewer = profileString("HelpViewer");
    if (viewer.empty())
        return {"xdg-open", file};
    std::vector<std::string> argv {viewer, file};
    if (!detail.empty())
        argv.push_back("#" + detail);
    return argv;
}

bool spawnDetached(const std::vector<std::string>& argv)
{
    const pid_t pid = vtbase::spawnProcess(argv, true);
    if (pid < 0)
        return false;
    // The viewer lives on its own; a small thread reaps it so that it
    // leaves no zombie behind.
    std::thread([pid] { vtbase::reapProcess(pid); }).detach();
    return true;
}

} // namespace

void setHelpLauncher(HelpLauncher launcher)
{
    help().launcher = std::move(launcher);
}

bool launchHelpProgram(const std::vector<std::string>& argv)
{
    if (help().launcher)
        return help().launcher(argv);
    return spawnDetached(argv);
}

void setHelpProfilePath(const std::string& path)
{
    help().profilePath = path;
}

std::string helpFolder()
{
    std::string folder = profileString("HelpPath");
    if (folder.empty())
        folder = menuEnvironment().programFolder;
    return menuFolderWithSlash(folder);
}

std::string mainHelpFile()
{
    return menuEnvironment().programFolder + "Help/VistrelPrimeSuite6.chm";
}

int ExecuteHelpEntry(const MenuItemEntry& entry)
{
    if (entry.kind == MEK_HTMLHELP) {
        // Number 1 opens the contents, any other the index: both are the file.
        launchHelpProgram(viewerCommand(helpFolder() + entry.target, entry.number == 1 ? "" : "index"));
        return 1;
    }
    if (entry.kind != MEK_WINHELP || entry.target.empty())
        return 0;
    const std::string file = helpFolder() + entry.target;
    switch (entry.number) {
    case 0:
        launchHelpProgram(viewerCommand(file, "find"));
        break;
    case 2:
        launchHelpProgram(viewerCommand(file, "index"));
        break;
    case 1: {
        // The book reader: its folder and the book folder come from the
        // system profile section "<product> 32-bit".
        const std::string section = std::string(kProductSection) + " 32-bit";
        char reader[260] = {};
        char books[260] = {};
        KsGetProfileString(section.c_str(), "BookReader", "", reader, sizeof reader);
        KsGetProfileString(section.c_str(), "BookPath", "", books, sizeof books);
        launchHelpProgram({menuFolderWithSlash(reader) + "acroread", menuFolderWithSlash(books) + entry.target});
        break;
    }
    default:
        launchHelpProgram(viewerCommand(file, std::to_string(entry.number)));
        break;
    }
    return 1;
}

int showMainHelp(int command, const char* keyword, DWORD contextId)
{
    std::string detail;
    if (command == HH_CMD_CONTEXT)
        detail = std::to_string(contextId);
    else if (command == HH_CMD_INDEX)
        detail = keyword && *keyword ? keyword : "index";
    return launchHelpProgram(viewerCommand(mainHelpFile(), detail)) ? 1 : 0;
}
