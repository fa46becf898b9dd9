// Export of the settings to a registry text file: a tree with every kind of
// value against a fixture written after the REGEDIT4 rules
// (data/settings_export/make_fixture.py), the file read back into an empty
// key, the breaking of long binaries, failures that leave the target alone,
// and Save Settings of the About box.
#include "model/settings_export.h"
#include "ui/system_info.h"

#include "frame_fixture.h"
#include "model/programinfo.h"
#include "ui/signon.h"

#include <vtsys/commdlg.h>
#include <vtsys/harness.h>
#include <vtsys/winctrl.h>
#include <vtsys/winreg.h>
#include <vtutil/settings.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace settings_export {

namespace {

namespace fs = std::filesystem;

constexpr char kRoot[] = "Software\\Export Test";

std::string fixture(const std::string& name)
{
    const std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/data/settings_export/" + name;
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string testFolder(const std::string& name)
{
    const char* root = std::getenv("VT_TEST_ROOT");
    const fs::path folder = fs::path(root ? root : fs::temp_directory_path().string()) / ("export-" + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string() + "/";
}

HKEY createKey(const std::string& path)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS)
        << path;
    return key;
}

void setString(HKEY key, const char* name, const std::string& text)
{
    RegSetValueEx(
        key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>(text.size() + 1));
}

void setDword(HKEY key, const char* name, DWORD value)
{
    const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
        static_cast<BYTE>(value >> 24)};
    RegSetValueEx(key, name, 0, REG_DWORD, bytes, 4);
}

