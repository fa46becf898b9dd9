// The colour segmentation tool's property sheet in the program (its main
// frame and image windows in-process): the pages it holds for grey,
// colour and bilevel images, what closing it does to every image window,
// the statements its buttons record, the settings it writes, its placement,
// the load/save dialog without a record, the Shift key and the image
// window's mouse passed to the current page.
//
// The sheet is made on the headless backend through a test hook.  Where
// the tool's own pages are not built, blank pages stand in: they ask for
// the sheet's placement when they initialise, as the tool's pages do, and
// log the commands and messages the sheet and the tool send them.
#include "seg_test_support.h"

#include "appfw/dialog.h"
#include "corimg.h"
#include "model/toolevent.h"
#include "vtmcall32_commands.h"
#include "vtproto/segprop.h"
#include "vtproto/toolproto.h"
#include "vtutil/settings.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace segsheettest {
namespace {

using segsupport::statement;

const VtDlgItem kBlankItems[] = {{-1, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 4, 4, 60, 10}};
const VtDlgTemplate kBlankPage
    = {nullptr, 0, "page", WS_CHILD | DS_CONTROL, 0, 0, 200, 150, kBlankItems, 1, "MS Sans Serif", 8};

// What the pages heard, the tool's own and the stand-ins alike: the
// messages sent to any window of the thread while a test runs, seen by a
// thread hook before they reach the window (test-side only).
struct Heard {
    HWND window;
    UINT message;
    WPARAM wParam;
};
struct PageLog {
    std::vector<Heard> heard;
    HHOOK hook = nullptr;
    int (*restorePlacement)(HWND) = nullptr;
};
PageLog& pageLog()
{
    static PageLog log;
    return log;
}

LRESULT CALLBACK overhear(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && lParam) {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        const UINT m = sent->message;
        const bool pageNote = m == WM_NOTIFY && sent->lParam
            && reinterpret_cast<const NMHDR*>(sent->lParam)->code == appfw::PSN_SETACTIVE;
        if ((m >= 1224 && m <= 1228) || m == WM_SETCURSOR || m == WM_COMMAND || pageNote)
            pageLog().heard.push_back({sent->hwnd, pageNote ? UINT(appfw::PSN_SETACTIVE) : m, sent->wParam});
    }
    return CallNextHookEx(pageLog().hook, code, wParam, lParam);
}

// How often `window` heard `message` (any window: null), with `wParam`
// when it is not -1 (WM_COMMAND: the control id in its low word).
size_t heard(HWND window, UINT message, long wParam = -1)
{
    size_t n = 0;
    for (const Heard& h : pageLog().heard)
        if ((!window || h.window == window) && h.message == message
            && (wParam < 0 || (message == WM_COMMAND ? long(LOWORD(h.wParam)) : long(h.wParam)) == wParam))
            ++n;
    return n;
}

class StandInPage : public appfw::PropertyPage {
public:
    explicit StandInPage(int kind)
        : appfw::PropertyPage(&kBlankPage)
    {
        setCaption(kind == 0 ? "histogram" : "cube");
    }
    bool onInitDialog() override
    {
        if (pageLog().restorePlacement)
            pageLog().restorePlacement(m_hwnd);
        return true;
    }
};

appfw::PropertyPage* makeStandIn(int kind)
{
    return new StandInPage(kind);
}

int samplesOf(int type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48 ? 3 : 1;
}

class SegSheet : public ToolInProgram {
protected:
    SegSheet()
        : ToolInProgram("VTSEG32")
    {
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool("ColorSegmentation"));
        forgetSettings();
        withoutScreen = tool<int(WINAPI*)(int)>("SegSheetWithoutScreenForTest");
        standIn = tool<int(WINAPI*)(appfw::PropertyPage * (*)(int))>("SegSheetStandInPagesForTest");
        sheetWindow = tool<HWND(WINAPI*)()>("SegSheetWindowForTest");
        info = tool<int(WINAPI*)(int)>("SegSheetInfoForTest");
        loadSave = tool<HWND(WINAPI*)()>("SegLoadSaveWindowForTest");
        pageLog() = PageLog {};
        pageLog().restorePlacement = tool<int(WINAPI*)(HWND)>("SegRestoreSheetPlacementForTest");
        pageLog().hook = SetWindowsHookEx(WH_CALLWNDPROC, &overhear, nullptr, GetCurrentThreadId());
        ASSERT_TRUE(withoutScreen && standIn && sheetWindow && info && loadSave && pageLog().restorePlacement);
        withoutScreen(1);
        standIn(&makeStandIn);
    }
    void TearDown() override
    {
        // The program's exit: the sheet goes and the client slot is let go.
        BroadcastToolEvent(frame, 1, TE_APP_EXIT, 0, 0);
        if (withoutScreen)
            withoutScreen(0);
        if (standIn)
            standIn(nullptr);
        vtsys::harness::setFileDialogResponder(nullptr);
        if (pageLog().hook)
            UnhookWindowsHookEx(pageLog().hook);
        pageLog() = PageLog {};
        forgetSettings();
        closeTool();
    }

    // Nothing of the tool's is stored before or after a test.
    void forgetSettings() const
    {
        if (HKEY root = frame ? OpenRootKey(frame, 1, KEY_ALL_ACCESS) : nullptr) {
            RegDeleteKey(root, "ColorSegmentation");
            CloseRootKey(root);
        }
    }

    // An image of `type` whose samples are `value(x, y, channel)`, in a
    // window of its own (active); the window.
    HWND openImage(int type, int width, int height, int (*value)(int, int, int), CORIMG* made = nullptr)
    {
        const CORIMG image = CorImgCreate(width, height, type, 0);
        EXPECT_GE(image, 0);
        if (type != IMC_BILEVEL) {
            CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
            const int n = samplesOf(type);
            for (int y = 0; y < height; ++y) {
                auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < n; ++c)
                        row[size_t(x) * size_t(n) + size_t(c)] = uint8_t(value(x, y, c));
            }
            CorImgCloseArea(area);
        }
        if (made)
            *made = image;
        HWND window = OpenImageWindow(nullptr, image, nullptr, 0);
        EXPECT_NE(window, nullptr);
        return window;
    }
    static int ramp(int x, int y, int c) { return (x * 16 + y * 4 + c * 50) % 256; }

    // Makes the image window active as a click on its frame does.
    void activate(HWND view)
    {
        const HWND child = GetParent(view);
        SendMessage(GetParent(child), WM_MDIACTIVATE, WPARAM(child), 0);
        ASSERT_EQ(HWND(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_WINDOW, 0)) ? 1 : 0, 1);
    }

    // The tool opened from its menu item (`code` 200: by the Count/Size tool's variant).
    int openFromMenu(int code = 0)
    {
        auto entry
            = tool<int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback)>("InterfaceFunction");
        return entry ? entry(nullptr, frame, 0, 0, 0, code, nullptr) : -1;
    }

    CSegProp* prop(CORIMG image) const
    {
        auto get = tool<CSegProp*(WINAPI*)(CORIMG)>("CSegGetProp");
        return get ? get(image) : nullptr;
    }

    // A key of the settings store, -12345 when it is missing.
    int setting(const char* key) const
    {
        SettingHandle* store = OpenSetting(frame, 1, KEY_READ);
        const int value = store ? int(GetSettingInt("ColorSegmentation", key, -12345, store)) : -12345;
        if (store)
            CloseSetting(store);
        return value;
    }
    void putSetting(const char* key, int value) const
    {
        SettingHandle* store = OpenSetting(frame, 1, KEY_ALL_ACCESS);
        ASSERT_NE(store, nullptr);
        SetSettingInt("ColorSegmentation", key, value, store);
        CloseSetting(store);
    }

    static bool hasTag(CORIMG image, LONG tag)
    {
        LONG size = 0;
        return CorImgGetDataSize(image, tag, &size) == 0 && size > 0;
    }

    static size_t count(const std::string& text, const std::string& part)
    {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++n;
        return n;
    }
    std::string title() const
    {
        char text[512] = {};
        GetWindowText(sheetWindow(), text, sizeof text);
        return text;
    }

    int (*withoutScreen)(int) = nullptr;
    int (*standIn)(appfw::PropertyPage* (*)(int)) = nullptr;
    HWND (*sheetWindow)() = nullptr;
    int (*info)(int) = nullptr; // 0 pages, 1 current page, 2 pages enabled, 3 placements restored, 4 hook
    HWND (*loadSave)() = nullptr;

    HWND currentPage() const { return HWND(SendMessage(sheetWindow(), appfw::PSM_GETCURRENTPAGEHWND, 0, 0)); }
    // The page windows the sheet holds now.
    std::vector<HWND> pageWindows() const
    {
        std::vector<HWND> out;
        for (int i = 0; i < info(0); ++i)
            if (HWND p = HWND(SendMessage(sheetWindow(), appfw::PSM_INDEXTOPAGE, WPARAM(i), 0)))
                out.push_back(p);
        return out;
    }
};

