// The tag library: typed tag trees as DigitalMicrograph files hold them.
//
//   auto source = dm3::FileSinkObj::open("/data/cell.dm3");   // read-only
//   dm3::TagGroup root = dm3::NewTagGroup();
//   dm3::TagStream stream(source);
//   dm3::ReadTagFile(root, stream, dm3::lazy_level_LAZY);      // throws TagException
//   uint32_t type = 0;
//   uint64_t written = 0;
//   dm3::move_converter copy;
//   dm3::GetTagValueAtPath(root, "ImageList[1]:ImageData:DataType", dm3::TagTypeUInt32(),
//                          &type, sizeof type, copy, &written);
//
// A tree is groups of tags.  A sorted group holds labelled tags in label
// order (looked up by label); an unsorted group, a "list", holds tags
// without label in insertion order (reached by index).  Each tag holds a
// child group or a typed run of bytes; its TagDataType is a small program
// of 32-bit words (simple codes 2-10, struct 15, array 20) that sizes and
// byte-swaps the bytes.  Callers never read a tag's bytes directly: they
// name the type they want and the value is converted into their buffer
// (integers clamp, floats round half to even and saturate).
//
// Reading is lazy when asked: large values (more than 128 bytes) and the
// groups of version-1 streams stay in the source until first used, so a
// file's information is read without its pixel data.  Such tags hold a
// reference to the source, which therefore stays open while they live.
//
// Everything read from a stream is bounded before it is allocated: counts,
// lengths and type words are checked in 64 bits against the bytes that
// remain; labels of 512 bytes or more are skipped; groups and types nest
// at most kMaxNesting deep.  A damaged stream raises TagException with the
// stream position where it was found; what was read before stays in the
// group, the tag being read is dropped.
//
// Errors are exceptions (TagException) inside the library; the readers
// built on it catch them at their exported functions.  Every tree
// operation holds the process-wide re-entrant TagLibraryLock().
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace vtfmt::dm3 {

// ---- errors
constexpr int kFacilityTag = 31200;          // tag errors, codes below
constexpr int kFacilityAssert = 28803;       // broken invariants and raised texts
constexpr int kFacilityEndOfStream = -19989; // a read or write moved fewer bytes

enum TagErrorCode : int {
    kTagEmptyLabel = 0,       // FindTagIndex with an empty label
    kTagSortedGroup = 4,      // InsertTag or ReorderTags on a sorted group
    kTagPathSyntax = 6,       // path syntax error in create mode
    kTagPathNotFound = 7,     // path component missing or not a group, create mode
    kTagNotSorted = 9,        // FindTagIndex on an unsorted group
    kTagLabelInList = 10,     // a labelled tag added to an unsorted group
    kTagNoLabelInSorted = 11, // a tag without label added to a sorted group
    kTagNoConversion = 12,    // GetConvertedLength without a conversion
    kTagBufferTooSmall = 13,  // GetTagValue into a buffer smaller than the data
    kTagIndexRange = 15,      // index outside the entries
    kTagTooDeep = 16,         // groups or types nested deeper than kMaxNesting
    kTagTooLarge = 17,        // a count or length larger than the bytes that remain
};

constexpr int kMaxNesting = 64;
constexpr size_t kMaxLabel = 512; // labels this long or longer are skipped

class TagException : public std::runtime_error {
public:
    // position: the stream position where a read found the fault, or
    // kNoPosition.
    static constexpr uint64_t kNoPosition = UINT64_MAX;
    TagException(int facility, int code, const std::string& text, uint64_t position = kNoPosition)
        : std::runtime_error(text)
        , m_facility(facility)
        , m_code(code)
        , m_position(position)
    {
    }
    int facility() const { return m_facility; }
    int code() const { return m_code; }
    uint64_t position() const { return m_position; }
    void setPosition(uint64_t position) { m_position = position; }

private:
    int m_facility;
    int m_code;
    uint64_t m_position;
};

// The process-wide re-entrant lock every tree operation takes.
std::recursive_mutex& TagLibraryLock();
using TagLock = std::lock_guard<std::recursive_mutex>;

// Byte-order words of streams: 0 big-endian, 1 little-endian.  The host
// (where the library runs) is little-endian.
constexpr int kBigEndian = 0;
constexpr int kLittleEndian = 1;
constexpr int kHostByteOrder = kLittleEndian;

// Live objects, for leak checks: groups and entries made and not yet freed.
long LiveTagGroups();
long LiveTagEntries();

// ---- byte sources and the binary stream
class AbstractSink {
public:
    virtual ~AbstractSink() = default;
    // Bytes moved (fewer at the end of the source).
    virtual size_t read(void* buffer, size_t count) = 0;
    virtual size_t write(const void* buffer, size_t count) = 0;
    // From the start, or from the current position; false past the end
    // for a source that cannot grow, or before the start.
    virtual bool seek(int64_t offset, bool fromCurrent) = 0;
    virtual uint64_t position() const = 0;
    virtual uint64_t size() const = 0;
};
using SinkRef = std::shared_ptr<AbstractSink>;

// A file opened for reading only (the library never writes the files it
// reads).  Null when it cannot be opened.
class FileSinkObj {
public:
    static SinkRef open(const std::string& path);
};
// Bytes in memory: a copy to read, or an empty growing buffer to write.
class MemorySinkObj : public AbstractSink {
public:
    MemorySinkObj() = default;
    explicit MemorySinkObj(std::vector<uint8_t> bytes)
        : m_bytes(std::move(bytes))
    {
    }
    size_t read(void* buffer, size_t count) override;
    size_t write(const void* buffer, size_t count) override;
    bool seek(int64_t offset, bool fromCurrent) override;
    uint64_t position() const override { return m_position; }
    uint64_t size() const override { return m_bytes.size(); }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    uint64_t m_position = 0;
};
// Counts written bytes (GetStreamSize).
class CountSinkObj : public AbstractSink {
public:
    size_t read(void*, size_t) override { return 0; }
    size_t write(const void*, size_t count) override
    {
        m_position += count;
        if (m_position > m_size)
            m_size = m_position;
        return count;
    }
    bool seek(int64_t offset, bool fromCurrent) override;
    uint64_t position() const override { return m_position; }
    uint64_t size() const override { return m_size; }

private:
    uint64_t m_position = 0;
    uint64_t m_size = 0;
};

// The binary reader and writer over a source.  While the swap flag is on,
// 16- and 32-bit values are byte-reversed.  Every read or write that moves
// fewer bytes than asked raises the end-of-stream error.
class TagStream {
public:
    explicit TagStream(SinkRef sink);
    const SinkRef& sink() const { return m_sink; }
    bool swap() const { return m_swap; }
    void setSwap(bool on) { m_swap = on; }
    uint64_t position() const;
    uint64_t size() const;
    // Bytes left after the position (0 past the end).
    uint64_t remaining() const;
    void seek(uint64_t position);
    void skip(uint64_t count); // end-of-stream error when fewer remain

    void readBytes(void* buffer, size_t count);
    uint8_t read8();
    uint16_t read16();
    uint32_t read32();
    // Big-endian whatever the swap flag (structure words of the formats).
    uint16_t read16BE();
    uint32_t read32BE();
    // A 16-bit length then that many bytes; a length not below `limit`
    // skips the bytes and gives "".
    std::string readCountedString(size_t limit);

    void writeBytes(const void* buffer, size_t count);
    void write8(uint8_t v);
    void write16(uint16_t v);
    void write32(uint32_t v);
    void write16BE(uint16_t v);
    void write32BE(uint32_t v);

    // The end-of-stream error at the current position.
    [[noreturn]] void endOfStream() const;

private:
    SinkRef m_sink;
    bool m_swap = false;
};

// Restores a stream's swap flag when it goes (also on an error).
class SwapScope {
public:
    SwapScope(TagStream& stream, bool on)
        : m_stream(stream)
        , m_saved(stream.swap())
    {
        stream.setSwap(on);
    }
    ~SwapScope() { m_stream.setSwap(m_saved); }
    SwapScope(const SwapScope&) = delete;
    SwapScope& operator=(const SwapScope&) = delete;

private:
    TagStream& m_stream;
    bool m_saved;
};

// ---- data types
// Four-character codes as big-endian words ('long' = 0x6C6F6E67).
constexpr uint32_t fourCC(const char (&s)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) << 24
        | static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 16
        | static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 8 | static_cast<uint32_t>(static_cast<uint8_t>(s[3]));
}
constexpr uint32_t kTypeCodeStreamed = 0x25252525; // "%%%%": words read from a stream
constexpr uint32_t kTypeCodeUnknown = 0x3F3F3F3F;  // "????"

