// One tag: its label, its child group or typed data in one of six storage
// classes, and its stream layouts.
#include "tags_internal.h"

#include <algorithm>
#include <cstring>

namespace vtfmt::dm3 {

namespace {

// The label up to its first zero byte (labels of version-1 and -2 streams).
void cutAtZero(std::string& label)
{
    // A label without a zero byte stays whole; the five bytes "ab", zero, "cd" become "ab", and a
    // label that starts with a zero byte becomes empty.
    const size_t zero = label.find('\0');
    if (zero != std::string::npos)
        label.resize(zero);
}

void writeLabel(TagStream& stream, const std::string& label)
{
    // The length field has 16 bits, so 65535 bytes is the longest label. The check runs before the
    // first write, so a refused label leaves nothing of itself in the stream.
    if (label.size() > UINT16_MAX)
        throwTagError(kTagTooLarge);
    stream.write16BE(static_cast<uint16_t>(label.size()));
    stream.writeBytes(label.data(), label.size());
}

// The data bytes written in the stream's byte order: swapped in place
// around the write, and swapped back also when the write fails.
void writeSwapped(TagStream& stream, const TagDataType& type, uint8_t* data, uint64_t length, bool swap)
{
    if (!swap) {
        stream.writeBytes(data, static_cast<size_t>(length));
        return;
    }
    // The callers pass the tag's live storage, which for e_External is a buffer shared with its
    // other holders, so the bytes must be back in native order on return. A second swap restores
    // them.
    SwapTagValues(type, data, 1, 0, static_cast<size_t>(length));
    try {
        stream.writeBytes(data, static_cast<size_t>(length));
    } catch (...) {
        SwapTagValues(type, data, 1, 0, static_cast<size_t>(length));
        throw;
    }
    SwapTagValues(type, data, 1, 0, static_cast<size_t>(length));
}

} // namespace

TagEntry::TagEntry() = default;

TagEntry::TagEntry(const std::string& label)
    : label(CleanLabel(label))
{
}

TagEntry::TagEntry(
    const std::string& label, uint64_t bytes, const TagDataType& type, const void* data, generic_converter& converter)
    : label(CleanLabel(label))
{
    SetEntryValue(bytes, type, data, converter);
}

TagEntry::TagEntry(uint64_t bytes, const TagDataType& type, const void* data, generic_converter& converter)
{
    SetEntryValue(bytes, type, data, converter);
}

// byteOrder reaches version 3 alone; the version 1 and 2 readers work in big-endian. The stream
// must end up just past the entry, even where its data or child entries are left for later,
// because the group reads the next entry from there.
TagEntry::TagEntry(TagGroupObj& parent, TagStream& stream, int version, int byteOrder, int lazyLevel)
{
    placedAt(stream, [&] {
        switch (version) {
        case 3:
            readV3(parent, stream, byteOrder, lazyLevel);
            break;
        case 2:
            readV2(parent, stream, lazyLevel);
            break;
        case 1:
            readV1(parent, stream, lazyLevel);
            break;
        default:
            throwTagText("Unknown tag version.");
        }
    });
}

TagEntry::~TagEntry()
{
    freeStorage();
}

// Returns the tag to an empty inline entry. The label and fDataType stay, so a caller can set the
// type first and size the storage afterwards, as the setters and the stream readers do.
void TagEntry::freeStorage()
{
    m_block.reset();
    m_buffer.reset();
    m_group.reset();
    m_source.reset();
    m_paged = false;
    fBufferType = e_Inline;
    fDataLength = 0;
}

void TagEntry::sizeStorage(uint64_t n)
{
    // Storage of the right length that the tag owns is reused with its old bytes. External buffers
    // are excluded because others hold them too, and streamed data because it has no memory yet.
    if (n == fDataLength && (fBufferType == e_Inline || fBufferType == e_Block || fBufferType == e_Buffer))
        return;
    freeStorage();
    // The old storage is already gone here, so a refused length leaves an empty entry, not one
    // with a length it cannot back.
    if (n > SIZE_MAX / 2)
        throwTagError(kTagTooLarge);
    fDataLength = n;
    // The length alone picks the class: up to kInlineBytes inside the object, up to kBlockBytes in
    // a heap block, above that in a shared buffer that TakeEntryData can hand over without
    // copying.
    if (n <= kInlineBytes) {
        std::memset(m_inline, 0, sizeof m_inline);
        fBufferType = e_Inline;
    } else if (n <= kBlockBytes) {
        m_block = std::make_unique<uint8_t[]>(static_cast<size_t>(n));
        fBufferType = e_Block;
    } else {
        m_buffer = std::make_shared<TagBuffer>();
        m_buffer->bytes.resize(static_cast<size_t>(n));
        m_paged = n >= kPageBytes;
        fBufferType = e_Buffer;
    }
}

// Gives the bytes as they are now and loads nothing. Callers must have dealt with e_Stream first,
// through loadLazy or sizeStorage; a group has no bytes to give.
uint8_t* TagEntry::storage()
{
    switch (fBufferType) {
    case e_Inline:
        return m_inline;
    case e_Block:
        return m_block.get();
    case e_Buffer:
    case e_External:
        // An external buffer is shared, so another holder could have shrunk it since fDataLength
        // was taken; this checks that it still covers the tag's length.
        DM3_ASSERT(m_buffer && m_buffer->bytes.size() >= fDataLength);
        return m_buffer->bytes.data();
    default:
        DM3_ASSERT(fBufferType != e_Group);
        DM3_ASSERT(fBufferType != e_Stream);
        return nullptr;
    }
}

void TagEntry::loadLazy()
{
    if (fBufferType != e_Stream)
        return;
    // Everything about the source is copied out first, because sizeStorage goes through
    // freeStorage, which resets m_source and fDataLength. The local reference also keeps the
    // source alive until the read is done.
    const SinkRef source = m_source;
    const uint64_t position = m_sourcePosition;
    const int version = m_sourceVersion;
    const int byteOrder = m_sourceByteOrder;
    const uint64_t length = fDataLength;
    TagStream stream(source);
    placedAt(stream, [&] {
        stream.seek(position);
        sizeStorage(length); // drops the tag's own reference to the source
        DM3_ASSERT(fBufferType != e_Stream);
        ReadEntryData(length, stream, version, byteOrder);
    });
}

// Reads large streamed data straight into the caller's buffer, without giving the tag a copy of
// its own; the tag stays e_Stream. False means nothing was read and the caller has to take the
// normal path. A larger capacity is fine, as just fDataLength bytes are filled.
bool TagEntry::readStreamedInto(uint8_t* buffer, uint64_t capacity)
{
    if (fBufferType != e_Stream || fDataLength < kDirectBytes || capacity < fDataLength)
        return false;
    TagStream stream(m_source);
    placedAt(stream, [&] {
        stream.seek(m_sourcePosition);
        if (fDataLength > stream.remaining())
            stream.endOfStream();
        stream.readBytes(buffer, static_cast<size_t>(fDataLength));
    });
    // The byte order recorded by leaveInStream decides the swap, since this stream was made anew
    // from the source and knows nothing of the entry's order.
    if (swapFor(m_sourceByteOrder))
        SwapTagValues(fDataType, buffer, 1, 0, static_cast<size_t>(fDataLength));
    return true;
}

uint8_t* TagEntry::data()
{
    // Must come before storage(), which has no pointer for data still in the stream. The pointer
    // returned holds until the storage is next freed or resized.
    loadLazy();
    DM3_ASSERT(fBufferType != e_Group);
    return storage();
}

bool TagEntry::IsValidGroup() const
{
    return fBufferType == e_Group && m_group != nullptr;
}

TagGroup TagEntry::group() const
{
    DM3_ASSERT(IsValidGroup());
    return m_group;
}

bool TagEntry::childSorted() const
{
    return IsValidGroup() && m_group->isSorted();
}

void TagEntry::SetEntryGroup(const TagGroup& tag_group)
{
    if (tag_group.get() == nullptr)
        throwAssertion(__FILE__, __LINE__, "tag_group.get() != NULL");
    // The argument may be a reference to this tag's own m_group, which freeStorage resets; the
    // local copy keeps the group alive across that.
    const TagGroup keep = tag_group;
    freeStorage();
    // A group entry carries no data type, so GetTagDataType gives an empty one for it.
    fDataType = {};
    fBufferType = e_Group;
    m_group = keep;
}

// Turns a single-value type into an array type when the data holds more than one value. With a
// 4-byte type, 12 bytes give an array of 3, 4 bytes stay one value, 0 bytes give an array of 0,
// and 10 bytes throw with the caller's condition text.
void TagEntry::applySetterArrayRule(const TagDataType& type, uint64_t length, const char* condition)
{
    fDataType = type;
    // Types without words and types that are arrays already are taken as given, with no check
    // against length.
    if (type.words().empty() || type.isarray())
        return;
    const uint64_t size = type.buffersize();
    // Data shorter than one value also passes here: 2 bytes under a 4-byte type keep the plain
    // type.
    if (size >= length && length != 0)
        return;
    if (size == 0 ? length != 0 : length % size != 0)
        throwAssertion(__FILE__, __LINE__, condition);
    const uint64_t count = size == 0 ? 0 : length / size;
    if (count > UINT32_MAX)
        throwTagError(kTagTooLarge);
    fDataType = MakeArrayType(type, static_cast<uint32_t>(count));
}

// Nothing is copied: the tag shares the caller's buffer, so later changes to its bytes show in the
// tag. The length is fixed at the size the buffer has now.
void TagEntry::SetEntryExternal(const TagDataType& type, const TagBufferRef& buffer)
{
    DM3_ASSERT(buffer != nullptr);
    freeStorage();
    applySetterArrayRule(type, buffer->bytes.size(), "( fDataLength % type_size ) == 0");
    fDataLength = buffer->bytes.size();
    fBufferType = e_External;
    m_buffer = buffer;
}

void TagEntry::SetEntryFromSource(const TagDataType& type, TagDataSource& source)
{
    const uint64_t size = source.size();
    applySetterArrayRule(type, size, "( size % type_size ) == 0");
    // The storage must have its final size before fill, which writes straight into it.
    sizeStorage(size);
    source.fill(storage(), size);
}

void TagEntry::SetEntryValue(uint64_t bytes, const TagDataType& type, const void* data, generic_converter& converter)
{
    const auto* in = static_cast<const uint8_t*>(data);
    // The array rule and the storage go by the converter's output size, not by the input size.
    // Null data means that bytes is already the final size: the storage is sized and nothing is
    // written to it.
    const uint64_t outSize = in ? converter.outputSize(in, in + bytes) : bytes;
    applySetterArrayRule(type, outSize, "( out_size % type_size ) == 0");
    sizeStorage(outSize);
    if (in) {
        uint8_t* out = storage();
        converter.convert(in, in + bytes, out, out + outSize);
    }
}

// Replaces this tag's contents with a deep copy of the source tag's. The label is not copied;
// CopyTagsFrom sets it separately.
void TagEntry::CopyEntryFrom(const TagGroup& src_group, long sourceIndex)
{
    if (src_group == nullptr)
        throwAssertion(__FILE__, __LINE__, "src_group != NULL");
    // entry() does not run a deferred group read, so the source has to be loaded before its index
    // means anything.
    src_group->EnsureLoaded();
    TagEntry& source = memoryImp(*src_group).entry(sourceIndex);
    if (&source == this)
        return;
    if (source.fBufferType == e_Group) {
        // A child group is cloned, not shared, so later edits in one tree do not reach the other.
        SetEntryGroup(CloneTagGroup(source.group()));
        return;
    }
    // Type and length are valid even while the source's bytes are still in its stream, so the
    // target can be sized before GetTagValue fetches them.
    const TagDataType type = source.fDataType;
    const uint64_t length = source.fDataLength;
    freeStorage();
    fDataType = type;
    sizeStorage(length);
    move_converter copy;
    uint64_t written = 0;
    src_group->GetTagValue(sourceIndex, type, storage(), length, copy, &written);
}

// Hands the data over as a buffer, or null for a group. An owned buffer is moved out and leaves
// the tag empty; the other classes are copied and the tag keeps its bytes. ExtractTagData deletes
// the tag right after, so the difference does not show there.
TagBufferRef TagEntry::TakeEntryData()
{
    if (fBufferType == e_Group)
        return nullptr;
    loadLazy();
    if (fBufferType == e_Buffer) {
        TagBufferRef taken = std::move(m_buffer);
        taken->bytes.resize(static_cast<size_t>(fDataLength));
        freeStorage();
        return taken;
    }
    auto copy = std::make_shared<TagBuffer>();
    const uint8_t* bytes = storage();
    copy->bytes.assign(bytes, bytes + fDataLength);
    return copy;
}

bool TagEntry::WriteEntryIfType(const TagDataType& type, TagDataSink& sink)
{
    if (fBufferType == e_Group)
        return false;
    TagDataType wanted = type;
    if (!type.words().empty() && !type.isarray()) {
        const uint64_t size = type.buffersize();
        // Mirrors the setters' array rule, so that a caller can ask by element type: for a 2-byte
        // type and 10 stored bytes the comparison is with an array of 5, for 2 stored bytes with
        // the single value, and for none with an array of 0.
        if (size != 0 && fDataLength % size == 0 && (size < fDataLength || fDataLength == 0)
            && fDataLength / size <= UINT32_MAX)
            wanted = MakeArrayType(type, static_cast<uint32_t>(fDataLength / size));
    }
    if (!SameTagType(fDataType, wanted))
        return false;
    // Streamed data is loaded here, after the type test, so a mismatch costs no read.
    sink.take(data(), fDataLength);
    return true;
}

// Writes the bytes without label, type or length, in the stream's own byte order. readRaw is the
// counterpart and relies on the tag already having the same type and length.
void TagEntry::writeRaw(TagStream& stream)
{
    uint8_t* bytes = data();
    writeSwapped(stream, fDataType, bytes, fDataLength, stream.swap());
}

void TagEntry::readRaw(TagStream& stream)
{
    uint8_t* bytes = data();
    // Tested before the read, so a stream that is too short leaves the old value untouched.
    if (fDataLength > stream.remaining())
        stream.endOfStream();
    stream.readBytes(bytes, static_cast<size_t>(fDataLength));
    if (stream.swap())
        SwapTagValues(fDataType, bytes, 1, 0, static_cast<size_t>(fDataLength));
}

// fDataType must be set before this call, because the swap walks the bytes by type. The order
// comes from byteOrder and not from the stream's swap state.
void TagEntry::ReadEntryData(uint64_t length, TagStream& stream, int, int byteOrder)
{
    // Checked before any memory is taken, so a length field larger than the stream cannot cause a
    // huge allocation.
    if (length > stream.remaining())
        stream.endOfStream();
    sizeStorage(length);
    uint8_t* bytes = storage();
    stream.readBytes(bytes, static_cast<size_t>(length));
    if (swapFor(byteOrder))
        SwapTagValues(fDataType, bytes, 1, 0, static_cast<size_t>(length));
}

void TagEntry::leaveInStream(TagStream& stream, uint64_t length, int version, int byteOrder)
{
    // A truncated stream is reported now, while the entry is being read, and not at some later
    // access to the data.
    requireRemaining(stream, length, 1);
    freeStorage();
    m_source = stream.sink();
    // The position has to be noted before the skip below, which moves the stream on to the next
    // entry.
    m_sourcePosition = stream.position();
    m_sourceVersion = version;
    m_sourceByteOrder = byteOrder;
    fDataLength = length;
    fBufferType = e_Stream;
    stream.skip(length);
}

// Any lazy level of the parent becomes lazy_level_LAZY for the child. When a deferred version 1
// group is loaded, its own entries are read while the groups below it stay deferred, so one level
// opens at a time.
void TagEntry::readChildGroup(TagGroupObj& parent, TagStream& stream, int version, int byteOrder, int lazyLevel)
{
    TagGroup child = NewTagGroup();
    // The depth is set before the read, since ReadTagGroup tests it against kMaxNesting as its
    // first step.
    memoryImp(*child).setDepth(memoryImp(parent).depth() + 1);
    child->ReadTagGroup(stream, version, byteOrder, lazyLevel != lazy_level_NOT_LAZY ? lazy_level_LAZY : 0);
    SetEntryGroup(child);
}

void TagEntry::readV3(TagGroupObj& parent, TagStream& stream, int byteOrder, int lazyLevel)
{
    // kind (8 bits), label length (16 bits, big-endian), label bytes
    const uint8_t kind = stream.read8();
    {
        // The label length is big-endian whatever order the data has. The scope ends before the
        // type and data are read.
        SwapScope bigEndian(stream, swapFor(kBigEndian));
        label = stream.readCountedString(kMaxLabel);
    }
    if (kind == 20) {
        readChildGroup(parent, stream, 3, byteOrder, lazyLevel);
    } else if (kind == 21) {
        // the type ("%%%%", count, words, or a four-character code), then
        // buffersize bytes of data
        fDataType = ReadTagType(stream);
        // Version 3 stores no data length, so the type alone says how many bytes follow and where
        // the next entry starts.
        const uint64_t size = fDataType.buffersize();
        requireRemaining(stream, size, 1);
        if (size > kBlockBytes && lazyLevel != lazy_level_NOT_LAZY)
            leaveInStream(stream, size, 3, byteOrder);
        else
            ReadEntryData(size, stream, 3, byteOrder);
    }
}

// Fits a type read from a stream to the data length. With a 2-byte type, 6 bytes give an array of
// 3, 2 bytes stay one value and 0 bytes give an array of 0. "TEXT" becomes an array even when it
// holds just one value's worth.
void TagEntry::streamArrayRule(uint64_t length, const char* condition)
{
    if (fDataType.words().empty()) {
        // No type: the bytes are kept as they are.
        fDataType = length ? MakeArrayType(TagTypeUInt8(), static_cast<uint32_t>(length)) : TagDataType();
        return;
    }
    // An array type keeps its own count even if length disagrees; sizeMatches finds such entries
    // when they are written as version 3.
    if (fDataType.isarray())
        return;
    const uint64_t size = fDataType.buffersize();
    if (!(fDataType.code() == fourCC("TEXT") || length == 0 || size < length))
        return;
    // A type of size 0 gives no element count to divide by, so any bytes present are kept as
    // unsigned bytes.
    if (size == 0) {
        fDataType = length ? MakeArrayType(TagTypeUInt8(), static_cast<uint32_t>(length)) : MakeArrayType(fDataType, 0);
        return;
    }
    if (length % size != 0)
        throwAssertion(__FILE__, __LINE__, condition);
    fDataType = MakeArrayType(fDataType, static_cast<uint32_t>(length / size));
}

void TagEntry::readV2(TagGroupObj& parent, TagStream& stream, int lazyLevel)
{
    // kind, label (16-bit big-endian length, bytes up to a zero), then a
    // group or type, data length D (32 bits, big-endian) and D bytes
    const uint8_t kind = stream.read8();
    {
        SwapScope bigEndian(stream, swapFor(kBigEndian));
        label = stream.readCountedString(kMaxLabel);
        // Only the stored label is shortened; the full counted length has been consumed, so the
        // stream stands at the group or type.
        cutAtZero(label);
    }
    if (kind == 20) {
        readChildGroup(parent, stream, 2, kBigEndian, lazyLevel);
    } else if (kind == 21) {
        fDataType = ReadTagType(stream);
        const uint32_t length = stream.read32BE();
        requireRemaining(stream, length, 1);
        // Must precede both branches: the swap needs the final array type, and an entry left in
        // the stream reports its type before its data is loaded.
        streamArrayRule(length, "( dataLength % fDataType.buffersize() ) == 0");
        if (length > kBlockBytes && lazyLevel != lazy_level_NOT_LAZY)
            leaveInStream(stream, length, 2, kBigEndian);
        else
            ReadEntryData(length, stream, 2, kBigEndian);
    }
}

void TagEntry::readV1(TagGroupObj& parent, TagStream& stream, int lazyLevel)
{
    // chunks of a 32-bit big-endian code and size: 4 label, 5 group,
    // 6 type code, 7 data, 0 end; the rest skipped
    bool haveData = false;
    for (;;) {
        const uint32_t code = stream.read32BE();
        const uint32_t size = stream.read32BE();
        switch (code) {
        case 0:
            // A type chunk without a data chunk stands for an empty value, so its type becomes an
            // array of 0. Groups and entries without a type are left alone.
            if (!haveData && fBufferType != e_Group && !fDataType.words().empty())
                streamArrayRule(0, "( data.size % fDataType.buffersize() ) == 0");
            return;
        case 4: {
            SwapScope bigEndian(stream, swapFor(kBigEndian));
            label = stream.readCountedString(kMaxLabel);
            cutAtZero(label);
            break;
        }
        case 5:
            readChildGroup(parent, stream, 1, kBigEndian, lazyLevel);
            break;
        case 6:
            if (size != 4)
                throwAssertion(__FILE__, __LINE__, "data.size == sizeof( long )");
            fDataType = TagTypeForCode(stream.read32BE());
            break;
        case 7:
            requireRemaining(stream, size, 1);
            // Uses the type from chunk 6, so that chunk has to come before the data; without it
            // the bytes are kept as an array of unsigned bytes.
            streamArrayRule(size, "( data.size % fDataType.buffersize() ) == 0");
            ReadEntryData(size, stream, 1, kBigEndian);
            haveData = true;
            break;
        default:
            stream.skip(size);
            break;
        }
    }
}

// buffersize can throw a TagException; a type whose size cannot be worked out counts as not
// matching, which sends WriteEntry to the plain-bytes form.
bool TagEntry::sizeMatches() const
{
    try {
        return fDataType.buffersize() == fDataLength;
    } catch (const TagException&) {
        return false;
    }
}

// Writes the entry in the layout that the reader of the same version expects. data() brings in
// bytes still left in a source stream, so that source must still be readable when the tag is
// written.
void TagEntry::WriteEntry(TagStream& stream, TagFormat format, int depth)
{
    const bool isGroup = fBufferType == e_Group;
    switch (format.version) {
    case 3:
    case 2: {
        stream.write8(isGroup ? 20 : 21);
        writeLabel(stream, label);
        if (isGroup) {
            WriteGroupAt(*group(), format, stream, depth + 1);
            return;
        }
        uint8_t* bytes = data();
        // For example, 3 bytes under a single 4-byte type go out as an array of 3 unsigned bytes.
        // Otherwise the reader would take 4 bytes and start the next entry in the wrong place.
        if (format.version == 3 && !sizeMatches()) {
            // Version 3 sizes the data by the type alone: bytes that do not
            // fill one value (read from older streams) go as plain bytes.
            if (fDataLength > UINT32_MAX)
                throwTagError(kTagTooLarge);
            WriteTagType(MakeArrayType(TagTypeUInt8(), static_cast<uint32_t>(fDataLength)), 3, stream);
            stream.writeBytes(bytes, static_cast<size_t>(fDataLength));
            return;
        }
        WriteTagType(fDataType, format.version, stream);
        if (format.version == 2) {
            if (fDataLength > UINT32_MAX)
                throwTagError(kTagTooLarge);
            stream.write32BE(static_cast<uint32_t>(fDataLength));
            writeSwapped(stream, fDataType, bytes, fDataLength, swapFor(kBigEndian));
        } else {
            writeSwapped(stream, fDataType, bytes, fDataLength, swapFor(format.byteOrder));
        }
        return;
    }
    case 1: {
        // The chunk holds the 2-byte label length and the label, so "abc" gives a size of 5. The
        // longest label here is 65533 bytes, two fewer than in versions 2 and 3.
        if (label.size() + 2 > UINT16_MAX)
            throwTagError(kTagTooLarge);
        stream.write32BE(4);
        stream.write32BE(static_cast<uint32_t>(label.size() + 2));
        writeLabel(stream, label);
        if (isGroup) {
            // chunk 5, its size patched once the group is written
            writeSizedChunk(stream, 5, [&] { WriteGroupAt(*group(), format, stream, depth + 1); });
        } else {
            uint8_t* bytes = data();
            if (fDataLength > UINT32_MAX)
                throwTagError(kTagTooLarge);
            stream.write32BE(6);
            stream.write32BE(4);
            // Only the type code is written, without an array count. The reader gets the count
            // back from the data length: 12 bytes of a 4-byte type become an array of 3.
            stream.write32BE(StreamCodeOf(fDataType));
            stream.write32BE(7);
            stream.write32BE(static_cast<uint32_t>(fDataLength));
            writeSwapped(stream, fDataType, bytes, fDataLength, swapFor(kBigEndian));
        }
        stream.write32BE(0);
        stream.write32BE(0);
        return;
    }
    default:
        throwTagText("Unknown tag version.");
    }
}

} // namespace vtfmt::dm3
