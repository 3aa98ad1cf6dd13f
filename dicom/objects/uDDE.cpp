/*
 * Formats tags, lengths and dictionary names as text and instantiates the element classes. The
 * accessors of TurDDE call these functions, so each element class shares one set of formats. The
 * explicit instantiations compile the non-template members of the listed header and value pairs
 * here, so a pair that does not fit together fails in this file.
 */
#include "dicom/objects/uDDE.h"

#include <cinttypes>
#include <cstdio>

#include "dicom/objects/uDDEInfoTable.h"
#include "dicom/objects/uDDESet.h"
#include "dicom/objects/uFrames.h"

namespace NUV_dicom {

std::string FormatWord(uint16_t value) {
    char text[8];
    // The width pads to four digits, so 0x28 gives 0028; a uint16_t never needs more, which with
    // the terminator fits the buffer.
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
    return text;
}

std::string FormatTag(uint16_t group, uint16_t element) { return FormatWord(group) + "," + FormatWord(element); }

std::string FormatTag(const void* rawLittleEndian) {
    // Bytes 28 00 10 00 give 0x00280010, and the casts split it into 0028 and 0010. Big-endian
    // bytes would print with each half swapped.
    const uint32_t tag = GetTagLEV(rawLittleEndian);
    return FormatTag(static_cast<uint16_t>(tag >> 16), static_cast<uint16_t>(tag));
}

std::string FormatLength(uint32_t length) {
    // The undefined length is a marker, not a byte count, so it must not print as 4294967295.
    return length == kUndefinedLength ? "FFFFFFFFh" : std::to_string(length);
}

std::string FormatShortLength(uint16_t length) { return std::to_string(length); }

std::string ElementName(uint16_t group, uint16_t element) {
    // GetInfo returns a record even for private or unknown tags, so the pointer needs no null
    // check.
    const NUV_dicom::DDE_INFO* info = NUV_dicom::DDEInfoTable().GetInfo(group, element);
    const std::string name = info->name != nullptr ? info->name : "";
    return NUV_dicom::VMRetired(info->VM) ? "RETIRED - " + name : name;
}

// Every element class the factories build: six header forms by value class.
template class TurDDE<TurItemHeader<TurLEV>, TurValueNull>;
template class TurDDE<TurItemHeader<TurBEV>, TurValueNull>;
template class TurDDE<TurItemHeader<TurLEV>, TurDDEItemValue>;
template class TurDDE<TurItemHeader<TurBEV>, TurDDEItemValue>;
template class TurDDE<TurItemHeader<TurLEV>, TurDDESequenceValue>;
template class TurDDE<TurLongHeader<TurLEV>, TurDDESequenceValue>;
template class TurDDE<TurLongHeader<TurBEV>, TurDDESequenceValue>;
template class TurDDE<TurLongHeader<TurLEV>, TurEPDValue>;
template class TurDDE<TurItemHeader<TurLEV>, TurCharArray>;
template class TurDDE<TurShortHeader<TurLEV>, TurCharArray>;
template class TurDDE<TurShortHeader<TurBEV>, TurCharArray>;
template class TurDDE<TurItemHeader<TurLEV>, TurCVArray<char, TurLEV>>;
template class TurDDE<TurLongHeader<TurLEV>, TurCVArray<char, TurLEV>>;
template class TurDDE<TurShortHeader<TurLEV>, TurCVArray<char, TurLEV>>;
// Single bytes have no order, so char and uint8_t arrays stay TurLEV even under a big-endian
// header; wider numbers follow the header's order.
template class TurDDE<TurLongHeader<TurBEV>, TurCVArray<char, TurLEV>>;
template class TurDDE<TurShortHeader<TurBEV>, TurCVArray<char, TurLEV>>;
template class TurDDE<TurItemHeader<TurLEV>, TurCVArray<uint8_t, TurLEV>>;
template class TurDDE<TurLongHeader<TurLEV>, TurCVArray<uint8_t, TurLEV>>;
template class TurDDE<TurLongHeader<TurBEV>, TurCVArray<uint8_t, TurLEV>>;
template class TurDDE<TurItemHeader<TurLEV>, TurCVArray<uint16_t, TurLEV>>;
template class TurDDE<TurLongHeader<TurLEV>, TurCVArray<uint16_t, TurLEV>>;
template class TurDDE<TurShortHeader<TurLEV>, TurCVArray<uint16_t, TurLEV>>;
template class TurDDE<TurLongHeader<TurBEV>, TurCVArray<uint16_t, TurBEV>>;
template class TurDDE<TurShortHeader<TurBEV>, TurCVArray<uint16_t, TurBEV>>;
template class TurDDE<TurItemHeader<TurLEV>, TurCVArray<uint32_t, TurLEV>>;
template class TurDDE<TurLongHeader<TurLEV>, TurCVArray<uint32_t, TurLEV>>;
template class TurDDE<TurLongHeader<TurBEV>, TurCVArray<uint32_t, TurBEV>>;
#define NUV_NUMERIC_ELEMENTS(T)                                  \
    template class TurDDE<TurItemHeader<TurLEV>, TurCVSingle<T, TurLEV>>;  \
    template class TurDDE<TurShortHeader<TurLEV>, TurCVSingle<T, TurLEV>>; \
    template class TurDDE<TurShortHeader<TurBEV>, TurCVSingle<T, TurBEV>>;
// Each line makes three classes for its type; the value's byte order matches the header's in all
// three.
NUV_NUMERIC_ELEMENTS(uint16_t)
NUV_NUMERIC_ELEMENTS(int16_t)
NUV_NUMERIC_ELEMENTS(uint32_t)
NUV_NUMERIC_ELEMENTS(int32_t)
NUV_NUMERIC_ELEMENTS(float)
NUV_NUMERIC_ELEMENTS(double)
#undef NUV_NUMERIC_ELEMENTS

}  // namespace NUV_dicom
