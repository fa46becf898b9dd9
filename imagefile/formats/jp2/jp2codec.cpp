// JPEG 2000 on OpenJPEG: a decoder reading through the bounded file, the
// JP2 header boxes OpenJPEG keeps to itself, and an encoder into memory.
#include "jp2codec.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

namespace vtjp2 {

namespace {

// JP2 signature box and codestream start (SOC then SIZ).
constexpr uint8_t kJp2Signature[12] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
constexpr uint8_t kCodestreamStart[4] = {0xFF, 0x4F, 0xFF, 0x51};

// Packs four characters with the first in the high byte, so "jp2h" becomes 0x6A703268 and equals
// what vtfmt::be32 reads from the same bytes in a file. The casts through uint8_t keep a character
// above 0x7F from sign-extending over the bytes beside it.
constexpr uint32_t boxType(const char (&t)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(t[0])) << 24
        | static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 16
        | static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 8 | static_cast<uint32_t>(static_cast<uint8_t>(t[3]));
}

constexpr uint32_t kBoxJp2Header = boxType("jp2h");
constexpr uint32_t kBoxCodestream = boxType("jp2c");
constexpr uint32_t kBoxColour = boxType("colr");
constexpr uint32_t kBoxPalette = boxType("pclr");
constexpr uint32_t kBoxResolution = boxType("res ");
constexpr uint32_t kBoxCaptureRes = boxType("resc");
constexpr uint32_t kBoxDisplayRes = boxType("resd");

// These two set the floor that decode() puts on the file size: just above 2^26 samples, the file
// must hold at least 2^26 / 16384 = 4096 bytes.
constexpr uint64_t kLargeSamples = uint64_t {1} << 26;
constexpr uint64_t kMostSamplesPerByte = 16384;

// Boxes looked at before giving up on a header that never ends.
constexpr int kMaxBoxes = 4096;

// A box: LBox (32-bit big-endian length including the header; 1: a 64-bit
// XLBox follows the type; 0: to the end of the enclosing space), TBox.
struct Box {
    uint32_t type = 0;
    uint64_t content = 0; // offset of the contents
    uint64_t end = 0;     // offset after the box
};

// The box at `offset` within [offset, limit); false when it does not fit.
bool readBox(vtfmt::BinaryFile& file, uint64_t offset, uint64_t limit, Box& box)
{
    uint8_t head[16];
    // The first test must come first: the offsets are unsigned, so limit - offset would wrap to a
    // huge value if limit lay below offset.
    if (limit < offset || limit - offset < 8 || !file.readAt(offset, head, 8))
        return false;
    const uint32_t length = vtfmt::be32(head);
    box.type = vtfmt::be32(head + 4);
    uint64_t size = length;
    uint64_t header = 8;
    if (length == 1) {
        // This read relies on the file position standing just behind the 8 bytes that readAt
        // fetched.
        if (limit - offset < 16 || !file.read(head + 8, 8))
            return false;
        size = static_cast<uint64_t>(vtfmt::be32(head + 8)) << 32 | vtfmt::be32(head + 12);
        header = 16;
    } else if (length == 0) {
        size = limit - offset;
    }
    // Rejects lengths 2 to 7, and 64-bit lengths below 16, so an accepted box ends at least 8
    // bytes after its start and the loops that go on from box.end move forward. Comparing with the
    // space left, rather than testing offset + size, avoids overflow on a huge 64-bit length.
    if (size < header || size > limit - offset)
        return false;
    box.content = offset + header;
    box.end = offset + size;
    return true;
}

// A resolution of the 'resc' or 'resd' box: VR_N, VR_D, HR_N, HR_D
// (16-bit), VR_E, HR_E (signed 8-bit); grid points per metre = N / D x
// 10^E.  0 when the value is no usable resolution.
LONG resolutionValue(uint16_t numerator, uint16_t denominator, int8_t exponent)
{
    if (numerator == 0 || denominator == 0)
        return 0;
    // For example 11811 / 1 x 10^0 gives 11811 dots per metre, which is 300 dpi; 300 / 254 x 10^4
    // gives the same after rounding.
    const double value = static_cast<double>(numerator) / denominator * std::pow(10.0, exponent);
    // The upper bound keeps the rounded value inside a 32-bit LONG. The lower one means that a
    // usable value never rounds to 0, which callers take as "none".
    if (!std::isfinite(value) || value < 1.0 || value > 2.0e9)
        return 0;
    return static_cast<LONG>(std::lround(value));
}

// Takes the capture resolution over the display one, whichever comes first in the box. A child
// that does not fit ends the walk, but values stored before it stay.
void readResolution(vtfmt::BinaryFile& file, const Box& res, HeaderBoxes& boxes)
{
    bool haveCapture = false;
    uint64_t at = res.content;
    for (int n = 0; n < kMaxBoxes && at < res.end; ++n) {
        Box sub;
        if (!readBox(file, at, res.end, sub))
            return;
        uint8_t v[10];
        // A display box counts until a usable capture box has been seen; a capture box replaces
        // whatever is stored.
        const bool wanted = sub.type == kBoxCaptureRes || (sub.type == kBoxDisplayRes && !haveCapture);
        if (wanted && sub.end - sub.content >= 10 && file.readAt(sub.content, v, 10)) {
            // The vertical values come first, and both exponents follow the four 16-bit numbers,
            // at bytes 8 and 9.
            const LONG y = resolutionValue(vtfmt::be16(v), vtfmt::be16(v + 2), static_cast<int8_t>(v[8]));
            const LONG x = resolutionValue(vtfmt::be16(v + 4), vtfmt::be16(v + 6), static_cast<int8_t>(v[9]));
            // Both axes are stored or neither, so boxes never holds a pair mixed from two sources.
            // A capture box with an unusable axis does not set the flag and leaves the display box
            // its chance.
            if (x > 0 && y > 0) {
                boxes.resolutionX = x;
                boxes.resolutionY = y;
                haveCapture = haveCapture || sub.type == kBoxCaptureRes;
            }
        }
        at = sub.end;
    }
}

// Fills boxes from the children of the header box. It reports nothing: at a child that does not
// fit it stops, and the fields not reached keep the defaults set by readHeaderBoxes().
void readJp2Header(vtfmt::BinaryFile& file, const Box& header, HeaderBoxes& boxes)
{
    bool haveColour = false;
    uint64_t at = header.content;
    for (int n = 0; n < kMaxBoxes && at < header.end; ++n) {
        Box box;
        if (!readBox(file, at, header.end, box))
            return;
        uint8_t v[7];
        const uint64_t size = box.end - box.content;
        // The first colour box ("colr") is the one a reader must use.
        if (box.type == kBoxColour && !haveColour && size >= 3 && file.readAt(box.content, v, 3)) {
            // Set whatever the method is, so a later colour box is ignored even when this one
            // carries no enumerated colour space.
            haveColour = true;
            // The contents start with method, precedence and approximation, one byte each. Method
            // 1 is followed by a 32-bit enumerated colour space, hence the offset of 3 and the 7
            // bytes needed.
            boxes.colourMethod = v[0];
            if (v[0] == 1 && size >= 7 && file.readAt(box.content + 3, v + 3, 4))
                boxes.colourSpace = vtfmt::be32(v + 3);
        } else if (box.type == kBoxPalette && size >= 4 && file.readAt(box.content, v, 4)) {
            // NE (16-bit entries), NPC (columns), then one depth byte per
            // column: bits - 1 in the low 7 bits, 0x80 signed.
            boxes.paletteColumns = v[2];
            // The depth of the first column stands for the whole palette. A byte of 0x07 means 8
            // bits unsigned, 0x87 means 8 bits signed.
            boxes.paletteBits = (v[3] & 0x7F) + 1;
            boxes.paletteSigned = (v[3] & 0x80) != 0;
        } else if (box.type == kBoxResolution) {
            readResolution(file, box, boxes);
        }
        at = box.end;
    }
}

} // namespace

