// Tag data types: the word encoding, sizes, byte swapping, the predefined
// types and their four-character codes, and the registry of image data
// types that values are converted between.
#include "tags_internal.h"

#include <algorithm>
#include <cstring>

namespace vtfmt::dm3 {

struct TagDataType::Body {
    uint32_t code = 0;
    std::vector<int32_t> words;
};

namespace {

// Larger than any byte count a stream or memory can hold; sizes beyond it
// are refused rather than wrapped.
constexpr uint64_t kMaxTypeSize = uint64_t(1) << 62;

uint64_t addSize(uint64_t a, uint64_t b)
{
    if (a > kMaxTypeSize || b > kMaxTypeSize - a)
        throwTagError(kTagTooLarge);
    return a + b;
}

uint64_t mulSize(uint64_t a, uint64_t b)
{
    if (a != 0 && b > kMaxTypeSize / a)
        throwTagError(kTagTooLarge);
    return a * b;
}

// Width of a simple code, 0 for struct, array and unknown words.
uint32_t simpleWidth(int32_t code)
{
    switch (code) {
    case 2:
    case 4:
        return 2;
    case 3:
    case 5:
    case 6:
        return 4;
    case 7:
        return 8;
    case 8:
    case 9:
    case 10:
        return 1;
    default:
        return 0;
    }
}

void checkDepth(int depth)
{
    if (depth > kMaxNesting)
        throwTagError(kTagTooDeep);
}

// The header of a struct type, after its code 15: the name's length, then
// the number of fields (each a field name's length and a type follows);
// false when the words run out first.  i moves past the header.
bool structFields(const std::vector<int32_t>& w, size_t& i, uint32_t& fields)
{
    if (i >= w.size())
        return false;
    ++i;
    if (i >= w.size())
        return false;
    fields = static_cast<uint32_t>(w[i++]);
    return true;
}

// Walks the fields of the struct type whose code 15 lies just before i:
// `field(at)` walks the field type at i, laid `at` bytes into the struct,
// and answers its size.  Answers the struct's size (0 when the header runs
// out); fields claimed beyond the last word are not walked.
template<typename Field> uint64_t structWalk(const std::vector<int32_t>& w, size_t& i, Field field)
{
    uint32_t fields = 0;
    if (!structFields(w, i, fields))
        return 0;
    uint64_t total = 0;
    for (uint32_t f = 0; f < fields && i < w.size(); ++f) {
        ++i; // the field name's length
        total = addSize(total, field(total));
    }
    return total;
}

// Size of the type whose first word is at i; i moves past it.  Running out
// of words contributes 0, so a struct claiming more fields than words
// remain stops at the last word.
uint64_t sizeWalk(const std::vector<int32_t>& w, size_t& i, int depth)
{
    checkDepth(depth);
    if (i >= w.size())
        return 0;
    const int32_t code = w[i++];
    if (const uint32_t width = simpleWidth(code))
        return width;
    if (code == 15) // 15, name length, n, then n times (field name length, field type)
        return structWalk(w, i, [&](uint64_t) { return sizeWalk(w, i, depth + 1); });
    if (code == 20) {
        // 20, element type, count
        const uint64_t element = sizeWalk(w, i, depth + 1);
        if (i >= w.size())
            return 0;
        const uint32_t count = static_cast<uint32_t>(w[i++]);
        return mulSize(element, count);
    }
    throwTagText("size has no type.");
}

struct SwapSpot {
    uint32_t offset;
    uint8_t width;
};

template<typename U> void swapAs(uint8_t* p)
{
    U v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (sizeof(U) == 2)
        v = __builtin_bswap16(v);
    else if constexpr (sizeof(U) == 4)
        v = __builtin_bswap32(v);
    else
        v = __builtin_bswap64(v);
    std::memcpy(p, &v, sizeof v);
}

void swapBytes(uint8_t* p, uint32_t width)
{
    if (width == 2)
        swapAs<uint16_t>(p);
    else if (width == 4)
        swapAs<uint32_t>(p);
    else if (width == 8)
        swapAs<uint64_t>(p);
}

// Swaps (or, with a plan, records) the simple values of the type at word i
// laid at `offset`; only values lying whole below `limit` are touched.
// Returns the type's size; i moves past the type.
uint64_t swapWalk(const std::vector<int32_t>& w, size_t& i, int depth, uint8_t* data, uint64_t offset, uint64_t limit,
    std::vector<SwapSpot>* plan)
{
    checkDepth(depth);
    if (i >= w.size())
        return 0;
    const size_t start = i;
    const int32_t code = w[i++];
    if (const uint32_t width = simpleWidth(code)) {
        if (width > 1 && offset <= limit && width <= limit - offset) {
            if (plan)
                plan->push_back({static_cast<uint32_t>(offset), static_cast<uint8_t>(width)});
            else
                swapBytes(data + offset, width);
        }
        return width;
    }
    if (code == 15)
        return structWalk(w, i, [&](uint64_t at) { return swapWalk(w, i, depth + 1, data, offset + at, limit, plan); });
    if (code == 20) {
        const size_t element = i;
        size_t after = i;
        const uint64_t elementSize = sizeWalk(w, after, depth + 1);
        if (after >= w.size()) {
            i = after;
            return 0;
        }
        const uint32_t count = static_cast<uint32_t>(w[after]);
        i = after + 1;
        const uint64_t total = mulSize(elementSize, count);
        if (elementSize == 0 || offset >= limit)
            return total;
        const uint64_t whole = std::min<uint64_t>(count, (limit - offset) / elementSize);
        const uint32_t width = simpleWidth(w[element]);
        if (width == 1) {
            // bytes: nothing to swap
        } else if (width) {
            for (uint64_t k = 0; k < whole; ++k) {
                const uint64_t at = offset + k * width;
                if (plan)
                    plan->push_back({static_cast<uint32_t>(at), static_cast<uint8_t>(width)});
                else
                    swapBytes(data + at, width);
            }
        } else if (!plan && elementSize <= kPageBytes && whole > 1) {
            // One walk of the element's words, then the same spots in every element.
            std::vector<SwapSpot> spots;
            size_t t = element;
            swapWalk(w, t, depth + 1, nullptr, 0, elementSize, &spots);
            for (uint64_t k = 0; k < whole; ++k) {
                uint8_t* base = data + offset + k * elementSize;
                for (const SwapSpot& s : spots)
                    swapBytes(base + s.offset, s.width);
            }
        } else {
            for (uint64_t k = 0; k < whole; ++k) {
                size_t t = element;
                swapWalk(w, t, depth + 1, data, offset + k * elementSize, limit, plan);
            }
        }
        if (whole < count) {
            // The values of a last, cut element that lie whole.
            size_t t = element;
            swapWalk(w, t, depth + 1, data, offset + whole * elementSize, limit, plan);
        }
        return total;
    }
    (void)start;
    throwTagText("size has no type.");
}

struct Predefined {
    TagDataType empty, int16, int32, uint16, uint32, flt, dbl, boolean, text, uint8, point16, point32, pointFloat,
        rect16, rect32, rectFloat, complexFloat, complexDouble, rgb16, rgb8, guid;
};

const Predefined& predefined()
{
    static const Predefined p {
        TagDataType(fourCC("????"), {}),
        TagDataType(fourCC("shor"), {2}),
        TagDataType(fourCC("long"), {3}),
        TagDataType(0, {4}),
        TagDataType(0, {5}),
        TagDataType(fourCC("sing"), {6}),
        TagDataType(fourCC("doub"), {7}),
        TagDataType(fourCC("bool"), {8}),
        TagDataType(fourCC("TEXT"), {9}),
        TagDataType(0x2D296F63, {10}),
        TagDataType(fourCC("QDpt"), {15, 0, 2, 0, 2, 0, 2}),
        TagDataType(fourCC("lpnt"), {15, 0, 2, 0, 3, 0, 3}),
        TagDataType(fourCC("objP"), {15, 0, 2, 0, 6, 0, 6}),
        TagDataType(fourCC("qdrt"), {15, 0, 4, 0, 2, 0, 2, 0, 2, 0, 2}),
        TagDataType(fourCC("lrct"), {15, 0, 4, 0, 3, 0, 3, 0, 3, 0, 3}),
        TagDataType(fourCC("objR"), {15, 0, 4, 0, 6, 0, 6, 0, 6, 0, 6}),
        TagDataType(0x2D296663, {15, 0, 2, 0, 6, 0, 6}),
        TagDataType(0x2D296463, {15, 0, 2, 0, 7, 0, 7}),
        TagDataType(fourCC("tr16"), {15, 0, 3, 0, 2, 0, 2, 0, 2}),
        TagDataType(fourCC("tr08"), {3}),
        TagDataType(fourCC("????"), {15, 0, 4, 0, 5, 0, 4, 0, 4, 0, 20, 10, 8}),
    };
    return p;
}

// ---- the image data type registry
using S = Shape;
using N = NumberClass;
const ImageDataTypeDesc kBinary {14, "Binary", 1, 1, S::Scalar, N::Binary, 0x14008, nullptr};
const ImageDataTypeDesc kInt8 {9, "Integer 1 Signed", 1, 1, S::Scalar, N::Signed, 0x11008, nullptr};
const ImageDataTypeDesc kUInt8 {6, "Integer 1 Unsigned", 1, 1, S::Scalar, N::Unsigned, 0x12008, nullptr};
const ImageDataTypeDesc kInt16 {1, "Integer 2 Signed", 2, 1, S::Scalar, N::Signed, 0x11010, nullptr};
const ImageDataTypeDesc kUInt16 {10, "Integer 2 Unsigned", 2, 1, S::Scalar, N::Unsigned, 0x12010, nullptr};
const ImageDataTypeDesc kInt32 {7, "Integer 4 Signed", 4, 1, S::Scalar, N::Signed, 0x11020, nullptr};
const ImageDataTypeDesc kUInt32 {11, "Integer 4 Unsigned", 4, 1, S::Scalar, N::Unsigned, 0x12020, nullptr};
const ImageDataTypeDesc kInt64 {37, "Integer 8 Signed", 8, 1, S::Scalar, N::Signed, 0x11040, nullptr};
const ImageDataTypeDesc kUInt64 {38, "Integer 8 Unsigned", 8, 1, S::Scalar, N::Unsigned, 0x12040, nullptr};
const ImageDataTypeDesc kReal4 {2, "Real 4", 4, 1, S::Scalar, N::Real, 0x13020, nullptr};
const ImageDataTypeDesc kReal8 {12, "Real 8", 8, 1, S::Scalar, N::Real, 0x13040, nullptr};
const ImageDataTypeDesc kComplex8 {3, "Complex 8", 8, 2, S::Complex, N::Real, 0x23020, &kReal4};
const ImageDataTypeDesc kComplex16 {13, "Complex 16", 16, 2, S::Complex, N::Real, 0x23040, &kReal8};
const ImageDataTypeDesc kRgb8 {23, "RGB", 4, 4, S::Rgb, N::Unsigned, 0x42308, &kUInt8};
const ImageDataTypeDesc kRgb16 {0, "RGB 16", 6, 3, S::Rgb, N::Unsigned, 0x32010, &kUInt16};
const ImageDataTypeDesc kPoint16 {0, "Point 2", 4, 2, S::Point, N::Signed, 0x51110, &kInt16};
const ImageDataTypeDesc kPoint32 {0, "Point 4", 8, 2, S::Point, N::Signed, 0x51020, &kInt32};
const ImageDataTypeDesc kPointFloat {0, "Point Real 4", 8, 2, S::Point, N::Real, 0x53020, &kReal4};
const ImageDataTypeDesc kRect16 {0, "Rectangle 2", 8, 4, S::Rect, N::Signed, 0x61110, &kInt16};
const ImageDataTypeDesc kRect32 {0, "Rectangle 4", 16, 4, S::Rect, N::Signed, 0x61120, &kInt32};
const ImageDataTypeDesc kRectFloat {0, "Rectangle Real 4", 16, 4, S::Rect, N::Real, 0x63120, &kReal4};

const ImageDataTypeDesc* const kAllDescs[]
    = {&kBinary, &kInt8, &kUInt8, &kInt16, &kUInt16, &kInt32, &kUInt32, &kInt64, &kUInt64, &kReal4, &kReal8, &kComplex8,
        &kComplex16, &kRgb8, &kRgb16, &kPoint16, &kPoint32, &kPointFloat, &kRect16, &kRect32, &kRectFloat};

} // namespace

// ---- TagDataType
TagDataType::TagDataType(uint32_t code, std::vector<int32_t> words)
    : m_body(std::make_shared<Body>())
{
    m_body->code = code;
    m_body->words = std::move(words);
}

uint32_t TagDataType::code() const
{
    return m_body ? m_body->code : 0;
}

const std::vector<int32_t>& TagDataType::words() const
{
    static const std::vector<int32_t> none;
    return m_body ? m_body->words : none;
}

uint64_t TagDataType::buffersize() const
{
    if (!m_body)
        return 0;
    size_t i = 0;
    return sizeWalk(m_body->words, i, 0);
}

bool TagDataType::isarray() const
{
    return m_body && m_body->words.size() >= 2 && m_body->words[0] == 20;
}

uint32_t TagDataType::ArrayCount() const
{
    DM3_ASSERT(m_body != nullptr);
    DM3_ASSERT(isarray());
    // The word after the element type: for an array of simple values the
    // word at index 2.
    size_t i = 1;
    sizeWalk(m_body->words, i, 1);
    return i < m_body->words.size() ? static_cast<uint32_t>(m_body->words[i]) : 0;
}

TagDataType TagDataType::ElementType() const
{
    if (!isarray())
        return {};
    size_t end = 1;
    sizeWalk(m_body->words, end, 1);
    end = std::min(end, m_body->words.size());
    return TagDataType(0, std::vector<int32_t>(m_body->words.begin() + 1, m_body->words.begin() + end));
}

void TagDataType::own()
{
    if (!m_body)
        m_body = std::make_shared<Body>();
    else if (m_body.use_count() > 1)
        m_body = std::make_shared<Body>(*m_body);
}

TagDataType& TagDataType::AppendTypeWord(int32_t word)
{
    own();
    m_body->words.push_back(word);
    return *this;
}

TagDataType& TagDataType::SetTypeCode(uint32_t code)
{
    if (code == 0) {
        m_body.reset();
        return *this;
    }
    own();
    m_body->code = code;
    return *this;
}

void TagDataType::MakeArray(uint32_t count)
{
    if (!m_body)
        return;
    *this = MakeArrayType(*this, count);
}

TagDataType MakeArrayType(const TagDataType& type, uint32_t count)
{
    if (!type.hasBody())
        return {};
    std::vector<int32_t> words;
    words.reserve(type.words().size() + 2);
    words.push_back(20);
    words.insert(words.end(), type.words().begin(), type.words().end());
    words.push_back(static_cast<int32_t>(count));
    return TagDataType(0, std::move(words));
}

bool SameTypeWords(const TagDataType& a, const TagDataType& b)
{
    if (a.words().empty() || b.words().empty())
        return a.words().empty() && b.words().empty();
    return a.sharesBody(b) || a.words() == b.words();
}

bool SameTagType(const TagDataType& a, const TagDataType& b)
{
    if (a.words().empty() || b.words().empty())
        return a.words().empty() && b.words().empty();
    if (a.sharesBody(b) || (a.code() != 0 && a.code() == b.code()))
        return true;
    return a.words() == b.words();
}

void SwapTagValues(const TagDataType& type, void* data, size_t count, size_t stride, size_t limit)
{
    const std::vector<int32_t>& w = type.words();
    if (w.empty() || count == 0)
        return;
    auto* bytes = static_cast<uint8_t*>(data);
    const uint32_t width = simpleWidth(w[0]);
    if (w.size() == 1 && width) {
        if (width == 1)
            return;
        for (size_t k = 0; k < count; ++k) {
            const uint64_t at = uint64_t(k) * stride;
            if (at > limit || width > limit - at)
                break;
            swapBytes(bytes + at, width);
        }
        return;
    }
    for (size_t k = 0; k < count; ++k) {
        const uint64_t at = uint64_t(k) * stride;
        if (at >= limit)
            break;
        size_t i = 0;
        swapWalk(w, i, 0, bytes, at, limit, nullptr);
    }
}

TagDataType ReadTagType(TagStream& stream)
{
    const uint32_t marker = stream.read32BE();
    if (marker == kTypeCodeStreamed) {
        // "%%%%", the word count n, n big-endian words
        const uint32_t n = stream.read32BE();
        requireRemaining(stream, n, 4);
        if (n == 0)
            return {};
        std::vector<int32_t> words(n);
        stream.readBytes(words.data(), size_t(n) * 4);
        for (int32_t& word : words)
            word = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(word)));
        return TagDataType(kTypeCodeStreamed, std::move(words));
    }
    TagDataType row = TagTypeForCode(marker);
    if (row.words().empty())
        return {};
    return row;
}

