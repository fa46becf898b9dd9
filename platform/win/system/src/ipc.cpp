// Messages to windows of other processes.
//
// Each process that uses windows takes a slot (1..4095) in the session
// directory and listens on its own Unix-domain socket "<runtime>/s<slot>"
// (SOCK_SEQPACKET, mode 0600; peers must run as the same user, checked with
// SO_PEERCRED).  A sender connects once per peer and keeps the connection;
// requests travel on the sender's connection and their replies come back on
// it.  Everything a process receives (new connections and requests on them)
// is registered in one epoll descriptor: that is incomingFd(), so a message
// wait needs to watch one descriptor only.
//
// A frame is one datagram: the fixed header (the layout of Frame in frame.h,
// native byte order: both ends run on this machine), followed for a few
// messages by a text.  Only integers and those texts travel; a window id
// names its process by its high bits.
//
// A message from another process never carries an address the receiver
// follows: the sender's lParam means nothing here, and read or written it
// would crash the program or let any program of the user place our data
// where it likes.  The messages whose data this layer knows travel with
// their data: WM_SETTEXT takes its text along, WM_GETTEXT gets the text back
// in the reply.  Other system messages are served only when neither
// parameter is an address (kPlainSystemMessages); the rest are refused.
// Messages from WM_USER up belong to the window class: their handlers ask
// vtsysMessageSenderProcess() before they take a parameter for an address.
//
// A sender waiting for its reply keeps serving requests that arrive (from
// any process), so when A sends to B while B sends to A both complete.  The
// waits nest: replies are matched by request id, whatever order they come.
// A reply is never waited for with serving: a peer that sends requests and
// reads no replies would otherwise have every blocked reply serve its next
// request, one stack frame deeper each time.  A reply that cannot be
// written within kReplyBoundMs drops the peer's connection instead.
//
// A process may hold kMaxConnectionsPerPeer connections to us, and all
// together connectionBound(); further ones are accepted and closed at once.
// When no descriptor is left for a waiting connection, a reserve descriptor
// makes room to take it and close it: a listener left readable would wake
// every wait at once, and the program would spin.
//
// The message functions run on the user-interface thread; a recursive lock
// only keeps other threads from corrupting the state.
#include "ipc.h"

#include "frame.h"
#include "session.h"
#include "wincore.h"
#include "vtsys/winbase.h"
#include "vtsys/winshare.h"
#include "vtsys/winuser.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <string>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vtsys::ipc {

namespace {

constexpr uint32_t kMaxSlot = (1u << (32 - kLocalIdBits)) - 1;
// Bounds of waits that the caller did not bound itself: writing to a peer
// whose queue is full, asking whether a window lives.
constexpr int kWriteBoundMs = 5000;
constexpr int kQueryBoundMs = 5000;
// A sender without a time limit still looks every so often whether the
// receiving process lives (a child it forked may hold its socket open).
constexpr int kAliveCheckMs = 1000;
// Requests served per call of serviceIncoming, so that a flood from one
// peer cannot keep the caller's loop from its own work.
constexpr int kServeBatch = 256;
// How long a reply may wait for room in a peer's queue before the peer,
// which then reads nothing, is dropped.
constexpr int kReplyBoundMs = 1000;
// Connections to us that one process may hold, and all processes together
// (at most half the descriptors the process may open).  A process of this
// layer keeps one connection to each peer; the rest would only use up our
// descriptors and the time of every pass over them.  Further connections
// are accepted and closed at once.
constexpr size_t kMaxConnectionsPerPeer = 32;
constexpr size_t kMaxConnections = 512;

size_t connectionBound()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kMaxConnections;
    return std::clamp<size_t>(static_cast<size_t>(limit.rlim_cur / 2), kMaxConnectionsPerPeer, kMaxConnections);
}

struct Connection {
    int fd = -1;
    int64_t pid = 0;
    int64_t started = 0;
};

