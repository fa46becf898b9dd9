// Images with known samples for the histogram tests, and numpy's answers
// about them (histo.py beside this file).
//
//     HistoImage im(IMC_GRAY16, 40, 30);            // seeded samples
//     im.SetAoi({{2, 3, 20, 9}, {25, 0, 39, 29}});  // a union of rectangles
//     const Answer a = AskNumpy(im, "int:65536 256 0 25 230 0 0");
//     a.at("counts")                                 // numpy's counts
#pragma once

#include "batch_run.h"

#include "corimg.h"
#include "opxaoi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace histooracle {

inline int ChannelsOf(int type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48 ? 3 : 1;
}

// The top value of a type's samples (float: none, 0).
inline uint32_t TopOf(int type)
{
    switch (type) {
    case IMC_BILEVEL:
        return 1;
    case IMC_GRAY:
    case IMC_PALETTE:
    case IMC_RGB:
        return 255;
    case IMC_GRAY12:
    case IMC_RGB36:
        return 4095;
    case IMC_GRAY16:
    case IMC_RGB48:
        return 65535;
    default:
        return 0;
    }
}

// An image of the core whose samples the test knows: seeded over the
// type's whole range (float: -0.25 .. 1.25 with fractions) or set one by
// one; freed at the end of the test.
class HistoImage {
public:
    HistoImage(int type, int width, int height, unsigned seed = 79)
        : m_type(type)
        , m_width(width)
        , m_height(height)
        , m_samples(size_t(width) * size_t(height) * size_t(ChannelsOf(type)))
    {
        m_image = CorImgCreate(width, height, type, 0);
        std::mt19937 rng(seed);
        for (double& s : m_samples) {
            if (type == IMC_FLOAT)
                s = double(int(rng() % 1500001) - 250000) / 1000000.0;
            else
                s = double(rng() % (TopOf(type) + 1));
        }
        Store();
    }
    ~HistoImage()
    {
        if (m_image >= 0)
            CorImgFree(m_image);
    }
    HistoImage(const HistoImage&) = delete;
    HistoImage& operator=(const HistoImage&) = delete;

    CORIMG handle() const { return m_image; }
    int type() const { return m_type; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int channels() const { return ChannelsOf(m_type); }
    double& at(int x, int y, int c = 0)
    {
        return m_samples[(size_t(y) * size_t(m_width) + size_t(x)) * size_t(channels()) + size_t(c)];
    }

    // Every sample becomes `value`.
    void FillAll(double value)
    {
        for (double& s : m_samples)
            s = value;
    }

    // Writes the samples into the core image (after changes through at()).
    void Store()
    {
        if (m_image < 0)
            return;
        const RECT all {0, 0, m_width - 1, m_height - 1};
        CORAREA area = CorImgOpenArea(m_image, COR_ACCESS_READWRITE, &all);
        if (!area)
            return;
        const int c = channels();
        for (int y = 0; y < m_height; ++y) {
            auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
            const double* s = &m_samples[size_t(y) * size_t(m_width) * size_t(c)];
            for (int i = 0; i < m_width * c; ++i) {
                switch (m_type) {
                case IMC_BILEVEL:
                    if (i % 8 == 0)
                        row[i / 8] = 0;
                    if (s[i] > 0)
                        row[i / 8] = uint8_t(row[i / 8] | (0x80 >> (i % 8)));
                    break;
                case IMC_GRAY:
                case IMC_PALETTE:
                case IMC_RGB:
                    row[i] = uint8_t(s[i]);
                    break;
                case IMC_FLOAT: {
                    const float f = float(s[i]);
                    std::memcpy(row + 4 * i, &f, 4);
                    break;
                }
                default: {
                    const uint16_t w = uint16_t(s[i]);
                    std::memcpy(row + 2 * i, &w, 2);
                    break;
                }
                }
            }
        }
        CorImgCloseArea(area);
    }

    // The area of interest: the union of the inclusive rectangles; none
    // clears it.
    void SetAoi(const std::vector<RECT>& rects)
    {
        m_aoi = rects;
        AOISHAPE shape = nullptr;
        for (const RECT& r : rects)
            shape = OpxAoiCombine(shape, &r, 0, AOI_KIND_RECT);
        OpxAoiSetImageAoi(m_image, shape);
        if (shape)
            OpxAoiFree(shape);
    }
    const std::vector<RECT>& aoi() const { return m_aoi; }

    // The samples as float64, for numpy (float images: as the core stores
    // them, in 32 bits).
    bool WriteRaw(const std::string& path) const
    {
        std::ofstream f(path, std::ios::binary);
        for (double s : m_samples) {
            if (m_type == IMC_FLOAT)
                s = double(float(s));
            f.write(reinterpret_cast<const char*>(&s), sizeof s);
        }
        return bool(f);
    }

private:
    int m_type;
    int m_width;
    int m_height;
    CORIMG m_image = -1;
    std::vector<double> m_samples;
    std::vector<RECT> m_aoi;
};

class Scratch {
public:
    Scratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vthist-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_dir = pattern;
    }
    ~Scratch()
    {
        std::error_code ec;
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::string file(const std::string& name) const { return m_dir + "/" + name; }

private:
    std::string m_dir;
};

inline bool HaveNumpy()
{
    static const bool have = std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") == 0;
    return have;
}

// One answer of histo.py: its lines by their first word.
struct Answer {
    bool ran = false;
    std::string text;
    std::map<std::string, std::vector<double>> lines;
    const std::vector<double>& at(const std::string& key) const
    {
        static const std::vector<double> none;
        const auto it = lines.find(key);
        return it == lines.end() ? none : it->second;
    }
};

// Asks histo.py one question about the image (see histo.py for its
// words); the image's area of interest is added as RECT words.
inline Answer AskNumpy(const HistoImage& im, std::string question)
{
    Answer a;
    for (const RECT& r : im.aoi())
        question += " RECT " + std::to_string(r.left) + ' ' + std::to_string(r.top) + ' ' + std::to_string(r.right)
            + ' ' + std::to_string(r.bottom);
    const Scratch scratch;
    const std::string raw = scratch.file("image.raw"), asked = scratch.file("question.txt");
    if (!im.WriteRaw(raw))
        return a;
    batch_run::writeText(asked, question + "\n");
    const std::string cmd = "/usr/bin/python3 '" + std::string(VTHIST32_ORACLE_DIR) + "/histo.py' '" + raw + "' "
        + std::to_string(im.width()) + ' ' + std::to_string(im.height()) + ' ' + std::to_string(im.channels()) + " < '"
        + asked + "' 2>&1";
    int status = 0;
    a.text = batch_run::capture(cmd, status);
    if (status != 0)
        return a;
    std::istringstream in(a.text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key, word;
        words >> key;
        if (key == "end") {
            a.ran = true;
            break;
        }
        std::vector<double>& v = a.lines[key];
        while (words >> word)
            v.push_back(std::strtod(word.c_str(), nullptr));
    }
    return a;
}

} // namespace histooracle
