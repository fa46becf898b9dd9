// Spreadsheet transfer settings (section "DDEEXCEL" of the main program's
// INI file) and the VtDde macro command.  No spreadsheet program answers
// dynamic data exchange here, so every conversation fails to open.
#include "ksgrid32.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// The initial values are the same defaults that DDEstart falls back on for a missing key, so a
// reader gets usable settings even before DDEstart has run or when it was given no path.
struct Settings {
    std::string iniPath;
    bool started = false;
    std::string sheet;
    std::string targetProgram = "Excel";
    std::string activate = "ACTIVATE", select = "SELECT", workbook = "WORKBOOK", cell = "R%C%";
    std::string paste = "PASTE", system = "system", topics = "topics";
    std::string programPath;
    LONG append = 0;
    LONG nextRow = 1, nextCol = 1, lastRow = 1, lastCol = 1;
    LONG rowInc = 0, colInc = 0;
};

// The one copy that every function here works on. As a local static it is built on the first call,
// so no exported function depends on another having run first.
Settings& dde()
{
    static Settings s;
    return s;
}

// Highest target positions. Positions run from 1 to these, increments from minus to plus the same
// number.
constexpr LONG kMaxRow = 16384;
constexpr LONG kMaxCol = 230;
// Longest text setOption stores, in bytes without the terminating zero.
constexpr size_t kOptionValueMax = 63;

// size counts the terminating zero, so 128 yields at most 127 characters. The call returns the
// length without that zero, and the resize cuts the unused rest of the buffer off.
std::string readKey(const char* key, const char* def, DWORD size, const std::string& path)
{
    std::string buf(size, '\0');
    const DWORD n = GetPrivateProfileString(DDE_SECTION, key, def, buf.data(), size, path.c_str());
    buf.resize(n);
    return buf;
}

// size must be at least 1, or size - 1 would wrap around. Longer text is cut: 200 bytes into a
// 128-byte field leave 127 and the zero.
void copyOut(char* dst, size_t size, const std::string& src)
{
    const size_t n = std::min(src.size(), size - 1);
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

// Trailing text is ignored, so "12abc" gives 12. strtol clamps an overflowing number to the limits
// of long, which the range test then refuses. On failure out keeps its value.
bool parseLong(const char* text, LONG lo, LONG hi, LONG& out)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || v < lo || v > hi)
        return false;
    out = static_cast<LONG>(v);
    return true;
}

// Only a null or unknown name gives -2. A known name with an unusable value still returns 0 and
// leaves the setting as it was.
LONG setOption(const char* name, const char* value)
{
    Settings& s = dde();
    if (!name)
        return -2;
    // An empty text counts as storable: it clears a text setting, while parseLong refuses it for
    // the numeric ones.
    const bool storable = value && std::strlen(value) <= kOptionValueMax;
    LONG v = 0;
    auto is = [&](const char* option) { return strcasecmp(name, option) == 0; };
    if (is("row")) {
        if (storable && parseLong(value, 1, kMaxRow, v))
            s.nextRow = s.lastRow = v;
    } else if (is("col")) {
        if (storable && parseLong(value, 1, kMaxCol, v))
            s.nextCol = s.lastCol = v;
    } else if (is("row_inc")) {
        if (storable && parseLong(value, -kMaxRow, kMaxRow, v)) {
            s.rowInc = v;
            // An increment only matters in mode 0, so setting one selects that mode. A macro that
            // wants mode 1 or 2 has to set "append" after the increments.
            s.append = 0;
        }
    } else if (is("col_inc")) {
        if (storable && parseLong(value, -kMaxCol, kMaxCol, v)) {
            s.colInc = v;
            s.append = 0;
        }
    } else if (is("append")) {
        if (storable && parseLong(value, 0, 2, v))
            s.append = v;
    } else if (is("topic")) {
        if (storable)
            s.sheet = value;
    } else if (is("target")) {
        if (storable)
            s.programPath = value;
    } else if (is("TargetProgram")) {
        if (storable)
            s.targetProgram = value;
    } else {
        return -2;
    }
    return 0;
}

} // namespace