// The four-character code that names this type in streams that carry codes
// only: the type's own code when its row has the same words, for an array
// the code of its element (the array rule rebuilds the array); else 0.
uint32_t StreamCodeOf(const TagDataType& type)
{
    auto codeOf = [](const TagDataType& t) -> uint32_t {
        const uint32_t code = t.code();
        if (code == 0 || code == kTypeCodeStreamed)
            return 0;
        return SameTypeWords(TagTypeForCode(code), t) ? code : 0;
    };
    if (const uint32_t code = codeOf(type))
        return code;
    if (type.isarray()) {
        const TagDataType element = type.ElementType();
        for (const TagDataType& row :
            {TagTypeInt16(), TagTypeInt32(), TagTypeFloat(), TagTypeDouble(), TagTypeBool(), TagTypeText(),
                TagTypeUInt8(), TagTypePoint16(), TagTypePoint32(), TagTypePointFloat(), TagTypeRect16(),
                TagTypeRect32(), TagTypeRectFloat(), TagTypeComplexFloat(), TagTypeComplexDouble(), TagTypeRgb16()})
            if (SameTypeWords(row, element))
                return row.code();
    }
    return 0;
}

void WriteTagType(const TagDataType& type, int version, TagStream& stream)
{
    if (version != 3 && !type.isarray()) {
        if (const uint32_t code = StreamCodeOf(type)) {
            stream.write32BE(code);
            return;
        }
    }
    if (version == 1) {
        stream.write32BE(StreamCodeOf(type));
        return;
    }
    // "%%%%", the word count, the words; no type is a count of 0
    const std::vector<int32_t>& words = type.words();
    if (words.size() > UINT32_MAX)
        throwTagError(kTagTooLarge);
    stream.write32BE(kTypeCodeStreamed);
    stream.write32BE(static_cast<uint32_t>(words.size()));
    for (int32_t word : words)
        stream.write32BE(static_cast<uint32_t>(word));
}

