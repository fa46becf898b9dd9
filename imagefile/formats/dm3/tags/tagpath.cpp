// Tag paths: labels joined by ':', list entries as [n] (or [$id]).
#include "tags_internal.h"

namespace vtfmt::dm3 {

// Walks a path from a starting group and answers with the group that holds the last component and
// its index there; the other functions then read that tag. A ':' or '[' enters the component
// collected before it, while the last one is not entered: "A:B[2]" enters A, then B, and returns
// B's group with index 2. With create, missing labels become new groups and failures throw;
// without it, a failure gives the starting group and -1.
TagPathResult FindTagPath(const TagGroup& group, const std::string& path, bool create)
{
    TagLock lock(TagLibraryLock());
    TagGroup current = group;
    std::string label;
    bool pending = false;
    long pendingIndex = -1;
    bool afterIndex = false; // only ':', '[' or the end may follow ']'

    // The label component moves `current` into its group.
    auto enterLabel = [&]() -> int {
        // Nothing to enter at a leading or doubled ':', so "::A" finds the same tag as "A".
        if (label.empty())
            return 0;
        if (!current->isSorted())
            return kTagPathNotFound;
        long index = current->FindTagIndex(label);
        if (index < 0) {
            if (!create)
                return kTagPathNotFound;
            index = current->AddLabeledTag(label);
            // The new tag must hold a group before GetTagGroup below can step into it. An existing
            // tag that is no group is not replaced, even with create.
            current->SetTagGroup(index, NewTagGroup());
        }
        TagGroup child = current->GetTagGroup(index);
        if (!child)
            return kTagPathNotFound;
        current = child;
        label.clear();
        return 0;
    };
    auto enterPending = [&]() -> int {
        if (!pending)
            return 0;
        pending = false;
        TagGroup child = current->GetTagGroup(pendingIndex);
        if (!child)
            return kTagPathNotFound;
        current = child;
        return 0;
    };
    auto fail = [&](int code) -> TagPathResult {
        if (create)
            throwTagError(code);
        return {group, -1};
    };

    size_t i = 0;
    while (i < path.size()) {
        const char c = path[i];
        if (c == ':' || c == '[') {
            // One of the two is enough: after ']' no label can collect until a separator has
            // entered the pending index.
            if (int code = pending ? enterPending() : enterLabel())
                return fail(code);
            afterIndex = false;
            if (c == ':') {
                ++i;
                continue;
            }
            // '[' then an optional '$', decimal digits and ']'
            ++i;
            const bool byId = i < path.size() && path[i] == '$';
            if (byId)
                ++i;
            long number = 0;
            size_t digits = 0;
            while (i < path.size() && path[i] >= '0' && path[i] <= '9') {
                // Stops before number * 10 + 9 could pass LONG_MAX.
                if (number > (LONG_MAX - 9) / 10)
                    return fail(kTagPathSyntax);
                number = number * 10 + (path[i] - '0');
                ++digits;
                ++i;
            }
            if (digits == 0 || i >= path.size() || path[i] != ']')
                return fail(kTagPathSyntax);
            ++i;
            pending = true;
            // An id is looked up in the group entered so far; a plain number is taken as is,
            // without a range check here.
            pendingIndex = byId ? current->IndexForId(number) : number;
            afterIndex = true;
            continue;
        }
        // "[0]x" is refused; "[0]:x" is the accepted form.
        if (afterIndex)
            return fail(kTagPathSyntax);
        label.push_back(c);
        ++i;
    }
    if (pending) {
        // Digits never give a negative number, so this is an id that was not found.
        if (pendingIndex < 0)
            return fail(kTagPathNotFound);
        return {current, pendingIndex};
    }
    if (label.empty() || !current->isSorted())
        return fail(kTagPathNotFound);
    long index = current->FindTagIndex(label);
    if (index < 0) {
        if (!create)
            return {group, -1};
        index = current->AddLabeledTag(label);
        current->SetTagGroup(index, NewTagGroup());
    }
    return {current, index};
}

bool GetTagValueAtPath(const TagGroup& group, const std::string& path, const TagDataType& type, void* buffer,
    uint64_t capacity, generic_converter& converter, uint64_t* written)
{
    // Held over both the search and the read, so that other threads using the lock cannot shift
    // the index in between.
    TagLock lock(TagLibraryLock());
    const TagPathResult found = FindTagPath(group, path);
    if (found.index < 0)
        return false;
    return found.group->GetTagValue(found.index, type, buffer, capacity, converter, written);
}

TagGroup GetTagGroupAtPath(const TagGroup& group, const std::string& path)
{
    TagLock lock(TagLibraryLock());
    const TagPathResult found = FindTagPath(group, path);
    if (found.index < 0)
        return nullptr;
    return found.group->GetTagGroup(found.index);
}

TagGroup GetTagListAtPath(const TagGroup& group, const std::string& path)
{
    TagLock lock(TagLibraryLock());
    const TagPathResult found = FindTagPath(group, path);
    if (found.index < 0)
        return nullptr;
    return found.group->GetTagList(found.index, true);
}

} // namespace vtfmt::dm3
