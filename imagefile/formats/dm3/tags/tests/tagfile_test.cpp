// Tag streams read and written: hand-assembled byte layouts of each
// version, round trips, lazy data and damaged input.
#include "tag_test_support.h"

#include <cmath>

namespace {

using namespace tagtest;

// Version 3, little-endian data: sorted root {"a": long 7, "L": [short 1,
// short 2]}.
const Bytes kV3Little = {
    0x00, 0x00, 0x00, 0x03,                                             // block code 3
    0x00, 0x00, 0x00, 0x3C,                                             // block length (not used when reading)
    0x00, 0x00, 0x00, 0x01,                                             // byte order: little-endian
    0x01, 0x00,                                                         // root: sorted, not open
    0x00, 0x00, 0x00, 0x02,                                             // two entries
    0x15,                                                               // data tag
    0x00, 0x01, 'a',                                                    // label "a"
    '%', '%', '%', '%',                                                 // type words follow
    0x00, 0x00, 0x00, 0x01,                                             // one word
    0x00, 0x00, 0x00, 0x03,                                             // signed 32-bit
    0x07, 0x00, 0x00, 0x00,                                             // 7, little-endian
    0x14,                                                               // group tag
    0x00, 0x01, 'L',                                                    // label "L"
    0x00, 0x00,                                                         // a list, not open
    0x00, 0x00, 0x00, 0x02,                                             // two entries
    0x15, 0x00, 0x00,                                                   // data tag without label
    '%', '%', '%', '%', 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, // signed 16-bit
    0x01, 0x00,                                                         // 1
    0x15, 0x00, 0x00, '%', '%', '%', '%', 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, // signed 16-bit
    0x02, 0x00,                                                                           // 2
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                                       // end block
};

// The same tree with big-endian data.
const Bytes kV3Big = {
    0x00, 0x00, 0x00, 0x03,             // block code 3
    0x00, 0x00, 0x00, 0x00,             // block length
    0x00, 0x00, 0x00, 0x00,             // byte order: big-endian
    0x01, 0x00, 0x00, 0x00, 0x00, 0x02, // sorted, not open, two entries
    0x15, 0x00, 0x01, 'a', '%', '%', '%', '%', 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, // "a": long
    0x00, 0x00, 0x00, 0x07,                                                                    // 7, big-endian
    0x14, 0x00, 0x01, 'L', 0x00, 0x00, 0x00, 0x00, 0x00, 0x02,                                 // "L": a list of two
    0x15, 0x00, 0x00, '%', '%', '%', '%', 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, // short 1
    0x15, 0x00, 0x00, '%', '%', '%', '%', 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, // short 2
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                                                   // end block
};

void expectSmallTree(const TagGroup& root)
{
    ASSERT_EQ(root->NumberOfElements(), 2);
    EXPECT_TRUE(root->isSorted());
    EXPECT_EQ(root->GetTagLabel(0), "a");
    EXPECT_EQ(root->GetTagLabel(1), "L");
    EXPECT_EQ(valueAs<int32_t>(root, 0, TagTypeInt32()), 7);
    TagGroup list = GetTagListAtPath(root, "L");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->NumberOfElements(), 2);
    EXPECT_EQ(valueAs<int16_t>(list, 0, TagTypeInt16()), 1);
    EXPECT_EQ(valueAs<int16_t>(list, 1, TagTypeInt16()), 2);
}

TEST(Dm3TagFile, HandAssembledVersion3BothOrders)
{
    for (const Bytes* fixture : {&kV3Little, &kV3Big}) {
        SCOPED_TRACE(fixture == &kV3Little ? "little-endian" : "big-endian");
        expectSmallTree(readFile(*fixture));
        expectSmallTree(readFile(*fixture, lazy_level_LAZY));
    }
    // Stored bytes: unchanged for little-endian data, each value reversed
    // for big-endian data.
    EXPECT_EQ(rawBytes(readFile(kV3Little), 0), (Bytes {7, 0, 0, 0}));
    EXPECT_EQ(rawBytes(readFile(kV3Big), 0), (Bytes {7, 0, 0, 0}));
}

