// The clipboard and the global memory handles it carries.
#include "vtsys/winbase.h"
#include "vtsys/wingdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace {

// Checks global memory blocks, the clipboard that takes them over, the metafile pictures it can
// carry, and DDE calls that fail for want of an instance. The blocks for the clipboard tests are
// built here from a text; once SetClipboardData accepts one, it belongs to the clipboard, so a
// test frees only a block that was refused. The clipboard outlives a single test, which is why the
// fixture empties it after each of its own.
HGLOBAL textHandle(const char* text)
{
    // The terminator travels with the text, so "x" becomes a block of 2 bytes and readers can
    // treat the locked block as a C string.
    const size_t n = std::strlen(text) + 1;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
    std::memcpy(GlobalLock(h), text, n);
    GlobalUnlock(h);
    return h;
}

TEST(GlobalMemory, HandlesLockSizeReallocateAndFree)
{
    HGLOBAL h = GlobalAlloc(GHND, 16);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 16u);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p[i], 0) << i; // zero-initialised
    // The low bits of the flags hold the lock count, here 1 after the one GlobalLock.
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1u);
    EXPECT_EQ(GlobalHandle(p), h);
    // A locked block does not move unless the caller allows it.
    EXPECT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_ZEROINIT), nullptr);
    // FALSE has two meanings: the last lock is gone, or the call failed. The NO_ERROR checked next
    // tells that this is the first.
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    // Unlocked, the block may move while its handle stays the same, so the old address is dead and
    // has to be fetched again. Byte 63 lies in the part that was added, which is zero because of
    // GMEM_ZEROINIT.
    ASSERT_EQ(GlobalReAlloc(h, 64, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_EQ(GlobalSize(h), 64u);
    p = static_cast<unsigned char*>(GlobalLock(h));
    EXPECT_EQ(p[63], 0);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), nullptr);
    // A freed handle is no longer valid.
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalFlags(h), static_cast<UINT>(GMEM_INVALID_HANDLE));
    // GlobalFree returns null on success and the handle itself on failure.
    EXPECT_EQ(GlobalFree(h), h);

    // GPTR gives a handle as well; the address also works as a handle.
    HGLOBAL fixed = GlobalAlloc(GPTR, 8);
    void* addr = GlobalLock(fixed);
    EXPECT_NE(addr, static_cast<void*>(fixed));
    EXPECT_EQ(GlobalSize(addr), 8u);
    // LocalFree accepts what the global calls made, by its address too.
    EXPECT_EQ(LocalFree(addr), nullptr);
}

TEST(GlobalMemory, ABlockMadeLockedIsLockedOnceAndFilledThroughItsFirstByte)
{
    char* text = nullptr;
    HGLOBAL h = vtsysGlobalAllocLocked(GHND, 32, &text);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(GlobalHandle(text), h);
    EXPECT_EQ(GlobalSize(h), 32u);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1u);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(text[i], 0) << i; // GHND zero-initialises
    // The block came with one lock already held, so a single unlock brings the count to 0.
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    EXPECT_EQ(GlobalFree(h), nullptr);

    // Without a place for the address nothing is made.
    SetLastError(NO_ERROR);
    EXPECT_EQ(vtsysGlobalAllocLocked(GHND, 32, static_cast<LPVOID*>(nullptr)), nullptr);
    // The error was reset before the call, so this code can only come from the refusal.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

class ClipboardTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }
};

TEST_F(ClipboardTest, TextRoundTripAndFormats)
{
    // No window stands behind this value; it only has to come back from GetClipboardOwner.
    HWND owner = vtHandleFromId<HWND>(0x1234);
    ASSERT_TRUE(OpenClipboard(owner));
    // Emptying is what makes the window that opened the clipboard its owner, and closing it leaves
    // that owner in place.
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL h = textHandle("copied text");
    EXPECT_EQ(SetClipboardData(CF_TEXT, h), h);
    const UINT vri = RegisterClipboardFormat("Vri");
    EXPECT_GE(vri, 0xC000u);
    // Names are compared without regard to case, but as a whole: "SeqVri" gets a number of its own
    // although it ends in "Vri".
    EXPECT_EQ(RegisterClipboardFormat("VRI"), vri);
    EXPECT_NE(RegisterClipboardFormat("SeqVri"), vri);
    HGLOBAL x = textHandle("x");
    EXPECT_EQ(SetClipboardData(vri, x), x);
    EXPECT_EQ(GetClipboardData(vri), x);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(GetClipboardOwner(), owner);

    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_EQ(CountClipboardFormats(), 2);
    // Reading needs the clipboard open.
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));

    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL got = GetClipboardData(CF_TEXT);
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(got)), "copied text");
    GlobalUnlock(got);
    // The enumeration starts from 0, takes the format returned last as its next argument and ends
    // with 0. The order is that of placing: CF_TEXT, then the registered one.
    EXPECT_EQ(EnumClipboardFormats(0), static_cast<UINT>(CF_TEXT));
    EXPECT_EQ(EnumClipboardFormats(CF_TEXT), vri);
    EXPECT_EQ(EnumClipboardFormats(vri), 0u);
    char name[16];
    // The length returned leaves out the terminator, hence 3 for "Vri".
    EXPECT_EQ(GetClipboardFormatName(vri, name, sizeof name), 3);
    EXPECT_STREQ(name, "Vri");
    // Emptying frees the data the clipboard owned.
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(GlobalSize(got), 0u);
    EXPECT_EQ(CountClipboardFormats(), 0);
    CloseClipboard();
}

