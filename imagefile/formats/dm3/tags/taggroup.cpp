// Groups: the handle, the in-memory implementation with its add rule and
// label order, deferred group reads, and the group operations.
#include "tags_internal.h"

#include <algorithm>
#include <cstdlib>

namespace vtfmt::dm3 {

namespace {

// Byte values from the lowest to the highest rank, as ascending runs.
constexpr const char* kLabelOrder = "0-34,199-200,210-211,35-39,212-213,40-65,174,231,203,229,128,204,129,97,190,"
                                    "135-140,66,98,67,130,99,141,68,100,69,131,233,230,232,101,142-145,70,102,"
                                    "222-223,71,103,72,104,73,234,237,235-236,105,245,146-149,74,106,75,107,76,"
                                    "108,77,109,78,132,110,150,79,206,238,241,239,133,205,175,111,207,151-155,191,"
                                    "80,112,81,113,82,114,83,115,167,84,116,85,242,244,243,134,117,156-159,86,118,"
                                    "87,119,88,120,89,121,216-217,90,122,91-96,123-127,160-166,168-173,176-189,"
                                    "192-198,201-202,208-209,214-215,218-221,224-228,240,246-255";

// Parses the runs from left to right and gives each byte value the next free rank. The run 0-34
// gives those bytes ranks 0 to 34, then 199 gets 35 and 200 gets 36. A byte missing from the text
// would keep rank 0.
std::array<uint8_t, 256> makeLabelOrder()
{
    std::array<uint8_t, 256> rank {};
    int next = 0;
    const char* p = kLabelOrder;
    while (*p) {
        char* end = nullptr;
        const long first = std::strtol(p, &end, 10);
        long last = first;
        p = end;
        if (*p == '-') {
            last = std::strtol(p + 1, &end, 10);
            p = end;
        }
        // Both ends of a run are included; a single number is a run whose first and last are
        // equal.
        for (long b = first; b <= last; ++b)
            rank[static_cast<size_t>(b)] = static_cast<uint8_t>(next++);
        if (*p == ',')
            ++p;
    }
    return rank;
}

void checkIndex(long index, long count)
{
    if (index < 0 || index >= count)
        throwTagError(kTagIndexRange);
}

} // namespace

const std::array<uint8_t, 256>& LabelOrder()
{
    // Built on first use and then shared; the language makes the initialisation of a local static
    // thread-safe.
    static const std::array<uint8_t, 256> rank = makeLabelOrder();
    return rank;
}

// Compares by rank, byte by byte. If one label is the start of the other, the shorter comes first,
// so "ab" sorts before "abc". Insertion and lookup must both use this order, or the binary search
// would miss tags.
int CompareLabels(const std::string& a, const std::string& b)
{
    const std::array<uint8_t, 256>& rank = LabelOrder();
    const size_t n = std::min(a.size(), b.size());
    for (size_t k = 0; k < n; ++k) {
        // The cast matters where char is signed: a byte above 127 would otherwise become a
        // negative index.
        const int ra = rank[static_cast<uint8_t>(a[k])];
        const int rb = rank[static_cast<uint8_t>(b[k])];
        if (ra != rb)
            return ra < rb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Replaces each colon by an underscore, so "a:b" is stored as "a_b". FindTagIndex does the same to
// its argument, so a caller finds the tag under the label it was created with. Labels read from
// streams are stored without this step.
std::string CleanLabel(const std::string& label)
{
    std::string clean = label;
    std::replace(clean.begin(), clean.end(), ':', '_');
    return clean;
}

MemoryTagGroupImp& memoryImp(TagGroupObj& group)
{
    // The pointer form of dynamic_cast gives null for another implementation, which the assertion
    // then reports.
    auto* imp = dynamic_cast<MemoryTagGroupImp*>(&group.imp());
    DM3_ASSERT(imp != nullptr);
    return *imp;
}

// ---- the handle
TagGroupObj::TagGroupObj(std::shared_ptr<TagGroupImp> imp)
    : m_imp(std::move(imp))
{
    countGroups(1);
}

TagGroupObj::~TagGroupObj()
{
    countGroups(-1);
}

// The flag can change only while the group is empty: sorted groups need labels in order for the
// binary search, and unsorted ones refuse labels altogether. Asking for the count first runs any
// deferred read, so pending entries count as well.
void TagGroupObj::SetSorted(bool sorted)
{
    TagLock lock(TagLibraryLock());
    if (sorted != m_sorted) {
        if (m_imp->NumberOfElements(*this) != 0)
            throwAssertion(__FILE__, __LINE__, "GetImp()->NumberOfElements( this ) == 0");
        m_sorted = sorted;
    }
    touch();
}

void TagGroupObj::SetOpen(bool open)
{
    TagLock lock(TagLibraryLock());
    if (open != m_open) {
        m_open = open;
        touch();
    }
}

// This and the following methods pass the call on, mostly with the handle itself: the
// implementation needs it for the sorted and open flags and as the parent of new entries.
long TagGroupObj::FindTagIndex(const std::string& label)
{
    return m_imp->FindTagIndex(*this, label);
}
bool TagGroupObj::CanConvertTag(long index, const TagDataType& type)
{
    // No handle is passed, so the implementation cannot run a deferred read. The group has to be
    // loaded already for the index to be valid; IsTagGroup works the same way.
    return m_imp->CanConvertTag(index, type);
}
TagBufferRef TagGroupObj::ExtractTagData(long index)
{
    return m_imp->ExtractTagData(*this, index);
}
void TagGroupObj::DeleteTag(long index)
{
    m_imp->DeleteTag(*this, index);
}
void TagGroupObj::ReadTagGroup(TagStream& stream, int version, int byteOrder, int lazyLevel)
{
    m_imp->ReadTagGroup(*this, stream, version, byteOrder, lazyLevel);
}
void TagGroupObj::WriteTagGroup(TagFormat format, TagStream& stream)
{
    // The root is depth 0; WriteEntry adds one for each group below it.
    m_imp->WriteTagGroup(*this, format, stream, 0);
}
uint64_t TagGroupObj::GetStreamSize(TagFormat format)
{
    return m_imp->GetStreamSize(*this, format);
}
bool TagGroupObj::IsTagGroup(long index)
{
    return m_imp->IsTagGroup(index);
}
void TagGroupObj::DeleteAllTags()
{
    m_imp->DeleteAllTags(*this);
}
std::string TagGroupObj::GetTagLabel(long index)
{
    return m_imp->GetTagLabel(*this, index);
}
TagDataType TagGroupObj::GetTagDataType(long index)
{
    return m_imp->GetTagDataType(*this, index);
}
bool TagGroupObj::ConvertTag(long index, const TagDataType& type)
{
    return m_imp->ConvertTag(*this, index, type);
}
uint64_t TagGroupObj::GetTagDataLength(long index)
{
    return m_imp->GetTagDataLength(*this, index);
}
uint64_t TagGroupObj::GetConvertedLength(long index, const TagDataType& type)
{
    return m_imp->GetConvertedLength(*this, index, type);
}
long TagGroupObj::InsertTag(long index, bool before)
{
    return m_imp->InsertTag(*this, index, before);
}
long TagGroupObj::AddLabeledTag(const std::string& label)
{
    return m_imp->AddLabeledTag(*this, label);
}
long TagGroupObj::NumberOfElements()
{
    return m_imp->NumberOfElements(*this);
}
void TagGroupObj::ReserveTags(long count)
{
    m_imp->ReserveTags(count);
}
void TagGroupObj::SetTagGroup(long index, const TagGroup& child)
{
    m_imp->SetTagGroup(*this, index, child);
}
void TagGroupObj::SetTagExternalData(long index, const TagDataType& type, const TagBufferRef& buffer)
{
    m_imp->SetTagExternalData(*this, index, type, buffer);
}
void TagGroupObj::SetTagDataFrom(long index, const TagDataType& type, TagDataSource& source)
{
    m_imp->SetTagDataFrom(*this, index, type, source);
}
void TagGroupObj::SetTagValue(
    long index, uint64_t bytes, const TagDataType& type, const void* data, generic_converter& converter)
{
    m_imp->SetTagValue(*this, index, bytes, type, data, converter);
}
void TagGroupObj::CopyTagsFrom(const TagGroup& source)
{
    m_imp->CopyTagsFrom(*this, source);
}
void TagGroupObj::CopyTagFrom(long index, const TagGroup& source, long sourceIndex)
{
    m_imp->CopyTagFrom(*this, index, source, sourceIndex);
}
TagGroup TagGroupObj::GetTagGroup(long index)
{
    return m_imp->GetTagGroup(*this, index);
}
bool TagGroupObj::WriteTagDataIfType(long index, const TagDataType& type, TagDataSink& sink)
{
    return m_imp->WriteTagDataIfType(*this, index, type, sink);
}
bool TagGroupObj::GetTagValue(long index, const TagDataType& type, void* buffer, uint64_t capacity,
    generic_converter& converter, uint64_t* written)
{
    return m_imp->GetTagValue(*this, index, type, buffer, capacity, converter, written);
}
void TagGroupObj::WriteTagData(long index, TagStream& stream)
{
    m_imp->WriteTagData(*this, index, stream);
}
void TagGroupObj::ReadTagData(long index, TagStream& stream)
{
    m_imp->ReadTagData(*this, index, stream);
}
TagGroup TagGroupObj::GetTagList(long index, bool flag)
{
    return m_imp->GetTagList(*this, index, flag);
}
long TagGroupObj::IndexForId(long id)
{
    return m_imp->IndexForId(id);
}
void TagGroupObj::EnsureLoaded()
{
    m_imp->EnsureLoaded(*this);
}
void TagGroupObj::ReorderTags(const std::vector<long>& permutation)
{
    m_imp->ReorderTags(*this, permutation);
}

TagGroup NewTagGroup()
{
    return std::make_shared<TagGroupObj>(std::make_shared<MemoryTagGroupImp>());
}

// Makes a deep copy: CopyTagsFrom clones child groups through CopyEntryFrom, which comes back here
// for each of them.
TagGroup CloneTagGroup(const TagGroup& source)
{
    DM3_ASSERT(source != nullptr);
    TagLock lock(TagLibraryLock());
    TagGroup copy = NewTagGroup();
    copy->SetOpen(source->isOpen());
    // The flag is set while the copy is still empty, because SetSorted refuses to change it once
    // there are tags.
    copy->SetSorted(source->isSorted());
    copy->CopyTagsFrom(source);
    return copy;
}

void WriteGroupAt(TagGroupObj& group, TagFormat format, TagStream& stream, int depth)
{
    // The depth is counted along the path being written, so a group that contains itself ends in
    // this error and not in endless recursion.
    if (depth > kMaxNesting)
        throwTagError(kTagTooDeep);
    group.imp().WriteTagGroup(group, format, stream, depth);
}

// ---- the in-memory implementation
MemoryTagGroupImp::MemoryTagGroupImp() = default;

MemoryTagGroupImp::~MemoryTagGroupImp()
{
    // The entries are taken out under the lock but destroyed after it is released. Destroying them
    // can release child groups, whose destructors take the lock for themselves.
    std::vector<std::unique_ptr<TagEntry>> entries;
    {
        TagLock lock(TagLibraryLock());
        entries.swap(m_entries);
    }
    while (!entries.empty())
        entries.pop_back();
}

// Checks the index against the entries in memory and runs no deferred read. Callers that may meet
// an unloaded group call EnsureLoaded first.
TagEntry& MemoryTagGroupImp::entry(long index)
{
    checkIndex(index, count());
    return *m_entries[static_cast<size_t>(index)];
}

// Adds a tag by the group's rule and returns its index. In a sorted group holding "a" and "c",
// adding "b" gives index 1; adding "c" again replaces the old "c", so the count does not grow. An
// unsorted group appends and accepts no label.
long MemoryTagGroupImp::addEntry(TagGroupObj& group, std::unique_ptr<TagEntry> tag)
{
    EnsureLoaded(group);
    group.touch();
    long index;
    if (group.isSorted()) {
        if (tag->label.empty())
            throwTagError(kTagNoLabelInSorted);
        // Labels that arrive in order, as from a stream written by this code, are appended after
        // one comparison without a search.
        if (m_entries.empty() || CompareLabels(m_entries.back()->label, tag->label) < 0) {
            index = count();
            m_entries.push_back(std::move(tag));
        } else {
            // The last label is not below the new one, so the search cannot return end() and the
            // dereference that follows is valid.
            const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), tag->label,
                [](const std::unique_ptr<TagEntry>& e, const std::string& label) {
                    return CompareLabels(e->label, label) < 0;
                });
            index = static_cast<long>(at - m_entries.begin());
            if (CompareLabels((*at)->label, tag->label) == 0) {
                // The old tag is destroyed after the new one is in the slot, so the list never
                // holds an empty pointer while the old contents are torn down.
                std::unique_ptr<TagEntry> old = std::move(*at);
                *at = std::move(tag);
                old.reset();
            } else {
                m_entries.insert(at, std::move(tag));
            }
        }
    } else {
        if (!tag->label.empty())
            throwTagError(kTagLabelInList);
        index = count();
        m_entries.push_back(std::move(tag));
    }
    TagEntry& added = *m_entries[static_cast<size_t>(index)];
    // A tag belongs to one group at a time; DeleteTag and CopyTagsFrom rely on the same rule.
    if (added.fParentGroup != nullptr)
        throwAssertion(__FILE__, __LINE__, "fParentGroup == NULL");
    added.fParentGroup = &group;
    return index;
}

// Returns -1 when the label is missing, but throws for an unsorted group or an empty label. The
// binary search depends on the order that addEntry keeps.
long MemoryTagGroupImp::FindTagIndex(TagGroupObj& group, const std::string& label)
{
    TagLock lock(TagLibraryLock());
    EnsureLoaded(group);
    if (!group.isSorted())
        throwTagError(kTagNotSorted);
    if (label.empty())
        throwTagError(kTagEmptyLabel);
    const std::string clean = CleanLabel(label);
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), clean,
        [](const std::unique_ptr<TagEntry>& e, const std::string& l) { return CompareLabels(e->label, l) < 0; });
    if (at == m_entries.end() || CompareLabels((*at)->label, clean) != 0)
        return -1;
    return static_cast<long>(at - m_entries.begin());
}

