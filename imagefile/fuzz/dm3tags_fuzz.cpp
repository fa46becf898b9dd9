// Fuzz target of the tag library: the input read as a tag file at each
// lazy level, the whole tree walked (labels, types, every value as a double
// and as wide text), then written back in each version.  Damaged input ends
// in a TagException; anything else escaping, or a written tree that does
// not read back, is a fault.
#include "dm3tags.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace vtfmt::dm3;

void walkTree(const TagGroup& group, int depth)
{
    const long n = group->NumberOfElements();
    for (long k = 0; k < n; ++k) {
        (void)group->GetTagLabel(k);
        if (TagGroup child = group->GetTagGroup(k)) {
            (void)child->isSorted();
            walkTree(child, depth + 1);
            continue;
        }
        const TagDataType type = group->GetTagDataType(k);
        try {
            (void)type.buffersize();
        } catch (const TagException&) {
        }
        (void)type.isarray();
        (void)group->GetTagDataLength(k);
        move_converter copy;
        uint64_t written = 0;
        double value = 0;
        try {
            group->GetTagValue(k, TagTypeDouble(), &value, sizeof value, copy, &written);
        } catch (const TagException&) {
        }
        uint16_t text[256];
        try {
            group->GetTagValue(k, WideTextType(256), text, sizeof text, copy, &written);
        } catch (const TagException&) {
        }
    }
}

std::vector<uint8_t> writeBack(const TagGroup& root, TagFormat format)
{
    const uint64_t expected = root->GetStreamSize(format);
    auto sink = std::make_shared<MemorySinkObj>();
    TagStream stream(sink);
    root->WriteTagGroup(format, stream);
    if (sink->bytes().size() != expected) {
        std::fprintf(stderr, "GetStreamSize %llu but %zu bytes written\n", static_cast<unsigned long long>(expected),
            sink->bytes().size());
        std::abort();
    }
    return sink->bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const long groups = LiveTagGroups();
    const long entries = LiveTagEntries();
    const std::vector<uint8_t> input(data, data + size);
    for (int level : {lazy_level_NOT_LAZY, lazy_level_LAZY, lazy_level_SEMI_LAZY}) {
        TagGroup root = NewTagGroup();
        bool whole = false;
        try {
            TagStream stream(std::make_shared<MemorySinkObj>(input));
            ReadTagFile(root, stream, level);
            whole = true;
        } catch (const TagException&) {
        }
        try {
            walkTree(root, 0);
            for (int version : {1, 2, 3}) {
                const std::vector<uint8_t> bytes
                    = writeBack(root, {version, version == 3 ? kBigEndian : kLittleEndian});
                if (version != 3 || !whole)
                    continue;
                // A tree read whole and written as version 3 reads back.
                auto file = std::make_shared<MemorySinkObj>();
                TagStream out(file);
                WriteTagFile(root, {3, kLittleEndian}, out);
                TagGroup again = NewTagGroup();
                TagStream in(std::make_shared<MemorySinkObj>(file->bytes()));
                try {
                    ReadTagFile(again, in, lazy_level_NOT_LAZY);
                } catch (const TagException& e) {
                    std::fprintf(stderr, "a written tree does not read back: %s at %llu\n", e.what(),
                        static_cast<unsigned long long>(e.position()));
                    std::abort();
                }
            }
        } catch (const TagException&) {
        }
    }
    if (LiveTagGroups() != groups || LiveTagEntries() != entries) {
        std::fprintf(stderr, "tag objects leaked\n");
        std::abort();
    }
    return 0;
}
