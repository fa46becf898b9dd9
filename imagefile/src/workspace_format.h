// The records of the workspace file (*.vtw), all little-endian, and their
// readers.  The readers take the bytes of one stream and check every length
// and count against them before they use it.
//
// Root storage of a workspace:
//   "CONTENTS"           WorkspaceContents, always, first
//   "ImageTIFF"/"ImageJPEG" the pixels of a one-frame workspace (a complete
//                        TIFF or JPEG file)
//   "FrameProperties"    frame data blocks of a one-frame workspace
//   "ImageFrame%010lu"   one sub-storage per frame of a sequence, numbered
//                        from 0, with its own pixel and "FrameProperties"
//                        streams
//   "FrameInfo"          16 bytes: u16 width, height, class, 0; u32 0, 0
//   "ImageInfo"          WorkspaceImageHead and four texts
//   "ImageResponse"      one 874-byte display response record per channel
//   "ImageDisplayRange"  12 bytes, "ImageFloatRange" two doubles,
//   "ImagePseudoColor"   768 bytes (R, G, B planes), "ImageOverlay" picture
//   bits, "FrameRate"    4 bytes; and the named streams of tools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace stdfile::ws {

// Error codes of the workspace functions (shown with the library's texts).
constexpr int kNoMemory = 5;
constexpr int kBadImage = 6;
constexpr int kCannotOpen = 8;
constexpr int kReadFailure = 10;
constexpr int kWriteFailure = 11;
constexpr int kCancelled = 20;

// WorkspaceContents: u16 version 1; u16 1 for several frames, else 0; u16 0;
// 32 bytes "VTW Version 001.001" zero-padded; u32 frame count only with the
// flag.  38 bytes, 42 with the count.
constexpr size_t kContentsSize = 38;
constexpr size_t kContentsSizeWithCount = 42;
std::vector<uint8_t> buildContents(uint32_t frames);
struct Contents {
    bool sequence = false;
    uint32_t frames = 0; // 0 for a one-frame workspace
};
// False for anything but a well-formed record.
bool parseContents(const std::vector<uint8_t>& bytes, Contents& out);

// WorkspaceImageHead (16 bytes): u16 width, height, class, bits per sample
// of the pixel stream; u32 horizontal and vertical dots per inch.  Four
// texts follow in "ImageInfo": title, description, artist, date, each a u32
// length (at most 4095) and the characters without terminator.
struct ImageHead {
    uint16_t width = 0, height = 0, imageClass = 0, bits = 0;
    uint32_t dpiX = 0, dpiY = 0;
};
constexpr size_t kMaxText = 4095;
std::vector<uint8_t> buildImageInfo(const ImageHead& head, const std::string texts[4]);
// False (code kReadFailure) for a short head, a text length above 4095 or
// past the end of the stream.
bool parseImageInfo(const std::vector<uint8_t>& bytes, ImageHead& head, std::string texts[4]);

// The display response record of one channel as stored (874 bytes).  The
// image core holds brightness, contrast and gamma (offsets 0, 2, 4); the
// rest is kept with the image as read and written back as it was, the nine
// 32-bit pairs at offset 34 in their full width.
constexpr size_t kResponseSize = 874;

// WorkspaceFrameProperties (2604 bytes): u32 version 1, then for each frame
// data block a u32 presence word and its value (see the table in the
// source).
constexpr size_t kFramePropertiesSize = 2604;
struct FramePropertySlot {
    uint32_t presence; // offset of the presence word
    uint32_t value;    // offset of the value
    uint32_t size;     // bytes of the value
    int32_t tag;       // frame data block
    bool text;         // NUL-terminated text
};
const std::vector<FramePropertySlot>& framePropertySlots();

} // namespace stdfile::ws
