// The output page: the tables to files, the clipboard, the printer and
// the auto-save log (built next).
#include "window.h"

#include "vtutil/resources.h"

#include <new>

namespace vtdata {

namespace {

constexpr int kTemplateId = 130;
constexpr int kIdTitle = 1000;

const VtDlgItem kItems[] = {
    {kIdTitle, "STATIC", "出力", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 8, 8, 200, 10},
};
const VtDlgTemplate kTemplate
    = {nullptr, kTemplateId, "出力", kPageStyle, 0, 0, 270, 190, kItems, vtutil::ItemCount(kItems), "MS PGothic", 9};
const vtutil::DialogTemplates g_templates {&kTemplate};

class OutputPage : public CollectorPage {
public:
    explicit OutputPage(CollectorTask& task)
        : CollectorPage(task, kTemplate)
    {
    }
};

} // namespace

std::unique_ptr<CollectorPage> MakeOutputPage(CollectorTask& task)
{
    return std::unique_ptr<CollectorPage>(new (std::nothrow) OutputPage(task));
}

} // namespace vtdata
