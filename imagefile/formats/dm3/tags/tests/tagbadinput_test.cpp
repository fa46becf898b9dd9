// Damaged tag streams: every cut of a valid file, and streams whose counts,
// lengths, labels and types claim more than they hold.  Each read ends in a
// TagException (with the position where it was found) or succeeds, and
// frees everything it made.
#include "tag_test_support.h"

namespace {

using namespace tagtest;

// A file of every feature: v3, nested groups, a list, arrays, a struct and
// a lazy value.
Bytes richFile(int version, int order)
{
    TagGroup root = NewTagGroup();
    const int32_t i = 5;
    addValue(root, "Int", TagTypeInt32(), &i, 4);
    const double d[3] = {1, 2, 3};
    // The byte length against the type's size decides scalar or array: 24 bytes of an 8-byte
    // double are stored as an array of 3, while the 8 bytes of "Rect" below fill one struct.
    addValue(root, "Doubles", TagTypeDouble(), d, sizeof d);
    const int16_t r[4] = {1, 2, 3, 4};
    addValue(root, "Rect", TagTypeRect16(), r, sizeof r);
    // 80 two-byte values make 160 bytes, above the 128 up to which a value is loaded even in a
    // lazy read, so this tag is the one that stays in the source at the lazy levels.
    std::vector<uint16_t> big(80, 'z');
    addValue(root, "Text", TagTypeUInt16(), big.data(), big.size() * 2);
    // The false makes an unsorted group, a list, whose entries carry no label. It holds both a
    // group and a plain value, so cuts fall inside each kind.
    TagGroup list = addGroup(root, "List", false);
    TagGroup item = addGroup(list, "", true);
    addValue(item, "Value", TagTypeInt32(), &i, 4);
    addValue(list, "", TagTypeInt32(), &i, 4);
    return writeFile(root, {version, order});
}

// Reads the bytes at a level and uses the whole tree; true when it read.
bool readAndWalk(const Bytes& bytes, int level, TagException* error)
{
    try {
        TagGroup root = NewTagGroup();
        TagStream stream(memorySource(bytes));
        // The result is ignored: a stream without a root block returns false here and still counts
        // as read. Only a TagException makes this function return false.
        ReadTagFile(root, stream, level);
        // A std::function, because the lambda has to call itself by name for child groups.
        std::function<void(const TagGroup&)> walk = [&](const TagGroup& g) {
            for (long k = 0; k < g->NumberOfElements(); ++k) {
                if (TagGroup child = g->GetTagGroup(k)) {
                    walk(child);
                    continue;
                }
                double v;
                move_converter copy;
                uint64_t written = 0;
                // Asking for a double makes the entry produce its bytes, which loads a lazy value
                // from the source. Whether the conversion succeeds does not matter, so the result
                // is dropped.
                g->GetTagValue(k, TagTypeDouble(), &v, sizeof v, copy, &written);
                g->GetTagDataLength(k);
            }
        };
        // The walk stays inside the try block, since deferred entries and lazy values are read on
        // first use and a fault in them is thrown here, not by ReadTagFile.
        walk(root);
        return true;
    } catch (const TagException& e) {
        // By now unwinding has destroyed the root and the stream, so callers can compare the live
        // counts as soon as this returns.
        if (error)
            *error = e;
        return false;
    }
}

// Reads each proper prefix, from 0 bytes to one less than the full size, for 3 versions, 2 byte
// orders and 3 lazy levels. The uncut file is read first, so that a failure of the cuts cannot
// come from a file that never read.
TEST(Dm3TagBadInput, EveryCutOfAValidFile)
{
    for (int version : {1, 2, 3}) {
        for (int order : {kLittleEndian, kBigEndian}) {
            const Bytes full = richFile(version, order);
            for (int level : {0, 1, 2}) {
                SCOPED_TRACE(testing::Message() << "version " << version << " order " << order << " level " << level);
                // Counts are compared with a baseline, not with zero, and only after all cuts of a
                // level, so an object leaked by any one of them shows.
                const long groups = LiveTagGroups();
                const long entries = LiveTagEntries();
                EXPECT_TRUE(readAndWalk(full, level, nullptr));
                for (size_t cut = 0; cut < full.size(); ++cut) {
                    TagException error(0, 0, "");
                    const Bytes part(full.begin(), full.begin() + static_cast<long>(cut));
                    // Without the closing block no cut can succeed.
                    ASSERT_FALSE(readAndWalk(part, level, &error)) << cut;
                    EXPECT_NE(error.position(), TagException::kNoPosition) << cut;
                    // Equality is allowed: a read that runs out of data may report the end of the
                    // part itself.
                    EXPECT_LE(error.position(), cut) << cut;
                }
                EXPECT_EQ(LiveTagGroups(), groups);
                EXPECT_EQ(LiveTagEntries(), entries);
            }
        }
    }
}

// A v3 little-endian file around a root group body.
Bytes v3File(const Bytes& root)
{
    // Block code 3, a length of 0 that the reader does not use, and byte order 1 for
    // little-endian. The body must start with its own sorted flag, open flag and four-byte count;
    // the 8 zero bytes added after it are the end block.
    Bytes b = {0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 1};
    b.insert(b.end(), root.begin(), root.end());
    b.insert(b.end(), 8, 0);
    return b;
}

// One data tag labelled "v" with the given type words. The word count written is the true one, so
// a false claim sits in the words themselves; {20, 7, 0xFFFFFFFF} is written as count 3 and then
// the three words, high byte first.
Bytes dataEntryWithWords(const std::vector<uint32_t>& words, const Bytes& data = {})
{
    Bytes b = {0x15, 0, 1, 'v', '%', '%', '%', '%'};
    const uint32_t n = static_cast<uint32_t>(words.size());
    for (uint32_t w : std::vector<uint32_t> {n})
        for (int s = 24; s >= 0; s -= 8)
            b.push_back(static_cast<uint8_t>(w >> s));
    for (uint32_t w : words)
        for (int s = 24; s >= 0; s -= 8)
            b.push_back(static_cast<uint8_t>(w >> s));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes b;
    for (const Bytes& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

TEST(Dm3TagBadInput, ClaimsLargerThanTheStream)
{
    const Bytes oneEntry = {1, 0, 0, 0, 0, 1};
    // No array counts follow the 10001 words, so the nesting has to be refused on the way down; a
    // reader that went on to look for the counts would run out of words instead.
    std::vector<uint32_t> loop(10000, 20); // arrays of arrays, 10000 deep
    loop.push_back(2);
    std::vector<uint32_t> structs;
    // Each round is an unnamed struct with one unnamed field, whose type is the next struct.
    for (int k = 0; k < 10000; ++k) {
        structs.push_back(15);
        structs.push_back(0);
        structs.push_back(1);
        structs.push_back(0);
    }
    structs.push_back(2);
    Bytes deepGroups = {1, 0, 0, 0, 0, 1};
    for (int k = 0; k < 10000; ++k) {
        // The last six bytes of each group are its flags and a count of 1, which the next group
        // fulfils, so the depth is really present in the stream.
        const Bytes g = {0x14, 0, 1, 'g', 1, 0, 0, 0, 0, 1};
        deepGroups.insert(deepGroups.end(), g.begin(), g.end());
    }
    struct Case {
        const char* name;
        Bytes file;
        int facility;
        int code;
        // -1 equals none of the levels tried, so a row that leaves it out must fail at all three.
        int readsAtLevel = -1; // a level at which the stream is fine
    };
    // Sizes are chosen so that one particular check has to answer. In the array row, 0x10000 times
    // 0x1000000 one-byte values is 2^40. In the row with v2 length 6, the 14 bytes that follow
    // cover the data and the end block, so only 6 not dividing by the 4 bytes of 'long' is wrong.
    const Case cases[] = {
        {"group of 2^31 tags with 20 bytes left", v3File(concat({{1, 0, 0x80, 0, 0, 0}, Bytes(20, 0)})), kFacilityTag,
            kTagTooLarge},
        {"array of 2^40 bytes", v3File(concat({oneEntry, dataEntryWithWords({20, 20, 10, 0x10000, 0x1000000})})),
            kFacilityTag, kTagTooLarge},
        {"array of 4 GiB - 1 values", v3File(concat({oneEntry, dataEntryWithWords({20, 7, 0xFFFFFFFF})})), kFacilityTag,
            kTagTooLarge},
        {"2^30 type words", v3File(concat({oneEntry, {0x15, 0, 1, 'v', '%', '%', '%', '%', 0x40, 0, 0, 0, 0, 0}})),
            kFacilityTag, kTagTooLarge},
        {"struct claiming 2^32-1 fields", v3File(concat({oneEntry, dataEntryWithWords({15, 0, 0xFFFFFFFF, 0, 3})})),
            kFacilityEndOfStream, 0},
        {"types nested 10000 deep (arrays)", v3File(concat({oneEntry, dataEntryWithWords(loop)})), kFacilityTag,
            kTagTooDeep},
        {"types nested 10000 deep (structs)", v3File(concat({oneEntry, dataEntryWithWords(structs)})), kFacilityTag,
            kTagTooDeep},
        {"groups nested 10000 deep", v3File(deepGroups), kFacilityTag, kTagTooDeep},
        {"a word that is no type", v3File(concat({oneEntry, dataEntryWithWords({18})})), kFacilityAssert, 0},
        {"label of 600 bytes cut short", v3File(concat({oneEntry, {0x15, 0x02, 0x58}, Bytes(100, 'x')})),
            kFacilityEndOfStream, 0},
        {"unknown version block skipped past the end", concat({{0, 0, 0, 9, 0x7F, 0xFF, 0xFF, 0xFF}}),
            kFacilityEndOfStream, 0},
        {"text block longer than the stream", concat({{0, 0, 1, 0xF4, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2}}), kFacilityTag,
            kTagTooLarge},
        {"v2 data length beyond the end",
            concat({{0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0x15, 0, 1, 'v', 'l', 'o', 'n', 'g', 0xFF, 0xFF, 0xFF,
                0xF0}}),
            kFacilityTag, kTagTooLarge},
        {"v2 length not a multiple of the type",
            concat({{0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0x15, 0, 1, 'v', 'l', 'o', 'n', 'g', 0, 0, 0, 6},
                Bytes(6 + 8, 0)}),
            kFacilityAssert, 0},
        {"v1 entries claiming 2^31",
            concat({{0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 1, 1, 0, 0, 0, 2, 0, 0, 0, 4, 0x80, 0, 0, 0},
                Bytes(40, 0)}),
            kFacilityTag, kTagTooLarge},
        {"v1 entries before the sorted flag",
            concat({{0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 0}, Bytes(16, 0)}), kFacilityAssert, 0,
            lazy_level_SEMI_LAZY},
        {"v1 type chunk of 5 bytes",
            concat({{0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 6,
                        0, 0, 0, 5},
                Bytes(32, 0)}),
            kFacilityAssert, 0},
        {"unlabelled tag in a sorted group", v3File(concat({oneEntry, {0x15, 0, 0, 'l', 'o', 'n', 'g', 1, 2, 3, 4}})),
            kFacilityTag, kTagNoLabelInSorted},
        {"labelled tag in a list",
            v3File(concat({{0, 0, 0, 0, 0, 1}, {0x15, 0, 1, 'a', 'l', 'o', 'n', 'g', 1, 2, 3, 4}})), kFacilityTag,
            kTagLabelInList},
    };
    for (const Case& c : cases) {
        for (int level : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << c.name << ", level " << level);
            const long groups = LiveTagGroups();
            const long entries = LiveTagEntries();
            TagException error(0, -1, "");
            if (level == c.readsAtLevel) {
                EXPECT_TRUE(readAndWalk(c.file, level, &error));
                continue;
            }
            ASSERT_FALSE(readAndWalk(c.file, level, &error));
            EXPECT_EQ(error.facility(), c.facility) << error.what();
            // Codes are compared for the tag facility only; the 0 in the other rows is a filler.
            if (c.facility == kFacilityTag) {
                EXPECT_EQ(error.code(), c.code) << error.what();
            }
            EXPECT_NE(error.position(), TagException::kNoPosition);
            // Holds for huge claims too: skipping 0x7FFFFFFF bytes in the 8-byte file must not
            // report a position past 8.
            EXPECT_LE(error.position(), c.file.size());
            EXPECT_EQ(LiveTagGroups(), groups);
            EXPECT_EQ(LiveTagEntries(), entries);
        }
    }
}

TEST(Dm3TagBadInput, TagsReadBeforeAFaultStay)
{
    // Two good tags then a broken one: the good ones stay in the group.
    const Bytes file = v3File(concat({{1, 0, 0, 0, 0, 3}, {0x15, 0, 1, 'a', 'l', 'o', 'n', 'g', 1, 0, 0, 0},
        {0x15, 0, 1, 'b', 'l', 'o', 'n', 'g', 2, 0, 0, 0}, dataEntryWithWords({11})}));
    // Declared outside the read, so that what was added before the exception can still be
    // inspected.
    TagGroup root = NewTagGroup();
    TagStream stream(memorySource(file));
    const TagException e = tagErrorOf([&] { ReadTagFile(root, stream, 0); });
    EXPECT_STREQ(e.what(), "size has no type.");
    // The header announced three entries; the count reflects only those completed, not the
    // announced number.
    EXPECT_EQ(root->NumberOfElements(), 2);
    EXPECT_EQ(valueAs<int32_t>(root, 1, TagTypeInt32()), 2);
}

TEST(Dm3TagBadInput, LazyLengthCheckedAgainstTheSource)
{
    // A lazy value longer than its source fails at the read; a whole source
    // leaves the value to its first use.
    TagGroup tree = NewTagGroup();
    // 1000 bytes are well above the 128-byte limit for loading at once, while the four bytes of
    // "Small" are below it.
    Bytes big(1000, 7);
    addValue(tree, "Big", TagTypeUInt8(), big.data(), big.size());
    const int32_t v = 3;
    addValue(tree, "Small", TagTypeInt32(), &v, 4);
    Bytes bytes = writeFile(tree, {3, kLittleEndian});
    auto source = std::make_shared<MemorySinkObj>(bytes);
    TagGroup root = NewTagGroup();
    {
        TagStream stream(source);
        ReadTagFile(root, stream, lazy_level_LAZY);
    }
    // A source of its first 40 bytes stands in for the file.
    TagEntry& lazy = memoryImp(*root).entry(0);
    // Makes sure the value is still unread, otherwise the comparison of its bytes at the end would
    // not exercise a read from the source.
    ASSERT_EQ(lazy.fBufferType, e_Stream);
    TagGroup cutRoot = NewTagGroup();
    auto cut = std::make_shared<MemorySinkObj>(Bytes(bytes.begin(), bytes.begin() + 40));
    {
        // The same tree read lazily from the cut source fails at once: the
        // lazy length is checked against what remains.
        TagStream stream(cut);
        const TagException e = tagErrorOf([&] { ReadTagFile(cutRoot, stream, lazy_level_LAZY); });
        EXPECT_EQ(e.code(), kTagTooLarge);
    }
    // The TagStream is gone by now; the entry fetches its 1000 bytes through the source it kept.
    EXPECT_EQ(rawBytes(root, 0), big);
    EXPECT_EQ(valueAs<int32_t>(root, 1, TagTypeInt32()), 3);
}

TEST(Dm3TagBadInput, WritingGroupsThatHoldThemselvesStops)
{
    TagGroup g = NewTagGroup();
    const long k = g->AddLabeledTag("self");
    g->SetTagGroup(k, g);
    // Computing the size descends through the groups as writing does, so the depth limit is what
    // ends the recursion. No sink is needed to show it.
    EXPECT_EQ(tagErrorOf([&] { g->GetStreamSize({3, kLittleEndian}); }).code(), kTagTooDeep);
    // Otherwise the group's own tag would keep a reference to it and it would outlive the test.
    g->DeleteAllTags(); // breaks the cycle
}

} // namespace
