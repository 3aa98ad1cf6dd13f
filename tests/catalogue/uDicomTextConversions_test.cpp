/*
 * Checks, by tables of input and expected output, the helpers that turn raw DICOM text into
 * display text, character set numbers and date values. Each call uses a fresh converter, so no
 * state passes between rows. Bad input is met in different ways: an invalid date throws, a bad
 * part of a time becomes 00, and an unlisted character set gives 1.
 */
#include "catalogue/uDicomTextConversions.h"

#include <gtest/gtest.h>

using namespace NUV_dicom;

// Marks turn into blanks before trimming, so marks at the ends vanish too. Control characters are
// trimmed like blanks, and bytes above 127 pass unchanged.
TEST(CleanPatientName, ReplacesNameMarksAndTrims) {
    const std::pair<std::string, std::string> cases[] = {
        {"KAPPA^ONE^^^", "KAPPA ONE"},
        {"O'KAPPA^TWO", "O KAPPA TWO"},
        {"KAPPA^ONE=\xCA\xC0\xCF\xCF\xC0=kappa", "KAPPA ONE \xCA\xC0\xCF\xCF\xC0 kappa"},
        {"`Q\"UOTE\"`", "Q UOTE"},
        {"A^^B", "A  B"},  // inner runs of blanks stay
        {" \t^LAMBDA^ \x01", "LAMBDA"},
        {"", ""},
    };
    for (const auto& [name, clean] : cases) EXPECT_EQ(TeqCleanPatientName().Clean(name), clean) << name;
}

TEST(CleanPatientName, KeepsAtMost200CharactersAfterEachReplacedOne) {
    const std::string name = "A^" + std::string(250, 'B');
    EXPECT_EQ(TeqCleanPatientName().Clean(name), "A " + std::string(200, 'B'));
}

TEST(ConvertCharSet, ComparesExactly) {
    const std::pair<const char*, uint8_t> cases[] = {
        {"ISO_IR 138", 177}, {"ISO_IR 144", 204}, {"ISO_IR 6", 1}, {"", 1},
        {"iso_ir 144", 1},   {"ISO_IR 144 ", 1},  {"ISO_IR 100", 1},
    };
    for (const auto& [value, charSet] : cases) EXPECT_EQ(TeqConvertCharSet().GetCharSet(value), charSet) << value;
}

TEST(ConvertDateTime, DatesToDisplayText) {
    const std::pair<const char*, const char*> cases[] = {
        {"20061231", "31/12/2006"}, {"31/12/2006", "31/12/2006"}, {"19000101", "01/01/1900"},
        {"20040229", "29/02/2004"}, {"", ""},
    };
    for (const auto& [date, text] : cases)
        EXPECT_EQ(TeqConvertDateTimeDicomLibrary().DicomDateToString(date, "dd/mm/yyyy"), text) << date;
    // Day 1.0 is 31 December 1899, so values count days from the 30th. An empty date gives 0.0 and
    // does not throw.
    EXPECT_EQ(TeqConvertDateTimeDicomLibrary().DicomDateToDateTime("18991231").value, 1.0);
    EXPECT_EQ(TeqConvertDateTimeDicomLibrary().DicomDateToDateTime("").value, 0.0);
}

TEST(ConvertDateTime, InvalidDatesRaiseTheDateEncodeError) {
    for (const char* date : {"200612", "20061232", "20060931", "20050229", "00001231", "2006AB31", "31/13/2006",
                             "1/12/2006"}) {
        try {
            TeqConvertDateTimeDicomLibrary().DicomDateToString(date, "dd/mm/yyyy");
            // Without this a date wrongly accepted would pass unnoticed, as the check on the
            // message runs only in the handler.
            ADD_FAILURE() << date << " was accepted";
        } catch (const platform::DateError& e) {
            EXPECT_STREQ(e.what(), "Invalid argument to date encode") << date;
        }
    }
}

// Hours, minutes and seconds are judged separately: 253000 loses just its hour and gives 00:30:00.
// Missing parts become 00, and a fraction is dropped.
TEST(ConvertDateTime, TimesToDisplayText) {
    const std::pair<const char*, const char*> cases[] = {
        {"143005.123", "14:30:05"}, {"14:30:05", "14:30:05"}, {"1430", "14:30:00"}, {"14", "14:00:00"},
        {"7", "00:00:00"},          {"253000", "00:30:00"},   {"126099", "12:00:00"}, {"1a3005", "00:30:05"},
        {"-1-1-1", "00:00:00"},     {"", ""},
    };
    for (const auto& [time, text] : cases)
        EXPECT_EQ(TeqConvertDateTimeDicomLibrary().DicomTimeToString(time), text) << time;
}