// A type: a shared, copy-on-write body of a code and words, or no type.
class TagDataType {
public:
    TagDataType() = default; // no type
    TagDataType(uint32_t code, std::vector<int32_t> words);

    bool hasBody() const { return m_body != nullptr; }
    uint32_t code() const;
    // The words (empty for no type).
    const std::vector<int32_t>& words() const;

    // Byte size of one value; 0 for no type.  Raises "size has no type."
    // for a word that is no code, kTagTooDeep past kMaxNesting.  64 bits:
    // an array type may claim more than 4 GiB.
    uint64_t buffersize() const;
    bool isarray() const;
    // The count of an array (asserts a body and an array).
    uint32_t ArrayCount() const;
    // The element type of an array of simple values (the one word after
    // 20); no type for a non-array.
    TagDataType ElementType() const;

    TagDataType& AppendTypeWord(int32_t word);
    TagDataType& SetTypeCode(uint32_t code); // 0 releases the body
    // This type replaced by an array of `count` of it.
    void MakeArray(uint32_t count);
    bool sharesBody(const TagDataType& other) const { return m_body && m_body == other.m_body; }

private:
    struct Body;
    void own(); // copy a shared body before changing it
    std::shared_ptr<Body> m_body;
};

// Words 20, the type's words, count; code 0.  No type in, no type out.
TagDataType MakeArrayType(const TagDataType& type, uint32_t count);
// Both without words; or same body, same nonzero code, or equal words.
bool SameTagType(const TagDataType& a, const TagDataType& b);
// The same without the code shortcut.
bool SameTypeWords(const TagDataType& a, const TagDataType& b);
// Byte-reverses every simple value of `count` values laid out by the
// type, `stride` bytes apart.  `limit` bytes from data are swapped at most
// (a value that does not fit whole is left alone).
void SwapTagValues(const TagDataType& type, void* data, size_t count, size_t stride, size_t limit = SIZE_MAX);
// The stream forms: "%%%%", a big-endian word count and words, or a
// four-character code of a predefined type.  A result without words is no
// type.  `version` 2 and 1 write the code only.
TagDataType ReadTagType(TagStream& stream);
void WriteTagType(const TagDataType& type, int version, TagStream& stream);

