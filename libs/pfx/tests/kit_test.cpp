// The kit's parts against a main window of the test's own that answers the
// application requests and takes the recorded statements as the main
// program does (the request codes and records of vtproto/).
#include "kspfx/kspfx.h"
#include "kspfx/profile.h"
#include "kspfx/taskmenu.h"
#include "kspfx/tool.h"

#include "vtproto/apprequest.h"

#include <vtsys/harness.h>
#include <vtsys/winreg.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// What the fake main window answers and what it was sent.
struct FakeProgram {
    int windows = 0;           // image windows shown
    bool answersEx = true;     // REQ_LIST_IMAGES_EX answered
    bool templateMode = false; // REQ_TEMPLATE_RUNNING
    std::string title;         // REQ_WINDOW_TEXT
    std::string registryKey;   // REQ_GET_REGISTRY_KEY
    std::string profilePath;   // REQ_GET_PROFILE_PATH: the whole buffer is its to fill
    int active = -1;           // the active image window (index), -1 for none
    std::vector<std::pair<WPARAM, LPARAM>> requests;
    std::vector<std::pair<WPARAM, std::string>> recorded;
};

FakeProgram& program()
{
    static FakeProgram p;
    return p;
}

// Image window i: core image 1000 + i, window handle 0x10000 + i.
HWND windowOf(int i)
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10000 + i));
}

LRESULT CALLBACK mainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    FakeProgram& p = program();
    if (message == MSG_MACRO_RECORD) {
        p.recorded.emplace_back(wParam, reinterpret_cast<const char*>(lParam));
        return 1;
    }
    if (message == MSG_NEXT_UNIQUE_ID)
        return 4000 + static_cast<LRESULT>(wParam);
    if (message != MSG_APP_REQUEST)
        return DefWindowProc(window, message, wParam, lParam);
    p.requests.emplace_back(wParam, lParam);
    switch (wParam) {
    case 4242:
        return lParam * 2;
    case REQ_LIST_IMAGES:
        if (auto* list = reinterpret_cast<ImageListRequest*>(lParam)) {
            list->count = std::min(p.windows, IMAGE_LIST_CAPACITY);
            for (int i = 0; i < list->count; ++i) {
                list->image[i] = 1000 + i;
                list->window[i] = windowOf(i);
            }
        }
        return p.windows;
    case REQ_LIST_IMAGES_EX: {
        if (!p.answersEx || !lParam)
            return 0;
        auto* list = reinterpret_cast<ImageListExRequest*>(lParam);
        const int n = std::min(p.windows, list->capacity);
        for (int i = 0; i < n; ++i) {
            list->images[i] = 1000 + i;
            list->windows[i] = windowOf(i);
        }
        list->capacity = n;
        return p.windows;
    }
    case REQ_WINDOW_TEXT: {
        auto* request = reinterpret_cast<WindowTextRequest*>(lParam);
        std::strncpy(request->name, p.title.c_str(), static_cast<size_t>(request->size) - 1);
        return 1;
    }
    case REQ_TEMPLATE_RUNNING:
        return p.templateMode ? 1 : 0;
    case REQ_POINTS_TO_IMAGE: {
        // Window client points at zoom 2 over an image scrolled by (10, 4).
        auto* request = reinterpret_cast<PointListRequest*>(lParam);
        if (request->window != windowOf(0))
            return 0;
        for (int i = 0; i < request->count; ++i)
            request->imagePoints[i] = POINT {request->windowPoints[i].x / 2 + 10, request->windowPoints[i].y / 2 + 4};
        return 0;
    }
    case REQ_GET_REGISTRY_KEY:
        if (lParam)
            std::snprintf(reinterpret_cast<char*>(lParam), REQ_REGISTRY_KEY_SIZE, "%s", p.registryKey.c_str());
        return 1;
    case REQ_GET_PROFILE_PATH:
        std::memcpy(reinterpret_cast<char*>(lParam), p.profilePath.data(),
            std::min(p.profilePath.size(), static_cast<size_t>(REQ_TEXT_BUFFER_SIZE)));
        return 1;
    case REQ_ACTIVE_WINDOW:
        return p.active < 0 ? 0 : static_cast<LRESULT>(vtHandleId(windowOf(p.active)));
    case REQ_ACTIVE_IMAGE:
        return p.active < 0 ? 0 : 1000 + p.active;
    case REQ_WINDOW_IMAGE:
        for (int i = 0; i < p.windows; ++i)
            if (reinterpret_cast<HWND>(lParam) == windowOf(i))
                return 1000 + i;
        return 0;
    default:
        return 0;
    }
}

class KitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program() = FakeProgram {};
        WNDCLASS wc {};
        wc.lpfnWndProc = mainProc;
        wc.lpszClassName = "KitTestMain";
        RegisterClass(&wc);
        main = CreateWindowEx(
            0, "KitTestMain", "Main", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override
    {
        if (main)
            DestroyWindow(main);
    }
    HWND main = nullptr;
};

TEST_F(KitTest, TheProfilePathIsTheOneTheProgramGivesCutBeforeTheBuffersLastByte)
{
    program().profilePath = std::string("/home/user/.config/vistrel/VTWIN32.INI") + '\0';
    EXPECT_EQ(pfx::ProfilePath(main), "/home/user/.config/vistrel/VTWIN32.INI");
    program().profilePath = std::string(REQ_TEXT_BUFFER_SIZE, 'a');
    EXPECT_EQ(pfx::ProfilePath(main), std::string(REQ_TEXT_BUFFER_SIZE - 1, 'a'));
    EXPECT_EQ(pfx::ProfilePath(nullptr), "") << "without a main window there is none";
}

TEST_F(KitTest, RequestReachesTheMainWindowAndBringsItsAnswer)
{
    EXPECT_EQ(pfx::Request(main, 4242, 21), 42);
    ASSERT_EQ(program().requests.size(), 1u);
    EXPECT_EQ(program().requests[0].first, 4242u);
    EXPECT_EQ(program().requests[0].second, 21);
}

// A tool's window activated (by the mouse or otherwise) becomes the
// program's front window and its tool's slot the active one; a tool
// without a slot sends none; a window losing the activation sends nothing.
TEST_F(KitTest, AnActivatedToolWindowTakesTheFront)
{
    const HWND window = reinterpret_cast<HWND>(static_cast<intptr_t>(0x1234));
    const LPARAM asArgument = reinterpret_cast<LPARAM>(window);
    const struct {
        const char* name;
        WPARAM activation;
        int slot;
        std::vector<std::pair<WPARAM, LPARAM>> requests;
    } cases[] = {
        {"activated", WA_ACTIVE, 3, {{REQ_SET_FRONT_WINDOW, asArgument}, {REQ_SET_ACTIVE_SLOT, 3}}},
        {"clicked", MAKEWPARAM(WA_CLICKACTIVE, 1), 0, {{REQ_SET_FRONT_WINDOW, asArgument}, {REQ_SET_ACTIVE_SLOT, 0}}},
        {"no slot", WA_ACTIVE, -1, {{REQ_SET_FRONT_WINDOW, asArgument}}},
        {"deactivated", WA_INACTIVE, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        program().requests.clear();
        EXPECT_EQ(pfx::TakeFrontWhenActivated(main, window, c.activation, c.slot), !c.requests.empty());
        EXPECT_EQ(program().requests, c.requests);
    }
}

TEST_F(KitTest, RequestWithoutALiveMainWindowAnswersNothing)
{
    EXPECT_EQ(pfx::Request(nullptr, 4242, 21), 0);
    DestroyWindow(main);
    const HWND gone = main;
    main = nullptr;
    EXPECT_EQ(pfx::Request(gone, 4242, 21), 0);
    EXPECT_EQ(pfx::Record(gone, "VtAppUpdateDoc(-3)"), 0);
    EXPECT_TRUE(program().requests.empty());
    EXPECT_TRUE(program().recorded.empty());
}

// A posted request is queued: the main window sees it only once the
// thread's messages are dispatched, with its code and argument.
TEST_F(KitTest, PostedRequestReachesTheMainWindowOnlyAfterTheCall)
{
    ASSERT_TRUE(pfx::Post(main, 4242, 21));
    EXPECT_TRUE(program().requests.empty());
    MSG msg;
    for (int i = 0; i < 100 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
        DispatchMessage(&msg);
    ASSERT_EQ(program().requests.size(), 1u);
    EXPECT_EQ(program().requests[0].first, 4242u);
    EXPECT_EQ(program().requests[0].second, 21);
}

TEST_F(KitTest, PostWithoutALiveMainWindowQueuesNothing)
{
    EXPECT_FALSE(pfx::Post(nullptr, 4242, 21));
    DestroyWindow(main);
    const HWND gone = main;
    main = nullptr;
    EXPECT_FALSE(pfx::Post(gone, 4242, 21));
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, MSG_APP_REQUEST, MSG_APP_REQUEST, PM_REMOVE));
    EXPECT_TRUE(program().requests.empty());
}

