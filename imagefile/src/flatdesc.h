// What the in-process tests reach of the flat descriptor dialog
// (FlatDescriptorTestEntries): the dialog as the open and save dialogs'
// Options buttons run it, and the start of its remembered layout.
#pragma once

#include "vtsys/wintypes.h"

#include <string>

namespace stdfile {

struct FlatDescriptorTestEntries {
    // Dialog 600 for registry row `row`: IDOK after OK, 0 after Cancel.
    int (*dialog)(HWND owner, int row, bool forImage);
    // The layout, class, byte order and descriptor folder as at the start
    // of the program.
    void (*reset)();
    // The options text of a descriptor file ("" with `error` set when it
    // cannot be read or is damaged).
    std::string (*optionsOfFile)(const std::string& path, std::string* error);
};

} // namespace stdfile

VT_EXPORT const stdfile::FlatDescriptorTestEntries* FlatDescriptorTestEntries(void);
