// A hostile process of the user: it speaks the cross-process channel
// itself, frame by frame, as any program of the user can, instead of going
// through the system layer's sending side (which reads its own addresses
// and never sends them).
//
//   wire_peer send WINDOW MESSAGE WPARAM LPARAM
//       sends the message to the window (ids as the session publishes
//       them) with the raw parameters and prints the reply:
//       "<status> <result> <text>" (status 1 delivered, 2 refused, 0 no
//       such window; the text that came back, if any)
//   wire_peer post WINDOW MESSAGE WPARAM LPARAM
//       posts the message with the raw parameters
//   wire_peer settext WINDOW TEXT
//       sends WM_SETTEXT with the text in the frame and lParam 16
//   wire_peer windows FIRST LAST
//       prints the id of every window with an id from FIRST to LAST
//   wire_peer toplevel WINDOW
//       prints "<id> <class>" for each top-level window of the process
//       that owns WINDOW, as the session lists them for all processes
//   wire_peer sweep WINDOW
//       sends every message number up to 0xFFFF with the address 16 as
//       both parameters to the window, then posts those below 0x2000;
//       prints "sent N posted M"
//   wire_peer hold WINDOW COUNT SECONDS
//       opens up to COUNT connections to the window's owner and keeps them
//       idle for SECONDS; prints "holding N" once they are open
//   wire_peer find PID
//       prints the id of the main window of the process PID
//   wire_peer handover WINDOW MESSAGE TEXT1 TEXT2
//       sends MESSAGE with the global atoms of the texts ("-": 0) as wParam
//       and lParam, as a later start hands its files and macro over
//   wire_peer flood WINDOW COUNT
//       sends COUNT window queries and reads no reply; prints
//       "sent N" when it stops (N < COUNT when the program dropped it)
//   wire_peer postflood WINDOW COUNT
//       posts COUNT WM_NULL messages to the window without pause; prints
//       "posted N" (N < COUNT when the program dropped it)
//   wire_peer shrink MAINWINDOW ROUNDS
//       sends ROUNDS macro requests whose packet another thread shrinks to
//       nothing and restores meanwhile; prints "done"
//
// The frame layout is the channel's (56 bytes, native byte order):
// magic "VTIP", kind (1 send, 2 post, 3 reply, 4 query), request id,
// window, message, wParam, lParam, result, status, sender slot; a text may
// follow.  Exit status: 0 done, 1 bad arguments, 3 no connection, 4 no
// reply.
#include <vtsys/winbase.h>
#include <vtsys/winshare.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

struct Frame {
    uint32_t magic;
    uint32_t kind;
    uint64_t requestId;
    uint32_t hwnd;
    uint32_t msg;
    uint64_t wParam;
    int64_t lParam;
    int64_t result;
    uint32_t status;
    uint32_t senderSlot;
};
static_assert(sizeof(Frame) == 56);

constexpr uint32_t kMagic = 0x50495456;

std::string runtimeFolder()
{
    if (const char* env = getenv("VISTREL_RUNTIME_DIR"); env && *env)
        return env;
    if (const char* xdg = getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
        return std::string(xdg) + "/vistrel-prime";
    return "/tmp/vistrel-prime-" + std::to_string(getuid());
}

// A connection to the process that owns the window; -1 when none.
int connectToOwner(uint32_t window)
{
    const std::string path = runtimeFolder() + "/s" + std::to_string(window >> 20);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path)
        return -1;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return -1;
    return fd;
}

Frame frame(uint32_t kind, uint64_t id, uint32_t window, UINT message, uint64_t wParam, int64_t lParam)
{
    Frame f {};
    f.magic = kMagic;
    f.kind = kind;
    f.requestId = id;
    f.hwnd = window;
    f.msg = message;
    f.wParam = wParam;
    f.lParam = lParam;
    return f;
}

