// Groups: label order and lookup, the add rule, paths, list operations and
// deferred reads.
#include "tag_test_support.h"

#include <algorithm>
#include <set>

namespace {

using namespace tagtest;

// root {ImageList: [ {ImageData: {DataType: 7}, Name: ..}, {ImageData:
// {DataType: 23}} ], Thumbnails: []}
TagGroup makePathTree()
{
    // The last argument of addGroup picks the kind of group: false gives a list, whose children
    // take an empty label and are reached by number, and true a sorted group, whose children are
    // reached by label. Mixing them up breaks the helper itself, since a labeled add to a list
    // raises kTagLabelInList.
    TagGroup root = NewTagGroup();
    TagGroup list = addGroup(root, "ImageList", false);
    for (int32_t type : {7, 23}) {
        TagGroup image = addGroup(list, "", true);
        TagGroup data = addGroup(image, "ImageData", true);
        addValue(data, "DataType", TagTypeInt32(), &type, 4);
        // Three 16-bit units without a terminator, so sizeof name is 6 bytes and matches
        // WideTextType(3).
        const uint16_t name[3] = {'a', 'b', 'c'};
        addValue(image, "Name", WideTextType(3), name, sizeof name);
    }
    // An empty list. Its label sorts after ImageList, which keeps ImageList at index 0;
    // CloneAndCopy relies on that when it calls GetTagGroup(0).
    addGroup(root, "Thumbnails", false);
    return root;
}

TEST(Dm3TagGroup, LabelOrderRanksEveryByteOnce)
{
    const auto& rank = LabelOrder();
    // A set drops repeats, so 256 members mean 256 different ranks. If two bytes shared a rank,
    // two different labels could compare as equal and lookup in a sorted group would become
    // ambiguous.
    std::set<int> ranks(rank.begin(), rank.end());
    EXPECT_EQ(ranks.size(), 256u);
    // 'A' before 'a', both before 'B'; an accented a (Mac Roman 135) right
    // after the plain letters it follows.
    EXPECT_LT(CompareLabels("A", "a"), 0);
    EXPECT_LT(CompareLabels("a", "B"), 0);
    // 0x87 is the byte 135. Where plain char is signed it holds a negative number, so the
    // comparison has to treat label bytes as unsigned when it looks up their rank.
    EXPECT_LT(CompareLabels("a", "\x87"), 0);
    EXPECT_LT(CompareLabels("\x87", "B"), 0);
    // A label that is a prefix of another sorts first, so the shorter one wins when the bytes run
    // out.
    EXPECT_LT(CompareLabels("Data", "DataType"), 0);
    EXPECT_EQ(CompareLabels("x", "x"), 0);
    EXPECT_LT(CompareLabels(" ", "0"), 0);
}

TEST(Dm3TagGroup, FindTagIndexIsExactAndCaseSensitive)
{
    TagGroup root = NewTagGroup();
    const int32_t v = 1;
    addValue(root, "Data", TagTypeInt32(), &v, 4);
    addValue(root, "a:b", TagTypeInt32(), &v, 4); // stored as a_b
    EXPECT_EQ(root->GetTagLabel(root->FindTagIndex("a_b")), "a_b");
    EXPECT_GE(root->FindTagIndex("Data"), 0);
    EXPECT_EQ(root->FindTagIndex("data"), -1);
    // "Dat" is a prefix of the stored "Data". Lookup compares whole labels, so a partial match
    // counts as not found.
    EXPECT_EQ(root->FindTagIndex("Dat"), -1);
    // Lookup replaces the colon just as adding does, so the caller finds the tag under the label
    // it passed in. The colon separates the steps of a path, so it cannot stay in a label that a
    // path must reach.
    EXPECT_EQ(root->FindTagIndex("a:b"), root->FindTagIndex("a_b"));
    // An empty label raises instead of giving -1, so callers must rule it out before they search.
    // The same holds for searching a list by label, below.
    EXPECT_EQ(tagErrorOf([&] { root->FindTagIndex(""); }).code(), kTagEmptyLabel);
    TagGroup list = addGroup(root, "L", false);
    EXPECT_EQ(tagErrorOf([&] { list->FindTagIndex("x"); }).code(), kTagNotSorted);
}

TEST(Dm3TagGroup, AddRuleAndSortedFlag)
{
    // A new group starts out sorted. Lists are made by clearing the flag, which has to happen
    // before the first tag goes in.
    TagGroup group = NewTagGroup();
    EXPECT_TRUE(group->isSorted());
    EXPECT_FALSE(group->isOpen());
    // Labels kept in label order whatever the order they are added in.
    for (const char* label : {"c", "a", "B", "b"})
        group->AddLabeledTag(label);
    std::vector<std::string> labels;
    for (long k = 0; k < group->NumberOfElements(); ++k)
        labels.push_back(group->GetTagLabel(k));
    // Letters decide first and case only breaks ties, so B lands between a and b. Plain byte order
    // would give B, a, b, c.
    EXPECT_EQ(labels, (std::vector<std::string> {"a", "B", "b", "c"}));
    // In a sorted group the label decides the position, so inserting at a chosen index is refused,
    // and so is a tag without a label.
    EXPECT_EQ(tagErrorOf([&] { group->InsertTag(0, true); }).code(), kTagSortedGroup);
    EXPECT_EQ(tagErrorOf([&] { group->AddLabeledTag(""); }).code(), kTagNoLabelInSorted);
    // The sorted flag changes only while the group is empty.
    EXPECT_EQ(tagErrorOf([&] { group->SetSorted(false); }).facility(), kFacilityAssert);
    TagGroup list = NewTagGroup();
    list->SetSorted(false);
    EXPECT_FALSE(list->isSorted());
    EXPECT_EQ(tagErrorOf([&] { list->AddLabeledTag("x"); }).code(), kTagLabelInList);
    EXPECT_EQ(list->InsertTag(0, true), 0);
    // InsertTag was given no value, yet the new tag already reads as an int32 of 0.
    EXPECT_EQ(valueAs<int32_t>(list, 0, TagTypeInt32()), 0);
    // The list holds one tag, so index 1 is the first one out of range. Label access and deletion
    // raise on a bad index, unlike GetTagGroup and GetTagValue, which report it through their
    // result.
    EXPECT_EQ(tagErrorOf([&] { list->GetTagLabel(1); }).code(), kTagIndexRange);
    EXPECT_EQ(tagErrorOf([&] { list->DeleteTag(-1); }).code(), kTagIndexRange);
}

TEST(Dm3TagGroup, ListInsertDeleteReorder)
{
    TagGroup list = NewTagGroup();
    list->SetSorted(false);
    for (int32_t v : {0, 1, 2}) // a, b, c
        addValue(list, "", TagTypeInt32(), &v, 4);
    // Entry k of the argument is the old index of the tag that moves to position k. Old values 0,
    // 1, 2 become 2, 0, 1; reading the argument as new positions would give 1, 2, 0, so this order
    // tells the two meanings apart.
    list->ReorderTags({2, 0, 1});
    std::vector<int32_t> order;
    for (long k = 0; k < 3; ++k)
        order.push_back(valueAs<int32_t>(list, k, TagTypeInt32()));
    EXPECT_EQ(order, (std::vector<int32_t> {2, 0, 1}));
    EXPECT_EQ(tagErrorOf([&] { list->ReorderTags({0, 1, 2, 3}); }).code(), kTagIndexRange);
    // The length is right here, but index 0 comes twice and 2 is missing. Accepting it would
    // duplicate one tag and lose another.
    EXPECT_EQ(tagErrorOf([&] { list->ReorderTags({0, 0, 1}); }).code(), kTagIndexRange);
    // Insert after index 0 and before index 0.
    EXPECT_EQ(list->InsertTag(0, false), 1);
    EXPECT_EQ(list->InsertTag(0, true), 0);
    // A position past the end is cut to the end instead of raising. The list holds five tags at
    // this point, so the new one gets index 5.
    EXPECT_EQ(list->InsertTag(99, true), 5);
    EXPECT_EQ(list->NumberOfElements(), 6);
    list->DeleteTag(0);
    // The deleted tag was the one inserted in front, so the 2 that the reorder moved to the start
    // is first again.
    EXPECT_EQ(valueAs<int32_t>(list, 0, TagTypeInt32()), 2);
    const uint32_t before = list->modificationCount();
    list->DeleteAllTags();
    EXPECT_EQ(list->NumberOfElements(), 0);
    EXPECT_GT(list->modificationCount(), before);
    TagGroup sorted = NewTagGroup();
    // An empty order would fit this empty group, yet it still raises: being sorted is enough to
    // refuse a reorder.
    EXPECT_EQ(tagErrorOf([&] { sorted->ReorderTags({}); }).code(), kTagSortedGroup);
}

TEST(Dm3TagGroup, Paths)
{
    TagGroup root = makePathTree();
    TagGroup list = GetTagListAtPath(root, "ImageList");
    ASSERT_TRUE(list);
    TagGroup second = list->GetTagGroup(1);

    TagPathResult r = FindTagPath(root, "ImageList[1]:ImageData");
    // The result names the group that holds the last step and the index inside it, not the tag
    // itself. Here that is the second image and the position of its ImageData.
    EXPECT_EQ(r.group, second);
    EXPECT_EQ(r.index, second->FindTagIndex("ImageData"));
    uint32_t type = 0;
    move_converter copy;
    uint64_t written = 0;
    // The tag is stored as int32 and asked for as uint32, so this goes through a conversion. The
    // 23 shows that [1] picked the second image, as the first one holds 7.
    EXPECT_TRUE(GetTagValueAtPath(
        root, "ImageList[1]:ImageData:DataType", TagTypeUInt32(), &type, sizeof type, copy, &written));
    EXPECT_EQ(type, 23u);
    EXPECT_EQ(written, 4u);
    // Empty steps are skipped, so a leading colon and a doubled one lead to the same group as the
    // plain path.
    EXPECT_TRUE(GetTagGroupAtPath(root, ":ImageList[0]::ImageData"));

    // An index past the list's end is returned as is.
    r = FindTagPath(root, "ImageList[9]");
    EXPECT_EQ(r.group, list);
    // The caller gets a valid group with an index that may not exist, so a result other than -1
    // does not prove that the tag is there. GetTagGroup and GetTagGroupAtPath give an empty group
    // for such an index.
    EXPECT_EQ(r.index, 9);
    EXPECT_FALSE(list->GetTagGroup(9));
    EXPECT_FALSE(GetTagGroupAtPath(root, "ImageList[9]"));

    // Not found, raising nothing: -1 and the given group.
    for (const char* path : {"Missing", "Missing:ImageData", "ImageList:Name", "ImageList[x]", "ImageList[]",
             "ImageList[1", "ImageList[$1]:ImageData", "ImageList[1]:ImageData:DataType:More", "", "ImageList[1]x",
             "ImageList[99999999999999999999999]"}) {
        SCOPED_TRACE(path);
        // The paths fail in different ways: an unknown label, a label used inside a list, broken
        // brackets, text after a bracket, a step below a plain value, an empty path, and a number
        // too long for a 64-bit integer. That last one must not wrap round to a usable index.
        r = FindTagPath(root, path);
        EXPECT_EQ(r.index, -1);
        EXPECT_EQ(r.group, root);
    }
    EXPECT_FALSE(GetTagListAtPath(root, "ImageList[0]:ImageData")); // sorted, not a list
    EXPECT_FALSE(GetTagValueAtPath(root, "Missing", TagTypeUInt32(), &type, sizeof type, copy, &written));
}

TEST(Dm3TagGroup, PathCreateMode)
{
    TagGroup root = NewTagGroup();
    // With the third argument true, missing steps are added on the way. The last step becomes a
    // group too, which is why GetTagGroupAtPath finds C afterwards.
    TagPathResult r = FindTagPath(root, "A:B:C", true);
    ASSERT_GE(r.index, 0);
    EXPECT_TRUE(GetTagGroupAtPath(root, "A:B:C"));
    // The same kind of broken index that gives -1 in plain lookup raises in create mode.
    EXPECT_EQ(tagErrorOf([&] { FindTagPath(root, "A[x]", true); }).code(), kTagPathSyntax);
    // A exists by now and holds just B, so index 3 names nothing. Create mode adds missing labels
    // but does not fill up missing positions; it raises instead.
    EXPECT_EQ(tagErrorOf([&] { FindTagPath(root, "A[3]:B", true); }).code(), kTagPathNotFound);
}

TEST(Dm3TagGroup, CloneAndCopy)
{
    TagGroup tree = makePathTree();
    TagGroup clone = CloneTagGroup(tree);
    expectSameTree(tree, clone);
    // Equal content is not enough: the child groups must be different objects, or a change in the
    // clone would show up in the original.
    EXPECT_NE(clone->GetTagGroup(0), tree->GetTagGroup(0));
    TagGroup other = NewTagGroup();
    const double d = 4.5;
    addValue(other, "x", TagTypeDouble(), &d, 8);
    other->AddLabeledTag("y");
    // The arguments are the target index, the source group and the source index. Source and target
    // may be the same group; here y at index 1 takes the double held by x at index 0.
    other->CopyTagFrom(1, other, 0);
    EXPECT_EQ(valueAs<double>(other, 1, TagTypeDouble()), 4.5);
    TagBufferRef bytes = other->ExtractTagData(0);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->bytes.size(), 8u);
    // Extracting hands over the bytes and removes the tag, so of x and y one is left. Indexes
    // taken before the call no longer hold.
    EXPECT_EQ(other->NumberOfElements(), 1);
}

