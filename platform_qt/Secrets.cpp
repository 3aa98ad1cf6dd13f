/*
 * Checks typed words against stored PBKDF2-SHA256 hashes. MatchAccessWord upper-cases the text,
 * takes each stored line from the ini file or the built-in defaults, and has MatchesStoredSecret
 * parse it, derive a hash with the same salt and rounds, and compare. A line that does not parse
 * matches nothing.
 */
#include "platform_qt/Secrets.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <array>
#include <cstdint>
#include <optional>

#include "platform/IniFile.h"

namespace platform {

namespace {

constexpr char kPrefix[] = "pbkdf2-sha256";
// Bounds the time that one stored line can make a check take.
constexpr int64_t kMostRounds = 10'000'000;
constexpr int kHashBytes = 32;  // one SHA-256 block: a shorter hash would be a prefix
constexpr int kMostSaltBytes = 64;

// The defaults, made by tools/password_hash.py.
constexpr std::array<const char*, kAccessWordCount> kDefaults = {
    "pbkdf2-sha256$20000$9d5ac66e279c90901456fcc69894d153$"
    "845deeaab040aae7292b391de93477d878090849d09174a88d0cdaf841ebb47d",
    "pbkdf2-sha256$20000$7dd4b0f93cd2f394f91ec864d2c936f8$"
    "7a7237589295f3c13389f66ffec513a3d273ad515acc82649b1f64f666809cd0",
    "pbkdf2-sha256$20000$badcf796e37347a9722904324d1d72ae$"
    "e4cb5281f10cde08e329303a7aca5ee2b4f05df2527c46d7e6bd53c4c92cd8ca",
};

struct StoredSecret {
    int rounds;
    QByteArray salt;
    QByteArray hash;
};

// QByteArray::fromHex skips characters that are not hex digits, so they are refused here first.
// "0aFF" gives the two bytes 0x0A and 0xFF; empty or odd-length text gives nothing.
std::optional<QByteArray> FromHex(const std::string& text) {
    if (text.empty() || text.size() % 2 != 0) return std::nullopt;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return std::nullopt;
    return QByteArray::fromHex(QByteArray(text.data(), qsizetype(text.size())));
}

std::optional<StoredSecret> Parse(const std::string& stored) {
    // prefix $ rounds $ salt $ hash
    std::string parts[4];
    size_t start = 0;
    // The first three parts end at a '$' and the fourth takes the rest. Too few separators fail
    // the npos test; an extra one ends up in the last part and is refused below.
    for (int i = 0; i < 4; ++i) {
        const size_t end = i < 3 ? stored.find('$', start) : stored.size();
        if (end == std::string::npos) return std::nullopt;
        parts[i] = stored.substr(start, end - start);
        start = end + 1;
    }
    if (parts[3].find('$') != std::string::npos || parts[0] != kPrefix) return std::nullopt;
    // At most eight digits keeps the sum below 100,000,000, and refusing a leading zero also rules
    // out zero rounds. The later limit then makes the cast to int lossless.
    if (parts[1].empty() || parts[1].size() > 8 || parts[1][0] == '0') return std::nullopt;
    int64_t rounds = 0;
    for (char c : parts[1]) {
        if (c < '0' || c > '9') return std::nullopt;
        rounds = rounds * 10 + (c - '0');
    }
    if (rounds > kMostRounds) return std::nullopt;
    std::optional<QByteArray> salt = FromHex(parts[2]);
    std::optional<QByteArray> hash = FromHex(parts[3]);
    if (!salt || !hash || salt->size() > kMostSaltBytes || hash->size() != kHashBytes) return std::nullopt;
    return StoredSecret{int(rounds), *salt, *hash};
}

// Compares every byte, whatever the first difference.
bool SameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    // Differing bits collect in `difference`, so the loop never stops early.
    for (qsizetype i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// Changes a to z only; bytes above 0x7F stay as they are, whatever the locale.
std::string UpperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

}  // namespace

bool MatchesStoredSecret(const std::string& text, const std::string& stored) {
    const std::optional<StoredSecret> secret = Parse(stored);
    if (!secret) return false;
    // The text's bytes are hashed exactly as given, and as many bytes are derived as the stored
    // hash holds.
    const QByteArray derived = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, QByteArray(text.data(), qsizetype(text.size())), secret->salt, secret->rounds,
        quint64(secret->hash.size()));
    return SameBytes(derived, secret->hash);
}

// A relative name, so the file is looked for in the current folder.
int MatchAccessWord(const std::string& text) { return MatchAccessWord(text, "Passwords.ini"); }

int MatchAccessWord(const std::string& text, const std::filesystem::path& passwordsFile) {
    // Makes the check ignore ASCII case. A stored hash must therefore be made from the upper-case
    // word, or it cannot match.
    const std::string upper = UpperAscii(text);
    const IniFile file(passwordsFile);
    // A value cannot hold a line break, so this stands for a missing key.
    const std::string missing = "\n";
    int match = 0;
    for (int i = 0; i < kAccessWordCount; ++i) {
        std::string stored = file.ReadString("Passwords", "AccessWord" + std::to_string(i + 1), missing);
        // Only a missing key takes the default; a malformed value replaces it and matches nothing.
        if (stored == missing) stored = kDefaults[size_t(i)];
        // Every word is compared, also after a match.
        const bool matches = MatchesStoredSecret(upper, stored);
        // The lowest number wins: if words 2 and 3 both match, the result is 2. Zero means no
        // match.
        if (matches && match == 0) match = i + 1;
    }
    return match;
}

}  // namespace platform