TEST(Dm3TagFile, WriterReproducesHandAssembledVersion3)
{
    TagGroup root = NewTagGroup();
    const int32_t seven = 7;
    addValue(root, "a", TagTypeInt32(), &seven, 4);
    TagGroup list = addGroup(root, "L", false);
    const int16_t one = 1, two = 2;
    addValue(list, "", TagTypeInt16(), &one, 2);
    addValue(list, "", TagTypeInt16(), &two, 2);
    Bytes little = writeFile(root, {3, kLittleEndian});
    Bytes big = writeFile(root, {3, kBigEndian});
    // The block length is not part of the layout the reader relies on.
    ASSERT_EQ(little.size(), kV3Little.size());
    ASSERT_EQ(big.size(), kV3Big.size());
    little[7] = kV3Little[7];
    big[7] = kV3Big[7];
    EXPECT_EQ(little, kV3Little);
    EXPECT_EQ(big, kV3Big);
}

TEST(Dm3TagFile, HandAssembledVersion2ArrayRule)
{
    // Version 2: entries big-endian, types as four-character codes, each
    // data tag with its byte count.
    const Bytes v2 = {
        0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,                         // block code 2, length
        0x01, 0x00, 0x00, 0x00, 0x00, 0x03,                                     // sorted, not open, three entries
        0x15, 0x00, 0x01, 'l',                                                  // data tag "l"
        'l', 'o', 'n', 'g',                                                     // signed 32-bit
        0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x01, 0x02,                         // 4 bytes: 258
        0x15, 0x00, 0x01, 'n', 'l', 'o', 'n', 'g',                              // "n": long
        0x00, 0x00, 0x00, 0x0C,                                                 // 12 bytes: three values
        0x00, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x00, 0x00, 0x03, // 1, -2, 3
        0x15, 0x00, 0x03, 't', 0x00, 'x',                                       // label "t" cut at its zero byte
        'T', 'E', 'X', 'T',                                                     // 8-bit text
        0x00, 0x00, 0x00, 0x05, 'h', 'e', 'l', 'l', 'o',                        // 5 characters
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                         // end block
    };
    TagGroup root = readFile(v2);
    ASSERT_EQ(root->NumberOfElements(), 3);
    EXPECT_EQ(root->GetTagLabel(0), "l");
    EXPECT_EQ(root->GetTagLabel(1), "n");
    EXPECT_EQ(root->GetTagLabel(2), "t");
    EXPECT_FALSE(root->GetTagDataType(0).isarray());
    EXPECT_EQ(valueAs<int32_t>(root, 0, TagTypeInt32()), 258);
    const TagDataType n = root->GetTagDataType(1);
    ASSERT_TRUE(n.isarray());
    EXPECT_EQ(n.ArrayCount(), 3u);
    int32_t values[3] = {};
    move_converter copy;
    uint64_t written = 0;
    ASSERT_TRUE(root->GetTagValue(1, MakeArrayType(TagTypeInt32(), 3), values, sizeof values, copy, &written));
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], -2);
    EXPECT_EQ(values[2], 3);
    const TagDataType t = root->GetTagDataType(2);
    ASSERT_TRUE(t.isarray());
    EXPECT_EQ(t.ArrayCount(), 5u);
    EXPECT_EQ(rawBytes(root, 2), (Bytes {'h', 'e', 'l', 'l', 'o'}));
}

TEST(Dm3TagFile, HandAssembledVersion1Chunks)
{
    // Version 1: a group of chunks (code, size; big-endian), entries of
    // chunks.
    const Bytes v1 = {
        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,                     // block code 1, length
        0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x01, 0x01,               // chunk 8: sorted
        0x00, 0x00, 0x00, 0x63, 0x00, 0x00, 0x00, 0x02, 0xAB, 0xCD,         // chunk 99: skipped
        0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x40,                     // chunk 2: entries, 64 bytes
        0x00, 0x00, 0x00, 0x02,                                             // two entries
        0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x03, 0x00, 0x01, 'x',    // chunk 4: label "x"
        0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x04, 's', 'h', 'o', 'r', // chunk 6: signed 16-bit
        0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x02, 0xFF, 0xFD,         // chunk 7: -3
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                     // end of entry
        0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x03, 0x00, 0x01, 'y',    // chunk 4: label "y"
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                     // end of entry (no type, no data)
        0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x01,               // chunk 3: open
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                     // end of group
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                     // end block
    };
    for (int level : {lazy_level_NOT_LAZY, lazy_level_LAZY}) {
        SCOPED_TRACE(level);
        TagGroup root = readFile(v1, level);
        // Deferred at level 1: the first use reads the entries.
        EXPECT_EQ(memoryImp(*root).hasDeferredRead(), level == lazy_level_LAZY);
        ASSERT_EQ(root->NumberOfElements(), 2);
        EXPECT_FALSE(memoryImp(*root).hasDeferredRead());
        EXPECT_TRUE(root->isOpen());
        EXPECT_EQ(root->GetTagLabel(0), "x");
        EXPECT_EQ(valueAs<int16_t>(root, 0, TagTypeInt16()), -3);
        EXPECT_EQ(root->GetTagLabel(1), "y");
        EXPECT_EQ(root->GetTagDataLength(1), 0u);
    }
}