// A colour image has the histogram and colour cube pages, a grey image the
// histogram page only; back on the colour image there are two again, the
// colour cube page shown when the record's page in use is 1.
TEST_F(SegSheet, GreyAndColourImagesGiveOneAndTwoPages)
{
    for (int tabPage : {0, 1}) {
        SCOPED_TRACE(tabPage);
        putSetting("TabPage", tabPage);
        CORIMG colourImage = -1;
        const HWND colour = openImage(IMC_RGB, 8, 8, &ramp, &colourImage);
        ASSERT_EQ(openFromMenu(), 1);
        ASSERT_NE(sheetWindow(), nullptr);
        EXPECT_EQ(info(0), 2);
        EXPECT_EQ(info(1), tabPage);
        const HWND grey = openImage(IMC_GRAY, 8, 8, &ramp);
        EXPECT_EQ(info(0), 1) << "a grey image has no colour cube page";
        EXPECT_EQ(info(1), 0);
        ASSERT_NO_FATAL_FAILURE(activate(colour));
        EXPECT_EQ(info(0), 2);
        EXPECT_EQ(info(1), tabPage);
        ASSERT_NE(prop(colourImage), nullptr);
        EXPECT_EQ(prop(colourImage)->pageCount, 2);
        ASSERT_NO_FATAL_FAILURE(activate(grey));
        EXPECT_EQ(info(0), 1);
        SendMessage(sheetWindow(), WM_COMMAND, IDOK, 0);
        EXPECT_EQ(sheetWindow(), nullptr);
        closeImagesUnsaved();
    }
}

// Another image made active: only the new pages are made current, the
// one of the page in use among them (the histogram page for an image
// without a record); an old page is never made current on its way out (it
// would work on the new image's record).
TEST_F(SegSheet, ARebuildMakesOnlyANewPageCurrent)
{
    struct Case {
        int firstType, secondType, tabPage;
    };
    const Case cases[] = {
        {IMC_RGB, IMC_RGB, 0},
        {IMC_RGB, IMC_RGB, 1},
        {IMC_RGB, IMC_GRAY, 1},
        {IMC_GRAY, IMC_RGB, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstType << " " << c.secondType << " " << c.tabPage);
        putSetting("TabPage", c.tabPage);
        const HWND first = openImage(c.firstType, 8, 8, &ramp);
        ASSERT_EQ(openFromMenu(), 1);
        const int firstShown = c.firstType == IMC_RGB ? c.tabPage : 0;
        EXPECT_EQ(info(1), firstShown);
        const auto rebuilt = [&](const std::function<void()>& activate, int shown) {
            const std::vector<HWND> old = pageWindows();
            pageLog().heard.clear();
            activate();
            EXPECT_EQ(info(1), shown);
            EXPECT_EQ(heard(currentPage(), appfw::PSN_SETACTIVE), 1u) << "the page shown is made current once";
            for (HWND p : old)
                EXPECT_EQ(heard(p, appfw::PSN_SETACTIVE), 0u) << "an old page was made current";
        };
        rebuilt([&] { openImage(c.secondType, 8, 8, &ramp); }, 0);
        rebuilt([&] { activate(first); }, firstShown);
        SendMessage(sheetWindow(), WM_COMMAND, IDOK, 0);
        closeImagesUnsaved();
    }
}

