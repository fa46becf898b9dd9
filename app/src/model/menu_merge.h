// Bringing the changes of the main menu file into the site's menu files.
//
// Installing or removing a tool library changes the main menu file
// "VTWIN32.MNU" (a command line is added, or the hidden mark of a line is
// added or removed).  The site's own menu files do not see that change, so
// at start the main file is compared with a reference copy taken after the
// last merge; the differences become update blocks, each of which is placed
// into the site files at the line that anchors it there.
//
// Nothing here touches the screen: the dialogs of ui/menu_merge_dlg.h ask
// the questions and show the results.
#pragma once

#include <string>
#include <vector>

// One difference between the main menu file and its reference copy.
struct MenuUpdateBlock {
    std::string anchor;     // the line (or "&" and a letter) that locates the change
    std::string lines;      // the new lines, each with its line end
    std::string column;     // title of the column that holds the change, with its line end
    int anchorFollows = 0;  // 1: the anchor is the line after the change
    int anchorIsColumn = 0; // 1: a new column, placed after the end of `column`
    int replacesLine = 0;   // 1: the lines replace the line matching the anchor
    int inButtons = 0;      // 1: the change lies in the button section
};

// One site menu file offered for the merge.
struct MenuFileChoice {
    std::string path; // the file the merge writes: the user's copy
    int selected = 1;
    // The file the merge reads: the user's copy once it exists, else the
    // installed file of the program folder (empty: `path`).
    std::string source;
};

// Where the merge finds and keeps its files.  The program folder is only
// read: the installed menu files of its Resources folder, the main file and
// the installed reference copy.  Everything the merge writes is the user's
// data: the merged menu files (the user's copies, which the program reads
// before the installed ones, model/menu_folders.h), the refreshed
// reference copy and the backups.
struct MenuUpdatePlaces {
    std::string mainFile;           // the main menu file, read only
    std::string siteFolder;         // the installed *.mnu files, read only
    std::string userFolder;         // the user's copies of the menu files
    std::string referenceCopy;      // the reference copy the merge refreshes
    std::string installedReference; // read when referenceCopy does not exist yet
    std::string backupFolder;       // backups "<name>.1", "<name>.2", ...
    // The reference copy to compare with: referenceCopy once it exists,
    // else installedReference.
    std::string referenceToRead() const;
};
// The program's places: the main file beside the program, the installed
// site files in its Resources folder; the user's copies in Resources/ of
// the user's data folder, the reference copy and the backups below it.
MenuUpdatePlaces menuUpdatePlaces(const std::string& programFolder, const std::string& dataFolder);

// The site's menu files: every "*.mnu" (case of the extension ignored) of
// the user's folder and of the site folder, a name in both once, sorted by
// name, each selected.  Each is written as the user's copy; one without a
// user's copy yet is read from the site folder.
std::vector<MenuFileChoice> listSiteMenuFiles(const MenuUpdatePlaces& places);

// What the start-up check found.
struct MenuUpdateCheck {
    bool needed = false;      // the warning is to be shown
    bool mainMissing = false; // the main menu file could not be opened
};
// Needed when at least one site file exists, both the main file and the
// reference copy open, and their contents differ.  A missing reference
// copy, or no site file, is no update.
MenuUpdateCheck checkMenuUpdate(const MenuUpdatePlaces& places);

// The differences, in file order, and the name of the first new command.
struct MenuUpdateScan {
    std::vector<MenuUpdateBlock> blocks;
    std::string firstCommand;
};
// Reads a menu file whole; false with the reason in words (a file far
// larger than a menu file can be is not read).
bool readMenuFileText(const std::string& path, std::string& text, std::string* why);

// Compares the main menu file's text with its reference copy's.
MenuUpdateScan collectMenuUpdateBlocks(const std::string& mainText, const std::string& referenceText);

// Places the blocks into the text of one site file; `placed` gets the
// number of blocks placed (the first block whose place is not found ends
// the placing: it and all later ones are left out).  New lines that the
// site file already holds at the block's place (the same text, blanks
// around it and the line end aside) are not inserted a second time.
std::string applyMenuUpdateBlocks(const std::string& siteText, const std::vector<MenuUpdateBlock>& blocks, int* placed);

// The first free backup name of a file in the folder: "<name>.1", "<name>.2", ...
std::string menuBackupPath(const std::string& backupFolder, const std::string& file);

// The result of a merge, for the user to read.
struct MenuMergeFailure {
    std::string path;
    std::string reason; // in words
};
struct MenuMergeShortfall {
    std::string path;
    int placed = 0;                  // blocks placed
    std::vector<std::string> missed; // a description of every block left out
};
struct MenuMergeReport {
    std::vector<MenuMergeFailure> failures;     // files left as they were
    std::vector<MenuMergeShortfall> shortfalls; // files merged in part
    std::vector<std::string> merged;            // files rewritten
};
// Merges the blocks into every selected file: its source is read and backed
// up, then the merged text is written to its path (folders created as
// needed) through a temporary file.  A file that cannot be read or written
// (a read-only file, a folder without write access, a full disk) is listed
// in the failures and left whole; a file the blocks leave as it is is not
// written.  The source is never written when it is not the path.
MenuMergeReport mergeMenuUpdates(const std::vector<MenuUpdateBlock>& blocks, const std::vector<MenuFileChoice>& files,
    const std::string& backupFolder);

// Copies the main menu file over the reference copy (folders created as
// needed); false with the reason in words when it could not be written.
bool refreshMenuReference(const MenuUpdatePlaces& places, std::string* why);

// A block in words for a message: "<lines> (after <anchor>)".
std::string describeMenuUpdateBlock(const MenuUpdateBlock& block);
