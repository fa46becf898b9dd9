// Overlays stored with images: the workspace stream "StorageID=%d" holds
// exactly the archive of the attached object and brings it back; damaged
// blocks leave the image's attachment as it was.
#include "ovr_fixture.h"
#include "storage_internal.h"

#include "ksovr50/graphrect.h"
#include "ksovr50/ovrstorage.h"

#include "corimg.h"
#include "vtfile32_docio.h"
#include "vtstorage/storage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

// All attachments below go under this one tag, so that the write, the read and the lookup meet at
// the same place on an image.
constexpr int kTag = -1234;

// Owns the image handle only: the destructor frees the image and does not itself delete an
// attached object, so each test sees to that. Must not be copied, because both copies would free
// the same handle.
struct StoredImage {
    CORIMG handle = CorImgCreate(32, 32, IMC_GRAY, 0);
    ~StoredImage() { CorImgFree(handle); }
};

void attach(CORIMG image, CObject* object)
{
    ovrtest::attachObject(image, object, kTag);
}

CObject* attached(CORIMG image)
{
    return ovrtest::attachedObject(image, kTag);
}

// Gives each box its own position and pen width, so that a lost, swapped or repeated object shows
// in a comparison. A count of 3 puts boxes at (2,3), (3,4) and (4,5) with pen widths 1, 2 and 3.
std::unique_ptr<CkGraphOverlay> overlayWithObjects(int count)
{
    auto overlay = std::make_unique<CkGraphOverlay>("OVR=601", nullptr);
    for (int i = 0; i < count; ++i) {
        CkGraphObj* box = overlay->CreateObj(RUNTIME_CLASS(CkGraphObjRect), 0, FALSE);
        overlay->AddObj(box);
        box->MoveObjTo(CPoint(2 + i, 3 + i), FALSE, FALSE);
        box->SetPenWidth(1 + i);
    }
    return overlay;
}

// The expected bytes for a stored block. The archive writes into the local vector, so it is closed
// before the vector is returned.
std::vector<uint8_t> archiveOf(const CObject* object)
{
    std::vector<uint8_t> bytes;
    appfw::Archive out(bytes);
    out.WriteObject(object);
    out.Close();
    return bytes;
}

// Each test works on one compound file that stays open from SetUp to TearDown, so writes and reads
// go through the same storage object. The process id in the file name keeps test programs running
// side by side apart.
class WorkspaceStorage : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = std::filesystem::temp_directory_path() / ("ovr_storage_" + std::to_string(::getpid()) + ".vtw");
        m_storage = vtstg::Storage::create(m_path.string());
        ASSERT_TRUE(m_storage);
    }
    void TearDown() override
    {
        // The storage is released before its file is removed, since it works on that file.
        m_storage.reset();
        std::filesystem::remove(m_path);
    }
    // Builds a whole-file request: zeroing leaves perFrame at 0 and the window null. The handle is
    // borrowed from m_storage, so a record is good only until TearDown.
    DOCFILEIO record(CORIMG image, bool writing)
    {
        DOCFILEIO r {};
        r.handle = m_storage.get();
        r.writing = writing ? 1 : 0;
        r.image = image;
        r.frame = -1;
        return r;
    }
    // A size of zero or less gives an empty vector, so a missing stream and an empty one look the
    // same here.
    std::vector<uint8_t> stream(const char* name)
    {
        const LONG size = StdDocGetStreamSize(nullptr, m_storage.get(), name);
        std::vector<uint8_t> b(size > 0 ? static_cast<size_t>(size) : 0);
        if (size > 0)
            StdDocReadStream(nullptr, m_storage.get(), name, b.data(), size);
        return b;
    }
    std::filesystem::path m_path;
    std::unique_ptr<vtstg::Storage> m_storage;
};

TEST(StorageName, IsStorageIdWithTheNumber)
{
    CString name;
    PfxGenStorageName(name, 40101);
    EXPECT_EQ(name, "StorageID=40101");
    // The string still holds the first name, so this also checks that the old text is replaced and
    // not appended to.
    PfxGenStorageName(name, 0);
    EXPECT_EQ(name, "StorageID=0");
}

TEST_F(WorkspaceStorage, TheStreamHoldsExactlyTheArchiveAndRestoresIt)
{
    // The target starts with nothing attached, so an object found on it later can only have come
    // from the stream.
    StoredImage source, target;
    auto overlay = overlayWithObjects(3);
    attach(source.handle, overlay.get());
    DOCFILEIO w = record(source.handle, true);
    ASSERT_TRUE(PfxWriteObjectToFile(DOCFILEIO_WORKSPACE, &w, 40101, kTag));
    EXPECT_EQ(stream("StorageID=40101"), archiveOf(overlay.get()));

    DOCFILEIO r = record(target.handle, false);
    CObject* object = nullptr;
    ASSERT_TRUE(PfxReadObjectFromFile(DOCFILEIO_WORKSPACE, &r, 40101, kTag, object, RUNTIME_CLASS(CkGraphOverlay)));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(attached(target.handle), object);
    auto* back = static_cast<CkGraphOverlay*>(object);
    ASSERT_EQ(back->GetObjCount(GO_ALL), 3);
    for (int i = 0; i < 3; ++i) {
        CkGraphObj* a = overlay->GetObjectA(GO_ALL, i);
        CkGraphObj* b = back->GetObjectA(GO_ALL, i);
        EXPECT_EQ(a->GetID(), b->GetID());
        EXPECT_EQ(a->GetPosition().x, b->GetPosition().x);
        EXPECT_EQ(a->GetPosition().y, b->GetPosition().y);
        EXPECT_EQ(a->GetPenWidth(), b->GetPenWidth());
        EXPECT_GE(back->GetIDCounter(), b->GetID()) << "no later object may reuse a stored id";
    }
    // The overlay was made by the read and is not held by a smart pointer, so the test deletes it.
    delete back;
}