// A bilevel image cannot be segmented: the pages still hold the last
// image's classes, so they are disabled and the title says why; a grey
// image made active again enables them.
TEST_F(SegSheet, ABilevelImageDisablesThePagesAndSaysWhy)
{
    const HWND grey = openImage(IMC_GRAY, 8, 8, &ramp);
    ASSERT_EQ(openFromMenu(), 1);
    EXPECT_EQ(info(2), 1);
    const std::string greyTitle = title();
    EXPECT_EQ(greyTitle.rfind("色抽出 - ", 0), 0u) << greyTitle;
    openImage(IMC_BILEVEL, 8, 8, &ramp);
    EXPECT_EQ(info(2), 0);
    EXPECT_EQ(info(0), 1) << "the pages stay";
    EXPECT_NE(title().find("2値画像は色抽出できません"), std::string::npos) << title();
    const HWND page = HWND(SendMessage(sheetWindow(), appfw::PSM_GETCURRENTPAGEHWND, 0, 0));
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(IsWindowEnabled(page));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheetWindow(), 501)));
    ASSERT_NO_FATAL_FAILURE(activate(grey));
    EXPECT_EQ(info(2), 1);
    EXPECT_EQ(title(), greyTitle);
    const HWND fresh = HWND(SendMessage(sheetWindow(), appfw::PSM_GETCURRENTPAGEHWND, 0, 0));
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(IsWindowEnabled(fresh));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(sheetWindow(), 501)));
}

// Closing takes the preview down from every image window, not only from
// the active one: grey images lose their display table, colour images
// their painted copy.
TEST_F(SegSheet, ClosingRemovesThePreviewFromEveryImageWindow)
{
    auto preview = tool<int (*)()>("SegUpdatePreviewForTest");
    ASSERT_NE(preview, nullptr);
    struct Shown {
        CORIMG image;
        HWND window;
        LONG tag;
    };
    std::vector<Shown> shown;
    const int types[] = {IMC_GRAY, IMC_RGB, IMC_GRAY, IMC_RGB};
    for (int type : types) {
        CORIMG image = -1;
        const HWND window = openImage(type, 8, 8, &ramp, &image);
        if (!sheetWindow()) {
            ASSERT_EQ(openFromMenu(), 1);
        }
        ASSERT_EQ(VtSegSetRange(0, 0.0f, 200.0f), 0);
        ASSERT_EQ(VtSegPreview(2), 0); // all classes, class colour over the image
        ASSERT_EQ(preview(), 1);
        shown.push_back({image, window, type == IMC_GRAY ? SEG_TAG_DISPLAY_PALETTE : SEG_TAG_DISPLAY_IMAGE});
    }
    for (const Shown& s : shown)
        ASSERT_TRUE(hasTag(s.image, s.tag)) << s.image;
    ASSERT_NO_FATAL_FAILURE(activate(shown[1].window));
    SendMessage(sheetWindow(), WM_COMMAND, IDOK, 0);
    EXPECT_EQ(sheetWindow(), nullptr);
    for (const Shown& s : shown) {
        EXPECT_FALSE(hasTag(s.image, SEG_TAG_DISPLAY_PALETTE)) << s.image;
        EXPECT_FALSE(hasTag(s.image, SEG_TAG_DISPLAY_IMAGE)) << s.image;
    }
    // The active colour image keeps the label image Close made of its
    // classes (the redraw that follows it does not drop it).
    EXPECT_TRUE(hasTag(shown[1].image, SEG_TAG_ACTIVE_MASK));
}

// More image windows than the program's first list holds (200): closing
// still reaches every one of them.
TEST_F(SegSheet, ClosingReachesEveryWindowPastTheFirst200)
{
    auto preview = tool<int (*)()>("SegUpdatePreviewForTest");
    ASSERT_NE(preview, nullptr);
    std::vector<CORIMG> images;
    for (int i = 0; i < 201; ++i) {
        CORIMG image = -1;
        openImage(IMC_GRAY, 4, 4, &ramp, &image);
        if (!sheetWindow()) {
            ASSERT_EQ(openFromMenu(), 1);
        }
        ASSERT_EQ(VtSegSetRange(0, 0.0f, 200.0f), 0);
        ASSERT_EQ(VtSegPreview(2), 0);
        ASSERT_EQ(preview(), 1);
        images.push_back(image);
    }
    ASSERT_EQ(int(SendMessage(frame, MSG_APP_REQUEST, REQ_LIST_IMAGES, 0)), 201);
    for (CORIMG image : images)
        ASSERT_TRUE(hasTag(image, SEG_TAG_DISPLAY_PALETTE)) << image;
    SendMessage(sheetWindow(), WM_COMMAND, IDOK, 0);
    int left = 0;
    for (CORIMG image : images)
        left += hasTag(image, SEG_TAG_DISPLAY_PALETTE) ? 1 : 0;
    EXPECT_EQ(left, 0);
}

