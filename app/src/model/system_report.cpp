// The system information report and the version records of the modules.
#include "model/system_report.h"

#include "model/owners.h"
#include "model/programinfo.h"
#include "model/strings_app.h"
#include "vtbase/file.h"
#include "vtproto/apprequest.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// ELF, as far as the probe reads it (both classes, both byte orders):
//   e_ident[16]   0x7f 'E' 'L' 'F', class (1: 32-bit, 2: 64-bit), data (1: LE, 2: BE)
//   e_type        at 16, 2 bytes: 2 executable, 3 shared object
//   e_phoff       at 28 (32-bit, 4 bytes) or 32 (64-bit, 8 bytes)
//   e_phentsize   at 42 / 54, e_phnum at 44 / 56, 2 bytes each
// A program header gives its type (3 PT_INTERP, 4 PT_NOTE) at 0, and its
// file offset and size at 4 and 16 (32-bit, 4 bytes each) or 8 and 32
// (64-bit, 8 bytes each).  A note segment is a run of notes: name size,
// description size and type (4 bytes each), the name and the description,
// each padded to the segment's alignment (4, or 8 for segments aligned so).
constexpr unsigned char kElfMagic[] = {0x7f, 'E', 'L', 'F'};
constexpr uint16_t kElfExecutable = 2;
constexpr uint16_t kElfSharedObject = 3;
constexpr uint32_t kSegmentInterpreter = 3;
constexpr uint32_t kSegmentNote = 4;
// A program header table beyond this is not one the linker wrote.
constexpr uint32_t kMaxProgramHeaders = 512;
// A larger note segment is searched only in its first 65536 bytes. ReadMemInfoFile passes the same
// constant for the meminfo text, so changing it here changes that call too.
constexpr uint64_t kMaxNoteBytes = 64 * 1024;

// The version record the build compiles into every module
// (vt_add_version_record in cmake/VtTargets.cmake).
constexpr char kRecordOwner[] = "Vistrel";
constexpr uint32_t kRecordType = 1;

class ElfReader {
public:
    ElfReader(const ModuleBytes& bytes, bool bigEndian)
        : m_bytes(bytes)
        , m_bigEndian(bigEndian)
    {
    }

    // An unsigned number of `size` bytes (2, 4 or 8) at `offset`.
    bool number(uint64_t offset, size_t size, uint64_t* out) const
    {
        std::array<unsigned char, 8> raw {};
        if (!m_bytes.read(offset, raw.data(), size))
            return false;
        uint64_t value = 0;
        for (size_t i = 0; i < size; ++i) {
            // The most significant byte goes into `value` first. With size 2 and little-endian
            // bytes 03 00, `at` runs 1, 0 and the result is 3; big-endian bytes 00 03 are taken in
            // the order 0, 1 and give 3 too.
            const size_t at = m_bigEndian ? i : size - 1 - i;
            value = (value << 8) | raw[at];
        }
        *out = value;
        return true;
    }

    // The same for bytes already in memory, without a range check: the caller must know that
    // offset + size lies inside `bytes`, as findRecord does through its 12-byte loop condition.
    uint64_t numberIn(const std::string& bytes, size_t offset, size_t size) const
    {
        uint64_t value = 0;
        for (size_t i = 0; i < size; ++i) {
            const size_t at = m_bigEndian ? i : size - 1 - i;
            value = (value << 8) | static_cast<unsigned char>(bytes[offset + at]);
        }
        return value;
    }

    const ModuleBytes& bytes() const { return m_bytes; }

private:
    const ModuleBytes& m_bytes;
    bool m_bigEndian;
};

