// Fuzz target of the menu editor's menu file reader: the input is a whole
// menu file.  A refused file leaves an empty list and says why; a file
// taken can be written again, and what is written reads back to a list that
// writes the same text once more.
#include "menu_edit.h"
#include "menu_list.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    menued::MenuList list;
    std::string description;
    const menued::ReadResult r = menued::readMenuList(input, list, description);
    if (!r.ok) {
        if (!list.empty() || r.message.empty() || r.line == 0)
            std::abort();
        return 0;
    }
    // The trees and the listing take any list.
    menued::computeDepths(list);
    (void)menued::treeLines(list, false);
    for (menued::CListItem& item : list)
        (void)menued::listingLine(item);

    // A text that starts with '%' reads as a hidden mark, so a list settles
    // after one more round; from then on every write reads back to itself.
    // (Flags written in their longer form may make a line too long to read:
    // such a list is refused with words, as any long line is.)
    std::string written = menued::writeMenuList(list, description);
    for (int round = 0; round < 2; ++round) {
        menued::MenuList again;
        std::string ignored;
        const menued::ReadResult back = menued::readMenuList(written, again, ignored);
        if (!back.ok) {
            if (round == 1 || back.message.find("longer") == std::string::npos)
                std::abort();
            return 0;
        }
        const std::string rewritten = menued::writeMenuList(again, description);
        if (round == 1 && rewritten != written)
            std::abort();
        written = rewritten;
    }
    return 0;
}
