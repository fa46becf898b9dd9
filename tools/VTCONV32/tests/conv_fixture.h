// Images of known samples for the conversion engine, read back sample by
// sample, and numpy as the oracle of the expected samples.
#pragma once

#include "corimg.h"
#include "corimg_unfilled.h"
#include "engine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace convtest {

inline int channelsOf(int type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48 ? 3 : 1;
}

inline bool wide(int type)
{
    return type == IMC_GRAY12 || type == IMC_GRAY16 || type == IMC_RGB36 || type == IMC_RGB48;
}

// A one-row image per frame: frame f holds samples[f].
inline CORIMG makeImage(int type, const std::vector<std::vector<int>>& frames, int height = 1)
{
    const int width = static_cast<int>(frames[0].size()) / channelsOf(type);
    const CORIMG image = CorImgCreateEx(width, height, static_cast<int>(frames.size()), type, 0);
    for (size_t f = 0; f < frames.size() && image >= 0; ++f) {
        const CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, static_cast<int>(f));
        std::vector<WORD> words(frames[f].begin(), frames[f].end());
        std::vector<BYTE> bytes(frames[f].begin(), frames[f].end());
        for (int y = 0; y < height; ++y)
            CorImgWriteRow(area, y, wide(type) ? static_cast<const void*>(words.data()) : bytes.data(), 0);
        CorImgCloseArea(area);
    }
    return image;
}

inline std::vector<int> samplesOf(CORIMG image, int frame = 0, int row = 0)
{
    LONG type = -1;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    const CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, frame);
    if (!area)
        return {};
    RECT r {};
    CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &r);
    const int n = (r.right - r.left + 1) * channelsOf(static_cast<int>(type));
    std::vector<int> out;
    if (wide(static_cast<int>(type))) {
        std::vector<WORD> w(static_cast<size_t>(n));
        CorImgReadRow(area, row, w.data(), 0);
        out.assign(w.begin(), w.end());
    } else {
        std::vector<BYTE> b(static_cast<size_t>(n));
        CorImgReadRow(area, row, b.data(), 0);
        out.assign(b.begin(), b.end());
    }
    CorImgCloseArea(area);
    return out;
}

inline LONG typeOf(CORIMG image)
{
    LONG type = -1;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    return type;
}

inline bool numpyPresent()
{
    return std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") == 0;
}

// Runs a Python script (the file /tmp/<tag>_<process>.py while it runs)
// and answers its output lines, each read as integers.
template<typename T = int> std::vector<std::vector<T>> pythonLines(const std::string& script, const char* tag)
{
    const std::string path = "/tmp/" + std::string(tag) + "_" + std::to_string(getpid()) + ".py";
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        std::fputs(script.c_str(), f);
        std::fclose(f);
    }
    std::vector<std::vector<T>> out;
    FILE* p = popen(("/usr/bin/python3 " + path + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    std::string text;
    char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, p)) > 0;)
        text.append(chunk, n);
    pclose(p);
    std::remove(path.c_str());
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::vector<T> v;
        for (T x; in >> x;)
            v.push_back(x);
        out.push_back(v);
    }
    return out;
}

// numpy's answer to each expression over its samples `a` (int64): one
// line of integers per case.
inline std::vector<std::vector<int>> oracle(const std::vector<std::pair<std::vector<int>, std::string>>& cases)
{
    std::string script = "import numpy as np\n";
    for (const auto& [samples, expression] : cases) {
        script += "a = np.array([";
        for (int v : samples)
            script += std::to_string(v) + ",";
        script += "], dtype=np.int64)\n";
        script += "print(' '.join(str(int(v)) for v in np.asarray(" + expression + ").flatten()))\n";
    }
    return pythonLines(script, "conv_oracle");
}

// Resets the engine's failure hook and counts for each test.
class ConvFixture : public ::testing::Test {
protected:
    // New images the engine makes unfilled start with a pattern that shows
    // wherever it left a byte unwritten.
    void SetUp() override
    {
        conv::Hook() = {};
        CorImgSetUnfilledPattern(0xA5);
    }
    void TearDown() override
    {
        CorImgSetUnfilledPattern(-1);
        for (CORIMG i : m_images)
            CorImgFree(i);
        conv::Hook() = {};
    }
    CORIMG keep(CORIMG image)
    {
        if (image >= 0)
            m_images.push_back(image);
        return image;
    }
    CORAREA whole(CORIMG image) { return CorImgOpenArea(image, COR_ACCESS_READ, nullptr); }

private:
    std::vector<CORIMG> m_images;
};

} // namespace convtest
