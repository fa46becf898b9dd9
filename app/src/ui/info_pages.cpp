// The information pages dialog (255): pictures with clickable areas, Prev
// and Next, links handed to the desktop's browser.
#include "ui/info_pages.h"

#include "model/programinfo.h"

#include <vtsys/shellopen.h>
#include <vtutil/placement.h>
#include <vtsys/winctrl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string_view>

namespace {

// The name ties registerPictureClass, which registers the window class, to init, which creates the
// child window by it. Both must use the same string, or the picture window cannot be created.
constexpr const char* kPictureClass = "VtInfoPagePicture";

// The program's own pages.  Each picture is 800 by 600 pixels; the
// coordinates of the areas are the picture's.
constexpr const char* kSite = "https://www.vistrelprime.com/";

// Builds the pages as the same kind of HTML text that SetInfoPageFragments accepts, so built-in
// and replaced pages go through one parser, ParseInfoPage.
std::vector<std::string> builtInFragments()
{
    const std::string site = kSite;
    // The path is appended straight to the site address, which already ends in a slash, so a path
    // such as "start/" must not begin with one.
    auto area = [&](const char* coords, const std::string& path, const char* alt) {
        return std::string("<area shape=\"rect\" coords=\"") + coords + "\" href=\"" + site + path + "\" alt=\"" + alt
            + "\" target=\"_blank\">";
    };
    return {
        "<img id=\"DialogImage\" src=\"infopage1.bmp\" alt=\"Welcome to Vistrel Prime\" border=\"0\" usemap=\"#p1\">"
        "<map name=\"p1\">"
            + area("100,160,700,240", "start/", "Getting started: the first image in five minutes")
            + area("100,280,700,360", "tutorials/", "Tutorials for acquisition, measurement and reports")
            + area("100,400,700,480", "whatsnew/", "What is new in this version") + "</map>",
        "<img id=\"DialogImage\" src=\"infopage2.bmp\" alt=\"Automate your work\" border=\"0\" usemap=\"#p2\">"
        "<map name=\"p2\">"
            + area("100,160,700,240", "macros/", "Recording and editing macros")
            + area("100,280,700,360", "workflows/", "Workflow toolbars for your laboratory")
            + area("100,400,700,480", "macros/library/", "The macro library") + "</map>",
        "<img id=\"DialogImage\" src=\"infopage3.bmp\" alt=\"Help and support\" border=\"0\" usemap=\"#p3\">"
        "<map name=\"p3\">"
            + area("100,160,700,240", "support/", "Support: questions and answers")
            + area("100,280,700,360", "training/", "Training courses")
            + area("100,400,700,480", "contact/", "Contact us") + "</map>",
    };
}

struct PagesContext {
    // This is never left empty by SetInfoPageFragments: an empty list brings the built-in pages
    // back.
    std::vector<std::string> fragments = builtInFragments();
    // An empty function means that the display counts as ready at once.
    std::function<bool()> ready;
};

// The state shared by the setters and the dialog. Being a local static, it is built on first use,
// so it does not depend on the order in which other globals are set up.
PagesContext& pagesContext()
{
    static PagesContext c;
    return c;
}

// ---- Fragment reading ----

std::string lower(std::string_view s)
{
    std::string out(s);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 can have.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The character references a link or text of a page may hold.
std::string decodeEntities(std::string_view s)
{
    // The names include their semicolon, so "&amp" without one is not matched and stays as
    // written.
    static constexpr std::pair<std::string_view, char> kNamed[]
        = {{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
    std::string out;
    // The text is decoded in one pass and the output is not read again: "&amp;lt;" gives "&lt;"
    // and not "<".
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        const std::string_view rest = s.substr(i + 1);
        bool done = false;
        for (auto [name, c] : kNamed)
            if (rest.substr(0, name.size()) == name) {
                out += c;
                // Moves i from the '&' to the semicolon, and the loop's ++i then steps past it.
                // For "&lt;" that is 3 characters on.
                i += name.size();
                done = true;
                break;
            }
        if (!done && !rest.empty() && rest[0] == '#') {
            const size_t semi = rest.find(';');
            // There must be at least one character between '#' and ';', and at most six, so a
            // stray "&#" cannot swallow a long stretch of text up to some later semicolon.
            if (semi != std::string_view::npos && semi > 1 && semi < 8) {
                const std::string digits(rest.substr(1, semi - 1));
                const bool hex = digits[0] == 'x' || digits[0] == 'X';
                char* end = nullptr;
                // For "&#x41;" digits is "x41"; the 'x' is skipped and 41 is read in base 16,
                // giving 65, the letter A. "&#65;" gives the same in base 10.
                const long code = std::strtol(digits.c_str() + (hex ? 1 : 0), &end, hex ? 16 : 10);
                // The number must use up the whole string and be a nonzero ASCII code, so that it
                // fits one char. Others, such as "&#233;", are left in the text unchanged.
                if (end && *end == '\0' && code > 0 && code < 0x80) {
                    out += static_cast<char>(code);
                    i += semi + 1;
                    done = true;
                }
            }
        }
        // An '&' that starts no known reference is kept as itself, which lets links with plain
        // "a=1&b=2" queries through.
        if (!done)
            out += '&';
    }
    return out;
}

// One start tag as readTag leaves it: the name and the attribute keys are in lower case, the
// values are decoded but keep their case.
struct Tag {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;

    // The key is compared exactly, so callers must pass it in lower case. Null means the attribute
    // is absent; an attribute without a value, such as nohref, gives a pointer to an empty string.
    // The pointer is good as long as the tag is unchanged.
    const std::string* attribute(std::string_view key) const
    {
        for (const auto& [k, v] : attributes)
            if (k == key)
                return &v;
        return nullptr;
    }
};

// The whitespace of HTML, spelled out instead of using isspace, whose answer depends on the
// locale.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Reads the tag starting after '<' at `at`; `at` ends after its '>'.
Tag readTag(std::string_view s, size_t& at)
{
    Tag tag;
    size_t i = at;
    // Stopping at '/' means that a closing tag such as "</map>" gets an empty name, so
    // ParseInfoPage matches it with nothing and passes over it.
    while (i < s.size() && !isSpace(s[i]) && s[i] != '>' && s[i] != '/')
        ++i;
    tag.name = lower(s.substr(at, i - at));
    while (i < s.size() && s[i] != '>') {
        // A slash between attributes is treated like a space, so "<img src=a />" needs no case of
        // its own.
        if (isSpace(s[i]) || s[i] == '/') {
            ++i;
            continue;
        }
        const size_t nameStart = i;
        while (i < s.size() && !isSpace(s[i]) && s[i] != '=' && s[i] != '>' && s[i] != '/')
            ++i;
        std::string key = lower(s.substr(nameStart, i - nameStart));
        // Spaces are allowed on both sides of the '='. If no '=' follows, the attribute is stored
        // with an empty value and the next one starts here.
        while (i < s.size() && isSpace(s[i]))
            ++i;
        std::string value;
        if (i < s.size() && s[i] == '=') {
            ++i;
            while (i < s.size() && isSpace(s[i]))
                ++i;
            if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
                const char quote = s[i++];
                // A missing closing quote makes find return npos; the minimum turns that into the
                // end of the text. A '>' inside the quotes belongs to the value and does not end
                // the tag.
                const size_t end = std::min(s.find(quote, i), s.size());
                value = decodeEntities(s.substr(i, end - i));
                i = std::min(end + 1, s.size());
            } else {
                const size_t valueStart = i;
                // An unquoted value may contain '/', unlike a name, so that an unquoted link is
                // read whole.
                while (i < s.size() && !isSpace(s[i]) && s[i] != '>')
                    ++i;
                value = decodeEntities(s.substr(valueStart, i - valueStart));
            }
        }
        // HTML keeps the first of repeated attributes.
        if (!key.empty() && !tag.attribute(key))
            tag.attributes.emplace_back(std::move(key), std::move(value));
    }
    // A tag that is never closed leaves i at the end of the text; the minimum keeps `at` within
    // it, so the caller's next search is valid and finds nothing.
    at = std::min(i + 1, s.size());
    return tag;
}

// HTML's list of numbers: separated by commas, semicolons or spaces; a
// number is an optional sign and digits (a fraction is dropped).
std::vector<int> readNumbers(const std::string& text)
{
    std::vector<int> out;
    size_t i = 0;
    while (i < text.size()) {
        // Runs of separators count as one, so "1,,2" gives two numbers and not three.
        while (i < text.size() && (isSpace(text[i]) || text[i] == ',' || text[i] == ';'))
            ++i;
        if (i >= text.size())
            break;
        const size_t start = i;
        if (text[i] == '-' || text[i] == '+')
            ++i;
        long value = 0;
        bool digits = false;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            // Capping at a million after each digit keeps a long row of digits from overflowing,
            // even where long has 32 bits, and bounds the products that the hit tests compute
            // later.
            value = std::min(value * 10 + (text[i] - '0'), 1000000L);
            digits = true;
            ++i;
        }
        if (i < text.size() && text[i] == '.') {
            ++i;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
                digits = true;
                ++i;
            }
        }
        // A token without digits still yields 0, so the numbers after it keep their places:
        // "10,abc,30" gives 10, 0, 30, and "-12.7" gives -12.
        out.push_back(digits ? static_cast<int>(text[start] == '-' ? -value : value) : 0);
        // Anything else up to the next separator is not part of a number.
        while (i < text.size() && !isSpace(text[i]) && text[i] != ',' && text[i] != ';')
            ++i;
    }
    return out;
}

