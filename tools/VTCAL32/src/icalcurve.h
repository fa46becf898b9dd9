// The free-form curve editor: the points of the current calibration typed,
// or their inputs taken from the image with the input level picker
// (icallevel.h), with the fit mode and two flags; OK writes them to the
// calibration and records them.
#ifndef VTCAL32_ICALCURVE_H
#define VTCAL32_ICALCURVE_H

#include "curvepoints.h"
#include "icallevel.h"

#include "kspfx/kspfx.h"

#include <vector>

namespace vtcal {

class IntensityCalTask;

// The editor's controls.
inline constexpr int kCurveAdd = 1300;
inline constexpr int kCurveChange = 1301;
inline constexpr int kCurveDelete = 1302;
inline constexpr int kCurvePick = 1303;
inline constexpr int kCurveInput = 1304;
inline constexpr int kCurveOutput = 1305;
inline constexpr int kCurveList = 1306;
inline constexpr int kCurveFit = 1307;
inline constexpr int kCurvePositive = 1308;
inline constexpr int kCurveMonotonic = 1309;
inline constexpr int kCurveDefault = 1310;

// Modeless, owned by the intensity dialog, to which it posts
// kSubWindowClosed (icallevel.h) when it goes.  It works on a copy of the
// points that only OK writes back.
class CurveEditor : public PickerHost {
public:
    CurveEditor(IntensityCalTask& task, HWND owner);

    bool onInitDialog() override;
    bool onCommand(WPARAM wParam, LPARAM lParam) override;
    void onOK() override;
    void onCancel() override;
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    const std::vector<CurvePoint>& points() const { return m_points; }

private:
    int selected() const;
    void fill(int select);
    void showSelected();
    void updateStates();
    void add();
    void change();
    void remove();
    void defaults();
    void pick();

    std::vector<CurvePoint> m_points;
};

} // namespace vtcal

#endif // VTCAL32_ICALCURVE_H
