// The system information report: the memory from an injected meminfo, the
// version records read from ELF files (hand-made images after the ELF
// layout, and the program's own modules checked against readelf), the
// module list's order, the file times, the whole text, and the dialog's
// Copy and Mail.
#include "model/system_report.h"
#include "ui/system_info.h"

#include "frame_fixture.h"
#include "model/programinfo.h"
#include "test_paths.h"
#include "vtproto/apprequest.h"

#include <vtsys/harness.h>
#include <vtsys/shellopen.h>
#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace sysreport {

namespace {

namespace fs = std::filesystem;

// Removes what an earlier run left before creating the folder, so asking twice for one name
// empties it. The trailing slash lets callers append a file name directly.
std::string testFolder(const std::string& name)
{
    const char* root = std::getenv("VT_TEST_ROOT");
    const fs::path folder = fs::path(root ? root : fs::temp_directory_path().string()) / ("sysreport-" + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string() + "/";
}

void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be read straight after.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// ---- ELF images laid out as the System V ABI has them (chapters 4 and 5).

struct ElfLayout {
    bool wide = true;       // ELFCLASS64
    bool bigEndian = false; // ELFDATA2MSB
    uint16_t type = 3;      // ET_DYN
    bool interpreter = false;
    struct Note {
        std::string owner; // with its terminator counted in namesz
        uint32_t type;
        std::string description;
    };
    std::vector<Note> notes;
    size_t cutTo = 0; // non-zero: the file ends after this many bytes
};

// A growing byte buffer written at absolute offsets. Growth fills with zeros, so header fields
// that makeElf never writes read as 0.
class Image {
public:
    explicit Image(bool bigEndian)
        : m_big(bigEndian)
    {
    }
    void put(size_t at, uint64_t value, size_t size)
    {
        if (m_bytes.size() < at + size)
            m_bytes.resize(at + size);
        for (size_t i = 0; i < size; ++i) {
            // Picks the byte of the value that belongs at position i. For the value 3 in two
            // bytes, little-endian shifts by 0 then 8 and gives 03 00; big-endian shifts by 8 then
            // 0 and gives 00 03.
            const size_t shift = 8 * (m_big ? size - 1 - i : i);
            m_bytes[at + i] = static_cast<unsigned char>(value >> shift);
        }
    }
    void putText(size_t at, const std::string& text)
    {
        if (m_bytes.size() < at + text.size())
            m_bytes.resize(at + text.size());
        std::memcpy(m_bytes.data() + at, text.data(), text.size());
    }
    std::vector<unsigned char>& bytes() { return m_bytes; }

private:
    bool m_big;
    std::vector<unsigned char> m_bytes;
};

// Rounds up to the next multiple of four, the alignment of note names and descriptions: 8 stays 8,
// 9 becomes 12, 0 stays 0.
size_t pad4(size_t n)
{
    return (n + 3) / 4 * 4;
}

// Lays out the file header, the program headers, the notes and then the optional interpreter path,
// back to back. A 64-bit image with one program header has its notes at 64 + 56 = 120; with an
// interpreter they start at 176.
std::vector<unsigned char> makeElf(const ElfLayout& layout)
{
    Image image(layout.bigEndian);
    const size_t headerSize = layout.wide ? 64 : 52;
    const size_t entrySize = layout.wide ? 56 : 32;
    const size_t entries = 1 + (layout.interpreter ? 1 : 0);
    // The literal is split because a hex escape takes every hex digit that follows, and the E of
    // ELF is one.
    image.putText(0,
        std::string("\x7f"
                    "ELF",
            4));
    image.put(4, layout.wide ? 2 : 1, 1);
    image.put(5, layout.bigEndian ? 2 : 1, 1);
    image.put(6, 1, 1); // EV_CURRENT
    image.put(16, layout.type, 2);
    // Written for 32-bit and big-endian images too, so the cases that expect a kind for those hold
    // only while the probe does not judge by the machine field.
    image.put(18, 62, 2); // EM_X86_64
    image.put(20, 1, 4);
    // Address-sized fields are 8 bytes wide in one class and 4 in the other, which moves the
    // fields behind them; hence two sets of offsets.
    if (layout.wide) {
        image.put(32, headerSize, 8); // e_phoff
        image.put(52, headerSize, 2);
        image.put(54, entrySize, 2);
        image.put(56, entries, 2);
    } else {
        image.put(28, headerSize, 4);
        image.put(40, headerSize, 2);
        image.put(42, entrySize, 2);
        image.put(44, entries, 2);
    }
    // The notes after the program headers, then the interpreter's path.
    size_t at = headerSize + entries * entrySize;
    const size_t notesAt = at;
    for (const ElfLayout::Note& note : layout.notes) {
        // The size field counts the terminator but not the padding: "Vistrel" is stored as 8 and
        // "VistrelX" as 9, though the latter takes up 12 bytes.
        const std::string name = note.owner + '\0';
        image.put(at, name.size(), 4);
        image.put(at + 4, note.description.size(), 4);
        image.put(at + 8, note.type, 4);
        image.putText(at + 12, name);
        at += 12 + pad4(name.size());
        image.putText(at, note.description);
        at += pad4(note.description.size());
        // A description whose length is no multiple of four leaves its padding unwritten. Growing
        // the image here keeps the segment size computed below within the file.
        if (image.bytes().size() < at)
            image.bytes().resize(at);
    }
    const size_t notesSize = at - notesAt;
    // Writes one program header: type, file offset, file size and alignment. The other fields stay
    // zero. Only the file-side fields are filled, as the image is parsed and not loaded.
    const auto header = [&](size_t index, uint32_t type, size_t offset, size_t size) {
        const size_t h = headerSize + index * entrySize;
        image.put(h, type, 4);
        if (layout.wide) {
            image.put(h + 8, offset, 8);
            image.put(h + 32, size, 8);
            image.put(h + 48, 4, 8);
        } else {
            image.put(h + 4, offset, 4);
            image.put(h + 16, size, 4);
            image.put(h + 28, 4, 4);
        }
    };
    header(0, 4, notesAt, notesSize); // PT_NOTE
    if (layout.interpreter) {
        const std::string path = "/lib64/ld-linux-x86-64.so.2";
        // The notes have moved `at` to their end, so the path follows them. Its size includes the
        // terminator.
        header(1, 3, at, path.size() + 1); // PT_INTERP
        image.putText(at, path + '\0');
    }
    std::vector<unsigned char> bytes = image.bytes();
    // Cutting comes last, so the headers still describe the full image, as those of a truncated
    // file would.
    if (layout.cutTo && layout.cutTo < bytes.size())
        bytes.resize(layout.cutTo);
    return bytes;
}

// Pads the pairs with NUL bytes to a fixed 128. A plain literal passed here ends at its first NUL,
// but the padding puts a terminator back after the last pair.
std::string record(const std::string& pairs)
{
    std::string padded = pairs;
    padded.resize(128, '\0');
    return padded;
}

// The explicit length carries the text past its first NUL; without it the string would end after
// the version and lose the Module pair.
const ElfLayout::Note kVersion {"Vistrel", 1, record(std::string("FileVersion=6.1.0.372\0Module=VTTEST\0", 37))};
// A note of another owner: alone it stands for a module without a record, and placed first it
// makes the search step over it.
const ElfLayout::Note kBuildId {"GNU", 3, std::string("\x12\x34\x56\x78\x9a\xbc\xde\xf0", 8)};

TEST(ModuleProbe, ReadsTheKindAndTheVersionRecordOfElfImages)
{
    // Each layout reads: 64-bit, big-endian, ELF type, interpreter, notes, cut. Type 3 is expected
    // to be a library without an interpreter and a program with one; type 2 is a program either
    // way, and type 1 is no module. In the case cut at 150, the first note covers 120 to 144, so
    // the cut falls inside the second note's 12-byte header: the kind is still known, the version
    // is not.
    const struct {
        const char* what;
        ElfLayout layout;
        ModuleKind kind;
        const char* version;
    } cases[] = {
        {"library with the record", {true, false, 3, false, {kVersion}}, ModuleKind::Library, "6.1.0.372"},
        {"record after another owner's note", {true, false, 3, false, {kBuildId, kVersion}}, ModuleKind::Library,
            "6.1.0.372"},
        {"library without a record", {true, false, 3, false, {kBuildId}}, ModuleKind::Library, ""},
        {"position-independent program", {true, false, 3, true, {kVersion}}, ModuleKind::Program, "6.1.0.372"},
        {"fixed-address program", {true, false, 2, false, {kVersion}}, ModuleKind::Program, "6.1.0.372"},
        {"32-bit big-endian library", {false, true, 3, false, {kVersion}}, ModuleKind::Library, "6.1.0.372"},
        {"32-bit little-endian program", {false, false, 2, false, {kBuildId}}, ModuleKind::Program, ""},
        {"same owner, other note type", {true, false, 3, false, {{"Vistrel", 2, record("FileVersion=9\0")}}},
            ModuleKind::Library, ""},
        {"record without a FileVersion", {true, false, 3, false, {{"Vistrel", 1, record("Module=X")}}},
            ModuleKind::Library, ""},
        {"owner that only starts alike", {true, false, 3, false, {{"VistrelX", 1, record("FileVersion=9")}}},
            ModuleKind::Library, ""},
        {"object file", {true, false, 1, false, {kVersion}}, ModuleKind::None, ""},
        {"notes cut off by the file's end", {true, false, 3, false, {kBuildId, kVersion}, 150}, ModuleKind::Library,
            ""},
        {"header cut off", {true, false, 3, false, {kVersion}, 40}, ModuleKind::None, ""},
    };
    for (const auto& c : cases) {
        const std::vector<unsigned char> bytes = makeElf(c.layout);
        const ModuleProbe probe = ProbeModuleImage(bytes.data(), bytes.size());
        EXPECT_EQ(probe.kind, c.kind) << c.what;
        EXPECT_EQ(probe.fileVersion, c.version) << c.what;
    }
    // Text that contains the version key but lacks the ELF magic must not count as a module, nor
    // must a null pointer with size 0.
    const std::string text = "FileVersion=6.1.0.372 is only text";
    EXPECT_EQ(ProbeModuleImage(text.data(), text.size()).kind, ModuleKind::None);
    EXPECT_EQ(ProbeModuleImage(nullptr, 0).kind, ModuleKind::None);
}

TEST(ModuleProbe, NoteSizesPastTheSegmentEndTheSearchWithoutReadingBeyond)
{
    ElfLayout layout {true, false, 3, false, {kVersion}};
    std::vector<unsigned char> bytes = makeElf(layout);
    // The description size of the only note made huge: the note no longer
    // fits its segment.
    const size_t noteAt = 64 + 56;
    // Little-endian bytes ff ff ff 7f make the size 0x7fffffff, while the whole image is only 268
    // bytes long. The program header is untouched, so the kind is still expected to be found.
    bytes[noteAt + 4] = 0xff;
    bytes[noteAt + 5] = 0xff;
    bytes[noteAt + 6] = 0xff;
    bytes[noteAt + 7] = 0x7f;
    const ModuleProbe probe = ProbeModuleImage(bytes.data(), bytes.size());
    EXPECT_EQ(probe.kind, ModuleKind::Library);
    EXPECT_EQ(probe.fileVersion, "");
}

// readelf's notes of a file: true when it lists a note of the owner
// "Vistrel" (readelf, of GNU binutils, is the oracle of the ELF layout).
bool readelfSeesRecord(const std::string& path, bool* ran)
{
    // Single quotes keep a path with spaces in one argument, and error output is dropped so that
    // only the listing is read.
    const std::string command = "readelf -n -W '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    *ran = pipe != nullptr;
    if (!pipe)
        return false;
    // The shell starts even where readelf is missing, so a pipe alone proves nothing; empty output
    // is what tells the caller that the tool did not run.
    std::string output;
    char chunk[4096];
    size_t n = 0;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output.append(chunk, n);
    *ran = pclose(pipe) != -1 && !output.empty();
    // The newline, the two spaces and the space after the name tie the match to the owner column
    // and to the whole name, so a longer owner such as "VistrelX" is not taken for it.
    return output.find("\n  Vistrel ") != std::string::npos;
}

TEST(ModuleProbe, TheProgramsModulesCarryTheRecordTheBuildCompiledIn)
{
    // These are files the build put beside the tests, so this test needs the program and its
    // modules to be built first.
    const std::string folder = testBinaryFolder();
    const ModuleProbe program = ProbeModuleFile(folder + "VTWIN32");
    EXPECT_EQ(program.kind, ModuleKind::Program);
    EXPECT_EQ(program.fileVersion, APP_VERSION_TEXT);
    const ModuleProbe utility = ProbeModuleFile(folder + "libVTUTIL32.so");
    EXPECT_EQ(utility.kind, ModuleKind::Library);
    EXPECT_EQ(utility.fileVersion, APP_VERSION_TEXT);
    const ModuleProbe format = ProbeModuleFile(folder + "PXFTIF32.so");
    EXPECT_EQ(format.kind, ModuleKind::Library);
    EXPECT_EQ(format.fileVersion, APP_VERSION_TEXT) << "a module loaded by name";
    const ModuleProbe tests = ProbeModuleFile(testBinaryFolder() + "VTWIN32_tests");
    EXPECT_EQ(tests.kind, ModuleKind::Program);
    EXPECT_EQ(tests.fileVersion, "") << "test programs carry no record";
    // An existing text file and a missing file give the same answer, no module, rather than an
    // error.
    EXPECT_EQ(ProbeModuleFile(folder + "setup.ini").kind, ModuleKind::None);
    EXPECT_EQ(ProbeModuleFile(folder + "no such module.so").kind, ModuleKind::None);

    // Every module beside the program: a record exactly where readelf sees one.
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The length is tested first because size() - 3 would wrap round for a shorter name and
        // make compare throw.
        if (!entry.is_regular_file() || (name.size() < 3 || name.compare(name.size() - 3, 3, ".so") != 0))
            continue;
        bool ran = false;
        const bool seen = readelfSeesRecord(entry.path().string(), &ran);
        if (!ran)
            GTEST_SKIP() << "readelf is not installed";
        // Compares in both directions: a version without a readelf note fails, and so does a note
        // without a version.
        EXPECT_EQ(!ProbeModuleFile(entry.path().string()).fileVersion.empty(), seen) << name;
        ++checked;
    }
    // Keeps the loop from passing on an empty or wrong folder, where nothing would have been
    // compared.
    EXPECT_GT(checked, 10);
}

TEST(MemInfo, ReadsTotalAvailableAndWhatMayStillBeCommitted)
{
    constexpr uint64_t kMB = 1024 * 1024;
    // The last figure is available memory plus free swap: in the first case 2097152 + 1048576 kB =
    // 3072 MB. In the second, 262144 + 131072 + 655360 kB make the 1024 MB available. A missing
    // SwapFree counts as 0. MemTotal is required, and a value without digits or too large for 64
    // bits makes the parse fail.
    const struct {
        const char* text;
        bool ok;
        uint64_t total, available, pageFile; // MB
    } cases[] = {
        {"MemTotal:        3145728 kB\nMemFree:          524288 kB\nMemAvailable:    2097152 kB\n"
         "Buffers:           1024 kB\nCached:          1048576 kB\nSwapTotal:       2097152 kB\n"
         "SwapFree:        1048576 kB\n",
            true, 3072, 2048, 3072},
        // A kernel before MemAvailable: free, buffers and cache stand for it.
        {"MemTotal: 2097152 kB\nMemFree: 262144 kB\nBuffers: 131072 kB\nCached: 655360 kB\nSwapFree: 0 kB\n", true,
            2048, 1024, 1024},
        {"MemTotal:\t16777216 kB\r\nMemAvailable:\t8388608 kB\r\n", true, 16384, 8192, 8192},
        // Lines of other names that start alike are not taken.
        {"MemTotalX: 99 kB\nMemTotal: 1048576 kB\nSwapFreeish: 5 kB\nMemAvailable: 0 kB\n", true, 1024, 0, 0},
        {"MemFree: 1024 kB\nSwapFree: 1024 kB\n", false, 0, 0, 0},
        {"MemTotal: kB\n", false, 0, 0, 0},
        {"MemTotal: 99999999999999999999999 kB\n", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        MemoryStatus status;
        // Stops the test on a mismatch, since the figures compared below mean something only after
        // a successful parse.
        ASSERT_EQ(ParseMemInfo(c.text, &status), c.ok) << c.text;
        if (!c.ok)
            continue;
        EXPECT_EQ(status.totalPhysical, c.total * kMB) << c.text;
        EXPECT_EQ(status.availablePhysical, c.available * kMB) << c.text;
        EXPECT_EQ(status.availablePageFile, c.pageFile * kMB) << c.text;
    }
}

TEST(MemInfo, TheRunningKernelsMeminfoIsRead)
{
    const std::optional<MemoryStatus> status = ReadMemInfoFile("/proc/meminfo");
    if (!status)
        GTEST_SKIP() << "no /proc/meminfo";
    EXPECT_GT(status->totalPhysical, 0u);
    // The real figures are unknown here, so only relations that hold on any machine are checked.
    EXPECT_LE(status->availablePhysical, status->totalPhysical);
    EXPECT_FALSE(ReadMemInfoFile(testFolder("nomeminfo") + "missing").has_value());
}

TEST(ModuleList, NamesSortWithoutRegardToCaseProgramsFirst)
{
    const std::string folder = testFolder("list");
    // Three kinds of file feed the listing: a library with a record, one without, which must be
    // listed all the same, and a program, made so by its interpreter.
    const std::vector<unsigned char> library = makeElf({true, false, 3, false, {kVersion}});
    const std::vector<unsigned char> bare = makeElf({true, false, 3, false, {kBuildId}});
    const std::vector<unsigned char> program = makeElf({true, false, 3, true, {kVersion}});
    writeBytes(folder + "B.so", library);
    writeBytes(folder + "a.so", bare);
    // An upper-case suffix must not keep a library out of the list.
    writeBytes(folder + "c.SO", library);
    writeBytes(folder + "A_Tool", program);
    writeBytes(folder + "zeta", program);
    writeBytes(folder + "Beta", program);
    std::ofstream(folder + "readme.txt") << "not a module\n";
    // A directory is left out even when named like a library, while a symbolic link to a module is
    // listed under the link's own name.
    fs::create_directories(folder + "folder.so");
    fs::create_symlink(folder + "B.so", folder + "link.so");

    std::vector<std::string> names;
    std::vector<ModuleKind> kinds;
    for (const ModuleEntry& e : ListProgramModules(folder)) {
        names.push_back(e.name);
        kinds.push_back(e.kind);
    }
    // Plain byte order would put "B.so" before "a.so"; ignoring case turns them round within the
    // libraries.
    EXPECT_EQ(names, (std::vector<std::string> {"A_Tool", "Beta", "zeta", "a.so", "B.so", "c.SO", "link.so"}));
    EXPECT_EQ(kinds,
        (std::vector<ModuleKind> {ModuleKind::Program, ModuleKind::Program, ModuleKind::Program, ModuleKind::Library,
            ModuleKind::Library, ModuleKind::Library, ModuleKind::Library}));
    EXPECT_TRUE(ListProgramModules(folder + "missing/").empty());
    EXPECT_TRUE(ListProgramModules(testFolder("empty")).empty());

    // Names equal but for case fall back to byte order, so "Same" precedes "same" and the order
    // never depends on the folder's. Equal names give false, as a sort predicate must. "_" before
    // "a" shows folding to lower case: 0x5f is below 0x61 but above the 0x41 of "A".
    const struct {
        const char* a;
        const char* b;
        bool less;
    } order[] = {{"a.dll", "B.dll", true}, {"B.dll", "a.dll", false}, {"abc", "ABD", true}, {"ab", "ABC", true},
        {"ABC", "ab", false}, {"Same", "same", true}, {"same", "Same", false}, {"x", "x", false}, {"_", "a", true}};
    for (const auto& o : order)
        EXPECT_EQ(CompareNamesNoCase(o.a, o.b), o.less) << o.a << " < " << o.b;
}

TEST(ModuleTime, TheStoredTimeInTheLocalesFormMidnightWithoutItsTime)
{
    // POSIX's C locale: %x is "%m/%d/%y", %X is "%H:%M:%S".
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(FormatModuleTime(0), "01/01/70");
    EXPECT_EQ(FormatModuleTime(1234567890), "02/13/09 23:31:30"); // 2009-02-13 23:31:30 UTC
    // This pair brackets the rule: exactly midnight drops the time, one second later shows it.
    EXPECT_EQ(FormatModuleTime(951782400), "02/29/00");           // 2000-02-29 00:00:00 UTC
    EXPECT_EQ(FormatModuleTime(951782401), "02/29/00 00:00:01");
    // A year that far off does not fit the int of struct tm, so the conversion fails and a fixed
    // text takes its place.
    EXPECT_EQ(FormatModuleTime(static_cast<time_t>(INT64_MAX)), "Invalid DateTime");
}

// Fixed values, so the report's text can be compared whole. The dialog tests feed the same input
// through the service hook.
SystemReportInput sampleInput()
{
    SystemReportInput input;
    // struct tm counts years from 1900 and months from 0, so this is 5 March 2026, shown as
    // 03/05/2026.
    input.today.tm_year = 2026 - 1900;
    input.today.tm_mon = 2;
    input.today.tm_mday = 5;
    input.caption = "Vistrel Prime";
    input.version = "6.1.0.372";
    input.system = "Linux 6.1.0-18-amd64 #1 SMP x86_64";
    input.programFolder = "/opt/vistrel/";
    // Total, available and available page file in bytes: 3072, 2048 and 3072 + 512 = 3584 MB.
    input.memory = MemoryStatus {3ull << 30, 2ull << 30, (3ull << 30) + (512ull << 20)};
    // The second module has neither a version nor a time of day, which covers "<unknown>" and the
    // date printed alone.
    input.modules
        = {{"VTWIN32", ModuleKind::Program, "6.1.0.372", 1234567890}, {"libodd.so", ModuleKind::Library, "", 0}};
    return input;
}

TEST(SystemReport, LinesInTheirOrderEachEndingInCrLf)
{
    // The date and time forms come from the locale, so it is set here and does not depend on which
    // test ran before.
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(BuildSystemInfoReport(sampleInput()),
        "System information of 03/05/2026\r\n"
        "Vistrel Prime 6.1.0.372\r\n"
        "Operating system: Linux 6.1.0-18-amd64 #1 SMP x86_64\r\n"
        "Application folder: /opt/vistrel/\r\n"
        "Physical memory: 3072 MB, available: 2048 MB, available page file: 3584 MB\r\n"
        "\tVTWIN32\t6.1.0.372\t02/13/09 23:31:30\r\n"
        "\tlibodd.so\t<unknown>\t01/01/70\r\n");
}

TEST(SystemReport, TheMemoryLineOfAnInjectedMeminfoOf3GBShows3072)
{
    const std::string path = testFolder("meminfo") + "meminfo";
    // 1572864 kB is 1536 MB, and 524288 kB of swap adds 512, giving 2048. MemFree differs from
    // MemAvailable so that using the wrong one would show.
    std::ofstream(path) << "MemTotal:        3145728 kB\nMemFree:          100000 kB\n"
                           "MemAvailable:    1572864 kB\nSwapFree:         524288 kB\n";
    const SystemReportInput input = CurrentSystemReportInput(path);
    ASSERT_TRUE(input.memory.has_value());
    const std::string report = BuildSystemInfoReport(input);
    EXPECT_NE(report.find("\r\nPhysical memory: 3072 MB, available: 1536 MB, available page file: 2048 MB\r\n"),
        std::string::npos)
        << report;
    // Unreadable: the line is still there, with zeros.
    const std::string without = BuildSystemInfoReport(CurrentSystemReportInput(path + ".missing"));
    EXPECT_NE(
        without.find("\r\nPhysical memory: 0 MB, available: 0 MB, available page file: 0 MB\r\n"), std::string::npos);
}

TEST(SystemReport, TheProgramFolderListsEveryModuleTheUnmarkedOnesAsUnknown)
{
    // Has to come before the input is gathered, which takes the program folder from the resolved
    // paths.
    ResolveProgramPaths(testBinaryFolder());
    const SystemReportInput input = CurrentSystemReportInput();
    EXPECT_EQ(input.programFolder, testBinaryFolder());
    EXPECT_EQ(input.version, APP_VERSION_TEXT);
    const std::string report = BuildSystemInfoReport(input);
    EXPECT_NE(report.find("\r\n\tVTWIN32\t" APP_VERSION_TEXT "\t"), std::string::npos);
    EXPECT_NE(report.find("\r\n\tlibVTUTIL32.so\t" APP_VERSION_TEXT "\t"), std::string::npos);
    EXPECT_NE(report.find("\r\n\tVTWIN32_tests\t<unknown>\t"), std::string::npos);
    // Programs come before libraries.
    EXPECT_LT(report.find("\tVTWIN32_tests\t"), report.find("\tlibVTUTIL32.so\t"));
    // A line per module, none for the site's text files.
    EXPECT_EQ(report.find("\tsetup.ini\t"), std::string::npos);
    size_t moduleLines = 0;
    // Module lines are the ones that begin with a tab, so a line break followed by a tab counts
    // one each.
    for (size_t at = report.find("\r\n\t"); at != std::string::npos; at = report.find("\r\n\t", at + 1))
        ++moduleLines;
    EXPECT_EQ(moduleLines, input.modules.size());
}

// ---- The dialog.

class SystemInfoDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openMainFrame(m_frame));
        // Both hooks are replaced: the report no longer depends on the machine, and links are
        // recorded instead of opened. The 42 returned stands for success, as values above 32 do
        // for ShellExecute.
        systemInfoServices().input = [] { return sampleInput(); };
        systemInfoServices().openLink = [this](const std::string& link) {
            m_links.push_back(link);
            return 42;
        };
        setenv("LC_ALL", "C", 1);
    }
    void TearDown() override
    {
        // The hooks and the responder are global and capture this fixture or a test's locals, so
        // they must be gone before the fixture is.
        systemInfoServices() = {};
        vtsys::harness::setDialogResponder(nullptr);
        closeMainFrame(m_frame);
    }

    // Runs the dialog; `inside` acts on it, then OK ends it.
    INT_PTR run(const std::function<void(HWND)>& inside)
    {
        // The responder acts while ShowSystemInfoDialog is still running, and the OK click at its
        // end is what lets that call return. It holds `inside` by reference, so it is good only
        // for the duration of this run.
        vtsys::harness::setDialogResponder([&](HWND dialog) {
            // The buffer gets its full size first because GetWindowText writes into it; the
            // returned length then trims it.
            m_caption.assign(256, '\0');
            m_caption.resize(static_cast<size_t>(GetWindowText(dialog, m_caption.data(), 256)));
            inside(dialog);
            SendMessage(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        });
        return ShowSystemInfoDialog(m_frame);
    }

    static std::string clipboardText()
    {
        // A clipboard that cannot be opened gives a marker text, so a test can tell it from an
        // empty one.
        if (!OpenClipboard(nullptr))
            return "<closed>";
        std::string text;
        if (HANDLE data = GetClipboardData(CF_TEXT)) {
            if (const char* p = static_cast<const char*>(GlobalLock(data))) {
                // Copied before unlocking and closing, because the memory belongs to the
                // clipboard.
                text = p;
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
        return text;
    }

    HWND m_frame = nullptr;
    std::vector<std::string> m_links;
    std::string m_caption;
};

TEST_F(SystemInfoDialog, ShowsTheReportAndCopiesItAsText)
{
    const std::string expected = BuildSystemInfoReport(sampleInput());
    std::string shown, kept;
    bool tabStop = false;
    // The control's text, the kept text and the style are read inside the callback, since the
    // dialog's windows are gone once run returns. The clipboard is read afterwards, which also
    // shows that the copy outlives the dialog.
    const INT_PTR result = run([&](HWND dialog) {
        char text[4096] = {};
        GetDlgItemText(dialog, IDC_SYSINFO_REPORT, text, sizeof text);
        shown = text;
        kept = SystemInfoReportText(dialog);
        tabStop = (GetWindowLong(GetDlgItem(dialog, IDC_SYSINFO_REPORT), GWL_STYLE) & WS_TABSTOP) != 0;
        SendMessage(GetDlgItem(dialog, IDC_SYSINFO_COPY), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(m_caption, "Version Information");
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(kept, expected);
    EXPECT_TRUE(tabStop);
    EXPECT_EQ(clipboardText(), expected);
}

TEST_F(SystemInfoDialog, CopyLeavesTheClipboardAloneWhileAnotherHoldsIt)
{
    ASSERT_TRUE(CopySystemInfoToClipboard("before"));
    // Hand-over between the threads: 0 nothing yet, 1 the holder has the clipboard open, 2 this
    // thread asks for its release, 3 the holder has finished or could not open it.
    std::atomic<int> step {0};
    std::thread holder([&] {
        if (OpenClipboard(nullptr)) {
            step = 1;
            while (step != 2)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            CloseClipboard();
        }
        step = 3;
    });
    while (step == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(step.load(), 1) << "the other thread could not open the clipboard";
    // Must run between steps 1 and 2, while the other thread still has the clipboard open.
    EXPECT_FALSE(CopySystemInfoToClipboard("during"));
    // Has to precede the join, as the holder waits for this value before it ends.
    step = 2;
    holder.join();
    // The earlier text is still there, so the refused copy did not empty the clipboard first.
    EXPECT_EQ(clipboardText(), "before");
}

TEST_F(SystemInfoDialog, MailOpensAMailtoLinkWithTheReportAsBody)
{
    run([&](HWND dialog) { SendMessage(GetDlgItem(dialog, IDC_SYSINFO_MAIL), BM_CLICK, 0, 0); });
    ASSERT_EQ(m_links.size(), 1u);
    const std::string& link = m_links[0];
    const std::string head
        = "mailto:" + SupportMailAddress() + "?subject=Vistrel%20Prime%20version%20information&body=";
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    ASSERT_EQ(link.rfind(head, 0), 0u) << link;
    // The body is the report, percent-encoded (the expected prefix from
    // Python's urllib.parse.quote(text, safe='')).
    EXPECT_EQ(link.substr(head.size(), 58), "System%20information%20of%2003%2F05%2F2026%0D%0AVistrel%20");
    // One whole module line in encoded form: tabs become %09, slashes %2F, colons %3A and the line
    // end %0D%0A.
    EXPECT_NE(link.find("%0D%0A%09VTWIN32%096.1.0.372%0902%2F13%2F09%2023%3A31%3A30%0D%0A"), std::string::npos);
    EXPECT_EQ(link.find_first_of(" \t\r\n"), std::string::npos);
    EXPECT_TRUE(vtsys::shell::isOpenableLink(link)) << "the system layer's opener takes it";
}

TEST_F(SystemInfoDialog, WithNobodyAtTheScreenTheMailLinkIsPrinted)
{
    // Takes away the hook that SetUp installed, which sends MailSystemInfo down the path that
    // prints the link.
    systemInfoServices().openLink = nullptr;
    // The subject is built from the application's name, so a different name would make the
    // comparison below fail for another reason.
    ASSERT_EQ(GetAppName(), "Vistrel Prime");
    testing::internal::CaptureStdout();
    const int result = MailSystemInfo("line one\r\n");
    const std::string printed = testing::internal::GetCapturedStdout();
    // Printing counts as success: the result lies in the same range above 32 as that of an opened
    // link.
    EXPECT_GT(result, 32);
    EXPECT_EQ(printed,
        "mailto:" + SupportMailAddress() + "?subject=Vistrel%20Prime%20version%20information&body=line%20one%0D%0A\n");
}

TEST(MailLinkText, EncodesEveryByteButTheUnreservedOnes)
{
    // Expected texts from Python's urllib.parse.quote (safe='' for subject
    // and body, safe='@' for the address).
    const struct {
        const char* address;
        const char* subject;
        const char* body;
        const char* link;
    } cases[] = {
        {"support@example.org", "Vistrel Prime version information", "a b&c=d?#%+\r\n\t\xc3\xbc",
            "mailto:support@example.org?subject=Vistrel%20Prime%20version%20information"
            "&body=a%20b%26c%3Dd%3F%23%25%2B%0D%0A%09%C3%BC"},
        {"support+vt@example.org", "x", "", "mailto:support%2Bvt@example.org?subject=x&body="},
        {"", "A-Z_a.z~0", "line", "mailto:?subject=A-Z_a.z~0&body=line"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MailLink(c.address, c.subject, c.body), c.link);
}

TEST(MailLinkText, ALongReportIsCutAfterItsLastWholeLineThatFits)
{
    std::string body;
    for (int i = 0; i < 20000; ++i)
        body += "\tmodule" + std::to_string(i) + ".so\t6.1.0.372\r\n";
    const std::string link = MailLink("s@example.org", "subject", body);
    EXPECT_LE(link.size(), kMaxMailLink);
    // An encoded line here has at most 35 characters, as its tabs and line end take three each.
    // Cutting at a line end therefore loses less than one line below the limit, and 200 leaves
    // ample room.
    EXPECT_GT(link.size(), kMaxMailLink - 200);
    ASSERT_GE(link.size(), 6u);
    EXPECT_EQ(link.substr(link.size() - 6), "%0D%0A");
    // 100 bytes are four lines of 23 and eight bytes of the fifth. The last 10 characters are left
    // out of the comparison, so it does not depend on how a body ending in mid-line is closed.
    const std::string whole = MailLink("s@example.org", "subject", body.substr(0, 100));
    EXPECT_EQ(link.compare(0, whole.size() - 10, whole, 0, whole.size() - 10), 0);
}

} // namespace

} // namespace sysreport