void setBinary(HKEY key, const char* name, const std::vector<BYTE>& bytes)
{
    RegSetValueEx(key, name, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
}

std::vector<BYTE> run(int from, int to)
{
    std::vector<BYTE> bytes;
    for (int b = from; b < to; ++b)
        bytes.push_back(static_cast<BYTE>(b));
    return bytes;
}

// The tree of make_fixture.py, written in the order it lists.
void buildEveryKindTree()
{
    HKEY root = createKey(kRoot);
    setString(root, "Path", "C:\\Images\\Cells\\");
    setString(root, "Quote", "say \"hi\" \\ twice");
    setString(root, "Empty", "");
    setDword(root, "Count", 255);
    setDword(root, "Top", 0xDEADBEEF);
    setBinary(root, "Blob", run(0, 60));
    setBinary(root, "Edge", run(100, 122));
    std::vector<BYTE> wrapped = run(200, 256);
    for (BYTE b : run(0, 20))
        wrapped.push_back(b);
    setBinary(root, "Long name of a value", wrapped);
    setBinary(root, "Nothing", {});
    const char expanded[] = "%HOME%";
    RegSetValueEx(root, "Expanded", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(expanded), sizeof expanded);
    const BYTE wide[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    RegSetValueEx(root, "Wide", 0, REG_QWORD, wide, sizeof wide);
    setString(root, "", "the default value");
    // Made out of order: the walk takes sub-keys by name without regard to case.
    HKEY gamma = createKey(std::string(kRoot) + "\\Gamma");
    setString(gamma, "Last", "after the nested keys");
    HKEY beta = createKey(std::string(kRoot) + "\\beta");
    HKEY alpha = createKey(std::string(kRoot) + "\\Alpha");
    setString(alpha, "Name", "first");
    HKEY deep = createKey(std::string(kRoot) + "\\Alpha\\Deep");
    setDword(deep, "Level", 2);
    for (HKEY k : {root, gamma, beta, alpha, deep})
        RegCloseKey(k);
}

// A key's tree as (path, value name, type, bytes) in walk order, the
// values of the three exported types only.
using Entry = std::tuple<std::string, std::string, DWORD, std::vector<BYTE>>;

void dumpKey(HKEY key, const std::string& path, std::vector<Entry>& out)
{
    out.emplace_back(path, "<key>", 0, std::vector<BYTE> {});
    for (DWORD i = 0;; ++i) {
        char name[300] = {};
        DWORD nameLength = sizeof name;
        BYTE data[1024] = {};
        DWORD size = sizeof data;
        DWORD type = 0;
        if (RegEnumValue(key, i, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS)
            break;
        if (type == REG_SZ || type == REG_DWORD || type == REG_BINARY)
            out.emplace_back(path, std::string(name, nameLength), type, std::vector<BYTE>(data, data + size));
    }
    for (DWORD i = 0;; ++i) {
        char name[300] = {};
        DWORD nameLength = sizeof name;
        if (RegEnumKeyEx(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY sub = nullptr;
        ASSERT_EQ(RegOpenKeyEx(key, name, 0, KEY_READ, &sub), ERROR_SUCCESS);
        dumpKey(sub, path + "\\" + name, out);
        RegCloseKey(sub);
    }
}

std::vector<Entry> dumpTree(const std::string& path)
{
    std::vector<Entry> out;
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    if (key) {
        dumpKey(key, "", out);
        RegCloseKey(key);
    }
    return out;
}

// ---- A REGEDIT4 reader of its own, after the format's rules: the test's
// way back from the file into a store.

std::string unquote(const std::string& line, size_t& at)
{
    std::string out;
    ++at; // the opening quote
    while (at < line.size() && line[at] != '"') {
        if (line[at] == '\\' && at + 1 < line.size())
            ++at;
        out += line[at++];
    }
    ++at; // the closing quote
    return out;
}

// Writes the file's keys and values below HKEY_CURRENT_USER, with the key
// path `from` at the start of each key replaced by `to`.
void importFile(const std::string& text, const std::string& from, const std::string& to)
{
    std::vector<std::string> lines;
    std::string line;
    bool continuing = false;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
        std::string piece = text.substr(at, end - at);
        at = end + 2;
        if (continuing) {
            ASSERT_EQ(piece.rfind("  ", 0), 0u) << "a continuation starts with two blanks";
            piece = piece.substr(2);
        }
        // Only binaries are continued: their line ends in ",\".
        if (!piece.empty() && piece.back() == '\\' && (continuing || piece.find("=hex:") != std::string::npos)) {
            line += piece.substr(0, piece.size() - 1);
            continuing = true;
            continue;
        }
        lines.push_back(line + piece);
        line.clear();
        continuing = false;
    }
    ASSERT_EQ(lines.at(0), "REGEDIT4");
    HKEY key = nullptr;
    const std::string prefix = "[HKEY_CURRENT_USER\\" + from;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.empty())
            continue;
        if (l[0] == '[') {
            ASSERT_EQ(l.rfind(prefix, 0), 0u) << l;
            ASSERT_EQ(l.back(), ']');
            if (key)
                RegCloseKey(key);
            key = createKey(to + l.substr(prefix.size(), l.size() - prefix.size() - 1));
            continue;
        }
        ASSERT_EQ(l[0], '"') << l;
        ASSERT_NE(key, nullptr);
        size_t at = 0;
        const std::string name = unquote(l, at);
        ASSERT_EQ(l.at(at), '=') << l;
        ++at;
        if (l[at] == '"') {
            setString(key, name.c_str(), unquote(l, at));
        } else if (l.compare(at, 6, "dword:") == 0) {
            setDword(key, name.c_str(), static_cast<DWORD>(std::stoul(l.substr(at + 6), nullptr, 16)));
        } else {
            ASSERT_EQ(l.compare(at, 4, "hex:"), 0) << l;
            std::vector<BYTE> bytes;
            for (size_t p = at + 4; p < l.size(); p += 3)
                bytes.push_back(static_cast<BYTE>(std::stoul(l.substr(p, 2), nullptr, 16)));
            setBinary(key, name.c_str(), bytes);
        }
    }
    if (key)
        RegCloseKey(key);
}

class SettingsExport : public ::testing::Test {
protected:
    void TearDown() override
    {
        RegDeleteTree(HKEY_CURRENT_USER, kRoot);
        RegDeleteTree(HKEY_CURRENT_USER, "Software\\Import Test");
    }
    HKEY openRoot()
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kRoot, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        return key;
    }
};

TEST_F(SettingsExport, EveryKindOfValueAsTheFixtureHasIt)
{
    buildEveryKindTree();
    const std::string expected = readAll(fixture("every_kind.reg"));
    ASSERT_FALSE(expected.empty()) << "the fixture is missing: " << fixture("every_kind.reg");
    const std::string path = testFolder("kinds") + "settings.reg";
    HKEY root = openRoot();
    ASSERT_EQ(ExportRegistrySettings(root, kRoot, path), 0);
    RegCloseKey(root);
    const std::string written = readAll(path);
    EXPECT_EQ(written, expected);
    if (written != expected)
        std::ofstream(path + ".expected", std::ios::binary) << expected;
    // Nothing is left beside the file.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        ++files;
    EXPECT_EQ(files, written == expected ? 1u : 2u);
}

TEST_F(SettingsExport, TheFileReadBackIntoAnEmptyKeyGivesTheSameTree)
{
    buildEveryKindTree();
    HKEY root = openRoot();
    const std::string text = RegistryExportText(root, kRoot);
    RegCloseKey(root);
    ASSERT_NO_FATAL_FAILURE(importFile(text, kRoot, "Software\\Import Test"));
    const std::vector<Entry> original = dumpTree(kRoot);
    EXPECT_EQ(original.size(), 18u) << "5 keys and 13 values of the exported kinds";
    EXPECT_EQ(dumpTree("Software\\Import Test"), original);
}

TEST_F(SettingsExport, AKeyWithoutValuesIsItsBlockAlone)
{
    HKEY root = createKey(kRoot);
    EXPECT_EQ(RegistryExportText(root, kRoot), "REGEDIT4\r\n\r\n\r\n[HKEY_CURRENT_USER\\Software\\Export Test]\r\n");
    RegCloseKey(root);
}

TEST_F(SettingsExport, LongBinariesBreakAfterTheByteThatReaches76Characters)
{
    // Bytes per line for a value name and a byte count: a line of the
    // first kind holds "name"=hex: and its bytes, a continuation two blanks
    // and its bytes; a line ends once it has reached 76 characters and more
    // bytes follow.
    const struct {
        const char* name;
        int bytes;
        std::vector<size_t> perLine;
    } cases[] = {
        {"Blob", 22, {22}},                                    // 11 + 65 = 76 with the last byte: no break
        {"Blob", 23, {22, 1}},                                 // 76 after 22 bytes
        {"Bl", 23, {23}},                                      // 9 + 68 = 77
        {"Bl", 24, {23, 1}},                                   // 77 after 23 bytes
        {"", 100, {24, 25, 25, 25, 1}},                        // 7 + 71 = 78; continuations 2 + 74 = 76
        {"A much longer name of a binary value", 20, {12, 8}}, // 43 + 35 = 78
        {"B", 1, {1}},
    };
    for (const auto& c : cases) {
        HKEY root = createKey(kRoot);
        setBinary(root, c.name, run(0, c.bytes));
        const std::string text = RegistryExportText(root, kRoot);
        RegDeleteValue(root, c.name);
        RegCloseKey(root);
        const std::string head = "[HKEY_CURRENT_USER\\Software\\Export Test]\r\n";
        const size_t at = text.find(head);
        ASSERT_NE(at, std::string::npos);
        std::vector<std::string> lines;
        std::stringstream rest(text.substr(at + head.size()));
        for (std::string l; std::getline(rest, l);) {
            ASSERT_FALSE(l.empty());
            ASSERT_EQ(l.back(), '\r');
            l.pop_back();
            lines.push_back(l);
        }
        ASSERT_EQ(lines.size(), c.perLine.size()) << c.name << " " << c.bytes;
        const std::string prefix = "\"" + std::string(c.name) + "\"=hex:";
        int next = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            std::string expected = i == 0 ? prefix : "  ";
            for (size_t k = 0; k < c.perLine[i]; ++k) {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%02x", next++);
                expected += hex;
                if (k + 1 < c.perLine[i])
                    expected += ',';
            }
            if (i + 1 < lines.size())
                expected += ",\\";
            EXPECT_EQ(lines[i], expected) << c.name << " " << c.bytes << " line " << i;
        }
    }
}