TEST_F(WorkspaceStorage, RefusalsWriteNothing)
{
    StoredImage image;
    auto overlay = overlayWithObjects(1);
    DOCFILEIO w = record(image.handle, true);
    EXPECT_FALSE(PfxWriteObjectToFile(DOCFILEIO_WORKSPACE, &w, 7, kTag)) << "nothing attached";
    // With an object attached, the refusals that follow must come from the kind, the per-frame
    // flag or the null record.
    attach(image.handle, overlay.get());
    EXPECT_FALSE(PfxWriteObjectToFile(3, &w, 7, kTag)) << "kind 3";
    w.perFrame = 1;
    EXPECT_FALSE(PfxWriteObjectToFile(DOCFILEIO_WORKSPACE, &w, 7, kTag)) << "per frame";
    EXPECT_FALSE(PfxWriteObjectToFile(DOCFILEIO_WORKSPACE, nullptr, 7, kTag));
    EXPECT_EQ(StdDocGetStreamSize(nullptr, m_storage.get(), "StorageID=7"), 0);
    // Starts as a non-null pointer that is never followed, so the check below proves that a
    // refused read clears it.
    CObject* object = reinterpret_cast<CObject*>(&w);
    EXPECT_FALSE(PfxReadObjectFromFile(DOCFILEIO_WORKSPACE, &w, 7, kTag, object, nullptr));
    EXPECT_EQ(object, nullptr);
}

// An object attached to the image belongs to the attachment: reading
// another one under the same tag replaces and deletes it.
struct Probe : appfw::Object {
    explicit Probe(bool* gone)
        : m_gone(gone)
    {
    }
    ~Probe() override { *m_gone = true; }
    // Belongs to the test and must outlive the probe, whose destructor writes through it.
    bool* m_gone;
};

TEST_F(WorkspaceStorage, ReattachingReleasesTheOldObjectAndDamageKeepsIt)
{
    StoredImage source, target;
    auto overlay = overlayWithObjects(2);
    attach(source.handle, overlay.get());
    DOCFILEIO w = record(source.handle, true);
    ASSERT_TRUE(PfxWriteObjectToFile(DOCFILEIO_WORKSPACE, &w, 40101, kTag));
    const std::vector<uint8_t> good = stream("StorageID=40101");

    bool gone = false;
    auto* old = new Probe(&gone);
    attach(target.handle, old);

    // A truncated block and one of another class: the attachment stays.
    const std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    // The cut block goes under id 9, which leaves the good one under 40101 for the later reads.
    ASSERT_EQ(StdDocWriteStream(
                  nullptr, m_storage.get(), "StorageID=9", truncated.data(), static_cast<LONG>(truncated.size())),
        1);
    DOCFILEIO r = record(target.handle, false);
    CObject* object = nullptr;
    EXPECT_FALSE(PfxReadObjectFromFile(DOCFILEIO_WORKSPACE, &r, 9, kTag, object, RUNTIME_CLASS(CkGraphOverlay)));
    EXPECT_EQ(object, nullptr);
    // This block is whole, so only the requested class can make the read fail.
    EXPECT_FALSE(PfxReadObjectFromFile(DOCFILEIO_WORKSPACE, &r, 40101, kTag, object, RUNTIME_CLASS(CkGraphObj)));
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(attached(target.handle), old);
    EXPECT_FALSE(gone);

    // Comes last because success deletes the probe: from here on old dangles and only the flag may
    // be looked at.
    ASSERT_TRUE(PfxReadObjectFromFile(DOCFILEIO_WORKSPACE, &r, 40101, kTag, object, RUNTIME_CLASS(CkGraphOverlay)));
    EXPECT_TRUE(gone) << "the replaced object is released";
    EXPECT_EQ(attached(target.handle), object);
    delete object;
}

// Every cut of a good block fails with words and leaks nothing.
TEST(ArchivedObjects, EveryTruncationFailsWithAReason)
{
    auto overlay = overlayWithObjects(2);
    const std::vector<uint8_t> good = archiveOf(overlay.get());
    // Lengths run from 0, an empty block, to one byte short of the whole.
    for (size_t n = 0; n < good.size(); ++n) {
        CObject* object = reinterpret_cast<CObject*>(&n);
        // Fresh for each length, so a reason left from an earlier cut cannot pass for this one.
        std::string why;
        EXPECT_FALSE(ksovr::readArchivedObject(good.data(), n, RUNTIME_CLASS(CkGraphOverlay), object, why)) << n;
        EXPECT_EQ(object, nullptr);
        EXPECT_FALSE(why.empty());
    }
    CObject* object = nullptr;
    std::string why;
    // The full length must succeed, which shows that the failures above came from the cuts and not
    // from the block.
    ASSERT_TRUE(ksovr::readArchivedObject(good.data(), good.size(), RUNTIME_CLASS(CkGraphOverlay), object, why));
    delete object;
}

} // namespace