struct State {
    std::recursive_mutex mutex;
    pid_t owner = 0;
    bool tried = false;
    uint32_t slot = 0;
    int listenFd = -1;
    int epollFd = -1;
    std::string socketPath;
    std::map<uint32_t, Connection> peers; // our connections to other processes
    std::set<int> incoming;               // their connections to us
    std::map<int, pid_t> incomingPid;     // the process at the other end of each
    // Held open so that a connection can still be taken (and closed) when
    // every other descriptor is in use: otherwise the listener would stay
    // readable and every wait would wake at once, round and round.
    int reserveFd = -1;
    size_t maxConnections = kMaxConnections;
    bool listenerWatched = false; // in the epoll set
    std::set<pid_t> refusedPeers; // said on the error output once each
    bool refusedAll = false;
    std::set<uint64_t> awaiting;          // request ids whose reply is wanted
    std::map<uint64_t, Datagram> replies; // arrived, not yet taken
    uint64_t nextRequest = 1;
    bool servingBlockedWrite = false; // a blocked write serves; one inside it does not
};

State& state()
{
    static State* s = new State; // used from atexit and static destructors
    return *s;
}

// The window core asks for the slot while holding its own lock, and this
// layer calls into the window core while holding ours: once registered,
// the answer comes without our lock so the two locks are never taken in
// opposite orders.
std::atomic<uint64_t> g_registered {0}; // pid << 32 | slot, once known
std::atomic<int> g_incomingFd {-1};

void remember(const State& s)
{
    g_incomingFd = s.epollFd;
    g_registered = (static_cast<uint64_t>(static_cast<uint32_t>(getpid())) << 32) | s.slot;
}

using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<int64_t>(left, 1 << 30));
}

void unregister()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.owner != getpid() || !s.slot)
        return;
    if (auto db = session::database()) {
        session::Transaction tx(db.db);
        session::Stmt(db.db, "DELETE FROM windows WHERE slot = ?").bind(1, s.slot).run();
        session::Stmt(db.db, "DELETE FROM procs WHERE slot = ? AND pid = ?").bind(1, s.slot).bind(2, getpid()).run();
        tx.commit();
    }
    unlink(s.socketPath.c_str());
    s.slot = 0;
    g_registered = 0;
}

// Removes the entries of processes that have ended.  Runs inside a write
// transaction.
void forgetDeadProcesses(sqlite3* db, std::set<uint32_t>* liveSlots)
{
    std::vector<uint32_t> dead;
    {
        session::Stmt all(db, "SELECT slot, pid, started FROM procs");
        while (all.step()) {
            const auto slot = static_cast<uint32_t>(all.integer(0));
            if (session::processAlive(all.integer(1), all.integer(2)))
                liveSlots->insert(slot);
            else
                dead.push_back(slot);
        }
    }
    for (uint32_t slot : dead) {
        session::Stmt(db, "DELETE FROM windows WHERE slot = ?").bind(1, slot).run();
        session::Stmt(db, "DELETE FROM procs WHERE slot = ?").bind(1, slot).run();
    }
}

