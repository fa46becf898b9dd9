// Dynamic data exchange: conversations with a server in a second process
// (vtsys_peer_dde), within this process, and what a partner that misbehaves
// can and cannot do.
#include "dde_frame.h"
#include "peer_ipc_process.h"

#include "vtsys/winbase.h"
#include "vtsys/winshare.h"
#include "vtsys/winuser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <thread>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// Client and server are driven from one thread against a peer process that prints a line for what
// happens to it, such as "ready", "connected" or "poke note ...". A test acts through the
// fixture's helpers, reads those lines in the order they were printed, and pumps messages so that
// the client callback can record advise data and disconnects in g_seen. An unread line stays in
// front of later ones, so a test that checks a later line must first read those before it. The
// in-process tests check string and data handles, and the frame tests check the block format, both
// without a peer.
constexpr const char* kPeer = "vtsys_peer_dde";

// What the callback has recorded since SetUp last reset it. It is global because the callback is a
// plain function with no way to reach the fixture.
struct Seen {
    std::vector<std::string> advised;
    int disconnects = 0;
};
Seen g_seen;
DWORD g_client = 0;

HDDEDATA CALLBACK clientCallback(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA data, ULONG_PTR, ULONG_PTR)
{
    // The text is copied out here because the data handle is only good for the length of the
    // callback. Returning DDE_FACK is the acknowledgement that a link started with XTYPF_ACKREQ
    // asks for.
    if (type == XTYP_ADVDATA) {
        DWORD size = 0;
        const char* bytes = reinterpret_cast<const char*>(DdeAccessData(data, &size));
        g_seen.advised.emplace_back(bytes ? bytes : "", bytes ? strnlen(bytes, size) : 0);
        return reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(DDE_FACK));
    }
    if (type == XTYP_DISCONNECT)
        ++g_seen.disconnects;
    return nullptr;
}

// Serves this thread's messages until `done` or the bound passes.
template<typename F> bool pumpUntil(F done, int boundMs = 5000)
{
    // The condition is tested before the deadline, so one that already holds returns true without
    // serving a message. A condition that is never true turns this into "serve messages for
    // boundMs", which the tests use to let late traffic arrive. The deadline is looked at once a
    // round, so a condition that itself blocks can overrun it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        // The short sleep keeps the wait from spinning a processor while the peer works.
        usleep(2000);
    }
    return true;
}

std::string dataText(HDDEDATA data)
{
    DWORD size = 0;
    const char* bytes = reinterpret_cast<const char*>(DdeAccessData(data, &size));
    // The data may carry its closing zero or lack one, so the length stops at the first zero but
    // never passes the handle's size. A handle without data gives an empty string.
    return bytes ? std::string(bytes, strnlen(bytes, size)) : std::string();
}

// Gives every test its own peer process and its own client instance, so request counters in the
// server and printed lines start afresh.
class DdeAcrossProcesses : public testing::Test {
protected:
    void SetUp() override
    {
        // The record is cleared before the instance exists, so nothing heard by an earlier test is
        // counted here.
        g_seen = Seen {};
        ASSERT_EQ(DdeInitialize(&g_client, clientCallback, APPCMD_CLIENTONLY, 0), DMLERR_NO_ERROR);
        ASSERT_TRUE(m_peer.started());
        // Waiting for "ready" makes sure that the server has registered before any test connects;
        // a connect sent earlier could find nobody.
        ASSERT_EQ(m_peer.readLine(), "ready");
        // Names compare without regard to case.
        m_service = DdeCreateStringHandle(g_client, "peerservice", CP_WINANSI);
        m_topic = DdeCreateStringHandle(g_client, "t", CP_WINANSI);
    }
    void TearDown() override
    {
        // The string handles belong to the instance and are freed while it still exists. The id
        // goes back to 0 because DdeInitialize takes a nonzero id as an existing instance to
        // change, not as a request for a new one.
        DdeFreeStringHandle(g_client, m_service);
        DdeFreeStringHandle(g_client, m_topic);
        DdeUninitialize(g_client);
        g_client = 0;
    }
    HCONV connectPeer()
    {
        // Reads the peer's "connected" line along with the connect, so the next readLine in the
        // test sees the next event. After a failed connect there is no line to wait for, and the
        // caller gets null.
        HCONV conv = DdeConnect(g_client, m_service, m_topic, nullptr);
        if (conv) {
            EXPECT_EQ(m_peer.readLine(), "connected");
        }
        return conv;
    }
    HDDEDATA request(HCONV conv, const char* item, DWORD timeout = 5000)
    {
        // The item's handle is needed only while the synchronous transaction runs. The data handle
        // that comes back belongs to the caller, who frees it; null means no data, with the reason
        // in DdeGetLastError.
        HSZ hsz = DdeCreateStringHandle(g_client, item, CP_WINANSI);
        HDDEDATA data = DdeClientTransaction(nullptr, 0, conv, hsz, CF_TEXT, XTYP_REQUEST, timeout, nullptr);
        DdeFreeStringHandle(g_client, hsz);
        return data;
    }
    HDDEDATA poke(HCONV conv, const char* item, const char* text, DWORD* status)
    {
        // The length counts the closing zero, so even an empty text sends one byte. A non-null
        // result means that the server took the poke, and status then holds its DDE_FACK; a
        // refusal gives null and status 0.
        HSZ hsz = DdeCreateStringHandle(g_client, item, CP_WINANSI);
        HDDEDATA r = DdeClientTransaction(reinterpret_cast<LPBYTE>(const_cast<char*>(text)),
            static_cast<DWORD>(strlen(text) + 1), conv, hsz, CF_TEXT, XTYP_POKE, 5000, status);
        DdeFreeStringHandle(g_client, hsz);
        return r;
    }

