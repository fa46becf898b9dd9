// Opening the tool, the records of images, their publication to the
// Count/Size tool, the label image it counts, and the client procedure
// that follows the image windows.
#include "segtool.h"

#include "corimg_changes.h"
#include "segmask.h"
#include "segmodel.h"
#include "segpreview.h"
#include "segtags.h"

#include "kspfx/export.h"
#include "kspfx/toolevent.h"
#include "opxaoi.h"
#include "vtproto/appmsg.h"

#include <vtsys/winuser.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace seg {

namespace {

// The starting range of class 0: [0, automatic threshold] of the image's
// area of interest on the image's scale, in all three channels.
void setStartingRange(CSegProp& prop, CORIMG image)
{
    double threshold = 0.0;
    if (!AutoThreshold(image, threshold))
        return;
    double pair[2] = {0.0, threshold};
    ScaleToImageValues(image, pair, 1);
    for (int ch = 0; ch < 3; ++ch) {
        prop.classes[0].low[ch] = float(pair[0]);
        prop.classes[0].high[ch] = float(pair[1]);
    }
}

void freeRecordMemory(CSegProp* prop)
{
    if (!prop)
        return;
    tool().records.erase(prop);
    ForgetHistogram(*prop);
    CorImgFreeMem(prop);
}

// The client procedure registered once, so that the records of images go
// with their windows.
void registerClient()
{
    SegTool& t = tool();
    const HWND main = MainWindow();
    if ((t.clientSlot >= 0 && t.clientMain == main) || !main)
        return;
    ClientRegistration info {CLIENT_TYPE_FOLLOWS, &CSegClientProc};
    const LRESULT slot = pfx::Request(main, REQ_REGISTER_CLIENT, &info);
    t.clientSlot = slot >= 0 ? int(slot) : -1;
    t.clientMain = t.clientSlot >= 0 ? main : nullptr;
}

// Says once that without a screen there is no property sheet: the tool
// answers as a macro run without a screen does.
void sayNoSheet()
{
    SegTool& t = tool();
    if (t.saidNoSheet)
        return;
    t.saidNoSheet = true;
    std::fprintf(stderr,
        "Vistrel Prime: colour segmentation: the property sheet is not available without a screen; the tool works "
        "on the image's classes without a window\n");
}

struct PreviewRow {
    int range;
    int mode; // -1: the mode unchanged
    const char* constant;
};

constexpr PreviewRow kPreviews[] = {
    {2, -1, "PREVIEW_NONE"},
    {0, 4, "CURRENT_C_T"},
    {1, 4, "ALL_C_T"},
    {1, 7, "ALL_T_W"},
    {0, 0, "CURRENT_W_B"},
    {0, 1, "CURRENT_B_W"},
    {0, 2, "CURRENT_C_B"},
    {0, 3, "CURRENT_C_W"},
    {0, 5, "CURRENT_B_T"},
    {0, 6, "CURRENT_T_B"},
    {0, 7, "CURRENT_T_W"},
    {1, 0, "ALL_W_B"},
    {1, 1, "ALL_B_W"},
    {1, 2, "ALL_C_B"},
    {1, 3, "ALL_C_W"},
    {1, 5, "ALL_B_T"},
    {1, 6, "ALL_T_B"},
};

} // namespace

// ---- Preview values ----

bool PreviewOfValue(int value, int& range, int& mode)
{
    if (value < 0 || value >= int(std::size(kPreviews)))
        return false;
    range = kPreviews[value].range;
    if (kPreviews[value].mode >= 0)
        mode = kPreviews[value].mode;
    return true;
}

const char* PreviewConstant(int range, int mode)
{
    if (range == SEG_RANGE_NONE)
        return kPreviews[0].constant;
    for (const PreviewRow& row : kPreviews)
        if (row.range == range && row.mode == mode)
            return row.constant;
    return nullptr;
}

// ---- Records ----

CSegProp* CreateProp(CORIMG image)
{
    if (image < 0)
        image = ActiveImage();
    if (image < 0)
        return nullptr;
    auto* prop = static_cast<CSegProp*>(CorImgAlloc(COR_MEM_MOVEABLE | COR_MEM_ZEROINIT, sizeof(CSegProp)));
    if (!prop)
        return nullptr;
    InitPropDefaults(*prop, MainWindow(), tool().toolCode == kCountingCode);
    prop->image = image;
    prop->histogram = nullptr;
    prop->imageType = TypeOf(image);
    if (IsColourType(prop->imageType))
        prop->tabPage = MainWindow() ? CkSetting(MainWindow(), "ColorSegmentation").GetInt("TabPage", 1) : 0;
    else
        prop->colorModel = SEG_MODEL_RGB;
    tool().records.insert(prop);
    AttachProp(image, prop);
    registerClient();
    return prop;
}

