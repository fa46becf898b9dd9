// The colour channel tool in the program (its main frame and image windows
// in-process): extraction from a sequence with a frame range, merges into
// an existing image within its area of interest with one undo step per
// channel, merges stopped half way, and the statements recorded.
#include "tool_in_program.h"

#include "appfw/dialog.h"
#include "corimg.h"
#include "kspfx/host.h"
#include "kspfx/kspfx.h"
#include "model/aoistate.h"
#include "model/imagewin.h"
#include "model/undo.h"
#include "opxaoi.h"
#include "vtproto/toolproto.h"
#include "vtsys/harness.h"

#include <functional>
#include <string>
#include <vector>

namespace colrtest {
namespace {

using Rule = std::function<int(int x, int y, int frame, int sample)>;

int typeOf(CORIMG image)
{
    LONG type = -1;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    return int(type);
}

int samplesOf(int type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48 ? 3 : 1;
}

bool wide(int type)
{
    return type == IMC_GRAY12 || type == IMC_GRAY16 || type == IMC_RGB36 || type == IMC_RGB48;
}

void draw(CORIMG image, int frames, const Rule& rule)
{
    const int type = typeOf(image), n = samplesOf(type);
    RECT whole {};
    CorImgControl(image, COR_CTL_RECT, 0, 0, &whole);
    const int size[2] = {int(whole.right - whole.left + 1), int(whole.bottom - whole.top + 1)};
    for (int f = 0; f < frames; ++f) {
        const CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, f);
        ASSERT_NE(area, nullptr);
        for (int y = 0; y < size[1]; ++y) {
            void* row = CorImgGetRowPtr(area, y);
            for (int x = 0; x < size[0]; ++x)
                for (int s = 0; s < n; ++s) {
                    const int v = rule(x, y, f, s);
                    if (wide(type))
                        static_cast<uint16_t*>(row)[x * n + s] = uint16_t(v);
                    else
                        static_cast<uint8_t*>(row)[x * n + s] = uint8_t(v);
                }
        }
        CorImgCloseArea(area);
    }
}

// Every sample of a frame, row after row.
std::vector<int> samples(CORIMG image, int frame = 0)
{
    const int type = typeOf(image), n = samplesOf(type);
    RECT whole {};
    CorImgControl(image, COR_CTL_RECT, 0, 0, &whole);
    const int size[2] = {int(whole.right - whole.left + 1), int(whole.bottom - whole.top + 1)};
    std::vector<int> out;
    const CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, frame);
    if (!area)
        return out;
    for (int y = 0; y < size[1]; ++y) {
        const void* row = CorImgGetRowPtr(area, y);
        for (int x = 0; x < size[0] * n; ++x)
            out.push_back(wide(type) ? static_cast<const uint16_t*>(row)[x] : static_cast<const uint8_t*>(row)[x]);
    }
    CorImgCloseArea(area);
    return out;
}

struct Progress {
    int begun = 0;
    int steps = 0;
    int cancelAtBegin = -1; // the report begun this many times cancels at its first step
    int cancelAtStep = -1;  // a step report of this value (or past it) cancels
};

Progress& progress()
{
    static Progress p;
    return p;
}

int WINAPI progressCallback(int code, LPARAM a, LPARAM, LPARAM)
{
    Progress& p = progress();
    if (code == 0)
        ++p.begun;
    if (code != 4)
        return 0;
    ++p.steps;
    if (p.cancelAtBegin >= 0 && p.begun >= p.cancelAtBegin)
        return 1;
    return p.cancelAtStep >= 0 && a >= p.cancelAtStep ? 1 : 0;
}

