// What the AVI tests share: files made by the ffmpeg program, its decoding
// of a file to raw frames and ffprobe's words on it (the independent
// readers), images with known pixels, and their rows.
#pragma once

#include "format_support.h"
#include "load_probe.h"

#include "corimg.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace avi_test {

using format_test::frameCount;
using format_test::imageType;

inline int run(const std::string& command)
{
    return std::system(command.c_str());
}

inline std::string quoted(const std::string& path)
{
    return "'" + path + "'";
}

// testsrc (sharp bars, digits and a moving gradient) of `size` at `rate`
// frames a second, `frames` frames, through the ffmpeg program with its own
// encoder `codec` (extra: more output options).
inline bool ffmpegClip(const std::string& path, const std::string& codec, int frames, const std::string& rate = "25",
    const std::string& size = "64x48", const std::string& extra = "")
{
    return run("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=" + size + ":rate=" + rate + " -frames:v "
               + std::to_string(frames) + " -c:v " + codec + " " + extra + " " + quoted(path))
        == 0;
}

// The file's video decoded by the ffmpeg program to raw frames (pixel format
// "rgb24" or "gray"), all frames one after another.
inline std::string ffmpegFrames(const std::string& path, const std::string& pixelFormat)
{
    return format_test::commandOutput("ffmpeg -nostdin -loglevel error -i " + quoted(path) + " -f rawvideo -pix_fmt "
        + pixelFormat + " - 2>/dev/null");
}

// An entry of the first video stream as ffprobe gives it ("r_frame_rate",
// "codec_name", "nb_frames" ...).
inline std::string ffprobeEntry(const std::string& path, const std::string& entry)
{
    std::string out = format_test::commandOutput("ffprobe -v error -select_streams v:0 -show_entries stream=" + entry
        + " -of default=noprint_wrappers=1:nokey=1 " + quoted(path) + " 2>/dev/null");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

inline int samplesOf(int type)
{
    return type == IMC_RGB ? 3 : 1;
}

// The frames of an image of 8-bit samples, rows without padding, frame
// after frame (as the ffmpeg program writes raw frames).
inline std::string imageBytes(CORIMG image)
{
    WORD size[2] = {};
    LONG type = 0, frames = 0;
    CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    const size_t row = static_cast<size_t>(size[0]) * samplesOf(type);
    std::string out;
    for (LONG f = 0; f < frames; ++f) {
        CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, f);
        if (!area)
            return {};
        for (int y = 0; y < size[1]; ++y)
            out.append(static_cast<const char*>(CorImgGetRowPtr(area, y)), row);
        CorImgCloseArea(area);
    }
    return out;
}

// A pattern that differs in every sample, row and frame, and in every
// channel of colour images.
inline uint8_t patternSample(int frame, int x, int y, int channel)
{
    return static_cast<uint8_t>(x * 7 + y * 13 + frame * 31 + channel * 85 + ((x * y) & 15));
}

// A smooth pattern for the lossy compressors.
inline uint8_t smoothSample(int frame, int x, int y, int channel)
{
    return static_cast<uint8_t>(20 + x * 2 + y * 2 + frame * 4 + channel * 25);
}

using Pattern = uint8_t (*)(int, int, int, int);

// An image of `frames` frames of the pattern, its working range all
// frames, and the frame interval `interval` (no tag when negative).
inline CORIMG patternImage(int width, int height, int frames, int type, Pattern pattern, long interval = -1)
{
    const CORIMG image = CorImgCreateEx(width, height, frames, type, 0);
    if (image < 0)
        return image;
    const int samples = samplesOf(type);
    for (int f = 0; f < frames; ++f) {
        CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, f);
        for (int y = 0; y < height; ++y) {
            auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < samples; ++c)
                    row[x * samples + c] = pattern(f, x, y, c);
        }
        CorImgCloseArea(area);
    }
    COR_FRAME_RANGE all {0, frames, 1};
    CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &all);
    if (interval >= 0) {
        const uint32_t value = static_cast<uint32_t>(interval);
        CorImgSetData(image, &value, sizeof value, -883);
    }
    return image;
}

// The green samples of rgb24 frames: the grey of grey frames decoded as
// colour (ffmpeg's own conversion of 8-bit palette frames to grey rounds
// through luma, so grey files are compared as colour).  `spread` gets the
// largest difference between the channels of one pixel.
inline std::string greenOf(const std::string& rgb, int* spread = nullptr)
{
    std::string grey;
    int most = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const int r = static_cast<uint8_t>(rgb[i]), g = static_cast<uint8_t>(rgb[i + 1]),
                  b = static_cast<uint8_t>(rgb[i + 2]);
        most = std::max({most, std::abs(r - g), std::abs(b - g)});
        grey += rgb[i + 1];
    }
    if (spread)
        *spread = most;
    return grey;
}

