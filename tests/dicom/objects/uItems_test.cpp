/*
 * Checks the two views laid over raw element lists: one over the items of a sequence, one over the
 * tags of an item. Both views hide a closing delimiter from their counts, though it stays a real
 * element of the list underneath. The builders make each list with or without that delimiter, and
 * new elements go in before it.
 */
#include "dicom/objects/uItems.h"

#include <gtest/gtest.h>

#include "ElementBuilders.h"

namespace {

using namespace NUV_dicom;
using namespace objects_test;

TEST(Items, ClearHandsTheItemsBackAndKeepsTheDelimiter) {
    for (const bool undefinedLength : {true, false}) {
        std::unique_ptr<iDDE> sequence(Sequence(0x0008, 0x1140, undefinedLength));
        // The unique_ptrs keep owning both items while the sequence gets only raw pointers, so
        // Clear must let go of the items without deleting them; the FOnChange checks below still
        // read both.
        std::unique_ptr<iDDE> first(Item(false)), second(Item(true));
        AddBeforeDelimiter(sequence->GetSQValue(), first.get());
        AddBeforeDelimiter(sequence->GetSQValue(), second.get());

        TurItems items(sequence->GetSQValue());
        EXPECT_EQ(items.GetCount(), 2u);
        EXPECT_EQ(items.GetItem(1), second->GetItemValue());
        items.Clear();

        EXPECT_TRUE(items.IsEmpty());
        EXPECT_FALSE(first->FOnChange.IsSet());
        EXPECT_FALSE(second->FOnChange.IsSet());
        // With undefined length the delimiter is the one element left and the length stays
        // undefined; otherwise the list empties and the length falls to 0.
        if (undefinedLength) {
            ASSERT_EQ(sequence->GetSQValue()->GetCount(), 1u);
            EXPECT_EQ(sequence->GetSQValue()->GetAt(0)->GetTag(), tags::SequenceDelimitationItem);
            EXPECT_EQ(sequence->GetVL(), kUndefinedLength);
        } else {
            EXPECT_TRUE(sequence->GetSQValue()->IsEmpty());
            EXPECT_EQ(sequence->GetVL(), 0u);
        }
    }
}

TEST(Items, GetItemRefusesTheDelimiterAndThePastTheEnd) {
    std::unique_ptr<iDDE> sequence(Sequence(0x0008, 0x1140, true));
    AddBeforeDelimiter(sequence->GetSQValue(), Item(false));
    TurItems items(sequence->GetSQValue());
    // The list holds the item at 0 and the delimiter at 1, so index 1 exists but fails a check,
    // while index 2 is a plain range error.
    EXPECT_THROW(items.GetItem(1), TurAssertion);  // the delimiter is no item
    EXPECT_THROW(items.GetItem(2), std::out_of_range);
}

TEST(Tags, AnItemHoldingOnlyItsDelimiterIsEmpty) {
    std::unique_ptr<iDDE> item(Item(true));
    TurTags tags(item->GetItemValue());
    EXPECT_TRUE(tags.IsEmpty());
    EXPECT_EQ(tags.GetCount(), 0u);

    // The view made earlier sees this new element, so it reads the list live and keeps no count of
    // its own.
    AddBeforeDelimiter(item->GetItemValue(), Text(0x0008, 0x1150, VR::UI, "1.2"));
    EXPECT_EQ(tags.GetCount(), 1u);
    EXPECT_EQ(tags.Find(0x00081150)->GetText(), "1.2");
    EXPECT_EQ(tags.Find(0x00081155), nullptr);
}

}  // namespace