    // Started when the fixture is constructed, before SetUp runs, and destroyed after TearDown has
    // ended the client instance.
    PeerProcess m_peer {kPeer, {"serve", "PeerService"}};
    HSZ m_service = nullptr;
    HSZ m_topic = nullptr;
};

TEST_F(DdeAcrossProcesses, RequestsCarryTheServersBytesAndUnknownItemsGiveNoData)
{
    HCONV conv = connectPeer();
    ASSERT_NE(conv, nullptr);
    HDDEDATA echo = request(conv, "echo");
    ASSERT_NE(echo, nullptr);
    // The process id in the answer shows that the bytes came from the other process and not from
    // this one.
    EXPECT_EQ(dataText(echo), "echo from " + std::to_string(m_peer.pid()));
    EXPECT_TRUE(DdeFreeDataHandle(echo));

    // Larger than any message: 3 MB, byte i being i * 7 mod 251.
    constexpr size_t kBig = 3 * 1024 * 1024 + 17;
    // The item name carries the wanted size, "big3145745". The pattern repeats every 251 bytes,
    // which does not divide a page: byte 36 is 252 mod 251 = 1, and byte 4096 is 58 where byte 0
    // is 0, so a page put in the wrong place shows up.
    HDDEDATA big = request(conv, ("big" + std::to_string(kBig)).c_str());
    ASSERT_NE(big, nullptr);
    DWORD size = 0;
    const BYTE* bytes = DdeAccessData(big, &size);
    ASSERT_EQ(size, kBig);
    // Mismatches are counted and checked once, so a broken transfer gives one failure and not
    // millions.
    size_t wrong = 0;
    for (size_t i = 0; i < kBig; ++i)
        wrong += bytes[i] != static_cast<BYTE>(i * 7 % 251);
    EXPECT_EQ(wrong, 0u);
    DdeFreeDataHandle(big);

    // Large answers are read where the server wrote them: one still held
    // keeps its bytes while later ones reuse the memory of those let go.
    constexpr size_t kStamp = 2 * 1024 * 1024 + 5;
    const std::string stamp = "stamp" + std::to_string(kStamp);
    // The server's k-th stamped answer has byte i equal to (i + 13 * k) mod 251. The first starts
    // with 13, the second with 26 and the fifth with 65, so the first byte already tells which
    // answer a piece of memory holds.
    auto stamped = [&](HDDEDATA d, size_t k) {
        DWORD n = 0;
        const BYTE* b = DdeAccessData(d, &n);
        if (!b || n != kStamp)
            return false;
        for (size_t i = 0; i < kStamp; ++i)
            if (b[i] != static_cast<BYTE>((i + 13 * k) % 251))
                return false;
        return true;
    };
    // This is the first stamped request, hence k = 1 for it and k = 2 to 5 in the loop. It is not
    // freed until the end, while each later answer is let go before the next is asked for.
    HDDEDATA held = request(conv, stamp.c_str());
    for (size_t k = 2; k <= 5; ++k) {
        HDDEDATA later = request(conv, stamp.c_str());
        EXPECT_TRUE(stamped(later, k)) << "request " << k;
        DdeFreeDataHandle(later);
        pumpUntil([] { return false; }, 30); // the server hears the release
    }
    // After four later answers the held one must still start with 13; a later value here would
    // mean its memory had been written again.
    EXPECT_TRUE(stamped(held, 1));
    DdeFreeDataHandle(held);

    EXPECT_EQ(request(conv, "nothing"), nullptr);
    EXPECT_EQ(DdeGetLastError(g_client), static_cast<UINT>(DMLERR_NOTPROCESSED));
    EXPECT_TRUE(DdeDisconnect(conv));
    EXPECT_EQ(m_peer.readLine(), "disconnected");
}

