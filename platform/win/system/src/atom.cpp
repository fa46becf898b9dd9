// Atoms.  Global atoms live in the session database so that every process
// of the session shares them (reference-counted, names without case);
// local atoms in a table of this process.  When the session database
// cannot be reached, global atoms fall back to a second table of this
// process: they then still work within it.
#include "session.h"
#include "vtsys/winbase.h"
#include "vtsys/winshare.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace vtsys::atoms {

namespace {

constexpr unsigned kFirstString = 0xC000;
constexpr unsigned kLast = 0xFFFF;
constexpr size_t kMaxName = 255;

struct Parsed {
    bool valid = false;
    ATOM integer = 0; // non-zero for an integer atom
    std::string name;
};

// MAKEINTATOM(n) and "#n" give the integer atom n (1..0xBFFF); anything
// else is a string atom of at most 255 bytes.
Parsed parse(LPCSTR text)
{
    Parsed p;
    if (!text)
        return p;
    if (IS_INTRESOURCE(text)) {
        const unsigned v = LOWORD(text);
        p.valid = v != 0 && v < kFirstString;
        p.integer = static_cast<ATOM>(v);
        return p;
    }
    const size_t len = strlen(text);
    if (len > 1 && text[0] == '#' && std::all_of(text + 1, text + len, [](char c) { return c >= '0' && c <= '9'; })) {
        unsigned long v = 0;
        for (const char* c = text + 1; *c && v < kFirstString; ++c)
            v = v * 10 + static_cast<unsigned>(*c - '0');
        p.valid = v != 0 && v < kFirstString;
        p.integer = static_cast<ATOM>(v);
        return p;
    }
    p.valid = len > 0 && len <= kMaxName;
    p.name.assign(text, len);
    return p;
}

std::string folded(const std::string& s)
{
    std::string out = s;
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

UINT copyName(const std::string& name, LPSTR buffer, int size)
{
    if (!buffer || size <= 0) {
        session::setLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const size_t n = std::min(name.size(), static_cast<size_t>(size - 1));
    memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
    return static_cast<UINT>(n);
}

// A table of one process.
class LocalTable {
public:
    ATOM add(const std::string& name)
    {
        std::lock_guard lock(m_mutex);
        const std::string key = folded(name);
        if (auto it = m_byName.find(key); it != m_byName.end()) {
            ++m_entries[it->second].refs;
            return it->second;
        }
        for (unsigned i = 0; i <= kLast - kFirstString; ++i) {
            const ATOM a = static_cast<ATOM>(kFirstString + (m_next + i) % (kLast - kFirstString + 1));
            if (!m_entries.count(a)) {
                m_next = static_cast<unsigned>(a - kFirstString + 1);
                m_entries[a] = {name, 1};
                m_byName[key] = a;
                return a;
            }
        }
        session::setLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    ATOM find(const std::string& name)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_byName.find(folded(name));
        return it == m_byName.end() ? 0 : it->second;
    }
    std::optional<std::string> name(ATOM atom)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_entries.find(atom);
        return it == m_entries.end() ? std::nullopt : std::optional<std::string>(it->second.name);
    }
    bool release(ATOM atom)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_entries.find(atom);
        if (it == m_entries.end())
            return false;
        if (--it->second.refs == 0) {
            m_byName.erase(folded(it->second.name));
            m_entries.erase(it);
        }
        return true;
    }

private:
    struct Entry {
        std::string name;
        unsigned refs;
    };
    std::mutex m_mutex;
    std::map<ATOM, Entry> m_entries;
    std::map<std::string, ATOM> m_byName;
    unsigned m_next = 0;
};

LocalTable& localTable()
{
    static LocalTable* t = new LocalTable;
    return *t;
}

LocalTable& fallbackGlobalTable()
{
    static LocalTable* t = new LocalTable;
    return *t;
}

// Adds a reference inside the caller's transaction; 0 when the table is
// full or the database fails.
ATOM addReference(sqlite3* db, const std::string& name)
{
    session::Stmt find(db, "SELECT atom FROM atoms WHERE name = ?");
    find.bind(1, name);
    if (find.step()) {
        const auto atom = static_cast<ATOM>(find.integer(0));
        session::Stmt up(db, "UPDATE atoms SET refs = refs + 1 WHERE atom = ?");
        return up.bind(1, atom).run() ? atom : 0;
    }
    if (!find.ok())
        return 0;
    // The next number after the highest; when the top is taken, the lowest
    // free one.  Numbers are thus reused as late as possible, so a stale
    // atom held somewhere rarely names a new string.
    session::Stmt top(db, "SELECT MAX(atom) FROM atoms");
    int64_t candidate = kFirstString;
    if (top.step() && top.integer(0) >= static_cast<int64_t>(kFirstString))
        candidate = top.integer(0) + 1;
    if (candidate > kLast) {
        session::Stmt gap(db,
            "SELECT MIN(c) FROM (SELECT 49152 AS c WHERE NOT EXISTS (SELECT 1 FROM atoms WHERE "
            "atom = 49152) UNION ALL SELECT a.atom + 1 FROM atoms a WHERE a.atom < 65535 AND NOT "
            "EXISTS (SELECT 1 FROM atoms b WHERE b.atom = a.atom + 1))");
        candidate = gap.step() ? gap.integer(0) : 0;
    }
    if (candidate < static_cast<int64_t>(kFirstString) || candidate > kLast)
        return 0;
    session::Stmt ins(db, "INSERT INTO atoms(atom, name, refs) VALUES(?, ?, 1)");
    return ins.bind(1, candidate).bind(2, name).run() ? static_cast<ATOM>(candidate) : 0;
}

ATOM globalAdd(const std::string& name)
{
    auto db = session::database();
    if (!db)
        return fallbackGlobalTable().add(name);
    session::Transaction tx(db.db);
    const ATOM atom = tx.active() ? addReference(db.db, name) : 0;
    if (!atom || !tx.commit()) {
        session::setLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    return atom;
}

ATOM globalFind(const std::string& name)
{
    auto db = session::database();
    if (!db)
        return fallbackGlobalTable().find(name);
    session::Stmt find(db.db, "SELECT atom FROM atoms WHERE name = ?");
    find.bind(1, name);
    return find.step() ? static_cast<ATOM>(find.integer(0)) : 0;
}

std::optional<std::string> globalName(ATOM atom)
{
    auto db = session::database();
    if (!db)
        return fallbackGlobalTable().name(atom);
    session::Stmt get(db.db, "SELECT name FROM atoms WHERE atom = ?");
    get.bind(1, atom);
    if (get.step())
        return get.text(0);
    return std::nullopt;
}

bool globalRelease(ATOM atom)
{
    auto db = session::database();
    if (!db)
        return fallbackGlobalTable().release(atom);
    session::Transaction tx(db.db);
    {
        session::Stmt up(db.db, "UPDATE atoms SET refs = refs - 1 WHERE atom = ?");
        if (!up.bind(1, atom).run() || sqlite3_changes(db.db) == 0)
            return false;
        session::Stmt del(db.db, "DELETE FROM atoms WHERE atom = ? AND refs <= 0");
        if (!del.bind(1, atom).run())
            return false;
    }
    return tx.commit();
}

// An integer atom answers for itself; a string goes to `ofString`.
template<typename OfString> ATOM resolve(LPCSTR text, OfString&& ofString)
{
    const Parsed p = parse(text);
    if (!p.valid) {
        session::setLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return p.integer ? p.integer : ofString(p.name);
}

template<typename FindFn> ATOM find(LPCSTR text, FindFn&& findString)
{
    return resolve(text, [&](const std::string& name) {
        const ATOM a = findString(name);
        if (!a)
            session::setLastError(ERROR_FILE_NOT_FOUND);
        return a;
    });
}

template<typename NameFn> UINT getName(ATOM atom, LPSTR buffer, int size, NameFn&& nameOf)
{
    if (atom == 0) {
        session::setLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (atom < kFirstString)
        return copyName("#" + std::to_string(atom), buffer, size);
    const std::optional<std::string> name = nameOf(atom);
    if (!name) {
        session::setLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return copyName(*name, buffer, size);
}

template<typename ReleaseFn> ATOM release(ATOM atom, ReleaseFn&& releaseString)
{
    if (atom == 0) {
        session::setLastError(ERROR_INVALID_PARAMETER);
        return atom;
    }
    if (atom < kFirstString)
        return 0; // integer atoms are not counted
    if (!releaseString(atom)) {
        session::setLastError(ERROR_INVALID_HANDLE);
        return atom;
    }
    return 0;
}

} // namespace

} // namespace vtsys::atoms

using namespace vtsys::atoms;

VT_EXPORT ATOM GlobalAddAtom(LPCSTR lpString)
{
    return resolve(lpString, globalAdd);
}

VT_EXPORT ATOM GlobalFindAtom(LPCSTR lpString)
{
    return find(lpString, globalFind);
}

VT_EXPORT UINT GlobalGetAtomName(ATOM nAtom, LPSTR lpBuffer, int nSize)
{
    return getName(nAtom, lpBuffer, nSize, globalName);
}

VT_EXPORT ATOM GlobalDeleteAtom(ATOM nAtom)
{
    return release(nAtom, globalRelease);
}

VT_EXPORT BOOL InitAtomTable(DWORD)
{
    return TRUE;
}

VT_EXPORT ATOM AddAtom(LPCSTR lpString)
{
    return resolve(lpString, [](const std::string& n) { return localTable().add(n); });
}

VT_EXPORT ATOM FindAtom(LPCSTR lpString)
{
    return find(lpString, [](const std::string& n) { return localTable().find(n); });
}

VT_EXPORT UINT GetAtomName(ATOM nAtom, LPSTR lpBuffer, int nSize)
{
    return getName(nAtom, lpBuffer, nSize, [](ATOM a) { return localTable().name(a); });
}

VT_EXPORT ATOM DeleteAtom(ATOM nAtom)
{
    return release(nAtom, [](ATOM a) { return localTable().release(a); });
}
