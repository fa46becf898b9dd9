// The binary object archive: numbers, strings, counts and object tags in
// the class library's encoding, the class registry, and reading of bad data.
// The expected bytes are written by hand from the encoding (archive.h).
#include "appfw/archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace appfw;

namespace {

// Stores objects and plain values into byte vectors, compares these with hand-written hex, and
// loads them back. The small class hierarchy comes first, and its constructors and destructors
// keep the live counts that show whether a load, even a failed one, left an object behind.
// listFixture and nodeChain build streams through hex(); they serve both as the expected output of
// storing and as input for loading, and the fixture is also cut short at each byte. Loaded objects
// belong to the test, which frees a list through deleteOnce because a back-reference puts the same
// pointer in twice.
int g_arcLive = 0;      // ArcBase objects alive
int g_arcOtherMade = 0; // ArcOther objects ever created
int g_arcOtherLive = 0;
// Set on each ArcB pass, storing or loading, so a test that wants to tell the two apart resets it
// in between.
unsigned g_arcBSchemaSeen = 0;

class ArcBase : public Object {
    APPFW_DECLARE_SERIAL(ArcBase)
public:
    ArcBase() { ++g_arcLive; }
    ~ArcBase() override { --g_arcLive; }
    // One routine serves both directions, so the two branches must handle the same fields in the
    // same order and width; here that is four bytes.
    void Serialize(Archive& ar) override
    {
        Object::Serialize(ar);
        if (ar.IsStoring())
            ar << value;
        else
            ar >> value;
    }
    int32_t value = 0;
};

class ArcA : public ArcBase {
    APPFW_DECLARE_SERIAL(ArcA)
public:
    // The base part goes first: value 7 with label "x" gives 07 00 00 00, then the length 01, then
    // the letter.
    void Serialize(Archive& ar) override
    {
        ArcBase::Serialize(ar);
        if (ar.IsStoring())
            ar.WriteString(label);
        else
            label = ar.ReadString();
    }
    std::string label;
};

// Schema 2; reads no other.
class ArcB : public ArcBase {
    APPFW_DECLARE_SERIAL(ArcB)
public:
    void Serialize(Archive& ar) override
    {
        // While loading this is the number found in the data, while storing it is the class's own
        // 2. It is noted before the check, so a refused schema is recorded too.
        g_arcBSchemaSeen = ar.GetObjectSchema();
        if (ar.IsLoading() && ar.GetObjectSchema() != 2)
            throw ArchiveException(ArchiveException::badSchema);
        // Reached only once the schema is accepted, so a refused object consumes none of its
        // fields.
        ArcBase::Serialize(ar);
        if (ar.IsStoring())
            ar << weight;
        else
            ar >> weight;
    }
    double weight = 0;
};

// Owns one nested object, which must be an ArcBase.
class ArcNode : public ArcBase {
    APPFW_DECLARE_SERIAL(ArcNode)
public:
    // Deleting the first node frees the whole chain, one destructor calling the next until a null
    // child ends it.
    ~ArcNode() override { delete child; }
    void Serialize(Archive& ar) override
    {
        ArcBase::Serialize(ar);
        if (ar.IsStoring()) {
            ar.WriteObject(child);
        } else {
            // The cast relies on ReadObject throwing badClass for an object not derived from
            // ArcBase. If it throws, child is still null and the destructor has nothing to free.
            child = static_cast<ArcBase*>(ar.ReadObject(ArcBase::RuntimeClassOf()));
        }
        // Read after the nested object on purpose: the archive must have gone back to this
        // object's schema, 1, even when the child was an ArcB with schema 2.
        schemaAfterChild = ar.GetObjectSchema();
    }
    ArcBase* child = nullptr;
    unsigned schemaAfterChild = 0;
};

// Derived from Object directly, so it is the class to be refused wherever an ArcBase is required.
class ArcOther : public Object {
    APPFW_DECLARE_SERIAL(ArcOther)
public:
    // The first counter never goes down by itself, so it still shows an object that was created
    // and then freed during a failed load.
    ArcOther() { ++g_arcOtherMade, ++g_arcOtherLive; }
    ~ArcOther() override { --g_arcOtherLive; }
};

// The arguments are the class, its base for IsDerivedFrom, and the schema number that goes into
// the data with the class name: 01 00, or 02 00 for ArcB.
APPFW_IMPLEMENT_SERIAL(ArcBase, Object, 1)
APPFW_IMPLEMENT_SERIAL(ArcA, ArcBase, 1)
APPFW_IMPLEMENT_SERIAL(ArcB, ArcBase, 2)
APPFW_IMPLEMENT_SERIAL(ArcNode, ArcBase, 1)
APPFW_IMPLEMENT_SERIAL(ArcOther, Object, 1)

using Bytes = std::vector<uint8_t>;

// Hex byte pairs, with 'quoted' text as its ASCII bytes.
Bytes hex(std::string_view text)
{
    Bytes out;
    // Each branch advances i itself: by one for a blank, past the closing quote for text, by two
    // for a byte pair. "01 'hi'" becomes 01 68 69. Blanks inside quotes are kept, and a quote must
    // have its partner.
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
        } else if (text[i] == '\'') {
            const size_t end = text.find('\'', i + 1);
            out.insert(out.end(), text.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                text.begin() + static_cast<std::ptrdiff_t>(end));
            i = end + 1;
        } else {
            out.push_back(static_cast<uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
            i += 2;
        }
    }
    return out;
}