class ColrProgram : public ToolInProgram {
protected:
    ColrProgram()
        : ToolInProgram("VTCOLR32")
    {
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool());
        exec = tool<MacroExecFunctionProc>("MacroExecFunction");
        ASSERT_NE(exec, nullptr);
        progress() = {};
    }
    void TearDown() override { closeTool(); }

    CORIMG open(int w, int h, int frames, int type, const Rule& rule, HWND* window = nullptr)
    {
        const CORIMG image = CorImgCreateEx(w, h, frames, type, 0);
        EXPECT_GE(image, 0);
        draw(image, frames, rule);
        HWND view = OpenImageWindow(nullptr, image, nullptr, 0);
        EXPECT_NE(view, nullptr);
        if (window)
            *window = view;
        return image;
    }

    LONG docOf(HWND window) const
    {
        return LONG(SendMessage(frame, MSG_APP_REQUEST, REQ_WINDOW_DOC_ID, reinterpret_cast<LPARAM>(window)));
    }
    HWND windowOf(LONG doc) const
    {
        return reinterpret_cast<HWND>(SendMessage(frame, MSG_APP_REQUEST, REQ_WINDOW_BY_DOC_ID, doc));
    }
    CORIMG imageOf(LONG doc) const
    {
        return CORIMG(SendMessage(frame, MSG_APP_REQUEST, REQ_WINDOW_IMAGE, reinterpret_cast<LPARAM>(windowOf(doc))));
    }

    LONG command(int number, const std::vector<LONG_PTR>& values)
    {
        MacroRequest args {};
        args.size = sizeof args;
        args.argCount = static_cast<SHORT>(values.size());
        args.command = DWORD(number);
        for (size_t i = 0; i < values.size(); ++i)
            args.values[i] = values[i];
        ProgressCallback callback = &progressCallback;
        return exec(frame, number, &args, &callback);
    }

    MacroExecFunctionProc exec = nullptr;
};

// A sequence of 5 frames with the frame range 1..3 in use: each channel
// becomes an image of 3 frames (frames 1, 2, 3 of the source) with its
// frame range on over all of them.
TEST_F(ColrProgram, ExtractionFromASequenceWithAFrameRange)
{
    const CORIMG seq = open(6, 4, 5, IMC_RGB, [](int x, int y, int f, int s) { return x + 10 * y + 50 * s + f; });
    COR_FRAME_RANGE range {1, 3, 1};
    ASSERT_EQ(CorImgControl(seq, COR_CTL_SET_FRAME_RANGE, 0, 0, &range), 0);
    const LONG last = command(7000, {0, 0, 8 + 1 + 4});
    ASSERT_GT(last, 0);
    for (const auto& [doc, channel] : {std::pair<LONG, int> {last - 1, 0}, {last, 2}}) {
        SCOPED_TRACE(channel);
        const CORIMG grey = imageOf(doc);
        ASSERT_GE(grey, 0);
        LONG frames = 0;
        CorImgControl(grey, COR_CTL_FRAME_COUNT, 0, 0, &frames);
        EXPECT_EQ(frames, 3);
        COR_FRAME_RANGE got {};
        CorImgControl(grey, COR_CTL_FRAME_RANGE, 0, 0, &got);
        EXPECT_EQ(got.first, 0);
        EXPECT_EQ(got.count, 3);
        EXPECT_NE(got.on, 0);
        for (int k = 0; k < 3; ++k) {
            const std::vector<int> px = samples(grey, k);
            ASSERT_EQ(px.size(), 24u);
            EXPECT_EQ(px[0], 50 * channel + 1 + k);
            EXPECT_EQ(px[23], 5 + 30 + 50 * channel + 1 + k);
        }
    }
    // The progress report counted the frames.
    EXPECT_GE(progress().steps, 3);
}

// Three channels merged into an existing image change only its area of
// interest; each channel is one undo step: the first undo gives the third
// channel back, the first two stay merged.
TEST_F(ColrProgram, MergeIntoAnExistingImageChangesItsAreaOfInterestAndUndoesPerChannel)
{
    HWND destWindow = nullptr;
    const CORIMG dest = open(
        8, 6, 1, IMC_RGB, [](int x, int y, int, int s) { return 100 + x + y + s; }, &destWindow);
    const RECT box {2, 1, 4, 3}; // inclusive
    // Drawn on the window while it is the active one, which makes it the
    // image's area of interest.
    ASSERT_NE(SetWindowRect(destWindow, box), nullptr);
    SetWindowAoiType(destWindow, 1);
    SendMessage(frame, MSG_APP_REQUEST, REQ_GET_AOI, 0);
    const std::vector<int> before = samples(dest);
    std::vector<LONG> docs;
    for (int v : {10, 20, 30}) {
        HWND w = nullptr;
        open(
            8, 6, 1, IMC_GRAY, [v](int, int, int, int) { return v; }, &w);
        docs.push_back(docOf(w));
    }
    ASSERT_EQ(command(7030, {docOf(destWindow), docs[0], docs[1], docs[2], 0, 0}), docOf(destWindow));
    const std::vector<int> after = samples(dest);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            for (int s = 0; s < 3; ++s) {
                const size_t i = size_t((y * 8 + x) * 3 + s);
                const bool inside = x >= 2 && x <= 4 && y >= 1 && y <= 3;
                EXPECT_EQ(after[i], inside ? 10 * (s + 1) : before[i]) << x << "," << y << "," << s;
            }
    ImageWindowRecord* record = GetImageWindowRecord(destWindow);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(UndoSlotByMacro(destWindow, 0, 0), 0);
    const std::vector<int> undone = samples(dest);
    for (size_t i = 0; i < undone.size(); ++i) {
        const int s = int(i % 3);
        EXPECT_EQ(undone[i], s == 2 ? before[i] : after[i]) << i;
    }
}

