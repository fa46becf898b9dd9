// Asks the scikit-image script oracle/levels.py a table of requests at once
// and reads its answers back (one line of values per request).
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace levels_oracle {

inline bool present()
{
    return std::system("/usr/bin/python3 -c 'import numpy, skimage.exposure' >/dev/null 2>&1") == 0;
}

inline std::string script()
{
    const std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/oracle/levels.py";
}

template<typename T> std::string list(const std::vector<T>& values)
{
    std::ostringstream s;
    s << '[';
    for (size_t i = 0; i < values.size(); ++i)
        s << (i ? "," : "") << values[i];
    s << ']';
    return s.str();
}

// The answers in the order of the requests (JSON objects); empty when the
// oracle failed.
inline std::vector<std::vector<double>> ask(const std::vector<std::string>& requests)
{
    const std::string input = "/tmp/lut_levels_oracle_" + std::to_string(getpid()) + ".jsonl";
    {
        std::ofstream out(input);
        for (const std::string& r : requests)
            out << r << '\n';
    }
    std::vector<std::vector<double>> answers;
    FILE* p = popen(("/usr/bin/python3 " + script() + " < " + input).c_str(), "r");
    if (!p)
        return {};
    std::string text;
    char buffer[65536];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;)
        text.append(buffer, n);
    const int status = pclose(p);
    std::remove(input.c_str());
    if (status != 0)
        return {};
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream values(line);
        std::vector<double> v;
        for (double x; values >> x;)
            v.push_back(x);
        answers.push_back(std::move(v));
    }
    if (answers.size() != requests.size())
        return {};
    return answers;
}

inline std::string rescale(const std::vector<int>& levels, int inLow, int inHigh, double outFirst, double outLast)
{
    std::ostringstream s;
    s.precision(17);
    s << "{\"op\":\"rescale\",\"levels\":" << list(levels) << ",\"in\":[" << inLow << ',' << inHigh << "],\"out\":["
      << outFirst << ',' << outLast << "]}";
    return s.str();
}

inline std::string equalize(const char* dtype, const std::vector<int>& pixels)
{
    return std::string("{\"op\":\"equalize\",\"dtype\":\"") + dtype + "\",\"pixels\":" + list(pixels) + "}";
}

// What the table must give for a level from the oracle's value of the
// line there: the oracle's own rounding error (about 1e-13) is taken off a
// value that is a whole number, then the value is truncated toward zero
// and clipped into 0-255, or wrapped to its low 8 bits.
inline int partRounding(double v, bool wrap)
{
    const double whole = std::round(v);
    const long long n = std::llround(std::trunc(std::fabs(v - whole) < 1e-6 ? whole : v));
    if (n >= 0 && n <= 255)
        return int(n);
    if (wrap)
        return int(static_cast<unsigned long long>(n) & 0xFF);
    return n < 0 ? 0 : 255;
}

} // namespace levels_oracle
