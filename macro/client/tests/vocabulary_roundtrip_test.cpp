// The generated macro command stubs end to end: stub -> request -> the
// main window -> the serving module's entry -> its generated dispatch
// table, through a recording test tool that stands for every serving
// module (see recorder/).
#include "vtmcall32.h"

#include "vtproto/appmsg.h"
#include "vocabulary_recorder.h"

#include "fake_main.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// One request as the serving side saw it.
struct VocabSeen {
    std::string module;  // the module that served it
    std::string entry;   // its entry
    std::string handler; // the handler its table chose
    int command = 0;
    MacroRequest request {};
};

std::vector<VocabSeen> g_seen;
// What the serving side answers; it may write into the request's outputs.
std::function<LONG(const VocabSeen&, MacroRequest&)> g_answer;

LONG recordRequest(void*, const char* module, const char* entry, const char* handler, const MacroCall& call)
{
    VocabSeen s;
    s.module = module;
    s.entry = entry;
    s.handler = handler;
    s.command = call.command;
    s.request = *call.request;
    g_seen.push_back(s);
    return g_answer ? g_answer(s, *call.request) : 0;
}

const RecorderSink kSink {&recordRequest, nullptr};

std::string toolPath(const char* module)
{
    std::string path = VT_TEST_TOOL_DIR;
    path += '/';
    path += module;
    return path;
}

// Field by field: the record's padding holds no meaning.
bool sameRequest(const MacroRequest& a, const MacroRequest& b)
{
    if (a.size != b.size || a.argCount != b.argCount || a.command != b.command
        || std::strncmp(a.procedure, b.procedure, sizeof a.procedure) != 0
        || std::strncmp(a.module, b.module, sizeof a.module) != 0)
        return false;
    for (int i = 0; i < MACRO_MAX_ARGS; ++i)
        if (a.values[i] != b.values[i] || a.flags[i] != b.flags[i] || a.sizes[i] != b.sizes[i])
            return false;
    return true;
}

// The main window of the tests: serves MSG_MACRO_REQUEST as the main
// program does (CallMacroFunc), loading tools from the test tool folder.
LRESULT CALLBACK testMain(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MSG_MACRO_REQUEST) {
        auto* request = reinterpret_cast<MacroRequest*>(lParam);
        std::string module(request->module, strnlen(request->module, sizeof request->module));
        // Tools stay loaded, as in the main program's cache.
        if (HMODULE tool = LoadLibrary(toolPath((module + ".dll").c_str()).c_str())) {
            if (auto attach = reinterpret_cast<RecorderAttachProc>(GetProcAddress(tool, "VocabularyRecorderAttach")))
                attach(&kSink);
        }
        return CallMacroFunc(window, static_cast<DWORD>(wParam), request, nullptr);
    }
    if (message == MSG_APP_REQUEST && wParam == REQ_LOAD_TOOL) {
        const char* name = reinterpret_cast<const char*>(lParam);
        return reinterpret_cast<LRESULT>(LoadLibrary(toolPath(name).c_str()));
    }
    return DefWindowProc(window, message, wParam, lParam);
}

class Vocabulary : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = fakemain::createMainWindow(testMain, "VtVocabularyMain");
        ASSERT_NE(main, nullptr);
        ASSERT_EQ(InitIpc(main, nullptr), 1);
        g_seen.clear();
        g_answer = nullptr;
    }
    void TearDown() override
    {
        CloseIpc();
        DestroyWindow(main);
        g_answer = nullptr;
    }
    HWND main = nullptr;
};

// ---- The generated round trip over every command ---------------------------

struct CaseBuffers {
    alignas(8) char data[4][8192];
};

struct ExpectedSlot {
    long long value; // the value, or the index of the buffer it points to
    bool pointer;    // an index of -1: any pointer but null
    DWORD flags;
    LONG size;
};

struct VocabularyCase {
    const char* name;
    const char* module;
    const char* entry;
    WORD command;
    const char* handler; // the serving tool's handler of that number
    LONG (*call)(CaseBuffers&);
    std::vector<ExpectedSlot> slots;
};

