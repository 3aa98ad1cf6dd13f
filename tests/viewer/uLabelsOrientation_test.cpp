/*
 * Checks which orientation letters stand at which edge of a shown image, and where exactly their
 * glyphs go. Direction vectors become a side for each letter, the display state moves the letters
 * for turns and flips, and Place turns the sides into glyph boxes. The tests follow that path step
 * by step, compare the moved letters with the pixel conversion used for display, and finally run
 * Draw as a whole with a target that only records. Side constants double as array indices here, so
 * their numbering matters.
 */
#include "viewer/measurements/uLabelsOrientation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "tests/viewer/PixelsBufferFixture.h"
#include "viewer/measurements/uShapeCoordinatesProcessing.h"

namespace {

using O = TyxLabelsOrientation;

// The glyphs of each edge, first to second, as "top: L R".
std::map<int32_t, std::string> Edges(const O::Sides& sides) {
    // Recovers the edge from the box alone, independently of the sides passed in. Boxes are 12
    // pixels wide and 5 from the border, so on the 200 x 100 area the right edge gives left = 200
    // - 17 = 183 and the bottom gives top = 83. A box touching no edge is filed under kNone and so
    // spoils the comparison with the expected map.
    std::map<int32_t, std::string> edges;
    const int32_t w = 200, h = 100, cx = w / 2, cy = h / 2;
    for (const O::Placement& p : O::Place(sides, w, h)) {
        const int32_t side = p.target.top == 5            ? O::kTop
                             : p.target.left == w - 17    ? O::kRight
                             : p.target.top == h - 17     ? O::kBottom
                             : p.target.left == 5         ? O::kLeft
                                                          : O::kNone;
        EXPECT_EQ(p.target.Width(), 12);
        EXPECT_EQ(p.target.Height(), 12);
        // Near the middle of its edge.
        EXPECT_LE(std::abs((p.target.left + p.target.right) / 2 - (side % 2 ? cx : p.target.left + 6)), 6);
        // The top and bottom sides have odd numbers, and for them the check before holds the
        // horizontal middle to cx; this one holds the vertical middle to cy for right and left.
        // For the other sides each check compares a box with its own middle. The tolerance of 6 is
        // half a glyph, as two letters sharing an edge have their middles at 44 and 56 around 50.
        EXPECT_LE(std::abs((p.target.top + p.target.bottom) / 2 - (side % 2 ? p.target.top + 6 : cy)), 6);
        std::string& text = edges[side];
        // Letters on one edge are joined in the order Place returns them, so "L P" and "P L" count
        // as different results.
        if (!text.empty()) text += ' ';
        text += p.glyph.substr(0, 1);
    }
    return edges;
}

// The row vector points along the image to the right, the column vector down. In patient axes x
// grows towards L, y towards P and z towards H, so an axial row of (1, 0, 0) puts L at the right
// edge and R at the left.
struct Directions {
    const char* name;
    std::array<float, 3> row, column;
};

// The oblique row has two parts of 0.7071, both above the 0.6 limit, so two letters share each
// side edge. The tilted row passes the limit only in y.
const Directions kImages[] = {
    {"axial", {1, 0, 0}, {0, 1, 0}},
    {"coronal", {1, 0, 0}, {0, 0, -1}},
    {"sagittal", {0, 1, 0}, {0, 0, -1}},
    {"oblique", {0.7071f, 0.7071f, 0}, {0, 0, -1}},
    {"tilted", {0.5f, 0.866f, 0}, {0, 0, -1}},
};

}  // namespace