bool sendFrame(int fd, const Frame& f, const std::string& text = {})
{
    std::string datagram(reinterpret_cast<const char*>(&f), sizeof f);
    datagram += text;
    return send(fd, datagram.data(), datagram.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(datagram.size());
}

// The reply to request `id`, waiting at most 20 s; false when none came.
bool reply(int fd, uint64_t id, Frame* out, std::string* text)
{
    char buffer[sizeof(Frame) + 65536];
    for (int waited = 0; waited < 20000;) {
        pollfd p {fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) {
            waited += 100;
            continue;
        }
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        if (n < static_cast<ssize_t>(sizeof(Frame)))
            continue;
        std::memcpy(out, buffer, sizeof(Frame));
        if (out->magic == kMagic && out->kind == 3 && out->requestId == id) {
            text->assign(buffer + sizeof(Frame), static_cast<size_t>(n) - sizeof(Frame));
            return true;
        }
    }
    return false;
}

int sendOne(uint32_t window, UINT message, uint64_t wParam, int64_t lParam, const std::string& text)
{
    const int fd = connectToOwner(window);
    if (fd < 0)
        return 3;
    if (!sendFrame(fd, frame(1, 1, window, message, wParam, lParam), text))
        return 3;
    Frame answer {};
    std::string back;
    if (!reply(fd, 1, &answer, &back))
        return 4;
    std::printf("%u %lld %s\n", answer.status, static_cast<long long>(answer.result), back.c_str());
    close(fd);
    return 0;
}

// Posts the message with the raw parameters; a query after it comes back
// once the post was taken in.
int postOne(uint32_t window, UINT message, uint64_t wParam, int64_t lParam)
{
    const int fd = connectToOwner(window);
    if (fd < 0 || !sendFrame(fd, frame(2, 1, window, message, wParam, lParam)))
        return 3;
    Frame answer {};
    std::string text;
    if (!sendFrame(fd, frame(4, 2, window, 0, 0, 0)) || !reply(fd, 2, &answer, &text))
        return 4;
    close(fd);
    return 0;
}

// Whether a message ends a window or the program by design (closing,
// quitting, the end of the session): a sweep leaves those out.
bool endsByDesign(UINT m)
{
    return m == WM_CLOSE || m == WM_QUIT || m == WM_QUERYENDSESSION || m == WM_ENDSESSION;
}

// Prints the id of every window of the program with an id from FIRST to
// LAST, one a line.
int listWindows(uint32_t first, uint32_t last)
{
    const int fd = connectToOwner(first);
    if (fd < 0)
        return 3;
    uint64_t id = 1;
    for (uint32_t window = first; window <= last; ++window) {
        Frame answer {};
        std::string text;
        if (!sendFrame(fd, frame(4, id, window, 0, 0, 0)) || !reply(fd, id++, &answer, &text))
            return 4;
        if (answer.status == 1)
            std::printf("%u\n", window);
    }
    close(fd);
    return 0;
}

// Sends every message number from 0 to 0xFFFF (but those that end windows
// by design) to one window, wParam and lParam 16, with up to kInFlight
// requests waiting for their replies at a time; then posts the numbers
// below kPostedLast the same way.  Prints "sent N posted M".  The posts
// stay below the program's bound of posts waiting from one process, so
// that none is dropped.
int sweep(uint32_t window)
{
    constexpr size_t kInFlight = 64;
    constexpr UINT kPostedLast = 0x1FFF;
    const int fd = connectToOwner(window);
    if (fd < 0)
        return 3;
    uint64_t next = 1;
    std::vector<uint64_t> waiting; // request ids sent, reply not yet read
    std::vector<char> buffer(sizeof(Frame) + 65536);
    // Reads one reply of those waiting, 20 s at most.
    auto readReply = [&]() -> bool {
        for (int waited = 0; waited < 20000;) {
            pollfd p {fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) {
                waited += 100;
                continue;
            }
            const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                return false;
            Frame f {};
            if (n < static_cast<ssize_t>(sizeof f))
                continue;
            std::memcpy(&f, buffer.data(), sizeof f);
            if (f.magic != kMagic || f.kind != 3)
                continue;
            const auto it = std::find(waiting.begin(), waiting.end(), f.requestId);
            if (it == waiting.end())
                continue;
            waiting.erase(it);
            return true;
        }
        return false;
    };
    long sent = 0, posted = 0;
    UINT last = 0;
    for (UINT m = 0; m <= 0xFFFF; ++m) {
        if (endsByDesign(m))
            continue;
        while (waiting.size() >= kInFlight)
            if (!readReply()) {
                std::printf("no reply from window %u near message %u\n", window, last);
                return 4;
            }
        if (!sendFrame(fd, frame(1, next, window, m, 16, 16))) {
            std::printf("the connection ended at message %u\n", m);
            return 4;
        }
        waiting.push_back(next++);
        last = m;
        ++sent;
    }
    while (!waiting.empty())
        if (!readReply()) {
            std::printf("no reply from window %u near message %u\n", window, last);
            return 4;
        }
    for (UINT m = 0; m <= kPostedLast; ++m) {
        if (endsByDesign(m))
            continue;
        if (!sendFrame(fd, frame(2, next++, window, m, 16, 16))) {
            std::printf("the connection ended at posted message %u\n", m);
            return 4;
        }
        ++posted;
    }
    // A last request: its reply comes once every post was taken in.
    Frame answer {};
    std::string text;
    if (!sendFrame(fd, frame(4, next, window, 0, 0, 0)) || !reply(fd, next, &answer, &text))
        return 4;
    std::printf("sent %ld posted %ld\n", sent, posted);
    close(fd);
    return 0;
}

// Prints the windows of the program's top level as the session lists them
// for every process of the user: "<id> <class>", one a line.
int topLevel(uint32_t anyWindow)
{
    sqlite3* db = nullptr;
    const std::string path = runtimeFolder() + "/session.db";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return 3;
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* q = nullptr;
    int rc = 3;
    if (sqlite3_prepare_v2(db, "SELECT id, class FROM windows WHERE slot = ? ORDER BY id", -1, &q, nullptr)
        == SQLITE_OK) {
        sqlite3_bind_int64(q, 1, anyWindow >> 20);
        while (sqlite3_step(q) == SQLITE_ROW) {
            const auto* name = sqlite3_column_text(q, 1);
            std::printf("%lld %s\n", static_cast<long long>(sqlite3_column_int64(q, 0)),
                name ? reinterpret_cast<const char*>(name) : "-");
        }
        rc = 0;
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
    return rc;
}

// Opens up to COUNT connections to the owner of the window (as many as the
// program lets wait or takes within a few seconds), prints "holding N" and
// keeps them, idle, for SECONDS.
int hold(uint32_t window, long count, long seconds)
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    const std::string path = runtimeFolder() + "/s" + std::to_string(window >> 20);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), std::min(path.size() + 1, sizeof addr.sun_path - 1));
    std::vector<int> held;
    int refusals = 0;
    while (static_cast<long>(held.size()) < count && refusals < 300) {
        const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            break;
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            held.push_back(fd);
            continue;
        }
        close(fd);
        if (errno != EAGAIN)
            break;
        ++refusals; // the queue of waiting connections is full
        usleep(10000);
    }
    std::printf("holding %zu\n", held.size());
    std::fflush(stdout);
    sleep(static_cast<unsigned>(seconds));
    for (int fd : held)
        close(fd);
    return 0;
}

