// Fuzz target of the menu editor's menu file reader: the input is a whole
// menu file.  A refused file leaves an empty list and says why; a file
// taken can be written again, and what is written reads back to the same
// records, every text kept, and writes the same text once more.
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

    // What is written reads back to the same records, and writes the same
    // text again.  (Flags written in their longer form may make a line too
    // long to read: such a list is refused with words, as any long line is.)
    const std::string written = menued::writeMenuList(list, description);
    menued::MenuList again;
    std::string ignored;
    const menued::ReadResult back = menued::readMenuList(written, again, ignored);
    if (!back.ok) {
        if (back.message.find("longer") == std::string::npos)
            std::abort();
        return 0;
    }
    // The description's comment records come back as the written header.
    const auto entries = [](const menued::MenuList& l) {
        menued::MenuList out;
        for (const menued::CListItem& item : l)
            if (item.kind != vtmenu::MK_COMMENT)
                out.push_back(item);
        return out;
    };
    const menued::MenuList before = entries(list), after = entries(again);
    if (before.size() != after.size())
        std::abort();
    for (size_t i = 0; i < before.size(); ++i) {
        const menued::CListItem &a = before[i], &b = after[i];
        if (a.kind != b.kind || a.hidden != b.hidden || a.text != b.text || a.icon != b.icon
            || a.description != b.description || a.target != b.target || a.entry != b.entry || a.number != b.number
            || a.flags != b.flags || a.extra != b.extra)
            std::abort();
    }
    if (menued::writeMenuList(again, description) != written)
        std::abort();
    return 0;
}