// The plain list holds 200 windows; past that the whole list comes through
// REQ_LIST_IMAGES_EX, and when that is not answered the plain list's first
// 200 stand.
TEST_F(KitTest, ImageWindowsFallBackToTheLongListPastThePlainOne)
{
    struct Case {
        int windows;
        bool answersEx;
        int listed;
        bool askedEx;
    };
    const Case cases[] = {
        {0, true, 0, false},
        {3, true, 3, false},
        {IMAGE_LIST_CAPACITY, true, IMAGE_LIST_CAPACITY, false},
        {IMAGE_LIST_CAPACITY + 1, true, IMAGE_LIST_CAPACITY + 1, true},
        {450, true, 450, true},
        {450, false, IMAGE_LIST_CAPACITY, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.windows << " windows, long list answered: " << c.answersEx);
        program().windows = c.windows;
        program().answersEx = c.answersEx;
        program().requests.clear();
        const std::vector<pfx::ImageWindow> list = pfx::ImageWindows(main);
        ASSERT_EQ(static_cast<int>(list.size()), c.listed);
        for (int i = 0; i < c.listed; ++i) {
            EXPECT_EQ(list[static_cast<size_t>(i)].image, 1000 + i);
            EXPECT_EQ(list[static_cast<size_t>(i)].window, windowOf(i));
        }
        bool askedEx = false;
        for (const auto& r : program().requests)
            askedEx = askedEx || r.first == REQ_LIST_IMAGES_EX;
        EXPECT_EQ(askedEx, c.askedEx);
        EXPECT_EQ(pfx::ImageWindowCount(main), c.windows);
        EXPECT_EQ(static_cast<int>(pfx::ImageWindowHandles(main).size()), c.listed);
    }
}

TEST_F(KitTest, WindowTitleIsTheProgramsAnswerCutToItsBuffer)
{
    program().title = "Sample 1.tif";
    EXPECT_EQ(pfx::WindowTitle(main, windowOf(0)), "Sample 1.tif");
    program().title = std::string(400, 'x');
    EXPECT_EQ(pfx::WindowTitle(main, windowOf(0)), std::string(REQ_TEXT_BUFFER_SIZE - 1, 'x'));
}

// The program answers 0 for no window or image; the kit answers null and
// -1, and asks nothing for a null window.
TEST_F(KitTest, TheActiveWindowAndImageAndAWindowsImage)
{
    program().windows = 3;
    EXPECT_EQ(pfx::ActiveWindow(main), nullptr);
    EXPECT_EQ(pfx::ActiveImage(main), -1);
    program().active = 1;
    EXPECT_EQ(pfx::ActiveWindow(main), windowOf(1));
    EXPECT_EQ(pfx::ActiveImage(main), 1001);
    EXPECT_EQ(pfx::WindowImage(main, windowOf(2)), 1002);
    EXPECT_EQ(pfx::WindowImage(main, windowOf(7)), -1);
    const size_t asked = program().requests.size();
    EXPECT_EQ(pfx::WindowImage(main, nullptr), -1);
    EXPECT_EQ(program().requests.size(), asked);
    EXPECT_EQ(pfx::ActiveWindow(nullptr), nullptr);
    EXPECT_EQ(pfx::ActiveImage(nullptr), -1);
    EXPECT_EQ(pfx::WindowImage(nullptr, windowOf(2)), -1);
}

TEST_F(KitTest, RecordSendsTheStatementWithItsKind)
{
    pfx::Record(main, "VtFftForward(1, 0)");
    pfx::Record(main, "a = 1", MACRO_KIND_PLAIN);
    pfx::Record(main, "VtFftShow(1)", MACRO_KIND_CONFIRM);
    const std::vector<std::pair<WPARAM, std::string>> expected {
        {MACRO_KIND_RESULT, "VtFftForward(1, 0)"}, {MACRO_KIND_PLAIN, "a = 1"}, {MACRO_KIND_CONFIRM, "VtFftShow(1)"}};
    EXPECT_EQ(program().recorded, expected);
}

