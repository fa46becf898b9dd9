// The object window: one object's measurements.
#include "blob.h"

namespace blob {

void OpenObjectWindow(LONG, LONG)
{
}
void RefreshObjectWindow()
{
}

} // namespace blob
