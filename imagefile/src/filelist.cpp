// Building and reading the text of a file list (layout: filelist.h).
#include "filelist.h"

namespace {

constexpr char kQuote = '"';
// A quote inside a quoted name.
constexpr const char* kInnerQuote = "\"/\"";

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

std::string quoted(const std::string& name)
{
    std::string out(1, kQuote);
    for (char c : name) {
        if (c == kQuote)
            out += kInnerQuote;
        else
            out.push_back(c);
    }
    out.push_back(kQuote);
    return out;
}

} // namespace

namespace stdfile {

std::vector<std::string> namesFromNameField(const std::string& field)
{
    if (field.empty())
        return {};
    if (field.size() < 2 || field.front() != kQuote || field.back() != kQuote)
        return {field};
    // Names are split where one closing quote, a blank and an opening quote
    // meet; quotes inside a name stay with it.
    std::vector<std::string> names;
    const std::string inner = field.substr(1, field.size() - 2);
    size_t start = 0;
    for (;;) {
        const size_t cut = inner.find("\" \"", start);
        names.push_back(inner.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
        if (cut == std::string::npos)
            break;
        start = cut + 3;
    }
    return names;
}

std::string fileListText(const std::string& folder, const std::vector<std::string>& names)
{
    if (names.empty())
        return {};
    std::string text = folder;
    if (text.empty() || !isSeparator(text.back()))
        text.push_back('/');
    if (names.size() == 1)
        return text + names.front();
    size_t size = text.size();
    for (const std::string& name : names)
        size += name.size() + 2;
    text.reserve(size);
    for (const std::string& name : names)
        text += quoted(name);
    return text;
}

FileListParts readFileList(const std::string& text)
{
    FileListParts parts;
    const size_t first = text.find(kQuote);
    const bool several = first != std::string::npos && first > 0 && isSeparator(text[first - 1])
        && text.size() >= first + 2 && text.back() == kQuote;
    if (!several) {
        const size_t cut = text.find_last_of("/\\");
        parts.folder = cut == std::string::npos ? std::string() : text.substr(0, cut + 1);
        if (!text.empty())
            parts.names.push_back(text.substr(cut == std::string::npos ? 0 : cut + 1));
        return parts;
    }
    parts.several = true;
    parts.folder = text.substr(0, first);
    // Each name runs from its opening quote to a quote that is not the
    // start of an inner quote; the next name starts right after.
    size_t pos = first;
    while (pos < text.size() && text[pos] == kQuote) {
        std::string name;
        size_t i = pos + 1;
        for (; i < text.size(); ++i) {
            if (text[i] != kQuote) {
                name.push_back(text[i]);
                continue;
            }
            if (text.compare(i, 3, kInnerQuote) == 0 && i + 3 < text.size()) {
                name.push_back(kQuote);
                i += 2;
                continue;
            }
            break;
        }
        if (i >= text.size())
            break; // no closing quote: the name is left out
        parts.names.push_back(name);
        pos = i + 1;
    }
    return parts;
}

std::string fileListPath(const std::string& text, size_t index)
{
    const FileListParts parts = readFileList(text);
    if (index >= parts.names.size())
        return {};
    if (!parts.several)
        return text;
    return parts.folder + parts.names[index];
}

} // namespace stdfile