// The area as HTML would read it, or false when HTML ignores it.
bool readArea(const Tag& tag, InfoPageArea& area)
{
    const std::string shape = tag.attribute("shape") ? lower(*tag.attribute("shape")) : "rect";
    // The branches below settle how many numbers each shape keeps. The hit test and the drawing
    // code index coords without checking, so they rely on the counts made sure of here.
    std::vector<int> c = tag.attribute("coords") ? readNumbers(*tag.attribute("coords")) : std::vector<int> {};
    using Shape = InfoPageArea::Shape;
    if (shape == "default") {
        area.shape = Shape::Default;
        c.clear();
    } else if (shape == "circle" || shape == "circ") {
        // A circle is centre x, centre y and radius; without a positive radius the area is
        // dropped.
        if (c.size() < 3 || c[2] <= 0)
            return false;
        area.shape = Shape::Circle;
        c.resize(3);
    } else if (shape == "poly" || shape == "polygon") {
        if (c.size() < 6)
            return false;
        area.shape = Shape::Poly;
        // Clears the lowest bit of the count, so a last x without its y is cut off: 7 numbers
        // become 6, three corners.
        c.resize(c.size() & ~size_t(1));
    } else {
        // "rect", "rectangle", and any value HTML does not know.
        if (c.size() < 4)
            return false;
        area.shape = Shape::Rect;
        c.resize(4);
        // Corners may be given in any order. After the swaps c[0] <= c[2] and c[1] <= c[3], which
        // the range test in holds() needs.
        if (c[0] > c[2])
            std::swap(c[0], c[2]);
        if (c[1] > c[3])
            std::swap(c[1], c[3]);
    }
    area.coords = std::move(c);
    // Area with nohref, or with no href at all, keep an empty link. Such an area is still
    // returned, because it can cover areas that come after it.
    if (const std::string* href = tag.attribute("href"); href && !tag.attribute("nohref"))
        area.href = *href;
    if (const std::string* alt = tag.attribute("alt"))
        area.alt = *alt;
    return true;
}

