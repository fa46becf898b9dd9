// CkGraphObjText: a box holding a text of one or more rows, drawn in its
// own colour and font over the brush (unless the fill is off).  Every other
// object's label is one of these (its text is that object's id).
//
//   CkGraphObjText* label = obj->GetLabelObj();
//   if (label != nullptr) {
//       label->SetText("7", TRUE);         // notifies 245
//       label->RectAutoSize(nullptr, TRUE); // the box takes the text's extent
//   }
//
// Archive, after the box part (graphrect.h): the text as an archive string,
// the text colour (4), the LOGFONT as laid out in memory (60), word wrap,
// centred and auto-size (4 each).
#ifndef KSOVR50_GRAPHTEXT_H
#define KSOVR50_GRAPHTEXT_H

#include "ksovr50/graphrect.h"

namespace ksovr {
class TextMeasure;
}

// The text flags of Get/SetBoolParam.
enum tagBOOLPARAM {
    BP_WORDWRAP = 1,
    BP_CENTERED = 2,
    BP_AUTOSIZE = 3,
};

class KSOVR_API CkGraphObjText : public CkGraphObjRectBase {
    APPFW_DECLARE_SERIAL(CkGraphObjText)
public:
    CkGraphObjText();
    ~CkGraphObjText() override;

    void Serialize(CArchive& ar) override;

    void GetText(CString& text) const { text = m_strText; }
    const CString& GetText() const { return m_strText; }
    // Notifies 245 when final, else 244, changed or not.
    void SetText(const char* text, BOOL final);
    void SetText(const CString& text, BOOL final);
    COLORREF GetTextColor() const { return m_rgbText; }
    // Notifies 240 when the colour changes.
    void SetTextColor(COLORREF colour);
    void GetLogfont(LOGFONT& font) const { font = m_logFont; }
    // When the font changes (any of its 60 bytes): notifies 251, then 246
    // height, 247 weight, 248 italic, 249 underline, 250 face name for the
    // fields that changed, in this order.
    void SetLogfont(const LOGFONT& font);
    int GetBoolParam(int flag) const;
    // flag (tagBOOLPARAM) to value; notifies 241, 242 or 243 when it
    // changes.  Auto-size on always sizes the box again and notifies.
    void SetBoolParam(int flag, int value);
    // 0 for a text that is only white space; rows end at LF.
    int GetRowCount() const;
    // Rows from 1, split at LF; the CR of a CR LF pair is dropped.
    int GetRow(CString& row, int index) const;
    // With a null rect, sizes the box to the text; a rect leaves it alone.
    void RectAutoSize(RECT* rect, BOOL invalidate);

    void CopyParam(CkGraphObj* model) override;
    BOOL IsParamEqual(CkGraphObj* other) override;
    CRect GetBoundRect() override;
    int MoveHandleTo(int handle, CPoint pt, BOOL moving, BOOL interactive) override;
    void Draw(CDC* dc, UINT flags) override;
    void DrawHandle(CDC* dc, int handle) override;
    void GetRgn(CRgn& rgn) override;
    void CreationDone(BOOL flag) override;
    UINT GetColorStyle() override { return 6; }
    void AddAllPages(CkGraphPropSheet* sheet) override;

protected:
    UINT GetDrawTextFormat() const;
    UINT GetTextAlign() const;
    void DoDrawText(CDC* dc, const CString& text, CRect& rect, UINT format);
    // Sizes `r` to the text in the object's font; false without a screen
    // or the font.  Many labels sized at once share one screen context
    // (`shared`), which keeps the font of the last one.
    bool measureText(CRect& r, UINT format, ksovr::TextMeasure* shared = nullptr);
    // RectAutoSize's sizing, done now.
    void sizeToText(BOOL invalidate, ksovr::TextMeasure* shared = nullptr);
    // The sizing a label put off while its overlay updated, done now; or
    // before the font or word wrap change when that changes the size.
    void sizeIfDue(ksovr::TextMeasure* shared = nullptr);
    void sizeIfDueBefore(const LOGFONT& font, BOOL wordWrap);

    CString m_strText;
    COLORREF m_rgbText = 0;
    LOGFONT m_logFont {};
    BOOL m_bWordWrap = TRUE;
    BOOL m_bCentered = FALSE;
    BOOL m_bAutoSize = FALSE;

private:
    // What the box was last sized to: the text, font and format measured,
    // and the size found; measured again only when one of them changed.
    struct Measured {
        CString text;
        LOGFONT font {};
        UINT format = 0;
        LONG width = 0, height = 0;
        bool valid = false;
    };
    Measured m_measured;
    // A label sized while its overlay updates is sized to that text when it
    // is placed, read, drawn or changed otherwise, or the update ends.
    bool m_sizeDue = false;
    CString m_dueText;

    friend class CkGraphObj;
    friend class CkGraphOverlay;
};

#endif