// The left side is taken by value and grown, so a chain of additions leaves its operands
// unchanged.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void deleteOnce(const std::vector<Object*>& list)
{
    // The set folds repeated pointers into one, and deleting null does nothing. For [a1, b, a2,
    // a1, null] three objects are freed, each once.
    for (Object* o : std::set<Object*>(list.begin(), list.end()))
        delete o;
}

// An ArcNode chain `depth` deep as a list of one, every value 0:
// count 1, new class ArcNode, then class references 0x8001, then null.
Bytes nodeChain(int depth)
{
    // The head is 19 bytes: count, new-class tag, schema, name length, name and the first object's
    // value.
    Bytes b = hex("01 00 FF FF 01 00 07 00 'ArcNode' 00 00 00 00");
    // Starts at 1 because the head already holds one object. Each round adds six bytes, a class
    // reference and a value, so a depth of 64 gives 19 + 63 * 6 + 2 = 399 bytes with the closing
    // null.
    for (int i = 1; i < depth; ++i)
        b = b + hex("01 80 00 00 00 00");
    return b + hex("00 00");
}

TEST(ArchiveNumbers, StoreLittleEndianAndReadBack)
{
    Bytes bytes;
    {
        Archive out(bytes);
        out << int8_t {-1} << uint8_t {0x80} << int16_t {-2} << uint16_t {0x1234} << int32_t {-3}
            << uint32_t {0x89ABCDEF} << INT64_MIN << uint64_t {0x0102030405060708} << 1.0f << -2.5;
        // The widths add up without padding: 1 + 1 + 2 + 2 + 4 + 4 + 8 + 8 + 4 + 8 = 42.
        EXPECT_EQ(out.Position(), 42u);
        out.Close();
    }
    // The floating-point values are IEEE 754 patterns with the low byte first: 1.0f is 0x3F800000
    // and ends in 80 3F, -2.5 is 0xC004000000000000 and ends in 04 C0.
    EXPECT_EQ(bytes,
        hex("FF 80 FE FF 34 12 FD FF FF FF EF CD AB 89 00 00 00 00 00 00 00 80 08 07 06 05 04 03 02 01"
            " 00 00 80 3F 00 00 00 00 00 00 04 C0"));
    Archive in(bytes.data(), bytes.size());
    int8_t a = 0;
    uint8_t b = 0;
    int16_t c = 0;
    uint16_t d = 0;
    int32_t e = 0;
    uint32_t f = 0;
    int64_t g = 0;
    uint64_t h = 0;
    float i = 0;
    double j = 0;
    in >> a >> b >> c >> d >> e >> f >> g >> h >> i >> j;
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, 0x80);
    EXPECT_EQ(c, -2);
    EXPECT_EQ(d, 0x1234);
    EXPECT_EQ(e, -3);
    EXPECT_EQ(f, 0x89ABCDEFu);
    EXPECT_EQ(g, INT64_MIN);
    EXPECT_EQ(h, 0x0102030405060708u);
    EXPECT_EQ(i, 1.0f);
    EXPECT_EQ(j, -2.5);
    EXPECT_EQ(in.Remaining(), 0u);
    // With nothing remaining, even a one-byte number must throw. A fixed-size read reports
    // endOfFile, whereas a length that reaches too far reports tooLarge.
    try {
        in >> a;
        FAIL() << "read past the end";
    } catch (const ArchiveException& x) {
        EXPECT_EQ(x.cause(), ArchiveException::endOfFile);
    }
}

