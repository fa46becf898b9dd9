// VtBlbCount beside the segmentation tool, in the program's own process:
// with the automatic range the count ignores the ranges of the image's
// segmentation property, without it the count takes them, and a colour
// selection kept on an image that is grey now is refused.  The
// segmentation tool is the program's own, which the tool finds by its
// module name.
#include "frame_fixture.h"
#include "model/macroflags.h"
#include "requests/dispatch.h"
#include "segmodule.h"
#include "ui/imagewin.h"
#include "ui/macromsg.h"
#include "vtmcall32.h"
#include "vtutil/settings.h"

#include "blob.h"
#include "corimg.h"

#include <vtsys/winbase.h>
#include <vtsys/winreg.h>

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

constexpr int kSide = 64;
constexpr int kSetAttr = 4000;
constexpr int kCount = 4001;
constexpr int kRange = 4280;

class BlobCountBesideSegmentation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openImageFrame(frame));
        ASSERT_EQ(InitIpcPrivate(frame, nullptr), 1);
        SetMacroCommandHandler(&DispatchMacroCommand);
        seg = segmodule::load();
        ASSERT_NE(seg, nullptr);
        ASSERT_EQ(GetModuleHandle("VTSEG32"), seg);
        tool = LoadLibrary("VTBLOB32");
        ASSERT_NE(tool, nullptr);
        entry = reinterpret_cast<Entry>(GetProcAddress(tool, "MacroExecFunction"));
        ASSERT_NE(entry, nullptr);
    }

    void TearDown() override
    {
        CloseAllImages();
        BroadcastToolEvent(frame, 1, TE_APP_EXIT, 0, 0);
        // The options these cases set are not the next test's stored settings.
        if (HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS)) {
            RegDeleteTree(root, "ObjectCounting");
            CloseRootKey(root);
        }
        SetMacroCommandHandler(nullptr);
        CloseIpc();
        ClearToolEventTable();
        closeMainFrame(frame);
        if (tool)
            FreeLibrary(tool);
        if (seg)
            FreeLibrary(seg);
    }

    // A 64 x 64 image of `type`, 0 but for the 10 x 10 square of 200 at
    // columns and rows 20..29, in an image window of its own.
    CORIMG openSquare(int type)
    {
        const CORIMG image = CorImgCreateEx(kSide, kSide, 1, type, 0);
        EXPECT_GE(image, 0);
        const int channels = type == IMC_RGB ? 3 : 1;
        CORAREA area = CorImgOpenArea(image, 2, nullptr);
        EXPECT_NE(area, nullptr);
        std::vector<BYTE> row(static_cast<size_t>(kSide * channels));
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x)
                for (int c = 0; c < channels; ++c)
                    row[static_cast<size_t>(x * channels + c)] = x >= 20 && x <= 29 && y >= 20 && y <= 29 ? 200 : 0;
            CorImgWriteRow(area, y, row.data(), 0);
        }
        CorImgCloseArea(area);
        EXPECT_NE(OpenImageWindow(nullptr, image, nullptr, 0), nullptr);
        return image;
    }

    // The image's segmentation property with one range [low, high].
    CSegProp* segRange(CORIMG image, float low, float high)
    {
        CSegProp* p = segmodule::create(seg, image);
        EXPECT_NE(p, nullptr);
        if (!p)
            return nullptr;
        p->classCount = 1;
        std::memset(p->classes, 0, sizeof p->classes);
        p->classes[0].low[0] = low;
        p->classes[0].high[0] = high;
        return p;
    }

    // Counting as the cases assume it, whatever an earlier test of the
    // process left in the tool's default record: every object kept as
    // found, a second count replacing the first, bright objects.
    void plainCounting()
    {
        for (int attribute : {BLOB_MINAREA, BLOB_FILLHOLES, BLOB_SMOOTHING, BLOB_CLEANBORDER, BLOB_CONVEX,
                 BLOB_FILTEROBJECTS, BLOB_8CONNECT})
            ASSERT_EQ(call(kSetAttr, {attribute, 0}), 0);
        ASSERT_EQ(call(kSetAttr, {BLOB_ADDCOUNT, 1}), 0);
        ASSERT_EQ(call(kSetAttr, {BLOB_BRIGHTOBJ, 1}), 0);
        ASSERT_EQ(call(kRange, {0}), 0);
    }

    // A macro request of plain values, as the macro library sends it.
    LONG call(int command, std::initializer_list<LONG> values)
    {
        MacroRequest request {};
        request.size = MACRO_REQUEST_SIZE;
        for (LONG v : values)
            request.values[request.argCount++] = v;
        ProgressCallback progress = nullptr;
        return entry(frame, command, &request, &progress);
    }

    // VtBlbData(code, 0, 0, out) of object 0 of range 0.
    float value(int code)
    {
        float out = -1.0f;
        MacroRequest request {};
        request.size = MACRO_REQUEST_SIZE;
        request.argCount = 4;
        request.values[0] = code;
        request.values[3] = reinterpret_cast<LONG_PTR>(&out);
        request.flags[3] = MACRO_ARG_OUT;
        request.sizes[3] = sizeof out;
        ProgressCallback progress = nullptr;
        EXPECT_GE(entry(frame, 4190, &request, &progress), 0);
        return out;
    }

    using Entry = int(WINAPI*)(HWND, int, void*, ProgressCallback*);
    HWND frame = nullptr;
    HMODULE seg = nullptr;
    HMODULE tool = nullptr;
    Entry entry = nullptr;
};