// A large answer held past the time the server keeps an unreleased block
// keeps its bytes: the server drops that block's memory for good, it never
// writes a later answer into it.
TEST_F(DdeAcrossProcesses, AnAnswerHeldPastItsBlocksLifeKeepsItsBytes)
{
    HCONV conv = connectPeer();
    ASSERT_NE(conv, nullptr);
    constexpr size_t kStamp = 1536 * 1024;
    const std::string stamp = "stamp" + std::to_string(kStamp);
    HDDEDATA held = request(conv, stamp.c_str());
    ASSERT_NE(held, nullptr);
    // The answer is neither freed nor are messages served during the sleep, so the server hears of
    // no release and its time limit for the block runs out.
    std::this_thread::sleep_for(std::chrono::milliseconds(11500));
    // Three more answers of the same size give the server the chance to reuse the old memory. They
    // would start with 26, 39 and 52, while the held one must still follow the pattern for k = 1.
    for (int i = 0; i < 3; ++i) {
        HDDEDATA later = request(conv, stamp.c_str());
        EXPECT_NE(later, nullptr);
        DdeFreeDataHandle(later);
        pumpUntil([] { return false; }, 30);
    }
    DWORD n = 0;
    const BYTE* b = DdeAccessData(held, &n);
    ASSERT_EQ(n, kStamp);
    size_t wrong = 0;
    for (size_t i = 0; i < kStamp; ++i)
        wrong += b[i] != static_cast<BYTE>((i + 13) % 251);
    EXPECT_EQ(wrong, 0u);
    DdeFreeDataHandle(held);
    DdeDisconnect(conv);
}

TEST_F(DdeAcrossProcesses, PokesReachTheServerAndItsAnswerComesBack)
{
    HCONV conv = connectPeer();
    ASSERT_NE(conv, nullptr);
    DWORD status = 0;
    EXPECT_NE(poke(conv, "note", "a \"quoted\" text", &status), nullptr);
    EXPECT_EQ(status, static_cast<DWORD>(DDE_FACK));
    EXPECT_EQ(m_peer.readLine(), "poke note a \"quoted\" text");
    // The peer prints the poke before its refusal comes back, so this line too has to be read,
    // although the result is null.
    EXPECT_EQ(poke(conv, "refuse", "x", &status), nullptr);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(m_peer.readLine(), "poke refuse x");
    DdeDisconnect(conv);
}

TEST_F(DdeAcrossProcesses, AnAdviseLinkDeliversWhatTheServerPosts)
{
    HCONV conv = connectPeer();
    ASSERT_NE(conv, nullptr);
    HSZ adv = DdeCreateStringHandle(g_client, "adv", CP_WINANSI);
    // With XTYPF_ACKREQ the server waits for the client's acknowledgement of each item, which
    // clientCallback gives.
    EXPECT_NE(
        DdeClientTransaction(nullptr, 0, conv, adv, CF_TEXT, XTYP_ADVSTART | XTYPF_ACKREQ, 5000, nullptr), nullptr);
    EXPECT_EQ(m_peer.readLine(), "advise on");
    DWORD status = 0;
    // The poke to "fire" makes the server post its advise data. That data arrives as a message to
    // this thread, so it is seen only by pumping.
    poke(conv, "fire", "", &status);
    EXPECT_TRUE(pumpUntil([] { return !g_seen.advised.empty(); }));
    ASSERT_EQ(g_seen.advised.size(), 1u);
    EXPECT_EQ(g_seen.advised[0], "tick");
    DdeFreeStringHandle(g_client, adv);
    DdeDisconnect(conv);
}