bool registerProcess(State& s)
{
    const std::string& dir = session::runtimeDir();
    if (dir.empty())
        return false;
    auto db = session::database();
    if (!db)
        return false;
    session::exec(db.db, "CREATE TABLE IF NOT EXISTS slotcursor(id INTEGER PRIMARY KEY CHECK(id = 1), next INTEGER);");
    session::Transaction tx(db.db);
    if (!tx.active())
        return false;
    std::set<uint32_t> live;
    forgetDeadProcesses(db.db, &live);

    // Slots are handed out round the ring rather than lowest-first, so the
    // windows of an ended process are not soon taken for a new process's.
    uint32_t cursor = 1;
    {
        session::Stmt get(db.db, "SELECT next FROM slotcursor WHERE id = 1");
        if (get.step())
            cursor = static_cast<uint32_t>(get.integer(0));
    }
    uint32_t slot = 0;
    for (uint32_t i = 0; i < kMaxSlot && !slot; ++i) {
        const uint32_t candidate = (cursor - 1 + i) % kMaxSlot + 1;
        if (!live.count(candidate))
            slot = candidate;
    }
    if (!slot)
        return false;

    const std::string path = dir + "/s" + std::to_string(slot);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path)
        return false;
    memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    unlink(path.c_str()); // left by the slot's previous, ended holder
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || chmod(path.c_str(), 0600) != 0
        || listen(fd, 64) != 0) {
        close(fd);
        unlink(path.c_str());
        return false;
    }
    const int ep = epoll_create1(EPOLL_CLOEXEC);
    epoll_event ev {};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    if (ep < 0 || epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev) != 0) {
        if (ep >= 0)
            close(ep);
        close(fd);
        unlink(path.c_str());
        return false;
    }
    const bool stored = session::Stmt(db.db, "INSERT INTO procs(slot, pid, started, socket) VALUES(?, ?, ?, ?)")
                            .bind(1, slot)
                            .bind(2, getpid())
                            .bind(3, session::processStartTime(getpid()))
                            .bind(4, path)
                            .run()
        && session::Stmt(db.db, "INSERT OR REPLACE INTO slotcursor(id, next) VALUES(1, ?)")
               .bind(1, slot % kMaxSlot + 1)
               .run()
        && tx.commit();
    if (!stored) {
        close(ep);
        close(fd);
        unlink(path.c_str());
        return false;
    }
    s.slot = slot;
    s.listenFd = fd;
    s.epollFd = ep;
    s.listenerWatched = true;
    s.reserveFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    s.maxConnections = connectionBound();
    s.socketPath = path;
    return true;
}

// The state of this process, registered on first use.
State& ready()
{
    State& s = state();
    if (s.tried && s.owner != getpid()) {
        // A forked child: the parent's slot, socket and connections are the
        // parent's.  Start over without disturbing them.
        for (auto& [slot, c] : s.peers)
            close(c.fd);
        for (int fd : s.incoming)
            close(fd);
        if (s.listenFd >= 0)
            close(s.listenFd);
        if (s.epollFd >= 0)
            close(s.epollFd);
        if (s.reserveFd >= 0)
            close(s.reserveFd);
        s.reserveFd = -1;
        s.listenerWatched = false;
        s.peers.clear();
        s.incoming.clear();
        s.incomingPid.clear();
        s.awaiting.clear();
        s.replies.clear();
        s.servingBlockedWrite = false;
        s.slot = 0;
        s.listenFd = s.epollFd = -1;
        s.tried = false;
    }
    if (!s.tried) {
        s.tried = true;
        s.owner = getpid();
        if (registerProcess(s)) {
            static bool atexitDone = false;
            if (!atexitDone) {
                atexitDone = true;
                atexit(unregister);
            }
        }
    }
    return s;
}

// Watches the listener again (a descriptor is free once more).
void watchListener(State& s)
{
    if (s.listenerWatched || s.listenFd < 0)
        return;
    epoll_event ev {};
    ev.events = EPOLLIN;
    ev.data.fd = s.listenFd;
    s.listenerWatched = epoll_ctl(s.epollFd, EPOLL_CTL_ADD, s.listenFd, &ev) == 0;
}

void dropIncoming(State& s, int fd)
{
    epoll_ctl(s.epollFd, EPOLL_CTL_DEL, fd, nullptr);
    close(fd);
    s.incoming.erase(fd);
    s.incomingPid.erase(fd);
    if (s.reserveFd < 0)
        s.reserveFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    watchListener(s);
}

void dropPeer(State& s, uint32_t slot)
{
    auto it = s.peers.find(slot);
    if (it != s.peers.end()) {
        close(it->second.fd);
        s.peers.erase(it);
    }
}

// Sends one datagram without waiting: true when it went, else errno says
// why.
bool sendDatagram(int fd, const Frame& f, const std::string& text)
{
    iovec parts[2] = {{const_cast<Frame*>(&f), sizeof f}, {const_cast<char*>(text.data()), text.size()}};
    msghdr m {};
    m.msg_iov = parts;
    m.msg_iovlen = text.empty() ? 1 : 2;
    return sendmsg(fd, &m, MSG_DONTWAIT | MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof f + text.size());
}