bool MemoryTagGroupImp::CanConvertTag(long index, const TagDataType& type)
{
    TagLock lock(TagLibraryLock());
    return EntryCanConvert(entry(index), type);
}

TagBufferRef MemoryTagGroupImp::ExtractTagData(TagGroupObj& group, long index)
{
    TagLock lock(TagLibraryLock());
    EnsureLoaded(group);
    // For a child group this gives null, and the tag is still deleted.
    TagBufferRef taken = entry(index).TakeEntryData();
    // DeleteTag takes the library lock again while it is held here, so that lock has to allow
    // nested use by one thread. Many methods of this class depend on this.
    DeleteTag(group, index);
    return taken;
}

void MemoryTagGroupImp::DeleteTag(TagGroupObj& group, long index)
{
    TagLock lock(TagLibraryLock());
    EnsureLoaded(group);
    checkIndex(index, count());
    group.touch();
    // The local owner keeps the tag alive past the erase, so its parent can be checked and cleared
    // before it is destroyed on return. Tags after it move down by one index.
    std::unique_ptr<TagEntry> gone = std::move(m_entries[static_cast<size_t>(index)]);
    m_entries.erase(m_entries.begin() + index);
    if (gone->fParentGroup != &group)
        throwAssertion(__FILE__, __LINE__, "fParentGroup == parentGroup");
    gone->fParentGroup = nullptr;
}

