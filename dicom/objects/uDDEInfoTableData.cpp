// Placeholder rows until the generated table lands; regenerate with
// tools/gen_dictionary.py.
#include "dicom/objects/uDDEInfoTable.h"

namespace kwd {

// Rows ascend by tag and a group's rows stand together, because the group index is built by
// comparing each row's group with the next one's. In the second info field, 0x0101 means minimum
// 1, maximum 1 and not retired. The names are Windows-1252 bytes: \x92 is the apostrophe, and its
// escape ends there only because the s after it is no hexadecimal digit. A following letter from a
// to f would be read into it.
const DDE_ENTRY kDDETable[] = {
    {0x0000, 0x0000, {"UL", 0x0101, "Group Length"}},
    {0x0000, 0x0002, {"UI", 0x0101, "Affected SOP Class UID"}},
    {0x0002, 0x0000, {"UL", 0x0101, "File Meta Information Group Length"}},
    {0x0002, 0x0001, {"OB", 0x0101, "File Meta Information Version"}},
    {0x0002, 0x0002, {"UI", 0x0101, "Media Storage SOP Class UID"}},
    {0x0002, 0x0003, {"UI", 0x0101, "Media Storage SOP Instance UID"}},
    {0x0002, 0x0010, {"UI", 0x0101, "Transfer Syntax UID"}},
    {0x0002, 0x0012, {"UI", 0x0101, "Implementation Class UID"}},
    {0x0002, 0x0013, {"SH", 0x0101, "Implementation Version Name"}},
    {0x0002, 0x0016, {"AE", 0x0101, "Source Application Entity Title"}},
    {0x0008, 0x0016, {"UI", 0x0101, "SOP Class UID"}},
    {0x0008, 0x0018, {"UI", 0x0101, "SOP Instance UID"}},
    {0x0008, 0x0020, {"DA", 0x0101, "Study Date"}},
    {0x0008, 0x0060, {"CS", 0x0101, "Modality"}},
    {0x0010, 0x0010, {"PN", 0x0101, "Patient\x92s Name"}},
    {0x0010, 0x0020, {"LO", 0x0101, "Patient ID"}},
    {0x0020, 0x000D, {"UI", 0x0101, "Study Instance UID"}},
    {0x0020, 0x000E, {"UI", 0x0101, "Series Instance UID"}},
    {0x0028, 0x0002, {"US", 0x0101, "Samples per Pixel"}},
    {0x0028, 0x0004, {"CS", 0x0101, "Photometric Interpretation"}},
    {0x0028, 0x0008, {"IS", 0x0101, "Number of Frames"}},
    {0x0028, 0x0010, {"US", 0x0101, "Rows"}},
    {0x0028, 0x0011, {"US", 0x0101, "Columns"}},
    {0x0028, 0x0100, {"US", 0x0101, "Bits Allocated"}},
    {0x0028, 0x0101, {"US", 0x0101, "Bits Stored"}},
    {0x0028, 0x0102, {"US", 0x0101, "High Bit"}},
    {0x0028, 0x0103, {"US", 0x0101, "Pixel Representation"}},
    {0x7FE0, 0x0000, {"UL", 0x0101, "Group Length"}},
    {0x7FE0, 0x0010, {"OW", 0x0101, "Pixel Data"}},
    {0xFFFE, 0xE000, {"no", 0x0101, "Item"}},
    {0xFFFE, 0xE00D, {"no", 0x0101, "Item Delimitation Item"}},
    {0xFFFE, 0xE0DD, {"no", 0x0101, "Sequence Delimitation Item"}},
    {0xFFFF, 0xFFFF, {"", 0, "error"}},
};

// Leaves out the terminator: 33 array entries give 32 rows. A loop over the rows may therefore
// read row i + 1, which for i = 31 is the terminator.
const int kDDETableRows = static_cast<int>(sizeof(kDDETable) / sizeof(kDDETable[0])) - 1;

}  // namespace kwd
