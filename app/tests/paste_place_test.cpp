// Placing a paste on an image window: where the paste rectangle starts,
// what the preview shows and what the finished merge invalidates, the
// bitmap placement of a tool (request 147) answering Enter and a right
// click alike, the commands that end a placement, the statement recorded,
// and VtWsPaste / VtWsOverlay / VtWsOverlayEx from BASIC macros run
// headless, against pixels computed here by the blending rule
// (p x source + (100 - p) x target) / 100.
#include "grey_samples.h"
#include "batch_run.h"
#include "frame_fixture.h"

#include "corimg.h"
#include "model/clipboard_image.h"
#include "model/imagewin.h"
#include "model/record.h"
#include "model/settings.h"
#include "model/toolevent.h"
#include "ui/paste_place.h"
#include "ui/zoom.h"
#include "vtfrmwk.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace harness = vtsys::harness;

int targetSample(int x, int y)
{
    return (x * 29 + y * 53 + x * y * 7) % 251;
}

int sourceSample(int x, int y)
{
    return 40 + 13 * x + 7 * y;
}

int blend(int percent, int source, int target)
{
    return (percent * source + (100 - percent) * target) / 100;
}

// The target after the source (w x h of sourceSample) was merged with its
// top-left at (left, top): `rule` gives each covered pixel from source and
// target; pixels outside the target stay.
std::vector<int> expectedImage(
    int width, int height, int left, int top, int w, int h, const std::function<int(int s, int t)>& rule)
{
    std::vector<int> v;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int sx = x - left, sy = y - top;
            const int t = targetSample(x, y);
            v.push_back(sx >= 0 && sy >= 0 && sx < w && sy < h ? rule(sourceSample(sx, sy), t) : t);
        }
    return v;
}

std::vector<int> untouched(int width, int height)
{
    return expectedImage(width, height, 0, 0, 0, 0, nullptr);
}

int greyImage(int width, int height, const std::function<int(int, int)>& sample)
{
    const int image = CorImgCreate(width, height, IMC_GRAY, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    for (int y = 0; y < height; ++y) {
        auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
        for (int x = 0; x < width; ++x)
            row[x] = static_cast<uint8_t>(sample(x, y));
    }
    CorImgCloseArea(area);
    return image;
}

using grey_samples::samplesOf;

std::string text(const RECT& r)
{
    std::ostringstream s;
    s << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    return s.str();
}

struct CallbackHeard {
    int calls = 0;
    RECT rect {};
    int accepted = -1;
};
CallbackHeard g_heard;

void WINAPI placementHeard(RECT rect, int accepted)
{
    ++g_heard.calls;
    g_heard.rect = rect;
    g_heard.accepted = accepted;
}

constexpr int kTargetWidth = 160, kTargetHeight = 120;
constexpr int kSourceWidth = 10, kSourceHeight = 8;

class PastePlacement : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts without a placement (one left by an earlier test
        // would stand in for the one the test starts).
        ASSERT_FALSE(IsPlacementActive()) << "a placement is still active from an earlier test";
        ASSERT_NO_FATAL_FAILURE(openImageFrame(frame));
        savedOptions = programSettings().pasteOptions;
        programSettings().pasteOptions = PasteOptions {};
        if (OpenClipboard(frame)) {
            EmptyClipboard();
            CloseClipboard();
        }
        // The source first, copied; then the target, which is active.
        source = OpenImageWindow(nullptr, greyImage(kSourceWidth, kSourceHeight, sourceSample), "source", 0);
        ASSERT_NE(source, nullptr);
        ASSERT_EQ(CopyImageToClipboard(GetImageWindowRecord(source), false, false), 1);
        target = OpenImageWindow(nullptr, greyImage(kTargetWidth, kTargetHeight, targetSample), "target", 0);
        ASSERT_NE(target, nullptr);
        ASSERT_EQ(GetActiveImageWindow(), target);
        record = GetImageWindowRecord(target);
        // The preview is drawn over what the window shows.
        ShowWindow(frame, SW_SHOW);
        UpdateWindow(target);
        harness::setDialogResponder([](HWND dialog) { EndDialog(dialog, IDCANCEL); });
        g_heard = CallbackHeard {};
        ResetStatementBuffer();
    }
    void TearDown() override
    {
        CancelPaste();
        SetRecordingFlag(0);
        harness::setDialogResponder(nullptr);
        programSettings().pasteOptions = savedOptions;
        ClearToolEventTable();
        closeMainFrame(frame);
    }
    // Zoom and origin of the target; the frame at the image rectangle.
    void showAt(int zoomCommand, int originX, int originY)
    {
        SetZoomByCommand(target, zoomCommand);
        SyncScrollAllWindows(target, originX, originY, 1);
        UpdateWindow(target);
        ASSERT_EQ(record->originX, originX);
        ASSERT_EQ(record->originY, originY);
    }
    void putFrameAt(int x, int y)
    {
        const RECT r {x, y, x + 3, y + 3};
        VtFrmSetRect(target, &r);
    }
    POINT windowPoint(int x, int y) const
    {
        POINT image {x, y}, window {};
        ImageToWindowPoint(record, &image, &window);
        return window;
    }
    RECT frameRect() const
    {
        RECT r {};
        VtFrmGetRect(target, &r);
        return r;
    }
    void expectNoPlacement()
    {
        EXPECT_FALSE(IsPlacementActive());
        EXPECT_EQ(VtFrmGetMode(target), FRM_MODE_NORMAL);
        EXPECT_EQ(VtFrmGetKind(target), FRM_KIND_RECT);
    }

    HWND frame = nullptr;
    HWND source = nullptr;
    HWND target = nullptr;
    ImageWindowRecord* record = nullptr;
    PasteOptions savedOptions {};
};

