// Application requests sent to a main frame as tools send them: the
// dispatcher's table, settings, titles, attributes, menu fields and files.
#include "app.h"
#include "vtproto/appmsg.h"
#include "ui/macromsg.h"
#include "ui/mainframe.h"
#include "model/menu.h"
#include "model/record.h"
#include "requests/dispatch.h"
#include "requests/handlers.h"
#include "vtproto/apprequest.h"
#include "requests/imagewin.h"
#include "requests/state.h"
#include "model/settings.h"
#include "frame_fixture.h"
#include "model/toolevent.h"
#include "model/toolmod.h"

#include "corimg.h"
#include "vtutil/settings.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace {

// The fixture opens a main frame and sends it application requests as window messages, with either
// a plain value or a record's address as argument, then checks the answer and what was written
// through the record. Settings, the menu item table and the tool events outlive a single test, so
// they are put back or cleared before the frame is closed. Tests outside the fixture call the
// dispatcher or the menu functions directly, and the last two walk the handler tables to prove
// that their codes are unique and can be found.
class Requests : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT inside openMainFrame returns only from that function. The wrapper stops
        // SetUp as well, so no test goes on without a frame.
        ASSERT_NO_FATAL_FAILURE(openMainFrame(frame));
        saved = programSettings();
    }
    void TearDown() override
    {
        programSettings() = saved;
        menuItemTable().reset();
        ClearToolEventTable();
        closeMainFrame(frame);
    }
    LRESULT send(WPARAM code, LPARAM lParam = 0) { return SendMessage(frame, MSG_APP_REQUEST, code, lParam); }
    // Taken for record pointers, so that a test can pass an address without casting. Integer
    // arguments go to the overload above.
    template<typename T> LRESULT send(WPARAM code, T* record) { return send(code, reinterpret_cast<LPARAM>(record)); }

    HWND frame = nullptr;
    ProgramSettings saved;
};

// ---- The dispatcher's table ---------------------------------------------------

TEST_F(Requests, InterfaceVersionAndUnknownCodes)
{
    EXPECT_EQ(send(REQ_INTERFACE_VERSION, 1), 41);
    EXPECT_EQ(send(REQ_INTERFACE_VERSION, 0), 0);
    // These codes have no handler and must answer 0 whatever the argument; 77 merely shows that it
    // is ignored.
    for (WPARAM code : {5u, 18u, 32u, 96u, 150u, 199u, 213u, 1001u, 1007u, 1016u})
        EXPECT_EQ(send(code, 77), 0) << code;
}

TEST_F(Requests, UnknownTitleGives65535)
{
    EXPECT_EQ(send(REQ_DOC_ID_BY_TITLE, "no such window"), 65535);
}

TEST_F(Requests, WithoutImageWindowsHandleRequestsFailWithMinusOne)
{
    // Failure values differ by request: this group answers -1, while the next one answers 0.
    for (WPARAM code : {REQ_ACTIVE_IMAGE, REQ_SCREEN_TO_IMAGE, REQ_WINDOW_ZOOM, REQ_WINDOW_DOC_ID, REQ_WINDOW_IMAGE,
             REQ_WINDOW_ORIGIN, REQ_DOC_IMAGE, REQ_UNDO_SLOT_STATE, REQ_WINDOW_OFFSETS})
        EXPECT_EQ(send(code, 0), -1) << code;
    for (WPARAM code : {REQ_OPEN_IMAGE_WINDOW, REQ_WINDOW_BY_DOC_ID, REQ_GET_AOI, REQ_ZOOM_MENU, REQ_WINDOW_RECT,
             REQ_VIEW_GEOMETRY, REQ_FRAME_OF_VIEW})
        EXPECT_EQ(send(code, 0), 0) << code;
    ImageListRequest list;
    // Filled with a wrong count first, so that the 0 below must have been written by the handler.
    list.count = 99;
    EXPECT_EQ(send(REQ_LIST_IMAGES, &list), 0);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(send(REQ_LIST_IMAGES_EX, 0), 0);
    // The nonzero fields serve the same end: shape, count and coordinates have to be cleared
    // rather than left alone.
    AoiShapeRequest shape {nullptr, 2, 1, 2, 3, 4, nullptr, 9};
    EXPECT_EQ(send(REQ_GET_AOI_SHAPE, &shape), 0);
    EXPECT_EQ(shape.shape, 0);
    EXPECT_EQ(shape.count, 0);
    EXPECT_EQ(shape.right, 0);
}