// Walks the top-level boxes up to the header box. True means that the header box was found, not
// that its children were all readable. On false the jp2 flag is still set.
bool readHeaderBoxes(vtfmt::BinaryFile& file, HeaderBoxes& boxes)
{
    boxes = HeaderBoxes {};
    boxes.jp2 = true;
    uint64_t at = 0;
    for (int n = 0; n < kMaxBoxes && at < file.size(); ++n) {
        Box box;
        if (!readBox(file, at, file.size(), box))
            return false;
        if (box.type == kBoxJp2Header) {
            readJp2Header(file, box, boxes);
            return true;
        }
        if (box.type == kBoxCodestream)
            return false; // the header must come before the codestream
        at = box.end;
    }
    return false;
}

// Tells a file that was cut short from one damaged inside; open() and decode() call it after a
// failure to choose between EndsEarly and another status. It moves the file position.
bool codestreamComplete(vtfmt::BinaryFile& file, bool jp2)
{
    // A raw codestream ends with the file. In a JP2 file it ends with its box, and other boxes may
    // follow.
    uint64_t end = file.size();
    if (jp2) {
        uint64_t at = 0;
        bool found = false;
        for (int n = 0; n < kMaxBoxes && at + 8 <= file.size() && !found; ++n) {
            uint8_t head[16];
            if (!file.readAt(at, head, 8))
                return false;
            uint64_t size = vtfmt::be32(head);
            uint64_t header = 8;
            if (size == 1) {
                if (!file.read(head + 8, 8))
                    return false;
                size = static_cast<uint64_t>(vtfmt::be32(head + 8)) << 32 | vtfmt::be32(head + 12);
                header = 16;
            } else if (size == 0) {
                size = file.size() - at;
            }
            // The usual sign of a shortened JP2 file: the codestream box still states its full
            // length, which is more than the file has left.
            if (size < header || size > file.size() - at)
                return false; // a box that runs past the end
            found = vtfmt::be32(head + 4) == kBoxCodestream;
            // Also added for the codestream box itself, so that after the loop `at` is the end of
            // that box and not its start.
            at += size;
        }
        if (!found)
            return false;
        end = at;
    }
    // A codestream ends with its EOC marker.
    uint8_t eoc[2];
    return end >= 2 && file.readAt(end - 2, eoc, 2) && eoc[0] == 0xFF && eoc[1] == 0xD9;
}

