#pragma once
// The element factory of one transfer-syntax family: raw bytes to data
// elements, elements of another factory to its own classes, and new elements
// from a tag and initial values.
//
//   iDDEFactory                      slots 1-7 and the owner's callbacks
//   TurDDEFactoryBasis               attached data set, reading flags, image parameters
//     TurImplicitDDEFactory          implicit VR little endian
//     TurExplicitDDEFactory<Order>   explicit VR, adds slots 8-10
//       TurLosslessDDEFactory        (JPEG lossless and RLE) overrides 7, 9, 10, adds 11
//         TurLossyDDEFactory         (JPEG baseline) overrides 11
//
// Every element a slot returns is new and belongs to the caller; an element
// passed in is only read. Readers never pass the bytes they are told remain,
// and give null for bytes that do not form an element.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "dicom/objects/uAssertion.h"
#include "dicom/objects/uDDE.h"
#include "dicom/objects/uDDESet.h"
#include "platform/EventClosure.h"

namespace NUV_dicom {

// Bytes handed to a new element: copied, never referred to afterwards.
struct TDDEBytes {
    uint32_t length = 0;
    const void* data = nullptr;
};

// One initial value of NewDDE: a number, a text (a null pointer is an empty
// text), a byte run, or a flag.
class TDDEValue {
public:
    template <class T>
        requires std::is_integral_v<T> && (!std::is_same_v<T, bool>)
    TDDEValue(T number) : FValue(static_cast<int64_t>(number)) {}
    TDDEValue(double number) : FValue(number) {}
    TDDEValue(float number) : FValue(static_cast<double>(number)) {}
    TDDEValue(bool flag) : FValue(flag) {}
    TDDEValue(const char* text) : FValue(std::string(text != nullptr ? text : "")) {}
    TDDEValue(std::nullptr_t) : FValue(std::string()) {}
    TDDEValue(std::string text) : FValue(std::move(text)) {}
    TDDEValue(TDDEBytes bytes) : FValue(bytes) {}

    // Each reading is empty when the value is of another kind. A whole
    // number also reads as a floating-point one; a flag also reads as 0 or 1.
    std::optional<int64_t> GetInteger() const;
    std::optional<double> GetFloat() const;
    const std::string* GetText() const { return std::get_if<std::string>(&FValue); }
    const TDDEBytes* GetBytes() const { return std::get_if<TDDEBytes>(&FValue); }
    // A flag, or the low byte of a whole number.
    std::optional<bool> GetFlag() const;

private:
    std::variant<int64_t, double, bool, std::string, TDDEBytes> FValue;
};

// The initial values of NewDDE in value order; their number is the count.
using TDDEValueList = std::vector<TDDEValue>;

// One frame handed to NewPixelData.
struct TFrameBuffer {
    uint32_t size = 0;
    const uint8_t* buffer = nullptr;
};

class iDDEFactory {
public:
    virtual ~iDDEFactory() = default;

    // 1. The element whose header starts at raw, with its whole value (an
    // item with its elements, a sequence with its items), read from at most
    // `remaining` bytes; the caller moves on by its GetSize(). Null when
    // the bytes do not form an element this factory reads.
    virtual iDDE* CreateDDE(const uint8_t* raw, uint32_t remaining) = 0;
    // 2. A new element of this factory's classes with the tag and value of
    // source, whatever factory made it.
    virtual iDDE* ConvertDDE(iDDE* source) = 0;
    // 3. The same as ConvertDDE.
    virtual iDDE* CopyDDE(iDDE* source) = 0;
    // 4. A new element with the dictionary's VR for the tag and the initial
    // values; null when the values do not suit the VR or the VR has no class.
    virtual iDDE* NewDDE(uint16_t group, uint16_t element, const TDDEValueList& values = {}) = 0;
    iDDE* NewDDE(TDicomTag tag, const TDDEValueList& values = {}) { return NewDDE(tag.group, tag.element, values); }
    // 5. A new SQ element without items; undefined length puts a Sequence
    // Delimitation Item in it.
    virtual iDDE* NewSequence(uint16_t group, uint16_t element, bool undefinedLength) = 0;
    // 6. A new item (FFFE,E000) with an empty data set; undefined length
    // puts an Item Delimitation Item in it.
    virtual iDDE* NewItem(bool undefinedLength) = 0;
    // 7. Pixel data (7FE0,0010) made from `count` frames.
    virtual iDDE* NewPixelData(uint16_t vr, int32_t count, const TFrameBuffer* frames) = 0;

