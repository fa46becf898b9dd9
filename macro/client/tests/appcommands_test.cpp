// The local window, settings, progress, area and workspace commands against
// a main window of the test that records what reaches it: which messages,
// commands and requests each command sends, and with what.
#include "../src/appcommands.h"
#include "../src/appsettings.h"
#include "../src/docinfo.h"
#include "../src/wscommands.h"

#include "corimg.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include "fake_main.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs each exported command in the test's own process, with fakeMain playing the main window. A
// test puts the wanted answers into g, calls a command, then checks both the returned value and
// what fakeMain stored in g. Menu, macro and arrange messages go to g.seen; module requests go to
// g.requests, with their texts at the same index in g.texts. The fixture renews g and connects
// before each test, so a test with several rounds clears these lists itself.
const HWND kView = reinterpret_cast<HWND>(0x6A10);
const HWND kOtherView = reinterpret_cast<HWND>(0x6A11);
constexpr int kDocId = 9;

// One message as the main window saw it.  `running` is the macro-running
// flag while it was handled.
struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    int running;
};

// The default values describe a main program without an open image. The fixture's TearDown frees
// active and created when they are not negative, so a test that frees one of them itself has to
// set it back to -1.
struct MainState {
    std::vector<Seen> seen;
    // Copies of the request blocks. The pointers inside still lead to the caller's memory, which
    // may be gone once the command has returned, so the tests compare numbers here and take texts
    // from texts.
    std::vector<MacroRequest> requests;
    std::vector<std::string> texts; // first text argument of each request
    int running = 0;
    CORIMG active = -1;  // the active image
    // While this is -1, command 23110 answers -8. Otherwise it answers document 4, whose window
    // kView then shows this image instead of the active one.
    CORIMG created = -1; // the image of a document that 23110 creates
    // The answer to every WM_COMMAND, whichever id it carries: a window handle for commands that
    // activate or open a window, a plain code for save and reload.
    LRESULT commandAnswer = 0;
    LRESULT openAnswer = 0; // REQ_OPEN_WINDOW_EX
    OpenWindowRequest opened {};
    // Copied out whole by commands 2078 and 2079. The area test fills in the shape at offset 4,
    // the rectangle at 8 and the point count at 28.
    unsigned char aoiBlock[32] = {};
};
MainState g;

// Records before it answers, so a refused request is seen too. One entry goes into each of
// g.requests and g.texts per call, which keeps their indices in step.
LRESULT serveRequest(const MacroRequest* r)
{
    g.requests.push_back(*r);
    const char* text = nullptr;
    // Stops at the first text argument that is not null; a request without one still gets an empty
    // entry.
    for (int i = 0; i < r->argCount && !text; ++i)
        if (r->flags[i] == MACRO_ARG_IN_TEXT)
            text = reinterpret_cast<const char*>(r->values[i]);
    g.texts.emplace_back(text ? text : "");
    switch (r->command) {
    case 2078:
    case 2079:
        // Writes 32 bytes without looking at the declared size, so the first argument must have
        // that much room.
        std::memcpy(reinterpret_cast<void*>(r->values[0]), g.aoiBlock, sizeof g.aoiBlock);
        // Fills exactly the declared room with 0x11, so a test can tell from the bytes how much
        // the command asked for: 5 points of 8 bytes give 40.
        if (r->command == 2079 && r->argCount > 1 && r->sizes[1] > 0)
            std::memset(reinterpret_cast<void*>(r->values[1]), 0x11, static_cast<size_t>(r->sizes[1]));
        return 0;
    case 23110:
        // Document 4 is the one that REQ_WINDOW_BY_DOC_ID below turns into kView.
        return g.created >= 0 ? 4 : -8;
    default:
        return 0;
    }
}

