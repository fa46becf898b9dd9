// Unique texts of the calibration list items.
#include "listitems.h"

#include "vtbase/text.h"

#include <cstdio>
#include <cstdlib>

namespace vtcal {
namespace {

// Cuts end on a whole UTF-8 character.
std::string cut(const std::string& text)
{
    return std::string(vtbase::wholeCharactersWithin(text, kItemTextSize - 1));
}

// `text` with `suffix`, the text shortened so that the suffix fits.
std::string withSuffix(const std::string& text, const std::string& suffix)
{
    return std::string(vtbase::wholeCharactersWithin(text, kItemTextSize - 1 - suffix.size())) + suffix;
}

} // namespace

std::vector<std::string> ListItemTexts(const std::vector<std::string>& names)
{
    std::vector<std::string> items {kNoCalibrationText};
    for (const std::string& rawName : names) {
        const std::string name = cut(rawName);
        std::string text;
        int number = 0;
        bool exact = false;
        for (std::string& item : items) {
            if (item == name) {
                item = withSuffix(item, ":1");
                text = withSuffix(name, ":2");
                exact = true;
                break;
            }
            const size_t colon = item.rfind(':');
            if (colon == std::string::npos || colon == 0 || colon + 1 >= item.size() || item[colon + 1] < '1'
                || item[colon + 1] > '9')
                continue;
            if (item.compare(0, colon, name) == 0 && colon == name.size())
                number = std::atoi(item.c_str() + colon + 1);
        }
        if (!exact)
            text = number > 0 ? withSuffix(name, ":" + std::to_string(number + 1)) : name;
        items.push_back(text);
    }
    return items;
}

} // namespace vtcal
