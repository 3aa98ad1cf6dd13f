#pragma once
// Files that come with the program ("About.jpg", "OperatingGuide.htm"):
// looked up in the current folder first, then beside the program.
#include <string>

namespace ui {

// The absolute name of the first that exists, or "" when neither does.
std::string FindProgramFile(const std::string& name);

}  // namespace ui