// The property's range [0, 50] finds the background (64^2 - 100 pixels);
// the automatic bright range finds the square.
TEST_F(BlobCountBesideSegmentation, automaticRangeIgnoresTheSegmentationRanges)
{
    const CORIMG image = openSquare(IMC_GRAY);
    ASSERT_NE(segRange(image, 0.0f, 50.0f), nullptr);
    ASSERT_NO_FATAL_FAILURE(plainCounting());

    ASSERT_EQ(call(kSetAttr, {BLOB_AUTORANGE, 1}), 0);
    EXPECT_EQ(call(kCount, {}), 1);
    EXPECT_EQ(value(OPXBLB_M_AREA), 100.0f);

    ASSERT_EQ(call(kSetAttr, {BLOB_AUTORANGE, 0}), 0);
    EXPECT_EQ(call(kCount, {}), 1);
    EXPECT_EQ(value(OPXBLB_M_AREA), static_cast<float>(kSide * kSide - 100));
}

// A colour selection kept with an image that is grey now holds no ranges
// of its intensities: the count is refused and the objects stay.
TEST_F(BlobCountBesideSegmentation, colourSelectionOnAGreyImageIsRefused)
{
    const CORIMG image = openSquare(IMC_GRAY);
    ASSERT_NO_FATAL_FAILURE(plainCounting());
    ASSERT_EQ(call(kSetAttr, {BLOB_AUTORANGE, 1}), 0);
    ASSERT_EQ(call(kCount, {}), 1);

    CSegProp* p = segRange(image, 1.0f, 2.0f);
    ASSERT_NE(p, nullptr);
    p->imageType = IMC_RGB;
    ASSERT_EQ(call(kSetAttr, {BLOB_AUTORANGE, 0}), 0);
    EXPECT_EQ(call(kCount, {}), -8);
    EXPECT_EQ(value(OPXBLB_M_AREA), 100.0f);
}

// A colour image whose selection has no mask cannot be counted by ranges.
TEST_F(BlobCountBesideSegmentation, colourImageWithoutSelectionMaskIsRefused)
{
    openSquare(IMC_RGB);
    ASSERT_EQ(call(kSetAttr, {BLOB_AUTORANGE, 0}), 0);
    EXPECT_EQ(call(kCount, {}), -8);
}

// The user's end of the macro message window, a moment after it opened.
HWND g_endWaitFrame = nullptr;
bool g_waitEnded = false;
void endMacroWait(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    g_waitEnded = true;
    SendMessage(g_endWaitFrame, MSG_MACRO_MESSAGE, static_cast<WPARAM>(-1), 0);
}

// In template mode VtBlbCount lets the user count in the tool window and
// waits in the macro message window; when the user ends the wait it
// answers the objects of the image as the user left them (here: as the
// count before, for nobody counted meanwhile).
TEST_F(BlobCountBesideSegmentation, templateCountWaitsForTheUser)
{
    openSquare(IMC_GRAY);
    ASSERT_NO_FATAL_FAILURE(plainCounting());
    ASSERT_EQ(call(kSetAttr, {BLOB_AUTORANGE, 1}), 0);
    ASSERT_EQ(call(kCount, {}), 1);
    const int wasRunning = SetMacroRunningFlag(1);
    SetTemplateMode(1);
    g_endWaitFrame = frame;
    g_waitEnded = false;
    ASSERT_NE(SetTimer(nullptr, 0, 50, &endMacroWait), 0u);
    EXPECT_EQ(call(kCount, {}), 1);
    EXPECT_TRUE(g_waitEnded); // the command returned only after the user's end
    SetTemplateMode(0);
    SetMacroRunningFlag(wasRunning);
}

// The tool's main window as the user's end of the wait finds it.
blob::Tool* g_countTool = nullptr;
bool g_mainWindowShown = false;
void endWaitSeeingMainWindow(HWND window, UINT message, UINT_PTR id, DWORD time)
{
    g_mainWindowShown = g_countTool && g_countTool->mainWindow && IsWindowVisible(g_countTool->mainWindow);
    endMacroWait(window, message, id, time);
}

// While it waits, VtBlbCount shows the tool's own window to count in,
// whatever the program's menu holds (this program's has no Count/Size
// item), and closes it afterwards when it was closed before.
TEST_F(BlobCountBesideSegmentation, templateCountShowsTheToolWindowWhileItWaits)
{
    openSquare(IMC_GRAY);
    ASSERT_NO_FATAL_FAILURE(plainCounting());
    using Table = const blob::EngineEntries* (*)();
    auto table = reinterpret_cast<Table>(GetProcAddress(tool, "BlobEngineEntries"));
    ASSERT_NE(table, nullptr);
    g_countTool = &table()->tool();
    ASSERT_EQ(call(kSetAttr, {BLOB_AUTORANGE, 1}), 0);
    ASSERT_EQ(call(kCount, {}), 1);
    ASSERT_EQ(g_countTool->mainWindow, nullptr);
    const int wasRunning = SetMacroRunningFlag(1);
    SetTemplateMode(1);
    g_endWaitFrame = frame;
    g_waitEnded = false;
    g_mainWindowShown = false;
    ASSERT_NE(SetTimer(nullptr, 0, 50, &endWaitSeeingMainWindow), 0u);
    EXPECT_EQ(call(kCount, {}), 1);
    EXPECT_TRUE(g_waitEnded);
    EXPECT_TRUE(g_mainWindowShown) << "the tool's window was there to count in";
    EXPECT_EQ(g_countTool->mainWindow, nullptr) << "and closed again after the wait";
    SetTemplateMode(0);
    SetMacroRunningFlag(wasRunning);
    g_countTool = nullptr;
}

} // namespace