LRESULT CALLBACK fakeMain(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case MSG_MACRO_RUNNING: {
        // Answers the flag as it was before, which lets a sender put it back after a nested
        // command.
        const int previous = g.running;
        g.running = lParam ? 1 : 0;
        return previous;
    }
    case MSG_MACRO_REQUEST:
        return serveRequest(reinterpret_cast<const MacroRequest*>(lParam));
    case WM_COMMAND:
    case WM_SYSCOMMAND:
        g.seen.push_back({message, wParam, lParam, g.running});
        return message == WM_COMMAND ? g.commandAnswer : 0;
    case MSG_MACRO_COMMAND: {
        const auto* args = reinterpret_cast<const MacroCommandArgs*>(lParam);
        // Keeps the first argument itself rather than the pointer, because the argument block
        // belongs to the sender; -1 marks a command without arguments.
        g.seen.push_back({message, wParam, args->argCount > 0 ? args->values[0] : -1, g.running});
        return 0;
    }
    case MSG_APP_REQUEST:
        switch (wParam) {
        case REQ_INTERFACE_VERSION:
            return 41;
        case REQ_ACTIVE_WINDOW:
            return g.active >= 0 ? reinterpret_cast<LRESULT>(kView) : 0;
        case REQ_ACTIVE_IMAGE:
            return g.active;
        case REQ_WINDOW_BY_DOC_ID:
            // Two documents are known, 9 in kOtherView and 4 in kView. Any other id gives no
            // window, which is how the id 77 comes to be answered with -6.
            return lParam == kDocId ? reinterpret_cast<LRESULT>(kOtherView)
                : lParam == 4       ? reinterpret_cast<LRESULT>(kView)
                                    : 0;
        case REQ_WINDOW_IMAGE:
            return reinterpret_cast<HWND>(lParam) == kView ? (g.created >= 0 ? g.created : g.active) : g.active;
        case REQ_WINDOW_DOC_ID:
            // A null window means the active one here and gets the id of kView.
            return reinterpret_cast<HWND>(lParam) == kOtherView          ? kDocId
                : lParam == 0 || reinterpret_cast<HWND>(lParam) == kView ? 4
                                                                         : 0;
        case REQ_OPEN_WINDOW_EX:
            // The request is a local variable of the sender, so it is copied while the message is
            // handled. Its title still points at the caller's text.
            g.opened = *reinterpret_cast<const OpenWindowRequest*>(lParam);
            return g.openAnswer;
        // The only application request that is recorded. The others are questions asked along the
        // way and would upset the counts the tests expect in g.seen.
        case REQ_ARRANGE:
            g.seen.push_back({message, wParam, lParam, g.running});
            return 0;
        default:
            return 0;
        }
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

class AppCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Renewed before the window exists, so messages sent during creation and connecting do not
        // meet the values of the previous test.
        g = MainState {};
        main = fakemain::createMainWindow(fakeMain, "VtMcallAppCommandsMain", 200, 100);
        ASSERT_NE(main, nullptr);
        ASSERT_EQ(InitIpc(main, nullptr), 1);
    }
    void TearDown() override
    {
        // The connection is closed while its window still exists. The test framework also calls
        // this after a failed assertion, so the images are freed here rather than at the end of a
        // test.
        CloseIpc();
        DestroyWindow(main);
        for (CORIMG image : {g.active, g.created})
            if (image >= 0)
                CorImgFree(image);
    }
    // Ids in the order sent, WM_COMMAND only. An arrange request or macro command does not show,
    // so tests for complete silence look at g.seen itself.
    std::vector<WPARAM> commands() const
    {
        std::vector<WPARAM> ids;
        for (const Seen& s : g.seen)
            if (s.message == WM_COMMAND)
                ids.push_back(s.wParam);
        return ids;
    }
    HWND main = nullptr;
};

TEST_F(AppCommands, CommandsRunWithTheMacroFlagWhichIsRestoredAfterwards)
{
    // Both starting values are needed: a command that simply cleared the flag afterwards would
    // pass with 0 and fail with 1.
    for (const int before : {0, 1}) {
        g.seen.clear();
        g.running = before;
        EXPECT_EQ(VtAppCloseAll(), 0);
        ASSERT_EQ(g.seen.size(), 1u);
        EXPECT_EQ(g.seen[0].wParam, 604u);
        EXPECT_EQ(g.seen[0].running, 1);
        EXPECT_EQ(g.running, before);
    }
}

