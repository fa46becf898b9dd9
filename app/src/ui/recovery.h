// What an unattended close (a signal, nobody at the screen) saves of the
// image windows.
#ifndef VTWIN32_UI_RECOVERY_H
#define VTWIN32_UI_RECOVERY_H

#include <functional>
#include <string>
#include <vector>

// One modified document that an unattended close saves.
struct RecoveryDocument {
    std::string title;
    // Writes the image as TIFF to the given path; true on success.
    std::function<bool(const std::string& path)> saveTiff;
};

// Saves every document as "<title>.tif" into a new folder below the user's
// data folder and names the folder on standard error.  Returns the folder
// ("" when there was nothing to save); `allSaved` tells whether every
// document was written.
std::string SaveRecoveryDocuments(const std::vector<RecoveryDocument>& documents, bool* allSaved = nullptr);
// The base folder recovery folders are created in.
std::string RecoveryBaseFolder();

#endif