// The value of `key` in a record's "key=value" pairs, each ending in a
// zero byte, the list ending in an empty pair or the description's end.
std::string recordValue(std::string_view description, std::string_view key)
{
    while (!description.empty()) {
        const size_t end = description.find('\0');
        const std::string_view pair = description.substr(0, end);
        if (pair.empty())
            break;
        // The length test comes first so that pair[key.size()] exists, and the '=' test keeps a
        // longer key from matching: "FileVersionX=1" is no answer for "FileVersion".
        if (pair.size() > key.size() && pair.substr(0, key.size()) == key && pair[key.size()] == '=')
            return std::string(pair.substr(key.size() + 1));
        // The last pair may lack its zero byte. Nothing is left to remove then, and end + 1 would
        // wrap to 0 and repeat the same pair forever.
        if (end == std::string_view::npos)
            break;
        description.remove_prefix(end + 1);
    }
    return {};
}

// Rounds up to a multiple of `alignment`, which must not be 0: 5 with alignment 4 becomes (5 + 3)
// / 4 * 4 = 8, while 8 stays 8.
uint64_t padded(uint64_t size, uint64_t alignment)
{
    return (size + alignment - 1) / alignment * alignment;
}

// Looks through one note segment for the version record.
bool findRecord(const ElfReader& elf, uint64_t offset, uint64_t size, uint64_t alignment, std::string* version)
{
    if (size > kMaxNoteBytes)
        size = kMaxNoteBytes;
    std::string notes(static_cast<size_t>(size), '\0');
    if (!elf.bytes().read(offset, notes.data(), notes.size()))
        return false;
    uint64_t at = 0;
    // Each note needs its 12 header bytes. `at` grows by at least 12 a turn, so the loop ends even
    // for notes whose sizes are zero.
    while (at + 12 <= notes.size()) {
        const uint64_t nameSize = elf.numberIn(notes, static_cast<size_t>(at), 4);
        const uint64_t descriptionSize = elf.numberIn(notes, static_cast<size_t>(at) + 4, 4);
        const uint64_t type = elf.numberIn(notes, static_cast<size_t>(at) + 8, 4);
        // With name size 8, description size 30 and alignment 4, a note at 0 has its name at 12,
        // its description at 20 and its successor at 52.
        const uint64_t nameAt = at + 12;
        const uint64_t descriptionAt = nameAt + padded(nameSize, alignment);
        const uint64_t next = descriptionAt + padded(descriptionSize, alignment);
        // The first test keeps the subtraction from going below zero. It also proves that the
        // padded name lies inside the buffer, which the memcmp below relies on.
        if (descriptionAt > notes.size() || descriptionSize > notes.size() - descriptionAt)
            return false;
        // The name size counts the closing zero byte, as sizeof does: "Vistrel" gives 8. Comparing
        // the size first means the memcmp covers exactly the name.
        if (type == kRecordType && nameSize == sizeof kRecordOwner
            && std::memcmp(notes.data() + nameAt, kRecordOwner, sizeof kRecordOwner) == 0) {
            *version = recordValue(std::string_view(notes).substr(
                                       static_cast<size_t>(descriptionAt), static_cast<size_t>(descriptionSize)),
                "FileVersion");
            return true;
        }
        at = next;
    }
    return false;
}

class MemoryBytes : public ModuleBytes {
public:
    MemoryBytes(const void* data, size_t size)
        : m_data(static_cast<const unsigned char*>(data))
        , m_size(size)
    {
    }
    bool read(uint64_t offset, void* buffer, size_t size) const override
    {
        // Written as a subtraction so that offset + size from a damaged header cannot wrap: of 100
        // bytes, 8 at offset 96 fail because 8 > 4.
        if (offset > m_size || size > m_size - offset)
            return false;
        // An empty image may come with a null pointer, which memcpy must not get even for zero
        // bytes.
        if (size)
            std::memcpy(buffer, m_data + offset, size);
        return true;
    }

private:
    const unsigned char* m_data;
    size_t m_size;
};

