#pragma once
// The access words that guard the connection settings and the browser's
// editing buttons. They are settings kept as salted hashes, never as text:
// "Passwords.ini" in the current folder, section [Passwords], keys
// AccessWord1..AccessWord3, each value "pbkdf2-sha256$ROUNDS$SALT$HASH"
// (PBKDF2-HMAC-SHA256, salt and hash in hex; tools/password_hash.py prints
// one). A missing file or key means the built-in default of that word, of
// which the program holds only the hash; a damaged value matches nothing.
//
// A typed word is upper-cased (ASCII letters) before it is hashed, since
// access words are compared in upper case. Every stored value is compared,
// each in constant time. Nothing here logs a word or a hash.
#include <filesystem>
#include <string>

namespace platform {

inline constexpr int kAccessWordCount = 3;

// The number (1..3) of the first access word that the typed text is; 0 when
// it is none of them. The one-argument form reads "Passwords.ini" in the
// current folder.
int MatchAccessWord(const std::string& text);
int MatchAccessWord(const std::string& text, const std::filesystem::path& passwordsFile);

// Whether the text (as given, not upper-cased) hashes to the stored value;
// false for a damaged value.
bool MatchesStoredSecret(const std::string& text, const std::string& stored);

}  // namespace platform
