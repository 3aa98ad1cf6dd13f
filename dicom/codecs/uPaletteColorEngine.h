#pragma once
// Palette colour lookup tables (red, green, blue) that the image converter
// holds for PALETTE COLOR pixel data. No conversion goes through them yet.
#include <cstdint>
#include <memory>
#include <vector>

namespace NUV_dicom {

struct TojPaletteColorLookupTable {
    // The descriptor of a palette table, and its entries.
    uint32_t entries = 0;
    uint32_t firstMapped = 0;
    uint32_t bitsPerEntry = 0;
    std::vector<uint16_t> data;
};

class TojPaletteColorEngine {
public:
    TojPaletteColorLookupTable& Red() const { return *FRed; }
    TojPaletteColorLookupTable& Green() const { return *FGreen; }
    TojPaletteColorLookupTable& Blue() const { return *FBlue; }

private:
    std::unique_ptr<TojPaletteColorLookupTable> FRed = std::make_unique<TojPaletteColorLookupTable>();
    std::unique_ptr<TojPaletteColorLookupTable> FGreen = std::make_unique<TojPaletteColorLookupTable>();
    std::unique_ptr<TojPaletteColorLookupTable> FBlue = std::make_unique<TojPaletteColorLookupTable>();
};

}  // namespace NUV_dicom
