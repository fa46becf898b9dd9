// The session shared by the processes of one user: a private runtime folder
// and a small database in it (process directory, published windows, global
// atoms).
#pragma once

#include "vtsys/wintypes.h"

#include <sys/types.h>

#include <sqlite3.h>

#include <mutex>
#include <string>
#include <string_view>

namespace vtsys::session {

// The runtime folder (mode 0700, owned by us), created on first use; empty
// when it cannot be used (then nothing is shared between processes).
const std::string& runtimeDir();
// Why runtimeDir() is empty ("" when it is not); also said on stderr.
const std::string& runtimeDirProblem();
// Creates the missing folders of `path` with mode 0700 and checks that the
// last one belongs to `uid` and is closed to others; `why` says what is
// wrong otherwise.
VTSYS_API bool prepareRuntimeFolder(const std::string& path, uid_t uid, std::string& why);

// A short identity of the runtime folder: objects of the system's global
// namespaces (POSIX shared memory) carry it so that two sessions of the same
// user never see each other's objects.
const std::string& sessionTag();

// Makes an object name safe for a file or shared-memory name: letters,
// digits, '_' and '-' stay, every other byte becomes "%XX".  Win32's
// "Global\" and "Local\" prefixes name the same namespace here and are
// dropped.  Long names are shortened with a hash.
std::string escapeName(std::string_view name);

// The session database, opened on first use; null when unavailable.  Every
// use holds the returned lock; the connection is not shared across threads
// otherwise.
struct Db {
    std::unique_lock<std::recursive_mutex> lock;
    sqlite3* db = nullptr;
    explicit operator bool() const { return db != nullptr; }
};
Db database();

// Runs statements without results; false on a database error.
bool exec(sqlite3* db, const char* sql);

// A prepared statement.  step() is true while a row is ready; ok() tells
// whether everything so far succeeded.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql);
    // A statement of the session's connection compiled once and kept with
    // it, for those run on every change of a window (its title, its
    // publishing): `sql` is a literal, whose address names the statement.
    // The caller holds the database's lock while the statement lives, as
    // for any other.
    struct Kept { };
    Stmt(sqlite3* db, const char* sql, Kept);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    Stmt& bind(int index, int64_t value);
    Stmt& bind(int index, std::string_view text);
    Stmt& bindNull(int index);
    bool step();
    // Runs a statement that returns no rows.
    bool run();
    int64_t integer(int column) const;
    std::string text(int column) const;
    bool ok() const { return m_ok; }

private:
    sqlite3_stmt* m_stmt = nullptr;
    bool m_ok = false;
    bool m_kept = false;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back unless commit() succeeded.
class Transaction {
public:
    explicit Transaction(sqlite3* db);
    ~Transaction();
    bool active() const { return m_active; }
    bool commit();

private:
    sqlite3* m_db;
    bool m_active = false;
};

// Whether the process that registered (pid, start time) still runs.
bool processAlive(int64_t pid, int64_t startTime);
// The start time of a process (clock ticks since boot), 0 when unknown.
int64_t processStartTime(int64_t pid);

void setLastError(DWORD code);

} // namespace vtsys::session