// Even-odd rule: a ray to the right crosses the outline an odd number of times.
bool insidePolygon(const std::vector<int>& c, int x, int y)
{
    bool inside = false;
    const size_t n = c.size() / 2;
    // j trails i by one and starts at the last corner, so the edge that closes the outline is
    // tested too.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const long long xi = c[2 * i], yi = c[2 * i + 1], xj = c[2 * j], yj = c[2 * j + 1];
        // An edge counts when exactly one end lies strictly below the point's row on the screen. A
        // corner shared by two edges is thus not counted twice, and horizontal edges drop out, so
        // yj - yi is not zero further on.
        if ((yi > y) != (yj > y)) {
            // x of the edge at height y, compared without division.
            const long long lhs = (x - xi) * (yj - yi);
            const long long rhs = (xj - xi) * (y - yi);
            // Multiplying by yj - yi turns the comparison round when it is negative. Take the
            // square 0,0,10,0,10,10,0,10 and the point 5,5: the right edge has yi 10 and yj 0, so
            // lhs is 50, rhs is 0 and 50 > 0 counts a crossing. The left edge has 50 < 0, which
            // fails. One crossing means inside.
            if (yj > yi ? lhs < rhs : lhs > rhs)
                inside = !inside;
        }
    }
    return inside;
}

