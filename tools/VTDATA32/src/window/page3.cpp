// The measurement selection page: the registered measurements and the
// column list (built next).
#include "window.h"

#include "vtutil/resources.h"

#include <new>

namespace vtdata {

namespace {

constexpr int kTemplateId = 129;
constexpr int kIdTitle = 1000;

const VtDlgItem kItems[] = {
    {kIdTitle, "STATIC", "項目選択", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 8, 8, 200, 10},
};
const VtDlgTemplate kTemplate = {
    nullptr, kTemplateId, "項目選択", kPageStyle, 0, 0, 270, 190, kItems, vtutil::ItemCount(kItems), "MS PGothic", 9};
const vtutil::DialogTemplates g_templates {&kTemplate};

class SelectionPage : public CollectorPage {
public:
    explicit SelectionPage(CollectorTask& task)
        : CollectorPage(task, kTemplate)
    {
    }
};

} // namespace

std::unique_ptr<CollectorPage> MakeSelectionPage(CollectorTask& task)
{
    return std::unique_ptr<CollectorPage>(new (std::nothrow) SelectionPage(task));
}

} // namespace vtdata