// Prints the id of the main window (class AfxMDIFrame) of the process PID,
// as the session lists it; a batch run publishes it nowhere else.
int findMain(long pid)
{
    for (int i = 0; i < 500; ++i, usleep(20000)) {
        sqlite3* db = nullptr;
        const std::string path = runtimeFolder() + "/session.db";
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            continue;
        }
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* q = nullptr;
        long long found = 0;
        if (sqlite3_prepare_v2(db,
                "SELECT w.id FROM windows w JOIN procs p ON p.slot = w.slot WHERE p.pid = ? AND w.class = "
                "'AfxMDIFrame'",
                -1, &q, nullptr)
            == SQLITE_OK) {
            sqlite3_bind_int64(q, 1, pid);
            if (sqlite3_step(q) == SQLITE_ROW)
                found = sqlite3_column_int64(q, 0);
        }
        sqlite3_finalize(q);
        sqlite3_close(db);
        if (found) {
            std::printf("%lld\n", found);
            return 0;
        }
    }
    return 3;
}

// Sends MESSAGE with the atoms of the two texts ("-": none, atom 0) as its
// parameters, as a later start hands its command line over.
int handOver(uint32_t window, UINT message, const char* first, const char* second)
{
    const auto atomOf
        = [](const char* text) -> int64_t { return std::strcmp(text, "-") == 0 ? 0 : GlobalAddAtom(text); };
    return sendOne(window, message, static_cast<uint64_t>(atomOf(first)), atomOf(second), {});
}

int flood(uint32_t window, long count)
{
    const int fd = connectToOwner(window);
    if (fd < 0)
        return 3;
    long sent = 0;
    while (sent < count && sendFrame(fd, frame(4, static_cast<uint64_t>(sent) + 1, window, 0, 0, 0)))
        ++sent;
    std::printf("sent %ld\n", sent);
    close(fd);
    return 0;
}

int postFlood(uint32_t window, long count)
{
    const int fd = connectToOwner(window);
    if (fd < 0)
        return 3;
    long posted = 0;
    while (posted < count && sendFrame(fd, frame(2, static_cast<uint64_t>(posted) + 1, window, WM_NULL, 0, 0)))
        ++posted;
    std::printf("posted %ld\n", posted);
    close(fd);
    return 0;
}

// The name under which the system layer keeps a named mapping of this
// session in /dev/shm (letters, digits, '_' and '-' stand for themselves).
std::string objectName(const std::string& name)
{
    struct stat st { };
    stat(runtimeFolder().c_str(), &st);
    char tag[48];
    std::snprintf(tag, sizeof tag, "%llx-%llx", static_cast<unsigned long long>(st.st_dev),
        static_cast<unsigned long long>(st.st_ino));
    return "/vistrel." + std::to_string(getuid()) + "." + tag + ".f." + name;
}

