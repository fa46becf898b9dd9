// Font enumeration and the face in use, checked against fontconfig's own
// answers (fc-list, the tool beside the library Qt reads the fonts from):
// which families are installed, which languages each covers and which are
// scalable.  The character sets stand for languages as the documented
// Win32 tables have them.
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

// Named, so that the unity build keeps these apart from the other files'
// helpers.
namespace fontenum_test {
namespace {

// The families of the fonts fc-list finds for a pattern: the first name of
// each font (its family) and all of its names (a font may also go by the
// name of a subfamily, such as "DejaVu Sans Condensed").
struct FcFonts {
    std::set<std::string> first;
    std::set<std::string> all;
    bool ran = false;
};

FcFonts fcFonts(const std::string& pattern)
{
    FcFonts out;
    const std::string command = "fc-list --format '%{family}\\n' '" + pattern + "' 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char line[1024];
    while (std::fgets(line, sizeof line, p)) {
        // Names are separated by commas; a backslash escapes the next
        // character.
        std::vector<std::string> names(1);
        for (const char* c = line; *c && *c != '\n'; ++c) {
            if (*c == '\\' && c[1])
                names.back() += *++c;
            else if (*c == ',')
                names.emplace_back();
            else
                names.back() += *c;
        }
        if (names.front().empty())
            continue;
        out.first.insert(names.front());
        out.all.insert(names.begin(), names.end());
    }
    out.ran = pclose(p) == 0;
    return out;
}

struct Record {
    std::string face;
    std::string fullName;
    std::string style;
    std::string script;
    int charset = 0;
    DWORD type = 0;
    LOGFONTA lf {};
    NEWTEXTMETRICEXA tm {};
};

struct Collector {
    std::vector<Record> records;
    int stopAfter = -1; // return 0 on this call (1-based); -1: never
    int answer = 1;

    static int CALLBACK proc(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM data)
    {
        auto* self = reinterpret_cast<Collector*>(data);
        const auto* elf = reinterpret_cast<const ENUMLOGFONTEXA*>(lf);
        Record r;
        r.face = lf->lfFaceName;
        r.fullName = reinterpret_cast<const char*>(elf->elfFullName);
        r.style = reinterpret_cast<const char*>(elf->elfStyle);
        r.script = reinterpret_cast<const char*>(elf->elfScript);
        r.charset = lf->lfCharSet;
        r.type = type;
        r.lf = *lf;
        r.tm = *reinterpret_cast<const NEWTEXTMETRICEXA*>(tm);
        self->records.push_back(r);
        if (self->stopAfter > 0 && static_cast<int>(self->records.size()) == self->stopAfter)
            return 0;
        return self->answer;
    }
};

// The enumeration with a LOGFONT of the set and face given.
Collector enumerate(HDC dc, BYTE charset, const char* face = "", int* result = nullptr)
{
    LOGFONTA lf {};
    lf.lfCharSet = charset;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    Collector c;
    const int rc = EnumFontFamiliesExA(dc, &lf, Collector::proc, reinterpret_cast<LPARAM>(&c), 0);
    if (result)
        *result = rc;
    return c;
}

class FontEnum : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_fonts = fcFonts(":");
        m_installed = m_fonts.first;
        if (!m_fonts.ran || m_installed.empty())
            GTEST_SKIP() << "fc-list is not available";
        m_dc = CreateCompatibleDC(nullptr);
        ASSERT_NE(m_dc, nullptr);
    }
    void TearDown() override
    {
        if (m_dc)
            DeleteDC(m_dc);
    }

    FcFonts m_fonts;
    std::set<std::string> m_installed; // first names
    HDC m_dc = nullptr;
};

