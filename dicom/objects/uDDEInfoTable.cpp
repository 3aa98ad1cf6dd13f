#include "dicom/objects/uDDEInfoTable.h"

#include <mutex>
#include <vector>

namespace NUV_dicom {
namespace {

constexpr uint32_t kSingleValue = (1u << 8) | 1u;  // minimum 1, maximum 1, current

const DDE_INFO kPrivateCreator{"LO", kSingleValue, "Private Creater Data Element"};
const DDE_INFO kPrivateData{"UN", kSingleValue, "Private Data Element"};
const DDE_INFO kNotFound{"UN", kSingleValue, "UNKNOWN"};

std::vector<DDE_GROUP_INFO>& groupIndex() {
    static std::vector<DDE_GROUP_INFO> index;
    return index;
}

// One entry per run of rows that share a group. The row after the last one is
// the terminator (FFFF,FFFF), which ends the last run.
void fillGroupIndex() {
    auto& index = groupIndex();
    index.reserve(50);  // the table has 50 groups; look-ups never allocate
    bool open = false;
    DDE_GROUP_INFO run{};
    for (int i = 0; i < kDDETableRows; ++i) {
        const bool sameAsNext = kDDETable[i].group == kDDETable[i + 1].group;
        if (sameAsNext && !open) {
            open = true;
            run = DDE_GROUP_INFO{kDDETable[i].group, i, 0};
        } else if (!sameAsNext && open) {
            run.end = i + 1;
            index.push_back(run);
            open = false;
        }
    }
}

}  // namespace

DDEInfoTable::DDEInfoTable() {
    static std::once_flag filled;
    std::call_once(filled, fillGroupIndex);
}

int DDEInfoTable::FindGroup(uint16_t group) const {
    if ((group >> 8) == 0x50) group = 0x5000;       // curves repeat in 50xx
    else if ((group >> 8) == 0x60) group = 0x6000;  // overlays repeat in 60xx
    const auto& index = groupIndex();
    for (size_t i = 0; i < index.size(); ++i)
        if (index[i].group == group) return static_cast<int>(i);
    return -1;
}

std::span<const DDE_GROUP_INFO> DDEInfoTable::Groups() const { return groupIndex(); }

const DDE_INFO* DDEInfoTable::GetInfo(uint16_t group, uint16_t element) const {
    if (group & 1) return (element >= 0x0010 && element <= 0x00FF) ? &kPrivateCreator : &kPrivateData;
    const int position = FindGroup(group);
    if (position < 0) return &kNotFound;
    if (group == 0x0020 && (element >> 8) == 0x31) element = 0x3100;  // Source Image IDs repeat in 31xx
    const DDE_GROUP_INFO& run = groupIndex()[static_cast<size_t>(position)];
    for (int row = run.first; row < run.end; ++row)
        if (kDDETable[row].element == element) return &kDDETable[row].info;
    return &kNotFound;
}

}  // namespace NUV_dicom
