// Fuzz target of the menu editor's menu file reader: the input is a whole
// menu file.  A refused file leaves an empty list and says why; a file
// taken can be written again, and what is written reads back to the same
// entries, every text kept, and settles to a text that writes itself.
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

    // What is written reads back to the same entries with every text kept
    // (kind, hidden mark, text), and after one more round every write reads
    // back to itself: a keyword line may drop what stood after its keyword.
    // (Flags written in their longer form may make a line too long to read:
    // such a list is refused with words, as any long line is.)
    const auto entries = [](const menued::MenuList& l) {
        menued::MenuList out;
        for (const menued::CListItem& item : l)
            if (item.kind != vtmenu::MK_COMMENT)
                out.push_back(item);
        return out;
    };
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
        if (round == 0) {
            // The description's comment records come back as the written header.
            const menued::MenuList before = entries(list), after = entries(again);
            if (before.size() != after.size())
                std::abort();
            for (size_t i = 0; i < before.size(); ++i)
                if (before[i].kind != after[i].kind || before[i].hidden != after[i].hidden
                    || before[i].text != after[i].text)
                    std::abort();
        }
        const std::string rewritten = menued::writeMenuList(again, description);
        if (round == 1 && rewritten != written)
            std::abort();
        written = rewritten;
    }
    return 0;
}
