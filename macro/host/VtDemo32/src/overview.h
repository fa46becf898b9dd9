// The overview pages of the macro lists.
//
//     std::string page;
//     if (vtdemo::BuildOverviewPage(programFolder, lists.records, chooser, page))
//         ... open `page` in the desktop's browser ...
//
// Each list record may have a page of its own, Help/<title>.html in the
// program folder.  With one page, that page is the overview; with several,
// a combined page is made from the template Template/VTXMultipleMacroOverview.html:
// the template's line that holds the marker "<?VTX" is replaced by one table
// row per list with a page, and the result is written to
// Help/VTXMultipleMacroOverview.html.  When that page cannot be made, the
// chooser (the selection dialog on screen) picks one list's page instead.
// The template's bytes and the lists' texts are written as they are.
#ifndef VTDEMO32_OVERVIEW_H
#define VTDEMO32_OVERVIEW_H

#include "macrolist.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vtdemo {

inline constexpr const char* kOverviewName = "VTXMultipleMacroOverview.html";
inline constexpr std::string_view kOverviewMarker = "<?VTX";

// The page of a list record: programFolder + "Help/" + title + ".html".
std::string OverviewPagePath(const std::string& programFolder, const MacroListRecord& record);
// The page of record i; empty for an index outside the records.
std::string OverviewPagePath(const std::string& programFolder, const std::vector<MacroListRecord>& records, int i);
std::string OverviewTemplatePath(const std::string& programFolder);
std::string GeneratedOverviewPath(const std::string& programFolder);

// The indices of the records whose page exists (any kind of file-system
// entry counts), in record order.
std::vector<int> RecordsWithPages(const std::string& programFolder, const std::vector<MacroListRecord>& records);
bool HasOverviewPage(const std::string& programFolder, const std::vector<MacroListRecord>& records);

// One row of the combined page.
struct OverviewBlock {
    std::string page;
    std::string title;
    std::string description;
};

// The combined page: the template with the marker's line replaced by the
// blocks (a spacer row between two), or nothing when the template holds no
// marker.  A marker on the template's last line leaves nothing behind the
// rows.
std::optional<std::string> ComposeOverview(std::string_view templateBytes, const std::vector<OverviewBlock>& blocks);

// Picks one of the offered records (indices into the records) when no
// combined page can be made: the position chosen in `offered`, or -1.
using OverviewChooser = std::function<int(const std::vector<int>& offered)>;

// 1 with the page to open in `page`, 0 with `page` empty when no list has a
// page or the chooser picked none.
int BuildOverviewPage(const std::string& programFolder, const std::vector<MacroListRecord>& records,
    const OverviewChooser& choose, std::string& page);

} // namespace vtdemo

#endif // VTDEMO32_OVERVIEW_H
