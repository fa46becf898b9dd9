// The clipboard the headless programs of one session share: registered
// formats travel between two programs by name, and a content file that is
// damaged, replaced while being read or not a file at all is refused
// without the program waiting on it.
#include "peer_ipc_process.h"
#include "vtsys/winbase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The session's folder: each test process has its own (testmain.cpp).
std::string runtimeDir()
{
    const char* dir = std::getenv("VISTREL_RUNTIME_DIR");
    return dir ? dir : "";
}

std::string contentPath()
{
    return runtimeDir() + "/clipboard";
}

std::string hexOf(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (unsigned char c : bytes) {
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

HGLOBAL globalOf(const std::string& bytes)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

// The bytes of a format; false when it cannot be had.
bool clipboardBytes(UINT format, std::string& out)
{
    if (!OpenClipboard(nullptr))
        return false;
    HANDLE h = GetClipboardData(format);
    const auto* p = h ? static_cast<const char*>(GlobalLock(h)) : nullptr;
    if (p) {
        out.assign(p, GlobalSize(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    return p != nullptr;
}

// A content file written by the layout the clipboard documents, built
// here on its own: tag, token, count, entries (format, name, size), blocks.
struct Entry {
    uint32_t code; // a standard format, or 0xC000 with a name
    std::string name;
    std::string bytes;
};

void le(std::string& out, uint64_t v, int n)
{
    for (int i = 0; i < n; ++i)
        out += static_cast<char>(v >> (8 * i) & 0xFF);
}

// Each content names itself by a token of its own; a new one unless given.
std::string contentOf(const std::vector<Entry>& entries, uint64_t token = ~uint64_t {0})
{
    static uint64_t next = 0x1234567890ABCDEFull;
    if (token == ~uint64_t {0})
        token = next++;
    std::string out = "VTCLIP1\n";
    le(out, token, 8);
    le(out, entries.size(), 4);
    for (const Entry& e : entries) {
        le(out, e.code, 4);
        le(out, e.name.size(), 2);
        out += e.name;
        le(out, e.bytes.size(), 4);
    }
    for (const Entry& e : entries)
        out += e.bytes;
    return out;
}

void writeContent(const std::string& bytes)
{
    unlink(contentPath().c_str());
    std::ofstream(contentPath(), std::ios::binary) << bytes;
}

class SessionClipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(runtimeDir().empty());
        format = RegisterClipboardFormat("VtTest::Objects");
        ASSERT_NE(format, 0u);
    }
    void TearDown() override
    {
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }

    void put(UINT f, const std::string& bytes)
    {
        ASSERT_TRUE(OpenClipboard(nullptr));
        ASSERT_TRUE(EmptyClipboard());
        ASSERT_NE(SetClipboardData(f, globalOf(bytes)), nullptr);
        ASSERT_TRUE(CloseClipboard());
    }

    // Runs the peer to its end; its first line.
    static std::string runPeer(std::initializer_list<std::string> args)
    {
        PeerProcess peer("vtsys_peer_clipboard", args);
        EXPECT_TRUE(peer.started());
        const std::string line = peer.readLine();
        EXPECT_EQ(peer.wait(), 0);
        return line;
    }

    UINT format = 0;
};

std::string allByteValues()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    return bytes + std::string("\0\0tail", 6);
}

TEST_F(SessionClipboard, RegisteredFormatReachesAnotherProgramByName)
{
    const std::string bytes = allByteValues();
    put(format, bytes);
    // The peer numbers its names differently and spells this one in
    // another case: the name decides.
    EXPECT_EQ(runPeer({"get", "vttest::OBJECTS"}), hexOf(bytes));
    EXPECT_EQ(runPeer({"get", "VtTest::Other"}), "none");
}

TEST_F(SessionClipboard, AnotherProgramsFormatReadsBackExactlyWithItsText)
{
    const std::string bytes = allByteValues();
    ASSERT_EQ(runPeer({"put", "VtTest::Objects", hexOf(bytes), "beside"}), "put");
    ASSERT_TRUE(IsClipboardFormatAvailable(format));
    EXPECT_EQ(GetClipboardOwner(), nullptr);
    std::string got;
    ASSERT_TRUE(clipboardBytes(format, got));
    EXPECT_EQ(got, bytes);
    ASSERT_TRUE(clipboardBytes(CF_TEXT, got));
    EXPECT_EQ(got, std::string("beside", 7));

    // Putting something here replaces the other program's content for it too.
    put(CF_TEXT, std::string("mine", 5));
    EXPECT_EQ(runPeer({"get", "VtTest::Objects"}), "none");
}

// A name this program has not registered is not taken over (another
// program cannot fill its table of names), but it is as soon as the
// program registers it.
TEST_F(SessionClipboard, FormatRegisteredAfterTheContentArrivedIsOffered)
{
    ASSERT_EQ(runPeer({"put", "VtTest::LateName", "0a0b0c"}), "put");
    EXPECT_EQ(CountClipboardFormats(), 0);
    const UINT late = RegisterClipboardFormat("VTTEST::latename");
    ASSERT_NE(late, 0u);
    EXPECT_TRUE(IsClipboardFormatAvailable(late));
    std::string got;
    ASSERT_TRUE(clipboardBytes(late, got));
    EXPECT_EQ(got, "\x0a\x0b\x0c");
}

// While another program puts blocks as fast as it can, every block read
// here is whole: one size of the peer's and one value throughout; and the
// last one is what the peer put last.
TEST_F(SessionClipboard, BlocksReadWhileAPeerFloodsAreWhole)
{
    PeerProcess peer("vtsys_peer_clipboard", {"flood", "VtTest::Objects", "1500"});
    ASSERT_TRUE(peer.started());
    int whole = 0;
    const auto end = std::chrono::steady_clock::now() + 1500ms;
    while (std::chrono::steady_clock::now() < end) {
        const auto before = std::chrono::steady_clock::now();
        std::string got;
        if (IsClipboardFormatAvailable(format) && clipboardBytes(format, got)) {
            ASSERT_GE(got.size(), 1000u);
            ASSERT_EQ((got.size() - 1000) % 97, 0u) << got.size();
            ASSERT_LT((got.size() - 1000) / 97, 50u);
            ASSERT_EQ(got.find_first_not_of(got[0]), std::string::npos) << "a torn block";
            ++whole;
        }
        ASSERT_LT(std::chrono::steady_clock::now() - before, 1s);
    }
    const int count = std::stoi(peer.readLine());
    ASSERT_EQ(peer.wait(), 0);
    EXPECT_GT(whole, 0);
    ASSERT_GT(count, 0);
    std::string last;
    ASSERT_TRUE(clipboardBytes(format, last));
    const int k = count - 1;
    EXPECT_EQ(last, std::string(static_cast<size_t>(1000 + 97 * (k % 50)), static_cast<char>(k % 251)));
}

// A content whose head breaks the layout offers nothing at all.
TEST_F(SessionClipboard, DamagedContentIsRefusedWhole)
{
    const std::vector<Entry> entries {{0xC000, "VtTest::Objects", "abc"}, {CF_TEXT, "", std::string("t", 2)}};
    const std::string ok = contentOf(entries);
    auto edited = [&](size_t at, const std::string& with) { return std::string(ok).replace(at, with.size(), with); };
    std::string name256(256, 'n');
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"head cut short", ok.substr(0, 12)},
        {"wrong tag", edited(0, "VTCLIP2\n")},
        {"zero token", contentOf({{CF_TEXT, "", std::string("t", 2)}}, 0)},
        {"more than 64 formats", edited(16, std::string("\x41\0\0\0", 4))},
        {"count beyond the entries", edited(16, std::string("\x03\0\0\0", 4))},
        {"a block longer than the file", ok.substr(0, ok.size() - 1)},
        {"bytes after the last block", ok + "x"},
        {"registered format without a name", contentOf({{0xC000, "", "abc"}})},
        {"standard format with a name", contentOf({{CF_TEXT, "x", std::string("t", 2)}})},
        {"format 0", contentOf({{0, "", "abc"}})},
        {"registered number in place of a name", contentOf({{0xC001, "", "abc"}})},
        {"name longer than 255 bytes", contentOf({{0xC000, name256, "abc"}})},
        {"name with a zero byte", contentOf({{0xC000, std::string("VtTest::Objects\0x", 17), "abc"}})},
        {"block claimed over 256 MiB", edited(20 + 6 + 15, std::string("\0\0\0\x20", 4))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // It replaces an intact content, which offers its two formats.
        writeContent(contentOf(entries));
        ASSERT_EQ(CountClipboardFormats(), 2);
        writeContent(c.bytes);
        EXPECT_EQ(CountClipboardFormats(), 0);
        EXPECT_FALSE(IsClipboardFormatAvailable(format));
    }
    // The layout written here is the one read: the intact content is taken
    // (under a token of its own: the damaged ones above carried ok's).
    writeContent(contentOf(entries));
    EXPECT_EQ(CountClipboardFormats(), 2);
    std::string got;
    ASSERT_TRUE(clipboardBytes(format, got));
    EXPECT_EQ(got, "abc");
}

// Standard formats are given to readers only as their readers rely on
// them: texts with their terminator, bitmaps whole.
TEST_F(SessionClipboard, StandardBlocksThatReadersWouldOverrunAreRefused)
{
    std::string dib(40 + 2 * 8, '\0'); // 2x2, 24 bits: rows of 8 bytes
    for (auto [at, v] : std::initializer_list<std::pair<int, int>> {{0, 40}, {4, 2}, {8, 2}, {12, 1}, {14, 24}})
        dib[static_cast<size_t>(at)] = static_cast<char>(v);
    const struct {
        const char* what;
        UINT format;
        std::string bytes;
        bool taken;
    } cases[] = {
        {"text with its terminator", CF_TEXT, std::string("ab\0", 3), true},
        {"text without a terminator", CF_TEXT, "abc", false},
        {"OEM text without a terminator", CF_OEMTEXT, "abc", false},
        {"wide text with its terminator", CF_UNICODETEXT, std::string("a\0b\0\0\0", 6), true},
        {"wide text ending on half a unit", CF_UNICODETEXT, std::string("a\0b\0\0", 5), false},
        {"wide text whose zero straddles two units", CF_UNICODETEXT, std::string("\x01\0\0\x01", 4), false},
        {"whole bitmap", CF_DIB, dib, true},
        {"bitmap short of its last row", CF_DIB, dib.substr(0, dib.size() - 1), false},
        {"bitmap header only", CF_DIB, dib.substr(0, 40), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeContent(contentOf({{c.format, "", c.bytes}}));
        EXPECT_TRUE(IsClipboardFormatAvailable(c.format));
        std::string got;
        EXPECT_EQ(clipboardBytes(c.format, got), c.taken);
        if (c.taken) {
            EXPECT_EQ(got, c.bytes);
        }
    }
    // No program writes an empty block (a memory block has a byte at
    // least): one is a block that did not arrive.
    writeContent(contentOf({{0xC000, "VtTest::Objects", ""}}));
    EXPECT_TRUE(IsClipboardFormatAvailable(format));
    std::string got;
    EXPECT_FALSE(clipboardBytes(format, got));
}

// The formats listed are those of one content: when another takes its
// place before a block is read, the block is not taken from the new file
// at the old place.
TEST_F(SessionClipboard, ContentReplacedAfterListingGivesNoBlock)
{
    writeContent(contentOf({{0xC000, "VtTest::Objects", "first"}}, 1));
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(IsClipboardFormatAvailable(format));
    writeContent(contentOf({{CF_TEXT, "", std::string("xy", 3)}, {0xC000, "VtTest::Objects", "second"}}, 2));
    EXPECT_EQ(GetClipboardData(format), nullptr);
    CloseClipboard();
    // The next look takes the new content over.
    std::string got;
    ASSERT_TRUE(clipboardBytes(format, got));
    EXPECT_EQ(got, "second");
}

// What stands at the content's place and is no regular file is not opened
// for reading (a FIFO would block the reader, a link could lead anywhere):
// the program keeps its own content.
TEST_F(SessionClipboard, OnlyARegularFileIsRead)
{
    const std::string elsewhere = runtimeDir() + "/elsewhere";
    std::ofstream(elsewhere, std::ios::binary) << contentOf({{0xC000, "VtTest::Objects", "abc"}});
    const struct {
        const char* what;
        std::function<int()> make;
    } cases[] = {
        {"FIFO", [] { return mkfifo(contentPath().c_str(), 0600); }},
        {"symbolic link", [&] { return symlink(elsewhere.c_str(), contentPath().c_str()); }},
        {"folder", [] { return mkdir(contentPath().c_str(), 0700); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rmdir(contentPath().c_str());
        put(format, "local");
        unlink(contentPath().c_str());
        ASSERT_EQ(c.make(), 0);
        const auto before = std::chrono::steady_clock::now();
        EXPECT_EQ(CountClipboardFormats(), 1);
        std::string got;
        EXPECT_TRUE(clipboardBytes(format, got));
        EXPECT_EQ(got, "local");
        EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    }
    rmdir(contentPath().c_str());
    unlink(contentPath().c_str());
    unlink(elsewhere.c_str());
    // Putting works again once the place is free.
    put(format, "again");
    EXPECT_EQ(runPeer({"get", "VtTest::Objects"}), hexOf("again"));
}

} // namespace
