// Named file mappings between processes.
#include "peer_ipc_process.h"

#include "vtsys/winbase.h"
#include "vtsys/winshare.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <string>
#include <unistd.h>

namespace {

// Checks named memory blocks: their size and contents, the access a handle grants, and how long a
// block lives. The tests create blocks through createBlock, map views of them, and start processes
// from kMemPeer that read, write or hold the same names. A block lives as long as a handle or a
// view in some process holds it, so the order of closing, unmapping and waiting for a peer is
// often the very thing under test. Peers answer with a line of text or with their exit code.
constexpr const char* kMemPeer = "vtsys_peer_ipc";

// A handle closed at the end of a test whatever happens.
struct Handle {
    HANDLE h = nullptr;
    explicit Handle(HANDLE handle)
        : h(handle)
    {
    }
    ~Handle()
    {
        if (h)
            CloseHandle(h);
    }
    // Two copies would close the same handle twice.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    explicit operator bool() const { return h != nullptr; }
};

// INVALID_HANDLE_VALUE asks for memory that no file of the caller backs. The high size word is
// fixed at 0, so sizes stay below 4 GB. A null name gives an unnamed block, and the last error
// afterwards tells a new block from an opened one.
HANDLE createBlock(const char* name, DWORD size, DWORD protect = PAGE_READWRITE)
{
    return CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, protect, 0, size, name);
}

