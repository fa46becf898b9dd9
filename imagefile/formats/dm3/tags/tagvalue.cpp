// Values read converted to the caller's type: the converters, the choice of
// converter between two tag types and the numeric rules between the scalar
// image data types.
#include "tags_internal.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <tuple>
#include <type_traits>
#include <utility>

namespace vtfmt::dm3 {

namespace {

using K = ScalarKind;

// The C++ type of each scalar kind, in the kinds' order.
using KindTypes
    = std::tuple<uint8_t, int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t, int64_t, uint64_t, float, double>;
static_assert(std::tuple_size_v<KindTypes> == kScalarKinds);
template<K k> struct KindType {
    using T = std::tuple_element_t<static_cast<size_t>(k), KindTypes>;
};

template<class D> D floatToInteger(double x)
{
    if constexpr (sizeof(D) == 8) {
        // Truncated toward zero, saturated at the int64 limits (NaN 0); an
        // unsigned destination takes the int64's bits.
        int64_t v;
        if (std::isnan(x))
            v = 0;
        else if (x >= 9223372036854775808.0)
            v = INT64_MAX;
        else if (x < -9223372036854775808.0)
            v = INT64_MIN;
        else
            v = static_cast<int64_t>(std::trunc(x));
        return static_cast<D>(v);
    } else if constexpr (std::is_same_v<D, uint32_t>) {
        if (std::isnan(x))
            return std::signbit(x) ? 0 : UINT32_MAX;
        if (x < 0)
            return 0;
        if (x >= 2147483648.0) {
            const double r = std::nearbyint(x - 2147483648.0);
            if (r >= 2147483648.0)
                return UINT32_MAX;
            return static_cast<uint32_t>(r) + 2147483648u;
        }
        return static_cast<uint32_t>(std::nearbyint(x));
    } else {
        const double r = std::nearbyint(x);
        int32_t v;
        if (std::isnan(r) || r < -2147483648.0 || r > 2147483647.0)
            return std::signbit(x) ? std::numeric_limits<D>::min() : std::numeric_limits<D>::max();
        v = static_cast<int32_t>(r);
        if (std::cmp_less(v, std::numeric_limits<D>::min()))
            return std::numeric_limits<D>::min();
        if (std::cmp_greater(v, std::numeric_limits<D>::max()))
            return std::numeric_limits<D>::max();
        return static_cast<D>(v);
    }
}

float doubleToFloat(double x)
{
    if (std::isfinite(x) && std::fabs(x) > static_cast<double>(FLT_MAX)) {
        // Beyond the largest float by half a step or more rounds to infinity.
        const double edge = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
        if (std::fabs(x) >= edge)
            return std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(std::signbit(x) ? -1 : 1));
        return std::signbit(x) ? -FLT_MAX : FLT_MAX;
    }
    return static_cast<float>(x);
}

template<K from, K to> typename KindType<to>::T convertOne(typename KindType<from>::T v)
{
    using D = typename KindType<to>::T;
    using Src = typename KindType<from>::T;
    constexpr bool fromFloat = std::is_floating_point_v<Src>;
    constexpr bool toFloat = std::is_floating_point_v<D>;
    if constexpr (from == to) {
        return v;
    } else if constexpr (to == K::Binary8 || from == K::Binary8) {
        return v != 0 ? D(1) : D(0);
    } else if constexpr (toFloat && fromFloat) {
        if constexpr (std::is_same_v<D, float>)
            return doubleToFloat(v);
        else
            return static_cast<D>(v);
    } else if constexpr (toFloat) {
        return static_cast<D>(v);
    } else if constexpr (fromFloat) {
        return floatToInteger<D>(static_cast<double>(v));
    } else {
        if (std::cmp_less(v, std::numeric_limits<D>::min()))
            return std::numeric_limits<D>::min();
        if (std::cmp_greater(v, std::numeric_limits<D>::max()))
            return std::numeric_limits<D>::max();
        return static_cast<D>(v);
    }
}

template<K from, K to> void convertRun(const uint8_t* in, uint8_t* out, size_t n)
{
    using Src = typename KindType<from>::T;
    using D = typename KindType<to>::T;
    for (size_t k = 0; k < n; ++k) {
        Src v;
        std::memcpy(&v, in + k * sizeof(Src), sizeof(Src));
        const D r = convertOne<from, to>(v);
        std::memcpy(out + k * sizeof(D), &r, sizeof(D));
    }
}

template<size_t... I> constexpr std::array<ScalarRun, sizeof...(I)> makeRuns(std::index_sequence<I...>)
{
    return {&convertRun<static_cast<K>(I / kScalarKinds), static_cast<K>(I % kScalarKinds)>...};
}

constexpr auto kRuns = makeRuns(std::make_index_sequence<kScalarKinds * kScalarKinds>());

// Longest text form of one value, in characters.
uint32_t maxTextLength(K kind)
{
    switch (kind) {
    case K::Binary8:
        return 1;
    case K::Int8:
        return 4;
    case K::UInt8:
        return 3;
    case K::Int16:
        return 6;
    case K::UInt16:
        return 5;
    case K::Int32:
        return 11;
    case K::UInt32:
        return 10;
    case K::Int64:
    case K::UInt64:
        return 20;
    case K::Float32:
        return 16;
    case K::Float64:
        return 24;
    default:
        return 0;
    }
}

bool isFloatKind(K kind)
{
    return kind == K::Float32 || kind == K::Float64;
}

// The 16-bit text as ASCII with the trailing blanks (9, 10, 11, 13, 26, 32)
// removed; false for characters beyond ASCII.
bool asciiText(const uint8_t* in, const uint8_t* inEnd, std::string& text)
{
    const size_t n = static_cast<size_t>(inEnd - in) / 2;
    text.clear();
    text.reserve(std::min<size_t>(n, 256));
    for (size_t k = 0; k < n; ++k) {
        uint16_t c;
        std::memcpy(&c, in + 2 * k, 2);
        if (c == 0 || c > 127)
            return false;
        text.push_back(static_cast<char>(c));
    }
    while (!text.empty()) {
        const char c = text.back();
        if (c == 9 || c == 10 || c == 11 || c == 13 || c == 26 || c == 32)
            text.pop_back();
        else
            break;
    }
    return true;
}

// Parses the whole text as a value of `kind` into out.
bool parseNumber(const std::string& text, K kind, uint8_t* out)
{
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+')
        ++first;
    if (first == last)
        return false;
    if (isFloatKind(kind)) {
        double v = 0;
        const auto r = std::from_chars(first, last, v);
        if (r.ec != std::errc() || r.ptr != last)
            return false;
        if (kind == K::Float32) {
            const float f = doubleToFloat(v);
            std::memcpy(out, &f, 4);
        } else {
            std::memcpy(out, &v, 8);
        }
        return true;
    }
    const bool negative = *first == '-';
    __int128 value = 0;
    if (negative) {
        int64_t v = 0;
        const auto r = std::from_chars(first, last, v);
        if (r.ec != std::errc() || r.ptr != last)
            return false;
        value = v;
    } else {
        uint64_t v = 0;
        const auto r = std::from_chars(first, last, v);
        if (r.ec != std::errc() || r.ptr != last)
            return false;
        value = v;
    }
    auto store = [&](auto typed) -> bool {
        using T = decltype(typed);
        if (value < static_cast<__int128>(std::numeric_limits<T>::min())
            || value > static_cast<__int128>(std::numeric_limits<T>::max()))
            return false;
        const T v = static_cast<T>(value);
        std::memcpy(out, &v, sizeof v);
        return true;
    };
    switch (kind) {
    case K::Binary8: {
        const uint8_t v = value != 0;
        *out = v;
        return true;
    }
    case K::Int8:
        return store(int8_t());
    case K::UInt8:
        return store(uint8_t());
    case K::Int16:
        return store(int16_t());
    case K::UInt16:
        return store(uint16_t());
    case K::Int32:
        return store(int32_t());
    case K::UInt32:
        return store(uint32_t());
    case K::Int64:
        return store(int64_t());
    case K::UInt64:
        return store(uint64_t());
    default:
        return false;
    }
}

bool isWideText(const TagDataType& type)
{
    return type.isarray() && SameTypeWords(type.ElementType(), TagTypeUInt16());
}

bool isText8Array(const TagDataType& type)
{
    return type.isarray() && SameTypeWords(type.ElementType(), TagTypeText());
}

} // namespace