class FileBytes : public ModuleBytes {
public:
    explicit FileBytes(int fd)
        : m_fd(fd)
    {
    }
    bool read(uint64_t offset, void* buffer, size_t size) const override
    {
        auto* out = static_cast<char*>(buffer);
        while (size > 0) {
            // pread may deliver fewer bytes than asked, so the loop goes on from where it stopped.
            // An interruption by a signal is retried; reaching the file's end before `size` bytes
            // is a failure.
            const ssize_t n = ::pread(m_fd, out, size, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            out += n;
            offset += static_cast<uint64_t>(n);
            size -= static_cast<size_t>(n);
        }
        return true;
    }

private:
    int m_fd;
};

// A meminfo line's value in kB as bytes, when the line names `key`.
bool memInfoValue(std::string_view line, std::string_view key, uint64_t* bytes)
{
    // The ':' must follow at once, so a key is not found in a longer name that begins with it.
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ':')
        return false;
    uint64_t value = 0;
    bool digits = false;
    for (size_t i = key.size() + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c >= '0' && c <= '9') {
            if (value > (UINT64_MAX - 9) / 10)
                return false;
            value = value * 10 + static_cast<uint64_t>(c - '0');
            digits = true;
        } else if (digits || (c != ' ' && c != '\t')) {
            break;
        }
    }
    // A line without digits, or with a value too large in bytes, is refused and leaves *bytes as
    // it was. "MemTotal:  3145728 kB" gives 3145728 * 1024 = 3221225472; the unit itself is not
    // read.
    if (!digits || value > UINT64_MAX / 1024)
        return false;
    *bytes = value * 1024;
    return true;
}

// Copies at once, because the next LoadText call overwrites the shared buffer.
std::string text(UINT id)
{
    return LoadText(id);
}

// A format of the string table filled in: its placeholders are the ones the
// table gives, which the compiler cannot see.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template<typename... Args> std::string formatText(UINT id, Args... args)
{
    // Callers must pass arguments of the types the string's placeholders name; a std::string has
    // to go in as c_str(). The first snprintf only measures, the second writes, and the extra byte
    // for the closing zero is cut off again.
    const std::string pattern = text(id);
    const int n = std::snprintf(nullptr, 0, pattern.c_str(), args...);
    if (n <= 0)
        return pattern;
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), pattern.c_str(), args...);
    out.resize(static_cast<size_t>(n));
    return out;
}
#pragma GCC diagnostic pop

// Rounds down: 3221225472 bytes are 3072 MB.
unsigned megabytes(uint64_t bytes)
{
    return static_cast<unsigned>(bytes >> 20);
}

// The locale of the environment's LC_TIME ("C" where the environment's is
// refused), for the lifetime of a call.
LocaleOwner timeLocale()
{
    // newlocale builds a separate object, so the locale set for the program is left unchanged. The
    // result is null when "C" fails too, which FormatModuleTime tests.
    if (locale_t environment = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0)))
        return LocaleOwner(environment);
    return LocaleOwner(newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0)));
}

} // namespace

bool ParseMemInfo(std::string_view text, MemoryStatus* out)
{
    uint64_t total = 0, available = 0, memFree = 0, buffers = 0, cached = 0, swapFree = 0;
    bool haveTotal = false, haveAvailable = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // memInfoValue stands left of the || so that it runs for each line; the other way round, a
        // later MemTotal line would be skipped. A repeated key therefore takes its last readable
        // value.
        haveTotal = memInfoValue(line, "MemTotal", &total) || haveTotal;
        haveAvailable = memInfoValue(line, "MemAvailable", &available) || haveAvailable;
        memInfoValue(line, "MemFree", &memFree);
        memInfoValue(line, "Buffers", &buffers);
        memInfoValue(line, "Cached", &cached);
        memInfoValue(line, "SwapFree", &swapFree);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    if (!haveTotal || !out)
        return false;
    if (!haveAvailable)
        available = memFree + buffers + cached;
    out->totalPhysical = total;
    out->availablePhysical = available;
    out->availablePageFile = available + swapFree;
    return true;
}

