// The overlay archive: round trips, a fixture assembled by hand from the
// encoding rules, and reads that fail without changing the overlay.
#include "ovr_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

using namespace ovrtest;

namespace {

// Little-endian bytes, written field by field as the encoding describes.
struct Bytes {
    std::vector<uint8_t> b;
    // Every writer returns the object itself, so a fixture reads as one chain in record order. The
    // low byte goes first: 0x8003 becomes 03 80.
    Bytes& u16(uint16_t v)
    {
        b.push_back(v & 0xFF);
        b.push_back(v >> 8);
        return *this;
    }
    // Signed arguments convert modulo 2^32, so negative coordinates need no writer of their own:
    // -40 becomes 0xFFFFFFD8 and is written as D8 FF FF FF.
    Bytes& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back((v >> (8 * i)) & 0xFF);
        return *this;
    }
    Bytes& u8(uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    // Short string form: one length byte, then the characters without a terminator. It fits only
    // lengths below 255, because a length byte of 0xFF opens the longer form that the 16-bit text
    // further down writes by hand.
    Bytes& str8(const std::string& s)
    {
        b.push_back(static_cast<uint8_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // Introduces a class by name: the tag 0xFFFF, a word of 1, the name length and the name, so 6
    // bytes plus the name. The class takes the next archive index and the object that follows
    // takes the one after it, which is what later references count on.
    Bytes& newClass(const std::string& name)
    {
        u16(0xFFFF).u16(1).u16(static_cast<uint16_t>(name.size()));
        b.insert(b.end(), name.begin(), name.end());
        return *this;
    }
    // The 84-byte base record.
    Bytes& base(int32_t id, uint32_t category, int32_t x, int32_t y, COLORREF pen, int32_t labelId)
    {
        // Seven values here, then four, four and six, make 21 fields of 4 bytes, which is the 84.
        // The order is fixed: the patch offsets used further down count into this same layout.
        u32(0).u32(0x3F03).u32(id).u32(category).u32(x).u32(y).u32(1);
        u32(PS_SOLID).u32(2).u32(2).u32(pen);
        // The brush style is the second value of this row, at byte 7 * 4 + 4 * 4 + 4 = 48, and the
        // hatch is the fourth, at 56. These are kBrushStyle and kHatch.
        u32(1).u32(BS_SOLID).u32(0x80FFFF).u32(0);
        u32(3).u32(2).u32(1).u32(labelId).u32(1).u32(1);
        return *this;
    }
};

TEST(OverlayArchive, HandAssembledFixtureReadsToTheExpectedOverlay)
{
    Bytes f;
    f.newClass("CkGraphOverlay"); // class index 1, the overlay object 2
    // The stored counter is 7, below the id 9 of the second line, so the later check for 9 shows
    // that reading raises the counter to the largest id met.
    f.u32(7).str8("ArchiveFixture").u32(2);
    f.newClass("CkGraphObjLine"); // class index 3, the first line 4
    f.base(3, 256, 10, 20, RGB(255, 0, 0), 0).u32(30).u32(-40).u32(0);
    // The high bit marks a reference to a class already named, here index 3. Without that bit the
    // word would refer to an object instead.
    f.u16(0x8000 | 3); // the same class again
    f.base(9, 256, 1, 2, RGB(0, 0, 255), 0).u32(5).u32(6).u32(1);
    // The terms follow the writes above and add up to 257 bytes. A mistake in the fixture then
    // stops here rather than showing up as a reader failure.
    ASSERT_EQ(f.b.size(), 2u + 2 + 2 + 14 + 4 + 15 + 4 + (2 + 2 + 2 + 14) + 84 + 12 + 2 + 84 + 12);

    appfw::Archive in(f.b.data(), f.b.size());
    // The archive creates the overlay and hands it over through this pointer, so the test has to
    // delete it at the end.
    CkGraphOverlay* overlay = nullptr;
    in >> overlay;
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(in.Remaining(), 0u);
    CString name;
    overlay->GetToolbarName(name);
    EXPECT_EQ(name, "ArchiveFixture");
    ASSERT_EQ(overlay->GetObjList().size(), 2u);
    auto* first = dynamic_cast<CkGraphObjLine*>(overlay->GetObjList()[0]);
    auto* second = dynamic_cast<CkGraphObjLine*>(overlay->GetObjList()[1]);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetID(), 3);
    EXPECT_EQ(first->GetPosition(), CPoint(10, 20));
    // The negative height comes back as stored: a size is a signed offset from the position and is
    // not normalised by the read.
    EXPECT_EQ(first->GetSize(), CSize(30, -40));
    EXPECT_EQ(first->GetPenColor(), RGB(255, 0, 0));
    EXPECT_EQ(first->GetPenWidth(), 2);
    EXPECT_EQ(first->GetOwner(), overlay);
    EXPECT_TRUE(first->IsCreationDone());
    EXPECT_EQ(second->GetID(), 9);
    EXPECT_TRUE(second->GetSquare());
    // The counter is never below a stored id: the next object gets 10.
    EXPECT_EQ(overlay->GetIDCounter(), 9);
    CkGraphObj* made = overlay->CreateObj(RUNTIME_CLASS(CkGraphObjRect), 0, FALSE);
    EXPECT_EQ(made->GetID(), 10);
    // CreateObj only makes the object. It was never passed to AddObj, so it is not in the list and
    // the test deletes it.
    delete made;
    // Neither reading the overlay nor creating an object outside the list counts as a
    // modification.
    EXPECT_FALSE(overlay->IsModified());
    delete overlay;
}

// The records of the rounded rectangle, the circle and the text box, and a
// text class named once and then referred back to, assembled from the
// encoding: base record, box part, the class's own fields.
TEST(OverlayArchive, HandAssembledBoxCircleAndTextRecordsRead)
{
    // The font: five 32-bit fields, eight bytes, a 32-byte face name.
    auto font = [](Bytes& f, const std::string& face) {
        // 5 * 4 + 8 + 32 = 60 bytes, the size that the totals below use for a font.
        f.u32(-37).u32(9).u32(450).u32(900).u32(700);
        f.u8(1).u8(0).u8(1).u8(204).u8(3).u8(2).u8(4).u8(0x31);
        // The face name always fills 32 bytes, padded with zeros, so the fields after it keep
        // their distance from the end of the record whatever the name.
        for (size_t i = 0; i < 32; ++i)
            f.u8(i < face.size() ? static_cast<uint8_t>(face[i]) : 0);
    };
    Bytes f;
    f.newClass("CkGraphOverlay"); // class 1, the overlay 2
    f.u32(7).str8("Fix").u32(4);
    f.newClass("CkGraphObjRRect"); // class 3, object 4
    // The label argument 8 is an object id, not an archive index; this object itself has index 4
    // and id 5. The label comes two objects later, so the reference cannot be resolved while this
    // record is being read.
    f.base(5, 256, 10, 20, RGB(1, 2, 3), 8).u32(40).u32(-30).u32(1).u32(12).u32(34);
    f.newClass("CkGraphObjCircle2Point"); // class 5, object 6
    // The box part holds the size (30, 40) and a cleared square flag; the last two values are the
    // circle type and the shown line.
    f.base(6, 256, 100, 100, 0, 0).u32(30).u32(40).u32(0).u32(1).u32(1);
    f.newClass("CkGraphObjText"); // class 7, object 8: the label of the rounded rectangle
    // Category 768 is 256 + 512, the ordinary and label bits together, which the check on
    // GetCategory spells out by name.
    f.base(8, 768, 50, -10, 0, 0).u32(9).u32(14).u32(0).str8("5").u32(0x00112233);
    font(f, "Courier New");
    f.u32(0).u32(1).u32(1);
    f.u16(0x8000 | 7); // the text class again, object 9, with a 16-bit-character text
    f.base(9, 256, 0, 0, 0, 0).u32(-20).u32(-7).u32(0);
    // The wide string form: 0xFF, the mark 0xFFFE, then a length that counts characters and not
    // bytes, then 16 bits per character. That is 1 + 2 + 1 + 4 = 8 bytes for "Ab", which the
    // reader returns as ordinary narrow text.
    f.u8(0xFF).u16(0xFFFE).u8(2).u16('A').u16('b').u32(0x00445566);
    font(f, "");
    f.u32(1).u32(0).u32(0);
    // The base record plus the box part: width, height and square flag, 4 bytes each.
    const size_t record = 84 + 12;
    // Grouped by object: 32 bytes up to the object count, then 125, 132, 194 and 182 bytes for the
    // four objects with their class tags, 665 in all.
    ASSERT_EQ(f.b.size(),
        6 + 14 + 4 + 4 + 4 + (6 + 15) + record + 8 + (6 + 22) + record + 8 + (6 + 14) + record + 2 + 4 + 60 + 12 + 2
            + record + 8 + 4 + 60 + 12);

    appfw::Archive in(f.b.data(), f.b.size());
    CkGraphOverlay* overlay = nullptr;
    in >> overlay;
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(in.Remaining(), 0u);
    const auto& list = overlay->GetObjList();
    ASSERT_EQ(list.size(), 4u);
    auto* rounded = dynamic_cast<CkGraphObjRRect*>(list[0]);
    auto* circle = dynamic_cast<CkGraphObjCircle2Point*>(list[1]);
    auto* label = dynamic_cast<CkGraphObjText*>(list[2]);
    auto* second = dynamic_cast<CkGraphObjText*>(list[3]);
    ASSERT_TRUE(rounded != nullptr && circle != nullptr && label != nullptr && second != nullptr);

    EXPECT_EQ(rounded->GetSize(), CSize(40, -30));
    EXPECT_TRUE(rounded->GetSquare());
    EXPECT_EQ(rounded->GetRoundness(), CPoint(12, 34));
    EXPECT_EQ(rounded->GetLabelObj(), label);

    // Diameter from (100, 100) to (130, 140): centre (115, 120), radius 25.
    EXPECT_EQ(circle->GetCircleType(), C2P_DIAMETER);
    EXPECT_TRUE(circle->IsLineShown());
    // The sides 30 and 40 give a diagonal of exactly 50, so no rounding enters: 115 - 25 = 90, 120
    // - 25 = 95, 115 + 25 = 140 and 120 + 25 = 145.
    EXPECT_EQ(circle->GetBoundRect(), CRect(90, 95, 140, 145));

    EXPECT_EQ(label->GetCategory(), DWORD(CAT_ORDINARY | CAT_LABEL));
    EXPECT_EQ(label->GetPosition(), CPoint(50, -10));
    EXPECT_EQ(label->GetSize(), CSize(9, 14));
    EXPECT_EQ(label->GetText(), "5");
    EXPECT_EQ(label->GetTextColor(), COLORREF(0x00112233));
    LOGFONT lf;
    label->GetLogfont(lf);
    EXPECT_EQ(lf.lfHeight, -37);
    EXPECT_EQ(lf.lfWidth, 9);
    EXPECT_EQ(lf.lfEscapement, 450);
    EXPECT_EQ(lf.lfOrientation, 900);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 0);
    EXPECT_EQ(lf.lfStrikeOut, 1);
    EXPECT_EQ(lf.lfCharSet, 204);
    EXPECT_EQ(lf.lfOutPrecision, 3);
    EXPECT_EQ(lf.lfClipPrecision, 2);
    EXPECT_EQ(lf.lfQuality, 4);
    EXPECT_EQ(lf.lfPitchAndFamily, 0x31);
    EXPECT_STREQ(lf.lfFaceName, "Courier New");
    // The three closing flags are read in the order word wrap, centred, auto-size. The two texts
    // store opposite values, 0 1 1 and 1 0 0, so a flag stuck at one value fails for one of them.
    EXPECT_EQ(label->GetBoolParam(BP_WORDWRAP), 0);
    EXPECT_EQ(label->GetBoolParam(BP_CENTERED), 1);
    EXPECT_EQ(label->GetBoolParam(BP_AUTOSIZE), 1);

    EXPECT_EQ(second->GetID(), 9);
    EXPECT_EQ(second->GetSize(), CSize(-20, -7));
    EXPECT_EQ(second->GetText(), "Ab");
    EXPECT_EQ(second->GetTextColor(), COLORREF(0x00445566));
    second->GetLogfont(lf);
    EXPECT_STREQ(lf.lfFaceName, "");
    EXPECT_EQ(second->GetBoolParam(BP_WORDWRAP), 1);
    EXPECT_EQ(second->GetBoolParam(BP_CENTERED), 0);
    EXPECT_EQ(second->GetBoolParam(BP_AUTOSIZE), 0);
    EXPECT_EQ(overlay->GetIDCounter(), 9);
    delete overlay;
}

// An overlay holding one object of each kind, every stored field changed
// from its default.
void fill(CkGraphOverlay& overlay)
{
    // The order matters: the index into this array is also the object's index among the non-label
    // objects, which the lookups after the loop rely on.
    const CRuntimeClass* classes[]
        = {RUNTIME_CLASS(CkGraphObjRect), RUNTIME_CLASS(CkGraphObjEllipse), RUNTIME_CLASS(CkGraphObjRRect),
            RUNTIME_CLASS(CkGraphObjLine), RUNTIME_CLASS(CkGraphObjCircle2Point), RUNTIME_CLASS(CkGraphObjText)};
    int i = 0;
    for (const CRuntimeClass* cls : classes) {
        auto* obj = static_cast<CkGraphObjRectBase*>(overlay.CreateObj(cls, 4 + i, FALSE));
        overlay.AddObj(obj);
        // The size is the distance from the position to the dragged handle, so the position is set
        // first. The first object goes from (10, 20) to (50, -7) and gets the size (40, -27).
        obj->MoveObjTo(CPoint(10 + i, 20 + i), FALSE, FALSE);
        obj->MoveHandleTo(obj->GetDefaultDragHandle(), CPoint(50 + i, -7 - i), FALSE, FALSE);
        obj->SetSquare(TRUE);
        obj->SetPenColor(RGB(1, 2, 3 + i));
        obj->SetPenWidth(5 + i);
        obj->SetBrushColor(RGB(9, 8, 7 + i));
        obj->SetRectStyle(2);
        obj->SetLineEnding(0, 6);
        obj->SetLineEnding(1, 7);
        obj->SetZoomFlag(FALSE);
        obj->SetLabelOffset(4, -3);
        // The first argument removes style bits and the second adds them. The label bit also gives
        // each object a text label, which joins the same list, so six objects become twelve.
        obj->ModifyStyle(GOS_DELETABLE, GOS_KEEPEMPTY | GOS_LABEL_TOPLEFT);
        ++i;
    }
    // Labels share the list, so a plain index would not match the class array. With labels left
    // out, 2 is the rounded rectangle and 4 is the circle.
    static_cast<CkGraphObjRRect*>(overlay.GetObjectA(GO_NOLABELS, 2))->SetRoundness(CPoint(11, 13));
    auto* circle = static_cast<CkGraphObjCircle2Point*>(overlay.GetObjectA(GO_NOLABELS, 4));
    // A fatal assertion returns from this helper only; the calling test goes on.
    ASSERT_TRUE(circle->IsKindOf(RUNTIME_CLASS(CkGraphObjCircle2Point)));
    circle->SetCircleType(C2P_DIAMETER);
    circle->ShowLine(TRUE);
}

// WriteObject writes the class tag before the overlay's body, so the result is read with the
// extraction operator. A direct Serialize call writes the body alone, and such bytes must be read
// by Serialize on an existing overlay.
std::vector<uint8_t> store(CkGraphOverlay& overlay)
{
    std::vector<uint8_t> bytes;
    appfw::Archive out(bytes);
    out.WriteObject(&overlay);
    out.Close();
    return bytes;
}

TEST_F(OverlayTest, RoundTripRestoresEveryStoredField)
{
    fill(*m_overlay);
    m_overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjLine), 0); // built-in: not stored
    const std::vector<uint8_t> bytes = store(*m_overlay);
    appfw::Archive in(bytes.data(), bytes.size());
    CkGraphOverlay* back = nullptr;
    in >> back;
    ASSERT_NE(back, nullptr);
    // The originals are filtered by the rule that storing follows, so that index i means the same
    // object on both sides.
    std::vector<CkGraphObj*> a;
    for (CkGraphObj* obj : m_overlay->GetObjList())
        if (!obj->IsCategory(CAT_SYSTEM | CAT_BUILTIN_DEFAULT))
            a.push_back(obj);
    const auto& b = back->GetObjList();
    ASSERT_EQ(b.size(), a.size());
    ASSERT_EQ(a.size(), 12u); // six objects and their labels
    for (size_t i = 0; i < b.size(); ++i) {
        CkGraphObj* x = a[i];
        CkGraphObj* y = b[i];
        SCOPED_TRACE(x->GetRuntimeClass()->name);
        EXPECT_STREQ(x->GetRuntimeClass()->name, y->GetRuntimeClass()->name);
        EXPECT_EQ(x->GetShape(), y->GetShape());
        EXPECT_EQ(x->GetStyle(), y->GetStyle());
        EXPECT_EQ(x->GetID(), y->GetID());
        EXPECT_EQ(x->GetCategory(), y->GetCategory());
        EXPECT_EQ(x->GetPosition(), y->GetPosition());
        EXPECT_EQ(x->GetLabelID(), y->GetLabelID());
        EXPECT_EQ(x->GetLabelOffset(), y->GetLabelOffset());
        EXPECT_EQ(x->GetLineEnding(0), y->GetLineEnding(0));
        EXPECT_EQ(x->GetLineEnding(1), y->GetLineEnding(1));
        EXPECT_TRUE(x->IsParamEqual(y));
        EXPECT_TRUE(y->IsCreationDone());
        // The cast holds for the labels as well, because text objects belong to the box family
        // too.
        auto* bx = static_cast<CkGraphObjRectBase*>(x);
        auto* by = static_cast<CkGraphObjRectBase*>(y);
        EXPECT_EQ(bx->GetSize(), by->GetSize());
        EXPECT_EQ(bx->GetSquare(), by->GetSquare());
    }
    EXPECT_EQ(back->GetIDCounter(), m_overlay->GetIDCounter());
    // The label id has been turned back into a link to an object of the new overlay, not just
    // restored as a number.
    EXPECT_TRUE(back->GetObjList()[0]->GetLabelObj() != nullptr);
    delete back;
}

