// Font enumeration over Qt's font database, and the face a context's font
// resolves to.
//
// Qt tells which writing systems a family covers; the system this code was
// written for speaks of character sets and code pages instead.  The table
// below maps one to the other, in the order of the code page bits of a font
// signature (fsCsb), which is also the order the sets are given in.  Latin
// stands for the Western, Central European, Turkish and Baltic sets alike:
// fontconfig reports Latin coverage as a whole.
#include "gdi_internal.h"
#include "vtbase/text.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRawFont>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace vtsys::gdi {

namespace {

struct CharsetEntry {
    BYTE charset;
    int codePageBit; // bit of fsCsb
    QFontDatabase::WritingSystem system;
    const char* script; // elfScript
};

constexpr CharsetEntry kCharsets[] = {
    {ANSI_CHARSET, 0, QFontDatabase::Latin, "Western"},
    {EASTEUROPE_CHARSET, 1, QFontDatabase::Latin, "Central European"},
    {RUSSIAN_CHARSET, 2, QFontDatabase::Cyrillic, "Cyrillic"},
    {GREEK_CHARSET, 3, QFontDatabase::Greek, "Greek"},
    {TURKISH_CHARSET, 4, QFontDatabase::Latin, "Turkish"},
    {HEBREW_CHARSET, 5, QFontDatabase::Hebrew, "Hebrew"},
    {ARABIC_CHARSET, 6, QFontDatabase::Arabic, "Arabic"},
    {BALTIC_CHARSET, 7, QFontDatabase::Latin, "Baltic"},
    {VIETNAMESE_CHARSET, 8, QFontDatabase::Vietnamese, "Vietnamese"},
    {THAI_CHARSET, 16, QFontDatabase::Thai, "Thai"},
    {SHIFTJIS_CHARSET, 17, QFontDatabase::Japanese, "Japanese"},
    {GB2312_CHARSET, 18, QFontDatabase::SimplifiedChinese, "CHINESE_GB2312"},
    {HANGUL_CHARSET, 19, QFontDatabase::Korean, "Hangul"},
    {CHINESEBIG5_CHARSET, 20, QFontDatabase::TraditionalChinese, "CHINESE_BIG5"},
    {SYMBOL_CHARSET, 31, QFontDatabase::Symbol, "Symbol"},
};

// Unicode range bits (fsUsb) of the writing systems, for the signature.
struct RangeEntry {
    QFontDatabase::WritingSystem system;
    int bits[4]; // -1: none
};

constexpr RangeEntry kRanges[] = {
    {QFontDatabase::Latin, {0, 1, 2, 3}},
    {QFontDatabase::Greek, {7, -1, -1, -1}},
    {QFontDatabase::Cyrillic, {9, -1, -1, -1}},
    {QFontDatabase::Armenian, {10, -1, -1, -1}},
    {QFontDatabase::Hebrew, {11, -1, -1, -1}},
    {QFontDatabase::Arabic, {13, -1, -1, -1}},
    {QFontDatabase::Devanagari, {15, -1, -1, -1}},
    {QFontDatabase::Thai, {24, -1, -1, -1}},
    {QFontDatabase::Lao, {25, -1, -1, -1}},
    {QFontDatabase::Georgian, {26, -1, -1, -1}},
    {QFontDatabase::Vietnamese, {29, -1, -1, -1}},
    {QFontDatabase::Japanese, {49, 50, 59, -1}},
    {QFontDatabase::SimplifiedChinese, {59, -1, -1, -1}},
    {QFontDatabase::TraditionalChinese, {59, -1, -1, -1}},
    {QFontDatabase::Korean, {28, 56, -1, -1}},
};

// What one style of a family measures, 12 points high at a resolution.
struct StyleInfo {
    NEWTEXTMETRICA metrics {};
    DWORD fontType = TRUETYPE_FONTTYPE;
    std::string style;
};

// Copies UTF-8 text into a fixed field, cut at a character's start so
// that no partial character is left, always terminated.
void copyField(const std::string& text, BYTE* out, size_t size)
{
    size_t n = std::min(text.size(), size - 1);
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

std::string utf8(const QString& s)
{
    return s.toUtf8().toStdString();
}

// Family bits of the pitch-and-family byte, from what the name says; the
// font database knows nothing of serifs.
BYTE familyBits(const QString& family, bool fixed)
{
    if (fixed || family.contains(QLatin1String("Mono"), Qt::CaseInsensitive))
        return FF_MODERN;
    if (family.contains(QLatin1String("Sans"), Qt::CaseInsensitive))
        return FF_SWISS;
    if (family.contains(QLatin1String("Serif"), Qt::CaseInsensitive)
        || family.contains(QLatin1String("Roman"), Qt::CaseInsensitive))
        return FF_ROMAN;
    return FF_DONTCARE;
}

StyleInfo measureStyle(const QString& family, const QString& style, int dpi)
{
    StyleInfo info;
    info.style = utf8(style);
    const bool outline = QFontDatabase::isSmoothlyScalable(family, style);
    info.fontType = outline ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
    int pixels = std::max(1, 12 * dpi / 72);
    if (!outline) {
        // A bitmap font comes in the size nearest 12 points that it has.
        const QList<int> sizes = QFontDatabase::smoothSizes(family, style);
        int best = -1;
        for (int points : sizes) {
            const int px = std::max(1, points * dpi / 72);
            if (best < 0 || std::abs(px - pixels) < std::abs(best - pixels))
                best = px;
        }
        if (best > 0)
            pixels = best;
    }
    QFont font = QFontDatabase::font(family, style, 12);
    font.setPixelSize(pixels);
    const QFontMetrics fm(font);
    const int weight = std::clamp(QFontDatabase::weight(family, style), 100, 900);
    const bool italic = QFontDatabase::italic(family, style);
    const bool fixed = QFontDatabase::isFixedPitch(family, style);
    NEWTEXTMETRICA& tm = info.metrics;
    tm.tmHeight = fm.ascent() + fm.descent();
    tm.tmAscent = fm.ascent();
    tm.tmDescent = fm.descent();
    tm.tmInternalLeading = std::max(0, tm.tmHeight - pixels);
    tm.tmExternalLeading = std::max(0, fm.leading());
    tm.tmAveCharWidth = fm.averageCharWidth();
    tm.tmMaxCharWidth = fm.maxWidth();
    tm.tmWeight = weight;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = dpi;
    tm.tmDigitizedAspectY = dpi;
    tm.tmFirstChar = 30;
    tm.tmLastChar = 255;
    tm.tmDefaultChar = 31;
    tm.tmBreakChar = 32;
    tm.tmItalic = italic ? 255 : 0;
    // The low bit set means a variable pitch, as the field has it.
    tm.tmPitchAndFamily = static_cast<BYTE>(
        (fixed ? 0 : TMPF_FIXED_PITCH) | (outline ? TMPF_VECTOR | TMPF_TRUETYPE : 0) | familyBits(family, fixed));
    tm.ntmFlags = (italic ? NTM_ITALIC : 0u) | (weight >= FW_SEMIBOLD ? NTM_BOLD : 0u);
    if (!tm.ntmFlags)
        tm.ntmFlags = NTM_REGULAR;
    // Design units of outline fonts; bitmap fonts are their own pixels.
    UINT em = static_cast<UINT>(pixels);
    if (outline) {
        const QRawFont raw = QRawFont::fromFont(font);
        if (raw.isValid() && raw.unitsPerEm() > 0)
            em = static_cast<UINT>(raw.unitsPerEm());
    }
    tm.ntmSizeEM = em;
    tm.ntmCellHeight = static_cast<UINT>(static_cast<long long>(tm.tmHeight) * em / static_cast<UINT>(pixels));
    tm.ntmAvgWidth = static_cast<UINT>(static_cast<long long>(tm.tmAveCharWidth) * em / static_cast<UINT>(pixels));
    return info;
}

// Measuring loads the font files, so the results are kept for the process.
const StyleInfo& styleInfo(const QString& family, const QString& style, int dpi)
{
    static std::mutex mutex;
    static std::map<std::tuple<QString, QString, int>, StyleInfo> cache;
    const auto key = std::make_tuple(family, style, dpi);
    {
        std::lock_guard lock(mutex);
        if (auto it = cache.find(key); it != cache.end())
            return it->second;
    }
    StyleInfo info = measureStyle(family, style, dpi);
    std::lock_guard lock(mutex);
    return cache.emplace(key, std::move(info)).first->second;
}

// A family as the enumeration gives it.  Qt names a family that several
// foundries make "family [foundry]"; faces here have no foundry, so those
// are one face, covering what any of them covers, in the styles any of them
// has (each style measured in the first family that has it).
struct StyleOf {
    QString family; // Qt's family holding the style
    QString style;
};

struct Face {
    std::string name;
    QStringList families;
    QList<QFontDatabase::WritingSystem> systems;
    std::vector<StyleOf> styles;
};

QString withoutFoundry(const QString& family)
{
    if (family.endsWith(QLatin1Char(']'))) {
        const qsizetype open = family.lastIndexOf(QLatin1String(" ["));
        if (open > 0)
            return family.left(open);
    }
    return family;
}

// Qt adds families of its own ("Sans Serif", "Serif", "Monospace") that
// stand for whatever fontconfig takes for them; a font of such a name
// resolves to another family, which no installed family does.
bool standsForAnother(const QString& family)
{
    QFont font(family);
    font.setPixelSize(16);
    return withoutFoundry(QFontInfo(font).family()).compare(withoutFoundry(family), Qt::CaseInsensitive) != 0;
}

std::vector<Face> collectFaces()
{
    std::vector<Face> faces;
    std::map<QString, size_t> index;
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(family) || standsForAnother(family))
            continue;
        const QString base = withoutFoundry(family);
        auto [it, added] = index.emplace(base, faces.size());
        if (added)
            faces.push_back(Face {utf8(base), {}, {}, {}});
        Face& face = faces[it->second];
        if (face.families.contains(family))
            continue;
        face.families.append(family);
        for (QFontDatabase::WritingSystem ws : QFontDatabase::writingSystems(family))
            if (!face.systems.contains(ws))
                face.systems.append(ws);
        for (const QString& style : QFontDatabase::styles(family))
            if (std::none_of(
                    face.styles.begin(), face.styles.end(), [&](const StyleOf& s) { return s.style == style; }))
                face.styles.push_back(StyleOf {family, style});
    }
    return faces;
}

