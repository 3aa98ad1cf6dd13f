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
//
// Save writes the object back as a DICOM file, each element as its own class
// encodes it.
#include <array>
#include <cstdint>
#include <string>

#include "dicom/factories/uReadFailure.h"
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

    // 128 zero bytes and "DICM" at buffer, whatever this preamble holds.
    static void WriteDefault(uint8_t* buffer);

    std::string GetPrefix() const;
    // The prefix is exactly "DICM".
    bool IsValid() const;
    const std::array<uint8_t, kSize>& GetBytes() const { return FBytes; }

private:
    std::array<uint8_t, kSize> FBytes{};
};

class TurDicomFileObject {
public:
    // The Implementation Class UID of this library: a UID below the root
    // 2.25 (a UUID written as a decimal number).
    static constexpr const char* kDefaultImplementationClassUID = "2.25.106269690092977151656337303429486246508";
    // The Implementation Class UID that Save writes into the file meta
    // information it builds; a setting of the program, the default above
    // until it is changed.
    static inline std::string ImplementationClassUID = kDefaultImplementationClassUID;
    // The Implementation Version Name written with it.
    static constexpr const char* kImplementationVersionName = "NUV_V3";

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

    // Why the last LoadHeader or Load failed, where the reading itself found
    // the fault (a short file, a wrong prefix, an element that cannot be
    // read, out of order or past the end): what, the byte offset in the
    // file, the tag. Not set after a success or when the error text says
    // it all (no file, no transfer syntax or an unsupported one).
    const TReadFailure& GetReadFailure() const { return FReadFailure; }

    // The transfer-syntax code of the data set, worked out from MetaGroup's
    // (0002,0010) the first time it is asked for; 0 when absent or not supported.
    uint8_t GetTransferSyntax();
    // Deletes every element of both sets; nothing else changes.
    void Clear();
    // Lists MetaGroup and then DataSet into info, which is cleared first.
    void FillInfo(TurDicomFileObjectInfo& info) const;

    // Writes the file: 128 zero bytes, "DICM", MetaGroup and DataSet, every
    // element as its own class encodes it (nothing is converted, so the
    // caller keeps (0002,0010) and the elements in agreement). An empty
    // MetaGroup is first built from DataSet; one that holds anything is
    // written as it is. The old file is replaced only by the complete new
    // one: the bytes go into a temporary file in the same folder, flushed
    // to the disc before it is renamed over fileName. False when any step
    // fails; the old file, if any, is then as it was and no temporary file
    // is left, and errno holds the system's error number of what failed.
    // buffered: the file is made in one buffer and written out with write
    // calls; otherwise it is made in a mapping of the temporary file. Both
    // give the same bytes.
    bool Save(const std::string& fileName, bool buffered);

    // After a successful Load: whether DataSet holds (7FE0,0010); after a
    // successful LoadHeader: true, as the pixel data was not read.
    bool FPixelData = false;
    // The last file read successfully.
    std::string FFileName;
    uint8_t FTransferSyntax = 0;
    // The first 132 bytes of the last file read that had them, valid or not;
    // the default preamble until then.
    TurPreamble FPreamble;
    TurIOD MetaGroup;
    TurIOD DataSet;

private:
    TReadFailure FReadFailure;

    std::string FLoad(const std::string& fileName, bool wholeFile, bool drop);
    // Maps the file, checks the preamble and reads the meta group; on
    // success dataSetStart is where the data set begins.
    std::string FLoadFile(const std::string& fileName, platform::MappedFile& file, uint32_t& dataSetStart, bool drop);
    static uint8_t FGetTransferSyntaxCode(const std::string& uid);
    // File Meta Information of DataSet, made with the explicit VR little
    // endian factory, into the empty MetaGroup; false (MetaGroup left empty)
    // when an element cannot be made.
    bool FBuildMetaGroup();
};

}  // namespace NUV_dicom