TEST_F(SettingsExport, StringsAreEscapedByteForByte)
{
    const struct {
        std::string stored; // as the registry holds it
        std::string escaped;
    } cases[] = {
        {std::string("C:\\Program Files\\Vistrel\\\0", 26), "C:\\\\Program Files\\\\Vistrel\\\\"},
        {std::string("\"quoted\"\0", 9), "\\\"quoted\\\""},
        {std::string("\0", 1), ""},
        {"", ""},
        {"no terminator\\", "no terminator\\\\"},
        {std::string("inner\0zero\0", 11), std::string("inner\0zero", 10)},
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
    };
    for (const auto& c : cases) {
        std::string out = "<";
        EscapeRegistryString(out, reinterpret_cast<const BYTE*>(c.stored.data()), c.stored.size());
        EXPECT_EQ(out, "<" + c.escaped) << c.escaped;
    }
}

TEST_F(SettingsExport, AFileThatCannotBeWrittenIsReportedAndLeavesTheTargetAlone)
{
    HKEY root = createKey(kRoot);
    setDword(root, "Count", 255);
    const std::string folder = testFolder("fail");
    std::ofstream(folder + "plain") << "a file, not a folder";
    fs::create_directories(folder + "existing.reg");
    EXPECT_EQ(ExportRegistrySettings(root, kRoot, folder + "missing/settings.reg"), ENOENT);
    EXPECT_EQ(ExportRegistrySettings(root, kRoot, folder + "plain/settings.reg"), ENOTDIR);
    EXPECT_EQ(ExportRegistrySettings(root, kRoot, folder + "existing.reg"), EISDIR);
    EXPECT_EQ(ExportRegistrySettings(root, kRoot, ""), EINVAL);
    EXPECT_EQ(ExportRegistrySettings(nullptr, kRoot, folder + "x.reg"), EINVAL);
    EXPECT_TRUE(fs::is_directory(folder + "existing.reg"));
    EXPECT_FALSE(fs::exists(folder + "x.reg"));
    // An older file is replaced whole.
    std::ofstream(folder + "old.reg") << std::string(5000, 'x');
    EXPECT_EQ(ExportRegistrySettings(root, kRoot, folder + "old.reg"), 0);
    EXPECT_EQ(readAll(folder + "old.reg"),
        "REGEDIT4\r\n\r\n\r\n[HKEY_CURRENT_USER\\Software\\Export Test]\r\n\"Count\"=dword:000000ff\r\n");
    RegCloseKey(root);
}