// A merge stopped at its second channel (single frame, the report of the
// second channel cancelled) or at its second frame leaves the destination
// as it was and answers -1000.
TEST_F(ColrProgram, AMergeCancelledHalfWayLeavesTheDestinationAsItWas)
{
    struct Case {
        const char* name;
        int frames;
        int cancelAtBegin, cancelAtStep;
    };
    const Case cases[] = {{"one frame, at the second channel", 1, 2, -1}, {"three frames, at the second", 3, -1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND destWindow = nullptr;
        const CORIMG dest = open(
            16, 64, c.frames, IMC_RGB, [](int x, int y, int f, int s) { return x + y + s + f; }, &destWindow);
        std::vector<LONG> docs;
        for (int v : {1, 2, 3}) {
            HWND w = nullptr;
            const CORIMG g = open(
                16, 64, c.frames, IMC_GRAY, [v](int, int, int, int) { return 200 + v; }, &w);
            if (c.frames > 1) {
                COR_FRAME_RANGE range {0, c.frames, 1};
                CorImgControl(g, COR_CTL_SET_FRAME_RANGE, 0, 0, &range);
            }
            docs.push_back(docOf(w));
        }
        if (c.frames > 1) {
            COR_FRAME_RANGE range {0, c.frames, 1};
            CorImgControl(dest, COR_CTL_SET_FRAME_RANGE, 0, 0, &range);
        }
        std::vector<std::vector<int>> before;
        for (int f = 0; f < c.frames; ++f)
            before.push_back(samples(dest, f));
        progress() = {};
        progress().cancelAtBegin = c.cancelAtBegin;
        progress().cancelAtStep = c.cancelAtStep;
        EXPECT_EQ(command(7030, {docOf(destWindow), docs[0], docs[1], docs[2], 0, 0}), -1000);
        for (int f = 0; f < c.frames; ++f)
            EXPECT_EQ(samples(dest, f), before[size_t(f)]) << "frame " << f;
        closeImagesUnsaved();
    }
}

// Images of 1 x 1 and 65536 x 1: every command works on the whole row.
TEST_F(ColrProgram, ImagesOfOnePixelAndOfTheWidestRow)
{
    for (const int width : {1, 65536}) {
        SCOPED_TRACE(width);
        HWND colourWindow = nullptr;
        const CORIMG colour = open(
            width, 1, 1, IMC_RGB, [](int x, int, int, int s) { return (x + 60 * s) % 256; }, &colourWindow);
        const LONG last = command(7000, {0, 0, 15});
        ASSERT_GT(last, 0);
        const CORIMG blue = imageOf(last);
        const std::vector<int> b = samples(blue);
        ASSERT_EQ(b.size(), size_t(width));
        EXPECT_EQ(b.back(), (width - 1 + 120) % 256);
        // The three channels merged into a new image give the colours back.
        const LONG merged = command(7030, {0, last - 2, last - 1, last, 0, 1});
        ASSERT_GT(merged, 0);
        EXPECT_EQ(samples(imageOf(merged)), samples(colour));
        // A transform into a new image and back in place comes back within
        // one level.
        SendMessage(frame, WM_MDIACTIVATE, 0, 0);
        const LONG hsv = command(7020, {2, 0, 1});
        ASSERT_GT(hsv, 0);
        ASSERT_EQ(command(7020, {0, 2, 0}), hsv);
        const std::vector<int> back = samples(imageOf(hsv)), want = samples(colour);
        ASSERT_EQ(back.size(), want.size());
        for (size_t i = 0; i < back.size(); ++i)
            ASSERT_NEAR(back[i], want[i], 3) << i;
        closeImagesUnsaved();
    }
}

// The sheet in the program: extracting two channels from the Extract page
// records 8 plus their mask (11 for channels 1 and 2); with no colour
// image open the Merge page takes a new image and lets no other be
// chosen; the page shown last is the first shown at the next opening.
TEST_F(ColrProgram, SheetRecordsExtractionAndKeepsItsChoices)
{
    using MenuEntry = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);
    const auto menu = tool<MenuEntry>("InterfaceFunction");
    ASSERT_NE(menu, nullptr);
    {
        CkSetting fresh(frame, "ColorChannel");
        for (const char* key : {"LastTab", "ExtractCh0", "ExtractCh1", "ExtractCh2"})
            fresh.SetInt(key, 0);
    }
    const CORIMG colour = open(8, 4, 1, IMC_RGB, [](int x, int, int, int s) { return 30 * x + s; });
    ResetStatementBuffer();
    menu(nullptr, frame, 0, 0, 0, 0, nullptr);
    HWND sheet = FindWindow(nullptr, "Colour Channels");
    ASSERT_NE(sheet, nullptr);
    SendMessage(sheet, appfw::PSM_SETCURSEL, 0, 0);
    HWND page = reinterpret_cast<HWND>(SendMessage(sheet, appfw::PSM_GETCURRENTPAGEHWND, 0, 0));
    ASSERT_NE(page, nullptr);
    SendDlgItemMessage(page, 1003, CB_SETCURSEL, 0, 0);
    SendMessage(page, WM_COMMAND, MAKEWPARAM(1003, CBN_SELCHANGE), 0);
    for (int id : {1011, 1012}) {
        CheckDlgButton(page, id, BST_CHECKED);
        SendMessage(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }
    SendMessage(sheet, WM_COMMAND, MAKEWPARAM(appfw::IDC_SHEET_APPLY, BN_CLICKED), 0);
    EXPECT_NE(RecordedText().find("VtCmChannelExtract(CM_RGB, CM_RGB, 11)"), std::string::npos) << RecordedText();
    const CORIMG green = pfx::ActiveImage(frame);
    EXPECT_EQ(samples(green),
        (std::vector<int> {1, 31, 61, 91, 121, 151, 181, 211, 1, 31, 61, 91, 121, 151, 181, 211, 1, 31, 61, 91, 121,
            151, 181, 211, 1, 31, 61, 91, 121, 151, 181, 211}));
    // Only grey images left: the Merge page takes a new image.
    for (const pfx::ImageWindow& w : pfx::ImageWindows(frame))
        if (w.image == colour)
            SendMessage(w.window, WM_CLOSE, 0, 0);
    SendMessage(sheet, appfw::PSM_SETCURSEL, 1, 0);
    page = reinterpret_cast<HWND>(SendMessage(sheet, appfw::PSM_GETCURRENTPAGEHWND, 0, 0));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(page, 1019), BST_CHECKED);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1019)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1018)));
    SendMessage(sheet, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_FALSE(IsWindow(sheet));
    const CkSetting kept(frame, "ColorChannel");
    EXPECT_EQ(kept.GetInt("LastTab", -1), 1);
    EXPECT_EQ(kept.GetInt("ExtractCh0", -1), 1);
    EXPECT_EQ(kept.GetInt("ExtractCh1", -1), 1);
    EXPECT_EQ(kept.GetInt("ExtractCh2", -1), 0);
}