// Receives one datagram without waiting: its length (0 at the end of the
// connection, -1 with errno).  `d` holds it when it is a frame of ours.
ssize_t receiveDatagram(int fd, Datagram& d, bool* ours)
{
    // One byte more than the largest frame, so that a longer datagram
    // shows (recv cuts it there) and is refused rather than cut.
    thread_local std::vector<char> buffer(kMaxDatagram + 1);
    const ssize_t n = recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
    *ours = n > 0 && decodeFrame(buffer.data(), static_cast<size_t>(n), &d);
    return n;
}

// Sends one request of ours.  A full socket is waited for (serving the
// requests sent to us meanwhile, as the peer may be waiting for us) up to
// the deadline.
bool writeRequest(State& s, int fd, const Datagram& d, Clock::time_point deadline);

// Sends a reply.  Nothing is served while the peer's queue is full (see the
// top of the file); a peer that leaves it full past kReplyBoundMs is
// dropped.
void writeReply(State& s, int fd, const Datagram& d)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(kReplyBoundMs);
    while (true) {
        if (sendDatagram(fd, d.frame, d.text))
            return;
        const int left = remainingMs(deadline);
        if ((errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) || left == 0) {
            dropIncoming(s, fd);
            return;
        }
        pollfd p {fd, POLLOUT, 0};
        poll(&p, 1, left);
    }
}

// Says once on the error output that connections are refused: those of one
// process (pid), or of all (0).
void sayRefused(State& s, pid_t pid, const char* why)
{
    if (pid ? !s.refusedPeers.insert(pid).second : std::exchange(s.refusedAll, true))
        return;
    if (pid)
        std::fprintf(
            stderr, "vtsys: process %ld %s; its further connections are closed\n", static_cast<long>(pid), why);
    else
        std::fprintf(stderr, "vtsys: %s; further connections are closed\n", why);
}

// Takes the connection waiting with no descriptor free for it: with the
// reserve descriptor, closed at once.  Without the reserve the listener is
// no longer watched until a connection ends.
void refuseWithoutDescriptor(State& s)
{
    sayRefused(s, 0, "no descriptor is free for a connection");
    if (s.reserveFd >= 0) {
        close(s.reserveFd);
        s.reserveFd = -1;
        const int fd = accept4(s.listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0)
            close(fd);
        s.reserveFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (s.reserveFd >= 0)
            return;
    }
    if (s.listenerWatched && epoll_ctl(s.epollFd, EPOLL_CTL_DEL, s.listenFd, nullptr) == 0)
        s.listenerWatched = false;
}

void acceptNew(State& s)
{
    while (true) {
        const int fd = accept4(s.listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE) {
                refuseWithoutDescriptor(s);
                if (s.listenerWatched)
                    continue;
            }
            return;
        }
        ucred cred {};
        socklen_t len = sizeof cred;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != getuid()) {
            close(fd);
            continue;
        }
        if (s.incoming.size() >= s.maxConnections) {
            close(fd);
            sayRefused(s, 0, "other processes hold as many connections as are taken");
            continue;
        }
        const auto held = static_cast<size_t>(std::count_if(s.incomingPid.begin(), s.incomingPid.end(),
            [&](const std::pair<const int, pid_t>& c) { return c.second == cred.pid; }));
        if (held >= kMaxConnectionsPerPeer) {
            close(fd);
            sayRefused(s, cred.pid, "holds as many connections as one process may");
            continue;
        }
        epoll_event ev {};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        if (epoll_ctl(s.epollFd, EPOLL_CTL_ADD, fd, &ev) != 0) {
            close(fd);
            continue;
        }
        s.incoming.insert(fd);
        s.incomingPid[fd] = cred.pid;
    }
}

