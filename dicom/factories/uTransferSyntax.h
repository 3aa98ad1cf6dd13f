#pragma once
// Transfer-syntax codes: every encoding-dependent choice of the library is
// made by this small number, never by the UID text. Other subsystems store
// and pass the numbers on, so they are part of the interface. The UID of a
// code is TransferSyntaxUID (dicom/objects/uIOD.h).
#include <cstdint>
#include <string_view>

namespace NUV_dicom {

namespace TransferSyntax {
inline constexpr uint8_t Unknown = 0;
inline constexpr uint8_t ImplicitLittleEndian = 1;
inline constexpr uint8_t ExplicitLittleEndian = 2;
inline constexpr uint8_t ExplicitBigEndian = 3;
// 4 is not assigned.
inline constexpr uint8_t JpegLossless = 5;
inline constexpr uint8_t Rle = 6;
inline constexpr uint8_t JpegBaseline = 7;
}  // namespace TransferSyntax

// The code of a transfer syntax UID, after trimming characters up to the
// blank (the NUL pad of an even-length value among them) from both ends;
// 0 for every UID the library does not read.
uint8_t TransferSyntaxCode(std::string_view uid);

}  // namespace NUV_dicom