// Close, the window menu's Close and VtSegShow(0) all close the sheet and
// record "VtSegShow(0)" once.
TEST_F(SegSheet, EveryWayOfClosingRecordsVtSegShow0)
{
    struct Way {
        const char* name;
        void (*close)(HWND sheet);
    };
    const Way ways[] = {
        {"Close", [](HWND s) { SendMessage(s, WM_COMMAND, IDOK, 0); }},
        {"SC_CLOSE", [](HWND s) { SendMessage(s, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"VtSegShow(0)", [](HWND) { EXPECT_EQ(VtSegShow(0), 0); }},
    };
    openImage(IMC_GRAY, 8, 8, &ramp);
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        ASSERT_EQ(openFromMenu(), 1);
        ASSERT_NE(sheetWindow(), nullptr);
        EXPECT_EQ(info(4), 1) << "the Shift hook is set while the sheet is open";
        ResetStatementBuffer();
        w.close(sheetWindow());
        EXPECT_EQ(sheetWindow(), nullptr);
        EXPECT_EQ(info(4), 0);
        EXPECT_EQ(count(RecordedText(), statement("VtSegShow(0)")), 1u) << RecordedText();
    }
}

// New mask and Apply mask make the mask of every class and record it with
// the mask type and the class count; New mask has the page start its
// current class afresh.
TEST_F(SegSheet, NewAndApplyMaskRecordTheMaskStatement)
{
    struct Case {
        int button;
        const char* recorded;
        bool resetsClass;
    };
    // After New mask the mask's window is active and the sheet shows its
    // page, which starts its class afresh (and records that).
    const Case cases[] = {
        {501, "VtSegCreateMask(4, 0, 2)", true},
        {502, "VtSegCreateMask(5, 0, 2)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        CORIMG image = -1;
        openImage(IMC_GRAY, 8, 8, &ramp, &image);
        ASSERT_EQ(VtSegSetRange(0, 0.0f, 60.0f), 0);
        ASSERT_EQ(VtSegNew("bright"), 0);
        ASSERT_EQ(VtSegSetRange(0, 100.0f, 200.0f), 0);
        ASSERT_EQ(openFromMenu(), 1);
        ResetStatementBuffer();
        pageLog().heard.clear();
        const int windows = int(SendMessage(frame, MSG_APP_REQUEST, REQ_LIST_IMAGES, 0));
        SendMessage(sheetWindow(), WM_COMMAND, WPARAM(c.button), 0);
        EXPECT_EQ(RecordedText().rfind(statement(c.recorded), 0), 0u) << RecordedText();
        EXPECT_EQ(count(RecordedText(), statement("VtSegReset()")), c.resetsClass ? 1u : 0u) << RecordedText();
        ASSERT_NE(prop(image), nullptr);
        EXPECT_EQ(prop(image)->maskType, c.button == 501 ? 4 : 5);
        const int after = int(SendMessage(frame, MSG_APP_REQUEST, REQ_LIST_IMAGES, 0));
        EXPECT_EQ(after, c.button == 501 ? windows + 1 : windows) << "a new mask has a window of its own";
        EXPECT_EQ(heard(currentPage(), WM_COMMAND, 1022), c.resetsClass ? 1u : 0u);
        BroadcastToolEvent(frame, 1, TE_CLOSE_TOOLS, 0, 0);
        EXPECT_EQ(sheetWindow(), nullptr);
        closeImagesUnsaved();
    }
}

// The settings are written when the sheet closes: the record's values, the
// colours of the classes in use only, the page in use for colour images
// only; a record made afterwards reads them back.
TEST_F(SegSheet, SettingsAreWrittenWhenTheSheetCloses)
{
    for (int type : {IMC_GRAY, IMC_RGB}) {
        SCOPED_TRACE(type);
        forgetSettings();
        CORIMG image = -1;
        openImage(type, 8, 8, &ramp, &image);
        // The classes made before the sheet opens (with the sheet open the
        // pages make them).
        ASSERT_EQ(VtSegSetRange(0, 0.0f, 60.0f), 0);
        ASSERT_EQ(VtSegNew("second"), 0);
        ASSERT_EQ(openFromMenu(), 1);
        CSegProp* p = prop(image);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->classCount, 2);
        p->cursorSize = 7;
        p->advanced = 1;
        p->previewMode = 6;
        p->previewRange = 1;
        p->maskType = 5;
        p->sensitivity = 2;
        p->dilate = 3;
        p->degree = 4;
        p->threshold = 9;
        p->showAllChannels = 0;
        p->classes[1].red = 11;
        p->classes[1].green = 22;
        p->classes[1].blue = 33;
        EXPECT_EQ(setting("CursorSize"), -12345) << "nothing is written before the sheet closes";
        SendMessage(sheetWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
        ASSERT_EQ(sheetWindow(), nullptr);
        const std::pair<const char*, int> expected[] = {{"CursorSize", 7}, {"Advanced", 1}, {"PreviewMode", 6},
            {"PreviewRange", 1}, {"MaskType", 5}, {"Sensitivity", 2}, {"Dilate", 3}, {"Degree", 4}, {"Threshold", 9},
            {"ShowAllChannels", 0}, {"ClassColorRed[1]", 11}, {"ClassColorGreen[1]", 22}, {"ClassColorBlue[1]", 33}};
        for (const auto& [key, value] : expected)
            EXPECT_EQ(setting(key), value) << key;
        EXPECT_EQ(setting("ClassColorRed[0]"), 255) << "class 0 keeps its default red";
        EXPECT_EQ(setting("ClassColorRed[2]"), -12345) << "unused classes are not written";
        EXPECT_EQ(setting("TabPage"), type == IMC_RGB ? 1 : -12345) << "a colour record starts on the cube page";
        // A new record reads them.
        CORIMG next = -1;
        openImage(type, 8, 8, &ramp, &next);
        ASSERT_EQ(VtSegSetAttr(124, 0), 0); // SETCURSEL: any command makes the record
        const CSegProp* q = prop(next);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->cursorSize, 7);
        EXPECT_EQ(q->maskType, 5);
        EXPECT_EQ(q->sensitivity, 2);
        EXPECT_EQ(q->threshold, 9);
        EXPECT_EQ(q->classes[1].blue, 33);
        closeImagesUnsaved();
    }
}

// The counting variant starts a record at preview mode 0 whatever the
// settings say and leaves "PreviewMode" as it was when the sheet closes;
// the tool opened from its own menu reads and writes it.
TEST_F(SegSheet, TheCountingVariantNeitherReadsNorWritesPreviewMode)
{
    struct Case {
        int code;
        int startMode;
        int written;
    };
    const Case cases[] = {{200, 0, 6}, {3, 6, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        putSetting("PreviewMode", 6);
        CORIMG image = -1;
        openImage(IMC_GRAY, 8, 8, &ramp, &image);
        ASSERT_EQ(openFromMenu(c.code), 1);
        CSegProp* p = prop(image);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->previewMode, c.startMode);
        p->previewMode = 2;
        SendMessage(sheetWindow(), WM_COMMAND, IDOK, 0);
        ASSERT_EQ(sheetWindow(), nullptr);
        EXPECT_EQ(setting("PreviewMode"), c.written);
        EXPECT_EQ(setting("CursorSize"), 3) << "the other settings are written";
        closeImagesUnsaved();
    }
}

// Both pages ask for the sheet's placement when they initialise: it is
// restored once per opening, so a sheet moved after the first page stays
// where it was moved when the second page is first shown.
TEST_F(SegSheet, ThePlacementIsRestoredOncePerOpening)
{
    openImage(IMC_RGB, 8, 8, &ramp);
    putSetting("TabPage", 0);
    ASSERT_EQ(openFromMenu(), 1);
    SetWindowPos(sheetWindow(), nullptr, 120, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SendMessage(sheetWindow(), WM_COMMAND, IDOK, 0); // the placement saved
    const int before = info(3);
    ASSERT_EQ(openFromMenu(), 1);
    EXPECT_EQ(info(3), before + 1);
    RECT r {};
    GetWindowRect(sheetWindow(), &r);
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.top, 90);
    SetWindowPos(sheetWindow(), nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SendMessage(sheetWindow(), appfw::PSM_SETCURSEL, 1, 0); // the colour cube page initialises
    EXPECT_EQ(info(1), 1);
    EXPECT_EQ(info(3), before + 1);
    GetWindowRect(sheetWindow(), &r);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 30);
    SendMessage(sheetWindow(), WM_COMMAND, IDOK, 0);
    ASSERT_EQ(openFromMenu(), 1);
    EXPECT_EQ(info(3), before + 2) << "a new opening restores it again";
}

// Load and Save on the load/save dialog while the active image has no
// record (a bilevel image): the user hears that there is no segmentation
// for this image, no file is asked for, and the dialog closes.
TEST_F(SegSheet, LoadAndSaveWithoutARecordSaySo)
{
    for (int button : {1081, 1080}) {
        SCOPED_TRACE(button);
        openImage(IMC_GRAY, 8, 8, &ramp);
        ASSERT_EQ(openFromMenu(), 1);
        openImage(IMC_BILEVEL, 8, 8, &ramp);
        SendMessage(sheetWindow(), WM_COMMAND, 500, 0);
        const HWND dialog = loadSave();
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(IsWindowEnabled(sheetWindow())) << "the dialog disables the sheet";
        SendMessage(sheetWindow(), WM_COMMAND, 500, 0);
        EXPECT_EQ(loadSave(), dialog) << "a second click brings the same dialog forward";
        vtsys::harness::clearShownMessageBoxes();
        vtsys::harness::clearShownFileDialogs();
        SendMessage(dialog, WM_COMMAND, WPARAM(button), 0);
        const auto& boxes = vtsys::harness::shownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].owner, dialog);
        EXPECT_EQ(boxes[0].text, "この画像には色抽出のﾚﾝｼﾞ設定がありません｡");
        EXPECT_TRUE(vtsys::harness::shownFileDialogs().empty());
        vtsys::harness::pumpPending();
        EXPECT_EQ(loadSave(), nullptr);
        EXPECT_TRUE(IsWindowEnabled(sheetWindow()));
        SendMessage(sheetWindow(), WM_COMMAND, IDOK, 0);
        closeImagesUnsaved();
    }
}

