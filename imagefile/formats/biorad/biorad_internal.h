// Bio-Rad confocal PIC files, little-endian throughout:
//
//   76-byte header    0 u16 width   2 s16 height   4 s16 images
//                     10 u32 notes follow the images when not 0
//                     14 u16 pixels: 0 16-bit, else 8-bit
//                     52 u16 colour tables follow the notes when not 0
//                     54 u16 file identifier 12345
//   images            from byte 76, each height rows of width (x 2) bytes
//   notes             96 bytes each while the last one's "more" is not 0:
//                     2 u32 more   8 u16 image (1 = first)   10 u16 type
//                     14 u16 (type 21: 17 marks the date)   16 80 text
//   colour tables     up to three of 768 bytes (256 red, green, blue)
//
// A file whose identifier reads 12345 only with its bytes exchanged was
// written big-endian, which Bio-Rad never did: it is refused in words.
#pragma once

#include "readerkit.h"

#include <string>
#include <vector>

namespace biorad {

constexpr size_t kHeaderBytes = 76;
constexpr size_t kNoteBytes = 96;
constexpr size_t kTableBytes = 768;
constexpr uint16_t kIdentifier = 12345;
// A chain longer than this is not a real file's (each note is one line of
// acquisition text).
constexpr size_t kMaxNotes = 100000;

struct PicHeader {
    LONG width = 0, height = 0, images = 0;
    bool notes = false;
    bool bytePixels = true; // IMC_GRAY, else IMC_GRAY16
    bool tables = false;
    bool bigEndian = false; // identifier found with its bytes exchanged
    int type() const { return bytePixels ? IMC_GRAY : IMC_GRAY16; }
};

// Decodes the 76 header bytes: 0, or -7 when the identifier is not 12345
// (bigEndian set when it is 12345 byte-swapped).
LONG decodePicHeader(const uint8_t* bytes, PicHeader& header);

// What the notes give the image.
struct PicNotes {
    std::string description; // type 1 of image 1
    struct FrameTime {
        LONG image; // from 0
        int64_t fileTime;
    };
    std::vector<FrameTime> times; // type 1
    bool haveCreated = false;     // type 21 with 17
    int64_t created = 0;
    bool haveX = false, haveY = false, haveZ = false;
    std::string unit; // of the first "AXIS_2" or "AXIS_3"
    double pixelWidth = 0, pixelHeight = 0, zOrigin = 0, zStep = 0;
};

// Applies one 96-byte note; notes that do not parse are skipped.
void applyNote(const uint8_t* note, PicNotes& notes);

// 100-ns intervals from 1 January 1601 to the date, or -1 when it is not a
// date (month 1-12, day 1-31, hour 0-23, minute and second 0-59).
int64_t fileTimeOf(int year, int month, int day, int hour, int minute, int second);

} // namespace biorad
