// The receiver's checks of a packet of another process, on packets made
// byte by byte, and the replay of the fuzz target's corpus.
#include "vtmcall32.h"

#include "../fuzz/packet_fuzz.h"
#include "vtsys/winshare.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A packet as a sender lays it out: the 508-byte record, then the data.
struct PacketBuilder {
    // Starts as a zeroed record and grows with each argument's data, so addresses into it hold
    // only once the packet is finished.
    std::vector<unsigned char> bytes = std::vector<unsigned char>(MACRO_REQUEST_SIZE);

    PacketBuilder()
    {
        // Offsets of the record: size at 0, function name at 4, module at 132, count at 260, then
        // three tables of 20 four-byte entries: values at 264, flags at 344, sizes at 424.
        put32(0, MACRO_REQUEST_SIZE);
        std::strcpy(reinterpret_cast<char*>(&bytes[4]), "MacroExecFunction");
        std::strcpy(reinterpret_cast<char*>(&bytes[132]), "VTMCTESTTOOL");
    }
    // Copied bytewise, so `at` needs no alignment.
    void put32(size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); }
    void count(int16_t n) { std::memcpy(&bytes[260], &n, 2); }
    // Argument i with flags, size and data at the end, its offset in the slot.
    PacketBuilder& arg(int i, uint32_t flags, int32_t size, const std::string& data)
    {
        // Must come before the insert below: the present length is the offset at which this
        // argument's data will start.
        put32(264 + 4 * i, static_cast<uint32_t>(bytes.size()));
        put32(344 + 4 * i, flags);
        // The size is stored as given and not taken from `data`, which lets a test declare more or
        // fewer bytes than it supplies.
        put32(424 + 4 * i, static_cast<uint32_t>(size));
        bytes.insert(bytes.end(), data.begin(), data.end());
        // The count follows the last index set, so arguments have to be added in ascending order.
        count(static_cast<int16_t>(i + 1));
        return *this;
    }
    PacketBuilder& plain(int i, int32_t value)
    {
        put32(264 + 4 * i, static_cast<uint32_t>(value));
        count(static_cast<int16_t>(i + 1));
        return *this;
    }
};

LONG read(PacketBuilder& p, MacroRequest* out)
{
    // The values in `out` point into p.bytes: the builder must outlive them and must not grow
    // after this.
    return vtmcallReadPacket(p.bytes.data(), p.bytes.size(), out);
}

TEST(Packet, ValuesPointIntoThePacketAndPlainValuesStay)
{
    PacketBuilder p;
    // The text takes 6 bytes with its terminator, from 508 to 513. The plain value adds no data,
    // so the output block starts at 508 + 6 = 514.
    p.arg(0, MACRO_ARG_IN_TEXT, 6, std::string("hello", 6)).plain(1, -3).arg(2, MACRO_ARG_OUT, 8, std::string(8, '\0'));
    MacroRequest r;
    ASSERT_EQ(read(p, &r), 0);
    EXPECT_EQ(r.argCount, 3);
    EXPECT_STREQ(reinterpret_cast<const char*>(r.values[0]), "hello");
    EXPECT_EQ(reinterpret_cast<unsigned char*>(r.values[0]), p.bytes.data() + 508);
    EXPECT_EQ(r.values[1], -3); // sign-extended
    EXPECT_EQ(reinterpret_cast<unsigned char*>(r.values[2]), p.bytes.data() + 514);
    EXPECT_STREQ(r.module, "VTMCTESTTOOL");
}

TEST(Packet, NegativeCountIsNoArgumentsAndEmptyTextArrivesAsNull)
{
    PacketBuilder p;
    // A text of size 0 has not even a terminator to point to, so its value becomes null and the
    // packet is still accepted.
    p.arg(0, MACRO_ARG_OUT_TEXT, 0, "");
    MacroRequest r;
    ASSERT_EQ(read(p, &r), 0);
    EXPECT_EQ(r.values[0], 0);
    p.count(-4);
    ASSERT_EQ(read(p, &r), 0);
    EXPECT_EQ(r.argCount, 0);
}

