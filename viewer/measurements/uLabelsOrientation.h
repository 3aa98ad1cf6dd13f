#pragma once
// The patient-orientation letters at the edges of a shown image: L and R
// (patient left and right), H and F (head and foot), A and P (anterior and
// posterior), found from the image's row and column direction cosines and
// turned and mirrored with the display. Each letter is a 12 x 12 glyph
// ("L_ORIGINAL", ...) copied into a square near the middle of its edge; two
// letters on one edge stand side by side (top and bottom) or one above the
// other (left and right). Drawing goes through a small target interface
// that the canvas implements.
//
// One object serves every show port; a port's destructor deletes it and the
// next draw makes it again (SharedLabelsOrientation).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "viewer/pixels/TRect.h"
#include "viewer/packages/uRecordNames.h"

namespace viewer {

class TyxPixelsBuffer;

// The canvas image the letters are painted on.
class TyxGlyphTarget {
public:
    virtual int32_t GetImageWidth() = 0;
    virtual int32_t GetImageHeight() = 0;
    // Copies the square (0, 0, 12, 12) of the named glyph into the rectangle.
    virtual void CopyGlyph(const std::string& glyph, const TRect& target) = 0;

protected:
    ~TyxGlyphTarget() = default;
};

class TyxLabelsOrientation {
public:
    // Side codes.
    enum : int32_t { kNone = 0, kTop = 1, kRight = 2, kBottom = 3, kLeft = 4 };

    // Where each letter goes.
    struct Sides {
        int32_t L = kNone, R = kNone, H = kNone, F = kNone, A = kNone, P = kNone;
        friend bool operator==(const Sides&, const Sides&) = default;
    };
    // One glyph to copy.
    struct Placement {
        std::string glyph;
        TRect target;
        friend bool operator==(const Placement&, const Placement&) = default;
    };

    // Paints the letters of the record's directions, as the buffer shows the
    // image, on the target; nothing when any of them is null.
    void Draw(const TeqDICOMFileInfo* record, TyxGlyphTarget* target, const TyxPixelsBuffer* buffer);

    // 1 above 0.6, -1 below -0.6, else 0: the component of the normalised
    // vector on the axis 'x', 'y' or 'z' (0 for a zero vector).
    static int32_t GetDirectionSign(const std::array<float, 3>& vector, char axis);
    // No letter when either direction is exactly (0, 0, 0).
    static Sides SidesFromDirections(const std::array<float, 3>& row, const std::array<float, 3>& column);
    // The sides as the display turns and flips them (the buffer's flags).
    static Sides ApplyDisplayState(Sides sides, bool turn90, bool turn270, bool flipRows, bool flipColumns);
    // The glyphs and their squares on an image of width x height, edges in
    // the order top, right, bottom, left.
    static std::vector<Placement> Place(const Sides& sides, int32_t width, int32_t height);
};

// The one object of the program, made on first use.
TyxLabelsOrientation* SharedLabelsOrientation();
// Deletes it; the next SharedLabelsOrientation makes a new one.
void DeleteSharedLabelsOrientation();

}  // namespace viewer
