// Tag data types: the word encoding with its sizes, arrays, codes, byte
// swapping, and the image data types of tag types.
#include "tag_test_support.h"

namespace {

using namespace tagtest;

// One row of the table. An empty words list means that the words are not checked, and the default
// lets such rows leave the field out.
struct TypeCase {
    const char* name;
    TagDataType type;
    uint64_t size;
    bool array;
    uint32_t count;                  // ArrayCount, for arrays
    std::vector<int32_t> element;    // ElementType's words, for arrays
    std::vector<int32_t> words = {}; // the words, when checked
};

TEST(Dm3TagTypes, TypeWordTable)
{
    // Word 20 starts an array: the element's words follow and the count comes last, so {20, 2, 10}
    // is 10 int16, 20 bytes. Word 15 starts a struct: a 0, the field count, then a 0 and the type
    // for each field. Arrays nest, so {20, 20, 7, 3, 5} is 5 times {20, 7, 3}, that is 5 * 3 * 8 =
    // 120 bytes. Counts can lie: the struct claiming 0x7FFFFFFF fields has words for one and is
    // sized by that one, 4 bytes.
    const TypeCase cases[] = {
        {"Empty", TagTypeEmpty(), 0, false, 0, {}},
        {"Int16", TagTypeInt16(), 2, false, 0, {}, {2}},
        {"Int32", TagTypeInt32(), 4, false, 0, {}, {3}},
        {"UInt16", TagTypeUInt16(), 2, false, 0, {}, {4}},
        {"UInt32", TagTypeUInt32(), 4, false, 0, {}, {5}},
        {"Float", TagTypeFloat(), 4, false, 0, {}, {6}},
        {"Double", TagTypeDouble(), 8, false, 0, {}, {7}},
        {"Bool", TagTypeBool(), 1, false, 0, {}, {8}},
        {"Text", TagTypeText(), 1, false, 0, {}, {9}},
        {"UInt8", TagTypeUInt8(), 1, false, 0, {}, {10}},
        {"Point16", TagTypePoint16(), 4, false, 0, {}, {15, 0, 2, 0, 2, 0, 2}},
        {"Point32", TagTypePoint32(), 8, false, 0, {}},
        {"PointFloat", TagTypePointFloat(), 8, false, 0, {}},
        {"Rect16", TagTypeRect16(), 8, false, 0, {}},
        {"Rect32", TagTypeRect32(), 16, false, 0, {}},
        {"RectFloat", TagTypeRectFloat(), 16, false, 0, {}},
        {"ComplexFloat", TagTypeComplexFloat(), 8, false, 0, {}},
        {"ComplexDouble", TagTypeComplexDouble(), 16, false, 0, {}},
        {"Rgb16", TagTypeRgb16(), 6, false, 0, {}},
        {"Rgb8", TagTypeRgb8(), 4, false, 0, {}, {3}},
        {"Guid", TagTypeGuid(), 16, false, 0, {}},
        {"struct of int32 and double", TagDataType(0, {15, 0, 2, 0, 3, 0, 7}), 12, false, 0, {}},
        {"array of 10 int16", TagDataType(0, {20, 2, 10}), 20, true, 10, {2}},
        {"3 Rect16", MakeArrayType(TagTypeRect16(), 3), 24, true, 3, {15, 0, 4, 0, 2, 0, 2, 0, 2, 0, 2},
            {20, 15, 0, 4, 0, 2, 0, 2, 0, 2, 0, 2, 3}},
        {"array of arrays", TagDataType(0, {20, 20, 7, 3, 5}), 120, true, 5, {20, 7, 3}},
        {"struct claiming 2^31 fields", TagDataType(0, {15, 0, 0x7FFFFFFF, 0, 3}), 4, false, 0, {}},
        {"array without its count", TagDataType(0, {20, 3}), 0, true, 0, {3}},
        {"empty struct", TagDataType(0, {15, 0, 0}), 0, false, 0, {}},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.type.buffersize(), c.size);
        EXPECT_EQ(c.type.isarray(), c.array);
        if (!c.words.empty()) {
            EXPECT_EQ(c.type.words(), c.words);
        }
        if (c.array) {
            EXPECT_EQ(c.type.ArrayCount(), c.count);
            EXPECT_EQ(c.type.ElementType().words(), c.element);
        } else {
            // For a type that is no array the two calls behave differently: ElementType gives a
            // type without words, while ArrayCount asserts. Callers should test isarray before
            // asking for the count.
            EXPECT_FALSE(c.type.ElementType().hasBody());
            EXPECT_EQ(tagErrorOf([&] { c.type.ArrayCount(); }).facility(), kFacilityAssert);
        }
    }
    // Words that are no code.
    for (int32_t bad : {18, 11, 0, -1}) {
        const TagException e = tagErrorOf([&] { TagDataType(0, {bad}).buffersize(); });
        EXPECT_EQ(e.facility(), kFacilityAssert);
        // The message text is compared too, so rewording it in the library means changing it here.
        EXPECT_STREQ(e.what(), "size has no type.");
    }
    // The unknown code sits inside a struct here, so the size check has to reach down to the
    // fields.
    EXPECT_EQ(tagErrorOf([&] { TagDataType(0, {15, 0, 1, 0, 11}).buffersize(); }).facility(), kFacilityAssert);
    // A type without words has size 0 and does not raise, unlike a type whose word is unknown.
    EXPECT_EQ(TagDataType().buffersize(), 0u);
    EXPECT_EQ(tagErrorOf([&] { TagDataType().ArrayCount(); }).facility(), kFacilityAssert);
    // Sizes beyond any stream and nesting beyond the limit.
    EXPECT_EQ(tagErrorOf([&] { TagDataType(0, {20, 20, 20, 7, -1, -1, -1}).buffersize(); }).code(), kTagTooLarge);
    // 200 nested arrays of int16 without their counts. The depth limit must stop the descent, as
    // input like this could otherwise use up the stack.
    std::vector<int32_t> deep(200, 20);
    deep.push_back(2);
    EXPECT_EQ(tagErrorOf([&] { TagDataType(0, deep).buffersize(); }).code(), kTagTooDeep);
}

