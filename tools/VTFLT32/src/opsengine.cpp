// The operation table, the operands and ApplyOperation: two images combined
// pixel by pixel, an image with a number, or a one-operand function, in
// place or into a new image (of the first operand's type or floating point).
//
// A frame range is all or nothing: its frames are copied before the first
// is changed and written back when a later frame fails (a new result image
// is dropped instead), so a failure leaves the images and the recording as
// they were; otherwise the copy becomes the range's undo state.  A cancel
// keeps the frames done and records the statement.
#include "tool.h"
#include "kspfx/export.h"
#include "kspfx/host.h"
#include "opshook.h"
#include "rangecopy.h"

#include "corcnv.h"
#include "opxaoi.h"
#include "opxcal.h"
#include "opxop.h"
#include "vtproto/apprequest.h"
#include "vtutil/imageprops.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>

// ApplyOperation builds one OperationRun, whose run() opens the first operand, secures what is
// needed for undo, and passes each frame to processFrame. Depending on the settings and the flags
// of the chosen kRows entry, that goes to imageOperand or numberOperand, which does the arithmetic
// and leaves the matching macro text in m_statement. After the loop, run() records that text once,
// then opens a window on the new image or redraws the first operand's window. OpenFirstOperand and
// OpenSecondOperand turn windows into open areas, lending an AOI for the moment of opening where
// an image has none. The tables at both ends serve lookups by button, name or code and the
// in-process tests, whose hook can make one frame fail.
PFX_EXPORT(FltOpsTestHook*, FltOpsTestHookForTest, (), (), nullptr)
{
    return &flt::Tool().opsHook;
}