// ---- Save Settings of the About box, as the user reaches it.

class AboutSaveSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        vtsys::harness::clearShownMessageBoxes();
        vtsys::harness::clearShownFileDialogs();
        ASSERT_NO_FATAL_FAILURE(openMainFrame(m_frame));
        m_settings = OpenRootKey(m_frame, 1, KEY_ALL_ACCESS);
        ASSERT_NE(m_settings, nullptr);
        SetRegistryInt("ExportCheck", "Count", 255, m_settings);
        SetRegistryString("ExportCheck", "Folder", "C:\\Data\\Images", m_settings);
        InstallAboutBoxServices();
    }
    void TearDown() override
    {
        RegDeleteTree(m_settings, "ExportCheck");
        CloseRootKey(m_settings);
        vtsys::harness::setDialogResponder(nullptr);
        vtsys::harness::setFileDialogResponder(nullptr);
        vtsys::harness::setMessageBoxResponder(nullptr);
        vtsys::harness::clearShownMessageBoxes();
        vtsys::harness::clearShownFileDialogs();
        signOnServices() = {};
        closeMainFrame(m_frame);
    }

    // Opens the About box, presses Save Settings and answers the file
    // dialog with `answer` (empty: Cancel).
    void saveThroughAbout(const std::string& answer)
    {
        vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog&) {
            return answer.empty() ? std::vector<std::string> {} : std::vector<std::string> {answer};
        });
        vtsys::harness::setDialogResponder([](HWND dialog) {
            if (GetDlgItem(dialog, IDC_SIGNON_SAVESETTINGS))
                SendMessage(GetDlgItem(dialog, IDC_SIGNON_SAVESETTINGS), BM_CLICK, 0, 0);
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        ShowSignOn(0, 1);
    }

    HWND m_frame = nullptr;
    HKEY m_settings = nullptr;
};

TEST_F(AboutSaveSettings, WritesTheProgramsSettingsToTheChosenFile)
{
    const std::string path = testFolder("about") + "mine.reg";
    saveThroughAbout(path);
    const auto& dialogs = vtsys::harness::shownFileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].defaultExtension, "reg");
    EXPECT_EQ(dialogs[0].filter, (std::vector<std::string> {"Application Settings (*.reg)", "*.reg"}));
    EXPECT_TRUE(dialogs[0].flags & OFN_OVERWRITEPROMPT);
    EXPECT_TRUE(dialogs[0].flags & OFN_HIDEREADONLY);
    const std::string text = readAll(path);
    ASSERT_EQ(text.rfind("REGEDIT4\r\n\r\n\r\n[HKEY_CURRENT_USER\\" + GetRegistrySubKey() + "]\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("\r\n[HKEY_CURRENT_USER\\" + GetRegistrySubKey()
                  + "\\ExportCheck]\r\n\"Count\"=dword:000000ff\r\n\"Folder\"=\"C:\\\\Data\\\\Images\"\r\n"),
        std::string::npos)
        << text;
    EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
}

TEST_F(AboutSaveSettings, AnUnwritablePathIsReportedToTheUser)
{
    const std::string folder = testFolder("about-fail");
    std::ofstream(folder + "plain") << "a file";
    const std::string path = folder + "plain/settings.reg";
    saveThroughAbout(path);
    const auto& boxes = vtsys::harness::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The settings cannot be saved to " + path + ": " + std::strerror(ENOTDIR));
    EXPECT_EQ(boxes[0].caption, GetAppName());
}

TEST_F(AboutSaveSettings, CancelWritesNothing)
{
    saveThroughAbout("");
    EXPECT_EQ(vtsys::harness::shownFileDialogs().size(), 1u);
    EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
}

} // namespace

} // namespace settings_export
