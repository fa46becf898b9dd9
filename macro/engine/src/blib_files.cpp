// Files: Open, Close, Line Input #, Input #, EOF, LOF, FreeFile, and the
// file system: Kill, FileLen, Dir.
#include "blib.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

namespace vtbeng::lib {

namespace {

// Keeps a macro's open files as entries in S.files, where the other calls find them by number.
// Open adds an entry and Close drops it; the mode stored at Open (1 read, 2 write, 8 append, 32
// binary, 4 random) decides how later calls treat the file. Functions that take a path check the
// fileAccess option first, while those that take a number rely on Open having done so. Dir keeps
// its listing in S between calls.
void checkFiles(State& S)
{
    if (!S.opt.fileAccess)
        raiseError(70, "Permission denied: file access is off");
}

void fOpen(State& S, Value* a, int, Value&)
{
    checkFiles(S);
    std::string path = sArg(a, 0);
    int mode = lArg(a, 1), num = lArg(a, 2);
    if (num < 1 || num > 511)
        raiseError(ERR_BAD_FILE_NAME_OR_NUMBER);
    if (findFile(S, num))
        raiseError(ERR_FILE_ALREADY_OPEN);
    int32_t recLen = lArg(a, 3);
    if (recLen < 0 || recLen > 32767)
        raiseError(ERR_ILLEGAL_CALL, "Bad record length");
    // A Random file needs a length above zero, since Seek and Loc divide the byte position by it.
    if (mode == 4 && recLen == 0)
        recLen = 128;
    const char* m = mode == 1 ? "rb" : mode == 2 ? "wb" : mode == 8 ? "ab" : "r+b";
    // a folder opens for reading here, but holds no lines or bytes to read
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        raiseError(ERR_PATH_ACCESS);
    // Binary and Random try "r+b" first because it keeps the content of an existing file; "w+b"
    // would empty it, so it only follows when the first open fails, to create the file.
    std::FILE* fp = std::fopen(path.c_str(), m);
    if (!fp && (mode == 32 || mode == 4))
        fp = std::fopen(path.c_str(), "w+b");
    if (!fp)
        raiseError(mode == 1 && errno == ENOENT ? ERR_FILE_NOT_FOUND : ERR_PATH_ACCESS);
    auto f = std::make_unique<OpenFile>();
    f->number = num;
    f->mode = mode;
    f->recLen = recLen;
    f->fp = fp;
    // The entry joins the list only once the file is open, so a failed Open leaves its number
    // free.
    S.files.push_back(std::move(f));
}
// Without arguments every file is closed; a number that is not open is passed over without an
// error.
void fClose(State& S, Value* a, int n, Value&)
{
    if (n == 0) {
        S.files.clear();
        return;
    }
    for (int k = 0; k < n; ++k) {
        int num = lArg(a, k);
        auto it = std::find_if(S.files.begin(), S.files.end(), [&](auto& f) { return f->number == num; });
        if (it != S.files.end())
            S.files.erase(it);
    }
}
OpenFile* inputFile(State& S, const Value& num)
{
    OpenFile* f = findFile(S, toLong(num));
    if (!f)
        raiseError(ERR_BAD_FILE_NAME_OR_NUMBER);
    if (f->mode != 1 && f->mode != 32)
        raiseError(ERR_BAD_FILE_MODE);
    // a read after a Put needs the position set again
    if (f->mode == 32)
        fseeko(f->fp, ftello(f->fp), SEEK_SET);
    return f;
}
// Answers false only when no byte was left to read, so a blank line still counts as a line. The
// line end is consumed but not stored: "ab\r\ncd" gives "ab", then "cd", then false.
bool readLine(State& S, OpenFile* f, std::string& line)
{
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(f->fp)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        if (c == '\r') {
            // A '\r' may be the first half of "\r\n"; any other byte after it belongs to the next
            // line and goes back.
            int d = std::fgetc(f->fp);
            if (d != '\n' && d != EOF)
                std::ungetc(d, f->fp);
            break;
        }
        line += char(c);
        if (line.size() > S.opt.memoryLimit)
            raiseError(ERR_STRING_SPACE);
    }
    return any;
}
void fLineInput(State& S, Value* a, int, Value&)
{
    OpenFile* f = inputFile(S, a[0]);
    std::string line;
    if (!readLine(S, f, line))
        raiseError(ERR_INPUT_PAST_END);
    storeRef(a[1], makeString(line));
}
void fInput(State& S, Value* a, int, Value&)
{
    OpenFile* f = inputFile(S, a[0]);
    readInputField(S, f->fp, a[1]);
}
void fEOF(State& S, Value* a, int, Value& r)
{
    OpenFile* f = findFile(S, lArg(a, 0));
    if (!f)
        raiseError(ERR_BAD_FILE_NAME_OR_NUMBER);
    if (f->mode == 32 || f->mode == 4)
        fseeko(f->fp, ftello(f->fp), SEEK_SET);
    // The end shows only when a read fails, so one byte is read and put back.
    int c = std::fgetc(f->fp);
    if (c != EOF)
        std::ungetc(c, f->fp);
    r.setBool(c == EOF);
}
void fLOF(State& S, Value* a, int, Value& r)
{
    OpenFile* f = findFile(S, lArg(a, 0));
    if (!f)
        raiseError(ERR_BAD_FILE_NAME_OR_NUMBER);
    // fstat does not count bytes still in the stdio buffer, so they are flushed first.
    std::fflush(f->fp);
    struct stat st;
    r.setLong(fstat(fileno(f->fp), &st) == 0 ? int32_t(st.st_size) : 0);
}
void fFreeFile(State& S, Value*, int, Value& r)
{
    // Covers the same range as Open, 1 to 511. The number is not reserved: two calls with no Open
    // between them answer the same one.
    for (int n = 1; n < 512; ++n)
        if (!findFile(S, n)) {
            r.setInt(n, T_INT);
            return;
        }
    raiseError(ERR_BAD_FILE_NAME_OR_NUMBER, "Too many files");
}
void fKill(State& S, Value* a, int, Value&)
{
    checkFiles(S);
    // the name part may hold the wildcards * and ?: every match goes
    std::string p = sArg(a, 0);
    auto slash = p.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : p.substr(0, slash + 1);
    std::string mask = slash == std::string::npos ? p : p.substr(slash + 1);
    if (mask.find_first_of("*?") == std::string::npos) {
        if (std::remove(p.c_str()) != 0)
            raiseError(ERR_FILE_NOT_FOUND);
        return;
    }
    // The names are collected before any file is removed, so the folder does not change while
    // readdir walks it.
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        // FNM_PERIOD keeps a wildcard from matching a leading dot: "*" spares ".profile", which
        // Dir would list.
        while (dirent* e = readdir(d))
            if (e->d_type != DT_DIR && fnmatch(mask.c_str(), e->d_name, FNM_PERIOD) == 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    if (names.empty())
        raiseError(ERR_FILE_NOT_FOUND);
    for (const std::string& nm : names)
        if (std::remove((slash == std::string::npos ? nm : dir + nm).c_str()) != 0)
            raiseError(ERR_PATH_ACCESS);
}
void fFileLen(State& S, Value* a, int, Value& r)
{
    checkFiles(S);
    struct stat st;
    std::string p = sArg(a, 0);
    if (stat(p.c_str(), &st) != 0)
        raiseError(ERR_FILE_NOT_FOUND);
    r.setLong(int32_t(st.st_size));
}
// Dir(pattern) starts a listing and answers its first name; Dir() the next.
void fDir(State& S, Value* a, int n, Value& r)
{
    checkFiles(S);
    if (has(a, n, 0)) {
        std::string pat = sArg(a, 0);
        std::string dir = ".", mask = pat;
        auto slash = pat.find_last_of('/');
        if (slash != std::string::npos) {
            dir = pat.substr(0, slash);
            mask = pat.substr(slash + 1);
            if (dir.empty())
                dir = "/";
        }
        if (mask.empty())
            mask = "*";
        // The old listing goes even if the folder cannot be opened; the answer is then an empty
        // string.
        S.dirEntries.clear();
        S.dirPos = 0;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string nm = e->d_name;
                if (nm == "." || nm == "..")
                    continue;
                if (fnmatch(mask.c_str(), nm.c_str(), 0) == 0)
                    S.dirEntries.push_back(nm);
            }
            closedir(d);
        }
        // readdir gives names in no set order; sorting makes the sequence predictable.
        std::sort(S.dirEntries.begin(), S.dirEntries.end());
    }
    // After the last name dirPos stays at the end, so further calls keep answering an empty
    // string.
    r = makeString(S.dirPos < S.dirEntries.size() ? S.dirEntries[S.dirPos++] : std::string());
}

const LibEntry filesTable[] = {
    {"open#", fOpen, 4, 4, T_VARIANT, 0},
    {"close#", fClose, 0, 255, T_VARIANT, 0},
    {"lineinput#", fLineInput, 2, 2, T_VARIANT, 2},
    {"input#", fInput, 2, 2, T_VARIANT, 2},
    {"eof", fEOF, 1, 1, T_BOOL, 0},
    {"lof", fLOF, 1, 1, T_LONG, 0},
    {"freefile", fFreeFile, 0, 1, T_INT, 0},
    {"kill", fKill, 1, 1, T_VARIANT, 0},
    {"filelen", fFileLen, 1, 1, T_LONG, 0},
    {"dir", fDir, 0, 2, T_STRING, 0},
};

} // namespace

std::span<const LibEntry> filesFunctions()
{
    return filesTable;
}

} // namespace vtbeng::lib