TEST(Dm3TagGroup, SetterArrayRule)
{
    TagGroup g = NewTagGroup();
    const int32_t three[3] = {1, 2, 3};
    move_converter copy;
    const long k = g->AddLabeledTag("v");
    // The byte size divided by the element size gives the count: 12 / 4 = 3 makes an array, 4 / 4
    // = 1 a plain value.
    g->SetTagValue(k, 12, TagTypeInt32(), three, copy);
    EXPECT_TRUE(g->GetTagDataType(k).isarray());
    EXPECT_EQ(g->GetTagDataType(k).ArrayCount(), 3u);
    g->SetTagValue(k, 4, TagTypeInt32(), three, copy);
    EXPECT_FALSE(g->GetTagDataType(k).isarray());
    // A size of 0 gives an array of 0 elements, not a scalar, as a scalar type would claim 4 bytes
    // that are not there.
    g->SetTagValue(k, 0, TagTypeInt32(), three, copy);
    EXPECT_TRUE(g->GetTagDataType(k).isarray());
    EXPECT_EQ(g->GetTagDataType(k).ArrayCount(), 0u);
    // 6 is not a multiple of 4, so the size cannot be a whole number of int32 values and the
    // setter asserts.
    EXPECT_EQ(tagErrorOf([&] { g->SetTagValue(k, 6, TagTypeInt32(), three, copy); }).facility(), kFacilityAssert);
    auto external = std::make_shared<TagBuffer>();
    external->bytes = {1, 0, 2, 0};
    // The count rule holds for a buffer handed in from outside as well: 4 bytes of int16 are 2
    // values. The entry is marked e_External to tell it from data held in other ways.
    g->SetTagExternalData(k, TagTypeInt16(), external);
    EXPECT_EQ(memoryImp(*g).entry(k).fBufferType, e_External);
    EXPECT_EQ(g->GetTagDataType(k).ArrayCount(), 2u);
}

