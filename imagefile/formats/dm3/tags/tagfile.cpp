// Tag streams: the top-level blocks around the root group, read and
// written.
#include "tags_internal.h"

namespace vtfmt::dm3 {

// Reads blocks until code 0 and returns whether a root group (code 1, 2 or 3) was among them. A
// null text means that 500 blocks are skipped. The library lock is held for the whole read.
bool ReadTagStream(const TagGroup& group, TagStream& stream, int lazyLevel, std::string* text, bool askByteOrder)
{
    TagLock lock(TagLibraryLock());
    DM3_ASSERT(group != nullptr);
    bool readRoot = false;
    return placedAt(stream, [&]() -> bool {
        for (;;) {
            // block code, block length (both 32 bits, big-endian)
            const uint32_t code = stream.read32BE();
            // The length is not used for group blocks: ReadTagGroup moves the stream past the
            // group by itself.
            const uint32_t length = stream.read32BE();
            switch (code) {
            case 0:
                return readRoot;
            case 3: {
                // With askByteOrder false no word is consumed, so the caller must know that the
                // stream has none.
                const int byteOrder = askByteOrder ? static_cast<int>(stream.read32BE()) : kLittleEndian;
                group->ReadTagGroup(stream, 3, byteOrder, lazyLevel);
                readRoot = true;
                break;
            }
            case 1:
            case 2:
                group->ReadTagGroup(stream, static_cast<int>(code), kBigEndian, lazyLevel);
                readRoot = true;
                break;
            case 500: {
                // Comes before the string is allocated, so the length is known to fit in the
                // stream.
                requireRemaining(stream, length, 1);
                if (text) {
                    std::string block(length, '\0');
                    stream.readBytes(block.data(), length);
                    text->append(block);
                } else {
                    stream.skip(length);
                }
                break;
            }
            default:
                stream.skip(length);
                break;
            }
        }
    });
}

bool ReadTagFile(const TagGroup& group, TagStream& stream, int lazyLevel)
{
    return ReadTagStream(group, stream, lazyLevel, nullptr, true);
}

void WriteTagFile(const TagGroup& group, TagFormat format, TagStream& stream)
{
    TagLock lock(TagLibraryLock());
    DM3_ASSERT(group != nullptr);
    if (format.version < 1 || format.version > 3)
        throwTagText("Unknown tag version.");
    // code (the version), the block's byte count, for version 3 the
    // byte-order word, the root group; then the closing zero block
    const uint64_t groupBytes = group->GetStreamSize(format);
    const uint64_t blockBytes = groupBytes + (format.version == 3 ? 4 : 0);
    // Refused before the first write, so an oversized group leaves the stream unchanged.
    if (blockBytes > UINT32_MAX)
        throwTagError(kTagTooLarge);
    stream.write32BE(static_cast<uint32_t>(format.version));
    stream.write32BE(static_cast<uint32_t>(blockBytes));
    if (format.version == 3)
        stream.write32BE(static_cast<uint32_t>(format.byteOrder));
    group->WriteTagGroup(format, stream);
    stream.write32BE(0);
    stream.write32BE(0);
}

} // namespace vtfmt::dm3
