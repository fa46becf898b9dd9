// Unique texts of the calibration list items.
#include "listitems.h"

#include "vtbase/text.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <unordered_map>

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
    // The items in order, with two indexes over them, so that a list of
    // many calibrations is not scanned once per name: the items of each
    // text, and the items of the form "base:n" (n from a digit 1-9 on)
    // with their numbers, by base.
    std::vector<std::string> items;
    std::unordered_map<std::string, std::set<size_t>> byText;
    std::unordered_map<std::string, std::map<size_t, int>> numberedByBase;
    auto numbered = [](const std::string& item, std::string& base, int& number) {
        const size_t colon = item.rfind(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 >= item.size() || item[colon + 1] < '1'
            || item[colon + 1] > '9')
            return false;
        base = item.substr(0, colon);
        number = std::atoi(item.c_str() + colon + 1);
        return true;
    };
    auto enter = [&](size_t index) {
        const std::string& item = items[index];
        byText[item].insert(index);
        std::string base;
        int number = 0;
        if (numbered(item, base, number))
            numberedByBase[base][index] = number;
    };
    auto leave = [&](size_t index) {
        const std::string& item = items[index];
        byText[item].erase(index);
        std::string base;
        int number = 0;
        if (numbered(item, base, number))
            numberedByBase[base].erase(index);
    };
    items.push_back(kNoCalibrationText);
    enter(0);
    for (const std::string& rawName : names) {
        const std::string name = cut(rawName);
        std::string text;
        // The first item with this very text becomes "name:1" and the
        // name comes as "name:2"; otherwise it follows the number of the
        // last item numbered after it.
        const auto same = byText.find(name);
        if (same != byText.end() && !same->second.empty()) {
            const size_t first = *same->second.begin();
            leave(first);
            items[first] = withSuffix(items[first], ":1");
            enter(first);
            text = withSuffix(name, ":2");
        } else {
            const auto found = numberedByBase.find(name);
            const int number
                = found != numberedByBase.end() && !found->second.empty() ? found->second.rbegin()->second : 0;
            text = number > 0 ? withSuffix(name, ":" + std::to_string(number + 1)) : name;
        }
        items.push_back(text);
        enter(items.size() - 1);
    }
    return items;
}

} // namespace vtcal
