// The merge of the main menu file's changes into the site's menu files.
#include "model/menu_merge.h"

#include "model/menu_folders.h"
#include "vtbase/file.h"
#include "vtbase/safefile.h"
#include "vtbase/staletemp.h"
#include "vtbase/text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <iterator>
#include <sys/stat.h>

namespace {

// A menu file holds at most 400 entries of lines of 127 characters: a file
// far larger than that is no menu file and is not read.
constexpr uint64_t kMaxMenuFileBytes = vtbase::kLargestMenuFile;

// ---- Lines ----------------------------------------------------------------
// A line with its line end: CR LF, LF CR, a lone CR or a lone LF.  A
// character 26 at the start of a line ends the text.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == '\x1A')
            break;
        size_t end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        if (end < text.size()) {
            const char first = text[end];
            ++end;
            const char pair = first == '\r' ? '\n' : '\r';
            if (end < text.size() && text[end] == pair)
                ++end;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return lines;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// The keyword of a menu file line as the reader sees it ('%' mark dropped);
// empty for a comment or a line without one.
struct LineWord {
    std::string keyword;
    bool comment = false;
    size_t after = 0; // position after the keyword
};
LineWord lineWord(const std::string& line, bool inHints)
{
    LineWord w;
    if (!line.empty() && line[0] == '#') {
        w.comment = true;
        return w;
    }
    size_t pos = 0;
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;
    if (pos < line.size() && line[pos] == '%')
        ++pos;
    size_t end = pos;
    while (end < line.size() && !isBlank(line[end]) && line[end] != ',' && !isLineEnd(line[end])
        && !(inHints && line[end] == '='))
        ++end;
    w.keyword = line.substr(pos, end - pos);
    w.after = end;
    return w;
}

bool isButtonWord(const std::string& kw)
{
    return kw == "button" || kw == "progbutton" || kw == "macrobutton" || kw == "combutton";
}

// The title of a `columnbegin` line as it follows the keyword, with its
// line end.
std::string columnTitle(const std::string& line, const LineWord& w)
{
    size_t pos = w.after;
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;
    return line.substr(pos);
}

bool isBlankLine(const std::string& line)
{
    for (char c : line)
        if (!isBlank(c) && !isLineEnd(c))
            return false;
    return true;
}

size_t firstNonBlank(const std::string& line)
{
    size_t pos = 0;
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;
    return pos < line.size() && !isLineEnd(line[pos]) ? pos : std::string::npos;
}

bool sameNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && vtbase::compareNoCase(a.c_str(), b.c_str()) == 0;
}

std::string withoutLineEnd(std::string s)
{
    while (!s.empty() && isLineEnd(s.back()))
        s.pop_back();
    return s;
}

std::string trimmed(const std::string& s)
{
    size_t a = 0;
    size_t b = s.size();
    while (a < b && (isBlank(s[a]) || isLineEnd(s[a])))
        ++a;
    while (b > a && (isBlank(s[b - 1]) || isLineEnd(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

// The name a new line gives its command (empty when it gives none).
std::string commandName(const std::string& line, bool inButtons)
{
    if (inButtons) {
        const size_t word = line.find("button");
        if (word == std::string::npos)
            return {};
        const size_t first = line.find(',', word);
        if (first == std::string::npos)
            return {};
        const size_t second = line.find(',', first + 1);
        const std::string text
            = line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        return "Button (" + trimmed(text) + ")";
    }
    std::string lower = line;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const size_t item = lower.find("item ");
    if (item == std::string::npos)
        return {};
    const size_t start = item + 5;
    const size_t comma = line.find(',', start);
    return trimmed(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
}

bool readWhole(const std::string& path, std::string& out, int* error)
{
    const int err = vtbase::readRegularFile(path, out, kMaxMenuFileBytes);
    if (err && error)
        *error = err;
    return err == 0;
}

bool fileSize(const std::string& path, long long& size)
{
    struct stat st { };
    int fd = -1;
    if (vtbase::openRegularFile(path, UINT64_MAX, fd) != 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    size = static_cast<long long>(st.st_size);
    return true;
}

std::string fileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string withSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

bool makeFolders(const std::string& folder, std::string* why)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec && !std::filesystem::is_directory(folder)) {
        if (why)
            *why = "the folder " + folder + " cannot be created: " + ec.message();
        return false;
    }
    return true;
}

std::string errorText(int err)
{
    if (err == EFBIG)
        return "the file is larger than a menu file can be (" + std::to_string(kMaxMenuFileBytes) + " bytes at most)";
    if (err == vtbase::kFileNotRegular || err == vtbase::kFileIsFolder)
        return vtbase::fileProblem(err, kMaxMenuFileBytes);
    return std::strerror(err ? err : EIO);
}

} // namespace

bool readMenuFileText(const std::string& path, std::string& text, std::string* why)
{
    int err = 0;
    if (readWhole(path, text, &err))
        return true;
    if (why)
        *why = path + " cannot be read: " + errorText(err);
    return false;
}

std::string MenuUpdatePlaces::referenceToRead() const
{
    struct stat st { };
    if (!referenceCopy.empty() && ::stat(referenceCopy.c_str(), &st) == 0)
        return referenceCopy;
    return installedReference;
}

MenuUpdatePlaces menuUpdatePlaces(const std::string& programFolder, const std::string& dataFolder)
{
    const std::string program = withSlash(programFolder);
    const std::string data = withSlash(dataFolder);
    MenuUpdatePlaces p;
    p.mainFile = program + "VTWIN32.MNU";
    p.siteFolder = program + "Resources/";
    p.userFolder = userMenuFolder(data);
    p.installedReference = program + "Resources/Reference/VTWIN32.MNU";
    p.referenceCopy = data + "Resources/Reference/VTWIN32.MNU";
    p.backupFolder = data + "Resources/Backups/";
    return p;
}

std::vector<MenuFileChoice> listSiteMenuFiles(const MenuUpdatePlaces& places)
{
    std::vector<MenuFileChoice> files;
    const std::string userFolder = withSlash(places.userFolder);
    for (const MenuFileFound& f : findMenuFiles(userFolder, places.siteFolder)) {
        MenuFileChoice c;
        c.path = f.userCopy ? f.path : userFolder + f.fileName;
        c.source = f.path;
        files.push_back(std::move(c));
    }
    return files;
}

MenuUpdateCheck checkMenuUpdate(const MenuUpdatePlaces& places)
{
    MenuUpdateCheck check;
    if (listSiteMenuFiles(places).empty())
        return check;
    long long mainSize = 0;
    if (!fileSize(places.mainFile, mainSize)) {
        check.mainMissing = true;
        return check;
    }
    const std::string reference = places.referenceToRead();
    long long referenceSize = 0;
    if (!fileSize(reference, referenceSize))
        return check;
    if (mainSize != referenceSize) {
        check.needed = true;
        return check;
    }
    // The same size says nothing: a hidden mark moved from one line to
    // another, or a changed letter, keeps it.  The contents decide.
    std::string mainText, referenceText;
    if (!readWhole(places.mainFile, mainText, nullptr)) {
        check.mainMissing = true;
        return check;
    }
    if (!readWhole(reference, referenceText, nullptr))
        return check;
    check.needed = mainText != referenceText;
    return check;
}

MenuUpdateScan collectMenuUpdateBlocks(const std::string& mainText, const std::string& referenceText)
{
    const std::vector<std::string> fresh = splitLines(mainText);
    const std::vector<std::string> ref = splitLines(referenceText);
    MenuUpdateScan scan;
    bool inColumn = false;
    bool inButtons = false;
    bool inHints = false;
    std::string title;
    std::string previous;      // the reference line before the current one
    bool previousQuiet = true; // it is blank, a comment or a separator (or there is none)
    bool named = false;

    bool open = false;
    bool anchored = false;
    MenuUpdateBlock block;
    size_t i = 0;
    size_t j = 0;
    LineWord refWord;
    while (i < fresh.size() && j < ref.size()) {
        const std::string& line = fresh[i];
        const std::string& refLine = ref[j];
        if (!open) {
            // The reference line's own effect: an `endcolumn` ends the
            // column at once, the first button line opens the section.
            refWord = lineWord(refLine, inHints);
            if (refWord.keyword == "endcolumn")
                inColumn = false;
            if (isButtonWord(refWord.keyword))
                inButtons = true;
        }
        if (line == refLine) {
            if (open) {
                if (!anchored) {
                    block.anchor = refLine;
                    block.anchorFollows = 1;
                }
                scan.blocks.push_back(block);
                open = false;
            }
        } else {
            if (!named && refWord.keyword != "columnbegin") {
                const size_t mark = firstNonBlank(line);
                if (mark == std::string::npos || line[mark] != '%') {
                    scan.firstCommand = commandName(line, inButtons);
                    named = !scan.firstCommand.empty();
                }
            }
            if (open) {
                block.lines += line;
                ++i;
                continue;
            }
            block = MenuUpdateBlock();
            block.lines = line;
            block.inButtons = inButtons ? 1 : 0;
            if (!inButtons)
                block.column = title;
            anchored = false;
            bool single = false;
            const size_t a = firstNonBlank(line);
            const size_t b = firstNonBlank(refLine);
            if ((inColumn || inButtons) && a != std::string::npos && b != std::string::npos
                && ((line[a] == '%') != (refLine[b] == '%'))) {
                const std::string x = line.substr(line[a] == '%' ? a + 1 : a);
                const std::string y = refLine.substr(refLine[b] == '%' ? b + 1 : b);
                if (x == y) {
                    block.anchor = refLine;
                    single = true;
                } else if (!inButtons) {
                    const size_t ax = line.find('&');
                    const size_t ay = refLine.find('&');
                    if (ax != std::string::npos && ay != std::string::npos && ax + 1 < line.size()
                        && line.compare(ax + 1, std::string::npos, refLine, ay + 1, std::string::npos) == 0) {
                        block.anchor = std::string("&") + line[ax + 1];
                        single = true;
                    }
                }
            }
            if (single) {
                block.replacesLine = 1;
                scan.blocks.push_back(block);
            } else {
                open = true;
                if (inColumn || inButtons) {
                    if (!previousQuiet) {
                        block.anchor = previous;
                        anchored = true;
                    }
                } else if (refWord.keyword == "endcolumn") {
                    block.anchor = previous;
                    anchored = true;
                } else {
                    block.anchor = title;
                    block.anchorIsColumn = 1;
                    anchored = true;
                }
                ++i;
                continue;
            }
        }
        // Both files move on: the reference line is behind the walk now.
        if (refWord.keyword == "columnbegin") {
            inColumn = true;
            title = columnTitle(refLine, refWord);
        }
        if (refWord.keyword == "hintsbegin")
            inHints = true;
        else if (refWord.keyword == "endhints")
            inHints = false;
        previous = refLine;
        previousQuiet = isBlankLine(refLine) || refWord.comment || refWord.keyword == "separator";
        ++i;
        ++j;
    }
    return scan;
}

std::string applyMenuUpdateBlocks(const std::string& siteText, const std::vector<MenuUpdateBlock>& blocks, int* placed)
{
    // The site file is copied as it is: its text past a character 26 too.
    const std::vector<std::string> lines = splitLines(siteText);
    size_t covered = 0;
    for (const std::string& l : lines)
        covered += l.size();
    const std::string tail = siteText.substr(std::min(covered, siteText.size()));

    std::string out;
    out.reserve(siteText.size() + 256);
    std::vector<size_t> starts; // where each site line written so far begins in `out`
    size_t next = 0;
    size_t firstFree = 0; // the first site line after the last block placed
    // New lines held back until the site lines they follow are written.
    std::string deferred;
    size_t deferredAfter = std::string::npos;
    std::vector<std::string> titles; // titles of the columns passed so far
    bool buttonsSeen = false;
    bool inHints = false;
    auto writeSiteLine = [&](size_t i, const std::string& text) {
        starts.push_back(out.size());
        out += text;
        if (i == deferredAfter) {
            out += deferred;
            deferred.clear();
            deferredAfter = std::string::npos;
        }
    };
    // A new line is already in the site file when a site line there holds
    // the same text: inserting it again would show the command twice.
    auto sameLine = [](const std::string& a, const std::string& b) { return trimmed(a) == trimmed(b); };
    auto joined = [](const std::vector<std::string>& ls, size_t from, size_t to) {
        std::string t;
        for (size_t k = from; k < to; ++k)
            t += ls[k];
        return t;
    };
    // The block's lines after site line i: those the next site lines already
    // hold, in order, are not written again; the rest follow them.
    auto insertAfter = [&](size_t i, const MenuUpdateBlock& b) {
        const std::vector<std::string> fresh = splitLines(b.lines);
        size_t held = 0;
        if (deferredAfter == std::string::npos)
            while (held < fresh.size() && i + 1 + held < lines.size() && sameLine(lines[i + 1 + held], fresh[held]))
                ++held;
        const std::string rest = joined(fresh, held, fresh.size());
        if (held == 0)
            out += rest;
        else if (!rest.empty()) {
            deferred = rest;
            deferredAfter = i + held;
        }
    };
    // The block's lines before site line i: those the site lines just
    // before it already hold are not written again; the rest go before them.
    auto insertBefore = [&](size_t i, const MenuUpdateBlock& b) {
        const std::vector<std::string> fresh = splitLines(b.lines);
        size_t held = 0;
        while (held < fresh.size() && i >= firstFree + held + 1
            && sameLine(lines[i - 1 - held], fresh[fresh.size() - 1 - held]))
            ++held;
        const std::string rest = joined(fresh, 0, fresh.size() - held);
        if (held == 0) {
            out += rest;
            return;
        }
        const size_t at = starts[i - held];
        out.insert(at, rest);
        for (size_t k = i - held; k < starts.size(); ++k)
            starts[k] += rest.size();
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const LineWord w = lineWord(line, inHints);
        if (w.keyword == "hintsbegin")
            inHints = true;
        else if (w.keyword == "endhints")
            inHints = false;
        if (isButtonWord(w.keyword))
            buttonsSeen = true;
        // A column counts as found after its `columnbegin` line.
        struct TitleAfter {
            std::vector<std::string>& titles;
            std::string title;
            ~TitleAfter()
            {
                if (!title.empty())
                    titles.push_back(title);
            }
        } titleAfter {titles, w.keyword == "columnbegin" ? columnTitle(line, w) : std::string()};
        if (next >= blocks.size()) {
            writeSiteLine(i, line);
            continue;
        }
        const MenuUpdateBlock& b = blocks[next];
        auto columnSeen = [&] {
            if (b.column.empty())
                return true;
            return std::any_of(
                titles.begin(), titles.end(), [&](const std::string& t) { return sameNoCase(t, b.column); });
        };
        auto placedAt = [&] {
            ++next;
            firstFree = i + 1;
        };
        if (w.keyword == "columnbegin" && sameNoCase(line, b.anchor)) {
            writeSiteLine(i, line);
            insertAfter(i, b);
            placedAt();
            continue;
        }
        if (b.anchorIsColumn) {
            writeSiteLine(i, line);
            if (w.keyword == "endcolumn" && columnSeen()) {
                insertAfter(i, b);
                placedAt();
            }
            continue;
        }
        const bool sectionFound = b.inButtons ? buttonsSeen : columnSeen();
        bool matches = sectionFound && sameNoCase(line, b.anchor);
        if (sectionFound && !matches && b.replacesLine && !b.anchor.empty())
            matches = line.find(b.anchor, 1) != std::string::npos;
        if (!matches) {
            writeSiteLine(i, line);
            continue;
        }
        if (b.replacesLine) {
            writeSiteLine(i, b.lines);
        } else if (b.anchorFollows) {
            insertBefore(i, b);
            writeSiteLine(i, line);
        } else {
            writeSiteLine(i, line);
            insertAfter(i, b);
        }
        placedAt();
    }
    out += tail;
    if (placed)
        *placed = static_cast<int>(next);
    return out;
}

std::string menuBackupPath(const std::string& backupFolder, const std::string& file)
{
    const std::string base = withSlash(backupFolder) + fileNameOf(file);
    for (int n = 1;; ++n) {
        const std::string candidate = base + "." + std::to_string(n);
        struct stat st { };
        if (::lstat(candidate.c_str(), &st) != 0)
            return candidate;
    }
}

MenuMergeReport mergeMenuUpdates(const std::vector<MenuUpdateBlock>& blocks, const std::vector<MenuFileChoice>& files,
    const std::string& backupFolder)
{
    MenuMergeReport report;
    for (const MenuFileChoice& f : files) {
        if (!f.selected)
            continue;
        // The installed file of the program folder is only read; what is
        // written is the user's copy.
        const std::string& source = f.source.empty() ? f.path : f.source;
        std::string text;
        int err = 0;
        if (!readWhole(source, text, &err)) {
            report.failures.push_back({f.path, source + " cannot be read: " + errorText(err)});
            continue;
        }
        // The backup comes first; a backup that cannot be made does not
        // stop the merge.
        if (makeFolders(backupFolder, nullptr)) {
            vtbase::SafeFileOptions once;
            once.replace = false;
            (void)vtbase::writeFileSafely(menuBackupPath(backupFolder, f.path), text, once);
        }
        if (vtbase::isWriteProtected(f.path)) {
            report.failures.push_back({f.path, "it is a read-only file"});
            continue;
        }
        int placed = 0;
        const std::string merged = applyMenuUpdateBlocks(text, blocks, &placed);
        // A file the blocks leave as it is is not written: an installed file
        // gets no user's copy that would hide its later versions.
        if (merged != text) {
            std::string why;
            if (!makeFolders(vtbase::SafeFile::folderOf(f.path), &why)) {
                report.failures.push_back({f.path, why});
                continue;
            }
            if (const int werr = vtbase::writeFileSafely(f.path, merged)) {
                report.failures.push_back({f.path, "it cannot be rewritten: " + errorText(werr)});
                continue;
            }
            report.merged.push_back(f.path);
        }
        if (placed < static_cast<int>(blocks.size())) {
            MenuMergeShortfall s;
            s.path = f.path;
            s.placed = placed;
            for (size_t k = static_cast<size_t>(placed); k < blocks.size(); ++k)
                s.missed.push_back(describeMenuUpdateBlock(blocks[k]));
            report.shortfalls.push_back(std::move(s));
        }
    }
    return report;
}

bool refreshMenuReference(const MenuUpdatePlaces& places, std::string* why)
{
    std::string text;
    int err = 0;
    if (!readWhole(places.mainFile, text, &err)) {
        if (why)
            *why = "the main menu file " + places.mainFile + " cannot be read: " + errorText(err);
        return false;
    }
    const std::string folder = vtbase::SafeFile::folderOf(places.referenceCopy);
    if (!makeFolders(folder, why))
        return false;
    if (const int werr = vtbase::writeFileSafely(places.referenceCopy, text)) {
        if (why)
            *why = "the reference copy " + places.referenceCopy + " cannot be written: " + errorText(werr);
        return false;
    }
    return true;
}

std::string describeMenuUpdateBlock(const MenuUpdateBlock& block)
{
    std::string first = trimmed(splitLines(block.lines).empty() ? std::string() : splitLines(block.lines).front());
    std::string anchor = trimmed(withoutLineEnd(block.anchor));
    std::string where;
    if (block.anchorIsColumn)
        where = "after the column " + anchor;
    else if (block.replacesLine)
        where = "in place of " + anchor;
    else if (block.anchorFollows)
        where = "before " + anchor;
    else
        where = "after " + anchor;
    return "\"" + first + "\" (" + where + ")";
}
