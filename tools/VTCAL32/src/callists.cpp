#include "callists.h"

#include <cstdio>
#include <unordered_set>

namespace vtcal {

namespace {

constexpr int kLastNameNumber = 1999999;

} // namespace

std::string CalLists::freeName(std::string (*nameOf)(CalHandle), const char* pattern, const char* whenFull) const
{
    // The names taken, read once: looking each number up in the list again
    // would read every name once per number tried.
    std::unordered_set<std::string> taken;
    for (CalHandle listed : m_list)
        taken.insert(nameOf(listed));
    for (int n = 0; n <= kLastNameNumber; ++n) {
        char text[64];
        std::snprintf(text, sizeof text, pattern, n);
        if (!taken.contains(text))
            return text;
    }
    return whenFull;
}

} // namespace vtcal