// With a record, Save on the load/save dialog writes the range file the
// file dialog names and Load reads it into another image's record; each
// records its statement, the page shows the loaded classes (1045) and the
// dialog closes.
TEST_F(SegSheet, LoadAndSaveOnTheDialogGoThroughTheRangeFile)
{
    const std::string path = batch_run::dataFolder() + "sheet-dialog.rge";
    unlink(path.c_str());
    vtsys::harness::setFileDialogResponder(
        [path](const vtsys::harness::ShownFileDialog&) { return std::vector<std::string> {path}; });
    const auto press = [&](int button) {
        SendMessage(sheetWindow(), WM_COMMAND, 500, 0);
        const HWND dialog = loadSave();
        ASSERT_NE(dialog, nullptr);
        ResetStatementBuffer();
        pageLog().heard.clear();
        SendMessage(dialog, WM_COMMAND, WPARAM(button), 0);
        vtsys::harness::pumpPending();
        EXPECT_EQ(loadSave(), nullptr) << "the dialog closes";
    };
    CORIMG first = -1;
    openImage(IMC_GRAY, 8, 8, &ramp, &first);
    ASSERT_EQ(VtSegSetRange(0, 0.0f, 60.0f), 0);
    ASSERT_EQ(VtSegNew("bright"), 0);
    ASSERT_EQ(VtSegSetRange(0, 100.0f, 200.0f), 0);
    ASSERT_EQ(openFromMenu(), 1);
    ASSERT_NO_FATAL_FAILURE(press(1080));
    EXPECT_EQ(RecordedText(), statement("VtSegSave(\"" + path + "\",0)"));
    std::ifstream written(path);
    ASSERT_TRUE(written.good()) << "the range file is written";

    CORIMG second = -1;
    openImage(IMC_GRAY, 8, 8, &ramp, &second);
    ASSERT_NE(prop(second), nullptr);
    ASSERT_EQ(prop(second)->classCount, 1);
    ASSERT_NO_FATAL_FAILURE(press(1081));
    EXPECT_NE(RecordedText().find(statement("VtSegLoad(\"" + path + "\")")), std::string::npos) << RecordedText();
    const CSegProp* loaded = prop(second);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->classCount, 2);
    EXPECT_EQ(loaded->classes[0].low[0], 0.0f);
    EXPECT_EQ(loaded->classes[0].high[0], 60.0f);
    EXPECT_EQ(loaded->classes[1].low[0], 100.0f);
    EXPECT_EQ(loaded->classes[1].high[0], 200.0f);
    EXPECT_EQ(heard(currentPage(), WM_COMMAND, 1045), 1u);
    vtsys::harness::setFileDialogResponder(nullptr);
    unlink(path.c_str());
}

// Shift pressed and released over the sheet: the current page hears
// WM_SETCURSOR each time without a mouse move (the histogram page then
// shows its zoom-out or zoom-in cursor).
TEST_F(SegSheet, ShiftSendsSetCursorToTheCurrentPage)
{
    openImage(IMC_GRAY, 8, 8, &ramp);
    ASSERT_EQ(openFromMenu(), 1);
    pageLog().heard.clear();
    vtsys::harness::keyDown(VK_SHIFT);
    vtsys::harness::pumpPending();
    vtsys::harness::keyUp(VK_SHIFT);
    vtsys::harness::pumpPending();
    EXPECT_EQ(heard(currentPage(), WM_SETCURSOR), 2u);
}