// Peak signal to noise ratio of b against a in dB (inf when equal).
inline double psnr(const std::string& a, const std::string& b)
{
    if (a.size() != b.size() || a.empty())
        return 0.0;
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<double>(static_cast<uint8_t>(a[i])) - static_cast<uint8_t>(b[i]);
        sum += d * d;
    }
    if (sum == 0.0)
        return INFINITY;
    return 10.0 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(a.size())));
}

inline std::string fileNameOf(CORIMG image)
{
    char name[COR_MAX_PATH] = {};
    CorImgControl(image, COR_CTL_FILE_NAME, 0, sizeof name, name);
    return name;
}

// A tag's 32-bit values; empty when the image has no such tag.
inline std::vector<int32_t> tagValues(CORIMG image, LONG tag)
{
    LONG size = 0;
    if (CorImgGetDataSize(image, tag, &size) != 0 || size <= 0)
        return {};
    std::vector<int32_t> values((static_cast<size_t>(size) + 3) / 4);
    CorImgGetData(image, tag, values.data());
    return values;
}

inline std::string tagText(CORIMG image, LONG tag)
{
    LONG size = 0;
    if (CorImgGetDataSize(image, tag, &size) != 0 || size <= 0)
        return {};
    std::string text(static_cast<size_t>(size), '\0');
    CorImgGetData(image, tag, text.data());
    return text.substr(0, text.find('\0'));
}

// The 8-bit pages of a TIFF file read with libtiff, each its rows without
// padding; none when the file is missing or holds other depths.
inline std::vector<std::string> tiffPages(const std::string& path)
{
    std::vector<std::string> pages;
    TIFFSetErrorHandler(nullptr);
    TIFF* tif = format_test::openTiffToRead(path);
    if (!tif)
        return pages;
    do {
        uint32_t width = 0, height = 0;
        uint16_t bits = 0, samples = 1;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
        if (bits != 8)
            break;
        std::string row(static_cast<size_t>(TIFFScanlineSize(tif)), '\0');
        std::string page;
        for (uint32_t y = 0; y < height; ++y) {
            if (TIFFReadScanline(tif, row.data(), y, 0) < 0)
                break;
            page.append(row, 0, static_cast<size_t>(width) * samples);
        }
        pages.push_back(page);
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return pages;
}

// One call of a savingCasesMacro: the case's name, the call whose result
// it prints, and whether a document it opened is saved.
struct SavingCall {
    std::string name, call;
    bool save = true;
};

// A macro running `prologue`, then each call in turn: its result printed
// under "[name]" as "r <value>", and a document it opened saved to
// savedCase(dir, i) and closed.
inline std::string savingCasesMacro(
    const std::string& dir, const std::vector<SavingCall>& calls, const std::string& prologue = "")
{
    std::string macro = "Sub Main\r\n Dim r As Long\r\n" + prologue;
    for (size_t i = 0; i < calls.size(); ++i) {
        macro += " Print \"[" + calls[i].name + "]\"\r\n";
        macro += " r = " + calls[i].call + "\r\n";
        macro += " Print \"r \" & CStr(r)\r\n";
        if (!calls[i].save)
            continue;
        macro += " If r >= 0 Then\r\n";
        macro += "  Print \"saved \" & CStr(VtWsSaveAs(\"" + dir + "/out" + std::to_string(i) + ".tif\", \"tif\"))\r\n";
        macro += "  r = VtDocClose()\r\n";
        macro += " End If\r\n";
    }
    return macro + "End Sub\r\n";
}

// Where savingCasesMacro saved the document of case i.
inline std::string savedCase(const std::string& dir, size_t i)
{
    return dir + "/out" + std::to_string(i) + ".tif";
}

// The result the case `name` of a savingCasesMacro printed; none when the
// output holds no such case.
inline std::optional<std::string> caseResult(const std::string& out, const std::string& name)
{
    const std::string head = "[" + name + "]\nr ";
    const size_t at = out.find(head);
    if (at == std::string::npos)
        return std::nullopt;
    const size_t from = at + head.size();
    return out.substr(from, out.find('\n', from) - from);
}

// The calls run in one savingCasesMacro, which must end well, and each
// case's printed result in `results` (in the order of the calls); `o` the
// run's output.
inline void runSavingCases(const std::string& dir, const std::vector<SavingCall>& calls, batch_run::Outcome& o,
    std::vector<std::string>& results, const std::string& prologue = "")
{
    o = format_test::runMacro(dir, savingCasesMacro(dir, calls, prologue));
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    results.clear();
    for (const SavingCall& c : calls) {
        const std::optional<std::string> printed = caseResult(o.out, c.name);
        ASSERT_TRUE(printed.has_value()) << c.name << "\n" << o.out;
        results.push_back(*printed);
    }
}

} // namespace avi_test
