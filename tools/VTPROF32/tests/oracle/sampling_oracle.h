// Images with known samples for the profile tests, and the answers of
// scikit-image and numpy about them (sampling.py beside this file).
//
//     TestImage im(IMC_GRAY16, 64, 48);        // seeded samples
//     Oracle o = Ask(im, {"line 3 5 50 5"});   // one question a line
//     o.at(0, "v")                             // numpy's samples
#pragma once

#include "batch_run.h"
#include "profile.h"

#include "corimg.h"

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

namespace proforacle {

inline int ChannelsOf(int type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48 ? 3 : 1;
}

inline const char* DtypeOf(int type)
{
    switch (type) {
    case IMC_GRAY:
    case IMC_RGB:
        return "uint8";
    case IMC_FLOAT:
        return "float32";
    default:
        return "uint16";
    }
}

inline const char* TypeName(int type)
{
    switch (type) {
    case IMC_GRAY:
        return "8-bit";
    case IMC_GRAY16:
        return "16-bit";
    case IMC_FLOAT:
        return "float";
    case IMC_RGB:
        return "RGB";
    case IMC_RGB48:
        return "RGB48";
    default:
        return "other";
    }
}

// An image of the core with seeded samples over the type's whole range
// (float: -1000 .. 1000 with fractions), freed at the end of the test.
class TestImage {
public:
    TestImage(int type, int width, int height, unsigned seed = 77)
        : m_type(type)
        , m_width(width)
        , m_height(height)
    {
        m_image = CorImgCreate(width, height, type, 0);
        if (m_image < 0)
            return;
        std::mt19937 rng(seed);
        ForEachSample([&](void* p) {
            if (m_type == IMC_FLOAT)
                Put(p, double(int(rng() % 2000001) - 1000000) / 1000.0);
            else
                Put(p, double(rng() & (m_type == IMC_GRAY || m_type == IMC_RGB ? 0xFF : 0xFFFF)));
        });
    }
    ~TestImage()
    {
        if (m_image >= 0)
            CorImgFree(m_image);
    }
    TestImage(const TestImage&) = delete;
    TestImage& operator=(const TestImage&) = delete;

    CORIMG handle() const { return m_image; }
    int type() const { return m_type; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int channels() const { return ChannelsOf(m_type); }

    // Sets every sample of the pixels in the inclusive rectangle to `value`
    // (float images take NaN too).
    void Fill(RECT r, double value)
    {
        for (LONG y = r.top; y <= r.bottom; ++y)
            for (LONG x = r.left; x <= r.right; ++x)
                for (int c = 0; c < channels(); ++c)
                    Set(int(x), int(y), c, value);
    }

    void Set(int x, int y, int c, double value)
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            return;
        const RECT one {x, y, x, y};
        CORAREA area = CorImgOpenArea(m_image, COR_ACCESS_READWRITE, &one);
        if (!area)
            return;
        Put(static_cast<uint8_t*>(CorImgGetRowPtr(area, 0)) + size_t(c) * SampleBytes(), value);
        CorImgCloseArea(area);
    }

    // The samples row after row in the native layout, for numpy.
    bool WriteRaw(const std::string& path) const
    {
        std::ofstream f(path, std::ios::binary);
        const RECT all {0, 0, m_width - 1, m_height - 1};
        CORAREA area = CorImgOpenArea(m_image, COR_ACCESS_READ, &all);
        if (!area)
            return false;
        const size_t bytes = size_t(m_width) * size_t(channels()) * SampleBytes();
        for (int y = 0; y < m_height; ++y)
            f.write(static_cast<const char*>(CorImgGetRowPtr(area, y)), std::streamsize(bytes));
        CorImgCloseArea(area);
        return bool(f);
    }

private:
    size_t SampleBytes() const { return m_type == IMC_GRAY || m_type == IMC_RGB ? 1 : m_type == IMC_FLOAT ? 4 : 2; }

    void Put(void* p, double value) const
    {
        switch (m_type) {
        case IMC_GRAY:
        case IMC_RGB:
            *static_cast<uint8_t*>(p) = uint8_t(value);
            break;
        case IMC_FLOAT:
            *static_cast<float*>(p) = float(value);
            break;
        default:
            *static_cast<uint16_t*>(p) = uint16_t(value);
            break;
        }
    }