CSegProp* CSegGetOrCreateProp(CORIMG image)
{
    if (image < 0)
        image = ActiveImage();
    if (image < 0)
        return nullptr;
    if (CSegProp* prop = AttachedProp(image)) {
        prop->image = ActiveImage();
        if (prop->image < 0)
            return nullptr;
        prop->imageType = TypeOf(prop->image);
        if (prop->imageType == IMC_BILEVEL)
            return nullptr;
        InitLevels(*prop);
        NormalizeRanges(*prop, 0);
        return prop;
    }
    const int type = TypeOf(image);
    if (type == IMC_BILEVEL || type < 0)
        return nullptr;
    CSegProp* prop = CreateProp(image);
    if (!prop)
        return nullptr;
    prop->image = ActiveImage();
    if (prop->image < 0 || TypeOf(prop->image) == IMC_BILEVEL)
        return nullptr;
    InitLevels(*prop);
    ResetClasses(*prop);
    setStartingRange(*prop, prop->image);
    return prop;
}

void CSegCommitProp(CSegProp& prop)
{
    CSegProp* attached = AttachedProp(prop.image < 0 ? ActiveImage() : prop.image);
    if (!attached)
        attached = CreateProp(prop.image);
    if (attached && attached != &prop) {
        if (attached->hsiImage > 0 && attached->hsiImage != prop.hsiImage)
            FreeHsiImage(*attached);
        std::memcpy(static_cast<void*>(attached), &prop, sizeof prop);
    }
    pfx::Request(MainWindow(), REQ_RELAY_EVENT_2017, tool().clientSlot);
}

void CSegBuildActiveMask(CSegProp& prop)
{
    if (!IsColourType(prop.imageType))
        return;
    if (prop.tabPage == SEG_PAGE_CUBE)
        CubeMaskPass(prop, 101, 0, -1);
    else
        BuildHistogramLabels(prop);
}

void CSegFreePropData(CSegProp& prop)
{
    FreeHsiImage(prop);
    FreeCube(prop);
    ForgetHistogram(prop);
    if (prop.histogram)
        CorImgFreeMem(prop.histogram);
    prop.histogram = nullptr;
}

void FreeImageSegmentation(CORIMG image)
{
    if (image <= 0)
        return;
    DropActiveMask(image);
    SetDisplayPalette(nullptr, image);
    if (CSegProp* prop = AttachedProp(image)) {
        CSegFreePropData(*prop);
        AttachProp(image, nullptr);
        if (tool().prop == prop)
            tool().prop = nullptr;
        freeRecordMemory(prop);
    }
}

// ---- Opening the tool ----

int ShowSegTool(int code)
{
    const CORIMG image = ActiveImage();
    if (image < 0)
        return -1;
    DropActiveMask(image);
    CSegProp* prop = AttachedProp(image);
    if (prop && SheetOpen()) {
        SetForegroundWindow(tool().sheet);
        return 1;
    }
    if (tool().toolCode == kCountingCode && prop)
        prop->previewMode = 0;
    return OpenSegTool(code, image);
}

int OpenSegTool(int code, CORIMG image)
{
    SegTool& t = tool();
    if (t.clientSlot < 0 || t.clientMain != MainWindow()) {
        registerClient();
        if (CSegProp* prop = AttachedProp(image))
            CSegFreePropData(*prop);
    }
    if (code == 0) {
        if (SheetOpen())
            SendMessage(t.sheet, WM_COMMAND, IDOK, 0);
        return 1;
    }
    CSegProp* prop = CSegGetOrCreateProp(image);
    if (!prop)
        return 0;
    if (!SheetOpen()) {
        if (!SheetCanBeShown()) {
            sayNoSheet();
        } else if (!CreateSegSheet(*prop, vtsysModuleFromAddress(reinterpret_cast<const void*>(&OpenSegTool)))) {
            sayNoSheet();
        }
    }
    int page = code;
    if (code == 3) {
        Record("VtSegShow(1)");
        Record("VtSegSetAttr(SETCURSEL, " + std::to_string(prop->currentClass) + ")");
        Record("VtSegSetAttr(CHANNEL, " + std::to_string(prop->currentChannel) + ")");
        RecordPreview(*prop);
        page = prop->tabPage + 1;
    }
    if (!SheetOpen()) {
        // No sheet: the record is kept and the tool goes on without a
        // window, on the page asked for (VtSegShow(2) then picks in the
        // colour cube as the sheet's colour cube page does, and a recorded
        // session replays without a screen).
        if (page == 1 || page == 2)
            prop->tabPage = IsColourType(prop->imageType) ? page - 1 : SEG_PAGE_HISTOGRAM;
        return 1;
    }
    RebuildSegSheet(t.sheet, image, page);
    InstallShiftHook(MainWindow());
    return SheetOpen() ? 1 : 0;
}