// ---- predefined types
TagDataType TagTypeEmpty()
{
    return predefined().empty;
}
TagDataType TagTypeInt16()
{
    return predefined().int16;
}
TagDataType TagTypeInt32()
{
    return predefined().int32;
}
TagDataType TagTypeUInt16()
{
    return predefined().uint16;
}
TagDataType TagTypeUInt32()
{
    return predefined().uint32;
}
TagDataType TagTypeFloat()
{
    return predefined().flt;
}
TagDataType TagTypeDouble()
{
    return predefined().dbl;
}
TagDataType TagTypeBool()
{
    return predefined().boolean;
}
TagDataType TagTypeText()
{
    return predefined().text;
}
TagDataType TagTypeUInt8()
{
    return predefined().uint8;
}
TagDataType TagTypePoint16()
{
    return predefined().point16;
}
TagDataType TagTypePoint32()
{
    return predefined().point32;
}
TagDataType TagTypePointFloat()
{
    return predefined().pointFloat;
}
TagDataType TagTypeRect16()
{
    return predefined().rect16;
}
TagDataType TagTypeRect32()
{
    return predefined().rect32;
}
TagDataType TagTypeRectFloat()
{
    return predefined().rectFloat;
}
TagDataType TagTypeComplexFloat()
{
    return predefined().complexFloat;
}
TagDataType TagTypeComplexDouble()
{
    return predefined().complexDouble;
}
TagDataType TagTypeRgb16()
{
    return predefined().rgb16;
}
TagDataType TagTypeRgb8()
{
    return predefined().rgb8;
}
TagDataType TagTypeGuid()
{
    return predefined().guid;
}