// The paste rectangle starts at the frame's top-left with the source's
// size; when that lies outside the visible part it starts at the window's
// origin instead.
TEST_F(PastePlacement, aRectangleOutOfSightStartsAtTheWindowOrigin)
{
    ASSERT_NO_FATAL_FAILURE(showAt(816, 10, 20)); // 400 %
    struct Case {
        const char* name;
        int frameX, frameY;
        int left, top;
    } const cases[] = {
        {"visible", 14, 23, 14, 23},
        {"right of the visible part", 150, 25, 10, 20},
        {"below it", 12, 110, 10, 20},
        {"above and left of the origin", 0, 0, 10, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putFrameAt(c.frameX, c.frameY);
        ASSERT_GE(PreparePasteDefault(record, false), 0);
        EXPECT_TRUE(IsPlacementActive());
        EXPECT_EQ(text(frameRect()), text(RECT {c.left, c.top, c.left + kSourceWidth - 1, c.top + kSourceHeight - 1}));
        EXPECT_EQ(VtFrmGetMode(target), FRM_MODE_FOLLOW);
        EXPECT_EQ(VtFrmGetKind(target), FRM_KIND_PASTE);
        CancelPaste();
        expectNoPlacement();
    }
    EXPECT_EQ(samplesOf(record->image), untouched(kTargetWidth, kTargetHeight));
}

// At zoom 4 the merged area invalidated covers 4 x 4 window pixels per
// image pixel: the inclusive window rectangle is 3 pixels wider and taller
// than 4 x the image rectangle's extent.
TEST_F(PastePlacement, atZoomFourTheMergedAreaInvalidatedIsThreePixelsLarger)
{
    ASSERT_NO_FATAL_FAILURE(showAt(816, 4, 6));
    putFrameAt(7, 9);
    ASSERT_GE(PreparePasteDefault(record, false), 0);
    UpdateWindow(target);
    ValidateRect(target, nullptr);
    SendMessage(target, WM_CHAR, 13, 0);
    expectNoPlacement();
    RECT update {};
    ASSERT_TRUE(GetUpdateRect(target, &update, FALSE));
    const POINT corner = windowPoint(7, 9);
    EXPECT_EQ(update.left, corner.x);
    EXPECT_EQ(update.top, corner.y);
    // Exclusive right and bottom: the inclusive far corner is one less.
    EXPECT_EQ(update.right - 1 - update.left, 4 * (kSourceWidth - 1) + 3);
    EXPECT_EQ(update.bottom - 1 - update.top, 4 * (kSourceHeight - 1) + 3);
    EXPECT_EQ(samplesOf(record->image),
        expectedImage(kTargetWidth, kTargetHeight, 7, 9, kSourceWidth, kSourceHeight, [](int s, int) { return s; }));
}

// Blend preview off shows the source as it is; the merge still blends when
// blend apply is on.  With blend preview on the preview shows the blend.
TEST_F(PastePlacement, blendPreviewOffShowsThePlainSourceWhileTheMergeBlends)
{
    for (const int preview : {0, 1}) {
        SCOPED_TRACE(preview);
        programSettings().pasteOptions = PasteOptions {preview, 1, 50, PST_APPLY_ALL, 0, 0, 0};
        putFrameAt(20, 30);
        ASSERT_GE(PreparePasteDefault(record, false), 0);
        // Pixels well inside the preview (the outline runs along its edge).
        for (const POINT p : {POINT {2, 2}, POINT {7, 5}, POINT {4, 3}}) {
            const POINT w = windowPoint(20 + p.x, 30 + p.y);
            const int s = sourceSample(p.x, p.y), t = targetSample(20 + p.x, 30 + p.y);
            const int shown = preview ? blend(50, s, t) : s;
            EXPECT_EQ(harness::readPixel(target, w.x, w.y), RGB(shown, shown, shown)) << p.x << "," << p.y;
        }
        if (preview == 0) {
            CancelPaste();
            // The screen under the preview is the image again.
            const POINT w = windowPoint(24, 33);
            const int t = targetSample(24, 33);
            EXPECT_EQ(harness::readPixel(target, w.x, w.y), RGB(t, t, t));
            continue;
        }
        SendMessage(target, WM_CHAR, 13, 0);
        EXPECT_EQ(samplesOf(record->image),
            expectedImage(kTargetWidth, kTargetHeight, 20, 30, kSourceWidth, kSourceHeight,
                [](int s, int t) { return blend(50, s, t); }));
    }
}

TEST_F(PastePlacement, aBlendPreviewOffPasteStillBlendsWhenMerged)
{
    programSettings().pasteOptions = PasteOptions {0, 1, 30, PST_APPLY_ALL, 0, 0, 0};
    putFrameAt(3, 4);
    ASSERT_GE(PreparePasteDefault(record, false), 0);
    SendMessage(target, WM_CHAR, 13, 0);
    EXPECT_EQ(samplesOf(record->image),
        expectedImage(kTargetWidth, kTargetHeight, 3, 4, kSourceWidth, kSourceHeight,
            [](int s, int t) { return blend(30, s, t); }));
}

// Scrolling the window moves the preview with the image: after the paint
// the preview shows where its rectangle now is and the image where it was.
TEST_F(PastePlacement, thePreviewFollowsTheImageWhenTheWindowScrolls)
{
    ASSERT_NO_FATAL_FAILURE(showAt(816, 0, 0)); // 400 %
    programSettings().pasteOptions = PasteOptions {0, 1, 100, PST_APPLY_ALL, 0, 0, 0};
    putFrameAt(6, 5);
    ASSERT_GE(PreparePasteDefault(record, false), 0);
    const POINT before = windowPoint(6 + 3, 5 + 3);
    for (int i = 0; i < 3; ++i) {
        SendMessage(target, WM_HSCROLL, SB_LINEDOWN, 0);
        SendMessage(target, WM_VSCROLL, SB_LINEDOWN, 0);
    }
    UpdateWindow(target);
    ASSERT_GT(record->originX, 0);
    ASSERT_GT(record->originY, 0);
    const POINT after = windowPoint(6 + 3, 5 + 3);
    const int s = sourceSample(3, 3);
    EXPECT_EQ(harness::readPixel(target, after.x + 1, after.y + 1), RGB(s, s, s));
    // Its old place now shows what lies under it: the image, or the
    // preview's own pixel there.
    POINT image {};
    WindowToImagePoint(record, &before, &image);
    ASSERT_NE(image.x, 9);
    const bool inPaste = image.x >= 6 && image.y >= 5 && image.x < 6 + kSourceWidth && image.y < 5 + kSourceHeight;
    const int under = inPaste ? sourceSample(image.x - 6, image.y - 5) : targetSample(image.x, image.y);
    EXPECT_EQ(harness::readPixel(target, before.x + 1, before.y + 1), RGB(under, under, under));
    EXPECT_TRUE(IsPlacementActive());
    // The scroll bars end their gestures, as released scroll bars do.
    SendMessage(target, WM_HSCROLL, SB_ENDSCROLL, 0);
    SendMessage(target, WM_VSCROLL, SB_ENDSCROLL, 0);
}

// A tool's bitmap placed through request 147: Enter and a right click both
// hand the callback the frame rectangle in image coordinates; Esc an empty
// rectangle and 0.  Nothing is merged.
TEST_F(PastePlacement, enterAndRightClickGiveTheCallbackTheSameCoordinates)
{
    ASSERT_NO_FATAL_FAILURE(showAt(815, 10, 20)); // 200 %
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 6);
    ReleaseDC(nullptr, screen);
    ASSERT_NE(bitmap, nullptr);
    BeginPasteRequest request {bitmap, {0, 0, 0}, &placementHeard};
    const RECT atOrigin {10, 20, 17, 25};

    SendMessage(frame, MSG_APP_REQUEST, REQ_BEGIN_PASTE, reinterpret_cast<LPARAM>(&request));
    ASSERT_TRUE(IsPlacementActive());
    EXPECT_EQ(text(frameRect()), text(atOrigin));
    SendMessage(target, WM_CHAR, 13, 0);
    EXPECT_EQ(g_heard.calls, 1);
    EXPECT_EQ(g_heard.accepted, 1);
    EXPECT_EQ(text(g_heard.rect), text(atOrigin));
    expectNoPlacement();

    SendMessage(frame, MSG_APP_REQUEST, REQ_BEGIN_PASTE, reinterpret_cast<LPARAM>(&request));
    ASSERT_TRUE(IsPlacementActive());
    const POINT inside = windowPoint(12, 22);
    harness::click(target, inside.x, inside.y, 1);
    harness::pumpPending();
    EXPECT_EQ(g_heard.calls, 2);
    EXPECT_EQ(g_heard.accepted, 1);
    EXPECT_EQ(text(g_heard.rect), text(atOrigin));
    expectNoPlacement();

    SendMessage(frame, MSG_APP_REQUEST, REQ_BEGIN_PASTE, reinterpret_cast<LPARAM>(&request));
    SendMessage(target, WM_CHAR, 27, 0);
    EXPECT_EQ(g_heard.calls, 3);
    EXPECT_EQ(g_heard.accepted, 0);
    EXPECT_EQ(text(g_heard.rect), text(RECT {0, 0, 0, 0}));
    expectNoPlacement();
    EXPECT_EQ(samplesOf(record->image), untouched(kTargetWidth, kTargetHeight));
    DeleteObject(bitmap);
}

