#include "kspfx/reportobject.h"

#include "vtutil/files.h"

#include <vtsys/winbase.h>

namespace pfx {

HGLOBAL ReportTextBlock(std::string_view text)
{
    return KsTextBlock(text.data(), static_cast<DWORD>(text.size()), GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, 2);
}

} // namespace pfx