// The image window's mouse reaches the current page while a pick tool is
// armed on the record's image: with the pick tool (1062) every event, with
// the subtract tool (1063) all but the button down.
TEST_F(SegSheet, TheImageWindowsMouseReachesTheCurrentPage)
{
    auto client = tool<int(WINAPI*)(HWND, int, int, UINT, WPARAM, LPARAM)>("CSegClientProc");
    ASSERT_NE(client, nullptr);
    struct Case {
        int activeTool;
        UINT event;
        int answer;
        UINT sent; // 0: none
    };
    const Case cases[] = {
        {1062, WM_MOUSEMOVE, 1, 1226},
        {1062, WM_NCMOUSEMOVE, 1, 1227},
        {1062, WM_LBUTTONDOWN, 1, 1228},
        {1062, WM_LBUTTONUP, 1, 1224},
        {1063, WM_MOUSEMOVE, 1, 1226},
        {1063, WM_LBUTTONDOWN, 0, 0},
        {1063, WM_LBUTTONUP, 1, 1225},
        {0, WM_MOUSEMOVE, 0, 0},
        {0, WM_LBUTTONUP, 0, 0},
    };
    CORIMG image = -1;
    const HWND window = openImage(IMC_GRAY, 8, 8, &ramp, &image);
    ASSERT_EQ(openFromMenu(), 1);
    CSegProp* p = prop(image);
    ASSERT_NE(p, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.activeTool << " " << c.event);
        p->activeTool = c.activeTool;
        pageLog().heard.clear();
        EXPECT_EQ(client(window, 0, 0, c.event, 0, MAKELPARAM(3, 4)), c.answer);
        for (UINT m = 1224; m <= 1228; ++m)
            EXPECT_EQ(heard(nullptr, m), m == c.sent ? 1u : 0u) << m;
        EXPECT_EQ(heard(currentPage(), c.sent), c.sent ? 1u : 0u);
    }
    p->activeTool = 0;
}

// The image windows' events reach the sheet: a disabled main window
// disables it, a frame change builds its pages anew for the active image,
// so does a redraw after the image's samples changed (a redraw alone, as
// the tool's own previews ask for, leaves the pages), closing all tools
// closes it.
TEST_F(SegSheet, TheImageWindowsEventsReachTheSheet)
{
    auto client = tool<int(WINAPI*)(HWND, int, int, UINT, WPARAM, LPARAM)>("CSegClientProc");
    ASSERT_NE(client, nullptr);
    CORIMG image = -1;
    const HWND view = openImage(IMC_RGB, 8, 8, &ramp, &image);
    ASSERT_EQ(openFromMenu(), 1);
    client(view, 0, 0, WM_ENABLE, 0, 0);
    EXPECT_FALSE(IsWindowEnabled(sheetWindow()));
    client(view, 0, 0, WM_ENABLE, 1, 0);
    EXPECT_TRUE(IsWindowEnabled(sheetWindow()));
    struct Case {
        const char* name;
        UINT event;
        bool changeSamples;
        bool rebuilt;
    };
    const Case cases[] = {
        {"frame changed", TE_FRAME_CHANGED, false, true},
        {"redrawn", 1027, false, false},
        {"changed and redrawn", 1027, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.changeSamples) {
            CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
            ASSERT_NE(area, nullptr);
            static_cast<uint8_t*>(CorImgGetRowPtr(area, 0))[0] ^= 0xFF;
            CorImgCloseArea(area);
        }
        const std::vector<HWND> old = pageWindows();
        ASSERT_FALSE(old.empty());
        client(view, 0, 0, c.event, 0, 0);
        for (HWND p : old)
            EXPECT_EQ(IsWindow(p) ? 1 : 0, c.rebuilt ? 0 : 1) << "whether the pages are made anew";
        EXPECT_EQ(info(0), 2);
    }
    client(view, 0, 0, TE_CLOSE_TOOLS, 0, 0);
    EXPECT_EQ(sheetWindow(), nullptr);
}

// The sheet stays while another image window is open and goes with the
// last one.
TEST_F(SegSheet, ClosingTheLastImageWindowDestroysTheSheet)
{
    const HWND first = openImage(IMC_GRAY, 8, 8, &ramp);
    const HWND second = openImage(IMC_RGB, 8, 8, &ramp);
    ASSERT_EQ(openFromMenu(), 1);
    const int32_t prompt = programSettings().prfPromptClose;
    programSettings().prfPromptClose = 0;
    SendMessage(GetParent(second), WM_CLOSE, 0, 0);
    EXPECT_NE(sheetWindow(), nullptr);
    EXPECT_EQ(info(0), 1) << "the grey image left";
    SendMessage(GetParent(first), WM_CLOSE, 0, 0);
    programSettings().prfPromptClose = prompt;
    EXPECT_EQ(sheetWindow(), nullptr);
}

// ---- A session on the sheet replayed ----