TEST(Packet, MalformedPacketsAreRefusedBeforeUse)
{
    // Each row spoils a packet in its own way. The lambdas capture nothing and so convert to plain
    // function pointers.
    const struct {
        const char* what;
        void (*make)(PacketBuilder&);
        size_t cut; // bytes removed from the end
        LONG result;
    } cases[] = {
        {"record size 512", [](PacketBuilder& p) { p.put32(0, 512); }, 0, MCR_BAD_RECORD},
        {"count 21", [](PacketBuilder& p) { p.count(21); }, 0, MCR_BAD_RECORD},
        {"shorter than the record", [](PacketBuilder&) {}, 10, MCR_BAD_PACKET},
        {"size beyond the mapping", [](PacketBuilder& p) { p.arg(0, MACRO_ARG_IN, 100000, "abc"); }, 0, MCR_BAD_PACKET},
        {"last byte missing", [](PacketBuilder& p) { p.arg(0, MACRO_ARG_OUT, 4, "abcd"); }, 1, MCR_BAD_PACKET},
        {"size -1", [](PacketBuilder& p) { p.arg(0, MACRO_ARG_IN_TEXT, -1, std::string("a", 2)); }, 0, MCR_BAD_PACKET},
        {"size -2", [](PacketBuilder& p) { p.arg(0, MACRO_ARG_IN, -2, "ab"); }, 0, MCR_BAD_PACKET},
        {"offset not where the layout puts it",
            [](PacketBuilder& p) {
                p.arg(0, MACRO_ARG_IN, 2, "ab");
                // The data should start at 508; offset 0 would make the argument overlap the
                // record itself.
                p.put32(264, 0);
            },
            0, MCR_BAD_PACKET},
        {"text without terminator", [](PacketBuilder& p) { p.arg(0, MACRO_ARG_IN_TEXT, 3, "abc"); }, 0, MCR_BAD_PACKET},
        {"output text without terminator", [](PacketBuilder& p) { p.arg(0, MACRO_ARG_OUT_TEXT, 3, "abc"); }, 0,
            MCR_BAD_PACKET},
        {"module without terminator", [](PacketBuilder& p) { std::memset(&p.bytes[132], 'M', 128); }, 0,
            MCR_BAD_PACKET},
        {"sizes summing past 4 GB",
            [](PacketBuilder& p) {
                p.arg(0, MACRO_ARG_IN, 0x7fffffff, "");
                p.arg(1, MACRO_ARG_IN, 0x7fffffff, "");
                // The second offset is set to follow the first block, so the layout is consistent.
                // In 32 bits 508 + 2 * 0x7fffffff wraps round to 506, less than the 508 bytes
                // present, so a check that adds in 32 bits would let it pass.
                p.put32(268, 508u + 0x7fffffffu);
            },
            0, MCR_BAD_PACKET},
    };
    for (const auto& c : cases) {
        PacketBuilder p;
        c.make(p);
        // Cut only after the packet is built, as the builder's offsets depend on the full length.
        p.bytes.resize(p.bytes.size() - c.cut);
        MacroRequest r;
        EXPECT_EQ(read(p, &r), c.result) << c.what;
    }
}

TEST(Packet, ServerRefusesAPacketLargerThanItsMapping)
{
    // The mapping is made here as another process would make it.
    PacketBuilder p;
    // The packet has 508 + 8 = 516 bytes but declares 100000, far more than the mapping holds even
    // when rounded up to whole pages.
    p.arg(0, MACRO_ARG_IN, 100000, "abcdefgh");
    // The number at the end of the name is the one passed to CallMacroFunc, which finds the
    // mapping by it. The handle stays open until after the calls, as the name vanishes with the
    // last reference.
    HANDLE mapping = CreateFileMapping(
        INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(p.bytes.size()), "VT4IPCPacket_77");
    ASSERT_NE(mapping, nullptr);
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    ASSERT_NE(view, nullptr);
    std::memcpy(view, p.bytes.data(), p.bytes.size());
    EXPECT_EQ(CallMacroFunc(nullptr, 77, nullptr, nullptr), MCR_BAD_PACKET);
    EXPECT_EQ(CallMacroFunc(nullptr, 78, nullptr, nullptr), MCR_BAD_PACKET); // no such packet
    UnmapViewOfFile(view);
    CloseHandle(mapping);
}

// Every file of the corpus goes through the fuzz target's function; the
// files named "regression_*" are packets that must be refused.
TEST(Packet, CorpusReplaysCleanly)
{
    namespace fs = std::filesystem;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(VTMCALL32_PACKET_CORPUS)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(vtmcallFuzzPacket(bytes.data(), bytes.size()), 0) << entry.path();
        MacroRequest r;
        // Only the result is used here; the values in `r` would point into `bytes`, which ends
        // with this round.
        const bool refused = vtmcallReadPacket(bytes.data(), bytes.size(), &r) != 0;
        const std::string name = entry.path().filename().string();
        // rfind with position 0 tests for a prefix. A file with neither prefix is just replayed,
        // with no demand on whether it is accepted.
        if (name.rfind("regression_", 0) == 0) {
            EXPECT_TRUE(refused) << name;
        } else if (name.rfind("valid_", 0) == 0) {
            EXPECT_FALSE(refused) << name;
        }
        ++files;
    }
    // Without a lower bound the test would pass on an empty folder, having checked nothing.
    EXPECT_GE(files, 10);
}

} // namespace