// Reads one group from the stream's position. At lazy_level_LAZY it notes where the group starts;
// for version 1 that note stays and the entries are skipped, while versions 2 and 3 drop it and
// read their entries at once, leaving just large data in the stream.
void MemoryTagGroupImp::ReadTagGroup(TagGroupObj& group, TagStream& stream, int version, int byteOrder, int lazyLevel)
{
    TagLock lock(TagLibraryLock());
    placedAt(stream, [&] {
        if (m_depth > kMaxNesting)
            throwTagError(kTagTooDeep, stream.position());
        // The position must be taken before the first byte is read, because a deferred read starts
        // again from the top of the group.
        if (lazyLevel == lazy_level_LAZY)
            m_deferred.reset(new DeferredGroupRead {stream.sink(), stream.position(), version, byteOrder});
        else
            m_deferred.reset();
        group.touch();
        switch (version) {
        case 3:
        case 2: {
            // is_sorted (8 bits), is_open (8 bits), count (32 bits,
            // big-endian), the entries
            const bool sorted = stream.read8() != 0;
            const bool open = stream.read8() != 0;
            if (sorted != group.m_sorted) {
                // count() is used and the flag is set directly. NumberOfElements, which SetSorted
                // calls, would start the very read that has just been noted as deferred.
                if (count() != 0)
                    throwAssertion(__FILE__, __LINE__, "GetImp()->NumberOfElements( this ) == 0");
                group.m_sorted = sorted;
            }
            group.m_open = open;
            const uint32_t n = stream.read32BE();
            // Has to go before the entries: addEntry calls EnsureLoaded, which would otherwise
            // read the whole group again from inside this read.
            m_deferred.reset();
            // An entry takes at least its kind byte and label length.
            requireRemaining(stream, n, 3);
            // The count comes from the stream, so at most 4096 places are reserved for it; a
            // larger group grows as its entries arrive.
            m_entries.reserve(m_entries.size() + std::min<uint32_t>(n, 4096));
            const int entryOrder = version == 3 ? byteOrder : kBigEndian;
            // In a sorted group a repeated label replaces the earlier tag, so fewer than n tags
            // can remain.
            for (uint32_t k = 0; k < n; ++k)
                addEntry(group, std::make_unique<TagEntry>(group, stream, version, entryOrder, lazyLevel));
            break;
        }
        case 1:
            readV1(group, stream, byteOrder, lazyLevel);
            break;
        default:
            throwTagText("Unknown tag version.");
        }
    });
}

