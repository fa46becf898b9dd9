// The library's texts (string table of the module) and the small helpers
// the sources share.
#include "ovr_internal.h"

#include <cstring>

namespace {

const VtStringEntry kOverlayStrings[] = {
    {IDS_OVR_PROPSHEET_TITLE, "グラフィックオブジェクトのプロパティ"},
    {IDS_OVR_SELECT_ONE, "プロパティを編集するオブジェクトを１つ選択してください。"},
    {IDS_OVR_EMPTY_TEXT, "<empty>"},
    {IDS_OVR_PAGE_COLOR, "色"},
    {IDS_OVR_PAGE_LINE, "直線"},
    {IDS_OVR_PAGE_RECT, "矩形"},
    {IDS_OVR_PAGE_RRECT, "角丸矩形"},
    {IDS_OVR_PAGE_ELLIPSE, "楕円"},
    {IDS_OVR_PAGE_POLY, "ポリゴン"},
    {IDS_OVR_PAGE_CIRCLE, "円"},
    {IDS_OVR_PAGE_TEXT, "テキスト"},
    {IDS_OVR_PAGE_FONT, "設定"},
    {IDS_OVR_PROCESSING, "処理中..."},
    {IDS_OVR_TOOL_UNAVAILABLE, "このツールは使用できません。"},
    {IDS_OVR_TIP_BOLD, "テキストを太字にします\n太字"},
    {IDS_OVR_TIP_ITALIC, "テキストを斜体にします\n斜体"},
    {IDS_OVR_TIP_UNDERLINE, "テキストに下線を付けます\n下線"},
};

struct OverlayStringRegistrar {
    OverlayStringRegistrar()
    {
        vtsysRegisterStringTable(kOverlayStrings, kOverlayStrings, sizeof kOverlayStrings / sizeof kOverlayStrings[0]);
    }
} g_overlayStrings;

} // namespace

namespace ksovr {

HINSTANCE ownModule()
{
    return vtsysModuleFromAddress(static_cast<const void*>(kOverlayStrings));
}

std::string loadText(UINT id)
{
    char buffer[512];
    if (LoadString(ownModule(), id, buffer, sizeof buffer) <= 0)
        return std::string();
    return std::string(buffer);
}

bool sameClassName(const CObject* obj, const CRuntimeClass* cls)
{
    return obj != nullptr && cls != nullptr && std::strcmp(obj->GetRuntimeClass()->name, cls->name) == 0;
}

} // namespace ksovr

void _InitKsOvrDLL()
{
    // The classes and texts register themselves when the library loads;
    // nothing is left to do per caller.
}

void PfxPointConvert(HWND view, POINT* points, int count, BOOL toWindow, UINT flags)
{
    (void)view;
    (void)points;
    (void)count;
    (void)toWindow;
    (void)flags;
}