// Expects an area made by readArea, whose coords have the length its shape needs.
bool holds(const InfoPageArea& a, int x, int y)
{
    const std::vector<int>& c = a.coords;
    switch (a.shape) {
    case InfoPageArea::Shape::Default:
        return true;
    case InfoPageArea::Shape::Rect:
        // The right and bottom edges are outside: for 100,160,700,240 the point 699,239 hits and
        // 700,200 does not. Rectangles that share an edge therefore do not overlap.
        return x >= c[0] && x < c[2] && y >= c[1] && y < c[3];
    case InfoPageArea::Shape::Circle: {
        // Distances are squared in 64 bits, since coordinates up to a million would overflow an
        // int. Points exactly on the circle count as inside.
        const long long dx = x - c[0], dy = y - c[1], r = c[2];
        return dx * dx + dy * dy <= r * r;
    }
    case InfoPageArea::Shape::Poly:
        return insidePolygon(c, x, y);
    }
    return false;
}

} // namespace

// Walks from '<' to '<' and keeps the first img and the usable area tags; other tags and the text
// between them are ignored. Map names are not compared, so the areas of a fragment belong to its
// page whichever map they stand in. An empty fragment gives an empty page.
InfoPage ParseInfoPage(const std::string& fragment)
{
    InfoPage page;
    bool haveImage = false;
    const std::string_view s = fragment;
    size_t at = 0;
    while ((at = s.find('<', at)) != std::string_view::npos) {
        ++at;
        // Comments are jumped over whole, so tags inside them add no picture or area. One that is
        // never closed hides the rest of the fragment.
        if (s.substr(at, 3) == "!--") {
            const size_t end = s.find("-->", at + 3);
            at = end == std::string_view::npos ? s.size() : end + 3;
            continue;
        }
        const Tag tag = readTag(s, at);
        if (tag.name == "img" && !haveImage) {
            haveImage = true;
            if (const std::string* src = tag.attribute("src"))
                page.picture = *src;
            if (const std::string* alt = tag.attribute("alt"))
                page.alt = *alt;
        } else if (tag.name == "area") {
            InfoPageArea area;
            if (readArea(tag, area))
                page.areas.push_back(std::move(area));
        }
    }
    return page;
}

// The result points into page.areas and is valid until that page is changed or destroyed. Null
// means that no area holds the point.
const InfoPageArea* InfoPageAreaAt(const InfoPage& page, int x, int y)
{
    // HTML: the first area in order whose shape holds the point, even one
    // without a link (it hides the areas after it).
    for (const InfoPageArea& a : page.areas)
        if (holds(a, x, y))
            return &a;
    return nullptr;
}

