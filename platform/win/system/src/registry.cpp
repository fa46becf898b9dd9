// The registry, kept in SQLite databases.
//
// Why SQLite: every registry call that writes becomes one transaction, so a
// write is atomic (a crash leaves the old or the new state, never a torn
// key), and SQLite's file locking lets several processes write the same
// store at once without losing an update.  A flat file with lock + temp +
// rename would have to rewrite the whole store for every value; the
// database changes only the pages it touches.  The store runs in WAL mode
// (readers never wait for a writer) with a busy timeout, so a writer waits
// a bounded time for another process's transaction instead of failing.
// synchronous=NORMAL keeps every transaction atomic and survives a crashed
// process; RegFlushKey checkpoints the log to the database file.
//
// Layout: table keys(id, parent, name, fold, class, written) holds the tree
// (fold is the name in lower case; names are unique per parent by fold, so
// lookups ignore case and the name keeps its case as created); the roots
// are rows with parent 0 named after the predefined key.  Table vals(id,
// key, name, fold, type, data) holds the values; its id gives the order of
// first writing, which enumeration follows.  HKEY_CURRENT_USER is in the
// user's database, HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT are two roots
// of the machine database.
#include "tempfile_internal.h"
#include "vtsys/winbase.h"
#include "vtsys/winreg.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace vtsys::sys;