TEST(Dm3TagTypes, CodesAndComparison)
{
    // An unknown code falls back to UInt8, so the data can still be handled as plain bytes.
    EXPECT_TRUE(SameTagType(TagTypeForCode(fourCC("zzzz")), TagTypeUInt8()));
    EXPECT_TRUE(SameTagType(TagTypeForCode(fourCC("????")), TagTypeUInt8()));
    EXPECT_TRUE(SameTagType(TagTypeForCode(0x2D296C70), TagTypePoint32()));
    EXPECT_TRUE(SameTagType(TagTypeForCode(0x2D296C72), TagTypeRect32()));
    EXPECT_TRUE(SameTagType(TagTypeForCode(fourCC("tr08")), TagTypeRgb8()));
    // Checks the way from type to code and back. sharesBody asks for more than equal words: the
    // lookup should return the very words the named type uses, not a copy of them.
    for (const TagDataType& t : {TagTypeInt16(), TagTypeInt32(), TagTypeFloat(), TagTypeDouble(), TagTypeBool(),
             TagTypeText(), TagTypePoint16(), TagTypeRect16(), TagTypeRgb16(), TagTypeComplexFloat()})
        EXPECT_TRUE(TagTypeForCode(t.code()).sharesBody(t));
    // No words compares equal to no type.
    EXPECT_TRUE(SameTagType(TagDataType(5, {}), TagDataType()));
    EXPECT_TRUE(SameTagType(TagTypeEmpty(), TagDataType()));
    EXPECT_FALSE(SameTagType(TagTypeInt32(), TagDataType()));
    // Same words under different codes: the same words; 'tr08' is not 'long'.
    EXPECT_TRUE(SameTypeWords(TagTypeRgb8(), TagTypeInt32()));
    // kTypeCodeStreamed is the code that ReadTagType gives to a type spelled out in words. Such a
    // type has to match the named one by its words, or types read from a file would not equal the
    // built-in ones.
    EXPECT_TRUE(SameTagType(TagDataType(kTypeCodeStreamed, {3}), TagTypeInt32()));
    // Copy on write: changing a copy leaves the row alone.
    TagDataType copy = TagTypeInt32();
    // The copy shares its words with the int32 type until this change. Without a private copy
    // first, the added 9 would turn up in every later use of TagTypeInt32.
    copy.AppendTypeWord(9);
    EXPECT_EQ(TagTypeInt32().words(), (std::vector<int32_t> {3}));
    EXPECT_EQ(copy.words(), (std::vector<int32_t> {3, 9}));
    // Setting the code to 0 drops the words as well, leaving no type at all.
    copy.SetTypeCode(0);
    EXPECT_FALSE(copy.hasBody());
    // An array of no type is itself no type, so the missing element is not hidden behind an array
    // word.
    EXPECT_FALSE(MakeArrayType(TagDataType(), 3).hasBody());
    TagDataType grown;
    // Words can be added one by one, and the calls chain. The finished row {20, 7, 2} is an array
    // of 2 doubles, 16 bytes.
    grown.AppendTypeWord(20).AppendTypeWord(7).AppendTypeWord(2);
    EXPECT_EQ(grown.buffersize(), 16u);
}

