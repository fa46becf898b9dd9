// INI files ("private profiles") with the Win32 reading rules.
//
// A file is read whole for every call and parsed into lines; nothing is
// cached, so a change by another process is seen at once.  A write rewrites
// the whole file through a temporary file and a rename, so a reader sees
// the old or the new file and never half of one.  Writers take an
// exclusive lock on a hidden lock file beside the INI file (".NAME.lock")
// for the read-modify-write, so writers in several processes never lose
// each other's changes; the lock file stays, because removing it would let
// a waiting writer lock a file that no longer has a name.
//
// File format as read here: lines end with LF or CRLF (the last one may
// have no end); "[name]" starts a section; "key=value" lines belong to the
// section above them; blanks around names and values are ignored; lines
// whose first non-blank character is ';' are comments; lines before the
// first section are ignored.  Writes keep every other line, comment and
// line ending as they were.
#include "tempfile_internal.h"
#include "vtbase/text.h"
#include "vtsys/winbase.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace vtsys::sys;

namespace {

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

struct Line {
    enum Kind { Other, Section, Key } kind = Other;
    std::string raw;   // the line without its end
    std::string name;  // section or key name, trimmed
    std::string value; // key value, trimmed
};

struct IniFile {
    std::string bom;
    std::vector<Line> lines;
    bool crlf = false;

    static Line parseLine(std::string raw, bool inSection)
    {
        Line line;
        line.raw = std::move(raw);
        const std::string_view t = trim(line.raw);
        if (!t.empty() && t.front() == '[') {
            line.kind = Line::Section;
            const size_t close = t.find(']');
            line.name
                = std::string(trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
        } else if (inSection && !t.empty() && t.front() != ';') {
            line.kind = Line::Key;
            const size_t eq = t.find('=');
            line.name = std::string(trim(t.substr(0, eq)));
            if (eq != std::string_view::npos)
                line.value = std::string(trim(t.substr(eq + 1)));
        }
        return line;
    }

    void parse(const std::string& text)
    {
        size_t pos = 0;
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            bom = text.substr(0, 3);
            pos = 3;
        }
        bool inSection = false;
        while (pos < text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string::npos)
                end = text.size();
            std::string raw = text.substr(pos, end - pos);
            if (!raw.empty() && raw.back() == '\r') {
                raw.pop_back();
                crlf = true;
            }
            Line line = parseLine(std::move(raw), inSection);
            if (line.kind == Line::Section)
                inSection = true;
            lines.push_back(std::move(line));
            pos = end + 1;
        }
    }

    std::string text() const
    {
        std::string out = bom;
        const char* eol = crlf ? "\r\n" : "\n";
        for (const Line& l : lines) {
            out += l.raw;
            out += eol;
        }
        return out;
    }