// A tree with every kind of tag: nested groups, a list, scalars, a struct,
// arrays, text and a value large enough to stay in the source when lazy.
TagGroup makeRichTree()
{
    TagGroup root = NewTagGroup();
    const int32_t i32 = -123456;
    const int16_t i16 = -7;
    const double d = 2.5;
    const float f = 1.25f;
    const uint8_t b = 1;
    addValue(root, "Int", TagTypeInt32(), &i32, 4);
    addValue(root, "Short", TagTypeInt16(), &i16, 2);
    addValue(root, "Double", TagTypeDouble(), &d, 8);
    addValue(root, "Float", TagTypeFloat(), &f, 4);
    addValue(root, "Bool", TagTypeBool(), &b, 1);
    const char text[] = "Image 01";
    addValue(root, "Text", TagTypeText(), text, 8);
    const int16_t rect[4] = {1, -2, 300, -400};
    addValue(root, "Rect", TagTypeRect16(), rect, sizeof rect);
    const float complexes[4] = {1.0f, -1.0f, 0.5f, 2.0f};
    addValue(root, "Complex", MakeArrayType(TagTypeComplexFloat(), 2), complexes, sizeof complexes);
    std::vector<int16_t> big(200);
    for (size_t k = 0; k < big.size(); ++k)
        big[k] = static_cast<int16_t>(k * 301 - 20000);
    addValue(root, "Data", TagTypeInt16(), big.data(), big.size() * 2);
    TagGroup list = addGroup(root, "ImageList", false);
    for (int k = 0; k < 2; ++k) {
        TagGroup image = addGroup(list, "", true);
        TagGroup data = addGroup(image, "ImageData", true);
        const int32_t type = 2 + k;
        addValue(data, "DataType", TagTypeInt32(), &type, 4);
        TagGroup dims = addGroup(data, "Dimensions", false);
        const int32_t w = 16 + k, h = 8;
        addValue(dims, "", TagTypeInt32(), &w, 4);
        addValue(dims, "", TagTypeInt32(), &h, 4);
    }
    addGroup(root, "Empty", true);
    return root;
}

TEST(Dm3TagFile, RoundTripEveryVersionAndOrder)
{
    const TagGroup tree = makeRichTree();
    for (int version : {1, 2, 3}) {
        for (int order : {kLittleEndian, kBigEndian}) {
            SCOPED_TRACE(testing::Message() << "version " << version << " order " << order);
            const Bytes bytes = writeFile(tree, {version, order});
            EXPECT_EQ(bytes.size(), tree->GetStreamSize({version, order}) + 16 + (version == 3 ? 4 : 0));
            for (int level : {lazy_level_NOT_LAZY, lazy_level_LAZY, lazy_level_SEMI_LAZY}) {
                SCOPED_TRACE(level);
                expectSameTree(tree, readFile(bytes, level));
            }
        }
    }
}

TEST(Dm3TagFile, LazyDataStaysInTheSourceUntilUsed)
{
    // Data tags of 128 and 129 bytes (arrays of 8-bit values).
    TagGroup tree = NewTagGroup();
    Bytes small(128, 0x11), large(129, 0x22);
    addValue(tree, "Large", TagTypeUInt8(), large.data(), large.size());
    addValue(tree, "Small", TagTypeUInt8(), small.data(), small.size());
    const Bytes bytes = writeFile(tree, {3, kLittleEndian});
    for (int level : {lazy_level_NOT_LAZY, lazy_level_LAZY, lazy_level_SEMI_LAZY}) {
        SCOPED_TRACE(level);
        auto source = std::make_shared<MemorySinkObj>(bytes);
        TagGroup root = NewTagGroup();
        {
            TagStream stream(source);
            ASSERT_TRUE(ReadTagFile(root, stream, level));
        }
        TagEntry& largeTag = memoryImp(*root).entry(0);
        TagEntry& smallTag = memoryImp(*root).entry(1);
        EXPECT_NE(smallTag.fBufferType, e_Stream);
        EXPECT_EQ(largeTag.fBufferType == e_Stream, level != lazy_level_NOT_LAZY);
        // The length is known without touching the source.
        const uint64_t before = source->position();
        EXPECT_EQ(root->GetTagDataLength(0), 129u);
        EXPECT_EQ(source->position(), before);
        EXPECT_EQ(largeTag.hasSource(), level != lazy_level_NOT_LAZY);
        EXPECT_EQ(rawBytes(root, 0), large);
        EXPECT_NE(largeTag.fBufferType, e_Stream);
        EXPECT_FALSE(largeTag.hasSource());
        EXPECT_EQ(rawBytes(root, 1), small);
    }
}

