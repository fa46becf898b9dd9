// Mutexes: recursion, timed waits and abandonment, within a process and
// between two processes.
#include "peer_ipc_process.h"

#include "vtsys/winbase.h"
#include "vtsys/winshare.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// Checks who may take, retake and release a mutex, and what the next waiter is told when an owner
// ends without releasing. Threads of this process cover the rules for named and unnamed mutexes
// alike; processes started from kPeer cover sharing by name. A peer reports through lines on its
// output, and reading such a line is also how a test knows that the peer has reached a given
// state.
constexpr const char* kPeer = "vtsys_peer_ipc";

// Tries the mutex as a stranger, since the calling thread would simply be let in again if it owned
// it. Whatever was acquired is released before the thread ends; otherwise the probe itself would
// abandon the mutex and change the next result.
DWORD waitOnOtherThread(HANDLE m, DWORD ms)
{
    DWORD r = WAIT_FAILED;
    std::thread([&] {
        r = WaitForSingleObject(m, ms);
        if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED)
            ReleaseMutex(m);
    }).join();
    return r;
}

// The parameter is the mutex name, with nullptr for an unnamed one.
class MutexKinds : public testing::TestWithParam<const char*> { };

TEST_P(MutexKinds, RecursiveForTheOwnerAndClosedToOtherThreads)
{
    HANDLE m = CreateMutex(nullptr, TRUE, GetParam());
    ASSERT_NE(m, nullptr);
    // Creating with TRUE was the first acquisition; this wait and the next are the second and
    // third. An owner never blocks, so even INFINITE returns at once.
    EXPECT_EQ(WaitForSingleObject(m, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(m, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(waitOnOtherThread(m, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(waitOnOtherThread(m, 30), static_cast<DWORD>(WAIT_TIMEOUT));

    // Three acquisitions, three releases; the fourth is refused.
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_TRUE(ReleaseMutex(m));
    // Two of three acquisitions are given back, so the mutex is still closed to others.
    EXPECT_EQ(waitOnOtherThread(m, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    EXPECT_EQ(waitOnOtherThread(m, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_TRUE(CloseHandle(m));
}

TEST_P(MutexKinds, ThreadEndingAsOwnerAbandonsIt)
{
    HANDLE m = CreateMutex(nullptr, FALSE, GetParam());
    ASSERT_NE(m, nullptr);
    // The thread takes the mutex and ends without a release. The join makes sure it has ended
    // before the wait below.
    std::thread([&] { EXPECT_EQ(WaitForSingleObject(m, 0), static_cast<DWORD>(WAIT_OBJECT_0)); }).join();
    EXPECT_EQ(WaitForSingleObject(m, 1000), static_cast<DWORD>(WAIT_ABANDONED));
    // Whoever got it abandoned owns it normally afterwards.
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_EQ(WaitForSingleObject(m, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_TRUE(ReleaseMutex(m));
    CloseHandle(m);
}

// The label is chosen by testing the pointer, because a std::string cannot be made from the null
// name.
INSTANTIATE_TEST_SUITE_P(NamedAndUnnamed, MutexKinds, testing::Values("VT6AppSharedMutex", nullptr),
    [](const auto& info) { return std::string(info.param ? "Named" : "Unnamed"); });

TEST(NamedMutex, SecondCreateOpensItWithoutTakingIt)
{
    HANDLE first = CreateMutex(nullptr, TRUE, "StartupMutex");
    ASSERT_NE(first, nullptr);
    // Read directly after the create: the last error is what tells a new mutex from an opened one,
    // as both calls return a handle.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE second = CreateMutex(nullptr, TRUE, "StartupMutex");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

    // Another process has to ask, because this thread owns the mutex and would be granted it
    // again. The peer prints the result of its wait as a number.
    PeerProcess held(kPeer, {"mutex-wait", "StartupMutex", "0"});
    EXPECT_EQ(held.readLine(), std::to_string(WAIT_TIMEOUT));
    held.wait();
    ASSERT_TRUE(ReleaseMutex(first)); // the only acquisition: the second create took nothing
    PeerProcess free(kPeer, {"mutex-wait", "StartupMutex", "0"});
    EXPECT_EQ(free.readLine(), std::to_string(WAIT_OBJECT_0));
    free.wait();
    CloseHandle(second);
    CloseHandle(first);
}

TEST(NamedMutex, TimedWaitAgainstAnotherProcess)
{
    PeerProcess holder(kPeer, {"mutex-hold", "VT6AppSharedMutex"});
    // Until this line arrives the peer may not own the mutex yet, and the timeouts below would
    // prove nothing.
    ASSERT_EQ(holder.readLine(), "owned");
    HANDLE m = OpenMutex(SYNCHRONIZE, FALSE, "VT6AppSharedMutex");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(WaitForSingleObject(m, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(m, 50), static_cast<DWORD>(WAIT_TIMEOUT));

    holder.closeInput(); // the peer releases and ends
    // The 20 seconds are only an upper limit for a slow machine; the wait ends as soon as the peer
    // lets go.
    EXPECT_EQ(WaitForSingleObject(m, 20000), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(holder.wait(), 0);
    EXPECT_TRUE(ReleaseMutex(m));
    CloseHandle(m);
}

TEST(NamedMutex, KilledHolderAbandonsItToTheNextOwner)
{
    // This handle is opened before the peer starts and stays open, so the mutex outlives the
    // killed process and can report the abandonment.
    HANDLE m = CreateMutex(nullptr, FALSE, "AbandonedMutex");
    ASSERT_NE(m, nullptr);
    PeerProcess holder(kPeer, {"mutex-hold", "AbandonedMutex"});
    ASSERT_EQ(holder.readLine(), "owned");
    EXPECT_EQ(WaitForSingleObject(m, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    holder.kill9();
    holder.wait();
    EXPECT_EQ(WaitForSingleObject(m, 20000), static_cast<DWORD>(WAIT_ABANDONED));
    EXPECT_TRUE(ReleaseMutex(m));

    // A new process gets it normally.
    PeerProcess next(kPeer, {"mutex-wait", "AbandonedMutex", "0"});
    // Abandonment is reported once: after the release above, the next owner sees an ordinary
    // acquisition.
    EXPECT_EQ(next.readLine(), std::to_string(WAIT_OBJECT_0));
    next.wait();
    CloseHandle(m);
}

TEST(NamedMutex, OpeningAMissingMutexFails)
{
    EXPECT_EQ(OpenMutex(SYNCHRONIZE, FALSE, "NoSuchMutex"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A mapping of the same name is another object.
    HANDLE map = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, "NoSuchMutex");
    EXPECT_EQ(OpenMutex(SYNCHRONIZE, FALSE, "NoSuchMutex"), nullptr);
    // A mapping is not something to wait on or release, so its valid handle is refused by both
    // mutex calls.
    EXPECT_EQ(WaitForSingleObject(map, 0), static_cast<DWORD>(WAIT_FAILED));
    EXPECT_FALSE(ReleaseMutex(map));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(map);
}

} // namespace