// ---- Every stored field, one object per field --------------------------------

// A 20 x 10 box (or a line to (25, 15)) at (5, 5), in the overlay.
CkGraphObj* freshBox(CkGraphOverlay& overlay, const CRuntimeClass* cls, int shape = 0)
{
    // The cast requires a class of the box family; markers and polygons are created separately in
    // their own test.
    auto* obj = static_cast<CkGraphObjRectBase*>(overlay.CreateObj(cls, shape, FALSE));
    overlay.AddObj(obj);
    obj->MoveObjTo(CPoint(5, 5), FALSE, FALSE);
    obj->MoveHandleTo(obj->GetDefaultDragHandle(), CPoint(25, 15), FALSE, FALSE);
    return obj;
}

// Only the object's body, with no class tag or index in front, so byte 0 is the first field of the
// base record and offsets can be counted from there.
std::vector<uint8_t> recordOf(CkGraphObj* obj)
{
    std::vector<uint8_t> bytes;
    appfw::Archive out(bytes);
    obj->Serialize(out);
    out.Close();
    return bytes;
}

// Fields without a setter: the object's own record with `bytes` written at
// `offset` (from the end when negative), read back into the object.
void patchRecord(CkGraphObj* obj, long offset, const void* bytes, size_t size)
{
    std::vector<uint8_t> record = recordOf(obj);
    // A negative offset counts back from the end: -4 in a record of N bytes gives N - 4, the last
    // 32-bit field.
    const size_t at = offset < 0 ? record.size() - static_cast<size_t>(-offset) : static_cast<size_t>(offset);
    ASSERT_LE(at + size, record.size());
    std::memcpy(record.data() + at, bytes, size);
    appfw::Archive in(record.data(), record.size());
    // The whole object is read again, not only the patched field. The other bytes are its own, so
    // everything else, its id included, is read back with the value it had.
    obj->Serialize(in);
    // The patch replaces bytes without changing the length, so a correct read uses up the record
    // exactly.
    ASSERT_EQ(in.Remaining(), 0u);
}

