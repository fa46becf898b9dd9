// The library's texts (string table of the module) and the small helpers
// the sources share.
#include "ovr_internal.h"

#include <cstring>

namespace {

const VtStringEntry kOverlayStrings[] = {
    {IDS_OVR_PROPSHEET_TITLE, "グラフィックオブジェクトのプロパティ"},
    {IDS_OVR_SELECT_ONE, "プロパティを編集するオブジェクトを１つ選択してください。"},
    {IDS_OVR_EMPTY_TEXT, "<empty>"},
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
