// The overview pages: paths, the combined page from the template, and the
// fallback to one list's page.
#include "overview.h"

#include "vtbase/file.h"
#include "vtbase/safefile.h"

namespace vtdemo {

namespace {

// The page template is a small HTML file shipped with the program.
constexpr uint64_t kLargestTemplate = uint64_t(4) << 20;

constexpr std::string_view kSpacerRow = "<tr><td colspan='3' height='15'>&nbsp;</td></tr>\n";

// Where the line holding `at` ends, behind its break: the break is the
// first CR from there (with an LF after it), or the first LF when no CR
// follows, as the list files' lines end.
size_t behindLine(std::string_view text, size_t at)
{
    const size_t cr = text.find('\r', at);
    if (cr != std::string_view::npos)
        return cr + 1 < text.size() && text[cr + 1] == '\n' ? cr + 2 : cr + 1;
    const size_t lf = text.find('\n', at);
    return lf == std::string_view::npos ? text.size() : lf + 1;
}

} // namespace

std::string OverviewPagePath(const std::string& programFolder, const MacroListRecord& record)
{
    return programFolder + "Help/" + record.title + ".html";
}

std::string OverviewPagePath(const std::string& programFolder, const std::vector<MacroListRecord>& records, int i)
{
    if (i < 0 || static_cast<size_t>(i) >= records.size())
        return {};
    return OverviewPagePath(programFolder, records[static_cast<size_t>(i)]);
}

std::string OverviewTemplatePath(const std::string& programFolder)
{
    return programFolder + "Template/" + kOverviewName;
}

std::string GeneratedOverviewPath(const std::string& programFolder)
{
    return programFolder + "Help/" + kOverviewName;
}

std::vector<int> RecordsWithPages(const std::string& programFolder, const std::vector<MacroListRecord>& records)
{
    std::vector<int> out;
    for (size_t i = 0; i < records.size(); ++i)
        if (vtbase::pathExists(OverviewPagePath(programFolder, records[i])))
            out.push_back(static_cast<int>(i));
    return out;
}

bool HasOverviewPage(const std::string& programFolder, const std::vector<MacroListRecord>& records)
{
    for (const MacroListRecord& r : records)
        if (vtbase::pathExists(OverviewPagePath(programFolder, r)))
            return true;
    return false;
}

std::optional<std::string> ComposeOverview(std::string_view templateBytes, const std::vector<OverviewBlock>& blocks)
{
    const size_t marker = templateBytes.find(kOverviewMarker);
    if (marker == std::string_view::npos)
        return std::nullopt;
    std::string out(templateBytes.substr(0, marker));
    bool first = true;
    for (const OverviewBlock& b : blocks) {
        if (!first)
            out += kSpacerRow;
        first = false;
        out += "<tr>\n\t<td valign='top'><A HREF='file://";
        out += b.page;
        out += "'>";
        out += b.title;
        out += "</a></td>\n\t<td width='15'>&nbsp;</td>\n\t<td class='bodytext'>";
        out += b.description;
        out += "</a></td>\n</tr>\n";
    }
    out += templateBytes.substr(behindLine(templateBytes, marker + kOverviewMarker.size()));
    return out;
}

int BuildOverviewPage(const std::string& programFolder, const std::vector<MacroListRecord>& records,
    const OverviewChooser& choose, std::string& page)
{
    page.clear();
    const std::vector<int> offered = RecordsWithPages(programFolder, records);
    if (offered.empty())
        return 0;
    if (offered.size() == 1) {
        page = OverviewPagePath(programFolder, records, offered[0]);
        return 1;
    }
    std::string templateBytes;
    if (vtbase::readRegularFile(OverviewTemplatePath(programFolder), templateBytes, kLargestTemplate) == 0) {
        std::vector<OverviewBlock> blocks;
        for (int i : offered) {
            const MacroListRecord& r = records[static_cast<size_t>(i)];
            blocks.push_back(OverviewBlock {OverviewPagePath(programFolder, r), r.title, r.description});
        }
        if (const auto composed = ComposeOverview(templateBytes, blocks)) {
            // Written whole or not at all: a failed write leaves the page
            // that was there.
            vtbase::SafeFile out;
            const std::string target = GeneratedOverviewPath(programFolder);
            if (out.open(target) == 0) {
                out.write(*composed);
                if (out.commit() == 0) {
                    page = target;
                    return 1;
                }
            }
        }
    }
    const int chosen = choose ? choose(offered) : -1;
    if (chosen < 0 || static_cast<size_t>(chosen) >= offered.size())
        return 0;
    page = OverviewPagePath(programFolder, records, offered[static_cast<size_t>(chosen)]);
    return 1;
}

} // namespace vtdemo
