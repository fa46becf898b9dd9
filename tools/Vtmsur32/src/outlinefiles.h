// Object outline files (*.out) of the measurement tool: the features of
// the active image written as outlines the Count/Size tool reads, and
// outline files read as new features.  The commands VtMeasSaveOutline and
// VtMeasLoadOutline and the input/output page's buttons go through these.
//
//     std::string why;
//     if (SaveOutlineFile(task, "/data/a.out", &why) == OutlineSaveResult::failed)
//         ... report `why`
//     if (LoadOutlineFile(task, path) == OutlineLoadResult::notOutline)
//         ... try the file as a measurement file
#ifndef VTMSUR32_OUTLINEFILES_H
#define VTMSUR32_OUTLINEFILES_H

#include "meas.h"
#include "outlinexchange.h"

#include <string>
#include <vector>

class CkGraphOverlay;

namespace vtmsur {

enum class OutlineSaveResult {
    written,
    nothingToWrite, // no feature of the active image has an outline form
    failed,         // the file could not be written (the old one is whole)
};

enum class OutlineLoadResult {
    notOutline, // not a readable outline file: nothing changed
    loaded,     // its objects became features
    empty,      // an outline file without objects
};

// The features of the active image's document that have an outline form,
// in document order, as outline objects.
std::vector<OutlineObject> FeaturesToOutlines(
    MeasurementTask& task, const MeasurementDocument& document, CkGraphOverlay* overlay);

// Makes features on the active image of the objects, each as though drawn
// with the tool of its type and named by the object's name; the armed tool
// is as before afterwards.  The number of objects that became features.
int OutlinesToFeatures(MeasurementTask& task, const std::vector<OutlineObject>& objects);

// Writes the active image's features to `path` through a temporary file
// renamed over it.  `why` gets the reason of a failure in words.
OutlineSaveResult SaveOutlineFile(MeasurementTask& task, const std::string& path, std::string* why = nullptr);

// Reads `path` and makes its objects features of the active image (its
// document made when needed), then records VtMeasLoadOutline unless a
// macro command runs.  `why` gets the reason of notOutline in words.
OutlineLoadResult LoadOutlineFile(MeasurementTask& task, const std::string& path, std::string* why = nullptr);

// The open (save: the save) dialog of measurement and outline files; false
// when it was cancelled.  `path` is the initial name and the answer.
bool ChooseFeatureFile(MeasurementTask& task, bool save, std::string& path);

} // namespace vtmsur

#endif // VTMSUR32_OUTLINEFILES_H
