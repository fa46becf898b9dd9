// The system information report: a plain text for support that names the
// day, the program and its version, the running system, the program
// folder, the machine's memory and every program and library of the
// program folder with the version it carries.
//
//     SystemReportInput input = CurrentSystemReportInput();
//     std::string text = BuildSystemInfoReport(input);   // CR LF lines
//
// The version of a module comes from the module itself: the build compiles
// a version record into every library and into the program (an ELF note,
// see vt_add_version_record in cmake/VtTargets.cmake), which is read from
// the file without loading it, so a module's constructors never run and a
// broken module cannot stop the report.  A program or library without a
// record is listed with the unknown text, never left out: a support report
// that hides the odd module is the one that misleads.
//
// Everything the report reads from the machine comes in through
// SystemReportInput, so a test gives its own meminfo text, folder and day.
#ifndef VTWIN32_MODEL_SYSTEM_REPORT_H
#define VTWIN32_MODEL_SYSTEM_REPORT_H

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Texts of the report in the main program's string table.
enum : unsigned {
    IDS_SYSINFO_TITLE = 61544,   // placeholder: the date
    IDS_SYSINFO_FOLDER = 61545,  // placeholder: the program folder
    IDS_SYSINFO_SYSTEM = 61548,  // placeholder: the running system
    IDS_SYSINFO_MEMORY = 61550,  // placeholders: total, available, page file (MB)
    IDS_SYSINFO_UNKNOWN = 14013, // shown in angle brackets
};

// The memory of the machine in bytes.  The page file of the report is what
// may still be committed: the available memory and the free swap.
struct MemoryStatus {
    uint64_t totalPhysical = 0;
    uint64_t availablePhysical = 0;
    uint64_t availablePageFile = 0;
};

// Reads the kernel's meminfo text ("MemTotal:  3145728 kB" lines).
// MemAvailable stands for the available memory; kernels older than 3.14
// lack it, and MemFree + Buffers + Cached take its place.  False without a
// MemTotal line.
bool ParseMemInfo(std::string_view text, MemoryStatus* out);

// What an ELF file of the program folder is.
enum class ModuleKind {
    None,    // not an ELF file, or one that cannot be read
    Program, // an executable (also a position-independent one)
    Library, // a shared object or a loadable module
};

struct ModuleProbe {
    ModuleKind kind = ModuleKind::None;
    // The record's FileVersion; empty when the module carries no record
    // (or a record without a version).
    std::string fileVersion;
};

// Reads the kind and the version record of a module from its bytes, as
// they lie in the file (`read` fills `size` bytes at `offset`, false when
// the file is shorter).  Reads only the ELF header, the program headers
// and the note segments, at most 64 KB of notes.
struct ModuleBytes {
    virtual ~ModuleBytes() = default;
    virtual bool read(uint64_t offset, void* buffer, size_t size) const = 0;
};
ModuleProbe ProbeModule(const ModuleBytes& bytes);
// The same for a whole file image in memory.
ModuleProbe ProbeModuleImage(const void* data, size_t size);
// The same for a file on disk.
ModuleProbe ProbeModuleFile(const std::string& path);

// One line of the module list.
struct ModuleEntry {
    std::string name; // file name in the program folder
    ModuleKind kind = ModuleKind::Program;
    std::string fileVersion; // empty: no record
    time_t lastWrite = 0;    // seconds since 1970, UTC
};

// Orders names without regard to case (ASCII letters); equal names then by
// their bytes, so the order never depends on the folder's.
bool CompareNamesNoCase(const std::string& a, const std::string& b);

// The programs of `folder` in name order, then its libraries in name order.
// Files that are not ELF files (texts, pictures, folders) are not modules
// and are left out; an empty or missing folder gives no entries.
std::vector<ModuleEntry> ListProgramModules(const std::string& folder);

// The file time as the report shows it: the time as stored (UTC, not
// turned into local time) in the locale's date and time form (LC_TIME of
// the environment), the time left out at midnight; "Invalid DateTime" for
// a time that cannot be converted.
std::string FormatModuleTime(time_t time);

struct SystemReportInput {
    struct tm today { };                // local date of the report
    std::string caption;                // the application caption
    std::string version;                // the program version, "6.1.0.372"
    std::string system;                 // the running system, from uname
    std::string programFolder;          // with a trailing '/'
    std::optional<MemoryStatus> memory; // none: the memory line shows zeros
    std::vector<ModuleEntry> modules;
};

// The running system as one line: name, release, version and machine of
// uname ("Linux 6.1.0-18-amd64 #1 SMP ... x86_64").
std::string RunningSystemText();

// Reads a meminfo file (the kernel's is "/proc/meminfo"); none when it
// cannot be read or parsed.
std::optional<MemoryStatus> ReadMemInfoFile(const std::string& path);

// The input for the running program: today, the caption, the version, the
// system, the program folder, the memory from `memInfoPath` and the
// modules of the program folder.
SystemReportInput CurrentSystemReportInput(const std::string& memInfoPath = "/proc/meminfo");

// The report, every line ending in CR LF:
//   string 61544 with the date "%02d/%02d/%d" (month, day, year)
//   the caption, a blank and the version
//   string 61548 with the running system
//   string 61545 with the program folder
//   string 61550 with total, available and page file memory in MB (bytes >> 20)
//   per module: tab, name, tab, version (or "<unknown>"), tab, file time
std::string BuildSystemInfoReport(const SystemReportInput& input);

#endif
