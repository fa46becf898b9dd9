/*
 * Checks the client's IPC calls through their return codes and through the shared memory record,
 * which is opened by name as another process would. The tests share process-wide IPC state, so one
 * that opens it must close it again.
 */
#include "vtmcall32.h"

#include "vtsys/winshare.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Gives 0xFFFFFFFF when no mapping exists, but 0 when one exists and cannot be viewed.
DWORD publishedWindow()
{
    HANDLE m = OpenFileMapping(FILE_MAP_READ, FALSE, "VT4IPCSharedMem");
    if (!m)
        return 0xFFFFFFFFu;
    DWORD id = 0;
    if (void* v = MapViewOfFile(m, FILE_MAP_READ, 0, 0, sizeof id)) {
        std::memcpy(&id, v, sizeof id);
        UnmapViewOfFile(v);
    }
    CloseHandle(m);
    return id;
}

int WINAPI vtmcallProgress(int, LPARAM, LPARAM, LPARAM)
{
    return 1;
}

TEST(IpcTest, InitPublishesMainWindowOnceAndCloseWithdrawsIt)
{
    HWND main = vtHandleFromId<HWND>(4242);
    EXPECT_EQ(CloseIpc(), 0); // nothing open yet
    EXPECT_EQ(InitIpc(main, vtmcallProgress), 1);
    EXPECT_EQ(publishedWindow(), 4242u);
    EXPECT_EQ(InitIpc(vtHandleFromId<HWND>(7), vtmcallProgress), 0);
    EXPECT_EQ(publishedWindow(), 4242u);

    HWND known = nullptr;
    ProgressCallback cb = nullptr;
    EXPECT_EQ(IpcInitialize(&known, &cb), 1);
    EXPECT_EQ(known, main);
    EXPECT_EQ(cb, &vtmcallProgress);

    EXPECT_NE(CloseIpc(), 0);
    EXPECT_EQ(publishedWindow(), 0xFFFFFFFFu); // the record is gone
    // Both variables still hold the earlier results, so a null here shows that the call overwrites
    // the window.
    IpcInitialize(&known, &cb);
    EXPECT_EQ(known, nullptr);
    EXPECT_EQ(InitIpc(main, vtmcallProgress), 1); // a later start publishes again
    // Without this, the record would outlive the test and later ones would start with a main
    // window known.
    CloseIpc();
}

TEST(IpcTest, ControlIpcResults)
{
    EXPECT_EQ(ControlIpc(1, 0x12345, 0), 0);
    EXPECT_EQ(ControlIpc(0, 0, 0), -65536);
    EXPECT_EQ(ControlIpc(7, 0, 0), 0);
}

TEST(IpcTest, CallMacroFuncTransportErrors)
{
    MacroRequest request {};
    request.size = MACRO_REQUEST_SIZE;
    std::strcpy(request.module, "NOSUCHTOOL");
    std::strcpy(request.procedure, "MacroExecFunction");
    // No main window answers the module request.
    EXPECT_EQ(CallMacroFunc(nullptr, 0, &request, nullptr), MCR_NO_MODULE);
    EXPECT_EQ(CallMacroFunc(nullptr, 987654, nullptr, nullptr), MCR_BAD_PACKET);
    // Only the size differs from the request that got MCR_NO_MODULE above.
    request.size = 512;
    EXPECT_EQ(CallMacroFunc(nullptr, 0, &request, nullptr), MCR_BAD_RECORD);
    EXPECT_EQ(VtMenuEdSet(8, 0, nullptr), -7);
    EXPECT_EQ(VtMenuEdGet(0, 0, nullptr), -7);
}

} // namespace
