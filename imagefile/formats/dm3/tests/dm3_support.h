// What the DM3 reader's tests share: files made by the independent
// generator beside this header (dm3gen.py, with the generator's own pixel
// values as the expected ones), loads by the DM3 row whatever the file's
// extension, and an image's pixels, ranges and calibration as numbers.
#pragma once

#include "load_probe.h"

#include "corimg.h"
#include "opxcal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace dm3_test {

constexpr const char* kPython = "/usr/bin/python3";

inline std::string shellQuoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline std::string generatorPath()
{
    const std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/dm3gen.py";
}

// A file the generator wrote and the values of its images (thumbnails
// left out, in ImageList order, dimension 0 fastest).
struct Generated {
    std::string path;
    std::vector<double> values;
    std::string output; // the generator's words, for failure messages
    bool ok = false;
};

// `description` is the generator's JSON without its "expect" key (added here).
inline Generated generate(const std::string& dir, const std::string& name, std::string description)
{
    Generated g;
    g.path = dir + "/" + name;
    const std::string expect = g.path + ".expect";
    const size_t close = description.find_last_of('}');
    description.insert(close, ", \"expect\": \"" + expect + "\"");
    const std::string json = g.path + ".json";
    format_test::writeFile(json, description);
    g.output = format_test::commandOutput(std::string(kPython) + " " + shellQuoted(generatorPath()) + " "
        + shellQuoted(json) + " " + shellQuoted(g.path) + " 2>&1");
    const std::string bytes = format_test::readFile(expect);
    g.values.resize(bytes.size() / 8);
    // The expect file is little-endian float64, as the host is.
    std::memcpy(g.values.data(), bytes.data(), g.values.size() * 8);
    g.ok = format_test::fileExists(g.path) && !bytes.empty();
    return g;
}

inline LONG dm3Index()
{
    return StdFileFormatIndexFromExt("dm3");
}

// A load through the dispatcher by the DM3 row, frames `first` and `count`
// as a macro gives them; the error output kept.
inline format_test::Refusal loadDm3(
    const std::string& path, LONG first = 0, LONG count = -2, LONG target = -1, ProgressCallback progress = nullptr)
{
    LoadRequest request = format_test::loadRequest(path, first, count);
    request.FormatIndex = dm3Index();
    testing::internal::CaptureStderr();
    format_test::Refusal r;
    r.result = LoadImageFile(format_test::mainWindow(), &request, target, progress);
    r.words = testing::internal::GetCapturedStderr();
    return r;
}

using format_test::frameCount;
using format_test::imageSize;
using format_test::imageType;
using format_test::pixelsOf;

// `count` values from `from` of the generator's values, as an image of
// `type` holds them (single precision for real images).
inline std::vector<double> expected(const std::vector<double>& values, size_t from, size_t count, LONG type)
{
    std::vector<double> out;
    for (size_t i = from; i < from + count && i < values.size(); ++i)
        out.push_back(type == IMC_FLOAT ? static_cast<double>(static_cast<float>(values[i])) : values[i]);
    return out;
}

inline std::pair<double, double> intensityRange(CORIMG image)
{
    double range[2] = {NAN, NAN};
    CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range);
    return {range[0], range[1]};
}

inline COR_DISPLAY_RANGE displayRange(CORIMG image)
{
    COR_DISPLAY_RANGE range {};
    CorImgControl(image, COR_CTL_DISPLAY_RANGE, 0, 0, &range);
    return range;
}

inline std::string commentOf(CORIMG image)
{
    char text[4096] = {};
    CorImgControl(image, COR_CTL_COMMENT, 0, sizeof text, text);
    return text;
}

} // namespace dm3_test
