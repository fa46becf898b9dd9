// The tag library's own types: entries and their storage, the in-memory
// group implementation, deferred group reads and the converter kinds.
// Only the library's sources and its tests include this.
#pragma once

#include "dm3tags.h"

#include <array>
#include <atomic>

namespace vtfmt::dm3 {

// ---- errors
[[noreturn]] void throwTagError(int code, uint64_t position = TagException::kNoPosition);
// A raised text ("Unknown tag version.", "size has no type.").
[[noreturn]] void throwTagText(const char* text);
// "File \"%s\", Line %ld: Assertion \"%s\" Failed!"
[[noreturn]] void throwAssertion(const char* file, long line, const char* condition);
#define DM3_ASSERT(cond)                                                                                               \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            ::vtfmt::dm3::throwAssertion(__FILE__, __LINE__, #cond);                                                   \
    } while (0)

// What `read()` answers, a tag error it raises that names no place placed
// at the stream's position at that moment.
template<class Read> auto placedAt(const TagStream& stream, Read&& read) -> decltype(read())
{
    try {
        return read();
    } catch (TagException& e) {
        if (e.position() == TagException::kNoPosition)
            e.setPosition(stream.position());
        throw;
    }
}

// A chunk of the code, a 32-bit size (big-endian) and what `body` writes:
// the size patched once the body is written; kTagTooLarge when it passes
// 32 bits.
template<class Body> void writeSizedChunk(TagStream& stream, uint32_t code, Body&& body)
{
    const uint64_t header = stream.position();
    stream.write32BE(code);
    stream.write32BE(0);
    const uint64_t start = stream.position();
    body();
    const uint64_t end = stream.position();
    if (end - start > UINT32_MAX)
        throwTagError(kTagTooLarge);
    stream.seek(header + 4);
    stream.write32BE(static_cast<uint32_t>(end - start));
    stream.seek(end);
}

// kTagTooLarge at the stream's position unless count * unit bytes remain
// (computed without overflow).
void requireRemaining(const TagStream& stream, uint64_t count, uint64_t unit);

// The swap flag a value in this byte order needs on this host.
inline bool swapFor(int byteOrder)
{
    return byteOrder != kHostByteOrder;
}

void countGroups(long delta);
void countEntries(long delta);

// ---- label order
// Rank of each byte value in label order.
const std::array<uint8_t, 256>& LabelOrder();
// <0, 0, >0 as a sorts before, equal to, after b.
int CompareLabels(const std::string& a, const std::string& b);
// Every ':' replaced by '_'.
std::string CleanLabel(const std::string& label);

// ---- entries
enum BufferType : int { e_Group = 0, e_Inline = 1, e_Block = 2, e_Buffer = 3, e_External = 4, e_Stream = 5 };

constexpr uint64_t kInlineBytes = 32;
constexpr uint64_t kBlockBytes = 128; // also the largest value read at once when lazy
constexpr uint64_t kPageBytes = 4096;

class TagEntry {
    // Counts the entry while any part of it lives, also when a constructor
    // throws.
    struct LiveCount {
        LiveCount() { countEntries(1); }
        ~LiveCount() { countEntries(-1); }
        LiveCount(const LiveCount&) = delete;
        LiveCount& operator=(const LiveCount&) = delete;
    };
    LiveCount m_live;

public:
    TagEntry();
    explicit TagEntry(const std::string& label);
    TagEntry(const std::string& label, uint64_t bytes, const TagDataType& type, const void* data,
        generic_converter& converter);
    TagEntry(uint64_t bytes, const TagDataType& type, const void* data, generic_converter& converter);
    // Reads one entry of a group; the entry is not added to the parent.
    TagEntry(TagGroupObj& parent, TagStream& stream, int version, int byteOrder, int lazyLevel);
    ~TagEntry();
    TagEntry(const TagEntry&) = delete;
    TagEntry& operator=(const TagEntry&) = delete;

    std::string label;
    TagGroupObj* fParentGroup = nullptr; // not owning
    TagDataType fDataType;
    uint64_t fDataLength = 0;
    BufferType fBufferType = e_Inline;

    bool IsValidGroup() const;
    TagGroup group() const; // asserts IsValidGroup
    bool childSorted() const;
    bool isPageBuffer() const { return fBufferType == e_Buffer && m_paged; }
    bool hasSource() const { return m_source != nullptr; }

