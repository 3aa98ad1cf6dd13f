/*
 * Reads, copies and fills data sets by driving an element factory of class F, one element at a
 * time. Each operation sets FTarget, and a copy also FSource; the callbacks that the constructor
 * hooks into the element factory use these two to look up, add and remove elements and to get
 * image parameters. TOperation clears both when the operation ends. Reading goes through FRead,
 * which keeps the first fault in FFailure; copying goes through FCopy. Failed assertions and range
 * errors thrown by the element factory while it makes an element become a null element, and the
 * operation returns false.
 */
#include "dicom/factories/uIODFactory.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <type_traits>

#include "dicom/factories/uExplicitDDEFactory.h"
#include "dicom/factories/uImplicitDDEFactory.h"
#include "dicom/factories/uLosslessDDEFactory.h"
#include "dicom/factories/uLossyDDEFactory.h"
#include "dicom/objects/uAssertion.h"
#include "dicom/objects/uItems.h"

namespace NUV_dicom {

namespace {

// Clears the operation's data sets on every way out.
class TOperation {
public:
    TOperation(TurIOD*& target, TurDDESet<iDDE>*& source) : FTarget(target), FSource(source) {}
    ~TOperation() {
        FTarget = nullptr;
        FSource = nullptr;
    }
    TOperation(const TOperation&) = delete;
    TOperation& operator=(const TOperation&) = delete;

private:
    TurIOD*& FTarget;
    TurDDESet<iDDE>*& FSource;
};

// True for (0008,0000), false for (0002,0000). Such a length counts the bytes of its group, which
// another encoding can change.
bool IsGroupLengthAboveMeta(const iDDE& element) { return element.GetGroup() > 0x0002 && element.GetElement() == 0; }

// The header size and value length that the bytes at raw declare, when the
// header fits in `remaining`: what a read failure names when a value runs
// past the end of the data.
struct TDeclared {
    uint32_t header = 0;
    uint32_t length = 0;
};

std::optional<TDeclared> Declared(const uint8_t* raw, uint32_t remaining, bool implicitVR, bool bigEndian) {
    const auto word = [&](uint32_t at) {
        return bigEndian ? uint32_t(raw[at]) << 8 | raw[at + 1] : uint32_t(raw[at + 1]) << 8 | raw[at];
    };
    const auto longWord = [&](uint32_t at) {
        return bigEndian ? word(at) << 16 | word(at + 2) : word(at + 2) << 16 | word(at);
    };
    if (remaining < 8) return std::nullopt;
    // Items and delimiters have no VR in any of the encodings: 4 bytes of tag and 4 of length.
    const bool itemOrDelimiter = word(0) == tags::Item.group;
    if (implicitVR || itemOrDelimiter) return TDeclared{8, longWord(4)};
    // The VRs of the short header form; every other one has the long form.
    static constexpr uint16_t kShort[] = {VR::AE, VR::AS, VR::AT, VR::CS, VR::DA, VR::DS, VR::DT,
                                          VR::FD, VR::FL, VR::IS, VR::LO, VR::LT, VR::PN, VR::SH,
                                          VR::SL, VR::SS, VR::ST, VR::TM, VR::UI, VR::UL, VR::US};
    // The VR is two letters of text, so it is put together the same way in both byte orders: US,
    // the bytes 55 53, gives 0x5355.
    const uint16_t vr = uint16_t(raw[4] | raw[5] << 8);
    if (std::find(std::begin(kShort), std::end(kShort), vr) == std::end(kShort)) {
        if (remaining < 12) return std::nullopt;
        return TDeclared{12, longWord(8)};
    }
    return TDeclared{8, word(6)};
}

}  // namespace

std::string TReadFailure::Text() const {
    if (!IsSet()) return "";
    const std::string where = "at byte " + std::to_string(offset) + ": " + what;
    return hasTag ? "element (" + FormatTag(uint16_t(tag >> 16), uint16_t(tag)) + ") " + where : where;
}

template <class F>
F TurIODFactoryTemplate<F>::FMakeFactory(uint8_t code) {
    // The branch that does not fit F is dropped at compile time, so a class without a constructor
    // from a code still compiles.
    if constexpr (std::is_constructible_v<F, uint8_t>) return F(code);
    else return F();
}

template <class F>
TurIODFactoryTemplate<F>::TurIODFactoryTemplate(uint8_t code) : FTransferSyntaxCode(code), FFactory(FMakeFactory(code)) {
    // The callbacks keep this, so the object must stay at its address as long as its element
    // factory is used.
    FFactory.FOnAddDDE.template Set<&TurIODFactoryTemplate::FAddDDE>(this);
    FFactory.FOnGetDDE.template Set<&TurIODFactoryTemplate::FGetDDE>(this);
    FFactory.FOnRemoveDDE.template Set<&TurIODFactoryTemplate::FRemoveDDE>(this);
    FFactory.FOnGetImageParameters.template Set<&TurIODFactoryTemplate::FGetImageParameters>(this);
    FFactory.FOnGetIconImageParameters.template Set<&TurIODFactoryTemplate::FGetIconImageParameters>(this);
}

template <class F>
TurIOD* TurIODFactoryTemplate<F>::NewIOD() {
    auto* iod = new TurIOD();
    iod->SetTransferSyntax(FTransferSyntaxCode);
    return iod;
}

// Gives the element, or null with the reason in why, which is left alone on success. The reasons
// are tried from the most exact to the vaguest: a declared length past the end, the text of a
// failed check, then only the count of bytes left.
template <class F>
iDDE* TurIODFactoryTemplate<F>::FCreate(const uint8_t* raw, uint32_t remaining, std::string& why) {
    // Text left from an earlier element would otherwise be reported for this one.
    FFactory.FMalformed.clear();
    std::string malformed;
    try {
        if (iDDE* element = FFactory.CreateDDE(raw, remaining)) return element;
        malformed = FFactory.FMalformed;
    } catch (const TurAssertion& failed) {
        malformed = failed.what();
    } catch (const std::out_of_range& failed) {
        malformed = std::string("index out of range (") + failed.what() + ")";
    }
    const bool implicitVR = FTarget->GetTransferSyntax() == TransferSyntax::ImplicitLittleEndian;
    const bool bigEndian = FTarget->GetTransferSyntax() == TransferSyntax::ExplicitBigEndian;
    const std::optional<TDeclared> declared = Declared(raw, remaining, implicitVR, bigEndian);
    // The sum is made in 64 bits: in 32, a header of 8 and a length of 0xFFFFFFF8 would come to 0
    // and seem to fit. With 100 bytes remaining, 8 + 96 = 104 is too long, and the text says 92
    // left.
    if (declared && declared->length != kUndefinedLength && uint64_t(declared->header) + declared->length > remaining)
        why = "its value of " + std::to_string(declared->length) + " bytes runs past the end of the data (" +
              std::to_string(remaining - declared->header) + " left)";
    else if (!malformed.empty())
        why = "it is malformed: " + malformed;
    else
        why = "it cannot be read from the " + std::to_string(remaining) + " bytes left (a part of it is cut or malformed)";
    return nullptr;
}

template <class F>
void TurIODFactoryTemplate<F>::FFail(std::string what, uint32_t position, const uint32_t* tag) {
    // The first fault is kept, since FRead goes on after an element out of order and may meet
    // more.
    if (FFailure.IsSet()) return;
    FFailure.what = std::move(what);
    FFailure.offset = position;
    FFailure.hasTag = tag != nullptr;
    FFailure.tag = tag != nullptr ? *tag : 0;
}

// An element of the tag without a value, marking one that could not be read or copied; null when
// the factory cannot make that either.
template <class F>
iDDE* TurIODFactoryTemplate<F>::FPlaceholder(uint32_t tag) {
    try {
        return FFactory.NewDDE(static_cast<uint16_t>(tag >> 16), static_cast<uint16_t>(tag));
    } catch (const TurAssertion&) {
        return nullptr;
    } catch (const std::out_of_range&) {
        return nullptr;
    }
}

template <class F>
bool TurIODFactoryTemplate<F>::FRejected(const iDDE& element) const {
    // A public tag newer than the dictionary (UN, "UNKNOWN") is a valid
    // element: refusing it would refuse every file that uses one.
    const iDDE* last = FTarget->GetLast();
    // Equal tags pass. The last element may itself be one that was refused but kept: after
    // (0010,0020) and (0010,0010), the tag (0010,0015) passes if the second was kept and is
    // refused if it was dropped.
    return last != nullptr && last->GetTag() > element.GetTag();
}

// size comes in as the bytes of the buffer and goes out as the bytes used, so after an unreadable
// element or at the limit it tells where that element starts. Without a limit every byte has to be
// used; with one, stopping early is a success.
template <class F>
bool TurIODFactoryTemplate<F>::FRead(TurIOD* target, const uint8_t* buffer, uint32_t& size, const uint32_t* limit,
                                     bool drop) {
    FTarget = target;
    FFailure = TReadFailure();
    const TOperation operation(FTarget, FSource);
    const bool bigEndian = target->GetTransferSyntax() == TransferSyntax::ExplicitBigEndian;
    const uint32_t end = size;
    uint32_t position = 0;
    bool ok = true;
    while (position < end) {
        const uint32_t remaining = end - position;
        // Fewer bytes than a header: no tag is read from them.
        if (remaining < 8) {
            // Four bytes still give the tag.
            const uint32_t cutTag = remaining >= 4 ? (bigEndian ? GetTagBEV(buffer + position) : GetTagLEV(buffer + position)) : 0;
            FFail("fewer bytes left (" + std::to_string(remaining) + ") than an element header", position,
                  remaining >= 4 ? &cutTag : nullptr);
            ok = false;
            break;
        }
        const uint8_t* raw = buffer + position;
        const uint32_t tag = bigEndian ? GetTagBEV(raw) : GetTagLEV(raw);
        // The limit itself is still read. Of the element beyond it only the tag is looked at, and
        // position stays at its first byte.
        if (limit != nullptr && tag > *limit) break;
        std::string why;
        std::unique_ptr<iDDE> element(FCreate(raw, remaining, why));
        if (element == nullptr || element->GetSize() > remaining) {
            if (element == nullptr) {
                FFail(std::move(why), position, &tag);
            } else {
                FFail("its " + std::to_string(element->GetSize()) + " bytes run past the end of the data (" +
                          std::to_string(remaining) + " left)",
                      position, &tag);
            }
            ok = false;
            if (!drop)
                if (iDDE* placeholder = FPlaceholder(tag)) target->Add(placeholder);
            // With no usable size for this element the start of the next is unknown, so the
            // reading ends here.
            break;
        }
        // Moved on before the order is checked, so that a dropped element is skipped; its offset
        // for the failure is then worked out backwards.
        position += element->GetSize();
        if (FRejected(*element)) {
            FFail("its tag is below the one before it, (" + FTarget->GetLast()->GetTagText() + ")", position - element->GetSize(), &tag);
            ok = false;
            if (drop) continue;
        }
        target->Add(element.release());
    }
    size = position;
    return limit != nullptr ? ok : ok && position == end;
}

template <class F>
bool TurIODFactoryTemplate<F>::ReadIOD(TurIOD* target, const uint8_t* buffer, uint32_t& size, bool drop) {
    return FRead(target, buffer, size, nullptr, drop);
}

template <class F>
bool TurIODFactoryTemplate<F>::ReadIODUntil(TurIOD* target, const uint8_t* buffer, uint32_t& size, uint16_t group,
                                            uint16_t element, bool drop) {
    const uint32_t limit = MakeTag(group, element);
    return FRead(target, buffer, size, &limit, drop);
}

// Copies element by element into FTarget and stops at the first that cannot be copied; those
// already put stay there. skipUnwanted leaves out group lengths above group 0002, and
// placeholderOnFailure marks the failed tag with an empty element.
template <class F>
bool TurIODFactoryTemplate<F>::FCopy(TurDDESet<iDDE>& source, bool skipUnwanted, bool placeholderOnFailure) {
    FSource = &source;
    // Encapsulated frames are decoded with the codec of their own transfer syntax.
    const auto* iod = dynamic_cast<const TurIOD*>(&source);
    FFactory.FSourceTransferSyntax = iod != nullptr ? iod->GetTransferSyntax() : 0;
    // A target in tag order stays so (every change here goes by Insert's
    // rule), and Insert then puts an element of a tag no lower than the last
    // one's at the end: there it is appended without a walk over the
    // target, which made copying a data set of many elements quadratic.
    const bool inOrder = std::is_sorted(FTarget->FElements.begin(), FTarget->FElements.end(),
                                        [](const iDDE* a, const iDDE* b) { return a->GetTag() < b->GetTag(); });
    const auto put = [&](iDDE* element) {
        // Looked up each time, as the element factory may add or remove elements of the target
        // through the callbacks.
        const iDDE* last = FTarget->GetLast();
        if (inOrder && (last == nullptr || last->GetTag() <= element->GetTag()))
            FTarget->Add(element);
        else
            FTarget->Insert(element);
    };
    for (iDDE* element : source.FElements) {
        if (skipUnwanted && IsGroupLengthAboveMeta(*element)) continue;
        iDDE* copy = nullptr;
        try {
            copy = FFactory.CopyDDE(element);
        } catch (const TurAssertion&) {
            copy = nullptr;
        } catch (const std::out_of_range&) {
            copy = nullptr;
        }
        if (copy == nullptr) {
            if (placeholderOnFailure)
                if (iDDE* placeholder = FPlaceholder(element->GetTag())) put(placeholder);
            return false;
        }
        put(copy);
    }
    return true;
}

template <class F>
bool TurIODFactoryTemplate<F>::CopyIOD(TurIOD* target, TurDDESet<iDDE>* source) {
    FTarget = target;
    const TOperation operation(FTarget, FSource);
    return FCopy(*source, true, true);
}

template <class F>
bool TurIODFactoryTemplate<F>::CopyIODForward(TurIOD* target, TurDDESet<iDDE>* source) {
    return CopyIOD(target, source);
}

template <class F>
bool TurIODFactoryTemplate<F>::FillIOD(TurIOD* target, int32_t count, TurDDESet<iDDE>* const* sets) {
    FTarget = target;
    const TOperation operation(FTarget, FSource);
    // Unlike in CopyIOD, group lengths are copied and a failure leaves no placeholder; what was
    // copied before it stays in the target.
    for (int32_t i = 0; i < count; ++i)
        if (!FCopy(*sets[i], false, false)) return false;
    return true;
}

template <class F>
void TurIODFactoryTemplate<F>::FAddDDE(iDDE* element) {
    if (FTarget == nullptr) {
        // This call owns the element, so it is deleted before the assertion fails.
        delete element;
        NUV_ASSERT(FTarget != nullptr);
    }
    // An old element of the tag goes first, so the new one replaces it.
    FTarget->RemoveTag(element->GetTag());
    FTarget->Insert(element);
}

template <class F>
void TurIODFactoryTemplate<F>::FGetDDE(uint32_t tag, iDDE*& element, bool fromTarget) {
    const TurDDESet<iDDE>* set = fromTarget ? FTarget : FSource;
    element = set != nullptr ? set->Find(tag) : nullptr;
}

template <class F>
void TurIODFactoryTemplate<F>::FRemoveDDE(uint32_t tag) {
    if (FTarget != nullptr) FTarget->RemoveTag(tag);
}

namespace {

// Attaches a data set to an element factory for as long as it lives.
class TAttach {
public:
    TAttach(TurDDEFactoryBasis& factory, TurDDESet<iDDE>* set) : FFactory(factory), FPrevious(factory.FDataSet) {
        FFactory.FDataSet = set;
    }
    ~TAttach() { FFactory.FDataSet = FPrevious; }
    TAttach(const TAttach&) = delete;
    TAttach& operator=(const TAttach&) = delete;

private:
    TurDDEFactoryBasis& FFactory;
    TurDDESet<iDDE>* FPrevious;
};

}  // namespace

template <class F>
void TurIODFactoryTemplate<F>::FGetImageParameters(int& columns, int& rows, int& bitsStored, int& bitsAllocated,
                                                   std::string& photometricInterpretation, int& planarConfiguration,
                                                   int& numberOfFrames) {
    NUV_ASSERT(FTarget != nullptr);
    // The element factory applies the rules to a data set attached to it;
    // the photometric interpretation is filled on every call.
    const TAttach attach(FFactory, FTarget);
    photometricInterpretation.clear();
    FFactory.GetImageParameters(columns, rows, bitsStored, bitsAllocated, photometricInterpretation,
                                planarConfiguration, numberOfFrames);
}

template <class F>
void TurIODFactoryTemplate<F>::FGetIconImageParameters(int& columns, int& rows, int& bitsStored, int& bitsAllocated,
                                                       int& samplesPerPixel) {
    const iDDE* icon = FSource != nullptr ? FSource->Find(tags::IconImageSequence) : nullptr;
    NUV_ASSERT(icon != nullptr);
    TurItems items(icon->GetSQValue());
    // attach is declared after items and so is undone first, while items still exists.
    const TAttach attach(FFactory, items.GetItem(0));
    std::string photometric;
    int planar = -1, frames = -1;
    FFactory.GetImageParameters(columns, rows, bitsStored, bitsAllocated, photometric, planar, frames);
    // A samplesPerPixel of -1 stays as it is. MONOCHROME1 and MONOCHROME2 both give 1.
    if (samplesPerPixel > -1) samplesPerPixel = photometric.find("MONOCHROME") != std::string::npos ? 1 : 3;
}

// The member functions are defined in this file, so a class F without a line here does not link.
template class TurIODFactoryTemplate<TurImplicitDDEFactory>;
template class TurIODFactoryTemplate<TurExplicitDDEFactory<TurLEV>>;
template class TurIODFactoryTemplate<TurExplicitDDEFactory<TurBEV>>;
template class TurIODFactoryTemplate<TurLosslessDDEFactory>;
template class TurIODFactoryTemplate<TurLossyDDEFactory>;

}  // namespace NUV_dicom