// The process at the other end of a connection (0 when it cannot be told).
DWORD peerProcess(int fd)
{
    ucred cred {};
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 ? static_cast<DWORD>(cred.pid) : 0;
}

// Sends a message of another process to a window of ours, its data taken
// from the datagram and never from its parameters where they would be
// addresses.  *text receives the text that goes back (WM_GETTEXT).
LRESULT deliver(HWND hwnd, const Datagram& in, DWORD sender, uint32_t* status, std::string* text)
{
    const Frame& f = in.frame;
    const auto wParam = static_cast<WPARAM>(f.wParam);
    const auto lParam = static_cast<LPARAM>(f.lParam);
    *status = kDelivered;
    LRESULT result = 0;
    core::setForwardedSender(sender);
    switch (carriage(f.msg, lParam)) {
    case Carriage::Plain:
        result = SendMessage(hwnd, f.msg, wParam, lParam);
        break;
    case Carriage::SetText: {
        const std::string value = textToSet(in);
        result = SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()));
        break;
    }
    case Carriage::GetText: {
        const size_t capacity = textRoomAsked(f);
        if (capacity == 0)
            break;
        std::string buffer(capacity, '\0');
        result = SendMessage(hwnd, WM_GETTEXT, capacity, reinterpret_cast<LPARAM>(buffer.data()));
        text->assign(buffer.c_str(), strnlen(buffer.c_str(), capacity - 1));
        result = static_cast<LRESULT>(text->size());
        break;
    }
    case Carriage::Refused:
        *status = kRefused;
        break;
    }
    core::takeForwardedSender();
    return result;
}

void serve(State& s, int fd, const Datagram& in)
{
    const Frame& f = in.frame;
    const HWND hwnd = vtHandleFromId<HWND>(f.hwnd);
    const bool local = slotOfWindowId(f.hwnd) == s.slot;
    switch (f.kind) {
    case kPost:
        // A posted message has no reply to bring data back and no sender
        // waiting while its data would be read: only plain values travel.
        if (local && carriage(f.msg, static_cast<LPARAM>(f.lParam)) == Carriage::Plain) {
            core::setForwardedSender(peerProcess(fd));
            PostMessage(hwnd, f.msg, static_cast<WPARAM>(f.wParam), static_cast<LPARAM>(f.lParam));
            core::takeForwardedSender();
        }
        return;
    case kSend:
    case kQueryWindow: {
        Datagram reply;
        reply.frame.magic = kMagic;
        reply.frame.kind = kReply;
        reply.frame.requestId = f.requestId;
        reply.frame.hwnd = f.hwnd;
        reply.frame.senderSlot = s.slot;
        reply.frame.status = kNoWindow;
        if (local && IsWindow(hwnd)) {
            reply.frame.status = kDelivered;
            if (f.kind == kSend)
                reply.frame.result = deliver(hwnd, in, peerProcess(fd), &reply.frame.status, &reply.text);
        }
        // The handler may have closed the connection in a nested wait.
        if (s.incoming.count(fd))
            writeReply(s, fd, reply);
        return;
    }
    default:
        return;
    }
}

void serveAll(State& s)
{
    if (s.listenFd < 0)
        return;
    acceptNew(s);
    int served = 0;
    bool progress = true;
    while (progress && served < kServeBatch) {
        progress = false;
        const std::vector<int> fds(s.incoming.begin(), s.incoming.end());
        for (int fd : fds) {
            if (!s.incoming.count(fd))
                continue;
            Datagram in;
            bool ours = false;
            const ssize_t n = receiveDatagram(fd, in, &ours);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            if (n <= 0) {
                dropIncoming(s, fd);
                continue;
            }
            progress = true;
            ++served;
            if (ours)
                serve(s, fd, in);
        }
    }
}