// ---- The label image of the colour classes ----

int BuildHistogramLabels(CSegProp& prop)
{
    if (!IsColourType(prop.imageType) || prop.image < 0)
        return 0;
    const CORIMG source = prop.colorModel == SEG_MODEL_HSI ? HsiImageOf(prop) : prop.image;
    if (source < 0)
        return 0;
    std::vector<uint8_t> tables(size_t(std::max(prop.classCount, 1)) * 768);
    const int savedClass = prop.currentClass, savedRange = prop.previewRange;
    prop.previewRange = SEG_RANGE_ALL;
    const auto restore = [&] {
        prop.currentClass = savedClass;
        prop.previewRange = savedRange;
    };
    if (!BuildChannelTables(prop, tables.data())) {
        restore();
        return 0;
    }
    RECT whole {};
    CorImgControl(source, COR_CTL_RECT, 0, 0, &whole);
    const int width = int(whole.right - whole.left + 1), height = int(whole.bottom - whole.top + 1);
    CORAREA in = CorImgOpenArea(source, COR_ACCESS_READ, nullptr);
    if (!in) {
        restore();
        return 0;
    }
    const CORIMG labels = CorImgCreate(width, height, IMC_GRAY, 0);
    CORAREA out = labels >= 0 ? CorImgOpenArea(labels, COR_ACCESS_READWRITE, nullptr) : nullptr;
    if (!out) {
        CorImgCloseArea(in);
        if (labels >= 0)
            CorImgFree(labels);
        restore();
        return 0;
    }
    std::vector<uint8_t> row(size_t(width) * 6);
    for (int y = 0; y < height; ++y) {
        // The row converted to 8 bits a channel.
        if (CorImgReadRow(in, y, row.data(), 1) != 0)
            continue;
        auto* target = static_cast<uint8_t*>(CorImgGetRowPtr(out, y));
        if (!target)
            continue;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &row[size_t(x) * 3];
            const int k = ClassifyColorPixel(prop, tables.data(), p[0], p[1], p[2]);
            if (k >= 0)
                target[x] = uint8_t((k + 1) * 2);
        }
    }
    restore();
    CorImgCloseArea(out);
    CorImgCloseArea(in);
    AttachActiveMask(labels, prop.image);
    return 1;
}

void ArmPickSlot(HWND page, int on)
{
    SegTool& t = tool();
    if (on && t.pickSlot < 0) {
        ClientRegistration info {CLIENT_TYPE_FOLLOWS, &CSegClientProc};
        const LRESULT slot = pfx::Request(MainWindow(), REQ_REGISTER_CLIENT, &info);
        t.pickSlot = slot >= 0 ? int(slot) : -1;
    } else if (!on && t.pickSlot >= 0) {
        pfx::Request(MainWindow(), REQ_UNREGISTER_CLIENT, t.pickSlot);
        t.pickSlot = -1;
    }
    if (page)
        InvalidateRect(GetDlgItem(page, kPickTool), nullptr, TRUE);
}

// ---- The client procedure ----

namespace {

// The record of the active image when the sheet's current page may take
// the image window's mouse: a pick or subtract tool armed on the record's
// own image.
CSegProp* mouseRecord()
{
    const CORIMG image = ActiveImage();
    CSegProp* prop = image >= 0 ? AttachedProp(image) : nullptr;
    if (!prop || prop->image != image || !CurrentPage())
        return nullptr;
    return prop->activeTool == kPickTool || prop->activeTool == kSubtractTool ? prop : nullptr;
}

// Whether the samples of `image` differ from those its record's
// histogram was counted from.  The program passes every redraw of an image
// window on as event 1027, the tool's own among them (a preview drawn, the
// active mask made at Close): only a change of the samples drops the
// active mask and builds the pages anew, else the redraw that follows the
// active mask would drop it, and a page asking for a redraw would lose its
// window under its own handler.
bool imageChanged(CORIMG image)
{
    const CSegProp* prop = AttachedProp(image);
    if (!prop)
        return true;
    const auto known = tool().histograms.find(prop);
    uint64_t stamp = 0;
    if (known == tool().histograms.end() || CorImgChangeStamp(image, -1, &stamp) != 0)
        return true;
    return known->second.image != image || known->second.stamp != stamp;
}

// The sheet shows the active image's record again, on the page in use.
void rebuildForActiveImage()
{
    const CORIMG image = ActiveImage();
    if (image < 0)
        return;
    const CSegProp* prop = AttachedProp(image);
    RebuildSegSheet(SheetOpen() ? tool().sheet : nullptr, image, prop ? prop->tabPage + 1 : 1);
}

} // namespace