// Three bands: red (x 0..7), green (8..15) and blue (16..23), eight rows.
int bands(int x, int, int c)
{
    const int band = x / 8;
    return c == band ? 200 : 30;
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A session as a user has it on the sheet: three classes, one per band,
// their ranges typed on the histogram page, one pick on the colour cube
// page, a new mask.  The statements it records, replayed headless on the
// same image, give the same record (the range file, class by class and
// cube cell by cube cell) and the same mask, pixel by pixel.
TEST_F(SegSheet, ASessionOnTheSheetReplaysHeadlessToTheSameRecordAndMask)
{
    putSetting("TabPage", 0);
    CORIMG image = -1;
    const HWND view = openImage(IMC_RGB, 24, 8, &bands, &image);
    ResetStatementBuffer();
    ASSERT_EQ(openFromMenu(3), 1);
    // The colour cube page stands in while the tool's own is not built: the
    // session then has no pick (a stand-in records nothing).
    const bool cubePage = info(5) == 0;
    SetWindowPos(sheetWindow(), nullptr, 3000, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    auto page = [&] { return HWND(SendMessage(sheetWindow(), appfw::PSM_GETCURRENTPAGEHWND, 0, 0)); };
    const auto typeRange = [&](int channel, double low, double high) {
        SendMessage(page(), WM_COMMAND, WPARAM(1002 + channel), 0);
        // The high bound first: the low edit takes no value above it.
        for (auto [id, value] : {std::pair {1012, high}, std::pair {1011, low}}) {
            HWND edit = GetDlgItem(page(), id);
            ASSERT_NE(edit, nullptr) << id;
            SendMessage(edit, 1030, 0, reinterpret_cast<LPARAM>(&value));
            SendMessage(page(), WM_COMMAND, MAKEWPARAM(id, 3), reinterpret_cast<LPARAM>(edit));
        }
    };
    for (int band = 0; band < 3; ++band) {
        if (band > 0)
            SendMessage(page(), WM_COMMAND, 1016, 0); // New
        for (int ch = 0; ch < 3; ++ch)
            ASSERT_NO_FATAL_FAILURE(typeRange(ch, ch == band ? 150 : 0, ch == band ? 255 : 100));
    }
    // The colour cube page: the add tool armed and one pick on the green band.
    if (cubePage) {
        SendMessage(sheetWindow(), appfw::PSM_SETCURSEL, 1, 0);
        SendMessage(page(), WM_COMMAND, 1062, 0);
        auto client = tool<int(WINAPI*)(HWND, int, int, UINT, WPARAM, LPARAM)>("CSegClientProc");
        ASSERT_NE(client, nullptr);
        vtsys::harness::mouseMove(view, 12, 4);
        client(view, 0, 0, WM_LBUTTONUP, 0, MAKELPARAM(12, 4));
    }
    // The classes as typed: band k's channel k from 150, the others to 100.
    const CSegProp* typed = prop(image);
    ASSERT_NE(typed, nullptr);
    ASSERT_EQ(typed->classCount, 3);
    for (int k = 0; k < 3; ++k)
        for (int ch = 0; ch < 3; ++ch) {
            SCOPED_TRACE(testing::Message() << "class " << k << " channel " << ch);
            EXPECT_EQ(typed->classes[k].low[ch], ch == k ? 150.0f : 0.0f);
            EXPECT_EQ(typed->classes[k].high[ch], ch == k ? 255.0f : 100.0f);
        }
    const std::string folder = batch_run::dataFolder();
    const std::string here = folder + "session-here.rge", there = folder + "session-replayed.rge";
    ASSERT_EQ(VtSegSave(here.c_str(), 0), 0);
    const bool hadCube = prop(image)->cube != nullptr;
    const std::string beforeMask = RecordedText();
    SendMessage(sheetWindow(), WM_COMMAND, 501, 0); // New mask
    std::vector<int> mask;
    {
        const CORIMG made = CORIMG(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0));
        ASSERT_GT(made, 0);
        ASSERT_NE(made, image);
        // A colour image's new mask is its copy painted as the preview is
        // (24-bit); every sample counts.
        ASSERT_EQ(CorImgTypeOf(made), IMC_RGB);
        CORAREA area = CorImgOpenArea(made, COR_ACCESS_READ, nullptr);
        ASSERT_NE(area, nullptr);
        for (int y = 0; y < 8; ++y) {
            const auto* row = static_cast<const uint8_t*>(CorImgGetRowPtr(area, y));
            for (int x = 0; x < 72; ++x)
                mask.push_back(row[x]);
        }
        CorImgCloseArea(area);
    }
    SendMessage(sheetWindow(), WM_COMMAND, IDOK, 0);
    const std::string recorded = RecordedText();
    if (cubePage) {
        ASSERT_NE(recorded.find("VtSegSelectArea"), std::string::npos) << recorded;
    }
    ASSERT_NE(recorded.find("VtSegCreateMask(4, 0, 3)"), std::string::npos) << recorded;

    std::string body = "Sub Main()\r\n"
                       " Dim doc As Long, hv As Long, x As Integer, y As Integer, c As Integer, line As String\r\n"
                       " Dim whole(0 To 3) As Long, row(0 To 71) As Integer, painted(0 To 71) As Integer\r\n"
                       " doc = VtWsCreate(24, 8, 72, IMC_RGB)\r\n"
                       " whole(2) = 24: whole(3) = 8\r\n"
                       " hv = VtDocOpenVri(-3, 2, whole(0))\r\n"
                       " For x = 0 To 23: For c = 0 To 2\r\n"
                       "  row(x * 3 + c) = 30: If c = x \\ 8 Then row(x * 3 + c) = 200\r\n"
                       " Next c: Next x\r\n"
                       " For y = 0 To 7: r = VtDocPutLine(hv, y, row(0), 0): Next y\r\n"
                       " r = VtDocCloseVri(hv)\r\n";
    body += batch_run::macroLines(beforeMask);
    body += " r = VtSegSave(\"" + there + "\", 0)\r\n";
    body += batch_run::macroLines(recorded.substr(beforeMask.size()));
    body += " whole(2) = 24: whole(3) = 8\r\n"
            " hv = VtDocOpenVri(-3, 1, whole(0))\r\n"
            " For y = 0 To 7\r\n"
            "  r = VtDocGetLine(hv, y, painted(0))\r\n"
            "  line = \"\"\r\n"
            "  For x = 0 To 71: line = line & CStr(painted(x)) & \" \": Next x\r\n"
            "  Print line\r\n"
            " Next y\r\n"
            " r = VtDocCloseVri(hv)\r\n"
            "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Main", "Dim r As Long, ret As Long\r\n" + body);
    EXPECT_EQ(o.status, 0) << o.err;
    std::string expected;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 72; ++x)
            expected += std::to_string(mask[size_t(y * 72 + x)]) + " ";
        expected += "\n";
    }
    EXPECT_EQ(o.out, expected) << body << o.err;
    // Without a cube the division count a range file names is the one the
    // library made its last cube at, for any image: another test in this
    // process may have made one.  It says nothing of this record then.
    const auto record = [&](const std::string& path) {
        std::string text = fileText(path);
        const std::string key = "# Color Cube Divisions: ";
        const size_t at = text.find(key);
        if (!hadCube && at != std::string::npos)
            text.erase(at, text.find('\n', at) - at + 1);
        return text;
    };
    EXPECT_EQ(record(there), record(here)) << body;
}