TEST_F(DdeAcrossProcesses, AnAdviseLinkStartedTwiceIsOneLinkAndEndsOnce)
{
    HCONV conv = connectPeer();
    ASSERT_NE(conv, nullptr);
    HSZ adv = DdeCreateStringHandle(g_client, "adv", CP_WINANSI);
    auto advise = [&](UINT type) {
        return DdeClientTransaction(nullptr, 0, conv, adv, CF_TEXT, type | XTYPF_ACKREQ, 5000, nullptr) != nullptr;
    };
    ASSERT_TRUE(advise(XTYP_ADVSTART));
    EXPECT_EQ(m_peer.readLine(), "advise on");
    // The second start does reach the server, which prints "advise on" again, but it must renew
    // the existing link and not add another.
    ASSERT_TRUE(advise(XTYP_ADVSTART));
    EXPECT_EQ(m_peer.readLine(), "advise on");
    DWORD status = 0;
    poke(conv, "fire", "", &status);
    EXPECT_EQ(m_peer.readLine(), "poke fire ");
    EXPECT_TRUE(pumpUntil([] { return !g_seen.advised.empty(); }));
    // The wait above ends at the first "tick". These 100 ms more give a second one, from a doubled
    // link, time to show.
    pumpUntil([] { return false; }, 100);
    EXPECT_EQ(g_seen.advised, std::vector<std::string> {"tick"});

    EXPECT_TRUE(advise(XTYP_ADVSTOP));
    EXPECT_EQ(m_peer.readLine(), "advise off");
    // The link is gone: stopping it again is refused, and no data follows.
    EXPECT_FALSE(advise(XTYP_ADVSTOP));
    // An item that was never advised has no link to stop, so this is refused like the second stop
    // above.
    HSZ never = DdeCreateStringHandle(g_client, "never", CP_WINANSI);
    EXPECT_EQ(DdeClientTransaction(nullptr, 0, conv, never, CF_TEXT, XTYP_ADVSTOP, 5000, nullptr), nullptr);
    DdeFreeStringHandle(g_client, never);
    // The earlier "tick" is dropped so that an empty list after the next poke proves that nothing
    // more was delivered.
    g_seen.advised.clear();
    poke(conv, "fire", "", &status);
    EXPECT_EQ(m_peer.readLine(), "poke fire ");
    pumpUntil([] { return false; }, 100);
    EXPECT_TRUE(g_seen.advised.empty());
    DdeFreeStringHandle(g_client, adv);
    DdeDisconnect(conv);
}

TEST_F(DdeAcrossProcesses, TheClientHearsWhenTheServerEndsOrDies)
{
    HCONV first = connectPeer();
    ASSERT_NE(first, nullptr);
    m_peer.closeInput(); // the peer ends its instance
    EXPECT_TRUE(pumpUntil([] { return g_seen.disconnects == 1; }));
    EXPECT_EQ(m_peer.wait(), 0);
    EXPECT_EQ(request(first, "echo"), nullptr);

    // The first server is gone by now, so the same service name can only lead to this one.
    // DdeConnect is called directly because connectPeer would wait for a line from m_peer, which
    // has ended.
    PeerProcess second(kPeer, {"serve", "PeerService"});
    ASSERT_EQ(second.readLine(), "ready");
    HCONV conv = DdeConnect(g_client, m_service, m_topic, nullptr);
    ASSERT_NE(conv, nullptr);
    // A killed process cannot say goodbye, so the client has to notice the death itself. The count
    // goes to 2 because the first server's disconnect is still in it.
    second.kill9();
    EXPECT_TRUE(pumpUntil([] { return g_seen.disconnects == 2; }, 3000));
    EXPECT_EQ(request(conv, "echo"), nullptr);
}

TEST_F(DdeAcrossProcesses, AStallingServerCostsTheTimeOutOnly)
{
    HCONV conv = connectPeer();
    ASSERT_NE(conv, nullptr);
    const auto start = std::chrono::steady_clock::now();
    // The request may take about its own 300 ms; the 2000 ms limit below leaves room for a slow
    // machine and still catches a wait that follows the stall instead of the time-out.
    EXPECT_EQ(request(conv, "stall", 300), nullptr);
    EXPECT_EQ(DdeGetLastError(g_client), static_cast<UINT>(DMLERR_DATAACKTIMEOUT));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
    // Once it answers again, so does the conversation.
    EXPECT_TRUE(pumpUntil(
        [&] {
            // A request made while the server is still stalling fails after 500 ms, and pumpUntil
            // then tries again, serving messages in between, until one is answered.
            HDDEDATA d = request(conv, "echo", 500);
            const bool ok = d != nullptr;
            DdeFreeDataHandle(d);
            return ok;
        },
        8000));
}

