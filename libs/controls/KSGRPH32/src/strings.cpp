// The library's texts: the marker shapes' names in the order of their
// numbers 1-8 (ids 1000-1007, for callers' marker lists) and the name of a
// printed graph's document (1008).
#include "graph_internal.h"

namespace {

const VtStringEntry kGraphStrings[] = {
    {1000, "四角"},
    {1001, "丸"},
    {1002, "三角"},
    {1003, "星"},
    {1004, "家"},
    {1005, "十字"},
    {1006, "x"},
    {1007, "ﾎﾟｲﾝﾄ"},
    {1008, "線ｸﾞﾗﾌ"},
};

struct GraphStringRegistrar {
    GraphStringRegistrar()
    {
        vtsysRegisterStringTable(kGraphStrings, kGraphStrings, sizeof kGraphStrings / sizeof kGraphStrings[0]);
    }
} g_graphStrings;

} // namespace