void patchRecord32(CkGraphObj* obj, long offset, uint32_t value)
{
    // The value is copied in the machine's byte order, which matches the record on a little-endian
    // host.
    patchRecord(obj, offset, &value, sizeof value);
}

// One wide signed type takes every field in the table, so a COLORREF and a negative coordinate
// both print as their true value.
std::string fieldNum(long long v)
{
    return std::to_string(v);
}

std::string fieldHex(const void* data, size_t size)
{
    std::string out;
    // Room for two hex digits and the terminator. The bytes 0A FF come out as "0aff".
    char b[4];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(b, sizeof b, "%02x", static_cast<const uint8_t*>(data)[i]);
        out += b;
    }
    return out;
}

// An unchecked cast, so it may be used only in rows restricted to the text class; all of its
// callers are.
CkGraphObjText* asText(CkGraphObj* obj)
{
    return static_cast<CkGraphObjText*>(obj);
}

// A font with every field away from the default (height 20, weight 400,
// Swiss variable pitch, the system character set, Arial).
LOGFONT oddFont()
{
    // Zeroing the structure matters for the comparison: the font is compared byte by byte,
    // including the part of the face name after its terminator, which strcpy leaves alone.
    LOGFONT f {};
    f.lfHeight = -37;
    f.lfWidth = 9;
    f.lfEscapement = 450;
    f.lfOrientation = 900;
    f.lfWeight = FW_BOLD;
    f.lfItalic = 1;
    f.lfUnderline = 1;
    f.lfStrikeOut = 1;
    f.lfCharSet = 204;
    f.lfOutPrecision = 3;
    f.lfClipPrecision = 2;
    f.lfQuality = 4;
    f.lfPitchAndFamily = FF_MODERN | FIXED_PITCH;
    std::strcpy(f.lfFaceName, "Courier New");
    return f;
}