    template<typename F> void ForEachSample(F&& f)
    {
        const RECT all {0, 0, m_width - 1, m_height - 1};
        CORAREA area = CorImgOpenArea(m_image, COR_ACCESS_READWRITE, &all);
        if (!area)
            return;
        const size_t n = size_t(m_width) * size_t(channels());
        for (int y = 0; y < m_height; ++y) {
            auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
            for (size_t i = 0; i < n; ++i)
                f(row + i * SampleBytes());
        }
        CorImgCloseArea(area);
    }

    int m_type;
    int m_width;
    int m_height;
    CORIMG m_image = -1;
};

// The answers to the questions, by question number and key.
struct Oracle {
    bool ran = false;
    std::string text; // as printed, for failure messages
    std::map<int, std::map<std::string, std::vector<double>>> answers;

    const std::vector<double>& at(int question, const std::string& key) const
    {
        static const std::vector<double> none;
        const auto q = answers.find(question);
        if (q == answers.end())
            return none;
        const auto k = q->second.find(key);
        return k == q->second.end() ? none : k->second;
    }
};

// The Debian Python with numpy and scikit-image, "" when it lacks them.
inline std::string Python()
{
    for (const char* p : {"/usr/bin/python3", "python3"}) {
        const std::string probe = std::string(p) + " -c 'import numpy, skimage' >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0)
            return p;
    }
    return "";
}

// A folder of its own for one test's files, removed at the end.
class Scratch {
public:
    Scratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vtprof-XXXXXX").string();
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

inline Oracle Ask(const TestImage& im, const std::vector<std::string>& questions)
{
    Oracle o;
    const std::string py = Python();
    if (py.empty())
        return o;
    const Scratch scratch;
    const std::string raw = scratch.file("image.raw"), asked = scratch.file("questions.txt");
    if (!im.WriteRaw(raw))
        return o;
    {
        std::ofstream q(asked);
        for (const std::string& s : questions)
            q << s << '\n';
    }
    std::ostringstream cmd;
    cmd << py << " '" << VTPROF32_ORACLE_DIR << "/sampling.py' '" << raw << "' " << im.width() << ' ' << im.height()
        << ' ' << im.channels() << ' ' << DtypeOf(im.type()) << " '" << asked << "'";
    int status = 0;
    o.text = batch_run::capture(cmd.str(), status);
    if (status != 0)
        return o;
    std::istringstream in(o.text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        int index = -1;
        std::string key, word;
        if (!(l >> index >> key))
            continue;
        std::vector<double>& v = o.answers[index][key];
        while (l >> word)
            v.push_back(std::strtod(word.c_str(), nullptr));
    }
    o.ran = true;
    return o;
}

// Samples compared as numpy gives them: equal, or both NaN.
inline bool SameSample(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// A record on `image` with the given geometry, band and function, its path
// set; the fault of SetProfilePath is returned through `fault`.
inline vtprof::ProfileFault Prepare(vtprof::ProfileRecord& rec, CORIMG image, RECT path,
    vtprof::ProfileGeometry geometry = vtprof::ProfileGeometry::Line,
    vtprof::ThickType thick = vtprof::ThickType::Normal,
    vtprof::ThickFunction function = vtprof::ThickFunction::Average)
{
    rec.geometry = geometry;
    rec.thickType = thick;
    rec.thickFunction = function;
    if (const vtprof::ProfileFault f = vtprof::SetProfileImage(rec, image); f != vtprof::ProfileFault::None)
        return f;
    return vtprof::SetProfilePath(rec, path);
}

inline std::string Words(const RECT& r)
{
    std::ostringstream s;
    s << r.left << ' ' << r.top << ' ' << r.right << ' ' << r.bottom;
    return s.str();
}

// The machine made small for a test: VISTREL_MEMORY_MB=64 leaves the image
// core no room for any block (64 MB stay for the rest of the program).
class NoRoom {
public:
    NoRoom() { setenv("VISTREL_MEMORY_MB", "64", 1); }
    ~NoRoom() { unsetenv("VISTREL_MEMORY_MB"); }
    NoRoom(const NoRoom&) = delete;
    NoRoom& operator=(const NoRoom&) = delete;
};

} // namespace proforacle
