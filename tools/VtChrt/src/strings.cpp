// The chart library's string table.  Toolbar entries hold "text\ntip":
// the button's text before the line break, its tip after it.
#include "chart.h"

#include <algorithm>
#include <iterator>

namespace chrt {

namespace {

// Looks up fixed display strings by number: Text searches a constant table by halving and returns
// the match as a std::string. The search relies on ascending ids, which are tested at compile
// time, so an entry added out of place stops the build.
struct Entry {
    int id;
    const char* text;
};

// Sorted by id.
constexpr Entry kStrings[] = {
    {1037, "ﾌｧｲﾙを開けません"},
    {1038, "保存ｴﾗｰ"},
    {5500, "ｵﾌﾟｼｮﾝ\nｸﾞﾗﾌのｵﾌﾟｼｮﾝを設定します"},
    {5501, "全ﾌﾞﾛｯｸ\n全てのﾃﾞｰﾀﾌﾞﾛｯｸを表示します"},
    {5502, "保存\nﾃﾞｰﾀをﾌｧｲﾙに保存します"},
    {5503, "測定項目\n表示する測定項目を選択します"},
    {5504, "ｴｸｽﾎﾟｰﾄ\nﾃﾞｰﾀをｴｸｽﾎﾟｰﾄします"},
    {5505, "ﾌﾞﾛｯｸ別\nﾌﾞﾛｯｸごとに別のｸﾞﾗﾌで表示します"},
    {5506, "値別\nﾌﾞﾛｯｸ番号をX軸にして値ごとに表示します"},
    {5507, "測定項目(Y)"},
    {5508, "ラベル(X)"},
    {5509, "ｺﾋﾟｰ\nｸﾞﾗﾌをｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰします"},
    {5511, "測定項目(X)"},
    {5514, "測定項目(Y)"},
    {5515, "ｵﾌﾞｼﾞｪｸﾄ番号"},
    {5516, "全ての測定項目"},
    {5517, "選択中の測定項目"},
    {IDS_ALL_BLOCKS, " [全ﾌﾞﾛｯｸ]"},
    {IDS_LAST_BLOCK, " [最終ﾌﾞﾛｯｸのみ]"},
    {IDS_BY_BLOCK, " [ﾌﾞﾛｯｸ別]"},
    {IDS_BY_OBJECT, " [by obj]"},
    {5522, "ﾌﾞﾛｯｸ %d"},
    {5523, "ｵﾌﾞｼﾞｪｸﾄ %d"},
    {IDS_MEASUREMENT, "Measurement"},
    {5525, "Point=%d\nX=%.4f\nY=%.4f"},
    {5526, "X axis values"},
    {5527, "Point=%d\nX=%.4f\nY=%.4f"},
    {5528, "X=%.4f; Y=%.4f\n  X=%.4f; Y=%.4f"},
    {5529, "%.4f...%.4f"},
    {5530, "Bin=%d\nItems=%d"},
    {22777, "Tab-delimited Files"},
    {22778, "Save chart data"},
    {22780, "Comma-delimited Files"},
    {22781, "HTML Documents"},
    {32803, "Bin #\tFrom...\t...To"},
    {32804, "ｲﾝﾃﾞｯｸｽ"},
    {32805, "ﾗﾍﾞﾙX軸"},
};

// The IDS_ ids count by value, so renumbering one can fail here too. Equal neighbours pass, and
// the search then finds the first of them.
static_assert(std::is_sorted(
    std::begin(kStrings), std::end(kStrings), [](const Entry& a, const Entry& b) { return a.id < b.id; }));

} // namespace

std::string Text(int id)
{
    const auto* end = std::end(kStrings);
    const auto* it
        = std::lower_bound(std::begin(kStrings), end, id, [](const Entry& e, int wanted) { return e.id < wanted; });
    // An id in a gap lands on the next entry, 5510 on 5511's, hence the test for equality. Past
    // 32805 the search gives end, which must be ruled out before it is read.
    return it != end && it->id == id ? it->text : std::string();
}

} // namespace chrt