void MemoryTagGroupImp::readV1(TagGroupObj& group, TagStream& stream, int byteOrder, int lazyLevel)
{
    // chunks of a 32-bit code and size in the group's byte order: 8 sorted
    // flag, 3 open flag, 2 count and entries, 0 end; the rest skipped
    auto readFlag = [&stream](uint32_t size) -> bool {
        // An empty chunk means false. Otherwise the first byte is the flag and the rest is
        // skipped, so exactly size bytes are consumed: for size 4, one is read and three skipped.
        if (size == 0)
            return false;
        requireRemaining(stream, size, 1);
        const bool flag = stream.read8() != 0;
        stream.skip(size - 1);
        return flag;
    };
    bool sortedRead = false;
    for (;;) {
        uint32_t code;
        uint32_t size;
        // Eight bytes hold one chunk header and no body. Such a last header is read as big-endian
        // whatever the group's order; an end chunk of zeros is the same in both.
        if (stream.remaining() <= 8) {
            code = stream.read32BE();
            size = stream.read32BE();
        } else {
            SwapScope order(stream, swapFor(byteOrder));
            code = stream.read32();
            size = stream.read32();
        }
        switch (code) {
        case 0:
            return;
        case 8:
            // This is the second pass over a deferred group. The flags were set in the first pass
            // and may have been changed through the handle since, so they are not read again.
            if (lazyLevel == lazy_level_SEMI_LAZY) {
                stream.skip(size);
            } else {
                const bool sorted = readFlag(size);
                if (sorted != group.m_sorted) {
                    if (count() != 0)
                        throwAssertion(__FILE__, __LINE__, "GetImp()->NumberOfElements( this ) == 0");
                    group.m_sorted = sorted;
                }
                sortedRead = true;
            }
            break;
        case 3:
            if (lazyLevel == lazy_level_SEMI_LAZY)
                stream.skip(size);
            else
                group.m_open = readFlag(size);
            break;
        case 2: {
            // addEntry chooses between label order and appending by the sorted flag, so the flag
            // must be known before the first entry.
            if (!(lazyLevel == lazy_level_SEMI_LAZY || sortedRead))
                throwAssertion(__FILE__, __LINE__, "( lazy_level == lazy_level_SEMI_LAZY ) || isSortedHasBeenRead");
            // The entries are left for EnsureLoaded, but the loop goes on to the open flag that
            // WriteTagGroup puts after them and leaves the stream behind the group.
            if (lazyLevel == lazy_level_LAZY) {
                stream.skip(size);
                break;
            }
            uint32_t n;
            {
                SwapScope order(stream, swapFor(byteOrder));
                n = stream.read32();
            }
            // An entry takes at least its end chunk.
            requireRemaining(stream, n, 8);
            m_entries.reserve(m_entries.size() + std::min<uint32_t>(n, 4096));
            for (uint32_t k = 0; k < n; ++k)
                addEntry(group, std::make_unique<TagEntry>(group, stream, 1, kBigEndian, lazyLevel));
            break;
        }
        default:
            stream.skip(size);
            break;
        }
    }
}