#define VOCABULARY_CASE(name, module, entry, command, handler, call, ...)                                              \
    {name, module, entry, command, handler, call, __VA_ARGS__},

const std::vector<VocabularyCase>& vocabularyCases()
{
    static const std::vector<VocabularyCase> cases = {
#include "vocabulary_cases.inc"
    };
    return cases;
}

// Tools that this build does not hold answer "tool not available" through
// the same path.
bool toolBuilt(const char* module)
{
    return std::strcmp(module, "VTGALI32") != 0;
}

TEST_F(Vocabulary, EveryCommandReachesItsServerUnchanged)
{
    ASSERT_GT(vocabularyCases().size(), 100u);
    static CaseBuffers buffers;
    for (const VocabularyCase& c : vocabularyCases()) {
        SCOPED_TRACE(c.name);
        g_seen.clear();
        std::memset(&buffers, 0, sizeof buffers);
        for (char* text : buffers.data) // texts a command may require
            std::strcpy(text, "sample");
        const LONG result = c.call(buffers);
        if (!toolBuilt(c.module)) {
            EXPECT_EQ(result, MCR_NO_MODULE);
            EXPECT_TRUE(g_seen.empty());
            continue;
        }
        EXPECT_EQ(result, 0);
        ASSERT_EQ(g_seen.size(), 1u);
        const VocabSeen& s = g_seen[0];
        const MacroRequest& r = s.request;
        EXPECT_EQ(s.module, c.module);
        EXPECT_STREQ(r.module, c.module);
        EXPECT_EQ(s.entry, c.entry);
        EXPECT_EQ(s.handler, c.handler);
        EXPECT_STREQ(r.procedure, c.entry);
        EXPECT_EQ(s.command, c.command);
        EXPECT_EQ(r.command, c.command);
        EXPECT_EQ(r.size, static_cast<DWORD>(MACRO_REQUEST_SIZE));
        ASSERT_EQ(r.argCount, static_cast<SHORT>(c.slots.size()));
        for (size_t i = 0; i < c.slots.size(); ++i) {
            SCOPED_TRACE(i);
            const ExpectedSlot& e = c.slots[i];
            if (e.pointer && e.value >= 0)
                EXPECT_EQ(r.values[i], reinterpret_cast<LONG_PTR>(buffers.data[e.value]));
            else if (e.pointer)
                EXPECT_NE(r.values[i], 0);
            else
                EXPECT_EQ(r.values[i], e.value);
            EXPECT_EQ(r.flags[i], e.flags);
            EXPECT_EQ(r.sizes[i], e.size);
        }
    }
}

// ---- Commands whose request depends on their arguments ---------------------

void expectSlots(const MacroRequest& r, std::initializer_list<std::initializer_list<long long>> slots)
{
    ASSERT_EQ(r.argCount, static_cast<SHORT>(slots.size()));
    int i = 0;
    for (const auto& s : slots) {
        const long long* v = s.begin();
        if (s.size() == 3) { // value, flags, size
            EXPECT_EQ(r.values[i], v[0]) << "slot " << i;
            EXPECT_EQ(r.flags[i], static_cast<DWORD>(v[1])) << "slot " << i;
            EXPECT_EQ(r.sizes[i], v[2]) << "slot " << i;
        } else { // flags, size of a pointer
            EXPECT_NE(r.values[i], 0) << "slot " << i;
            EXPECT_EQ(r.flags[i], static_cast<DWORD>(v[0])) << "slot " << i;
            EXPECT_EQ(r.sizes[i], v[1]) << "slot " << i;
        }
        ++i;
    }
}