TEST_F(AppCommands, ArrangeKinds)
{
    const struct {
        LONG kind;
        UINT message;
        WPARAM wParam;
    } cases[] = {{0, WM_COMMAND, 602}, {1, MSG_APP_REQUEST, REQ_ARRANGE}, {2, WM_COMMAND, 658}, {3, 0, 0}, {-1, 0, 0}};
    // A message of 0 in the table means that nothing may be sent. Unknown kinds such as 3 and -1
    // are ignored and still answered with 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        g.seen.clear();
        EXPECT_EQ(VtAppArrange(c.kind), 0);
        if (!c.message) {
            EXPECT_TRUE(g.seen.empty());
            continue;
        }
        ASSERT_EQ(g.seen.size(), 1u);
        EXPECT_EQ(g.seen[0].message, c.message);
        EXPECT_EQ(g.seen[0].wParam, c.wParam);
    }
}

TEST_F(AppCommands, HideTogglesOnlyWhenTheStateChanges)
{
    // Hidden: more than 10 pixels wider and higher than the screen.
    const int w = GetSystemMetrics(SM_CXSCREEN);
    const int h = GetSystemMetrics(SM_CYSCREEN);
    // Command 660 is a toggle, so sending it in the wanted state would reverse that state. Both
    // sides must exceed the limit: w + 10 by h + 11 still counts as shown, so hiding toggles,
    // while showing w + 11 by h + 10 sends nothing.
    const struct {
        int width, height;
        LONG hide;
        bool toggles;
    } cases[] = {{w + 11, h + 11, 1, false}, {w + 11, h + 11, 0, true}, {200, 100, 0, false}, {200, 100, 1, true},
        {w + 10, h + 11, 1, true}, {w + 11, h + 10, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " hide " + std::to_string(c.hide));
        SetWindowPos(main, nullptr, 0, 0, c.width, c.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        g.seen.clear();
        EXPECT_EQ(VtAppHide(c.hide), 0);
        EXPECT_EQ(commands(), c.toggles ? std::vector<WPARAM> {660} : std::vector<WPARAM> {});
    }
}

TEST_F(AppCommands, SelectDocAnswersTheDocumentOfTheWindowItActivated)
{
    g.commandAnswer = reinterpret_cast<LRESULT>(kOtherView);
    EXPECT_EQ(VtAppSelectDoc(-1), kDocId);
    EXPECT_EQ(VtAppSelectDoc(-2), kDocId);
    EXPECT_EQ(VtAppSelectDoc(kDocId), kDocId);
    EXPECT_EQ(VtAppSelectDoc(77), -6);
    // Three commands for four calls: id 77 has no window and fails before anything is sent. Only
    // the selection by id passes a window, in lParam; the returned id is looked up from the window
    // the command answered.
    EXPECT_EQ(commands(), (std::vector<WPARAM> {657, 659, 662}));
    EXPECT_EQ(g.seen.back().lParam, reinterpret_cast<LPARAM>(kOtherView));
}

TEST_F(AppCommands, UpdateDocKeepsTheUpdateAllFlagInTheMainProgram)
{
    for (const LONG doc : {-5, -3, kDocId}) {
        g.seen.clear();
        EXPECT_EQ(VtAppUpdateDoc(doc), 0);
        ASSERT_EQ(g.seen.size(), 1u) << doc;
        EXPECT_EQ(g.seen[0].message, static_cast<UINT>(MSG_MACRO_COMMAND));
        EXPECT_EQ(g.seen[0].wParam, 3150u);
        // The first argument is 1 for -5 and 0 for the other two selectors.
        EXPECT_EQ(g.seen[0].lParam, doc == -5 ? 1 : 0);
    }
}

TEST_F(AppCommands, ImageWindowCommandsNeedAnActiveImageWindow)
{
    EXPECT_EQ(VtDocClose(), -6);
    EXPECT_EQ(VtDocCloseEx(kDocId), -6);
    EXPECT_EQ(VtDocMaximize(), -6);
    EXPECT_EQ(VtDocMinimize(), -6);
    // Restoring is the one call answered with 0 without an active window; like the others, it
    // sends nothing.
    EXPECT_EQ(VtDocRestore(), 0);
    EXPECT_EQ(VtDocMove(1, 2), -6);
    EXPECT_EQ(VtDocSize(1, 2), -6);
    EXPECT_TRUE(g.seen.empty());
}

TEST_F(AppCommands, SettingsTravelAsTheirOwnCommands)
{
    // The pairs follow no single formula: for 50 to 52 the set number is the get number plus 3,
    // from 53 on it is the next number.
    const struct {
        LONG attribute;
        DWORD get;
        DWORD set;
    } cases[] = {{50, 3176, 3179}, {51, 3177, 3180}, {52, 3178, 3181}, {53, 3182, 3183}, {54, 3184, 3185},
        {55, 3186, 3187}, {56, 3188, 3189}, {57, 3190, 3191}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attribute);
        g.requests.clear();
        int16_t value = 0;
        EXPECT_EQ(VtAppGet(c.attribute, 0, &value), 0);
        EXPECT_EQ(VtAppSet(c.attribute, -2), 0);
        ASSERT_EQ(g.requests.size(), 2u);
        EXPECT_EQ(g.requests[0].command, c.get);
        EXPECT_EQ(g.requests[0].flags[0], static_cast<DWORD>(MACRO_ARG_OUT));
        EXPECT_EQ(g.requests[0].sizes[0], 2);
        EXPECT_STREQ(g.requests[0].module, "VTMCALL32");
        EXPECT_EQ(g.requests[1].command, c.set);
        // Read as unsigned 16 bits, -2 would arrive as 65534.
        EXPECT_EQ(g.requests[1].values[0], -2); // sign-extended
    }
    g.requests.clear();
    char text[300];
    // The room is declared by the command, not by the caller: 260 bytes for attribute 10 and 256
    // for 11, so the buffer has to hold the larger.
    EXPECT_EQ(VtAppGet(10, 1, text), 0);
    EXPECT_EQ(VtAppGet(11, 0, text), 0);
    ASSERT_EQ(g.requests.size(), 2u);
    EXPECT_EQ(g.requests[0].command, 3130u);
    EXPECT_EQ(g.requests[0].sizes[0], 260);
    EXPECT_EQ(g.requests[0].values[1], 1);
    EXPECT_EQ(g.requests[1].command, 3170u);
    EXPECT_EQ(g.requests[1].sizes[0], 256);
    g.requests.clear();
    // 49 and 58 lie just outside the range 50 to 57 and are refused before a request is made.
    EXPECT_EQ(VtAppGet(49, 0, text), -5);
    EXPECT_EQ(VtAppSet(58, 0), -5);
    EXPECT_TRUE(g.requests.empty());
}

