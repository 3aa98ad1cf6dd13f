/*
 * Checks the element container behind items and sequences: its cursor, its ownership of elements,
 * its change notices, and the sizes and offsets it keeps. A change in an element is passed up
 * through its FOnChange handler to the set holding it, so kept sizes and defined lengths follow
 * through the nesting. The larger tests apply a list of steps to one nested set and, after each
 * step, compare the kept values with sums made afresh. The steps build on one another, so their
 * order matters.
 */
#include "dicom/objects/uDDESet.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ElementBuilders.h"

namespace {

using namespace NUV_dicom;
using namespace objects_test;

// Splits the tag into group and element and holds the single value 1: an 8-byte header and 2 bytes
// of value, 10 bytes in all.
iDDE* US(uint32_t tag) { return Numbers<uint16_t>(tag >> 16, tag & 0xFFFF, VR::US, {1}); }

std::vector<uint32_t> Tags(const TurDDESet<iDDE>& set) {
    std::vector<uint32_t> tags;
    for (const iDDE* e : set.FElements) tags.push_back(e->GetTag());
    return tags;
}

// A set of elements added in the given order.
struct Set {
    TurDDEItemValue set;
    // Add appends without sorting, so the caller decides the order, and the set takes over the
    // elements that US makes with new.
    explicit Set(const std::vector<uint32_t>& tags) {
        for (uint32_t tag : tags) set.Add(US(tag));
    }
};

TEST(DDESet, InsertKeepsTagOrderAndMovesTheCursor) {
    struct Case {
        std::vector<uint32_t> before;
        uint32_t inserted;
        size_t at;
        int32_t current;
    };
    // An insert in front of the cursor's element moves the cursor up with it: with just 0x00280010
    // in the set the cursor is at 0, and after a smaller tag goes in first it is at 1. In an empty
    // set it lands on the new element.
    const Case cases[] = {
        {{0x00080016, 0x00280010, 0x00280011}, 0x00280010, 2, 3},  // after the equal tag; cursor on the old one
        {{0x00080016, 0x00280010}, 0x7FE00010, 2, 2},              // at the end: the new element
        {{0x00280010}, 0x00080016, 0, 1},
        {{}, 0x00080016, 0, 0},
    };
    for (const auto& c : cases) {
        Set s(c.before);
        iDDE* inserted = US(c.inserted);
        s.set.Insert(inserted);
        EXPECT_EQ(s.set.GetAt(static_cast<uint32_t>(c.at)), inserted);
        EXPECT_EQ(s.set.FCurrent, c.current);
    }
    Set s({0x00080016, 0x00280010, 0x00280011});
    s.set.Insert(US(0x00280010));
    EXPECT_EQ(s.set.Find(0x00280010), s.set.GetAt(1));  // the first of equal tags
}

TEST(DDESet, ScansStopAtTheFirstLargerTag) {
    // The larger tag comes first here, so the search for 0x00080016 meets 0x00100010 and gives up
    // before reaching it. Find depends on tag order and reports a misplaced element as absent.
    Set unordered({0x00100010, 0x00080016});
    EXPECT_EQ(unordered.set.Find(0x00080016), nullptr);
    EXPECT_EQ(unordered.set.FindIndex(0x00080016), -1);
    EXPECT_EQ(unordered.set.FindIndex(0x00100010), 0);

    Set s({0x00280004, 0x00280010, 0x00280100});
    s.set.FCurrent = 0;
    EXPECT_EQ(s.set.FindNext(0x00280010), s.set.GetAt(1));
    EXPECT_EQ(s.set.FindNext(0x00280100), s.set.GetAt(2));
    EXPECT_EQ(s.set.FindNext(0x00280004), nullptr);  // behind the cursor
    EXPECT_EQ(s.set.FCurrent, 2);

    TurDDEItemValue empty;
    EXPECT_EQ(empty.Find(0), nullptr);
    EXPECT_EQ(empty.FindNext(0), nullptr);
    EXPECT_EQ(empty.GetLast(), nullptr);
}

TEST(DDESet, RemoveMovesTheCursorBack) {
    struct Case {
        int count;
        int32_t currentBefore;
        uint32_t index;
        int32_t currentAfter;
    };
    // Removal in front of the cursor lowers it by one, so it stays on its element: 2 becomes 1. At
    // 0 it stays while elements remain, and an emptied set has -1.
    const Case cases[] = {
        {3, 0, 0, 0},
        {3, 2, 0, 1},
        {3, 0, 2, 0},
        {1, 0, 0, -1},
    };
    for (const auto& c : cases) {
        Set s({});
        for (int i = 0; i < c.count; ++i) s.set.Add(US(0x00280000u + static_cast<uint32_t>(i)));
        s.set.FCurrent = c.currentBefore;
        iDDE* removed = nullptr;
        s.set.Remove(c.index, &removed);
        std::unique_ptr<iDDE> owned(removed);
        EXPECT_EQ(removed->GetTag(), 0x00280000u + c.index);
        // The handler is unbound on removal; otherwise a later change would be reported to a set
        // that no longer holds the element.
        EXPECT_FALSE(removed->FOnChange.IsSet());
        EXPECT_EQ(s.set.FCurrent, c.currentAfter) << c.count << " " << c.currentBefore << " " << c.index;
    }
}

TEST(DDESet, EmptyAndAbsentRemovalsChangeNothing) {
    std::unique_ptr<iDDE> sequence(Sequence(0x0040, 0x0275, false));
    TurDDESet<iDDE>* items = sequence->GetSQValue();
    const std::unique_ptr<iDDE> sentinel(US(0x00080016));
    // Starts non-null to show that Remove itself writes the null when there is nothing to take.
    iDDE* out = sentinel.get();
    items->Remove(0, &out);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(items->FCurrent, -1);

    iDDE* item = Item(false);
    items->Add(item);
    item->GetItemValue()->Add(US(0x00280010));
    const uint32_t length = sequence->GetVL();
    item->GetItemValue()->RemoveTag(0x00280011);
    EXPECT_EQ(sequence->GetVL(), length);
    EXPECT_EQ(item->GetItemValue()->FCurrent, 0);

    // None of them announces a change.
    struct Counter {
        int calls = 0;
        void OnChange(uint32_t) { ++calls; }
    } counter;
    TurDDEItemValue empty;
    empty.OnChange.Set<&Counter::OnChange>(&counter);
    empty.Remove(0, nullptr);
    // An empty set lets RemoveAt pass without an exception, unlike a filled one given an index
    // past its end.
    empty.RemoveAt(0);
    empty.RemoveTag(0x00280010);
    EXPECT_EQ(empty.FCurrent, -1);
    EXPECT_EQ(counter.calls, 0);
    empty.Add(US(0x00280010));
    empty.RemoveTag(0x00280011);
    EXPECT_EQ(counter.calls, 1);  // the Add alone
}

TEST(DDESet, GetAtTestsItsIndex) {
    Set s({0x00080016, 0x00100010});
    EXPECT_EQ(s.set.GetAt(1), s.set.GetLast());
    try {
        s.set.GetAt(s.set.GetCount());
        FAIL() << "no error";
    } catch (const std::out_of_range& error) {
        // The text is checked as well as the type, so relying on std::vector::at inside GetAt
        // could fail here, as standard libraries word that message differently.
        EXPECT_STREQ(error.what(), "vector");
    }
}

TEST(DDESet, SizeIsTheSumOfTheElements) {
    TurDDEItemValue set;
    EXPECT_EQ(set.GetSize(), 0u);
    set.Add(US(0x00280010));
    set.Add(new DelimiterLE(0xFFFE, 0xE00D, VR::Item));
    EXPECT_EQ(set.GetSize(), 18u);

    std::vector<uint8_t> out(set.GetSize());
    set.WriteToBuffer(out.data());
    EXPECT_EQ(out, Hex("28 00 10 00 55 53 02 00 01 00 FE FF 0D E0 00 00 00 00"));
}

// The size of a set summed from the leaves up, past every size the sets
// keep; mismatches gathers the defined lengths that do not match it.
uint32_t Recounted(const TurDDESet<iDDE>& set, std::vector<std::string>& mismatches) {
    uint32_t size = 0;
    for (const iDDE* element : set.FElements) {
        // Sets are recognised by the type of their value object. Anything else is a leaf whose own
        // size can be taken; a delimiter counts as one too, adding its 8 bytes.
        const auto* children = dynamic_cast<const TurDDESet<iDDE>*>(element->GetValueObject());
        if (children == nullptr) {
            size += element->GetSize();
            continue;
        }
        const uint32_t value = Recounted(*children, mismatches);
        // An undefined length is a marker and not a byte count, so it is not compared.
        if (element->GetVL() != kUndefinedLength && element->GetVL() != value)
            mismatches.push_back(element->GetTagText() + " length " + std::to_string(element->GetVL()) + ", holds " +
                                 std::to_string(value));
        // GetSize of the element is avoided here because it may rest on the kept sizes being
        // tested.
        size += element->GetHeaderSize() + value;
    }
    return size;
}

TEST(DDESet, KeptSizesFollowEveryChangeInNestedSets) {
    // A data set with a defined sequence of three defined items and an
    // undefined sequence of two undefined items, each of these holding an
    // undefined sequence of one undefined item.
    TurDDEItemValue top;
    iDDE* defined = Sequence(0x0040, 0xA730, false);
    for (const char* text : {"A", "B", "C"}) {
        iDDE* item = Item(false);
        item->GetItemValue()->Add(Text(0x0040, 0x0007, VR::LO, text));
        defined->GetSQValue()->Add(item);
    }
    top.Add(defined);
    iDDE* undefined = Sequence(0x0008, 0x1140, true);
    for (int i = 0; i < 2; ++i) {
        iDDE* item = Item(true);
        iDDE* nested = Sequence(0x0008, 0x1115, true);
        iDDE* inner = Item(true);
        // Undefined items and sequences come with their delimiter already inside, so Add would put
        // content behind it. Built this way, each outer item holds the nested sequence at 0, the
        // number at 1 and the delimiter at 2, which the indexes in the steps rely on.
        AddBeforeDelimiter(inner->GetItemValue(), Text(0x0008, 0x1150, VR::UI, "1.2"));
        AddBeforeDelimiter(nested->GetSQValue(), inner);
        AddBeforeDelimiter(item->GetItemValue(), nested);
        AddBeforeDelimiter(item->GetItemValue(), Numbers<uint16_t>(0x0028, 0x0010, VR::US, {4}));
        AddBeforeDelimiter(undefined->GetSQValue(), item);
    }
    top.Add(undefined);

    TurDDESequenceValue& definedItems = *defined->GetSQValue();
    TurDDESequenceValue& undefinedItems = *undefined->GetSQValue();
    // Looked up anew on each call because the steps rearrange the sets. Find must succeed, so a
    // step that uses item 1 has to come before the one that removes its sequence.
    auto inner = [&](uint32_t i) {
        return undefinedItems.GetAt(i)->GetItemValue()->Find(0x00081115)->GetSQValue()->GetAt(0)->GetItemValue();
    };
    iDDE* taken = nullptr;
    const struct {
        const char* change;
        std::function<void()> make;
    } steps[] = {
        {"nothing", [] {}},
        {"a text deep in undefined items grows", [&] { inner(1)->GetAt(0)->SetText("1.2.840.10008.5.1.4.1.1.2"); }},
        {"a text in a defined item grows", [&] { definedItems.GetAt(1)->GetItemValue()->GetAt(0)->SetText("ABCDEFG"); }},
        {"numbers added deep in an undefined item",
         [&] { undefinedItems.GetAt(0)->GetItemValue()->GetAt(1)->AsCVSingle<uint16_t, TurLEV>()->Add(7); }},
        {"an item taken out of the defined sequence changes after it left",
         [&] {
             definedItems.Remove(0, &taken);
             taken->GetItemValue()->GetAt(0)->SetText("a much longer text");
         }},
        {"that item put into the undefined sequence", [&] { AddBeforeDelimiter(&undefinedItems, taken); }},
        {"it changes again where it is now", [&] { taken->GetItemValue()->GetAt(0)->SetText("X"); }},
        {"an inner item emptied", [&] { inner(0)->Clear(); }},
        {"an element removed by tag", [&] { definedItems.GetAt(0)->GetItemValue()->RemoveTag(0x00400007); }},
        {"an item inserted in tag order", [&] { definedItems.Insert(Item(false)); }},
        {"a sequence removed from an item", [&] { undefinedItems.GetAt(1)->GetItemValue()->RemoveTag(0x00081115); }},
    };
    for (const auto& step : steps) {
        step.make();
        std::vector<std::string> mismatches;
        EXPECT_EQ(top.GetSize(), Recounted(top, mismatches)) << "after " << step.change;
        EXPECT_EQ(mismatches, std::vector<std::string>{}) << "after " << step.change;
    }
    EXPECT_EQ(undefined->GetVL(), kUndefinedLength);
}

// Where each element starts, summed afresh from the elements' sizes.
std::vector<uint32_t> SummedOffsets(const TurDDESet<iDDE>& set) {
    // One entry more than there are elements: the first is 0 and the last the total size. Elements
    // of 10 and 8 bytes give 0, 10, 18, and an empty set gives 0 alone.
    std::vector<uint32_t> offsets{0};
    for (const iDDE* element : set.FElements) offsets.push_back(offsets.back() + element->GetSize());
    return offsets;
}

TEST(DDESet, KeptOffsetsFollowEveryChange) {
    // A set with a number and an undefined sequence of one undefined item;
    // the offsets of both sets are asked for after each change, so that the
    // next change meets them kept.
    TurDDEItemValue top;
    top.Add(US(0x00080016));
    iDDE* sequence = Sequence(0x0040, 0xA730, true);
    iDDE* item = Item(true);
    AddBeforeDelimiter(item->GetItemValue(), Text(0x0040, 0x0007, VR::LO, "A"));
    AddBeforeDelimiter(sequence->GetSQValue(), item);
    top.Add(sequence);
    TurDDESequenceValue& items = *sequence->GetSQValue();
    const struct {
        const char* change;
        std::function<void()> make;
    } steps[] = {
        {"nothing", [] {}},
        {"an element appended", [&] { top.Add(US(0x00280010)); }},
        {"an element inserted first", [&] { top.InsertAt(0, US(0x00080005)); }},
        {"a number added to the first element", [&] { top.GetAt(0)->AsCVSingle<uint16_t, TurLEV>()->Add(7); }},
        {"a text in the item grows", [&] { items.GetAt(0)->GetItemValue()->GetAt(0)->SetText("a longer text"); }},
        {"an item appended after the delimiter", [&] { items.Add(Item(false)); }},
        {"the first element removed", [&] { top.RemoveAt(0); }},
        {"the items cleared", [&] { items.Clear(); }},
    };
    for (const auto& step : steps) {
        step.make();
        EXPECT_EQ(top.GetOffsets(), SummedOffsets(top)) << "after " << step.change;
        EXPECT_EQ(items.GetOffsets(), SummedOffsets(items)) << "after " << step.change;
        EXPECT_EQ(top.GetOffsets().back(), top.GetSize()) << "after " << step.change;
    }
}

TEST(DDESet, ReleaseHandsTheElementsBackUnbound) {
    iDDE* a = US(0x00080016);
    iDDE* b = US(0x00100010);
    {
        TurDDEItemValue set;
        set.Add(a);
        set.Add(b);
        EXPECT_TRUE(a->FOnChange.IsSet());
        set.Release();
        EXPECT_EQ(set.FCurrent, -1);
        EXPECT_TRUE(set.IsEmpty());
    }
    // The set is gone by now; the elements survive it and the test deletes them.
    EXPECT_FALSE(a->FOnChange.IsSet());
    EXPECT_FALSE(b->FOnChange.IsSet());
    EXPECT_EQ(a->GetUShort(), 1);
    delete a;
    delete b;
}

TEST(DDESet, InsertAtAndRemoveAtTestTheirIndex) {
    Set s({0x00080016});
    iDDE* extra = US(0x00100010);
    // A refused insert leaves ownership with the caller, which is why extra can be used again in
    // the next call.
    EXPECT_THROW(s.set.InsertAt(2, extra), std::out_of_range);
    // An index equal to the count appends; 2 was one too far for a set of one.
    s.set.InsertAt(1, extra);
    EXPECT_EQ(s.set.FCurrent, 1);
    EXPECT_THROW(s.set.RemoveAt(2), std::out_of_range);
    s.set.RemoveAt(0);
    EXPECT_EQ(Tags(s.set), std::vector<uint32_t>{0x00100010});
}

}  // namespace
