// The per-image record of colour segmentation (tagged data -891 of a core
// image), shared between the segmentation tool VTSEG32, which owns it, and
// the Count/Size tool VTBLOB32, which reaches it through CSegGetProp and
// CSegCreateProp and reads and writes classCount, currentClass,
// previewRange, imageType, tabPage, openedByCounting and the class records
// in place.  The record is a binary interface between two libraries: its
// fields keep this order and their natural alignment (checked below for
// the 64-bit build).
#ifndef VT_SEGPROP_H
#define VT_SEGPROP_H

#include <cstddef>
#include <cstdint>

// Tagged data of an image that segmentation keeps (each a 32-bit value or
// an address, stored process-local).
#define SEG_TAG_PROP (-891)            // address of the image's CSegProp
#define SEG_TAG_ACTIVE_MASK (-922)     // handle of the active mask (or preview copy) image
#define SEG_TAG_DISPLAY_IMAGE (-923)   // handle of the image shown in place of the image
#define SEG_TAG_DISPLAY_PALETTE (-908) // address of a 768-byte display table

#define SEG_MAX_CLASSES 16
#define SEG_NAME_CHARS 16 // a class name: at most 15 characters and a NUL

// previewRange: which classes previews and masks use.
#define SEG_RANGE_CURRENT 0
#define SEG_RANGE_ALL 1
#define SEG_RANGE_NONE 2
#define SEG_RANGE_LABELS 3 // only for the duration of the active-mask label pass

// colorModel.
#define SEG_MODEL_RGB 0
#define SEG_MODEL_HSI 1

// tabPage.
#define SEG_PAGE_HISTOGRAM 0
#define SEG_PAGE_CUBE 1

// maskType.
#define SEG_MASK_NEW 4
#define SEG_MASK_IN_PLACE 5
#define SEG_MASK_COLOUR 6

// openedByCounting while the Count/Size tool has opened the sheet.
#define SEG_OPENED_BY_COUNTING 101

// One class.  Bounds are intensity values of the image (channel 0 only for
// grey images); channels of colour images are R, G, B in the RGB model and
// H, S, I in the HSI model.
struct CSegClass {
    float low[3];
    float high[3]; // inclusive
    char name[SEG_NAME_CHARS];
    int32_t invert;           // colour images: the class selects what lies outside
    int32_t defined;          // ranges have been set
    uint8_t blue, green, red; // the class colour of previews and colour masks
};

struct CSegProp {
    int32_t image;            // core image handle; -1 until bound
    int32_t hsiImage;         // the HSI copy of a colour image; -1 when none
    int32_t imageType;        // image type code
    double* histogram;        // levels x channels doubles
    uint16_t* cube;           // divisions^3 cells, bit k = class k
    uint8_t* cubeHistory;     // one byte a cell: the last three states of the current class's bit
    int32_t cubeHistoryDepth; // 0 to 3
    int32_t levels;           // levels per channel
    int32_t histogramPeak;
    int32_t viewFirst, viewLast;
    int32_t cursorLow, cursorHigh;
    uint8_t spareColor[3]; // blue, green, red
    CSegClass classes[SEG_MAX_CLASSES];
    int32_t rangeEdited;
    float savedLow[3];
    float savedHigh[3];
    int32_t savedDefined;
    int32_t showAllChannels;
    int32_t cursorSize; // 1, 3, 5 or 7
    int32_t activeTool; // 1062, 1063 or 0
    int32_t openedByCounting;
    int32_t tabPage;
    int32_t pageCount;
    int32_t advanced;
    int32_t previewMode;  // 0 to 7
    int32_t previewRange; // SEG_RANGE_...
    int32_t classCount;   // 1 to 16
    int32_t currentClass;
    int32_t currentChannel; // 0 to 2
    int32_t channels;       // 1 or 3
    int32_t histogramZoom;
    int32_t colorModel; // SEG_MODEL_...
    int32_t saveFlag;
    int32_t maskType;    // SEG_MASK_...
    int32_t sensitivity; // 1 to 5
    int32_t pickMode;    // 1 add, 2 subtract
    int32_t threshold;
    int32_t dilate;
    int32_t degree;
    int32_t growShrink;
    double levelWidth;  // intensity value per level
    double levelOrigin; // intensity value of level 0
};

static_assert(sizeof(CSegClass) == 52);
static_assert(offsetof(CSegClass, high) == 12);
static_assert(offsetof(CSegClass, name) == 24);
static_assert(offsetof(CSegClass, invert) == 40);
static_assert(offsetof(CSegClass, defined) == 44);
static_assert(offsetof(CSegClass, blue) == 48);
static_assert(offsetof(CSegClass, red) == 50);

static_assert(sizeof(void*) == 8, "the record's layout is that of the 64-bit build");
static_assert(offsetof(CSegProp, hsiImage) == 4);
static_assert(offsetof(CSegProp, imageType) == 8);
static_assert(offsetof(CSegProp, histogram) == 16);
static_assert(offsetof(CSegProp, cube) == 24);
static_assert(offsetof(CSegProp, cubeHistory) == 32);
static_assert(offsetof(CSegProp, cubeHistoryDepth) == 40);
static_assert(offsetof(CSegProp, levels) == 44);
static_assert(offsetof(CSegProp, histogramPeak) == 48);
static_assert(offsetof(CSegProp, viewFirst) == 52);
static_assert(offsetof(CSegProp, cursorLow) == 60);
static_assert(offsetof(CSegProp, cursorHigh) == 64);
static_assert(offsetof(CSegProp, spareColor) == 68);
static_assert(offsetof(CSegProp, classes) == 72);
static_assert(offsetof(CSegProp, rangeEdited) == 72 + 16 * 52);
static_assert(offsetof(CSegProp, savedLow) == 908);
static_assert(offsetof(CSegProp, savedHigh) == 920);
static_assert(offsetof(CSegProp, savedDefined) == 932);
static_assert(offsetof(CSegProp, showAllChannels) == 936);
static_assert(offsetof(CSegProp, openedByCounting) == 948);
static_assert(offsetof(CSegProp, tabPage) == 952);
static_assert(offsetof(CSegProp, previewMode) == 964);
static_assert(offsetof(CSegProp, previewRange) == 968);
static_assert(offsetof(CSegProp, classCount) == 972);
static_assert(offsetof(CSegProp, currentClass) == 976);
static_assert(offsetof(CSegProp, channels) == 984);
static_assert(offsetof(CSegProp, colorModel) == 992);
static_assert(offsetof(CSegProp, maskType) == 1000);
static_assert(offsetof(CSegProp, growShrink) == 1024);
static_assert(offsetof(CSegProp, levelWidth) == 1032);
static_assert(offsetof(CSegProp, levelOrigin) == 1040);
static_assert(sizeof(CSegProp) == 1048);

#endif // VT_SEGPROP_H
