// The options pages' part that the commands share: what an option change
// makes the tool show again, and the statements the pages record.
#ifndef VTMSUR32_OPTIONSPAGE_H
#define VTMSUR32_OPTIONSPAGE_H

#include "meas.h"

#include <string>

namespace vtmsur {

// What SetMeasurementAttribute said must be shown again, done on every
// document and image of the task and on the pages of the window.
void ApplyOptionChange(MeasurementTask& task, unsigned refresh);

// The document takes the angle rule and the digits of the options.
void GiveDocumentOptions(const MeasurementOptions& options, MeasurementDocument& document);

// "VtMeasAttr(<name>, <value>)" as the pages record an attribute.
std::string AttributeStatement(int code, int value);

} // namespace vtmsur

#endif // VTMSUR32_OPTIONSPAGE_H
