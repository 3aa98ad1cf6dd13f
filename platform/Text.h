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

}  // namespace platform
