// An image's set of several AOIs kept in a workspace file, driven the way
// users drive it: BASIC macros run headless append shapes to the set, save
// the workspace, load it again.  The "AOIList" stream is read here from the
// compound file and compared with bytes laid out by hand from its format.
#include "batch_run.h"

#include "vtstorage/storage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using batch_run::Outcome;
using batch_run::runMacro;

struct SetCase {
    int kind; // 1 rectangle, 2 ellipse, 3 polygon
    std::vector<std::pair<int32_t, int32_t>> points;
};

void aoisetPut16(std::string& s, uint16_t v)
{
    s += char(v & 0xFF);
    s += char(v >> 8);
}
void aoisetPut32(std::string& s, uint32_t v)
{
    aoisetPut16(s, static_cast<uint16_t>(v));
    aoisetPut16(s, static_cast<uint16_t>(v >> 16));
}

// The versioned record: -1, version 2, uint32 count; per entry int16 kind,
// int16 0, uint32 n, n x (int32 x, int32 y).
std::string versionedRecord(const std::vector<SetCase>& set)
{
    std::string s;
    aoisetPut16(s, 0xFFFF);
    aoisetPut16(s, 2);
    aoisetPut32(s, static_cast<uint32_t>(set.size()));
    for (const SetCase& e : set) {
        aoisetPut16(s, static_cast<uint16_t>(e.kind));
        aoisetPut16(s, 0);
        aoisetPut32(s, static_cast<uint32_t>(e.points.size()));
        for (auto [x, y] : e.points) {
            aoisetPut32(s, static_cast<uint32_t>(x));
            aoisetPut32(s, static_cast<uint32_t>(y));
        }
    }
    return s;
}

// The first, 16-bit record: int16 count; per entry int16 kind, int16 n,
// n x (int16 x, int16 y).
std::string sixteenBitRecord(const std::vector<SetCase>& set)
{
    std::string s;
    aoisetPut16(s, static_cast<uint16_t>(set.size()));
    for (const SetCase& e : set) {
        aoisetPut16(s, static_cast<uint16_t>(e.kind));
        aoisetPut16(s, static_cast<uint16_t>(e.points.size()));
        for (auto [x, y] : e.points) {
            aoisetPut16(s, static_cast<uint16_t>(x));
            aoisetPut16(s, static_cast<uint16_t>(y));
        }
    }
    return s;
}

// The stream's bytes, or "<none>".
std::string aoisetStream(const std::string& path)
{
    auto root = vtstg::Storage::open(path);
    if (!root)
        return "<no file>";
    auto stream = root->openStream("AOIList");
    if (!stream)
        return "<none>";
    std::string bytes(static_cast<size_t>(stream->size()), '\0');
    stream->read(bytes.data(), bytes.size());
    return bytes;
}

void aoisetCopyTree(vtstg::Storage& from, vtstg::Storage& to, const std::string* aoiList)
{
    for (const std::string& name : from.streamNames()) {
        if (name == "AOIList")
            continue;
        auto in = from.openStream(name);
        std::string bytes(static_cast<size_t>(in->size()), '\0');
        in->read(bytes.data(), bytes.size());
        to.createStream(name)->write(bytes.data(), bytes.size());
    }
    for (const std::string& name : from.storageNames()) {
        auto in = from.openStorage(name);
        auto out = to.createStorage(name);
        aoisetCopyTree(*in, *out, nullptr);
    }
    if (aoiList)
        to.createStream("AOIList")->write(aoiList->data(), aoiList->size());
}

// A copy of the workspace whose "AOIList" stream holds `bytes`.
bool aoisetWithStream(const std::string& from, const std::string& to, const std::string& bytes)
{
    auto in = vtstg::Storage::open(from);
    auto out = vtstg::Storage::create(to);
    if (!in || !out)
        return false;
    aoisetCopyTree(*in, *out, &bytes);
    return out->commit();
}

