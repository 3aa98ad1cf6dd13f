#pragma once
// Messages of the Qt-free layers for the user. A layer without Qt cannot open
// a dialog, so it hands the text to one replaceable hook: the program
// installs one that shows a message box, a test one that records the texts.
// Without a hook the text goes to standard error.
#include <functional>
#include <string>

namespace platform {

using MessageHook = std::function<void(const std::string& text)>;

// Installs the hook (an empty one restores standard error) and returns the previous one.
MessageHook SetMessageHook(MessageHook hook);

// Hands the text to the installed hook.
void ReportMessage(const std::string& text);

}  // namespace platform