// Everything is reset before reading, so a second call drops changes not yet written by DDEend.
// Positions and increments have no INI key and restart at 1 and 0.
VT_EXPORT LONG DDEstart(HINSTANCE /*instance*/, LPCSTR iniPath)
{
    Settings& s = dde();
    s = Settings {};
    s.started = true;
    if (iniPath && *iniPath) {
        s.iniPath = iniPath;
        s.sheet = readKey("Sheet", "", 128, s.iniPath);
        s.targetProgram = readKey("TargetProgram", "Excel", 128, s.iniPath);
        s.activate = readKey("Activate", "ACTIVATE", 64, s.iniPath);
        s.select = readKey("Select", "SELECT", 64, s.iniPath);
        s.workbook = readKey("Workbook", "WORKBOOK", 64, s.iniPath);
        s.cell = readKey("Cell", "R%C%", 64, s.iniPath);
        s.paste = readKey("Paste", "PASTE", 64, s.iniPath);
        s.system = readKey("System", "system", 64, s.iniPath);
        s.topics = readKey("Topics", "topics", 64, s.iniPath);
        s.programPath = readKey("ProgramPath", "", MAX_PATH, s.iniPath);
        const LONG append = static_cast<LONG>(GetPrivateProfileInt(DDE_SECTION, "Append", 0, s.iniPath.c_str()));
        // A value outside the three modes, such as 3, becomes 0.
        s.append = (append >= 0 && append <= 2) ? append : 0;
    }
    s.lastRow = s.nextRow;
    s.lastCol = s.nextCol;
    return 0;
}

VT_EXPORT LONG DDEend(void)
{
    Settings& s = dde();
    if (!s.started || s.iniPath.empty())
        return 1;
    const char* ini = s.iniPath.c_str();
    char append[16];
    std::snprintf(append, sizeof append, "%d", static_cast<int>(s.append));
    // The chain stops at the first failed write; keys written before it stay in the file.
    const bool ok = WritePrivateProfileString(DDE_SECTION, "Sheet", s.sheet.c_str(), ini)
        && WritePrivateProfileString(DDE_SECTION, "TargetProgram", s.targetProgram.c_str(), ini)
        && WritePrivateProfileString(DDE_SECTION, "ProgramPath", s.programPath.c_str(), ini)
        && WritePrivateProfileString(DDE_SECTION, "Append", append, ini);
    // Cleared even after a failed write, so another DDEend returns 1 until DDEstart runs again.
    // The settings themselves stay readable.
    s.started = false;
    return ok ? 0 : -1;
}

VT_EXPORT LONG DDEclipboard(void)
{
    // The transfer needs a conversation with the spreadsheet program, and
    // none can be opened here: tell the user as for an unreachable program.
    MessageBox(
        nullptr, "The target application cannot be started. Check its path.", "Transfer error", MB_OK | MB_ICONERROR);
    return -1;
}

VT_EXPORT LONG DDEoptions(HWND /*parent*/)
{
    return 0;
}

VT_EXPORT LONG DdeMacroCommand(
    HWND /*window*/, LONG command, LONG subCode, LPCSTR text1, LPSTR text2, LONG /*text2Size*/)
{
    if (command != VTDDE_COMMAND)
        return -1000;
    // Only the low 16 bits select the action: 65542 (0x10006) acts as 6, DDE_SET.
    switch (static_cast<SHORT>(subCode)) {
    case DDE_OPEN:
        return -2;
    case DDE_CLOSE:
        return 0;
    case DDE_POKE:
    case DDE_REQUEST:
    case DDE_EXECUTE:
        return -2; // no conversation
    case DDE_SET:
        // Here text2 is an input, the option's value, and is not written to.
        return setOption(text1, text2);
    default:
        return -7;
    }
}

VT_EXPORT void DdeGetSettings(DdeSettings* out)
{
    if (!out)
        return;
    const Settings& s = dde();
    copyOut(out->sheet, sizeof out->sheet, s.sheet);
    copyOut(out->targetProgram, sizeof out->targetProgram, s.targetProgram);
    copyOut(out->programPath, sizeof out->programPath, s.programPath);
    out->append = s.append;
    out->nextRow = s.nextRow;
    out->nextCol = s.nextCol;
    out->lastRow = s.lastRow;
    out->lastCol = s.lastCol;
    out->rowInc = s.rowInc;
    out->colInc = s.colInc;
}
