#pragma once
// Helpers of the factory tests: raw bytes from hex text, an element's
// written bytes, the raw data set of a file, reading a whole data set, and
// the element tree as lines.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dicom/factories/uExplicitDDEFactory.h"
#include "dicom/factories/uFileObject.h"
#include "dicom/factories/uTransferSyntax.h"
#include "dicom/objects/uDDE.h"
#include "dicom/objects/uDDESet.h"
#include "tests/support/TestSupport.h"

namespace factories_test {

using namespace NUV_dicom;
using Elements = std::vector<std::unique_ptr<iDDE>>;

// "08 00 20 00" -> {0x08, 0x00, 0x20, 0x00}; a quoted run "PN" gives its letters.
inline std::vector<uint8_t> Hex(const std::string& text) {
    std::vector<uint8_t> bytes;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        if (word.size() >= 2 && word.front() == '"' && word.back() == '"')
            bytes.insert(bytes.end(), word.begin() + 1, word.end() - 1);
        else
            bytes.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
    }
    return bytes;
}

inline std::vector<uint8_t> Written(const iDDE& element) {
    std::vector<uint8_t> bytes(element.GetSize());
    element.WriteTo(bytes.data());
    return bytes;
}

// A new element against the bytes it should write; an empty text wants none.
inline void ExpectWritten(const iDDE* made, const std::string& hex) {
    const std::unique_ptr<const iDDE> element(made);
    if (hex.empty()) {
        EXPECT_EQ(element, nullptr);
    } else if (element == nullptr) {
        ADD_FAILURE() << "no element";
    } else {
        EXPECT_EQ(Written(*element), Hex(hex));
    }
}

// Reads elements one after the other until the bytes end; empty when one
// cannot be read (failedAt then holds its offset).
// With stopAtPixelData the reading ends before (7FE0,0010) and *readTo
// receives the bytes read.
inline std::optional<Elements> ReadAll(iDDEFactory& factory, const std::vector<uint8_t>& bytes,
                                       size_t* failedAt = nullptr, bool stopAtPixelData = false,
                                       size_t* readTo = nullptr) {
    Elements elements;
    size_t position = 0;
    while (position < bytes.size()) {
        if (stopAtPixelData && bytes.size() - position >= 4 && GetTagLEV(bytes.data() + position) == tags::PixelData)
            break;
        iDDE* element = factory.CreateDDE(bytes.data() + position, static_cast<uint32_t>(bytes.size() - position));
        if (element == nullptr) {
            if (failedAt != nullptr) *failedAt = position;
            return std::nullopt;
        }
        elements.emplace_back(element);
        position += element->GetSize();
    }
    if (readTo != nullptr) *readTo = position;
    return elements;
}

inline std::vector<uint8_t> WrittenAll(const Elements& elements) {
    std::vector<uint8_t> bytes;
    for (const auto& element : elements) {
        const std::vector<uint8_t> one = Written(*element);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

struct DataSetOfFile {
    uint8_t code = 0;            // transfer-syntax code of (0002,0010)
    std::string uid;             // its text
    std::vector<uint8_t> bytes;  // the data set after the meta group
};

// The data set of a file with a preamble, "DICM" and a meta group; empty for
// any other file. The file object reads the meta group; the data set starts
// after its group 0002 elements, even when the file object cannot read on.
inline std::optional<DataSetOfFile> ReadDataSetOfFile(const std::filesystem::path& path) {
    TurDicomFileObject file;
    file.LoadHeader(path.string());
    if (file.MetaGroup.IsEmpty()) return std::nullopt;
    DataSetOfFile result;
    size_t start = TurPreamble::kSize;
    for (const iDDE* element : file.MetaGroup.FElements)
        if (element->GetGroup() == 0x0002) start += element->GetSize();
    if (const iDDE* uid = file.MetaGroup.Find(0x00020010)) result.uid = uid->GetText();
    result.code = file.GetTransferSyntax();
    const std::vector<uint8_t> bytes = testsupport::readBytes(path);
    result.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
    return result;
}

// The set value of an item, sequence or encapsulated pixel data, else null.
inline const TurDDESet<iDDE>* SetOf(const iDDE& element) {
    return dynamic_cast<const TurDDESet<iDDE>*>(element.GetValueObject());
}

// One line per element, children indented by two spaces a level and
// delimiters level with what they close, as dcmdump shows them:
// "(gggg,eeee) VR length", VR left out when withVR is false and "na" for
// items and delimiters, an undefined length as "u/l".
inline void TreeLines(const iDDE& element, int depth, bool withVR, std::vector<std::string>& lines) {
    if (element.GetTag() == tags::ItemDelimitationItem || element.GetTag() == tags::SequenceDelimitationItem) --depth;
    char tag[16];
    std::snprintf(tag, sizeof tag, "(%04x,%04x)", element.GetGroup(), element.GetElement());
    std::string line = std::string(static_cast<size_t>(depth) * 2, ' ') + tag;
    // A UN of undefined length holds items: dcmdump shows it as SQ.
    const bool unSequence = element.GetVR() == VR::UN && SetOf(element) != nullptr;
    if (withVR) line += " " + (element.GetGroup() == 0xFFFE ? std::string("na") : unSequence ? std::string("SQ") : element.GetVRText());
    line += " " + (element.GetVL() == kUndefinedLength ? std::string("u/l") : std::to_string(element.GetVL()));
    lines.push_back(line);
    if (const TurDDESet<iDDE>* set = SetOf(element))
        for (const iDDE* child : set->FElements) TreeLines(*child, depth + 1, withVR, lines);
}

}  // namespace factories_test
