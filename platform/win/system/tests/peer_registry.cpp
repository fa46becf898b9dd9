// Second process of the registry and INI concurrency tests.
//
//   vtsys_peer_registry reg TAG COUNT   writes COUNT values "TAG-i" = i
//                                       under HKCU\Software\VtPeer\Shared
//   vtsys_peer_registry ini TAG COUNT   writes COUNT keys "TAG-i" = i into
//                                       section "Shared" of peer.ini
//
// Exits 0 when every write succeeded.
#include "vtsys/winbase.h"
#include "vtsys/winreg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const std::string mode = argv[1];
    const std::string tag = argv[2];
    const int count = std::atoi(argv[3]);
    int failures = 0;
    if (mode == "reg") {
        for (int i = 0; i < count; ++i) {
            HKEY key = nullptr;
            if (RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\VtPeer\\Shared", 0, nullptr, REG_OPTION_NON_VOLATILE,
                    KEY_ALL_ACCESS, nullptr, &key, nullptr)
                != ERROR_SUCCESS) {
                ++failures;
                continue;
            }
            const std::string name = tag + "-" + std::to_string(i);
            const DWORD value = static_cast<DWORD>(i);
            if (RegSetValueEx(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value)
                != ERROR_SUCCESS)
                ++failures;
            RegCloseKey(key);
        }
    } else if (mode == "ini") {
        for (int i = 0; i < count; ++i) {
            const std::string name = tag + "-" + std::to_string(i);
            if (!WritePrivateProfileString("Shared", name.c_str(), std::to_string(i).c_str(), "peer.ini"))
                ++failures;
        }
    } else {
        return 2;
    }
    if (failures)
        std::fprintf(stderr, "%d writes failed\n", failures);
    return failures ? 1 : 0;
}
