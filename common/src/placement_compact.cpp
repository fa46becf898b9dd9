// Shortening paths and file names for display (captions, recent-file
// menus).  Both '\' and '/' separate folders: names from the system's own
// files use '\', names of this platform '/'.
#include "vtutil/placement.h"

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr size_t kMaxShown = COMPACT_PATH_SIZE - 1; // 49 characters
constexpr size_t kDirBudget = kMaxShown - 4;        // room left beside the "...\" marker

bool isSep(char c)
{
    return c == '\\' || c == '/';
}

size_t lastSep(std::string_view s)
{
    for (size_t i = s.size(); i-- > 0;)
        if (isSep(s[i]))
            return i;
    return std::string_view::npos;
}

// Length of the part of a path that is always shown whole when possible:
// "\\server\" of a UNC path, a leading separator, or "C:\".
size_t prefixLength(std::string_view p, bool& unc)
{
    unc = false;
    if (p.size() >= 3 && isSep(p[0]) && isSep(p[1]) && !isSep(p[2])) {
        for (size_t i = 2; i < p.size(); ++i)
            if (isSep(p[i])) {
                unc = true;
                return i + 1;
            }
        return 0; // a bare server name: nothing to keep apart
    }
    if (!p.empty() && isSep(p[0]))
        return 1;
    if (p.size() >= 3 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' && isSep(p[2]))
        return 3;
    return 0;
}

// An extension of 8 or more characters (dot included) is shown as its first
// 7 characters and "...", 10 characters in all.
std::string shownExtension(std::string_view ext)
{
    if (ext.size() >= 8)
        return std::string(ext.substr(0, 7)) + "...";
    return std::string(ext);
}

void copyOut(const std::string& s, LPSTR out, size_t size)
{
    const size_t n = s.size() < size ? s.size() : size - 1;
    std::memcpy(out, s.data(), n);
    out[n] = '\0';
}

} // namespace

VT_EXPORT int CompactFilePath(LPCSTR pathText, LPSTR out)
{
    if (!out)
        return 0;
    if (!pathText) {
        out[0] = '\0';
        return 0;
    }
    std::string_view path(pathText);
    if (path.size() < kMaxShown) {
        std::string whole(path);
        if (!whole.empty() && whole.back() == '.')
            whole.pop_back();
        copyOut(whole, out, COMPACT_PATH_SIZE);
        return static_cast<int>(path.size());
    }
    std::memset(out, 0, COMPACT_PATH_SIZE);

    // Left-out folders are marked with the path's own separator.
    const char sep = path.find('/') != std::string_view::npos && path.find('\\') == std::string_view::npos ? '/' : '\\';
    const std::string marker = std::string("...") + sep;
    std::string_view body = path;
    if (body.back() == '.')
        body.remove_suffix(1); // a dot that ends the path is no extension
    bool unc = false;
    const size_t prefixLen = prefixLength(body, unc);

    // The extension is the text from the last '.' of the file name; a dot in
    // a folder name is not an extension.
    const size_t sepPos = lastSep(body);
    size_t extStart = body.size();
    const size_t dot = body.rfind('.');
    if (dot != std::string_view::npos && (sepPos == std::string_view::npos || dot > sepPos) && dot >= prefixLen)
        extStart = dot;
    const std::string ext = shownExtension(body.substr(extStart));
    const bool extCut = ext.size() != body.size() - extStart;

    const std::string_view beforeExt = body.substr(0, extStart);
    const size_t nameSep = lastSep(beforeExt);
    const bool sepAfterPrefix = nameSep != std::string_view::npos && nameSep >= prefixLen;
    const size_t nameStart = sepAfterPrefix ? nameSep + 1 : prefixLen;
    const std::string_view name = beforeExt.substr(nameStart);
    const std::string_view prefix = body.substr(0, prefixLen);

    const size_t limit = sepAfterPrefix ? kDirBudget : kMaxShown;
    auto budget = [&](size_t prefixCount) -> long {
        return static_cast<long>(limit) - static_cast<long>(ext.size()) - static_cast<long>(prefixCount);
    };

    std::string result;
    if (static_cast<long>(name.size()) <= budget(prefixLen)) {
        // Whole trailing folders, nearest to the name first, while they fit.
        const size_t room = kDirBudget - ext.size() - prefixLen - name.size();
        size_t dirsStart = nameStart;
        while (dirsStart > prefixLen) {
            size_t start = prefixLen;
            for (size_t i = dirsStart - 1; i-- > prefixLen;)
                if (isSep(body[i])) {
                    start = i + 1;
                    break;
                }
            if (nameStart - start > room)
                break;
            dirsStart = start;
        }
        result.append(prefix);
        if (dirsStart > prefixLen)
            result.append(marker);
        result.append(body.substr(dirsStart, nameStart - dirsStart));
        result.append(name);
        result.append(ext);
    } else {
        std::string shownPrefix(prefix);
        size_t prefixCount = prefixLen;
        bool prefixCut = false;
        if (unc && prefixLen > 10) {
            shownPrefix = std::string(prefix.substr(0, 10)) + marker;
            prefixCount = 14;
            prefixCut = true;
        }
        std::string shownName(name);
        bool nameCut = false;
        if (static_cast<long>(name.size()) > budget(prefixCount)) {
            const long keep
                = static_cast<long>(limit - 3) - static_cast<long>(ext.size()) - static_cast<long>(prefixCount);
            shownName = std::string(name.substr(0, keep > 0 ? static_cast<size_t>(keep) : 0)) + "...";
            nameCut = true;
        }
        result = shownPrefix;
        if (sepAfterPrefix && (prefixCut || nameCut || extCut))
            result.append(marker);
        result.append(shownName);
        result.append(ext);
    }
    copyOut(result, out, COMPACT_PATH_SIZE);
    return static_cast<int>(result.size());
}

VT_EXPORT int CompactFileName(LPCSTR pathText, LPSTR out, int size)
{
    if (!out || size <= 0)
        return 0;
    if (!pathText) {
        out[0] = '\0';
        return 0;
    }
    std::string_view name(pathText);
    const size_t sep = lastSep(name);
    if (sep != std::string_view::npos)
        name.remove_prefix(sep + 1);
    const size_t room = static_cast<size_t>(size) - 1;
    std::string result;
    if (name.size() < room) {
        result.assign(name);
        if (!result.empty() && result.back() == '.')
            result.pop_back();
    } else {
        std::memset(out, 0, static_cast<size_t>(size));
        const size_t dot = name.rfind('.');
        const std::string_view base = dot == std::string_view::npos ? name : name.substr(0, dot);
        const std::string ext = dot == std::string_view::npos ? std::string() : shownExtension(name.substr(dot));
        if (base.size() + ext.size() <= room) {
            result.assign(base);
        } else {
            const long keep = static_cast<long>(size) - 4 - static_cast<long>(ext.size());
            result.assign(base.substr(0, keep > 0 ? static_cast<size_t>(keep) : 0));
            result.append("...");
        }
        result.append(ext);
    }
    copyOut(result, out, static_cast<size_t>(size));
    return static_cast<int>(result.size() < room ? result.size() : room);
}