ScalarKind ScalarKindForIdentifier(uint32_t identifier)
{
    switch (identifier) {
    case 0x14008:
        return K::Binary8;
    case 0x11008:
        return K::Int8;
    case 0x12008:
        return K::UInt8;
    case 0x11010:
        return K::Int16;
    case 0x12010:
        return K::UInt16;
    case 0x11020:
        return K::Int32;
    case 0x12020:
        return K::UInt32;
    case 0x11040:
        return K::Int64;
    case 0x12040:
        return K::UInt64;
    case 0x13020:
        return K::Float32;
    case 0x13040:
        return K::Float64;
    default:
        return K::None;
    }
}

ScalarKind ScalarKindForDesc(const ImageDataTypeDesc* desc)
{
    return desc ? ScalarKindForIdentifier(desc->identifier) : K::None;
}

uint32_t ScalarSize(ScalarKind kind)
{
    switch (kind) {
    case K::Binary8:
    case K::Int8:
    case K::UInt8:
        return 1;
    case K::Int16:
    case K::UInt16:
        return 2;
    case K::Int32:
    case K::UInt32:
    case K::Float32:
        return 4;
    case K::Int64:
    case K::UInt64:
    case K::Float64:
        return 8;
    default:
        return 0;
    }
}

ScalarRun ScalarRunFor(ScalarKind from, ScalarKind to)
{
    if (from == K::None || to == K::None)
        return nullptr;
    return kRuns[static_cast<size_t>(from) * kScalarKinds + static_cast<size_t>(to)];
}