namespace flt {

namespace {

constexpr UINT kStrLogicTitle = 10601;
constexpr UINT kStrArithmeticTitle = 10602;
constexpr UINT kStrUndoText = 10604;

// The first column of kRows points here, for example 10617 to the text of OPA_ADD. RowOfName
// compares against these texts, so two operations sharing one text would both resolve to the
// earlier row.
const VtStringEntry kStrings[] = {
    {kStrLogicTitle, "論理演算"},
    {kStrArithmeticTitle, "算術演算"},
    {kStrUndoText, "演算"},
    {10611, "AND"},
    {10612, "OR"},
    {10613, "XOR"},
    {10614, "NAND"},
    {10615, "NOR"},
    {10616, "NOT"},
    {10617, "加算"},
    {10618, "減算"},
    {10619, "差分"},
    {10620, "乗算"},
    {10621, "除算"},
    {10622, "平均"},
    {10623, "最大値"},
    {10624, "最小値"},
    {10625, "累積"},
    {10670, "設定"},
    {10671, "逆数"},
    {10672, "2乗"},
    {10673, "平方根"},
    {10674, "対数"},
    {10675, "指数"},
    {10676, "べき乗"},
};
const StringTable g_strings(kStrings);

// Row numbers are positions in this table and are passed around as plain ints, so inserting a row
// shifts those after it. The size comes from kOperationRows: listing fewer rows than that would
// leave zeroed entries with null strings at the end.
const OperationRow kRows[kOperationRows] = {
    {10611, 1026, OPL_AND, "OPL_AND", 0x47, "#1 AND #2"},
    {10612, 1027, OPL_OR, "OPL_OR", 0x47, "#1 OR #2"},
    {10613, 1029, OPL_XOR, "OPL_XOR", 0x47, "#1 XOR #2"},
    {10614, 1028, OPL_NAND, "OPL_NAND", 0x47, "NOT (#1 AND #2)"},
    {10615, 1030, OPL_NOR, "OPL_NOR", 0x47, "NOT (#1 OR #2)"},
    {10616, 1031, OPL_NOT, "OPL_NOT", 0xC1, "NOT (#1)"},
    {10670, 1024, OPA_SET, "OPA_SET", 0x03, "#2"},
    {10617, 1010, OPA_ADD, "OPA_ADD", 0x23, "#1 + #2 #o"},
    {10618, 1011, OPA_SUB, "OPA_SUB", 0x23, "#1 - #2 #o"},
    {10619, 1016, OPA_DIFF, "OPA_DIFF", 0x23, "Abs (#1 - #2) #o"},
    {10620, 1012, OPA_MULT, "OPA_MULT", 0x13, "#1 * #2 #s"},
    {10621, 1013, OPA_DIV, "OPA_DIV", 0x13, "#1 / #2 #s"},
    {10622, 1021, OPA_AVG, "OPA_AVG", 0x03, "(#1 + #2) / 2"},
    {10623, 1023, OPA_MAX, "OPA_MAX", 0x03, "Max (#1, #2)"},
    {10624, 1025, OPA_MIN, "OPA_MIN", 0x03, "Min (#1, #2)"},
    {10625, 1032, OPA_ACC, "OPA_ACC", 0x23, "#1 + #2 #o"},
    {10671, 1017, OPA_INV, "OPA_INV", 0x281, "#v / #1"},
    {10672, 1018, OPA_X2, "OPA_X2", 0x81, "(#1) ^2"},
    {10673, 1022, OPA_SQR, "OPA_SQR", 0x81, "Sqr.Rt(#1)"},
    {10674, 1019, OPA_LOG, "OPA_LOG", 0x81, "Log (#1)"},
    {10675, 1020, OPA_EXP, "OPA_EXP", 0x81, "Exp (#1)"},
    {10676, 1038, OPA_X2Y, "OPA_X2Y", 0x101, "(#1) ^#n"},
};

constexpr int kProgressFrameLimit = 32000;
constexpr int kNumberFlags = 16393; // ftoa: at most nine characters, "." as separator

// Answers true only for a floating-point image whose intensity range could be read. For other
// types the library is not asked and range keeps what the caller put there.
bool floatRange(CORIMG image, double range[2])
{
    return ImageType(image) == IMC_FLOAT && CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range) == 0;
}

// The frames an operand works on: its range when on, else all its frames.
void operandFrames(CORIMG image, int& first, int& count)
{
    // At least 1, so that the upper bound frames - 1 below cannot fall under the lower bound 0,
    // which std::clamp does not allow.
    const LONG frames = std::max<LONG>(FrameCount(image), 1);
    COR_FRAME_RANGE range {};
    if (CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range) == 0 && range.on) {
        // first is clamped before count because the limit of count depends on it. With 10 frames
        // and a range of first 8, count 5, this gives first 8 and count 2.
        first = static_cast<int>(std::clamp<LONG>(range.first, 0, frames - 1));
        count = static_cast<int>(std::clamp<LONG>(range.count, 1, frames - first));
    } else {
        first = 0;
        count = static_cast<int>(frames);
    }
}

// The document number by which the recorded VtOpImage statements name the other operand's window.
LRESULT docIdOf(HWND app, HWND window)
{
    return pfx::Request(app, REQ_WINDOW_DOC_ID, reinterpret_cast<LPARAM>(window));
}

// One performance of an operation, steps in the order the text takes them.
class OperationRun {
public:
    // Settings and state are held by reference and must outlive the run. A button without a row
    // falls back to row 0, so m_row is never null.
    OperationRun(const OpsSettings& settings, HWND dialog, OpsToolState& state)
        : m_s(settings)
        , m_dialog(dialog)
        , m_state(state)
        , m_app(state.app)
    {
        const int row = RowOfButton(settings.operation);
        m_row = &kRows[row < 0 ? 0 : row];
        m_rowIndex = row < 0 ? 0 : row;
        m_logic = (m_row->flags & kOpLogic) != 0;
        m_title = Text(m_logic ? kStrLogicTitle : kStrArithmeticTitle);
    }
    // Cleans up on every way out of run(), exceptions included. The area is closed first because
    // it may lie on the new image freed next, and that image is freed only while the run still
    // owns it.
    ~OperationRun()
    {
        closeArea();
        if (m_newImage >= 0)
            CorImgFree(m_newImage);
        if (m_progressBegun)
            progressStep(m_state.progress, PROGRESS_END, 0, 0, 0);
    }
    // A copied run would close the same area and free the same image a second time.
    OperationRun(const OperationRun&) = delete;
    OperationRun& operator=(const OperationRun&) = delete;

