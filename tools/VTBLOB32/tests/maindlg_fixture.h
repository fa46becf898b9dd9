// The Count/Size tool in the program for tests of its main window: the
// program's frame with a 64 x 64 grey image window holding one 10 x 10
// square of 200 on 0 (columns and rows 20..29), the tool loaded as the
// program loads it, recording on, and the window's controls reached by id.
#pragma once

#include "batch_run.h"
#include "frame_fixture.h"
#include "model/record.h"
#include "requests/dispatch.h"
#include "ui/imagewin.h"
#include "vtmcall32.h"
#include "vtproto/appmsg.h"
#include "vtutil/settings.h"

#include "blob.h"
#include "corimg.h"
#include "segmodule.h"
#include "vtmcall32_commands.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace blobtest {

constexpr const char* kCaption = "ｶｳﾝﾄ/ｻｲｽﾞ";

// Controls of the main window.
constexpr int kCount = 1001;
constexpr int kClear = 1002;
constexpr int kRangeText = 1003;
constexpr int kAutoBright = 1007;
constexpr int kAutoDark = 1008;
constexpr int kMeasure = 1014;
constexpr int kShowObjects = 1015;
constexpr int kFilter = 1024;
constexpr int kTotal = 1025;
constexpr int kInRange = 1026;
constexpr int kManual = 1027;
constexpr int kAccumulate = 1028;
constexpr int kSelect = 1029;

// The menu items that need objects (greyed without a valid set).
constexpr UINT kNeedObjects[] = {2001, 3101, 3102, 3105, 125, 3106, 3107, 5002, 5003, 6001, 120, 4007, 119, 121, 4006,
    5004, 5005, 2000, 2005, 2006, 117, 2007, 4001, 4002, 4004, 4005};

// The menu items of what this build does not have (the sort tool): greyed
// whatever the objects.
constexpr UINT kAbsent[] = {120};

inline bool absent(UINT id)
{
    for (UINT a : kAbsent)
        if (a == id)
            return true;
    return false;
}

// The measurement keywords in id order.
constexpr const char* kKeywords[56]
    = {"AREA", "ASPECT", "BOX_AREA", "BOX_XY", "CENTRX", "CENTRY", "DENSITY", "DIRECTION", "HOLEAREA", "HOLEAREARATIO",
        "MAJORAX", "MINORAX", "MAXFERRET", "MINFERRET", "MEANFERRET", "MAXRADIUS", "MINRADIUS", "NUMHOLES", "PERIMETER",
        "RADIUSRATIO", "ROUNDNESS", "CLUSTER", "RED", "GREEN", "BLUE", "PERAREA", "CLASS", "LENGTH", "WIDTH",
        "PERIMETER2", "IOD", "PCONVEX", "PELLIPSE", "PRATIO", "AREAPOLY", "FRACTDIM", "CMASSX", "CMASSY", "SIZECOUNT",
        "BOXX", "BOXY", "MINCALIP", "MAXCALIP", "MEANCALIP", "DENSMIN", "DENSMAX", "DENSDEV", "BRANCHLEN", "DENDRITES",
        "ENDPOINTS", "MARGINATION", "HETEROGENEITY", "CLUMPINESS", "DENSSUM", "SRANGE", "PERIMETER3"};

// Whether the item is greyed, looked up in the popups of the bar.
inline bool greyed(HMENU bar, UINT id)
{
    const int n = GetMenuItemCount(bar);
    for (int i = 0; i < n; ++i)
        if (HMENU sub = GetSubMenu(bar, i)) {
            const UINT state = GetMenuState(sub, id, MF_BYCOMMAND);
            if (state != static_cast<UINT>(-1))
                return (state & MF_GRAYED) != 0;
        }
    ADD_FAILURE() << "no menu item " << id;
    return false;
}