// The pick button: a click on an image window of a colour image chooses it
// in the page's list; a click elsewhere chooses nothing.
TEST_F(ColrProgram, PickingChoosesTheClickedColourImage)
{
    using MenuEntry = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);
    const auto menu = tool<MenuEntry>("InterfaceFunction");
    ASSERT_NE(menu, nullptr);
    HWND first = nullptr;
    open(
        64, 64, 1, IMC_RGB, [](int, int, int, int) { return 9; }, &first);
    open(64, 64, 1, IMC_RGB, [](int, int, int, int) { return 99; });
    menu(nullptr, frame, 0, 0, 0, 0, nullptr);
    HWND sheet = FindWindow(nullptr, "Colour Channels");
    ASSERT_NE(sheet, nullptr);
    SendMessage(sheet, appfw::PSM_SETCURSEL, 2, 0);
    HWND page = reinterpret_cast<HWND>(SendMessage(sheet, appfw::PSM_GETCURRENTPAGEHWND, 0, 0));
    ASSERT_NE(page, nullptr);
    auto chosen = [&] {
        char text[300] = {};
        GetDlgItemText(page, 1022, text, sizeof text);
        return std::string(text);
    };
    const std::string firstTitle = pfx::WindowTitle(frame, first);
    ASSERT_NE(chosen(), firstTitle);
    auto clickAt = [&](POINT screen) {
        SendMessage(page, WM_COMMAND, MAKEWPARAM(1002, BN_CLICKED), 0);
        ScreenToClient(page, &screen);
        SendMessage(page, WM_LBUTTONUP, 0, MAKELPARAM(screen.x, screen.y));
    };
    RECT sheetRect {};
    GetWindowRect(sheet, &sheetRect);
    clickAt(POINT {sheetRect.left + 5, sheetRect.bottom - 5});
    EXPECT_NE(chosen(), firstTitle);
    // The corner of its window that the later window (cascaded below and
    // to the right) leaves uncovered.
    RECT r {};
    GetWindowRect(GetParent(first), &r);
    clickAt(POINT {r.left + 6, r.top + 6});

    EXPECT_EQ(chosen(), firstTitle);
    SendMessage(sheet, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

// Channel extraction from the page and every transform record their
// statements: VtCmTransform with its constants, also when a command ran.
TEST_F(ColrProgram, TransformRecordsItsStatement)
{
    open(4, 4, 1, IMC_RGB, [](int x, int, int, int s) { return 40 * x + s; });
    ResetStatementBuffer();
    ASSERT_GT(command(7020, {2, 1, 1}), 0);
    EXPECT_NE(RecordedText().find("VtCmTransform(CM_HSV, CM_HSI, 1)"), std::string::npos) << RecordedText();
}

// The sheet left at the right edge or the foot of a larger screen opens
// again wholly on the work area of a 1024 x 768 screen (the screen less
// the task bar's 40 rows at its foot), against that edge; one left where
// it fits there opens where it was left.
TEST_F(ColrProgram, TheSheetReopensWhollyOnASmallerScreen)
{
    using MenuEntry = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);
    const auto menu = tool<MenuEntry>("InterfaceFunction");
    ASSERT_NE(menu, nullptr);
    open(16, 16, 1, IMC_RGB, [](int, int, int, int) { return 9; });
    const struct {
        const char* name;
        bool atRight, atFoot; // left 10 pixels from that edge of a 1600 x 1200 screen, else at 100
    } cases[] = {
        {"bottom right", true, true},
        {"right edge", true, false},
        {"foot", false, true},
        {"where it fits", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vtsys::harness::setScreenSize(1600, 1200);
        menu(nullptr, frame, 0, 0, 0, 0, nullptr);
        HWND sheet = FindWindow(nullptr, "Colour Channels");
        ASSERT_NE(sheet, nullptr);
        RECT r {};
        GetWindowRect(sheet, &r);
        const int width = r.right - r.left, height = r.bottom - r.top;
        SetWindowPos(sheet, nullptr, c.atRight ? 1600 - width - 10 : 100, c.atFoot ? 1200 - height - 10 : 100, 0, 0,
            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessage(sheet, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        ASSERT_FALSE(IsWindow(sheet));

        vtsys::harness::setScreenSize(1024, 768);
        menu(nullptr, frame, 0, 0, 0, 0, nullptr);
        sheet = FindWindow(nullptr, "Colour Channels");
        ASSERT_NE(sheet, nullptr);
        GetWindowRect(sheet, &r);
        EXPECT_EQ(r.left, c.atRight ? 1024 - width : 100);
        EXPECT_EQ(r.top, c.atFoot ? 728 - height : 100);
        EXPECT_EQ(r.right - r.left, width);
        EXPECT_EQ(r.bottom - r.top, height);
        SendMessage(sheet, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    vtsys::harness::setScreenSize(1280, 1024);
}

} // namespace
} // namespace colrtest
