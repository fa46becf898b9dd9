// Outline files and scan lists of the Count/Size tool: the objects of an
// image saved (VtBlbSaveOutline) and loaded into another image
// (VtBlbLoadOutline), the byte layout pinned by hand-assembled files, and
// the files that must load nothing (a newer version, the text form, a file
// cut short or with counts beyond its bytes).  In the program's process
// through the tool's macro entry, and from BASIC macros run headless.
#include "batch_run.h"
#include "engine_fixture.h"
#include "vtutil/settings.h"
#include "square_macro.h"

#include <vtsys/winreg.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kOutlineLoadCommand = 4210;
constexpr int kOutlineSaveCommand = 4240;
constexpr const char* kOutlineNewerText = "新ﾊﾞｰｼﾞｮﾝのｱｳﾄﾗｲﾝﾌｧｲﾙは読めません";
constexpr const char* kOutlineTextFormText = "ASCII形式のｱｳﾄﾗｲﾝﾌｧｲﾙはﾛｰﾄﾞ不可です";

std::string outlineFixture(const std::string& name)
{
    return std::string(VTBLOB32_TEST_DATA) + "/outline/" + name;
}

std::string outlineFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeOutlineBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Little-endian 16-bit values, as the file keeps them.
std::string outlineLe16(int value)
{
    return std::string {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

std::string outlineHeader(const char* version = "v30")
{
    return outlineLe16(0) + "VtWin Blob Outline \r\n" + version + "\r\n";
}

// The clockwise outline of the pixel square [x0, x0 + s - 1]^2 through its
// boundary pixels' centres, from the top-left pixel, closed by that pixel.
std::vector<std::pair<int, int>> outlineOfSquare(int x0, int y0, int s)
{
    std::vector<std::pair<int, int>> p;
    const int x1 = x0 + s - 1, y1 = y0 + s - 1;
    for (int x = x0; x <= x1; ++x)
        p.emplace_back(x, y0);
    for (int y = y0 + 1; y <= y1; ++y)
        p.emplace_back(x1, y);
    for (int x = x1 - 1; x >= x0; --x)
        p.emplace_back(x, y1);
    for (int y = y1 - 1; y > y0; --y)
        p.emplace_back(x0, y);
    p.emplace_back(x0, y0);
    return p;
}

using OutlineObjectBox = std::tuple<LONG, LONG, LONG, LONG, LONG>; // left, top, right, bottom, area

// The progress calls a load makes, and the index whose report cancels.
struct OutlineProgressLog {
    std::vector<std::tuple<int, LPARAM, LPARAM>> calls;
    std::string text;
    LPARAM cancelAt = -1;
    bool ended = false;
};
OutlineProgressLog g_outlineProgress;

int WINAPI outlineProgressProc(int code, LPARAM value, LPARAM total, LPARAM text)
{
    // The loading's own calls: the measuring that follows reports too.
    if (g_outlineProgress.ended)
        return 0;
    g_outlineProgress.calls.emplace_back(code, value, total);
    g_outlineProgress.ended = code == 1;
    if (code == 0 && text)
        g_outlineProgress.text = reinterpret_cast<const char*>(text);
    return code == 4 && value == g_outlineProgress.cancelAt ? 1 : 0;
}

class OutlineFiles : public enginetest::CountTool {
protected:
    void SetUp() override
    {
        enginetest::CountTool::SetUp();
        folder = freshFolder("outline");
        ASSERT_FALSE(folder.empty());
    }

    void TearDown() override
    {
        for (const std::string& f : made)
            std::remove(f.c_str());
        ::rmdir(folder.c_str());
        // The macro entry registered the tool's client with this frame: the
        // program's exit takes it off again, and the settings it writes
        // are not the next test's.
        e->tool().progress = nullptr;
        BroadcastToolEvent(frame, 1, TE_APP_EXIT, 0, 0);
        if (HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS)) {
            RegDeleteTree(root, "ObjectCounting");
            CloseRootKey(root);
        }
        enginetest::CountTool::TearDown();
    }

    std::string path(const std::string& name)
    {
        made.push_back(folder + "/" + name);
        return made.back();
    }

    // The command with one text argument, as the macro library sends it.
    LONG call(int command, const std::string& file)
    {
        MacroRequest request {};
        request.size = MACRO_REQUEST_SIZE;
        request.argCount = 1;
        request.values[0] = reinterpret_cast<LONG_PTR>(file.c_str());
        request.flags[0] = MACRO_ARG_IN_TEXT;
        request.sizes[0] = -1;
        ProgressCallback progress = nullptr;
        return macro(frame, command, &request, &progress);
    }

    std::vector<OutlineObjectBox> objectBoxes(int range = 0)
    {
        std::vector<OutlineObjectBox> list;
        blob::CountState* r = record();
        if (!r || r->sets[range] <= 0)
            return list;
        const LONG set = r->sets[range];
        for (LONG o = 0; o < OpxBlbObjectCount(set); ++o) {
            LONG box[4] = {};
            LONG area = -1;
            OpxBlbParam(set, 4, o, 0, box);
            OpxBlbGetObjectData(set, 0, o, o, &area);
            list.emplace_back(box[0], box[1], box[2], box[3], area);
        }
        std::sort(list.begin(), list.end());
        return list;
    }

    bool messageShown(const std::string& text)
    {
        for (const auto& m : vtsys::harness::shownMessageBoxes())
            if (m.text == text)
                return true;
        return false;
    }

    CORIMG openBlank(int width = 64, int height = 64)
    {
        return openImage(width, height, IMC_GRAY, [](int, int) { return 0.0; });
    }

    std::string folder;
    std::vector<std::string> made;
};

// 1000 squares of sides 2 to 5 in a grid; saved and loaded into an empty
// image they are the same objects: each polygon's points are its outline's
// and the closing point, which the loaded polygon keeps (the square's
// pixels, no more and no less).
TEST_F(OutlineFiles, thousandObjectsMakeTheRoundTrip)
{
    constexpr int kColumns = 40, kRows = 25, kPitch = 8;
    std::vector<enginetest::Box> squares;
    std::vector<OutlineObjectBox> expected;
    for (int i = 0; i < kColumns * kRows; ++i) {
        const int s = 2 + i % 4;
        const int x0 = 2 + kPitch * (i % kColumns), y0 = 2 + kPitch * (i / kColumns);
        squares.push_back({x0, y0, x0 + s - 1, y0 + s - 1, 200});
        expected.emplace_back(x0, y0, x0 + s - 1, y0 + s - 1, s * s);
    }
    std::sort(expected.begin(), expected.end());
    openImage(kColumns * kPitch + 4, kRows * kPitch + 4, IMC_GRAY, enginetest::boxes(squares));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ASSERT_EQ(objects(), 1000);
    const std::string file = path("grid.out");
    ASSERT_EQ(call(kOutlineSaveCommand, file), 0);

    // The file: header, one block of 1000 objects, each with its outline
    // points plus the closing one.
    const std::string bytes = outlineFileBytes(file);
    ASSERT_GE(bytes.size(), outlineHeader().size() + 2);
    EXPECT_EQ(bytes.substr(0, outlineHeader().size()), outlineHeader());
    size_t at = outlineHeader().size();
    auto u16 = [&](size_t i) {
        return static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
    };
    EXPECT_EQ(u16(at), 1000);
    at += 2;
    int sizes[4] = {};
    for (int o = 0; o < 1000 && at + 2 <= bytes.size(); ++o) {
        const int n = u16(at);
        at += 2;
        ASSERT_LE(at + size_t(n) * 4, bytes.size());
        ASSERT_GE(n, 2);
        EXPECT_EQ(u16(at), u16(at + size_t(n - 1) * 4)) << "closing x of object " << o;
        EXPECT_EQ(u16(at + 2), u16(at + size_t(n - 1) * 4 + 2)) << "closing y of object " << o;
        // 4 (s - 1) boundary pixels of a side-s square, and the closing one.
        const int side = (n - 1) / 4 + 1;
        ASSERT_TRUE(side >= 2 && side <= 5 && (n - 1) % 4 == 0) << n;
        ++sizes[side - 2];
        at += size_t(n) * 4;
    }
    EXPECT_EQ(at, bytes.size());
    for (int s : sizes)
        EXPECT_EQ(s, 250);

    openBlank(kColumns * kPitch + 4, kRows * kPitch + 4);
    ASSERT_EQ(call(kOutlineLoadCommand, file), 0);
    EXPECT_EQ(objects(), 1000);
    EXPECT_EQ(objectBoxes(), expected);
}

// One 10 x 10 square at 20..29: the bytes of the binary form and the lines
// of the text form, assembled here from the layout.
TEST_F(OutlineFiles, writtenLayoutOfOneSquare)
{
    openSquare();
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    const auto outline = outlineOfSquare(20, 20, 10);
    ASSERT_EQ(outline.size(), 37u);

    std::string binary = outlineHeader() + outlineLe16(1) + outlineLe16(37);
    std::string text = "VtWin Blob Outline \r\nv30\r\n# Objects:     1\r\n# Points: 37\r\n";
    for (const auto& [x, y] : outline) {
        binary += outlineLe16(x) + outlineLe16(y);
        char line[32];
        std::snprintf(line, sizeof line, "%4d\t%4d\r\n", x, y);
        text += line;
    }
    const std::string out = path("square.out");
    const std::string txt = path("square.txt");
    const std::string shortName = path("a.b");
    ASSERT_EQ(call(kOutlineSaveCommand, out), 0);
    ASSERT_EQ(call(kOutlineSaveCommand, txt), 0);
    EXPECT_EQ(outlineFileBytes(out), binary);
    EXPECT_EQ(outlineFileBytes(txt), text);
    // The extension is compared without regard to case.
    const std::string upper = path("SQUARE.OUT");
    ASSERT_EQ(call(kOutlineSaveCommand, upper), 0);
    EXPECT_EQ(outlineFileBytes(upper), binary);
}

// 250 objects load with the progress the tool was given: begun with the
// loading text, the total set, each object reported by its index, ended;
// an answer of 1 at index 149 keeps the 150 objects read by then.
TEST_F(OutlineFiles, longLoadsReportProgressAndCanBeCancelled)
{
    std::vector<enginetest::Box> squares;
    for (int i = 0; i < 250; ++i)
        squares.push_back({2 + 6 * (i % 25), 2 + 6 * (i / 25), 4 + 6 * (i % 25), 4 + 6 * (i / 25), 200});
    openImage(160, 64, IMC_GRAY, enginetest::boxes(squares));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ASSERT_EQ(objects(), 250);
    const std::string file = path("many.out");
    ASSERT_EQ(call(kOutlineSaveCommand, file), 0);

    e->tool().progress = &outlineProgressProc;
    g_outlineProgress = {};
    openBlank(160, 64);
    ASSERT_EQ(call(kOutlineLoadCommand, file), 0);
    EXPECT_EQ(objects(), 250);
    std::vector<std::tuple<int, LPARAM, LPARAM>> expected = {{0, 0, 0}, {2, 0, 250}};
    for (int i = 0; i < 250; ++i)
        expected.emplace_back(4, i, 0);
    expected.emplace_back(1, 0, 0);
    EXPECT_EQ(g_outlineProgress.calls, expected);
    EXPECT_EQ(g_outlineProgress.text, "ｱｳﾄﾗｲﾝ読み込み中");

    g_outlineProgress = {};
    g_outlineProgress.cancelAt = 149;
    openBlank(160, 64);
    ASSERT_EQ(call(kOutlineLoadCommand, file), 0);
    e->tool().progress = nullptr;
    EXPECT_EQ(objects(), 150);
    ASSERT_EQ(g_outlineProgress.calls.size(), 2u + 150u + 1u);
    EXPECT_EQ(g_outlineProgress.calls.back(), std::make_tuple(1, LPARAM(0), LPARAM(0)));
}

// Hand-assembled files: two blocks become ranges 1 and 2; the oldest
// (headerless) form gives its first block only.  A polygon with corners
// (2, 2) and (7, 7) holds the 6 x 6 pixels between them.
TEST_F(OutlineFiles, handAssembledFilesLoadTheirBlocks)
{
    openBlank();
    ASSERT_EQ(call(kOutlineLoadCommand, outlineFixture("two-ranges.out")), 0);
    ASSERT_NE(record(), nullptr);
    EXPECT_EQ(record()->rangeCount, 2);
    EXPECT_EQ(objectBoxes(0), (std::vector<OutlineObjectBox> {{2, 2, 7, 7, 36}, {20, 4, 26, 10, 49}}));
    EXPECT_EQ(objectBoxes(1), (std::vector<OutlineObjectBox> {{40, 40, 43, 43, 16}}));

    openBlank();
    ASSERT_EQ(call(kOutlineLoadCommand, outlineFixture("headerless.out")), 0);
    ASSERT_NE(record(), nullptr);
    EXPECT_EQ(objectBoxes(0), (std::vector<OutlineObjectBox> {{2, 2, 7, 7, 36}, {10, 10, 14, 14, 25}}));
    EXPECT_LE(record()->sets[1], 0);
}

// Files that load nothing: the counted square stays as it was, with its
// set, and the message says why.
TEST_F(OutlineFiles, refusedFilesKeepTheCurrentObjects)
{
    openSquare();
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    const LONG set = record()->sets[0];
    const std::string good = path("good.out");
    ASSERT_EQ(call(kOutlineSaveCommand, good), 0);
    const std::string whole = outlineFileBytes(good);
    const std::string textForm = path("square.txt");
    ASSERT_EQ(call(kOutlineSaveCommand, textForm), 0);

    struct Refused {
        const char* name;
        std::string bytes;
        LONG result;
        const char* message; // null: the damaged-file message
    };
    const std::string block
        = outlineLe16(1) + outlineLe16(2) + outlineLe16(1) + outlineLe16(1) + outlineLe16(1) + outlineLe16(1);
    const std::vector<Refused> cases = {
        {"version 31", outlineHeader("v31") + block, -7, kOutlineNewerText},
        {"version 99", outlineHeader("v99") + block, -7, kOutlineNewerText},
        {"the text form as written", outlineFileBytes(textForm), -7, kOutlineTextFormText},
        {"the text form behind a binary header", outlineHeader() + "# Objects:     1\r\n", -7, kOutlineTextFormText},
        {"cut in the points", whole.substr(0, whole.size() - 5), -7, nullptr},
        {"cut in a count", whole.substr(0, outlineHeader().size() + 3), -7, nullptr},
        {"30000 objects in 12 bytes", outlineHeader() + outlineLe16(30000) + block, -7, nullptr},
        {"31999 points in 8 bytes",
            outlineHeader() + outlineLe16(1) + outlineLe16(31999) + outlineLe16(1) + outlineLe16(1), -7, nullptr},
        {"header cut before the version", outlineHeader().substr(0, 24), -7, nullptr},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        vtsys::harness::clearShownMessageBoxes();
        const std::string file = path(std::string("refused") + std::to_string(&c - cases.data()) + ".out");
        writeOutlineBytes(file, c.bytes);
        EXPECT_EQ(call(kOutlineLoadCommand, file), c.result);
        EXPECT_EQ(record()->sets[0], set);
        EXPECT_EQ(objects(), 1);
        EXPECT_LE(record()->sets[1], 0);
        if (c.message)
            EXPECT_TRUE(messageShown(c.message));
        else
            EXPECT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    }
    vtsys::harness::clearShownMessageBoxes();
    EXPECT_EQ(call(kOutlineLoadCommand, folder + "/missing.out"), -7);
    EXPECT_EQ(call(kOutlineLoadCommand, folder), -7);
    EXPECT_EQ(objects(), 1);
}

// A save that cannot be made says so and leaves the target as it was.
TEST_F(OutlineFiles, failedSavesAreReported)
{
    openSquare();
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    EXPECT_EQ(call(kOutlineSaveCommand, folder + "/no/such/folder/x.out"), -7);
    EXPECT_EQ(call(kOutlineSaveCommand, folder), -7);
    EXPECT_EQ(call(kOutlineSaveCommand, ""), -7);
    EXPECT_EQ(call(kOutlineLoadCommand, ""), -7);

    // Every object excluded: nothing to write (as without objects), the
    // old file kept.
    const std::string kept = path("kept.out");
    writeOutlineBytes(kept, "old content");
    const LONG set = record()->sets[0];
    OpxBlbObjectAttr(set, 16, 0, 0x2000, nullptr);
    EXPECT_EQ(call(kOutlineSaveCommand, kept), -10);
    EXPECT_EQ(outlineFileBytes(kept), "old content");
}

// Scan lists: a range without runs keeps its slot empty and the next range
// is read; the connectivity of the file becomes the record's.
TEST_F(OutlineFiles, scanListsKeepRunsByRange)
{
    openBlank(8, 4);
    ASSERT_EQ(call(kOutlineLoadCommand, outlineFixture("two-ranges.scl")), 0);
    ASSERT_NE(record(), nullptr);
    EXPECT_LE(record()->sets[0], 0);
    // Rows: 1..3; 1..2 and 5..6; none; 0..7, 8-connected.
    EXPECT_EQ(objectBoxes(1), (std::vector<OutlineObjectBox> {{0, 3, 7, 3, 8}, {1, 0, 3, 1, 5}, {5, 1, 6, 1, 2}}));
    EXPECT_EQ(record()->connect8, 1);
    // The image had no record: the file's connectivity went to the tool's
    // default record, from which the new record was made.
    EXPECT_EQ(defaults().connect8, 1);
    defaults().connect8 = 0;

    // The square through a scan list of its own.
    openSquare();
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    const std::string file = path("square.scl");
    ASSERT_EQ(call(kOutlineSaveCommand, file), 0);
    const std::string bytes = outlineFileBytes(file);
    EXPECT_EQ(bytes.substr(0, 16), std::string("VtWin Scanlist") + outlineLe16(2));
    // Header 28 bytes, 64 row counts, 10 runs.
    EXPECT_EQ(bytes.size(), 28u + 64 * 2 + 10 * 4);
    openBlank();
    ASSERT_EQ(call(kOutlineLoadCommand, file), 0);
    EXPECT_EQ(objectBoxes(0), (std::vector<OutlineObjectBox> {{20, 20, 29, 29, 100}}));

    // Cut short, or another signature: nothing.
    const LONG set = record()->sets[0];
    const std::string cut = path("cut.scl");
    writeOutlineBytes(cut, bytes.substr(0, bytes.size() - 3));
    EXPECT_LT(call(kOutlineLoadCommand, cut), 0);
    const std::string other = path("other.scl");
    writeOutlineBytes(other, "VtWin Scanlest" + bytes.substr(14));
    EXPECT_EQ(call(kOutlineLoadCommand, other), -7);
    EXPECT_EQ(record()->sets[0], set);
}

// The commands from a macro run headless: no image, no objects, good,
// empty and bad names.
TEST(OutlineFileMacros, saveAndLoadFromAMacro)
{
    char pattern[] = "/tmp/vtblob-outline-macro-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string good = folder + "/objects.out";
    const std::string body = std::string(kSquareSub)
        + "Sub Main()\r\n"
          " Dim doc As Long, r As Long, n As Integer\r\n"
          " Show \"save without image\", VtBlbSaveOutline(\""
        + good
        + "\")\r\n"
          " Show \"load without image\", VtBlbLoadOutline(\""
        + good
        + "\")\r\n"
          " Square\r\n"
          " Show \"save uncounted\", VtBlbSaveOutline(\""
        + good
        + "\")\r\n"
          " r = VtBlbSetRange(100, 255)\r\n"
          " Show \"count\", VtBlbCount()\r\n"
          " Show \"save\", VtBlbSaveOutline(\""
        + good
        + "\")\r\n"
          " Show \"save empty\", VtBlbSaveOutline(\"\")\r\n"
          " Show \"save bad\", VtBlbSaveOutline(\""
        + folder
        + "/none/x.out\")\r\n"
          " doc = VtWsCreate(64, 64, 72, IMC_GRAY)\r\n"
          " Show \"load\", VtBlbLoadOutline(\""
        + good
        + "\")\r\n"
          " r = VtBlbGet(1, 0, 0, n): Show \"objects\", n\r\n"
          " Show \"load empty\", VtBlbLoadOutline(\"\")\r\n"
          " Show \"load bad\", VtBlbLoadOutline(\""
        + folder
        + "/missing.out\")\r\n"
          " r = VtBlbGet(1, 0, 0, n): Show \"still\", n\r\n"
          "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Main", body);
    std::remove(good.c_str());
    ::rmdir(folder.c_str());
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
        "save without image -6\nload without image -6\nsave uncounted -10\ncount 1\nsave 0\nsave empty -7\n"
        "save bad -7\nload 0\nobjects 1\nload empty -7\nload bad -7\nstill 1\n")
        << o.err; // Headless, the file it could not read is named on the error output.
    EXPECT_NE(o.err.find("missing.out"), std::string::npos) << o.err;
}

} // namespace
