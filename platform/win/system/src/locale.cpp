// Locale answers from the C locale environment.
//
// The language comes from the locale name (LC_ALL, else LC_MESSAGES, else
// LANG: "ja_JP.UTF-8" is Japanese, Japan); number formats and the
// measurement system from the locale data of LC_ALL/LC_NUMERIC/
// LC_MEASUREMENT as glibc has them.  "C" and "POSIX" answer as U.S.
// English.  Every LCID gets the answers of this environment.
#include "vtsys/winbase.h"

#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <string>

namespace {

// Answers Windows locale queries from the process environment, reading it afresh on each call.
// identity() turns the locale name into a language row, a country and a LANGID, while Locale opens
// the C library's data for names, separators and date patterns. answer() joins the two into text
// and, for some types, a number; GetLocaleInfo checks the caller's arguments and copies the result
// out. The small exports at the end need identity() alone. Name and data are read separately, so a
// mixed environment can give the language of one locale and the number formats of another.
struct Language {
    const char* iso;
    WORD primary;
    const char* english;
    const char* abbrev; // three-letter Windows abbreviation of the default sub-language
    UINT acp;
    UINT oemcp;
};

// English must stay the first row, because Identity's defaults point at it. identity() scans from
// the top and takes the first row whose iso matches, so two codes for one language, such as "nb"
// and "no", simply get a row each.
const Language kLanguages[] = {
    {"en", LANG_ENGLISH, "English", "ENU", 1252, 437},
    {"ja", LANG_JAPANESE, "Japanese", "JPN", 932, 932},
    {"de", LANG_GERMAN, "German", "DEU", 1252, 850},
    {"fr", LANG_FRENCH, "French", "FRA", 1252, 850},
    {"it", LANG_ITALIAN, "Italian", "ITA", 1252, 850},
    {"es", LANG_SPANISH, "Spanish", "ESP", 1252, 850},
    {"nl", LANG_DUTCH, "Dutch", "NLD", 1252, 850},
    {"pt", LANG_PORTUGUESE, "Portuguese", "PTB", 1252, 850},
    {"sv", LANG_SWEDISH, "Swedish", "SVE", 1252, 850},
    {"da", LANG_DANISH, "Danish", "DAN", 1252, 850},
    {"fi", LANG_FINNISH, "Finnish", "FIN", 1252, 850},
    {"nb", LANG_NORWEGIAN, "Norwegian", "NOR", 1252, 850},
    {"no", LANG_NORWEGIAN, "Norwegian", "NOR", 1252, 850},
    {"is", LANG_ICELANDIC, "Icelandic", "ISL", 1252, 850},
    {"ca", LANG_CATALAN, "Catalan", "CAT", 1252, 850},
    {"id", LANG_INDONESIAN, "Indonesian", "IND", 1252, 850},
    {"zh", LANG_CHINESE, "Chinese", "CHS", 936, 936},
    {"ko", LANG_KOREAN, "Korean", "KOR", 949, 949},
    {"ru", LANG_RUSSIAN, "Russian", "RUS", 1251, 866},
    {"uk", LANG_UKRAINIAN, "Ukrainian", "UKR", 1251, 866},
    {"bg", LANG_BULGARIAN, "Bulgarian", "BGR", 1251, 866},
    {"pl", LANG_POLISH, "Polish", "PLK", 1250, 852},
    {"cs", LANG_CZECH, "Czech", "CSY", 1250, 852},
    {"sk", LANG_SLOVAK, "Slovak", "SKY", 1250, 852},
    {"hu", LANG_HUNGARIAN, "Hungarian", "HUN", 1250, 852},
    {"sl", LANG_SLOVENIAN, "Slovenian", "SLV", 1250, 852},
    {"hr", LANG_CROATIAN, "Croatian", "HRV", 1250, 852},
    {"ro", LANG_ROMANIAN, "Romanian", "ROM", 1250, 852},
    {"el", LANG_GREEK, "Greek", "ELL", 1253, 737},
    {"tr", LANG_TURKISH, "Turkish", "TRK", 1254, 857},
    {"he", LANG_HEBREW, "Hebrew", "HEB", 1255, 862},
    {"ar", LANG_ARABIC, "Arabic", "ARA", 1256, 720},
    {"et", LANG_ESTONIAN, "Estonian", "ETI", 1257, 775},
    {"lv", LANG_LATVIAN, "Latvian", "LVI", 1257, 775},
    {"lt", LANG_LITHUANIAN, "Lithuanian", "LTH", 1257, 775},
    {"vi", LANG_VIETNAMESE, "Vietnamese", "VIT", 1258, 1258},
    {"th", LANG_THAI, "Thai", "THA", 874, 874},
};

// The defaults form a complete U.S. English answer, so identity() can return an untouched object
// whenever the name gives nothing usable. The language pointer refers to the static table and
// needs no freeing.
struct Identity {
    const Language* language = &kLanguages[0];
    std::string iso = "en";
    std::string country = "US";
    LANGID langId = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
};

Identity identity()
{
    Identity id;
    const char* name = nullptr;
    // The first variable that is set and not empty wins; an empty LC_ALL falls through to the next
    // one.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = getenv(var);
        if (v && *v) {
            name = v;
            break;
        }
    }
    // The prefix test also catches names such as "C.UTF-8", which carry an encoding but no
    // language.
    if (!name || !std::strcmp(name, "C") || !std::strcmp(name, "POSIX") || !std::strncmp(name, "C.", 2))
        return id;
    std::string n(name);
    // Encoding and modifier go first, so that neither ends up in the country: "en_GB.UTF-8"
    // becomes "en_GB", then iso "en" and country "GB". A bare "de" leaves the country empty.
    const size_t cut = n.find_first_of(".@");
    if (cut != std::string::npos)
        n.resize(cut);
    const size_t us = n.find('_');
    const std::string iso = n.substr(0, us);
    const std::string country = us == std::string::npos ? std::string() : n.substr(us + 1);
    for (const Language& l : kLanguages) {
        if (iso == l.iso) {
            id.language = &l;
            id.iso = iso;
            id.country = country;
            // MAKELANGID puts the sub-language above the ten bits of the primary one. German with
            // the default sub-language 1 gives 0x0407, and "en_GB" with sub-language 2 gives
            // 0x0809.
            WORD sub = SUBLANG_DEFAULT;
            if (l.primary == LANG_ENGLISH && country == "GB")
                sub = SUBLANG_ENGLISH_UK;
            // Chinese is split by script and not by country: "TW" and "HK" count as Traditional,
            // and other countries or none as Simplified.
            if (l.primary == LANG_CHINESE)
                sub = (country == "TW" || country == "HK") ? SUBLANG_CHINESE_TRADITIONAL : SUBLANG_CHINESE_SIMPLIFIED;
            id.langId = MAKELANGID(l.primary, sub);
            return id;
        }
    }
    // A language missing from the table yields the full U.S. English default; its country is not
    // kept either, since id is filled only on a match.
    return id;
}