namespace {

constexpr int kBusyTimeoutMs = 15000;
constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE
    | 0x00040000L /* WRITE_DAC */ | 0x00080000L /* WRITE_OWNER */;

uint64_t nowFileTime()
{
    using namespace std::chrono;
    const auto ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return (static_cast<uint64_t>(ns) / 100u) + 116444736000000000ull;
}

class Stmt {
public:
    Stmt(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            m_stmt = nullptr;
    }
    ~Stmt() { sqlite3_finalize(m_stmt); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    bool ok() const { return m_stmt != nullptr; }
    Stmt& bind(int i, int64_t v)
    {
        sqlite3_bind_int64(m_stmt, i, v);
        return *this;
    }
    Stmt& bind(int i, const std::string& v)
    {
        sqlite3_bind_text(m_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& bindBlob(int i, const void* data, size_t size)
    {
        sqlite3_bind_blob(m_stmt, i, size ? data : "", static_cast<int>(size), SQLITE_TRANSIENT);
        return *this;
    }
    int step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_ERROR; }
    int64_t integer(int col) const { return sqlite3_column_int64(m_stmt, col); }
    std::string text(int col) const
    {
        const unsigned char* t = sqlite3_column_text(m_stmt, col);
        return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(m_stmt, col)))
                 : std::string();
    }
    std::string blob(int col) const
    {
        const void* b = sqlite3_column_blob(m_stmt, col);
        return b ? std::string(static_cast<const char*>(b), static_cast<size_t>(sqlite3_column_bytes(m_stmt, col)))
                 : std::string();
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// One database file: the user's or the machine's.
struct Store {
    std::recursive_mutex mutex;
    sqlite3* db = nullptr;
    bool writable = false;

    bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    // A process that keeps its settings in memory: a copy of the store's
    // file as it stands (nothing when there is none), changed in memory
    // only.  The file is opened for reading, never created or written.
    void openInMemory(const std::string& file)
    {
        if (sqlite3_open_v2(
                ":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr)
            != SQLITE_OK) {
            sqlite3_close(db);
            db = nullptr;
            return;
        }
        struct stat st;
        if (stat(file.c_str(), &st) == 0) {
            sqlite3* source = nullptr;
            if (sqlite3_open_v2(file.c_str(), &source, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr)
                == SQLITE_OK) {
                sqlite3_busy_timeout(source, kBusyTimeoutMs);
                if (sqlite3_backup* copy = sqlite3_backup_init(db, "main", source, "main")) {
                    sqlite3_backup_step(copy, -1);
                    sqlite3_backup_finish(copy);
                }
            }
            sqlite3_close(source);
        }
        writable = createTables();
    }

    bool createTables()
    {
        const char* schema
            = "BEGIN IMMEDIATE;"
              "CREATE TABLE IF NOT EXISTS keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
              " name TEXT NOT NULL, fold TEXT NOT NULL, class TEXT NOT NULL DEFAULT '',"
              " written INTEGER NOT NULL DEFAULT 0, UNIQUE(parent, fold));"
              "CREATE TABLE IF NOT EXISTS vals(id INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER NOT NULL,"
              " name TEXT NOT NULL, fold TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
              " UNIQUE(key, fold));"
              "COMMIT;";
        if (exec(schema))
            return true;
        exec("ROLLBACK");
        sqlite3_close(db);
        db = nullptr;
        return false;
    }

    // userOnly: the user's own store, a file for the user alone (0600);
    // SQLite gives its journal files the same permissions.
    void open(const std::string& folder, bool userOnly)
    {
        const std::string file = folder + "/registry.db";
        if (settingsInMemory()) {
            openInMemory(file);
            return;
        }
        const bool folderReady = makeFolders(folder, userOnly ? 0700 : 0777) && access(folder.c_str(), W_OK) == 0;
        if (folderReady && userOnly) {
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0)
                close(fd);
        }
        if (folderReady
            && sqlite3_open_v2(
                   file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr)
                == SQLITE_OK) {
            writable = true;
        } else {
            if (db)
                sqlite3_close(db);
            db = nullptr;
            struct stat st;
            if (stat(file.c_str(), &st) != 0)
                return;
            // A store in a folder we may not write: read it as it stands.
            const std::string uri = "file:" + file + "?immutable=1";
            if (sqlite3_open_v2(
                    uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX, nullptr)
                != SQLITE_OK) {
                sqlite3_close(db);
                db = nullptr;
            }
            return;
        }
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // Switching to WAL needs a moment alone with the file; another
        // process doing the same at the same time makes us retry.
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (exec("PRAGMA journal_mode=WAL"))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        exec("PRAGMA synchronous=NORMAL");
        if (!createTables())
            writable = false;
    }
};

// Stores by folder: the folders come from the environment at each use, so
// a process (a test) that points them elsewhere gets the other store.
Store* storeFor(const std::string& folder, bool userOnly)
{
    static std::mutex mutex;
    static auto* stores = new std::map<std::string, std::unique_ptr<Store>>;
    std::lock_guard lock(mutex);
    auto& slot = (*stores)[folder];
    if (!slot) {
        slot = std::make_unique<Store>();
        slot->open(folder, userOnly);
    }
    return slot->db ? slot.get() : nullptr;
}

std::string machineFolder()
{
    const char* env = getenv("VISTREL_MACHINE_CONFIG");
    return env && *env ? std::string(env) : std::string("/var/lib/vistrel-prime");
}

const uint32_t kClassesRoot = 0x80000000u;
const uint32_t kCurrentUser = 0x80000001u;
const uint32_t kLocalMachine = 0x80000002u;

const char* rootName(uint32_t id)
{
    switch (id) {
    case kClassesRoot:
        return "HKEY_CLASSES_ROOT";
    case kCurrentUser:
        return "HKEY_CURRENT_USER";
    case kLocalMachine:
        return "HKEY_LOCAL_MACHINE";
    default:
        return nullptr;
    }
}

struct OpenKey {
    Store* store = nullptr;
    int64_t key = 0;
    REGSAM access = 0;
};

struct HandleTable {
    std::mutex mutex;
    std::map<uint32_t, OpenKey> keys;
    uint32_t nextId = 0x00100000u;
};

HandleTable& handles()
{
    static auto* t = new HandleTable;
    return *t;
}

// The row of a root key, created on first use when the store is writable.
int64_t rootRow(Store& s, const char* name)
{
    {
        Stmt q(s.db, "SELECT id FROM keys WHERE parent=0 AND fold=?");
        q.bind(1, foldCase(name));
        if (q.step() == SQLITE_ROW)
            return q.integer(0);
    }
    if (!s.writable)
        return 0;
    Stmt ins(s.db, "INSERT OR IGNORE INTO keys(parent, name, fold, written) VALUES(0, ?, ?, ?)");
    ins.bind(1, std::string(name)).bind(2, foldCase(name)).bind(3, static_cast<int64_t>(nowFileTime()));
    ins.step();
    Stmt q(s.db, "SELECT id FROM keys WHERE parent=0 AND fold=?");
    q.bind(1, foldCase(name));
    return q.step() == SQLITE_ROW ? q.integer(0) : 0;
}

// What a handle stands for; a predefined key resolves to its store's root.
LSTATUS resolve(HKEY h, OpenKey& out)
{
    const uint32_t id = vtHandleId(h);
    if (const char* root = rootName(id)) {
        Store* s = id == kCurrentUser ? storeFor(configFolder(), true) : storeFor(machineFolder(), false);
        if (!s)
            return id == kCurrentUser ? ERROR_CANTOPEN : ERROR_FILE_NOT_FOUND;
        std::lock_guard lock(s->mutex);
        const int64_t row = rootRow(*s, root);
        if (!row)
            return ERROR_FILE_NOT_FOUND;
        out = OpenKey {s, row, KEY_ALL_ACCESS};
        return ERROR_SUCCESS;
    }
    HandleTable& t = handles();
    std::lock_guard lock(t.mutex);
    auto it = t.keys.find(id);
    if (it == t.keys.end())
        return ERROR_INVALID_HANDLE;
    out = it->second;
    return ERROR_SUCCESS;
}

HKEY newHandle(const OpenKey& k)
{
    HandleTable& t = handles();
    std::lock_guard lock(t.mutex);
    uint32_t id = t.nextId;
    while (t.keys.count(id) || id == 0)
        id = id >= 0x7FFFFFFFu ? 0x00100000u : id + 1;
    t.nextId = id + 1;
    t.keys[id] = k;
    return vtHandleFromId<HKEY>(id);
}

bool keyExists(Store& s, int64_t key)
{
    Stmt q(s.db, "SELECT 1 FROM keys WHERE id=?");
    q.bind(1, key);
    return q.step() == SQLITE_ROW;
}

std::vector<std::string> splitPath(const char* sub)
{
    std::vector<std::string> parts;
    if (!sub)
        return parts;
    std::string cur;
    for (const char* p = sub;; ++p) {
        if (*p == '\\' || *p == '\0') {
            if (!cur.empty())
                parts.push_back(cur);
            cur.clear();
            if (!*p)
                break;
        } else {
            cur += *p;
        }
    }
    return parts;
}

int64_t childRow(Store& s, int64_t parent, const std::string& name)
{
    Stmt q(s.db, "SELECT id FROM keys WHERE parent=? AND fold=?");
    q.bind(1, parent).bind(2, foldCase(name));
    return q.step() == SQLITE_ROW ? q.integer(0) : 0;
}

// The key `parts` names below `from` and its parent (0 for an empty path);
// nothing when a part does not exist.
struct PathEnd {
    int64_t row = 0;
    int64_t parent = 0;
};
std::optional<PathEnd> walkPath(Store& s, int64_t from, const std::vector<std::string>& parts)
{
    PathEnd end {from, 0};
    for (const std::string& part : parts) {
        end.parent = end.row;
        end.row = childRow(s, end.row, part);
        if (!end.row)
            return std::nullopt;
    }
    return end;
}

void touch(Store& s, int64_t key)
{
    Stmt u(s.db, "UPDATE keys SET written=? WHERE id=?");
    u.bind(1, static_cast<int64_t>(nowFileTime())).bind(2, key);
    u.step();
}

// A transaction that rolls back unless committed.
class Transaction {
public:
    Transaction(Store& s, bool write)
        : m_store(s)
    {
        m_ok = s.exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
    }
    ~Transaction()
    {
        if (m_ok && !m_done)
            m_store.exec("ROLLBACK");
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool ok() const { return m_ok; }
    bool commit()
    {
        m_done = true;
        if (m_store.exec("COMMIT"))
            return true;
        m_store.exec("ROLLBACK");
        return false;
    }

private:
    Store& m_store;
    bool m_ok = false;
    bool m_done = false;
};

// Runs body(store, key) on the key behind a handle, inside a transaction and
// under the store's lock; a deleted key gives ERROR_KEY_DELETED.
template<typename Body> LSTATUS withKey(HKEY h, bool write, REGSAM needed, Body body)
{
    try {
        OpenKey k;
        if (const LSTATUS rc = resolve(h, k); rc != ERROR_SUCCESS)
            return rc;
        if (write && (!k.store->writable || (needed && !(k.access & needed))))
            return ERROR_ACCESS_DENIED;
        std::lock_guard lock(k.store->mutex);
        Transaction tx(*k.store, write);
        if (!tx.ok())
            return write ? ERROR_CANTWRITE : ERROR_CANTREAD;
        if (!keyExists(*k.store, k.key))
            return ERROR_KEY_DELETED;
        const LSTATUS rc = body(*k.store, k);
        if (rc != ERROR_SUCCESS)
            return rc;
        if (write && !tx.commit())
            return ERROR_CANTWRITE;
        return ERROR_SUCCESS;
    } catch (...) {
        return ERROR_OUTOFMEMORY;
    }
}

// Copies bytes with the Win32 query rules: a null buffer asks the size, a
// short one gives ERROR_MORE_DATA with the size needed.
LSTATUS answerData(const std::string& data, LPBYTE out, LPDWORD size)
{
    if (!size)
        return out ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    const DWORD needed = static_cast<DWORD>(data.size());
    if (out) {
        if (*size < needed) {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        std::memcpy(out, data.data(), data.size());
    }
    *size = needed;
    return ERROR_SUCCESS;
}

// Names: *count is the buffer in characters with the terminator; on
// success it becomes the length without it.
LSTATUS answerName(const std::string& name, LPSTR out, LPDWORD count)
{
    if (!out || !count)
        return ERROR_INVALID_PARAMETER;
    if (*count < name.size() + 1)
        return ERROR_MORE_DATA;
    std::memcpy(out, name.c_str(), name.size() + 1);
    *count = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

void toFileTime(int64_t ticks, PFILETIME ft)
{
    if (!ft)
        return;
    ft->dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks));
    ft->dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
}

LSTATUS deleteSubtree(Store& s, int64_t key, bool keepRoot)
{
    const char* sqlVals
        = "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN sub ON k.parent=sub.id)"
          " DELETE FROM vals WHERE key IN sub";
    const char* sqlKeys
        = "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN sub ON k.parent=sub.id)"
          " DELETE FROM keys WHERE id IN sub AND (?2 = 0 OR id <> ?1)";
    Stmt v(s.db, sqlVals);
    v.bind(1, key);
    if (v.step() != SQLITE_DONE)
        return ERROR_CANTWRITE;
    Stmt k(s.db, sqlKeys);
    k.bind(1, key).bind(2, keepRoot ? 1 : 0);
    if (k.step() != SQLITE_DONE)
        return ERROR_CANTWRITE;
    return ERROR_SUCCESS;
}

std::string valueName(LPCSTR name)
{
    return name ? std::string(name) : std::string();
}

} // namespace

VT_EXPORT LSTATUS RegCreateKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR lpClass, DWORD, REGSAM samDesired,
    LPSECURITY_ATTRIBUTES, PHKEY phkResult, LPDWORD lpdwDisposition)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    const std::vector<std::string> parts = splitPath(lpSubKey);
    const std::string cls = lpClass ? lpClass : "";
    DWORD disposition = REG_OPENED_EXISTING_KEY;
    OpenKey result;
    // Creating needs a writable store; opening an existing key does not,
    // unless write access is asked.
    OpenKey parent;
    if (const LSTATUS rc = resolve(hKey, parent); rc != ERROR_SUCCESS) {
        // A predefined key without a store: the machine folder could be
        // neither created nor read, so nothing can be created there.
        return rc == ERROR_FILE_NOT_FOUND && rootName(vtHandleId(hKey)) ? ERROR_ACCESS_DENIED : rc;
    }
    if ((samDesired & kWriteRights) && !parent.store->writable)
        return ERROR_ACCESS_DENIED;
    const LSTATUS rc = withKey(hKey, false, 0, [&](Store& s, const OpenKey& k) -> LSTATUS {
        int64_t row = k.key;
        size_t i = 0;
        for (; i < parts.size(); ++i) {
            const int64_t child = childRow(s, row, parts[i]);
            if (!child)
                break;
            row = child;
        }
        result = OpenKey {k.store, row, samDesired};
        if (i == parts.size())
            return ERROR_SUCCESS;
        // Some parts are missing: create them in one write transaction.
        disposition = REG_CREATED_NEW_KEY;
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS)
        return rc;
    if (disposition == REG_CREATED_NEW_KEY) {
        const LSTATUS wrc = withKey(hKey, true, KEY_CREATE_SUB_KEY, [&](Store& s, const OpenKey& k) -> LSTATUS {
            // Walk again: another process may have created parts meanwhile.
            int64_t row = k.key;
            bool created = false;
            for (const std::string& part : parts) {
                int64_t child = childRow(s, row, part);
                if (!child) {
                    Stmt ins(s.db, "INSERT INTO keys(parent, name, fold, class, written) VALUES(?, ?, ?, ?, ?)");
                    ins.bind(1, row)
                        .bind(2, part)
                        .bind(3, foldCase(part))
                        .bind(4, cls)
                        .bind(5, static_cast<int64_t>(nowFileTime()));
                    if (ins.step() != SQLITE_DONE)
                        return ERROR_CANTWRITE;
                    child = sqlite3_last_insert_rowid(s.db);
                    touch(s, row);
                    created = true;
                }
                row = child;
            }
            disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
            result = OpenKey {k.store, row, samDesired};
            return ERROR_SUCCESS;
        });
        if (wrc != ERROR_SUCCESS)
            return wrc;
    }
    *phkResult = newHandle(result);
    if (lpdwDisposition)
        *lpdwDisposition = disposition;
    return ERROR_SUCCESS;
}

VT_EXPORT LSTATUS RegCreateKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult)
{
    return RegCreateKeyEx(
        hKey, lpSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, phkResult, nullptr);
}

VT_EXPORT LSTATUS RegOpenKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    const std::vector<std::string> parts = splitPath(lpSubKey);
    OpenKey result;
    const LSTATUS rc = withKey(hKey, false, 0, [&](Store& s, const OpenKey& k) -> LSTATUS {
        if ((samDesired & kWriteRights) && !s.writable)
            return ERROR_ACCESS_DENIED;
        const std::optional<PathEnd> end = walkPath(s, k.key, parts);
        if (!end)
            return ERROR_FILE_NOT_FOUND;
        result = OpenKey {k.store, end->row, samDesired};
        return ERROR_SUCCESS;
    });
    if (rc == ERROR_SUCCESS)
        *phkResult = newHandle(result);
    return rc;
}