void MemoryTagGroupImp::WriteTagGroup(TagGroupObj& group, TagFormat format, TagStream& stream, int depth)
{
    TagLock lock(TagLibraryLock());
    // A deferred group is read in full first, since its count and entries are needed here. Child
    // groups follow in their turn, when their entries are written.
    EnsureLoaded(group);
    if (m_entries.size() > UINT32_MAX)
        throwTagError(kTagTooLarge);
    const uint32_t n = static_cast<uint32_t>(m_entries.size());
    switch (format.version) {
    case 3:
    case 2:
        // is_sorted, is_open, count (big-endian), entries in index order
        stream.write8(group.isSorted() ? 1 : 0);
        stream.write8(group.isOpen() ? 1 : 0);
        stream.write32BE(n);
        for (auto& e : m_entries)
            e->WriteEntry(stream, format, depth);
        return;
    case 1: {
        // chunk 8 (sorted), chunk 2 (size patched: count, entries),
        // chunk 3 (open), end chunk
        stream.write32BE(8);
        stream.write32BE(1);
        stream.write8(group.isSorted() ? 1 : 0);
        writeSizedChunk(stream, 2, [&] {
            stream.write32BE(n);
            for (auto& e : m_entries)
                e->WriteEntry(stream, format, depth);
        });
        stream.write32BE(3);
        stream.write32BE(1);
        stream.write8(group.isOpen() ? 1 : 0);
        stream.write32BE(0);
        stream.write32BE(0);
        return;
    }
    default:
        throwTagText("Unknown tag version.");
    }
}

