// The profile's path drawn over the image, read back pixel by pixel: the
// range cursors' ticks where the samples lie (a horizontal line's vertical
// ticks of half-length 10, the 45 degree tick, both edges of a band), no
// ticks outside range mode, a free-form path red while drawn and white with
// a black border once complete, the reference dashed and the frozen path
// dotted without handles, a buffer that cannot be had said once, and the
// drawing of the tool in the program: after the image window painted and
// into a device context the program hands over.
#include "prof.h"
#include "prof_path_kit.h"

#include "ui/output.h"
#include "ui/zoom.h"

#include <vtsys/wingdi.h>

#include <cstdlib>

namespace proftest::overlay {
namespace {

constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr int kSide = 100;

// A grey picture the overlay is drawn into, as the program hands one over.
class Picture {
public:
    Picture()
    {
        HDC screen = GetDC(nullptr);
        m_dc = CreateCompatibleDC(screen);
        m_bitmap = CreateCompatibleBitmap(screen, kSide, kSide);
        ReleaseDC(nullptr, screen);
        m_old = SelectObject(m_dc, m_bitmap);
        clear();
    }
    ~Picture()
    {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    void clear()
    {
        const RECT all {0, 0, kSide, kSide};
        HBRUSH grey = CreateSolidBrush(kGrey);
        FillRect(m_dc, &all, grey);
        DeleteObject(grey);
    }
    HDC dc() const { return m_dc; }
    COLORREF at(int x, int y) const { return GetPixel(m_dc, x, y); }
    int count(COLORREF colour) const
    {
        int n = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                n += at(x, y) == colour;
        return n;
    }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
};

struct Pixel {
    int x, y;
    COLORREF colour;
};

std::string colourText(COLORREF c)
{
    return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

// The overlay of records of the tool built into this test, on an image of
// the tests' formula with no window: drawn as into the program's context.
class OverlayDrawing : public PathInProgram {
protected:
    void SetUp() override
    {
        PathInProgram::SetUp();
        image = CorImgCreateEx(kSide, kSide, 1, IMC_GRAY, 0);
        ASSERT_GE(image, 0);
        record.mainWindow = frame;
        ASSERT_EQ(vtprof::SetProfileImage(record.profile, image), vtprof::ProfileFault::None);
    }
    void TearDown() override
    {
        CorImgControl(image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
        CorImgFree(image);
        PathInProgram::TearDown();
    }
    void setPath(vtprof::ProfileGeometry geometry, vtprof::ThickType thick, RECT path)
    {
        record.profile.geometry = geometry;
        record.profile.thickType = thick;
        ASSERT_EQ(vtprof::SetProfilePath(record.profile, path), vtprof::ProfileFault::None);
    }
    void setFreeForm(std::vector<POINT> vertices)
    {
        record.profile.geometry = vtprof::ProfileGeometry::FreeForm;
        ASSERT_EQ(vtprof::SetFreeFormVertices(record.profile, vertices.data(), static_cast<int>(vertices.size())),
            vtprof::ProfileFault::None);
        RECT path {};
        ASSERT_EQ(vtprof::SetProfilePath(record.profile, path), vtprof::ProfileFault::None);
    }
    void draw()
    {
        picture.clear();
        vtprof::DrawProfileOverlayInto(record, picture.dc());
    }
    void expectPixels(const std::vector<Pixel>& pixels, const std::string& what) const
    {
        for (const Pixel& p : pixels)
            EXPECT_EQ(colourText(picture.at(p.x, p.y)), colourText(p.colour))
                << what << " at (" << p.x << ", " << p.y << ")";
    }

    CORIMG image = -1;
    vtprof::ProfileWindow record;
    Picture picture;
};

TEST_F(OverlayDrawing, TicksStandAtTheCursorsSamplesAcrossThePath)
{
    using vtprof::ProfileGeometry;
    using vtprof::ThickType;
    struct Case {
        const char* name;
        ThickType thick;
        RECT path;
        int samples, x1, x2;
        std::vector<Pixel> pixels;
    };
    const Case cases[] = {
        // X1 at sample 40 of 81: x = 50, a vertical tick from y 40 up to
        // (not into) y 20, its black edge right, its white edge left; X2 at
        // sample 60 (x = 70) half as long, below the line only.
        {"HorizontalLine", ThickType::Normal, {10, 30, 90, 30}, 81, 40, 60,
            {{50, 40, kGreen}, {50, 35, kGreen}, {50, 21, kGreen}, {51, 35, kBlack}, {49, 35, kWhite}, {50, 41, kGrey},
                {50, 19, kGrey}, {70, 40, kGreen}, {70, 33, kGreen}, {71, 35, kBlack}, {69, 35, kWhite},
                {70, 25, kGrey},
                // The line itself: white with black borders, the handle at
                // its left end.
                {30, 30, kWhite}, {30, 29, kBlack}, {30, 31, kBlack}, {10, 30, kWhite}, {7, 27, kBlack},
                {13, 33, kBlack}}},
        // 45 degrees: X1 at (25, 25) from (19, 31) to (31, 19), its edges
        // one pixel down and up; X2 at (30, 30) from (24, 36) to the cursor.
        {"FortyFiveDegrees", ThickType::Normal, {20, 20, 30, 30}, 11, 5, 10,
            {{22, 28, kGreen}, {28, 22, kGreen}, {22, 29, kBlack}, {22, 27, kWhite}, {26, 34, kGreen}, {25, 35, kGreen},
                {32, 28, kGrey}}},
        // A band of rows: each edge has its own ticks.
        {"BandOfRows", ThickType::Horizontal, {10, 20, 90, 40}, 81, 40, 60,
            {{50, 15, kGreen}, {50, 45, kGreen}, {70, 25, kGreen}, {70, 45, kGreen}, {70, 15, kGrey}, {70, 55, kGrey}}},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(setPath(ProfileGeometry::Line, c.thick, c.path));
        ASSERT_EQ(record.profile.sampleCount, c.samples) << c.name;
        record.profile.cursorX1 = c.x1;
        record.profile.cursorX2 = c.x2;
        record.displayMode = 2;
        draw();
        expectPixels(c.pixels, c.name);
        // Outside range mode no tick is drawn.
        record.displayMode = 1;
        draw();
        EXPECT_EQ(picture.count(kGreen), 0) << c.name;
    }
}

TEST_F(OverlayDrawing, AFreeFormPathIsRedWhileDrawnAndWhiteWithABlackBorderWhenComplete)
{
    ASSERT_NO_FATAL_FAILURE(setFreeForm({{10, 10}, {60, 10}, {60, 40}}));
    record.displayMode = 0;
    record.profile.freeFormState = vtprof::FreeFormState::Drawing;
    draw();
    // The handle at the first vertex, the path drawn over it.
    expectPixels({{30, 10, kRed}, {60, 25, kRed}, {30, 9, kGrey}, {10, 10, kRed}, {8, 12, kWhite}, {7, 7, kBlack}},
        "being drawn");
    record.profile.freeFormState = vtprof::FreeFormState::Complete;
    draw();
    expectPixels({{30, 10, kWhite}, {60, 25, kWhite}}, "complete");
    EXPECT_TRUE(picture.at(30, 9) == kBlack || picture.at(30, 11) == kBlack);
    EXPECT_EQ(picture.count(kRed), 0);
    // In range mode the cursors stand on it.
    record.displayMode = 2;
    draw();
    EXPECT_GT(picture.count(kGreen), 0);
    // One vertex is no path: nothing at all.
    record.profile.freeForm.resize(1);
    draw();
    EXPECT_EQ(picture.count(kGrey), kSide * kSide);
}

TEST_F(OverlayDrawing, ACircleHasItsHandleAndChevronsAndCursorsOnItsOutline)
{
    ASSERT_NO_FATAL_FAILURE(setPath(vtprof::ProfileGeometry::Circle, vtprof::ThickType::Normal, {20, 20, 80, 60}));
    record.displayMode = 0;
    draw();
    // Wider than high: the handle at the middle of the right side
    // (80, 40); the chevrons' black and white lines beside it and left.
    expectPixels({{80, 40, kWhite}, {77, 37, kBlack}, {20, 43, kBlack}, {20, 44, kWhite}, {17, 46, kBlack},
                     {76, 34, kBlack}, {76, 33, kWhite}},
        "circle");
    EXPECT_EQ(picture.count(kGreen), 0);
    record.displayMode = 2;
    draw();
    EXPECT_GT(picture.count(kGreen), 0);
}

TEST_F(OverlayDrawing, TheReferenceIsDashedAndTheFrozenPathDottedWithoutHandles)
{
    ASSERT_NO_FATAL_FAILURE(setPath(vtprof::ProfileGeometry::Line, vtprof::ThickType::Normal, {10, 10, 90, 10}));
    record.displayMode = 0;
    record.profile.referenceOn = true;
    record.profile.referencePath = {10, 40, 90, 40};
    record.profile.freezeOn = true;
    record.profile.frozenPath = {10, 70, 90, 70};
    draw();
    for (const int y : {40, 70}) {
        int white = 0, black = 0;
        for (int x = 14; x < 86; ++x) {
            white += picture.at(x, y) == kWhite;
            black += picture.at(x, y) == kBlack;
        }
        // Gaps show the opaque black background.
        EXPECT_GT(white, 10) << y;
        EXPECT_GT(black, 10) << y;
        EXPECT_EQ(white + black, 72) << y;
        EXPECT_EQ(colourText(picture.at(7, y - 3)), colourText(kGrey)) << "no handle on " << y;
    }
    EXPECT_EQ(colourText(picture.at(50, 10)), colourText(kWhite)) << "the current path is solid";
}

// The image core without room for any block while it lives.
class NoRoom {
public:
    NoRoom() { setenv("VISTREL_MEMORY_MB", "1", 1); }
    ~NoRoom() { unsetenv("VISTREL_MEMORY_MB"); }
    NoRoom(const NoRoom&) = delete;
    NoRoom& operator=(const NoRoom&) = delete;
};

TEST_F(OverlayDrawing, ABufferThatCannotBeHadIsSaidOnceOnTheOutputWindow)
{
    ASSERT_NO_FATAL_FAILURE(setFreeForm({{10, 10}, {60, 10}, {60, 40}}));
    record.displayMode = 2;
    ClearOutput();
    testing::internal::CaptureStderr();
    int whiteWithoutRoom = -1, greenWithoutRoom = -1;
    {
        const NoRoom noRoom;
        draw();
        draw();
        whiteWithoutRoom = picture.count(kWhite);
    }
    draw();
    const int whiteWithRoom = picture.count(kWhite);
    ASSERT_NO_FATAL_FAILURE(setPath(vtprof::ProfileGeometry::Circle, vtprof::ThickType::Normal, {20, 20, 80, 60}));
    {
        const NoRoom noRoom;
        draw();
        greenWithoutRoom = picture.count(kGreen);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(whiteWithoutRoom, 0) << "the free-form outline is not drawn";
    EXPECT_GT(whiteWithRoom, 0);
    EXPECT_EQ(greenWithoutRoom, 0) << "the circle's cursors are not drawn";
    EXPECT_GT(picture.count(kWhite), 0) << "the circle itself is";
    // Said once for the profile however often it is drawn.
    EXPECT_EQ(batch_run::occurrences(err, "no memory"), 1u) << err;
    EXPECT_EQ(batch_run::occurrences(OutputText(), "no memory"), 1u) << OutputText();
    draw();
    EXPECT_GT(picture.count(kGreen), 0) << "with room again the cursors are drawn";
}

using OverlayInProgram = PathInProgram;

TEST_F(OverlayInProgram, RemovedCursorsLeaveTheImageAsItWas)
{
    // A record of the tool built into this test on a window of its own:
    // the window's repaint shows the image alone where it was invalidated.
    ASSERT_NE(openImage(), nullptr);
    vtprof::ProfileWindow record;
    record.mainWindow = frame;
    record.imageWindow = view;
    record.displayMode = 2;
    ASSERT_EQ(vtprof::SetProfileImage(record.profile, images.back()), vtprof::ProfileFault::None);
    RECT path {5, 20, 55, 20};
    ASSERT_EQ(vtprof::SetProfilePath(record.profile, path), vtprof::ProfileFault::None);
    record.profile.cursorX1 = 10; // x = 15
    record.profile.cursorX2 = 40; // x = 45
    UpdateWindow(view);
    vtsys::harness::pumpPending();
    auto shown = [&](int x, int y) {
        const POINT w = toWindow({x, y});
        return colourText(vtsys::harness::readPixel(view, w.x, w.y));
    };
    const std::string x1Image = shown(15, 25), x1Above = shown(15, 15), x2Image = shown(45, 25);
    vtprof::DrawProfileOverlay(record);
    ASSERT_EQ(shown(15, 25), colourText(kGreen));
    ASSERT_EQ(shown(45, 25), colourText(kGreen));
    // X2 alone, then X1.
    vtprof::InvalidateRangeCursors(record, 2);
    EXPECT_EQ(shown(45, 25), x2Image);
    EXPECT_EQ(shown(15, 25), colourText(kGreen));
    vtprof::InvalidateRangeCursors(record, 1);
    EXPECT_EQ(shown(15, 25), x1Image);
    EXPECT_EQ(shown(15, 15), x1Above) << "the whole tick";
    EXPECT_EQ(record.displayMode, 2) << "the mode is the record's again";
}

TEST_F(OverlayInProgram, AChangedPathLeavesNoMarksWhereItWas)
{
    // A record of the tool built into this test on an image window whose
    // profile the loaded tool does not know: only this record draws there.
    ASSERT_NE(openImage(), nullptr);
    vtprof::ProfileWindow record;
    record.mainWindow = frame;
    record.imageWindow = view;
    record.displayMode = 2;
    ASSERT_EQ(vtprof::SetProfileImage(record.profile, images.back()), vtprof::ProfileFault::None);
    RECT first {5, 10, 55, 10}, second {5, 30, 55, 30};
    ASSERT_EQ(vtprof::SetProfilePath(record.profile, first), vtprof::ProfileFault::None);
    UpdateWindow(view);
    vtsys::harness::pumpPending();
    auto shown = [&](int x, int y) {
        const POINT w = toWindow({x, y});
        return colourText(vtsys::harness::readPixel(view, w.x, w.y));
    };
    const std::string image = shown(30, 20); // no path there
    vtprof::DrawProfileOverlay(record);
    ASSERT_EQ(shown(30, 10), colourText(kWhite));
    vtprof::BeginOverlayChange(record);
    ASSERT_EQ(vtprof::SetProfilePath(record.profile, second), vtprof::ProfileFault::None);
    vtprof::EndOverlayChange(record);
    EXPECT_NE(shown(30, 10), colourText(kWhite)) << "the old path is gone";
    EXPECT_NE(shown(30, 11), colourText(kBlack)) << "its border too";
    EXPECT_EQ(shown(30, 30), colourText(kWhite));
    EXPECT_EQ(shown(30, 20), image);
}

TEST_F(OverlayInProgram, ThePathIsDrawnAfterTheImageWindowPaints)
{
    ASSERT_NO_FATAL_FAILURE(openProfile());
    ASSERT_EQ(command(kLineMove, {10, 30, 50, 30}), 0);
    ASSERT_EQ(command(kSetAttr, {kStatistics, 2}), 0);
    auto shown = [&](int x, int y) {
        InvalidateRect(view, nullptr, FALSE);
        UpdateWindow(view);
        vtsys::harness::pumpPending();
        const POINT w = toWindow({x, y});
        return colourText(vtsys::harness::readPixel(view, w.x, w.y));
    };
    // 41 samples, one a pixel: cursor i stands at x = 10 + i.
    ASSERT_EQ(samples(), 41);
    const auto [low, high] = cursors();
    ASSERT_LT(low, high);
    EXPECT_EQ(shown(10 + low, 35), colourText(kGreen));
    EXPECT_EQ(shown(10 + high, 35), colourText(kGreen));
    EXPECT_EQ(shown(30, 30), colourText(kWhite));
    ASSERT_EQ(command(kSetAttr, {kStatistics, 1}), 0);
    EXPECT_NE(shown(10 + low, 35), colourText(kGreen)) << "statistics mode shows no cursors";
    EXPECT_EQ(shown(30, 30), colourText(kWhite));
}

TEST_F(OverlayInProgram, IntoTheProgramsContextThePathIsInImageCoordinates)
{
    ASSERT_NO_FATAL_FAILURE(openProfile());
    ASSERT_EQ(command(kLineMove, {10, 30, 50, 30}), 0);
    SetZoomFactor(view, 4);
    Picture picture;
    struct {
        LONG code;
        LONG wParam;
        HDC dc;
    } relay {TE_DRAW_OVERLAY, 0, picture.dc()};
    client(view, 0, 1, TE_RELAY_A, REQ_NOTIFY_2012, reinterpret_cast<LPARAM>(&relay));
    EXPECT_EQ(colourText(picture.at(30, 30)), colourText(kWhite));
    EXPECT_EQ(colourText(picture.at(30, 29)), colourText(kBlack));
    EXPECT_EQ(colourText(picture.at(10 + cursors().first, 35)), colourText(kGreen));
    EXPECT_EQ(colourText(picture.at(30, 20)), colourText(kGrey));
}

} // namespace
} // namespace proftest::overlay
