// dicomtool convert FILE OUT CODE: reads FILE, converts its data set into
// the transfer syntax of CODE (1 implicit VR little endian, 2 explicit VR
// little endian, 3 explicit VR big endian, 5 JPEG lossless, 6 RLE, 7 JPEG
// baseline) and saves it as OUT. The file meta information is FILE's with
// (0002,0010) naming the new transfer syntax, this library as the
// implementation that wrote the file, and its group length made again.
#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "Command.h"
#include "dicom/factories/uFactoryHolders.h"
#include "dicom/factories/uFileObject.h"
#include "dicom/factories/uTransferSyntax.h"

namespace {

using namespace NUV_dicom;

int Fail(const std::string& message) {
    std::cerr << "dicomtool convert: " << message << '\n';
    return 1;
}

// The code of an argument, or 0 when it names no transfer syntax a file can be written in.
uint8_t CodeOf(const std::string& text) {
    if (text.size() != 1) return TransferSyntax::Unknown;
    const uint8_t code = static_cast<uint8_t>(text[0] - '0');
    return TransferSyntaxUID(code).empty() ? TransferSyntax::Unknown : code;
}

// Replaces the element of the tag in a meta group by a new one of the text.
bool Put(TurIOD& meta, iDDEFactory& factory, TDicomTag tag, const std::string& text) {
    iDDE* made = factory.NewDDE(tag, {text});
    if (made == nullptr) return false;
    meta.RemoveTag(tag);
    meta.Insert(made);
    return true;
}

// The source's meta group for a file of the code: (0002,0010) names it,
// (0002,0012) and (0002,0013) name this library, and (0002,0000) counts
// the group's elements after it.
bool MakeMetaGroup(const TurIOD& source, TurIOD& meta, uint8_t code) {
    const TurDDEFactory holder(TransferSyntax::ExplicitLittleEndian);
    iDDEFactory& factory = *holder.GetFactory();
    for (iDDE* element : source.FElements) {
        iDDE* copy = factory.CopyDDE(element);
        if (copy == nullptr) return false;
        meta.Insert(copy);
    }
    if (!Put(meta, factory, tags::TransferSyntaxUID, TransferSyntaxUID(code)) ||
        !Put(meta, factory, tags::ImplementationClassUID, TurDicomFileObject::ImplementationClassUID) || !Put(meta, factory, tags::ImplementationVersionName, TurDicomFileObject::kImplementationVersionName))
        return false;
    meta.RemoveTag(tags::FileMetaInformationGroupLength);
    uint32_t length = 0;
    for (const iDDE* element : meta.FElements)
        if (element->GetGroup() == tags::FileMetaInformationGroupLength.group) length += element->GetSize();
    iDDE* groupLength = factory.NewDDE(tags::FileMetaInformationGroupLength, {length});
    if (groupLength == nullptr) return false;
    meta.Insert(groupLength);
    return true;
}

int runConvert(const dicomtool::Args& args) {
    if (args.size() != 3) return dicomtool::usageError("convert");
    const uint8_t code = CodeOf(args[2]);
    if (code == TransferSyntax::Unknown)
        return Fail("\"" + args[2] + "\" is not a transfer-syntax code (1, 2, 3, 5, 6 or 7)");
    TurDicomFileObject source;
    if (const std::string error = source.Load(args[0]); !error.empty()) return Fail(error);

    TurDicomFileObject target;
    target.DataSet.SetTransferSyntax(code);
    const TurIODFactory converter(code);
    if (!converter.GetFactory()->CopyIOD(&target.DataSet, &source.DataSet)) {
        // The copy ends at the element it could not convert, with an empty
        // one of its tag in its place: the last one, as the copy goes in tag order.
        const iDDE* failed = target.DataSet.GetLast();
        return Fail("the data set of " + args[0] + " cannot be converted into transfer syntax " + args[2] + " (" +
                    TransferSyntaxUID(code) + ")" +
                    (failed != nullptr ? ": element (" + failed->GetTagText() + ") cannot be converted" : ""));
    }
    if (!MakeMetaGroup(source.MetaGroup, target.MetaGroup, code))
        return Fail("the file meta information of " + args[0] + " cannot be made again");
    if (!target.Save(args[1], false)) return Fail("cannot save " + args[1] + ": " + std::strerror(errno));
    return 0;
}

const dicomtool::Command reg{"convert", "FILE OUT CODE", runConvert};

}  // namespace
