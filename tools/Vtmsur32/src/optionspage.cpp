// The options page and the advanced options page of the tool window.
#include "measwindow.h"

namespace vtmsur {

std::unique_ptr<OptionsPage> MakeOptionsPage(MeasurementTask&)
{
    return nullptr;
}

std::unique_ptr<OptionsPage> MakeAdvancedOptionsPage(MeasurementTask&)
{
    return nullptr;
}

} // namespace vtmsur
