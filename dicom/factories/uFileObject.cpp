/*
 * Loads a DICOM file into a preamble, a meta group and a data set, and saves them back. Both loads
 * go through FLoad: FLoadFile maps the file, checks the prefix and reads the meta group, whose
 * transfer syntax then picks the factory that reads the rest from where the meta group ended.
 * Offsets of read failures are moved from the parsed buffer to the file. Save builds a meta group
 * if there is none, sizes everything and fills one block of bytes that an AtomicFile puts in
 * place.
 */
#include "dicom/factories/uFileObject.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "dicom/factories/uDicomFileObjectInfo.h"
#include "dicom/factories/uFactoryHolders.h"
#include "dicom/factories/uTransferSyntax.h"
#include "platform/AtomicFile.h"
#include "platform/MappedFile.h"

namespace NUV_dicom {

namespace {

constexpr char kPrefix[] = "DICM";
// The file meta group: the header reads up to its last element.
constexpr uint16_t kMetaGroup = tags::FileMetaInformationGroupLength.group;

std::string Quoted(const std::string& fileName) { return "\"" + fileName + "\""; }

}  // namespace

// FBytes starts as zeros, so without raw only the prefix has to be set. A raw that is given must
// have 132 readable bytes.
TurPreamble::TurPreamble(const uint8_t* raw) {
    if (raw != nullptr)
        std::memcpy(FBytes.data(), raw, kSize);
    else
        std::memcpy(FBytes.data() + 128, kPrefix, 4);
}

std::string TurPreamble::GetPrefix() const { return std::string(FBytes.begin() + 128, FBytes.end()); }

void TurPreamble::WriteDefault(uint8_t* buffer) {
    std::memset(buffer, 0, 128);
    std::memcpy(buffer + 128, kPrefix, 4);
}

bool TurPreamble::IsValid() const { return std::memcmp(FBytes.data() + 128, kPrefix, 4) == 0; }

TurDicomFileObject::TurDicomFileObject() { MetaGroup.SetTransferSyntax(TransferSyntax::ExplicitLittleEndian); }

TurDicomFileObject::~TurDicomFileObject() { Clear(); }

void TurDicomFileObject::Clear() {
    MetaGroup.Clear();
    DataSet.Clear();
}

void TurDicomFileObject::FillInfo(TurDicomFileObjectInfo& info) const { NUV_dicom::FillInfo(info, MetaGroup, DataSet); }

uint8_t TurDicomFileObject::FGetTransferSyntaxCode(const std::string& uid) { return TransferSyntaxCode(uid); }

uint8_t TurDicomFileObject::GetTransferSyntax() {
    // Only a code of 0 leads to a lookup: a code once found is kept, while a missing or
    // unsupported UID is looked up again on the next call.
    if (FTransferSyntax == 0)
        if (const iDDE* uid = MetaGroup.Find(tags::TransferSyntaxUID)) FTransferSyntax = FGetTransferSyntaxCode(uid->GetText());
    return FTransferSyntax;
}

std::string TurDicomFileObject::LoadHeader(const std::string& fileName, bool drop) {
    return FLoad(fileName, false, drop);
}

std::string TurDicomFileObject::Load(const std::string& fileName, bool drop) { return FLoad(fileName, true, drop); }

std::string TurDicomFileObject::FLoadFile(const std::string& fileName, platform::MappedFile& file,
                                          uint32_t& dataSetStart, bool drop) {
    if (!file.map(fileName)) {
        if (file.errorText().empty()) return "Unable to open the file " + Quoted(fileName) + " to read.";
        return file.errorText() + " (" + fileName + ").";
    }
    // The first 132 bytes are kept whatever they hold; then the prefix is checked.
    if (file.size() >= TurPreamble::kSize) FPreamble = TurPreamble(file.data());
    // A short file leaves FPreamble as it was, so the size is tested first and the prefix of an
    // earlier file is not judged in its place.
    if (file.size() < TurPreamble::kSize || !FPreamble.IsValid()) {
        FReadFailure.what = file.size() < TurPreamble::kSize
                                ? "the file holds " + std::to_string(file.size()) +
                                      " bytes, fewer than the 128 of the preamble and the 4 of \"DICM\""
                                : "the 4 bytes after the preamble are not \"DICM\"";
        FReadFailure.offset = file.size() < TurPreamble::kSize ? file.size() : 128;
        return "Preamble of the file " + Quoted(fileName) + " does not correspond with DICOM 3.0.";
    }
    // Readers take 32-bit sizes; a larger file ends in an unreadable content.
    uint32_t size = static_cast<uint32_t>(
        std::min<size_t>(file.size() - TurPreamble::kSize, std::numeric_limits<uint32_t>::max()));
    const TurIODFactory meta(TransferSyntax::ExplicitLittleEndian);
    // The limit (0002,FFFF) takes in the whole meta group. The call sets size to the bytes it
    // used, so 200 bytes of meta elements put the data set at 132 + 200 = 332.
    if (!meta.GetFactory()->ReadIODUntil(&MetaGroup, file.data() + TurPreamble::kSize, size, kMetaGroup, 0xFFFF, drop)) {
        FReadFailure = meta.GetFactory()->GetReadFailure();
        FReadFailure.offset += TurPreamble::kSize;
        return "Unable to read a header of the file " + Quoted(fileName);
    }
    // The meta elements themselves, not (0002,0000), say where the data set starts.
    dataSetStart = TurPreamble::kSize + size;
    return "";
}

std::string TurDicomFileObject::FLoad(const std::string& fileName, bool wholeFile, bool drop) {
    // Old elements go first: the reading appends to both sets and compares each tag with the last
    // one held.
    Clear();
    FReadFailure = TReadFailure();
    platform::MappedFile file;
    uint32_t start = 0;
    if (std::string error = FLoadFile(fileName, file, start, drop); !error.empty()) return error;
    const iDDE* uid = MetaGroup.Find(tags::TransferSyntaxUID);
    if (uid == nullptr) return "Transfer Syntax UID is not presented for the file " + Quoted(fileName) + " .";
    const std::string uidText = uid->GetText();
    FTransferSyntax = FGetTransferSyntaxCode(uidText);
    if (FTransferSyntax == TransferSyntax::Unknown)
        return "The file " + Quoted(fileName) + " has an unsupported representation type (" + uidText + ") .";
    // The reader takes the byte order from the data set's own transfer syntax, so it is set before
    // the read.
    DataSet.SetTransferSyntax(FTransferSyntax);
    const TurIODFactory reader(FTransferSyntax);
    uint32_t size = static_cast<uint32_t>(std::min<size_t>(file.size() - start, std::numeric_limits<uint32_t>::max()));
    const uint8_t* data = file.data() + start;
    // ReadIOD has to use up every byte. The limit (7FE0,0000) still lets a group length of the
    // pixel data group in and stops the other read at (7FE0,0010).
    const bool read = wholeFile ? reader.GetFactory()->ReadIOD(&DataSet, data, size, drop)
                                : reader.GetFactory()->ReadIODUntil(&DataSet, data, size, tags::PixelData.group, 0x0000, drop);
    if (!read) {
        FReadFailure = reader.GetFactory()->GetReadFailure();
        FReadFailure.offset += start;
        return "Unable to read a content of the file " + Quoted(fileName);
    }
    // Reached only after a success, so a failed load leaves the name and the flag of the last good
    // one.
    FFileName = fileName;
    FPixelData = wholeFile ? DataSet.Find(tags::PixelData) != nullptr : true;
    return "";
}

bool TurDicomFileObject::FBuildMetaGroup() {
    static const uint8_t kVersion[2] = {0x00, 0x01};
    const TurDDEFactory holder(TransferSyntax::ExplicitLittleEndian);
    iDDEFactory& factory = *holder.GetFactory();
    // A UID of the data set, or an element without value when it is absent.
    const auto uidOf = [&](TDicomTag meta, TDicomTag tag) {
        const iDDE* source = DataSet.Find(tag);
        return source != nullptr ? factory.NewDDE(meta, {source->GetText()}) : factory.NewDDE(meta);
    };
    // The elements wait here until all are made, so a failure deletes them and leaves MetaGroup
    // empty. They are listed in tag order because they are appended in this order below.
    std::vector<std::unique_ptr<iDDE>> group;
    group.emplace_back(factory.NewDDE(tags::FileMetaInformationVersion, {TDDEBytes{2, kVersion}}));
    group.emplace_back(uidOf(tags::MediaStorageSOPClassUID, tags::SOPClassUID));
    group.emplace_back(uidOf(tags::MediaStorageSOPInstanceUID, tags::SOPInstanceUID));
    group.emplace_back(factory.NewDDE(tags::TransferSyntaxUID, {DataSet.GetTransferSyntaxUID()}));
    group.emplace_back(factory.NewDDE(tags::ImplementationClassUID, {ImplementationClassUID}));
    group.emplace_back(factory.NewDDE(tags::ImplementationVersionName, {kImplementationVersionName}));
    group.emplace_back(factory.NewDDE(tags::SourceApplicationEntityTitle, {"No AETitle"}));
    uint32_t length = 0;
    for (const auto& element : group) {
        if (element == nullptr) return false;
        // The group length counts the whole encoded elements after it, headers included, and not
        // its own bytes.
        length += element->GetSize();
    }
    std::unique_ptr<iDDE> groupLength(factory.NewDDE(tags::FileMetaInformationGroupLength, {length}));
    if (groupLength == nullptr) return false;
    for (auto& element : group) MetaGroup.Add(element.release());
    // Insert puts (0002,0000) in front of the elements just appended.
    MetaGroup.Insert(groupLength.release());
    return true;
}

bool TurDicomFileObject::Save(const std::string& fileName, bool buffered) {
    platform::AtomicFile file(fileName);
    if (!file.create()) return false;
    // A failure of our own ends with errno telling it, as one of the file's does.
    const auto fail = [&](int error) {
        file.discard();
        // errno is set after the discard, which may make system calls that change it.
        errno = error;
        return false;
    };
    // A group built here stays in MetaGroup, so a second Save writes it again as it is.
    if (MetaGroup.IsEmpty() && !FBuildMetaGroup()) return fail(EINVAL);
    // Taken after the group is built, or its bytes would be missing from the size.
    const size_t metaSize = MetaGroup.GetSize();
    const size_t size = TurPreamble::kSize + metaSize + DataSet.GetSize();
    // Both ways of saving share this, which keeps their bytes the same. It relies on each set
    // writing exactly as many bytes as its GetSize tells, as out carries no end.
    const auto fill = [&](uint8_t* out) {
        TurPreamble::WriteDefault(out);
        MetaGroup.WriteToBuffer(out + TurPreamble::kSize);
        DataSet.WriteToBuffer(out + TurPreamble::kSize + metaSize);
    };
    if (buffered) {
        std::vector<uint8_t> buffer;
        try {
            buffer.resize(size);
        } catch (const std::bad_alloc&) {
            return fail(ENOMEM);
        }
        fill(buffer.data());
        if (!file.write(buffer.data(), buffer.size())) return false;
    } else {
        uint8_t* view = file.map(size);
        if (view == nullptr) return false;
        fill(view);
    }
    return file.commit();
}

}  // namespace NUV_dicom
