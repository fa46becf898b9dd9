// The chart library's string table.
#include "chart.h"

namespace chrt {

std::string Text(int id)
{
    switch (id) {
    case IDS_MEASUREMENT:
        return "Measurement";
    // The toolbar's buttons: "text\ntip".
    case 5500:
        return "ｵﾌﾟｼｮﾝ\nｸﾞﾗﾌのｵﾌﾟｼｮﾝを設定します";
    case 5501:
        return "全ﾌﾞﾛｯｸ\n全てのﾃﾞｰﾀﾌﾞﾛｯｸを表示します";
    case 5502:
        return "保存\nﾃﾞｰﾀをﾌｧｲﾙに保存します";
    case 5503:
        return "測定項目\n表示する測定項目を選択します";
    case 5504:
        return "ｴｸｽﾎﾟｰﾄ\nﾃﾞｰﾀをｴｸｽﾎﾟｰﾄします";
    case 5505:
        return "ﾌﾞﾛｯｸ別\nﾌﾞﾛｯｸごとに別のｸﾞﾗﾌで表示します";
    case 5506:
        return "値別\nﾌﾞﾛｯｸ番号をX軸にして値ごとに表示します";
    case 5509:
        return "ｺﾋﾟｰ\nｸﾞﾗﾌをｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰします";
    default:
        return {};
    }
}

} // namespace chrt
