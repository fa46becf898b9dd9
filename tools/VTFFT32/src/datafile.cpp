// The Fourier data file: the complex data of a spectrum (or its magnitude
// and phase images) frame by frame, with what the inverse transform needs.
// Every field is a little-endian int16 or double, packed without padding,
// written and read byte by byte so that the layout never depends on the
// compiler.  A file is written whole beside the target and renamed over it;
// a file is read only after its header's sizes have been checked against
// its length.
#include "fft.h"

#include "corimg_guards.h"
#include "corimg_unfilled.h"
#include "opxfft.h"
#include "vtbase/safefile.h"
#include "vtutil/files.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fft {

namespace {

constexpr int kWriteVersion = 3;
// Bytes of the header: markers, version, type (8), four ranges (32), nine
// fields (18) and, from version 3 on, the frame count (2).
constexpr int kHeaderBytesNoFrames = 58;
constexpr int kHeaderBytes = 60;
// The older format's header: width and height.
constexpr int kOldHeaderBytes = 4;

// What the header of version 1-3 writes for integer data, as the older
// versions of the program wrote them.
constexpr double kNoMagnitudeLow = 0.0;
constexpr double kNoMagnitudeHigh = 1.0;
constexpr double kNoPhaseLow = -3.14159;
constexpr double kNoPhaseHigh = 3.14159;

// The largest block one read or write moves (the wrappers count in LONG).
constexpr int64_t kChunk = int64_t(1) << 30;

const char kCaption[] = "FFT";
const char kTooNew[] = "This FFT file was written by a newer version of the program and cannot be read.";
const char kOtherPrecision[] = "The FFT data in this file do not match the FFT precision of this program.";
const char kDamaged[] = "This FFT file is damaged or cut short: its sizes do not fit its length.";
const char kNoLayout[] = "This FFT file of the older format has rows of a length that no layout of Fourier data has.";

void Say(HWND app, const char* text)
{
    pfx::Message(app, nullptr, kCaption, text, MB_OK | MB_ICONERROR);
}

// ---- Fields -----------------------------------------------------------------

class FieldWriter {
public:
    void i16(int value)
    {
        const auto v = static_cast<uint16_t>(value & 0xFFFF);
        m_bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        m_bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    void f64(double value)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 8; ++i)
            m_bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

class FieldReader {
public:
    explicit FieldReader(const uint8_t* bytes)
        : m_p(bytes)
    {
    }
    int i16()
    {
        const auto v = static_cast<uint16_t>(m_p[0] | (m_p[1] << 8));
        m_p += 2;
        return static_cast<int16_t>(v);
    }
    double f64()
    {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= static_cast<uint64_t>(m_p[i]) << (8 * i);
        m_p += 8;
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    const uint8_t* m_p;
};

// ---- Files ------------------------------------------------------------------

// A file opened for reading through the utility library, closed on every
// path; its length is taken once, in 64 bits.
class InputFile {
public:
    explicit InputFile(const std::string& path)
    {
        // Only plain files: a pipe or a device would block the open or
        // answer without end.
        char native[4096];
        const int n = vtsysResolvePath(path.c_str(), native, sizeof native);
        struct stat st { };
        if (n <= 0 || n >= static_cast<int>(sizeof native) || ::stat(native, &st) != 0 || !S_ISREG(st.st_mode))
            return;
        KSOFSTRUCT record {};
        m_file = KsOpenFile(path.c_str(), &record, OF_READ);
        if (m_file != HFILE_ERROR && (::fstat(m_file, &st) != 0 || !S_ISREG(st.st_mode))) {
            KsCloseFile(m_file);
            m_file = HFILE_ERROR;
        }
        m_size = m_file != HFILE_ERROR ? static_cast<int64_t>(st.st_size) : 0;
    }
    ~InputFile()
    {
        if (m_file != HFILE_ERROR)
            KsCloseFile(m_file);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool isOpen() const { return m_file != HFILE_ERROR; }
    int64_t size() const { return m_size; }

    // Exactly `count` bytes, or false.
    bool read(void* buffer, int64_t count)
    {
        auto* p = static_cast<char*>(buffer);
        while (count > 0) {
            const LONG step = static_cast<LONG>(std::min(count, kChunk));
            if (KsReadFile(m_file, p, step) != step)
                return false;
            p += step;
            count -= step;
        }
        return true;
    }

private:
    HFILE m_file = HFILE_ERROR;
    int64_t m_size = 0;
};

// The path as this machine names it ('\' as '/', a folder spelled in
// another case found), as the utility library's open resolves it.
std::string NativePath(const std::string& path)
{
    std::vector<char> buffer(path.size() + 64);
    int n = vtsysResolvePath(path.c_str(), buffer.data(), static_cast<int>(buffer.size()));
    if (n >= static_cast<int>(buffer.size())) {
        buffer.resize(static_cast<size_t>(n) + 1);
        n = vtsysResolvePath(path.c_str(), buffer.data(), static_cast<int>(buffer.size()));
    }
    if (n <= 0 || n >= static_cast<int>(buffer.size()))
        return path;
    return std::string(buffer.data(), static_cast<size_t>(n));
}

// ---- Images -----------------------------------------------------------------

LONG LongOf(CORIMG image, int code)
{
    LONG value = -1;
    return CorImgControl(image, code, 0, 0, &value) == 0 ? value : -1;
}

bool SizeOf(CORIMG image, int* width, int* height)
{
    WORD size[2] = {0, 0};
    if (CorImgControl(image, COR_CTL_SIZE, 0, 0, size) != 0)
        return false;
    *width = size[0];
    *height = size[1];
    return true;
}

// The first pixel of a frame's `height` rows of `rowBytes`, when the core
// keeps them one after another (it does for a whole frame); else null.
template<typename Byte> Byte* FrameBytes(CORAREA area, int height, LONG rowBytes)
{
    auto* first = static_cast<Byte*>(CorImgGetRowPtr(area, 0));
    auto* last = static_cast<Byte*>(CorImgGetRowPtr(area, height - 1));
    if (!first || !last || last - first != static_cast<std::ptrdiff_t>(height - 1) * rowBytes)
        return nullptr;
    return first;
}

// Writes `height` rows of frame `frame`; false when the frame cannot be
// opened or the bytes cannot be written.
bool WriteFrame(vtbase::SafeFile& out, CORIMG image, int frame, int height, LONG rowBytes)
{
    const corimg::AreaOwner area(CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, frame));
    if (!area.get())
        return false;
    if (const auto* bytes = FrameBytes<const char>(area.get(), height, rowBytes))
        return out.write(bytes, static_cast<size_t>(height) * static_cast<size_t>(rowBytes));
    for (int y = 0; y < height; ++y) {
        const void* row = CorImgGetRowPtr(area.get(), y);
        if (!row || !out.write(row, static_cast<size_t>(rowBytes)))
            return false;
    }
    return true;
}

bool ReadFrame(InputFile& in, CORIMG image, int frame, int height, LONG rowBytes)
{
    const corimg::AreaOwner area(CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, frame));
    if (!area.get())
        return false;
    if (auto* bytes = FrameBytes<char>(area.get(), height, rowBytes))
        return in.read(bytes, static_cast<int64_t>(height) * rowBytes);
    for (int y = 0; y < height; ++y) {
        void* row = CorImgGetRowPtr(area.get(), y);
        if (!row || !in.read(row, rowBytes))
            return false;
    }
    return true;
}

bool Fits16(int value)
{
    return value >= 1 && value <= 0x7FFF;
}

// Pixels a row of the data image holds, and its bytes, for a spectrum of
// `width` complex values a row.
int64_t DataWidth(bool floatData, bool halfPlane, int64_t width)
{
    if (floatData)
        return width;
    return halfPlane ? (width / 2) * 2 + 2 : 2 * width;
}

int64_t RowBytesOf(int dataType, int64_t dataWidth)
{
    return (dataType == IMC_FLOAT ? 4 : 2) * dataWidth;
}

class WaitCursor {
public:
    WaitCursor()
        : m_previous(SetCursor(LoadCursor(nullptr, IDC_WAIT)))
    {
    }
    ~WaitCursor() { SetCursor(m_previous); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR m_previous;
};

// What a header says.
struct Header {
    int dataType = IMC_FLOAT;
    double magnitude[2] = {kNoMagnitudeLow, kNoMagnitudeHigh};
    double phase[2] = {kNoPhaseLow, kNoPhaseHigh};
    bool floatData = false;
    bool halfPlane = true;
    int width = 0, height = 0;
    int sourceType = IMC_GRAY;
    RECT area = {0, 0, 0, 0};
    int frames = 1;
    int64_t dataOffset = 0;
};

enum class HeaderResult { ok, damaged, tooNew, noLayout };

HeaderResult ReadHeader(InputFile& in, Header& h)
{
    uint8_t bytes[kHeaderBytes] = {};
    if (in.size() < kOldHeaderBytes || !in.read(bytes, kOldHeaderBytes))
        return HeaderResult::damaged;
    FieldReader first(bytes);
    const int marker1 = first.i16();
    const int marker2 = first.i16();
    if (marker1 != 0 || marker2 != 0) {
        // The older format: width and height, then one frame whose layout
        // only the file's length tells.
        const int w = marker1, height = marker2;
        if (w < 1 || height < 1)
            return HeaderResult::damaged;
        const int64_t row = (in.size() - kOldHeaderBytes) / height;
        const int64_t half = w / 2 + 1;
        struct Layout {
            int64_t bytes;
            bool half;
            int type;
        };
        const Layout layouts[] = {{half * 4, true, IMC_GRAY12}, {half * 8, true, IMC_FLOAT},
            {int64_t(w) * 4, false, IMC_GRAY12}, {int64_t(w) * 8, false, IMC_FLOAT}};
        const Layout* match = nullptr;
        for (const Layout& layout : layouts)
            if (layout.bytes == row) {
                match = &layout;
                break;
            }
        if (!match)
            return HeaderResult::noLayout;
        h.dataType = match->type;
        h.halfPlane = match->half;
        h.floatData = false;
        h.width = w;
        h.height = height;
        h.sourceType = IMC_GRAY;
        h.area = {0, 0, w - 1, height - 1};
        h.frames = 1;
        h.dataOffset = kOldHeaderBytes;
        return HeaderResult::ok;
    }
    if (in.size() < kOldHeaderBytes + 2 || !in.read(bytes + kOldHeaderBytes, 2))
        return HeaderResult::damaged;
    const int version = FieldReader(bytes + kOldHeaderBytes).i16();
    if (version > kWriteVersion)
        return HeaderResult::tooNew;
    const int headerBytes = version >= 3 ? kHeaderBytes : kHeaderBytesNoFrames;
    if (in.size() < headerBytes || !in.read(bytes + kOldHeaderBytes + 2, headerBytes - kOldHeaderBytes - 2))
        return HeaderResult::damaged;
    FieldReader f(bytes + kOldHeaderBytes + 2);
    h.dataType = f.i16();
    h.magnitude[0] = f.f64();
    h.magnitude[1] = f.f64();
    h.phase[0] = f.f64();
    h.phase[1] = f.f64();
    h.floatData = f.i16() == 1;
    h.halfPlane = f.i16() != 0;
    h.width = f.i16();
    h.height = f.i16();
    h.sourceType = f.i16();
    h.area.left = f.i16();
    h.area.top = f.i16();
    h.area.right = f.i16();
    h.area.bottom = f.i16();
    h.frames = version >= 3 ? f.i16() : 1;
    h.dataOffset = headerBytes;
    return HeaderResult::ok;
}

// The header's sizes against the file's length: true when the frames it
// announces are all there.
bool SizesFit(const Header& h, int64_t fileSize)
{
    if (h.width < 1 || h.height < 1 || h.frames < 1)
        return false;
    if (h.area.left < 0 || h.area.top < 0 || h.area.right < h.area.left || h.area.bottom < h.area.top)
        return false;
    if (h.floatData
        && !(std::isfinite(h.magnitude[0]) && std::isfinite(h.magnitude[1]) && std::isfinite(h.phase[0])
            && std::isfinite(h.phase[1])))
        return false;
    const int64_t rowBytes = RowBytesOf(h.dataType, DataWidth(h.floatData, h.halfPlane, h.width));
    const int64_t frameBytes = rowBytes * h.height * (h.floatData ? 2 : 1);
    return fileSize - h.dataOffset >= frameBytes * h.frames;
}

} // namespace

int SaveData(CORIMG spectrum, const SpectrumRecord& record, const std::string& path)
{
    const CORIMG partner = record.partner;
    if (partner < 0 || path.empty())
        return -1;
    const LONG type = LongOf(partner, COR_CTL_TYPE);
    const LONG rowBytes = LongOf(partner, COR_CTL_ROW_BYTES);
    if (type < 0 || rowBytes <= 0)
        return -1;
    const bool floatData = record.floatData != 0;
    int width = 0, height = 0, imageWidth = 0, imageHeight = 0;
    bool halfPlane = false;
    if (!SizeOf(partner, &imageWidth, &imageHeight))
        return -1;
    CORIMG magnitude = partner, phase = partner;
    if (floatData) {
        width = imageWidth;
        height = imageHeight;
        if (record.kind == kMagnitude)
            magnitude = spectrum;
        if (record.kind == kPhase)
            phase = spectrum;
        // Both images as the reader will make them: same type, size and rows.
        for (CORIMG image : {magnitude, phase}) {
            int w = 0, h = 0;
            if (!SizeOf(image, &w, &h) || w != width || h != height || LongOf(image, COR_CTL_TYPE) != type
                || LongOf(image, COR_CTL_ROW_BYTES) != rowBytes)
                return -1;
        }
    } else {
        int stored = 0;
        if (OpxFftGetSize(partner, &width, &height, &stored) != 0)
            return -1;
        // A spectrum two values wide has the same row in both planes; the
        // record tells then.
        halfPlane = stored == width / 2 + 1 && (stored != width || record.halfPlane != 0);
    }
    // The header holds 16-bit sizes, and the reader makes rows of exactly
    // this length: anything else would make a file that cannot be read back.
    if (!Fits16(width) || !Fits16(height) || height != imageHeight
        || RowBytesOf(type, DataWidth(floatData, halfPlane, width)) != rowBytes
        || DataWidth(floatData, halfPlane, width) != imageWidth)
        return -1;

    double magnitudeRange[2] = {kNoMagnitudeLow, kNoMagnitudeHigh};
    double phaseRange[2] = {kNoPhaseLow, kNoPhaseHigh};
    if (floatData
        && (CorImgControl(magnitude, COR_CTL_INTENSITY_RANGE, 0, 0, magnitudeRange) != 0
            || CorImgControl(phase, COR_CTL_INTENSITY_RANGE, 0, 0, phaseRange) != 0))
        return -1;

    const Frames frames = FramesOf(spectrum);
    if (frames.first < 0 || !Fits16(frames.count))
        return -1;

    FieldWriter header;
    header.i16(0);
    header.i16(0);
    header.i16(kWriteVersion);
    header.i16(static_cast<int>(type));
    header.f64(magnitudeRange[0]);
    header.f64(magnitudeRange[1]);
    header.f64(phaseRange[0]);
    header.f64(phaseRange[1]);
    header.i16(floatData ? 1 : 0);
    header.i16(halfPlane ? 1 : 0);
    header.i16(width);
    header.i16(height);
    header.i16(record.sourceType);
    header.i16(record.area.left);
    header.i16(record.area.top);
    header.i16(record.area.right);
    header.i16(record.area.bottom);
    header.i16(frames.count);

    // Written whole beside the target and renamed over it only when every
    // frame is in: a save that fails leaves the old file as it was.
    vtbase::SafeFile out;
    if (out.open(NativePath(path)) != 0)
        return -1;
    if (!out.write(header.bytes().data(), header.bytes().size()))
        return -1;
    WaitCursor wait;
    for (int i = 0; i < frames.count; ++i) {
        const int frame = frames.first + i;
        if (!WriteFrame(out, magnitude, frame, height, rowBytes)
            || (floatData && !WriteFrame(out, phase, frame, height, rowBytes)))
            return -1; // the temporary file goes with `out`
    }
    return out.commit() == 0 ? 0 : -1;
}

CORIMG LoadData(HWND app, SpectrumRecord& record, const std::string& path)
{
    record.partner = -1;
    record.sourceWindow = nullptr;
    record.outputWindow = nullptr;
    record.kind = kMagnitude;
    record.patternDC = nullptr;
    record.patternOn = 0;
    record.cursorInside = 0;
    record.lastFrequency = -1.0;
    record.lastAngle = -1.0;

    InputFile in(path);
    if (!in.isOpen())
        return -1;
    Header h;
    switch (ReadHeader(in, h)) {
    case HeaderResult::ok:
        break;
    case HeaderResult::tooNew:
        Say(app, kTooNew);
        return -3;
    case HeaderResult::noLayout:
        Say(app, kNoLayout);
        return -1;
    case HeaderResult::damaged:
        Say(app, kDamaged);
        return -1;
    }
    // The data must be of the precision the Fourier library computes in.
    const bool floatEngine = OpxFftInit() != 0;
    if ((h.dataType == IMC_FLOAT) != floatEngine) {
        Say(app, kOtherPrecision);
        return -4;
    }
    if (!SizesFit(h, in.size())) {
        Say(app, kDamaged);
        return -1;
    }

    const int64_t dataWidth = DataWidth(h.floatData, h.halfPlane, h.width);
    const int64_t rowBytes = RowBytesOf(h.dataType, dataWidth);
    // Every byte of every frame is read before the images are handed out.
    corimg::ImageOwner first(CorImgCreateUnfilled(static_cast<int>(dataWidth), h.height, h.frames, h.dataType));
    if (!first)
        return first.get();
    corimg::ImageOwner second;
    if (h.floatData) {
        second.reset(CorImgCreateUnfilled(static_cast<int>(dataWidth), h.height, h.frames, h.dataType));
        if (!second)
            return -1;
    }
    if (LongOf(first.get(), COR_CTL_ROW_BYTES) != rowBytes)
        return -1;
    for (int frame = 0; frame < h.frames; ++frame) {
        if (!ReadFrame(in, first.get(), frame, h.height, static_cast<LONG>(rowBytes))
            || (h.floatData && !ReadFrame(in, second.get(), frame, h.height, static_cast<LONG>(rowBytes))))
            return -1;
    }
    if (h.floatData) {
        CorImgControl(first.get(), COR_CTL_SET_INTENSITY_RANGE, 0, 0, h.magnitude);
        CorImgControl(second.get(), COR_CTL_SET_INTENSITY_RANGE, 0, 0, h.phase);
    }

    record.floatData = h.floatData ? 1 : 0;
    record.halfPlane = h.halfPlane ? 1 : 0;
    record.sourceType = h.sourceType;
    record.area = h.area;
    record.partner = h.floatData ? second.release() : -1;
    return first.release();
}

} // namespace fft