const std::vector<std::string>& InfoPageFragments()
{
    return pagesContext().fragments;
}

// An open dialog has parsed its own pages in init, so a new list shows up when the dialog is next
// opened.
void SetInfoPageFragments(std::vector<std::string> fragments)
{
    pagesContext().fragments = fragments.empty() ? builtInFragments() : std::move(fragments);
}

void SetInfoPagesReadyCheck(std::function<bool()> ready)
{
    pagesContext().ready = std::move(ready);
}

namespace {

const VtDlgItem kItems[] = {
    {IDC_INFO_PREV, "BUTTON", "< &Prev", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 0, 7, 80, 50, 14},
    {IDC_INFO_NEXT, "BUTTON", "&Next >", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 0, 61, 80, 50, 14},
    {IDCANCEL, "BUTTON", "Close", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 143, 80, 50, 14},
};
// The size here is only a start: fitPicture enlarges the dialog and moves the buttons down once
// the window exists.
const VtDlgTemplate kTemplate
    = {nullptr, DLG_INFO_PAGES, "Learn More", DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 200,
        101, kItems, static_cast<int>(std::size(kItems)), "MS Sans Serif", 8};

// The state of one open dialog. RunInfoPagesDialog owns the object; the dialog and the picture
// window each hold a plain pointer to it in their user data, through which the window procedures
// find it.
class InfoPagesDialog {
public:
    static INT_PTR CALLBACK proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK pictureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Null when the window is gone or WM_INITDIALOG has not yet stored the pointer. The user data
    // is cast without a check, so the handle must be that of this dialog.
    static InfoPagesDialog* of(HWND dialog)
    {
        return IsWindow(dialog) ? reinterpret_cast<InfoPagesDialog*>(GetWindowLongPtr(dialog, DWLP_USER)) : nullptr;
    }

    ~InfoPagesDialog();
    void show(int step);
    int index() const { return m_index; }
    std::string click(int x, int y);

private:
    void init(HWND dialog);
    void fitPicture();
    void paint(HDC dc) const;
    void paintDrawn(HDC dc, const InfoPage& page) const;
    // Null when there are no pages; m_index is 0 then too, so callers must test the pointer and
    // not the index.
    const InfoPage* current() const
    {
        return m_index >= 0 && m_index < static_cast<int>(m_pages.size()) ? &m_pages[static_cast<size_t>(m_index)]
                                                                          : nullptr;
    }