// The installed faces, read once: Qt reads the font configuration once
// per process, so its families do not change after that.
const std::vector<Face>& installedFaces()
{
    static std::mutex mutex;
    static std::vector<Face> faces;
    static bool read = false;
    std::lock_guard lock(mutex);
    if (!read) {
        faces = collectFaces();
        read = true;
    }
    return faces;
}

// The style a face is shown in when one stands for all: the upright one of
// normal weight, else the first.
StyleOf plainStyle(const Face& face)
{
    for (const StyleOf& s : face.styles)
        if (!QFontDatabase::italic(s.family, s.style) && QFontDatabase::weight(s.family, s.style) == QFont::Normal)
            return s;
    if (!face.styles.empty())
        return face.styles.front();
    return StyleOf {face.families.value(0), QString()};
}

FONTSIGNATURE signatureOf(const QList<QFontDatabase::WritingSystem>& systems)
{
    FONTSIGNATURE sig {};
    for (const CharsetEntry& c : kCharsets)
        if (systems.contains(c.system))
            sig.fsCsb[c.codePageBit / 32] |= 1u << (c.codePageBit % 32);
    for (const RangeEntry& r : kRanges)
        if (systems.contains(r.system))
            for (int bit : r.bits)
                if (bit >= 0)
                    sig.fsUsb[bit / 32] |= 1u << (bit % 32);
    return sig;
}

