// dicomtool dict GGGG EEEE: one data-dictionary look-up.
#include <cstdio>
#include <iostream>
#include <string>

#include "Command.h"
#include "dicom/objects/uDDEInfoTable.h"

namespace {

// Folds the digits in from the left, upper or lower case: "7fe0" gives 0x7FE0 and a short "10"
// gives 0x0010. On failure value keeps what it held.
bool parseHex16(const std::string& text, uint16_t& value) {
    // At most four digits keep parsed within 0xFFFF, so the narrowing cast below loses nothing.
    if (text.empty() || text.size() > 4) return false;
    unsigned long parsed = 0;
    for (char c : text) {
        const int digit = (c >= '0' && c <= '9') ? c - '0'
                        : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        // A sign, a blank or the x of "0x10" ends the parse here.
        if (digit < 0) return false;
        parsed = parsed * 16 + static_cast<unsigned long>(digit);
    }
    value = static_cast<uint16_t>(parsed);
    return true;
}

int runDict(const dicomtool::Args& args) {
    uint16_t group = 0, element = 0;
    // The count is tested first, so neither argument is read unless both exist.
    if (args.size() != 2 || !parseHex16(args[0], group) || !parseHex16(args[1], element))
        return dicomtool::usageError("dict");
    const NUV_dicom::DDE_INFO* info = NUV_dicom::DDEInfoTable().GetInfo(group, element);
    // One tab-separated line: VR, lowest and highest multiplicity, 1 if retired or else 0, name.
    std::cout << info->VR << '\t' << NUV_dicom::VMMinimum(info->VM) << '\t' << NUV_dicom::VMMaximum(info->VM) << '\t'
              << (NUV_dicom::VMRetired(info->VM) ? 1 : 0) << '\t' << info->name << '\n';
    return 0;
}

const dicomtool::Command reg{"dict", "GGGG EEEE", runDict};

}  // namespace
