// The data list page: the data table in a grid (built next).
#include "window.h"

#include "vtutil/resources.h"

#include <new>

namespace vtdata {

namespace {

constexpr int kTemplateId = 11;
constexpr int kIdTitle = 1000;

const VtDlgItem kItems[] = {
    {kIdTitle, "STATIC", "データ一覧", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 8, 8, 200, 10},
};
const VtDlgTemplate kTemplate = {
    nullptr, kTemplateId, "データ一覧", kPageStyle, 0, 0, 270, 190, kItems, vtutil::ItemCount(kItems), "MS PGothic", 9};
const vtutil::DialogTemplates g_templates {&kTemplate};

class DataListPage : public CollectorPage {
public:
    explicit DataListPage(CollectorTask& task)
        : CollectorPage(task, kTemplate)
    {
    }
};

} // namespace

std::unique_ptr<CollectorPage> MakeDataListPage(CollectorTask& task)
{
    return std::unique_ptr<CollectorPage>(new (std::nothrow) DataListPage(task));
}

} // namespace vtdata