// A 64 x 64 image of the type; grey images hold the square.
inline CORIMG squareImage(int type)
{
    const CORIMG image = CorImgCreateEx(64, 64, 1, type, 0);
    if (image < 0 || type != IMC_GRAY)
        return image;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    if (!area)
        return image;
    std::vector<BYTE> row(64, 0);
    for (int x = 20; x < 30; ++x)
        row[static_cast<size_t>(x)] = 200;
    for (int y = 20; y < 30; ++y)
        CorImgWriteRow(area, y, row.data(), 0);
    CorImgCloseArea(area);
    return image;
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openImageFrame(frame));
        ShowWindow(frame, SW_SHOW);
        ASSERT_EQ(InitIpcPrivate(frame, nullptr), 1);
        SetMacroCommandHandler(&DispatchMacroCommand);
        forgetSettings();
        ASSERT_NE(openImage(IMC_GRAY), nullptr);
        tool = LoadLibrary("VTBLOB32");
        ASSERT_NE(tool, nullptr);
        SetRecordingFlag(1);
        ResetStatementBuffer();
        vtsys::harness::clearShownMessageBoxes();
    }

    void TearDown() override
    {
        if (HWND d = dialog())
            DestroyWindow(d);
        SetRecordingFlag(0);
        CloseAllImages();
        BroadcastToolEvent(frame, 1, TE_APP_EXIT, 0, 0);
        forgetSettings();
        vtsys::harness::setMessageBoxResponder(nullptr);
        vtsys::harness::setFileDialogResponder(nullptr);
        vtsys::harness::clearShownMessageBoxes();
        SetMacroCommandHandler(nullptr);
        CloseIpc();
        ClearToolEventTable();
        closeMainFrame(frame);
        if (seg)
            FreeLibrary(seg);
        if (tool)
            FreeLibrary(tool);
    }

    // The segmentation tool, loaded as the tool finds it; the image's
    // segmentation record (made when it has none).
    HMODULE segmentationModule()
    {
        if (!seg)
            seg = segmodule::load();
        return seg;
    }
    CSegProp* segmentationProperty()
    {
        if (CSegProp* existing = existingSegmentationProperty())
            return existing;
        return segmodule::create(segmentationModule(), image);
    }

    CSegProp* existingSegmentationProperty() const { return segmodule::get(seg, image); }

    // The options a test chose are not the next test's.
    void forgetSettings()
    {
        if (HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS)) {
            RegDeleteTree(root, "ObjectCounting");
            CloseRootKey(root);
        }
    }

    // An image window of the type, active.
    HWND openImage(int type)
    {
        image = squareImage(type);
        if (image < 0)
            return nullptr;
        view = OpenImageWindow(nullptr, image, nullptr, 0);
        vtsys::harness::pumpPending();
        return view;
    }

    // As the program starts the tool from its menu.
    int open()
    {
        using Entry = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);
        auto entry = reinterpret_cast<Entry>(GetProcAddress(tool, "InterfaceFunction"));
        const int result = entry ? entry(nullptr, frame, 0, 0, 0, 1000, nullptr) : -100;
        vtsys::harness::pumpPending();
        return result;
    }

    static HWND dialog() { return FindWindow(nullptr, kCaption); }
    static HWND control(int id) { return GetDlgItem(dialog(), id); }

    // A click on the button: checks and radio buttons change their state.
    static void click(int id)
    {
        HWND button = control(id);
        ASSERT_NE(button, nullptr) << "control " << id;
        SendMessage(button, BM_CLICK, 0, 0);
        vtsys::harness::pumpPending();
    }

    static bool checked(int id) { return IsDlgButtonChecked(dialog(), id) == BST_CHECKED; }

    static std::string controlText(int id)
    {
        char text[256] = {};
        GetDlgItemText(dialog(), id, text, sizeof text);
        return text;
    }

    HWND frame = nullptr;
    HWND view = nullptr;
    CORIMG image = -1;
    HMODULE tool = nullptr;
    HMODULE seg = nullptr;
};

} // namespace blobtest
