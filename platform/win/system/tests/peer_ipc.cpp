// Second process of the shared-memory, mutex and atom tests.
//
//   shm-read NAME COUNT       prints COUNT bytes of the mapping as text
//   shm-write NAME TEXT       writes TEXT (with its terminator) at offset 0
//   shm-hold NAME SIZE TEXT   creates the mapping, writes TEXT, prints
//                             "ready" and holds it until its input closes
//   mutex-hold NAME           takes the mutex, prints "owned" and keeps it
//                             until its input closes (or it is killed)
//   mutex-wait NAME MS        prints the result of one timed wait
//   atom-add TEXT             prints the global atom of TEXT
//   atom-name ATOM            prints the name of a global atom
//
// Exit code 0 on success, 2 on a bad command line, 3 when a call failed.
#include "vtsys/winbase.h"
#include "vtsys/winshare.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

void waitForInputToClose()
{
    char buf[64];
    while (read(0, buf, sizeof buf) > 0) { }
}

void say(const std::string& line)
{
    printf("%s\n", line.c_str());
    fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string cmd = argv[1];
    const char* name = argv[2];
    if (cmd == "shm-read" && argc == 4) {
        HANDLE h = OpenFileMapping(FILE_MAP_READ, FALSE, name);
        if (!h)
            return 3;
        const char* view = static_cast<const char*>(MapViewOfFile(h, FILE_MAP_READ, 0, 0, 0));
        if (!view)
            return 3;
        say(std::string(view, strnlen(view, static_cast<size_t>(atoi(argv[3])))));
        UnmapViewOfFile(view);
        CloseHandle(h);
        return 0;
    }
    if (cmd == "shm-write" && argc == 4) {
        HANDLE h = OpenFileMapping(FILE_MAP_WRITE, FALSE, name);
        if (!h)
            return 3;
        char* view = static_cast<char*>(MapViewOfFile(h, FILE_MAP_WRITE, 0, 0, 0));
        if (!view)
            return 3;
        memcpy(view, argv[3], strlen(argv[3]) + 1);
        UnmapViewOfFile(view);
        CloseHandle(h);
        return 0;
    }
    if (cmd == "shm-hold" && argc == 5) {
        HANDLE h = CreateFileMapping(
            INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(atoi(argv[3])), name);
        if (!h)
            return 3;
        char* view = static_cast<char*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 0));
        if (!view)
            return 3;
        memcpy(view, argv[4], strlen(argv[4]) + 1);
        say("ready");
        waitForInputToClose();
        UnmapViewOfFile(view);
        CloseHandle(h);
        return 0;
    }
    if (cmd == "mutex-hold") {
        HANDLE m = CreateMutex(nullptr, FALSE, name);
        if (!m)
            return 3;
        const DWORD r = WaitForSingleObject(m, INFINITE);
        if (r != WAIT_OBJECT_0 && r != WAIT_ABANDONED)
            return 3;
        say("owned");
        waitForInputToClose();
        ReleaseMutex(m);
        CloseHandle(m);
        return 0;
    }
    if (cmd == "mutex-wait" && argc == 4) {
        HANDLE m = OpenMutex(SYNCHRONIZE, FALSE, name);
        if (!m)
            return 3;
        const DWORD r = WaitForSingleObject(m, static_cast<DWORD>(atoi(argv[3])));
        say(std::to_string(r));
        if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED)
            ReleaseMutex(m);
        CloseHandle(m);
        return 0;
    }
    if (cmd == "atom-add") {
        const ATOM a = GlobalAddAtom(name);
        if (!a)
            return 3;
        say(std::to_string(a));
        return 0;
    }
    if (cmd == "atom-name") {
        char buf[256];
        if (!GlobalGetAtomName(static_cast<ATOM>(atoi(name)), buf, sizeof buf))
            return 3;
        say(buf);
        return 0;
    }
    return 2;
}