ModuleProbe ProbeModule(const ModuleBytes& bytes)
{
    ModuleProbe probe;
    unsigned char ident[16] = {};
    if (!bytes.read(0, ident, sizeof ident) || std::memcmp(ident, kElfMagic, sizeof kElfMagic) != 0)
        return probe;
    // Class and byte order must be known before any other field is read, since they decide the
    // offsets, the widths and the reader's byte order.
    const bool wide = ident[4] == 2;
    if ((ident[4] != 1 && !wide) || (ident[5] != 1 && ident[5] != 2))
        return probe;
    const ElfReader elf(bytes, ident[5] == 2);
    uint64_t type = 0, tableAt = 0, entrySize = 0, entries = 0;
    if (!elf.number(16, 2, &type) || !elf.number(wide ? 32 : 28, wide ? 8 : 4, &tableAt)
        || !elf.number(wide ? 54 : 42, 2, &entrySize) || !elf.number(wide ? 56 : 44, 2, &entries))
        return probe;
    if (type != kElfExecutable && type != kElfSharedObject)
        return probe;
    // The smallest entry that holds the fields read below: the last one, the alignment, ends at 48
    // + 8 = 56 or 28 + 4 = 32. With smaller entries the table is ignored, and the kind rests on
    // e_type alone.
    const uint64_t minimumEntry = wide ? 56 : 32;
    if (entrySize < minimumEntry)
        entries = 0;
    entries = std::min<uint64_t>(entries, kMaxProgramHeaders);
    // A position-independent program has the same e_type as a library, 3; its interpreter segment
    // is what tells them apart here.
    bool interpreter = false;
    bool found = false;
    for (uint64_t i = 0; i < entries; ++i) {
        const uint64_t at = tableAt + i * entrySize;
        uint64_t segment = 0;
        if (!elf.number(at, 4, &segment))
            break;
        if (segment == kSegmentInterpreter)
            interpreter = true;
        // The loop goes on after the record is found, because the interpreter segment may still
        // follow. A note segment without the record does not end the search either.
        if (segment != kSegmentNote || found)
            continue;
        uint64_t offset = 0, size = 0, alignment = 0;
        const bool read = wide
            ? elf.number(at + 8, 8, &offset) && elf.number(at + 32, 8, &size) && elf.number(at + 48, 8, &alignment)
            : elf.number(at + 4, 4, &offset) && elf.number(at + 16, 4, &size) && elf.number(at + 28, 4, &alignment);
        if (read)
            found = findRecord(elf, offset, size, alignment == 8 ? 8 : 4, &probe.fileVersion);
    }
    probe.kind = type == kElfExecutable || interpreter ? ModuleKind::Program : ModuleKind::Library;
    return probe;
}

ModuleProbe ProbeModuleImage(const void* data, size_t size)
{
    return ProbeModule(MemoryBytes(data, size));
}

ModuleProbe ProbeModuleFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const ModuleProbe probe = ProbeModule(FileBytes(fd));
    ::close(fd);
    return probe;
}

// A strict order, as std::sort needs: "lib" comes before "Lib2" as its prefix, and "Abc" before
// "abc" by bytes once the letters compare equal.
bool CompareNamesNoCase(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

std::vector<ModuleEntry> ListProgramModules(const std::string& folder)
{
    std::vector<ModuleEntry> programs, libraries;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return {};
    // With an empty folder the prefix stays empty, and the names are then taken relative to the
    // current directory, which is also what "." opened.
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = prefix + name;
        struct stat st { };
        // stat follows symbolic links, so a link to a library is listed under the link's name, and
        // a dangling one is skipped.
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        const ModuleProbe probe = ProbeModuleFile(path);
        if (probe.kind == ModuleKind::None)
            continue;
        ModuleEntry module {name, probe.kind, probe.fileVersion, st.st_mtime};
        (probe.kind == ModuleKind::Program ? programs : libraries).push_back(std::move(module));
    }
    ::closedir(dir);
    const auto byName = [](const ModuleEntry& a, const ModuleEntry& b) { return CompareNamesNoCase(a.name, b.name); };
    std::sort(programs.begin(), programs.end(), byName);
    std::sort(libraries.begin(), libraries.end(), byName);
    programs.insert(
        programs.end(), std::make_move_iterator(libraries.begin()), std::make_move_iterator(libraries.end()));
    return programs;
}

