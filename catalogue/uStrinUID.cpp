/*
 * Compares two dotted texts one component at a time, without converting them to numbers, so a
 * component's length cannot overflow anything.
 */
#include "catalogue/uStrinUID.h"

namespace NUV_dicom {
namespace {

// Splits off the first component; the rest starts after its ".".
std::string_view firstComponent(std::string_view text, std::string_view& rest) {
    const size_t dot = text.find('.');
    if (dot == std::string_view::npos) {
        rest = {};
        return text;
    }
    rest = text.substr(dot + 1);
    return text.substr(0, dot);
}

}  // namespace

bool TurStrinUID::IsGreater(std::string_view a, std::string_view b) {
    for (;;) {
        std::string_view restA, restB;
        const std::string_view headA = firstComponent(a, restA);
        const std::string_view headB = firstComponent(b, restB);
        // Also ends the loop for equal texts: once both are used up, 0 > 0 gives false. For 1.2.3
        // against 1.2 the third round compares lengths 1 and 0, giving true.
        if (a.empty() || b.empty() || headA.size() != headB.size()) return headA.size() > headB.size();
        for (size_t i = 0; i < headA.size(); ++i)
            if (headA[i] != headB[i])
                return static_cast<unsigned char>(headA[i]) > static_cast<unsigned char>(headB[i]);
        a = restA;
        b = restB;
    }
}

}  // namespace NUV_dicom
