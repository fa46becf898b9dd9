// The type conversion menu commands: the dialog each source and target
// asks for, the conversion through the engine, the statement recorded, the
// settings of section CONVERSNLIB.
#include "convdialog.h"

#include "corcnv.h"
#include "vtproto/appmsg.h"
#include "vtutil/errors.h"
#include "vtutil/files.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace conv {

namespace {

constexpr const char* kSection = "CONVERSNLIB";

// A failed query gives -1, which leads the conversions down their paths for sources that need no
// range or scaling dialog.
LONG areaType(CORAREA area)
{
    LONG type = -1;
    return CorImgAreaInfo(area, COR_CTL_TYPE, 0, 0, &type) == 0 ? type : -1;
}

// The number comes from a settings file and may be anything. Whatever is neither shift nor copy
// becomes multiply, so the method can later be combined with a type code.
int sanitisedMethod(int method)
{
    return method == kMethodShift || method == kMethodCopy ? method : kMethodMultiply;
}

const char* methodName(int method)
{
    return method == kMethodShift ? "CONV_SHIFT" : method == kMethodCopy ? "CONV_DIRECT" : "CONV_SCALE";
}

// The statement of a conversion: target constant, method constant, range.
std::string statement(const char* target, const char* method, const ConversionRange& r = {}, bool blank = false)
{
    char text[160];
    // A user range from 12 to 8 bits reads, for example, VtWsConvertImage(IMC_GRAY, CONV_USER,
    // 100, 4000, 0, 255). With blank set, a space stands between the method and its comma;
    // toGrey16 asks for this.
    std::snprintf(text, sizeof text, "VtWsConvertImage(%s, %s%s, %u, %u, %u, %u)", target, method, blank ? " " : "",
        static_cast<unsigned>(r.inLow), static_cast<unsigned>(r.inHigh), static_cast<unsigned>(r.outLow),
        static_cast<unsigned>(r.outHigh));
    return text;
}

// What one menu command did: the new image (or code) and its statement.
struct Outcome {
    // The image starts as a failure code, so an outcome that no conversion filled in is reported
    // as an error by ConversionMenu.
    CORIMG image = kFailed;
    std::string statement;
    bool cancelled = false;
};

Outcome cancelled()
{
    Outcome o;
    o.cancelled = true;
    return o;
}

bool fullInput(WORD low, WORD high, int bound)
{
    return low == 0 && high == bound;
}

// A user-range conversion through the converter of the target, with its
// statement.
Outcome userRange(UserTarget target, const char* constant, CORAREA area, WORD inLow, WORD inHigh, WORD outLow,
    WORD outHigh, ProgressCallback progress)
{
    const WORD in[2] = {inLow, inHigh}, out[2] = {outLow, outHigh};
    Outcome o;
    // The ranges go to the converter as low and high pairs, and the same four numbers go into the
    // statement, so the recorded line repeats this conversion.
    o.image = ConvertUserRange(target, area, in, out, progress);
    o.statement = statement(constant, "CONV_USER", {inLow, inHigh, outLow, outHigh});
    return o;
}

Outcome frames(CORAREA area, CORIMG image, int code, bool pseudo, const ProgressRecord* record, std::string text)
{
    Outcome o;
    o.image = ConvertAreaFrames(area, image, code, pseudo, record);
    o.statement = std::move(text);
    return o;
}

// This bundles what the conversions share for the length of one menu command. The state and the
// progress record are only referred to; they belong to ConversionMenu and must outlive it.
struct Command {
    HWND app;
    CORAREA area;
    CORIMG image;
    int source;
    ConversionDialogState& state;
    const ProgressRecord* record;
    ProgressCallback progress;