    void SetEntryGroup(const TagGroup& child);
    void SetEntryExternal(const TagDataType& type, const TagBufferRef& buffer);
    void SetEntryFromSource(const TagDataType& type, TagDataSource& source);
    void SetEntryValue(uint64_t bytes, const TagDataType& type, const void* data, generic_converter& converter);
    void CopyEntryFrom(const TagGroup& source, long sourceIndex);
    TagBufferRef TakeEntryData();
    bool WriteEntryIfType(const TagDataType& type, TagDataSink& sink);
    void WriteEntry(TagStream& stream, TagFormat format, int depth);
    void ReadEntryData(uint64_t length, TagStream& stream, int version, int byteOrder);

    // Storage for n bytes (kept when already of that size).
    void sizeStorage(uint64_t n);
    // Reads data left in the source.
    void loadLazy();
    // The data bytes (lazy data read first); asserts a data tag.
    uint8_t* data();
    // Data of kDirectBytes or more still in the source are read straight
    // into the caller's buffer, swapped there, and stay in the source: a
    // pixel array is then neither copied twice nor held a second time by
    // the tree.  False when the tag is not such a value (nothing read).
    static constexpr uint64_t kDirectBytes = uint64_t(1) << 20;
    bool readStreamedInto(uint8_t* buffer, uint64_t capacity);
    // Raw bytes to or from a stream, swapped by the type while the stream's
    // swap flag is on.
    void writeRaw(TagStream& stream);
    void readRaw(TagStream& stream);

private:
    void freeStorage();
    void readV3(TagGroupObj& parent, TagStream& stream, int byteOrder, int lazyLevel);
    void readV2(TagGroupObj& parent, TagStream& stream, int lazyLevel);
    void readV1(TagGroupObj& parent, TagStream& stream, int lazyLevel);
    uint8_t* storage();       // the bytes, without reading lazy data
    bool sizeMatches() const; // the type's size is the data length
    void readChildGroup(TagGroupObj& parent, TagStream& stream, int version, int byteOrder, int lazyLevel);
    // The array rule of the version-1 and -2 streams for D bytes.
    void streamArrayRule(uint64_t length, const char* condition);
    void leaveInStream(TagStream& stream, uint64_t length, int version, int byteOrder);
    void applySetterArrayRule(const TagDataType& type, uint64_t length, const char* condition);

    alignas(8) uint8_t m_inline[kInlineBytes] = {};
    std::unique_ptr<uint8_t[]> m_block;
    TagBufferRef m_buffer; // e_Buffer and e_External
    bool m_paged = false;
    TagGroup m_group;
    SinkRef m_source; // e_Stream
    uint64_t m_sourcePosition = 0;
    int m_sourceVersion = 0;
    int m_sourceByteOrder = 0;
};

// ---- groups
struct DeferredGroupRead {
    SinkRef source;
    uint64_t position;
    int version;
    int byteOrder;
};

