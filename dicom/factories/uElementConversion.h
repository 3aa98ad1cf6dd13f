#pragma once
// Conversion of an element made by any factory into the classes of one
// encoding (ConvertDDE): the same tag, VR and values, this encoding's header
// form and byte order. Items and sequences are rebuilt child by child; a
// child that cannot be converted makes its item or sequence fail, so a
// conversion never reports success with something left behind. Pixel data
// goes to the factory's own pixel-data conversion (Decompress).
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "dicom/factories/uDDEFactory.h"
#include "dicom/factories/uElementFamily.h"
#include "dicom/objects/uDDE.h"
#include "dicom/objects/uDDESet.h"

namespace NUV_dicom {

// The word type of a word array value class (TurCVArray<uint16_t or uint32_t, Order>).
template <class V>
struct TWordArray : std::false_type {};
template <class W, template <class> class ByteOrder>
    requires(sizeof(W) > 1)
struct TWordArray<TurCVArray<W, ByteOrder>> : std::true_type {
    using Word = W;
};

// F is the family of the target encoding. Pixels is called with pixel data
// met at the top level (the factory's conversion through its virtual
// table); NestedPixels with pixel data inside an item (its own encoding's
// conversion, called directly). Both give null on failure.
template <class F, class Pixels, class NestedPixels>
class TElementConversion {
public:
    // privateSequencesUndefined: the implicit encoding writes a private
    // sequence of defined length with undefined length, so that a reader
    // without its VR still knows it for a sequence. (One of undefined length
    // stays undefined only when something inside it comes out undefined.)
    // depth: the factory's count of nested sequences, which bounds the recursion.
    TElementConversion(TurDDEFactoryBasis& factory, int& depth, Pixels pixels, NestedPixels nestedPixels,
                       bool privateSequencesUndefined)
        : FFactory(factory), FDepth(depth), FPixels(pixels), FNestedPixels(nestedPixels),
          FPrivateSequencesUndefined(privateSequencesUndefined) {}

    iDDE* Convert(iDDE* source) {
        const uint32_t tag = source->GetTag();
        if (tag == tags::Item) return ConvertItem(source);
        // Pixel data that its conversion cannot bring over fails the conversion:
        // taken by its VR, encapsulated frames would become pad bytes and
        // native frames would land unencoded in an encapsulated data set.
        if (tag == tags::PixelData) return FPixels(source);
        return ConvertByVR(source);
    }

private:
    using Guard = std::unique_ptr<iDDE>;

    iDDE* ConvertByVR(iDDE* source) {
        const uint16_t vr = source->GetVR();
        if (vr == VR::SQ) return ConvertSequence(source);
        // A UN of undefined length holds implicit VR items: a sequence in all but name.
        if (vr == VR::UN && dynamic_cast<TurDDESequenceValue*>(source->GetValueObject()) != nullptr)
            return ConvertSequence(source);
        return WithElementClass<F>(vr, [&]<class E>(std::type_identity<E>) -> iDDE* {
            using V = typename E::ValueType;
            if constexpr (NumericValue<V>) return ConvertNumbers<E, typename V::Field::ValueType>(source);
            else if constexpr (TWordArray<V>::value) return ConvertWords<E, typename TWordArray<V>::Word>(source);
            else return ConvertBytes<E>(source);
        });
    }

    // Texts and bytes: taken as they are, padded to even length.
    template <class E>
    iDDE* ConvertBytes(iDDE* source) {
        const uint32_t size = source->GetValueSize();
        const uint8_t* bytes = source->GetBuffer();
        if (bytes == nullptr && size != 0) return nullptr;  // not a byte value: nothing to take
        if (!Fits<E>(size + (size & 1))) return nullptr;
        return new E(source->GetGroup(), source->GetElement(), source->GetVR(), size, static_cast<const void*>(bytes));
    }

    // Numbers of type T from a value set in either byte order.
    template <class E, class T>
    iDDE* ConvertNumbers(iDDE* source) {
        if (const auto* little = source->template AsCVSingle<T, TurLEV>())
            return FromValues<E, T>(source, little->GetCount(), [&](uint32_t i) { return little->GetField(i).Get(); });
        if (const auto* big = source->template AsCVSingle<T, TurBEV>())
            return FromValues<E, T>(source, big->GetCount(), [&](uint32_t i) { return big->GetField(i).Get(); });
        return nullptr;
    }

    // Words of type W from a word array in either byte order.
    template <class E, class W>
    iDDE* ConvertWords(iDDE* source) {
        if (const auto* little = source->template AsCVArray<W, TurLEV>())
            return FromValues<E, W>(source, little->GetCount(), [&](uint32_t i) { return little->GetValue(i); },
                                    little->GetSize());
        if (const auto* big = source->template AsCVArray<W, TurBEV>())
            return FromValues<E, W>(source, big->GetCount(), [&](uint32_t i) { return big->GetValue(i); },
                                    big->GetSize());
        return nullptr;
    }

    // A new element of class E holding `count` values, each stored in the
    // target's byte order; `size` (at least count values) rounded up to even.
    template <class E, class T, class Value>
    iDDE* FromValues(iDDE* source, uint32_t count, Value&& value, uint32_t size = 0) {
        size = std::max<uint32_t>(size, count * static_cast<uint32_t>(sizeof(T)));
        size += size & 1;
        if (!Fits<E>(size)) return nullptr;
        const std::vector<uint8_t> zeros(size, 0);
        auto element = std::make_unique<E>(source->GetGroup(), source->GetElement(), source->GetVR(),
                                           static_cast<const void*>(zeros.data()), size);
        auto& target = element->GetValue();
        for (uint32_t i = 0; i < count; ++i) {
            if constexpr (NumericValue<typename E::ValueType>) target.GetField(i).Set(value(i));
            else target.SetValue(i, value(i));
        }
        return element.release();
    }

