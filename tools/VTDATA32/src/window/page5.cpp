// The options page: the settings of the collection cycle and of the
// table's look (built next).
#include "window.h"

#include "vtutil/resources.h"

#include <new>

namespace vtdata {

namespace {

constexpr int kTemplateId = 131;
constexpr int kIdTitle = 1000;

const VtDlgItem kItems[] = {
    {kIdTitle, "STATIC", "オプション", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 8, 8, 200, 10},
};
const VtDlgTemplate kTemplate = {
    nullptr, kTemplateId, "オプション", kPageStyle, 0, 0, 270, 190, kItems, vtutil::ItemCount(kItems), "MS PGothic", 9};
const vtutil::DialogTemplates g_templates {&kTemplate};

class OptionsPage : public CollectorPage {
public:
    explicit OptionsPage(CollectorTask& task)
        : CollectorPage(task, kTemplate)
    {
    }
};

} // namespace

std::unique_ptr<CollectorPage> MakeOptionsPage(CollectorTask& task)
{
    return std::unique_ptr<CollectorPage>(new (std::nothrow) OptionsPage(task));
}

} // namespace vtdata
