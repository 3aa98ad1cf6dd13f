/*
 * Works out which patient side lies at which edge of the displayed image and draws the matching
 * letters there. Draw takes the sides from the record's row and column directions, turns and
 * mirrors them as the buffer is displayed, and has Place choose a square for each glyph. Side
 * codes run clockwise from 1 at the top to 4 at the left, and the turning arithmetic depends on
 * that order. One shared instance is made on demand.
 */
#include "viewer/measurements/uLabelsOrientation.h"

#include <cmath>
#include <memory>
#include <tuple>

#include "viewer/pixels/uPixelsBuffer.h"

namespace viewer {

namespace {

using Sides = TyxLabelsOrientation::Sides;

// A function-local static is built at first use, so the slot is ready whenever either shared
// function is called.
std::unique_ptr<TyxLabelsOrientation>& SharedSlot() {
    static std::unique_ptr<TyxLabelsOrientation> shared;
    return shared;
}

bool IsZero(const std::array<float, 3>& v) { return v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f; }

// Sets the pair to (positive, negative) for sign 1 and the other way round for -1.
void Assign(int32_t sign, int32_t& first, int32_t& second, int32_t positive, int32_t negative) {
    if (sign > 0) {
        first = positive;
        second = negative;
    } else if (sign < 0) {
        first = negative;
        second = positive;
    }
}

// Maps the six sides one by one on a copy, so the caller's record keeps its values.
template <typename Map>
Sides Each(Sides s, Map map) {
    for (int32_t* side : {&s.L, &s.R, &s.H, &s.F, &s.A, &s.P}) *side = map(*side);
    return s;
}

using K = TyxLabelsOrientation;

Sides MirrorLeftRight(const Sides& s) {
    return Each(s, [](int32_t v) { return v == K::kLeft ? K::kRight : v == K::kRight ? K::kLeft : v; });
}
Sides MirrorTopBottom(const Sides& s) {
    return Each(s, [](int32_t v) { return v == K::kTop ? K::kBottom : v == K::kBottom ? K::kTop : v; });
}
// Top to left, right to top, bottom to right, left to bottom.
Sides TurnBack(const Sides& s) {
    // One step anticlockwise is code minus one; only the top has to wrap, from 1 to 4.
    return Each(s, [](int32_t v) { return v == K::kNone ? v : v == K::kTop ? K::kLeft : v - 1; });
}
// Top to right, right to bottom, bottom to left, left to top.
Sides TurnOn(const Sides& s) {
    return Each(s, [](int32_t v) { return v == K::kNone ? v : v == K::kLeft ? K::kTop : v + 1; });
}

// Two steps round the clockwise codes: 1 gives 3 and 4 gives 2.
int32_t Opposite(int32_t side) { return side == K::kNone ? side : (side + 1) % 4 + 1; }

}  // namespace

// The sign of the direction along one axis, or 0 when it leans too little. (0.9, 0.3, 0) gives x
// 0.95 and y 0.32 after scaling, so only x counts. (1, 1, 0) gives 0.71 for both, and two letters
// then share an edge. Three components above 0.6 cannot occur in a unit vector, so one direction
// names at most two axes.
int32_t TyxLabelsOrientation::GetDirectionSign(const std::array<float, 3>& v, char axis) {
    const double length = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
    // The negated test also catches a NaN length, which would pass a plain comparison with zero.
    if (!(length > 0.0) || !std::isfinite(length)) return 0;
    const int index = axis == 'x' ? 0 : axis == 'y' ? 1 : 2;
    const double component = v[size_t(index)] / length;
    return component > 0.6 ? 1 : component < -0.6 ? -1 : 0;
}

Sides TyxLabelsOrientation::SidesFromDirections(const std::array<float, 3>& row, const std::array<float, 3>& column) {
    Sides s;
    // With one direction absent no side is set at all, rather than half of them.
    if (IsZero(row) || IsZero(column)) return s;
    // Patient x grows to the left, y to the back and z to the head. An axial slice with row
    // (1,0,0) and column (0,1,0) therefore gets L at the right, R at the left, A at the top and P
    // at the bottom.
    Assign(GetDirectionSign(row, 'x'), s.L, s.R, kRight, kLeft);
    Assign(GetDirectionSign(row, 'y'), s.A, s.P, kLeft, kRight);
    Assign(GetDirectionSign(row, 'z'), s.H, s.F, kRight, kLeft);
    // The column comes second: where both directions lean along the same axis, its answer replaces
    // the row's.
    Assign(GetDirectionSign(column, 'x'), s.L, s.R, kBottom, kTop);
    Assign(GetDirectionSign(column, 'y'), s.A, s.P, kTop, kBottom);
    Assign(GetDirectionSign(column, 'z'), s.H, s.F, kBottom, kTop);
    return s;
}

Sides TyxLabelsOrientation::ApplyDisplayState(Sides s, bool turn90, bool turn270, bool flipRows, bool flipColumns) {
    // Both flips together are a half turn, so turn270 with both flips (0111) equals turn90 alone
    // (1000); the other paired cases match likewise. With turn90 the axial L moves from right to
    // top. The default covers no flag as well as both turns set together.
    const int key = (turn90 ? 8 : 0) | (turn270 ? 4 : 0) | (flipRows ? 2 : 0) | (flipColumns ? 1 : 0);
    switch (key) {
        case 0b0001: return MirrorLeftRight(s);
        case 0b0010: return MirrorTopBottom(s);
        case 0b0011: return MirrorLeftRight(MirrorTopBottom(s));
        case 0b1000:
        case 0b0111: return TurnBack(s);
        case 0b1010:
        // The turn must come before the mirror: a top letter goes to the left and stays there,
        // while the reverse order would put it at the right.
        case 0b0101: return MirrorTopBottom(TurnBack(s));
        case 0b1001:
        case 0b0110: return MirrorLeftRight(TurnBack(s));
        case 0b0100:
        case 0b1011: return TurnOn(s);
        default: return s;
    }
}

std::vector<TyxLabelsOrientation::Placement> TyxLabelsOrientation::Place(const Sides& s, int32_t width,
                                                                          int32_t height) {
    // first and second glyph of each edge, indexed by side code.
    std::array<const char*, 5> first{}, second{};
    if (s.L != kNone) first[size_t(s.L)] = "L_ORIGINAL";
    // R is placed opposite L rather than read from its own field, as F and P are below, so a pair
    // always faces each other.
    if (Opposite(s.L) != kNone) first[size_t(Opposite(s.L))] = "R_ORIGINAL";
    // H and F, then A and P: the first free place of the one side, the same
    // place on the other.
    for (const auto& [side, glyph, other] : {std::tuple{s.H, "H_ORIGINAL", "F_ORIGINAL"},
                                             std::tuple{s.A, "A_ORIGINAL", "P_ORIGINAL"}}) {
        if (side == kNone) continue;
        // Tested before either write, so both letters of a pair take the same rank. With L and A
        // both at the right, that edge reads L, A and the left one R, P.
        const bool free = first[size_t(side)] == nullptr;
        (free ? first : second)[size_t(side)] = glyph;
        (free ? first : second)[size_t(Opposite(side))] = other;
    }

    // Squares are 12 pixels wide and high, 5 pixels in from the edge. In a 512 wide image a lone
    // top letter spans x 250 to 262, and a pair spans 244 to 256 and 256 to 268. Pairs at the left
    // and right edges are stacked instead.
    const int32_t W = width, H = height, cx = W / 2, cy = H / 2;
    // [side][0: one letter, 1: first of two, 2: second of two]
    const TRect squares[5][3] = {
        {},
        {{cx - 6, 5, cx + 6, 17}, {cx - 12, 5, cx, 17}, {cx, 5, cx + 12, 17}},
        {{W - 17, cy - 6, W - 5, cy + 6}, {W - 17, cy - 12, W - 5, cy}, {W - 17, cy, W - 5, cy + 12}},
        {{cx - 6, H - 17, cx + 6, H - 5}, {cx - 12, H - 17, cx, H - 5}, {cx, H - 17, cx + 12, H - 5}},
        {{5, cy - 6, 17, cy + 6}, {5, cy - 12, 17, cy}, {5, cy, 17, cy + 12}},
    };
    std::vector<Placement> placements;
    for (const int32_t side : {kTop, kRight, kBottom, kLeft}) {
        const char* a = first[size_t(side)];
        const char* b = second[size_t(side)];
        if (a != nullptr && b != nullptr) {
            placements.push_back({a, squares[side][1]});
            placements.push_back({b, squares[side][2]});
        } else if (a != nullptr || b != nullptr) {
            placements.push_back({a != nullptr ? a : b, squares[side][0]});
        }
    }
    return placements;
}

void TyxLabelsOrientation::Draw(const TeqDICOMFileInfo* record, TyxGlyphTarget* target,
                                const TyxPixelsBuffer* buffer) {
    if (record == nullptr || target == nullptr || buffer == nullptr) return;
    const Sides sides = ApplyDisplayState(SidesFromDirections(record->RowCosines, record->ColumnCosines),
                                          buffer->GetTurn90(), buffer->GetTurn270(), buffer->GetFlipRows(),
                                          buffer->GetFlipColumns());
    for (const Placement& p : Place(sides, target->GetImageWidth(), target->GetImageHeight()))
        target->CopyGlyph(p.glyph, p.target);
}

// The slot keeps ownership. The pointer is good until DeleteSharedLabelsOrientation, after which
// the next call makes a new instance.
TyxLabelsOrientation* SharedLabelsOrientation() {
    auto& shared = SharedSlot();
    if (shared == nullptr) shared = std::make_unique<TyxLabelsOrientation>();
    return shared.get();
}

void DeleteSharedLabelsOrientation() { SharedSlot().reset(); }

}  // namespace viewer