// The table has one row for Chinese, with the Simplified code page 936, so Traditional has to be
// picked out through the sub-language of the LANGID.
UINT ansiCodePage(const Identity& id)
{
    if (id.language->primary == LANG_CHINESE && SUBLANGID(id.langId) == SUBLANG_CHINESE_TRADITIONAL)
        return 950;
    return id.language->acp;
}

// The locale's data for the categories the answers need.
class Locale {
public:
    Locale()
    {
        // An empty name makes newlocale read the environment for each category. It fails if a
        // named locale is not installed, hence the second try with "C". Using a separate locale
        // object leaves the process-wide setlocale state alone.
        m_loc = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
        if (!m_loc)
            m_loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    }
    ~Locale()
    {
        if (m_loc)
            freelocale(m_loc);
    }
    // The destructor frees the handle, so a copy would free it twice.
    Locale(const Locale&) = delete;
    Locale& operator=(const Locale&) = delete;
    // The result is copied into a string because the library's pointer need not outlive the locale
    // object. Without a locale the answer is empty, and answer() has fallbacks for the separators.
    std::string info(nl_item item) const { return m_loc ? nl_langinfo_l(item, m_loc) : ""; }
    int measurement() const
    {
        // glibc: 1 metric, 2 U.S. customary.
        return m_loc
            ? static_cast<int>(static_cast<unsigned char>(nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, m_loc)[0]))
            : 1;
    }

private:
    locale_t m_loc = nullptr;
};

// strftime patterns to the Windows picture strings.
std::string picture(const std::string& fmt)
{
    // Copies literal text and swaps each conversion for its picture: "%d.%m.%Y" becomes
    // "dd.MM.yyyy". Case matters in the result, as MM is the month and mm the minutes, HH the
    // 24-hour and hh the 12-hour clock.
    std::string out;
    for (size_t i = 0; i < fmt.size(); ++i) {
        // A lone '%' at the end is kept as text, which also keeps the read of the following
        // character inside the string.
        if (fmt[i] != '%' || i + 1 >= fmt.size()) {
            out += fmt[i];
            continue;
        }
        switch (fmt[++i]) {
        case 'd':
            out += "dd";
            break;
        case 'e':
            out += "d";
            break;
        case 'm':
            out += "MM";
            break;
        case 'y':
            out += "yy";
            break;
        case 'Y':
            out += "yyyy";
            break;
        case 'H':
            out += "HH";
            break;
        case 'I':
            out += "hh";
            break;
        case 'M':
            out += "mm";
            break;
        case 'S':
            out += "ss";
            break;
        case 'p':
            out += "tt";
            break;
        case 'b':
            out += "MMM";
            break;
        case 'B':
            out += "MMMM";
            break;
        case 'a':
            out += "ddd";
            break;
        case 'A':
            out += "dddd";
            break;
        case 'D':
            out += "MM/dd/yy";
            break;
        case 'T':
            out += "HH:mm:ss";
            break;
        case '%':
            out += '%';
            break;
        default:
            break;
        }
    }
    return out;
}

