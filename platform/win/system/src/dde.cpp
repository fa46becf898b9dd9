// Dynamic data exchange between the processes of one user's session.
//
// Every instance owns a hidden top-level exchange window (class
// "VtDdeExchange"), which the window core publishes to the other processes
// of the session.  A client connects by sending kInitiate to the exchange
// windows of this process and of the others; a server instance that takes
// the service and topic (its callback's XTYP_CONNECT) opens its end of the
// conversation and answers its id.  Every later transaction is a message
// to the partner's exchange window (dde_frame.h): names travel as global
// atoms, data in a shared-memory block of its writer that the reader opens,
// copies and releases.  No address crosses, and a data handle always
// carries its bytes.
//
// Nothing from the other side is trusted: a transaction names a
// conversation of the receiving instance whose partner is the sending
// process, or it is ignored; a block is read by its size as the object has
// it and checked against the size it declares.  Sends to a partner are
// bounded by the transaction's time-out, posts never wait for the partner,
// and a partner whose process ended is disconnected by the instance's
// timer.  A block that its reader never releases is dropped after
// kBlockLifeMs.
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
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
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

using Clock = std::chrono::steady_clock;

// Bytes that a resize leaves as they are: a buffer about to be filled is
// not cleared first.
using Bytes = vtbase::UninitializedBytes;

struct Str {
    std::string name;
    int refs = 0;
    ATOM atom = 0; // added on first crossing, deleted with the string
};

struct Block {
    HANDLE mapping = nullptr;
    Clock::time_point made;
};

struct Instance {
    PFNCALLBACK callback = nullptr;
    DWORD flags = 0;
    HWND window = nullptr;
    std::set<uint32_t> services;
    UINT lastError = DMLERR_NO_ERROR;
    std::map<uint32_t, Block> blocks;
    uint32_t nextBlock = 1;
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
    Bytes bytes;
    size_t offset = 0;
    UINT format = 0;
    uint32_t item = 0;
    bool appOwned = false;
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
    bool classRegistered = false;
};

State& state()
{
    static State* s = new State; // used from static destructors
    return *s;
}

using Lock = std::lock_guard<std::recursive_mutex>;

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

// ---- data handles ----

uint32_t addData(DWORD instance, Bytes bytes, size_t offset, UINT format, uint32_t item, bool appOwned)
{
    State& s = state();
    Lock lock(s.mutex);
    uint32_t id = s.nextData++;
    if (s.nextData < kFirstData)
        s.nextData = kFirstData;
    Data& d = s.data[id];
    d.instance = instance;
    d.bytes = std::move(bytes);
    d.offset = offset;
    d.format = format;
    d.item = item;
    d.appOwned = appOwned;
    if (item)
        keepString(item);
    return id;
}

void freeData(uint32_t id)
{
    State& s = state();
    uint32_t item = 0;
    {
        Lock lock(s.mutex);
        auto it = s.data.find(id);
        if (it == s.data.end())
            return;
        item = it->second.item;
        s.data.erase(it);
    }
    releaseString(item);
}

// A data handle returned by a callback, taken apart: its bytes and format.
// The handle is freed unless its owner keeps it.
bool takeData(HDDEDATA handle, Bytes* bytes, UINT* format)
{
    State& s = state();
    const uint32_t id = vtHandleId(handle);
    bool drop = false;
    {
        Lock lock(s.mutex);
        auto it = s.data.find(id);
        if (it == s.data.end())
            return false;
        Data& d = it->second;
        drop = !d.appOwned;
        if (drop && d.offset == 0)
            *bytes = std::move(d.bytes); // the handle goes: its bytes need no copy
        else
            bytes->assign(d.bytes.begin() + static_cast<std::ptrdiff_t>(d.offset), d.bytes.end());
        *format = d.format;
    }
    if (drop)
        freeData(id);
    return true;
}

// ---- blocks ----