TagDataType TagTypeForCode(uint32_t code)
{
    const Predefined& p = predefined();
    switch (code) {
    case 0x2D296463:
        return p.complexDouble;
    case 0x2D296663:
        return p.complexFloat;
    case 0x2D296C70:
    case fourCC("lpnt"):
        return p.point32;
    case 0x2D296C72:
    case fourCC("lrct"):
        return p.rect32;
    case fourCC("QDpt"):
        return p.point16;
    case fourCC("TEXT"):
        return p.text;
    case fourCC("bool"):
        return p.boolean;
    case fourCC("doub"):
        return p.dbl;
    case fourCC("long"):
        return p.int32;
    case fourCC("objP"):
        return p.pointFloat;
    case fourCC("objR"):
        return p.rectFloat;
    case fourCC("qdrt"):
        return p.rect16;
    case fourCC("shor"):
        return p.int16;
    case fourCC("sing"):
        return p.flt;
    case fourCC("tr08"):
        return p.rgb8;
    case fourCC("tr16"):
        return p.rgb16;
    default:
        return p.uint8; // 0x2D296F63, '????' and every unknown code
    }
}

// ---- image data types
const ImageDataTypeDesc* ImageDataTypeForCode(uint32_t code)
{
    switch (code) {
    case 1:
        return &kInt16;
    case 2:
        return &kReal4;
    case 3:
    case 5:
        return &kComplex8;
    case 6:
        return &kUInt8;
    case 7:
        return &kInt32;
    case 8:
    case 23:
        return &kRgb8;
    case 9:
        return &kInt8;
    case 10:
        return &kUInt16;
    case 11:
        return &kUInt32;
    case 12:
        return &kReal8;
    case 13:
        return &kComplex16;
    case 14:
        return &kBinary;
    case 37:
        return &kInt64;
    case 38:
        return &kUInt64;
    default:
        return nullptr;
    }
}