// The predefined types (each call a new reference to the row).
TagDataType TagTypeEmpty();
TagDataType TagTypeInt16();
TagDataType TagTypeInt32();
TagDataType TagTypeUInt16();
TagDataType TagTypeUInt32();
TagDataType TagTypeFloat();
TagDataType TagTypeDouble();
TagDataType TagTypeBool();
TagDataType TagTypeText();
TagDataType TagTypeUInt8();
TagDataType TagTypePoint16();
TagDataType TagTypePoint32();
TagDataType TagTypePointFloat();
TagDataType TagTypeRect16();
TagDataType TagTypeRect32();
TagDataType TagTypeRectFloat();
TagDataType TagTypeComplexFloat();
TagDataType TagTypeComplexDouble();
TagDataType TagTypeRgb16();
TagDataType TagTypeRgb8();
TagDataType TagTypeGuid();
// The row of a four-character code; unknown codes give TagTypeUInt8.
TagDataType TagTypeForCode(uint32_t code);
// A wide-text type: an array of `characters` unsigned 16-bit values.
inline TagDataType WideTextType(uint32_t characters)
{
    return MakeArrayType(TagTypeUInt16(), characters);
}

// ---- image data types (the imaging manager's registry)
enum class Shape : int { None = 0, Scalar = 1, Complex = 2, Rgb = 3, Rgba = 4, Point = 5, Rect = 6 };
enum class NumberClass : int { None = 0, Signed = 1, Unsigned = 2, Real = 3, Binary = 4 };

