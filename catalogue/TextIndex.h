#pragma once
// Numbers for texts: the first text added is 0, the next new one 1, and so
// on. The texts stand end to end in one buffer and their numbers in one
// array of open addressing, so that a table of many texts costs a few bytes
// beyond them and no allocation per text. Hashed with SaltedHash: a peer
// cannot choose texts that crowd one stretch of the array.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/SaltedHash.h"

namespace NUV_dicom {

class TextIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // The number of `text`, given it now if it is new (`added` tells).
    uint32_t Add(std::string_view text, bool& added) {
        if ((FTexts.size() + 1) * 2 > FSlots.size()) Grow();
        const uint32_t hash = static_cast<uint32_t>(SaltedHash{}(text));
        size_t at = hash & (FSlots.size() - 1);
        for (; FSlots[at].number != kNone; at = (at + 1) & (FSlots.size() - 1))
            if (FSlots[at].hash == hash && TextOf(FSlots[at].number) == text) {
                added = false;
                return FSlots[at].number;
            }
        added = true;
        FSlots[at] = {static_cast<uint32_t>(FTexts.size()), hash};
        FTexts.push_back({FBytes.size(), text.size()});
        FBytes.append(text);
        return FSlots[at].number;
    }

    size_t Size() const { return FTexts.size(); }

private:
    struct Slot {
        uint32_t number = kNone;
        uint32_t hash = 0;
    };
    struct Text {
        size_t offset, length;
    };

    std::string_view TextOf(uint32_t number) const {
        return std::string_view(FBytes).substr(FTexts[number].offset, FTexts[number].length);
    }

    void Grow() {
        std::vector<Slot> slots(FSlots.empty() ? 16 : FSlots.size() * 2);
        for (const Slot& slot : FSlots) {
            if (slot.number == kNone) continue;
            size_t at = slot.hash & (slots.size() - 1);
            while (slots[at].number != kNone) at = (at + 1) & (slots.size() - 1);
            slots[at] = slot;
        }
        FSlots.swap(slots);
    }

    std::vector<Slot> FSlots;
    std::vector<Text> FTexts;
    std::string FBytes;
};

}  // namespace NUV_dicom
