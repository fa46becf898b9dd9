// A tool library's resources made in its code: a file's texts added to the
// string table and its dialog templates registered under the library's
// module, each by one static instance in the file, as the library loads.
// Header only.
#ifndef KSPFX_RESOURCES_H
#define KSPFX_RESOURCES_H

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>

#include <cstddef>
#include <initializer_list>

namespace pfx {

// A file's texts, added to the tool's string table.
struct StringTable {
    template<size_t N> explicit StringTable(const VtStringEntry (&entries)[N])
    {
        vtsysRegisterStringTable(entries, entries, N);
    }
};

// A file's dialog templates, registered under the module that holds them.
struct DialogTemplates {
    explicit DialogTemplates(std::initializer_list<const VtDlgTemplate*> templates)
    {
        for (const VtDlgTemplate* t : templates)
            vtsysRegisterDialogTemplate(vtsysModuleFromAddress(t), t);
    }
};

} // namespace pfx

#endif // KSPFX_RESOURCES_H