bool ConvertScalar(uint32_t from, const void* in, uint32_t to, void* out)
{
    const ScalarRun run = ScalarRunFor(ScalarKindForIdentifier(from), ScalarKindForIdentifier(to));
    if (!run)
        return false;
    run(static_cast<const uint8_t*>(in), static_cast<uint8_t*>(out), 1);
    return true;
}

// ---- converters
bool move_converter::convert(const uint8_t*& in, const uint8_t* inEnd, uint8_t*& out, uint8_t* outEnd)
{
    const size_t n = static_cast<size_t>(std::min(inEnd - in, outEnd - out));
    if (n)
        std::memmove(out, in, n);
    in += n;
    out += n;
    return true;
}

NumericConverter::NumericConverter(ScalarKind from, ScalarKind to)
    : m_run(ScalarRunFor(from, to))
    , m_fromSize(ScalarSize(from))
    , m_toSize(ScalarSize(to))
{
}

bool NumericConverter::convert(const uint8_t*& in, const uint8_t* inEnd, uint8_t*& out, uint8_t* outEnd)
{
    const size_t n
        = std::min(static_cast<size_t>(inEnd - in) / m_fromSize, static_cast<size_t>(outEnd - out) / m_toSize);
    m_run(in, out, n);
    in += n * m_fromSize;
    out += n * m_toSize;
    return true;
}

uint64_t NumericConverter::outputSize(const uint8_t* in, const uint8_t* inEnd)
{
    return static_cast<uint64_t>(inEnd - in) / m_fromSize * m_toSize;
}

bool NumberToTextConverter::convert(const uint8_t*& in, const uint8_t* inEnd, uint8_t*& out, uint8_t* outEnd)
{
    const uint32_t size = ScalarSize(m_from);
    if (static_cast<size_t>(inEnd - in) < size)
        return true;
    // Through the widest type of the value's class, then printed.
    char text[64];
    if (isFloatKind(m_from)) {
        double v;
        ScalarRunFor(m_from, K::Float64)(in, reinterpret_cast<uint8_t*>(&v), 1);
        std::snprintf(text, sizeof text, m_from == K::Float32 ? "%.9g" : "%.17g", v);
    } else if (m_from == K::UInt64 || m_from == K::UInt32 || m_from == K::UInt16 || m_from == K::UInt8) {
        uint64_t v;
        ScalarRunFor(m_from, K::UInt64)(in, reinterpret_cast<uint8_t*>(&v), 1);
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(v));
    } else {
        int64_t v;
        ScalarRunFor(m_from, K::Int64)(in, reinterpret_cast<uint8_t*>(&v), 1);
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v));
    }
    const size_t length = std::strlen(text);
    if (static_cast<size_t>(outEnd - out) < 2 * length)
        return false;
    for (size_t k = 0; k < length; ++k) {
        const uint16_t c = static_cast<uint8_t>(text[k]);
        std::memcpy(out + 2 * k, &c, 2);
    }
    out += 2 * length;
    in += size;
    return true;
}