TEST_F(FontEnum, EveryInstalledFamilyComesOncePerCharacterSet)
{
    const Collector all = enumerate(m_dc, DEFAULT_CHARSET);
    ASSERT_FALSE(all.records.empty());
    std::set<std::string> faces;
    std::set<std::pair<std::string, int>> seen;
    for (const Record& r : all.records) {
        SCOPED_TRACE(r.face + " / " + std::to_string(r.charset));
        EXPECT_TRUE(seen.insert({r.face, r.charset}).second) << "given twice";
        EXPECT_NE(r.charset, DEFAULT_CHARSET);
        EXPECT_EQ(r.tm.ntmTm.tmCharSet, r.charset);
        EXPECT_TRUE(r.type == TRUETYPE_FONTTYPE || r.type == RASTER_FONTTYPE);
        faces.insert(r.face);
    }
    // Every family of up to 31 bytes comes by its name; nothing comes that
    // is not a name of an installed font.
    std::set<std::string> expected;
    for (const std::string& f : m_installed)
        if (f.size() < LF_FACESIZE)
            expected.insert(f);
    for (const std::string& f : faces) {
        if (f.size() < LF_FACESIZE - 1) {
            EXPECT_TRUE(m_fonts.all.count(f)) << f << " is not installed";
        }
    }
    for (const std::string& f : expected)
        EXPECT_TRUE(faces.count(f)) << f << " was not enumerated";
}

TEST_F(FontEnum, CharacterSetsFollowTheLanguagesAFamilyCovers)
{
    // fontconfig language -> the sets standing for it.
    struct Case {
        const char* lang;
        std::vector<int> charsets;
        const char* script;
    };
    const Case cases[] = {
        {"en", {ANSI_CHARSET}, "Western"},
        {"en", {EASTEUROPE_CHARSET}, "Central European"},
        {"en", {TURKISH_CHARSET}, "Turkish"},
        {"en", {BALTIC_CHARSET}, "Baltic"},
        {"el", {GREEK_CHARSET}, "Greek"},
        {"ru", {RUSSIAN_CHARSET}, "Cyrillic"},
        {"he", {HEBREW_CHARSET}, "Hebrew"},
        {"ar", {ARABIC_CHARSET}, "Arabic"},
        {"th", {THAI_CHARSET}, "Thai"},
        {"vi", {VIETNAMESE_CHARSET}, "Vietnamese"},
        {"ja", {SHIFTJIS_CHARSET}, "Japanese"},
        {"ko", {HANGUL_CHARSET}, "Hangul"},
        {"zh-cn", {GB2312_CHARSET}, "CHINESE_GB2312"},
        {"zh-tw", {CHINESEBIG5_CHARSET}, "CHINESE_BIG5"},
    };
    const Collector all = enumerate(m_dc, DEFAULT_CHARSET);
    for (const Case& c : cases) {
        const int set = c.charsets.front();
        SCOPED_TRACE(std::string(c.lang) + " as " + std::to_string(set));
        const FcFonts covering = fcFonts(std::string(":lang=") + c.lang);
        std::set<std::string> got;
        for (const Record& r : all.records)
            if (r.charset == set) {
                got.insert(r.face);
                EXPECT_EQ(r.script, c.script);
            }
        // Every family with a font of the language comes in the set, and
        // nothing that has none (families covering no language of the
        // table come as Western too).
        for (const std::string& f : covering.first)
            EXPECT_TRUE(got.count(f)) << f << " lacks the set";
        for (const std::string& f : got) {
            if (covering.all.count(f))
                continue;
            EXPECT_EQ(set, ANSI_CHARSET) << f << " is not of the language";
            for (const Record& r : all.records) {
                if (r.face == f) {
                    EXPECT_EQ(r.charset, ANSI_CHARSET) << f << " covers a language yet comes as Western";
                }
            }
        }
        // Asking for the set alone gives the same families, in that set only.
        const Collector only = enumerate(m_dc, static_cast<BYTE>(set));
        std::set<std::string> fromOnly;
        for (const Record& r : only.records) {
            EXPECT_EQ(r.charset, set);
            fromOnly.insert(r.face);
        }
        std::set<std::string> allOfSet;
        for (const Record& r : all.records)
            if (r.charset == set)
                allOfSet.insert(r.face);
        EXPECT_EQ(fromOnly, allOfSet);
        EXPECT_EQ(fromOnly.size(), only.records.size());
    }
}