TEST_F(ClipboardTest, WritesNeedTheClipboardOpenByThisThread)
{
    HGLOBAL h = textHandle("x");
    EXPECT_EQ(SetClipboardData(CF_TEXT, h), nullptr);
    EXPECT_FALSE(EmptyClipboard());
    // The clipboard did not take the block, so it is still the test's to free.
    GlobalFree(h);
}

// A metafile picture on the clipboard owns its metafile: emptying the
// clipboard or replacing the picture deletes both.
TEST_F(ClipboardTest, PicturesTakeTheirMetafileWithThem)
{
    // Both handles are returned, because the metafile's can no longer be read from the block once
    // the clipboard has freed it.
    auto picture = [] {
        HDC dc = CreateMetaFile(nullptr);
        LineTo(dc, 10, 10);
        HMETAFILE mf = CloseMetaFile(dc);
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof(METAFILEPICT));
        auto* p = static_cast<METAFILEPICT*>(GlobalLock(h));
        *p = METAFILEPICT {MM_ANISOTROPIC, 100, 100, mf};
        GlobalUnlock(h);
        return std::make_pair(h, mf);
    };
    const auto [first, firstMf] = picture();
    const auto [second, secondMf] = picture();
    // Without a buffer the call returns the size needed, so above 0 means the metafile exists and
    // 0 that it has been deleted.
    ASSERT_GT(GetMetaFileBitsEx(firstMf, 0, nullptr), 0u);
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_EQ(SetClipboardData(CF_METAFILEPICT, first), first);
    // A second block for the same format replaces the first, without an EmptyClipboard between
    // them.
    ASSERT_EQ(SetClipboardData(CF_METAFILEPICT, second), second);
    EXPECT_EQ(GlobalSize(first), 0u);
    EXPECT_EQ(GetMetaFileBitsEx(firstMf, 0, nullptr), 0u);
    EXPECT_GT(GetMetaFileBitsEx(secondMf, 0, nullptr), 0u);
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(GlobalSize(second), 0u);
    EXPECT_EQ(GetMetaFileBitsEx(secondMf, 0, nullptr), 0u);
    CloseClipboard();
}

// The block a metafile picture travels in: the metafile, anisotropic, with
// the extents asked for; nothing for no metafile.
TEST(MetaFilePicture, TheBlockHoldsTheMetafileAndItsExtents)
{
    HDC dc = CreateMetaFile(nullptr);
    LineTo(dc, 10, 10);
    HMETAFILE mf = CloseMetaFile(dc);
    ASSERT_NE(mf, nullptr);
    HGLOBAL block = vtsysMetaFilePicture(mf, 2540, 1270);
    ASSERT_NE(block, nullptr);
    ASSERT_GE(GlobalSize(block), sizeof(METAFILEPICT));
    const auto* p = static_cast<const METAFILEPICT*>(GlobalLock(block));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mm, MM_ANISOTROPIC);
    EXPECT_EQ(p->xExt, 2540);
    EXPECT_EQ(p->yExt, 1270);
    EXPECT_EQ(p->hMF, mf);
    GlobalUnlock(block);
    EXPECT_GT(GetMetaFileBitsEx(mf, 0, nullptr), 0u);
    // This block never went to the clipboard, so metafile and block are released separately.
    DeleteMetaFile(mf);
    GlobalFree(block);
    EXPECT_EQ(vtsysMetaFilePicture(nullptr, 100, 100), nullptr);
}

TEST(Dde, CallsWithoutAnInstanceFail)
{
    DWORD inst = 77; // not an instance of ours: nothing to change
    EXPECT_EQ(DdeInitialize(&inst, nullptr, APPCMD_CLIENTONLY, 0), static_cast<UINT>(DMLERR_INVALIDPARAMETER));
    EXPECT_EQ(inst, 77u);
    inst = 0; // a new instance needs its callback
    EXPECT_EQ(DdeInitialize(&inst, nullptr, APPCMD_CLIENTONLY, 0), static_cast<UINT>(DMLERR_INVALIDPARAMETER));
    EXPECT_EQ(inst, 0u);
    // No call above made an instance, so inst is still 0 here.
    EXPECT_EQ(DdeConnect(inst, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(DdeClientTransaction(nullptr, 0, nullptr, nullptr, CF_TEXT, XTYP_REQUEST, 1000, nullptr), nullptr);
    EXPECT_FALSE(DdeUninitialize(inst));
}

} // namespace