TEST(Dm3TagTypes, ImageDataTypes)
{
    // Image data type -> tag type, by DataType number.
    struct ToTag {
        uint32_t code;
        TagDataType type;
    };
    // The mapping is not one to one: 8 and 23 both lead to the Rgb8 type, so the number cannot be
    // recovered from the tag type.
    const ToTag toTag[] = {{1, TagTypeInt16()}, {2, TagTypeFloat()}, {3, TagTypeComplexFloat()}, {6, TagTypeUInt8()},
        {7, TagTypeInt32()}, {8, TagTypeRgb8()}, {23, TagTypeRgb8()}, {9, TagTypeText()}, {10, TagTypeUInt16()},
        {11, TagTypeUInt32()}, {12, TagTypeDouble()}, {13, TagTypeComplexDouble()}, {14, TagTypeBool()}};
    for (const ToTag& c : toTag) {
        SCOPED_TRACE(c.code);
        EXPECT_TRUE(SameTagType(TagTypeForImageDataType(c.code), c.type));
        ASSERT_TRUE(ImageDataTypeForCode(c.code));
    }
    // Having no tag type is not the same as being unknown: 38 has a descriptor, as checked below,
    // while 39 has none.
    for (uint32_t none : {0u, 4u, 37u, 38u, 39u, 1000u})
        EXPECT_FALSE(TagTypeForImageDataType(none).hasBody()) << none;
    // Pointers are compared, so both numbers must lead to the same descriptor, not just to equal
    // ones.
    EXPECT_EQ(ImageDataTypeForCode(5), ImageDataTypeForCode(3));
    EXPECT_STREQ(ImageDataTypeForCode(2)->name, "Real 4");
    EXPECT_EQ(ImageDataTypeForCode(13)->elementSize, 16u);
    EXPECT_EQ(ImageDataTypeForCode(38)->numberClass, NumberClass::Unsigned);
    EXPECT_FALSE(ImageDataTypeForCode(39));

    // Tag type -> image data type identifier.
    struct ToImage {
        TagDataType type;
        uint32_t identifier;
    };
    // The code settles cases where words are shared: {3} under 'tr08' is 0x42308, but under the
    // streamed code it is 0x11020, the int32 entry. The streamed Rect32 words at the end show that
    // such types are matched by words alone.
    const ToImage toImage[]
        = {{TagTypeBool(), 0x14008}, {TagTypeText(), 0x11008}, {TagTypeUInt8(), 0x12008}, {TagTypeInt16(), 0x11010},
            {TagTypeUInt16(), 0x12010}, {TagTypeInt32(), 0x11020}, {TagDataType(kTypeCodeStreamed, {3}), 0x11020},
            {TagDataType(fourCC("tr08"), {3}), 0x42308}, {TagTypeUInt32(), 0x12020}, {TagTypeFloat(), 0x13020},
            {TagTypeDouble(), 0x13040}, {TagTypeComplexFloat(), 0x23020}, {TagTypeComplexDouble(), 0x23040},
            {TagTypeRgb16(), 0x32010}, {TagTypePoint16(), 0x51110}, {TagTypePoint32(), 0x51020},
            {TagTypePointFloat(), 0x53020}, {TagTypeRect16(), 0x61110}, {TagTypeRect32(), 0x61120},
            {TagTypeRectFloat(), 0x63120}, {TagDataType(kTypeCodeStreamed, TagTypeRect32().words()), 0x61120}};
    for (const ToImage& c : toImage) {
        SCOPED_TRACE(c.identifier);
        const ImageDataTypeDesc* desc = ImageDataTypeForTagType(c.type);
        ASSERT_TRUE(desc);
        EXPECT_EQ(desc->identifier, c.identifier);
    }
    // An array has no image data type even though its element has one.
    EXPECT_FALSE(ImageDataTypeForTagType(MakeArrayType(TagTypeInt16(), 2)));
    EXPECT_FALSE(ImageDataTypeForTagType(TagTypeGuid()));
    // A rectangle's words under a point's code: none.
    EXPECT_FALSE(ImageDataTypeForTagType(TagDataType(fourCC("QDpt"), TagTypeRect16().words())));
}