// One row of the field table: how to make an object whose field differs from the default, and how
// to show that field as text. Showing everything as text lets fields of different types share one
// comparison.
struct FieldCase {
    const char* field;
    const CRuntimeClass* only; // null: every class of the box family
    // Returns the object to examine, which must already be in the given overlay's list; otherwise
    // it would not be stored and could not be found again.
    std::function<CkGraphObj*(CkGraphOverlay&, const CRuntimeClass*)> make;
    // Runs on the original, on a default object and on the object read back, so it may depend only
    // on the object it is given.
    std::function<std::string(CkGraphObj*)> read;
    // "1:<id>" is a placeholder. The test replaces it, because the id is not known until the
    // object exists.
    std::string expected;
};

// Offsets in the 84-byte record and, from its end, in the text record.
constexpr long kBrushStyle = 48, kHatch = 56;
// The text before these fields has a variable length, so they are counted from the end: three
// flags take 12 bytes, the font 60 before them and the colour 4 before that. The colour therefore
// starts 76 bytes from the end and the font 72.
constexpr long kTextColour = -(4 + 60 + 12), kTextFont = -(60 + 12), kWrap = -12, kCentred = -8, kAutoSize = -4;

std::vector<FieldCase> fieldCases()
{
    using O = CkGraphOverlay;
    using C = const CRuntimeClass*;
    // Turns a change into a maker: a fresh box is added to the overlay first and the change is
    // applied to it there.
    auto with = [](std::function<void(CkGraphObj*)> change) {
        // The change is captured by value, because the returned function outlives this call and is
        // kept in the table.
        return [change](O& o, C cls) {
            CkGraphObj* obj = freshBox(o, cls);
            change(obj);
            return obj;
        };
    };
    const LOGFONT font = oddFont();
    return {
        {"shape", nullptr, [](O& o, C cls) { return freshBox(o, cls, 7); },
            [](CkGraphObj* x) { return fieldNum(x->GetShape()); }, "7"},
        {"style", nullptr, with([](CkGraphObj* x) { x->ModifyStyle(GOS_HANDLES | GOS_DELETABLE, GOS_KEEPEMPTY); }),
            [](CkGraphObj* x) { return fieldNum(x->GetStyle()); },
            fieldNum((GOS_DEFAULT & ~(GOS_HANDLES | GOS_DELETABLE)) | GOS_KEEPEMPTY)},
        {"position", nullptr, with([](CkGraphObj* x) { x->MoveObjTo(CPoint(-123, 456789), FALSE, FALSE); }),
            [](CkGraphObj* x) { return fieldNum(x->GetPosition().x) + "," + fieldNum(x->GetPosition().y); },
            "-123,456789"},
        {"outline flag", nullptr, with([](CkGraphObj* x) { x->SetRectStyle(2); }),
            [](CkGraphObj* x) { return fieldNum(x->IsOutline()) + fieldNum(x->IsFill()); }, "01"},
        {"fill flag", nullptr, with([](CkGraphObj* x) { x->SetRectStyle(0); }),
            [](CkGraphObj* x) { return fieldNum(x->IsOutline()) + fieldNum(x->IsFill()); }, "10"},
        {"pen style", nullptr, with([](CkGraphObj* x) { x->SetPenStyle(PS_DASHDOT); }),
            [](CkGraphObj* x) { return fieldNum(x->GetLogPen().lopnStyle); }, fieldNum(PS_DASHDOT)},
        {"pen width", nullptr, with([](CkGraphObj* x) { x->SetPenWidth(57); }),
            [](CkGraphObj* x) {
                // SetPenWidth sets both members of the pen's width point, and the record stores
                // both, so both are compared.
                return fieldNum(x->GetLogPen().lopnWidth.x) + "," + fieldNum(x->GetLogPen().lopnWidth.y);
            },
            "57,57"},
        {"pen colour", nullptr, with([](CkGraphObj* x) { x->SetPenColor(RGB(12, 34, 56)); }),
            [](CkGraphObj* x) { return fieldNum(x->GetPenColor()); }, fieldNum(RGB(12, 34, 56))},
        {"brush style", nullptr, with([](CkGraphObj* x) { patchRecord32(x, kBrushStyle, BS_NULL); }),
            [](CkGraphObj* x) { return fieldNum(x->GetLogBrush().lbStyle); }, fieldNum(BS_NULL)},
        {"brush colour", nullptr, with([](CkGraphObj* x) { x->SetBrushColor(RGB(201, 3, 77)); }),
            [](CkGraphObj* x) { return fieldNum(x->GetBrushColor()); }, fieldNum(RGB(201, 3, 77))},
        {"brush hatch", nullptr, with([](CkGraphObj* x) {
             // The two patches build on each other: the second starts from the object's record
             // after the first, so the hatched style is still in it when the hatch is written.
             patchRecord32(x, kBrushStyle, BS_HATCHED);
             patchRecord32(x, kHatch, HS_DIAGCROSS);
         }),
            [](CkGraphObj* x) { return fieldNum(x->GetLogBrush().lbStyle) + "," + fieldNum(x->GetLogBrush().lbHatch); },
            fieldNum(BS_HATCHED) + "," + fieldNum(HS_DIAGCROSS)},
        {"start ending", nullptr, with([](CkGraphObj* x) { x->SetLineEnding(0, GLE_CIRCLE); }),
            [](CkGraphObj* x) { return fieldNum(x->GetLineEnding(0)); }, fieldNum(GLE_CIRCLE)},
        {"end ending", nullptr, with([](CkGraphObj* x) { x->SetLineEnding(1, GLE_BAR); }),
            [](CkGraphObj* x) { return fieldNum(x->GetLineEnding(1)); }, fieldNum(GLE_BAR)},
        {"scale with image", nullptr, with([](CkGraphObj* x) { x->SetZoomFlag(FALSE); }),
            [](CkGraphObj* x) { return fieldNum(x->GetZoomFlag()); }, "0"},
        {"label id", nullptr, with([](CkGraphObj* x) { x->ModifyStyle(0, GOS_LABEL_BOTTOMRIGHT); }),
            [](CkGraphObj* x) {
                CkGraphObjText* label = x->GetLabelObj();
                // An object without a label gives "none", which is the default. With one, the
                // result is 1 if the stored id matches the label, then the label's text, which is
                // the id of the labelled object: object 7 reads "1:7".
                return label == nullptr ? std::string("none")
                                        : fieldNum(x->GetLabelID() == label->GetID()) + ":" + label->GetText().c_str();
            },
            "1:<id>"},
        {"label offset", nullptr, with([](CkGraphObj* x) { x->SetLabelOffset(-17, 23); }),
            [](CkGraphObj* x) { return fieldNum(x->GetLabelOffset().cx) + "," + fieldNum(x->GetLabelOffset().cy); },
            "-17,23"},
        {"size", nullptr, with([](CkGraphObj* x) {
             // The 5s cancel the box's position (5, 5): the handle goes to (-26, 52), which leaves
             // the size (-31, 47).
             x->MoveHandleTo(x->GetDefaultDragHandle(), CPoint(5 - 31, 5 + 47), FALSE, FALSE);
         }),
            [](CkGraphObj* x) {
                const CSize s = static_cast<CkGraphObjRectBase*>(x)->GetSize();
                return fieldNum(s.cx) + "," + fieldNum(s.cy);
            },
            "-31,47"},
        {"square flag", nullptr, with([](CkGraphObj* x) { static_cast<CkGraphObjRectBase*>(x)->SetSquare(TRUE); }),
            [](CkGraphObj* x) { return fieldNum(static_cast<CkGraphObjRectBase*>(x)->GetSquare()); }, "1"},
        {"roundness", RUNTIME_CLASS(CkGraphObjRRect),
            with([](CkGraphObj* x) { static_cast<CkGraphObjRRect*>(x)->SetRoundness(CPoint(7, 91)); }),
            [](CkGraphObj* x) {
                const CPoint r = static_cast<CkGraphObjRRect*>(x)->GetRoundness();
                return fieldNum(r.x) + "," + fieldNum(r.y);
            },
            "7,91"},
        {"circle type", RUNTIME_CLASS(CkGraphObjCircle2Point),
            with([](CkGraphObj* x) { static_cast<CkGraphObjCircle2Point*>(x)->SetCircleType(C2P_DIAMETER); }),
            [](CkGraphObj* x) { return fieldNum(static_cast<CkGraphObjCircle2Point*>(x)->GetCircleType()); },
            fieldNum(C2P_DIAMETER)},
        {"show line", RUNTIME_CLASS(CkGraphObjCircle2Point),
            with([](CkGraphObj* x) { static_cast<CkGraphObjCircle2Point*>(x)->ShowLine(TRUE); }),
            [](CkGraphObj* x) { return fieldNum(static_cast<CkGraphObjCircle2Point*>(x)->IsLineShown()); }, "1"},
        {"text", RUNTIME_CLASS(CkGraphObjText),
            with([](CkGraphObj* x) { asText(x)->SetText("first row\r\nsecond \xE9 row", TRUE); }),
            [](CkGraphObj* x) { return std::string(asText(x)->GetText().c_str()); }, "first row\r\nsecond \xE9 row"},
        {"text colour", RUNTIME_CLASS(CkGraphObjText),
            with([](CkGraphObj* x) { patchRecord32(x, kTextColour, RGB(7, 8, 9)); }),
            [](CkGraphObj* x) { return fieldNum(asText(x)->GetTextColor()); }, fieldNum(RGB(7, 8, 9))},
        {"font", RUNTIME_CLASS(CkGraphObjText),
            with([font](CkGraphObj* x) { patchRecord(x, kTextFont, &font, sizeof font); }),
            [](CkGraphObj* x) {
                // GetLogfont has to fill the whole structure, since every byte of it goes into the
                // comparison.
                LOGFONT f;
                asText(x)->GetLogfont(f);
                return fieldHex(&f, sizeof f);
            },
            fieldHex(&font, sizeof font)},
        {"word wrap", RUNTIME_CLASS(CkGraphObjText), with([](CkGraphObj* x) { patchRecord32(x, kWrap, 0); }),
            [](CkGraphObj* x) { return fieldNum(asText(x)->GetBoolParam(BP_WORDWRAP)); }, "0"},
        {"centred", RUNTIME_CLASS(CkGraphObjText), with([](CkGraphObj* x) { patchRecord32(x, kCentred, 1); }),
            [](CkGraphObj* x) { return fieldNum(asText(x)->GetBoolParam(BP_CENTERED)); }, "1"},
        {"auto-size", RUNTIME_CLASS(CkGraphObjText), with([](CkGraphObj* x) { patchRecord32(x, kAutoSize, 1); }),
            [](CkGraphObj* x) { return fieldNum(asText(x)->GetBoolParam(BP_AUTOSIZE)); },
            "1"}, // Last: later objects of the class would take the user default's parameters.
        {"category (user default)", nullptr,
            [](O& o, C cls) {
                // The model stays in the overlay as an object of its own. The row examines what
                // GetDefaultObj returns once the model's parameters have become the user default.
                CkGraphObj* model = freshBox(o, cls);
                model->SetPenWidth(2);
                model->UseAsDefault();
                return o.GetDefaultObj(cls, 0);
            },
            [](CkGraphObj* x) { return fieldNum(x->GetCategory()); }, fieldNum(CAT_SYSTEM | CAT_USER_DEFAULT)},
    };
}

