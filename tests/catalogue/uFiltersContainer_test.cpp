/*
 * Checks the comparisons and field values that a catalogue search is made of. Text fields compare
 * a value with a pattern that may have stars, date fields compare as plain strings against two
 * bounds, and the container holds twelve fields reached by index. A container also keeps its own
 * default for the start date, which SetDefault brings back and which neither Clone nor Assign
 * carries over.
 */
#include "catalogue/uFiltersContainer.h"

#include <gtest/gtest.h>

#include "platform/DateTime.h"

using namespace NUV_dicom;

namespace {

using NUV_dicom::TeqDateFieldString;
using NUV_dicom::TeqFiltersContainer;
using NUV_dicom::TeqStringFieldString;

// The value stands on the left and the pattern on the right, and they must not be exchanged: an
// empty pattern accepts "Kappa", while an empty value fails against "A*".
bool Matches(const std::string& value, const std::string& pattern) {
    return TeqStringFieldString(value) == TeqStringFieldString(pattern);
}

TEST(TeqStringFieldString, WildcardsAtTheEndsOnly) {
    struct Case { const char* value; const char* pattern; bool matches; };
    // Without a star the whole text must be equal. One star at the end asks for a beginning, one
    // at the start for an ending, and a single star inside matches none of the values tried. With
    // two stars, both are dropped and the rest must be contained: "K*P*" becomes "KP", found in
    // "xKPy" but not in "Kappa". In "**A*B" the first two go, and "A*B" is searched for with its
    // star as a plain character.
    const Case cases[] = {
        {"Kappa", "kap*", true},      {"Kappa", "*PPA", true},     {"Kappa", "*APP*", true},
        {"Kappa", "KAPPA", true},     {"Kappa", "", true},         {"Kappa", "*", true},
        {"Kappa", "**", true},        {"Kappa", "KA*PA", false},   {"Kappa", "K", false},
        {"Kappa", "*KAPPAS", false},  {"Kappa", "KAPPAS*", false}, {"Kappa", "*KAPPA*", true},
        {"Kappa", "*X*", false},      {"Kappa", "KAPP", false},    {"Kappa", "APPA*", false},
        {"ABC", "AB*C", false},       {"ABXC", "AB*C", false},     {"AB", "AB*C", false},  // the star inside
        {"xA*By", "**A*B", true},     {"xAzBy", "**A*B", false},   // stars after the second are characters
        {"Kappa", "K*P*", false},     {"xKPy", "K*P*", true},      // two stars: the rest is contained
        {"  kappa^one  ", " KAPPA* ", true},  {"One^Kappa", "KAPPA*", false},  // blanks and case
        {"", "", true},               {"", "*", true},             {"", "A*", false},     {"", "*A", false},
        {"m\xFCller", "M\xDC*", true},  {"\xE6" "ble", "\xC6*", true},  // Windows-1252 letters
        {"tiger", "TI*", true},       {"TIGER", "ti*", true},      // no locale's dotless i
        {"CT", "ct", true},           {"MR", "CT", false},         {"PT", "*T", true},    // a series' modality
    };
    for (const Case& c : cases)
        EXPECT_EQ(Matches(c.value, c.pattern), c.matches) << '"' << c.value << "\" against \"" << c.pattern << '"';
}

TEST(TeqDateFieldString, ComparesTextsByteByByte) {
    struct Case { const char* value; const char* from; const char* to; bool inside; };
    const Case cases[] = {
        {"20240115", "20240101", "20241231", true},  {"20240101", "20240101", "20240101", true},
        {"20231231", "20240101", "20241231", false}, {"20250101", "20240101", "20241231", false},
        {" 20240115 ", "20240115", "20240115", true},  // trimmed
        {"", "", "20241231", true},                   // an empty date passes only an empty from
        {"", "20240101", "20241231", false},
        {"2024011", "20240101", "20241231", true},    // texts, not dates: callers write both alike
    };
    // Byte order is date order as long as both sides are written as year, month, day in full.
    // "2024011" passes because its seventh character '1' is above the '0' in "20240101", and its
    // fifth, '0', is below the '1' in "20241231". An empty text is lower than all others, so it
    // fails a start date that is set.
    for (const Case& c : cases) {
        const TeqDateFieldString value(c.value), from(c.from), to(c.to);
        EXPECT_EQ(value >= from && value <= to, c.inside) << c.value << " in " << c.from << ".." << c.to;
    }
}

TEST(TeqFiltersContainer, DefaultsClonesAndAssignments) {
    // The day is read before and after the containers are built, as midnight may fall in between;
    // either one is then accepted.
    const std::string before = platform::formatDateTime("dd/mm/yyyy", platform::now());
    TeqFiltersContainer fresh("");
    // The argument sets only the start date and is kept as this object's default; the end date is
    // still today.
    TeqFiltersContainer given("01/01/2000");
    const std::string after = platform::formatDateTime("dd/mm/yyyy", platform::now());
    const std::string today = *fresh.GetField(TeqFiltersContainer::DateTo);
    EXPECT_TRUE(today == before || today == after) << today;

    EXPECT_EQ(fresh.GetCountFields(), 12);
    for (int i = 0; i < 12; ++i) {
        // Only the two dates, 3 and 4, have a default. Both are today here because an empty
        // argument means today for the start.
        const std::string expected = i == 3 || i == 4 ? today : "";
        EXPECT_EQ(*fresh.GetField(i), expected) << i;
    }
    EXPECT_EQ(*given.GetField(3), "01/01/2000");
    EXPECT_EQ(*given.GetField(4), today);
    EXPECT_EQ(fresh.GetField(12), nullptr);
    EXPECT_EQ(fresh.GetField(-1), nullptr);

    *given.GetField(TeqFiltersContainer::PatientName) = "KAPPA*";
    *given.GetField(TeqFiltersContainer::DateFrom) = "02/02/2002";
    // The clone takes the current values, changed fields included, and not the defaults.
    const auto clone = given.Clone();
    for (int i = 0; i < 12; ++i) EXPECT_EQ(*clone->GetField(i), *given.GetField(i)) << i;
    clone->SetDefault();  // the clone's own default date-from is empty: today
    EXPECT_EQ(*clone->GetField(3), today);
    EXPECT_EQ(*clone->GetField(0), "");

    // The values of the source replace those of the target, the start date among them.
    fresh.Assign(given);
    EXPECT_EQ(*fresh.GetField(0), "KAPPA*");
    EXPECT_EQ(*fresh.GetField(3), "02/02/2002");
    given.SetDefault();  // its own default date-from stays through the assignment above
    EXPECT_EQ(*given.GetField(3), "01/01/2000");
    EXPECT_EQ(*given.GetField(0), "");

    // Indexes 3 and 4 share one name, as they are the two ends of a range over the same column.
    const char* names[] = {"PATIENT_NAME",       "PATIENT_ID",         "PATIENT_SEX",
                           "STUDY_DATE_TIME",    "STUDY_DATE_TIME",    "STUDY_MODALITYLIST",
                           "STUDY_ACCESSNUMBER", "STUDY_REFERRINGPHYSICIAN", "STUDY_UID",
                           "STUDY_DESCRIPTION",  "SERIES_UID",         "VERIFY"};
    for (int i = 0; i < 12; ++i) EXPECT_STREQ(TeqFiltersContainer::GetFieldName(i), names[i]);
    EXPECT_EQ(TeqFiltersContainer::GetFieldName(12), nullptr);
}

}  // namespace
