// Help commands of menu entries and of the program's Help menu.
//
// Help viewers are started with an argument vector, never through a shell:
// a help file is opened with "xdg-open" unless the product section
// ("Vistrel Prime") of the private profile names another program under the
// key "HelpViewer".  The help folder is the key "HelpPath" of the same
// section (default: the program folder).  Old-style topic numbers and HTML
// help commands cannot be passed to a desktop viewer; the viewer gets the
// help file, and a keyword or topic only when a viewer is configured
// (as a second argument "#<topic>" or "#<keyword>").
#pragma once

#include "model/menu.h"

#include <string>
#include <vector>

// Starts a program from an argument vector (argv[0] is looked up in PATH);
// true when it started.  Tests install their own to see the vector.
using HelpLauncher = std::function<bool(const std::vector<std::string>& argv)>;
void setHelpLauncher(HelpLauncher launcher); // empty = the default (posix_spawnp)
bool launchHelpProgram(const std::vector<std::string>& argv);

// Path of the private profile read for "HelpPath"/"HelpViewer"; empty =
// program folder + "vtwin32.ini".
void setHelpProfilePath(const std::string& path);
// Folder of the help files, ends with '/'.
std::string helpFolder();

// Runs a help entry of a menu file (kind MEK_WINHELP or MEK_HTMLHELP);
// 1 when it was a help entry with a target (started or not), else 0.
int ExecuteHelpEntry(const MenuItemEntry& entry);

// HTML help commands of the main help file (commands 701-703, F1):
// command 1 contents, 2 index (keyword optional), 15 context (id).
enum { HH_CMD_CONTENTS = 1, HH_CMD_INDEX = 2, HH_CMD_CONTEXT = 15 };
int showMainHelp(int command, const char* keyword, DWORD contextId);
// Program folder + "Help/VistrelPrimeSuite6.chm".
std::string mainHelpFile();
