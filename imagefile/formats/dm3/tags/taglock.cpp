// The library's process-wide state: its lock, the counts of live objects
// and the errors it raises.
#include "tags_internal.h"

#include <atomic>
#include <cstdio>

namespace vtfmt::dm3 {

namespace {

// Holds what the tag library shares across the process: one lock, two counters of live objects,
// and the functions that turn an error code or a text into a TagException. The counters are atomic
// and change by signed deltas without taking the lock; each TagEntry's LiveCount member adds 1 and
// later takes it back.
std::atomic<long> g_liveGroups {0};
std::atomic<long> g_liveEntries {0};

const char* tagErrorWords(int code)
{
    switch (code) {
    case kTagEmptyLabel:
        return "a tag was looked up with an empty label";
    case kTagSortedGroup:
        return "tags of a sorted group cannot be inserted or reordered by index";
    case kTagPathSyntax:
        return "the tag path is malformed";
    case kTagPathNotFound:
        return "a component of the tag path is missing or not a group";
    case kTagNotSorted:
        return "a list cannot be searched by label";
    case kTagLabelInList:
        return "a labelled tag cannot be added to a list";
    case kTagNoLabelInSorted:
        return "a tag without label cannot be added to a sorted group";
    case kTagNoConversion:
        return "the tag cannot be converted to the requested type";
    case kTagBufferTooSmall:
        return "the buffer is smaller than the tag's converted data";
    case kTagIndexRange:
        return "the tag index is outside the group";
    case kTagTooDeep:
        return "groups or types are nested too deep";
    case kTagTooLarge:
        return "a count or length is larger than the bytes that remain";
    default:
        return "tag error";
    }
}

} // namespace

// Recursive because one thread takes it more than once: GetTagValueAtPath holds it while
// FindTagPath locks it again, which would deadlock on a plain mutex.
std::recursive_mutex& TagLibraryLock()
{
    // Built on the first call, so static initializers in other sources can already use it.
    static std::recursive_mutex lock;
    return lock;
}

long LiveTagGroups()
{
    return g_liveGroups.load();
}

long LiveTagEntries()
{
    return g_liveEntries.load();
}

void countGroups(long delta)
{
    g_liveGroups += delta;
}

void countEntries(long delta)
{
    g_liveEntries += delta;
}

void throwTagError(int code, uint64_t position)
{
    char text[128];
    std::snprintf(text, sizeof text, "tag error %d: %s", code, tagErrorWords(code));
    throw TagException(kFacilityTag, code, text, position);
}

void throwTagText(const char* text)
{
    std::string cut(text);
    if (cut.size() > 255)
        cut.resize(255);
    throw TagException(kFacilityAssert, 0, cut);
}

void throwAssertion(const char* file, long line, const char* condition)
{
    char text[512];
    std::snprintf(text, sizeof text, "File \"%s\", Line %ld: Assertion \"%s\" Failed!", file, line, condition);
    throw TagException(kFacilityAssert, 0, text);
}

void requireRemaining(const TagStream& stream, uint64_t count, uint64_t unit)
{
    const uint64_t remaining = stream.remaining();
    // With 10 bytes left and a unit of 4, 10 / 4 gives 2, so a count of 2 passes and 3 throws. A
    // unit of 0 skips the division and accepts any count.
    if (unit != 0 && count > remaining / unit)
        throwTagError(kTagTooLarge, stream.position());
}

} // namespace vtfmt::dm3