TEST_F(AppCommands, TrackBarAnnouncesTheTotalLessOne)
{
    EXPECT_EQ(VtTrackBar(1, 101, "Counting"), 0);
    EXPECT_EQ(VtTrackBar(2, 40, nullptr), 0);
    EXPECT_EQ(VtTrackBar(3, 0, nullptr), 0);
    EXPECT_EQ(VtTrackBar(4, 0, nullptr), 0);
    // Three requests for four calls, since kind 4 is answered with 0 without sending. The total
    // 101 travels as 100, while the position 40 travels unchanged.
    ASSERT_EQ(g.requests.size(), 3u);
    EXPECT_EQ(g.requests[0].command, 3140u);
    EXPECT_EQ(g.requests[0].values[0], 1);
    EXPECT_EQ(g.requests[0].values[1], 100);
    EXPECT_EQ(g.texts[0], "Counting");
    EXPECT_EQ(g.requests[1].values[1], 40);
    EXPECT_EQ(g.requests[2].argCount, 1);
    LONG_PTR out[2] = {};
    EXPECT_EQ(VtTrackGet(nullptr, 5), -1);
    EXPECT_EQ(VtTrackGet(out, 5), 0);
    EXPECT_EQ(out[1], 5);
}

TEST_F(AppCommands, AreaOfInterestAttributes)
{
    const int16_t shape = 3;
    const int16_t count = 5;
    const int32_t rect[4] = {1, 2, 30, 40};
    std::memcpy(g.aoiBlock + 4, &shape, 2);
    std::memcpy(g.aoiBlock + 8, rect, sizeof rect);
    std::memcpy(g.aoiBlock + 28, &count, 2);
    int16_t value = 0;
    EXPECT_EQ(VtAoiGet(100, 0, &value), 0);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(VtAoiGet(106, 0, &value), 0);
    EXPECT_EQ(value, 5); // irregular
    int32_t bounds[4] = {};
    EXPECT_EQ(VtAoiGet(101, 0, bounds), 0);
    EXPECT_EQ(bounds[2], 30);
    // Five points take 40 bytes; the 8 bytes behind them are a guard. Byte 39 must be overwritten
    // and byte 40 must keep 0xEE.
    std::vector<unsigned char> points(8 * 5 + 8, 0xEE);
    EXPECT_EQ(VtAoiGet(102, 0, points.data()), 5);
    EXPECT_EQ(g.requests.back().command, 2079u);
    EXPECT_EQ(g.requests.back().sizes[1], 40);
    EXPECT_EQ(points[39], 0x11);
    EXPECT_EQ(points[40], 0xEE);
    EXPECT_EQ(VtAoiGet(102, 0, nullptr), -7);
    // Without a shape.
    std::memset(g.aoiBlock + 4, 0, 2);
    EXPECT_EQ(VtAoiGet(100, 0, &value), -2);
    EXPECT_EQ(VtAoiGet(102, 0, points.data()), 0);
    // Attribute 107 must be refused without asking the main program, so the count of requests may
    // not grow.
    const size_t sent = g.requests.size();
    EXPECT_EQ(VtAoiGet(107, 0, &value), -5);
    EXPECT_EQ(g.requests.size(), sent);
}

