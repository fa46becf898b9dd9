// Temporary files of writes in progress.  A file is written whole to a
// hidden temporary file beside it and renamed over it; a writer killed
// before the rename leaves that temporary file behind.  Every such file of
// this program is named
//
//     .<file name>.<writer's process id>.<unique token>.part
//
// (the token holds letters, digits and '-'), so that the next write to the
// folder can recognise the leftovers of writers that are gone.
#ifndef VTSYS_STALETEMP_H
#define VTSYS_STALETEMP_H

#include "vtsys/wintypes.h"

#include <string>

namespace vtsys {

// The temporary name for writing `path` (folder and name), with `token` as
// the unique part: ".name.<pid>.<token>.part" in the same folder.
VTSYS_API std::string temporaryNameFor(const std::string& path, const std::string& token);

// Removes this user's temporary files of the pattern above from `folder`
// (empty: the current folder) whose writer process no longer runs and that
// nobody wrote to for a minute (a writer on another machine sharing the
// folder has a process id that means nothing here), or that were last
// written more than a day ago.  Files of running writers, other
// users' files and every other name are left alone.  Returns the number of
// files removed.
VTSYS_API int removeStaleTemporaries(const std::string& folder);

} // namespace vtsys

#endif // VTSYS_STALETEMP_H
