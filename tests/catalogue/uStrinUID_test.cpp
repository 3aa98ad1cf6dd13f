/*
 * A table of UID pairs pins down a strict "greater than": equal UIDs are not greater, and a UID
 * that merely extends another is the greater one.
 */
#include "catalogue/uStrinUID.h"

#include <gtest/gtest.h>

using namespace NUV_dicom;

using NUV_dicom::TurStrinUID;

TEST(StrinUID, OrdersComponentByComponentAsNumbers) {
    struct Case { const char* a; const char* b; bool greater; };
    const Case cases[] = {
        {"1.2.840.10", "1.2.840.9", true},
        {"1.2.840.9", "1.2.840.10", false},
        {"1.2.3", "1.2.3", false},
        {"1.2.3.1", "1.2.3", true},
        {"1.2.3", "1.2.3.1", false},
        {"1.3", "1.2.999", true},
        {"2", "1.99999", true},
        {"1.2.840.113619.2.5", "1.2.840.113654.2.5", false},
        {"1.2.840.113654", "1.2.840.113619", true},
        {"1", "", true},
        {"", "1", false},
        {"", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(TurStrinUID::IsGreater(c.a, c.b), c.greater) << c.a << " > " << c.b;
    EXPECT_TRUE(TurStrinUID::IsGreater(TurStrinUID("1.10"), TurStrinUID("1.9")));
}