TEST(ArchiveNumbers, WrongDirectionAndClosedArchivesRefuse)
{
    // Runs the call and returns the cause it threw; a call that does not throw gives the zero
    // enumerator.
    const auto causeOf = [](auto&& f) {
        try {
            f();
        } catch (const ArchiveException& x) {
            return x.cause();
        }
        return ArchiveException::Cause {};
    };
    Bytes bytes;
    Archive out(bytes);
    // Both wrong directions share one cause: reading from a storing archive gives readOnly, and so
    // does writing to a loading one.
    EXPECT_EQ(causeOf([&] { out.ReadObject(nullptr); }), ArchiveException::readOnly);
    EXPECT_EQ(causeOf([&] { out.ReadString(); }), ArchiveException::readOnly);
    const uint8_t data[] = {1, 2, 3, 4};
    Archive in(data, sizeof data);
    EXPECT_EQ(causeOf([&] { in.WriteObject(nullptr); }), ArchiveException::readOnly);
    EXPECT_EQ(causeOf([&] { in << uint8_t {1}; }), ArchiveException::readOnly);
    out << uint16_t {7};
    out.Close();
    // The direction is right here, so the closed state alone causes the refusal, and it has a
    // different cause. The bytes stored before Close stay as they were.
    EXPECT_EQ(causeOf([&] { out << uint8_t {1}; }), ArchiveException::generic);
    EXPECT_EQ(bytes, hex("07 00"));
    in.Close();
    EXPECT_EQ(causeOf([&] { in.ReadCount(); }), ArchiveException::generic);
}

// Each length at the edges of the three prefix forms; 0xFFFE in the 16-bit
// place is the UTF-16 mark, so 65534 takes the 32-bit form.
TEST(ArchiveStrings, EachLengthPrefixRoundTrips)
{
    // In the middle form FF is followed by 16 bits, so 255 is FF FF 00. In the long form FF FF FF
    // is followed by 32 bits: 70000 is 0x11170, stored as 70 11 01 00.
    const struct {
        size_t length;
        const char* prefix;
    } cases[] = {
        {0, "00"},
        {254, "FE"},
        {255, "FF FF 00"},
        {65533, "FF FD FF"},
        {65534, "FF FF FF FE FF 00 00"},
        {65535, "FF FF FF FF FF 00 00"},
        {70000, "FF FF FF 70 11 01 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text(c.length, ' ');
        // The repeating alphabet makes lost or shifted bytes visible, which a single repeated
        // letter would hide.
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char>('a' + i % 26);
        Bytes bytes;
        Archive out(bytes);
        out.WriteString(text);
        const Bytes prefix = hex(c.prefix);
        // Checked with an ASSERT first, since the comparison below reads prefix.size() bytes from
        // the buffer. The archive is still open here, so the test also relies on writes reaching
        // the vector without Close.
        ASSERT_EQ(bytes.size(), prefix.size() + c.length);
        EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), bytes.begin()));
        Archive in(bytes.data(), bytes.size());
        EXPECT_EQ(in.ReadString(), text);
        EXPECT_EQ(in.Remaining(), 0u);
        // An empty string has no text byte to drop; cutting it would damage the prefix and test
        // something else.
        if (c.length > 0) {
            // The prefix is whole but promises one byte more than remains, so the length itself is
            // refused.
            Archive cut(bytes.data(), bytes.size() - 1);
            try {
                cut.ReadString();
                ADD_FAILURE() << "read a string with its last byte missing";
            } catch (const ArchiveException& x) {
                EXPECT_EQ(x.cause(), ArchiveException::tooLarge);
            }
        }
    }
}

TEST(ArchiveStrings, Utf16StringsAreReadAsUtf8)
{
    // FF FE FF marks UTF-16, and an ordinary length prefix follows it, counting 16-bit units
    // rather than bytes. In the last case FF 01 00 is that prefix for one unit, and E9 00 becomes
    // the two bytes C3 A9. A lone surrogate is replaced by U+FFFD and does not throw.
    const struct {
        const char* stored;
        std::string text;
    } cases[] = {
        {"FF FE FF 02 68 00 69 00", "hi"},
        {"FF FE FF 02 3D D8 00 DE", "\xF0\x9F\x98\x80"}, // U+1F600 as a surrogate pair
        {"FF FE FF 01 00 D8", "\xEF\xBF\xBD"},           // lone surrogate
        {"FF FE FF FF 01 00 E9 00", "\xC3\xA9"},         // 16-bit length form
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const Bytes bytes = hex(c.stored);
        Archive in(bytes.data(), bytes.size());
        EXPECT_EQ(in.ReadString(), c.text);
        EXPECT_EQ(in.Remaining(), 0u);
    }
}