bool storedObject(CkGraphObj* obj)
{
    // A user default carries the system bit as well and is stored, so this relies on IsCategory
    // asking for both bits and not for either one.
    return !obj->IsCategory(CAT_SYSTEM | CAT_BUILTIN_DEFAULT);
}

// Each field of each class changed on an object of its own, stored and read
// back: every other field of that object is still its default, so a field
// read into the wrong place or skipped shows as that one field lost.
TEST_F(OverlayTest, EveryStoredFieldOfEveryClassComesBack)
{
    const CRuntimeClass* classes[]
        = {RUNTIME_CLASS(CkGraphObjRect), RUNTIME_CLASS(CkGraphObjEllipse), RUNTIME_CLASS(CkGraphObjRRect),
            RUNTIME_CLASS(CkGraphObjLine), RUNTIME_CLASS(CkGraphObjCircle2Point), RUNTIME_CLASS(CkGraphObjText)};
    // Remembers what was made for each pair of row and class, so that the checks can run after the
    // whole overlay has been stored and read.
    struct Made {
        // Points into the vector of rows, which is const and outlives these records, so the
        // pointer stays valid.
        const FieldCase* row;
        const CRuntimeClass* cls;
        CkGraphObj* obj;
        std::string expected;
    };
    const std::vector<FieldCase> rows = fieldCases();
    // A second overlay supplies the untouched objects for comparison, which keeps them out of the
    // list that is stored.
    CkGraphOverlay defaults("OVR=1", nullptr);
    std::vector<Made> made;
    for (const FieldCase& row : rows)
        for (const CRuntimeClass* cls : classes) {
            if (row.only != nullptr && row.only != cls)
                continue;
            SCOPED_TRACE(std::string(row.field) + " of " + cls->name);
            CkGraphObj* obj = row.make(*m_overlay, cls);
            ASSERT_TRUE(obj != nullptr && std::strcmp(obj->GetRuntimeClass()->name, cls->name) == 0);
            std::string expected = row.expected;
            if (expected == "1:<id>")
                expected = "1:" + fieldNum(obj->GetID());
            // Checked before storing: the change must have taken effect, and it must differ from
            // the default. A field equal to its default would look right even if the archive lost
            // it.
            EXPECT_EQ(row.read(obj), expected);
            EXPECT_NE(row.read(freshBox(defaults, cls)), expected) << "the case leaves the default";
            made.push_back({&row, cls, obj, expected});
        }
    // 19 rows apply to all six classes, which gives 114 objects. The nine single-class rows add
    // one each, 123 in all, so the limit also shows that some of those ran.
    ASSERT_GT(made.size(), 6u * 19);

    std::vector<CkGraphObj*> before;
    for (CkGraphObj* obj : m_overlay->GetObjList())
        if (storedObject(obj))
            before.push_back(obj);
    const std::vector<uint8_t> bytes = store(*m_overlay);
    appfw::Archive in(bytes.data(), bytes.size());
    CkGraphOverlay* back = nullptr;
    in >> back;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(in.Remaining(), 0u);
    const auto& after = back->GetObjList();
    ASSERT_EQ(after.size(), before.size());
    for (const Made& m : made) {
        SCOPED_TRACE(std::string(m.row->field) + " of " + m.cls->name);
        // The position among the stored originals is the position in the list read back. An object
        // that is not found gives before.size(), which equals after.size() and is caught by the
        // next line.
        const size_t at = static_cast<size_t>(std::find(before.begin(), before.end(), m.obj) - before.begin());
        ASSERT_LT(at, after.size());
        CkGraphObj* y = after[at];
        EXPECT_STREQ(y->GetRuntimeClass()->name, m.cls->name);
        EXPECT_EQ(y->GetID(), m.obj->GetID());
        EXPECT_EQ(m.row->read(y), m.expected);
        // The fields this case did not change came back as well.
        for (const FieldCase& other : rows) {
            // Rows for another class are skipped, because their readers cast to that class without
            // a check.
            if (other.only == nullptr || other.only == m.cls) {
                EXPECT_EQ(other.read(y), other.read(m.obj)) << other.field;
            }
        }
    }
    EXPECT_EQ(back->GetIDCounter(), m_overlay->GetIDCounter());
    delete back;
}