int SegTool::event(HWND window, int slot, int /*flag*/, UINT event, WPARAM wParam, LPARAM lParam)
{
    switch (event) {
    case WM_ENABLE:
        if (SheetOpen() && ActiveImage() >= 0 && AttachedProp(ActiveImage()))
            EnableWindow(sheet, wParam ? TRUE : FALSE);
        return 0;
    case WM_SYSCOLORCHANGE:
        if (SheetOpen()) {
            DeleteSegDrawingTools();
            CreateSegDrawingTools(MainWindow());
            SendMessage(sheet, WM_SYSCOLORCHANGE, wParam, lParam);
            InvalidateRect(sheet, nullptr, TRUE);
        }
        return 0;
    case WM_SETCURSOR: {
        const CSegProp* prop = ActiveImage() >= 0 ? AttachedProp(ActiveImage()) : nullptr;
        if (!prop || (prop->activeTool != kPickTool && prop->activeTool != kSubtractTool) || slot != pickSlot
            || pickSlot < 0)
            return 0;
        SetCursor(LoadCursor(nullptr, IDC_CROSS));
        return 1;
    }
    case WM_NCMOUSEMOVE:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
        const CSegProp* prop = mouseRecord();
        if (!prop)
            return 0;
        UINT message = event == WM_NCMOUSEMOVE ? kMsgPickLeave : event == WM_MOUSEMOVE ? kMsgPickMove : 0;
        if (event == WM_LBUTTONDOWN) {
            if (prop->activeTool != kPickTool)
                return 0;
            message = kMsgPickPress;
        } else if (event == WM_LBUTTONUP) {
            message = prop->activeTool == kPickTool ? kMsgPickAdd : kMsgPickSubtract;
        }
        SendMessage(CurrentPage(), message, wParam, lParam);
        return 1;
    }
    case WM_MDIACTIVATE: // activation
        if (reinterpret_cast<HWND>(lParam) == window)
            rebuildForActiveImage();
        return 0;
    case TE_FRAME_CHANGED:
        rebuildForActiveImage();
        return 0;
    case 1027: { // image window redrawn, its image perhaps changed
        CORIMG image = ActiveImage();
        if (image < 0 || !imageChanged(image))
            return 0;
        DropActiveMask(image);
        if (CSegProp* prop = AttachedProp(image)) {
            FreeHsiImage(*prop);
            ForgetHistogram(*prop);
            if (SheetOpen())
                RebuildSegSheet(sheet, prop->image, prop->tabPage + 1);
        }
        return 0;
    }
    case TE_IMAGE_CLOSED: {
        // The image of the closing window (the active one's when it is).
        const CORIMG image
            = window && window != ActiveWindow() ? pfx::WindowImage(MainWindow(), window) : ActiveImage();
        FreeImageSegmentation(image);
        if (SheetOpen() && pfx::ImageWindowCount(MainWindow()) <= 1)
            DestroySegSheet();
        return 0;
    }
    case TE_APP_EXIT:
        ArmPickSlot(nullptr, 0);
        DestroySegSheet();
        if (clientSlot >= 0) {
            pfx::Request(MainWindow(), REQ_UNREGISTER_CLIENT, clientSlot);
            clientSlot = -1;
            clientMain = nullptr;
        }
        return 0;
    default:
        return pfx::AnswerCommonEvent(event, lParam, kHelpTopic, DestroySegSheet);
    }
}

} // namespace seg

// ---- Exports ----

PFX_EXPORT(CSegProp*, CSegCreateProp, (CORIMG image), (image), nullptr)
{
    return seg::CreateProp(image);
}

PFX_EXPORT(CSegProp*, CSegGetProp, (CORIMG image), (image), nullptr)
{
    if (image < 0)
        image = seg::ActiveImage();
    return image < 0 ? nullptr : seg::AttachedProp(image);
}

PFX_EXPORT(CORIMG, CSegGetActiveMask, (CORIMG image), (image), -1)
{
    if (image < 0)
        return -1;
    CORIMG used = image;
    const CORIMG mask = seg::GetActiveMask(used);
    if (mask >= 0)
        return mask;
    CSegProp* prop = seg::AttachedProp(image);
    if (!prop)
        return -1;
    if (prop->tabPage == SEG_PAGE_CUBE)
        seg::CubeMaskPass(*prop, 101, 0, -1);
    else
        seg::BuildHistogramLabels(*prop);
    used = image;
    return seg::GetActiveMask(used);
}

PFX_EXPORT(int, CSegToolsProc, (HWND, int, int, UINT, WPARAM, LPARAM), (nullptr, 0, 0, 0, 0, 0), 0)
{
    return 0;
}