TEST_F(Vocabulary, BlbGetOfAHighAttributeSendsNoValue)
{
    SHORT x = 0;
    g_answer = [](const VocabSeen&, MacroRequest& r) {
        *reinterpret_cast<SHORT*>(r.values[2]) = 42;
        return 0;
    };
    EXPECT_EQ(VtBlbGet(2000, 777, 5, &x), 0);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].handler, "VtBlbGet");
    EXPECT_EQ(g_seen[0].request.command, 4180u);
    EXPECT_STREQ(g_seen[0].request.module, "VTBLOB32");
    expectSlots(g_seen[0].request, {{2000, 0, 0}, {5, 0, 0}, {0x2000, 2}});
    EXPECT_EQ(g_seen[0].request.values[2], reinterpret_cast<LONG_PTR>(&x));
    EXPECT_EQ(x, 42);

    // An attribute below 1000 that the command does not know: nothing sent.
    g_seen.clear();
    EXPECT_EQ(VtBlbGet(9, 0, 1, &x), -5);
    EXPECT_TRUE(g_seen.empty());
}

TEST_F(Vocabulary, BlbDataSizesFollowTheMeasurement)
{
    char buffer[64];
    // The population densities of sites first to last: one single each,
    // from site 0 on too.
    const struct {
        LONG measurement, first, last, size;
    } cases[] = {{2, 10, 19, 40}, {3005, 0, 0, 24}, {3001, 0, 0, 16}, {2001, 0, 7, 32}, {2003, 2, 3, 8}};
    for (const auto& c : cases) {
        g_seen.clear();
        EXPECT_EQ(VtBlbData(c.measurement, c.first, c.last, buffer), 0);
        ASSERT_EQ(g_seen.size(), 1u);
        EXPECT_EQ(g_seen[0].request.sizes[3], c.size) << c.measurement;
    }
}

TEST_F(Vocabulary, ShowCommandsGoToTheMainProgramOrTheTool)
{
    const struct {
        LONG (*call)(LONG);
        LONG show;
        const char* module;
        const char* entry;
    } cases[] = {
        {VtFltShow, 0, "VTFLT32", "MacroExecFunction"},
        {VtFltShow, 2, "VTMCALL32", "MacroExecFunction"},
        {VtFltShow, 0x10000, "VTFLT32", "MacroExecFunction"}, // only the low 16 bits count
        {VtOpShow, 3, "VTMCALL32", "MacroExecFunction"},
        {VtOpShow, 2, "VTFLT32", "OpsMacroExecFunction"},
        {VtFltRstrDilateShow, 1, "VTMCALL32", "MacroExecFunction"},
        {VtFltRstrDilateShow, 2, "VTFLT32", "RDilMacroExecFunction"},
    };
    for (const auto& c : cases) {
        g_seen.clear();
        EXPECT_EQ(c.call(c.show), 0);
        ASSERT_EQ(g_seen.size(), 1u);
        EXPECT_EQ(g_seen[0].module, c.module) << c.show;
        EXPECT_EQ(g_seen[0].entry, c.entry) << c.show;
        EXPECT_EQ(g_seen[0].request.argCount, 1);
    }
}

// The attribute readers ask the tool for a count first; the count sizes the
// real request.
struct CountingTool {
    SHORT channels = 3; // attribute 114 of the histogram
    LONG bins = 256;    // attribute 113
    LONG countResult = 0;
    LONG operator()(const VocabSeen&, MacroRequest& r) const
    {
        const LONG attribute = static_cast<LONG>(r.values[0]);
        void* out = reinterpret_cast<void*>(r.values[r.argCount - 1]);
        if (r.command == 12160 && attribute == 114)
            *static_cast<SHORT*>(out) = channels;
        else if (r.command == 12160 && attribute == 113)
            *static_cast<LONG*>(out) = bins;
        else if (r.command == 14140 && (attribute == 100 || attribute == 204))
            *static_cast<SHORT*>(out) = 4;
        else if (r.command == 31120 && attribute == 100) {
            *static_cast<SHORT*>(out) = 6;
            return countResult;
        } else if (r.command == 30050 && attribute == 21)
            *static_cast<LONG*>(out) = 6;
        return 0;
    }
};

