/*
 * Checks how a factory takes image parameters from the data set attached through FDataSet. The
 * arguments of GetImageParameters go both ways: a -1 or "NO" passed in is handed back as it came,
 * other values are filled in, and the planar configuration passed in can also end up in the data
 * set. With no data set attached, the call goes to the handler bound to FOnGetImageParameters
 * instead, so one of the two has to be in place before the call.
 */
#include "dicom/factories/uDDEFactory.h"

#include <gtest/gtest.h>

#include "dicom/factories/uExplicitDDEFactory.h"
#include "dicom/objects/uAssertion.h"
#include "tests/dicom/factories/FactoryTestSupport.h"

namespace factories_test {
namespace {

struct ImageParameters {
    int columns = 0, rows = 0, bitsStored = 0, bitsAllocated = 0;
    std::string photometric;
    int planar = 0, frames = 0;
};

// A data set with the image elements given as (element of group 0028, value) pairs.
void Fill(TurExplicitDDEFactory<TurLEV>& factory, TurDDESet<iDDE>& set, const std::string& photometric,
          const std::vector<std::pair<uint16_t, TDDEValue>>& elements) {
    if (!photometric.empty()) set.Insert(factory.NewDDE(0x0028, 0x0004, {photometric}));
    for (const auto& [element, value] : elements) set.Insert(factory.NewDDE(0x0028, element, {value}));
}

TEST(DDEFactoryBasis, ImageParametersOfTheAttachedDataSet) {
    struct Case {
        const char* what;
        std::string photometric;
        std::vector<std::pair<uint16_t, TDDEValue>> elements;
        ImageParameters in, out;
        int planarHeld;  // (0028,0006) afterwards, -1 when absent
    };
    const std::vector<std::pair<uint16_t, TDDEValue>> image = {
        {0x0010, 512}, {0x0011, 256}, {0x0100, 16}, {0x0101, 12}};
    // "NO" comes back unchanged even though that data set holds MONOCHROME2. The struct lists
    // columns before rows, while the elements run the other way: 0010 = 512 is returned as rows
    // and 0011 = 256 as columns. A frame count that is asked for without an element (0028,0008) is
    // 1.
    const Case cases[] = {
        {"planar configuration replaced", "RGB", {{0x0006, 1}}, {0, 0, 0, 0, "", 0, 0}, {0, 0, 0, 0, "RGB", 1, 1}, 0},
        {"planar configuration added to RGB", "RGB", {}, {-1, -1, -1, -1, "", 0, -1}, {-1, -1, -1, -1, "RGB", 0, -1}, 0},
        {"none added to grey", "MONOCHROME2", {}, {-1, -1, -1, -1, "", 0, -1},
         {-1, -1, -1, -1, "MONOCHROME2", 0, -1}, -1},
        {"dimensions and bits", "MONOCHROME2", image, {0, 0, 0, 0, "NO", -1, 0}, {256, 512, 12, 16, "NO", -1, 1}, -1},
        {"frames from text", "", {{0x0008, "3 "}}, {-1, -1, -1, -1, "NO", -1, 0}, {-1, -1, -1, -1, "NO", -1, 3}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TurExplicitDDEFactory<TurLEV> factory;
        TurDDESet<iDDE> set(0, 0);
        Fill(factory, set, c.photometric, c.elements);
        factory.FDataSet = &set;
        ImageParameters p = c.in;
        factory.GetImageParameters(p.columns, p.rows, p.bitsStored, p.bitsAllocated, p.photometric, p.planar, p.frames);
        EXPECT_EQ(p.columns, c.out.columns);
        EXPECT_EQ(p.rows, c.out.rows);
        EXPECT_EQ(p.bitsStored, c.out.bitsStored);
        EXPECT_EQ(p.bitsAllocated, c.out.bitsAllocated);
        EXPECT_EQ(p.photometric, c.out.photometric);
        EXPECT_EQ(p.planar, c.out.planar);
        EXPECT_EQ(p.frames, c.out.frames);
        const iDDE* planar = set.Find(0x00280006);
        // In the first case the argument brings 0 and the element holds 1; afterwards the argument
        // is 1 and the element 0.
        EXPECT_EQ(planar != nullptr ? planar->GetUShort() : -1, c.planarHeld);
    }
}

TEST(DDEFactoryBasis, NumberOfFramesThatIsNoWholeNumberIsAnError) {
    for (const char* text : {"3x", "", "2.5"}) {
        TurExplicitDDEFactory<TurLEV> factory;
        TurDDESet<iDDE> set(0, 0);
        set.Insert(factory.NewDDE(0x0028, 0x0008, {text}));
        factory.FDataSet = &set;
        // One variable can stand for five reference arguments because a -1 is left as it is.
        // frames is 0, so its text is parsed; the blank in "3 " is accepted above, but other
        // leftovers or no digits throw.
        int none = -1, frames = 0;
        std::string photometric = "NO";
        EXPECT_THROW(factory.GetImageParameters(none, none, none, none, photometric, none, frames), TurAssertion)
            << '"' << text << '"';
    }
}

// Stands for the owner of a factory that serves image parameters itself.
struct Owner {
    void Serve(int&, int& rows, int&, int&, std::string&, int&, int&) { rows = 64; }
};

TEST(DDEFactoryBasis, WithoutADataSetTheOwnerServes) {
    TurExplicitDDEFactory<TurLEV> factory;
    Owner owner;
    // The handler is bound to the address of owner, which has to stay alive until the call. It
    // gets the caller's own references, so its 64 arrives in rows.
    factory.FOnGetImageParameters.Set<&Owner::Serve>(&owner);
    int none = -1, rows = 0;
    std::string photometric = "NO";
    factory.GetImageParameters(none, rows, none, none, photometric, none, none);
    EXPECT_EQ(rows, 64);
}

}  // namespace
}  // namespace factories_test