bool writeRequest(State& s, int fd, const Datagram& d, Clock::time_point deadline)
{
    while (true) {
        if (sendDatagram(fd, d.frame, d.text))
            return true;
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        const int left = remainingMs(deadline);
        if (left == 0)
            return false;
        // Only the outermost blocked write serves: one inside a handler it
        // served waits without serving, so a peer that keeps its queue full
        // and sends requests cannot stack writes without end.
        const bool serve = s.epollFd >= 0 && !s.servingBlockedWrite;
        pollfd p[2] = {{fd, POLLOUT, 0}, {s.epollFd, POLLIN, 0}};
        if (poll(p, serve ? 2 : 1, std::min(left, kAliveCheckMs)) > 0 && serve && (p[1].revents & POLLIN)) {
            s.servingBlockedWrite = true;
            serveAll(s);
            s.servingBlockedWrite = false;
        }
    }
}

// Our connection to the process in `slot`; null when it is not running.
Connection* connectTo(State& s, uint32_t slot)
{
    if (auto it = s.peers.find(slot); it != s.peers.end())
        return &it->second;
    Connection c;
    std::string path;
    {
        auto db = session::database();
        if (!db)
            return nullptr;
        session::Stmt get(db.db, "SELECT pid, started, socket FROM procs WHERE slot = ?");
        get.bind(1, slot);
        if (!get.step())
            return nullptr;
        c.pid = get.integer(0);
        c.started = get.integer(1);
        path = get.text(2);
    }
    if (!session::processAlive(c.pid, c.started))
        return nullptr;
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path)
        return nullptr;
    memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    c.fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (c.fd < 0)
        return nullptr;
    // A full backlog (the peer does not accept) is retried for a bounded time.
    const auto deadline = Clock::now() + std::chrono::milliseconds(kWriteBoundMs);
    while (connect(c.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if ((errno != EAGAIN && errno != EINTR) || remainingMs(deadline) == 0) {
            close(c.fd);
            return nullptr;
        }
        pollfd p {s.epollFd, POLLIN, 0};
        if (poll(&p, 1, 5) > 0)
            serveAll(s);
    }
    // The socket must belong to the process the directory names.
    ucred cred {};
    socklen_t len = sizeof cred;
    if (getsockopt(c.fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != getuid() || cred.pid != c.pid) {
        close(c.fd);
        return nullptr;
    }
    return &(s.peers[slot] = c);
}

Datagram request(State& s, FrameKind kind, uint32_t hwndId, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Datagram d;
    Frame& f = d.frame;
    f.magic = kMagic;
    f.kind = kind;
    f.requestId = s.nextRequest++;
    f.hwnd = hwndId;
    f.msg = msg;
    f.wParam = wParam;
    f.lParam = lParam;
    f.senderSlot = s.slot;
    return d;
}

// Sends a request and waits for its reply, serving incoming requests
// meanwhile.  timeoutMs 0: no time limit, but the peer's end still ends the
// wait.
bool roundTrip(State& s, uint32_t slot, const Datagram& out, DWORD timeoutMs, Datagram* reply)
{
    Connection* c = connectTo(s, slot);
    if (!c)
        return false;
    const uint64_t id = out.frame.requestId;
    const bool bounded = timeoutMs != 0;
    const auto deadline = bounded ? Clock::now() + std::chrono::milliseconds(timeoutMs) : Clock::time_point::max();
    const int fd = c->fd;
    const int64_t pid = c->pid;
    const int64_t started = c->started;
    if (!writeRequest(s, fd, out, bounded ? deadline : Clock::now() + std::chrono::milliseconds(kWriteBoundMs))) {
        dropPeer(s, slot);
        return false;
    }
    s.awaiting.insert(id);
    struct Forget {
        State& s;
        uint64_t id;
        ~Forget() { s.awaiting.erase(id); }
    } forget {s, id};

    while (true) {
        if (auto it = s.replies.find(id); it != s.replies.end()) {
            *reply = std::move(it->second);
            s.replies.erase(it);
            return true;
        }
        // The connection may have been dropped by a nested wait that saw
        // the peer go.
        auto pit = s.peers.find(slot);
        if (pit == s.peers.end() || pit->second.fd != fd)
            return false;
        const int left = bounded ? remainingMs(deadline) : kAliveCheckMs;
        if (bounded && left == 0)
            return false;
        pollfd p[2] = {{fd, POLLIN, 0}, {s.epollFd, POLLIN, 0}};
        const int n = poll(p, 2, std::min(left, kAliveCheckMs));
        if (n == 0) {
            if (!session::processAlive(pid, started)) {
                dropPeer(s, slot);
                return false;
            }
            continue;
        }
        if (n < 0)
            continue; // EINTR
        if (p[0].revents & POLLIN) {
            Datagram in;
            bool ours = false;
            const ssize_t got = receiveDatagram(fd, in, &ours);
            if (ours && in.frame.kind == kReply) {
                if (s.awaiting.count(in.frame.requestId))
                    s.replies[in.frame.requestId] = std::move(in);
            } else if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
                dropPeer(s, slot);
                continue; // a reply stored by then is still taken above
            }
        } else if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            dropPeer(s, slot);
            continue;
        }
        if (p[1].revents & POLLIN)
            serveAll(s);
    }
}