    // True only for an accepted dialog. The answers are left in the state and in the remembered
    // ranges, not returned.
    bool ask(const char* dialog) const { return OpenConversionDialog(app, dialog, state) == 1; }
};

// An 8-bit target (grey or colour) and the 12- and 16-bit types it is
// narrowed from.
struct EightBitTarget {
    int type;
    const char* constant; // the type's name in the statement
    UserTarget user;      // the conversion through the user's ranges
    int from12;
    int from16;
};

constexpr EightBitTarget kGrey8 {IMC_GRAY, "IMC_GRAY", UserTarget::Gray8, IMC_GRAY12, IMC_GRAY16};
constexpr EightBitTarget kColour24 {IMC_RGB, "IMC_RGB", UserTarget::Rgb24, IMC_RGB36, IMC_RGB48};

// The conversion to an 8-bit type once the user was asked: a copy; the
// user's ranges from a deeper type when they are not the whole ranges;
// else the remembered method.
Outcome toEightBits(const Command& c, const EightBitTarget& t, bool pseudo)
{
    const RememberedRanges& r = Remembered();
    const bool fullOut = r.outLow == 0 && r.outHigh == 255;
    // Copy is tested first because it makes the ranges meaningless; the range dialog greys them
    // for the same reason. A narrowed range left over from earlier must not turn a copy into a
    // user-range conversion.
    if (r.method == kMethodCopy)
        return frames(c.area, c.image, t.type | kMethodCopy, pseudo, c.record, statement(t.constant, "CONV_DIRECT"));
    // A narrowed range on either side takes precedence over the shift or multiply method. Input 0
    // to 4095 with output 0 to 255 goes on to the remembered method, while input 100 to 4095 is
    // converted and recorded as CONV_USER.
    if (c.source == t.from12 && (!fullInput(r.low12, r.high12, 4095) || !fullOut))
        return userRange(t.user, t.constant, c.area, r.low12, r.high12, r.outLow, r.outHigh, c.progress);
    if (c.source == t.from16 && (!fullInput(r.low16, r.high16, 65535) || !fullOut))
        return userRange(t.user, t.constant, c.area, r.low16, r.high16, r.outLow, r.outHigh, c.progress);
    return frames(c.area, c.image, t.type | r.method, pseudo, c.record, statement(t.constant, methodName(r.method)));
}

Outcome toGrey(const Command& c)
{
    // Only the deeper grey types ask for a range. Other sources are converted without a dialog, by
    // the method read from the settings.
    if (c.source == IMC_GRAY12 && !c.ask(kSelect12BitRange))
        return cancelled();
    if (c.source == IMC_GRAY16 && !c.ask(kSelect16BitRange))
        return cancelled();
    return toEightBits(c, kGrey8, false);
}

Outcome toPalette(const Command& c)
{
    ConversionDialogState& s = c.state;
    if (!c.ask(kColourReduction))
        return cancelled();
    // The choice and the indices are saved as soon as the dialog is accepted, before the
    // conversion runs, so they are kept even if it fails.
    WriteSetting(c.app, "ColorReduce", s.choice);
    WriteSetting(c.app, "NumberColors", s.colours);
    WriteSetting(c.app, "StartIndex", s.start);
    Outcome o;
    // The library functions take a pointer to a record that is not const, so the const of the
    // shared record is removed for the two calls below.
    auto* record = const_cast<ProgressRecord*>(c.record);
    if (s.choice == kChoiceMedian) {
        o.image = Adopt(CorCnvToPaletteMedian(c.area, s.start, s.colours, record));
        // The library reads start 0 with no count as all 256 colours; any
        // other part of the palette is recorded so that it replays.
        const bool whole = s.start == 0 && s.colours == 256;
        // Start and count take the places of the input range in the statement: 64 colours from
        // index 16 are recorded as 16, 64, 0, 0.
        o.statement = statement("IMC_PALETTE", "CONV_MEDIAN",
            whole ? ConversionRange {} : ConversionRange {WORD(s.start), WORD(s.colours), 0, 0});
    } else if (s.choice == kChoicePseudo) {
        o = frames(c.area, c.image, IMC_PALETTE, true, c.record, statement("IMC_PALETTE", "CONV_PSEUDOCOLOR"));
    } else {
        o.image = Adopt(CorCnvToPaletteMColor(c.area, record));
        o.statement = statement("IMC_PALETTE", "CONV_MCOLOR");
    }
    return o;
}

Outcome toColour(const Command& c)
{
    bool pseudo = false;
    if (c.source == IMC_RGB36) {
        if (!c.ask(kSelect12BitRange))
            return cancelled();
    } else if (c.source == IMC_RGB48) {
        if (!c.ask(kSelect16BitRange))
            return cancelled();
    } else {
        // The pseudo colour state is asked only for sources that are not deep colour; for those
        // two it stays false and a range dialog is shown instead.
        pseudo = PseudoColourState(c.image) != 0;
    }
    return toEightBits(c, kColour24, pseudo);
}

// A 12-bit target (grey or colour) and the 16-bit type it is narrowed
// from.
struct TwelveBitTarget {
    int type;
    const char* constant; // the type's name in the statement
    UserTarget user;      // the conversion through the user's ranges
    int from16;
};

constexpr TwelveBitTarget kGrey12 {IMC_GRAY12, "IMC_GRAY12", UserTarget::Gray12, IMC_GRAY16};
constexpr TwelveBitTarget kColour36 {IMC_RGB36, "IMC_RGB36", UserTarget::Rgb36, IMC_RGB48};

// The conversion to a 12-bit type once the user was asked: the user's
// ranges from the 16-bit type when they are not the whole ranges (and the
// method is no copy), else the remembered method.
Outcome toTwelveBits(const Command& c, const TwelveBitTarget& t, bool pseudo)
{
    const RememberedRanges& r = Remembered();
    // The 12-bit pair is the output here, although it serves as the input in toEightBits. Both
    // pairs must be whole, 0 to 65535 and 0 to 4095, for the remembered method to be used.
    if (c.source == t.from16 && r.method != kMethodCopy
        && (!fullInput(r.low16, r.high16, 65535) || !fullInput(r.low12, r.high12, 4095)))
        return userRange(t.user, t.constant, c.area, r.low16, r.high16, r.low12, r.high12, c.progress);
    return frames(c.area, c.image, t.type | r.method, pseudo, c.record, statement(t.constant, methodName(r.method)));
}

Outcome toGrey12(const Command& c)
{
    // A shallower source needs a scaling method and a deeper one needs ranges. The source has a
    // single type, so at most one of the two dialogs appears.
    if (c.source == IMC_GRAY && !c.ask(kPromotionScale))
        return cancelled();
    if (c.source == IMC_GRAY16 && !c.ask(kSelect16To12BitRange))
        return cancelled();
    return toTwelveBits(c, kGrey12, false);
}

Outcome toGrey16(const Command& c)
{
    // This must stay a reference. The dialog below may change the remembered method, and the
    // conversion and its statement have to see the new one.
    const RememberedRanges& r = Remembered();
    if ((c.source == IMC_GRAY || c.source == IMC_GRAY12) && !c.ask(kPromotionScale))
        return cancelled();
    return frames(c.area, c.image, IMC_GRAY16 | r.method, false, c.record,
        statement("IMC_GRAY16", methodName(r.method), {}, true));
}

Outcome toRgb36(const Command& c)
{
    bool pseudo = false;
    if (c.source == IMC_RGB) {
        if (!c.ask(kPromotionScale))
            return cancelled();
    } else if (c.source == IMC_RGB48) {
        if (!c.ask(kSelect16To12BitRange))
            return cancelled();
    } else {
        pseudo = PseudoColourState(c.image) != 0;
    }
    return toTwelveBits(c, kColour36, pseudo);
}

Outcome toRgb48(const Command& c)
{
    const RememberedRanges& r = Remembered();
    bool pseudo = false;
    if (c.source == IMC_RGB || c.source == IMC_RGB36) {
        if (!c.ask(kPromotionScale))
            return cancelled();
    } else {
        pseudo = PseudoColourState(c.image) != 0;
    }
    return frames(
        c.area, c.image, IMC_RGB48 | r.method, pseudo, c.record, statement("IMC_RGB48", methodName(r.method)));
}

// The target type of a menu code (-1 for none).
int targetOf(int code, int source)
{
    // Two menu codes lead to each fixed target, and code 8 keeps the type of the source. run
    // repeats this grouping, so a new code has to be added to both, and to operationTextOf if its
    // wording differs.
    switch (code) {
    case 1:
    case 5:
        return IMC_GRAY;
    case 2:
    case 6:
        return IMC_PALETTE;
    case 3:
    case 7:
        return IMC_RGB;
    case 8:
        return source;
    case 9:
    case 12:
        return IMC_GRAY12;
    case 10:
    case 13:
        return IMC_FLOAT;
    case 11:
    case 14:
        return IMC_GRAY16;
    case 15:
    case 17:
        return IMC_RGB36;
    case 16:
    case 18:
        return IMC_RGB48;
    default:
        return -1;
    }
}

UINT operationTextOf(int code)
{
    // The codes that share a target differ in this wording: code 1 announces a conversion to grey,
    // code 5 a copy under a new name.
    if (code == 8)
        return kTextDuplicate;
    if ((code >= 1 && code <= 3) || (code >= 9 && code <= 11) || code == 15 || code == 16)
        return kTextAfter;
    return kTextCopyAs;
}

Outcome run(int code, const Command& c)
{
    switch (code) {
    case 1:
    case 5:
        return toGrey(c);
    case 2:
    case 6:
        return toPalette(c);
    case 3:
    case 7:
        return toColour(c);
    case 8:
        // A duplicate passes the source type with no method added, and its statement takes no
        // arguments.
        return frames(c.area, c.image, c.source, false, c.record, "VtWsDuplicate()");
    case 9:
    case 12:
        return toGrey12(c);
    case 10:
    case 13:
        return frames(c.area, c.image, IMC_FLOAT, false, c.record, statement("IMC_FLOAT", "CONV_SCALE"));
    case 11:
    case 14:
        return toGrey16(c);
    case 15:
    case 17:
        return toRgb36(c);
    case 16:
    case 18:
        return toRgb48(c);
    default:
        return {};
    }
}

} // namespace

