// The other process of the macro message tests: it sends one message to a
// window of the test process, as a separate program would.
//
//   macromsg_peer CLASS MESSAGE WPARAM LPARAM   prints the result
//
// Exit status: 0 sent, 1 bad arguments, 3 no such window, 4 no answer.
#include <vtsys/winuser.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 5)
        return 1;
    HWND window = FindWindow(argv[1], nullptr);
    if (!window)
        return 3;
    const UINT message = static_cast<UINT>(std::strtoul(argv[2], nullptr, 0));
    const WPARAM wParam = static_cast<WPARAM>(std::strtoull(argv[3], nullptr, 0));
    const LPARAM lParam = static_cast<LPARAM>(std::strtoll(argv[4], nullptr, 0));
    DWORD_PTR result = 0;
    if (!SendMessageTimeout(window, message, wParam, lParam, SMTO_NORMAL, 10000, &result))
        return 4;
    std::printf("%ld\n", static_cast<long>(result));
    return 0;
}