// Runs the real writer into a sink that counts the bytes, so the result follows the layouts
// without a second set of size rules. It costs a full pass and loads deferred groups and streamed
// data.
uint64_t MemoryTagGroupImp::GetStreamSize(TagGroupObj& group, TagFormat format)
{
    TagLock lock(TagLibraryLock());
    auto counter = std::make_shared<CountSinkObj>();
    TagStream stream(counter);
    WriteTagGroup(group, format, stream, 0);
    return counter->size();
}

bool MemoryTagGroupImp::IsTagGroup(long index)
{
    TagLock lock(TagLibraryLock());
    return entry(index).fBufferType == e_Group;
}

void MemoryTagGroupImp::DeleteAllTags(TagGroupObj& group)
{
    TagLock lock(TagLibraryLock());
    // Without this, a pending read would survive the deletion and bring its tags back at the next
    // access.
    EnsureLoaded(group);
    group.touch();
    while (!m_entries.empty())
        m_entries.pop_back();
}

std::string MemoryTagGroupImp::GetTagLabel(TagGroupObj& group, long index)
{
    TagLock lock(TagLibraryLock());
    EnsureLoaded(group);
    return entry(index).label;
}

TagDataType MemoryTagGroupImp::GetTagDataType(TagGroupObj& group, long index)
{
    TagLock lock(TagLibraryLock());
    EnsureLoaded(group);
    return entry(index).fDataType;
}

// Converts into a separate buffer and stores the result over the old value. False means that the
// conversion is not possible and the tag is unchanged.
bool MemoryTagGroupImp::ConvertTag(TagGroupObj& group, long index, const TagDataType& type)
{
    TagLock lock(TagLibraryLock());
    EnsureLoaded(group);
    TagEntry& tag = entry(index);
    if (!EntryCanConvert(tag, type))
        return false;
    const uint64_t length = EntryConvertedLength(tag, type);
    // The extra byte keeps data() non-null for a length of 0, so SetEntryValue does not take it
    // for missing data. The buffer is separate because storing the result may free the tag's old
    // bytes.
    std::vector<uint8_t> converted(static_cast<size_t>(length) + 1);
    move_converter copy;
    uint64_t written = 0;
    if (!EntryGetValue(tag, type, converted.data(), converted.size(), copy, &written))
        return false;
    TagDataType newType = type;
    // For text the array count follows written and not the requested type: 10 bytes written in
    // 2-byte units give an array of 5, even if type asked for more.
    if (type.isarray()
        && (SameTypeWords(type.ElementType(), TagTypeUInt16()) || SameTypeWords(type.ElementType(), TagTypeText()))) {
        // Text keeps the characters actually written.
        const uint64_t unit = type.ElementType().buffersize();
        newType = MakeArrayType(type.ElementType(), static_cast<uint32_t>(written / unit));
    }
    SetTagValue(group, index, written, newType, converted.data(), copy);
    return true;
}

uint64_t MemoryTagGroupImp::GetTagDataLength(TagGroupObj& group, long index)
{
    TagLock lock(TagLibraryLock());
    EnsureLoaded(group);
    // Known without loading: data left in the stream already has its length here. A child group
    // gives 0.
    return entry(index).fDataLength;
}

uint64_t MemoryTagGroupImp::GetConvertedLength(TagGroupObj& group, long index, const TagDataType& type)
{
    TagLock lock(TagLibraryLock());
    EnsureLoaded(group);
    return EntryConvertedLength(entry(index), type);
}

// Puts a 32-bit zero as a placeholder into an unsorted group and returns its index, for the caller
// to set the value. Positions outside the list are clamped: index 2 with before false goes to 3, a
// negative result to 0, and one past the end appends.
long MemoryTagGroupImp::InsertTag(TagGroupObj& group, long index, bool before)
{
    TagLock lock(TagLibraryLock());
    if (group.isSorted())
        throwTagError(kTagSortedGroup);
    group.touch();
    // Must run before count() is used for the clamp, or the position would be worked out against
    // an empty list.
    EnsureLoaded(group);
    const int32_t zero = 0;
    move_converter copy;
    auto tag = std::make_unique<TagEntry>(sizeof zero, TagTypeInt32(), &zero, copy);
    long at = before ? index : index + 1;
    at = std::clamp(at, 0L, count());
    tag->fParentGroup = &group;
    m_entries.insert(m_entries.begin() + at, std::move(tag));
    return at;
}