TEST(TyxLabelsOrientation, LettersComeFromTheDirections) {
    using E = std::map<int32_t, std::string>;
    const struct {
        Directions image;
        E edges;
    } cases[] = {
        {kImages[0], E{{O::kTop, "A"}, {O::kRight, "L"}, {O::kBottom, "P"}, {O::kLeft, "R"}}},
        {kImages[1], E{{O::kTop, "H"}, {O::kRight, "L"}, {O::kBottom, "F"}, {O::kLeft, "R"}}},
        {kImages[3], E{{O::kTop, "H"}, {O::kRight, "L P"}, {O::kBottom, "F"}, {O::kLeft, "R A"}}},
        // x is not above 0.6: no L or R from the row; y gives A left and P right.
        {kImages[4], E{{O::kTop, "H"}, {O::kRight, "P"}, {O::kBottom, "F"}, {O::kLeft, "A"}}},
        {{"no orientation", {0, 0, 0}, {0, 0, 0}}, E{}},
        {{"no column direction", {1, 0, 0}, {0, 0, 0}}, E{}},
        {{"unnormalised", {-5, 0, 0}, {0, 0, 9}}, E{{O::kTop, "F"}, {O::kRight, "R"}, {O::kBottom, "H"}, {O::kLeft, "L"}}},
    };
    // In the unnormalised case the row runs towards -x, which puts R at the right, and the column
    // towards +z, which puts H at the bottom. Lengths of 5 and 9 make no difference to that.
    for (const auto& c : cases)
        EXPECT_EQ(Edges(O::SidesFromDirections(c.image.row, c.image.column)), c.edges) << c.image.name;

    // The vector is divided by its length first: (3, 4, 0) has length 5, giving 0.6 and 0.8, so
    // only y gets a sign. A zero or NaN vector yields 0, meaning no letter.
    EXPECT_EQ(O::GetDirectionSign({3, 4, 0}, 'x'), 0) << "0.6 is not above 0.6";
    EXPECT_EQ(O::GetDirectionSign({3, 4, 0}, 'y'), 1);
    EXPECT_EQ(O::GetDirectionSign({-0.61f, 0.79f, 0}, 'x'), -1);
    EXPECT_EQ(O::GetDirectionSign({0, 0, 0}, 'z'), 0);
    EXPECT_EQ(O::GetDirectionSign({0, 0, std::nanf("")}, 'z'), 0);

    // The mirrored axial image: L on the left, R on the right.
    const O::Sides mirrored = O::ApplyDisplayState(O::SidesFromDirections({1, 0, 0}, {0, 1, 0}), false, false, false, true);
    // Flipping the columns swaps left and right only, so A and P keep their edges.
    EXPECT_EQ(Edges(mirrored), (E{{O::kTop, "A"}, {O::kRight, "R"}, {O::kBottom, "P"}, {O::kLeft, "L"}}));
}

// Every turn and flip moves each letter to the display edge where the
// middle of its image edge is shown.
TEST(TyxLabelsOrientation, LettersFollowTheDisplayOfTheirImageEdge) {
    // Unequal sides make a forgotten swap of width and height show up after a quarter turn.
    const int32_t columns = 40, rows = 30;
    // Indexed by the side constants: top 1, right 2, bottom 3, left 4. Entry 0 belongs to kNone
    // and is not read, as such letters are skipped before the lookup.
    const TPoint middles[5] = {{}, {columns / 2, 0}, {columns - 1, rows / 2}, {columns / 2, rows - 1}, {0, rows / 2}};
    int checked = 0;
    for (const int turn : {0, 90, 270})
        for (const bool flipRows : {false, true})
            for (const bool flipColumns : {false, true}) {
                TyxViewState state;
                state.turn90 = turn == 90;
                state.turn270 = turn == 270;
                state.flipRows = flipRows;
                state.flipColumns = flipColumns;
                // A quarter turn exchanges the extents, so the image of 40 x 30 is shown as 30 x
                // 40. The edge tests further down depend on these values.
                state.width = turn ? rows : columns;
                state.height = turn ? columns : rows;
                for (const Directions& image : kImages) {
                    const O::Sides before = O::SidesFromDirections(image.row, image.column);
                    const O::Sides after = O::ApplyDisplayState(before, state.turn90, state.turn270, flipRows, flipColumns);
                    // Pointers to members let one loop treat all six letters alike, before and
                    // after the move.
                    const int32_t O::Sides::*letters[] = {&O::Sides::L, &O::Sides::R, &O::Sides::H,
                                                          &O::Sides::F, &O::Sides::A, &O::Sides::P};
                    for (const auto letter : letters) {
                        if (before.*letter == O::kNone) {
                            EXPECT_EQ(after.*letter, O::kNone);
                            continue;
                        }
                        const TPoint m = middles[before.*letter];
                        const TPoint d = TukShapeCoordinatesProcessing::ImageToScreen(state, 1.0f, m.x, m.y);
                        // The middle of an edge lies on that edge alone, since its other
                        // coordinate stays near 15 or 20, well away from 0 and the far end. At
                        // most one of these tests can therefore hold.
                        const int32_t shown = d.y == 0                  ? O::kTop
                                              : d.x == state.width - 1  ? O::kRight
                                              : d.y == state.height - 1 ? O::kBottom
                                              : d.x == 0                ? O::kLeft
                                                                        : O::kNone;
                        EXPECT_EQ(after.*letter, shown) << image.name << " turn " << turn << " flips " << flipRows
                                                        << flipColumns;
                        ++checked;
                    }
                }
            }
    // Guards against a loop that skips everything and passes. The five images carry 4, 4, 4, 6 and
    // 4 letters, 22 in all, which over 12 combinations of turn and flip makes 264 checks.
    EXPECT_GT(checked, 100);
}