VT_EXPORT LSTATUS RegOpenKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult)
{
    return RegOpenKeyEx(hKey, lpSubKey, 0, KEY_ALL_ACCESS, phkResult);
}

VT_EXPORT LSTATUS RegCloseKey(HKEY hKey)
{
    const uint32_t id = vtHandleId(hKey);
    if (rootName(id))
        return ERROR_SUCCESS;
    HandleTable& t = handles();
    std::lock_guard lock(t.mutex);
    return t.keys.erase(id) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

VT_EXPORT LSTATUS RegQueryValueEx(
    HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    if (lpData && !lpcbData)
        return ERROR_INVALID_PARAMETER;
    const std::string name = valueName(lpValueName);
    return withKey(hKey, false, 0, [&](Store& s, const OpenKey& k) -> LSTATUS {
        Stmt q(s.db, "SELECT type, data FROM vals WHERE key=? AND fold=?");
        q.bind(1, k.key).bind(2, foldCase(name));
        if (q.step() != SQLITE_ROW)
            return ERROR_FILE_NOT_FOUND;
        if (lpType)
            *lpType = static_cast<DWORD>(q.integer(0));
        return answerData(q.blob(1), lpData, lpcbData);
    });
}

VT_EXPORT LSTATUS RegSetValueEx(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    if (!lpData && cbData)
        return ERROR_INVALID_PARAMETER;
    const std::string name = valueName(lpValueName);
    std::string data(reinterpret_cast<const char*>(lpData ? lpData : reinterpret_cast<const BYTE*>("")), cbData);
    // A string always keeps its terminator, so that a reader that trusts
    // one finds it even when the writer gave the length without it.
    if ((dwType == REG_SZ || dwType == REG_EXPAND_SZ) && (data.empty() || data.back() != '\0'))
        data += '\0';
    return withKey(hKey, true, KEY_SET_VALUE, [&](Store& s, const OpenKey& k) -> LSTATUS {
        Stmt up(s.db,
            "INSERT INTO vals(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
            " ON CONFLICT(key, fold) DO UPDATE SET type=excluded.type, data=excluded.data");
        up.bind(1, k.key).bind(2, name).bind(3, foldCase(name)).bind(4, static_cast<int64_t>(dwType));
        up.bindBlob(5, data.data(), data.size());
        if (up.step() != SQLITE_DONE)
            return ERROR_CANTWRITE;
        touch(s, k.key);
        return ERROR_SUCCESS;
    });
}

VT_EXPORT LSTATUS RegDeleteValue(HKEY hKey, LPCSTR lpValueName)
{
    const std::string name = valueName(lpValueName);
    return withKey(hKey, true, KEY_SET_VALUE, [&](Store& s, const OpenKey& k) -> LSTATUS {
        Stmt d(s.db, "DELETE FROM vals WHERE key=? AND fold=?");
        d.bind(1, k.key).bind(2, foldCase(name));
        if (d.step() != SQLITE_DONE)
            return ERROR_CANTWRITE;
        if (sqlite3_changes(s.db) == 0)
            return ERROR_FILE_NOT_FOUND;
        touch(s, k.key);
        return ERROR_SUCCESS;
    });
}

VT_EXPORT LSTATUS RegDeleteKey(HKEY hKey, LPCSTR lpSubKey)
{
    const std::vector<std::string> parts = splitPath(lpSubKey);
    if (parts.empty())
        return ERROR_INVALID_PARAMETER; // a key is deleted through its parent
    return withKey(hKey, true, 0, [&](Store& s, const OpenKey& k) -> LSTATUS {
        const std::optional<PathEnd> end = walkPath(s, k.key, parts);
        if (!end)
            return ERROR_FILE_NOT_FOUND;
        Stmt kids(s.db, "SELECT 1 FROM keys WHERE parent=? LIMIT 1");
        kids.bind(1, end->row);
        if (kids.step() == SQLITE_ROW)
            return ERROR_ACCESS_DENIED;
        const LSTATUS rc = deleteSubtree(s, end->row, false);
        if (rc == ERROR_SUCCESS)
            touch(s, end->parent);
        return rc;
    });
}

VT_EXPORT LSTATUS RegDeleteTree(HKEY hKey, LPCSTR lpSubKey)
{
    const std::vector<std::string> parts = splitPath(lpSubKey);
    return withKey(hKey, true, 0, [&](Store& s, const OpenKey& k) -> LSTATUS {
        const std::optional<PathEnd> end = walkPath(s, k.key, parts);
        if (!end)
            return ERROR_FILE_NOT_FOUND;
        const LSTATUS rc = deleteSubtree(s, end->row, parts.empty());
        if (rc == ERROR_SUCCESS)
            touch(s, parts.empty() ? end->row : end->parent);
        return rc;
    });
}

VT_EXPORT LSTATUS RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD, LPSTR lpClass,
    LPDWORD lpcchClass, PFILETIME lpftLastWriteTime)
{
    if (!lpName || !lpcchName)
        return ERROR_INVALID_PARAMETER;
    return withKey(hKey, false, 0, [&](Store& s, const OpenKey& k) -> LSTATUS {
        Stmt q(s.db, "SELECT name, class, written FROM keys WHERE parent=? ORDER BY fold, name LIMIT 1 OFFSET ?");
        q.bind(1, k.key).bind(2, static_cast<int64_t>(dwIndex));
        if (q.step() != SQLITE_ROW)
            return ERROR_NO_MORE_ITEMS;
        if (const LSTATUS rc = answerName(q.text(0), lpName, lpcchName); rc != ERROR_SUCCESS)
            return rc;
        if (lpClass && lpcchClass)
            if (const LSTATUS rc = answerName(q.text(1), lpClass, lpcchClass); rc != ERROR_SUCCESS)
                return rc;
        toFileTime(q.integer(2), lpftLastWriteTime);
        return ERROR_SUCCESS;
    });
}