struct ImageDataTypeDesc {
    uint32_t code;        // the DataType number of the files; 0 when it has none
    const char* name;     // "Real 4"
    uint32_t elementSize; // bytes
    uint32_t components;
    Shape shape;
    NumberClass numberClass;
    uint32_t identifier; // the imaging manager's identifier (0x13020 for "Real 4")
    // The type of each component (composite types), else null.
    const ImageDataTypeDesc* component;
};
// The descriptor of a DataType code (0-38), null when the slot is empty.
const ImageDataTypeDesc* ImageDataTypeForCode(uint32_t code);
const ImageDataTypeDesc* ImageDataTypeForIdentifier(uint32_t identifier);
// The tag type of an image data type code; no type when none.
TagDataType TagTypeForImageDataType(uint32_t code);
// The image data type of a tag type; null for arrays and types without one.
const ImageDataTypeDesc* ImageDataTypeForTagType(const TagDataType& type);

// ---- converters
// Turn an input byte range into an output byte range.
class generic_converter {
public:
    virtual ~generic_converter() = default;
    virtual bool isPlainCopy() const { return false; }
    // Converts as much as fits, advancing both cursors; false on a value
    // that cannot be converted (text that does not parse).
    virtual bool convert(const uint8_t*& in, const uint8_t* inEnd, uint8_t*& out, uint8_t* outEnd) = 0;
    // Bytes the whole input will produce.
    virtual uint64_t outputSize(const uint8_t* in, const uint8_t* inEnd) = 0;
};
// The plain byte copy.
class move_converter : public generic_converter {
public:
    bool isPlainCopy() const override { return true; }
    bool convert(const uint8_t*& in, const uint8_t* inEnd, uint8_t*& out, uint8_t* outEnd) override;
    uint64_t outputSize(const uint8_t* in, const uint8_t* inEnd) override { return static_cast<uint64_t>(inEnd - in); }
};
// The converter from data of type `source` to `destination`, or false.
bool FindConversion(const TagDataType& source, const TagDataType& destination, const uint8_t* in, const uint8_t* inEnd,
    std::unique_ptr<generic_converter>& out);
// One scalar value of identifier `from` at `in` converted to `to` at `out`
// by the numeric rules; false when either is no scalar type.
bool ConvertScalar(uint32_t from, const void* in, uint32_t to, void* out);

// ---- buffer objects, data sources and sinks
// A run of bytes handed in or out of a tag (ExtractTagData,
// SetTagExternalData).
struct TagBuffer {
    std::vector<uint8_t> bytes;
};
using TagBufferRef = std::shared_ptr<TagBuffer>;
// Fills a tag's storage (SetTagDataFrom).
class TagDataSource {
public:
    virtual ~TagDataSource() = default;
    virtual uint64_t size() = 0;
    virtual void fill(uint8_t* data, uint64_t size) = 0;
};
// Receives a tag's raw bytes (WriteTagDataIfType).
class TagDataSink {
public:
    virtual ~TagDataSink() = default;
    virtual void take(const uint8_t* data, uint64_t size) = 0;
};

// ---- groups
enum LazyLevel : int {
    lazy_level_NOT_LAZY = 0,  // everything read at once
    lazy_level_LAZY = 1,      // version-1 groups deferred, large data left in the source
    lazy_level_SEMI_LAZY = 2, // groups read at once, large data left in the source
};
struct TagFormat {
    int version;   // 1, 2 or 3
    int byteOrder; // kBigEndian or kLittleEndian
};

class TagGroupImp;
class TagGroupObj;
using TagGroup = std::shared_ptr<TagGroupObj>;

// A group: its flags and modification count, and the implementation that
// holds its tags.  Operations on indices outside the entries raise tag
// error 15 unless said otherwise.
class TagGroupObj : public std::enable_shared_from_this<TagGroupObj> {
public:
    explicit TagGroupObj(std::shared_ptr<TagGroupImp> imp);
    ~TagGroupObj();
    TagGroupObj(const TagGroupObj&) = delete;
    TagGroupObj& operator=(const TagGroupObj&) = delete;

    bool isSorted() const { return m_sorted; }
    bool isOpen() const { return m_open; }
    uint32_t modificationCount() const { return m_modifications; }
    void touch() { ++m_modifications; }
    // Changing the sorted flag requires an empty group.
    void SetSorted(bool sorted);
    void SetOpen(bool open);
    TagGroupImp& imp() const { return *m_imp; }

