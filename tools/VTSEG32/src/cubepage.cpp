#include "cubepage.h"

#include "seg.h"

#include "appfw/dialog.h"

namespace seg {

std::unique_ptr<appfw::PropertyPage> NewCubePage()
{
    return nullptr;
}

} // namespace seg