// Any menu command but the paste options (3006) ends the placement without
// merging; so do requests 148 and 1015 and Esc; Enter merges.
TEST_F(PastePlacement, anyCommandButThePasteOptionsCancels)
{
    SetRecordingFlag(1);
    for (const UINT id : {605u, 1083u, 1084u, 3001u, 9999u}) {
        SCOPED_TRACE(id);
        putFrameAt(5, 5);
        ASSERT_GE(PreparePasteDefault(record, false), 0);
        SendMessage(frame, WM_COMMAND, id, 0);
        expectNoPlacement();
    }
    putFrameAt(5, 5);
    ASSERT_GE(PreparePasteDefault(record, false), 0);
    SendMessage(frame, WM_COMMAND, 3006, 0);
    EXPECT_TRUE(IsPlacementActive());
    SendMessage(frame, MSG_APP_REQUEST, REQ_CANCEL_PASTE, 0);
    expectNoPlacement();

    ASSERT_GE(PreparePasteDefault(record, false), 0);
    SendMessage(frame, MSG_APP_REQUEST, REQ_VIEW_OP_BROADCAST, 0);
    expectNoPlacement();

    // Esc and Enter typed on the keyboard reach the placement as characters.
    ASSERT_GE(PreparePasteDefault(record, false), 0);
    SetFocus(target);
    harness::typeText("\x1b");
    harness::pumpPending();
    expectNoPlacement();

    EXPECT_EQ(samplesOf(record->image), untouched(kTargetWidth, kTargetHeight));
    EXPECT_EQ(RecordedText().find("VtWsPaste"), std::string::npos) << RecordedText();

    ASSERT_GE(PreparePasteDefault(record, false), 0);
    SetFocus(target);
    harness::typeText("\r");
    harness::pumpPending();
    expectNoPlacement();
    EXPECT_EQ(batch_run::occurrences(RecordedText(), "VtWsPaste(5, 5)"), 1u) << RecordedText();
}