const ImageDataTypeDesc* ImageDataTypeForIdentifier(uint32_t identifier)
{
    for (const ImageDataTypeDesc* desc : kAllDescs)
        if (desc->identifier == identifier)
            return desc;
    return nullptr;
}

namespace {

TagDataType tagTypeForDesc(const ImageDataTypeDesc* desc, int depth)
{
    if (!desc || depth > kMaxNesting)
        return {};
    switch (desc->code) {
    case 1:
        return TagTypeInt16();
    case 2:
        return TagTypeFloat();
    case 3:
        return TagTypeComplexFloat();
    case 6:
        return TagTypeUInt8();
    case 7:
        return TagTypeInt32();
    case 8:
    case 23:
        return TagTypeRgb8();
    case 9:
        return TagTypeText();
    case 10:
        return TagTypeUInt16();
    case 11:
        return TagTypeUInt32();
    case 12:
        return TagTypeDouble();
    case 13:
        return TagTypeComplexDouble();
    case 14:
        return TagTypeBool();
    default:
        break;
    }
    if (desc->components <= 1 || !desc->component)
        return {};
    // A struct of its components: 15, class value, component count, then
    // (component index, component type) per component.
    TagDataType component = tagTypeForDesc(desc->component, depth + 1);
    if (component.words().empty())
        return {};
    std::vector<int32_t> words {15, static_cast<int32_t>(desc->numberClass), static_cast<int32_t>(desc->components)};
    for (uint32_t c = 0; c < desc->components; ++c) {
        words.push_back(static_cast<int32_t>(c));
        words.insert(words.end(), component.words().begin(), component.words().end());
    }
    return TagDataType(kTypeCodeUnknown, std::move(words));
}

} // namespace

