// The session folder and the session database.
//
// The directory of processes, the published top-level windows and the
// global atom table live in one SQLite database in the runtime folder (WAL
// journal, busy timeout).  A shared-memory table would be faster, but a
// process killed in the middle of an update would leave it torn or locked;
// SQLite rolls such a transaction back and the kernel drops the dead
// process's file locks, so the directory stays consistent whatever happens
// to its users.  The lookups are rare (start-up, FindWindow, atoms), so the
// cost of a transaction does not matter.
#include "session.h"

#include "vtsys/winbase.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vtsys::session {

namespace {

// Creates the folders of `path` that are missing (mode 0700) and takes the
// last one when it is a folder of `uid` that nobody else can enter.  A
// folder of someone else (a /tmp/vistrel-prime-<uid> that another user made
// first, say) is refused: the program's sockets and shared files would be
// theirs to read.
bool prepareFolder(const std::string& path, uid_t uid, std::string& why)
{
    if (path.empty() || path.front() != '/') {
        why = "the runtime folder \"" + path + "\" is not an absolute path";
        return false;
    }
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            why = "the runtime folder " + part + " cannot be created (" + std::strerror(errno) + ")";
            return false;
        }
        if (slash == std::string::npos)
            break;
    }
    struct stat st { };
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        why = "the runtime folder " + path + " is not a folder";
        return false;
    }
    if (st.st_uid != uid) {
        why = "the runtime folder " + path + " belongs to another user (uid " + std::to_string(st.st_uid)
            + "); remove it or set VISTREL_RUNTIME_DIR to a folder of your own";
        return false;
    }
    // A folder of ours that others can enter is closed for them.
    if ((st.st_mode & 077) != 0 && chmod(path.c_str(), st.st_mode & 0700) != 0) {
        why = "the runtime folder " + path + " cannot be closed to other users (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

struct RuntimeFolder {
    std::string dir;
    std::string problem;
};

RuntimeFolder resolveRuntimeDir()
{
    std::string dir;
    if (const char* env = getenv("VISTREL_RUNTIME_DIR"); env && *env)
        dir = env;
    else if (const char* xdg = getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
        dir = std::string(xdg) + "/vistrel-prime";
    else
        dir = "/tmp/vistrel-prime-" + std::to_string(getuid());
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    RuntimeFolder out;
    if (prepareFolder(dir, getuid(), out.problem))
        out.dir = dir;
    else
        std::fprintf(stderr, "vistrel: %s\n", out.problem.c_str());
    return out;
}

const RuntimeFolder& runtimeFolder()
{
    static const RuntimeFolder folder = resolveRuntimeDir();
    return folder;
}

const char* const kSchema = "CREATE TABLE IF NOT EXISTS procs("
                            " slot INTEGER PRIMARY KEY, pid INTEGER NOT NULL, started INTEGER NOT NULL,"
                            " socket TEXT NOT NULL);"
                            "CREATE TABLE IF NOT EXISTS windows("
                            " seq INTEGER PRIMARY KEY AUTOINCREMENT, id INTEGER NOT NULL UNIQUE,"
                            " slot INTEGER NOT NULL, class TEXT COLLATE NOCASE, title TEXT COLLATE NOCASE);"
                            "CREATE TABLE IF NOT EXISTS atoms("
                            " atom INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
                            " refs INTEGER NOT NULL);";

struct DbState {
    std::recursive_mutex mutex;
    sqlite3* db = nullptr;
    bool tried = false;
    pid_t owner = 0;
    // The kept statements of db, by the address of their text.
    std::map<const char*, sqlite3_stmt*> kept;
};

DbState& dbState()
{
    static DbState* state = new DbState; // outlives every static destructor
    return *state;
}

} // namespace

const std::string& runtimeDir()
{
    return runtimeFolder().dir;
}

const std::string& runtimeDirProblem()
{
    return runtimeFolder().problem;
}

bool prepareRuntimeFolder(const std::string& path, uid_t uid, std::string& why)
{
    why.clear();
    return prepareFolder(path, uid, why);
}

const std::string& sessionTag()
{
    static const std::string tag = [] {
        struct stat st { };
        if (runtimeDir().empty() || stat(runtimeDir().c_str(), &st) != 0)
            return std::string("0");
        char buf[48];
        snprintf(buf, sizeof buf, "%llx-%llx", static_cast<unsigned long long>(st.st_dev),
            static_cast<unsigned long long>(st.st_ino));
        return std::string(buf);
    }();
    return tag;
}

std::string escapeName(std::string_view name)
{
    for (std::string_view prefix : {"Global\\", "Local\\", "Session\\"}) {
        if (name.size() >= prefix.size() && name.substr(0, prefix.size()) == prefix) {
            name.remove_prefix(prefix.size());
            break;
        }
    }
    std::string out;
    for (unsigned char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    // Room for the prefixes that are put in front within NAME_MAX.
    constexpr size_t kMax = 180;
    if (out.size() > kMax) {
        uint64_t h = 1469598103934665603ull; // FNV-1a of the whole name
        for (unsigned char c : name)
            h = (h ^ c) * 1099511628211ull;
        char hex[20];
        snprintf(hex, sizeof hex, "~%016llx", static_cast<unsigned long long>(h));
        out = out.substr(0, kMax - 17) + hex;
    }
    return out;
}

Db database()
{
    DbState& st = dbState();
    Db result {std::unique_lock<std::recursive_mutex>(st.mutex), nullptr};
    if (st.tried && st.owner != getpid()) {
        // A forked child must not use its parent's connection.
        st.db = nullptr;
        st.tried = false;
        st.kept.clear();
    }
    if (!st.tried) {
        st.tried = true;
        st.owner = getpid();
        if (runtimeDir().empty())
            return result;
        const std::string path = runtimeDir() + "/session.db";
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(
                path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr)
            != SQLITE_OK) {
            sqlite3_close(db);
            return result;
        }
        chmod(path.c_str(), 0600);
        sqlite3_busy_timeout(db, 10000);
        exec(db, "PRAGMA journal_mode=WAL;");
        // What the session holds lives only as long as its processes (the
        // runtime folder does not outlive a restart), so it is never
        // flushed to the disk: a process that dies loses nothing of it,
        // and only a machine that stops would, which ends the session too.
        exec(db, "PRAGMA synchronous=OFF;");
        if (!exec(db, kSchema)) {
            sqlite3_close(db);
            return result;
        }
        st.db = db;
    }
    result.db = st.db;
    return result;
}

bool exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

Stmt::Stmt(sqlite3* db, const char* sql)
{
    m_ok = db && sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) == SQLITE_OK;
}