TEST(Dm3TagTypes, ByteSwapping)
{
    // Struct of int16 and double over 10 bytes: bytes 0-1 and 2-9 reversed
    // separately.
    uint8_t data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The last two arguments are the number of values and the distance between them in bytes. The
    // double begins right after the int16, at offset 2, so fields are swapped where they lie in
    // the packed layout.
    SwapTagValues(TagDataType(0, {15, 0, 2, 0, 2, 0, 7}), data, 1, 10);
    EXPECT_EQ(Bytes(data, data + 10), (Bytes {1, 0, 9, 8, 7, 6, 5, 4, 3, 2}));
    // Three int32 values 4 bytes apart; 8-bit values stay.
    uint8_t ints[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    SwapTagValues(TagTypeInt32(), ints, 3, 4);
    EXPECT_EQ(Bytes(ints, ints + 12), (Bytes {4, 3, 2, 1, 8, 7, 6, 5, 12, 11, 10, 9}));
    uint8_t bytes[2] = {1, 2};
    SwapTagValues(TagTypeUInt8(), bytes, 2, 1);
    EXPECT_EQ(bytes[0], 1);
    // An array of structs swaps each element; a cut last element swaps only
    // its whole values, and nothing past the limit.
    uint8_t rects[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Two Rect16 need 16 bytes, but the limit is 9. The four int16 at 0, 2, 4 and 6 are swapped;
    // the one at 8 would end at 10, past the limit, so bytes 8 and 9 stay as they are.
    SwapTagValues(MakeArrayType(TagTypeRect16(), 2), rects, 1, 0, 9);
    EXPECT_EQ(Bytes(rects, rects + 10), (Bytes {1, 0, 3, 2, 5, 4, 7, 6, 8, 9}));
    uint8_t shortDouble[3] = {1, 2, 3};
    // Just 3 of the 8 bytes are there. Reversing a part would scramble the value, so it is left
    // alone.
    SwapTagValues(TagTypeDouble(), shortDouble, 1, 8, 3);
    EXPECT_EQ(Bytes(shortDouble, shortDouble + 3), (Bytes {1, 2, 3}));
}

TEST(Dm3TagTypes, StreamForms)
{
    // "%%%%" and words; a code; a count of 0 is no type.
    const Bytes bytes = {'%', '%', '%', '%', 0, 0, 0, 3, 0, 0, 0, 20, 0, 0, 0, 2, 0, 0, 0, 4, //
        'd', 'o', 'u', 'b',                                                                   //
        '%', '%', '%', '%', 0, 0, 0, 0,                                                       //
        '%', '%', '%', '%', 0x40, 0, 0, 0};
    TagStream stream(memorySource(bytes));
    // The four types are read one after another from one stream, so a call that takes too many or
    // too few bytes breaks those after it. The first is the marker, a count of 3 and the
    // big-endian words 20, 2, 4: an array of 4 int16.
    const TagDataType a = ReadTagType(stream);
    EXPECT_EQ(a.code(), kTypeCodeStreamed);
    EXPECT_EQ(a.words(), (std::vector<int32_t> {20, 2, 4}));
    EXPECT_TRUE(SameTagType(ReadTagType(stream), TagTypeDouble()));
    EXPECT_FALSE(ReadTagType(stream).hasBody());
    // 2^30 words with none left.
    EXPECT_EQ(tagErrorOf([&] { ReadTagType(stream); }).code(), kTagTooLarge);
}

} // namespace
