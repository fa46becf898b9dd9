// Dynamic data exchange between the processes of one user's session.
//
// Every instance owns a hidden top-level exchange window (class
// "VtDdeExchange"), which the window core publishes to the other processes
// of the session.  A client connects by sending kInitiate to the exchange
// windows of this process and of the others; a server instance that takes
// the service and topic (its callback's XTYP_CONNECT) opens its end of the
// conversation and answers its id.  Every later transaction is a message
// to the partner's exchange window (dde_frame.h): names travel as global
// atoms, data in a block of its writer, a memory file sealed at its size,
// that the reader opens and releases.  No address crosses, and a data
// handle always carries its bytes.
//
// Data crosses with one copy: a data handle of some size is made in a
// block of ours from the start, so that handing it to a partner writes
// nothing more; a reader maps a large block where it lies rather than
// copying it, and releases it when its data handle goes (a small block is
// copied and released at once).  A released block's file goes back to a
// small pool of this process, in memory and mapped, for the next block
// that fits it.  A large block's bytes are thus read where their writer
// holds them: a writer that goes on writing changes what its partner reads
// (bytes it could as well have sent), never their number.
//
// Nothing from the other side is trusted: a transaction names a
// conversation of the receiving instance whose partner is the sending
// process, or it is ignored; a block is taken only when its file is one of
// the sending process's blocks, sealed against shrinking (a view of it can
// never fault) and at least as large as its header declares.  Sends to a
// partner are bounded by the transaction's time-out, posts never wait for
// the partner, and a partner whose process ended is disconnected by the
// instance's timer.  A block that its reader never releases is dropped
// after kBlockLifeMs and never used again: that reader may still look at
// it.
//
// Strings are interned per process without regard to case: two handles of
// the same text are the same handle.  Callbacks run on the thread of the
// instance's window, inside its message loop, without the lock held.
// Asynchronous transactions are not offered.
#include "dde_frame.h"
#include "vtbase/memory.h"

#include "vtsys/winbase.h"
#include "vtsys/winshare.h"
#include "vtsys/winuser.h"
#include "ipc.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vtsys::dde {