// The group interface; every operation comes through the handle `group`.
class TagGroupImp {
public:
    virtual ~TagGroupImp() = default;
    virtual long FindTagIndex(TagGroupObj& group, const std::string& label) = 0;
    virtual bool CanConvertTag(long index, const TagDataType& type) = 0;
    virtual TagBufferRef ExtractTagData(TagGroupObj& group, long index) = 0;
    virtual void DeleteTag(TagGroupObj& group, long index) = 0;
    virtual void ReadTagGroup(TagGroupObj& group, TagStream& stream, int version, int byteOrder, int lazyLevel) = 0;
    virtual void WriteTagGroup(TagGroupObj& group, TagFormat format, TagStream& stream, int depth) = 0;
    virtual uint64_t GetStreamSize(TagGroupObj& group, TagFormat format) = 0;
    virtual bool IsTagGroup(long index) = 0;
    virtual void DeleteAllTags(TagGroupObj& group) = 0;
    virtual std::string GetTagLabel(TagGroupObj& group, long index) = 0;
    virtual TagDataType GetTagDataType(TagGroupObj& group, long index) = 0;
    virtual bool ConvertTag(TagGroupObj& group, long index, const TagDataType& type) = 0;
    virtual uint64_t GetTagDataLength(TagGroupObj& group, long index) = 0;
    virtual uint64_t GetConvertedLength(TagGroupObj& group, long index, const TagDataType& type) = 0;
    virtual long InsertTag(TagGroupObj& group, long index, bool before) = 0;
    virtual long AddLabeledTag(TagGroupObj& group, const std::string& label) = 0;
    virtual long NumberOfElements(TagGroupObj& group) = 0;
    virtual void ReserveTags(long count) = 0;
    virtual void SetTagGroup(TagGroupObj& group, long index, const TagGroup& child) = 0;
    virtual void SetTagExternalData(TagGroupObj& group, long index, const TagDataType& type, const TagBufferRef& buffer)
        = 0;
    virtual void SetTagDataFrom(TagGroupObj& group, long index, const TagDataType& type, TagDataSource& source) = 0;
    virtual void SetTagValue(TagGroupObj& group, long index, uint64_t bytes, const TagDataType& type, const void* data,
        generic_converter& converter)
        = 0;
    virtual void CopyTagsFrom(TagGroupObj& group, const TagGroup& source) = 0;
    virtual void CopyTagFrom(TagGroupObj& group, long index, const TagGroup& source, long sourceIndex) = 0;
    virtual TagGroup GetTagGroup(TagGroupObj& group, long index) = 0;
    virtual bool WriteTagDataIfType(TagGroupObj& group, long index, const TagDataType& type, TagDataSink& sink) = 0;
    virtual bool GetTagValue(TagGroupObj& group, long index, const TagDataType& type, void* buffer, uint64_t capacity,
        generic_converter& converter, uint64_t* written)
        = 0;
    virtual void WriteTagData(TagGroupObj& group, long index, TagStream& stream) = 0;
    virtual void ReadTagData(TagGroupObj& group, long index, TagStream& stream) = 0;
    virtual TagGroup GetTagList(TagGroupObj& group, long index, bool flag) = 0;
    virtual long IndexForId(long id) = 0;
    virtual void EnsureLoaded(TagGroupObj& group) = 0;
    virtual void ReorderTags(TagGroupObj& group, const std::vector<long>& permutation) = 0;
};

class MemoryTagGroupImp final : public TagGroupImp {
public:
    MemoryTagGroupImp();
    ~MemoryTagGroupImp() override;

    long FindTagIndex(TagGroupObj& group, const std::string& label) override;
    bool CanConvertTag(long index, const TagDataType& type) override;
    TagBufferRef ExtractTagData(TagGroupObj& group, long index) override;
    void DeleteTag(TagGroupObj& group, long index) override;
    void ReadTagGroup(TagGroupObj& group, TagStream& stream, int version, int byteOrder, int lazyLevel) override;
    void WriteTagGroup(TagGroupObj& group, TagFormat format, TagStream& stream, int depth) override;
    uint64_t GetStreamSize(TagGroupObj& group, TagFormat format) override;
    bool IsTagGroup(long index) override;
    void DeleteAllTags(TagGroupObj& group) override;
    std::string GetTagLabel(TagGroupObj& group, long index) override;
    TagDataType GetTagDataType(TagGroupObj& group, long index) override;
    bool ConvertTag(TagGroupObj& group, long index, const TagDataType& type) override;
    uint64_t GetTagDataLength(TagGroupObj& group, long index) override;
    uint64_t GetConvertedLength(TagGroupObj& group, long index, const TagDataType& type) override;
    long InsertTag(TagGroupObj& group, long index, bool before) override;
    long AddLabeledTag(TagGroupObj& group, const std::string& label) override;
    long NumberOfElements(TagGroupObj& group) override;
    void ReserveTags(long count) override;
    void SetTagGroup(TagGroupObj& group, long index, const TagGroup& child) override;
    void SetTagExternalData(
        TagGroupObj& group, long index, const TagDataType& type, const TagBufferRef& buffer) override;
    void SetTagDataFrom(TagGroupObj& group, long index, const TagDataType& type, TagDataSource& source) override;
    void SetTagValue(TagGroupObj& group, long index, uint64_t bytes, const TagDataType& type, const void* data,
        generic_converter& converter) override;
    void CopyTagsFrom(TagGroupObj& group, const TagGroup& source) override;
    void CopyTagFrom(TagGroupObj& group, long index, const TagGroup& source, long sourceIndex) override;
    TagGroup GetTagGroup(TagGroupObj& group, long index) override;
    bool WriteTagDataIfType(TagGroupObj& group, long index, const TagDataType& type, TagDataSink& sink) override;
    bool GetTagValue(TagGroupObj& group, long index, const TagDataType& type, void* buffer, uint64_t capacity,
        generic_converter& converter, uint64_t* written) override;
    void WriteTagData(TagGroupObj& group, long index, TagStream& stream) override;
    void ReadTagData(TagGroupObj& group, long index, TagStream& stream) override;
    TagGroup GetTagList(TagGroupObj& group, long index, bool flag) override;
    long IndexForId(long id) override;
    void EnsureLoaded(TagGroupObj& group) override;
    void ReorderTags(TagGroupObj& group, const std::vector<long>& permutation) override;

