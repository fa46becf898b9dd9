// The line profile tool's string table: the texts of its window, its graph
// and its data table by their string numbers, registered as the library's
// string table when it loads.
#include "prof.h"

#include "vtutil/resources.h"

namespace vtprof {

namespace {

const VtStringEntry kStrings[] = {
    {103, "X"},
    {104, "Y"},
    {10001, "R:赤 Freeze"},
    {10002, "G:緑 Freeze"},
    {10003, "B:青 Freeze"},
    {10005, "凡例"},
    {10008, "ﾋﾟｸｾﾙ"},
    {10010, "ラインプロファイル"},
    {10011, "ﾋﾟｸｾﾙ"},
    {10020, "平均:"},
    {10021, "標準偏差:"},
    {10022, "Y最小:"},
    {10023, "Y最大:"},
    {10024, "X1:"},
    {10025, "Y1:"},
    {10026, "X2:"},
    {10027, "Y2:"},
    {10028, "合計:"},
    {10029, "面積:"},
    {10040, "ﾌﾟﾛﾌｧｲﾙの保存"},
    {10041, "統計の保存"},
    {10043, "距離"},
    {10044, "ｸﾞﾚｲﾚﾍﾞﾙ"},
    {10046, "ﾎﾟｲﾝﾄ"},
    {10047, "  距離  (ﾋﾟｸｾﾙ)"},
    {10060, " Freeze"},
    {10061, "Y:ﾙﾐﾅﾝｽ"},
    {10062, "I:同相色差"},
    {10063, "Q:直交色差"},
    {10064, "H:色相 Freeze"},
    {10065, "S:彩度 Freeze"},
    {10066, "I:輝度 Freeze"},
    {10067, "V:明度 Freeze"},
    {10068, "Y:ﾙﾐﾅﾝｽ Freeze"},
    {10069, "I:同相色差 Freeze"},
    {10070, "Q:直交色差 Freeze"},
    {10110, "R:赤"},
    {10111, "G:緑"},
    {10112, "B:青"},
    {10113, "H:色相"},
    {10114, "S:彩度"},
    {10115, "I:輝度"},
    {10116, "H:色相"},
    {10117, "S:彩度"},
    {10118, "V:明度"},
    {10119, "Y:ﾙﾐﾅﾝｽ"},
    {10120, "I:同相色差"},
    {10121, "Q:直交色差"},
    {10124, "ｸﾘｯｸとﾄﾞﾗｯｸﾞで線を描画できます。ﾀﾞﾌﾞﾙｸﾘｯｸで終了します。"},
    {10130, "距離 (%s)"},
};

const vtutil::StringTable g_strings(kStrings);

} // namespace

const char* ProfileString(int id)
{
    for (const VtStringEntry& e : kStrings)
        if (static_cast<int>(e.id) == id)
            return e.text;
    return "";
}

} // namespace vtprof