std::string aoisetAppendStatements(const SetCase& e)
{
    std::string s;
    if (e.kind == 3) {
        std::string list;
        for (auto [x, y] : e.points)
            list += std::to_string(x) + " " + std::to_string(y) + " ";
        s += " rc = VtListPts(Pts(0), \"" + list + "\")\r\n";
        s += " Show \"shape\", VtAoiCreateIrregular(Pts(0), " + std::to_string(e.points.size()) + ")\r\n";
    } else {
        s += " vtRect.left = " + std::to_string(e.points[0].first) + "\r\n";
        s += " vtRect.top = " + std::to_string(e.points[0].second) + "\r\n";
        s += " vtRect.right = " + std::to_string(e.points[1].first) + "\r\n";
        s += " vtRect.bottom = " + std::to_string(e.points[1].second) + "\r\n";
        s += std::string(" Show \"shape\", ") + (e.kind == 1 ? "VtAoiCreateBox" : "VtAoiCreateEllipse")
            + "(vtRect)\r\n";
    }
    s += " Show \"append\", VtAoiMultAppend(1)\r\n";
    return s;
}

// Loads `from` and saves it again as `to`: what the set became on loading
// is what the second save writes.
Outcome aoisetLoadAndSave(const std::string& from, const std::string& to)
{
    std::remove(to.c_str());
    return runMacro("LoadSave",
        "Sub LoadSave()\r\n"
        " Dim doc As Long\r\n"
        " doc = VtWsLoad(\""
            + from
            + "\", \"\")\r\n"
              " Show \"load\", Abs(doc >= 0)\r\n"
              " Show \"save\", VtWsSaveAs(\""
            + to + "\", \"vtw\")\r\nEnd Sub\r\n");
}

// Two rectangles and two ellipses, some beyond the 16 bits of the first
// record.  (Polygons join them in aoiset_client_test.cpp: a macro's point
// list does not reach VtAoiCreateIrregular whole.)
const std::vector<SetCase> kAoisetTwoOfEach = {
    {1, {{5, 6}, {70000, 40}}},
    {2, {{10, 11}, {50, 60}}},
    {1, {{69990, 1}, {70005, 62}}},
    {2, {{40000, 3}, {40100, 33}}},
};

TEST(AoiSetWorkspace, rectanglesAndEllipsesOfASetSurviveSaveAndLoadWithLargeCoordinates)
{
    const std::string folder = batch_run::dataFolder();
    const std::string first = folder + "set.vtw", second = folder + "set2.vtw";
    std::remove(first.c_str());
    std::string body = "Sub MakeSet()\r\n Dim doc As Long, rc As Long\r\n"
                       " doc = VtWsCreate(400, 64, 72, IMC_GRAY)\r\n"
                       " Show \"multshow\", VtAoiMultShow(1)\r\n";
    for (const SetCase& e : kAoisetTwoOfEach)
        body += aoisetAppendStatements(e);
    body += " Show \"save\", VtWsSaveAs(\"" + first + "\", \"vtw\")\r\nEnd Sub\r\n";
    const Outcome made = runMacro("MakeSet", body);
    std::string expectedOut = "multshow 0\n";
    for (size_t i = 0; i < kAoisetTwoOfEach.size(); ++i)
        expectedOut += "shape 0\nappend 0\n";
    ASSERT_EQ(made.out, expectedOut + "save 0\n") << made.err;
    EXPECT_EQ(aoisetStream(first), versionedRecord(kAoisetTwoOfEach));

    const Outcome again = aoisetLoadAndSave(first, second);
    ASSERT_EQ(again.out, "load 1\nsave 0\n") << again.err;
    EXPECT_EQ(aoisetStream(second), versionedRecord(kAoisetTwoOfEach));
}