// The macro request record of VtAppGet(11, 0, text): the caption into an
// output text of 256 bytes, followed by 1 MiB of input data so that reading
// the packet takes a while.
constexpr size_t kRecordSize = 508;
constexpr size_t kCaptionSize = 256;
constexpr size_t kBulkSize = 1 << 20;

void writeRecord(unsigned char* packet)
{
    std::memset(packet, 0, kRecordSize + kCaptionSize + kBulkSize);
    auto put = [&](size_t at, uint32_t value) { std::memcpy(packet + at, &value, 4); };
    put(0, kRecordSize);
    std::strcpy(reinterpret_cast<char*>(packet + 4), "MacroExecFunction");
    std::strcpy(reinterpret_cast<char*>(packet + 132), "VTMCALL32");
    const int16_t count = 2;
    std::memcpy(packet + 260, &count, 2);
    put(264, kRecordSize);                // value 0: offset of the text
    put(268, kRecordSize + kCaptionSize); // value 1: offset of the bulk
    put(344, 0x3000);                     // output text
    put(348, 0x4000);                     // input data
    put(424, kCaptionSize);
    put(428, kBulkSize);
    put(504, 3170);
}

int shrink(uint32_t mainWindow, long rounds)
{
    const DWORD id = 0x7E000000u + static_cast<DWORD>(getpid() & 0xFFFFF);
    const std::string name = "VT4IPCPacket_" + std::to_string(id);
    const size_t size = kRecordSize + kCaptionSize + kBulkSize;
    HANDLE mapping = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name.c_str());
    if (!mapping)
        return 3;
    const int object = shm_open(objectName(name).c_str(), O_RDWR | O_CLOEXEC, 0);
    if (object < 0)
        return 3;
    std::atomic<bool> stop {false};
    std::thread shrinker([&] {
        std::string record(size, '\0');
        writeRecord(reinterpret_cast<unsigned char*>(record.data()));
        while (!stop) {
            if (ftruncate(object, 0) != 0 || ftruncate(object, static_cast<off_t>(size)) != 0)
                break;
            if (pwrite(object, record.data(), record.size(), 0) != static_cast<ssize_t>(record.size()))
                break;
        }
    });
    HWND window = vtHandleFromId<HWND>(mainWindow);
    for (long i = 0; i < rounds; ++i) {
        DWORD_PTR result = 0;
        SendMessageTimeout(window, 0x1510, id, 0, SMTO_NORMAL, 10000, &result);
    }
    stop = true;
    shrinker.join();
    close(object);
    CloseHandle(mapping);
    std::printf("done\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 1;
    const std::string command = argv[1];
    const auto window = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 0));
    int rc = 1;
    if (command == "send" && argc == 6)
        rc = sendOne(window, static_cast<UINT>(std::strtoul(argv[3], nullptr, 0)), std::strtoull(argv[4], nullptr, 0),
            std::strtoll(argv[5], nullptr, 0), {});
    else if (command == "post" && argc == 6)
        rc = postOne(window, static_cast<UINT>(std::strtoul(argv[3], nullptr, 0)), std::strtoull(argv[4], nullptr, 0),
            std::strtoll(argv[5], nullptr, 0));
    else if (command == "settext" && argc == 4)
        rc = sendOne(window, WM_SETTEXT, 0, 16, argv[3]);
    else if (command == "windows" && argc == 4)
        rc = listWindows(window, static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 0)));
    else if (command == "toplevel" && argc == 3)
        rc = topLevel(window);
    else if (command == "sweep" && argc == 3)
        rc = sweep(window);
    else if (command == "hold" && argc == 5)
        rc = hold(window, std::strtol(argv[3], nullptr, 0), std::strtol(argv[4], nullptr, 0));
    else if (command == "find" && argc == 3)
        rc = findMain(std::strtol(argv[2], nullptr, 0));
    else if (command == "handover" && argc == 6)
        rc = handOver(window, static_cast<UINT>(std::strtoul(argv[3], nullptr, 0)), argv[4], argv[5]);
    else if (command == "flood" && argc == 4)
        rc = flood(window, std::strtol(argv[3], nullptr, 0));
    else if (command == "postflood" && argc == 4)
        rc = postFlood(window, std::strtol(argv[3], nullptr, 0));
    else if (command == "shrink" && argc == 4)
        rc = shrink(window, std::strtol(argv[3], nullptr, 0));
    std::fflush(stdout);
    return rc;
}
