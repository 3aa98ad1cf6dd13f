/*
 * Holds helpers for element factories: typed readings of initial values, image parameters read
 * from a data set, and the filling of a new element. TInitDDE feeds the values through Append,
 * which asks for the reading that suits the element's value type and turns an empty one into
 * failure. GetImageParameters is both query and update, since its arguments say on entry what is
 * wanted and the planar configuration is also written to the data set. Its look-ups share the
 * set's FCurrent position, so their order matters.
 */
#include "dicom/factories/uDDEFactory.h"

#include "dicom/objects/uAssertion.h"
#include "platform/Text.h"

namespace NUV_dicom {

// A double gives nothing rather than a rounded number, so 2.0 cannot initialise an integer
// element.
std::optional<int64_t> TDDEValue::GetInteger() const {
    if (const auto* number = std::get_if<int64_t>(&FValue)) return *number;
    if (const auto* flag = std::get_if<bool>(&FValue)) return *flag ? 1 : 0;
    return std::nullopt;
}

std::optional<double> TDDEValue::GetFloat() const {
    if (const auto* number = std::get_if<double>(&FValue)) return *number;
    if (const auto* number = std::get_if<int64_t>(&FValue)) return static_cast<double>(*number);
    return std::nullopt;
}

std::optional<bool> TDDEValue::GetFlag() const {
    if (const auto* flag = std::get_if<bool>(&FValue)) return *flag;
    // Only the low byte counts: 256 reads as false and 257 as true.
    if (const auto* number = std::get_if<int64_t>(&FValue)) return (*number & 0xFF) != 0;
    return std::nullopt;
}

bool TurDDEFactoryBasis::IsUndefinedLength(const iDDE* element) { return element->GetVL() == kUndefinedLength; }

namespace {

// The first value of an element as an unsigned 16-bit number; 0 when it has none.
int FirstUShort(const iDDE* element) {
    // A missing element and a value shorter than two bytes look the same to the caller as a stored
    // 0.
    if (element == nullptr || element->GetValueSize() < 2) return 0;
    uint16_t value = 0;
    element->GetUShortAt(value, 0);
    return value;
}

int NumberOfFrames(const iDDE* element) {
    if (element == nullptr) return 1;
    const std::string text = platform::trim(element->GetText());
    const std::optional<int32_t> frames = platform::parseInt32(text);
    if (!frames) throw TurAssertion(platform::notAnIntegerMessage(text) + " in (0028,0008)", __FILE__, __LINE__);
    return *frames;
}

}  // namespace

void TurDDEFactoryBasis::GetImageParameters(int& columns, int& rows, int& bitsStored, int& bitsAllocated,
                                            std::string& photometricInterpretation, int& planarConfiguration,
                                            int& numberOfFrames) {
    // Without an attached set the owner's callback receives the same references, including the
    // entry values that mark what is wanted.
    if (FDataSet == nullptr) {
        FOnGetImageParameters(columns, rows, bitsStored, bitsAllocated, photometricInterpretation,
                              planarConfiguration, numberOfFrames);
        return;
    }
    TurDDESet<iDDE>& set = *FDataSet;
    // Forward look-ups in ascending tag order from the first element.
    set.FCurrent = 0;
    if (photometricInterpretation.empty()) {
        const iDDE* element = set.FindNext(tags::PhotometricInterpretation);
        photometricInterpretation = element != nullptr ? platform::trim(element->GetText()) : "";
    }
    if (planarConfiguration > -1) {
        // Kept aside because planarConfiguration is overwritten with the old value before the new
        // one is stored. An entry of 1 on a set holding 0 returns 0 and leaves 1 behind.
        const uint16_t wanted = static_cast<uint16_t>(planarConfiguration);
        iDDE* element = set.FindNext(tags::PlanarConfiguration);
        if (element != nullptr) {
            planarConfiguration = FirstUShort(element);
            element->SetUShort(wanted);
        } else {
            planarConfiguration = 0;
            if (photometricInterpretation == "RGB") {
                // Only RGB gets a new element; for other interpretations the set stays without
                // one. The position goes back to 0 afterwards so that the remaining look-ups start
                // from a known place.
                if (iDDE* added = NewDDE(tags::PlanarConfiguration, {wanted})) set.Insert(added);
                set.FCurrent = 0;
            }
        }
    }
    if (numberOfFrames > -1) numberOfFrames = NumberOfFrames(set.FindNext(tags::NumberOfFrames));
    if (rows > -1) rows = FirstUShort(set.FindNext(tags::Rows));
    if (columns > -1) columns = FirstUShort(set.FindNext(tags::Columns));
    if (bitsAllocated > -1) bitsAllocated = FirstUShort(set.FindNext(tags::BitsAllocated));
    if (bitsStored > -1) bitsStored = FirstUShort(set.FindNext(tags::BitsStored));
}

namespace {

// Appends one value of type T to the element; false when the value is of another kind.
template <class T>
bool Append(iDDE& element, const TDDEValue& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        const std::string* text = value.GetText();
        if (text == nullptr) return false;
        element.AddText(*text);
    } else if constexpr (std::is_floating_point_v<T>) {
        const std::optional<double> number = value.GetFloat();
        if (!number) return false;
        if constexpr (std::is_same_v<T, float>) element.AddFloat(static_cast<float>(*number));
        else element.AddDouble(*number);
    } else {
        // For an unsigned 16-bit element 70000 becomes 70000 - 65536 = 4464.
        const std::optional<int64_t> number = value.GetInteger();
        if (!number) return false;
        // The low bits are kept, as a 32-bit slot would keep them.
        if constexpr (std::is_same_v<T, uint16_t>) element.AddUShort(static_cast<uint16_t>(*number));
        else if constexpr (std::is_same_v<T, int16_t>) element.AddShort(static_cast<int16_t>(*number));
        else if constexpr (std::is_same_v<T, uint32_t>) element.AddULong(static_cast<uint32_t>(*number));
        else element.AddLong(static_cast<int32_t>(*number));
    }
    return true;
}

}  // namespace

template <class T>
iDDE* TInitDDE<T>::operator()(uint16_t vr, const TDDEValueList& values) {
    if (values.empty()) return FElement;
    if (vr == VR::PN)
        if (TurCharArray* text = FElement->GetCharArray()) text->FSeparator = '=';
    try {
        for (const TDDEValue& value : values) {
            // The element is owned here until it is returned, so one unsuitable value discards it
            // together with the values already added; FElement must not be used after that.
            if (!Append<T>(*FElement, value)) {
                delete FElement;
                return nullptr;
            }
        }
    } catch (...) {
        delete FElement;
        throw;
    }
    return FElement;
}

// The body of operator() lives in this source file, so a type used from other sources needs an
// explicit instantiation here to link.
template class TInitDDE<uint16_t>;
template class TInitDDE<int16_t>;
template class TInitDDE<uint32_t>;
template class TInitDDE<int32_t>;
template class TInitDDE<float>;
template class TInitDDE<double>;
template class TInitDDE<std::string>;

}  // namespace NUV_dicom