TEST_F(Requests, TileOptions)
{
    programSettings().prfTileResetZoom = 1;
    programSettings().prfTileReorder = 0;
    programSettings().prfTileSameSize = 0;
    programSettings().prfTileCompact = 0;
    // Bit 8, compact, is valid only together with bit 4, same size. The request is refused as a
    // whole, so the value stays 1 from the settings above.
    EXPECT_EQ(send(REQ_SET_TILE_OPTIONS, 8), -7);
    EXPECT_EQ(send(REQ_GET_TILE_OPTIONS), 1); // nothing changed
    EXPECT_EQ(send(REQ_SET_TILE_OPTIONS, 15), 0);
    EXPECT_EQ(send(REQ_GET_TILE_OPTIONS), 15);
    // The value replaces all four options instead of adding to them: going from 15 to 6 also
    // clears bits 1 and 8.
    EXPECT_EQ(send(REQ_SET_TILE_OPTIONS, 4 | 2), 0);
    EXPECT_EQ(send(REQ_GET_TILE_OPTIONS), 6);
    // A compact flag stored without same-size is never reported.
    programSettings().prfTileCompact = 1;
    programSettings().prfTileSameSize = 0;
    EXPECT_EQ(send(REQ_GET_TILE_OPTIONS) & 8, 0);
}

TEST_F(Requests, VersionTextIsTenBytes)
{
    char buffer[32];
    // The filler shows where writing stops: nine characters and the terminator use bytes 0 to 9,
    // so byte 10 must still be 'x'.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(send(REQ_GET_VERSION, buffer), 0);
    EXPECT_STREQ(buffer, "6.1.0.372");
    EXPECT_EQ(buffer[10], 'x');
    EXPECT_EQ(send(REQ_GET_VERSION, 0), 0);
}

// The request answers the value before counting up. The counter is reset first because it belongs
// to the program's state, and the leading :: selects the global function over the fixture class of
// the same name.
TEST_F(Requests, CounterCountsUpFromZero)
{
    ::Requests().counter = 0;
    EXPECT_EQ(send(REQ_NEXT_COUNTER), 0);
    EXPECT_EQ(send(REQ_NEXT_COUNTER), 1);
    EXPECT_EQ(send(REQ_NEXT_COUNTER), 2);
}

TEST_F(Requests, ToolFlagSyncViewDarkModeAndUndo)
{
    // A nonzero value is stored as 1, so 5 reads back as 1; the sync view below does the same with
    // 3.
    EXPECT_EQ(send(REQ_SET_TOOL_FLAG, 5), 0);
    EXPECT_EQ(send(REQ_GET_TOOL_FLAG), 1);
    send(REQ_SET_TOOL_FLAG, 0);
    EXPECT_EQ(send(REQ_GET_TOOL_FLAG), 0);

    send(REQ_SET_SYNC_VIEW, 3);
    EXPECT_EQ(send(REQ_GET_SYNC_VIEW), 1);
    send(REQ_SET_SYNC_VIEW, 0);
    EXPECT_EQ(send(REQ_GET_SYNC_VIEW), 0);

    programSettings().prfDarkMode = 0;
    send(REQ_SET_DARK_MODE, 1);
    EXPECT_EQ(send(REQ_GET_DARK_MODE), 1);
    // Sent twice on purpose: the request sets the mode, and a toggle would turn it off again here.
    send(REQ_SET_DARK_MODE, 1);
    EXPECT_EQ(send(REQ_GET_DARK_MODE), 1);
    send(REQ_SET_DARK_MODE, 0);
    EXPECT_EQ(send(REQ_GET_DARK_MODE), 0);

    programSettings().prfUndoBuffers = 0;
    programSettings().prfFrameUndoBuffers = 1;
    // The argument chooses the setting: 0 asks about prfUndoBuffers and 1 about
    // prfFrameUndoBuffers. They hold different values, so mixing them up would fail.
    EXPECT_EQ(send(REQ_UNDO_ENABLED, 0), 0);
    EXPECT_EQ(send(REQ_UNDO_ENABLED, 1), 1);
}