    int run();

private:
    // The message appears only when a dialog started the run; without one the caller gets just the
    // code.
    int fail(int code, UINT textId)
    {
        if (m_dialog)
            OpsMessage(m_app, m_dialog, textId);
        return code;
    }
    // Clearing the pointer lets run() close the area early and the destructor call this again
    // without a second close.
    void closeArea()
    {
        if (m_area)
            OpxAoiCloseArea(m_area);
        m_area = nullptr;
    }
    // The statements' destination flag: 1 new image, 4 floating point (also
    // for the number logic, so that its statement plays back to the same
    // destination).
    int destinationFlag() const
    {
        return m_s.destination == kToNewImage ? 1 : m_s.destination == kToFloatImage ? 4 : 0;
    }
    int processFrame(int index, CORAREA area);
    int imageOperand(int index, CORAREA area);
    int numberOperand(CORAREA area);
    void finish();

    const OpsSettings& m_s;
    HWND m_dialog;
    OpsToolState& m_state;
    HWND m_app;
    const OperationRow* m_row;
    int m_rowIndex = 0;
    bool m_logic = false;
    std::string m_title;

    CORIMG m_first = -1;
    // The image written to: the new image when there is one, else the first operand itself.
    CORIMG m_target = -1;
    // Owned by the run while 0 or more; run() sets it back to -1 when it gives the image away.
    CORIMG m_newImage = -1;
    CORAREA m_area = nullptr;
    RECT m_firstRect {};
    RECT m_rect {};
    bool m_floating = false;
    double m_rangeBefore[2] = {0, 0};

    // True when the target's frame range is on. Then m_area is closed early and the loop opens an
    // area for each frame; otherwise the loop runs once on m_area.
    bool m_frames = false;
    int m_start = 0;
    int m_count = 1;
    int m_second = 0;
    int m_secondCount = 1;
    int m_divisor = 1;
    bool m_progressBegun = false;
    bool m_lendAoi = false;
    RangeCopy m_copy;
    // Rewritten for each frame, so after the loop it holds the text of the last one.
    std::string m_statement;
};