Stmt::Stmt(sqlite3* db, const char* sql, Kept)
{
    DbState& st = dbState();
    std::lock_guard lock(st.mutex);
    sqlite3_stmt*& kept = st.kept[sql];
    // Another connection's statement, or this one still running (a use
    // inside another), is compiled afresh as any other.
    if (!db || db != st.db || (kept && sqlite3_stmt_busy(kept))) {
        m_ok = db && sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) == SQLITE_OK;
        return;
    }
    if (!kept && sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &kept, nullptr) != SQLITE_OK) {
        sqlite3_finalize(kept);
        kept = nullptr;
    }
    m_stmt = kept;
    m_ok = kept != nullptr;
    m_kept = m_ok;
}

Stmt::~Stmt()
{
    if (!m_kept) {
        sqlite3_finalize(m_stmt);
        return;
    }
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

Stmt& Stmt::bind(int index, int64_t value)
{
    if (m_ok && sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        m_ok = false;
    return *this;
}

Stmt& Stmt::bind(int index, std::string_view text)
{
    if (m_ok
        && sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        m_ok = false;
    return *this;
}

Stmt& Stmt::bindNull(int index)
{
    if (m_ok && sqlite3_bind_null(m_stmt, index) != SQLITE_OK)
        m_ok = false;
    return *this;
}

bool Stmt::step()
{
    if (!m_ok)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        m_ok = false;
    return false;
}

bool Stmt::run()
{
    while (step()) { }
    return m_ok;
}

int64_t Stmt::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

std::string Stmt::text(int column) const
{
    const unsigned char* t = sqlite3_column_text(m_stmt, column);
    return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(m_stmt, column)) : std::string();
}

Transaction::Transaction(sqlite3* db)
    : m_db(db)
{
    m_active = db && exec(db, "BEGIN IMMEDIATE;");
}

Transaction::~Transaction()
{
    if (m_active)
        exec(m_db, "ROLLBACK;");
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    m_active = false;
    if (exec(m_db, "COMMIT;"))
        return true;
    exec(m_db, "ROLLBACK;");
    return false;
}

int64_t processStartTime(int64_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%lld/stat", static_cast<long long>(pid));
    FILE* f = fopen(path, "re");
    if (!f)
        return 0;
    char buf[1024];
    const size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = '\0';
    // The command name (field 2) may hold blanks and parentheses: fields
    // are counted after its last ')'.  The start time is field 22.
    const char* p = strrchr(buf, ')');
    if (!p)
        return 0;
    int field = 2;
    for (++p; *p && field < 21; ++p) {
        if (*p == ' ')
            ++field;
    }
    return strtoll(p, nullptr, 10);
}

bool processAlive(int64_t pid, int64_t startTime)
{
    if (pid <= 0)
        return false;
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return false;
    // A recycled pid belongs to another process: its start time differs.
    const int64_t now = processStartTime(pid);
    if (startTime != 0 && now != 0 && now != startTime)
        return false;
    // A zombie has ended; it only waits for its parent.
    char path[64];
    snprintf(path, sizeof path, "/proc/%lld/stat", static_cast<long long>(pid));
    if (FILE* f = fopen(path, "re")) {
        char buf[512];
        const size_t n = fread(buf, 1, sizeof buf - 1, f);
        fclose(f);
        buf[n] = '\0';
        if (const char* p = strrchr(buf, ')'); p && p[1] == ' ' && (p[2] == 'Z' || p[2] == 'X'))
            return false;
    }
    return true;
}

void setLastError(DWORD code)
{
    ::SetLastError(code);
}

} // namespace vtsys::session

// Why the runtime folder cannot be used, for the program's message; null
// when it can.
VT_EXPORT const char* vtsysRuntimeFolderProblem(void)
{
    const std::string& problem = vtsys::session::runtimeDirProblem();
    return problem.empty() ? nullptr : problem.c_str();
}