    // A 16-bit length cannot state a value of 64 KiB or more.
    template <class E>
    static bool Fits(uint32_t size) {
        return E::HeaderType::HasLongLength || size <= 0xFFFF;
    }

    // An item with its converted elements. Group lengths are left out (they
    // would no longer be right); so is an item directly inside an item, which
    // no reader accepts. UN elements keep their bytes.
    iDDE* ConvertItem(iDDE* source) {
        const TurDDESet<iDDE>* set = source->GetItemValue();
        auto target = std::make_unique<typename F::Item>(source->GetGroup(), source->GetElement(), VR::Item);
        auto& value = target->GetValue();
        bool closing = false;
        for (iDDE* element : set->FElements) {
            const uint32_t tag = element->GetTag();
            if (IsLeftOut(*element) || tag == tags::Item) continue;
            if (tag == tags::ItemDelimitationItem) {
                if (closing) {
                    value.Insert(NewDelimiter(tag));
                    target->GetHeader().SetVL(kUndefinedLength);
                    closing = false;
                }
                continue;
            }
            Guard child;
            if (tag == tags::PixelData) {
                // Image parameters come from the item's own elements, converted before it.
                FFactory.FNestedPixelData = true;
                FFactory.FDataSet = &value;
                struct Detach {
                    TurDDEFactoryBasis& factory;
                    ~Detach() {
                        factory.FDataSet = nullptr;
                        factory.FNestedPixelData = false;
                    }
                } detach{FFactory};
                child.reset(FNestedPixels(element));
            } else {
                child.reset(FFactory.ConvertDDE(element));
                if (child != nullptr && TurDDEFactoryBasis::IsUndefinedLength(child.get())) closing = true;
            }
            if (child == nullptr) return nullptr;
            PutInOrder(value, child.release());
        }
        if (closing) {
            value.Insert(NewDelimiter(tags::ItemDelimitationItem.Value()));
            target->GetHeader().SetVL(kUndefinedLength);
        }
        return target.release();
    }

    // A sequence with its converted items; anything but items and the
    // sequence's own delimiter is left out.
    iDDE* ConvertSequence(iDDE* source) {
        const TurDDESet<iDDE>* set = dynamic_cast<TurDDESet<iDDE>*>(source->GetValueObject());
        if (set == nullptr || FDepth >= TurDDEFactoryBasis::kMaxDepth) return nullptr;
        const TNesting nesting(FDepth, FFactory.FIconImageSequence, source->GetTag() == tags::IconImageSequence);
        auto target = std::make_unique<typename F::Sequence>(source->GetGroup(), source->GetElement(), VR::SQ);
        auto& items = target->GetValue();
        if (FPrivateSequencesUndefined && (source->GetGroup() & 1) && source->GetVL() != kUndefinedLength) {
            target->GetHeader().SetVL(kUndefinedLength);
            items.Insert(NewDelimiter(tags::SequenceDelimitationItem.Value()));
        }
        bool closing = false;
        // Items go after the items placed before them and before a
        // delimiter, which is where Insert puts them, without its walk.
        uint32_t placed = 0;
        for (iDDE* element : set->FElements) {
            const uint32_t tag = element->GetTag();
            if (tag == tags::Item) {
                Guard child(ConvertItem(element));
                if (child == nullptr) return nullptr;
                if (TurDDEFactoryBasis::IsUndefinedLength(child.get())) closing = true;
                items.InsertAt(placed++, child.release());
            } else if (tag == tags::SequenceDelimitationItem && closing) {
                // A private sequence made undefined above holds its delimiter already.
                if (!TurDDEFactoryBasis::IsUndefinedLength(target.get())) {
                    items.Insert(NewDelimiter(tag));
                    target->GetHeader().SetVL(kUndefinedLength);
                }
                closing = false;
            }
        }
        if (closing && !TurDDEFactoryBasis::IsUndefinedLength(target.get())) {
            items.Insert(NewDelimiter(tags::SequenceDelimitationItem.Value()));
            target->GetHeader().SetVL(kUndefinedLength);
        }
        return target.release();
    }

    // One level of sequence nesting: counted, and for the Icon Image
    // Sequence the icon flag set until its items are done.
    class TNesting {
    public:
        TNesting(int& depth, bool& iconFlag, bool icon) : FDepthRef(++depth), FIconFlag(iconFlag), FIcon(icon) {
            if (FIcon) FIconFlag = true;
        }
        ~TNesting() {
            --FDepthRef;
            if (FIcon) FIconFlag = false;
        }
        TNesting(const TNesting&) = delete;
        TNesting& operator=(const TNesting&) = delete;

    private:
        int& FDepthRef;
        bool& FIconFlag;
        bool FIcon;
    };

    // Insert's place in a set kept in tag order: after the last element when
    // none has a greater tag, found without a walk.
    static void PutInOrder(TurDDESet<iDDE>& set, iDDE* element) {
        const iDDE* last = set.GetLast();
        if (last == nullptr || last->GetTag() <= element->GetTag())
            set.Add(element);
        else
            set.Insert(element);
    }

    static bool IsLeftOut(const iDDE& element) {
        return element.GetElement() == 0 && element.GetGroup() > 0x0002;
    }

    static iDDE* NewDelimiter(uint32_t tag) {
        return new typename F::Delimiter(static_cast<uint16_t>(tag >> 16), static_cast<uint16_t>(tag), VR::Item);
    }

    TurDDEFactoryBasis& FFactory;
    int& FDepth;
    Pixels FPixels;
    NestedPixels FNestedPixels;
    bool FPrivateSequencesUndefined;
};

}  // namespace NUV_dicom