TEST_F(Vocabulary, HstGetOfAllBinsAsksBinsAndChannelsFirst)
{
    g_answer = CountingTool();
    static LONG v[4096];
    EXPECT_EQ(VtHstGet(104, -1, v), 0);
    ASSERT_EQ(g_seen.size(), 3u);
    expectSlots(g_seen[0].request, {{113, 0, 0}, {0, 0, 0}, {0x2000, 4}});
    expectSlots(g_seen[1].request, {{114, 0, 0}, {0, 0, 0}, {0x2000, 2}});
    expectSlots(g_seen[2].request, {{104, 0, 0}, {-1, 0, 0}, {0x2000, 4 * 256 * 3}});
    EXPECT_EQ(g_seen[2].request.values[2], reinterpret_cast<LONG_PTR>(v));
    for (const VocabSeen& s : g_seen)
        EXPECT_EQ(s.request.command, 12160u);
}

TEST_F(Vocabulary, ReaderSizesFollowTheirTables)
{
    g_answer = CountingTool();
    static char v[8192];
    const struct {
        LONG (*call)(LONG, LONG, void*);
        LONG attribute, index;
        size_t requests; // with the count requests
        LONG size;       // of the last request
    } cases[] = {
        {VtHstGet, 103, 0, 1, 20},
        {VtHstGet, 103, -1, 2, 60},
        {VtHstGet, 103, 5, 2, 60},
        {VtHstGet, 104, 7, 1, 28},
        {VtMeasGet, 1000, 1, 1, 2},
        {VtMeasGet, 2000, 1, 1, 2},
        {VtMeasGet, 102, 1, 2, 32},
        {VtMeasGet, 205, 1, 2, 8},
        {VtMeasGet, 201, 1, 1, 64}, // sixteen values of four bytes
        {VtMeasGet, 200, 1, 1, 4096},
        {VtTagGet, 102, 0, 1, 28},
        {VtProfGet, 104, 9, 1, 36},
        {VtDrawGet, 102, 4, 2, 48},
        {VtDrawGet, 2, 4, 1, 8},
    };
    for (const auto& c : cases) {
        g_seen.clear();
        EXPECT_EQ(c.call(c.attribute, c.index, v), 0);
        ASSERT_EQ(g_seen.size(), c.requests) << c.attribute;
        EXPECT_EQ(g_seen.back().request.sizes[2], c.size) << c.attribute << ", " << c.index;
        EXPECT_EQ(g_seen.back().request.values[1], c.index);
    }
    // The count of a measurement's points is asked with the same index.
    g_seen.clear();
    VtMeasGet(102, 7, v);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].request.values[0], 100);
    EXPECT_EQ(g_seen[0].request.values[1], 7);
}

TEST_F(Vocabulary, UnknownAttributesAreRefusedWithoutARequest)
{
    char v[64];
    EXPECT_EQ(VtMeasGet(999, 0, v), -5);
    EXPECT_EQ(VtMeasGet(0, 0, v), -5);
    EXPECT_EQ(VtDrawGet(5, 0, v), -7);
    EXPECT_EQ(VtProfGet(5, 0, v), -5);
    EXPECT_EQ(VtHstGet(1, 0, v), -5);
    EXPECT_EQ(VtTagGet(101, 0, v), -5);
    EXPECT_EQ(VtPlotData(1, 0, 0x8000, v, 10), -7);
    EXPECT_EQ(VtPlotRange(1, 0, 6, 0, v), -7);
    EXPECT_EQ(VtDde(0, "a", v), -7);
    EXPECT_EQ(VtDde(7, "a", v), -7);
    EXPECT_TRUE(g_seen.empty());
}

TEST_F(Vocabulary, AFailingCountRequestIsReturnedOrLeavesTheStartValue)
{
    CountingTool tool;
    tool.countResult = -6;
    g_answer = tool;
    char v[64];
    EXPECT_EQ(VtDrawGet(102, 1, v), -6);
    EXPECT_EQ(g_seen.size(), 1u);

    // The histogram's count request is not examined: a tool that writes
    // nothing leaves the start value (1 for attribute 103, 0 otherwise).
    g_answer = nullptr;
    g_seen.clear();
    EXPECT_EQ(VtHstGet(103, -1, v), 0);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[1].request.sizes[2], 20);
    g_seen.clear();
    EXPECT_EQ(VtHstGet(104, -1, v), 0);
    ASSERT_EQ(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[2].request.sizes[2], 0);
}