// Returns 0 when the operation is done or was cancelled, otherwise the error code after fail() has
// shown its message.
int OperationRun::run()
{
    m_first = WindowImage(m_app, m_s.first);
    const bool image = !m_s.numberMode && (m_row->flags & kOpWithImage) != 0;
    // A missing second operand is found before anything is made or saved.
    if (m_first >= 0 && image && WindowImage(m_app, m_s.second) < 0)
        return fail(kNoOperand, kStrSecondError);
    CORIMG newImage = -1;
    // On failure OpenFirstOperand has already closed and freed what it opened, so there is nothing
    // to take over here.
    if (const int rc = OpenFirstOperand(m_app, m_s, &m_area, &m_firstRect, &newImage); rc != 0)
        return fail(rc, rc == kNoResultImage ? kStrOutOfMemory : kStrSourceError);
    m_newImage = newImage;
    m_target = m_newImage >= 0 ? m_newImage : m_first;
    // m_rect belongs to the area being written, while m_firstRect was measured in the first
    // operand before any switch to a copy and serves to place the second operand.
    CorImgAreaInfo(m_area, COR_CTL_AREA_RECT, 0, 0, &m_rect);
    // Read before any pixel changes, because finish() compares it with the range afterwards.
    m_floating = floatRange(m_target, m_rangeBefore);
    const OPXCAL spatial = OpxCalGetSpatial(m_first);
    const OPXCAL intensity = OpxCalGetIntensity(m_first);

    COR_FRAME_RANGE range {};
    // The target is asked, not the first operand. A copy made from source frames 5 to 8 has its
    // own range over frames 0 to 3, so m_start is then 0.
    m_frames = CorImgControl(m_target, COR_CTL_FRAME_RANGE, 0, 0, &range) == 0 && range.on != 0;
    if (m_frames) {
        operandFrames(m_target, m_start, m_count);
        closeArea();
        if (image) {
            const CORIMG second = WindowImage(m_app, m_s.second);
            if (second < 0)
                return fail(kNoOperand, kStrSecondError);
            operandFrames(second, m_second, m_secondCount);
            // The frames of the first operand are opened one by one: a
            // borrowed AOI is lent again for each.
            m_lendAoi = m_newImage < 0 && !OpxAoiGetImageAoi(m_first) && OpxAoiGetImageAoi(second);
        }
        // Keeps the progress range below the limit by counting several frames as one step: 70000
        // frames give 70000 / 32000 + 1 = 3, so the range is 23333.
        m_divisor = m_count >= kProgressFrameLimit ? m_count / kProgressFrameLimit + 1 : 1;
    }

    const std::string undoText = m_dialog ? Text(kStrUndoText) + ": " + RowName(m_rowIndex) : m_title;
    // Only an in-place operation needs this, since a new image leaves the first operand's pixels
    // alone. It has to come before the loop, while the old pixels are still there.
    if (m_newImage < 0) {
        if (m_frames) {
            if (const int rc = m_copy.take(m_first, m_start, m_count); rc != 0)
                return fail(rc, rc == COR_ERR_NO_MEMORY ? kStrOutOfMemory : kStrSourceError);
        } else {
            SaveUndoRequest undo {undoText.c_str(), m_rect, m_s.first};
            pfx::Request(m_app, REQ_SAVE_UNDO, reinterpret_cast<LPARAM>(&undo));
        }
    }
    // With a range the loop itself drives the progress display; without one the library call
    // reports to it instead.
    if (m_frames && m_state.progress) {
        progressStep(m_state.progress, PROGRESS_BEGIN, 0, 0, reinterpret_cast<LPARAM>(m_title.c_str()));
        progressStep(m_state.progress, PROGRESS_RANGE, 0, m_count / m_divisor, 0);
        m_progressBegun = true;
    }

    int result = 0;
    int processed = 0;
    for (int i = 0; i < m_count; ++i) {
        CORAREA area = m_area;
        if (m_frames) {
            // m_lendAoi is set only when no new image exists, so m_target is m_first here and the
            // lent shape decides which part of the frame is opened.
            const AOISHAPE lent = m_lendAoi ? OpxAoiGetImageAoi(WindowImage(m_app, m_s.second)) : nullptr;
            if (lent)
                OpxAoiSetImageAoi(m_first, lent);
            // The hook counts in the target's own frame numbers: with a range starting at 5,
            // failFrame 7 is met at i = 2.
            const bool blocked = Tool().opsHook.failFrame == m_start + i && Tool().opsHook.failCode > 0;
            area = blocked ? nullptr : OpxAoiOpenFrameArea(m_target, COR_ACCESS_READWRITE, nullptr, m_start + i);
            // Taken back before the area is tested, so a frame that fails to open does not leave
            // the second operand's AOI on the first image.
            if (lent)
                OpxAoiSetImageAoi(m_first, nullptr);
            ++Tool().opsHook.frameOpenings;
            if (!area) {
                result = kAreaNotOpened;
                break;
            }
        }
        result = processFrame(i, area);
        // Closed before the result is looked at, so that none of the breaks below leaves a frame's
        // area open.
        if (m_frames)
            OpxAoiCloseArea(area);
        if (result == COR_ERR_CANCELLED) {
            // Cancelled inside the library: the rows done stay.
            ++processed;
            result = 0;
            break;
        }
        if (result != 0)
            break;
        ++processed;
        // A non-zero answer is a cancel between frames. result stays 0, so the finished frames are
        // kept and recorded like those of a full run.
        if (m_frames && progressStep(m_state.progress, PROGRESS_STEP, (i + 1) / m_divisor, 0, 0) != 0)
            break;
    }

    if (!m_frames) {
        pfx::Request(m_app, REQ_DISCARD_UNDO, 0);
        closeArea();
    }
    if (result != 0) {
        // Nothing of this operation stays: the frames as they were, the new
        // image dropped (by the destructor), nothing recorded.
        m_copy.restore();
        m_copy.release();
        // imageOperand reports any trouble in opening the second operand as kNoOperand, which is
        // what selects the message here.
        const bool second = result == kNoOperand;
        return fail(result, second ? kStrSecondError : kStrSourceError);
    }
    // One statement stands for the whole range, however many frames were processed.
    if (processed > 0)
        pfx::Record(m_app, m_statement, MACRO_KIND_RESULT);

    if (m_newImage >= 0) {
        if (spatial)
            OpxCalSetSpatial(m_newImage, spatial);
        if (intensity)
            OpxCalSetIntensity(m_newImage, intensity);
        CorImgControl(m_newImage, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
        OpenWindowRequest request {m_newImage, nullptr, 0};
        const CORIMG shown = m_newImage;
        // Given up before the request, so the destructor cannot free an image that a window now
        // shows. If the request answers 0, the image is freed just below through the local handle.
        m_newImage = -1;
        if (pfx::Request(m_app, REQ_OPEN_WINDOW_NAMED, reinterpret_cast<LPARAM>(&request)) == 0) {
            CorImgFree(shown);
            return fail(kNoResultImage, kStrOutOfMemory);
        }
        return 0;
    }
    if (m_frames && m_copy.taken())
        m_copy.handOver(m_app, m_s.first, Text(kStrUndoText).c_str());
    finish();
    return 0;
}

// The changed rectangle redrawn in the first operand's window (the whole
// window when a floating-point image's intensity range moved).
void OperationRun::finish()
{
    // The area rectangle includes its right and bottom pixels, while InvalidateRect leaves out
    // those edges, hence the + 1. Columns 10 to 19 become the points 10 and 20.
    POINT imagePoints[2] = {{m_rect.left, m_rect.top}, {m_rect.right + 1, m_rect.bottom + 1}};
    POINT windowPoints[2] = {};
    PointListRequest points {m_s.first, imagePoints, windowPoints, 2};
    pfx::Request(m_app, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&points));
    double after[2] = {0, 0};
    // The window handle may no longer be valid by now; the image is still marked as modified
    // below.
    if (m_s.first && IsWindow(m_s.first)) {
        if (m_floating && floatRange(m_target, after)
            && (after[0] != m_rangeBefore[0] || after[1] != m_rangeBefore[1])) {
            InvalidateRect(m_s.first, nullptr, FALSE);
        } else {
            const RECT changed {windowPoints[0].x, windowPoints[0].y, windowPoints[1].x, windowPoints[1].y};
            InvalidateRect(m_s.first, &changed, FALSE);
        }
    }
    CorImgControl(m_first, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
}

int OperationRun::processFrame(int index, CORAREA area)
{
    // The same test as in run(): in number mode even a row that could take a second image goes to
    // numberOperand.
    const bool image = !m_s.numberMode && (m_row->flags & kOpWithImage) != 0;
    int rc = image ? imageOperand(index, area) : numberOperand(area);
    ++Tool().opsHook.libraryCalls;
    // Replaces the code after the library has already changed the frame, so a test can see whether
    // changed frames are put back.
    if (Tool().opsHook.failFrame == m_start + index && Tool().opsHook.failCode < 0)
        rc = Tool().opsHook.failCode;
    return rc;
}

int OperationRun::imageOperand(int index, CORAREA area)
{
    // A statement names only one document. When the second operand is the active window, the first
    // is named instead and flag 2 is set; with a floating-point destination the flags are then 2 |
    // 4 = 6. They go only into the text, and the computation keeps its operand order.
    const bool swapped = m_s.second && m_s.second == ActiveWindow(m_app);
    const LRESULT doc = docIdOf(m_app, swapped ? m_s.first : m_s.second);
    int flags = swapped ? 2 : 0;
    if (m_s.destination == kToFloatImage)
        flags |= 4;
    else if (m_s.destination == kToNewImage)
        flags |= 1;

    CORAREA second = nullptr;
    // The second operand's frames repeat when it has fewer. With three frames from 4 on, the first
    // operand's frames are paired with 4, 5, 6, 4, 5 and so on. Without a range, -1 asks for the
    // ordinary area.
    const int frame = m_frames ? m_second + index % m_secondCount : -1;
    if (OpenSecondOperand(m_app, m_s, m_firstRect, frame, &second) != 0)
        return kNoOperand;

    // The offset wins if a row carries both flags, and rows with neither pass 0. The same number
    // fills all three entries, so the first is enough for the statement.
    const double value = (m_row->flags & kOpOffset) ? m_s.offset : (m_row->flags & kOpScaled) ? m_s.scale : 0.0;
    const double values[3] = {value, value, value};
    // Direct conversion is put into both the code and the recorded constant, so that the statement
    // repeats the operation just performed.
    const int code = m_row->code | (m_s.direct ? kDirectConversionBit : 0);
    const std::string constant = std::string(m_row->constant) + (m_s.direct ? "+IMC_C_DIRECT" : "");
    OPXPROGRESS progress {m_state.progress, m_title.c_str()};
    // Null during a frame range, where run() counts whole frames and reports from the library
    // would disturb that count.
    void* reported = !m_frames && m_state.progress ? &progress : nullptr;
    char text[160];
    int rc = 0;
    if (m_logic) {
        rc = CombineAreas(area, second, nullptr, code, reported);
        std::snprintf(text, sizeof text, "VtOpImageLogic(%d, %s, %d)", static_cast<int>(doc), constant.c_str(), flags);
    } else {
        rc = CombineAreas(area, second, values, code, reported);
        std::snprintf(text, sizeof text, "VtOpImageArithmetics(%d, %s, %s, %d)", static_cast<int>(doc),
            Number(values[0], kNumberFlags).c_str(), constant.c_str(), flags);
    }
    m_statement = text;
    // Opened and closed for each frame; the first operand's area stays open for run() to close.
    OpxAoiCloseArea(second);
    return rc;
}

int OperationRun::numberOperand(CORAREA area)
{
    OPXPROGRESS progress {m_state.progress, m_title.c_str()};
    void* reported = !m_frames && m_state.progress ? &progress : nullptr;
    char text[160];
    int rc = 0;
    if (m_logic) {
        const WORD values[3] = {m_s.intValues[0], m_s.intValues[1], m_s.intValues[2]};
        rc = OpxOpFill(area, values, m_row->code, reported);
        std::snprintf(text, sizeof text, "VtOpNumberLogic(%d, %s, %d)", static_cast<int>(m_s.intValues[0]),
            m_row->constant, destinationFlag());
    } else {
        double values[3] = {0, 0, 0};
        // Two-operand rows take the three entered numbers. One-operand rows get zeros, except
        // those with kOpNumerator, where the scale is the value divided by the pixel.
        if (!(m_row->flags & kOpOneOperand))
            std::copy(m_s.realValues, m_s.realValues + 3, values);
        else if (m_row->flags & kOpNumerator)
            values[0] = values[1] = values[2] = m_s.scale;
        rc = OpxOpApply(area, values, m_row->code, reported);
        std::snprintf(text, sizeof text, "VtOpNumberArithmetics(%s, %s, %d)", Number(values[0], kNumberFlags).c_str(),
            m_row->constant, destinationFlag());
    }
    m_statement = text;
    return rc;
}

} // namespace