TEST_F(Requests, PaintBrushesRoundTrip)
{
    int32_t values[6] = {1, 2, 3, 250, 128, 0};
    int32_t out[6] = {};
    EXPECT_EQ(send(REQ_SET_FG_PAINT, values), 0);
    EXPECT_EQ(send(REQ_GET_FG_PAINT, out), 0);
    EXPECT_EQ(std::memcmp(values, out, sizeof out), 0);
    int32_t bg[6] = {};
    send(REQ_GET_BG_PAINT, bg);
    // The background must not have taken the foreground's values, which shows that the two brushes
    // are stored apart.
    EXPECT_NE(std::memcmp(values, bg, sizeof bg), 0);
}

TEST_F(Requests, RepaintSuspensionEndsWithTheMacro)
{
    SetRepaintSuspended(1);
    EXPECT_EQ(send(REQ_REPAINT_ENABLED), 0);
    // Setting a target leaves the suspension in place. Only clearing it, as happens when the macro
    // ends, allows repainting again.
    send(REQ_SET_RECORD_TARGET, 1);
    EXPECT_EQ(send(REQ_REPAINT_ENABLED), 0);
    send(REQ_SET_RECORD_TARGET, 0);
    EXPECT_EQ(send(REQ_REPAINT_ENABLED), 1);
}

TEST_F(Requests, FoldersAndNamesStayWithinTheirBuffers)
{
    char buffer[REQ_TEXT_BUFFER_SIZE];
    send(REQ_GET_PROGRAM_PATH, buffer);
    EXPECT_EQ(std::string(buffer), GetProgramFolder());
    programSettings().prfWsPrefix = "Neu";
    send(REQ_GET_UNTITLED_PREFIX, buffer);
    EXPECT_STREQ(buffer, "Neu");

    // The two extra bytes are part of the record: a 16-bit number follows directly after the text
    // buffer.
    char untitled[REQ_TEXT_BUFFER_SIZE + 2];
    // The buffer receives the bare prefix, while the returned pointer leads to the full name with
    // the number padded to three digits, such as "Neu007" for 7.
    const auto* first = reinterpret_cast<const char*>(send(REQ_NEXT_UNTITLED_NAME, untitled));
    ASSERT_NE(first, nullptr);
    uint16_t number = 0;
    std::memcpy(&number, untitled + REQ_TEXT_BUFFER_SIZE, sizeof number);
    EXPECT_STREQ(untitled, "Neu");
    char expected[16];
    std::snprintf(expected, sizeof expected, "Neu%03u", number);
    EXPECT_STREQ(first, expected);
}