TEST(KitGuard, AnExceptionBecomesTheRefusalAndIsSaid)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(pfx::Guarded("Entry", -7, []() -> int { throw std::runtime_error("broken"); }), -7);
    EXPECT_EQ(pfx::Guarded("Other", -1, []() -> int { throw 3; }), -1);
    EXPECT_EQ(pfx::Guarded("Fine", -1, [] { return 5; }), 5);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Entry"), std::string::npos) << said;
    EXPECT_NE(said.find("broken"), std::string::npos) << said;
    EXPECT_NE(said.find("Other"), std::string::npos) << said;
    EXPECT_EQ(said.find("Fine"), std::string::npos) << said;
}

// ---- A tool declared with the kit's entries ----

struct Settings {
    int size = 3;
};

class SampleTool : public pfx::Tool {
public:
    int menu(const pfx::MenuCall& call) override
    {
        if (call.code == 99)
            throw std::bad_alloc();
        lastMenuCode = call.code;
        return 0;
    }
    int event(HWND, int, int, UINT event, WPARAM, LPARAM) override
    {
        if (event == 7)
            throw std::runtime_error("event");
        return static_cast<int>(event) + 1;
    }
    int lastMenuCode = 0;
    Settings settings;
    bool templateSeen = false;
};

LONG serveSize(const MacroCall& call)
{
    SampleTool& tool = pfx::The<SampleTool>();
    tool.templateSeen = tool.templateMode();
    Settings asked {static_cast<int>(call.request->values[0])};
    if (!tool.decide(asked, [](Settings& shown) {
            shown.size += 100; // the user's change in the dialog
            return shown.size != 107;
        }))
        return 1;
    tool.settings = asked;
    tool.record("VtSampleSize(" + std::to_string(asked.size) + ")");
    return 0;
}

LONG serveThrow(const MacroCall&)
{
    throw std::length_error("too long");
}

constexpr MacroHandlerEntry kSampleHandlers[] = {
    {100, "VtSampleSize", &serveSize},
    {200, "VtSampleThrow", &serveThrow},
};

// A tool whose definition answers 0 for numbers it does not serve.
class QuietTool : public pfx::Tool {
public:
    LONG unknownCommand(const MacroCall&) override { return 0; }
};

// A tool that notes its idle processing (count and entry depth) and whose
// command 300 brings events of its client procedure, as a window that the
// command shows would, and whose event 20 runs command 300 in turn.
class NestingTool : public pfx::Tool {
public:
    void idle(LONG count) override
    {
        idles.push_back({count, entryDepth()});
        if (throwInIdle)
            throw std::runtime_error("idle");
    }
    int event(HWND, int, int, UINT event, WPARAM, LPARAM) override;
    std::vector<std::pair<LONG, LONG>> idles;
    std::vector<LONG> depths; // at each event
    bool throwInIdle = false;
};

LONG serveNested(const MacroCall& call);

constexpr MacroHandlerEntry kNestingHandlers[] = {
    {300, "VtSampleNested", &serveNested},
};

} // namespace

PFX_MACRO_ENTRY(NestingMacroExec, NestingTool, kNestingHandlers)
PFX_CLIENT_PROC(nestingClientProc, NestingTool)

namespace {

LONG serveNested(const MacroCall& call)
{
    NestingTool& tool = pfx::The<NestingTool>();
    const LONG events = call.request ? static_cast<LONG>(call.request->values[0]) : 0;
    for (LONG i = 0; i < events; ++i)
        nestingClientProc(nullptr, 0, 1, 10, 0, 0);
    return tool.entryDepth();
}

int NestingTool::event(HWND, int, int, UINT event, WPARAM, LPARAM)
{
    depths.push_back(entryDepth());
    if (event == 20) {
        MacroRequest request {};
        request.argCount = 1;
        request.values[0] = 1;
        return NestingMacroExec(nullptr, 300, &request, nullptr);
    }
    return 0;
}

} // namespace

PFX_MACRO_ENTRY(QuietMacroExec, QuietTool, kSampleHandlers)
PFX_INTERFACE_FUNCTION(SampleTool)
PFX_MACRO_ENTRY(SampleMacroExec, SampleTool, kSampleHandlers)
PFX_CLIENT_PROC(sampleClientProc, SampleTool)
PFX_EXPORT(int, SampleTwice, (int value), (value), -1)
{
    if (value < 0)
        throw std::invalid_argument("negative");
    return 2 * value;
}

