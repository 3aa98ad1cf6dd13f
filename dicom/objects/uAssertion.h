#pragma once
// The one error type of the DICOM library: a check that failed, with the
// condition as written in our code and where it stands. Readers of malformed
// files catch it; it never ends the program by itself.
#include <stdexcept>
#include <string>

namespace NUV_dicom {

class TurAssertion : public std::logic_error {
public:
    TurAssertion(const std::string& condition, const char* file, int line);

    const std::string& GetCondition() const { return FCondition; }
    const std::string& GetFile() const { return FFile; }
    int GetLine() const { return FLine; }

private:
    std::string FCondition;
    std::string FFile;
    int FLine;
};

}  // namespace NUV_dicom

// Raises TurAssertion with the condition's own text when it does not hold.
#define NUV_ASSERT(condition)                                                         \
    do {                                                                              \
        if (!(condition)) throw ::NUV_dicom::TurAssertion(#condition, __FILE__, __LINE__); \
    } while (false)