    // Index of the first header of the section, or -1.
    long findSection(std::string_view name) const
    {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == Line::Section && vtbase::equalNoCase(lines[i].name, name))
                return static_cast<long>(i);
        return -1;
    }

    // One past the last line of the section starting at header.
    size_t sectionEnd(size_t header) const
    {
        size_t i = header + 1;
        while (i < lines.size() && lines[i].kind != Line::Section)
            ++i;
        return i;
    }

    const Line* findKey(std::string_view section, std::string_view key) const
    {
        const long s = findSection(section);
        if (s < 0)
            return nullptr;
        for (size_t i = static_cast<size_t>(s) + 1, end = sectionEnd(static_cast<size_t>(s)); i < end; ++i)
            if (lines[i].kind == Line::Key && vtbase::equalNoCase(lines[i].name, key))
                return &lines[i];
        return nullptr;
    }

    // Where a new line of the section goes: after its last non-blank line.
    size_t insertPoint(size_t header) const
    {
        size_t end = sectionEnd(header);
        while (end > header + 1 && trim(lines[end - 1].raw).empty())
            --end;
        return end;
    }

    void appendSection(std::string_view name)
    {
        if (!lines.empty() && !trim(lines.back().raw).empty())
            lines.push_back(Line {});
        lines.push_back(parseLine("[" + std::string(name) + "]", true));
    }

    void setKey(std::string_view section, std::string_view key, std::string_view value)
    {
        long s = findSection(section);
        if (s < 0) {
            appendSection(section);
            s = static_cast<long>(lines.size() - 1);
        }
        const size_t header = static_cast<size_t>(s);
        for (size_t i = header + 1, end = sectionEnd(header); i < end; ++i) {
            if (lines[i].kind == Line::Key && vtbase::equalNoCase(lines[i].name, key)) {
                lines[i] = parseLine(lines[i].name + "=" + std::string(value), true);
                return;
            }
        }
        lines.insert(lines.begin() + static_cast<long>(insertPoint(header)),
            parseLine(std::string(key) + "=" + std::string(value), true));
    }

    void deleteKey(std::string_view section, std::string_view key)
    {
        const long s = findSection(section);
        if (s < 0)
            return;
        const size_t header = static_cast<size_t>(s);
        for (size_t i = sectionEnd(header); i-- > header + 1;)
            if (lines[i].kind == Line::Key && vtbase::equalNoCase(lines[i].name, key))
                lines.erase(lines.begin() + static_cast<long>(i));
    }

    // Removes every section of that name with all its lines.
    void deleteSection(std::string_view section)
    {
        for (long s; (s = findSection(section)) >= 0;) {
            const size_t header = static_cast<size_t>(s);
            lines.erase(
                lines.begin() + static_cast<long>(header), lines.begin() + static_cast<long>(sectionEnd(header)));
        }
    }

    // Replaces the lines of the first section of that name.
    void replaceSection(std::string_view section, const std::vector<std::string>& entries)
    {
        long s = findSection(section);
        if (s < 0) {
            appendSection(section);
            s = static_cast<long>(lines.size() - 1);
        }
        const size_t header = static_cast<size_t>(s);
        lines.erase(
            lines.begin() + static_cast<long>(header) + 1, lines.begin() + static_cast<long>(sectionEnd(header)));
        std::vector<Line> fresh;
        for (const std::string& e : entries)
            fresh.push_back(parseLine(e, true));
        lines.insert(lines.begin() + static_cast<long>(header) + 1, fresh.begin(), fresh.end());
    }
};

std::string iniPath(LPCSTR fileName)
{
    const std::string name(fileName);
    if (name.find('/') == std::string::npos && name.find('\\') == std::string::npos)
        return resolvePath(configFolder() + "/" + name);
    return resolvePath(name);
}

// The texts of the configuration folder's INI files changed by a process
// that keeps its settings in memory, by path.
struct MemoryFiles {
    std::mutex mutex;
    std::map<std::string, std::string> texts;
};

MemoryFiles& memoryFiles()
{
    static auto* files = new MemoryFiles;
    return *files;
}

bool keptInMemory(const std::string& path)
{
    return settingsInMemory() && inConfigFolder(path);
}

IniFile load(const std::string& path)
{
    IniFile ini;
    std::string text;
    if (keptInMemory(path)) {
        MemoryFiles& files = memoryFiles();
        std::lock_guard lock(files.mutex);
        if (auto it = files.texts.find(path); it != files.texts.end()) {
            ini.parse(it->second);
            return ini;
        }
    }
    if (readFile(path, text))
        ini.parse(text);
    return ini;
}