TEST_F(Vocabulary, AnGetOfThePointsAsksTheirNumberFirst)
{
    g_answer = CountingTool();
    LONG points[12];
    EXPECT_EQ(VtAnGet(22, points), 0);
    ASSERT_EQ(g_seen.size(), 2u);
    expectSlots(g_seen[0].request, {{21, 0, 0}, {0x2000, 4}});
    expectSlots(g_seen[1].request, {{22, 0, 0}, {0x2000, 48}});
}

TEST_F(Vocabulary, DrawingSizesFollowTheirArguments)
{
    static char v[4096];
    const struct {
        LONG (*call)();
        LONG slot, size;
    } cases[] = {
        {[] { return VtDraw(v, -10, 0); }, 0, 16},
        {[] { return VtDraw(v, -1, 0); }, 0, 8},
        {[] { return VtDraw(v, 3, 0); }, 0, 24},
        {[] { return VtPlotRange(1, 0, 5, 0, v); }, 4, 16},
        {[] { return VtPlotRange(1, 0, 5, 1, v); }, 4, 0},
        {[] { return VtPlotRange(1, 0, 0, 2, v); }, 4, 2},
        {[] { return VtPlotData(1, 0, 3, v, 10); }, 3, 40},
        {[] { return VtRegister(v, v, 0, 1); }, 1, 0},
        {[] { return VtAoiCreateIrregular(v, 3); }, 0, 24},
        {[] { return VtLutSetControl(6, v, 256); }, 1, 512},
    };
    int i = 0;
    for (const auto& c : cases) {
        g_seen.clear();
        EXPECT_EQ(c.call(), 0) << i;
        ASSERT_EQ(g_seen.size(), 1u) << i;
        EXPECT_EQ(g_seen[0].request.sizes[c.slot], c.size) << i;
        ++i;
    }
}

TEST_F(Vocabulary, GetLineSendsNullAddressesAsPlainZeros)
{
    EXPECT_EQ(VtGetLine(nullptr, nullptr, nullptr, 10, 1), 0);
    ASSERT_EQ(g_seen.size(), 1u);
    expectSlots(g_seen[0].request, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {1, 0, 0}});
    g_seen.clear();
    LONG points[20];
    SHORT count = 0;
    EXPECT_EQ(VtGetLine("Click", points, &count, 10, 1), 0);
    ASSERT_EQ(g_seen.size(), 1u);
    expectSlots(g_seen[0].request, {{0x5000, -1}, {0x2000, 80}, {0x2000, 2}, {10, 0, 0}, {1, 0, 0}});
}

TEST_F(Vocabulary, UndoAndRedoSendTheSameRequest)
{
    EXPECT_EQ(VtWsUndo(2), 0);
    EXPECT_EQ(VtWsRedo(2), 0);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_TRUE(sameRequest(g_seen[0].request, g_seen[1].request));
    EXPECT_EQ(g_seen[0].request.command, 23350u);
    EXPECT_EQ(g_seen[1].handler, "VtWsUndo");
}

