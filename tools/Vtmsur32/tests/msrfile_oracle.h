// The Python reader of measurement files (oracle/msr_reader.py), written
// from the file's layout alone, run on files the tests wrote, and the
// lines it answers as the tests expect them from what they saved.
#pragma once

#include "batch_run.h"
#include "msrfile.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace msrtest {

// The reader's lines for the files, one block of lines a file.
inline std::string ReadWithOracle(const std::vector<std::string>& paths, int& status)
{
    std::string command = "/usr/bin/python3 '" + std::string(VTMSUR32_ORACLE_DIR) + "/msr_reader.py'";
    for (const std::string& p : paths)
        command += " '" + p + "'";
    return batch_run::capture(command + " 2>&1", status);
}

// A record with its stored and loaded data code the same.
inline vtmsur::msrfile::FeatureRecord Record(int32_t kind, uint32_t id, std::string name, int32_t code,
    std::vector<int32_t> points, std::vector<uint32_t> sources = {}, std::vector<uint32_t> outlines = {})
{
    vtmsur::msrfile::FeatureRecord r;
    r.kind = kind;
    r.id = id;
    r.name = std::move(name);
    r.dataCode = r.storedDataCode = code;
    r.points = std::move(points);
    r.sources = std::move(sources);
    r.outlineSizes = std::move(outlines);
    return r;
}

inline void WriteMsrFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::string Hex(const std::string& text)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out.empty() ? "-" : out;
}

template<typename T> std::string Counted(const char* word, const std::vector<T>& v, size_t count)
{
    std::string s = std::string(word) + " " + std::to_string(count);
    for (const T& x : v)
        s += " " + std::to_string(x);
    return s;
}

inline std::string Real(double v)
{
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

// What the reader answers for a file of these contents (a 4.5 file).
inline std::string ExpectedLines(const vtmsur::msrfile::Contents& c)
{
    std::string s
        = "head " + std::to_string(0x04050000) + " " + std::to_string(c.width) + " " + std::to_string(c.height) + "\n";
    for (const vtmsur::msrfile::FeatureRecord& f : c.features)
        s += "feature " + std::to_string(f.kind) + " " + std::to_string(f.id) + " "
            + std::to_string(static_cast<uint32_t>(f.dataCode)) + " " + Hex(f.name) + " "
            + Counted("points", f.points, f.points.size() / 2) + " " + Counted("sources", f.sources, f.sources.size())
            + " " + Counted("outlines", f.outlineSizes, f.outlineSizes.size()) + "\n";
    for (const vtmsur::msrfile::MeasurementRecord& m : c.entries)
        s += "entry " + std::to_string(m.featureId) + " " + std::to_string(m.code) + " " + std::to_string(m.pass) + " "
            + Real(m.nominal) + " " + Real(m.lower) + " " + Real(m.upper) + "\n";
    return s + Counted("values", c.valueDisplay, c.valueDisplay.size()) + "\nend\n";
}

} // namespace msrtest
