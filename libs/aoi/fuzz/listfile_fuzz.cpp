// Fuzz target of the AOI list file reader: the input is a list file's
// text.  Every entry read must hold what the manager relies on, and
// writing the entries and reading them again must give them back.
#include "manager_internal.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int skipped = 0;
    const auto list = aoimgr::parseListText(std::string_view(reinterpret_cast<const char*>(data), size), skipped);
    for (const aoimgr::Entry& e : list) {
        const size_t n = e.points.size();
        const bool countFits = e.type == 3 ? n >= 3 : (e.type == 1 || e.type == 2) && n == 2;
        if (!countFits || n > static_cast<size_t>(aoimgr::kMostPoints) || !aoimgr::validName(e.name))
            std::abort();
    }
    int again = 0;
    const auto back = aoimgr::parseListText(aoimgr::listText(list), again);
    if (again != 0 || back.size() != list.size())
        std::abort();
    auto b = back.begin();
    for (const aoimgr::Entry& e : list) {
        if (b->type != e.type || b->name != e.name || b->points.size() != e.points.size())
            std::abort();
        for (size_t i = 0; i < e.points.size(); ++i)
            if (b->points[i].x != e.points[i].x || b->points[i].y != e.points[i].y)
                std::abort();
        ++b;
    }
    return 0;
}
