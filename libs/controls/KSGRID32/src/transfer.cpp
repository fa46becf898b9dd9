// The transfer of the clipboard table (DDEclipboard).  No spreadsheet or
// plotting program takes tables over dynamic data exchange on this system,
// so the receiver is a CSV sheet in the user's data folder: the table lands
// at the target cell of the sheet file named by the "Sheet" setting, the
// positions advance as after a paste, and the user is told that the target
// program could not be reached and where the table went.
#include "ddestate.h"

#include "vtbase/file.h"
#include "vtbase/safefile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <filesystem>
#include <vector>

namespace ksgrid {

std::string transferFolder()
{
    std::string base;
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home)
            return {};
        base = std::string(home) + "/.local/share";
    }
    // A fresh home has no data folder yet: make it as the desktop would.
    std::error_code ignored;
    std::filesystem::create_directories(base, ignored);
    std::string folder = base;
    for (const char* part : {"/VistrelPrime", "/Transfer"}) {
        folder += part;
        mkdir(folder.c_str(), 0700);
    }
    struct stat st { };
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? folder : std::string();
}

std::string sheetFileName(const std::string& sheet)
{
    std::string name = sheet;
    // "[Book1]Sheet2": the sheet Sheet2 of the book Book1.
    if (!name.empty() && name[0] == '[') {
        const size_t close = name.find(']');
        if (close != std::string::npos)
            name = name.substr(1, close - 1) + (close + 1 < name.size() ? "-" + name.substr(close + 1) : "");
    }
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 32 || std::strchr("/\\:*?\"<>|", c))
            c = '_';
    const size_t start = name.find_first_not_of(". ");
    name = start == std::string::npos ? std::string() : name.substr(start);
    if (name.empty())
        name = "Sheet1";
    return name + ".csv";
}

} // namespace ksgrid

using ksgrid::ddeState;
using ksgrid::DdeState;

namespace {

using Row = std::vector<std::string>;
using Table = std::vector<Row>;

// Strings 502 (the target program cannot be started; check its path) and
// 503 (transfer error), and what the user is told about the sheet file.
constexpr const char* kCannotStart = "転送先のｱﾌﾟﾘｹｰｼｮﾝを起動できません｡ﾊﾟｽを確認して下さい｡";
constexpr const char* kTransferError = "転送ｴﾗｰ";
constexpr const char* kWrittenTo = "表は次のファイルに書き込みました: ";
constexpr const char* kNotWritten = "表をファイルに書き込めませんでした: ";
constexpr const char* kNoClipboard = "クリップボードを読めません｡";

// The clipboard's text, read no further than its block or its first zero.
bool readClipboardText(std::string& text, DWORD& error)
{
    if (!OpenClipboard(nullptr)) {
        error = GetLastError();
        return false;
    }
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        if (const auto* p = static_cast<const char*>(GlobalLock(block))) {
            const size_t size = GlobalSize(block);
            const void* zero = std::memchr(p, 0, size);
            text.assign(p, zero ? static_cast<size_t>(static_cast<const char*>(zero) - p) : size);
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return true;
}

// Rows end with CR LF (a lone LF ends one too); a last line without an end
// is a row as well.  Cells are separated by tabs.
Table splitTable(std::string_view text)
{
    Table table;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start && text[end - 1] == '\r')
            --end;
        Row row;
        std::string_view line = text.substr(start, end - start);
        for (size_t at = 0;;) {
            const size_t tab = line.find('\t', at);
            row.emplace_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
            if (tab == std::string_view::npos)
                break;
            at = tab + 1;
        }
        table.push_back(std::move(row));
        start = next;
    }
    return table;
}

// A CSV file (comma separated, fields with commas, quotes or line ends in
// double quotes, a quote inside doubled).  0, or the errno of a sheet that
// exists but cannot be read, which must not be replaced by the new table
// alone.
int readSheet(const std::string& path, Table& table)
{
    // A sheet of the grid's largest size with long numbers stays far below
    // this; a larger file (or a device) is refused before it takes memory.
    constexpr uint64_t kLargestSheet = uint64_t(256) << 20;
    std::string text;
    if (const int err = vtbase::readRegularFile(path, text, kLargestSheet))
        return err == ENOENT ? 0 : err;
    Row row;
    std::string field;
    bool quoted = false, any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        any = true;
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            row.push_back(std::move(field));
            field.clear();
            table.push_back(std::move(row));
            row.clear();
            any = false;
        } else {
            field += c;
        }
    }
    if (any) {
        row.push_back(std::move(field));
        table.push_back(std::move(row));
    }
    return 0;
}

std::string csvField(const std::string& field)
{
    if (field.find_first_of(",\"\r\n") == std::string::npos
        && (field.empty() || (field.front() != ' ' && field.back() != ' ')))
        return field;
    std::string out = "\"";
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

std::string sheetText(const Table& sheet)
{
    std::string out;
    for (const Row& row : sheet) {
        for (size_t c = 0; c < row.size(); ++c) {
            if (c)
                out += ',';
            out += csvField(row[c]);
        }
        out += "\r\n";
    }
    return out;
}

// Puts the table into the sheet file with its first cell at (row, col),
// 1-based; the sheet grows as needed.  0 or an errno.
int placeTable(const std::string& path, const Table& table, LONG row, LONG col)
{
    Table sheet;
    if (const int err = readSheet(path, sheet))
        return err;
    const size_t top = static_cast<size_t>(row - 1), left = static_cast<size_t>(col - 1);
    if (sheet.size() < top + table.size())
        sheet.resize(top + table.size());
    for (size_t r = 0; r < table.size(); ++r) {
        Row& target = sheet[top + r];
        if (target.size() < left + table[r].size())
            target.resize(left + table[r].size());
        std::copy(table[r].begin(), table[r].end(), target.begin() + static_cast<std::ptrdiff_t>(left));
    }
    return vtbase::writeFileSafely(path, sheetText(sheet));
}

void tell(const std::string& text)
{
    MessageBox(nullptr, text.c_str(), kTransferError, MB_OK | MB_ICONERROR);
}

} // namespace

VT_EXPORT LONG DDEclipboard(void)
{
    DdeState& s = ddeState();
    std::string text;
    DWORD error = 0;
    if (!readClipboardText(text, error)) {
        tell(std::string(kCannotStart) + "\n" + kNoClipboard + " (" + std::to_string(error) + ")");
        return -1;
    }
    const Table table = splitTable(text);
    s.tableRows = static_cast<LONG>(table.size());
    s.tableCols = 0;
    for (const Row& row : table)
        s.tableCols = std::max(s.tableCols, static_cast<LONG>(row.size()));

    std::string message = kCannotStart;
    if (!table.empty()) {
        const std::string folder = ksgrid::transferFolder();
        const std::string path = (folder.empty() ? std::string(".") : folder) + "/" + ksgrid::sheetFileName(s.sheet);
        const int err = folder.empty() ? ENOENT : placeTable(path, table, s.nextRow, s.nextCol);
        if (err == 0) {
            message += std::string("\n") + kWrittenTo + path;
            s.lastRow = s.nextRow;
            s.lastCol = s.nextCol;
            ksgrid::computeNextPosition(s);
        } else {
            message += std::string("\n") + kNotWritten + path + " (" + std::strerror(err) + ")";
        }
    }
    tell(message);
    return -1;
}