bool foreign(const State& s, uint32_t hwndId)
{
    const uint32_t slot = slotOfWindowId(hwndId);
    return slot != 0 && slot != s.slot;
}

// True once this process (not a parent it was forked from) is registered:
// what registration sets up may then be read without the lock.
bool registeredHere(uint64_t known)
{
    return known && static_cast<uint32_t>(known >> 32) == static_cast<uint32_t>(getpid());
}

// Registers this process with the session where it is not yet, and answers
// from its state under the lock.
template<typename Answer> auto registerAndAnswer(Answer answer)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    ready();
    remember(s);
    return answer(s);
}

} // namespace

uint32_t processSlot()
{
    if (const uint64_t known = g_registered.load(); registeredHere(known))
        return static_cast<uint32_t>(known & 0xffffffffu);
    return registerAndAnswer([](const State& s) { return s.slot; });
}

int incomingFd()
{
    if (registeredHere(g_registered.load()))
        return g_incomingFd.load();
    return registerAndAnswer([](const State& s) { return s.epollFd; });
}

void serviceIncoming()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    serveAll(ready());
}

bool sendMessage(uint32_t hwndId, UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, LRESULT* result)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    ready();
    if (!foreign(s, hwndId))
        return false;
    Datagram out = request(s, kSend, hwndId, msg, wParam, lParam);
    // Our own addresses are read here, on our side, and their data travels.
    const Carriage carried = carriage(msg, lParam);
    if (carried == Carriage::SetText || carried == Carriage::GetText)
        out.frame.lParam = 0;
    if (carried == Carriage::SetText && lParam) {
        const char* text = reinterpret_cast<const char*>(lParam);
        out.text.assign(text, strnlen(text, kMaxText));
    }
    Datagram reply;
    if (!roundTrip(s, slotOfWindowId(hwndId), out, timeoutMs, &reply)) {
        session::setLastError(ERROR_TIMEOUT);
        return false;
    }
    if (reply.frame.status == kRefused) {
        session::setLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (reply.frame.status != kDelivered) {
        session::setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    LRESULT value = static_cast<LRESULT>(reply.frame.result);
    if (carried == Carriage::GetText) {
        value = 0;
        if (lParam && wParam > 0) {
            const size_t n = std::min<size_t>(reply.text.size(), wParam - 1);
            char* buffer = reinterpret_cast<char*>(lParam);
            std::memcpy(buffer, reply.text.data(), n);
            buffer[n] = '\0';
            value = static_cast<LRESULT>(n);
        }
    }
    if (result)
        *result = value;
    return true;
}

bool postMessage(uint32_t hwndId, UINT msg, WPARAM wParam, LPARAM lParam)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    ready();
    const uint32_t slot = slotOfWindowId(hwndId);
    if (!foreign(s, hwndId))
        return false;
    if (carriage(msg, lParam) != Carriage::Plain) {
        // Its data would have to be read after we returned.
        session::setLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    Connection* c = connectTo(s, slot);
    if (!c) {
        session::setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    const int fd = c->fd;
    if (!writeRequest(s, fd, request(s, kPost, hwndId, msg, wParam, lParam),
            Clock::now() + std::chrono::milliseconds(kWriteBoundMs))) {
        if (auto it = s.peers.find(slot); it != s.peers.end() && it->second.fd == fd)
            dropPeer(s, slot);
        session::setLastError(ERROR_NOT_ENOUGH_QUOTA);
        return false;
    }
    return true;
}

bool isWindowAlive(uint32_t hwndId)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    ready();
    if (!foreign(s, hwndId))
        return false;
    Datagram reply;
    return roundTrip(s, slotOfWindowId(hwndId), request(s, kQueryWindow, hwndId, 0, 0, 0), kQueryBoundMs, &reply)
        && reply.frame.status == kDelivered;
}

void publishWindow(uint32_t hwndId, const char* className, const char* title)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!ready().slot || slotOfWindowId(hwndId) != s.slot)
        return;
    auto db = session::database();
    if (!db)
        return;
    session::Stmt ins(
        db.db, "INSERT OR REPLACE INTO windows(id, slot, class, title) VALUES(?, ?, ?, ?)", session::Stmt::Kept {});
    ins.bind(1, hwndId).bind(2, s.slot);
    if (className && !IS_INTRESOURCE(className))
        ins.bind(3, std::string_view(className));
    else
        ins.bindNull(3);
    ins.bind(4, std::string_view(title ? title : ""));
    ins.run();
}