TEST_F(DdeAcrossProcesses, ServicesNobodyOffersAndFilteredNamesAreRefused)
{
    HSZ other = DdeCreateStringHandle(g_client, "Nobody Serves This", CP_WINANSI);
    EXPECT_EQ(DdeConnect(g_client, other, m_topic, nullptr), nullptr);
    EXPECT_EQ(DdeGetLastError(g_client), static_cast<UINT>(DMLERR_NO_CONV_ESTABLISHED));

    // A filtering server offers registered names only; ConnectList finds
    // both servers of the name.
    PeerProcess filtered(kPeer, {"serve", "PeerService", "filter"});
    // The second server must be ready before the list is made, or only one of the two would be
    // found.
    ASSERT_EQ(filtered.readLine(), "ready");
    HCONVLIST list = DdeConnectList(g_client, m_service, m_topic, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    int count = 0;
    // A null previous conversation asks for the first one, and null comes back after the last.
    for (HCONV c = DdeQueryNextServer(list, nullptr); c; c = DdeQueryNextServer(list, c))
        ++count;
    EXPECT_EQ(count, 2);
    EXPECT_EQ(m_peer.readLine(), "connected");
    EXPECT_EQ(filtered.readLine(), "connected");
    EXPECT_TRUE(DdeDisconnectList(list));
    // Its callback would take the name, but it is not registered.
    PeerProcess unregistered(kPeer, {"serve", "Hidden Service", "filter-none"});
    ASSERT_EQ(unregistered.readLine(), "ready");
    HSZ hidden = DdeCreateStringHandle(g_client, "Hidden Service", CP_WINANSI);
    EXPECT_EQ(DdeConnect(g_client, hidden, m_topic, nullptr), nullptr);
    DdeFreeStringHandle(g_client, hidden);
    DdeFreeStringHandle(g_client, other);
}

// Messages and blocks that a misbehaving process sends to the server's
// exchange window: nothing is served, and the server keeps serving.
TEST_F(DdeAcrossProcesses, MalformedTransactionsAreIgnored)
{
    using namespace vtsys::dde;
    HCONV conv = connectPeer();
    ASSERT_NE(conv, nullptr);
    // The size field must be filled in before the query. The partner's handle names the
    // conversation as the server knows it, and that is the id its window expects in a message.
    CONVINFO info {};
    info.cb = sizeof info;
    ASSERT_EQ(DdeQueryConvInfo(conv, QID_SYNC, &info), sizeof info);
    const uint32_t serverConv = vtHandleId(info.hConvPartner);
    // A global atom means the same name in both processes, so its number can travel in a message.
    const ATOM item = GlobalAddAtom("note");

    // Block files of this process as the exchange makes them, or lacking
    // what makes one: a name of ours, a seal against shrinking (else the
    // file could shrink under the server's view), a header that fits.
    const uint32_t pid = static_cast<uint32_t>(getpid());
    std::vector<int> files;
    // Makes a block file and returns its reference packed for lParam. `declared` is the length the
    // header claims and `real` the bytes that follow it, so 100 against 8 claims data that is not
    // there. The file gets its full size before sealing, as F_SEAL_GROW forbids growing it later.
    // "forged" is written with its zero, 7 bytes in all.
    auto forge = [&](const std::string& name, bool sealed, uint32_t magic, uint64_t declared, size_t real) {
        const int fd = memfd_create(name.c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
        EXPECT_EQ(ftruncate(fd, static_cast<off_t>(sizeof(BlockHeader) + real)), 0);
        const BlockHeader header {magic, CF_TEXT, declared};
        EXPECT_EQ(pwrite(fd, &header, sizeof header, 0), static_cast<ssize_t>(sizeof header));
        EXPECT_EQ(pwrite(fd, "forged", 7, sizeof header), 7);
        if (sealed) {
            EXPECT_EQ(fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW), 0);
        }
        // The reference names a descriptor of this process, so the files must stay open until the
        // last message is answered.
        files.push_back(fd);
        return static_cast<int64_t>(packBlock(BlockRef {900001, fd}));
    };
    const std::string ours = blockName(pid, 900001);
    int pipeEnds[2] = {-1, -1};
    ASSERT_EQ(pipe(pipeEnds), 0);
    struct Case {
        const char* what;
        UINT msg;
        uint64_t wParam;
        int64_t lParam;
    };
    const Packed good {serverConv, item, CF_TEXT};
    // The poke cases keep a valid conversation, item and format and spoil only the block. In the
    // negative descriptor, the low half 0x000DBBA1 is block number 900001 as in the others, and
    // the high half 0xFFFFFFFF is descriptor -1.
    const Case cases[] = {
        {"declared size beyond the block", kPoke, pack(good), forge(ours, true, kBlockMagic, 100, 8)},
        {"not a block", kPoke, pack(good), forge(ours, true, 0x12345678, 7, 8)},
        {"not sealed", kPoke, pack(good), forge(ours, false, kBlockMagic, 7, 8)},
        {"another process's name", kPoke, pack(good), forge(blockName(pid + 1, 1), true, kBlockMagic, 7, 8)},
        {"a name not of blocks", kPoke, pack(good), forge("vtdde.x", true, kBlockMagic, 7, 8)},
        {"a pipe", kPoke, pack(good), static_cast<int64_t>(packBlock(BlockRef {900001, pipeEnds[0]}))},
        {"a descriptor not open", kPoke, pack(good), static_cast<int64_t>(packBlock(BlockRef {900001, 1 << 30}))},
        {"a negative descriptor", kPoke, pack(good), static_cast<int64_t>(0xFFFFFFFF000DBBA1ull)},
        {"no block number", kPoke, pack(good), 0},
        {"another conversation", kRequest, pack(Packed {serverConv + 1000, item, CF_TEXT}), 0},
        {"no item", kRequest, pack(Packed {serverConv, 0, CF_TEXT}), 0},
        {"unknown link flags", kAdviseStart, pack(good), 0x7000},
        {"initiate without a client", kInitiate, 0x00010001, 0},
    };
    for (const Case& c : cases) {
        // Starting from 77 shows that the 0 was really answered. A true result means that the
        // window replied within 2000 ms, so the server neither hung nor died on the message.
        DWORD_PTR answer = 77;
        EXPECT_TRUE(SendMessageTimeout(info.hwndPartner, c.msg, c.wParam, c.lParam, SMTO_NORMAL, 2000, &answer))
            << c.what;
        EXPECT_EQ(answer, 0u) << c.what;
    }
    // The same block made right is taken.
    DWORD_PTR answer = 0;
    EXPECT_TRUE(SendMessageTimeout(
        info.hwndPartner, kPoke, pack(good), forge(ours, true, kBlockMagic, 7, 8), SMTO_NORMAL, 2000, &answer));
    EXPECT_EQ(answer, static_cast<DWORD_PTR>(DDE_FACK));
    // This being the next line the peer printed also proves that none of the refused pokes reached
    // its callback, as their lines would have come first.
    EXPECT_EQ(m_peer.readLine(), "poke note forged");
    for (int fd : files)
        close(fd);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    GlobalDeleteAtom(item);
    HDDEDATA echo = request(conv, "echo");
    EXPECT_EQ(dataText(echo), "echo from " + std::to_string(m_peer.pid()));
    DdeFreeDataHandle(echo);
    DdeDisconnect(conv);
}

TEST(DdeInProcess, StringsAndDataHandles)
{
    DWORD inst = 0;
    ASSERT_EQ(DdeInitialize(&inst, clientCallback, APPCMD_CLIENTONLY, 0), DMLERR_NO_ERROR);
    HSZ a = DdeCreateStringHandle(inst, "Report Generator", CP_WINANSI);
    HSZ b = DdeCreateStringHandle(inst, "REPORT generator", CP_WINANSI);
    EXPECT_EQ(DdeCmpStringHandles(a, b), 0);
    char text[8];
    // Without a buffer the call gives the length, 16 characters without the zero. With 8 bytes it
    // copies 7 characters and closes them with a zero.
    EXPECT_EQ(DdeQueryString(inst, a, nullptr, 0, CP_WINANSI), 16u);
    EXPECT_EQ(DdeQueryString(inst, a, text, sizeof text, CP_WINANSI), 7u);
    EXPECT_STREQ(text, "Report ");
    EXPECT_EQ(DdeCreateStringHandle(inst, "", CP_WINANSI), nullptr);
    EXPECT_EQ(DdeCreateStringHandle(inst, std::string(256, 'x').c_str(), CP_WINANSI), nullptr);

    // Small data, and data large enough to be made where it crosses (made
    // twice: the second reuses the first's memory once it is freed, and
    // its offset is cleared again).
    for (const size_t n : {size_t(4), size_t(300000), size_t(300000)}) {
        // The source bytes run from 1 to 200 and are never 0, so the two zeros of the offset
        // cannot be mistaken for data.
        std::vector<BYTE> src(n);
        for (size_t i = 0; i < n; ++i)
            src[i] = static_cast<BYTE>(1 + i % 200);
        HDDEDATA d = DdeCreateDataHandle(inst, src.data(), static_cast<DWORD>(n), 2, a, CF_TEXT, 0);
        DWORD size = 0;
        BYTE* p = DdeAccessData(d, &size);
        ASSERT_EQ(size, n + 2) << n;
        EXPECT_EQ(p[0], 0) << n;
        EXPECT_EQ(p[1], 0) << n;
        EXPECT_EQ(std::memcmp(p + 2, src.data(), n), 0) << n;
        BYTE out[3] = {};
        // Three bytes are asked for where two are left. For n = 4 the handle holds 0 0 1 2 3 4,
        // and reading from offset 4 gives 3 and 4, so out[1] is the last source byte.
        EXPECT_EQ(DdeGetData(d, out, 3, static_cast<DWORD>(n)), 2u) << n;
        EXPECT_EQ(out[1], src[n - 1]) << n;
        // The 9 also dirties the offset of a large block, so the next round would find it there if
        // reused memory were not cleared.
        p[0] = 9; // the data of a handle of ours may be written
        EXPECT_TRUE(DdeFreeDataHandle(d));
        EXPECT_FALSE(DdeFreeDataHandle(d));
    }

    // A text's handle: its bytes up to the first zero within the bound, then
    // a zero; small texts and those large enough to be made where they
    // cross.
    auto made = [](size_t n, size_t zeroAt) {
        // A zeroAt of n or more leaves the text without any zero, as in made(8, 99).
        std::string t(n, 'x');
        for (size_t i = 0; i < n; ++i)
            t[i] = static_cast<char>('a' + i % 26);
        if (zeroAt < n)
            t[zeroAt] = '\0';
        return t;
    };
    struct TextCase {
        const char* what;
        std::string bytes;
        size_t bound;
        size_t length; // the text's, before the zero added
    };
    // The smaller of the bound and the first zero decides the length. For "small, bound short of
    // the zero" only "abc" is taken from "abcde", and the handle has 4 bytes with the added zero.
    const TextCase texts[] = {
        {"small, ended", made(8, 5), 8, 5},
        {"small, not ended within the bound", made(8, 99), 8, 8},
        {"small, bound short of the zero", made(8, 5), 3, 3},
        {"empty", made(1, 0), 1, 0},
        {"large, ended early", made(300000, 70001), 300000, 70001},
        {"large, ended at its last byte", made(300000, 299999), 300000, 299999},
        {"large, not ended within the bound", made(300000, 999999), 300000, 300000},
        {"large, zero in a later chunk than the first", made(200000, 131073), 200000, 131073},
    };
    for (const TextCase& c : texts) {
        HDDEDATA d = vtsysDdeCreateTextHandle(inst, c.bytes.data(), c.bound, a, CF_TEXT);
        ASSERT_NE(d, nullptr) << c.what;
        DWORD size = 0;
        const BYTE* p = DdeAccessData(d, &size);
        ASSERT_EQ(size, c.length + 1) << c.what;
        EXPECT_EQ(std::memcmp(p, c.bytes.data(), c.length), 0) << c.what;
        EXPECT_EQ(p[c.length], 0) << c.what;
        DdeFreeDataHandle(d);
    }
    // A null text counts as empty whatever bound is given: the handle holds just the zero, and
    // DdeGetData without a buffer reports that size, 1.
    HDDEDATA none = vtsysDdeCreateTextHandle(inst, nullptr, 10, a, CF_TEXT);
    EXPECT_EQ(DdeGetData(none, nullptr, 0, 0), 1u);
    DdeFreeDataHandle(none);

    DdeFreeStringHandle(inst, a);
    DdeFreeStringHandle(inst, b);
    EXPECT_TRUE(DdeUninitialize(inst));
    // Ending the instance a second time fails, and the error can still be asked for by the id that
    // is no longer valid.
    EXPECT_FALSE(DdeUninitialize(inst));
    EXPECT_EQ(DdeGetLastError(inst), static_cast<UINT>(DMLERR_DLL_NOT_INITIALIZED));
}

TEST(DdeFrames, BlockReferencesAndFileNames)
{
    using namespace vtsys::dde;
    BlockRef ref;
    EXPECT_TRUE(unpackBlock(packBlock(BlockRef {7, 12}), &ref));
    EXPECT_EQ(ref.number, 7u);
    EXPECT_EQ(ref.fd, 12);
    // The 99s show that a refused value leaves the caller's reference alone. The number sits in
    // the low 32 bits and the descriptor in the high ones, so 12 << 32 is descriptor 12 with
    // number 0.
    ref = BlockRef {99, 99};
    EXPECT_FALSE(unpackBlock(uint64_t(12) << 32, &ref));    // no number
    EXPECT_FALSE(unpackBlock(0xFFFFFFFF00000007ull, &ref)); // negative descriptor
    EXPECT_EQ(ref.number, 99u);

    struct Case {
        const char* link;
        bool taken;
    };
    // Linux shows the link of an open memfd as "/memfd:name (deleted)". The whole text has to
    // match: process 42421 must not pass for 4242 because its digits begin alike, and the block
    // number must be there and be digits only.
    const Case cases[] = {
        {"/memfd:vtdde.4242.17 (deleted)", true},
        {"/memfd:vtdde.4242.1 (deleted)", true},
        {"/memfd:vtdde.4242. (deleted)", false},
        {"/memfd:vtdde.4243.17 (deleted)", false},
        {"/memfd:vtdde.42421.17 (deleted)", false},
        {"/memfd:vtdde.4242.17", false},
        {"/memfd:vtdde.4242.1x (deleted)", false},
        {"/tmp/memfd:vtdde.4242.17 (deleted)", false},
        {"pipe:[12345]", false},
        {"", false},
    };
    EXPECT_EQ(blockName(4242, 17), "vtdde.4242.17");
    for (const Case& c : cases)
        EXPECT_EQ(isBlockFileOf(c.link, std::strlen(c.link), 4242), c.taken) << c.link;
}

TEST(DdeFrames, BlocksAreTakenOnlyWithTheBytesTheyDeclare)
{
    using namespace vtsys::dde;
    // Builds a header followed by `real` bytes of 'x', with format 7 and a declared length that
    // need not agree with them.
    auto block = [](uint32_t magic, uint64_t declared, size_t real) {
        std::vector<uint8_t> b(sizeof(BlockHeader) + real, 'x');
        const BlockHeader h {magic, 7, declared};
        std::memcpy(b.data(), &h, sizeof h);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool taken;
        size_t length;
    };
    // Spare bytes after the data are allowed and ignored: 3 declared with 9 present gives length
    // 3. One byte too few, 10 declared with 9 present, refuses the block.
    const Case cases[] = {
        {"exact", block(kBlockMagic, 5, 5), true, 5},
        {"empty data", block(kBlockMagic, 0, 0), true, 0},
        {"more bytes than declared", block(kBlockMagic, 3, 9), true, 3},
        {"fewer bytes than declared", block(kBlockMagic, 10, 9), false, 0},
        {"beyond the bound", block(kBlockMagic, kMaxBlockData + 1, 4), false, 0},
        {"another magic", block(0x44445457, 1, 1), false, 0},
        {"short header", std::vector<uint8_t>(15, 0), false, 0},
    };
    for (const Case& c : cases) {
        // The 99s are values no good block here produces, so an untouched format shows that a
        // refusal wrote nothing to it. For a good block the data starts right after the header.
        uint32_t format = 99;
        size_t offset = 99, length = 99;
        EXPECT_EQ(decodeBlock(c.bytes.data(), c.bytes.size(), &format, &offset, &length), c.taken) << c.what;
        if (c.taken) {
            EXPECT_EQ(length, c.length) << c.what;
            EXPECT_EQ(offset, sizeof(BlockHeader)) << c.what;
            EXPECT_EQ(format, 7u) << c.what;
        } else {
            EXPECT_EQ(format, 99u) << c.what;
        }
    }
}

} // namespace
