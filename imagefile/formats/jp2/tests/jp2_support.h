// What the JPEG 2000 tests share: images of known samples, PNM files for
// opj_compress and from opj_decompress, JP2 files assembled box by box
// around a codestream, and the remembered JPEG 2000 quality.
#pragma once

#include "format_support.h"

#include "vtproto/appmsg.h"
#include "vtutil/settings.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace jp2_test {

// The test main window, answering the settings key as the program does so
// that the remembered quality can be set.
inline WNDPROC& baseProc()
{
    static WNDPROC proc = nullptr;
    return proc;
}

inline LRESULT CALLBACK settingsMainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == MSG_APP_REQUEST && wParam == REQ_GET_REGISTRY_KEY && lParam) {
        std::snprintf(reinterpret_cast<char*>(lParam), REQ_REGISTRY_KEY_SIZE, "%s", "Software\\VistrelJp2Tests");
        return 1;
    }
    return CallWindowProc(baseProc(), hwnd, msg, wParam, lParam);
}

inline HWND window()
{
    static HWND w = [] {
        HWND main = format_test::mainWindow();
        baseProc() = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&settingsMainProc)));
        return main;
    }();
    return w;
}

// "LastJPEG2KQuality" of "FilePreferences", as the quality dialog stores it.
inline void setQuality(LONG quality)
{
    HKEY root = OpenRootKey(window(), 1, KEY_ALL_ACCESS);
    ASSERT_NE(root, nullptr);
    SetRegistryInt("FilePreferences", "LastJPEG2KQuality", quality, root);
    CloseRootKey(root);
}

using Sample = std::function<int(int x, int y, int c)>;

// A sample pattern that reaches every level of `bits`.
inline Sample pattern(int bits)
{
    return [bits](int x, int y, int c) { return (x * 37 + y * 101 + c * 89 + x * y * 13) % (1 << bits); };
}

inline int channelsOf(int type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48 ? 3 : 1;
}

inline bool wideType(int type)
{
    return type == IMC_GRAY12 || type == IMC_GRAY16 || type == IMC_RGB36 || type == IMC_RGB48;
}

// An image of the type with the samples of `f`.
inline CORIMG makeImage(int type, int width, int height, const Sample& f)
{
    const CORIMG image = CorImgCreateEx(width, height, 1, type, 0);
    if (image < 0)
        return image;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    const int channels = channelsOf(type);
    for (int y = 0; y < height; ++y) {
        void* row = CorImgGetRowPtr(area, y);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                const int v = f(x, y, c);
                if (wideType(type))
                    static_cast<uint16_t*>(row)[x * channels + c] = static_cast<uint16_t>(v);
                else
                    static_cast<uint8_t*>(row)[x * channels + c] = static_cast<uint8_t>(v);
            }
    }
    CorImgCloseArea(area);
    return image;
}

// The samples of frame 0, row after row, channel after channel.
inline std::vector<int> samplesOf(CORIMG image)
{
    std::vector<int> out;
    LONG type = -1;
    WORD size[2] = {};
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    if (!area)
        return out;
    const int channels = channelsOf(type);
    for (int y = 0; y < size[1]; ++y) {
        const void* row = CorImgGetRowPtr(area, y);
        for (int i = 0; i < size[0] * channels; ++i)
            out.push_back(wideType(type) ? static_cast<const uint16_t*>(row)[i] : static_cast<const uint8_t*>(row)[i]);
    }
    CorImgCloseArea(area);
    return out;
}

inline std::vector<int> samplesOf(int width, int height, int channels, const Sample& f)
{
    std::vector<int> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                out.push_back(f(x, y, c));
    return out;
}

// ---- PNM files (opj_compress reads them, opj_decompress writes them)
struct Pnm {
    int width = 0, height = 0, channels = 0, maxval = 0;
    std::vector<int> samples;
};

inline void writePnm(const std::string& path, int width, int height, int channels, int maxval, const Sample& f)
{
    std::string bytes = std::string(channels == 3 ? "P6" : "P5") + "\n" + std::to_string(width) + " "
        + std::to_string(height) + "\n" + std::to_string(maxval) + "\n";
    for (int v : samplesOf(width, height, channels, f)) {
        if (maxval > 255)
            bytes += static_cast<char>(v >> 8);
        bytes += static_cast<char>(v & 0xFF);
    }
    format_test::writeFile(path, bytes);
}

