// The texts a macro describes its controls with.
//
//   description  kind-word { option } [ rectangle ]
//   option       "readonly" | "group" | "[" name "]" | any other word (skipped)
//   rectangle    the first word of digits only and everything after it:
//                left, top, width and height in dialog units
//
// Words are separated by blanks or commas.  A minus sign is no digit, so a
// negative coordinate is an unknown option and the rectangle starts later.
#include "dialog.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace vtovrl {

namespace {

bool isSeparator(char c)
{
    return c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n';
}

bool onlyDigits(const std::string& word)
{
    if (word.empty())
        return false;
    for (const char c : word)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// The words of text from at, each at most limit characters.
std::vector<std::string> words(const std::string& text, size_t at = 0)
{
    std::vector<std::string> out;
    while (at < text.size()) {
        while (at < text.size() && isSeparator(text[at]))
            ++at;
        const size_t start = at;
        while (at < text.size() && !isSeparator(text[at]))
            ++at;
        if (at > start)
            out.push_back(text.substr(start, at - start));
    }
    return out;
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

struct KindName {
    const char* keyword;
    ControlKind kind;
};

constexpr KindName kKinds[] = {
    {"button", ControlKind::Button},
    {"radio", ControlKind::Radio},
    {"check", ControlKind::Check},
    {"frame", ControlKind::Frame},
    {"text", ControlKind::Text},
    {"int", ControlKind::Int},
    {"float", ControlKind::Float},
    {"label", ControlKind::Label},
    {"scroll", ControlKind::Scroll},
    {"list", ControlKind::List},
    {"combo", ControlKind::Combo},
    {"memo", ControlKind::Memo},
    {"sysmenu", ControlKind::SysMenu},
    {"timer", ControlKind::Timer},
    {"scrolltext", ControlKind::ScrollText},
};

} // namespace

ControlKind controlKind(const std::string& keyword)
{
    const std::string word = lower(keyword);
    for (const KindName& k : kKinds)
        if (word == k.keyword)
            return k.kind;
    return ControlKind::None;
}

bool parseDescription(const char* description, ControlDescription& out)
{
    out = ControlDescription {};
    const std::string text = description ? description : "";
    size_t at = 0;
    while (at < text.size() && isSeparator(text[at]))
        ++at;
    const size_t kindStart = at;
    while (at < text.size() && !isSeparator(text[at]))
        ++at;
    out.kind = controlKind(text.substr(kindStart, std::min(at - kindStart, kMaxKindWord)));
    if (out.kind == ControlKind::None)
        return false;
    const bool takesRect = out.kind != ControlKind::Timer && out.kind != ControlKind::SysMenu;
    while (at < text.size()) {
        while (at < text.size() && isSeparator(text[at]))
            ++at;
        if (at >= text.size())
            break;
        if (text[at] == '[') {
            // A name may hold blanks: it ends at the bracket.
            const size_t close = text.find(']', at + 1);
            const size_t end = close == std::string::npos ? text.size() : close;
            out.name = text.substr(at + 1, std::min(end - at - 1, kMaxName));
            at = close == std::string::npos ? text.size() : close + 1;
            continue;
        }
        const size_t start = at;
        while (at < text.size() && !isSeparator(text[at]))
            ++at;
        const std::string word = text.substr(start, std::min(at - start, kMaxWord));
        if (takesRect && onlyDigits(word)) {
            const std::vector<double> numbers = parseNumbers(text.c_str() + start);
            int* fields[] = {&out.left, &out.top, &out.width, &out.height};
            for (size_t i = 0; i < 4; ++i)
                *fields[i] = i < numbers.size() ? static_cast<int>(std::clamp(numbers[i], -32768.0, 32767.0)) : 0;
            out.hasRect = true;
            break;
        }
        const std::string option = lower(word);
        if (option == "readonly")
            out.style |= kReadOnlyStyle;
        else if (option == "group")
            out.style |= kGroupStyle;
    }
    return true;
}

std::vector<double> parseNumbers(const char* text)
{
    std::vector<double> out;
    for (const std::string& word : words(text ? text : "")) {
        char* end = nullptr;
        const double v = std::strtod(word.c_str(), &end);
        // A word that is not wholly a number counts as 0; so do NaN and
        // infinities, which no control can show.  The rest is held within
        // a billion, so that every count and position made from it fits
        // an int.
        const bool number = end && *end == '\0' && v == v && v - v == 0.0;
        out.push_back(number ? std::clamp(v, -kLargestNumber, kLargestNumber) : 0.0);
    }
    return out;
}

std::vector<std::string> listItems(const std::string& caption)
{
    // The caption becomes a list of NUL-ended items closed by an empty
    // one, so an empty item ends the list.
    std::vector<std::string> items;
    size_t at = 0;
    while (at < caption.size()) {
        const size_t sep = caption.find('@', at);
        const std::string item = caption.substr(at, sep == std::string::npos ? std::string::npos : sep - at);
        if (item.empty())
            break;
        items.push_back(item);
        if (sep == std::string::npos)
            break;
        at = sep + 1;
    }
    return items;
}

size_t fittingLength(const std::string& text, size_t size)
{
    if (size == 0)
        return 0;
    size_t n = std::min(text.size(), size - 1);
    // Back off to the start of a UTF-8 sequence that would be cut.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

} // namespace vtovrl
