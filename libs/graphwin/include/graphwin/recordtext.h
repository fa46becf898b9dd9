// What a graph window tool's writer of one record's text stands on: the
// task and the window record it writes for, the calibrations the record has
// switched on for its image, and the numbers as the files write them (with
// the task's decimal comma).  Header only.
#ifndef GRAPHWIN_RECORDTEXT_H
#define GRAPHWIN_RECORDTEXT_H

#include "graphwin/output.h"

#include <initializer_list>
#include <string>

namespace graphwin {

// The channels of colour model `model` (2 HSI, 3 HSV, 4 YIQ; RGB for any
// other) as a file's header line names them.
inline const char* ModelChannelNames(int model)
{
    switch (model) {
    case 2:
        return "Hue Saturation Intensity";
    case 3:
        return "Hue Saturation Value";
    case 4:
        return "Y I Q";
    default:
        return "Red Green Blue";
    }
}

// `Task` gives `commaFlag`; the record given to the constructor is the
// tool's record of the image (its `image`, `spatialCalibration` and
// `intensityCalibration`).
template<typename Task, typename Window> class RecordText {
protected:
    template<typename Record>
    RecordText(const Task& task, const Window& window, const Record& record)
        : m_task(task)
        , m_window(window)
        , m_calibration(CalibrationOf(record.image, record.spatialCalibration, record.intensityCalibration))
    {
    }

    std::string number(double value) const { return FileNumber(value, m_task.commaFlag); }
    std::string line(std::initializer_list<double> values) const { return NumberLine(values, m_task.commaFlag); }

    const Task& m_task;
    const Window& m_window;
    OutputCalibration m_calibration;
};

} // namespace graphwin

#endif // GRAPHWIN_RECORDTEXT_H