std::string FormatModuleTime(time_t time)
{
    struct tm parts { };
    if (!gmtime_r(&time, &parts))
        return "Invalid DateTime";
    const LocaleOwner locale = timeLocale();
    if (!locale)
        return "Invalid DateTime";
    const bool midnight = parts.tm_hour == 0 && parts.tm_min == 0 && parts.tm_sec == 0;
    char out[128] = {};
    // 0 means that the text did not fit into the 128 bytes, whose content is then undefined.
    if (strftime_l(out, sizeof out, midnight ? "%x" : "%x %X", &parts, locale.get()) == 0)
        return "Invalid DateTime";
    return out;
}

std::string RunningSystemText()
{
    struct utsname names { };
    if (::uname(&names) != 0)
        return {};
    std::string out = names.sysname;
    for (const char* part : {names.release, names.version, names.machine})
        if (part[0]) {
            out += ' ';
            out += part;
        }
    return out;
}

std::optional<MemoryStatus> ReadMemInfoFile(const std::string& path)
{
    std::string content;
    MemoryStatus status;
    if (vtbase::readRegularFile(path, content, kMaxNoteBytes) != 0 || !ParseMemInfo(content, &status))
        return std::nullopt;
    return status;
}

SystemReportInput CurrentSystemReportInput(const std::string& memInfoPath)
{
    SystemReportInput input;
    const time_t now = ::time(nullptr);
    // The report's day is local time, unlike the module times, which FormatModuleTime gives in
    // UTC.
    localtime_r(&now, &input.today);
    input.caption = GetAppName();
    input.version = APP_VERSION_TEXT;
    input.system = RunningSystemText();
    input.programFolder = GetProgramFolder();
    input.memory = ReadMemInfoFile(memInfoPath);
    // Lists the folder stored in `input` above, so that assignment must stay before this one.
    input.modules = ListProgramModules(input.programFolder);
    return input;
}

std::string BuildSystemInfoReport(const SystemReportInput& input)
{
    char date[32];
    // tm_mon counts from 0 and tm_year from 1900: month 0 and year 100 print as 01 and 2000.
    std::snprintf(
        date, sizeof date, "%02d/%02d/%d", input.today.tm_mon + 1, input.today.tm_mday, input.today.tm_year + 1900);
    const MemoryStatus memory = input.memory.value_or(MemoryStatus {});
    std::string out;
    out += formatText(IDS_SYSINFO_TITLE, date) + "\r\n";
    out += input.caption + " " + input.version + "\r\n";
    out += formatText(IDS_SYSINFO_SYSTEM, input.system.c_str()) + "\r\n";
    out += formatText(IDS_SYSINFO_FOLDER, input.programFolder.c_str()) + "\r\n";
    out += formatText(IDS_SYSINFO_MEMORY, megabytes(memory.totalPhysical), megabytes(memory.availablePhysical),
               megabytes(memory.availablePageFile))
        + "\r\n";
    const std::string unknown = "<" + text(IDS_SYSINFO_UNKNOWN) + ">";
    for (const ModuleEntry& module : input.modules) {
        out += '\t';
        out += module.name;
        out += '\t';
        out += module.fileVersion.empty() ? unknown : module.fileVersion;
        out += '\t';
        out += FormatModuleTime(module.lastWrite);
        out += "\r\n";
    }
    return out;
}
