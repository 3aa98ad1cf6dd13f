#pragma once
// A hash of texts keyed by a secret drawn once per process (SipHash-1-3), for
// hash maps whose keys come from outside: a peer that cannot know the key
// cannot choose texts that all fall into one bucket.
#include <cstdint>
#include <cstring>
#include <random>
#include <string_view>

namespace NUV_dicom {

struct SaltedHash {
    size_t operator()(std::string_view text) const noexcept {
        static const Salt salt = Salt::Draw();
        uint64_t v0 = salt.k0 ^ 0x736f6d6570736575ull, v1 = salt.k1 ^ 0x646f72616e646f6dull;
        uint64_t v2 = salt.k0 ^ 0x6c7967656e657261ull, v3 = salt.k1 ^ 0x7465646279746573ull;
        auto round = [&] {
            v0 += v1, v1 = rotl(v1, 13), v1 ^= v0, v0 = rotl(v0, 32);
            v2 += v3, v3 = rotl(v3, 16), v3 ^= v2;
            v0 += v3, v3 = rotl(v3, 21), v3 ^= v0;
            v2 += v1, v1 = rotl(v1, 17), v1 ^= v2, v2 = rotl(v2, 32);
        };
        auto take = [&](uint64_t m) {
            v3 ^= m;
            round();
            v0 ^= m;
        };
        const char* at = text.data();
        size_t left = text.size();
        for (; left >= 8; at += 8, left -= 8) take(load(at, 8));
        take(load(at, left) | static_cast<uint64_t>(text.size()) << 56);
        v2 ^= 0xff;
        round(), round(), round();
        return static_cast<size_t>(v0 ^ v1 ^ v2 ^ v3);
    }

private:
    struct Salt {
        uint64_t k0, k1;
        static Salt Draw() {
            std::random_device device;
            auto draw = [&] { return static_cast<uint64_t>(device()) << 32 | device(); };
            const uint64_t k0 = draw();
            return {k0, draw()};
        }
    };

    static uint64_t rotl(uint64_t x, int bits) { return x << bits | x >> (64 - bits); }

    // Up to eight bytes, the first lowest.
    static uint64_t load(const char* at, size_t count) {
        unsigned char bytes[8] = {};
        if (count > 0) std::memcpy(bytes, at, count);
        uint64_t word = 0;
        for (int i = 7; i >= 0; --i) word = word << 8 | bytes[i];
        return word;
    }
};

}  // namespace NUV_dicom