TEST(Dm3TagFile, LazySourceReadThroughAFile)
{
    const TagGroup tree = makeRichTree();
    const Bytes bytes = writeFile(tree, {3, kBigEndian});
    const std::string path = testing::TempDir() + "/dm3tags_lazy_file.dm3";
    {
        FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(out);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    SinkRef source = FileSinkObj::open(path);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->size(), bytes.size());
    EXPECT_EQ(source->write("x", 1), 0u); // read-only
    TagGroup root = NewTagGroup();
    {
        TagStream stream(source);
        ASSERT_TRUE(ReadTagFile(root, stream, lazy_level_LAZY));
    }
    source.reset(); // the lazy tags keep the file open
    expectSameTree(tree, root);
    EXPECT_FALSE(FileSinkObj::open(path + ".missing"));
    std::remove(path.c_str());
}

TEST(Dm3TagFile, TopLevelBlocks)
{
    // A text block (500) and an unknown block (7) before the root; text
    // goes to the sink or is dropped.
    Bytes bytes = {
        0x00, 0x00, 0x01, 0xF4, 0x00, 0x00, 0x00, 0x03, 'a', 'b', 'c', // code 500, 3 bytes of text
        0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x02, 0xEE, 0xEE,    // code 7, skipped
    };
    bytes.insert(bytes.end(), kV3Little.begin(), kV3Little.end());
    std::string text;
    {
        TagGroup root = NewTagGroup();
        TagStream stream(memorySource(bytes));
        ASSERT_TRUE(ReadTagStream(root, stream, 0, &text, true));
        expectSmallTree(root);
        EXPECT_EQ(text, "abc");
    }
    expectSmallTree(readFile(bytes));
    // No root block: false.
    TagGroup empty = NewTagGroup();
    TagStream stream(memorySource(Bytes(8, 0)));
    EXPECT_FALSE(ReadTagFile(empty, stream, 0));
    // Without the closing zero block the stream ends early.
    const Bytes cut(kV3Little.begin(), kV3Little.end() - 8);
    const TagException e = tagErrorOf([&] {
        TagStream s(memorySource(cut));
        ReadTagFile(NewTagGroup(), s, 0);
    });
    EXPECT_EQ(e.facility(), kFacilityEndOfStream);
    EXPECT_EQ(e.code(), 0);
    EXPECT_EQ(e.position(), cut.size());
}