TEST_F(FontEnum, ScalableFamiliesAreOutlineFontsAndBitmapOnesRaster)
{
    const std::set<std::string> scalable = fcFonts(":scalable=True").all;
    const std::set<std::string> bitmap = fcFonts(":scalable=False").all;
    const Collector all = enumerate(m_dc, DEFAULT_CHARSET);
    for (const Record& r : all.records) {
        SCOPED_TRACE(r.face);
        if (scalable.count(r.face) && !bitmap.count(r.face)) {
            EXPECT_EQ(r.type, static_cast<DWORD>(TRUETYPE_FONTTYPE));
            EXPECT_TRUE(r.tm.ntmTm.tmPitchAndFamily & TMPF_TRUETYPE);
        }
        if (bitmap.count(r.face) && !scalable.count(r.face)) {
            EXPECT_EQ(r.type, static_cast<DWORD>(RASTER_FONTTYPE));
        }
        // The metrics describe a font of 12 points at 96 dpi (an em of 16
        // pixels).  A face whose ascent and descent span less than its em
        // (TeX's Computer Modern, cmr10 and the like) is lower than 16 and
        // has no internal leading.
        const NEWTEXTMETRICA& tm = r.tm.ntmTm;
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        EXPECT_GT(tm.tmHeight, 0);
        EXPECT_EQ(tm.tmInternalLeading, std::max(0L, static_cast<long>(tm.tmHeight) - 16));
        EXPECT_GT(tm.tmAveCharWidth, 0);
        EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
        EXPECT_EQ(r.lf.lfHeight, tm.tmHeight);
        EXPECT_EQ(r.lf.lfWeight, tm.tmWeight);
        EXPECT_GT(tm.ntmSizeEM, 0u);
    }
}