struct SeenEvent {
    UINT event;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<SeenEvent> g_seen;

// Stores what it receives and returns 1 to say the event was handled, which is the answer the
// sender of the request gets back.
int WINAPI handlingClient(HWND, int, int, UINT event, WPARAM wParam, LPARAM lParam)
{
    g_seen.push_back({event, wParam, lParam});
    return 1;
}

TEST_F(Requests, RelayedAndBroadcastEventsReachTheClients)
{
    ClientRegistration registration {CLIENT_TYPE_FOLLOWS, &handlingClient};
    ASSERT_GE(send(REQ_REGISTER_CLIENT, &registration), 0);
    // Cleared after registering, so that events sent by the registration itself aren't taken for
    // the ones under test.
    g_seen.clear();
    BroadcastRequest any {2099, 5, 6};
    const LRESULT handled = send(REQ_BROADCAST, &any);
    const LRESULT relayed = send(REQ_RELAY_EVENT_2013, 77);
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(relayed, 1);
    bool sawAny = false, sawRelay = false;
    // The list is searched instead of compared as a whole, since other events may arrive in
    // between. A relayed request comes as TE_RELAY_B, with the request code in wParam and the
    // argument in lParam.
    for (const SeenEvent& e : g_seen) {
        sawAny |= e.event == 2099 && e.wParam == 5 && e.lParam == 6;
        sawRelay |= e.event == TE_RELAY_B && e.wParam == REQ_RELAY_EVENT_2013 && e.lParam == 77;
    }
    EXPECT_TRUE(sawAny);
    EXPECT_TRUE(sawRelay);
    EXPECT_EQ(send(REQ_BROADCAST, 0), 0);
}

TEST_F(Requests, MacroRequestsWithoutMacroFiles)
{
    // Starts with text so that the empty result proves the buffer was written.
    char name[REQ_TEXT_BUFFER_SIZE] = "stale";
    EXPECT_EQ(send(REQ_MACRO_FILE, name), 0);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(send(REQ_MACRO_COUNT), 0);
    EXPECT_EQ(send(REQ_OPEN_SCRIPT, 0), 0);
    struct {
        const char* file;
        const char* name;
        int32_t number;
    } script {"missing.vtm", "Main", -1};
    EXPECT_EQ(send(REQ_OPEN_SCRIPT, &script), 0); // error box answered by default
    MacroPromptRequest prompt {PROMPT_SHOW_DIALOG, "Continue?", 5};
    // The pause dialog's Continue (its default, taken headless) answers 1.
    EXPECT_EQ(send(REQ_MACRO_PROMPT, &prompt), 1);
}

// ---- Settings ------------------------------------------------------------------

TEST_F(Requests, SettingsWriteAndReadBackWithDefaultSection)
{
    char text[REQ_TEXT_BUFFER_SIZE] = "written";
    // The first field chooses the kind, 1 for text and 0 for a number. The null section stands for
    // the default one, whose place in the registry is checked further down.
    SettingRequest write {1, "ReqTestText", nullptr, text, nullptr, 0, 0};
    ASSERT_EQ(send(REQ_WRITE_SETTING, &write), 1);
    SettingRequest writeInt {0, "ReqTestInt", "ReqTests", nullptr, nullptr, -42, 0};
    ASSERT_EQ(send(REQ_WRITE_SETTING, &writeInt), 1);

    char out[REQ_TEXT_BUFFER_SIZE] = {};
    SettingRequest read {1, "ReqTestText", nullptr, out, "none", 0, 0};
    EXPECT_EQ(send(REQ_READ_SETTING, &read), 1);
    EXPECT_STREQ(out, "written");
    // Section 0 is the preferences' own sub-key.
    HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS);
    ASSERT_NE(root, nullptr);
    char direct[REQ_TEXT_BUFFER_SIZE] = {};
    GetRegistryString("Vistrel Prime", "ReqTestText", "", direct, sizeof direct, root);
    CloseRootKey(root);
    EXPECT_STREQ(direct, "written");

    SettingRequest readInt {0, "ReqTestInt", "ReqTests", nullptr, nullptr, 0, 7};
    EXPECT_EQ(send(REQ_READ_SETTING, &readInt), 1);
    EXPECT_EQ(readInt.value, -42);
    // The last field is the default: a value that doesn't exist puts 7 into the record in place of
    // the 0 it held.
    SettingRequest missing {0, "NoSuchValue", "ReqTests", nullptr, nullptr, 0, 7};
    send(REQ_READ_SETTING, &missing);
    EXPECT_EQ(missing.value, 7);
    EXPECT_EQ(send(REQ_READ_SETTING, 0), 0);
    EXPECT_EQ(send(REQ_WRITE_SETTING, 0), 0);
}

