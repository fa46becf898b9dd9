// Second process of the clipboard tests: another program of the session
// that puts registered formats on the clipboard and reads them back.  It
// registers names of its own first, so that its numbers for the formats
// differ from the test's.
//
//   put NAME HEX [TEXT]   puts the bytes HEX under the registered format
//                         NAME (and TEXT as CF_TEXT), prints "put"
//   get NAME              prints the bytes of NAME as hex, "none" when the
//                         clipboard has no such format or it cannot be read
//   flood NAME MS         for MS milliseconds puts blocks under NAME, block
//                         k being 1000 + 97 * (k % 50) bytes of value k % 251;
//                         prints the count
//
// Exit code 0 on success, 2 on a bad command line, 3 when a call failed.
#include "vtsys/winbase.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void say(const std::string& line)
{
    printf("%s\n", line.c_str());
    fflush(stdout);
}

bool fromHex(const std::string& hex, std::vector<unsigned char>& out)
{
    if (hex.size() % 2)
        return false;
    for (size_t i = 0; i < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return true;
}

std::string toHex(const unsigned char* p, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

HGLOBAL globalOf(const void* data, size_t n)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n ? n : 1);
    if (!h)
        return nullptr;
    if (n)
        std::memcpy(GlobalLock(h), data, n);
    GlobalUnlock(h);
    return h;
}

bool put(UINT format, const std::vector<unsigned char>& bytes, const char* text)
{
    if (!OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    bool ok = SetClipboardData(format, globalOf(bytes.data(), bytes.size())) != nullptr;
    if (text)
        ok = ok && SetClipboardData(CF_TEXT, globalOf(text, std::strlen(text) + 1)) != nullptr;
    return CloseClipboard() && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string cmd = argv[1];
    for (const char* filler : {"VtPeer::First", "VtPeer::Second", "VtPeer::Third"})
        RegisterClipboardFormat(filler);
    const UINT format = RegisterClipboardFormat(argv[2]);
    if (!format)
        return 3;
    if (cmd == "put" && (argc == 4 || argc == 5)) {
        std::vector<unsigned char> bytes;
        if (!fromHex(argv[3], bytes) || !put(format, bytes, argc == 5 ? argv[4] : nullptr))
            return 3;
        say("put");
        return 0;
    }
    if (cmd == "get" && argc == 3) {
        if (!IsClipboardFormatAvailable(format) || !OpenClipboard(nullptr)) {
            say("none");
            return 0;
        }
        HANDLE h = GetClipboardData(format);
        const auto* p = h ? static_cast<const unsigned char*>(GlobalLock(h)) : nullptr;
        say(p ? toHex(p, GlobalSize(h)) : "none");
        if (p)
            GlobalUnlock(h);
        CloseClipboard();
        return 0;
    }
    if (cmd == "flood" && argc == 4) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(argv[3]));
        int k = 0;
        for (; std::chrono::steady_clock::now() < end; ++k) {
            const std::vector<unsigned char> block(
                static_cast<size_t>(1000 + 97 * (k % 50)), static_cast<unsigned char>(k % 251));
            if (!put(format, block, nullptr))
                return 3;
        }
        say(std::to_string(k));
        return 0;
    }
    return 2;
}
