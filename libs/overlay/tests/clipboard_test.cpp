// Copy, cut, paste and clear of overlay objects through the clipboard.
#include "storage_internal.h"

#include "ksovr50/graphrect.h"
#include "ksovr50/graphtext.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Makes a rectangle 10 wide and 8 high with its first corner at (x, y). The position is set first,
// because handle 5, the opposite corner, is then dragged to an absolute point. The tests never
// delete the result themselves.
CkGraphObj* addClipBox(CkGraphOverlay& overlay, int x, int y)
{
    CkGraphObj* box = overlay.CreateObj(RUNTIME_CLASS(CkGraphObjRect), 0, FALSE);
    overlay.AddObj(box);
    box->MoveObjTo(CPoint(x, y), FALSE, FALSE);
    box->MoveHandleTo(5, CPoint(x + 10, y + 8), FALSE, FALSE);
    box->CreationDone(TRUE);
    return box;
}

// Copies the bytes out while the block is locked, since the handle stays the clipboard's and may
// not be used after closing. An empty result means either that the clipboard could not be opened
// or that it holds nothing in this format.
std::vector<uint8_t> clipboardBlock(UINT format)
{
    std::vector<uint8_t> out;
    if (!OpenClipboard(nullptr))
        return out;
    if (HANDLE h = GetClipboardData(format)) {
        const auto* p = static_cast<const uint8_t*>(GlobalLock(h));
        out.assign(p, p + GlobalSize(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    return out;
}

// Replaces everything on the clipboard with one block. After SetClipboardData the system owns the
// memory, so it is not freed here. The assertion leaves only this helper; the calling test goes
// on.
void putBlock(UINT format, const std::vector<uint8_t>& bytes)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    SetClipboardData(format, h);
    CloseClipboard();
}

// The toolbar string becomes part of the registered name, so overlays built with the same string
// share a format. The overload taking a number must reach the same format: 7 stands for "OVR=7".
TEST(ClipboardFormat, IsNamedAfterTheToolbar)
{
    CkGraphOverlay overlay("OVR=7", nullptr);
    char name[64] = {};
    const UINT format = overlay.GetClipboardFormat();
    ASSERT_NE(format, 0u);
    GetClipboardFormatName(format, name, sizeof name);
    EXPECT_STREQ(name, "CkGraphOverlay::OVR=7");
    EXPECT_EQ(CkGraphOverlay::GetClipboardFormat(7), format);
    EXPECT_NE(CkGraphOverlay::GetClipboardFormat("Other"), format);
}

TEST(ClipboardPaste, ALabelledObjectArrivesWithFreshIdsAndItsLabel)
{
    CkGraphOverlay from("OVR=701", nullptr);
    // Two boxes made first push the copied box's id ahead of the ids in the target overlay, which
    // makes only one box before the paste.
    addClipBox(from, 1, 1);
    addClipBox(from, 2, 2);
    CkGraphObj* box = addClipBox(from, 20, 20);
    box->ModifyStyle(0, GOS_LABEL_TOPRIGHT);
    ASSERT_NE(box->GetLabelObj(), nullptr);
    from.Select(box, FALSE);
    EXPECT_TRUE(from.EditCopy_OnUpdate());
    from.EditCopy();

    CkGraphOverlay to("OVR=701", nullptr);
    CkGraphObj* mine = addClipBox(to, 5, 5);
    ASSERT_TRUE(to.EditPaste_OnUpdate());
    to.EditPaste();
    // The count is 2 because GO_NOLABELS leaves out the pasted label. The pasted box is at index
    // 1, behind the one already there.
    ASSERT_EQ(to.GetObjCount(GO_NOLABELS), 2);
    CkGraphObj* pasted = to.GetObjectA(GO_NOLABELS, 1);
    EXPECT_NE(pasted->GetID(), mine->GetID());
    EXPECT_GT(pasted->GetID(), mine->GetID());
    CkGraphObjText* label = pasted->GetLabelObj();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(pasted->GetLabelID(), label->GetID());
    EXPECT_NE(label->GetID(), pasted->GetID());
    // The label is numbered after its box, so it holds the last id the overlay has given out.
    EXPECT_EQ(label->GetID(), to.GetIDCounter());
    EXPECT_TRUE(to.IsSelected(pasted));
    EXPECT_EQ(to.GetSelList().size(), 1u) << "the label is not selected";
    EXPECT_EQ(pasted->GetPosition().x, box->GetPosition().x);
    EXPECT_EQ(pasted->GetPosition().y, box->GetPosition().y);

    // Another toolbar string means another clipboard format, so the update check finds nothing
    // although the block is still there.
    CkGraphOverlay other("OVR=702", nullptr);
    EXPECT_FALSE(other.EditPaste_OnUpdate());
}

// A labelled object followed by something that is not a label keeps no
// label; a stray label or a default on the clipboard is never pasted.
TEST(ClipboardPaste, OnlyARealLabelIsLinked)
{
    CkGraphOverlay source("OVR=703", nullptr);
    CkGraphObj* a = addClipBox(source, 1, 1);
    CkGraphObj* b = addClipBox(source, 30, 3);
    a->ModifyStyle(0, GOS_LABEL_TOPRIGHT);
    CkGraphObj* label = a->GetLabelObj();
    ASSERT_NE(label, nullptr);
    // a (labelled), b, then a's label alone at the end.
    putBlock(source.GetClipboardFormat(), ksovr::writeClipboardBlock({a, b, label}));
    CkGraphOverlay to("OVR=703", nullptr);
    // Reading finds b directly behind a, where a's label would have to be, so a loses its label
    // link. The label at the end follows b, which has none, and is dropped: three objects written,
    // two pasted.
    to.EditPaste();
    EXPECT_EQ(to.GetObjCount(GO_ALL), 2);
    for (int i = 0; i < to.GetObjCount(GO_ALL); ++i) {
        CkGraphObj* obj = to.GetObjectA(GO_ALL, i);
        EXPECT_FALSE(obj->IsCategory(CAT_LABEL));
        EXPECT_EQ(obj->GetLabelID(), 0);
    }
}

TEST(ClipboardPaste, ADamagedBlockLeavesTheOverlayAsItWas)
{
    CkGraphOverlay source("OVR=704", nullptr);
    std::vector<CkGraphObj*> objs {addClipBox(source, 1, 1), addClipBox(source, 3, 3), addClipBox(source, 5, 5)};
    const std::vector<uint8_t> good = ksovr::writeClipboardBlock(objs);
    CkGraphOverlay to("OVR=704", nullptr);
    CkGraphObj* mine = addClipBox(to, 9, 9);
    to.Select(mine, FALSE);
    const long counter = to.GetIDCounter();
    // Cuts the block at each length from one byte up to one short of the whole. Selection and id
    // counter are checked besides the count, because a successful paste changes all three; a
    // refused one may not even use up an id.
    for (size_t n = 1; n < good.size(); ++n) {
        putBlock(to.GetClipboardFormat(), std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)));
        to.EditPaste();
        ASSERT_EQ(to.GetObjCount(GO_ALL), 1) << n;
        ASSERT_TRUE(to.IsSelected(mine));
        ASSERT_EQ(to.GetIDCounter(), counter);
    }
    // The uncut block adds its three boxes to the one present, which shows that the refusals above
    // came from the cutting alone.
    putBlock(to.GetClipboardFormat(), good);
    to.EditPaste();
    EXPECT_EQ(to.GetObjCount(GO_ALL), 4);
}