namespace {

constexpr char kClassName[] = "VtDdeExchange";
constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerMs = 500;
constexpr int64_t kBlockLifeMs = 10000;
// How long a connecting client waits for one exchange window.
constexpr UINT kInitiateBoundMs = 1000;
constexpr size_t kMaxExchangeWindows = 4096;
constexpr uint32_t kFirstData = 0x100000;
// Data handles from this size on are made in a block; blocks from
// kMapFrom on are read where they lie.
constexpr size_t kShareFrom = 64 * 1024;
constexpr size_t kMapFrom = 1024 * 1024;
// Files of released blocks kept for the next ones, for at most
// kBlockLifeMs each.
constexpr size_t kPoolFiles = 4;
constexpr size_t kPoolBytes = 256ull * 1024 * 1024;
constexpr size_t kFileGrain = 64 * 1024;

using Clock = std::chrono::steady_clock;

// Bytes that a resize leaves as they are: a buffer about to be filled is
// not cleared first.
using Bytes = vtbase::UninitializedBytes;

struct Str {
    std::string name;
    int refs = 0;
    ATOM atom = 0; // added on first crossing, deleted with the string
};

// The memory file of blocks of ours: sealed at its size, mapped here for
// writing.
struct BlockFile {
    int fd = -1;
    uint8_t* view = nullptr;
    size_t capacity = 0;
};

// A block handed to a reader, until it releases it.
struct Block {
    BlockFile file;
    DWORD instance = 0;
    DWORD reader = 0; // the process that may release it (0: this one)
    Clock::time_point made;
};

struct PooledFile {
    BlockFile file;
    Clock::time_point since;
};

// Data that lies in shared memory: a block of ours being filled (its data
// after the header), or a partner's block as mapped here.
struct Region {
    BlockFile own;
    void* map = nullptr;
    size_t mapLength = 0;
    uint32_t releaseWindow = 0; // told when the region goes, if set
    uint32_t releaseNumber = 0;
    uint8_t* data = nullptr;
    size_t size = 0;
    Region() = default;
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;
    ~Region();
};

struct Instance {
    PFNCALLBACK callback = nullptr;
    DWORD flags = 0;
    HWND window = nullptr;
    std::set<uint32_t> services;
    UINT lastError = DMLERR_NO_ERROR;
};

struct Link {
    uint32_t item = 0;
    UINT format = 0;
    uint32_t flags = 0;
};

struct Conv {
    DWORD instance = 0;
    bool server = false;
    uint32_t partnerWindow = 0;
    uint32_t partnerConv = 0;
    DWORD partnerPid = 0;
    uint32_t service = 0, topic = 0;
    DWORD_PTR user = 0;
    std::vector<Link> links;
    uint32_t list = 0;
};

struct Data {
    DWORD instance = 0;
    Bytes bytes;                    // the data, unless
    std::unique_ptr<Region> region; // it lies in shared memory
    UINT format = 0;
    uint32_t item = 0;
    bool appOwned = false;
    uint8_t* begin() { return region ? region->data : bytes.data(); }
    size_t size() const { return region ? region->size : bytes.size(); }
};

struct State {
    std::recursive_mutex mutex;
    std::map<std::string, uint32_t> stringIds; // folded text -> id
    std::map<uint32_t, Str> strings;
    uint32_t nextString = 1;
    std::map<DWORD, Instance> instances;
    DWORD nextInstance = 1;
    std::map<uint32_t, Conv> convs;
    uint32_t nextConv = 1;
    std::map<uint32_t, std::vector<uint32_t>> lists;
    uint32_t nextList = 1;
    std::map<uint32_t, Data> data;
    uint32_t nextData = kFirstData;
    std::map<uint32_t, Block> blocks; // by number
    uint32_t nextBlock = 1;
    uint32_t nextFile = 1;
    std::vector<PooledFile> pool;
    bool classRegistered = false;
};

State& state()
{
    static State* s = new State; // used from static destructors
    return *s;
}

using Lock = std::lock_guard<std::recursive_mutex>;

// The advise links of conversation `id`, null once it has ended; the caller
// holds the lock.
std::vector<Link>* linksOf(State& s, uint32_t id)
{
    auto it = s.convs.find(id);
    return it == s.convs.end() ? nullptr : &it->second.links;
}

// Whether one of the state's tables (strings, conversations, data) names
// `id` now.
template<class Table> bool listed(Table State::*table, uint32_t id)
{
    State& s = state();
    Lock lock(s.mutex);
    return (s.*table).count(id) != 0;
}

std::string folded(const char* text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// ---- strings ----

uint32_t addString(const char* text)
{
    if (!text || !*text || strlen(text) > 255)
        return 0;
    State& s = state();
    Lock lock(s.mutex);
    const std::string key = folded(text);
    auto it = s.stringIds.find(key);
    if (it != s.stringIds.end()) {
        ++s.strings[it->second].refs;
        return it->second;
    }
    uint32_t id = s.nextString++;
    if (!s.nextString)
        s.nextString = 1;
    s.stringIds.emplace(key, id);
    Str& str = s.strings[id];
    str.name = text;
    str.refs = 1;
    return id;
}

bool keepString(uint32_t id)
{
    State& s = state();
    Lock lock(s.mutex);
    auto it = s.strings.find(id);
    if (it == s.strings.end())
        return false;
    ++it->second.refs;
    return true;
}

void releaseString(uint32_t id)
{
    if (!id)
        return;
    State& s = state();
    ATOM atom = 0;
    {
        Lock lock(s.mutex);
        auto it = s.strings.find(id);
        if (it == s.strings.end() || --it->second.refs > 0)
            return;
        atom = it->second.atom;
        s.stringIds.erase(folded(it->second.name.c_str()));
        s.strings.erase(it);
    }
    if (atom)
        GlobalDeleteAtom(atom);
}

// The global atom of a string, added when it first crosses.
ATOM atomOf(uint32_t id)
{
    State& s = state();
    std::string name;
    {
        Lock lock(s.mutex);
        auto it = s.strings.find(id);
        if (it == s.strings.end())
            return 0;
        if (it->second.atom)
            return it->second.atom;
        name = it->second.name;
    }
    const ATOM atom = GlobalAddAtom(name.c_str());
    Lock lock(s.mutex);
    auto it = s.strings.find(id);
    if (it == s.strings.end() || it->second.atom) {
        if (atom)
            GlobalDeleteAtom(atom);
        return it == s.strings.end() ? 0 : it->second.atom;
    }
    it->second.atom = atom;
    return atom;
}

// A string of ours for an atom that arrived (one reference, 0 when the
// atom names nothing).
uint32_t stringOfAtom(ATOM atom)
{
    if (!atom)
        return 0;
    char name[256] = "";
    if (!GlobalGetAtomName(atom, name, sizeof name))
        return 0;
    return addString(name);
}

HSZ hszOf(uint32_t id)
{
    return vtHandleFromId<HSZ>(id);
}

// Releases the strings it holds when it goes.
struct StringRef {
    uint32_t id = 0;
    explicit StringRef(uint32_t i)
        : id(i)
    {
    }
    ~StringRef() { releaseString(id); }
    StringRef(const StringRef&) = delete;
    StringRef& operator=(const StringRef&) = delete;
};

// ---- block files ----

void closeFile(BlockFile& f)
{
    if (f.view)
        munmap(f.view, f.capacity);
    if (f.fd >= 0)
        close(f.fd);
    f = BlockFile {};
}

// A new file of at least `need` bytes, with room for a somewhat larger
// block next time.  Its pages are had at once (a lack of memory fails here,
// not in a later write), and it is sealed so that nobody can shrink it
// under a view.
bool makeFile(size_t need, BlockFile* out)
{
    const size_t want = need + need / 8;
    const size_t capacity = (want + kFileGrain - 1) / kFileGrain * kFileGrain;
    State& s = state();
    uint32_t serial = 0;
    {
        Lock lock(s.mutex);
        serial = s.nextFile++;
    }
    const int fd
        = memfd_create(blockName(static_cast<uint32_t>(getpid()), serial).c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return false;
    if (ftruncate(fd, static_cast<off_t>(capacity)) != 0 || posix_fallocate(fd, 0, static_cast<off_t>(capacity)) != 0
        || fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        close(fd);
        return false;
    }
    void* view = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0);
    if (view == MAP_FAILED) {
        close(fd);
        return false;
    }
    *out = BlockFile {fd, static_cast<uint8_t*>(view), capacity};
    return true;
}

// A file for a block of `need` bytes: the smallest pooled one that fits
// without wasting more than it holds, else a new one.
bool takeFile(size_t need, BlockFile* out)
{
    State& s = state();
    {
        Lock lock(s.mutex);
        auto best = s.pool.end();
        for (auto it = s.pool.begin(); it != s.pool.end(); ++it)
            if (it->file.capacity >= need && it->file.capacity <= 2 * need + kFileGrain
                && (best == s.pool.end() || it->file.capacity < best->file.capacity))
                best = it;
        if (best != s.pool.end()) {
            *out = best->file;
            s.pool.erase(best);
            return true;
        }
    }
    return makeFile(need, out);
}

// A file whose block nobody reads any more goes back to the pool, or is
// closed when the pool is full.
void recycleFile(BlockFile f)
{
    if (f.fd < 0)
        return;
    State& s = state();
    {
        Lock lock(s.mutex);
        size_t pooled = 0;
        for (const PooledFile& p : s.pool)
            pooled += p.file.capacity;
        if (!s.instances.empty() && s.pool.size() < kPoolFiles && pooled + f.capacity <= kPoolBytes) {
            s.pool.push_back(PooledFile {f, Clock::now()});
            return;
        }
    }
    closeFile(f);
}

Region::~Region()
{
    if (own.fd >= 0)
        recycleFile(own);
    if (map)
        munmap(map, mapLength);
    if (releaseNumber)
        PostMessage(vtHandleFromId<HWND>(releaseWindow), kRelease, releaseNumber, 0);
}

// ---- blocks ----

// Hands a filled file to a reader: its header written, a number given.
// Answers the block's reference.
uint64_t publish(DWORD instance, BlockFile file, UINT format, size_t size, DWORD reader)
{
    const BlockHeader header {kBlockMagic, format, size};
    std::memcpy(file.view, &header, sizeof header);
    State& s = state();
    Lock lock(s.mutex);
    const uint32_t number = s.nextBlock++;
    if (!s.nextBlock)
        s.nextBlock = 1;
    s.blocks[number] = Block {file, instance, reader, Clock::now()};
    return packBlock(BlockRef {number, file.fd});
}

// Writes a block of this instance for `reader` and answers its reference
// (0 on failure).
uint64_t writeBlock(DWORD instance, UINT format, const uint8_t* bytes, size_t size, DWORD reader)
{
    if (size > kMaxBlockData)
        return 0;
    BlockFile file;
    if (!takeFile(sizeof(BlockHeader) + size, &file))
        return 0;
    if (size)
        std::memcpy(file.view + sizeof(BlockHeader), bytes, size);
    return publish(instance, file, format, size, reader);
}

// The block is done with: its file goes back to the pool when `reuse`,
// else it is closed (its reader may still look at it).
void retireBlock(uint32_t number, bool reuse)
{
    State& s = state();
    BlockFile file;
    {
        Lock lock(s.mutex);
        auto it = s.blocks.find(number);
        if (it == s.blocks.end())
            return;
        file = it->second.file;
        s.blocks.erase(it);
    }
    if (reuse)
        recycleFile(file);
    else
        closeFile(file);
}

bool readAll(int fd, uint64_t offset, void* to, size_t count)
{
    size_t done = 0;
    while (done < count) {
        const ssize_t n = pread(fd, static_cast<char*>(to) + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Whether the descriptor's file is one of the process's blocks.
bool blockFileAt(const char* fdPath, uint32_t pid)
{
    char link[128];
    const ssize_t n = readlink(fdPath, link, sizeof link);
    return n > 0 && static_cast<size_t>(n) < sizeof link && isBlockFileOf(link, static_cast<size_t>(n), pid);
}

// What a block that arrived holds: its bytes copied here, or for a large
// one a view of it.
struct Received {
    Bytes bytes;
    std::unique_ptr<Region> view;
    UINT format = 0;
};

// Reads a block of the process `pid` (0: this one): nothing unless its
// reference names a sealed block file of that process at least as large as
// its header declares.  The file is looked at before it is opened (it may
// not be something whose opening waits) and what was opened is checked
// again.
std::optional<Received> readBlock(DWORD pid, const BlockRef& ref)
{
    const uint32_t writer = pid ? static_cast<uint32_t>(pid) : static_cast<uint32_t>(getpid());
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%u/fd/%d", writer, ref.fd);
    if (!blockFileAt(path, writer))
        return std::nullopt;
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    std::optional<Received> out;
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    struct stat st { };
    const int seals = fcntl(fd, F_GET_SEALS);
    uint8_t header[sizeof(BlockHeader)];
    uint32_t format = 0;
    size_t offset = 0, length = 0;
    if (blockFileAt(path, writer) && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && seals >= 0 && (seals & F_SEAL_SHRINK)
        && readAll(fd, 0, header, sizeof header)
        && decodeBlockHeader(header, static_cast<uint64_t>(st.st_size), &format, &offset, &length)) {
        Received r;
        r.format = format;
        bool read = true;
        if (length >= kMapFrom) {
            // Sealed: the file keeps at least these bytes while mapped.  A
            // private view that may be written (as the data of a handle
            // may), the writes staying here; its pages come as they are
            // read.
            void* map = mmap(nullptr, offset + length, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
            if (map == MAP_FAILED) {
                read = false;
            } else {
                r.view = std::make_unique<Region>();
                r.view->map = map;
                r.view->mapLength = offset + length;
                r.view->data = static_cast<uint8_t*>(map) + offset;
                r.view->size = length;
            }
        } else if (length) {
            try {
                r.bytes.resize(length);
                read = readAll(fd, offset, r.bytes.data(), length);
            } catch (const std::bad_alloc&) {
                read = false;
            }
        }
        if (read)
            out = std::move(r);
    }
    close(fd);
    return out;
}

// ---- data handles ----

uint32_t addData(DWORD instance, Bytes bytes, std::unique_ptr<Region> region, UINT format, uint32_t item, bool appOwned)
{
    State& s = state();
    Lock lock(s.mutex);
    uint32_t id = s.nextData++;
    if (s.nextData < kFirstData)
        s.nextData = kFirstData;
    Data& d = s.data[id];
    d.instance = instance;
    d.bytes = std::move(bytes);
    d.region = std::move(region);
    d.format = format;
    d.item = item;
    d.appOwned = appOwned;
    if (item)
        keepString(item);
    return id;
}

// A block that arrived as a data handle of this instance; a view's block
// is released to `window` when the handle goes, a copied one at once
// (`window` 0: the writer drops it itself).
uint32_t addReceived(DWORD instance, Received r, UINT format, uint32_t item, uint32_t window, uint32_t number)
{
    if (r.view) {
        r.view->releaseWindow = window;
        r.view->releaseNumber = window ? number : 0;
    } else if (window) {
        PostMessage(vtHandleFromId<HWND>(window), kRelease, number, 0);
    }
    return addData(instance, std::move(r.bytes), std::move(r.view), format, item, false);
}

void freeData(uint32_t id)
{
    State& s = state();
    uint32_t item = 0;
    std::unique_ptr<Region> region; // goes outside the lock
    {
        Lock lock(s.mutex);
        auto it = s.data.find(id);
        if (it == s.data.end())
            return;
        item = it->second.item;
        region = std::move(it->second.region);
        s.data.erase(it);
    }
    releaseString(item);
}

// A data handle given to a partner (a callback's answer, a client's
// poke): written as a block for `reader`, whose reference is answered (0
// when the handle is none of ours, *known false then, or no block could be
// written).  A handle made in a block is handed over as it is; any other is
// copied into one.  The handle is freed unless its owner keeps it.  The
// block's format is the handle's, or `format` when the handle has none or
// `forced` is set.
uint64_t publishData(DWORD instance, HDDEDATA handle, UINT format, bool forced, DWORD reader, bool* known = nullptr)
{
    State& s = state();
    const uint32_t id = vtHandleId(handle);
    uint64_t ref = 0;
    bool drop = false;
    BlockFile whole;
    size_t size = 0;
    {
        Lock lock(s.mutex);
        auto it = s.data.find(id);
        if (known)
            *known = it != s.data.end();
        if (it == s.data.end())
            return 0;
        Data& d = it->second;
        drop = !d.appOwned;
        if (!forced && d.format)
            format = d.format;
        if (drop && d.region && d.region->own.fd >= 0) {
            whole = d.region->own; // the handle goes: its block needs no copy
            d.region->own = BlockFile {};
            size = d.region->size;
        } else {
            ref = writeBlock(instance, format, d.begin(), d.size(), reader);
        }
    }
    if (whole.fd >= 0)
        ref = publish(instance, whole, format, size, reader);
    if (drop)
        freeData(id);
    return ref;
}

// ---- instances and conversations ----

// Whether the partner of a conversation has gone: its process ended (a
// zombie has ended too, it only waits for its parent), or for a partner in
// this process, its window.  Never asks the partner, which may not answer.
bool partnerEnded(DWORD pid, uint32_t windowId)
{
    if (!pid)
        return !IsWindow(vtHandleFromId<HWND>(windowId));
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return true;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lu/stat", static_cast<unsigned long>(pid));
    FILE* f = std::fopen(path, "re");
    if (!f)
        return true;
    char buf[512];
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = '\0';
    const char* p = std::strrchr(buf, ')');
    return p && p[1] == ' ' && (p[2] == 'Z' || p[2] == 'X');
}

Instance* instanceOf(DWORD id)
{
    State& s = state();
    auto it = s.instances.find(id);
    return it == s.instances.end() ? nullptr : &it->second;
}

DWORD instanceOfWindow(HWND window)
{
    State& s = state();
    for (auto& [id, inst] : s.instances)
        if (inst.window == window)
            return id;
    return 0;
}

void setError(DWORD instance, UINT error)
{
    State& s = state();
    Lock lock(s.mutex);
    if (Instance* inst = instanceOf(instance))
        inst->lastError = error;
}

struct CallTarget {
    PFNCALLBACK callback = nullptr;
    DWORD flags = 0;
};

CallTarget targetOf(DWORD instance)
{
    State& s = state();
    Lock lock(s.mutex);
    Instance* inst = instanceOf(instance);
    return inst ? CallTarget {inst->callback, inst->flags} : CallTarget {};
}

HDDEDATA callBack(DWORD instance, UINT type, UINT format, uint32_t conv, uint32_t hsz1, uint32_t hsz2, uint32_t data,
    ULONG_PTR data1 = 0, ULONG_PTR data2 = 0)
{
    const CallTarget t = targetOf(instance);
    if (!t.callback)
        return nullptr;
    return t.callback(type, format, vtHandleFromId<HCONV>(conv), hszOf(hsz1), hszOf(hsz2),
        vtHandleFromId<HDDEDATA>(data), data1, data2);
}

// Forgets a conversation of ours; its strings go with it.
void eraseConv(uint32_t id)
{
    State& s = state();
    std::vector<uint32_t> strings;
    {
        Lock lock(s.mutex);
        auto it = s.convs.find(id);
        if (it == s.convs.end())
            return;
        strings = {it->second.service, it->second.topic};
        for (const Link& l : it->second.links)
            strings.push_back(l.item);
        if (it->second.list) {
            auto list = s.lists.find(it->second.list);
            if (list != s.lists.end())
                list->second.erase(std::remove(list->second.begin(), list->second.end(), id), list->second.end());
        }
        s.convs.erase(it);
    }
    for (uint32_t str : strings)
        releaseString(str);
}

// The partner ended the conversation, or its process did: the callback
// hears XTYP_DISCONNECT and the conversation is gone.
void partnerGone(uint32_t id)
{
    DWORD instance = 0;
    {
        State& s = state();
        Lock lock(s.mutex);
        auto it = s.convs.find(id);
        if (it == s.convs.end())
            return;
        instance = it->second.instance;
    }
    if (!(targetOf(instance).flags & CBF_SKIP_DISCONNECTS))
        callBack(instance, XTYP_DISCONNECT, 0, id, 0, 0, 0, 0, 0);
    eraseConv(id);
}

// The conversation of the receiving instance that a transaction names,
// provided its partner is the process that sent it.
std::optional<Conv> convFor(HWND window, uint32_t id, bool server)
{
    State& s = state();
    Lock lock(s.mutex);
    auto it = s.convs.find(id);
    if (it == s.convs.end() || it->second.server != server)
        return std::nullopt;
    Instance* inst = instanceOf(it->second.instance);
    if (!inst || inst->window != window || it->second.partnerPid != vtsysMessageSenderProcess())
        return std::nullopt;
    return it->second;
}

void postTerminate(const Conv& c)
{
    PostMessage(vtHandleFromId<HWND>(c.partnerWindow), kTerminate, pack(Packed {c.partnerConv, 0, 0}), 0);
}

// ---- the exchange window: the server's and the client's side ----

LRESULT onInitiate(HWND window, const Transaction& t)
{
    State& s = state();
    DWORD instance = 0;
    {
        Lock lock(s.mutex);
        instance = instanceOfWindow(window);
        Instance* inst = instanceOf(instance);
        if (!inst || (inst->flags & (APPCMD_CLIENTONLY | CBF_FAIL_CONNECTIONS)))
            return 0;
    }
    StringRef service(stringOfAtom(t.service));
    StringRef topic(stringOfAtom(t.topic));
    if (!service.id || !topic.id)
        return 0;
    const DWORD sender = vtsysMessageSenderProcess();
    bool self = false;
    {
        Lock lock(s.mutex);
        Instance* inst = instanceOf(instance);
        if (!inst)
            return 0;
        if ((inst->flags & APPCMD_FILTERINITS) && !inst->services.count(service.id))
            return 0;
        self = sender == 0 && t.clientWindow == vtHandleId(window);
        if (self && (inst->flags & CBF_FAIL_SELFCONNECTIONS))
            return 0;
    }
    if (!callBack(instance, XTYP_CONNECT, 0, 0, topic.id, service.id, 0, 0, self))
        return 0;
    uint32_t id = 0;
    {
        Lock lock(s.mutex);
        if (!instanceOf(instance))
            return 0;
        id = s.nextConv++;
        Conv& c = s.convs[id];
        c.instance = instance;
        c.server = true;
        c.partnerWindow = t.clientWindow;
        c.partnerConv = t.clientConv;
        c.partnerPid = sender;
        c.service = service.id;
        c.topic = topic.id;
        keepString(service.id);
        keepString(topic.id);
    }
    if (!(targetOf(instance).flags & CBF_SKIP_CONNECT_CONFIRMS))
        callBack(instance, XTYP_CONNECT_CONFIRM, 0, id, topic.id, service.id, 0, 0, self);
    // The callback may have ended it already.
    // The answer names our process too, so that the client knows whose
    // messages are the conversation's.
    Lock lock(s.mutex);
    return s.convs.count(id) ? static_cast<LRESULT>(static_cast<uint64_t>(id) | static_cast<uint64_t>(getpid()) << 32)
                             : 0;
}

LRESULT onServerTransaction(HWND window, const Transaction& t)
{
    const std::optional<Conv> c = convFor(window, t.packed.conv, true);
    if (!c)
        return 0;
    const DWORD flags = targetOf(c->instance).flags;
    StringRef item(stringOfAtom(t.packed.item));
    if (t.packed.item && !item.id)
        return 0;
    const UINT format = t.packed.format;
    switch (t.msg) {
    case kRequest: {
        if (flags & CBF_FAIL_REQUESTS)
            return 0;
        HDDEDATA h = callBack(c->instance, XTYP_REQUEST, format, t.packed.conv, c->topic, item.id, 0);
        return h ? static_cast<LRESULT>(publishData(c->instance, h, format, false, c->partnerPid)) : 0;
    }
    case kPoke:
    case kExecute: {
        if (flags & (t.msg == kPoke ? CBF_FAIL_POKES : CBF_FAIL_EXECUTES))
            return DDE_FNOTPROCESSED;
        // The client drops its block once we answer.
        auto block = readBlock(c->partnerPid, BlockRef {t.block, t.blockFd});
        if (!block)
            return DDE_FNOTPROCESSED;
        const UINT dataFormat = t.msg == kPoke ? (format ? format : block->format) : 0;
        const uint32_t data = addReceived(c->instance, std::move(*block), dataFormat, item.id, 0, 0);
        HDDEDATA r = callBack(c->instance, t.msg == kPoke ? XTYP_POKE : XTYP_EXECUTE, t.msg == kPoke ? format : 0,
            t.packed.conv, c->topic, item.id, data);
        freeData(data);
        return static_cast<LRESULT>(reinterpret_cast<uintptr_t>(r) & 0xFFFF);
    }
    case kAdviseStart: {
        if (flags & CBF_FAIL_ADVISES)
            return 0;
        if (!callBack(c->instance, XTYP_ADVSTART, format, t.packed.conv, c->topic, item.id, 0))
            return 0;
        State& s = state();
        Lock lock(s.mutex);
        std::vector<Link>* links = linksOf(s, t.packed.conv);
        if (!links)
            return 0;
        auto same = std::find_if(
            links->begin(), links->end(), [&](const Link& l) { return l.item == item.id && l.format == format; });
        if (same != links->end()) {
            same->flags = t.linkFlags;
        } else {
            keepString(item.id);
            links->push_back(Link {item.id, format, t.linkFlags});
        }
        return 1;
    }
    case kAdviseStop: {
        uint32_t dropped = 0;
        {
            State& s = state();
            Lock lock(s.mutex);
            std::vector<Link>* links = linksOf(s, t.packed.conv);
            if (!links)
                return 0;
            auto same = std::find_if(links->begin(), links->end(),
                [&](const Link& l) { return l.item == item.id && (!format || l.format == format); });
            if (same == links->end())
                return 0;
            dropped = same->item;
            links->erase(same);
        }
        releaseString(dropped);
        callBack(c->instance, XTYP_ADVSTOP, format, t.packed.conv, c->topic, item.id, 0);
        return 1;
    }
    default:
        return 0;
    }
}

LRESULT onAdviseData(HWND window, const Transaction& t)
{
    const std::optional<Conv> c = convFor(window, t.packed.conv, false);
    if (!c)
        return 0;
    StringRef item(stringOfAtom(t.packed.item));
    if (!item.id)
        return 0;
    uint32_t data = 0;
    if (t.block) {
        auto block = readBlock(c->partnerPid, BlockRef {t.block, t.blockFd});
        if (!block) {
            PostMessage(vtHandleFromId<HWND>(c->partnerWindow), kRelease, t.block, 0);
            return 0;
        }
        data = addReceived(c->instance, std::move(*block), t.packed.format, item.id, c->partnerWindow, t.block);
    }
    HDDEDATA r = callBack(c->instance, XTYP_ADVDATA, t.packed.format, t.packed.conv, c->topic, item.id, data);
    if (data)
        freeData(data);
    return static_cast<LRESULT>(reinterpret_cast<uintptr_t>(r) & 0xFFFF);
}

void onRelease(HWND window, uint32_t number)
{
    {
        State& s = state();
        Lock lock(s.mutex);
        // Only the reader a block of this instance was written for
        // releases it.
        const DWORD instance = instanceOfWindow(window);
        auto it = s.blocks.find(number);
        if (!instance || it == s.blocks.end() || it->second.instance != instance
            || it->second.reader != vtsysMessageSenderProcess())
            return;
    }
    retireBlock(number, true);
}

// Every tick: blocks never released are dropped, and conversations whose
// partner's process or window is gone end.
void onTimer(HWND window)
{
    std::vector<uint32_t> gone;
    std::vector<BlockFile> stale;
    {
        State& s = state();
        Lock lock(s.mutex);
        const DWORD instance = instanceOfWindow(window);
        Instance* inst = instanceOf(instance);
        if (!inst)
            return;
        const auto now = Clock::now();
        const auto life = std::chrono::milliseconds(kBlockLifeMs);
        for (auto it = s.blocks.begin(); it != s.blocks.end();) {
            if (it->second.instance == instance && now - it->second.made > life) {
                stale.push_back(it->second.file);
                it = s.blocks.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = s.pool.begin(); it != s.pool.end();) {
            if (now - it->since > life) {
                stale.push_back(it->file);
                it = s.pool.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& [id, c] : s.convs) {
            if (c.instance != instance)
                continue;
            if (partnerEnded(c.partnerPid, c.partnerWindow))
                gone.push_back(id);
        }
    }
    for (BlockFile& f : stale)
        closeFile(f);
    for (uint32_t id : gone)
        partnerGone(id);
}

LRESULT CALLBACK exchangeProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_TIMER && wParam == kTimerId) {
        onTimer(window);
        return 0;
    }
    Transaction t;
    if (msg < kInitiate || msg > kLastMessage)
        return DefWindowProc(window, msg, wParam, lParam);
    if (!decodeTransaction(msg, wParam, lParam, &t))
        return 0;
    switch (msg) {
    case kInitiate:
        return onInitiate(window, t);
    case kTerminate:
        if (auto c = convFor(window, t.packed.conv, true))
            partnerGone(t.packed.conv);
        else if (auto cc = convFor(window, t.packed.conv, false))
            partnerGone(t.packed.conv);
        return 0;
    case kAdviseData:
        return onAdviseData(window, t);
    case kRelease:
        onRelease(window, t.block);
        return 0;
    default:
        return onServerTransaction(window, t);
    }
}

// Exchange windows that a client may ask: this process's instances first,
// then the other processes' ones.
std::vector<uint32_t> exchangeWindows()
{
    std::vector<uint32_t> out;
    {
        State& s = state();
        Lock lock(s.mutex);
        for (const auto& [id, inst] : s.instances)
            if (!(inst.flags & APPCMD_CLIENTONLY))
                out.push_back(vtHandleId(inst.window));
    }
    const std::vector<uint32_t> others = ipc::findWindows(kClassName, nullptr, kMaxExchangeWindows);
    out.insert(out.end(), others.begin(), others.end());
    return out;
}

// Offers the conversation to one exchange window: our conversation's id,
// or 0 when the window did not take it.
uint32_t initiate(DWORD instance, uint32_t windowId, ATOM service, ATOM topic, uint32_t serviceId, uint32_t topicId)
{
    State& s = state();
    uint32_t id = 0;
    HWND own = nullptr;
    {
        Lock lock(s.mutex);
        Instance* inst = instanceOf(instance);
        if (!inst)
            return 0;
        own = inst->window;
        id = s.nextConv++;
    }
    const WPARAM w = static_cast<WPARAM>(service) | static_cast<WPARAM>(topic) << 16;
    const LPARAM l = static_cast<LPARAM>(static_cast<uint64_t>(id) | static_cast<uint64_t>(vtHandleId(own)) << 32);
    DWORD_PTR answer = 0;
    if (!SendMessageTimeout(vtHandleFromId<HWND>(windowId), kInitiate, w, l, SMTO_NORMAL, kInitiateBoundMs, &answer)
        || !static_cast<uint32_t>(answer))
        return 0;
    const bool local = ipc::slotOfWindowId(windowId) == ipc::slotOfWindowId(vtHandleId(own));
    const DWORD pid = local ? 0 : static_cast<DWORD>(static_cast<uint64_t>(answer) >> 32);
    if (!local && !pid)
        return 0;
    Lock lock(s.mutex);
    Conv& c = s.convs[id];
    c.instance = instance;
    c.server = false;
    c.partnerWindow = windowId;
    c.partnerConv = static_cast<uint32_t>(answer);
    c.partnerPid = pid;
    c.service = serviceId;
    c.topic = topicId;
    keepString(serviceId);
    keepString(topicId);
    return id;
}

// Connects to the servers of service and topic: the first (all false) or
// every one.
std::vector<uint32_t> connect(DWORD instance, HSZ service, HSZ topic, bool all)
{
    std::vector<uint32_t> made;
    const uint32_t serviceId = vtHandleId(service), topicId = vtHandleId(topic);
    const ATOM serviceAtom = atomOf(serviceId), topicAtom = atomOf(topicId);
    if (!serviceAtom || !topicAtom) {
        setError(instance, DMLERR_INVALIDPARAMETER);
        return made;
    }
    for (uint32_t windowId : exchangeWindows()) {
        if (const uint32_t id = initiate(instance, windowId, serviceAtom, topicAtom, serviceId, topicId)) {
            made.push_back(id);
            if (!all)
                break;
        }
    }
    if (made.empty())
        setError(instance, DMLERR_NO_CONV_ESTABLISHED);
    return made;
}

void disconnect(uint32_t id)
{
    std::optional<Conv> c;
    {
        State& s = state();
        Lock lock(s.mutex);
        auto it = s.convs.find(id);
        if (it == s.convs.end())
            return;
        c = it->second;
    }
    postTerminate(*c);
    eraseConv(id);
}

bool ensureClass()
{
    State& s = state();
    Lock lock(s.mutex);
    if (s.classRegistered)
        return true;
    WNDCLASS wc {};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = exchangeProc;
    wc.lpszClassName = kClassName;
    s.classRegistered = RegisterClass(&wc) != 0;
    return s.classRegistered;
}

// A transaction's time-out: DDE asks for one; a request without one waits
// as long as a sent message may.
UINT boundOf(DWORD timeout)
{
    return timeout ? timeout : 0;
}

} // namespace

} // namespace vtsys::dde

using namespace vtsys::dde;

VT_EXPORT UINT DdeInitialize(LPDWORD pidInst, PFNCALLBACK pfnCallback, DWORD afCmd, DWORD)
{
    if (!pidInst)
        return DMLERR_INVALIDPARAMETER;
    if (*pidInst) {
        // Changes the flags of an instance of ours.
        State& s = state();
        Lock lock(s.mutex);
        Instance* inst = instanceOf(*pidInst);
        if (!inst)
            return DMLERR_INVALIDPARAMETER;
        inst->flags = afCmd;
        return DMLERR_NO_ERROR;
    }
    if (!pfnCallback)
        return DMLERR_INVALIDPARAMETER;
    if (!ensureClass())
        return DMLERR_SYS_ERROR;
    HWND window = CreateWindowEx(0, kClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (!window)
        return DMLERR_SYS_ERROR;
    SetTimer(window, kTimerId, kTimerMs, nullptr);
    State& s = state();
    Lock lock(s.mutex);
    const DWORD id = s.nextInstance++;
    Instance& inst = s.instances[id];
    inst.callback = pfnCallback;
    inst.flags = afCmd;
    inst.window = window;
    *pidInst = id;
    return DMLERR_NO_ERROR;
}

VT_EXPORT BOOL DdeUninitialize(DWORD idInst)
{
    State& s = state();
    std::vector<uint32_t> convs, strings, data;
    std::vector<BlockFile> blocks;
    HWND window = nullptr;
    {
        Lock lock(s.mutex);
        Instance* inst = instanceOf(idInst);
        if (!inst)
            return FALSE;
        window = inst->window;
        for (const auto& [id, c] : s.convs)
            if (c.instance == idInst)
                convs.push_back(id);
        strings.assign(inst->services.begin(), inst->services.end());
        for (auto it = s.blocks.begin(); it != s.blocks.end();) {
            if (it->second.instance == idInst) {
                blocks.push_back(it->second.file);
                it = s.blocks.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& [id, d] : s.data)
            if (d.instance == idInst)
                data.push_back(id);
    }
    for (uint32_t id : convs)
        disconnect(id);
    for (uint32_t id : data)
        freeData(id);
    for (BlockFile& f : blocks)
        closeFile(f);
    for (uint32_t id : strings)
        releaseString(id);
    {
        Lock lock(s.mutex);
        s.instances.erase(idInst);
        for (auto it = s.lists.begin(); it != s.lists.end();)
            it = it->second.empty() ? s.lists.erase(it) : std::next(it);
        // The last instance gives the pool's memory back.
        if (s.instances.empty())
            for (PooledFile& p : s.pool)
                blocks.push_back(p.file);
        if (s.instances.empty())
            s.pool.clear();
    }
    for (BlockFile& f : blocks)
        if (f.fd >= 0)
            closeFile(f);
    KillTimer(window, kTimerId);
    DestroyWindow(window);
    return TRUE;
}

VT_EXPORT UINT DdeGetLastError(DWORD idInst)
{
    State& s = state();
    Lock lock(s.mutex);
    Instance* inst = instanceOf(idInst);
    if (!inst)
        return DMLERR_DLL_NOT_INITIALIZED;
    const UINT e = inst->lastError;
    inst->lastError = DMLERR_NO_ERROR;
    return e;
}

VT_EXPORT HCONV DdeConnect(DWORD idInst, HSZ hszService, HSZ hszTopic, PCONVCONTEXT)
{
    {
        State& s = state();
        Lock lock(s.mutex);
        if (!instanceOf(idInst))
            return nullptr;
    }
    const std::vector<uint32_t> made = connect(idInst, hszService, hszTopic, false);
    return made.empty() ? nullptr : vtHandleFromId<HCONV>(made.front());
}

VT_EXPORT HCONVLIST DdeConnectList(DWORD idInst, HSZ hszService, HSZ hszTopic, HCONVLIST hConvList, PCONVCONTEXT)
{
    State& s = state();
    {
        Lock lock(s.mutex);
        if (!instanceOf(idInst))
            return nullptr;
    }
    if (hConvList)
        DdeDisconnectList(hConvList);
    const std::vector<uint32_t> made = connect(idInst, hszService, hszTopic, true);
    if (made.empty())
        return nullptr;
    Lock lock(s.mutex);
    const uint32_t list = s.nextList++;
    s.lists[list] = made;
    for (uint32_t id : made)
        if (auto it = s.convs.find(id); it != s.convs.end())
            it->second.list = list;
    return vtHandleFromId<HCONVLIST>(list);
}

VT_EXPORT HCONV DdeQueryNextServer(HCONVLIST hConvList, HCONV hConvPrev)
{
    State& s = state();
    Lock lock(s.mutex);
    auto it = s.lists.find(vtHandleId(hConvList));
    if (it == s.lists.end())
        return nullptr;
    const auto& convs = it->second;
    if (!hConvPrev)
        return convs.empty() ? nullptr : vtHandleFromId<HCONV>(convs.front());
    auto at = std::find(convs.begin(), convs.end(), vtHandleId(hConvPrev));
    if (at == convs.end() || ++at == convs.end())
        return nullptr;
    return vtHandleFromId<HCONV>(*at);
}

VT_EXPORT BOOL DdeDisconnectList(HCONVLIST hConvList)
{
    State& s = state();
    std::vector<uint32_t> convs;
    {
        Lock lock(s.mutex);
        auto it = s.lists.find(vtHandleId(hConvList));
        if (it == s.lists.end())
            return FALSE;
        convs = it->second;
        s.lists.erase(it);
    }
    for (uint32_t id : convs)
        disconnect(id);
    return TRUE;
}

VT_EXPORT BOOL DdeDisconnect(HCONV hConv)
{
    if (!listed(&State::convs, vtHandleId(hConv)))
        return FALSE;
    disconnect(vtHandleId(hConv));
    return TRUE;
}

VT_EXPORT HSZ DdeCreateStringHandle(DWORD idInst, LPCSTR psz, int)
{
    {
        State& s = state();
        Lock lock(s.mutex);
        if (!instanceOf(idInst))
            return nullptr;
    }
    return hszOf(addString(psz));
}

VT_EXPORT BOOL DdeFreeStringHandle(DWORD, HSZ hsz)
{
    if (!listed(&State::strings, vtHandleId(hsz)))
        return FALSE;
    releaseString(vtHandleId(hsz));
    return TRUE;
}

VT_EXPORT BOOL DdeKeepStringHandle(DWORD, HSZ hsz)
{
    return keepString(vtHandleId(hsz));
}

VT_EXPORT int DdeCmpStringHandles(HSZ hsz1, HSZ hsz2)
{
    const uint32_t a = vtHandleId(hsz1), b = vtHandleId(hsz2);
    if (a == b)
        return 0;
    State& s = state();
    Lock lock(s.mutex);
    auto ia = s.strings.find(a), ib = s.strings.find(b);
    const std::string ta = ia == s.strings.end() ? "" : folded(ia->second.name.c_str());
    const std::string tb = ib == s.strings.end() ? "" : folded(ib->second.name.c_str());
    return ta < tb ? -1 : (ta > tb ? 1 : 0);
}

VT_EXPORT DWORD DdeQueryString(DWORD, HSZ hsz, LPSTR psz, DWORD cchMax, int)
{
    State& s = state();
    Lock lock(s.mutex);
    auto it = s.strings.find(vtHandleId(hsz));
    if (it == s.strings.end()) {
        if (psz && cchMax > 0)
            psz[0] = '\0';
        return 0;
    }
    const std::string& name = it->second.name;
    if (!psz)
        return static_cast<DWORD>(name.size());
    if (cchMax == 0)
        return 0;
    const size_t n = std::min<size_t>(name.size(), cchMax - 1);
    std::memcpy(psz, name.data(), n);
    psz[n] = '\0';
    return static_cast<DWORD>(n);
}

VT_EXPORT HDDEDATA DdeClientTransaction(
    LPBYTE pData, DWORD cbData, HCONV hConv, HSZ hszItem, UINT wFmt, UINT wType, DWORD dwTimeout, LPDWORD pdwResult)
{
    if (pdwResult)
        *pdwResult = 0;
    State& s = state();
    std::optional<Conv> c;
    {
        Lock lock(s.mutex);
        auto it = s.convs.find(vtHandleId(hConv));
        if (it != s.convs.end() && !it->second.server)
            c = it->second;
    }
    if (!c)
        return nullptr;
    const DWORD instance = c->instance;
    if (dwTimeout == TIMEOUT_ASYNC || wFmt > 0xFFFF) {
        setError(instance, DMLERR_INVALIDPARAMETER);
        return nullptr;
    }
    const UINT type = wType & ~static_cast<UINT>(XTYPF_NODATA | XTYPF_ACKREQ);
    const uint32_t item = vtHandleId(hszItem);
    const ATOM itemAtom = item ? atomOf(item) : 0;
    if (type != XTYP_EXECUTE && !itemAtom) {
        setError(instance, DMLERR_INVALIDPARAMETER);
        return nullptr;
    }
    const HWND partner = vtHandleFromId<HWND>(c->partnerWindow);
    const WPARAM w = pack(Packed {c->partnerConv, type == XTYP_EXECUTE ? uint16_t(0) : itemAtom, uint16_t(wFmt)});
    auto send = [&](UINT msg, LPARAM l, UINT timeoutError, DWORD_PTR* answer) {
        if (SendMessageTimeout(partner, msg, w, l, SMTO_NORMAL, boundOf(dwTimeout), answer))
            return true;
        if (partnerEnded(c->partnerPid, c->partnerWindow)) {
            setError(instance, DMLERR_SERVER_DIED);
            partnerGone(vtHandleId(hConv));
        } else {
            setError(instance, timeoutError);
        }
        return false;
    };
    DWORD_PTR answer = 0;
    switch (type) {
    case XTYP_REQUEST: {
        if (!send(kRequest, 0, DMLERR_DATAACKTIMEOUT, &answer))
            return nullptr;
        BlockRef ref;
        if (!unpackBlock(static_cast<uint64_t>(answer), &ref)) {
            setError(instance, DMLERR_NOTPROCESSED);
            return nullptr;
        }
        auto block = readBlock(c->partnerPid, ref);
        if (!block) {
            PostMessage(partner, kRelease, ref.number, 0);
            setError(instance, DMLERR_NOTPROCESSED);
            return nullptr;
        }
        const UINT format = block->format;
        return vtHandleFromId<HDDEDATA>(
            addReceived(instance, std::move(*block), format, item, c->partnerWindow, ref.number));
    }
    case XTYP_POKE:
    case XTYP_EXECUTE: {
        uint64_t ref = 0;
        if (cbData == static_cast<DWORD>(-1)) {
            bool known = false;
            ref = publishData(instance, reinterpret_cast<HDDEDATA>(pData), wFmt, true, c->partnerPid, &known);
            if (!known) {
                setError(instance, DMLERR_INVALIDPARAMETER);
                return nullptr;
            }
        } else {
            ref = writeBlock(instance, wFmt, pData, pData ? cbData : 0, c->partnerPid);
        }
        if (!ref) {
            setError(instance, DMLERR_MEMORY_ERROR);
            return nullptr;
        }
        const bool sent = send(type == XTYP_POKE ? kPoke : kExecute, static_cast<LPARAM>(ref),
            type == XTYP_POKE ? DMLERR_POKEACKTIMEOUT : DMLERR_EXECACKTIMEOUT, &answer);
        // Answered, the partner has read it; else it may still come to it.
        retireBlock(static_cast<uint32_t>(ref), sent);
        if (!sent)
            return nullptr;
        if (pdwResult)
            *pdwResult = static_cast<DWORD>(answer & 0xFFFF);
        if (!(answer & DDE_FACK)) {
            setError(instance, answer & DDE_FBUSY ? DMLERR_BUSY : DMLERR_NOTPROCESSED);
            return nullptr;
        }
        return reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(TRUE));
    }
    case XTYP_ADVSTART:
    case XTYP_ADVSTOP: {
        const LPARAM flags = type == XTYP_ADVSTART ? static_cast<LPARAM>(wType & (XTYPF_NODATA | XTYPF_ACKREQ)) : 0;
        if (!send(type == XTYP_ADVSTART ? kAdviseStart : kAdviseStop, flags, DMLERR_ADVACKTIMEOUT, &answer))
            return nullptr;
        if (!answer) {
            setError(instance, DMLERR_NOTPROCESSED);
            return nullptr;
        }
        return reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(TRUE));
    }
    default:
        setError(instance, DMLERR_INVALIDPARAMETER);
        return nullptr;
    }
}

VT_EXPORT HDDEDATA DdeCreateDataHandle(
    DWORD idInst, LPBYTE pSrc, DWORD cb, DWORD cbOff, HSZ hszItem, UINT wFmt, UINT afCmd)
{
    {
        State& s = state();
        Lock lock(s.mutex);
        if (!instanceOf(idInst))
            return nullptr;
    }
    const uint64_t total = static_cast<uint64_t>(cb) + cbOff;
    if (total > kMaxBlockData) {
        setError(idInst, DMLERR_MEMORY_ERROR);
        return nullptr;
    }
    const bool appOwned = (afCmd & HDATA_APPOWNED) != 0;
    const size_t size = static_cast<size_t>(total);
    // Data of some size is made where it will cross: handed to a partner,
    // it needs no further copy.
    BlockFile file;
    if (size >= kShareFrom && takeFile(sizeof(BlockHeader) + size, &file)) {
        auto region = std::make_unique<Region>();
        region->own = file;
        region->data = file.view + sizeof(BlockHeader);
        region->size = size;
        if (pSrc && cb) {
            std::memset(region->data, 0, cbOff);
            std::memcpy(region->data + cbOff, pSrc, cb);
        } else {
            std::memset(region->data, 0, size);
        }
        return vtHandleFromId<HDDEDATA>(
            addData(idInst, Bytes(), std::move(region), wFmt, vtHandleId(hszItem), appOwned));
    }
    Bytes bytes;
    try {
        if (pSrc && cb && !cbOff) {
            bytes.assign(pSrc, pSrc + cb);
        } else {
            bytes.assign(size, 0);
            if (pSrc && cb)
                std::memcpy(bytes.data() + cbOff, pSrc, cb);
        }
    } catch (const std::bad_alloc&) {
        setError(idInst, DMLERR_MEMORY_ERROR);
        return nullptr;
    }
    return vtHandleFromId<HDDEDATA>(addData(idInst, std::move(bytes), nullptr, wFmt, vtHandleId(hszItem), appOwned));
}

VT_EXPORT HDDEDATA vtsysDdeCreateTextHandle(DWORD idInst, LPCSTR pText, SIZE_T cbMax, HSZ hszItem, UINT wFmt)
{
    {
        State& s = state();
        Lock lock(s.mutex);
        if (!instanceOf(idInst))
            return nullptr;
    }
    if (!pText)
        cbMax = 0;
    if (cbMax >= kMaxBlockData) {
        setError(idInst, DMLERR_MEMORY_ERROR);
        return nullptr;
    }
    BlockFile file;
    if (cbMax + 1 >= kShareFrom && takeFile(sizeof(BlockHeader) + cbMax + 1, &file)) {
        // Chunk by chunk, each looked through for the zero and copied while
        // it is still in the cache; the copy's stores go around the caches
        // (the reader is another process).
        constexpr size_t kChunk = 64 * 1024;
        uint8_t* to = file.view + sizeof(BlockHeader);
        size_t length = 0;
        for (bool ended = false; !ended && length < cbMax;) {
            const size_t n = std::min(kChunk, cbMax - length);
            const void* zero = std::memchr(pText + length, 0, n);
            const size_t part = zero ? static_cast<size_t>(static_cast<const char*>(zero) - (pText + length)) : n;
            vtbase::streamStore(to + length, reinterpret_cast<const uint8_t*>(pText) + length, part);
            length += part;
            ended = zero != nullptr;
        }
        vtbase::streamFence();
        to[length] = 0;
        auto region = std::make_unique<Region>();
        region->own = file;
        region->data = to;
        region->size = length + 1;
        return vtHandleFromId<HDDEDATA>(addData(idInst, Bytes(), std::move(region), wFmt, vtHandleId(hszItem), false));
    }
    const size_t length = cbMax ? strnlen(pText, cbMax) : 0;
    Bytes bytes;
    try {
        bytes.resize(length + 1);
    } catch (const std::bad_alloc&) {
        setError(idInst, DMLERR_MEMORY_ERROR);
        return nullptr;
    }
    if (length)
        std::memcpy(bytes.data(), pText, length);
    bytes[length] = 0;
    return vtHandleFromId<HDDEDATA>(addData(idInst, std::move(bytes), nullptr, wFmt, vtHandleId(hszItem), false));
}

VT_EXPORT LPBYTE DdeAccessData(HDDEDATA hData, LPDWORD pcbDataSize)
{
    State& s = state();
    Lock lock(s.mutex);
    auto it = s.data.find(vtHandleId(hData));
    if (it == s.data.end()) {
        if (pcbDataSize)
            *pcbDataSize = 0;
        return nullptr;
    }
    Data& d = it->second;
    if (pcbDataSize)
        *pcbDataSize = static_cast<DWORD>(d.size());
    return d.begin();
}

VT_EXPORT BOOL DdeUnaccessData(HDDEDATA hData)
{
    return listed(&State::data, vtHandleId(hData)) ? TRUE : FALSE;
}

VT_EXPORT DWORD DdeGetData(HDDEDATA hData, LPBYTE pDst, DWORD cbMax, DWORD cbOff)
{
    State& s = state();
    Lock lock(s.mutex);
    auto it = s.data.find(vtHandleId(hData));
    if (it == s.data.end())
        return 0;
    Data& d = it->second;
    const size_t size = d.size();
    if (!pDst)
        return static_cast<DWORD>(size);
    if (cbOff >= size)
        return 0;
    const size_t n = std::min<size_t>(cbMax, size - cbOff);
    std::memcpy(pDst, d.begin() + cbOff, n);
    return static_cast<DWORD>(n);
}

VT_EXPORT BOOL DdeFreeDataHandle(HDDEDATA hData)
{
    if (!listed(&State::data, vtHandleId(hData)))
        return FALSE;
    freeData(vtHandleId(hData));
    return TRUE;
}

VT_EXPORT HDDEDATA DdeNameService(DWORD idInst, HSZ hsz1, HSZ, UINT afCmd)
{
    State& s = state();
    const uint32_t name = vtHandleId(hsz1);
    uint32_t release = 0;
    {
        Lock lock(s.mutex);
        Instance* inst = instanceOf(idInst);
        if (!inst)
            return nullptr;
        if (afCmd & DNS_FILTERON)
            inst->flags |= APPCMD_FILTERINITS;
        if (afCmd & DNS_FILTEROFF)
            inst->flags &= ~static_cast<DWORD>(APPCMD_FILTERINITS);
        if (afCmd & DNS_REGISTER) {
            if (!s.strings.count(name)) {
                inst->lastError = DMLERR_INVALIDPARAMETER;
                return nullptr;
            }
            if (inst->services.insert(name).second)
                keepString(name);
        } else if (afCmd & DNS_UNREGISTER) {
            if (!name) {
                for (uint32_t n : inst->services)
                    releaseString(n);
                inst->services.clear();
            } else if (inst->services.erase(name)) {
                release = name;
            }
        }
    }
    releaseString(release);
    return reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(TRUE));
}

VT_EXPORT BOOL DdeSetUserHandle(HCONV hConv, DWORD, DWORD_PTR hUser)
{
    State& s = state();
    Lock lock(s.mutex);
    auto it = s.convs.find(vtHandleId(hConv));
    if (it == s.convs.end())
        return FALSE;
    it->second.user = hUser;
    return TRUE;
}

VT_EXPORT BOOL DdePostAdvise(DWORD idInst, HSZ hszTopic, HSZ hszItem)
{
    State& s = state();
    struct Due {
        uint32_t conv, partnerWindow, partnerConv;
        DWORD partnerPid;
        Link link;
    };
    std::vector<Due> due;
    const uint32_t topic = vtHandleId(hszTopic), item = vtHandleId(hszItem);
    {
        Lock lock(s.mutex);
        if (!instanceOf(idInst))
            return FALSE;
        for (const auto& [id, c] : s.convs)
            if (c.instance == idInst && c.server && (!topic || c.topic == topic))
                for (const Link& l : c.links)
                    if (!item || l.item == item)
                        due.push_back(Due {id, c.partnerWindow, c.partnerConv, c.partnerPid, l});
    }
    ULONG_PTR left = due.size();
    for (const Due& d : due) {
        --left;
        uint64_t ref = 0;
        if (!(d.link.flags & XTYPF_NODATA)) {
            uint32_t topicOf = 0;
            {
                Lock lock(s.mutex);
                auto it = s.convs.find(d.conv);
                if (it == s.convs.end())
                    continue;
                topicOf = it->second.topic;
            }
            HDDEDATA h = callBack(idInst, XTYP_ADVREQ, d.link.format, d.conv, topicOf, d.link.item, 0, left, 0);
            if (!h)
                continue;
            ref = publishData(idInst, h, d.link.format, true, d.partnerPid);
            if (!ref)
                continue;
        }
        const ATOM atom = atomOf(d.link.item);
        const WPARAM w = pack(Packed {d.partnerConv, atom, static_cast<uint16_t>(d.link.format)});
        if (!PostMessage(vtHandleFromId<HWND>(d.partnerWindow), kAdviseData, w, static_cast<LPARAM>(ref)) && ref)
            retireBlock(static_cast<uint32_t>(ref), true);
    }
    return TRUE;
}

VT_EXPORT UINT DdeQueryConvInfo(HCONV hConv, DWORD, PCONVINFO pConvInfo)
{
    if (!pConvInfo || pConvInfo->cb < sizeof(CONVINFO))
        return 0;
    State& s = state();
    Lock lock(s.mutex);
    auto it = s.convs.find(vtHandleId(hConv));
    if (it == s.convs.end())
        return 0;
    const Conv& c = it->second;
    Instance* inst = instanceOf(c.instance);
    CONVINFO info {};
    info.cb = sizeof info;
    info.hUser = c.user;
    info.hConvPartner = vtHandleFromId<HCONV>(c.partnerConv);
    info.hszSvcPartner = hszOf(c.service);
    info.hszServiceReq = hszOf(c.service);
    info.hszTopic = hszOf(c.topic);
    info.wStatus
        = 0x0001 | (c.server ? 0 : 0x0002) | (c.links.empty() ? 0 : 0x0008); // ST_CONNECTED, ST_CLIENT, ST_ADVISE
    info.wConvst = 2;                                                        // XST_CONNECTED
    info.hConvList = vtHandleFromId<HCONVLIST>(c.list);
    info.hwnd = inst ? inst->window : nullptr;
    info.hwndPartner = vtHandleFromId<HWND>(c.partnerWindow);
    *pConvInfo = info;
    return sizeof info;
}