TEST_F(AppCommands, LoadNumberSendsTheRecentFileCommand)
{
    g.commandAnswer = reinterpret_cast<LRESULT>(kOtherView);
    // The command is 149 plus the number, so 1 gives 150 and 9 gives 158. With bit 15 set, as in
    // 0x8003, the low bits are ignored and 102 is sent.
    EXPECT_EQ(VtWsLoadNumber(1), kDocId);
    EXPECT_EQ(VtWsLoadNumber(9), kDocId);
    g.commandAnswer = 0;
    EXPECT_EQ(VtWsLoadNumber(static_cast<int16_t>(0x8003)), -6);
    // A save that failed answers its failure.
    g.commandAnswer = -1;
    EXPECT_EQ(VtWsSave(), -1);
    EXPECT_EQ(VtWsReload(), -1);
    EXPECT_EQ(commands(), (std::vector<WPARAM> {150, 158, 102, 104, 112}));
    for (const Seen& s : g.seen)
        EXPECT_EQ(s.running, 1);
}

TEST_F(AppCommands, LutDataLengthFollowsTheImageType)
{
    // No image is active yet, so the summary that the length is taken from cannot be read.
    EXPECT_EQ(VtLutData(0, nullptr), -6);
    const struct {
        int type;
        LONG length;
    } cases[] = {{IMC_GRAY, 256}, {IMC_GRAY12, 256}, {IMC_FLOAT, 256}, {IMC_GRAY16, 256}, {IMC_RGB, 768},
        {IMC_RGB36, 768}, {IMC_RGB48, 768}, {IMC_PALETTE, -5}, {IMC_BILEVEL, -5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        g.active = CorImgCreate(4, 4, c.type, 0);
        ASSERT_GE(g.active, 0);
        g.requests.clear();
        EXPECT_EQ(VtLutData(0, nullptr), c.length);
        // The length is worked out from the image type without asking the lookup tool.
        EXPECT_TRUE(g.requests.empty());
        CorImgFree(g.active);
        // Keeps TearDown from freeing the same image a second time.
        g.active = -1;
    }
    g.active = CorImgCreate(4, 4, IMC_RGB, 0);
    unsigned char table[768];
    EXPECT_EQ(VtLutData(1, table), 0);
    EXPECT_EQ(VtLutData(2, table), 0);
    EXPECT_EQ(VtLutData(4, table), 0);
    EXPECT_EQ(VtLutData(6, table), -5);
    // Kind 6 is refused before sending, which leaves three requests. Kinds 1 and 2 declare 768
    // bytes with opposite directions; kind 4 passes the pointer without a direction flag, so it is
    // not treated as a block.
    ASSERT_EQ(g.requests.size(), 3u);
    EXPECT_STREQ(g.requests[0].module, "VTLUT32");
    EXPECT_EQ(g.requests[0].command, 13101u);
    EXPECT_EQ(g.requests[0].flags[1], static_cast<DWORD>(MACRO_ARG_OUT));
    EXPECT_EQ(g.requests[0].sizes[1], 768);
    EXPECT_EQ(g.requests[1].flags[1], static_cast<DWORD>(MACRO_ARG_IN));
    EXPECT_EQ(g.requests[2].flags[1], 0u);
}

TEST_F(AppCommands, CreateFromVriOpensAWindowForTheImageInTheMainProcess)
{
    // Not stored in g, so TearDown does not know this image and the test frees it at its end.
    const CORIMG image = CorImgCreate(6, 5, IMC_GRAY, 0);
    ASSERT_GE(image, 0);
    g.openAnswer = reinterpret_cast<LRESULT>(kOtherView);
    EXPECT_EQ(VtWsCreateFromVri(image, "", 3), kDocId);
    EXPECT_EQ(g.opened.image, image);
    // An empty name is passed on as no title at all.
    EXPECT_EQ(g.opened.title, nullptr);
    EXPECT_EQ(VtWsCreateFromVri(image, "Nuclei", 2), kDocId);
    EXPECT_STREQ(g.opened.title, "Nuclei");
    // Mode 2 stores a 16-bit 1 under -925 before the window is requested; mode 3 leaves the image
    // unmarked.
    int16_t mark = 0;
    EXPECT_EQ(CorImgGetData(image, -925, &mark), 0);
    EXPECT_EQ(mark, 1);
    g.openAnswer = 0;
    EXPECT_EQ(VtWsCreateFromVri(image, "Nuclei", 3), -8);
    EXPECT_EQ(VtWsCreateFromVri(-2, "Nuclei", 3), -7);
    // Only the low 16 bits count as the handle: 0x8001 becomes -32767 and is refused even in mode
    // 1.
    EXPECT_EQ(VtWsCreateFromVri(0x8001, "Nuclei", 1), -7);
    CorImgFree(image);
}

TEST_F(AppCommands, CreateFromVriCopiesThePixelsIntoTheNewDocument)
{
    const CORIMG image = CorImgCreate(7, 3, IMC_GRAY, 0);
    ASSERT_GE(image, 0);
    if (CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr)) {
        // Each pixel gets its own value, 1 to 7, 11 to 17 and 21 to 27. None is 0, so neither an
        // untouched pixel nor a shifted row can match.
        for (int y = 0; y < 3; ++y) {
            unsigned char row[7];
            for (int x = 0; x < 7; ++x)
                row[x] = static_cast<unsigned char>(10 * y + x + 1);
            CorImgWriteRow(area, y, row, 0);
        }
        CorImgCloseArea(area);
    }
    // Has to exist before the call: command 23110 succeeds only with it, and the pixels reach it
    // through document 4 and kView.
    g.created = CorImgCreate(7, 3, IMC_GRAY, 0);
    ASSERT_GE(g.created, 0);
    EXPECT_EQ(VtWsCreateFromVri(image, "Copy", 1), 4);
    // The new document holds every pixel of the source.
    CORAREA copy = CorImgOpenArea(g.created, COR_ACCESS_READ, nullptr);
    ASSERT_NE(copy, nullptr);
    for (int y = 0; y < 3; ++y) {
        unsigned char row[7] = {};
        CorImgReadRow(copy, y, row, 0);
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(row[x], 10 * y + x + 1) << x << "," << y;
    }
    CorImgCloseArea(copy);
    // Created with the source's size and type, then described by its name.
    ASSERT_GE(g.requests.size(), 2u);
    EXPECT_EQ(g.requests[0].command, 23110u);
    EXPECT_EQ(g.requests[0].values[0], 7);
    EXPECT_EQ(g.requests[0].values[1], 3);
    EXPECT_EQ(g.requests[0].values[3], IMC_GRAY);
    EXPECT_EQ(g.requests[0].values[4], 1);
    // Directly follows the creation, so writing the pixels in between sends no module request. The
    // two update calls travel as macro commands and are not in this list either.
    EXPECT_EQ(g.requests[1].command, 23000u);
    EXPECT_EQ(g.requests[1].values[0], 27);
    EXPECT_EQ(g.texts[1], "Copy");
    CorImgFree(image);
}

} // namespace