// assign replaces what came before, so got ends up with the last block alone. The comparison below
// therefore also requires the whole value to arrive in one call.
struct CollectingSink : TagDataSink {
    Bytes got;
    void take(const uint8_t* data, uint64_t size) override { got.assign(data, data + size); }
};

// Produces the bytes 1 to 6, all different, so that a swapped, lost or shifted byte shows in the
// comparisons.
struct CountingSource : TagDataSource {
    uint64_t size() override { return 6; }
    void fill(uint8_t* data, uint64_t size) override
    {
        for (uint64_t k = 0; k < size; ++k)
            data[k] = static_cast<uint8_t>(k + 1);
    }
};

TEST(Dm3TagGroup, RawDataTransfer)
{
    TagGroup g = NewTagGroup();
    const long k = g->AddLabeledTag("v");
    CountingSource source;
    g->SetTagDataFrom(k, TagTypeInt16(), source); // 6 bytes: three values
    EXPECT_EQ(g->GetTagDataType(k).ArrayCount(), 3u);
    CollectingSink sink;
    // The type must match what is stored; int32 is refused for an int16 array with false and no
    // conversion is tried. An index out of range, further down, is answered with false as well.
    EXPECT_FALSE(g->WriteTagDataIfType(k, TagTypeInt32(), sink));
    EXPECT_TRUE(g->WriteTagDataIfType(k, TagTypeInt16(), sink));
    EXPECT_EQ(sink.got, (Bytes {1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(g->WriteTagDataIfType(7, TagTypeInt16(), sink));
    // Raw bytes out and in, swapped by the type while the swap flag is on.
    auto memory = std::make_shared<MemorySinkObj>();
    TagStream out(memory);
    out.setSwap(true);
    g->WriteTagData(k, out);
    EXPECT_EQ(memory->bytes(), (Bytes {2, 1, 4, 3, 6, 5}));
    // Writing with the swap flag on must leave the stored value as it was, or a second write would
    // give the other byte order.
    EXPECT_EQ(rawBytes(g, k), (Bytes {1, 2, 3, 4, 5, 6})); // swapped back
    TagStream in(memorySource({9, 8, 7, 6, 5, 4}));
    in.setSwap(true);
    // The tag already has a type and a size, and they decide how much is read: 6 bytes, swapped in
    // pairs, so 9, 8 is stored as 8, 9.
    g->ReadTagData(k, in);
    EXPECT_EQ(rawBytes(g, k), (Bytes {8, 9, 6, 7, 4, 5}));
    TagStream shortIn(memorySource({1, 2}));
    // Two bytes cannot fill the 6-byte value, so the read raises instead of leaving a half-filled
    // tag unnoticed.
    EXPECT_EQ(tagErrorOf([&] { g->ReadTagData(k, shortIn); }).facility(), kFacilityEndOfStream);
    // Taking the data of 20 bytes: a new buffer of those bytes; the tag goes.
    Bytes twenty(20);
    for (size_t i = 0; i < twenty.size(); ++i)
        twenty[i] = static_cast<uint8_t>(i * 3);
    const long t = g->AddLabeledTag("w");
    move_converter copy;
    g->SetTagValue(t, 20, TagTypeUInt8(), twenty.data(), copy);
    TagBufferRef taken = g->ExtractTagData(t);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->bytes, twenty);
    EXPECT_EQ(g->FindTagIndex("w"), -1);
}

TEST(Dm3TagGroup, LiveCountsReturnAfterRelease)
{
    // The counters cover the whole process, so the test compares with their value at the start and
    // does not expect zero.
    const long groups = LiveTagGroups();
    const long entries = LiveTagEntries();
    {
        // The inner block ends the life of both trees before the last checks. A group kept alive
        // by a stray reference, or an entry not released with its group, would leave a count too
        // high.
        TagGroup tree = makePathTree();
        TagGroup clone = CloneTagGroup(tree);
        EXPECT_GT(LiveTagGroups(), groups);
        EXPECT_GT(LiveTagEntries(), entries);
    }
    EXPECT_EQ(LiveTagGroups(), groups);
    EXPECT_EQ(LiveTagEntries(), entries);
}

} // namespace