TEST(ArchiveCounts, EachPrefixRoundTripsAndIsBoundedByTheData)
{
    // Counts have only two forms: 16 bits, or FF FF followed by 32 bits. Unlike a string length,
    // 0xFFFE has no special meaning here and keeps the short form.
    const struct {
        uint32_t count;
        const char* stored;
    } cases[] = {{0, "00 00"}, {0xFFFE, "FE FF"}, {0xFFFF, "FF FF FF FF 00 00"}, {70000, "FF FF 70 11 01 00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        Bytes bytes;
        Archive out(bytes);
        out.WriteCount(c.count);
        EXPECT_EQ(bytes, hex(c.stored));
        // Every element takes a byte at least: a count needs that many after it.
        bytes.resize(bytes.size() + c.count);
        Archive in(bytes.data(), bytes.size());
        EXPECT_EQ(in.ReadCount(), c.count);
        if (c.count > 0) {
            // One filler byte is missing: for 0xFFFE, the 65533 bytes after the prefix cannot hold
            // 65534 elements. A count of 0 is left out because the cut would fall inside the
            // prefix.
            Archive shortIn(bytes.data(), bytes.size() - 1);
            try {
                shortIn.ReadCount();
                ADD_FAILURE() << "count beyond the data accepted";
            } catch (const ArchiveException& x) {
                EXPECT_EQ(x.cause(), ArchiveException::tooLarge);
            }
        }
    }
}

// The list [a1, b, a2, a1 again, null] as the encoding gives it: indices
// ArcA 1, a1 2, ArcB 3, b 4, a2 5.  Parts flagged payload are bytes after a
// length prefix; `ends` marks the end of a list element.
struct FixturePart {
    const char* hex;
    bool payload;
    bool ends;
};
// Classes and objects draw indices from one counter, a class before its first object; 0 is kept
// for null. FF FF introduces a class, a set high bit as in 01 80 refers to a known class, and a
// plain number names a known object.
const FixturePart kListFixture[] = {
    {"05 00", false, false},                              // count 5
    {"FF FF 01 00 04 00", false, false},                  // new class, schema 1, name length 4
    {"'ArcA'", true, false},                              //
    {"07 00 00 00 01", false, false},                     // value 7, label length 1
    {"'x'", true, true},                                  //
    {"FF FF 02 00 04 00", false, false},                  // new class, schema 2
    {"'ArcB'", true, false},                              //
    {"FE FF FF FF 00 00 00 00 00 00 F8 3F", false, true}, // value -2, weight 1.5
    {"01 80 04 03 02 01 00", false, true},                // class 1 again; value, label ""
    {"02 00", false, true},                               // object 2 again
    {"00 00", false, true},                               // null
};

// Joins the parts into 51 bytes; the truncation test walks the same table to work out its offsets.
Bytes listFixture()
{
    Bytes b;
    for (const FixturePart& p : kListFixture)
        b = b + hex(p.hex);
    return b;
}

TEST(ArchiveObjects, ListFixtureIsWrittenAndReadExactly)
{
    {
        // These live on the stack and are only lent to the list. The block ends before the live
        // count is checked, so they are gone by then.
        ArcA a1, a2;
        ArcB b;
        a1.value = 7;
        a1.label = "x";
        b.value = -2;
        b.weight = 1.5;
        a2.value = 0x01020304;
        std::vector<Object*> list {&a1, &b, &a2, &a1, nullptr};
        Bytes bytes;
        Archive out(bytes);
        SerializeObjectList(out, list);
        out.Close();
        EXPECT_EQ(bytes, listFixture());
    }
    const Bytes bytes = listFixture();
    Archive in(bytes.data(), bytes.size());
    std::vector<Object*> list;
    SerializeObjectList(in, list);
    EXPECT_EQ(in.Remaining(), 0u);
    ASSERT_EQ(list.size(), 5u);
    // The assertions on the classes come before the casts below, which would be invalid for any
    // other class.
    ASSERT_TRUE(list[0]->IsKindOf(ArcA::RuntimeClassOf()));
    ASSERT_EQ(list[1]->GetRuntimeClass(), ArcB::RuntimeClassOf());
    ASSERT_EQ(list[2]->GetRuntimeClass(), ArcA::RuntimeClassOf());
    const auto* a1 = static_cast<ArcA*>(list[0]);
    const auto* b = static_cast<ArcB*>(list[1]);
    const auto* a2 = static_cast<ArcA*>(list[2]);
    EXPECT_EQ(a1->value, 7);
    EXPECT_EQ(a1->label, "x");
    EXPECT_EQ(b->value, -2);
    EXPECT_EQ(b->weight, 1.5);
    EXPECT_EQ(a2->value, 0x01020304);
    EXPECT_EQ(a2->label, "");
    // The repeated entry must be the same pointer, not a second object with equal values.
    EXPECT_EQ(list[3], list[0]);
    EXPECT_EQ(list[4], nullptr);
    deleteOnce(list);
    EXPECT_EQ(g_arcLive, 0);
}

// Cut at every byte: inside a fixed field the data ends (endOfFile); a
// length or the list count reaching past the cut is tooLarge.  The
// elements complete before the cut stay in the list.
TEST(ArchiveObjects, TruncatedFixtureFailsAtEachByteKeepingWhatWasRead)
{
    const Bytes full = listFixture();
    // Half-open byte ranges: the name 'ArcA' occupies bytes 8 to 11 and is kept as (8, 12).
    std::vector<std::pair<size_t, size_t>> payloads;
    std::vector<size_t> ends;
    size_t at = 0;
    for (const FixturePart& p : kListFixture) {
        const size_t n = hex(p.hex).size();
        if (p.payload)
            payloads.emplace_back(at, at + n);
        at += n;
        if (p.ends)
            ends.push_back(at);
    }
    for (size_t cut = 0; cut < full.size(); ++cut) {
        SCOPED_TRACE(cut);
        auto expected = ArchiveException::endOfFile;
        // After two bytes the count 5 is complete but needs at least five bytes behind it, so cuts
        // 2 to 6 fail on the count. Cuts 0 and 1 fall inside the count itself.
        if (cut >= 2 && cut < 2 + 5)
            expected = ArchiveException::tooLarge;
        // Cutting at 8 leaves a name length of 4 with no name, hence tooLarge. At 12 the name is
        // whole and the value is missing, hence endOfFile.
        for (const auto& [from, to] : payloads)
            if (cut >= from && cut < to)
                expected = ArchiveException::tooLarge;
        size_t complete = 0;
        // Each comparison adds 0 or 1. The first two elements end at 18 and 40, so a cut at 30
        // leaves one complete element.
        for (size_t e : ends)
            complete += e <= cut;

        Archive in(full.data(), cut);
        std::vector<Object*> list;
        try {
            SerializeObjectList(in, list);
            ADD_FAILURE() << "truncated data read whole";
        } catch (const ArchiveException& x) {
            EXPECT_EQ(x.cause(), expected) << x.what();
        }
        EXPECT_EQ(list.size(), complete);
        if (!list.empty()) {
            EXPECT_EQ(static_cast<ArcA*>(list[0])->value, 7);
        }
        deleteOnce(list);
        // The list holds finished elements only, so zero here means that the object being read at
        // the cut was freed as well.
        EXPECT_EQ(g_arcLive, 0);
    }
}

// Indices from 0x7FFF on take the big tag: 0x7FFF, then 32 bits (classes
// with 0x80000000).  0x7FFF ArcBase objects take indices 2..0x8000 (class
// 1); then ArcA 0x8001, a1 0x8002, a2 0x8003.
TEST(ArchiveObjects, BigTagsFromIndex0x7FFF)
{
    // Just enough objects to pass the limit: with class ArcBase at index 1, the object at list
    // position k has index k + 2, so position 0x7FFD is the first to need the big tag.
    constexpr size_t n = 0x7FFF;
    std::vector<std::unique_ptr<ArcBase>> owned;
    std::vector<Object*> list;
    for (size_t k = 0; k < n; ++k) {
        owned.push_back(std::make_unique<ArcBase>());
        // A distinct value for each object shows on loading whether the order was kept.
        owned.back()->value = static_cast<int32_t>(k);
        list.push_back(owned.back().get());
    }
    ArcA a1, a2;
    a1.value = 1;
    a2.value = 2;
    list.push_back(&a1);
    list.push_back(&a2);
    list.push_back(list[0x7FFC]); // index 0x7FFE: the last short tag
    list.push_back(list[0x7FFD]); // index 0x7FFF: the first big one
    list.push_back(&a2);
    Bytes bytes;
    Archive out(bytes);
    SerializeObjectList(out, list);

    // The count is 0x7FFF + 5 = 0x8004, written 04 80; in a count the high bit is part of the
    // number.
    const Bytes head = hex("04 80 FF FF 01 00 07 00 'ArcBase' 00 00 00 00 01 80 01 00 00 00");
    // A new class keeps the tag FF FF even though it takes index 0x8001. The later reference to it
    // is FF 7F followed by 0x80008001, low byte first.
    const Bytes tail = hex("FF FF 01 00 04 00 'ArcA' 01 00 00 00 00" // a1, new class
                           " FF 7F 01 80 00 80 02 00 00 00 00"       // a2, big class reference 0x8001
                           " FE 7F"                                  // object 0x7FFE
                           " FF 7F FF 7F 00 00"                      // object 0x7FFF
                           " FF 7F 03 80 00 00");                    // a2 again
    // Guards the pointer arithmetic on both ends below. The objects in between are covered by
    // reading them back.
    ASSERT_GT(bytes.size(), head.size() + tail.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.end() - static_cast<std::ptrdiff_t>(tail.size())));

    Archive in(bytes.data(), bytes.size());
    std::vector<Object*> back;
    SerializeObjectList(in, back);
    ASSERT_EQ(back.size(), n + 5);
    EXPECT_EQ(static_cast<ArcBase*>(back[n - 1])->value, static_cast<int32_t>(n - 1));
    EXPECT_EQ(back[n]->GetRuntimeClass(), ArcA::RuntimeClassOf());
    EXPECT_EQ(back[n + 1]->GetRuntimeClass(), ArcA::RuntimeClassOf());
    EXPECT_EQ(static_cast<ArcA*>(back[n + 1])->value, 2);
    // The repeats are compared as pointers on either side of the limit, so the short and the big
    // form must both find their object.
    EXPECT_EQ(back[n + 2], back[0x7FFC]);
    EXPECT_EQ(back[n + 3], back[0x7FFD]);
    EXPECT_EQ(back[n + 4], back[n + 1]);
    deleteOnce(back);
}