// Also starts as a 32-bit zero. addEntry decides the place, so in a sorted group an existing tag
// with the same label is replaced and its value is lost.
long MemoryTagGroupImp::AddLabeledTag(TagGroupObj& group, const std::string& label)
{
    TagLock lock(TagLibraryLock());
    const int32_t zero = 0;
    move_converter copy;
    return addEntry(group, std::make_unique<TagEntry>(label, sizeof zero, TagTypeInt32(), &zero, copy));
}

long MemoryTagGroupImp::NumberOfElements(TagGroupObj& group)
{
    TagLock lock(TagLibraryLock());
    EnsureLoaded(group);
    return count();
}

void MemoryTagGroupImp::ReserveTags(long n)
{
    TagLock lock(TagLibraryLock());
    if (n > 0)
        m_entries.reserve(static_cast<size_t>(n));
}

void MemoryTagGroupImp::SetTagGroup(TagGroupObj& group, long index, const TagGroup& child)
{
    TagLock lock(TagLibraryLock());
    // Looked up before touch, so a bad index throws with the group untouched; the setters below
    // keep the same order. None of them runs a deferred read.
    TagEntry& tag = entry(index);
    group.touch();
    tag.SetEntryGroup(child);
}

void MemoryTagGroupImp::SetTagExternalData(
    TagGroupObj& group, long index, const TagDataType& type, const TagBufferRef& buffer)
{
    TagLock lock(TagLibraryLock());
    TagEntry& tag = entry(index);
    group.touch();
    tag.SetEntryExternal(type, buffer);
}

void MemoryTagGroupImp::SetTagDataFrom(TagGroupObj& group, long index, const TagDataType& type, TagDataSource& source)
{
    TagLock lock(TagLibraryLock());
    TagEntry& tag = entry(index);
    group.touch();
    tag.SetEntryFromSource(type, source);
}

void MemoryTagGroupImp::SetTagValue(TagGroupObj& group, long index, uint64_t bytes, const TagDataType& type,
    const void* data, generic_converter& converter)
{
    TagLock lock(TagLibraryLock());
    TagEntry& tag = entry(index);
    group.touch();
    tag.SetEntryValue(bytes, type, data, converter);
}

// Appends copies in source order, without the label rule or search of addEntry. For a sorted
// target the caller has to make sure that the result stays in order, as CloneTagGroup does by
// starting from an empty group with the same flag.
void MemoryTagGroupImp::CopyTagsFrom(TagGroupObj& group, const TagGroup& source)
{
    TagLock lock(TagLibraryLock());
    DM3_ASSERT(source != nullptr);
    // A read still pending for this group is dropped, so its tags cannot be mixed in later.
    m_deferred.reset();
    // The count is taken once, before anything is added, so copying a group into itself would
    // still end. It also loads the source.
    const long n = source->NumberOfElements();
    m_entries.reserve(m_entries.size() + static_cast<size_t>(n));
    for (long k = 0; k < n; ++k) {
        auto tag = std::make_unique<TagEntry>();
        tag->label = source->GetTagLabel(k);
        tag->CopyEntryFrom(source, k);
        if (tag->fParentGroup != nullptr)
            throwAssertion(__FILE__, __LINE__, "fParentGroup == NULL");
        tag->fParentGroup = &group;
        m_entries.push_back(std::move(tag));
    }
    group.touch();
}

void MemoryTagGroupImp::CopyTagFrom(TagGroupObj& group, long index, const TagGroup& source, long sourceIndex)
{
    TagLock lock(TagLibraryLock());
    if (source == nullptr)
        throwAssertion(__FILE__, __LINE__, "src_group != NULL");
    TagEntry& tag = entry(index);
    // Copying a tag onto itself changes nothing and returns before touch.
    if (source.get() == &group && sourceIndex == index)
        return;
    group.touch();
    tag.CopyEntryFrom(source, sourceIndex);
}

// A bad index or a tag that is not a group gives null and does not throw, so callers can probe.
// WriteTagDataIfType and GetTagValue likewise return false for a bad index.
TagGroup MemoryTagGroupImp::GetTagGroup(TagGroupObj& group, long index)
{
    TagLock lock(TagLibraryLock());
    EnsureLoaded(group);
    if (index < 0 || index >= count())
        return nullptr;
    TagEntry& tag = *m_entries[static_cast<size_t>(index)];
    if (tag.fBufferType != e_Group)
        return nullptr;
    return tag.group();
}