bool answer(LCTYPE type, std::string& text, DWORD& number, bool& numeric)
{
    const Identity id = identity();
    const Locale loc;
    numeric = false;
    // Sets both forms at once, so a numeric type can be read as text or, with
    // LOCALE_RETURN_NUMBER, as a DWORD.
    auto num = [&](DWORD v) {
        number = v;
        numeric = true;
        text = std::to_string(v);
    };
    std::string decimal = loc.info(RADIXCHAR);
    if (decimal.empty())
        decimal = ".";
    // The modifier bits are stripped so that they do not disturb the range tests and the switch
    // below.
    const LCTYPE base = type & ~static_cast<LCTYPE>(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP | LOCALE_RETURN_NUMBER);
    // Monday is offset 0 and maps to DAY_1 + 1; Sunday is offset 6 and wraps to (6 + 1) % 7 = 0,
    // which is DAY_1.
    if (base >= LOCALE_SDAYNAME1 && base < LOCALE_SDAYNAME1 + 7) {
        // Windows starts the week on Monday, nl_langinfo on Sunday.
        text = loc.info(static_cast<nl_item>(DAY_1 + (base - LOCALE_SDAYNAME1 + 1) % 7));
        return true;
    }
    if (base >= LOCALE_SABBREVDAYNAME1 && base < LOCALE_SABBREVDAYNAME1 + 7) {
        text = loc.info(static_cast<nl_item>(ABDAY_1 + (base - LOCALE_SABBREVDAYNAME1 + 1) % 7));
        return true;
    }
    // Months need no shift, since both sides start with January.
    if (base >= LOCALE_SMONTHNAME1 && base < LOCALE_SMONTHNAME1 + 12) {
        text = loc.info(static_cast<nl_item>(MON_1 + (base - LOCALE_SMONTHNAME1)));
        return true;
    }
    if (base >= LOCALE_SABBREVMONTHNAME1 && base < LOCALE_SABBREVMONTHNAME1 + 12) {
        text = loc.info(static_cast<nl_item>(ABMON_1 + (base - LOCALE_SABBREVMONTHNAME1)));
        return true;
    }
    char hex[8];
    switch (base) {
    case LOCALE_ILANGUAGE:
        // The text is hexadecimal, "0411" for Japanese, unlike the decimal text of num(). numeric
        // stays false here, so GetLocaleInfo lets this type through by name when a number is asked
        // for.
        std::snprintf(hex, sizeof hex, "%04x", id.langId);
        text = hex;
        number = id.langId;
        return true;
    case LOCALE_SLANGUAGE:
    case LOCALE_SENGLANGUAGE:
    case LOCALE_SNATIVELANGNAME:
        text = id.language->english;
        return true;
    case LOCALE_SABBREVLANGNAME:
        text = id.language->abbrev;
        return true;
    case LOCALE_SISO639LANGNAME:
        text = id.iso;
        return true;
    case LOCALE_SISO3166CTRYNAME:
    case LOCALE_SABBREVCTRYNAME:
    case LOCALE_SCOUNTRY:
    case LOCALE_SENGCOUNTRY:
    case LOCALE_SNATIVECTRYNAME:
        text = id.country;
        return true;
    case LOCALE_IDEFAULTANSICODEPAGE:
        num(ansiCodePage(id));
        return true;
    case LOCALE_IDEFAULTCODEPAGE:
        num(id.language->oemcp);
        return true;
    case LOCALE_IMEASURE:
        // Windows counts the other way round from glibc: 0 is metric and 1 is U.S.
        num(loc.measurement() == 2 ? 1 : 0);
        return true;
    case LOCALE_SDECIMAL:
        text = decimal;
        return true;
    case LOCALE_STHOUSAND: {
        text = loc.info(THOUSEP);
        // The "C" locale has no thousands separator. The substitute must differ from the decimal
        // sign, so a decimal comma gets a point.
        if (text.empty())
            text = decimal == "," ? "." : ",";
        return true;
    }
    case LOCALE_SGROUPING:
        text = "3;0";
        return true;
    case LOCALE_SLIST:
        // With a decimal comma, a comma between list entries would be ambiguous, so the semicolon
        // is used: "1,5;2,5".
        text = decimal == "," ? ";" : ",";
        return true;
    case LOCALE_IDIGITS:
        num(2);
        return true;
    case LOCALE_ILZERO:
        num(1);
        return true;
    case LOCALE_INEGNUMBER:
        num(1);
        return true;
    case LOCALE_SNATIVEDIGITS:
        text = "0123456789";
        return true;
    case LOCALE_SPOSITIVESIGN:
        text = "";
        return true;
    case LOCALE_SNEGATIVESIGN:
        text = "-";
        return true;
    case LOCALE_SCURRENCY: {
        text = loc.info(CRNCYSTR);
        // The first character of CRNCYSTR tells where the symbol goes and is not part of it: "-$"
        // becomes "$".
        if (!text.empty() && (text[0] == '-' || text[0] == '+' || text[0] == '.'))
            text.erase(0, 1);
        return true;
    }
    case LOCALE_SMONDECIMALSEP:
        text = decimal;
        return true;
    case LOCALE_SMONTHOUSANDSEP:
        text = loc.info(THOUSEP).empty() ? "," : loc.info(THOUSEP);
        return true;
    case LOCALE_ICURRDIGITS:
        num(id.language->primary == LANG_JAPANESE ? 0 : 2);
        return true;
    case LOCALE_SDATE:
        text = id.language->primary == LANG_JAPANESE ? "/" : (id.country == "US" ? "/" : ".");
        return true;
    case LOCALE_STIME:
        text = ":";
        return true;
    case LOCALE_SSHORTDATE:
        text = picture(loc.info(D_FMT));
        return true;
    case LOCALE_SLONGDATE:
        text = picture(loc.info(D_FMT));
        return true;
    case LOCALE_STIMEFORMAT:
        text = picture(loc.info(T_FMT));
        return true;
    case LOCALE_ITIME:
        num(loc.info(T_FMT).find("%I") != std::string::npos ? 0 : 1);
        return true;
    case LOCALE_S1159:
        text = loc.info(AM_STR);
        return true;
    case LOCALE_S2359:
        text = loc.info(PM_STR);
        return true;
    default:
        return false;
    }
}

} // namespace