    // The tag with this label (':' read as '_'), or -1.
    long FindTagIndex(const std::string& label);
    bool CanConvertTag(long index, const TagDataType& type);
    TagBufferRef ExtractTagData(long index);
    void DeleteTag(long index);
    void ReadTagGroup(TagStream& stream, int version, int byteOrder, int lazyLevel);
    void WriteTagGroup(TagFormat format, TagStream& stream);
    uint64_t GetStreamSize(TagFormat format);
    bool IsTagGroup(long index);
    void DeleteAllTags();
    std::string GetTagLabel(long index);
    TagDataType GetTagDataType(long index);
    bool ConvertTag(long index, const TagDataType& type);
    uint64_t GetTagDataLength(long index); // lazy data are not read
    uint64_t GetConvertedLength(long index, const TagDataType& type);
    long InsertTag(long index, bool before);
    long AddLabeledTag(const std::string& label);
    long NumberOfElements();
    void ReserveTags(long count);
    void SetTagGroup(long index, const TagGroup& child);
    void SetTagExternalData(long index, const TagDataType& type, const TagBufferRef& buffer);
    void SetTagDataFrom(long index, const TagDataType& type, TagDataSource& source);
    void SetTagValue(
        long index, uint64_t bytes, const TagDataType& type, const void* data, generic_converter& converter);
    void CopyTagsFrom(const TagGroup& source);
    void CopyTagFrom(long index, const TagGroup& source, long sourceIndex);
    // None for an index outside the entries or a data tag.
    TagGroup GetTagGroup(long index);
    bool WriteTagDataIfType(long index, const TagDataType& type, TagDataSink& sink);
    // False for a bad index, a group tag, no conversion, text that does not
    // parse; tag error 13 when the buffer is too small for the converted
    // data.  `written` receives the bytes stored.
    bool GetTagValue(long index, const TagDataType& type, void* buffer, uint64_t capacity, generic_converter& converter,
        uint64_t* written);
    void WriteTagData(long index, TagStream& stream);
    void ReadTagData(long index, TagStream& stream);
    // As GetTagGroup, only when the child's sorted flag differs from `flag`
    // (flag 1: a list).
    TagGroup GetTagList(long index, bool flag);
    long IndexForId(long id);
    void EnsureLoaded();
    void ReorderTags(const std::vector<long>& permutation);

private:
    friend class MemoryTagGroupImp; // sets the flags while reading, without loading
    std::shared_ptr<TagGroupImp> m_imp;
    uint32_t m_modifications = 0;
    bool m_open = false;
    bool m_sorted = true;
};

TagGroup NewTagGroup();
TagGroup CloneTagGroup(const TagGroup& source);

// ---- paths: labels joined by ':', list entries as [n]
struct TagPathResult {
    TagGroup group; // the group holding the tag (the given group when not found)
    long index;     // -1 when not found
};
// create: missing labels are added as empty groups, and failures raise tag
// errors 6 and 7 instead of answering -1.
TagPathResult FindTagPath(const TagGroup& group, const std::string& path, bool create = false);
bool GetTagValueAtPath(const TagGroup& group, const std::string& path, const TagDataType& type, void* buffer,
    uint64_t capacity, generic_converter& converter, uint64_t* written);
TagGroup GetTagGroupAtPath(const TagGroup& group, const std::string& path);
// The child at the path when it is a list.
TagGroup GetTagListAtPath(const TagGroup& group, const std::string& path);

// ---- streams of tags
// Reads the blocks of a tag stream into the group: true when a root group
// block was read.  Text blocks (code 500) go to `text` when not null.
bool ReadTagStream(const TagGroup& group, TagStream& stream, int lazyLevel, std::string* text, bool askByteOrder);
// ReadTagStream with the byte-order word asked for and text dropped.
bool ReadTagFile(const TagGroup& group, TagStream& stream, int lazyLevel);
// A whole tag file: code 3 (or the version), the length, the byte-order
// word (version 3), the root group and the closing zero block.
void WriteTagFile(const TagGroup& group, TagFormat format, TagStream& stream);

} // namespace vtfmt::dm3
