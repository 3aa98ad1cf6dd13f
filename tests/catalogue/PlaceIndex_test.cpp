#include "catalogue/PlaceIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "catalogue/TextIndex.h"

using namespace NUV_dicom;

namespace {

// The list a walk gives: each new key goes before the first greater one.
struct WalkedList {
    std::vector<int> keys;   // by place
    std::vector<int> order;  // places in list order
    int Insert(int key) {
        const auto before = std::find_if(order.begin(), order.end(), [&](int place) { return keys[place] > key; });
        keys.push_back(key);
        order.insert(before, static_cast<int>(keys.size()) - 1);
        return static_cast<int>(keys.size()) - 1;
    }
};

// Keys change at random moments: never, after a few inserts, or only late,
// when a long list has been gathered unsorted and must become a tree.
TEST(PlaceIndex, PlacesAsAWalkDownTheListWouldWhenKeysChange) {
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        std::mt19937 random(seed);
        const int count = seed % 3 == 0 ? 3000 : 200;
        const int firstChange = static_cast<int>(seed % 5) * count / 4;  // 0 .. past the end
        WalkedList walked;
        PlaceIndex<int> index;
        for (int i = 0; i < count; ++i) {
            const int key = static_cast<int>(random() % 20);
            ASSERT_EQ(index.Insert(key), walked.Insert(key));
            if (i >= firstChange && random() % 4 == 0) {
                const int place = static_cast<int>(random() % walked.keys.size());
                const int changed = static_cast<int>(random() % 20);
                walked.keys[place] = changed;
                index.SetKey(place, changed);
                ASSERT_EQ(index.KeyAt(place), changed);
            }
        }
        const auto order = index.Order();
        ASSERT_EQ(std::vector<int>(order.begin(), order.end()), walked.order) << "seed " << seed;
        ASSERT_EQ(index.Size(), walked.keys.size());
    }
}

// Texts that are prefixes of each other, empty, with zero bytes, and enough
// of them that the table grows many times: each keeps the number it got first.
TEST(TextIndex, NumbersEachTextOnceInTheOrderTheyCame) {
    std::vector<std::string> texts = {"", std::string(1, '\0'), std::string("a\0", 2), "a", "ab", "abc", "b"};
    std::mt19937 random(3);
    for (int i = 0; i < 20000; ++i) texts.push_back(std::to_string(random() % 9000) + (i % 2 ? "" : ".1"));
    TextIndex index;
    std::map<std::string, uint32_t> expected;
    for (const std::string& text : texts) {
        bool added = false;
        const uint32_t number = index.Add(text, added);
        const auto [known, isNew] = expected.try_emplace(text, static_cast<uint32_t>(expected.size()));
        ASSERT_EQ(added, isNew) << text;
        ASSERT_EQ(number, known->second) << text;
    }
    EXPECT_EQ(index.Size(), expected.size());
}

}  // namespace