// Strips one pair of matching quotes around a value, as Win32 readers do.
std::string unquote(const std::string& v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Copies a double-terminator list with the Win32 truncation rule: when it
// does not fit, the buffer ends with two terminators and nSize - 2 returns.
DWORD copyList(const std::vector<std::string>& items, LPSTR out, DWORD size)
{
    std::string all;
    for (const std::string& s : items) {
        all += s;
        all += '\0';
    }
    if (size == 0)
        return 0;
    if (all.size() + 1 <= size) {
        std::memcpy(out, all.data(), all.size());
        out[all.size()] = '\0';
        if (all.empty() && size >= 2)
            out[1] = '\0';
        return static_cast<DWORD>(all.size());
    }
    if (size == 1) {
        out[0] = '\0';
        return 0;
    }
    std::memcpy(out, all.data(), size - 2);
    out[size - 2] = '\0';
    out[size - 1] = '\0';
    return size - 2;
}

DWORD copyValue(const std::string& value, LPSTR out, DWORD size)
{
    if (size == 0)
        return 0;
    const size_t n = value.size() < size ? value.size() : size - 1;
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
    return static_cast<DWORD>(n);
}

bool hasLineBreak(LPCSTR s)
{
    return s && std::strpbrk(s, "\r\n") != nullptr;
}

// The exclusive lock of one INI file's writers.  Waits a bounded time: a
// writer that holds the lock longer than that has hung.
class WriterLock {
public:
    explicit WriterLock(const std::string& path)
    {
        const size_t slash = path.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        m_fd = open((folder + "." + name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > deadline) {
                close(m_fd);
                m_fd = -1;
                m_timedOut = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ~WriterLock()
    {
        if (m_fd >= 0)
            close(m_fd); // releases the lock
    }
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;
    bool held() const { return m_fd >= 0; }
    DWORD error() const { return m_timedOut ? ERROR_SHARING_VIOLATION : static_cast<DWORD>(errorFromErrno(errno)); }

private:
    int m_fd = -1;
    bool m_timedOut = false;
};

template<typename Edit> BOOL modify(LPCSTR fileName, Edit edit)
{
    try {
        const std::string path = iniPath(fileName);
        if (keptInMemory(path)) {
            IniFile ini = load(path);
            edit(ini);
            MemoryFiles& files = memoryFiles();
            std::lock_guard lock(files.mutex);
            files.texts[path] = ini.text();
            return TRUE;
        }
        WriterLock lock(path);
        if (!lock.held()) {
            SetLastError(lock.error());
            return FALSE;
        }
        IniFile ini = load(path);
        const std::string before = ini.text();
        edit(ini);
        const std::string after = ini.text();
        if (after == before)
            return TRUE;
        if (const int err = replaceFile(path, after)) {
            SetLastError(static_cast<DWORD>(errorFromErrno(err)));
            return FALSE;
        }
        return TRUE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

} // namespace

VT_EXPORT DWORD GetPrivateProfileString(
    LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName)
{
    if (!lpReturnedString || nSize == 0)
        return 0;
    try {
        const IniFile ini = lpFileName ? load(iniPath(lpFileName)) : IniFile {};
        if (!lpAppName) {
            std::vector<std::string> names;
            for (const Line& l : ini.lines)
                if (l.kind == Line::Section)
                    names.push_back(l.name);
            return copyList(names, lpReturnedString, nSize);
        }
        if (!lpKeyName) {
            std::vector<std::string> keys;
            if (const long s = ini.findSection(lpAppName); s >= 0)
                for (size_t i = static_cast<size_t>(s) + 1, end = ini.sectionEnd(static_cast<size_t>(s)); i < end; ++i)
                    if (ini.lines[i].kind == Line::Key)
                        keys.push_back(ini.lines[i].name);
            return copyList(keys, lpReturnedString, nSize);
        }
        if (const Line* key = ini.findKey(lpAppName, lpKeyName))
            return copyValue(unquote(key->value), lpReturnedString, nSize);
        // Win32 drops trailing blanks of the default.
        std::string def(lpDefault ? lpDefault : "");
        while (!def.empty() && def.back() == ' ')
            def.pop_back();
        SetLastError(ERROR_FILE_NOT_FOUND);
        return copyValue(def, lpReturnedString, nSize);
    } catch (...) {
        lpReturnedString[0] = '\0';
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

VT_EXPORT UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName)
{
    if (!lpAppName || !lpKeyName || !lpFileName)
        return static_cast<UINT>(nDefault);
    try {
        const IniFile ini = load(iniPath(lpFileName));
        const Line* key = ini.findKey(lpAppName, lpKeyName);
        if (!key)
            return static_cast<UINT>(nDefault);
        const std::string v = unquote(key->value);
        size_t i = 0;
        bool negative = false;
        if (i < v.size() && (v[i] == '+' || v[i] == '-'))
            negative = v[i++] == '-';
        long long n = 0;
        for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
            if (n <= UINT_MAX)
                n = n * 10 + (v[i] - '0');
        return static_cast<UINT>(negative ? -n : n);
    } catch (...) {
        return static_cast<UINT>(nDefault);
    }
}

VT_EXPORT DWORD GetPrivateProfileSection(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName)
{
    if (!lpReturnedString || nSize == 0)
        return 0;
    try {
        std::vector<std::string> entries;
        if (lpAppName && lpFileName) {
            const IniFile ini = load(iniPath(lpFileName));
            if (const long s = ini.findSection(lpAppName); s >= 0)
                for (size_t i = static_cast<size_t>(s) + 1, end = ini.sectionEnd(static_cast<size_t>(s)); i < end; ++i)
                    if (ini.lines[i].kind == Line::Key)
                        entries.push_back(std::string(trim(ini.lines[i].raw)));
        }
        return copyList(entries, lpReturnedString, nSize);
    } catch (...) {
        return copyList({}, lpReturnedString, nSize);
    }
}

VT_EXPORT DWORD GetPrivateProfileSectionNames(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName)
{
    return GetPrivateProfileString(nullptr, nullptr, nullptr, lpszReturnBuffer, nSize, lpFileName);
}

VT_EXPORT BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName)
{
    if (!lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!lpAppName)
        return lpKeyName || lpString ? (SetLastError(ERROR_INVALID_PARAMETER), FALSE)
                                     : TRUE; // a flush: writes are never cached
    // A line break in a name or value would write lines the caller never meant.
    if (hasLineBreak(lpAppName) || hasLineBreak(lpKeyName) || hasLineBreak(lpString)
        || (lpKeyName && std::strchr(lpKeyName, '='))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string section = std::string(trim(lpAppName));
    if (!lpKeyName)
        return modify(lpFileName, [&](IniFile& ini) { ini.deleteSection(section); });
    const std::string key = std::string(trim(lpKeyName));
    if (!lpString)
        return modify(lpFileName, [&](IniFile& ini) { ini.deleteKey(section, key); });
    const std::string value(lpString);
    return modify(lpFileName, [&](IniFile& ini) { ini.setKey(section, key, value); });
}

VT_EXPORT BOOL WritePrivateProfileSection(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName)
{
    if (!lpAppName || !lpFileName || hasLineBreak(lpAppName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string section = std::string(trim(lpAppName));
    if (!lpString)
        return modify(lpFileName, [&](IniFile& ini) { ini.deleteSection(section); });
    std::vector<std::string> entries;
    for (const char* p = lpString; *p; p += std::strlen(p) + 1) {
        if (hasLineBreak(p)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        entries.emplace_back(p);
    }
    return modify(lpFileName, [&](IniFile& ini) { ini.replaceSection(section, entries); });
}

VT_EXPORT DWORD GetProfileString(
    LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString, DWORD nSize)
{
    return GetPrivateProfileString(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, "win.ini");
}

VT_EXPORT UINT GetProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault)
{
    return GetPrivateProfileInt(lpAppName, lpKeyName, nDefault, "win.ini");
}

VT_EXPORT BOOL WriteProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString)
{
    return WritePrivateProfileString(lpAppName, lpKeyName, lpString, "win.ini");
}