// Without a window the settings root can't be opened. The value then stays 5 and does not become
// the default 7, unlike a missing value under a root that opens.
TEST(RequestSettingsNoWindow, RootThatCannotOpenLeavesRecordUnchanged)
{
    SettingRequest read {0, "ReqTestInt", "ReqTests", nullptr, nullptr, 5, 7};
    EXPECT_EQ(DispatchAppRequest(nullptr, REQ_READ_SETTING, reinterpret_cast<LPARAM>(&read)), 0);
    EXPECT_EQ(read.value, 5);
}

// ---- Titles ----------------------------------------------------------------------

struct TitleCase {
    const char* what;
    std::string name;
    std::string format;
    // 0 means the request was refused and the output buffer left as it was.
    LRESULT result;
    std::string expected; // empty: checked by the test body
};

// Builds "word0 word1 ..." in units of six characters and cuts it to exactly the length asked for,
// which may fall inside a word.
std::string words(size_t length)
{
    std::string s;
    for (int i = 0; s.size() < length; ++i)
        s += "word" + std::to_string(i % 10) + " ";
    s.resize(length);
    return s;
}

TEST_F(Requests, TitleComposition)
{
    const std::string format10 = "[%s] abcd"; // 9 characters after the name, 10 with one more
    // A name without blanks is cut to 260 minus the format's length minus 10: with a format of 10
    // that leaves 240 characters, followed by the " -- " marker. A format of 251 leaves no room
    // and is refused.
    const TitleCase cases[] = {
        {"short name", "image.tif", "Title %s", 1, "Title image.tif"},
        {"no blank: hard cut", std::string(300, 'n'), "<%s>abcdef", // format of 10
            1, "<" + std::string(240, 'n') + " -- >abcdef"},
        {"long format", "x", std::string(251, 'f'), 0, ""},
    };
    for (const auto& c : cases) {
        char out[REQ_TEXT_BUFFER_SIZE];
        // Written anew for each case, so that a refused title can be told from one that was
        // formatted.
        std::strcpy(out, "untouched");
        TitleRequest request {c.name.c_str(), c.format.c_str(), out};
        EXPECT_EQ(send(REQ_FORMAT_TITLE, &request), c.result) << c.what;
        if (c.result == 0)
            EXPECT_STREQ(out, "untouched") << c.what;
        else
            EXPECT_EQ(std::string(out), c.expected) << c.what;
    }

    // A name of words loses whole words until it fits.
    const std::string name = words(300);
    char out[REQ_TEXT_BUFFER_SIZE];
    TitleRequest request {name.c_str(), "%s - title", out}; // 10 characters
    ASSERT_EQ(send(REQ_FORMAT_TITLE, &request), 1);
    const std::string title = out;
    // The generated words contain no dashes, so the first match is the marker itself.
    const size_t marker = title.find(" -- ");
    ASSERT_NE(marker, std::string::npos);
    const std::string kept = title.substr(0, marker);
    // The name's share must stay under 240 characters. With blanks at every sixth place, 239 is
    // the longest cut that ends on a whole word.
    EXPECT_LT(kept.size() + 10 + 10, 260u);
    EXPECT_EQ(name.compare(0, kept.size(), kept), 0);
    EXPECT_EQ(name[kept.size()], ' '); // cut at a blank
    EXPECT_EQ(title.substr(marker), " -- " + std::string(" - title"));

    TitleRequest nullField {nullptr, "%s", out};
    EXPECT_EQ(send(REQ_FORMAT_TITLE, &nullField), 0);
    EXPECT_EQ(send(REQ_FORMAT_TITLE, 0), 0);
}