bool MemoryTagGroupImp::WriteTagDataIfType(TagGroupObj& group, long index, const TagDataType& type, TagDataSink& sink)
{
    TagLock lock(TagLibraryLock());
    EnsureLoaded(group);
    if (index < 0 || index >= count())
        return false;
    return m_entries[static_cast<size_t>(index)]->WriteEntryIfType(type, sink);
}

bool MemoryTagGroupImp::GetTagValue(TagGroupObj& group, long index, const TagDataType& type, void* buffer,
    uint64_t capacity, generic_converter& converter, uint64_t* written)
{
    TagLock lock(TagLibraryLock());
    EnsureLoaded(group);
    if (index < 0 || index >= count())
        return false;
    return EntryGetValue(*m_entries[static_cast<size_t>(index)], type, buffer, capacity, converter, written);
}

void MemoryTagGroupImp::WriteTagData(TagGroupObj& group, long index, TagStream& stream)
{
    TagLock lock(TagLibraryLock());
    EnsureLoaded(group);
    entry(index).writeRaw(stream);
}

void MemoryTagGroupImp::ReadTagData(TagGroupObj& group, long index, TagStream& stream)
{
    TagLock lock(TagLibraryLock());
    EnsureLoaded(group);
    entry(index).readRaw(stream);
}

// The child is returned when its sorted flag differs from flag: with true an unsorted child comes
// back and a sorted one gives null, with false the reverse.
TagGroup MemoryTagGroupImp::GetTagList(TagGroupObj& group, long index, bool flag)
{
    TagLock lock(TagLibraryLock());
    TagGroup child = GetTagGroup(group, index);
    if (!child || child->isSorted() == flag)
        return nullptr;
    return child;
}

long MemoryTagGroupImp::IndexForId(long)
{
    return -1;
}

// Runs the read that ReadTagGroup put off; without one it returns at once, so callers can use it
// freely. The source stream must still hold the group at the noted position.
void MemoryTagGroupImp::EnsureLoaded(TagGroupObj& group)
{
    TagLock lock(TagLibraryLock());
    if (!m_deferred)
        return;
    // Dropped first: a read that fails is not tried again.
    const std::unique_ptr<DeferredGroupRead> pending = std::move(m_deferred);
    // With m_deferred now empty, the EnsureLoaded calls that addEntry makes during this read
    // return at once and do not start it again.
    TagStream stream(pending->source);
    try {
        // The seek is outside the placedAt in ReadTagGroup, so a failure gets its stream position
        // here.
        stream.seek(pending->position);
    } catch (TagException& e) {
        e.setPosition(pending->position);
        throw;
    }
    // At this level the entries are read, the two flags are left as they are, and child groups are
    // deferred in turn.
    ReadTagGroup(group, stream, pending->version, pending->byteOrder, lazy_level_SEMI_LAZY);
}

// permutation[i] is the old index of the tag that moves to place i: for tags a, b, c the list 2,
// 0, 1 gives c, a, b. Sorted groups refuse, since their order belongs to the labels.
void MemoryTagGroupImp::ReorderTags(TagGroupObj& group, const std::vector<long>& permutation)
{
    TagLock lock(TagLibraryLock());
    if (group.isSorted())
        throwTagError(kTagSortedGroup);
    EnsureLoaded(group);
    const size_t n = m_entries.size();
    if (permutation.size() > n)
        throwTagError(kTagIndexRange);
    // Every tag named once: a permutation that is not one is refused.
    std::vector<bool> named(n, false);
    if (permutation.size() != n)
        throwTagError(kTagIndexRange);
    // With n indices, all in range and none repeated, each tag is named exactly once. This is
    // settled before any tag is moved, so a refused list leaves the group as it was.
    for (long p : permutation) {
        if (p < 0 || static_cast<size_t>(p) >= n || named[static_cast<size_t>(p)])
            throwTagError(kTagIndexRange);
        named[static_cast<size_t>(p)] = true;
    }
    std::vector<std::unique_ptr<TagEntry>> reordered(n);
    for (size_t i = 0; i < n; ++i)
        reordered[i] = std::move(m_entries[static_cast<size_t>(permutation[i])]);
    m_entries.swap(reordered);
    group.touch();
}

} // namespace vtfmt::dm3
