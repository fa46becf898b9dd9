// The text of a file list, as the multiple-file dialogs hand it to their
// callers and the list readers read it back:
//
//     one file:       /dir/a.tif
//     several files:  /dir/"a.tif""b c.tif""d.tif"
//
// the folder ending in a separator ('/' or '\\'), then every name in double
// quotes with nothing between them.  A quote inside a name (legal here,
// though not on every system) is written "/" inside the quoted name: a name
// can never hold a separator, so the three characters cannot be mistaken
// for the end of one name and the start of the next.
//
//     std::string text = stdfile::fileListText("/dir", {"a.tif", "b.tif"});
//     stdfile::FileListParts parts = stdfile::readFileList(text);
//     // parts.folder == "/dir/", parts.names == {"a.tif", "b.tif"}
//
// Only the standard library: the tests compile this file on its own.
#pragma once

#include <string>
#include <vector>

namespace stdfile {

// The names of a file-name field of the common dialog: one name as it is,
// several each in double quotes, separated by blanks ("\"a b.tif\" \"c.tif\"").
std::vector<std::string> namesFromNameField(const std::string& field);

// The list text for the names chosen in `folder` (with or without its final
// separator; '/' is added when it has none).  One name gives its plain
// path; no name gives an empty text.
std::string fileListText(const std::string& folder, const std::vector<std::string>& names);

struct FileListParts {
    std::string folder;             // ending in its separator; empty when a plain name has none
    std::vector<std::string> names; // without folder
    bool several = false;           // the quoted form
};
// Reads a list text.  A text whose first quote does not follow a separator,
// or that does not end in a quote, is one plain path (which may itself hold
// quotes).
FileListParts readFileList(const std::string& text);

// The full path of file `index` of a list text, empty past the last.
std::string fileListPath(const std::string& text, size_t index);

} // namespace stdfile