TEST(Dm3TagFile, StorageClassBySize)
{
    struct Case {
        size_t bytes;
        BufferType type;
        bool paged;
    };
    const Case cases[] = {{0, e_Inline, false}, {32, e_Inline, false}, {33, e_Block, false}, {128, e_Block, false},
        {129, e_Buffer, false}, {4095, e_Buffer, false}, {4096, e_Buffer, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        TagGroup group = NewTagGroup();
        Bytes value(c.bytes);
        for (size_t k = 0; k < value.size(); ++k)
            value[k] = static_cast<uint8_t>(k * 7);
        addValue(group, "v", TagTypeUInt8(), value.data(), value.size());
        TagEntry& tag = memoryImp(*group).entry(0);
        EXPECT_EQ(tag.fBufferType, c.type);
        EXPECT_EQ(tag.isPageBuffer(), c.paged);
        // Sizing again to the same length keeps the bytes.
        tag.sizeStorage(c.bytes);
        EXPECT_EQ(rawBytes(group, 0), value);
        // Read back through a stream, the same class.
        TagGroup back = readFile(writeFile(group, {3, kLittleEndian}));
        EXPECT_EQ(memoryImp(*back).entry(0).fBufferType, c.type);
    }
}

TEST(Dm3TagFile, LongLabelsAreSkipped)
{
    // A label of 600 bytes is skipped and the tag has no label: an error in
    // a sorted group, accepted in a list.
    auto streamWithLabel = [](bool sorted) {
        Bytes b = {0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 1, static_cast<uint8_t>(sorted), 0, 0, 0, 0, 1, 0x15, 0x02,
            0x58}; // data tag, label length 600
        b.insert(b.end(), 600, 'q');
        const Bytes rest = {'%', '%', '%', '%', 0, 0, 0, 1, 0, 0, 0, 10, 0x2A, 0, 0, 0, 0, 0, 0, 0, 0};
        b.insert(b.end(), rest.begin(), rest.end());
        return b;
    };
    const TagException e = tagErrorOf([&] { readFile(streamWithLabel(true)); });
    EXPECT_EQ(e.facility(), kFacilityTag);
    EXPECT_EQ(e.code(), kTagNoLabelInSorted);
    EXPECT_NE(e.position(), TagException::kNoPosition);
    TagGroup list = readFile(streamWithLabel(false));
    ASSERT_EQ(list->NumberOfElements(), 1);
    EXPECT_EQ(list->GetTagLabel(0), "");
    EXPECT_EQ(valueAs<uint8_t>(list, 0, TagTypeUInt8()), 0x2A);
}

TEST(Dm3TagFile, DuplicateLabelsKeepTheLastRead)
{
    // Labels b, a, b in a sorted group: a and the second b.
    const Bytes bytes = {
        0,
        0,
        0,
        3,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        1,
        1,
        0,
        0,
        0,
        0,
        3, // root: sorted, three entries
        0x15,
        0,
        1,
        'b',
        '%',
        '%',
        '%',
        '%',
        0,
        0,
        0,
        1,
        0,
        0,
        0,
        10,
        1, // b = 1
        0x15,
        0,
        1,
        'a',
        '%',
        '%',
        '%',
        '%',
        0,
        0,
        0,
        1,
        0,
        0,
        0,
        10,
        2, // a = 2
        0x15,
        0,
        1,
        'b',
        '%',
        '%',
        '%',
        '%',
        0,
        0,
        0,
        1,
        0,
        0,
        0,
        10,
        3, // b = 3
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
    };
    const long before = LiveTagEntries();
    {
        TagGroup root = readFile(bytes);
        ASSERT_EQ(root->NumberOfElements(), 2);
        EXPECT_EQ(root->GetTagLabel(0), "a");
        EXPECT_EQ(root->GetTagLabel(1), "b");
        EXPECT_EQ(valueAs<uint8_t>(root, 1, TagTypeUInt8()), 3);
        EXPECT_EQ(LiveTagEntries(), before + 2);
    }
    EXPECT_EQ(LiveTagEntries(), before);
}

TEST(Dm3TagFile, TypeMarkerCodes)
{
    // A four-character code in place of "%%%%": its predefined type; an
    // unknown code: unsigned 8-bit.
    const Bytes bytes = {
        0,
        0,
        0,
        3,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        1,
        1,
        0,
        0,
        0,
        0,
        2, //
        0x15,
        0,
        1,
        'a',
        'l',
        'o',
        'n',
        'g',
        5,
        0,
        0,
        0, // long 5
        0x15,
        0,
        1,
        'b',
        'z',
        'z',
        'z',
        'z',
        9, // one byte
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
    };
    TagGroup root = readFile(bytes);
    EXPECT_TRUE(SameTypeWords(root->GetTagDataType(0), TagTypeInt32()));
    EXPECT_EQ(valueAs<int32_t>(root, 0, TagTypeInt32()), 5);
    EXPECT_TRUE(SameTypeWords(root->GetTagDataType(1), TagTypeUInt8()));
    EXPECT_EQ(valueAs<uint8_t>(root, 1, TagTypeUInt8()), 9);
}

TEST(Dm3TagFile, Version2DataShorterThanItsType)
{
    // A 'doub' tag of 3 bytes keeps its type; swapping stays within them.
    const Bytes bytes = {
        0,
        0,
        0,
        2,
        0,
        0,
        0,
        0,
        1,
        0,
        0,
        0,
        0,
        2, //
        0x15,
        0,
        1,
        'd',
        'd',
        'o',
        'u',
        'b',
        0,
        0,
        0,
        3,
        1,
        2,
        3, // three bytes
        0x15,
        0,
        1,
        'u',
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        2,
        'h',
        'i', // marker 0 (no code): bytes
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
    };
    TagGroup root = readFile(bytes);
    EXPECT_EQ(root->GetTagDataLength(0), 3u);
    EXPECT_EQ(rawBytes(root, 0), (Bytes {1, 2, 3}));
    EXPECT_EQ(rawBytes(root, 1), (Bytes {'h', 'i'}));
}

} // namespace
