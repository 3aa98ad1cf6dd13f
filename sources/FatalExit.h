#pragma once
// The two ends of the program that the user cannot avoid: not enough
// memory for one image, and a source that stays silent. Both go through
// one handler: by default it shows the text (in a message box with the
// caption and an error icon when a caption is given, else as a plain
// message) and ends the process with exit code 0. A test puts in a handler
// that records instead; the caller then goes on as if nothing happened.
#include <functional>
#include <string>

namespace sources {

using FatalHandler = std::function<void(const std::string& text, const std::string& caption)>;

void FatalExit(const std::string& text, const std::string& caption = "");
// Puts a handler in (empty: the default) and returns the one it replaces.
FatalHandler SetFatalHandler(FatalHandler handler);

}  // namespace sources
