// The slider window class.
#include "slider.h"

#include "ksslider.h"

namespace ksedit {

void registerSliderClass()
{
}

void unregisterSliderClass()
{
}

} // namespace ksedit