uint64_t NumberToTextConverter::outputSize(const uint8_t*, const uint8_t*)
{
    return 2 * uint64_t(maxTextLength(m_from));
}

bool TextToNumberConverter::convert(const uint8_t*& in, const uint8_t* inEnd, uint8_t*& out, uint8_t* outEnd)
{
    const uint32_t size = ScalarSize(m_to);
    if (static_cast<size_t>(outEnd - out) < size)
        return false;
    std::string text;
    if (!asciiText(in, inEnd, text) || !parseNumber(text, m_to, out))
        return false;
    in = inEnd;
    out += size;
    return true;
}

uint64_t TextToNumberConverter::outputSize(const uint8_t*, const uint8_t*)
{
    return ScalarSize(m_to);
}

bool WidenTextConverter::convert(const uint8_t*& in, const uint8_t* inEnd, uint8_t*& out, uint8_t* outEnd)
{
    const size_t n = std::min(static_cast<size_t>(inEnd - in), static_cast<size_t>(outEnd - out) / 2);
    for (size_t k = 0; k < n; ++k) {
        const uint16_t c = in[k];
        std::memcpy(out + 2 * k, &c, 2);
    }
    in += n;
    out += 2 * n;
    return true;
}

uint64_t WidenTextConverter::outputSize(const uint8_t* in, const uint8_t* inEnd)
{
    return 2 * static_cast<uint64_t>(inEnd - in);
}

bool FindConversion(const TagDataType& source, const TagDataType& destination, const uint8_t* in, const uint8_t* inEnd,
    std::unique_ptr<generic_converter>& out)
{
    const bool sourceWide = isWideText(source);
    const bool destinationWide = isWideText(destination);
    const ImageDataTypeDesc* sourceDesc = ImageDataTypeForTagType(source);
    const ImageDataTypeDesc* destinationDesc = ImageDataTypeForTagType(destination);
    if (!sourceWide && destination.isarray()) {
        if (source.code() == kTypeCodeUnknown) {
            out = std::make_unique<move_converter>();
            return true;
        }
        // 8-bit text read as wide text keeps each byte's character.
        if (destinationWide && isText8Array(source) && destination.ArrayCount() >= source.ArrayCount()) {
            out = std::make_unique<WidenTextConverter>();
            return true;
        }
        if (source.isarray() && source.ArrayCount() == destination.ArrayCount()
            && FindConversion(source.ElementType(), destination.ElementType(), in, inEnd, out))
            return true;
    }
    if (sourceWide && destinationWide) {
        if (destination.ArrayCount() < source.ArrayCount())
            return false;
        out = std::make_unique<move_converter>();
        return true;
    }
    if (destinationWide) {
        const ScalarKind kind = ScalarKindForDesc(sourceDesc);
        if (kind == K::None)
            return false;
        out = std::make_unique<NumberToTextConverter>(kind);
        return true;
    }
    if (sourceWide) {
        const ScalarKind kind = ScalarKindForDesc(destinationDesc);
        if (kind == K::None)
            return false;
        out = std::make_unique<TextToNumberConverter>(kind);
        return true;
    }
    if (!sourceDesc || !destinationDesc)
        return false;
    if (sourceDesc == destinationDesc) {
        out = std::make_unique<move_converter>();
        return true;
    }
    ScalarKind from = ScalarKindForDesc(sourceDesc);
    ScalarKind to = ScalarKindForDesc(destinationDesc);
    if (from == K::None || to == K::None) {
        // Composite types of one shape convert component by component.
        if (sourceDesc->shape != destinationDesc->shape || sourceDesc->components != destinationDesc->components
            || sourceDesc->shape == Shape::Rgb)
            return false;
        from = ScalarKindForDesc(sourceDesc->component);
        to = ScalarKindForDesc(destinationDesc->component);
        if (from == K::None || to == K::None)
            return false;
    }
    out = std::make_unique<NumericConverter>(from, to);
    return true;
}

// ---- value reads
bool EntryCanConvert(TagEntry& entry, const TagDataType& type)
{
    if (entry.fBufferType == e_Group)
        return false;
    if (SameTagType(entry.fDataType, type))
        return true;
    std::unique_ptr<generic_converter> converter;
    return FindConversion(entry.fDataType, type, nullptr, nullptr, converter);
}