TEST_F(OverlayTest, TruncatedArchivesFailAndLeaveTheOverlayAsItWas)
{
    CkGraphOverlay source("OVR=1", nullptr);
    fill(source);
    std::vector<uint8_t> record;
    {
        // The body is written without a class tag, since it will be read into the overlay that
        // already exists.
        appfw::Archive out(record);
        source.Serialize(out);
        out.Close();
    }
    CkGraphObjRect* mine = add<CkGraphObjRect>(CPoint(1, 1), CSize(2, 2));
    const long counter = m_overlay->GetIDCounter();
    // Starts with empty input and stays below the full size, so every prefix tested is incomplete.
    // A step of 7 falls at varying places within the 4-byte fields: 7 itself is two characters
    // into the name.
    for (size_t cut = 0; cut < record.size(); cut += 7) {
        appfw::Archive in(record.data(), cut);
        EXPECT_THROW(m_overlay->Serialize(in), appfw::ArchiveException) << cut;
        // Comparing the whole list, pointer included, shows that objects read before the cut are
        // not left behind and that the existing one was not replaced.
        ASSERT_EQ(m_overlay->GetObjList(), std::vector<CkGraphObj*>({mine})) << cut;
        EXPECT_EQ(m_overlay->GetIDCounter(), counter);
    }
    // A count beyond the bytes that remain is refused before anything is read.
    Bytes big;
    // The header is complete at 14 bytes and announces 2147483647 objects, with nothing after it.
    big.u32(1).str8("OVR=1").u32(0x7FFFFFFF);
    appfw::Archive in(big.b.data(), big.b.size());
    EXPECT_THROW(m_overlay->Serialize(in), appfw::ArchiveException);
    EXPECT_EQ(m_overlay->GetObjList().size(), 1u);
}