TEST_F(Requests, TitleNeverWritesPastTheBuffer)
{
    // A long first word stops the word cutting: the rest must still end
    // inside the 260-byte output.
    const std::string name = std::string(200, 'y') + " z";
    // The format has 240 characters. With 200 from the name and 4 for the marker the title would
    // need 442, far more than fits.
    const std::string format = "%s" + std::string(238, 'f');
    // The 64 bytes behind the official size are a guard area, and any change in them shows a write
    // past the end.
    char out[REQ_TEXT_BUFFER_SIZE + 64];
    std::memset(out, 'x', sizeof out);
    TitleRequest request {name.c_str(), format.c_str(), out};
    ASSERT_EQ(send(REQ_FORMAT_TITLE, &request), 1);
    EXPECT_LT(std::strlen(out), static_cast<size_t>(REQ_TEXT_BUFFER_SIZE));
    for (size_t i = REQ_TEXT_BUFFER_SIZE; i < sizeof out; ++i)
        ASSERT_EQ(out[i], 'x') << i;
    // Just the beginning is compared: the unbroken word stays whole, the marker follows, and the
    // tail of the format is what gets cut.
    EXPECT_EQ(std::string(out).rfind(std::string(200, 'y') + " -- fff", 0), 0u);

    // Conversions other than the one %s take no argument.
    TitleRequest odd {"name", "%d %s %s %n 100%%", out};
    ASSERT_EQ(send(REQ_FORMAT_TITLE, &odd), 1);
    // Only the first %s takes the name. The second %s, %d and %n are copied as they stand, and %%
    // becomes a single percent sign.
    EXPECT_STREQ(out, "%d name %s %n 100%");
}

// ---- Attributes ------------------------------------------------------------------

TEST_F(Requests, ImageAttributes)
{
    AttributeRequest bad {-1, nullptr, 13, 0, 0, nullptr};
    EXPECT_EQ(send(REQ_IMAGE_ATTR, &bad), -989);

    const CORIMG image = CorImgCreate(8, 6, IMC_GRAY, 0);
    ASSERT_GE(image, 0);
    const int32_t tagged = 12345;
    // Stored through the library under tag -893 and read back by the request as 1001, which shows
    // that both reach the same data.
    ASSERT_EQ(CorImgSetData(image, &tagged, sizeof tagged, -893), 0);
    int32_t out = 0;
    AttributeRequest readTag {image, nullptr, 1001, 0, 0, &out};
    EXPECT_EQ(send(REQ_IMAGE_ATTR, &readTag), 0);
    EXPECT_EQ(out, 12345);

    RECT rect {};
    AttributeRequest readRect {image, nullptr, COR_CTL_RECT, 0, 0, &rect};
    EXPECT_EQ(send(REQ_IMAGE_ATTR, &readRect), 0);
    // The rectangle is inclusive, so an image 8 wide and 6 high ends at 7 and 5.
    EXPECT_EQ(rect.right, 7);
    EXPECT_EQ(rect.bottom, 5);
    CorImgFree(image);
}

// ---- Menu item table ---------------------------------------------------------------