int ReadSetting(HWND app, const char* key, int fallback)
{
    return static_cast<int>(GetPrivateProfileInt(kSection, key, fallback, ProfilePath(app).c_str()));
}

void WriteSetting(HWND app, const char* key, int value)
{
    pfx::WriteProfileInt(ProfilePath(app), kSection, key, value);
}

int ConversionMenu(HINSTANCE, HWND app, UINT menuCommand, CORAREA area, int code, ProgressCallback progress)
{
    char caption[REQ_TEXT_BUFFER_SIZE] = "";
    pfx::Request(app, REQ_GET_CAPTION, reinterpret_cast<LPARAM>(caption));
    // The terminator is forced, so the caption stays a valid string even if the reply fills the
    // buffer.
    caption[sizeof caption - 1] = '\0';
    // Codes 0 and 4 stand for no conversion and end without a message, while numbers outside 0 to
    // 18 are reported as an error.
    if (code == 0 || code == 4)
        return kFailed;
    if (code < 0 || code > 18) {
        ShowCorErrorMessage(app, caption, kFailed);
        return kFailed;
    }
    const CORIMG image = area ? CorImgAreaImage(area) : -1;
    if (image < 0) {
        ShowCorErrorMessage(app, caption, kBadArea);
        return kBadArea;
    }

    ConversionDialogState state;
    state.app = app;
    state.area = area;
    state.image = image;
    const int source = static_cast<int>(areaType(area));
    RECT rect {};
    CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &rect);
    // The right and bottom edges belong to the area, so an area from 0 to 639 is 640 wide.
    state.width = rect.right - rect.left + 1;
    state.height = rect.bottom - rect.top + 1;
    LONG resolution = 0;
    CorImgControl(image, COR_CTL_RESOLUTION, 1, 0, &resolution);
    // A resolution of 3937 gives 1000498 / 10000, which is 100; without the added 500 the division
    // would give 99. The product is formed in 64 bits, since a large resolution would overflow 32.
    state.dpi = static_cast<int>((static_cast<long long>(resolution) * 254 + 500) / 10000);
    if (app)
        GetWindowText(app, state.title, sizeof state.title);
    if (HMENU menu = app ? GetMenu(app) : nullptr) {
        GetMenuString(menu, menuCommand, state.menuText, sizeof state.menuText, MF_BYCOMMAND);
        RemoveEllipses(state.menuText);
    }
    state.pseudoAllowed = PseudoColourState(image) == 1;
    state.choice = ReadSetting(app, "ColorReduce", kChoiceMColor);
    // The saved choice may come from an image that allowed pseudo colour. It is replaced here for
    // this command only; the setting changes when the dialog is accepted.
    if (state.choice == kChoicePseudo && !state.pseudoAllowed)
        state.choice = kChoiceMColor;
    state.colours = ReadSetting(app, "NumberColors", 256);
    state.start = ReadSetting(app, "StartIndex", 0);

    const int target = targetOf(code, source);
    // The progress record keeps only a pointer to this text, so the string must live until the
    // conversion has ended.
    const std::string text = Text(operationTextOf(code)) + TypeName(target);
    const ProgressRecord record {progress, text.c_str()};

    RememberedRanges& kept = Remembered();
    const int method = sanitisedMethod(ReadSetting(app, "ConversionType", kMethodMultiply));
    // The method is set before any dialog opens, because the dialogs show it as their starting
    // choice and conversions without a dialog use it directly.
    kept.method = method;

    const Command command {app, area, image, source, state, &record, progress};
    Outcome done = run(code, command);
    if (done.cancelled) {
        // A cancelled dialog changes no setting: the method chosen in it
        // is forgotten with it.
        kept.method = method;
        return kFailed;
    }
    // The method chosen in a dialog is saved only after a successful conversion. After a failure
    // it is put back like after a cancel, but changed ranges stay remembered in both cases.
    if (done.image >= 0) {
        FinishNewImage(app, done.image);
        pfx::Record(app, done.statement);
        WriteSetting(app, "ConversionType", kept.method);
    } else {
        kept.method = method;
        ShowCorErrorMessage(app, caption, done.image);
    }
    return done.image;
}

} // namespace conv

PFX_EXPORT(const conv::DialogTestEntries*, ConvDialogTestEntries, (), (), nullptr)
{
    // The structure is static, so the returned pointer stays valid for the caller after the
    // function ends.
    static const conv::DialogTestEntries entries {&conv::Remembered, &conv::Hook};
    return &entries;
}