// The sets a family is given in: those its writing systems cover, or the
// Western set when it covers none of them.
std::vector<const CharsetEntry*> charsetsOf(const QList<QFontDatabase::WritingSystem>& systems)
{
    std::vector<const CharsetEntry*> out;
    for (const CharsetEntry& c : kCharsets)
        if (systems.contains(c.system))
            out.push_back(&c);
    if (out.empty())
        out.push_back(&kCharsets[0]);
    return out;
}

bool sameFace(const std::string& face, const std::string& family)
{
    // A face taken from an enumeration record may be the family's name cut
    // to the field.
    BYTE cut[LF_FACESIZE];
    copyField(family, cut, sizeof cut);
    return vtbase::equalNoCase(face, family) || vtbase::equalNoCase(face, reinterpret_cast<const char*>(cut));
}

enum class Records { Ex, Plain };

struct Request {
    std::string face; // empty: every family
    BYTE charset = DEFAULT_CHARSET;
    bool allStyles = false;    // every style of the family (a face was named)
    bool firstCharset = false; // one set per family (EnumFontFamilies)
};

int enumerate(HDC hdc, const Request& request, FONTENUMPROCA proc, LPARAM data)
{
    if (!proc || !ensureGuiApplication())
        return 0;
    const DeviceContext* dc = findDc(hdc);
    const int dpi = dc ? std::max(1, dc->dpiY()) : 96;
    int result = 1;
    for (const Face& face : installedFaces()) {
        const std::string& name = face.name;
        if (!request.face.empty() && !sameFace(request.face, name))
            continue;
        std::vector<const CharsetEntry*> sets = charsetsOf(face.systems);
        if (request.charset != DEFAULT_CHARSET)
            std::erase_if(sets, [&](const CharsetEntry* c) { return c->charset != request.charset; });
        else if (request.firstCharset && sets.size() > 1)
            sets.erase(sets.begin() + 1, sets.end());
        if (sets.empty())
            continue;
        std::vector<StyleOf> chosen;
        if (request.allStyles)
            chosen = face.styles;
        if (chosen.empty())
            chosen.push_back(plainStyle(face));
        const FONTSIGNATURE signature = signatureOf(face.systems);
        for (const StyleOf& style : chosen) {
            const StyleInfo& info = styleInfo(style.family, style.style, dpi);
            for (const CharsetEntry* set : sets) {
                ENUMLOGFONTEXA elf {};
                NEWTEXTMETRICEXA ntm {};
                ntm.ntmTm = info.metrics;
                ntm.ntmTm.tmCharSet = set->charset;
                ntm.ntmFontSig = signature;
                LOGFONTA& lf = elf.elfLogFont;
                lf.lfHeight = info.metrics.tmHeight;
                lf.lfWidth = info.metrics.tmAveCharWidth;
                lf.lfWeight = info.metrics.tmWeight;
                lf.lfItalic = info.metrics.tmItalic;
                lf.lfCharSet = set->charset;
                const bool outline = info.fontType == TRUETYPE_FONTTYPE;
                lf.lfOutPrecision = outline ? OUT_STROKE_PRECIS : OUT_STRING_PRECIS;
                lf.lfClipPrecision = outline ? CLIP_STROKE_PRECIS : CLIP_CHARACTER_PRECIS;
                lf.lfQuality = DRAFT_QUALITY;
                lf.lfPitchAndFamily = static_cast<BYTE>(
                    ((info.metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) ? VARIABLE_PITCH : FIXED_PITCH)
                    | (info.metrics.tmPitchAndFamily & 0xF0));
                copyField(name, reinterpret_cast<BYTE*>(lf.lfFaceName), LF_FACESIZE);
                const bool regular = info.style.empty() || (info.metrics.ntmFlags & NTM_REGULAR);
                copyField(regular ? name : name + " " + info.style, elf.elfFullName, LF_FULLFACESIZE);
                copyField(info.style, elf.elfStyle, LF_FACESIZE);
                copyField(set->script, elf.elfScript, LF_FACESIZE);
                result = proc(&elf.elfLogFont, reinterpret_cast<const TEXTMETRICA*>(&ntm), info.fontType, data);
                if (result == 0)
                    return 0;
            }
        }
    }
    return result;
}