TEST(SharedMemory, CreatedZeroFilledAndSecondCreateOpensTheSameBlock)
{
    // A leftover error is planted so that the ERROR_SUCCESS below must come from the create
    // itself.
    SetLastError(1234);
    Handle first(createBlock("VT4IPCPacket_1", 5000));
    ASSERT_TRUE(first);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    auto* view = static_cast<unsigned char*>(MapViewOfFile(first.h, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(view[i], 0) << "byte " << i;
    strcpy(reinterpret_cast<char*>(view), "packet");

    // A smaller size on the second create keeps the first size.
    Handle second(createBlock("VT4IPCPacket_1", 16));
    ASSERT_TRUE(second);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Mapping all 5000 bytes through the second handle works although that create asked for 16.
    auto* again = static_cast<char*>(MapViewOfFile(second.h, FILE_MAP_READ, 0, 0, 5000));
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again, "packet");
    // Views are released by hand, since Handle closes only the handle and a view would keep the
    // block alive.
    EXPECT_TRUE(UnmapViewOfFile(again));
    EXPECT_TRUE(UnmapViewOfFile(view));
}

TEST(SharedMemory, ViewSizeIsWhatWasMapped)
{
    Handle block(createBlock("VT4IPCPacket_7", 5000));
    ASSERT_TRUE(block);
    void* whole = MapViewOfFile(block.h, FILE_MAP_READ, 0, 0, 0);
    void* part = MapViewOfFile(block.h, FILE_MAP_READ, 0, 100, 600);
    ASSERT_TRUE(whole && part);
    // The exact size asked for, not rounded up to whole pages.
    EXPECT_EQ(vtsysViewSize(whole), 5000u);
    EXPECT_EQ(vtsysViewSize(part), 600u);
    EXPECT_EQ(vtsysViewSize(static_cast<char*>(whole) + 1), 0u); // not a view's start
    EXPECT_EQ(vtsysViewSize(nullptr), 0u);
    UnmapViewOfFile(part);
    // The pointer serves only as a key here; after the unmap it is no longer known as a view.
    EXPECT_EQ(vtsysViewSize(part), 0u);
    UnmapViewOfFile(whole);
}

TEST(SharedMemory, ReadAndWrittenByAnotherProcess)
{
    Handle block(createBlock("KS_GALLERY", 512));
    ASSERT_TRUE(block);
    auto* view = static_cast<char*>(MapViewOfFile(block.h, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    strcpy(view, "VtBlbCount(1)");

    PeerProcess reader(kMemPeer, {"shm-read", "KS_GALLERY", "512"});
    ASSERT_TRUE(reader.started());
    EXPECT_EQ(reader.readLine(), "VtBlbCount(1)");
    EXPECT_EQ(reader.wait(), 0);

    PeerProcess writer(kMemPeer, {"shm-write", "KS_GALLERY", "answer from the peer"});
    // Waiting for the peer to end makes sure its write is complete. The view mapped earlier then
    // shows the new text without being mapped again.
    EXPECT_EQ(writer.wait(), 0);
    EXPECT_STREQ(view, "answer from the peer");
    UnmapViewOfFile(view);
}

TEST(SharedMemory, LivesWhileAnotherProcessHoldsItAndGoesWithTheLastClose)
{
    PeerProcess holder(kMemPeer, {"shm-hold", "VT6AppSharedHWND", "64", "from the holder"});
    ASSERT_EQ(holder.readLine(), "ready");

    {
        // The inner scope closes this handle at its end. By then the creator has gone, so that
        // close is the last one and the name must vanish.
        Handle opened(OpenFileMapping(FILE_MAP_READ, FALSE, "VT6AppSharedHWND"));
        ASSERT_TRUE(opened);
        auto* view = static_cast<char*>(MapViewOfFile(opened.h, FILE_MAP_READ, 0, 0, 0));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(holder.wait(), 0); // the creator closed its handle and ended
        EXPECT_STREQ(view, "from the holder");
        UnmapViewOfFile(view);
    }
    SetLastError(0);
    EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, "VT6AppSharedHWND"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(SharedMemory, BlockOfAKilledHolderIsNotMistakenForALiveOne)
{
    PeerProcess holder(kMemPeer, {"shm-hold", "DocInstance7", "64", "stale"});
    ASSERT_EQ(holder.readLine(), "ready");
    // Killed outright, the peer has no chance to close its handle or remove the block.
    holder.kill9();
    holder.wait();

    EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, "DocInstance7"), nullptr);
    Handle fresh(createBlock("DocInstance7", 64));
    ASSERT_TRUE(fresh);
    // ERROR_SUCCESS and not ERROR_ALREADY_EXISTS: the dead process's block was replaced. The zero
    // byte below confirms it, as the old one began with the s of "stale".
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    auto* view = static_cast<char*>(MapViewOfFile(fresh.h, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view[0], 0);
    UnmapViewOfFile(view);
}

// Whether an object of this user for the named block lies in /dev/shm.
bool inDevShm(const std::string& name)
{
    // Entries look like vistrel.1000.(something).f.NAME for uid 1000. The dot after the uid keeps
    // 100 from matching 1000.
    const std::string prefix = "vistrel." + std::to_string(getuid()) + ".";
    const std::string suffix = ".f." + name;
    bool found = false;
    if (DIR* dir = opendir("/dev/shm")) {
        while (dirent* e = readdir(dir)) {
            const std::string entry = e->d_name;
            // The length test comes before the subtraction, which would wrap around for an entry
            // shorter than the suffix.
            found = found
                || (entry.compare(0, prefix.size(), prefix) == 0 && entry.size() > suffix.size()
                    && entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) == 0);
        }
        closedir(dir);
    }
    return found;
}

TEST(SharedMemory, BlocksOfKilledProcessesAreRemovedAtTheNextStart)
{
    PeerProcess killed(kMemPeer, {"shm-hold", "VT4IPCPacket_424242", "4096", "left behind"});
    ASSERT_EQ(killed.readLine(), "ready");
    killed.kill9();
    killed.wait();
    // Confirms that something was left behind; without it the later check for its removal would
    // pass for no reason.
    ASSERT_TRUE(inDevShm("VT4IPCPacket_424242"));
    // The counterpart that must survive: clearing may take only blocks whose holders are gone.
    PeerProcess live(kMemPeer, {"shm-hold", "VT4IPCPacket_424243", "4096", "still held"});
    ASSERT_EQ(live.readLine(), "ready");

    // The next process that uses shared memory clears what nobody holds.
    PeerProcess next(kMemPeer, {"shm-read", "NoSuchBlock", "4"});
    // Looking for a name that does not exist is enough to trigger the clearing. The peer exits
    // with 3 when it cannot open its block.
    EXPECT_EQ(next.wait(), 3);
    EXPECT_FALSE(inDevShm("VT4IPCPacket_424242"));
    EXPECT_TRUE(inDevShm("VT4IPCPacket_424243"));
    live.closeInput();
    EXPECT_EQ(live.wait(), 0);
    EXPECT_FALSE(inDevShm("VT4IPCPacket_424243"));
}

// Plain reads and writes of a block stop at its end and never grow it.
TEST(SharedMemory, ReadsAndWritesOfTheObjectStopAtItsEnd)
{
    Handle block(createBlock("PlainCopies", 100));
    ASSERT_TRUE(block);
    EXPECT_EQ(vtsysMappingSize(block.h), 100u);
    const std::string text(40, 'a');
    // The count is cut to what lies between the offset and the end at 100: 40 bytes at 90 give 10,
    // and an offset of 100 or more gives 0.
    const struct {
        ULONGLONG offset;
        SIZE_T count, written, read;
    } cases[] = {{0, 40, 40, 40}, {60, 40, 40, 40}, {90, 40, 10, 10}, {99, 1, 1, 1}, {100, 1, 0, 0}, {1000, 40, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.count));
        EXPECT_EQ(vtsysWriteMapping(block.h, c.offset, text.data(), c.count), c.written);
        // Filled with a character that the text does not contain, so bytes that were never copied
        // cannot pass for read ones.
        std::string back(c.count, '-');
        EXPECT_EQ(vtsysReadMapping(block.h, c.offset, back.data(), c.count), c.read);
        EXPECT_EQ(back.substr(0, c.read), text.substr(0, c.read));
        EXPECT_EQ(vtsysMappingSize(block.h), 100u);
    }
    Handle reader(OpenFileMapping(FILE_MAP_READ, FALSE, "PlainCopies"));
    ASSERT_TRUE(reader);
    // The block itself is writable, but this handle was opened for reading, so nothing is written
    // and the count is 0.
    EXPECT_EQ(vtsysWriteMapping(reader.h, 0, text.data(), 1), 0u);
    char byte = 0;
    EXPECT_EQ(vtsysReadMapping(reader.h, 0, &byte, 1), 1u);
    EXPECT_EQ(byte, 'a');
    EXPECT_EQ(vtsysReadMapping(nullptr, 0, &byte, 1), 0u);
    EXPECT_EQ(vtsysMappingSize(nullptr), 0u);
}

TEST(SharedMemory, AViewKeepsTheBlockAfterItsHandleIsClosed)
{
    // A plain HANDLE, because the test closes it midway and a Handle would close it a second time.
    HANDLE h = createBlock("ViewHeld", 100);
    ASSERT_NE(h, nullptr);
    auto* view = static_cast<char*>(MapViewOfFile(h, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    strcpy(view, "still here");
    ASSERT_TRUE(CloseHandle(h));

    // Only the view holds the block now, yet a new process can still open it by name.
    PeerProcess reader(kMemPeer, {"shm-read", "ViewHeld", "100"});
    EXPECT_EQ(reader.readLine(), "still here");
    EXPECT_EQ(reader.wait(), 0);

    ASSERT_TRUE(UnmapViewOfFile(view));
    PeerProcess late(kMemPeer, {"shm-read", "ViewHeld", "100"});
    EXPECT_EQ(late.wait(), 3); // gone with the last view
}

TEST(SharedMemory, ViewsAtAnOffsetAndOfPartOfTheBlock)
{
    // Taken from the system, as page sizes differ. The extra 100 bytes leave the last page partly
    // used: with pages of 4096 the block has 12388 bytes.
    const DWORD page = static_cast<DWORD>(sysconf(_SC_PAGESIZE));
    const DWORD size = 3 * page + 100;
    Handle block(createBlock(nullptr, size));
    ASSERT_TRUE(block);
    auto* whole = static_cast<unsigned char*>(MapViewOfFile(block.h, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(whole, nullptr);
    // Each byte differs from its neighbours, so a view that starts a few bytes off fails the
    // comparison.
    for (DWORD i = 0; i < size; ++i)
        whole[i] = static_cast<unsigned char>(i * 7);

    struct Case {
        DWORD offset, count;
    };
    // The first byte, a whole page on its boundary, a range at a fixed offset, the last byte, and
    // an unaligned offset with count 0. With pages of 4096 that last one starts at 4099 and runs
    // 8289 bytes to the end.
    for (Case c : {Case {0, 1}, Case {page, page}, Case {5000, 100}, Case {size - 1, 1}, Case {page + 3, 0}}) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " count " << c.count);
        auto* part = static_cast<unsigned char*>(MapViewOfFile(block.h, FILE_MAP_READ, 0, c.offset, c.count));
        ASSERT_NE(part, nullptr);
        const DWORD n = c.count ? c.count : size - c.offset;
        EXPECT_EQ(memcmp(part, whole + c.offset, n), 0);
        // Flushing accepts an address inside the view; it need not be the start or lie on a page
        // boundary.
        EXPECT_TRUE(FlushViewOfFile(part + n - 1, 1));
        EXPECT_TRUE(UnmapViewOfFile(part));
    }
    // Past the end, and beyond 4 GB through the high word.
    EXPECT_EQ(MapViewOfFile(block.h, FILE_MAP_READ, 0, size - 10, 11), nullptr);
    // Count 0 means the rest of the block, and at an offset equal to the size there is no rest to
    // map.
    EXPECT_EQ(MapViewOfFile(block.h, FILE_MAP_READ, 0, size, 0), nullptr);
    // A high word of 1 is an offset of 4 GB. If it were dropped, this would map the whole block
    // instead of failing.
    EXPECT_EQ(MapViewOfFile(block.h, FILE_MAP_READ, 1, 0, 0), nullptr);
    EXPECT_TRUE(UnmapViewOfFile(whole));
}

TEST(SharedMemory, ReadOnlyBlockRefusesWriteAccess)
{
    Handle block(createBlock("ReadOnlyBlock", 64, PAGE_READONLY));
    ASSERT_TRUE(block);
    // Even the creator's own handle gives no write view, because the protection was set for the
    // block.
    EXPECT_EQ(MapViewOfFile(block.h, FILE_MAP_WRITE, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    Handle readHandle(OpenFileMapping(FILE_MAP_READ, FALSE, "ReadOnlyBlock"));
    ASSERT_TRUE(readHandle);
    void* view = MapViewOfFile(readHandle.h, FILE_MAP_READ, 0, 0, 0);
    EXPECT_NE(view, nullptr);
    UnmapViewOfFile(view);
    // The peer cannot open it for writing either.
    PeerProcess writer(kMemPeer, {"shm-write", "ReadOnlyBlock", "x"});
    EXPECT_EQ(writer.wait(), 3);
}

TEST(SharedMemory, WriteViewNeedsAWriteHandle)
{
    Handle block(createBlock("RwBlock", 64));
    ASSERT_TRUE(block);
    Handle readOnly(OpenFileMapping(FILE_MAP_READ, FALSE, "RwBlock"));
    ASSERT_TRUE(readOnly);
    // Here the block is read-write and the handle sets the limit: a view cannot have more access
    // than the handle it is mapped through.
    EXPECT_EQ(MapViewOfFile(readOnly.h, FILE_MAP_WRITE, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(SharedMemory, BadArgumentsFailWithTheirErrors)
{
    // The high and low fields are the two halves of the size; error is the code each refused
    // create must leave.
    struct Case {
        const char* what;
        HANDLE file;
        DWORD protect, high, low;
        DWORD error;
    };
    const Case cases[] = {
        {"zero size", INVALID_HANDLE_VALUE, PAGE_READWRITE, 0, 0, ERROR_INVALID_PARAMETER},
        {"no protection", INVALID_HANDLE_VALUE, 0, 0, 16, ERROR_INVALID_PARAMETER},
        {"file handle", vtHandleFromId<HANDLE>(0x1234), PAGE_READWRITE, 0, 16, ERROR_INVALID_HANDLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLastError(0);
        EXPECT_EQ(CreateFileMapping(c.file, nullptr, c.protect, c.high, c.low, "BadArgs"), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, "NeverCreated"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, nullptr), nullptr);

    int local = 0;
    // An ordinary address that was never returned as a view is refused and left alone.
    EXPECT_FALSE(UnmapViewOfFile(&local));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
    EXPECT_EQ(MapViewOfFile(nullptr, FILE_MAP_READ, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(SharedMemory, AHandleIsClosedOnlyOnce)
{
    HANDLE h = createBlock("ClosedOnce", 16);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // A new handle does not take the number of the one just closed.
    Handle next(createBlock("ClosedOnce", 16));
    EXPECT_NE(next.h, h);
    // The old number is still refused while the new block is open, so a stale handle cannot close
    // someone else's block.
    EXPECT_FALSE(CloseHandle(h));
}

TEST(SharedMemory, NamesWithSeparatorsAndPrefixes)
{
    // "Local\" and "Global\" name the one namespace of the session; other
    // bytes of a name are kept apart ('/' and '.' do not collide).
    Handle a(createBlock("Local\\a/b.c", 16));
    ASSERT_TRUE(a);
    Handle same(createBlock("Global\\a/b.c", 16));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // The same letters with '/' and '.' exchanged. Replacing both by one common character would
    // make this name equal to the first.
    Handle other(createBlock("a.b/c", 16));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // Longer than the 255 bytes Linux allows for one file name, so it could not serve as an entry
    // in /dev/shm as it stands.
    const std::string longName(300, 'n');
    Handle longOne(createBlock(longName.c_str(), 16));
    EXPECT_TRUE(longOne);
}

} // namespace