namespace {

int runSize(HWND main, int size)
{
    MacroRequest request {};
    request.argCount = 1;
    request.values[0] = size;
    return SampleMacroExec(main, 100, &request, nullptr);
}

TEST_F(KitTest, MacroEntryDispatchesThroughTheTableInTheToolsTemplateMode)
{
    SampleTool& tool = pfx::The<SampleTool>();
    struct Case {
        bool templateMode;
        int size;
        int answer;
        int kept;
    };
    // Template mode: the dialog shows the command's settings, the user
    // changes them (+100) and confirms, or cancels (at 7).
    const Case cases[] = {{false, 5, 0, 5}, {true, 5, 0, 105}, {true, 7, 1, 105}, {false, 7, 0, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "template " << c.templateMode << ", size " << c.size);
        program().templateMode = c.templateMode;
        EXPECT_EQ(runSize(main, c.size), c.answer);
        EXPECT_EQ(tool.templateSeen, c.templateMode);
        EXPECT_EQ(tool.settings.size, c.kept);
        EXPECT_FALSE(tool.templateMode()) << "template mode lasts one command";
        EXPECT_EQ(tool.mainWindow(), main);
    }
    ASSERT_EQ(program().recorded.size(), 3u);
    EXPECT_EQ(program().recorded[1].second, "VtSampleSize(105)");
    // The high word of a command number is no part of it.
    program().templateMode = false;
    MacroRequest request {};
    request.argCount = 1;
    request.values[0] = 9;
    EXPECT_EQ(SampleMacroExec(main, 0x30000 | 100, &request, nullptr), 0);
    EXPECT_EQ(tool.settings.size, 9);
    EXPECT_EQ(SampleMacroExec(main, 150, &request, nullptr), MACRO_UNKNOWN_COMMAND);
    // A tool may answer numbers outside its table as its definition says;
    // the numbers in it still reach their handlers.
    EXPECT_EQ(QuietMacroExec(main, 150, &request, nullptr), 0);
    EXPECT_EQ(QuietMacroExec(main, 0x30000 | 150, &request, nullptr), 0);
    EXPECT_EQ(QuietMacroExec(main, 100, &request, nullptr), 0);
    EXPECT_EQ(program().recorded.back().second, "VtSampleSize(9)");
}

TEST_F(KitTest, GuardedEntriesAnswerTheirRefusalOnAnException)
{
    testing::internal::CaptureStderr();
    MacroRequest request {};
    EXPECT_EQ(SampleMacroExec(main, 200, &request, nullptr), pfx::kMacroRefused);
    EXPECT_EQ(InterfaceFunction(nullptr, main, 0, 0, 0, 99, nullptr), -1);
    EXPECT_EQ(sampleClientProc(main, 0, 0, 7, 0, 0), 0);
    EXPECT_EQ(SampleTwice(-1), -1);
    const std::string said = testing::internal::GetCapturedStderr();
    for (const char* entry : {"SampleMacroExec", "InterfaceFunction", "sampleClientProc", "SampleTwice"})
        EXPECT_NE(said.find(entry), std::string::npos) << entry << " in: " << said;
    // And without one, the tool's answers.
    EXPECT_EQ(InterfaceFunction(nullptr, main, 0, 0, 0, 4, nullptr), 0);
    EXPECT_EQ(pfx::The<SampleTool>().lastMenuCode, 4);
    EXPECT_EQ(sampleClientProc(main, 0, 0, 11, 0, 0), 12);
    EXPECT_EQ(SampleTwice(21), 42);
}

// Entries nest: a command whose window's events come back into the
// library, an event that runs a command.  The count is 1 in the outermost
// entry and one more in each nested one; the idle processing runs once
// after the outermost returns, with the counts 0 and 1, and what it throws
// is said and changes no answer.
TEST_F(KitTest, IdleProcessingRunsOnceAfterTheOutermostOfNestedEntries)
{
    NestingTool& tool = pfx::The<NestingTool>();
    const std::vector<std::pair<LONG, LONG>> once = {{0, 0}, {1, 0}};
    MacroRequest request {};
    request.argCount = 1;
    request.values[0] = 3;
    EXPECT_EQ(NestingMacroExec(main, 300, &request, nullptr), 1);
    EXPECT_EQ(tool.depths, (std::vector<LONG> {2, 2, 2}));
    EXPECT_EQ(tool.idles, once);
    EXPECT_EQ(tool.entryDepth(), 0);

    tool.idles.clear();
    tool.depths.clear();
    EXPECT_EQ(nestingClientProc(main, 0, 1, 20, 0, 0), 2) << "the command inside the event ran at depth 2";
    EXPECT_EQ(tool.depths, (std::vector<LONG> {1, 3}));
    EXPECT_EQ(tool.idles, once);

    tool.idles.clear();
    tool.throwInIdle = true;
    testing::internal::CaptureStderr();
    request.values[0] = 0;
    EXPECT_EQ(NestingMacroExec(main, 300, &request, nullptr), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    tool.throwInIdle = false;
    EXPECT_NE(said.find("idle processing"), std::string::npos) << said;
    EXPECT_EQ(tool.idles.size(), 1u) << "the idle processing stops at what it throws";
    EXPECT_EQ(tool.entryDepth(), 0);
}

// A tool whose command 400 says a failure (bit 1 of its argument) and then
// runs itself nested with 0 (bit 2) or 1 (bit 4); after each command it
// notes whether that command said one.
class SayingTool : public pfx::Tool {
public:
    LONG endCommand(const MacroCall&, const char* name, LONG result) override
    {
        ends.emplace_back(name, saidInCommand());
        return result;
    }
    std::vector<std::pair<std::string, bool>> ends;
};

LONG serveSay(const MacroCall& call);

constexpr MacroHandlerEntry kSayingHandlers[] = {
    {400, "VtSampleSay", &serveSay},
};

} // namespace

PFX_MACRO_ENTRY(SayingMacroExec, SayingTool, kSayingHandlers)

namespace {

LONG runSay(HWND main, int flags)
{
    MacroRequest request {};
    request.argCount = 1;
    request.values[0] = flags;
    return SayingMacroExec(main, 400, &request, nullptr);
}

LONG serveSay(const MacroCall& call)
{
    const auto flags = static_cast<int>(call.request->values[0]);
    if (flags & 1)
        pfx::The<SayingTool>().countSaid();
    if (flags & 2)
        runSay(call.mainWindow, 0);
    if (flags & 4)
        runSay(call.mainWindow, 1);
    return -1;
}

// A command knows whether it said a failure itself (or through a command
// nested in it), whatever earlier or nested commands said.
TEST_F(KitTest, ACommandKnowsWhetherItSaidAFailure)
{
    SayingTool& tool = pfx::The<SayingTool>();
    using Ends = std::vector<std::pair<std::string, bool>>;
    struct Case {
        int flags;
        Ends ends; // innermost first
    };
    const Case cases[] = {
        {0, {{"VtSampleSay", false}}},
        {1, {{"VtSampleSay", true}}},
        {0, {{"VtSampleSay", false}}}, // the last command's saying is not this one's
        {4, {{"VtSampleSay", true}, {"VtSampleSay", true}}},
        {3, {{"VtSampleSay", false}, {"VtSampleSay", true}}},
        {2, {{"VtSampleSay", false}, {"VtSampleSay", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        tool.ends.clear();
        EXPECT_EQ(runSay(main, c.flags), -1);
        EXPECT_EQ(tool.ends, c.ends);
    }
}

} // namespace

namespace {

// A task as the framework's: it answers the event number plus one.
struct SampleTask {
    int ClientProc(HWND, int, int, UINT event, WPARAM, LPARAM) { return static_cast<int>(event) + 1; }
};

TEST(KitTaskEvent, EventsReachTheTaskAndTheExitEndsIt)
{
    SampleTask task;
    struct Case {
        SampleTask* task;
        UINT event;
        int answer;
        bool dropped;
    };
    const Case cases[] = {
        {&task, WM_PAINT, WM_PAINT + 1, false},
        {&task, TE_IMAGE_CLOSED, TE_IMAGE_CLOSED + 1, false},
        {&task, TE_APP_EXIT, TE_APP_EXIT + 1, true},
        {nullptr, TE_APP_EXIT, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "event " << c.event << (c.task ? "" : " without a task"));
        bool dropped = false;
        EXPECT_EQ(pfx::TaskEvent(c.task, nullptr, 0, 0, c.event, 0, 0, [&] { dropped = true; }), c.answer);
        EXPECT_EQ(dropped, c.dropped);
    }
}

// A task of the framework that counts the tasks alive.
int g_liveTasks = 0;
struct CountedTask : CkPluginTask {
    explicit CountedTask(HWND main)
        : CkPluginTask(main, "Counted")
    {
        ++g_liveTasks;
    }
    ~CountedTask() override { --g_liveTasks; }
    BOOL OnShowTaskDlg(BOOL) override { return TRUE; }
};
struct CountedTool : pfx::TaskTool<CountedTask> { };

// A task made for a main window that is gone (the program closed it, a
// second main window came) is dropped when the task is next asked for, and
// a new one serves the live main window.
TEST(KitTaskTool, ATaskOfAMainWindowThatIsGoneIsDropped)
{
    HWND first = CreateWindow("STATIC", "first main", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND second = CreateWindow("STATIC", "second main", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(first && second);
    {
        CountedTool tool;
        tool.Enter(first, nullptr);
        CountedTask* made = tool.task(true);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->MainWindow(), first);
        EXPECT_EQ(tool.task(false), made);
        DestroyWindow(first);
        EXPECT_EQ(tool.task(false), nullptr);
        EXPECT_EQ(g_liveTasks, 0);
        tool.Enter(second, nullptr);
        CountedTask* again = tool.task(true);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->MainWindow(), second);
        EXPECT_EQ(g_liveTasks, 1);
        tool.dropTask();
    }
    EXPECT_EQ(g_liveTasks, 0);
    DestroyWindow(second);
}

// A task that counts how often its dialog was asked to show.
struct ShownTask : CkPluginTask {
    explicit ShownTask(HWND main)
        : CkPluginTask(main, "Shown")
    {
    }
    BOOL OnShowTaskDlg(BOOL show) override
    {
        shown += show ? 1 : 0;
        return TRUE;
    }
    int shown = 0;
};
struct ShownTool : pfx::TaskTool<ShownTask> { };

// The menu item of such a tool: code 1 makes the task and shows its dialog
// (0); any other code is refused (-1) and shows nothing, making no task.
TEST(KitTaskTool, MenuCodeOneShowsTheTasksDialogAndOtherCodesAreRefused)
{
    HWND main = CreateWindow("STATIC", "main", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(main, nullptr);
    ShownTool tool;
    for (const int code : {-1, 0, 2, 1001}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(pfx::ShowTaskFromMenu(tool, pfx::MenuCall {nullptr, main, 0, 0, 0, code, nullptr}), -1);
        EXPECT_EQ(tool.task(false), nullptr);
    }
    EXPECT_EQ(pfx::ShowTaskFromMenu(tool, pfx::MenuCall {nullptr, main, 0, 0, 0, 1, nullptr}), 0);
    ASSERT_NE(tool.task(false), nullptr);
    EXPECT_EQ(tool.task(false)->MainWindow(), main);
    EXPECT_EQ(tool.task(false)->shown, 1);
    EXPECT_EQ(pfx::ShowTaskFromMenu(tool, pfx::MenuCall {nullptr, main, 0, 0, 0, 1, nullptr}), 0);
    EXPECT_EQ(tool.task(false)->shown, 2);
    tool.dropTask();
    DestroyWindow(main);
}

} // namespace

// The macro language writes a double quote inside a string literal as two.
TEST(KitQuote, TextBecomesAStringLiteralOfTheMacroLanguage)
{
    const struct {
        const char* text;
        const char* literal;
    } cases[] = {
        {"T520", "\"T520\""},
        {"", "\"\""},
        {nullptr, "\"\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"Alexa 488 / FITC", "\"Alexa 488 / FITC\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PfxMakeQuoteString(c.text), c.literal) << (c.text ? c.text : "(null)");
}

// A number of a recorded statement reads back as the same double, in the
// fewest digits and with a point whatever the locale.
TEST(KitQuote, NumberBecomesTheShortestTextThatReadsBackTheSame)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {12.345678, "12.345678"},
        {0.654321, "0.654321"},
        {1.333333, "1.333333"},
        {40, "40"},
        {0.25, "0.25"},
        {-0.5, "-0.5"},
        {0, "0"},
        {1.0 / 3, "0.3333333333333333"},
        {1e-5, "1e-05"},
        {123456789012.5, "123456789012.5"},
    };
    for (const auto& c : cases) {
        const std::string text = PfxMakeNumberString(c.value);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.value) << text;
    }
}

// A section keeps a number with every bit of it: the refractive index
// 1.3330001 reads back as itself, not as the 1.333 of six decimals; a key
// never set reads its default.
TEST_F(KitTest, SettingsKeepDoublesExactly)
{
    program().registryKey = "Software\\Vistrel\\KitTest" + std::to_string(getpid());
    {
        CkSetting section(main, "LensManagement");
        EXPECT_TRUE(section.SetDouble("Index", 1.3330001));
        EXPECT_TRUE(section.SetDouble("Tiny", -2.5e-300));
    }
    CkSetting again(main, "LensManagement");
    EXPECT_EQ(again.GetDouble("Index", 0), 1.3330001);
    EXPECT_EQ(again.GetDouble("Tiny", 0), -2.5e-300);
    EXPECT_EQ(again.GetDouble("Missing", 7.25), 7.25);
    EXPECT_EQ(CkSetting(main, "Other").GetDouble("Index", -1), -1);
    RegDeleteTree(HKEY_CURRENT_USER, program().registryKey.c_str());
}

// A statement recorded as it is keeps its percent signs; the printf form
// fills its fields; both are statements whose result is kept.
TEST_F(KitTest, StatementsRecordedAsTheyAreKeepTheirPercentSigns)
{
    PfxSetMainWindow(main);
    PfxRecordFunctionAsIs("VtDyeAdd(\"50% %d\", 520, 488)");
    PfxRecordFunction("VtDyeAdd(%s, %d, %d)", "\"T520\"", 520, 488);
    PfxRecordString("vtStrFixed = \"100%\"");
    const auto& r = program().recorded;
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], std::make_pair(WPARAM(MACRO_KIND_RESULT), std::string("VtDyeAdd(\"50% %d\", 520, 488)")));
    EXPECT_EQ(r[1], std::make_pair(WPARAM(MACRO_KIND_RESULT), std::string("VtDyeAdd(\"T520\", 520, 488)")));
    EXPECT_EQ(r[2], std::make_pair(WPARAM(MACRO_KIND_PLAIN), std::string("vtStrFixed = \"100%\"")));
    PfxSetMainWindow(nullptr);
}

// Any message reaches the main window with its answer; without one the
// answer is 0.
TEST_F(KitTest, AppMessagesReachTheMainWindow)
{
    PfxSetMainWindow(main);
    EXPECT_EQ(PfxSendAppMessage(MSG_NEXT_UNIQUE_ID, 7, 0), 4007);
    EXPECT_EQ(PfxSendAppMessage(MSG_APP_REQUEST, 4242, 21), 42);
    PfxSetMainWindow(nullptr);
    EXPECT_EQ(PfxSendAppMessage(MSG_NEXT_UNIQUE_ID, 7, 0), 0);
}

// Client points of an image window become image pixels as the program
// converts them; a window that is no image window converts none.
TEST_F(KitTest, ClientPointsBecomeImagePixelsThroughTheProgram)
{
    PfxSetMainWindow(main);
    const POINT client[3] = {{0, 0}, {21, 9}, {100, 60}};
    POINT pixels[3] = {};
    EXPECT_EQ(PfxClientToVirtual(windowOf(0), client, pixels, 3), 3);
    EXPECT_EQ(pixels[0].x, 10);
    EXPECT_EQ(pixels[0].y, 4);
    EXPECT_EQ(pixels[1].x, 20);
    EXPECT_EQ(pixels[1].y, 8);
    EXPECT_EQ(pixels[2].x, 60);
    EXPECT_EQ(pixels[2].y, 34);
    EXPECT_EQ(PfxClientToVirtual(windowOf(5), client, pixels, 3), 0);
    EXPECT_EQ(PfxClientToVirtual(windowOf(0), client, pixels, 0), 0);
    PfxSetMainWindow(nullptr);
    EXPECT_EQ(PfxClientToVirtual(windowOf(0), client, pixels, 3), 0);
}

// The tool's message box: the user's button, or while a macro runs the
// text on the error output and No for a question.
TEST_F(KitTest, MessageBoxAnswersTheUsersButton)
{
    PfxSetMainWindow(main);
    std::vector<vtsys::harness::ShownMessageBox> shown;
    vtsys::harness::setMessageBoxResponder([&](const vtsys::harness::ShownMessageBox& box) {
        shown.push_back(box);
        return IDYES;
    });
    EXPECT_EQ(PfxMessageBox("Delete the dye T520?", "Dye Manager", MB_YESNO, 73), IDYES);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Delete the dye T520?");
    EXPECT_EQ(shown[0].caption, "Dye Manager");
    EXPECT_EQ(shown[0].type & 0x0F, UINT(MB_YESNO));
    PfxSetMainWindow(nullptr);
    EXPECT_EQ(PfxMessageBox("Delete the dye T520?", "Dye Manager", MB_YESNO, 73), IDNO);
    EXPECT_EQ(shown.size(), 1u);
    vtsys::harness::setMessageBoxResponder(nullptr);
}
