#pragma once
// Small text helpers on 8-bit byte strings, independent of any locale.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Removes characters with codes up to and including 32 (blank and control
// characters) from both ends; inner characters stay.
std::string trim(std::string_view text);

// Reads a whole text as a signed 32-bit decimal number: an optional '+' or '-'
// and at least one digit, nothing else. Empty when the text is not such a
// number or does not fit in 32 bits.
std::optional<int32_t> parseInt32(std::string_view text);

// parseInt32, or the fallback when the text is not a number.
int32_t parseInt32Or(std::string_view text, int32_t fallback);

// The message of a text that should have been a decimal number.
std::string notAnIntegerMessage(std::string_view text);

// Letter case the way Windows changes it for Western texts (code page 1252),
// whatever the process's locale: ASCII letters and the accented letters of
// Windows-1252 (À..Þ and à..þ without × and ÷, Š, Œ, Ž, Ÿ and their small
// forms); every other byte stays.
std::string upperCase1252(std::string_view text);
std::string lowerCase1252(std::string_view text);
// Two texts equal but for letter case in that sense (file and key names).
bool sameTextIgnoringCase(std::string_view a, std::string_view b);

}  // namespace platform
