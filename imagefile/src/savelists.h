// What the Save As dialog offers for a file type: the classes an image can
// be stored as, the compression list and the bits list, and the file name
// as the type changes.  Pure functions of the registry row, so that the
// dialog only shows what they answer.
#pragma once

#include "stdformat.h"

#include <string>
#include <vector>

namespace stdfile {

struct SaveListItem {
    std::string text;
    int value; // compression code, or bits per pixel
};

// The classes an image of class `imageClass` can be stored as, from the
// row's option words; the last one listed is the one used.
std::vector<int> listSaveClasses(const FileFormatEntry& row, int imageClass);

// The compression list of a listed class, and the code chosen from it: the
// item of `option` when the list has it, else the first (0 for an empty
// list).
std::vector<SaveListItem> saveCompressionItems(const FileFormatEntry& row, int listedClass, int option, int* chosen);

// The bits list: the image's own class when it is deep (12, 16 or 32-bit
// grey, 36 or 48-bit colour), else the listed class; a lossy workspace
// stores 8-bit grey or 24-bit colour.
std::vector<SaveListItem> saveBitsItems(const FileFormatEntry& row, int imageClass, int listedClass, int compression);

// What a save into the row stores when nobody chose in the dialog: the
// class listed last (deep classes keep their own), the compression `option`
// when the row offers it for that class, else the row's first, and the bits
// of the bits list.  False when the row cannot store the class at all.
struct SaveForm {
    int storedClass;
    int option;
    int bits;
};
bool chooseSaveForm(const FileFormatEntry& row, int imageClass, int option, SaveForm& form);

// Whether the Options button shows for the row and compression.
bool saveOptionsButtonShown(const FileFormatEntry& row, int compression);

// The typed name after the file type changed: an extension of 3 or 4
// letters equal (ignoring case) to the previous type's is replaced by the
// new type's; any other name stays as typed.
std::string replaceTypeExtension(const std::string& name, const std::string& previous, const std::string& next);

// A chosen name without any '.' receives the type's extension.
std::string withTypeExtension(const std::string& name, const std::string& extension);

// The name written after the Save As dialog's OK: a file name without an
// extension, or with one that is neither the type's nor its first extra
// extension (ignoring case), receives the type's extension as its pattern
// gives it (at most 4 characters with the dot: ".tif").  "scan" and
// "scan.jpg" with TIFF give "scan.tif" and "scan.jpg.tif"; "scan.tiff"
// stays.
std::string saveNameForType(const std::string& name, const FileFormatEntry& row);

// Whether the row holds images of the class (0-9), by its option words:
// the one table of which image types each format takes.
bool rowStoresClass(const FileFormatEntry& row, int imageClass);
// Whether the Save As dialog offers the row for an image of the class: it
// holds the class, can be written, and keeps several frames in one file
// when the image's frame range covers several.
bool saveRowOffered(const FileFormatEntry& row, int imageClass, bool severalFrames);

// The name the Save As dialog proposes while a template macro runs: the
// template's file name without trailing blanks and without an extension of
// at most 5 characters with its dot ("cells.jpeg " gives "cells").
std::string templateSaveName(const std::string& name);

} // namespace stdfile