void updateWindowTitle(uint32_t hwndId, const char* title)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!ready().slot)
        return;
    if (auto db = session::database())
        session::Stmt(db.db, "UPDATE windows SET title = ? WHERE id = ?", session::Stmt::Kept {})
            .bind(1, std::string_view(title ? title : ""))
            .bind(2, hwndId)
            .run();
}

void unpublishWindow(uint32_t hwndId)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!ready().slot)
        return;
    if (auto db = session::database())
        session::Stmt(db.db, "DELETE FROM windows WHERE id = ?", session::Stmt::Kept {}).bind(1, hwndId).run();
}

uint32_t findWindow(const char* className, const char* title)
{
    const std::vector<uint32_t> found = findWindows(className, title, 1);
    return found.empty() ? 0 : found.front();
}

std::vector<uint32_t> findWindows(const char* className, const char* title, size_t limit)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    ready();
    auto db = session::database();
    if (!db)
        return {};
    if (className && IS_INTRESOURCE(className))
        return {}; // class atoms belong to their process
    struct Row {
        uint32_t id, slot;
        int64_t pid, started;
    };
    std::vector<Row> rows;
    {
        // The most recently published first, standing in for the top of
        // the z-order.
        session::Stmt q(db.db,
            "SELECT w.id, w.slot, p.pid, p.started FROM windows w JOIN procs p ON p.slot = w.slot "
            "WHERE w.slot <> ?1 AND (?2 IS NULL OR w.class = ?2) AND (?3 IS NULL OR w.title = ?3) "
            "ORDER BY w.seq DESC");
        q.bind(1, s.slot);
        className ? q.bind(2, std::string_view(className)) : q.bindNull(2);
        title ? q.bind(3, std::string_view(title)) : q.bindNull(3);
        while (q.step())
            rows.push_back(
                {static_cast<uint32_t>(q.integer(0)), static_cast<uint32_t>(q.integer(1)), q.integer(2), q.integer(3)});
    }
    bool sawDead = false;
    std::vector<uint32_t> found;
    for (const Row& r : rows) {
        if (session::processAlive(r.pid, r.started)) {
            found.push_back(r.id);
            if (found.size() >= limit)
                break;
            continue;
        }
        sawDead = true;
    }
    if (sawDead) {
        session::Transaction tx(db.db);
        std::set<uint32_t> live;
        forgetDeadProcesses(db.db, &live);
        tx.commit();
    }
    return found;
}

} // namespace vtsys::ipc
