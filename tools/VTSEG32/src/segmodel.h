// The segmentation record of an image: how intensities map to levels, the
// class table (reset, added to, shrunk, normalised) and the rules by which
// a pixel belongs to a class.
#ifndef VTSEG32_SEGMODEL_H
#define VTSEG32_SEGMODEL_H

#include "seg.h"

#include <cstdint>

namespace seg {

// ---- Image classes ----

// The word of range files for an image type ("GRAY8", "RGB", ...; "" for
// types without one), null for a type the tool does not know.
const char* ImageClassName(int type);
// 24-, 36- and 48-bit colour.
bool IsColourType(int type);
// Levels a channel of the type has (256, 4096 or 65536), 0 for bilevel and unknown types.
int LevelsOfType(int type);
// What a 0..255 table index is divided by to reach a level: 1, 16 (RGB36) or 256 (RGB48).
int LevelDivisor(int type);

// ---- Levels ----

// Level index of an intensity value: the nearest level at or above the origin.
int ValueToLevel(const CSegProp& prop, float value);
// Intensity value of a level index.
long double LevelToValue(const CSegProp& prop, unsigned level);
// levels, channels, levelWidth and levelOrigin from imageType, and the
// level histogram of the whole image; 1, or 0 (levels and channels 0)
// when memory cannot be had.
int InitLevels(CSegProp& prop);
// The histogram alone (after a change of colour model); 1 or 0.
int ComputeHistogram(CSegProp& prop);
// The record's histogram counted again by the next InitLevels.
void ForgetHistogram(const CSegProp& prop);
// A new image holding the HSI form of a colour image, -1 for other images
// or when it cannot be made.
CORIMG MakeHsiImage(CORIMG image);
// The record's HSI copy, made when missing; -1 when none can be made.
CORIMG HsiImageOf(CSegProp& prop);
// The HSI copy freed.
void FreeHsiImage(CSegProp& prop);

// ---- The class table ----

// The default colour of a class slot: red, green, blue.
void DefaultClassColour(int slot, uint8_t& red, uint8_t& green, uint8_t& blue);
// Zeroes the record and fills its defaults and the settings of the
// "ColorSegmentation" section (all but "TabPage"); previewMode is 0 in the
// counting variant.
void InitPropDefaults(CSegProp& prop, HWND mainWindow, bool counting);
// One empty class; names and colours of the slots stay.
void ResetClasses(CSegProp& prop);
// Appends a class named `name` (taken only when VtSegNew set the flag;
// null or empty: the first free default name); 1, or 0 when 16 classes
// exist or no grey range is free (*why the reason when given).
int AddClass(CSegProp& prop, const char* name, std::string* why = nullptr);
// Removes a class; 1, or 0 when it is the only class or the index is out of range.
int DeleteClass(CSegProp& prop, int index);
// A class name: the first 15 characters of `from`.
void CopyClassName(char (&to)[SEG_NAME_CHARS], const char* from);
// Gives a class the first free "Class %d" name.
void MakeClassName(CSegProp& prop, int index);
// Clamps and orders the bounds of every class in use; with `reset` also
// invert := 0 and defined := 1.
void NormalizeRanges(CSegProp& prop, int reset);
// Pairs of bounds on the 0..255 scale onto the image's intensity scale.
void ScaleToImageValues(CORIMG image, double* values, int pairs);
// The first gap of grey levels no other class covers, for class `index`:
// 1 with its bounds stored, 0 when every level is taken.
int FindFreeGreyRange(CSegProp& prop, int index);
// Whether [low, high] overlaps channel 0 of class `index` (touching and
// equal ranges do not).
bool RangesOverlap(const CSegProp& prop, float low, float high, int index);
// Whether [low, high] overlaps any class in use other than `except`.
bool OverlapsOtherClass(const CSegProp& prop, float low, float high, int except);
// The current class back to its empty state (the whole range for colour
// images, the first free gap for grey images); defined, invert and the
// edit flag cleared.
void ResetCurrentClass(CSegProp& prop);

// The two cursors (as levels) stored as the current channel's bounds of
// the current class: 1, or 0 when for a grey image they overlap another
// class (nothing changed).  defined := 1 unless they span every level.
int ApplyCursorsToClass(CSegProp& prop);
// The current class selected: its bounds snapshot for undo, the cursors
// from its current channel.
void SelectClass(CSegProp& prop, int index);
// A switch of the colour model (RGB 0, HSI 1) of a colour image: levels
// and histogram recomputed, the HSI copy made or freed, with `reset` the
// class table reset; the preview shown over the image dropped.
void SwitchColorModel(CSegProp& prop, int model, bool reset);

// ---- Classification ----

// Class of a grey pixel (its sample at `pixel`, of the record's type), or -1.
int ClassifyGreyValue(const CSegProp& prop, const void* pixel);
// Class of a grey intensity value, or -1.
int ClassifyGreyIntensity(const CSegProp& prop, double value);
// Per-class, per-channel membership tables of a colour image: 768 bytes a
// class in use; 1 when a class was prepared.
int BuildChannelTables(const CSegProp& prop, uint8_t* tables);
// Class of a colour pixel given its three 8-bit channel values, or -1.
int ClassifyColorPixel(const CSegProp& prop, const uint8_t* tables, int c0, int c1, int c2);

// ---- The automatic threshold ----

// The automatic threshold of the active image's area of interest on the
// 0..255 scale (a threshold of 0 becomes 128); false when it cannot be had.
bool AutoThreshold(CORIMG image, double& threshold);

// ---- The colour cube (its cells are the colour cube's own, segcube.h) ----

// Divisions per axis by sensitivity 1 to 5: 6, 8, 16, 24, 32 (0 outside).
int CubeDivisions(int sensitivity);
// The cube and its history freed (cubeHistoryDepth 0).  Both are blocks of
// the image core (CorImgAlloc); every cube has tool().cubeDivisionCount
// cells along each axis.
void FreeCube(CSegProp& prop);

} // namespace seg

#endif // VTSEG32_SEGMODEL_H