// Without a screen VtSegShow(2) makes the colour cube the page in use and
// VtSegSelectArea picks in it, as the sheet's colour cube page does: the
// statements a pick on that page records replay headless to a cube.
TEST(SegSheetHeadless, ACubePickReplaysWithoutTheSheet)
{
    const std::string path = batch_run::dataFolder() + "headless-cube.rge";
    unlink(path.c_str());
    const batch_run::Outcome o = batch_run::runMacro("Main",
        "Sub Main()\r\n"
        " Dim doc As Long, hv As Long, x As Integer, y As Integer, r As Long\r\n"
        " Dim whole(0 To 3) As Long, row(0 To 23) As Integer\r\n"
        " doc = VtWsCreate(8, 4, 72, IMC_RGB)\r\n"
        " whole(2) = 8: whole(3) = 4\r\n"
        " hv = VtDocOpenVri(-3, 2, whole(0))\r\n"
        " For x = 0 To 7: row(x * 3) = 200: row(x * 3 + 1) = 30: row(x * 3 + 2) = 30: Next x\r\n"
        " For y = 0 To 3: r = VtDocPutLine(hv, y, row(0), 0): Next y\r\n"
        " r = VtDocCloseVri(hv)\r\n"
        " Show \"show\", VtSegShow(2)\r\n"
        " Show \"pick\", VtSegSelectArea(SEG_SELADD, 4, 3, 2, 3)\r\n"
        " Show \"save\", VtSegSave(\""
            + path
            + "\", 0)\r\n"
              "End Sub\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "show 0\npick 0\nsave 0\n") << o.err;
    EXPECT_NE(fileText(path).find("# RGB Color Cube Based:"), std::string::npos) << fileText(path);
    unlink(path.c_str());
}

// ---- The sheet opened by the Count/Size tool ----

// Three squares of 200 and two of 100 on 0, 8 x 8 each, apart.
int squares(int x, int y, int)
{
    const bool top = y >= 4 && y < 12, bottom = y >= 30 && y < 38;
    const bool column = (x >= 4 && x < 12) || (x >= 20 && x < 28) || (x >= 36 && x < 44);
    if (top && column)
        return 200;
    if (bottom && ((x >= 4 && x < 12) || (x >= 20 && x < 28)))
        return 100;
    return 0;
}

// The Count/Size tool's range selection opens the sheet; two ranges are
// taken there (the bright and the middle squares) and Close hands them
// back: Count/Size counts the five squares, and the statements recorded,
// replayed headless on the same image, count the same five.
TEST_F(SegSheet, RangesTakenOnTheSheetForCountSizeReplayToTheSameCount)
{
    openImage(IMC_GRAY, 64, 64, &squares);
    HMODULE blob = LoadLibrary("VTBLOB32");
    ASSERT_NE(blob, nullptr);
    const auto dialog = [] { return FindWindow(nullptr, "ｶｳﾝﾄ/ｻｲｽﾞ"); };
    const auto click = [&](int id) {
        SendMessage(GetDlgItem(dialog(), id), BM_CLICK, 0, 0);
        vtsys::harness::pumpPending();
    };
    auto entry = reinterpret_cast<int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback)>(
        GetProcAddress(blob, "InterfaceFunction"));
    ASSERT_NE(entry, nullptr);
    ResetStatementBuffer();
    entry(nullptr, frame, 0, 0, 0, 1000, nullptr);
    vtsys::harness::pumpPending();
    ASSERT_NE(dialog(), nullptr);
    click(1027); // manual ranges
    click(1029); // select: the sheet opens
    ASSERT_NE(sheetWindow(), nullptr) << "the range selection opens the sheet";
    const CORIMG image = CORIMG(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0));
    CSegProp* p = prop(image);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->openedByCounting, SEG_OPENED_BY_COUNTING);
    // The two ranges as picks on the histogram page leave them.
    p->classCount = 2;
    p->classes[0].low[0] = 180;
    p->classes[0].high[0] = 255;
    p->classes[1].low[0] = 80;
    p->classes[1].high[0] = 120;
    p->classes[0].defined = p->classes[1].defined = 1;
    SendMessage(sheetWindow(), WM_COMMAND, IDOK, 0);
    EXPECT_EQ(sheetWindow(), nullptr);
    EXPECT_EQ(p->openedByCounting, 0);
    ASSERT_TRUE(IsWindowVisible(dialog())) << "the Count/Size window is back";
    click(1001); // Count
    char total[32] = {};
    GetDlgItemText(dialog(), 1025, total, sizeof total);
    EXPECT_STREQ(total, "5");
    const std::string recorded = RecordedText();
    ASSERT_NE(recorded.find("VtBlbMultiRanges"), std::string::npos) << recorded;
    // The sheet's end is the selection's end, which Count/Size records: a
    // "VtSegShow(0)" after its ranges would replace them in the replay by
    // a new segmentation record's first class.
    EXPECT_EQ(recorded.find("VtSegShow(0)"), std::string::npos) << recorded;
    DestroyWindow(dialog());

    std::string body
        = "Dim r As Long, ret As Long, vtICal(0 To 31) As Single\r\n"
          "Sub Main()\r\n"
          " Dim doc As Long, hv As Long, x As Integer, y As Integer, n As Long\r\n"
          " Dim whole(0 To 3) As Long, row(0 To 63) As Integer\r\n"
          " doc = VtWsCreate(64, 64, 72, IMC_GRAY)\r\n"
          " whole(2) = 64: whole(3) = 64\r\n"
          " hv = VtDocOpenVri(-3, 2, whole(0))\r\n"
          " For y = 0 To 63\r\n"
          "  For x = 0 To 63\r\n"
          "   row(x) = 0\r\n"
          "   If y >= 4 And y < 12 And ((x >= 4 And x < 12) Or (x >= 20 And x < 28) Or (x >= 36 And x < 44)) "
          "Then row(x) = 200\r\n"
          "   If y >= 30 And y < 38 And ((x >= 4 And x < 12) Or (x >= 20 And x < 28)) Then row(x) = 100\r\n"
          "  Next x\r\n"
          "  r = VtDocPutLine(hv, y, row(0), 0)\r\n"
          " Next y\r\n"
          " r = VtDocCloseVri(hv)\r\n";
    body += batch_run::macroLines(recorded);
    body += " Print \"count \" & VtBlbCount()\r\n"
            "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Main", body);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "count 5\n") << body << o.err;
    FreeLibrary(blob);
}

} // namespace
} // namespace segsheettest