std::string faceOf(const char* text, size_t size)
{
    return text ? std::string(text, strnlen(text, size)) : std::string();
}

} // namespace

} // namespace vtsys::gdi

using namespace vtsys::gdi;

VT_EXPORT int EnumFontFamiliesExA(HDC dc, LPLOGFONTA font, FONTENUMPROCA proc, LPARAM data, DWORD)
{
    try {
        Request request;
        if (font) {
            request.face = faceOf(font->lfFaceName, LF_FACESIZE);
            request.charset = font->lfCharSet;
        }
        request.allStyles = !request.face.empty();
        return enumerate(dc, request, proc, data);
    } catch (...) {
        return 0;
    }
}

VT_EXPORT int EnumFontFamiliesA(HDC dc, LPCSTR family, FONTENUMPROCA proc, LPARAM data)
{
    try {
        Request request;
        request.face = faceOf(family, LF_FACESIZE);
        request.allStyles = !request.face.empty();
        request.firstCharset = true;
        return enumerate(dc, request, proc, data);
    } catch (...) {
        return 0;
    }
}

VT_EXPORT int EnumFontsA(HDC dc, LPCSTR face, FONTENUMPROCA proc, LPARAM data)
{
    return EnumFontFamiliesA(dc, face, proc, data);
}

VT_EXPORT int GetTextFaceA(HDC hdc, int count, LPSTR face)
{
    try {
        const DeviceContext* dc = findDc(hdc);
        if (!dc || !ensureGuiApplication())
            return 0;
        const std::string name = utf8(withoutFoundry(QFontInfo(qtFontFor(*dc)).family()));
        if (!face)
            return static_cast<int>(name.size()) + 1;
        if (count <= 0)
            return 0;
        copyField(name, reinterpret_cast<BYTE*>(face), static_cast<size_t>(count));
        return static_cast<int>(std::strlen(face)) + 1;
    } catch (...) {
        return 0;
    }
}