const OperationRow* OperationTable()
{
    return kRows;
}

// Answers -1 for a button that no row has, which OperationRun turns into row 0.
int RowOfButton(int button)
{
    for (int i = 0; i < kOperationRows; ++i)
        if (kRows[i].button == button)
            return i;
    return -1;
}

// Compares the displayed text, so the name must come from the same string table as RowName.
int RowOfName(const std::string& shownName)
{
    for (int i = 0; i < kOperationRows; ++i)
        if (RowName(i) == shownName)
            return i;
    return -1;
}

int RowOfCode(int code, bool logic)
{
    // The table has no row with OPL_SET, so the logic form of setting shares the row kSetRow.
    if (logic && code == OPL_SET)
        return kSetRow;
    for (int i = 0; i < kOperationRows; ++i)
        if (((kRows[i].flags & kOpLogic) != 0) == logic && kRows[i].code == code)
            return i;
    // Unlike the other lookups this one falls back to the first row, so a caller cannot tell an
    // unknown code from that row's.
    return 0;
}

// Gives an empty string for a row out of range, including the -1 of a failed lookup.
std::string RowName(int row)
{
    return row >= 0 && row < kOperationRows ? Text(kRows[row].nameId) : std::string();
}

int ApplyOperation(const OpsSettings& settings, HWND dialog, OpsToolState& state)
{
    try {
        // The temporary run is destroyed before the handler below is entered, so its area, new
        // image and progress display are cleaned up after an exception too.
        return OperationRun(settings, dialog, state).run();
    } catch (...) {
        // Only the run's own texts allocate here.
        return kNoResultImage;
    }
}

