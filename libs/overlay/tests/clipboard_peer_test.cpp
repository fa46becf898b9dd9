// Objects copied in one program are pasted in another, headless, through
// the clipboard the session's programs share: they arrive with fresh ids
// and keep their shapes and geometry.  The other program is this test
// binary again, running the hidden case OverlayClipboardPeer.Copy as
// VT_OVERLAY_PEER tells it, in this process's session folder.
#include "ksovr50/graphrect.h"

#include "vttest/x11.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr char kPeerToolbar[] = "OVR=731";

// The two objects the other program copies.
struct PeerShape {
    bool ellipse;
    CPoint at;
    CSize size;
};
const PeerShape kPeerCopied[] = {{false, {12, 7}, {28, 23}}, {true, {50, 40}, {17, 9}}};
// Objects the other program has made before them, so that their ids there
// are not those they get here.
constexpr int kOthersThere = 7;

CkGraphObj* addPeerShape(CkGraphOverlay& overlay, const PeerShape& s)
{
    CkGraphObj* obj
        = overlay.CreateObj(s.ellipse ? RUNTIME_CLASS(CkGraphObjEllipse) : RUNTIME_CLASS(CkGraphObjRect), 0, FALSE);
    overlay.AddObj(obj);
    obj->MoveObjTo(s.at, FALSE, FALSE);
    obj->MoveHandleTo(5, s.at + s.size, FALSE, FALSE);
    obj->CreationDone(TRUE);
    return obj;
}

// The other program: makes objects, copies the two of kPeerCopied, says
// "copied ID ID" and ends (the clipboard keeps the copy).
TEST(OverlayClipboardPeer, Copy)
{
    const char* folder = std::getenv("VT_OVERLAY_PEER");
    if (!folder)
        GTEST_SKIP() << "run as the second program of OverlayClipboardAcrossPrograms";
    // The session of the program that started this one (the test's entry
    // point gave this process a folder of its own).
    setenv("VISTREL_RUNTIME_DIR", folder, 1);
    CkGraphOverlay overlay(kPeerToolbar, nullptr);
    for (int i = 0; i < kOthersThere; ++i)
        addPeerShape(overlay, {false, {i, i}, {3, 3}});
    CkGraphObj* first = addPeerShape(overlay, kPeerCopied[0]);
    CkGraphObj* second = addPeerShape(overlay, kPeerCopied[1]);
    overlay.Select(first, FALSE);
    overlay.Select(second, TRUE);
    ASSERT_EQ(overlay.GetSelList().size(), 2u);
    overlay.EditCopy();
    std::printf("copied %ld %ld\n", first->GetID(), second->GetID());
    std::fflush(stdout);
}

TEST(OverlayClipboardAcrossPrograms, TwoObjectsPastedElsewhereGetFreshIdsAndKeepTheirGeometry)
{
    const char* session = std::getenv("VISTREL_RUNTIME_DIR");
    ASSERT_NE(session, nullptr);
    CkGraphOverlay to(kPeerToolbar, nullptr);
    const CkGraphObj* mine = addPeerShape(to, {false, {1, 1}, {4, 4}});
    addPeerShape(to, {true, {2, 2}, {4, 4}});
    const long counter = to.GetIDCounter();

    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    const std::string log = std::string(session) + "/peer.log";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    env.push_back("VT_OVERLAY_PEER=" + std::string(session));
    vttest::ChildProcess peer;
    peer.start({self, "--gtest_filter=OverlayClipboardPeer.Copy"}, env, log);
    const int status = peer.wait(30s);
    const std::string said = vttest::readFile(log);
    ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    long there[2] = {0, 0};
    const size_t at = said.find("copied ");
    ASSERT_NE(at, std::string::npos) << said;
    ASSERT_EQ(std::sscanf(said.c_str() + at, "copied %ld %ld", &there[0], &there[1]), 2) << said;

    ASSERT_TRUE(to.EditPaste_OnUpdate());
    to.EditPaste();
    ASSERT_EQ(to.GetObjCount(GO_ALL), 4);
    EXPECT_EQ(to.GetObjectA(GO_ALL, 0), mine);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        auto* pasted = static_cast<CkGraphObjRectBase*>(to.GetObjectA(GO_ALL, 2 + i));
        ASSERT_NE(pasted, nullptr);
        EXPECT_EQ(pasted->GetID(), counter + 1 + i);
        EXPECT_NE(pasted->GetID(), there[i]);
        EXPECT_TRUE(pasted->IsKindOf(
            kPeerCopied[i].ellipse ? RUNTIME_CLASS(CkGraphObjEllipse) : RUNTIME_CLASS(CkGraphObjRect)));
        EXPECT_EQ(pasted->GetPosition(), kPeerCopied[i].at);
        EXPECT_EQ(pasted->GetSize(), kPeerCopied[i].size);
        EXPECT_TRUE(to.IsSelected(pasted));
    }
    EXPECT_EQ(to.GetIDCounter(), counter + 2);
    EXPECT_EQ(there[1], there[0] + 1);
    EXPECT_GT(there[0], counter + 2) << "the ids there must differ from those here for the test to tell";

    // A program with another toolbar's overlay finds nothing to paste.
    CkGraphOverlay other("OVR=732", nullptr);
    EXPECT_FALSE(other.EditPaste_OnUpdate());
}

} // namespace