// Workspaces written before the set had 32-bit coordinates keep the 16-bit
// record, whose numbers are signed.
TEST(AoiSetWorkspace, theSixteenBitRecordOfOlderWorkspacesIsRead)
{
    const std::string folder = batch_run::dataFolder();
    const std::string plain = folder + "plain.vtw", old = folder + "old.vtw", resaved = folder + "resaved.vtw";
    std::remove(plain.c_str());
    const Outcome made = runMacro("Plain",
        "Sub Plain()\r\n Dim doc As Long\r\n doc = VtWsCreate(300, 200, 72, IMC_GRAY)\r\n"
        " Show \"save\", VtWsSaveAs(\""
            + plain + "\", \"vtw\")\r\nEnd Sub\r\n");
    ASSERT_EQ(made.out, "save 0\n") << made.err;
    EXPECT_EQ(aoisetStream(plain), "<none>") << "no set, no stream";

    const std::vector<SetCase> set = {
        {1, {{3, 4}, {120, 90}}},
        {3, {{10, 10}, {250, 12}, {130, 180}}},
        {2, {{-5, -6}, {32767, 199}}},
    };
    ASSERT_TRUE(aoisetWithStream(plain, old, sixteenBitRecord(set)));
    const Outcome again = aoisetLoadAndSave(old, resaved);
    ASSERT_EQ(again.out, "load 1\nsave 0\n") << again.err;
    EXPECT_EQ(aoisetStream(resaved), versionedRecord(set));
}

// A damaged stream loses the set, never the image: the workspace opens, the
// error output says why, and the image has no set to save again.
TEST(AoiSetWorkspace, aDamagedStreamLeavesTheImageWithoutASetAndSaysSo)
{
    const std::string folder = batch_run::dataFolder();
    const std::string plain = folder + "base.vtw";
    std::remove(plain.c_str());
    const Outcome made = runMacro("Base",
        "Sub Base()\r\n Dim doc As Long\r\n doc = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n"
        " Show \"save\", VtWsSaveAs(\""
            + plain + "\", \"vtw\")\r\nEnd Sub\r\n");
    ASSERT_EQ(made.out, "save 0\n") << made.err;

    const std::string good = versionedRecord({{1, {{1, 2}, {30, 40}}}});
    std::string badVersion = good;
    badVersion[2] = 3;
    std::string hugeCount = good;
    hugeCount[7] = char(0x7F);
    std::string pointsPastEnd = good;
    pointsPastEnd[12] = 9;
    std::string rectangleOfThree = versionedRecord({{1, {{1, 2}, {30, 40}, {5, 5}}}});
    std::string unknownKind = versionedRecord({{4, {{1, 2}, {30, 40}}}});
    std::string oldNegativeCount = sixteenBitRecord({{1, {{1, 2}, {3, 4}}}});
    oldNegativeCount[1] = char(0x80);
    std::string oldPolygonOfNone = sixteenBitRecord({{3, {}}});
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"one byte", std::string(1, '\x01')},
        {"head cut short", good.substr(0, 5)},
        {"unknown version", badVersion},
        {"absurd entry count", hugeCount},
        {"points past the end", pointsPastEnd},
        {"entry cut short", good.substr(0, good.size() - 3)},
        {"bytes after the last entry", good + "xy"},
        {"rectangle of three points", rectangleOfThree},
        {"unknown kind", unknownKind},
        {"16-bit negative count", oldNegativeCount},
        {"16-bit polygon without points", oldPolygonOfNone},
        {"16-bit entry cut short", sixteenBitRecord({{1, {{1, 2}, {3, 4}}}}).substr(0, 9)},
    };
    for (const auto& c : cases) {
        const std::string damaged = folder + "damaged.vtw", resaved = folder + "damaged2.vtw";
        ASSERT_TRUE(aoisetWithStream(plain, damaged, c.bytes)) << c.what;
        const Outcome again = aoisetLoadAndSave(damaged, resaved);
        EXPECT_EQ(again.out, "load 1\nsave 0\n") << c.what << "\n" << again.err;
        EXPECT_NE(again.err.find("The AOI set stored in this workspace is damaged"), std::string::npos)
            << c.what << "\n"
            << again.err;
        EXPECT_EQ(aoisetStream(resaved), "<none>") << c.what;
    }
}

} // namespace
