// The macro host's state and the small helpers its parts share.
#include "host_state.h"

#include "vtbase/safefile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vtbas::macrohost {

Host& host()
{
    static Host state;
    return state;
}

const vtbeng::EngineEntry* entry()
{
    return vtbas::engineModule().entry;
}

std::string withSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder;
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string fileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void copyText(LPSTR buffer, const std::string& text)
{
    const size_t n = std::min(text.size(), static_cast<size_t>(MAX_PATH - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

int box(const std::string& text, UINT style)
{
    return MessageBox(host().mainWindow, text.c_str(), kCaption, style);
}

std::string format(const char* pattern, const std::string& value)
{
    std::vector<char> out(std::strlen(pattern) + value.size() + 1);
    std::snprintf(out.data(), out.size(), pattern, value.c_str());
    return out.data();
}

bool writeFileAtomic(const std::string& path, const std::string& text)
{
    return !vtbase::isWriteProtected(path) && vtbase::writeFileSafely(path, text) == 0;
}

vtbas::EditorFrame& frame()
{
    return vtbas::editorFrame();
}

std::string displayName(const std::string& path)
{
    return fileNameOf(path);
}

} // namespace vtbas::macrohost