namespace {

// Keeps each glyph and its box in the order of the calls instead of drawing, so a test can compare
// the order as well as the places.
class RecordingTarget : public TyxGlyphTarget {
public:
    int32_t GetImageWidth() override { return 200; }
    int32_t GetImageHeight() override { return 101; }
    void CopyGlyph(const std::string& glyph, const TRect& target) override { copies.push_back({glyph, target}); }
    std::vector<O::Placement> copies;
};

}  // namespace

TEST(TyxLabelsOrientation, DrawPlacesTheGlyphsAsTheBufferShowsTheImage) {
    FakeShowPort port(8, 6, 1);
    port.record.RowCosines = {1, 0, 0};
    port.record.ColumnCosines = {0, 1, 0};
    port.Build();
    // The flip is made before the image is shown, so that the buffer, from which Draw takes the
    // display state, carries it.
    port.geometry->FlipHorizontal();
    // Show is expected to return false here because the pixels have not arrived. The 48 bytes
    // delivered next are 8 x 6 pixels of one byte.
    ASSERT_FALSE(port.Show(100, 100));
    ASSERT_TRUE(port.Deliver(std::vector<uint8_t>(48, 0)));
    // The expected boxes rest on this flag: unflipped, L would stand at the right and R at the
    // left.
    ASSERT_TRUE(port.buffer->GetFlipColumns());

    RecordingTarget target;
    SharedLabelsOrientation()->Draw(&port.record, &target, port.buffer.get());
    // cx = 100, cy = 50; edges in the order top, right, bottom, left.
    const std::vector<O::Placement> expected{{"A_ORIGINAL", {94, 5, 106, 17}},
                                             {"R_ORIGINAL", {183, 44, 195, 56}},
                                             {"P_ORIGINAL", {94, 84, 106, 96}},
                                             {"L_ORIGINAL", {5, 44, 17, 56}}};
    EXPECT_EQ(target.copies, expected);

    // Two letters on an edge share it.
    const auto two = O::Place(O::SidesFromDirections({0.7071f, 0.7071f, 0}, {0, 0, -1}), 200, 101);
    // Entry 0 is the H at the top, so the right edge starts at 1. The two boxes meet at the
    // middle, 50: one covers 38 to 50, the other 50 to 62.
    EXPECT_EQ(two[1], (O::Placement{"L_ORIGINAL", {183, 38, 195, 50}}));
    EXPECT_EQ(two[2], (O::Placement{"P_ORIGINAL", {183, 50, 195, 62}}));

    // The shared object is made again after a port deleted it.
    TyxLabelsOrientation* first = SharedLabelsOrientation();
    EXPECT_EQ(SharedLabelsOrientation(), first);
    // From here on first leads to a deleted object. The new pointer is compared with nullptr and
    // not with first, since the same address may be handed out again.
    DeleteSharedLabelsOrientation();
    EXPECT_NE(SharedLabelsOrientation(), nullptr);
    // Emptied so that a glyph copied by either of the next two calls would show. Without a buffer
    // or without a record, Draw copies nothing.
    target.copies.clear();
    SharedLabelsOrientation()->Draw(&port.record, &target, nullptr);
    SharedLabelsOrientation()->Draw(nullptr, &target, port.buffer.get());
    EXPECT_TRUE(target.copies.empty());
}
