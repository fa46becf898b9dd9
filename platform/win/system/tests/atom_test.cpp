// Global atoms (shared by the processes of the session) and local atoms.
#include "peer_ipc_process.h"

#include "vtsys/winbase.h"
#include "vtsys/winshare.h"
#include "vtsys/winuser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs one set of checks over both the global and the local atom functions, reached through a
// table of function pointers that is the test parameter. Separate tests then use a peer process to
// show that global atoms cross process borders, that local ones do not appear among them, and that
// registered window messages take their numbers from the global atoms. Global atoms outlast a
// test, so the tests delete those they add by name.
struct AtomApi {
    const char* name;
    ATOM (*add)(LPCSTR);
    ATOM (*find)(LPCSTR);
    UINT (*getName)(ATOM, LPSTR, int);
    ATOM (*remove)(ATOM);
};

class Atoms : public testing::TestWithParam<AtomApi> {
protected:
    // Builds the string from the returned length, so a failed lookup gives an empty string
    // whatever the buffer holds. The 300 bytes leave room for the longest name, 255 bytes, and its
    // terminator.
    std::string nameOf(ATOM a)
    {
        char buf[300] = "unchanged";
        const UINT n = GetParam().getName(a, buf, sizeof buf);
        return n ? std::string(buf, n) : std::string();
    }
};

TEST_P(Atoms, IntegerAtomsRoundTripAsHashNumber)
{
    const AtomApi& api = GetParam();
    EXPECT_EQ(api.add(MAKEINTATOM(123)), 123);
    EXPECT_EQ(api.add("#123"), 123);
    EXPECT_EQ(api.find("#123"), 123);
    EXPECT_EQ(nameOf(123), "#123");
    // 0xBFFF, or 49151, is the highest integer atom; string atoms start one above it, at 0xC000.
    EXPECT_EQ(nameOf(0xBFFF), "#49151");
    EXPECT_EQ(api.remove(123), 0); // integer atoms are not counted
    EXPECT_EQ(nameOf(123), "#123");

    for (LPCSTR bad :
        std::initializer_list<LPCSTR> {MAKEINTATOM(0), MAKEINTATOM(0xC000), "#0", "#49152", "#99999999999", ""}) {
        // An integer atom is a small number in a pointer's place and must not be read as text, so
        // the trace prints it as a number.
        SCOPED_TRACE(IS_INTRESOURCE(bad) ? std::to_string(LOWORD(bad)) : std::string(bad));
        EXPECT_EQ(api.add(bad), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    // "#" followed by something other than digits is a string atom.
    const ATOM s = api.add("#12a");
    EXPECT_GE(s, 0xC000);
    EXPECT_EQ(nameOf(s), "#12a");
    api.remove(s);
}

TEST_P(Atoms, StringAtomsAreCountedAndFoundWithoutCase)
{
    const AtomApi& api = GetParam();
    const ATOM a = api.add("C:/Images/Cells.tif");
    ASSERT_GE(a, 0xC000);
    // This second add takes another reference to the same atom, which is why two removals are
    // needed below before the name is gone.
    EXPECT_EQ(api.add("c:/images/CELLS.TIF"), a);
    EXPECT_EQ(api.find("C:/IMAGES/cells.tif"), a);
    EXPECT_EQ(nameOf(a), "C:/Images/Cells.tif"); // the first spelling stays
    const ATOM b = api.add("other");
    EXPECT_NE(b, a);
    EXPECT_GE(b, 0xC000);

    EXPECT_EQ(api.remove(a), 0);
    EXPECT_EQ(api.find("c:/images/cells.tif"), a); // one reference left
    EXPECT_EQ(api.remove(a), 0);
    EXPECT_EQ(api.find("c:/images/cells.tif"), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(nameOf(a), "");
    EXPECT_EQ(api.remove(a), a); // failure returns the atom
    EXPECT_EQ(api.remove(b), 0);
}

TEST_P(Atoms, NamesUpTo255BytesAndTruncatedCopies)
{
    const AtomApi& api = GetParam();
    const std::string longest(255, 'x');
    const ATOM a = api.add(longest.c_str());
    ASSERT_NE(a, 0);
    EXPECT_EQ(nameOf(a), longest);
    EXPECT_EQ(api.add(std::string(256, 'x').c_str()), 0);

    char small[5] = "????";
    // Five bytes hold four characters and the terminator, and the result counts only the
    // characters copied.
    EXPECT_EQ(api.getName(a, small, sizeof small), 4u);
    EXPECT_STREQ(small, "xxxx");
    EXPECT_EQ(api.getName(a, small, 0), 0u);
    api.remove(a);
}

INSTANTIATE_TEST_SUITE_P(GlobalAndLocal, Atoms,
    testing::Values(AtomApi {"Global", GlobalAddAtom, GlobalFindAtom, GlobalGetAtomName, GlobalDeleteAtom},
        AtomApi {"Local", AddAtom, FindAtom, GetAtomName, DeleteAtom}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GlobalAtoms, SharedWithAnotherProcess)
{
    const ATOM mine = GlobalAddAtom("D:/data/plate 3/well A1.tif");
    ASSERT_NE(mine, 0);
    // The number alone is handed over; the peer has to find the name for it in the shared table.
    PeerProcess reader("vtsys_peer_ipc", {"atom-name", std::to_string(mine)});
    EXPECT_EQ(reader.readLine(), "D:/data/plate 3/well A1.tif");
    EXPECT_EQ(reader.wait(), 0);

    PeerProcess adder("vtsys_peer_ipc", {"atom-add", "Added By The Peer"});
    const std::string theirs = adder.readLine();
    EXPECT_EQ(adder.wait(), 0);
    // Looked up in a different case from the one the peer added, and after the peer has ended.
    const ATOM found = GlobalFindAtom("added by the peer");
    EXPECT_EQ(std::to_string(found), theirs);
    // The peer's reference outlives the peer: global atoms are kept until
    // deleted, as the receiver of a file name deletes it.
    EXPECT_EQ(GlobalDeleteAtom(found), 0);
    EXPECT_EQ(GlobalFindAtom("added by the peer"), 0);
    GlobalDeleteAtom(mine);
}

TEST(LocalAtoms, AreNotGlobal)
{
    const ATOM local = AddAtom("OnlyHere");
    ASSERT_NE(local, 0);
    // The local atom is still held at this point, so the failed search shows that the tables are
    // separate.
    EXPECT_EQ(GlobalFindAtom("OnlyHere"), 0);
    DeleteAtom(local);
}

} // namespace

TEST(RegisteredMessages, SameNameGivesSameSessionWideNumber)
{
    const UINT a = RegisterWindowMessage("VtTestRegisteredMessage");
    // Differs from the first name only in case and must give the same number, as atom names do.
    const UINT b = RegisterWindowMessage("vttestregisteredmessage");
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(a, b);
    // The number is the global atom of the name, which every process of the
    // session shares.
    EXPECT_EQ(GlobalFindAtom("VtTestRegisteredMessage"), a);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
}
