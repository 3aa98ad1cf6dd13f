/*
 * Builds the exception that NUV_ASSERT throws: one readable message for what(), with its parts
 * kept for the getters.
 */
#include "dicom/objects/uAssertion.h"

namespace NUV_dicom {

TurAssertion::TurAssertion(const std::string& condition, const char* file, int line)
    : std::logic_error("Assertion failed: " + condition + ", file " + file + ", line " + std::to_string(line)),
      FCondition(condition),
      FFile(file),
      FLine(line) {}

}  // namespace NUV_dicom