TagDataType TagTypeForImageDataType(uint32_t code)
{
    return tagTypeForDesc(ImageDataTypeForCode(code), 0);
}

const ImageDataTypeDesc* ImageDataTypeForTagType(const TagDataType& type)
{
    if (type.isarray() || type.words().empty())
        return nullptr;
    const Predefined& p = predefined();
    const uint32_t code = type.code();
    if (SameTypeWords(type, p.boolean))
        return &kBinary;
    if (SameTypeWords(type, p.text))
        return &kInt8;
    if (SameTypeWords(type, p.uint8))
        return &kUInt8;
    if (SameTypeWords(type, p.int16))
        return &kInt16;
    if (SameTypeWords(type, p.uint16))
        return &kUInt16;
    if (SameTypeWords(type, p.int32))
        return code == fourCC("tr08") ? &kRgb8 : &kInt32;
    if (SameTypeWords(type, p.uint32))
        return &kUInt32;
    if (SameTypeWords(type, p.flt))
        return &kReal4;
    if (SameTypeWords(type, p.dbl))
        return &kReal8;
    struct Row {
        const TagDataType* type;
        const ImageDataTypeDesc* desc;
    };
    const Row complexes[] = {{&p.complexFloat, &kComplex8}, {&p.complexDouble, &kComplex16}};
    const Row rgb16[] = {{&p.rgb16, &kRgb16}};
    const Row points[] = {{&p.point16, &kPoint16}, {&p.point32, &kPoint32}, {&p.pointFloat, &kPointFloat}};
    const Row rects[] = {{&p.rect16, &kRect16}, {&p.rect32, &kRect32}, {&p.rectFloat, &kRectFloat}};
    auto tryRows = [&](const Row* rows, size_t n) -> const ImageDataTypeDesc* {
        for (size_t k = 0; k < n; ++k)
            if (SameTypeWords(type, *rows[k].type))
                return rows[k].desc;
        return nullptr;
    };
    const ImageDataTypeDesc* found = nullptr;
    switch (code) {
    case 0: // built types (array elements, appended words) are matched like streamed ones
    case kTypeCodeStreamed:
        if ((found = tryRows(complexes, 2)) || (found = tryRows(rgb16, 1)) || (found = tryRows(points, 3)))
            return found;
        return tryRows(rects, 3);
    case 0x2D296C72:
    case fourCC("lrct"):
    case fourCC("objR"):
    case fourCC("qdrt"):
        return tryRows(rects, 3);
    case 0x2D296463:
    case 0x2D296663:
        return tryRows(complexes, 2);
    case 0x2D296C70:
    case fourCC("QDpt"):
    case fourCC("lpnt"):
    case fourCC("objP"):
        return tryRows(points, 3);
    case fourCC("tr16"):
        return tryRows(rgb16, 1);
    default:
        return nullptr;
    }
}

} // namespace vtfmt::dm3