int threadCount()
{
    // OPJ_NUM_THREADS limits them as it limits OpenJPEG's own programs.
    if (const char* wanted = std::getenv("OPJ_NUM_THREADS"); wanted && std::strcmp(wanted, "ALL_CPUS") != 0) {
        // Text that is no number yields 0 and, like zero or a negative value, falls through to the
        // core count. "8" gives 8, "500" gives 64.
        const long n = std::strtol(wanted, nullptr, 10);
        if (n > 0)
            return static_cast<int>(std::min(n, 64L));
    }
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency() may return 0 when the count is unknown; the clamp makes that one
    // thread.
    return static_cast<int>(std::clamp(cores, 1U, 64U));
}

// ---- decoding

// The stream callbacks of OpenJPEG on the decoder's file.
struct DecoderAccess {
    // OpenJPEG takes -1 as the end of the stream. Near the end of the file the request is cut to
    // the bytes left, so a short read is no failure.
    static OPJ_SIZE_T read(void* buffer, OPJ_SIZE_T count, void* user)
    {
        auto* d = static_cast<Decoder*>(user);
        const uint64_t left = d->m_file.size() - std::min(d->m_file.position(), d->m_file.size());
        const size_t n = static_cast<size_t>(std::min<uint64_t>(count, left));
        if (n == 0)
            return static_cast<OPJ_SIZE_T>(-1);
        if (!d->m_file.read(buffer, n)) {
            // Both the end of the file and a failed read return -1. This flag is what lets open()
            // and decode() report a read error as CannotOpen and not as damaged data.
            d->m_readFailed = true;
            return static_cast<OPJ_SIZE_T>(-1);
        }
        return n;
    }
    static OPJ_OFF_T skip(OPJ_OFF_T count, void* user)
    {
        auto* d = static_cast<Decoder*>(user);
        const uint64_t at = d->m_file.position();
        if (count < 0) {
            const uint64_t back = static_cast<uint64_t>(-count);
            return back <= at && d->m_file.seek(at - back) ? count : -1;
        }
        if (!d->m_file.holds(at, static_cast<uint64_t>(count))) {
            // A skip past the end parks the position at the end, so the next read() reports the
            // end of the stream instead of handing out bytes from the old place.
            d->m_file.seek(d->m_file.size());
            return -1;
        }
        return d->m_file.seek(at + static_cast<uint64_t>(count)) ? count : -1;
    }
    static OPJ_BOOL seek(OPJ_OFF_T offset, void* user)
    {
        auto* d = static_cast<Decoder*>(user);
        // An offset equal to the file size is allowed; the next read then finds the end.
        if (offset < 0 || static_cast<uint64_t>(offset) > d->m_file.size())
            return OPJ_FALSE;
        return d->m_file.seek(static_cast<uint64_t>(offset)) ? OPJ_TRUE : OPJ_FALSE;
    }
    // Keeps the latest message only, without its closing line breaks. `user` points to a
    // std::string, not to the Decoder, which lets the encoder use this handler too.
    static void error(const char* text, void* user)
    {
        auto* message = static_cast<std::string*>(user);
        *message = text ? text : "";
        while (!message->empty() && (message->back() == '\n' || message->back() == '\r'))
            message->pop_back();
    }
    static void quiet(const char*, void*) { }
};

