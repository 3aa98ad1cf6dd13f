// dicomtool dicomdir FILE: the record tree of a DICOMDIR, one record a line,
// indented two blanks a level: the type text, then each key as
// GGGG,EEEE=text, tab-separated; last line records<TAB>N.
// dicomtool dicomdir-copy IN OUT: reads a DICOMDIR and saves it as OUT.
#include <iostream>
#include <string>

#include "Command.h"
#include "catalogue/uDirRecSequence.h"
#include "dicom/factories/uFileObject.h"

namespace {

using namespace NUV_dicom;

// The elements after the four leading ones, delimiters left out.
std::string KeysOf(const TurDirectoryRecord& record) {
    std::string keys;
    for (const iDDE* element : record.FKeys->FElements) {
        const uint32_t tag = element->GetTag();
        if (tag <= tags::DirectoryRecordType.Value() || (tag >> 16) == 0xFFFE) continue;
        keys += '\t' + element->GetTagText() + '=' + element->GetText();
    }
    return keys;
}

template <class R>
void Print(R& record, int depth, uint32_t& count) {
    ++count;
    std::cout << std::string(static_cast<size_t>(depth) * 2, ' ') << record.GetRecordType() << KeysOf(record) << '\n';
    record.ForEachList([&](auto& list) {
        for (auto* child : list) Print(*child, depth + 1, count);
    });
}

// Loads FILE into a DICOMDIR object; prints the load error and gives false.
bool Load(const std::string& name, TurDicomFileObject& file) {
    const std::string error = file.Load(name);
    if (error.empty()) return true;
    std::cout << error << '\n';
    return false;
}

int runDicomDir(const dicomtool::Args& args) {
    if (args.size() != 1) return dicomtool::usageError("dicomdir");
    TurDicomFileObject file;
    if (!Load(args[0], file)) return 1;
    TurDicomDirObject dicomdir(file, {});
    uint32_t count = 0;
    dicomdir.FGeneralDirectoryInfo->FRecords.ForEachList([&](auto& list) {
        for (auto* record : list) Print(*record, 0, count);
    });
    std::cout << "records\t" << count << '\n';
    return 0;
}

int runDicomDirCopy(const dicomtool::Args& args) {
    if (args.size() != 2) return dicomtool::usageError("dicomdir-copy");
    TurDicomFileObject file;
    if (!Load(args[0], file)) return 1;
    TurDicomDirObject dicomdir(file, {});
    const std::string error = dicomdir.Save(args[1]);
    if (error.empty()) return 0;
    std::cout << error << '\n';
    return 1;
}

const dicomtool::Command reg{"dicomdir", "FILE", runDicomDir};
const dicomtool::Command regCopy{"dicomdir-copy", "IN OUT", runDicomDirCopy};

}  // namespace