TEST_F(Vocabulary, CommandsWithTheStubsOwnSlots)
{
    // Three arguments, four slots.
    EXPECT_EQ(VtPrtScreen(1, 2, 3), 0);
    ASSERT_EQ(g_seen.size(), 1u);
    expectSlots(g_seen[0].request, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 0, 0}});

    // A single-frame image exactly as VtWsCreateEx(..., 1).
    g_seen.clear();
    EXPECT_EQ(VtWsCreate(640, 480, 0, 1), 0);
    EXPECT_EQ(VtWsCreateEx(640, 480, 0, 1, 1), 0);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_TRUE(sameRequest(g_seen[0].request, g_seen[1].request));

    g_seen.clear();
    EXPECT_EQ(VtMacroLoad("a.bas"), 0);
    EXPECT_EQ(VtMacroStop("done", 1), 0);
    ASSERT_EQ(g_seen.size(), 2u);
    expectSlots(g_seen[0].request, {{0, 0, 0}, {0x5000, -1}});
    EXPECT_EQ(g_seen[0].request.command, 13300u);
    expectSlots(g_seen[1].request, {{0x5000, -1}, {0x2001, 0, 0}, {-1, 0, 0}});
    EXPECT_EQ(g_seen[1].request.command, 13310u);

    g_seen.clear();
    char reply[4096];
    EXPECT_EQ(VtDde(4, "item", reply), 0);
    EXPECT_EQ(VtDde(2, "x", reply), 0);
    EXPECT_EQ(VtDde(5, "cmd", reply), 0);
    ASSERT_EQ(g_seen.size(), 3u);
    expectSlots(g_seen[0].request, {{4, 0, 0}, {0x5000, -1}, {0x3000, 4096}});
    expectSlots(g_seen[1].request, {{2, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    expectSlots(g_seen[2].request, {{5, 0, 0}, {0x5000, -1}, {0, 0, 0}});

    // A double travels as a pointer to its 8 bytes.
    g_seen.clear();
    double seen = 0;
    g_answer = [&seen](const VocabSeen&, MacroRequest& r) {
        std::memcpy(&seen, reinterpret_cast<const void*>(r.values[3]), sizeof seen);
        return 0;
    };
    EXPECT_EQ(VtDocSetPropDbl(-3, 0, -1, 12.5), 0);
    EXPECT_EQ(seen, 12.5);
    expectSlots(g_seen[0].request, {{-3, 0, 0}, {0, 0, 0}, {-1, 0, 0}, {0x4000, 8}});
}

TEST_F(Vocabulary, ProfSetAttrOfThePointListBeforeAnyListSendsNoPoints)
{
    EXPECT_EQ(VtProfSetAttr(3, 1018), 0);
    EXPECT_EQ(VtProfSetAttr(3, 7), 0);
    ASSERT_EQ(g_seen.size(), 2u);
    expectSlots(g_seen[0].request, {{3, 0, 0}, {1018, 0, 0}, {0, 0x4000, 0}, {0, 0, 0}});
    expectSlots(g_seen[1].request, {{3, 0, 0}, {7, 0, 0}});
}

TEST_F(Vocabulary, AToolThatIsNotInstalledAnswersToolNotAvailable)
{
    EXPECT_EQ(VtGalUpdate(), MCR_NO_MODULE);
    EXPECT_TRUE(g_seen.empty());
}

TEST_F(Vocabulary, AnUnknownCommandNumberAnswersMinusFive)
{
    MacroRequest request {};
    request.size = MACRO_REQUEST_SIZE;
    EXPECT_EQ(SendNamedRequest(&request, 4002, "MacroExecFunction", "VTBLOB32"), -5);
    EXPECT_EQ(SendNamedRequest(&request, 4001, "MacroExecFunction", "VTBLOB32"), 0);
    EXPECT_EQ(SendNamedRequest(&request, 4001, "NoSuchEntry", "VTBLOB32"), MCR_NO_PROCEDURE);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].handler, "VtBlbCount");
}

TEST_F(Vocabulary, DeclarationFilesDeclareEveryStubAndTheRecordedGlobals)
{
    // The build copies the declaration files beside the programs.
    FILE* f = std::fopen(VT_BAS_DIR "/vtmcall32.bas", "rb");
    ASSERT_NE(f, nullptr);
    std::string text;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        text.append(chunk, n);
    std::fclose(f);
    for (const char* line : {"Public ret As Long", "Public vtLVal As Long", "Public vtDVal As Double",
             "Public Pts(31999) As VtPoint", "Public Lut(767) As Integer", "Public VtArray(255) As Integer",
             "Public VtLArray(255) As Long", "Public Const IMC_GRAY = 1"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    f = std::fopen(VT_BAS_DIR "/vtblob32.bas", "rb");
    ASSERT_NE(f, nullptr);
    text.clear();
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        text.append(chunk, n);
    std::fclose(f);
    EXPECT_NE(text.find("Declare Function VtBlbGet Lib \"VTMCALL32\" (ByVal attribute As Integer, ByVal value As Long, "
                        "ByVal count As Integer, buffer As Any) As Long"),
        std::string::npos);
}

} // namespace
