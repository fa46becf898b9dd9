// What a DigitalMicrograph (DM3) file holds, as the handle interface
// (vtfile32_dm3.h) hands it out: one CImageFileInfo per opened file, which
// numbers the file's images and leaves its thumbnails out, and one
// CImageInfo per opened image, with everything the format reader needs
// (data type, dimensions, calibrations of the axes and of the intensity,
// microscope values, description and format texts, display limits).
//
//   CImageFileInfo file;
//   file.m_rootGroup = root;                 // read with ReadTagFile
//   file.ScanImageList();                    // throws "No file tags." without root
//   const uint32_t p = file.m_imagePositions[0];
//   CImageInfo image(p, handle, file.m_imageList->GetTagGroup(p));
//   image.ReadImageTags(root);               // throws "Too many dimensions."
//
// A missing tag is never an error by itself: it leaves its value at the
// default and its flag false.  A damaged tree met while reading lazily
// raises the tag library's TagException.  The objects have no lock; every
// tag access takes TagLibraryLock for its duration.
#pragma once

#include "tags/dm3tags.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#define VTDM3_TESTED __attribute__((visibility("default")))

namespace vtfmt::dm3 {

// Words for why the last Dm3OpenFile of this thread failed ("" after a
// success), e.g. "the DM3 tag tree is damaged at byte 1234 (tag error 17)".
VTDM3_TESTED std::string dm3LastOpenError();

class CImageFileInfo {
public:
    // Fills the counts and the two position arrays from the root group.
    void ScanImageList();

    uint32_t m_imageCount = 0; // ImageList entries that are not thumbnails
    uint32_t m_thumbnailCount = 0;
    TagGroup m_rootGroup; // keeps the byte source alive while tags are read lazily
    TagGroup m_imageList;
    std::vector<uint32_t> m_imagePositions;     // ImageList position of image 0, 1, ...
    std::vector<uint32_t> m_thumbnailPositions; // ImageIndex of each Thumbnails entry
};

class CImageInfo {
public:
    struct CCalibrationInfo {
        double origin = 0;
        double scale = 0; // calibrated units per pixel or per intensity step
        std::u16string units;
    };
    struct CImageCalibrationInfo {
        CCalibrationInfo intensity;
        std::shared_ptr<CCalibrationInfo[]> axes; // one per dimension
        uint32_t axisCount = 0;
    };
    struct CImageMicroscopeInfo {
        enum Bit { CsMm, IlluminationMode, IndicatedMagnification, Name, OperationMode, Operator, Specimen, Voltage };
        std::bitset<8> present;
        double csMm = 0;
        std::u16string illuminationMode;
        double indicatedMagnification = 0;
        std::u16string name;
        std::u16string operationMode;
        std::u16string operatorName;
        std::u16string specimen;
        double voltage = 0;
    };

    CImageInfo(uint32_t position, uint32_t fileHandle, TagGroup imageGroup);

    // Fills the whole object; `root` is the file's root group, where the
    // document part with the display limits lives.
    void ReadImageTags(const TagGroup& root);
    // 0 when both display limits were read, 7 without document objects, 8
    // when no document object shows this image or its limits are not both
    // there.
    int FindDisplayLimits(const TagGroup& root);
    // True when Origin, Scale and Units of the group were all read.
    static bool ReadCalibration(const TagGroup& group, CCalibrationInfo& destination);
    static void ReadMicroscopeInfo(const TagGroup& tags, CImageMicroscopeInfo& destination);

    std::shared_ptr<CImageCalibrationInfo> m_calibration; // once the dimensions are known
    std::shared_ptr<CImageMicroscopeInfo> m_microscope;   // once ImageData was found
    const ImageDataTypeDesc* m_dataType = nullptr;        // registry entry, or none
    uint32_t m_dataTypeCode = 0;                          // as the file gives it (with m_dataType)
    uint32_t m_dataLayout = 1;                            // 2 for DataType 5
    uint32_t m_dimensionCount = 0;                        // 0 to 4
    std::shared_ptr<uint32_t[]> m_dimensions;
    TagGroup m_dataGroup;  // "ImageData"
    TagGroup m_tagsGroup;  // "ImageTags"
    TagGroup m_imageGroup; // the ImageList entry
    std::u16string m_format;
    std::u16string m_description;
    double m_highLimit = 0;
    double m_lowLimit = 0;
    bool m_displayLimitsPresent = false;
    bool m_calibrationsPresent = false;
    uint32_t m_imagePosition;
    uint32_t m_fileHandle;
};

// Typed reads of one tag by path; false (destination unchanged) when the
// group is none, the path is not found or the value does not convert.
bool readUInt32At(const TagGroup& group, const std::string& path, uint32_t& value);
bool readDoubleAt(const TagGroup& group, const std::string& path, double& value);
// Wide text as stored, 8-bit text widened byte by byte (Latin-1), other
// values as the tag library writes them as text.
bool readTextAt(const TagGroup& group, const std::string& path, std::u16string& value);

} // namespace vtfmt::dm3
