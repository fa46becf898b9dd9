// Fuzz target of the macro list reader: the input is a whole list file,
// read after a first file that defined a category.  Whatever the input, the
// reader answers 1 or -7, keeps what the first file gave, adds a list
// record only with 1, and every entry's category is a built-in code, a
// number of digits, the code of a category it knows, or the undefined one.
#include "macrolist.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vtdemo::MacroLists lists;
    if (vtdemo::ParseMacroPlayList(
            ":categories\nCells\tAbout cells\n:list\na.vtm\tMain\tCells\tOne\n", "/l/first.mpl", "first", lists)
        != vtdemo::kListRead)
        std::abort();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const int result = vtdemo::ParseMacroPlayList(bytes, "/l/x.mpl", "x", lists);
    if (result != vtdemo::kListRead && result != vtdemo::kListStopped)
        std::abort();
    if (lists.records.size() != (result == vtdemo::kListRead ? 2u : 1u) || lists.entries.empty()
        || lists.entries[0].category != -1 || lists.categories.empty() || lists.categories[0].name != "Cells")
        std::abort();
    for (const auto& e : lists.entries)
        if (e.category < 0 && e.category != vtdemo::kCategoryUndefined && !lists.userCategory(e.category))
            std::abort();
    return 0;
}
