#pragma once
// Small builders for the data-model tests: raw bytes from hex text and
// elements of the explicit VR little-endian classes made from fields.
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dicom/objects/uDDE.h"
#include "dicom/objects/uDDESet.h"
#include "dicom/objects/uFrames.h"

namespace objects_test {

using namespace NUV_dicom;

// "08 00 20 00" -> {0x08, 0x00, 0x20, 0x00}
inline std::vector<uint8_t> Hex(const std::string& text) {
    std::vector<uint8_t> bytes;
    std::istringstream in(text);
    std::string byte;
    while (in >> byte) bytes.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
    return bytes;
}

inline std::vector<uint8_t> Written(const iDDE& element) {
    std::vector<uint8_t> bytes(element.GetSize());
    element.WriteTo(bytes.data());
    return bytes;
}

template <class V>
using ShortLE = TurDDE<TurShortHeader<TurLEV>, V>;
template <class V>
using LongLE = TurDDE<TurLongHeader<TurLEV>, V>;
template <class V>
using ItemFormLE = TurDDE<TurItemHeader<TurLEV>, V>;
using ItemLE = ItemFormLE<TurDDEItemValue>;
using SequenceLE = LongLE<TurDDESequenceValue>;
using DelimiterLE = ItemFormLE<TurValueNull>;

// A text element with its components appended one by one.
inline iDDE* Texts(uint16_t group, uint16_t element, uint16_t vr, const std::vector<std::string>& values) {
    auto* dde = new ShortLE<TurCharArray>(group, element, vr);
    for (const auto& value : values) dde->AddText(value);
    return dde;
}

inline iDDE* Text(uint16_t group, uint16_t element, uint16_t vr, const std::string& value) {
    return Texts(group, element, vr, {value});
}

// A numeric element of the explicit little-endian short form.
template <class T>
iDDE* Numbers(uint16_t group, uint16_t element, uint16_t vr, const std::vector<T>& values) {
    auto* dde = new ShortLE<TurCVSingle<T, TurLEV>>(group, element, vr);
    for (T value : values) dde->GetValue().Add(value);
    return dde;
}

inline iDDE* Item(bool undefinedLength) {
    auto* item = new ItemLE(0xFFFE, 0xE000, VR::Item);
    if (undefinedLength) {
        item->GetHeader().SetVL(kUndefinedLength);
        item->GetValue().Add(new DelimiterLE(0xFFFE, 0xE00D, VR::Item));
    }
    return item;
}

inline iDDE* Sequence(uint16_t group, uint16_t element, bool undefinedLength) {
    auto* sequence = new SequenceLE(group, element, VR::SQ);
    if (undefinedLength) {
        sequence->GetHeader().SetVL(kUndefinedLength);
        sequence->GetValue().Add(new DelimiterLE(0xFFFE, 0xE0DD, VR::Item));
    }
    return sequence;
}

// Inserts before the delimiter of an undefined-length item or sequence, or appends.
inline void AddBeforeDelimiter(TurDDESet<iDDE>* set, iDDE* element) {
    const iDDE* last = set->GetLast();
    const bool delimited = last != nullptr && (last->GetTag() == tags::ItemDelimitationItem || last->GetTag() == tags::SequenceDelimitationItem);
    if (delimited) set->InsertAt(set->GetCount() - 1, element);
    else set->Add(element);
}

// Encapsulated pixel data of undefined length holding an empty offset table and its delimiter.
inline LongLE<TurEPDValue>* EncapsulatedPixelData() {
    auto* pixels = new LongLE<TurEPDValue>(0x7FE0, 0x0010, VR::OB);
    pixels->GetHeader().SetVL(kUndefinedLength);
    pixels->GetValue().Add(new ItemFormLE<TurCVArray<uint32_t, TurLEV>>(0xFFFE, 0xE000, VR::Item));
    pixels->GetValue().Add(new DelimiterLE(0xFFFE, 0xE0DD, VR::Item));
    return pixels;
}

}  // namespace objects_test