TEST_F(FontEnum, AFaceNameGivesEveryStyleOfThatFamilyOnly)
{
    const std::string family = *m_installed.begin();
    ASSERT_LT(family.size(), static_cast<size_t>(LF_FACESIZE));
    const std::set<std::string> styles = [&] {
        std::set<std::string> out;
        const std::string command = "fc-list --format '%{style[0]}\\n' '" + family + "' 2>/dev/null";
        FILE* p = popen(command.c_str(), "r");
        char line[256];
        while (p && std::fgets(line, sizeof line, p)) {
            std::string s(line);
            s.pop_back();
            out.insert(s);
        }
        if (p)
            pclose(p);
        return out;
    }();
    // Named in other letter cases, the family is still found.
    std::string upper = family;
    for (char& ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (const std::string& face : {family, upper}) {
        SCOPED_TRACE(face);
        const Collector c = enumerate(m_dc, DEFAULT_CHARSET, face.c_str());
        ASSERT_FALSE(c.records.empty());
        std::map<int, std::set<std::string>> stylesPerSet;
        for (const Record& r : c.records) {
            EXPECT_EQ(r.face, family);
            EXPECT_TRUE(stylesPerSet[r.charset].insert(r.style).second) << r.style << " given twice";
            EXPECT_EQ(r.fullName.rfind(family, 0), 0u) << r.fullName;
            const bool italic = r.tm.ntmTm.ntmFlags & NTM_ITALIC;
            EXPECT_EQ(r.lf.lfItalic != 0, italic);
        }
        for (const auto& [set, seen] : stylesPerSet)
            EXPECT_EQ(seen.size(), stylesPerSet.begin()->second.size()) << set;
        EXPECT_EQ(stylesPerSet.begin()->second, styles);
    }
    // Without a face, a family comes in one style only.
    const Collector all = enumerate(m_dc, ANSI_CHARSET);
    int count = 0;
    for (const Record& r : all.records)
        count += r.face == family;
    EXPECT_EQ(count, 1);
}

TEST_F(FontEnum, TheCallbackStopsTheEnumerationAndGivesItsResult)
{
    Collector c;
    c.stopAfter = 3;
    int rc = EnumFontFamiliesExA(m_dc, nullptr, Collector::proc, reinterpret_cast<LPARAM>(&c), 0);
    const Collector all = enumerate(m_dc, DEFAULT_CHARSET);
    if (all.records.size() >= 3) {
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(c.records.size(), 3u);
    }
    // Otherwise the last answer is the result.
    Collector seven;
    seven.answer = 7;
    rc = EnumFontFamiliesExA(m_dc, nullptr, Collector::proc, reinterpret_cast<LPARAM>(&seven), 0);
    EXPECT_EQ(rc, 7);
    EXPECT_EQ(seven.records.size(), all.records.size());
    // Nothing matched: the callback is never called.
    const Collector none = enumerate(m_dc, DEFAULT_CHARSET, "No Such Face Vistrel", &rc);
    EXPECT_TRUE(none.records.empty());
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(EnumFontFamiliesExA(m_dc, nullptr, nullptr, 0, 0), 0);

    // The older calls: one record per family, or per style of the one named.
    Collector families;
    EnumFontFamiliesA(m_dc, nullptr, Collector::proc, reinterpret_cast<LPARAM>(&families));
    std::set<std::string> names;
    for (const Record& r : families.records)
        EXPECT_TRUE(names.insert(r.face).second) << r.face;
    std::set<std::string> allNames;
    for (const Record& r : all.records)
        allNames.insert(r.face);
    EXPECT_EQ(names, allNames);
    Collector fonts;
    EnumFontsA(m_dc, families.records.front().face.c_str(), Collector::proc, reinterpret_cast<LPARAM>(&fonts));
    ASSERT_FALSE(fonts.records.empty());
    for (const Record& r : fonts.records)
        EXPECT_EQ(r.face, families.records.front().face);
}

// The face that the selected font resolves to.
std::string faceOf(HDC dc, const char* asked)
{
    HFONT font = CreateFont(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, asked);
    HGDIOBJ old = SelectObject(dc, font);
    char buffer[LF_FACESIZE * 2] = {};
    const int n = GetTextFaceA(dc, sizeof buffer, buffer);
    SelectObject(dc, old);
    DeleteObject(font);
    EXPECT_EQ(n, static_cast<int>(std::strlen(buffer)) + 1);
    return buffer;
}

TEST_F(FontEnum, TextFaceIsTheInstalledFaceTheFontResolvesTo)
{
    const std::string installed = *m_installed.begin();
    EXPECT_EQ(faceOf(m_dc, installed.c_str()), installed);
    const std::string substitute = faceOf(m_dc, "No Such Face Vistrel");
    EXPECT_FALSE(substitute.empty());
    EXPECT_NE(substitute, "No Such Face Vistrel");
    EXPECT_TRUE(m_installed.count(substitute)) << substitute;

    // Buffers: the size needed, a cut at the buffer, nothing for none.
    HFONT font = CreateFont(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, installed.c_str());
    HGDIOBJ old = SelectObject(m_dc, font);
    EXPECT_EQ(GetTextFaceA(m_dc, 0, nullptr), static_cast<int>(installed.size()) + 1);
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(GetTextFaceA(m_dc, 4, small), 4);
    EXPECT_EQ(std::string(small), installed.substr(0, 3));
    char untouched[2] = {'x', 'x'};
    EXPECT_EQ(GetTextFaceA(m_dc, 0, untouched), 0);
    EXPECT_EQ(untouched[0], 'x');
    SelectObject(m_dc, old);
    DeleteObject(font);
    EXPECT_EQ(GetTextFaceA(nullptr, 4, small), 0);
}

} // namespace
} // namespace fontenum_test