    HWND m_dialog = nullptr;
    HWND m_picture = nullptr;
    // Index into m_pages and m_bitmaps alike.
    int m_index = 0;
    std::vector<InfoPage> m_pages;
    std::vector<HBITMAP> m_bitmaps; // null where the picture file is missing
};

bool registerPictureClass()
{
    // The static runs the registration once and keeps its result, because registering the same
    // class name a second time would fail.
    static const bool registered = [] {
        WNDCLASS wc {};
        wc.lpfnWndProc = &InfoPagesDialog::pictureProc;
        wc.hInstance = AppInstance();
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kPictureClass;
        return RegisterClass(&wc) != 0;
    }();
    return registered;
}

// Runs after the modal call has returned, so the picture window no longer paints with these
// bitmaps.
InfoPagesDialog::~InfoPagesDialog()
{
    for (HBITMAP b : m_bitmaps)
        if (b)
            DeleteObject(b);
}

void InfoPagesDialog::init(HWND dialog)
{
    m_dialog = dialog;
    for (const std::string& fragment : InfoPageFragments()) {
        m_pages.push_back(ParseInfoPage(fragment));
        const InfoPage& page = m_pages.back();
        HBITMAP bitmap = nullptr;
        if (!page.picture.empty() && page.picture.find('/') == std::string::npos) {
            const std::string path = GetProgramFolder() + "InfoPages/" + page.picture;
            bitmap = static_cast<HBITMAP>(LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
        }
        // A null is stored as well, which keeps the two vectors the same length; paint() takes it
        // as the sign to draw the page itself.
        m_bitmaps.push_back(bitmap);
    }
    registerPictureClass();
    m_picture = CreateWindowEx(0, kPictureClass, "", WS_CHILD | WS_VISIBLE, 0, 0, kInfoPictureWidth, kInfoPictureHeight,
        dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_INFO_PICTURE)), AppInstance(), nullptr);
    // The pointer is set after creation, so messages that arrive during CreateWindowEx find null.
    // That is why pictureProc tests self.
    if (m_picture)
        SetWindowLongPtr(m_picture, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    fitPicture();
    // Must follow fitPicture, which changes the size but leaves the top left corner in place.
    CenterDlgBox(dialog, GetParent(dialog));
    // The display shows the first page from the start; Prev and Next are
    // set when the page is shown once the display is ready.
    m_index = 0;
    // Posted and not called, so that WM_INITDIALOG finishes first and the ready check runs from
    // the message loop.
    PostMessage(dialog, WM_COMMAND, IDC_INFO_SHOW, 0);
}

// The dialog grows for a picture area of 800 by 600 pixels above the
// buttons, which keep their horizontal places and their distance from the
// bottom edge.
void InfoPagesDialog::fitPicture()
{
    RECT window {}, client {}, next {};
    GetWindowRect(m_dialog, &window);
    GetClientRect(m_dialog, &client);
    GetWindowRect(GetDlgItem(m_dialog, IDC_INFO_NEXT), &next);
    // d1 and d2 reach from the bottom of the window up to the top and the bottom of the buttons,
    // so d1 - d2 is the button height. With d1 35 and d2 12 the client area becomes 600 + 47 high;
    // the buttons start at 612, end at 635 and leave 12 below.
    const int d1 = window.bottom - next.top;
    const int d2 = window.bottom - next.bottom;
    // Window size minus client size is the frame and caption, which SetWindowPos needs included.
    const int width = (window.right - window.left) - (client.right - client.left) + kInfoPictureWidth;
    const int height = (window.bottom - window.top) - (client.bottom - client.top) + kInfoPictureHeight + d1 + d2;
    SetWindowPos(m_dialog, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (int id : {IDC_INFO_NEXT, IDC_INFO_PREV, IDCANCEL}) {
        HWND button = GetDlgItem(m_dialog, id);
        RECT r {};
        GetWindowRect(button, &r);
        POINT topLeft {r.left, r.top};
        ScreenToClient(m_dialog, &topLeft);
        SetWindowPos(
            button, nullptr, topLeft.x, kInfoPictureHeight + d2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// A step of 0 shows the current page again and sets the buttons; the first display uses this.
void InfoPagesDialog::show(int step)
{
    const int last = static_cast<int>(m_pages.size()) - 1;
    // Steps past either end stay on the end page. With no pages last is -1, and the max keeps the
    // upper bound from falling below the lower one, which clamp does not allow.
    m_index = std::clamp(m_index + step, 0, std::max(last, 0));
    if (m_picture)
        InvalidateRect(m_picture, nullptr, TRUE);
    EnableWindow(GetDlgItem(m_dialog, IDC_INFO_PREV), m_index > 0);
    EnableWindow(GetDlgItem(m_dialog, IDC_INFO_NEXT), m_index < last);
    // A disabled button cannot keep the focus: it goes to the one left.
    HWND focus = GetFocus();
    // On the last page, reached with Next, the focus goes to Close; on the first of several,
    // reached with Prev, it goes to Next.
    if (focus && !IsWindowEnabled(focus))
        SetFocus(GetDlgItem(m_dialog, m_index < last ? IDC_INFO_NEXT : IDCANCEL));
}

// Returns the link of the area hit, even when opening it failed and the beep sounded. An empty
// string means no area, or an area without a link.
std::string InfoPagesDialog::click(int x, int y)
{
    const InfoPage* page = current();
    const InfoPageArea* area = page ? InfoPageAreaAt(*page, x, y) : nullptr;
    if (!area || area->href.empty())
        return {};
    // ShellExecute reports success by a value above 32; the handle it returns is no real handle,
    // only this number.
    if (reinterpret_cast<INT_PTR>(ShellExecuteA(m_dialog, "open", area->href.c_str(), nullptr, nullptr, SW_SHOWNORMAL))
        <= 32)
        MessageBeep(MB_ICONERROR);
    return area->href;
}

void InfoPagesDialog::paint(HDC dc) const
{
    const InfoPage* page = current();
    RECT all {0, 0, kInfoPictureWidth, kInfoPictureHeight};
    // The whole area is filled here because pictureProc skips the erase step; otherwise a picture
    // smaller than the area would leave old pixels around it.
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    if (!page)
        return;
    if (HBITMAP bitmap = m_bitmaps[static_cast<size_t>(m_index)]) {
        BITMAP info {};
        GetObject(bitmap, sizeof info, &info);
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, bitmap);
        // Copied without scaling from the top left corner, so that picture pixels and area
        // coordinates agree. A larger picture is cut off.
        BitBlt(dc, 0, 0, std::min<int>(info.bmWidth, kInfoPictureWidth),
            std::min<int>(info.bmHeight, kInfoPictureHeight), source, 0, 0, SRCCOPY);
        // The bitmap has to leave the memory context before that is deleted, so it can be selected
        // again at the next paint.
        SelectObject(source, old);
        DeleteDC(source);
        return;
    }
    paintDrawn(dc, *page);
}

// A page without its picture file: the title and every area with its text,
// drawn where the picture would have it.
void InfoPagesDialog::paintDrawn(HDC dc, const InfoPage& page) const
{
    SetBkMode(dc, TRANSPARENT);
    HFONT title = CreateFont(-28, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Sans");
    HFONT link = CreateFont(-17, 0, 0, 0, FW_NORMAL, 0, TRUE, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Sans");
    HGDIOBJ oldFont = SelectObject(dc, title);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    RECT top {40, 50, kInfoPictureWidth - 40, 120};
    DrawText(dc, page.alt.c_str(), -1, &top, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, link);
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_WINDOW));
    SetTextColor(dc, RGB(0, 0, 192));
    for (const InfoPageArea& a : page.areas) {
        const std::vector<int>& c = a.coords;
        RECT box {};
        switch (a.shape) {
        case InfoPageArea::Shape::Default:
            // Goes on to the next area, past the text below: a default area has no coordinates and
            // so no box to draw in.
            continue;
        case InfoPageArea::Shape::Rect:
            Rectangle(dc, c[0], c[1], c[2], c[3]);
            box = {c[0], c[1], c[2], c[3]};
            break;
        case InfoPageArea::Shape::Circle:
            Ellipse(dc, c[0] - c[2], c[1] - c[2], c[0] + c[2], c[1] + c[2]);
            box = {c[0] - c[2], c[1] - c[2], c[0] + c[2], c[1] + c[2]};
            break;
        case InfoPageArea::Shape::Poly: {
            std::vector<POINT> points;
            // Starts as the first corner and grows to the bounding box, in which the text is
            // centred. Corners 10,50, 60,20 and 90,80 give 10,20,90,80.
            box = {c[0], c[1], c[0], c[1]};
            for (size_t i = 0; i + 1 < c.size(); i += 2) {
                points.push_back({c[i], c[i + 1]});
                box.left = std::min<LONG>(box.left, c[i]);
                box.right = std::max<LONG>(box.right, c[i]);
                box.top = std::min<LONG>(box.top, c[i + 1]);
                box.bottom = std::max<LONG>(box.bottom, c[i + 1]);
            }
            Polygon(dc, points.data(), static_cast<int>(points.size()));
            break;
        }
        }
        if (!a.alt.empty())
            DrawText(dc, a.alt.c_str(), -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    // The old objects go back first, since a pen or font must not be deleted while selected. The
    // brush is a system one and is not deleted.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldFont);
    DeleteObject(pen);
    DeleteObject(link);
    DeleteObject(title);
}

LRESULT CALLBACK InfoPagesDialog::pictureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<InfoPagesDialog*>(GetWindowLongPtr(window, GWLP_USERDATA));
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint run even without self: they mark the area as painted, and
        // without them WM_PAINT would keep coming.
        HDC dc = BeginPaint(window, &ps);
        if (self)
            self->paint(dc);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Claims the background is erased, which avoids flicker, as paint() covers the whole area
        // itself.
        return 1;
    case WM_SETCURSOR: {
        POINT p {};
        // WM_SETCURSOR carries no position, so it is asked for and converted from screen to
        // picture coordinates.
        GetCursorPos(&p);
        ScreenToClient(window, &p);
        const InfoPage* page = self ? self->current() : nullptr;
        const InfoPageArea* area = page ? InfoPageAreaAt(*page, p.x, p.y) : nullptr;
        if (area && !area->href.empty()) {
            SetCursor(LoadCursor(nullptr, IDC_HAND));
            return TRUE;
        }
        // Leaves it to DefWindowProc to set the arrow of the window class.
        break;
    }
    case WM_LBUTTONUP:
        // The casts to short keep the sign: a low word of 0xFFFB is -5 and not 65531.
        if (self)
            self->click(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    default:
        break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

INT_PTR CALLBACK InfoPagesDialog::proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Still null during WM_INITDIALOG, so that case takes the object from lParam and stores it
    // before init runs.
    InfoPagesDialog* self = of(dialog);
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        reinterpret_cast<InfoPagesDialog*>(lParam)->init(dialog);
        return TRUE;
    case WM_COMMAND:
        if (!self)
            return FALSE;
        switch (LOWORD(wParam)) {
        case IDC_INFO_NEXT:
            self->show(+1);
            return TRUE;
        case IDC_INFO_PREV:
            self->show(-1);
            return TRUE;
        case IDC_INFO_SHOW: {
            const auto& ready = pagesContext().ready;
            // While the display is not ready the command posts itself again, so the check is
            // repeated from the message loop without blocking it.
            if (ready && !ready())
                PostMessage(dialog, WM_COMMAND, IDC_INFO_SHOW, 0);
            else
                self->show(0);
            return TRUE;
        }
        // Escape and the close box of the caption arrive as this command too, not just the Close
        // button.
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_DESTROY:
        // WM_DESTROY reaches the dialog before its children are destroyed, so the picture window
        // is cut off from the object for its remaining messages.
        if (self && self->m_picture)
            SetWindowLongPtr(self->m_picture, GWLP_USERDATA, 0);
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

INT_PTR RunInfoPagesDialog(HWND owner)
{
    // Ownership stays here while the dialog gets a raw pointer; the object outlives the window
    // because the call below returns after the dialog has ended.
    auto dialog = std::make_unique<InfoPagesDialog>();
    return DialogBoxIndirectParam(
        AppInstance(), &kTemplate, owner, &InfoPagesDialog::proc, reinterpret_cast<LPARAM>(dialog.get()));
}

// Does nothing if the dialog is closed or not yet set up. Steps larger than one are fine, as
// show() limits them.
void ShowInfoPage(HWND dialog, int step)
{
    if (InfoPagesDialog* self = InfoPagesDialog::of(dialog))
        self->show(step);
}

// Gives -1 without a dialog, but 0 for one that has no pages.
int CurrentInfoPage(HWND dialog)
{
    const InfoPagesDialog* self = InfoPagesDialog::of(dialog);
    return self ? self->index() : -1;
}

// Takes the same path as a mouse click at x, y in the picture, so it does open the link.
std::string ClickInfoPicture(HWND dialog, int x, int y)
{
    InfoPagesDialog* self = InfoPagesDialog::of(dialog);
    return self ? self->click(x, y) : std::string();
}