// Writes a block of this instance and answers its number (0 on failure).
uint32_t writeBlock(DWORD instance, UINT format, const uint8_t* bytes, size_t size)
{
    State& s = state();
    uint32_t windowId = 0, number = 0;
    {
        Lock lock(s.mutex);
        auto it = s.instances.find(instance);
        if (it == s.instances.end())
            return 0;
        windowId = vtHandleId(it->second.window);
        number = it->second.nextBlock++;
        if (!it->second.nextBlock)
            it->second.nextBlock = 1;
    }
    if (size > kMaxBlockData)
        return 0;
    const uint64_t total = sizeof(BlockHeader) + size;
    HANDLE mapping = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, static_cast<DWORD>(total >> 32),
        static_cast<DWORD>(total), blockName(windowId, number).c_str());
    if (!mapping)
        return 0;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mapping);
        return 0;
    }
    const BlockHeader header {kBlockMagic, format, size};
    if (vtsysWriteMapping(mapping, 0, &header, sizeof header) != sizeof header
        || (size && vtsysWriteMapping(mapping, sizeof header, bytes, size) != size)) {
        CloseHandle(mapping);
        return 0;
    }
    Lock lock(s.mutex);
    auto it = s.instances.find(instance);
    if (it == s.instances.end()) {
        CloseHandle(mapping);
        return 0;
    }
    it->second.blocks[number] = Block {mapping, Clock::now()};
    return number;
}

void dropBlock(DWORD instance, uint32_t number)
{
    State& s = state();
    HANDLE mapping = nullptr;
    {
        Lock lock(s.mutex);
        auto it = s.instances.find(instance);
        if (it == s.instances.end())
            return;
        auto b = it->second.blocks.find(number);
        if (b == it->second.blocks.end())
            return;
        mapping = b->second.mapping;
        it->second.blocks.erase(b);
    }
    CloseHandle(mapping);
}

// Reads a block of the partner's window: its data and format, or nothing
// when the object is missing or its content is not a block.
std::optional<std::pair<Bytes, UINT>> readBlock(uint32_t windowId, uint32_t number)
{
    HANDLE mapping = OpenFileMapping(FILE_MAP_READ, FALSE, blockName(windowId, number).c_str());
    if (!mapping)
        return std::nullopt;
    const ULONGLONG size = vtsysMappingSize(mapping);
    // The header first: the data then goes straight into its own vector.
    uint8_t header[sizeof(BlockHeader)];
    uint32_t format = 0;
    size_t offset = 0, length = 0;
    Bytes bytes;
    bool read = vtsysReadMapping(mapping, 0, header, sizeof header) == sizeof header
        && decodeBlockHeader(header, size, &format, &offset, &length);
    if (read && length) {
        // Read, never mapped: a writer that shrinks the object meanwhile
        // makes the read come short, where a view would fault.
        try {
            bytes.resize(length);
            read = vtsysReadMapping(mapping, offset, bytes.data(), length) == length;
        } catch (const std::bad_alloc&) {
            read = false;
        }
    }
    CloseHandle(mapping);
    if (!read)
        return std::nullopt;
    return std::make_pair(std::move(bytes), static_cast<UINT>(format));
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
        Bytes bytes;
        UINT dataFormat = 0;
        if (!h || !takeData(h, &bytes, &dataFormat))
            return 0;
        return static_cast<LRESULT>(
            writeBlock(c->instance, dataFormat ? dataFormat : format, bytes.data(), bytes.size()));
    }
    case kPoke:
    case kExecute: {
        if (flags & (t.msg == kPoke ? CBF_FAIL_POKES : CBF_FAIL_EXECUTES))
            return DDE_FNOTPROCESSED;
        auto block = readBlock(c->partnerWindow, t.block);
        if (!block)
            return DDE_FNOTPROCESSED;
        const uint32_t data = addData(c->instance, std::move(block->first), 0,
            t.msg == kPoke ? (format ? format : block->second) : 0, item.id, false);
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
        auto it = s.convs.find(t.packed.conv);
        if (it == s.convs.end())
            return 0;
        auto& links = it->second.links;
        auto same = std::find_if(
            links.begin(), links.end(), [&](const Link& l) { return l.item == item.id && l.format == format; });
        if (same != links.end()) {
            same->flags = t.linkFlags;
        } else {
            keepString(item.id);
            links.push_back(Link {item.id, format, t.linkFlags});
        }
        return 1;
    }
    case kAdviseStop: {
        uint32_t dropped = 0;
        {
            State& s = state();
            Lock lock(s.mutex);
            auto it = s.convs.find(t.packed.conv);
            if (it == s.convs.end())
                return 0;
            auto& links = it->second.links;
            auto same = std::find_if(links.begin(), links.end(),
                [&](const Link& l) { return l.item == item.id && (!format || l.format == format); });
            if (same == links.end())
                return 0;
            dropped = same->item;
            links.erase(same);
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
        auto block = readBlock(c->partnerWindow, t.block);
        PostMessage(vtHandleFromId<HWND>(c->partnerWindow), kRelease, t.block, 0);
        if (!block)
            return 0;
        data = addData(c->instance, std::move(block->first), 0, t.packed.format, item.id, false);
    }
    HDDEDATA r = callBack(c->instance, XTYP_ADVDATA, t.packed.format, t.packed.conv, c->topic, item.id, data);
    if (data)
        freeData(data);
    return static_cast<LRESULT>(reinterpret_cast<uintptr_t>(r) & 0xFFFF);
}