// A 24-bit DIB of `width` x `height` (rows bottom-up, padded to four
// bytes), or one whose header claims more rows than the block holds.
HGLOBAL dibOf(int width, int height, bool damaged = false)
{
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    const size_t bytes = sizeof(BITMAPINFOHEADER) + stride * static_cast<size_t>(damaged ? 1 : height);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    auto* p = static_cast<unsigned char*>(GlobalLock(block));
    const BITMAPINFOHEADER header {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(p, &header, sizeof header);
    GlobalUnlock(block);
    return block;
}

// Without an image of this program on the clipboard the paste takes a DIB,
// else a bitmap (which is then its preview); a DIB or bitmap that cannot
// be read, or an empty clipboard, gives the message and no placement.
TEST_F(PastePlacement, thePasteTakesADibOrABitmapFromTheClipboardAndRefusesWhatItCannotRead)
{
    const auto put = [&](UINT format, HANDLE data) {
        ASSERT_TRUE(OpenClipboard(frame));
        EmptyClipboard();
        if (data)
            SetClipboardData(format, data);
        CloseClipboard();
        harness::clearShownMessageBoxes();
    };
    ASSERT_NO_FATAL_FAILURE(put(CF_DIB, dibOf(7, 5)));
    ASSERT_GE(PreparePasteDefault(record, false), 0);
    EXPECT_TRUE(IsPlacementActive());
    EXPECT_GE(Placement().source, 0);
    EXPECT_TRUE(Placement().sourceTemporary);
    EXPECT_EQ(Placement().sourceWidth, 7);
    EXPECT_EQ(Placement().sourceHeight, 5);
    EXPECT_NE(Placement().previewBitmap, nullptr);
    EXPECT_TRUE(Placement().previewBitmapOwned);
    CancelPaste();

    BITMAPINFO info {};
    info.bmiHeader = BITMAPINFOHEADER {sizeof(BITMAPINFOHEADER), 6, 4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NO_FATAL_FAILURE(put(CF_BITMAP, bitmap));
    ASSERT_GE(PreparePasteDefault(record, false), 0);
    EXPECT_GE(Placement().source, 0);
    EXPECT_TRUE(Placement().sourceTemporary);
    EXPECT_EQ(Placement().sourceWidth, 6);
    EXPECT_EQ(Placement().sourceHeight, 4);
    EXPECT_EQ(Placement().previewBitmap, bitmap);
    EXPECT_FALSE(Placement().previewBitmapOwned);
    CancelPaste();

    struct Refused {
        const char* what;
        UINT format;
        HANDLE data;
    };
    const Refused refused[] = {
        {"a DIB claiming rows it lacks", CF_DIB, dibOf(7, 5, true)},
        {"an empty clipboard", CF_DIB, nullptr},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        ASSERT_NO_FATAL_FAILURE(put(r.format, r.data));
        EXPECT_EQ(PreparePasteDefault(record, false), -1);
        expectNoPlacement();
        const auto& boxes = harness::shownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find("cannot be pasted"), std::string::npos) << boxes[0].text;
    }
    put(CF_DIB, nullptr);
    DeleteObject(bitmap);
    EXPECT_EQ(samplesOf(record->image), untouched(kTargetWidth, kTargetHeight));
}

// The Paste command, a drag and a right click: one statement with the
// place; a merge that fails records nothing and leaves the image.
TEST_F(PastePlacement, aMergeRecordsItsPlaceAndAFailedOneNothing)
{
    SetRecordingFlag(1);
    putFrameAt(6, 4);
    SendMessage(frame, WM_COMMAND, 3002, 0);
    ASSERT_TRUE(IsPlacementActive());
    EXPECT_EQ(text(frameRect()), text(RECT {6, 4, 6 + kSourceWidth - 1, 4 + kSourceHeight - 1}));
    const POINT grab = windowPoint(9, 7);
    harness::mouseMove(target, grab.x, grab.y);
    harness::mouseDown(target, grab.x, grab.y);
    harness::mouseMove(target, grab.x + 5, grab.y + 3, MK_LBUTTON);
    harness::mouseMove(target, grab.x + 8, grab.y + 5, MK_LBUTTON);
    harness::mouseUp(target, grab.x + 8, grab.y + 5);
    harness::pumpPending();
    EXPECT_EQ(text(frameRect()), text(RECT {14, 9, 14 + kSourceWidth - 1, 9 + kSourceHeight - 1}));
    harness::click(target, grab.x + 8, grab.y + 5, 1);
    harness::pumpPending();
    expectNoPlacement();
    EXPECT_EQ(batch_run::occurrences(RecordedText(), "VtWsPaste(14, 9)"), 1u) << RecordedText();
    const std::vector<int> merged
        = expectedImage(kTargetWidth, kTargetHeight, 14, 9, kSourceWidth, kSourceHeight, [](int s, int) { return s; });
    EXPECT_EQ(samplesOf(record->image), merged);

    ResetStatementBuffer();
    programSettings().pasteOptions.sourcePercent = 150; // refused by the merge
    ASSERT_GE(PreparePasteDefault(record, false), 0);
    SendMessage(target, WM_CHAR, 13, 0);
    expectNoPlacement();
    EXPECT_EQ(RecordedText().find("VtWsPaste"), std::string::npos) << RecordedText();
    EXPECT_EQ(samplesOf(record->image), merged);
}

// The AOI float commands: the AOI's copy follows the mouse from the AOI's
// place (the copy recorded), with the frame kind of the command.
TEST_F(PastePlacement, theAoiFloatCommandsDragACopyOfTheAoi)
{
    SetRecordingFlag(1);
    const RECT aoi {12, 10, 31, 24};
    SendMessage(frame, WM_COMMAND, TOOL_CMD_RECT, 0);
    struct Case {
        UINT command;
        int kind;
    } const cases[] = {{900, 2}, {901, 3}, {902, 1}, {905, 1}, {906, 4}, {907, 5}, {908, 7}, {909, 8}, {910, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ResetStatementBuffer();
        SendMessage(frame, MSG_APP_REQUEST, REQ_SET_AOI, reinterpret_cast<LPARAM>(&aoi));
        SendMessage(frame, WM_COMMAND, c.command, 0);
        ASSERT_TRUE(IsPlacementActive());
        EXPECT_EQ(VtFrmGetKind(target), c.kind);
        EXPECT_EQ(text(frameRect()), text(aoi));
        EXPECT_EQ(Placement().sourceWidth, 20);
        EXPECT_EQ(Placement().sourceHeight, 15);
        EXPECT_EQ(batch_run::occurrences(RecordedText(), "VtWsCopy()"), 1u) << RecordedText();
        CancelPaste();
        expectNoPlacement();
    }
    EXPECT_EQ(samplesOf(record->image), untouched(kTargetWidth, kTargetHeight));
}

// A placement whose tool slot is freed from outside (the slot table
// handing it back) is over: the next AOI float command copies the AOI
// again instead of moving the old source's frame.
TEST_F(PastePlacement, aPlacementWhoseSlotIsFreedIsOverForTheNextFloatCommand)
{
    SetRecordingFlag(1);
    ASSERT_GE(PreparePasteDefault(record, false), 0);
    ASSERT_TRUE(IsPlacementActive());
    ASSERT_EQ(UnregisterToolClient(nullptr, Placement().clientSlot), 1);
    EXPECT_FALSE(IsPlacementActive());

    const RECT aoi {12, 10, 31, 24};
    SendMessage(frame, WM_COMMAND, TOOL_CMD_RECT, 0);
    ResetStatementBuffer();
    SendMessage(frame, MSG_APP_REQUEST, REQ_SET_AOI, reinterpret_cast<LPARAM>(&aoi));
    SendMessage(frame, WM_COMMAND, 900, 0);
    ASSERT_TRUE(IsPlacementActive());
    EXPECT_EQ(Placement().sourceWidth, 20);
    EXPECT_EQ(Placement().sourceHeight, 15);
    EXPECT_EQ(batch_run::occurrences(RecordedText(), "VtWsCopy()"), 1u) << RecordedText();
}

// An overlay placed by the user records VtWsOverlayEx with the source's
// document id and the overlay options; with blend preview off the
// statement names 100 %.  Ending it clears overlay mode.
TEST_F(PastePlacement, anInteractiveOverlayRecordsItsSourceAndOptions)
{
    SetRecordingFlag(1);
    const uint16_t id = GetImageWindowRecord(source)->docId;
    const PasteOptions savedOverlay = programSettings().overlayOptions;
    struct Case {
        int blendPreview, percent, applyType;
        std::string statement;
    } const cases[] = {
        {1, 40, PST_APPLY_DARKER, "VtWsOverlayEx(" + std::to_string(id) + ", 8, 6, 40, 2)"},
        {0, 40, PST_APPLY_LIGHTER, "VtWsOverlayEx(" + std::to_string(id) + ", 8, 6, 100, 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        ResetStatementBuffer();
        programSettings().overlayOptions = PasteOptions {c.blendPreview, 1, c.percent, c.applyType, 0, 0, 0};
        putFrameAt(8, 6);
        SetOverlayMode(true, id);
        ASSERT_GE(PreparePasteImage(record, false, "Overlay"), 0);
        SendMessage(target, WM_CHAR, 13, 0);
        expectNoPlacement();
        EXPECT_FALSE(Placement().overlayMode);
        EXPECT_EQ(batch_run::occurrences(RecordedText(), c.statement), 1u) << RecordedText();
        EXPECT_EQ(RecordedText().find("VtWsPaste"), std::string::npos) << RecordedText();
    }
    programSettings().overlayOptions = savedOverlay;
}

// ---- From BASIC macros run headless -------------------------------------------------

// Sub Make: a 10 x 8 source of sourceSample (document src) and a 16 x 16
// target of targetSample (document dst, active); Sub Dump prints the
// target's samples after "px".
const std::string kMacroHelpers = "Dim src As Long, dst As Long\r\n"
                                  "Sub Fill(ByVal w As Integer, ByVal h As Integer, ByVal kind As Integer)\r\n"
                                  " Dim hv As Long, y As Integer, x As Integer, r As Long, whole(0 To 3) As Long\r\n"
                                  " Dim row(0 To 15) As Integer\r\n"
                                  " whole(2) = w: whole(3) = h\r\n"
                                  " hv = VtDocOpenVri(-3, 2, whole(0))\r\n"
                                  " For y = 0 To h - 1\r\n"
                                  "  For x = 0 To w - 1\r\n"
                                  "   If kind = 0 Then\r\n"
                                  "    row(x) = 40 + 13 * x + 7 * y\r\n"
                                  "   Else\r\n"
                                  "    row(x) = (x * 29 + y * 53 + x * y * 7) Mod 251\r\n"
                                  "   End If\r\n"
                                  "  Next x\r\n"
                                  "  r = VtDocPutLine(hv, y, row(0), 0)\r\n"
                                  " Next y\r\n"
                                  " r = VtDocCloseVri(hv)\r\n"
                                  "End Sub\r\n"
                                  "Sub Make()\r\n"
                                  " src = VtWsCreate(10, 8, 72, IMC_GRAY)\r\n"
                                  " Fill 10, 8, 0\r\n"
                                  " dst = VtWsCreate(16, 16, 72, IMC_GRAY)\r\n"
                                  " Fill 16, 16, 1\r\n"
                                  "End Sub\r\n"
                                  "Sub Dump(ByVal label As String)\r\n"
                                  " Dim hv As Long, y As Integer, x As Integer, r As Long, whole(0 To 3) As Long\r\n"
                                  " Dim row(0 To 15) As Integer, s As String\r\n"
                                  " whole(2) = 16: whole(3) = 16\r\n"
                                  " hv = VtDocOpenVri(dst, 1, whole(0))\r\n"
                                  " s = label & \" px\"\r\n"
                                  " For y = 0 To 15\r\n"
                                  "  r = VtDocGetLine(hv, y, row(0))\r\n"
                                  "  For x = 0 To 15\r\n"
                                  "   s = s & \" \" & CStr(row(x))\r\n"
                                  "  Next x\r\n"
                                  " Next y\r\n"
                                  " r = VtDocCloseVri(hv)\r\n"
                                  " Print s\r\n"
                                  "End Sub\r\n";

// The samples printed after "<label> px".
std::vector<int> dumped(const std::string& out, const std::string& label)
{
    std::vector<int> v;
    const std::string key = label + " px";
    const size_t at = out.find(key);
    if (at == std::string::npos)
        return v;
    std::istringstream in(out.substr(at + key.size(), out.find('\n', at) - at - key.size()));
    for (int x = 0; in >> x;)
        v.push_back(x);
    return v;
}

struct MacroCase {
    const char* label;
    const char* statement; // run after Make with src and dst known
    int result;
    std::function<std::vector<int>()> expected;
};

std::vector<int> pasted(int left, int top, const std::function<int(int, int)>& rule)
{
    return expectedImage(16, 16, left, top, kSourceWidth, kSourceHeight, rule);
}

TEST(PasteMacro, pasteAndOverlayWithGoodTooSmallAndWrongArguments)
{
    const auto copy = [](int s, int) { return s; };
    const std::vector<MacroCase> cases = {
        {"paste", "r = VtWsPaste(3, 5)", 0, [&] { return pasted(3, 5, copy); }},
        {"paste-negative", "r = VtWsPaste(-2, -1)", 0, [&] { return pasted(-2, -1, copy); }},
        {"paste-outside", "r = VtWsPaste(40, 40)", 0, [] { return untouched(16, 16); }},
        {"paste-edge", "r = VtWsPaste(12, 14)", 0, [&] { return pasted(12, 14, copy); }},
        {"overlay-50", "r = VtWsOverlayEx(src, 2, 3, 50, PST_APPLY_ALL)", 0,
            [] { return pasted(2, 3, [](int s, int t) { return blend(50, s, t); }); }},
        {"overlay-0", "r = VtWsOverlayEx(src, 2, 3, 0, PST_APPLY_ALL)", 0, [] { return untouched(16, 16); }},
        // Source percent 100: lighter keeps every target pixel darker than
        // the source, darker every target pixel lighter than it.
        {"overlay-lighter", "r = VtWsOverlayEx(src, 2, 3, 100, PST_APPLY_LIGHTER)", 0,
            [] { return pasted(2, 3, [](int s, int t) { return t < s ? t : s; }); }},
        {"overlay-darker", "r = VtWsOverlayEx(src, 2, 3, 100, PST_APPLY_DARKER)", 0,
            [] { return pasted(2, 3, [](int s, int t) { return s < t ? t : s; }); }},
        {"overlay-percent-below", "r = VtWsOverlayEx(src, 2, 3, -1, PST_APPLY_ALL)", -7,
            [] { return untouched(16, 16); }},
        {"overlay-percent-above", "r = VtWsOverlayEx(src, 2, 3, 101, PST_APPLY_ALL)", -7,
            [] { return untouched(16, 16); }},
        {"overlay-type", "r = VtWsOverlayEx(src, 2, 3, 50, 3)", -7, [] { return untouched(16, 16); }},
        {"overlay-document", "r = VtWsOverlayEx(999, 2, 3, 50, PST_APPLY_ALL)", -7, [] { return untouched(16, 16); }},
        // VtWsOverlay sets the percent only: the apply type stays as the
        // last overlay left it (a 0 % overlay changes no pixel).
        {"overlay-title", "r = VtWsOverlayEx(src, 0, 0, 0, PST_APPLY_ALL): r = VtWsOverlay(\"pasted source\", 30, 0)",
            0, [] { return pasted(0, 0, [](int s, int t) { return blend(30, s, t); }); }},
        {"overlay-title-darker",
            "r = VtWsOverlayEx(src, 0, 0, 0, PST_APPLY_DARKER): r = VtWsOverlay(\"pasted source\", 30, 0)", 0,
            [] { return pasted(0, 0, [](int s, int t) { return s < t ? t : blend(30, s, t); }); }},
        {"overlay-no-title", "r = VtWsOverlay(\"no such window\", 30, 0)", -7, [] { return untouched(16, 16); }},
    };
    // The source is renamed and copied while it is active, before the
    // target exists.
    std::string script = kMacroHelpers
        + "Sub MakeNamed()\r\n"
          " Dim r As Long\r\n"
          " src = VtWsCreate(10, 8, 72, IMC_GRAY)\r\n"
          " Fill 10, 8, 0\r\n"
          " r = VtWsChangeDescription(27, \"pasted source\")\r\n"
          " r = VtWsCopy()\r\n"
          " dst = VtWsCreate(16, 16, 72, IMC_GRAY)\r\n"
          " Fill 16, 16, 1\r\n"
          "End Sub\r\n"
          "Sub PasteMain()\r\n"
          " Dim r As Long\r\n"
          " r = VtWsPaste(1, 1): Show \"noimage-paste\", r\r\n"
          " r = VtWsOverlayEx(1, 1, 1, 50, 0): Show \"noimage-overlay\", r\r\n";
    for (const MacroCase& c : cases)
        script += std::string(" MakeNamed\r\n ") + c.statement + "\r\n Show \"" + c.label + "\", r\r\n Dump \""
            + c.label + "\"\r\n";
    script += "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("PasteMain", script);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("noimage-paste -6\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("noimage-overlay -6\n"), std::string::npos) << o.out;
    for (const MacroCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_NE(o.out.find(std::string(c.label) + " " + std::to_string(c.result) + "\n"), std::string::npos)
            << o.out << o.err;
        EXPECT_EQ(dumped(o.out, c.label), c.expected());
    }
}

// A paste placed with the mouse and merged with a right click records one
// statement; a headless run of it gives the same pixels.
TEST_F(PastePlacement, aRecordedPlacementReplaysHeadlessToTheSamePixels)
{
    SetRecordingFlag(1);
    putFrameAt(0, 0);
    ASSERT_GE(PreparePasteDefault(record, false), 0);
    const POINT grab = windowPoint(2, 2);
    harness::mouseMove(target, grab.x, grab.y);
    harness::mouseDown(target, grab.x, grab.y);
    harness::mouseMove(target, grab.x + 3, grab.y + 4, MK_LBUTTON);
    harness::mouseUp(target, grab.x + 3, grab.y + 4);
    harness::pumpPending();
    harness::click(target, grab.x + 3, grab.y + 4, 1);
    harness::pumpPending();
    expectNoPlacement();
    const std::string recorded = RecordedText();
    ASSERT_EQ(batch_run::occurrences(recorded, "VtWsPaste(3, 4)"), 1u) << recorded;
    std::vector<int> here = samplesOf(record->image);
    ASSERT_EQ(here,
        expectedImage(kTargetWidth, kTargetHeight, 3, 4, kSourceWidth, kSourceHeight, [](int s, int) { return s; }));
    // The top-left 16 x 16 of the target, as the replay's target is.
    std::vector<int> corner;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            corner.push_back(here[static_cast<size_t>(y * kTargetWidth + x)]);

    const batch_run::Outcome o = batch_run::runMacro("Replay",
        kMacroHelpers
            + "Sub Replay()\r\n"
              " Dim ret As Long\r\n"
              " src = VtWsCreate(10, 8, 72, IMC_GRAY)\r\n"
              " Fill 10, 8, 0\r\n"
              " ret = VtWsCopy()\r\n"
              " dst = VtWsCreate(16, 16, 72, IMC_GRAY)\r\n"
              " Fill 16, 16, 1\r\n"
            + recorded
            + " Dump \"replayed\"\r\n"
              "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(dumped(o.out, "replayed"), corner) << o.out << o.err;
}

} // namespace