TEST(ArchiveObjects, SchemaIsTheStoredOneInsideEachObjectAndRestoredAfter)
{
    ArcNode node;
    auto* b = new ArcB;
    // The node takes ownership and frees b in its destructor.
    node.child = b;
    Bytes bytes;
    Archive out(bytes);
    out.WriteObject(&node);
    EXPECT_EQ(g_arcBSchemaSeen, 2u);
    EXPECT_EQ(node.schemaAfterChild, 1u);

    // Cleared so that the 2 expected below can only come from loading.
    g_arcBSchemaSeen = 0;
    Archive in(bytes.data(), bytes.size());
    std::unique_ptr<Object> back(in.ReadObject(ArcNode::RuntimeClassOf()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(g_arcBSchemaSeen, 2u);
    EXPECT_EQ(static_cast<ArcNode*>(back.get())->schemaAfterChild, 1u);
}

TEST(ArchiveObjects, NestingIsCappedAt64BothWays)
{
    // The root counts as depth 1 and the loop adds depth - 1 nodes. The returned pointer owns the
    // whole chain through the ArcNode destructor.
    auto chain = [](int depth) {
        auto root = std::make_unique<ArcNode>();
        ArcNode* last = root.get();
        for (int i = 1; i < depth; ++i) {
            last->child = new ArcNode;
            last = static_cast<ArcNode*>(last->child);
        }
        return root;
    };
    {
        auto deepest = chain(64);
        // Being in a list adds no nesting level: a chain of exactly 64 still passes, both when
        // stored and when loaded.
        std::vector<Object*> list {deepest.get()};
        Bytes bytes;
        Archive out(bytes);
        SerializeObjectList(out, list);
        EXPECT_EQ(bytes, nodeChain(64));

        Archive in(bytes.data(), bytes.size());
        std::vector<Object*> back;
        SerializeObjectList(in, back);
        ASSERT_EQ(back.size(), 1u);
        int depth = 0;
        // The cast to ArcNode holds because this chain contains nothing else; the innermost null
        // child ends the walk.
        for (auto* n = static_cast<ArcBase*>(back[0]); n; n = static_cast<ArcNode*>(n)->child)
            ++depth;
        EXPECT_EQ(depth, 64);
        deleteOnce(back);

        auto tooDeep = chain(65);
        Bytes more;
        Archive out2(more);
        try {
            // The refusal comes in the middle of storing, so more may already hold bytes. The test
            // uses only the cause; loading 65 levels is covered by the table of bad inputs.
            out2.WriteObject(tooDeep.get());
            ADD_FAILURE() << "stored 65 nested objects";
        } catch (const ArchiveException& x) {
            EXPECT_EQ(x.cause(), ArchiveException::generic);
        }
    }
    EXPECT_EQ(g_arcLive, 0);
}

const char* const kA1 = "FF FF 01 00 04 00 'ArcA' 07 00 00 00 01 'x'"; // index 1 ArcA, 2 the object

TEST(ArchiveObjects, BadInputsThrowTheirCauseLeakNothingAndKeepWhatWasRead)
{
    // Each row spoils one thing. In the back-reference row ArcOther is class 1 and its object 2,
    // ArcNode is class 3 and its object 4; the child tag 02 00 then names an object that exists
    // but is no ArcBase. In the rows built on kA1 only the indices 1 and 2 are taken, so 9 and 5
    // name nothing.
    const struct {
        const char* name;
        Bytes bytes;
        ArchiveException::Cause cause;
        // Elements finished before the failure; they stay in the list and are the test's to
        // delete.
        size_t kept;
        // Zero for the underived class shows that the class is checked before an object is
        // created; the back-reference row creates one legitimately.
        int otherMade;
    } cases[] = {
        {"unknown class", hex("01 00 FF FF 01 00 04 00 'Nope' 00 00 00 00"), ArchiveException::badClass, 0, 0},
        {"class name holding a zero byte", hex("01 00 FF FF 01 00 05 00 'ArcA' 00 07 00 00 00 00"),
            ArchiveException::badClass, 0, 0},
        {"class not derived from the one required",
            hex("01 00 FF FF 01 00 07 00 'ArcNode' 00 00 00 00 FF FF 01 00 08 00 'ArcOther'"),
            ArchiveException::badClass, 0, 0},
        {"back-reference to an object of a class not required",
            hex("02 00 FF FF 01 00 08 00 'ArcOther' FF FF 01 00 07 00 'ArcNode' 00 00 00 00 02 00"),
            ArchiveException::badClass, 1, 1},
        {"object index beyond those read", hex("02 00") + hex(kA1) + hex("09 00"), ArchiveException::badIndex, 1, 0},
        {"class index beyond those read", hex("02 00") + hex(kA1) + hex("05 80 07 00 00 00 00"),
            ArchiveException::badIndex, 1, 0},
        {"class index 0", hex("01 00 00 80 07 00 00 00 00"), ArchiveException::badIndex, 0, 0},
        {"class reference naming an object", hex("02 00") + hex(kA1) + hex("02 80 07 00 00 00 00"),
            ArchiveException::badIndex, 1, 0},
        {"object reference naming a class", hex("02 00") + hex(kA1) + hex("01 00"), ArchiveException::badIndex, 1, 0},
        {"big object tag naming nothing", hex("02 00") + hex(kA1) + hex("FF 7F 03 00 00 00"),
            ArchiveException::badIndex, 1, 0},
        {"big class tag naming an object", hex("02 00") + hex(kA1) + hex("FF 7F 02 00 00 80 07 00 00 00 00"),
            ArchiveException::badIndex, 1, 0},
        {"8-bit string length beyond the data", hex("01 00 FF FF 01 00 04 00 'ArcA' 07 00 00 00 05 'abc'"),
            ArchiveException::tooLarge, 0, 0},
        {"32-bit string length beyond the data",
            hex("01 00 FF FF 01 00 04 00 'ArcA' 07 00 00 00 FF FF FF 00 00 00 01 'abc'"), ArchiveException::tooLarge, 0,
            0},
        {"UTF-16 string beyond the data", hex("01 00 FF FF 01 00 04 00 'ArcA' 07 00 00 00 FF FE FF 02 'a' 00 'b'"),
            ArchiveException::tooLarge, 0, 0},
        {"class name beyond the data", hex("01 00 FF FF 01 00 40 00 'ArcA'"), ArchiveException::tooLarge, 0, 0},
        {"16-bit count beyond the data", hex("09 00 00 00 00 00"), ArchiveException::tooLarge, 0, 0},
        {"32-bit count beyond the data", hex("FF FF 00 00 01 00 00 00"), ArchiveException::tooLarge, 0, 0},
        {"schema the class does not read",
            hex("02 00") + hex(kA1) + hex("FF FF 03 00 04 00 'ArcB' FE FF FF FF 00 00 00 00 00 00 F8 3F"),
            ArchiveException::badSchema, 1, 0},
        {"objects nested 65 deep", nodeChain(65), ArchiveException::generic, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter only grows, so without this reset a row would inherit the objects of earlier
        // rows.
        g_arcOtherMade = 0;
        Archive in(c.bytes.data(), c.bytes.size());
        std::vector<Object*> list;
        try {
            SerializeObjectList(in, list);
            ADD_FAILURE() << "bad input accepted";
        } catch (const ArchiveException& x) {
            EXPECT_EQ(x.cause(), c.cause) << x.what();
        }
        EXPECT_EQ(list.size(), c.kept);
        EXPECT_EQ(g_arcOtherMade, c.otherMade);
        deleteOnce(list);
        EXPECT_EQ(g_arcLive, 0);
        EXPECT_EQ(g_arcOtherLive, 0);
    }
}

TEST(ArchiveObjects, StoringRefusesAnObjectNoReaderCanCreate)
{
    Object root;
    Bytes bytes;
    Archive out(bytes);
    try {
        out.WriteObject(&root);
        FAIL() << "stored the root class";
    } catch (const ArchiveException& x) {
        EXPECT_EQ(x.cause(), ArchiveException::badClass);
    }
    // The refusal comes before the first tag is written, so the stream is left untouched.
    EXPECT_TRUE(bytes.empty());
}

// Creator for the hand-made class records below: objects loaded under those names are plain
// ArcBase objects.
Object* makeArcBase()
{
    return new ArcBase;
}

TEST(ArchiveRegistry, FindsCreatesAndWithdrawsClassesByName)
{
    EXPECT_EQ(RuntimeClass::FromName("ArcA"), ArcA::RuntimeClassOf());
    EXPECT_EQ(RuntimeClass::FromName("NoSuchClass"), nullptr);
    EXPECT_EQ(RuntimeClass::FromName(nullptr), nullptr);
    // The name kept in the record differs from the C++ name, and lookup and storage go by the
    // record.
    EXPECT_STREQ(Object::RuntimeClassOf()->name, "CObject");
    EXPECT_EQ(Object::RuntimeClassOf()->CreateObject(), nullptr);
    EXPECT_TRUE(ArcA::RuntimeClassOf()->IsDerivedFrom(ArcBase::RuntimeClassOf()));
    EXPECT_TRUE(ArcA::RuntimeClassOf()->IsDerivedFrom(Object::RuntimeClassOf()));
    EXPECT_FALSE(ArcBase::RuntimeClassOf()->IsDerivedFrom(ArcA::RuntimeClassOf()));
    EXPECT_FALSE(ArcOther::RuntimeClassOf()->IsDerivedFrom(ArcBase::RuntimeClassOf()));
    EXPECT_FALSE(ArcA::RuntimeClassOf()->IsDerivedFrom(nullptr));
    std::unique_ptr<Object> made(RuntimeClass::FromName("ArcB")->CreateObject());
    EXPECT_TRUE(made->IsKindOf(ArcB::RuntimeClassOf()));
    // Freed here because the live count is checked for zero at the end of this function.
    made.reset();

    // Static, because the registration is given its address and the record has to outlive it.
    static const RuntimeClass gone {"ArcGone", 1, &makeArcBase, ArcBase::RuntimeClassOf()};
    const Bytes bytes = hex("01 00 FF FF 01 00 07 00 'ArcGone' 05 00 00 00");
    {
        // The name can be found only while this object lives; leaving the block withdraws it.
        ClassRegistration registration(&gone);
        EXPECT_EQ(RuntimeClass::FromName("ArcGone"), &gone);
        Archive in(bytes.data(), bytes.size());
        std::vector<Object*> list;
        SerializeObjectList(in, list);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(static_cast<ArcBase*>(list[0])->value, 5);
        deleteOnce(list);
    }
    EXPECT_EQ(RuntimeClass::FromName("ArcGone"), nullptr);
    // The same bytes that loaded a moment ago now name an unknown class.
    Archive in(bytes.data(), bytes.size());
    std::vector<Object*> list;
    try {
        SerializeObjectList(in, list);
        ADD_FAILURE() << "a withdrawn class was created";
    } catch (const ArchiveException& x) {
        EXPECT_EQ(x.cause(), ArchiveException::badClass);
    }
    EXPECT_TRUE(list.empty());

    // A second record of a name answers while it lives; the first comes back.
    static const RuntimeClass shadow {"ArcA", 1, &makeArcBase, ArcBase::RuntimeClassOf()};
    {
        ClassRegistration registration(&shadow);
        EXPECT_EQ(RuntimeClass::FromName("ArcA"), &shadow);
    }
    EXPECT_EQ(RuntimeClass::FromName("ArcA"), ArcA::RuntimeClassOf());
    EXPECT_EQ(g_arcLive, 0);
}

} // namespace