TEST(ClipboardBlock, ForeignAndRepeatedObjectsAreRefusedWithWords)
{
    CkGraphOverlay source("OVR=705", nullptr);
    CkGraphObj* a = addClipBox(source, 1, 1);
    std::vector<CkGraphObj*> got;
    std::string why;
    // The same object twice is a back reference the second time.
    std::vector<uint8_t> twice = ksovr::writeClipboardBlock({a, a});
    EXPECT_FALSE(ksovr::readClipboardBlock(twice.data(), twice.size(), got, why));
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(why.empty());
    // An overlay is not an object of an overlay.
    std::vector<uint8_t> foreign;
    {
        // Written by hand as a count of one and then the overlay itself, in a scope of its own so
        // that the archive is closed and gone before its bytes are read.
        appfw::Archive out(foreign);
        out.WriteCount(1);
        out.WriteObject(&source);
        out.Close();
    }
    EXPECT_FALSE(ksovr::readClipboardBlock(foreign.data(), foreign.size(), got, why));
    // A count far beyond the bytes.
    const uint8_t huge[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0};
    EXPECT_FALSE(ksovr::readClipboardBlock(huge, sizeof huge, got, why));
    EXPECT_TRUE(got.empty());
}

TEST(ClipboardCut, CopiesThenClearsEvenUndeletableObjects)
{
    CkGraphOverlay overlay("OVR=706", nullptr);
    CkGraphObj* a = addClipBox(overlay, 1, 1);
    CkGraphObj* b = addClipBox(overlay, 4, 4);
    // Takes the deletable style away from b; the cut must still remove it together with a.
    b->ModifyStyle(GOS_DELETABLE, 0);
    overlay.Select(a, FALSE);
    overlay.Select(b, TRUE);
    overlay.EditCut();
    EXPECT_EQ(overlay.GetObjCount(GO_ALL), 0);
    EXPECT_FALSE(overlay.EditCut_OnUpdate());
    std::vector<CkGraphObj*> got;
    std::string why;
    const std::vector<uint8_t> block = clipboardBlock(overlay.GetClipboardFormat());
    ASSERT_TRUE(ksovr::readClipboardBlock(block.data(), block.size(), got, why)) << why;
    EXPECT_EQ(got.size(), 2u);
    // Objects read straight from a block belong to no overlay, so the caller has to delete them.
    for (CkGraphObj* obj : got)
        delete obj;
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB)) << "a picture goes beside the objects";
}

} // namespace
