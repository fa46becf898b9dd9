// Spreadsheet transfer settings (section "DDEEXCEL" of the main program's
// INI file), the conversations of the VtDde macro command and the command
// itself.  No program on this system serves dynamic data exchange: a
// conversation never opens, and the transactions answer as for a missing
// conversation.
#include "ddestate.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace ksgrid {

DdeState& ddeState()
{
    static DdeState s;
    return s;
}

void computeNextPosition(DdeState& s)
{
    LONG row = s.lastRow, col = s.lastCol;
    switch (s.append) {
    case 1:
        row = s.lastRow + s.tableRows;
        break;
    case 2:
        col = s.lastCol + s.tableCols;
        break;
    default:
        row = s.lastRow + s.rowInc;
        col = s.lastCol + s.colInc;
        break;
    }
    s.nextRow = std::clamp<LONG>(row, 1, kMaxRow);
    s.nextCol = std::clamp<LONG>(col, 1, kMaxCol);
}

} // namespace ksgrid

using ksgrid::ddeState;
using ksgrid::DdeState;
using ksgrid::kMaxCol;
using ksgrid::kMaxRow;

namespace {

constexpr size_t kOptionValueMax = 63; // longer values are not stored
constexpr LONG kReplyMax = 4095;       // characters of a request's reply

std::string readKey(const char* key, const char* def, DWORD size, const std::string& path)
{
    std::string buf(size, '\0');
    const DWORD n = GetPrivateProfileString(DDE_SECTION, key, def, buf.data(), size, path.c_str());
    buf.resize(std::min<DWORD>(n, size));
    return buf;
}

void copyOut(char* dst, size_t size, const std::string& src)
{
    const size_t n = std::min(src.size(), size - 1);
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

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

LONG setOption(const char* name, const char* value)
{
    DdeState& s = ddeState();
    if (!name)
        return -2;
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

VT_EXPORT LONG DDEstart(HINSTANCE /*instance*/, LPCSTR iniPath)
{
    DdeState& s = ddeState();
    s = DdeState {};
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
        s.append = (append >= 0 && append <= 2) ? append : 0;
    }
    // No program is associated with spreadsheet files here, so an empty
    // program path stays empty; nothing is written to find one.
    s.lastRow = s.nextRow;
    s.lastCol = s.nextCol;
    return 0;
}

VT_EXPORT LONG DDEend(void)
{
    DdeState& s = ddeState();
    if (!s.started || s.iniPath.empty())
        return 1;
    const char* ini = s.iniPath.c_str();
    char append[16];
    std::snprintf(append, sizeof append, "%d", static_cast<int>(s.append));
    const bool ok = WritePrivateProfileString(DDE_SECTION, "Sheet", s.sheet.c_str(), ini)
        && WritePrivateProfileString(DDE_SECTION, "TargetProgram", s.targetProgram.c_str(), ini)
        && WritePrivateProfileString(DDE_SECTION, "ProgramPath", s.programPath.c_str(), ini)
        && WritePrivateProfileString(DDE_SECTION, "Append", append, ini);
    s.started = false;
    return ok ? 0 : -1;
}

VT_EXPORT HCONV DDEopen(LPCSTR /*program*/, LPCSTR /*topic*/)
{
    // No server answers, and there is none to start: no conversation.
    return nullptr;
}

VT_EXPORT void DDEclose(HCONV /*conversation*/)
{
}

// Without a conversation there is nothing to send to.
VT_EXPORT LONG DDEpoke(HCONV /*conversation*/, LPCSTR /*item*/, LPCSTR /*text*/)
{
    return -1;
}

VT_EXPORT LONG DDErequest(HCONV /*conversation*/, LPCSTR /*item*/, LPSTR buffer, LONG size)
{
    // A reply fills at most size - 1 characters and a zero; a size below 1
    // (a negative one too) takes nothing: the caller's buffer is all that
    // may be written, and its size is the only bound there is.
    if (buffer && size > 0)
        buffer[0] = '\0';
    return 0;
}

VT_EXPORT LONG DDEexecute(HCONV /*conversation*/, LPCSTR /*command*/)
{
    return -1;
}

VT_EXPORT LONG DdeMacroCommand(HWND /*window*/, LONG command, LONG subCode, LPCSTR text1, LPSTR text2, LONG text2Size)
{
    if (command != VTDDE_COMMAND)
        return -1000;
    switch (static_cast<SHORT>(subCode)) {
    case DDE_OPEN:
        return DDEopen(text1, text2) ? 0 : -2;
    case DDE_CLOSE:
        return 0;
    case DDE_POKE:
    case DDE_EXECUTE:
        return -2; // no conversation
    case DDE_REQUEST: {
        const LONG n = DDErequest(nullptr, text1, text2, std::min(text2Size, kReplyMax + 1));
        return n > 0 ? n : -2;
    }
    case DDE_SET:
        return setOption(text1, text2);
    default:
        return -7;
    }
}

VT_EXPORT void DdeGetSettings(DdeSettings* out)
{
    if (!out)
        return;
    const DdeState& s = ddeState();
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