TEST_F(Requests, MenuItemFieldsAndCommandLookup)
{
    // The values are chosen to overrun their fields: 400 characters for a 260-byte buffer and
    // 70000 for a 16-bit number. The column is negative to test its sign.
    MenuItemEntry entry;
    entry.module = "vttool.dll";
    entry.text = std::string(400, 't');
    entry.flags = 0x12345678;
    entry.number = 70000;
    entry.commandId = 401;
    entry.columnIndex = -3;
    entry.kind = MEK_MACRO;
    menuItemTable().entries.push_back(entry);

    uint32_t flags = 0;
    MenuItemFieldRequest f {MIFS_FLAGS, 401, &flags};
    EXPECT_EQ(send(REQ_MENU_ITEM_FIELD, &f), 0);
    EXPECT_EQ(flags, 0x12345678u);
    // All bits are set beforehand to show how much is written: 70000 - 65536 = 4464 lands in the
    // low half and the upper half stays 0xFFFF.
    uint32_t number = 0xFFFFFFFF;
    MenuItemFieldRequest n {MIFS_NUMBER, 401, &number};
    send(REQ_MENU_ITEM_FIELD, &n);
    EXPECT_EQ(number & 0xFFFF, 4464u);
    EXPECT_EQ(number >> 16, 0xFFFFu); // a 16-bit field
    int16_t column = 0;
    MenuItemFieldRequest c {MIFS_COLUMN, 401, &column};
    send(REQ_MENU_ITEM_FIELD, &c);
    EXPECT_EQ(column, -3);

    char text[REQ_TEXT_BUFFER_SIZE + 16];
    std::memset(text, 'x', sizeof text);
    MenuItemFieldRequest t {MIFS_TEXT, 401, text};
    send(REQ_MENU_ITEM_FIELD, &t);
    // The text is cut to 259 characters so that its terminator takes the last byte of the buffer,
    // and the byte after it remains filler.
    EXPECT_EQ(std::strlen(text), REQ_TEXT_BUFFER_SIZE - 1u);
    EXPECT_EQ(text[REQ_TEXT_BUFFER_SIZE], 'x');

    std::strcpy(text, "untouched");
    // An unknown command and two field codes that yield nothing must leave the caller's buffer
    // alone.
    for (MenuItemFieldRequest r : {MenuItemFieldRequest {MIFS_TEXT, 999, text}, MenuItemFieldRequest {4, 401, text},
             MenuItemFieldRequest {9, 401, text}}) {
        send(REQ_MENU_ITEM_FIELD, &r);
        EXPECT_STREQ(text, "untouched");
    }

    // The module name matches regardless of case, and the number is given in the 16 bits the table
    // reports, 4464.
    FindMenuCommandRequest find {"VTTOOL.DLL", 70000 & 0xFFFF};
    EXPECT_EQ(send(REQ_FIND_MENU_COMMAND, &find), 401);
    // 0x8000 accepts any number, so the module name alone decides, and a module not in the table
    // gives -1.
    FindMenuCommandRequest any {"vttool.dll", 0x8000};
    EXPECT_EQ(send(REQ_FIND_MENU_COMMAND, &any), 401);
    FindMenuCommandRequest none {"other.dll", 0x8000};
    EXPECT_EQ(send(REQ_FIND_MENU_COMMAND, &none), -1);
}

// ---- Context menu of image windows ------------------------------------------------