Decoder::~Decoder()
{
    close();
}

void Decoder::close()
{
    if (m_image)
        opj_image_destroy(m_image);
    if (m_stream)
        opj_stream_destroy(m_stream);
    if (m_codec)
        opj_destroy_codec(m_codec);
    // open() and the destructor both call close(), so the pointers must be null after the first
    // release or they would be freed twice.
    m_image = nullptr;
    m_stream = nullptr;
    m_codec = nullptr;
    m_file.close();
}

// Checks the signature and the header boxes before any OpenJPEG object is made. A return with an
// error leaves what was created so far in the members; the next close() releases it.
Status Decoder::open(const char* path, unsigned reduce)
{
    close();
    m_message.clear();
    m_readFailed = false;
    if (!m_file.open(path))
        return Status::CannotOpen;
    uint8_t magic[12] = {};
    // A file shorter than 12 bytes is read as far as it goes; the rest of magic stays zero and
    // `have` keeps it from passing as JP2.
    const size_t have = static_cast<size_t>(std::min<uint64_t>(sizeof magic, m_file.size()));
    if (!m_file.readAt(0, magic, have))
        return Status::CannotOpen;
    const bool jp2 = have == sizeof magic && std::memcmp(magic, kJp2Signature, sizeof kJp2Signature) == 0;
    const bool codestream = have >= 4 && std::memcmp(magic, kCodestreamStart, sizeof kCodestreamStart) == 0;
    if (!jp2 && !codestream)
        return Status::Foreign;
    m_boxes = HeaderBoxes {};
    if (jp2 && !readHeaderBoxes(m_file, m_boxes))
        return m_file.size() < 64 ? Status::EndsEarly : Status::Damaged;

    m_codec = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    if (!m_codec)
        return Status::NoMemory;
    // The codec keeps the address of m_message, and the stream below keeps `this`, so the Decoder
    // must stay where it is in memory while they exist.
    opj_set_error_handler(m_codec, DecoderAccess::error, &m_message);
    opj_set_warning_handler(m_codec, DecoderAccess::quiet, nullptr);
    opj_set_info_handler(m_codec, DecoderAccess::quiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    // Each level dropped halves both sides: with 2, an image 4000 wide decodes to 1000.
    parameters.cp_reduce = reduce;
    if (!opj_setup_decoder(m_codec, &parameters))
        return Status::NoMemory;
    // A file cut short fails instead of decoding to a blurred image.
    opj_decoder_set_strict_mode(m_codec, OPJ_TRUE);
    // OpenJPEG wants the thread count after opj_setup_decoder() and before opj_read_header().
    if (opj_has_thread_support())
        opj_codec_set_threads(m_codec, threadCount());

    m_stream = opj_stream_create(1 << 20, OPJ_TRUE);
    if (!m_stream)
        return Status::NoMemory;
    // The null release function leaves the Decoder out of opj_stream_destroy(); the stream does
    // not own it.
    opj_stream_set_user_data(m_stream, this, nullptr);
    opj_stream_set_user_data_length(m_stream, m_file.size());
    opj_stream_set_read_function(m_stream, DecoderAccess::read);
    opj_stream_set_skip_function(m_stream, DecoderAccess::skip);
    opj_stream_set_seek_function(m_stream, DecoderAccess::seek);
    // The signature and box checks moved the file position, and the read callback starts from
    // wherever it stands.
    m_file.seek(0);
    if (!opj_read_header(m_stream, m_codec, &m_image) || !m_image) {
        if (m_readFailed)
            return Status::CannotOpen;
        return !codestreamComplete(m_file, m_boxes.jp2) ? Status::EndsEarly : Status::Damaged;
    }
    if (m_image->numcomps == 0 || !m_image->comps || m_image->comps[0].w == 0 || m_image->comps[0].h == 0)
        return Status::Damaged;
    return Status::Ok;
}

// The smallest count over the components, since a reduction applies to them all: with 6, 6 and 5
// levels the answer is 5, and a reduction has to stay below that. Without a codec or its
// information the answer is 1, meaning full size only.
unsigned Decoder::resolutionLevels() const
{
    if (!m_codec)
        return 1;
    opj_codestream_info_v2_t* info = opj_get_cstr_info(m_codec);
    if (!info)
        return 1;
    unsigned levels = 0;
    if (info->m_default_tile_info.tccp_info)
        for (OPJ_UINT32 c = 0; c < info->nbcomps; ++c) {
            const unsigned n = info->m_default_tile_info.tccp_info[c].numresolutions;
            levels = levels == 0 ? n : std::min(levels, n);
        }
    opj_destroy_cstr_info(&info);
    return std::max(levels, 1U);
}

// Replaces the reduction given to open(). It belongs between a successful open() and decode().
bool Decoder::reduce(unsigned levels)
{
    return m_codec && opj_set_decoded_resolution_factor(m_codec, levels);
}

Status Decoder::decode()
{
    if (!m_image)
        return Status::Damaged;
    // OpenJPEG keeps every sample as 32 bits; a palette widens one
    // component into its columns.
    uint64_t samples = 0;
    for (OPJ_UINT32 c = 0; c < m_image->numcomps; ++c)
        samples += static_cast<uint64_t>(m_image->comps[c].w) * m_image->comps[c].h;
    const uint64_t widen = static_cast<uint64_t>(std::max(1, m_boxes.paletteColumns));
    // Dividing the limit, instead of multiplying the samples, cannot overflow. With a limit of 1
    // GiB and a palette of 3 columns, 2^30 / 4 / 3 leaves room for 89,478,485 samples.
    if (samples > CorImgGetMemoryLimit() / 4 / widen)
        return Status::TooLarge;
    // A large image needs some bytes: beyond 64 Mi samples (256 MiB of
    // OpenJPEG's planes) a file smaller than one byte in 16,384 samples is
    // a header that lies, not a picture, and nothing is allocated for it.
    if (samples > kLargeSamples && m_file.size() < samples / kMostSamplesPerByte)
        return Status::Damaged;
    bool done = false;
    try {
        done = opj_decode(m_codec, m_stream, m_image) && opj_end_decompress(m_codec, m_stream);
    } catch (const std::bad_alloc&) {
        return Status::NoMemory;
    }
    if (!done) {
        // The read error is tested first, because after one the file cannot be relied on to show
        // whether the codestream is complete.
        if (m_readFailed)
            return Status::CannotOpen;
        // A length field read as garbage also runs past the end: only a
        // codestream without its end is one that ends early.
        if (!codestreamComplete(m_file, m_boxes.jp2))
            return Status::EndsEarly;
        return Status::Corrupt;
    }
    if (m_image->numcomps == 0 || !m_image->comps)
        return Status::Corrupt;
    // Checked anew after decoding, since applying a palette can change the number of components.
    // On Ok each component has samples and a size above zero.
    for (OPJ_UINT32 c = 0; c < m_image->numcomps; ++c)
        if (!m_image->comps[c].data || m_image->comps[c].w == 0 || m_image->comps[c].h == 0)
            return Status::Corrupt;
    return Status::Ok;
}

// ---- encoding

namespace {

// The growing file in memory that the encoder's stream writes to.
struct MemorySink {
    // Not owned: it is the output vector of the caller of encode().
    std::vector<uint8_t>* bytes;
    uint64_t position = 0;
    bool failed = false;

    static OPJ_SIZE_T write(void* buffer, OPJ_SIZE_T count, void* user)
    {
        auto* s = static_cast<MemorySink*>(user);
        try {
            // Grows the vector only when the write passes its end. OpenJPEG goes back to fill in
            // box lengths, and those bytes overwrite the old ones in place.
            if (s->position + count > s->bytes->size())
                s->bytes->resize(static_cast<size_t>(s->position + count));
        } catch (const std::bad_alloc&) {
            // The exception is stopped here because it must not travel through OpenJPEG's C code;
            // encode() reads the flag afterwards.
            s->failed = true;
            return static_cast<OPJ_SIZE_T>(-1);
        }
        std::memcpy(s->bytes->data() + s->position, buffer, count);
        s->position += count;
        return count;
    }
    static OPJ_OFF_T skip(OPJ_OFF_T count, void* user)
    {
        auto* s = static_cast<MemorySink*>(user);
        if (count < 0 && static_cast<uint64_t>(-count) > s->position)
            return -1;
        // Moving past the end does not grow the vector. The next write does, and resize() fills
        // the gap with zeros.
        s->position = static_cast<uint64_t>(static_cast<OPJ_OFF_T>(s->position) + count);
        return count;
    }
    static OPJ_BOOL seek(OPJ_OFF_T offset, void* user)
    {
        auto* s = static_cast<MemorySink*>(user);
        if (offset < 0)
            return OPJ_FALSE;
        s->position = static_cast<uint64_t>(offset);
        return OPJ_TRUE;
    }
};

// Resolution levels the image can take: OpenJPEG wants each level's
// size at least one sample, so 2^(levels - 1) must not exceed the smaller
// side.  Six (five decompositions) as opj_compress does otherwise.
int resolutionLevelsFor(uint32_t width, uint32_t height)
{
    const uint32_t side = std::min(width, height);
    int levels = 1;
    while (levels < 6 && (side >> levels) >= 1)
        ++levels;
    return levels;
}

} // namespace

// Maps quality 1 to 20.3 dB, 50 to 35 dB and 100 to 50 dB. The result is above zero for any input,
// so it never selects the "every bit-plane" branch of encode().
double psnrForQuality(LONG quality)
{
    const LONG q = std::clamp<LONG>(quality, 1, 100);
    return 20.0 + 0.3 * static_cast<double>(q);
}

Encoder::~Encoder()
{
    if (m_image)
        opj_image_destroy(m_image);
}

// Comes first; the caller then fills the samples through row() and calls encode(). The component
// count must not exceed 3, the size of the parameter array.
bool Encoder::start(const EncodeImage& image)
{
    m_shape = image;
    opj_image_cmptparm_t parameters[3];
    std::memset(parameters, 0, sizeof parameters);
    for (int c = 0; c < image.components; ++c) {
        parameters[c].dx = parameters[c].dy = 1;
        parameters[c].w = image.width;
        parameters[c].h = image.height;
        parameters[c].prec = static_cast<OPJ_UINT32>(image.bits);
        parameters[c].sgnd = 0;
    }
    m_image = opj_image_create(static_cast<OPJ_UINT32>(image.components), parameters,
        image.components == 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
    if (!m_image)
        return false;
    // opj_image_create() leaves the image area unset. With no offset and a sample spacing of 1,
    // the area equals width and height.
    m_image->x0 = m_image->y0 = 0;
    m_image->x1 = image.width;
    m_image->y1 = image.height;
    return true;
}

// Valid after start() has succeeded, for y below the height. Samples are 32-bit, and rows follow
// each other without padding. The cast to size_t keeps y * width from wrapping at 32 bits.
int32_t* Encoder::row(int component, uint32_t y)
{
    return m_image->comps[component].data + static_cast<size_t>(y) * m_shape.width;
}

bool Encoder::encode(const EncodeQuality& quality, std::vector<uint8_t>& out)
{
    out.clear();
    if (!m_image)
        return false;
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    parameters.numresolution = resolutionLevelsFor(m_shape.width, m_shape.height);
    // The colour transform works on three components, so a grey image must go without it.
    parameters.tcp_mct = static_cast<char>(m_shape.components == 3 ? 1 : 0);
    // Both cases keep all bit-planes; what differs is the wavelet. Lossless takes the reversible
    // one, while a PSNR of zero or less keeps the irreversible one and so still rounds.
    if (quality.lossless || quality.psnr <= 0.0) {
        parameters.irreversible = quality.lossless ? 0 : 1;
        parameters.tcp_rates[0] = 0; // every bit-plane
        parameters.cp_disto_alloc = 1;
    } else {
        parameters.irreversible = 1;
        parameters.tcp_distoratio[0] = static_cast<float>(quality.psnr);
        // Makes OpenJPEG allocate by the PSNR in tcp_distoratio instead of by a rate.
        parameters.cp_fixed_quality = 1;
    }

    // Releases the stream and the codec on each of the returns below, including the early ones
    // where one of them is still null.
    struct Owned {
        opj_codec_t* codec = nullptr;
        opj_stream_t* stream = nullptr;
        ~Owned()
        {
            if (stream)
                opj_stream_destroy(stream);
            if (codec)
                opj_destroy_codec(codec);
        }
    } owned;
    owned.codec = opj_create_compress(OPJ_CODEC_JP2);
    if (!owned.codec)
        return false;
    opj_set_error_handler(owned.codec, DecoderAccess::error, &m_message);
    opj_set_warning_handler(owned.codec, DecoderAccess::quiet, nullptr);
    opj_set_info_handler(owned.codec, DecoderAccess::quiet, nullptr);
    if (!opj_setup_encoder(owned.codec, &parameters, m_image))
        return false;
    if (opj_has_thread_support())
        opj_codec_set_threads(owned.codec, threadCount());
    MemorySink sink {&out};
    owned.stream = opj_stream_create(1 << 20, OPJ_FALSE);
    if (!owned.stream)
        return false;
    opj_stream_set_user_data(owned.stream, &sink, nullptr);
    opj_stream_set_write_function(owned.stream, MemorySink::write);
    opj_stream_set_skip_function(owned.stream, MemorySink::skip);
    opj_stream_set_seek_function(owned.stream, MemorySink::seek);
    bool done = false;
    try {
        // Each step runs only if the one before succeeded. The last one completes the file, so a
        // failure there counts like any other.
        done = opj_start_compress(owned.codec, m_image, owned.stream) && opj_encode(owned.codec, owned.stream)
            && opj_end_compress(owned.codec, owned.stream);
    } catch (const std::bad_alloc&) {
        done = false;
    }
    if (!done || sink.failed) {
        // The caller gets a complete file or an empty vector, never a partial one.
        out.clear();
        return false;
    }
    // The result is not checked: without the box the picture is still complete, it just carries no
    // resolution.
    if (m_shape.resolutionX > 0 && m_shape.resolutionY > 0)
        addResolutionBox(out, m_shape.resolutionX, m_shape.resolutionY);
    return true;
}

// Inserts the resolution as the last child of the header box. When it returns false the vector is
// unchanged.
bool addResolutionBox(std::vector<uint8_t>& file, LONG dotsPerMetreX, LONG dotsPerMetreY)
{
    // Each value as N / 1 x 10^E with N within 16 bits.
    const auto split = [](LONG value, uint16_t& numerator, int8_t& exponent) {
        uint64_t n = static_cast<uint64_t>(std::max<LONG>(value, 1));
        exponent = 0;
        while (n > 0xFFFF) {
            // Divides by ten with rounding until the number fits: 70866 becomes 7087 with exponent
            // 1, read back as 70870. The largest 32-bit LONG ends as 21475 with exponent 5.
            n = (n + 5) / 10;
            ++exponent;
        }
        numerator = static_cast<uint16_t>(n);
    };
    uint16_t ny = 0, nx = 0;
    int8_t ey = 0, ex = 0;
    split(dotsPerMetreY, ny, ey);
    split(dotsPerMetreX, nx, ex);
    // 'res ' (8 + 18 bytes) holding 'resc': VR_N, VR_D, HR_N, HR_D, VR_E, HR_E.
    const uint8_t box[26] = {0, 0, 0, 26, 'r', 'e', 's', ' ', 0, 0, 0, 18, 'r', 'e', 's', 'c',
        static_cast<uint8_t>(ny >> 8), static_cast<uint8_t>(ny), 0, 1, static_cast<uint8_t>(nx >> 8),
        static_cast<uint8_t>(nx), 0, 1, static_cast<uint8_t>(ey), static_cast<uint8_t>(ex)};
    size_t at = 0;
    while (at + 8 <= file.size()) {
        const uint32_t length = vtfmt::be32(file.data() + at);
        const uint32_t type = vtfmt::be32(file.data() + at + 4);
        // The lower bound also turns away the special lengths 0 and 1, and ensures that the loop
        // moves forward.
        if (length < 8 || length > file.size() - at)
            return false; // OpenJPEG writes 32-bit lengths before the codestream
        if (type == kBoxJp2Header) {
            if (length > 0xFFFFFFFFu - sizeof box)
                return false;
            const uint32_t grown = length + static_cast<uint32_t>(sizeof box);
            // Later boxes just move back by 26 bytes; their lengths are relative and stay right.
            // The header box's own length must grow, or the new box would be read as a top-level
            // one: 45 becomes 71. Indexes are used after the insert because it may move the
            // vector's memory.
            file.insert(file.begin() + static_cast<std::ptrdiff_t>(at + length), box, box + sizeof box);
            file[at] = static_cast<uint8_t>(grown >> 24);
            file[at + 1] = static_cast<uint8_t>(grown >> 16);
            file[at + 2] = static_cast<uint8_t>(grown >> 8);
            file[at + 3] = static_cast<uint8_t>(grown);
            return true;
        }
        if (type == kBoxCodestream)
            return false;
        at += length;
    }
    return false;
}

} // namespace vtjp2
