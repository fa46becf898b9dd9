// Where the program finds its menu files.
//
// A menu file is the user's own once it has been changed: the user's copies
// live in Resources/ of the user's data folder, and the program folder's
// Resources/ holds the files as installed, which the program only reads.  A
// name is looked up in the user's folder first; the list of menu files is
// the union of both folders, a name found in both listed once, as the
// user's copy.
#pragma once

#include <string>
#include <vector>

// dataFolder + "Resources/" (a '/' added after dataFolder when missing).
std::string userMenuFolder(const std::string& dataFolder);
// The user's menu folder of this run: userMenuFolder(GetDefaultDataFolder()).
std::string userMenuFolder();

// A menu file found in one of the two folders.
struct MenuFileFound {
    std::string fileName; // as it is in the folder, with its extension
    std::string path;     // the file that is read
    bool userCopy = false;
};
// Every regular "*.mnu" file (case of the extension ignored) of the user's
// folder and of the program's menu folder, sorted by name ignoring case; a
// name in both folders (case ignored) appears once, as the user's copy.
// A folder that does not exist adds nothing.
std::vector<MenuFileFound> findMenuFiles(const std::string& userFolder, const std::string& programMenuFolder);

// The file a menu file name stands for: userFolder + name when that file
// exists, else programMenuFolder + name when that one does, else empty.  In
// each folder the exact name is looked for first, then the name with the
// case of its letters ignored.  A name holding a '/' gives empty.
std::string findMenuFile(const std::string& userFolder, const std::string& programMenuFolder, const std::string& name);