// On 0 the caller owns *area and, when it is not -1, *newImage. With a new image the area lies on
// that image and the first operand's own area is already closed.
int OpenFirstOperand(HWND app, const OpsSettings& s, CORAREA* area, RECT* rect, CORIMG* newImage)
{
    *area = nullptr;
    *newImage = -1;
    if (!s.first)
        return kNoOperand;
    pfx::Request(app, REQ_GET_AOI, 0);
    const CORIMG image = WindowImage(app, s.first);
    if (image < 0)
        return kNoOperand;
    const bool imageMode = !s.numberMode && s.second;
    bool borrowed = false;
    // The second operand's AOI is borrowed only if the first has none, so a selection in the first
    // image takes precedence.
    if (imageMode && !OpxAoiGetImageAoi(image)) {
        const CORIMG second = WindowImage(app, s.second);
        if (AOISHAPE shape = second >= 0 ? OpxAoiGetImageAoi(second) : nullptr) {
            OpxAoiSetImageAoi(image, shape);
            borrowed = true;
        }
    }
    CORAREA first = OpxAoiOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    // The loan lasts just for the opening and ends before the failure test, so both outcomes leave
    // the image without an AOI, as it was.
    if (borrowed)
        OpxAoiSetImageAoi(image, nullptr);
    if (!first)
        return kAreaNotOpened;
    CorImgAreaInfo(first, COR_CTL_AREA_RECT, 0, 0, rect);
    if (s.destination == kToNewImage || s.destination == kToFloatImage) {
        // A floating-point destination forces the type; a plain new image keeps the first
        // operand's.
        const int type = s.destination == kToFloatImage ? IMC_FLOAT : ImageType(image);
        const CORIMG copy = CopyAreaToNewImage(first, type);
        if (copy < 0) {
            OpxAoiCloseArea(first);
            return kNoResultImage;
        }
        CORAREA copied = nullptr;
        COR_FRAME_RANGE range {};
        const bool frames = CorImgControl(copy, COR_CTL_FRAME_RANGE, 0, 0, &range) == 0 && range.on;
        // With the range on, the copy's own frames are opened one by one.
        copied = frames ? OpxAoiOpenFrameArea(copy, COR_ACCESS_READWRITE, nullptr, 0)
                        : OpxAoiOpenArea(copy, COR_ACCESS_READWRITE, nullptr);
        if (!copied) {
            CorImgFree(copy);
            OpxAoiCloseArea(first);
            return kNoResultImage;
        }
        // The copy's area takes over the shape the first operand was opened with. The shape has to
        // be read before the first area is closed.
        OpxAoiSetAreaShape(copied, OpxAoiGetAreaShape(first));
        OpxAoiCloseArea(first);
        first = copied;
        *newImage = copy;
    }
    *area = first;
    return 0;
}

