// The statistics page: the statistics table in a grid (built next).
#include "window.h"

#include "vtutil/resources.h"

#include <new>

namespace vtdata {

namespace {

constexpr int kTemplateId = 12;
constexpr int kIdTitle = 1000;

const VtDlgItem kItems[] = {
    {kIdTitle, "STATIC", "統計", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 8, 8, 200, 10},
};
const VtDlgTemplate kTemplate
    = {nullptr, kTemplateId, "統計", kPageStyle, 0, 0, 270, 190, kItems, vtutil::ItemCount(kItems), "MS PGothic", 9};
const vtutil::DialogTemplates g_templates {&kTemplate};

class StatisticsPage : public CollectorPage {
public:
    explicit StatisticsPage(CollectorTask& task)
        : CollectorPage(task, kTemplate)
    {
    }
};

} // namespace

std::unique_ptr<CollectorPage> MakeStatisticsPage(CollectorTask& task)
{
    return std::unique_ptr<CollectorPage>(new (std::nothrow) StatisticsPage(task));
}

} // namespace vtdata