VT_EXPORT int GetLocaleInfo(LCID, LCTYPE LCType, LPSTR lpLCData, int cchData)
{
    // A size of zero asks for the required length and may come with a null buffer.
    if (cchData < 0 || (cchData > 0 && !lpLCData)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string text;
    DWORD number = 0;
    bool numeric = false;
    // Building the strings can throw, and an exception must not leave through this C-style
    // interface.
    try {
        if (!answer(LCType, text, number, numeric)) {
            SetLastError(ERROR_INVALID_FLAGS);
            return 0;
        }
    } catch (...) {
        SetLastError(ERROR_OUTOFMEMORY);
        return 0;
    }
    if (LCType & LOCALE_RETURN_NUMBER) {
        // This test comes before the size query, so asking for the size of a number fails too when
        // the type has none.
        if (!numeric && (LCType & 0xFFFF) != LOCALE_ILANGUAGE) {
            SetLastError(ERROR_INVALID_FLAGS);
            return 0;
        }
        if (cchData == 0)
            return sizeof(DWORD);
        if (cchData < static_cast<int>(sizeof(DWORD))) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        std::memcpy(lpLCData, &number, sizeof number);
        return sizeof(DWORD);
    }
    // The length includes the terminator: "1252" needs 5. An empty answer therefore returns 1 and
    // differs from the 0 of a failure.
    const int needed = static_cast<int>(text.size() + 1);
    if (cchData == 0)
        return needed;
    if (cchData < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpLCData, text.c_str(), text.size() + 1);
    return needed;
}

VT_EXPORT LANGID GetUserDefaultLangID(void)
{
    return identity().langId;
}
VT_EXPORT LANGID GetSystemDefaultLangID(void)
{
    return identity().langId;
}
VT_EXPORT LCID GetUserDefaultLCID(void)
{
    // With the default sort order, which is zero, the LCID has the same value as the LANGID.
    return MAKELCID(identity().langId, SORT_DEFAULT);
}
VT_EXPORT LCID GetSystemDefaultLCID(void)
{
    return MAKELCID(identity().langId, SORT_DEFAULT);
}
VT_EXPORT LCID GetThreadLocale(void)
{
    return MAKELCID(identity().langId, SORT_DEFAULT);
}
VT_EXPORT UINT GetACP(void)
{
    return ansiCodePage(identity());
}
VT_EXPORT UINT GetOEMCP(void)
{
    return identity().language->oemcp;
}