int OpenSecondOperand(HWND app, const OpsSettings& s, const RECT& rect, int frame, CORAREA* area)
{
    *area = nullptr;
    if (!s.second)
        return kNoOperand;
    const CORIMG image = WindowImage(app, s.second);
    if (image < 0)
        return kNoOperand;
    AOISHAPE temporary = nullptr;
    // An image without an AOI gets a temporary rectangle equal to the first operand's; one with
    // its own AOI is opened through that.
    if (!OpxAoiGetImageAoi(image)) {
        temporary = OpxAoiCreate(&rect, 1, AOI_KIND_RECT);
        OpxAoiSetImageAoi(image, temporary);
    }
    *area = frame >= 0 ? OpxAoiOpenFrameArea(image, COR_ACCESS_READ, nullptr, frame)
                       : OpxAoiOpenArea(image, COR_ACCESS_READ, nullptr);
    if (temporary) {
        // Detached before it is freed, so the image is not left pointing to a freed shape.
        OpxAoiSetImageAoi(image, nullptr);
        OpxAoiFree(temporary);
    }
    return *area ? 0 : kAreaNotOpened;
}

// The values are copied as they stand: the operation then works on the
// first operand's own values whatever its display table or the new type.
CORIMG CopyAreaToNewImage(CORAREA area, int type)
{
    const CORIMG source = CorImgAreaImage(area);
    if (source < 0)
        return -1;
    COR_FRAME_RANGE range {};
    const bool frames = CorImgControl(source, COR_CTL_FRAME_RANGE, 0, 0, &range) == 0 && range.on;
    CORIMG copy = -1;
    if (frames) {
        int first = 0;
        int count = 1;
        operandFrames(source, first, count);
        copy = CorCnvToTypeEx(area, type | CORCNV_DIRECT, first, count, nullptr);
        if (copy < 0)
            return -1;
        COR_FRAME_RANGE own {};
        CorImgControl(copy, COR_CTL_FRAME_RANGE, 0, 0, &own);
        // The copy holds just the frames of the source's range, so its numbering starts again at 0
        // and its own range covers all count of them.
        own.first = 0;
        own.count = count;
        own.on = 1;
        CorImgControl(copy, COR_CTL_SET_FRAME_RANGE, 0, 0, &own);
        // Opened only to find out now whether the copy can be written; a copy that cannot be
        // opened is dropped before its properties are filled in.
        CORAREA check = OpxAoiOpenFrameArea(copy, COR_ACCESS_READWRITE, nullptr, 0);
        if (!check) {
            CorImgFree(copy);
            return -1;
        }
        OpxAoiCloseArea(check);
        KsCopyImageProperties(copy, source, TRUE);
        // Source frame first + i has become frame i: with first = 5, frame 0 of the copy gets the
        // properties of frame 5.
        for (int i = 0; i < count; ++i)
            KsCopyFrameProperties(copy, i, source, first + i);
        return copy;
    }
    copy = CorCnvToType(area, type | CORCNV_DIRECT, nullptr);
    if (copy < 0)
        return -1;
    CORAREA check = OpxAoiOpenArea(copy, COR_ACCESS_READWRITE, nullptr);
    if (!check) {
        CorImgFree(copy);
        return -1;
    }
    OpxAoiCloseArea(check);
    // Stays 0 if the query fails, so the properties then come from the first frame.
    LONG current = 0;
    CorImgControl(source, COR_CTL_CURRENT_FRAME, 0, 0, &current);
    KsCopyImageProperties(copy, source, TRUE);
    KsCopyFrameProperties(copy, 0, source, static_cast<int>(current));
    return copy;
}

} // namespace flt

namespace {

// Filled by position, so the order must follow the fields of OpsTestEntries. Swapping FindOpsState
// and GetOrCreateOpsState would still compile, because their fields have the same type.
const flt::OpsTestEntries kEntries = {
    &flt::OperationTable,
    &flt::RowOfButton,
    &flt::RowOfName,
    &flt::RowOfCode,
    &flt::FindOpsState,
    &flt::GetOrCreateOpsState,
    &flt::ReleaseOpsState,
    &flt::ReadOpsSettings,
    &flt::WriteOpsSettings,
    &flt::ApplyOperation,
    &flt::CopyAreaToNewImage,
};

} // namespace

PFX_TABLE_EXPORT(flt::OpsTestEntries, FltOpsTestEntries, kEntries)
