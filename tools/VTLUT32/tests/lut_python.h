// LUT files read by Python's struct module from the file's layout alone
// (header, blocks, a directory of 12-byte entries): the tests' oracle of
// what a file holds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace lutpython {

inline std::string tempPath(const std::string& name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/lutformat-" + std::to_string(::getpid()) + "-" + name;
}

// The lines python3 prints running `script` on the file `path`; empty
// when there is no python3.
inline std::vector<std::string> pythonOn(const std::string& script, const std::string& path)
{
    const std::string scriptPath = tempPath("read.py");
    std::ofstream(scriptPath) << script;
    const std::string command = "python3 " + scriptPath + " " + path + " 2>&1";
    std::vector<std::string> lines;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::string all;
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            all.append(buffer, n);
        ::pclose(p);
        std::istringstream in(all);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    std::remove(scriptPath.c_str());
    return lines;
}

inline bool havePython()
{
    return std::system("python3 -c 'import struct' >/dev/null 2>&1") == 0;
}

// Reads the file by its layout only: "header MARK VERSION DIR SIZE", one
// line "entry TAG TYPE COUNT INLINE|OFFSET" per entry, "next N" (the word
// after the entries), then for each entry "value TAG v1 v2 ..." with its
// value decoded by tag (u16 triplets, i32 points, i16 offsets, bytes).
inline const char* kReader = R"PY(
import struct, sys
data = open(sys.argv[1], 'rb').read()
mark, version, directory = struct.unpack_from('<HHI', data, 0)
print('header', mark, version, directory, len(data))
(n,) = struct.unpack_from('<H', data, directory)
entries = []
for i in range(n):
    tag, typ, count, value = struct.unpack_from('<HHII', data, directory + 2 + 12 * i)
    entries.append((tag, typ, count, value))
    print('entry', tag, typ, count, 'inline' if count <= 4 else value)
(nxt,) = struct.unpack_from('<I', data, directory + 2 + 12 * n)
print('next', nxt)
for tag, typ, count, value in entries:
    raw = struct.pack('<I', value)[:count] if count <= 4 else data[value:value + count]
    if tag == 29:
        vals = [value]
    elif 1 <= tag <= 4:
        vals = list(struct.unpack('<3H', raw))
    elif 5 <= tag <= 16:
        vals = list(struct.unpack('<%di' % (count // 4), raw))
    elif 21 <= tag <= 24:
        vals = list(struct.unpack('<256h', raw))
    else:
        vals = list(raw)
    print('value', tag, ' '.join(str(v) for v in vals))
)PY";

struct Parsed {
    unsigned mark = 0, version = 0, directory = 0, size = 0, next = 1;
    struct Entry {
        unsigned tag, type, count;
        std::string where;
    };
    std::vector<Entry> entries;
    std::vector<std::pair<unsigned, std::vector<long>>> values;

    const std::vector<long>* value(unsigned tag) const
    {
        for (const auto& [t, v] : values)
            if (t == tag)
                return &v;
        return nullptr;
    }
};

// The file at `path` as Python reads it.
inline Parsed parseFileWithPython(const std::string& path)
{
    Parsed p;
    for (const std::string& line : pythonOn(kReader, path)) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "header") {
            in >> p.mark >> p.version >> p.directory >> p.size;
        } else if (word == "entry") {
            Parsed::Entry e {};
            in >> e.tag >> e.type >> e.count >> e.where;
            p.entries.push_back(e);
        } else if (word == "next") {
            in >> p.next;
        } else if (word == "value") {
            unsigned tag;
            in >> tag;
            std::vector<long> v;
            for (long x; in >> x;)
                v.push_back(x);
            p.values.emplace_back(tag, v);
        } else {
            ADD_FAILURE() << "python: " << line;
        }
    }
    return p;
}

// `bytes` as Python reads them from a file.
inline Parsed parseWithPython(const std::vector<uint8_t>& bytes, const std::string& name)
{
    const std::string path = tempPath(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    Parsed p = parseFileWithPython(path);
    std::remove(path.c_str());
    return p;
}

} // namespace lutpython