    // The owner's services, bound by the owner; the factory owns none of it.
    // Takes the element into the target data set, replacing one of the same tag.
    platform::EventClosure<iDDE*> FOnAddDDE;
    // The element of a tag from the target (true) or source (false) data set, or null.
    platform::EventClosure<uint32_t, iDDE*&, bool> FOnGetDDE;
    // Removes and deletes the element of a tag from the target data set.
    platform::EventClosure<uint32_t> FOnRemoveDDE;
    // GetImageParameters applied to the target data set.
    platform::EventClosure<int&, int&, int&, int&, std::string&, int&, int&> FOnGetImageParameters;
    // Columns, rows, bits stored, bits allocated and samples per pixel of the
    // icon image (item 0 of (0088,0200)) of the source data set.
    platform::EventClosure<int&, int&, int&, int&, int&> FOnGetIconImageParameters;
};

class TurDDEFactoryBasis : public iDDEFactory {
public:
    // Deepest nesting of sequences a reader follows (items nest only
    // inside sequences, so this bounds them too).
    static constexpr int kMaxDepth = 64;

    // Image parameters of the attached data set, else of the owner's target
    // data set. An integer of -1 or lower on entry is not asked for; the
    // photometric interpretation is asked for when it is empty on entry.
    // The planar configuration's entry value is the one the data set holds
    // afterwards; it returns the one it held before (added as (0028,0006)
    // to an RGB data set that had none). Number of frames is 1 when absent;
    // a number-of-frames text that is not a whole number raises TurAssertion.
    // Other requested elements that are absent give 0.
    void GetImageParameters(int& columns, int& rows, int& bitsStored, int& bitsAllocated,
                            std::string& photometricInterpretation, int& planarConfiguration,
                            int& numberOfFrames);

    // True when the element's header length is undefined (FFFFFFFF).
    static bool IsUndefinedLength(const iDDE* element);

    // Data set that image parameters are read from while attached.
    TurDDESet<iDDE>* FDataSet = nullptr;
    // True while pixel data found inside an item is read.
    bool FNestedPixelData = false;
    // True while the items of the Icon Image Sequence (0088,0200) are read or converted.
    bool FIconImageSequence = false;
    // The check that failed (TurAssertion's text, or the index error's)
    // when the last element read or converted came out null because of it;
    // empty when it came out null for another reason.
    std::string FMalformed;
    // Transfer-syntax code of the data being converted, set by the owner
    // before a conversion: encapsulated frames are decoded with the codec it
    // names (0: unknown, and then they cannot be decoded).
    uint8_t FSourceTransferSyntax = 0;

protected:
    // read(), or null when a malformed value trips one of the data model's
    // checks (TurAssertion, std::out_of_range) while it is read; the check's
    // text goes into FMalformed. Any other exception (std::bad_alloc) goes on
    // to the caller.
    template <class Read>
    iDDE* NullOnMalformed(Read&& read) {
        FMalformed.clear();
        try {
            return read();
        } catch (const TurAssertion& failed) {
            FMalformed = failed.what();
        } catch (const std::out_of_range& failed) {
            FMalformed = std::string("index out of range (") + failed.what() + ")";
        }
        return nullptr;
    }

    // Counts one level of sequence nesting for as long as it lives.
    class TDepthGuard {
    public:
        explicit TDepthGuard(int& depth) : FDepth(++depth) {}
        ~TDepthGuard() { --FDepth; }
        TDepthGuard(const TDepthGuard&) = delete;
        TDepthGuard& operator=(const TDepthGuard&) = delete;
        bool TooDeep() const { return FDepth > kMaxDepth; }

    private:
        int& FDepth;
    };

    // Sets a flag for as long as it lives.
    class TFlagGuard {
    public:
        TFlagGuard(bool& flag, bool on) : FFlag(flag), FOn(on) {
            if (FOn) FFlag = true;
        }
        ~TFlagGuard() {
            if (FOn) FFlag = false;
        }
        TFlagGuard(const TFlagGuard&) = delete;
        TFlagGuard& operator=(const TFlagGuard&) = delete;

    private:
        bool& FFlag;
        bool FOn;
    };

    // Nesting depth of the reading under way.
    int FDepth = 0;
};

// Appends values of type T (uint16_t, int16_t, uint32_t, int32_t, float,
// double, or std::string for text components) to a new element through the
// value accessor. A person name made with values joins them with '='.
template <class T>
class TInitDDE {
public:
    explicit TInitDDE(iDDE* element) : FElement(element) {}
    // The element, or null (and the element deleted) when a value is not of
    // the kind T needs.
    iDDE* operator()(uint16_t vr, const TDDEValueList& values);

private:
    iDDE* FElement;
};

}  // namespace NUV_dicom
