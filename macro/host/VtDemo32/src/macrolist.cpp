// Reading macro list files: the line rule, the sections and the list lines
// (the grammar is drawn in macrolist.h).
#include "macrolist.h"

#include "vtbase/file.h"
#include "vtbase/text.h"

#include <dirent.h>

#include <algorithm>
#include <climits>

namespace vtdemo {

namespace {

// The lines of a list file.  A line ends at the first CR found anywhere in
// the rest of the text (with the LF after it, when there is one); only when
// no CR is left does it end at the first LF.  A break with nothing behind
// it ends the text: there is no empty line after it.
class Lines {
public:
    explicit Lines(std::string_view text)
        : m_text(text)
    {
    }
    // The next line; false when there is none.
    bool take(std::string_view& line)
    {
        if (!m_more)
            return false;
        const std::string_view rest = m_text.substr(m_pos);
        // Once no CR is left, none ever comes: the search is not repeated
        // for every line of a file of LF line ends.
        size_t end = m_noCr ? std::string_view::npos : rest.find('\r');
        m_noCr = end == std::string_view::npos;
        size_t breakLength = 1;
        if (end != std::string_view::npos) {
            if (end + 1 < rest.size() && rest[end + 1] == '\n')
                breakLength = 2;
        } else {
            end = rest.find('\n');
        }
        if (end == std::string_view::npos) {
            line = rest;
            m_more = false;
            return true;
        }
        line = rest.substr(0, end);
        m_pos += end + breakLength;
        m_more = m_pos < m_text.size();
        return true;
    }
    bool more() const { return m_more; }
    // The text behind the line taken last.
    std::string_view rest() const { return m_more ? m_text.substr(m_pos) : std::string_view(); }

private:
    std::string_view m_text;
    size_t m_pos = 0;
    bool m_more = true;
    bool m_noCr = false;
};

// Tokens separated by runs of the separator characters; separators at the
// start are skipped.  At most `limit` tokens are taken.
std::vector<std::string_view> tokens(std::string_view line, std::string_view separators, size_t limit)
{
    std::vector<std::string_view> out;
    size_t at = 0;
    while (out.size() < limit) {
        at = line.find_first_not_of(separators, at);
        if (at == std::string_view::npos)
            break;
        const size_t end = std::min(line.find_first_of(separators, at), line.size());
        out.push_back(line.substr(at, end - at));
        at = end;
    }
    return out;
}

bool allDigits(std::string_view token)
{
    return !token.empty() && std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal number of digits only; one too large for 32 bits stops at the
// largest code.
int32_t decimal(std::string_view token)
{
    int64_t value = 0;
    for (char c : token) {
        value = value * 10 + (c - '0');
        if (value > INT32_MAX)
            return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

int32_t categoryCode(std::string_view token, const std::vector<MacroCategory>& categories)
{
    if (allDigits(token))
        return decimal(token);
    for (size_t i = 0; i < categories.size(); ++i)
        if (vtbase::equalNoCase(categories[i].name, token))
            return -static_cast<int32_t>(i + 1);
    return kCategoryUndefined;
}

std::string withLineBreaks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += "\r\n";
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool isBlank(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

bool isHeader(std::string_view line)
{
    return !line.empty() && line.front() == ':';
}

// The reading of one file; `description` is the file's description text,
// which only a complete file hands on to its list record.
class Reader {
public:
    Reader(std::string_view text, const std::string& path, MacroLists& lists)
        : m_lines(text)
        , m_path(path)
        , m_lists(lists)
    {
    }

    int read(std::string_view text, const std::string& title)
    {
        std::string_view line;
        m_lines.take(line); // a text always has a first line, empty or not
        if (text.empty() || text.front() != ':')
            return list(line, title);
        std::string_view header = line;
        for (;;) {
            // The header's first character is taken for the colon, whatever
            // it is (see the unknown names below).
            const std::string_view name = header.empty() ? header : header.substr(1);
            if (vtbase::equalNoCase(name, "version") || vtbase::equalNoCase(name, "comment")) {
                if (!skipSection(header))
                    return kListStopped;
            } else if (vtbase::equalNoCase(name, "description")) {
                if (!descriptionSection(header))
                    return kListStopped;
            } else if (vtbase::equalNoCase(name, "categories")) {
                if (!categoriesSection(header))
                    return kListStopped;
            } else if (vtbase::equalNoCase(name, "list")) {
                // A list header on the last line: a complete file without
                // macros.
                if (!m_lines.take(line))
                    return finish(title);
                return list(line, title);
            } else if (!m_lines.take(header)) {
                // An unknown name: the next line is read as a header.
                return kListStopped;
            }
        }
    }

private:
    // Lines up to the next header, which is left in `header`; false when
    // the text ends first.
    bool skipSection(std::string_view& header)
    {
        std::string_view line;
        while (m_lines.take(line))
            if (isHeader(line)) {
                header = line;
                return true;
            }
        return false;
    }

    bool descriptionSection(std::string_view& header)
    {
        std::string_view line;
        if (!m_lines.take(line))
            return false;
        std::string text(line); // the first line even when it starts with ':'
        while (m_lines.take(line)) {
            if (isHeader(line)) {
                m_description = std::move(text);
                header = line;
                return true;
            }
            text += "\r\n";
            text += line;
        }
        return false;
    }

    bool categoriesSection(std::string_view& header)
    {
        std::string_view line;
        while (m_lines.take(line)) {
            if (isHeader(line)) {
                header = line;
                return true;
            }
            const auto parts = tokens(line, "\t\r\n", 2);
            // A category line counts only with a line after it.
            if (parts.size() < 2 || !m_lines.more())
                return false;
            const auto same = [&](const MacroCategory& c) { return vtbase::equalNoCase(c.name, parts[0]); };
            if (std::none_of(m_lists.categories.begin(), m_lists.categories.end(), same))
                m_lists.categories.push_back(MacroCategory {std::string(parts[0]), std::string(parts[1])});
        }
        return false;
    }

    // List lines from `line` to the end of the text.
    int list(std::string_view line, const std::string& title)
    {
        for (;;) {
            const auto parts = tokens(line, "\t", 4);
            if (parts.size() < 4) {
                // Blank lines at the end of the file (an editor's last line
                // break doubled) end the list; anywhere else a line this
                // short stops reading.
                if (isBlank(line) && isBlank(m_lines.rest()))
                    return finish(title);
                return kListStopped;
            }
            MacroPlayEntry entry;
            entry.listFile = m_path;
            entry.macroFile = std::string(parts[0]);
            entry.macroName = std::string(parts[1]);
            entry.category = categoryCode(parts[2], m_lists.categories);
            entry.description = withLineBreaks(parts[3]);
            m_lists.entries.push_back(std::move(entry));
            if (!m_lines.take(line))
                return finish(title);
        }
    }

    int finish(const std::string& title)
    {
        m_lists.records.push_back(MacroListRecord {m_path, title, m_description});
        return kListRead;
    }

    Lines m_lines;
    const std::string& m_path;
    MacroLists& m_lists;
    std::string m_description;
};

} // namespace

const MacroCategory* MacroLists::userCategory(int32_t code) const
{
    if (code >= 0 || code == INT32_MIN)
        return nullptr;
    const auto index = static_cast<size_t>(-(code + 1));
    return index < categories.size() ? &categories[index] : nullptr;
}

int ParseMacroPlayList(std::string_view bytes, const std::string& path, const std::string& title, MacroLists& lists)
{
    const std::string_view text = bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
    return Reader(text, path, lists).read(text, title);
}

int ReadMacroPlayList(const std::string& path, const std::string& title, MacroLists& lists)
{
    std::string bytes;
    if (vtbase::readRegularFile(path, bytes, vtbase::kLargestMenuFile) != 0)
        return kListUnreadable;
    return ParseMacroPlayList(bytes, path, title, lists);
}

std::string ListTitle(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

int LoadMacroLists(const std::string& folder, MacroLists& lists)
{
    lists.clear();
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            const std::string_view name = e->d_name;
            if (name.size() > 4 && vtbase::endsWithNoCase(name, ".mpl"))
                names.emplace_back(name);
        }
        ::closedir(dir);
    }
    // The order of the folder's listing decides the codes of the user
    // categories; name order keeps it the same on every file system.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int c = vtbase::compareNoCase(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    int any = 0;
    for (const std::string& name : names) {
        const std::string path = folder + name;
        if (ReadMacroPlayList(path, ListTitle(path), lists) != kListUnreadable)
            any = 1;
    }
    return any;
}

} // namespace vtdemo
