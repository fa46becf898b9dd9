// JPEG 2000 files on OpenJPEG: what the reader and the writer ask of the
// codec, in the shape they use it.
//
//     vtjp2::Decoder decoder;
//     if (decoder.open(path) == vtjp2::Status::Ok && decoder.decode() == vtjp2::Status::Ok)
//         for (uint32_t y = 0; y < height; ++y) ... decoder.image()->comps[c].data ...
//
// The decoder reads a JP2 box file or a bare codestream (told apart by
// their first bytes) through the reader kit's bounded file, in strict mode
// so that a file cut short fails rather than giving a blurred image.  The
// boxes OpenJPEG does not hand out (the colour box "colr", the palette's
// shape and the resolution) are read from the JP2 header here.  The
// encoder writes a JP2 file into memory and adds the resolution box that
// OpenJPEG cannot write; the caller stores the bytes.
#pragma once

#include "readerkit.h"

#include <openjpeg.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vtjp2 {

enum class Status {
    Ok,
    CannotOpen, // the file cannot be opened or read
    Foreign,    // neither a JP2 file nor a codestream
    Damaged,    // the header cannot be read
    EndsEarly,  // the data stops before the codestream's end
    Corrupt,    // the data cannot be decoded
    NoMemory,
    TooLarge, // beyond the image core's sizes or memory limit
};

// What the JP2 header says beyond the codestream.
struct HeaderBoxes {
    bool jp2 = false;         // a box file (else a bare codestream)
    int colourMethod = 0;     // colr method: 0 none, 1 enumerated, 2 or 3 ICC profile
    uint32_t colourSpace = 0; // enumerated colour space of method 1
    int paletteColumns = 0;   // pclr columns, 0 without a palette
    int paletteBits = 0;      // bits of the palette's first column
    bool paletteSigned = false;
    LONG resolutionX = 0; // dots per metre; 0 when the file holds none
    LONG resolutionY = 0;
};

// Reads the boxes of a JP2 file's header ('jp2h'); false when the file's
// box structure is broken before the codestream.
bool readHeaderBoxes(vtfmt::BinaryFile& file, HeaderBoxes& boxes);

// Whether the codestream is all there: its box (in a JP2 file) within the
// file and its last bytes the end-of-codestream marker.
bool codestreamComplete(vtfmt::BinaryFile& file, bool jp2);

// The threads OpenJPEG may use: the machine's cores, or as many as
// OPJ_NUM_THREADS says.
int threadCount();

class Decoder {
public:
    Decoder() = default;
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Opens the file and reads its headers.  `reduce` discards that many
    // of the highest resolution levels (previews).
    Status open(const char* path, unsigned reduce = 0);
    // The image as the header describes it (no samples before decode).
    const opj_image_t* image() const { return m_image; }
    const HeaderBoxes& boxes() const { return m_boxes; }
    // The fewest resolution levels of any component (1 without
    // information).
    unsigned resolutionLevels() const;
    // Leaves out the `levels` highest resolution levels in decode().
    bool reduce(unsigned levels);
    // Decodes every component, palettes applied.
    Status decode();
    // What OpenJPEG said last (for the words of an error).
    const std::string& codecMessage() const { return m_message; }

private:
    void close();

    vtfmt::BinaryFile m_file;
    HeaderBoxes m_boxes;
    opj_codec_t* m_codec = nullptr;
    opj_stream_t* m_stream = nullptr;
    opj_image_t* m_image = nullptr;
    std::string m_message;
    bool m_readFailed = false;

    friend struct DecoderAccess;
};

// One component plane of an image to be encoded.
struct EncodeImage {
    uint32_t width = 0;
    uint32_t height = 0;
    int components = 1;   // 1 grey, 3 RGB
    int bits = 8;         // 8, 12 or 16
    LONG resolutionX = 0; // dots per metre; 0 writes no resolution box
    LONG resolutionY = 0;
};

// How the samples are compressed: lossless (the reversible 5/3 wavelet)
// or lossy (the irreversible 9/7 wavelet) aiming at a peak signal-to-noise
// ratio in decibels; 0 dB keeps every bit-plane the 9/7 wavelet gives.
struct EncodeQuality {
    bool lossless = true;
    double psnr = 0.0;
};

// The peak signal-to-noise ratio a lossy quality of 1 to 100 aims at:
// 20.3 dB at 1 to 50 dB at 100 (42.5 dB at the usual 75).
double psnrForQuality(LONG quality);

class Encoder {
public:
    Encoder() = default;
    ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // Allocates the component planes; false when out of memory.
    bool start(const EncodeImage& image);
    // Row y of component c (width samples) to be filled by the caller.
    int32_t* row(int component, uint32_t y);
    // Compresses into `out` (a complete JP2 file); false on failure with
    // the codec's words in codecMessage().
    bool encode(const EncodeQuality& quality, std::vector<uint8_t>& out);
    const std::string& codecMessage() const { return m_message; }

private:
    EncodeImage m_shape;
    opj_image_t* m_image = nullptr;
    std::string m_message;
};

// Adds a resolution box holding the capture resolution to the 'jp2h' box
// of a JP2 file in memory; false (the bytes unchanged) when the file has
// no such box.
bool addResolutionBox(std::vector<uint8_t>& file, LONG dotsPerMetreX, LONG dotsPerMetreY);

} // namespace vtjp2