TEST_F(OverlayTest, ObjectOfAForeignClassIsRefusedWithoutHalfReadObjects)
{
    Bytes f;
    f.u32(3).str8("OVR=1").u32(2);
    f.newClass("CkGraphObjRect").base(1, 256, 0, 0, 0, 0).u32(4).u32(4).u32(0);
    // The archive can create this class, as the first fixtures show; it is refused because it is
    // not a graph object. A valid rectangle has been read by then, and it must not stay in the
    // list.
    f.newClass("CkGraphOverlay").u32(0).str8("x").u32(0);
    appfw::Archive in(f.b.data(), f.b.size());
    EXPECT_THROW(m_overlay->Serialize(in), appfw::ArchiveException);
    EXPECT_TRUE(m_overlay->GetObjList().empty());
    // The same object twice (a back reference) is no second object.
    Bytes g;
    g.u32(3).str8("OVR=1").u32(2);
    g.newClass("CkGraphObjRect").base(1, 256, 0, 0, 0, 0).u32(4).u32(4).u32(0);
    // With the high bit clear the word names an object. The overlay's own body is read directly
    // here and takes no index, so the rectangle's class is 1 and the rectangle is 2.
    g.u16(2);
    appfw::Archive in2(g.b.data(), g.b.size());
    EXPECT_THROW(m_overlay->Serialize(in2), appfw::ArchiveException);
    EXPECT_TRUE(m_overlay->GetObjList().empty());
}

TEST_F(OverlayTest, StoringClearsModifiedAndSkipsBuiltInDefaults)
{
    add<CkGraphObjRect>(CPoint(0, 0), CSize(5, 5))->SetPenWidth(3);
    // Asking for the default puts a built-in object in play, which the stored count must leave
    // out.
    m_overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjRect), 0);
    EXPECT_TRUE(m_overlay->IsModified());
    std::vector<uint8_t> record;
    appfw::Archive out(record);
    m_overlay->Serialize(out);
    out.Close();
    EXPECT_FALSE(m_overlay->IsModified());
    // counter, "OVR=1", n = 1
    ASSERT_GE(record.size(), 14u);
    uint32_t n;
    // The count follows the 4-byte counter, the length byte and the five characters of the name,
    // so it sits at byte 10 and ends at 14, the minimum checked above.
    std::memcpy(&n, record.data() + 4 + 1 + 5, 4);
    EXPECT_EQ(n, 1u);
}

TEST_F(OverlayTest, ObjectsReadBesideTheirOriginalsAreFoundByIdInListOrder)
{
    // Reading an overlay into one that holds the same objects brings each
    // id twice: the lookup by id answers the first in the list, and the
    // other once the first is gone.
    CkGraphObjRect* a = add<CkGraphObjRect>(CPoint(0, 0), CSize(5, 5));
    CkGraphObjRect* b = add<CkGraphObjRect>(CPoint(10, 0), CSize(5, 5));
    std::vector<uint8_t> record;
    appfw::Archive out(record);
    m_overlay->Serialize(out);
    out.Close();
    appfw::Archive in(record.data(), record.size());
    // Reading adds to what the overlay holds instead of replacing it, so the list becomes a, b,
    // the copy of a, the copy of b.
    m_overlay->Serialize(in);
    // A copy of the list, not a reference, so the removals below do not disturb it.
    const std::vector<CkGraphObj*> list = m_overlay->GetObjList();
    ASSERT_EQ(list.size(), 4u);
    CkGraphObj* copyOfA = list[2];
    EXPECT_EQ(copyOfA->GetID(), a->GetID());
    EXPECT_EQ(m_overlay->GetObjectA(a->GetID()), a);
    EXPECT_EQ(m_overlay->GetObjectA(b->GetID()), b);
    m_overlay->AddObj(a); // already there: nothing changes
    EXPECT_EQ(m_overlay->GetObjList().size(), 4u);
    // The id is taken before the removal, so the object need not be touched afterwards.
    const long idA = a->GetID();
    m_overlay->RemoveObj(a);
    EXPECT_EQ(m_overlay->GetObjectA(idA), copyOfA);
    m_overlay->RemoveObj(copyOfA);
    EXPECT_EQ(m_overlay->GetObjectA(idA), nullptr);
    EXPECT_EQ(m_overlay->GetObjectA(b->GetID()), b);
    // A new object takes an id no object has.
    CkGraphObjRect* c = add<CkGraphObjRect>(CPoint(20, 0), CSize(5, 5));
    EXPECT_EQ(m_overlay->GetObjectA(c->GetID()), c);
    EXPECT_GT(c->GetID(), b->GetID());
}

} // namespace

