#pragma once
// One DICOM file in memory: its preamble, its file meta information
// (MetaGroup, always explicit VR little endian) and its data set (DataSet,
// in the transfer syntax that (0002,0010) names). A read maps the whole
// file, parses straight from the mapping and lets it go before returning;
// every element holds its own copy of its bytes.
//
//   TurDicomFileObject file;
//   const std::string error = file.LoadHeader(name);  // empty on success
//   if (error.empty()) use(file.DataSet);              // tag order, no pixel data
#include <array>
#include <cstdint>
#include <string>

#include "dicom/objects/uIOD.h"

namespace platform {
class MappedFile;
}

namespace NUV_dicom {

class TurDicomFileObjectInfo;

// The first 132 bytes of a file: 128 preamble bytes, then the prefix "DICM".
class TurPreamble {
public:
    static constexpr uint32_t kSize = 132;

    // Zero bytes and "DICM" without raw; else a copy of the 132 bytes at raw.
    explicit TurPreamble(const uint8_t* raw = nullptr);

    std::string GetPrefix() const;
    // The prefix is exactly "DICM".
    bool IsValid() const;
    const std::array<uint8_t, kSize>& GetBytes() const { return FBytes; }

private:
    std::array<uint8_t, kSize> FBytes{};
};

class TurDicomFileObject {
public:
    TurDicomFileObject();
    ~TurDicomFileObject();
    TurDicomFileObject(const TurDicomFileObject&) = delete;
    TurDicomFileObject& operator=(const TurDicomFileObject&) = delete;

    // Reads the preamble, the meta group and the data set up to and
    // including (7FE0,0000): nothing from the pixel data on is read. The
    // result is empty on success, else the message of what failed, naming
    // the file; what was read before a failure stays. With drop, elements
    // that the reading refuses (out of order, unknown UN) are deleted
    // rather than kept.
    std::string LoadHeader(const std::string& fileName, bool drop = false);
    // Reads the whole file.
    std::string Load(const std::string& fileName, bool drop = false);

    // The transfer-syntax code of the data set, worked out from MetaGroup's
    // (0002,0010) the first time it is asked for; 0 when absent or not supported.
    uint8_t GetTransferSyntax();
    // Deletes every element of both sets; nothing else changes.
    void Clear();
    // Lists MetaGroup and then DataSet into info, which is cleared first.
    void FillInfo(TurDicomFileObjectInfo& info) const;

    // After a successful Load: whether DataSet holds (7FE0,0010); after a
    // successful LoadHeader: true, as the pixel data was not read.
    bool FPixelData = false;
    // The last file read successfully.
    std::string FFileName;
    uint8_t FTransferSyntax = 0;
    TurPreamble FPreamble;
    TurIOD MetaGroup;
    TurIOD DataSet;

private:
    std::string FLoad(const std::string& fileName, bool wholeFile, bool drop);
    // Maps the file, checks the preamble and reads the meta group; on
    // success dataSetStart is where the data set begins.
    std::string FLoadFile(const std::string& fileName, platform::MappedFile& file, uint32_t& dataSetStart, bool drop);
    static uint8_t FGetTransferSyntaxCode(const std::string& uid);
};

}  // namespace NUV_dicom
