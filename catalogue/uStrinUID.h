#pragma once
// Order of UID texts component by component: for UIDs (digits without
// leading zeros) numeric order, so 1.2.840.10 comes after 1.2.840.9.
#include <string>
#include <string_view>

namespace NUV_dicom {

class TurStrinUID {
public:
    explicit TurStrinUID(std::string uid) : FUID(std::move(uid)) {}
    const std::string& GetUID() const { return FUID; }

    // True when UID a is greater than UID b. Components are compared first by
    // length, then character by character; a text with components left is
    // greater than an exhausted one.
    static bool IsGreater(std::string_view a, std::string_view b);
    static bool IsGreater(const TurStrinUID& a, const TurStrinUID& b) { return IsGreater(a.FUID, b.FUID); }

private:
    std::string FUID;
};

}  // namespace NUV_dicom