// ---- Markers, polygons and texts in the stored overlay ----

namespace {

TEST_F(OverlayTest, MarkersPolygonsAndTextsComeBackWithTheirOwnRecords)
{
    auto* mark = static_cast<CkGraphObjPoint*>(m_overlay->CreateObj(RUNTIME_CLASS(CkGraphObjPoint), 3, FALSE));
    m_overlay->AddObj(mark);
    mark->MoveObjTo(CPoint(31, 41), FALSE, FALSE);
    mark->AddElement(EK_TRIANGLEDOWN);
    // The offset is relative to the marker's position, and it is what pushes the left edge of the
    // extent out to -9.
    mark->AddElement(EK_PIXEL, CPoint(-9, 2));
    mark->SetPenColor(RGB(4, 5, 6));
    auto* closed = static_cast<CkGraphObjPoly*>(m_overlay->CreateObj(RUNTIME_CLASS(CkGraphObjPoly), 5, FALSE));
    m_overlay->AddObj(closed);
    const POINT square[] = {{10, 10}, {60, 10}, {60, 40}, {10, 40}};
    closed->AddPointArray(square, 4, FALSE);
    closed->SetConnect(TRUE);
    auto* open = static_cast<CkGraphObjPoly*>(m_overlay->CreateObj(RUNTIME_CLASS(CkGraphObjPoly), 0, FALSE));
    m_overlay->AddObj(open);
    const POINT trace[] = {{100, 5}, {120, 30}, {90, 70}};
    open->AddPointArray(trace, 3, FALSE);
    open->SetLineEnding(0, GLE_CIRCLE);
    open->SetLineEnding(1, GLE_BAR);
    auto* text = static_cast<CkGraphObjText*>(m_overlay->CreateObj(RUNTIME_CLASS(CkGraphObjText), 0, FALSE));
    m_overlay->AddObj(text);
    text->MoveObjTo(CPoint(5, 80), FALSE, FALSE);
    // From the position (5, 80) to (-40, 120) gives the size (-45, 40) that is expected after
    // reading.
    text->MoveHandleTo(5, CPoint(-40, 120), FALSE, FALSE);
    // Longer than 65535, so the length fits neither the one-byte form nor 16 bits. With the line
    // break and "end" the text has 70005 characters.
    const std::string long1(70000, 'q');
    text->SetText((long1 + "\r\nend").c_str(), TRUE);
    text->SetTextColor(RGB(90, 80, 70));
    text->SetLogfont(oddFont());
    text->SetBoolParam(BP_WORDWRAP, 0);
    text->SetBoolParam(BP_CENTERED, 1);

    const std::vector<uint8_t> bytes = store(*m_overlay);
    appfw::Archive in(bytes.data(), bytes.size());
    CkGraphOverlay* back = nullptr;
    in >> back;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(in.Remaining(), 0u);
    std::vector<CkGraphObj*> read;
    for (CkGraphObj* obj : back->GetObjList())
        if (storedObject(obj))
            read.push_back(obj);
    ASSERT_EQ(read.size(), 4u);
    ASSERT_STREQ(read[0]->GetRuntimeClass()->name, "CkGraphObjPoint");
    auto* mark2 = static_cast<CkGraphObjPoint*>(read[0]);
    EXPECT_EQ(mark2->GetElements(), mark->GetElements());
    // The extent is measured from the marker's position, not in image coordinates: the left edge
    // comes from the pixel element and the other three from the triangle.
    EXPECT_EQ(mark2->GetExtent(), CRect(-9, -4, 6, 6));
    EXPECT_EQ(mark2->GetPosition(), CPoint(31, 41));
    EXPECT_EQ(mark2->GetShape(), 3);
    EXPECT_TRUE(mark2->IsParamEqual(mark));
    ASSERT_STREQ(read[1]->GetRuntimeClass()->name, "CkGraphObjPoly");
    auto* closed2 = static_cast<CkGraphObjPoly*>(read[1]);
    EXPECT_EQ(closed2->GetVertices(), closed->GetVertices());
    EXPECT_TRUE(closed2->GetConnect());
    // Three sides only: the closing side of 30 is not part of the length, although the polygon is
    // connected.
    EXPECT_DOUBLE_EQ(closed2->GetLength(), 50.0 + 30 + 50);
    EXPECT_TRUE(closed2->IsCreationDone());
    auto* open2 = static_cast<CkGraphObjPoly*>(read[2]);
    CPoint last;
    // Points are counted from 0, so 2 is the last of three. A result of 1 means that the point was
    // found and written to the argument.
    ASSERT_EQ(open2->GetPoint(2, last), 1);
    EXPECT_EQ(last, CPoint(90, 70));
    EXPECT_FALSE(open2->GetConnect());
    EXPECT_TRUE(open2->IsParamEqual(open));
    ASSERT_STREQ(read[3]->GetRuntimeClass()->name, "CkGraphObjText");
    auto* text2 = static_cast<CkGraphObjText*>(read[3]);
    EXPECT_EQ(text2->GetText(), long1 + "\r\nend");
    EXPECT_EQ(text2->GetSize(), CSize(-45, 40));
    EXPECT_TRUE(text2->IsParamEqual(text));
    delete back;
}

} // namespace