    // The add rule; takes ownership.  Returns the tag's index.
    long addEntry(TagGroupObj& group, std::unique_ptr<TagEntry> entry);
    // The entry at an index (tag error 15 outside), without a deferred read.
    TagEntry& entry(long index);
    long count() const { return static_cast<long>(m_entries.size()); }
    bool hasDeferredRead() const { return m_deferred != nullptr; }
    // How deep the group sits in the tree it was read into (0: a root).
    int depth() const { return m_depth; }
    void setDepth(int depth) { m_depth = depth; }

private:
    void readV1(TagGroupObj& group, TagStream& stream, int byteOrder, int lazyLevel);
    std::vector<std::unique_ptr<TagEntry>> m_entries;
    std::unique_ptr<DeferredGroupRead> m_deferred;
    int m_depth = 0;
};

MemoryTagGroupImp& memoryImp(TagGroupObj& group);

// ---- values and converters
// Reads a data tag converted to `type` (GetTagValue without the index).
bool EntryGetValue(TagEntry& entry, const TagDataType& type, void* buffer, uint64_t capacity,
    generic_converter& converter, uint64_t* written);
uint64_t EntryConvertedLength(TagEntry& entry, const TagDataType& type); // tag error 12 without a conversion
bool EntryCanConvert(TagEntry& entry, const TagDataType& type);

// The scalar image data types of the numeric rules.
enum class ScalarKind : int {
    None = -1,
    Binary8,
    Int8,
    UInt8,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Float32,
    Float64
};
constexpr int kScalarKinds = 11;
ScalarKind ScalarKindForIdentifier(uint32_t identifier);
ScalarKind ScalarKindForDesc(const ImageDataTypeDesc* desc);
uint32_t ScalarSize(ScalarKind kind);

// n values of one scalar kind converted to another by the numeric rules.
using ScalarRun = void (*)(const uint8_t* in, uint8_t* out, size_t n);
ScalarRun ScalarRunFor(ScalarKind from, ScalarKind to);

// Element-wise numeric conversion (also the components of two composite
// types of one shape).
class NumericConverter final : public generic_converter {
public:
    NumericConverter(ScalarKind from, ScalarKind to);
    bool convert(const uint8_t*& in, const uint8_t* inEnd, uint8_t*& out, uint8_t* outEnd) override;
    uint64_t outputSize(const uint8_t* in, const uint8_t* inEnd) override;

private:
    ScalarRun m_run;
    uint32_t m_fromSize;
    uint32_t m_toSize;
};
// One number formatted as 16-bit characters.
class NumberToTextConverter final : public generic_converter {
public:
    explicit NumberToTextConverter(ScalarKind from)
        : m_from(from)
    {
    }
    bool convert(const uint8_t*& in, const uint8_t* inEnd, uint8_t*& out, uint8_t* outEnd) override;
    uint64_t outputSize(const uint8_t* in, const uint8_t* inEnd) override;

private:
    ScalarKind m_from;
};
// The whole 16-bit text parsed as one number; fails unless all is used.
class TextToNumberConverter final : public generic_converter {
public:
    explicit TextToNumberConverter(ScalarKind to)
        : m_to(to)
    {
    }
    bool convert(const uint8_t*& in, const uint8_t* inEnd, uint8_t*& out, uint8_t* outEnd) override;
    uint64_t outputSize(const uint8_t* in, const uint8_t* inEnd) override;
    ScalarKind destination() const { return m_to; }

private:
    ScalarKind m_to;
};
// 8-bit text widened to 16-bit characters (each byte its Latin-1 code).
class WidenTextConverter final : public generic_converter {
public:
    bool convert(const uint8_t*& in, const uint8_t* inEnd, uint8_t*& out, uint8_t* outEnd) override;
    uint64_t outputSize(const uint8_t* in, const uint8_t* inEnd) override;
};

// The code of a type in streams that carry four-character codes only.
uint32_t StreamCodeOf(const TagDataType& type);

// Writing a tree: the depth guards against groups that hold themselves.
void WriteGroupAt(TagGroupObj& group, TagFormat format, TagStream& stream, int depth);

} // namespace vtfmt::dm3