uint64_t EntryConvertedLength(TagEntry& entry, const TagDataType& type)
{
    if (SameTagType(entry.fDataType, type))
        return entry.fDataLength;
    std::unique_ptr<generic_converter> converter;
    if (entry.fBufferType == e_Group || !FindConversion(entry.fDataType, type, nullptr, nullptr, converter))
        throwTagError(kTagNoConversion);
    const uint8_t* data = entry.data();
    return converter->outputSize(data, data + entry.fDataLength);
}

bool EntryGetValue(TagEntry& entry, const TagDataType& type, void* buffer, uint64_t capacity,
    generic_converter& converter, uint64_t* written)
{
    if (entry.fBufferType == e_Group)
        return false;
    if (converter.isPlainCopy() && SameTagType(entry.fDataType, type)
        && entry.readStreamedInto(static_cast<uint8_t*>(buffer), capacity)) {
        if (written)
            *written = entry.fDataLength;
        return true;
    }
    const uint8_t* data = entry.data();
    const uint64_t length = entry.fDataLength;
    auto* out = static_cast<uint8_t*>(buffer);
    uint8_t* const outEnd = out + capacity;
    const TagDataType& stored = entry.fDataType;

    if (SameTagType(stored, type)) {
        if (capacity < converter.outputSize(data, data + length))
            return false;
        const uint8_t* in = data;
        if (!converter.convert(in, data + length, out, outEnd))
            return false;
        if (written)
            *written = static_cast<uint64_t>(out - static_cast<uint8_t*>(buffer));
        return true;
    }

    std::unique_ptr<generic_converter> chosen;
    const uint8_t* source = data;
    const uint8_t* sourceEnd = data + length;
    std::vector<uint8_t> widened;
    if (!FindConversion(stored, type, source, sourceEnd, chosen)) {
        if (!isText8Array(stored) || type.isarray())
            return false;
        widened.resize(static_cast<size_t>(2 * length));
        const uint8_t* in = data;
        uint8_t* w = widened.data();
        WidenTextConverter().convert(in, data + length, w, widened.data() + widened.size());
        if (!FindConversion(WideTextType(static_cast<uint32_t>(length)), type, widened.data(),
                widened.data() + widened.size(), chosen))
            return false;
        source = widened.data();
        sourceEnd = source + widened.size();
    }

    bool ok = false;
    const uint8_t* in = source;
    if (chosen->isPlainCopy()) {
        if (capacity < converter.outputSize(source, sourceEnd))
            throwTagError(kTagBufferTooSmall);
        ok = converter.convert(in, sourceEnd, out, outEnd) && in == sourceEnd;
    } else if (converter.isPlainCopy()) {
        if (capacity < chosen->outputSize(source, sourceEnd))
            throwTagError(kTagBufferTooSmall);
        ok = chosen->convert(in, sourceEnd, out, outEnd) && in == sourceEnd;
        auto* textToNumber = dynamic_cast<TextToNumberConverter*>(chosen.get());
        if (!ok && textToNumber) {
            // A fraction read as an integer and the like: parsed as a
            // double, then converted by the numeric rules.
            std::string text;
            alignas(8) uint8_t scratch[256];
            out = static_cast<uint8_t*>(buffer);
            if (asciiText(source, sourceEnd, text) && parseNumber(text, K::Float64, scratch)) {
                ScalarRunFor(K::Float64, textToNumber->destination())(scratch, out, 1);
                out += ScalarSize(textToNumber->destination());
                ok = true;
            }
        }
    } else {
        std::vector<uint8_t> temporary(static_cast<size_t>(chosen->outputSize(source, sourceEnd)));
        uint8_t* t = temporary.data();
        ok = chosen->convert(in, sourceEnd, t, temporary.data() + temporary.size()) && in == sourceEnd;
        if (ok) {
            const uint8_t* tin = temporary.data();
            if (capacity < converter.outputSize(tin, t))
                throwTagError(kTagBufferTooSmall);
            ok = converter.convert(tin, t, out, outEnd);
        }
    }
    if (!ok)
        return false;
    if (isText8Array(type) && !stored.isarray()) {
        if (out >= outEnd)
            return false;
        *out = 0; // a terminator, not counted
    }
    if (written)
        *written = static_cast<uint64_t>(out - static_cast<uint8_t*>(buffer));
    return true;
}

} // namespace vtfmt::dm3
