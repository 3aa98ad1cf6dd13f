#pragma once
// The demonstration file set, each series in its own sub-folder of DIR:
//   SE000001  CT scout: one coronal image (ORIGINAL\PRIMARY\LOCALIZER) that
//             crosses every axial slice;
//   SE000002  CT axial: 40 slices of 512 x 512, 16-bit, rescale -1024,
//             0.7 mm pixels, 5 mm apart, windows 40/400 and -600/1500;
//   SE000003  MR sagittal: 20 slices of 256 x 256, JPEG lossless;
//   SE000004  (MakeStack only) CT axial: small 64 x 64 slices 1 mm apart,
//             each with a modality lookup table (the identity), each slice
//             a picture of its own.
// The images are drawn phantoms (body, lungs, heart, spine and a nodule; a
// head with its skull and ventricles). The makers throw std::runtime_error
// when a file cannot be made.
#include <string>

namespace demoset {

// The chest patient: the scout and the axial series.
void MakeChest(const std::string& dir);
// The head patient: the sagittal MR series.
void MakeHead(const std::string& dir);
// A third patient with one series of `count` small slices.
void MakeStack(const std::string& dir, int count);
// Catalogues the folder: its DICOMDIR and "StatInfo.dat". An error text,
// empty on success.
std::string Catalogue(const std::string& dir);

}  // namespace demoset
