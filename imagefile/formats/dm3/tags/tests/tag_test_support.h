// Helpers shared by the tag library's tests: streams from byte lists, tree
// comparison, typed reads.
#pragma once

#include "tags_internal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace tagtest {

using namespace vtfmt::dm3;
using Bytes = std::vector<uint8_t>;

inline SinkRef memorySource(const Bytes& bytes)
{
    return std::make_shared<MemorySinkObj>(bytes);
}

// The bytes read as a tag file into a new root.
inline TagGroup readFile(const Bytes& bytes, int lazyLevel = lazy_level_NOT_LAZY)
{
    TagGroup root = NewTagGroup();
    TagStream stream(memorySource(bytes));
    EXPECT_TRUE(ReadTagFile(root, stream, lazyLevel));
    return root;
}

inline Bytes writeFile(const TagGroup& group, TagFormat format)
{
    auto sink = std::make_shared<MemorySinkObj>();
    TagStream stream(sink);
    WriteTagFile(group, format, stream);
    return sink->bytes();
}

// The TagException `run` raises; fails the test when it raises none.
inline TagException tagErrorOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const TagException& e) {
        return e;
    }
    ADD_FAILURE() << "no TagException";
    return TagException(0, -1, "none");
}

// The tag's bytes as stored (read through its own type).
inline Bytes rawBytes(const TagGroup& group, long index)
{
    const TagDataType type = group->GetTagDataType(index);
    Bytes bytes(static_cast<size_t>(group->GetTagDataLength(index)));
    move_converter copy;
    uint64_t written = 0;
    EXPECT_TRUE(group->GetTagValue(index, type, bytes.data(), bytes.size(), copy, &written));
    EXPECT_EQ(written, bytes.size());
    return bytes;
}

template<class T> T valueAs(const TagGroup& group, long index, const TagDataType& type)
{
    T value {};
    move_converter copy;
    uint64_t written = 0;
    EXPECT_TRUE(group->GetTagValue(index, type, &value, sizeof value, copy, &written));
    return value;
}

// Labels, flags, types (their words) and bytes, recursively.
inline void expectSameTree(const TagGroup& a, const TagGroup& b, const std::string& where = "root")
{
    ASSERT_EQ(a->NumberOfElements(), b->NumberOfElements()) << where;
    EXPECT_EQ(a->isSorted(), b->isSorted()) << where;
    EXPECT_EQ(a->isOpen(), b->isOpen()) << where;
    for (long k = 0; k < a->NumberOfElements(); ++k) {
        const std::string at = where + "/" + a->GetTagLabel(k) + "#" + std::to_string(k);
        EXPECT_EQ(a->GetTagLabel(k), b->GetTagLabel(k)) << at;
        ASSERT_EQ(a->IsTagGroup(k), b->IsTagGroup(k)) << at;
        if (a->IsTagGroup(k)) {
            expectSameTree(a->GetTagGroup(k), b->GetTagGroup(k), at);
            continue;
        }
        EXPECT_EQ(a->GetTagDataType(k).words(), b->GetTagDataType(k).words()) << at;
        EXPECT_EQ(rawBytes(a, k), rawBytes(b, k)) << at;
    }
}

// Adds a labelled (or, in a list, unlabelled) data tag holding the bytes of
// `value` with `type`.
inline long addValue(
    const TagGroup& group, const std::string& label, const TagDataType& type, const void* value, size_t bytes)
{
    const long index
        = group->isSorted() ? group->AddLabeledTag(label) : group->InsertTag(group->NumberOfElements(), true);
    move_converter copy;
    group->SetTagValue(index, bytes, type, value, copy);
    return index;
}

inline TagGroup addGroup(const TagGroup& group, const std::string& label, bool sorted)
{
    const long index
        = group->isSorted() ? group->AddLabeledTag(label) : group->InsertTag(group->NumberOfElements(), true);
    TagGroup child = NewTagGroup();
    child->SetSorted(sorted);
    group->SetTagGroup(index, child);
    return child;
}

} // namespace tagtest
