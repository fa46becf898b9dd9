// Registration of the slider class, called when the library is loaded.
#ifndef KSEDIT_SLIDER_H
#define KSEDIT_SLIDER_H

namespace ksedit {
void registerSliderClass();
void unregisterSliderClass();
} // namespace ksedit

#endif
