// The prompt window: what to do with the mouse to make a feature, and,
// while stored features are made again, which one comes next and where it
// lay on its image.
#include "measwindow.h"

namespace vtmsur {

void ShowCreationPrompt(MeasurementTask&, int)
{
}

void ShowLoadingPrompt(MeasurementTask&, int, const std::string&, int, int)
{
}

void ClosePrompt(MeasurementTask&)
{
}

HWND PromptWindow(MeasurementTask&)
{
    return nullptr;
}

} // namespace vtmsur
