// The transfer of the clipboard table (DDEclipboard).  No spreadsheet or
// plotting program takes tables over dynamic data exchange on this system,
// so the receiver is a CSV sheet in the user's data folder: the table lands
// at the target cell of the sheet file named by the "Sheet" setting, the
// positions advance as after a paste, and the user is told that the target
// program could not be reached and where the table went.
#include "ddestate.h"
#include "sheet.h"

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

} // namespace ksgrid

using ksgrid::ddeState;
using ksgrid::DdeState;

namespace {

using ksgrid::Row;
using ksgrid::Table;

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
    table = ksgrid::parseSheet(text);
    return 0;
}

// Puts the table into the sheet file with its first cell at (row, col),
// 1-based; the sheet grows as needed.  0 or an errno.
int placeInSheetFile(const std::string& path, const Table& table, LONG row, LONG col)
{
    Table sheet;
    if (const int err = readSheet(path, sheet))
        return err;
    ksgrid::placeTable(sheet, table, static_cast<size_t>(row), static_cast<size_t>(col));
    return vtbase::writeFileSafely(path, ksgrid::sheetText(sheet));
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
    const Table table = ksgrid::splitTable(text);
    s.tableRows = static_cast<LONG>(table.size());
    s.tableCols = 0;
    for (const Row& row : table)
        s.tableCols = std::max(s.tableCols, static_cast<LONG>(row.size()));

    std::string message = kCannotStart;
    if (!table.empty()) {
        const std::string folder = ksgrid::transferFolder();
        const std::string path = (folder.empty() ? std::string(".") : folder) + "/" + ksgrid::sheetFileName(s.sheet);
        const int err = folder.empty() ? ENOENT : placeInSheetFile(path, table, s.nextRow, s.nextCol);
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
