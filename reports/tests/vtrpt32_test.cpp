// The report interface's registry and servers, asked as the report
// generator asks them: through a data exchange client of this process.
#include "vtrpt32.h"

#include "report_client.h"

#include "vtproto/appmsg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

// Lets a test make the library's non-throwing allocations fail.
std::atomic<bool> g_failNothrowNew {false};
// Replaces the program's non-throwing new. With the flag set it returns null, as a real shortage
// would, while plain new goes on working, so the test's own strings and vectors are not hit.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (g_failNothrowNew)
        return nullptr;
    // Otherwise as the library's own: the block is given back by plain delete.
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
// The counterpart the language calls when a constructor throws after a non-throwing new. The block
// came from plain new, so it goes back the same way.
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    ::operator delete(p);
}

namespace {

// A descriptor with room for n items (at least one).
struct Descriptor {
    // RptObjectDesc already holds one item, so n items add n - 1: three items take the descriptor
    // and two RptItem more. With n at 0 or -1 nothing is added, which leaves a whole descriptor to
    // pass with a bad count. The vector zeroes the bytes, so fields not filled in are zero.
    explicit Descriptor(int n, const char* object = "")
        : bytes(sizeof(RptObjectDesc) + sizeof(RptItem) * static_cast<size_t>(n > 1 ? n - 1 : 0))
    {
        desc()->itemCount = n;
        std::snprintf(desc()->objectName, sizeof desc()->objectName, "%s", object);
    }
    // Worked out from the buffer at each call and not stored, so it stays right when a Descriptor
    // is copied or moved.
    RptObjectDesc* desc() { return reinterpret_cast<RptObjectDesc*>(bytes.data()); }
    // Fills item i, which the caller keeps below the constructor's n. snprintf cuts a text that is
    // too long and still ends it. Returning the object lets calls be chained.
    Descriptor& item(int i, const char* name, LONG kind, const char* menu = "M", const char* title = "L")
    {
        RptItem& it = desc()->items[i];
        std::snprintf(it.name, sizeof it.name, "%s", name);
        std::snprintf(it.menuText, sizeof it.menuText, "%s", menu);
        std::snprintf(it.description, sizeof it.description, "%s", title);
        it.kind = kind;
        return *this;
    }
    std::vector<char> bytes;
};

std::vector<std::string> g_recorded;
std::vector<std::pair<LONG, std::string>> g_events;

LRESULT CALLBACK appProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == MSG_MACRO_RECORD) {
        g_recorded.emplace_back(reinterpret_cast<const char*>(lParam));
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND appWindow()
{
    static HWND w = [] {
        WNDCLASS wc {};
        wc.lpfnWndProc = appProc;
        wc.lpszClassName = "VtRptTestApp";
        RegisterClass(&wc);
        return CreateWindowEx(
            0, "VtRptTestApp", "app", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }();
    return w;
}

HGLOBAL globalText(const char* text)
{
    // One byte more than strlen, for the terminator. The handlers return the block as their answer
    // and do not free it.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, std::strlen(text) + 1);
    std::strcpy(static_cast<char*>(GlobalLock(h)), text);
    GlobalUnlock(h);
    return h;
}

// Answers availability with 1, captions with the requested name, tables
// with "a\tb" and the item; hears file events.
HGLOBAL textHandler(const RptObjRequest* r, HWND)
{
    // Events are told from data requests by a code of RPTREQ_TEMPLATE_LOADED or higher, so this
    // check comes before the others. An event wants no data, hence null.
    if (r->request >= RPTREQ_TEMPLATE_LOADED) {
        g_events.emplace_back(r->request, r->requestedName);
        return nullptr;
    }
    if (r->request == RPTREQ_AVAILABLE)
        return reinterpret_cast<HGLOBAL>(1);
    if (r->format == CF_TEXT)
        return globalText(r->requestedName);
    // The item name shows which item the library matched; with no match it is empty and the answer
    // ends after the blank.
    return globalText(("a\tb " + std::string(r->itemName)).c_str());
}

HGLOBAL zeroHandler(const RptObjRequest*, HWND)
{
    return nullptr;
}

// The generator's side of the exchange, in this process.
using Generator = rpttest::ReportClient;

// True both for a server with an empty list and for no server at all, since which of the two a
// test meets depends on what was registered before.
bool noObjects()
{
    const std::string list = Generator().services();
    return list == "<none>" || list == "<no server>";
}

// The number of registered application windows, as a registration tells it.
LONG_PTR appCount(HWND probe)
{
    // Removal answers the number left, so the probe does not count itself: with one window listed
    // the list goes to 2 and the answer is 1.
    RptRegisterApp(probe);
    return RptUnregisterApp(probe);
}

// Registers the application window, keeps the handles of the objects a test adds and removes them
// afterwards. The tests share the library's one registry, so each must leave it without objects.
class ReportRegistry : public testing::Test {
protected:
    void SetUp() override
    {
        g_recorded.clear();
        g_events.clear();
        ASSERT_GE(RptRegisterApp(appWindow()), 1);
    }
    void TearDown() override
    {
        for (LONG h : m_handles)
            UnregisterRptObject(h);
        EXPECT_TRUE(noObjects());
        // The servers hear the ends of this test's conversations (the
        // program's message loop does this all the time; a test pumps):
        // the next test must not find a generator still connected.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
        while (std::chrono::steady_clock::now() < end) {
            MSG m;
            while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
                DispatchMessage(&m);
            usleep(2000);
        }
    }
    // Registers the object, then its handler, which needs the new handle. A refused registration
    // returns its error code and is not remembered for TearDown.
    LONG add(Descriptor& d, RptObjHandlerProc handler = textHandler, LONG notify = 0)
    {
        const LONG h = RegisterRptObject(d.desc());
        if (h > 0) {
            m_handles.push_back(h);
            RegisterRptObjectHandler(h, handler, nullptr, 0, notify);
        }
        return h;
    }
    // Takes the handle by value because a caller passes an element of this very vector, which
    // std::remove overwrites while it runs.
    void forget(LONG h) { m_handles.erase(std::remove(m_handles.begin(), m_handles.end(), h), m_handles.end()); }
    std::vector<LONG> m_handles;
};

TEST_F(ReportRegistry, ServiceListKeepsRegistrationOrderPast20Objects)
{
    Descriptor first(1, "Gone");
    first.item(0, "T", RPT_KIND_TABLE);
    // Starts the server and leaves it with nothing to list; without a first registration the
    // connect below could find no server.
    ASSERT_EQ(UnregisterRptObject(RegisterRptObject(first.desc())), 0);
    Generator g;
    HCONV server = g.connect("report generator", "DATA SERVERS");
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(g.text(server, "Data Objects"), "<none>"); // no object now
    std::string expected;
    // 21 objects go one past kListGrowth, so the list has to grow beyond its first 20 slots with
    // its order kept.
    for (int i = 1; i <= 21; ++i) {
        const std::string name = "Obj" + std::to_string(i);
        Descriptor d(1, name.c_str());
        d.item(0, "T", RPT_KIND_TABLE);
        ASSERT_GT(add(d), 0);
        expected += name + ";";
    }
    EXPECT_EQ(g.text(server, "anything"), expected);
    // Removing one closes the gap.
    UnregisterRptObject(m_handles[3]);
    forget(m_handles[3]);
    // Index 3 is the fourth object, so the 5 characters of "Obj4;" go and Obj5 follows Obj3.
    expected.erase(expected.find("Obj4;"), 5);
    EXPECT_EQ(g.text(server, "Data Objects"), expected);
}

TEST_F(ReportRegistry, ItemListsAndTheAcknowledgementWindow)
{
    struct Case {
        const char* object;
        std::vector<std::pair<const char*, LONG>> items;
        const char* service;
        const char* listed;
    };
    // A named object puts its name and a dot before the menu text, as in "Obj.M"; an unnamed one
    // leaves "M" and is served under its first item's name. A kind that is neither table nor
    // picture, here 5, is listed as 0.
    const Case cases[] = {
        {"Obj", {{"T", RPT_KIND_TABLE}}, "Obj", "T,Obj.M,L,2;"},
        {"", {{"First", RPT_KIND_PICTURE}, {"Second", RPT_KIND_TABLE}}, "first", "First,M,L,1;Second,M,L,2;"},
        {"Kinds", {{"P", 5}, {"Q", 0}}, "Kinds", "P,Kinds.M,L,0;Q,Kinds.M,L,0;"},
    };
    Generator g;
    for (const Case& c : cases) {
        Descriptor d(static_cast<int>(c.items.size()), c.object);
        for (size_t i = 0; i < c.items.size(); ++i)
            d.item(static_cast<int>(i), c.items[i].first, c.items[i].second);
        ASSERT_GT(add(d), 0) << c.object;
        HCONV conv = g.connect(c.service, "Data Objects");
        ASSERT_NE(conv, nullptr) << c.object;
        EXPECT_EQ(g.text(conv, "Data Objects"), c.listed) << c.object;
        const std::string ack = g.request(conv, "Macro Ack Window");
        // Eight hexadecimal digits and a terminator make 9 bytes, so the first character that is
        // no digit is the terminator at index 8.
        ASSERT_EQ(ack.size(), 9u);
        EXPECT_EQ(ack.back(), '\0');
        EXPECT_EQ(ack.find_first_not_of("0123456789abcdef"), 8u);
        EXPECT_NE(std::stoul(ack.substr(0, 8), nullptr, 16), 0u);
    }
    // Two objects A and B.
    for (const char* name : {"A", "B"}) {
        Descriptor d(1, name);
        d.item(0, "I", RPT_KIND_PICTURE);
        add(d);
    }
    HCONV server = g.connect("Report Generator", "Data Servers");
    // The objects of all three cases are still registered. The unnamed one is listed as "First",
    // the way its item is written, though the connection asked for "first".
    EXPECT_EQ(g.text(server, "Data Objects"), "Obj;First;Kinds;A;B;");
    // Other topics and reserved names are refused.
    EXPECT_EQ(g.connect("Report Generator", "Data Objects"), nullptr);
    EXPECT_EQ(g.connect("Obj", "Data Servers"), nullptr);
    EXPECT_EQ(g.connect("Data Servers", "Data Objects"), nullptr);
    EXPECT_EQ(g.connect("Nobody", "Data Objects"), nullptr);
}

TEST_F(ReportRegistry, BadDescriptorsAreRefused)
{
    EXPECT_EQ(RegisterRptObject(nullptr), RPT_BAD_DESCRIPTOR);
    struct Case {
        const char* what;
        Descriptor d;
    };
    std::vector<Case> cases;
    cases.push_back({"no items", Descriptor(0)});
    cases.push_back({"-1 items", Descriptor(-1)});
    cases.push_back({"same name without case", std::move(Descriptor(2).item(0, "Table", 2).item(1, "table", 2))});
    cases.push_back({"empty title", std::move(Descriptor(1).item(0, "T", 2, "M", ""))});
    cases.push_back({"empty menu text", std::move(Descriptor(1).item(0, "T", 2, "", "L"))});
    cases.push_back({"empty item name", std::move(Descriptor(1).item(0, "", 2))});
    // The lists carry the texts as they are: their separators are refused.
    cases.push_back({"comma in an item name", std::move(Descriptor(1).item(0, "a,b", 2))});
    cases.push_back({"semicolon in a menu text", std::move(Descriptor(1).item(0, "T", 2, "M;", "L"))});
    cases.push_back({"comma in a title", std::move(Descriptor(1).item(0, "T", 2, "M", "L,1"))});
    cases.push_back({"dot in the object name", std::move(Descriptor(1, "Obj.1").item(0, "T", 2))});
    for (Case& c : cases)
        EXPECT_EQ(RegisterRptObject(c.d.desc()), RPT_BAD_DESCRIPTOR) << c.what;
    // A refused descriptor must leave no half-made object behind.
    EXPECT_TRUE(noObjects());
    EXPECT_EQ(UnregisterRptObject(12345), RPT_NOT_REGISTERED);
    EXPECT_EQ(RegisterRptObjectHandler(12345, textHandler, nullptr, 0, 0), RPT_NOT_REGISTERED);
    EXPECT_EQ(UpdateRptObject(12345, Descriptor(1).item(0, "T", 2).desc()), RPT_NOT_REGISTERED);
    // The descriptor is good here: handle 0 is answered as a bad descriptor, not as an unknown
    // handle like 12345.
    EXPECT_EQ(UpdateRptObject(0, Descriptor(1).item(0, "T", 2).desc()), RPT_BAD_DESCRIPTOR);
}

TEST_F(ReportRegistry, LargeDescriptorsAndTextsWithoutTerminator)
{
    constexpr int kItems = 10000;
    Descriptor big(kItems, "Big");
    for (int i = 0; i < kItems; ++i)
        big.item(i, ("I" + std::to_string(i)).c_str(), RPT_KIND_TABLE);
    ASSERT_GT(add(big), 0);
    // Fields filled to their end: the texts end within them.
    Descriptor full(1);
    RptItem& item = full.desc()->items[0];
    // Fills the field to its last byte, which leaves no terminator; reading it as a plain C string
    // would run on into the next field.
    std::memset(item.name, 'n', sizeof item.name);
    std::memset(item.menuText, 'm', sizeof item.menuText);
    std::memset(item.description, 'd', sizeof item.description);
    item.kind = RPT_KIND_TABLE;
    std::memset(full.desc()->objectName, 'o', sizeof full.desc()->objectName);
    ASSERT_GT(add(full), 0);

    Generator g;
    HCONV conv = g.connect("Big", "Data Objects");
    const std::string list = g.text(conv, "Data Objects");
    EXPECT_EQ(std::count(list.begin(), list.end(), ';'), kItems);
    // The last entry, "I9999,Big.M,L,2;", is 16 characters and must stand at the very end, so a
    // list cut short fails here.
    EXPECT_EQ(list.rfind("I9999,Big.M,L,2;"), list.size() - 16);
    // The last byte of a full field gives way to the terminator: 79 characters are kept of the
    // object name, the menu text and the title, and 99 of the item name.
    const std::string objectName(79, 'o');
    HCONV fullConv = g.connect(objectName.c_str(), "Data Objects");
    ASSERT_NE(fullConv, nullptr);
    EXPECT_EQ(g.text(fullConv, "Data Objects"),
        std::string(99, 'n') + "," + objectName + "." + std::string(79, 'm') + "," + std::string(79, 'd') + ",2;");
}

TEST_F(ReportRegistry, DataAvailabilityAndHandlersThatAnswerNothing)
{
    Descriptor d(2, "Obj");
    d.item(0, "Table", RPT_KIND_TABLE).item(1, "Image", RPT_KIND_PICTURE);
    const LONG h = add(d);
    Descriptor z(1, "Zero");
    z.item(0, "Z", RPT_KIND_TABLE);
    add(z, zeroHandler);
    Generator g;
    HCONV conv = g.connect("obj", "data objects");
    HCONV zero = g.connect("Zero", "Data Objects");
    struct Case {
        HCONV conv;
        const char* item;
        UINT format;
        const char* answer;
    };
    const Case cases[] = {
        {conv, "Table", RPT_FORMAT_AVAILABILITY, "True"},
        {conv, "Table", CF_TEXT, "Table"},
        {conv, "TABLE", CF_OEMTEXT, "a\tb Table"},
        {conv, "My Table 3", CF_OEMTEXT, "a\tb Table"}, // the item's name within the requested one
        {conv, "Unknown", CF_OEMTEXT, "a\tb "},         // no item matched: the handler decides
        {zero, "Z", RPT_FORMAT_AVAILABILITY, "False"},
        {zero, "Z", CF_OEMTEXT, "<none>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.text(c.conv, c.item, c.format), c.answer) << c.item << " " << c.format;
    // Without a handler: no data.
    RegisterRptObjectHandler(h, nullptr, nullptr, 0, 0);
    // The conversation was opened while the handler was still set, so what counts is the handler
    // in force at the request, not the one at the connect.
    EXPECT_EQ(g.text(conv, "Table", CF_OEMTEXT), "<none>");
}

HMETAFILE g_picture = nullptr;
HGLOBAL pictureHandler(const RptObjRequest* r, HWND)
{
    if (r->request != RPTREQ_PICTURE)
        return nullptr;
    HDC dc = CreateMetaFile(nullptr);
    Rectangle(dc, 1, 2, 30, 40);
    g_picture = CloseMetaFile(dc);
    // The block carries the metafile's handle, so the answer is two objects, the block and the
    // metafile, and the handler gives up both.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof(METAFILEPICT));
    auto* p = static_cast<METAFILEPICT*>(GlobalLock(h));
    *p = METAFILEPICT {MM_ANISOTROPIC, 3000, 2000, g_picture};
    GlobalUnlock(h);
    return h;
}

TEST_F(ReportRegistry, APictureCrossesAsItsMetafilesBytes)
{
    Descriptor d(1, "Pic");
    d.item(0, "Image", RPT_KIND_PICTURE);
    add(d, pictureHandler);
    // The bytes the same drawing gives, made independently of the library.
    HDC dc = CreateMetaFile(nullptr);
    Rectangle(dc, 1, 2, 30, 40);
    HMETAFILE expected = CloseMetaFile(dc);
    // The call with a null buffer gives the size and the next one copies the bytes; after that the
    // metafile itself is not needed.
    std::vector<BYTE> bits(GetMetaFileBitsEx(expected, 0, nullptr));
    GetMetaFileBitsEx(expected, static_cast<UINT>(bits.size()), bits.data());
    DeleteMetaFile(expected);

    Generator g;
    HCONV conv = g.connect("Pic", "Data Objects");
    // Fetched with request() and not text(), because the bytes are binary and would be cut at
    // their first zero.
    const std::string answer = g.request(conv, "Image", CF_METAFILEPICT);
    ASSERT_EQ(answer.size(), RPT_PICTURE_HEADER_SIZE + bits.size());
    // The header is three 32-bit numbers: mapping mode, width and height. They are copied out
    // because the string's bytes need not be aligned for them.
    int32_t header[3];
    std::memcpy(header, answer.data(), sizeof header);
    EXPECT_EQ(header[0], MM_ANISOTROPIC);
    EXPECT_EQ(header[1], 3000);
    EXPECT_EQ(header[2], 2000);
    EXPECT_EQ(std::memcmp(answer.data() + RPT_PICTURE_HEADER_SIZE, bits.data(), bits.size()), 0);
    // The library freed the handler's metafile once copied.
    EXPECT_EQ(GetMetaFileBitsEx(g_picture, 0, nullptr), 0u);
}

TEST_F(ReportRegistry, UpdateKeepsServiceAndHandlerAndRetiresTheOldHandle)
{
    Descriptor d(1, "Kept");
    d.item(0, "Old", RPT_KIND_TABLE);
    const LONG h = add(d);
    // A different object name, to show that the update takes the new items and leaves the service
    // name as it was.
    Descriptor renamed(2, "Other");
    renamed.item(0, "New", RPT_KIND_TABLE).item(1, "Newer", RPT_KIND_TABLE);
    const LONG updated = UpdateRptObject(h, renamed.desc());
    ASSERT_GT(updated, 0);
    EXPECT_NE(updated, h);
    // The old handle is dead after the update, so TearDown must remove the new one instead.
    forget(h);
    m_handles.push_back(updated);
    EXPECT_EQ(RegisterRptObjectHandler(h, textHandler, nullptr, 0, 0), RPT_NOT_REGISTERED);
    EXPECT_EQ(UnregisterRptObject(h), RPT_NOT_REGISTERED);
    Generator g;
    EXPECT_EQ(g.connect("Other", "Data Objects"), nullptr);
    HCONV conv = g.connect("Kept", "Data Objects");
    ASSERT_NE(conv, nullptr);
    EXPECT_EQ(g.text(conv, "Data Objects"), "New,Kept.M,L,2;Newer,Kept.M,L,2;");
    EXPECT_EQ(g.text(conv, "Newer", CF_OEMTEXT), "a\tb Newer"); // the handler stayed
    EXPECT_EQ(UnregisterRptObject(updated), 0);
    forget(updated);
    EXPECT_EQ(UnregisterRptObject(updated), RPT_NOT_REGISTERED);
}

// Removing a window that was never registered (a program that closes
// before it registered) leaves the servers and every object as they are.
TEST_F(ReportRegistry, RemovingAnUnregisteredWindowLeavesTheObjectsServed)
{
    // Null is not in the list, so this just reads the number of windows and changes nothing.
    const LONG_PTR windows = RptUnregisterApp(nullptr);
    Descriptor d(1, "Stays");
    d.item(0, "T", RPT_KIND_TABLE);
    const LONG h = add(d);
    ASSERT_GT(h, 0);
    HWND stranger = CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(RptUnregisterApp(nullptr), windows);
    EXPECT_EQ(RptUnregisterApp(stranger), windows);
    DestroyWindow(stranger);
    {
        Generator g;
        EXPECT_EQ(g.listed("Stays"), 1u) << g.services();
        EXPECT_NE(g.connect("Stays", "Data Objects"), nullptr);
    }
    EXPECT_EQ(RegisterRptObjectHandler(h, textHandler, nullptr, 0, 0), 0);
}

TEST_F(ReportRegistry, AFailedUpdateLeavesTheObjectServedUnderItsHandle)
{
    Descriptor d(1, "Stays");
    d.item(0, "T", RPT_KIND_TABLE);
    const LONG h = add(d);
    Descriptor next(1, "Stays");
    // The new item has another name, so the list read later shows which version is served.
    next.item(0, "U", RPT_KIND_TABLE);
    // On for just this call, so the allocations made for the client afterwards do not fail.
    g_failNothrowNew = true;
    const LONG result = UpdateRptObject(h, next.desc());
    g_failNothrowNew = false;
    EXPECT_EQ(result, RPT_NO_MEMORY);
    Generator g;
    HCONV conv = g.connect("Stays", "Data Objects");
    ASSERT_NE(conv, nullptr);
    EXPECT_EQ(g.text(conv, "Data Objects"), "T,Stays.M,L,2;");
    EXPECT_EQ(RegisterRptObjectHandler(h, textHandler, nullptr, 0, 0), 0);
}

TEST_F(ReportRegistry, PokesRecordStatementsAndTellTheHandlers)
{
    Descriptor d(1, "Obj");
    d.item(0, "T", RPT_KIND_TABLE);
    add(d, textHandler, 1);
    Generator g;
    HCONV server = g.connect("Report Generator", "Data Servers");
    ASSERT_NE(server, nullptr);
    // 300 characters: 3 for the drive and 297 more. Both the event and the statement get the first
    // 259.
    const std::string longName = "C:\\" + std::string(297, 'x');
    struct Case {
        const char* item;
        std::string data;
        DWORD status;
        const char* recorded; // null: nothing
        LONG event;           // 0: none
        std::string file;
    };
    // The given lengths take in the terminator: 5 + 1 for a.tpl, 12 + 1 for the quoted name. Data
    // without one, as for sdocument, is taken to its end.
    const Case cases[] = {
        {"Print", "Print", DDE_FACK, "VtRptPrint()", 0, ""},
        {"Close", "Close", DDE_FACK, "VtRptClose()", 0, ""},
        {"LTemplate", std::string("a.tpl", 6), DDE_FACK, "VtRptNew(\"a.tpl\")", RPTREQ_TEMPLATE_LOADED, "a.tpl"},
        {"LDocument", std::string("say \"hi\".rpt", 13), DDE_FACK, "VtRptOpen(\"say \"\"hi\"\".rpt\")",
            RPTREQ_DOCUMENT_LOADED, "say \"hi\".rpt"},
        {"STemplate", std::string("b.tpl", 6), DDE_FACK, nullptr, RPTREQ_TEMPLATE_SAVED, "b.tpl"},
        {"sdocument", "c.rpt", DDE_FACK, "VtRptSave(\"c.rpt\")", RPTREQ_DOCUMENT_SAVED, "c.rpt"}, // no terminator
        {"SDocument", longName, DDE_FACK, nullptr, RPTREQ_DOCUMENT_SAVED, longName.substr(0, 259)},
        {"Unknown", "x", 0, nullptr, 0, ""},
    };
    for (const Case& c : cases) {
        g_recorded.clear();
        g_events.clear();
        EXPECT_EQ(g.poke(server, c.item, c.data), c.status) << c.item;
        // A null in recorded means one of two things: nothing is recorded, or, for the long
        // SDocument name, the statement is built from the cut name in file. The event code tells
        // them apart: a saved template gives an event but no statement.
        if (c.recorded) {
            ASSERT_EQ(g_recorded.size(), 1u) << c.item;
            EXPECT_EQ(g_recorded[0], c.recorded);
        } else if (c.event != RPTREQ_DOCUMENT_SAVED) {
            EXPECT_TRUE(g_recorded.empty()) << c.item;
        } else {
            ASSERT_EQ(g_recorded.size(), 1u);
            EXPECT_EQ(g_recorded[0], "VtRptSave(\"" + c.file + "\")");
        }
        if (c.event) {
            ASSERT_EQ(g_events.size(), 1u) << c.item;
            EXPECT_EQ(g_events[0].first, c.event);
            EXPECT_EQ(g_events[0].second, c.file);
        } else {
            EXPECT_TRUE(g_events.empty()) << c.item;
        }
    }
    // Pokes on an object's conversation are not the server's.
    HCONV object = g.connect("Obj", "Data Objects");
    g_recorded.clear();
    EXPECT_EQ(g.poke(object, "Print", "Print"), 0u);
    EXPECT_TRUE(g_recorded.empty());
}

TEST_F(ReportRegistry, ApplicationWindowsAreTenAtMost)
{
    std::vector<HWND> windows;
    HWND probe
        = CreateWindowEx(0, "VtRptTestApp", "probe", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // Measured and not assumed, since windows registered earlier in the program count against the
    // ten as well.
    const LONG_PTR before = appCount(probe);
    ASSERT_GE(before, 1);
    // Makes one window more than there is room for: with before at 1 it makes 10, of which 9 fill
    // the list and the last is refused.
    for (LONG_PTR i = before; i <= 10; ++i)
        windows.push_back(
            CreateWindowEx(0, "VtRptTestApp", "more", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
    for (size_t i = 0; i + 1 < windows.size(); ++i)
        EXPECT_EQ(RptRegisterApp(windows[i]), 1);
    EXPECT_EQ(RptRegisterApp(windows.back()), 0); // the eleventh
    EXPECT_EQ(RptRegisterApp(probe), 0);          // full
    EXPECT_EQ(RptUnregisterApp(probe), 10);
    // Each removal answers what is left: 9 after the first and, with nine windows registered here,
    // 10 - 8 - 1 = 1 after the last, the count the test began with.
    for (size_t i = 0; i + 1 < windows.size(); ++i)
        EXPECT_EQ(RptUnregisterApp(windows[i]), static_cast<LONG>(10 - i - 1));
    EXPECT_EQ(RptUnregisterApp(windows.back()), before); // never listed: the list stays
    for (HWND w : windows)
        DestroyWindow(w);
    DestroyWindow(probe);
}

// An application window that, while a statement is recorded (the lock
// held), has another thread register an object.
LONG g_fromOtherThread = 0;
LRESULT CALLBACK slowAppProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == MSG_MACRO_RECORD) {
        // It has to be another thread: the lock is recursive, so this one would get it again at
        // once.
        std::thread other([] {
            Descriptor d(1, "Late");
            d.item(0, "T", RPT_KIND_TABLE);
            g_fromOtherThread = RegisterRptObject(d.desc());
        });
        // Keeps the lock held until the other thread has given up. Returning earlier could free it
        // in time for the registration to succeed.
        other.join();
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(ReportRegistry, ALockNotHadWithin2sChangesNothing)
{
    Descriptor d(1, "Obj");
    d.item(0, "T", RPT_KIND_TABLE);
    add(d);
    WNDCLASS wc {};
    wc.lpfnWndProc = slowAppProc;
    wc.lpszClassName = "VtRptSlowApp";
    RegisterClass(&wc);
    HWND slow
        = CreateWindowEx(0, "VtRptSlowApp", "slow", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    RptRegisterApp(slow);
    Generator g;
    HCONV server = g.connect("Report Generator", "Data Servers");
    const auto start = std::chrono::steady_clock::now();
    // The client allows 5000 ms for a poke, which leaves room for the 2000 ms the other thread
    // waits.
    g.poke(server, "Print", "Print");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(g_fromOtherThread, RPT_NO_MEMORY);
    EXPECT_GE(waited, std::chrono::milliseconds(1900));
    // "Late" must not turn up even now that the lock is free again.
    EXPECT_EQ(Generator().services(), "Obj;");
    // Taken off the list before it is destroyed, so no later statement goes to a dead window.
    RptUnregisterApp(slow);
    DestroyWindow(slow);
}

} // namespace
