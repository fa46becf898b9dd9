#include "owndata.h"

#include <utility>

namespace chrt {

ChartOwnData::ChartOwnData(std::string defaultName)
    : m_defaultName(std::move(defaultName))
{
}

void ChartOwnData::SetValueSeriesCount(int)
{
}
void ChartOwnData::SetXSeriesCount(int)
{
}
void ChartOwnData::Append(int, double)
{
}
void ChartOwnData::AppendX(int, double)
{
}
void ChartOwnData::SetKeepLast(int k)
{
    keepLast = k;
}
bool ChartOwnData::Replace(int, std::vector<double>)
{
    return false;
}
void ChartOwnData::Clear()
{
}
int ChartOwnData::Answer(int, ChartDataRequest*, OwnDataHost&)
{
    return 0;
}
void ChartOwnData::Notify(OwnDataHost& host, int reason) const
{
    for (int id : users)
        host.update(id, reason);
}
void ChartOwnData::trim(ChartOwnSeries&) const
{
}

} // namespace chrt