inline Pnm readPnm(const std::string& path)
{
    Pnm p;
    const std::string bytes = format_test::readFile(path);
    size_t at = 0;
    std::vector<int> fields;
    std::string magic;
    while (fields.size() < 3 && at < bytes.size()) {
        while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at])))
            ++at;
        if (at < bytes.size() && bytes[at] == '#') {
            while (at < bytes.size() && bytes[at] != '\n')
                ++at;
            continue;
        }
        size_t end = at;
        while (end < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[end])))
            ++end;
        const std::string word = bytes.substr(at, end - at);
        if (magic.empty())
            magic = word;
        else
            fields.push_back(std::atoi(word.c_str()));
        at = end;
    }
    if ((magic != "P5" && magic != "P6") || fields.size() < 3)
        return p;
    ++at; // the one blank after the maximum
    p.width = fields[0];
    p.height = fields[1];
    p.maxval = fields[2];
    p.channels = magic == "P6" ? 3 : 1;
    const size_t count = static_cast<size_t>(p.width) * p.height * p.channels;
    const size_t size = p.maxval > 255 ? 2 : 1;
    if (bytes.size() < at + count * size)
        return Pnm {};
    for (size_t i = 0; i < count; ++i) {
        const auto* b = reinterpret_cast<const uint8_t*>(bytes.data() + at + i * size);
        p.samples.push_back(size == 2 ? b[0] << 8 | b[1] : b[0]);
    }
    return p;
}

// Resolution levels opj_compress can give an image: 2^(levels - 1) must
// not exceed its smaller side; at most its default of 6.
inline std::string levelsOption(int width, int height)
{
    int levels = 1;
    while (levels < 6 && (std::min(width, height) >> levels) >= 1)
        ++levels;
    return " -n " + std::to_string(levels);
}

inline int run(const std::string& command)
{
    return std::system((command + " > /dev/null 2>&1").c_str());
}

// opj_decompress's reading of a file as PNM (empty when it fails).
inline Pnm opjDecoded(const std::string& path, const std::string& dir, int channels)
{
    const std::string out = dir + (channels == 3 ? "/opj_out.ppm" : "/opj_out.pgm");
    std::remove(out.c_str());
    if (run("opj_decompress -i '" + path + "' -o '" + out + "'") != 0)
        return Pnm {};
    return readPnm(out);
}

// ---- JP2 files assembled by hand
inline std::string be32(uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
inline std::string be16(uint16_t v)
{
    return {static_cast<char>(v >> 8), static_cast<char>(v)};
}
inline std::string box(const char* type, const std::string& content)
{
    return be32(static_cast<uint32_t>(content.size() + 8)) + type + content;
}

// The JP2 signature and file type boxes.
inline std::string jp2Start()
{
    return box("jP  ", "\x0D\x0A\x87\x0A") + box("ftyp", std::string("jp2 ") + be32(0) + "jp2 ");
}

// An image header box (bits as the depth byte: bits - 1).
inline std::string ihdr(uint32_t width, uint32_t height, uint16_t components, int bits)
{
    return box(
        "ihdr", be32(height) + be32(width) + be16(components) + static_cast<char>(bits - 1) + '\x07' + '\0' + '\0');
}

inline std::string colrEnumerated(uint32_t space)
{
    return box("colr", std::string("\x01\x00\x00", 3) + be32(space));
}

// A palette of `entries` rows of `columns` 8-bit values, and the
// component mapping that sends component 0 through each column.
inline std::string palette(const std::vector<std::vector<int>>& rows)
{
    const int columns = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    std::string pclr = be16(static_cast<uint16_t>(rows.size())) + static_cast<char>(columns);
    for (int c = 0; c < columns; ++c)
        pclr += '\x07';
    for (const auto& row : rows)
        for (int v : row)
            pclr += static_cast<char>(v);
    std::string cmap;
    for (int c = 0; c < columns; ++c)
        cmap += be16(0) + '\x01' + static_cast<char>(c);
    return box("pclr", pclr) + box("cmap", cmap);
}

inline std::string jp2File(const std::string& header, const std::string& codestream)
{
    return jp2Start() + box("jp2h", header) + box("jp2c", codestream);
}

} // namespace jp2_test