VT_EXPORT LSTATUS RegEnumKey(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName)
{
    DWORD count = cchName;
    return RegEnumKeyEx(hKey, dwIndex, lpName, &count, nullptr, nullptr, nullptr, nullptr);
}

VT_EXPORT LSTATUS RegEnumValue(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD,
    LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    if (!lpValueName || !lpcchValueName || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    return withKey(hKey, false, 0, [&](Store& s, const OpenKey& k) -> LSTATUS {
        Stmt q(s.db, "SELECT name, type, data FROM vals WHERE key=? ORDER BY id LIMIT 1 OFFSET ?");
        q.bind(1, k.key).bind(2, static_cast<int64_t>(dwIndex));
        if (q.step() != SQLITE_ROW)
            return ERROR_NO_MORE_ITEMS;
        if (const LSTATUS rc = answerName(q.text(0), lpValueName, lpcchValueName); rc != ERROR_SUCCESS)
            return rc;
        if (lpType)
            *lpType = static_cast<DWORD>(q.integer(1));
        return answerData(q.blob(2), lpData, lpcbData);
    });
}

VT_EXPORT LSTATUS RegQueryInfoKey(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD, LPDWORD lpcSubKeys,
    LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
    LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime)
{
    return withKey(hKey, false, 0, [&](Store& s, const OpenKey& k) -> LSTATUS {
        Stmt self(s.db, "SELECT class, written FROM keys WHERE id=?");
        self.bind(1, k.key);
        if (self.step() != SQLITE_ROW)
            return ERROR_KEY_DELETED;
        if (lpClass && lpcchClass)
            if (const LSTATUS rc = answerName(self.text(0), lpClass, lpcchClass); rc != ERROR_SUCCESS)
                return rc;
        toFileTime(self.integer(1), lpftLastWriteTime);
        Stmt ks(s.db,
            "SELECT count(*), coalesce(max(length(CAST(name AS BLOB))),0),"
            " coalesce(max(length(CAST(class AS BLOB))),0) FROM keys WHERE parent=?");
        ks.bind(1, k.key);
        ks.step();
        // The three columns of a row into the caller's counters it asked for.
        const auto answerCounts = [](Stmt& row, LPDWORD first, LPDWORD second, LPDWORD third) {
            LPDWORD out[] = {first, second, third};
            for (int i = 0; i < 3; ++i)
                if (out[i])
                    *out[i] = static_cast<DWORD>(row.integer(i));
        };
        answerCounts(ks, lpcSubKeys, lpcbMaxSubKeyLen, lpcbMaxClassLen);
        Stmt vs(s.db,
            "SELECT count(*), coalesce(max(length(CAST(name AS BLOB))),0), coalesce(max(length(data)),0)"
            " FROM vals WHERE key=?");
        vs.bind(1, k.key);
        vs.step();
        answerCounts(vs, lpcValues, lpcbMaxValueNameLen, lpcbMaxValueLen);
        if (lpcbSecurityDescriptor)
            *lpcbSecurityDescriptor = 0;
        return ERROR_SUCCESS;
    });
}

VT_EXPORT LSTATUS RegFlushKey(HKEY hKey)
{
    OpenKey k;
    if (const LSTATUS rc = resolve(hKey, k); rc != ERROR_SUCCESS)
        return rc;
    if (k.store->writable) {
        std::lock_guard lock(k.store->mutex);
        sqlite3_wal_checkpoint_v2(k.store->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    return ERROR_SUCCESS;
}