void onRelease(HWND window, uint32_t number)
{
    DWORD instance = 0;
    {
        State& s = state();
        Lock lock(s.mutex);
        instance = instanceOfWindow(window);
        const DWORD sender = vtsysMessageSenderProcess();
        // Only a partner of this instance releases its blocks.
        const bool partner = std::any_of(s.convs.begin(), s.convs.end(),
            [&](const auto& c) { return c.second.instance == instance && c.second.partnerPid == sender; });
        if (!instance || !partner)
            return;
    }
    dropBlock(instance, number);
}

// Every tick: blocks never released are dropped, and conversations whose
// partner's process or window is gone end.
void onTimer(HWND window)
{
    std::vector<uint32_t> gone;
    std::vector<HANDLE> stale;
    {
        State& s = state();
        Lock lock(s.mutex);
        const DWORD instance = instanceOfWindow(window);
        Instance* inst = instanceOf(instance);
        if (!inst)
            return;
        const auto now = Clock::now();
        for (auto it = inst->blocks.begin(); it != inst->blocks.end();) {
            if (now - it->second.made > std::chrono::milliseconds(kBlockLifeMs)) {
                stale.push_back(it->second.mapping);
                it = inst->blocks.erase(it);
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
    for (HANDLE h : stale)
        CloseHandle(h);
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
    std::vector<HANDLE> blocks;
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
        for (auto& [n, b] : inst->blocks)
            blocks.push_back(b.mapping);
        for (const auto& [id, d] : s.data)
            if (d.instance == idInst)
                data.push_back(id);
    }
    for (uint32_t id : convs)
        disconnect(id);
    for (uint32_t id : data)
        freeData(id);
    for (HANDLE h : blocks)
        CloseHandle(h);
    for (uint32_t id : strings)
        releaseString(id);
    {
        Lock lock(s.mutex);
        s.instances.erase(idInst);
        for (auto it = s.lists.begin(); it != s.lists.end();)
            it = it->second.empty() ? s.lists.erase(it) : std::next(it);
    }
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
    {
        State& s = state();
        Lock lock(s.mutex);
        if (!s.convs.count(vtHandleId(hConv)))
            return FALSE;
    }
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
    {
        State& s = state();
        Lock lock(s.mutex);
        if (!s.strings.count(vtHandleId(hsz)))
            return FALSE;
    }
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
        if (!answer || answer > UINT32_MAX) {
            setError(instance, DMLERR_NOTPROCESSED);
            return nullptr;
        }
        auto block = readBlock(c->partnerWindow, static_cast<uint32_t>(answer));
        PostMessage(partner, kRelease, answer, 0);
        if (!block) {
            setError(instance, DMLERR_NOTPROCESSED);
            return nullptr;
        }
        return vtHandleFromId<HDDEDATA>(addData(instance, std::move(block->first), 0, block->second, item, false));
    }
    case XTYP_POKE:
    case XTYP_EXECUTE: {
        Bytes bytes;
        UINT format = wFmt;
        if (cbData == static_cast<DWORD>(-1)) {
            UINT dataFormat = 0;
            if (!takeData(reinterpret_cast<HDDEDATA>(pData), &bytes, &dataFormat)) {
                setError(instance, DMLERR_INVALIDPARAMETER);
                return nullptr;
            }
        } else if (pData && cbData) {
            bytes.assign(pData, pData + cbData);
        }
        const uint32_t number = writeBlock(instance, format, bytes.data(), bytes.size());
        if (!number) {
            setError(instance, DMLERR_MEMORY_ERROR);
            return nullptr;
        }
        const bool sent = send(type == XTYP_POKE ? kPoke : kExecute, static_cast<LPARAM>(number),
            type == XTYP_POKE ? DMLERR_POKEACKTIMEOUT : DMLERR_EXECACKTIMEOUT, &answer);
        dropBlock(instance, number);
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
    Bytes bytes;
    try {
        if (pSrc && cb && !cbOff) {
            bytes.assign(pSrc, pSrc + cb);
        } else {
            bytes.assign(static_cast<size_t>(total), 0);
            if (pSrc && cb)
                std::memcpy(bytes.data() + cbOff, pSrc, cb);
        }
    } catch (const std::bad_alloc&) {
        setError(idInst, DMLERR_MEMORY_ERROR);
        return nullptr;
    }
    return vtHandleFromId<HDDEDATA>(
        addData(idInst, std::move(bytes), 0, wFmt, vtHandleId(hszItem), (afCmd & HDATA_APPOWNED) != 0));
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
        *pcbDataSize = static_cast<DWORD>(d.bytes.size() - d.offset);
    return d.bytes.data() + d.offset;
}

VT_EXPORT BOOL DdeUnaccessData(HDDEDATA hData)
{
    State& s = state();
    Lock lock(s.mutex);
    return s.data.count(vtHandleId(hData)) ? TRUE : FALSE;
}

VT_EXPORT DWORD DdeGetData(HDDEDATA hData, LPBYTE pDst, DWORD cbMax, DWORD cbOff)
{
    State& s = state();
    Lock lock(s.mutex);
    auto it = s.data.find(vtHandleId(hData));
    if (it == s.data.end())
        return 0;
    const Data& d = it->second;
    const size_t size = d.bytes.size() - d.offset;
    if (!pDst)
        return static_cast<DWORD>(size);
    if (cbOff >= size)
        return 0;
    const size_t n = std::min<size_t>(cbMax, size - cbOff);
    std::memcpy(pDst, d.bytes.data() + d.offset + cbOff, n);
    return static_cast<DWORD>(n);
}

VT_EXPORT BOOL DdeFreeDataHandle(HDDEDATA hData)
{
    {
        State& s = state();
        Lock lock(s.mutex);
        if (!s.data.count(vtHandleId(hData)))
            return FALSE;
    }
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
                        due.push_back(Due {id, c.partnerWindow, c.partnerConv, l});
    }
    ULONG_PTR left = due.size();
    for (const Due& d : due) {
        --left;
        uint32_t number = 0;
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
            Bytes bytes;
            UINT format = 0;
            if (!h || !takeData(h, &bytes, &format))
                continue;
            number = writeBlock(idInst, d.link.format, bytes.data(), bytes.size());
            if (!number)
                continue;
        }
        const ATOM atom = atomOf(d.link.item);
        const WPARAM w = pack(Packed {d.partnerConv, atom, static_cast<uint16_t>(d.link.format)});
        if (!PostMessage(vtHandleFromId<HWND>(d.partnerWindow), kAdviseData, w, number) && number)
            dropBlock(idInst, number);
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