TEST(ImageContextMenu, ChecksTheZoomItemAndPutsTheCallersItemFirst)
{
    struct Case {
        int zoom;
        UINT checked;
    };
    // Zooms without an item of their own still check one: 3 and 0 share item 814 with zoom 1, and
    // -10 takes 811.
    for (const Case c : {Case {3, 814u}, Case {-10, 811u}, Case {1, 814u}, Case {16, 818u}, Case {0, 814u}}) {
        PopupRequest request {nullptr, 4711, "Caller item", 10, 20};
        HMENU menu = BuildImageContextMenu(c.zoom, request);
        ASSERT_NE(menu, nullptr);
        // The caller's item comes first, then a separator, and the menu's own commands begin at
        // position 2.
        EXPECT_EQ(GetMenuItemID(menu, 0), 4711u);
        EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
        EXPECT_EQ(GetMenuItemID(menu, 2), 835u);
        // Goes through all eight zoom items, so a second check mark fails as surely as a missing
        // one.
        for (UINT id = 811; id <= 818; ++id)
            EXPECT_EQ((GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0, id == c.checked) << c.zoom << " " << id;
        DestroyMenu(menu);
    }

    HMENU sub = CreatePopupMenu();
    AppendMenu(sub, MF_STRING, 9001, "inner");
    // The id field can also hold a submenu handle, which must then be attached as a popup rather
    // than as a command.
    PopupRequest withSubmenu {nullptr, reinterpret_cast<UINT_PTR>(sub), "Submenu", 0, 0};
    HMENU menu = BuildImageContextMenu(1, withSubmenu);
    EXPECT_EQ(GetSubMenu(menu, 0), sub);
    // Destroying a menu also destroys its submenus, so sub must not be destroyed separately.
    DestroyMenu(menu);

    // Stands in for the user and picks nothing. The request still answers 1, and the responder is
    // removed afterwards so that later tests don't inherit it.
    vtsys::harness::setPopupMenuResponder([](HMENU) { return 0u; });
    PopupRequest request {nullptr, 4711, "Caller item", 10, 20};
    EXPECT_EQ(ShowImageContextMenu(4, request), 1);
    vtsys::harness::setPopupMenuResponder(nullptr);
}

TEST_F(Requests, ClassIconAndBitmapRequests)
{
    EXPECT_LT(send(REQ_IMAGE_FROM_BITMAP, 0), 0);
    EXPECT_EQ(send(REQ_SET_FRAME_MODE, 2), 1);
}

// ---- Files -------------------------------------------------------------------------

TEST_F(Requests, SequenceLoadErrorsStayNegative)
{
    SequenceLoadRequest load {"/nonexistent/file.seq", "", 0, 1, -1};
    const LRESULT result = send(REQ_LOAD_SEQUENCE, &load);
    EXPECT_LT(result, 0);
    // The 32-bit error must be sign-extended: zero-extended, an error of -5 would arrive as
    // 4294967291 and look like success.
    EXPECT_GE(result, INT32_MIN);
    SequenceSaveRequest noImage {0, 0, 0, 1, -1};
    EXPECT_EQ(send(REQ_SAVE_SEQUENCE, &noImage), 0);
    EXPECT_EQ(send(REQ_ASSOCIATE_FILE, 0), 0);
}

TEST_F(Requests, SavingAnImageKeepsItsFrameRange)
{
    const CORIMG image = CorImgCreateEx(4, 4, 5, IMC_GRAY, 0);
    ASSERT_GE(image, 0);
    // The range covers two of the five frames, starting at frame 1. If saving altered the image's
    // active range without restoring it, the values read back below would differ.
    COR_FRAME_RANGE range {1, 2, 1};
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range), 0);
    EXPECT_EQ(send(REQ_SAVE_IMAGE, image), 0);
    COR_FRAME_RANGE after {};
    ASSERT_EQ(CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &after), 0);
    EXPECT_EQ(after.first, 1);
    EXPECT_EQ(after.count, 2);
    EXPECT_EQ(after.on, 1);
    CorImgFree(image);
}

} // namespace

// A code listed by two families would be served by the first one only and
// the second handler would silently never run.
TEST(RequestTables, EveryCodeHasOneHandlerInOneFamily)
{
    std::map<WPARAM, int> families;
    size_t count = 0;
    for (const std::span<const RequestEntry> family : RequestFamilies()) {
        for (const RequestEntry& entry : family) {
            EXPECT_NE(entry.handler, nullptr) << "code " << entry.code;
            // The increment comes before the comparison, so the first sighting gives 1 and a code
            // listed again gives 2 and fails.
            EXPECT_EQ(++families[entry.code], 1) << "code " << entry.code << " is listed twice";
            // The lookup has to return this very entry's handler, which ties the tables to the
            // path that real requests take.
            EXPECT_EQ(FindRequestHandler(entry.code), entry.handler) << "code " << entry.code;
            ++count;
        }
    }
    // Guards against empty tables, with which the loops above would pass without checking
    // anything.
    EXPECT_GT(count, 100u);
    EXPECT_EQ(FindRequestHandler(0), nullptr);
}

// The same for the program's own macro commands.
TEST(RequestTables, EveryMacroCommandHasOneHandlerInOneFamily)
{
    std::map<WPARAM, int> families;
    size_t count = 0;
    for (const std::span<const RequestEntry> family : MacroCommandFamilies()) {
        for (const RequestEntry& entry : family) {
            EXPECT_NE(entry.handler, nullptr) << "command " << entry.code;
            EXPECT_EQ(++families[entry.code], 1) << "command " << entry.code << " is listed twice";
            // Macro commands have a lookup of their own, so the same number may appear among the
            // application requests without a clash.
            EXPECT_EQ(FindMacroCommandHandler(entry.code), entry.handler) << "command " << entry.code;
            ++count;
        }
    }
    EXPECT_GT(count, 50u);
    EXPECT_EQ(FindMacroCommandHandler(1), nullptr);
}
