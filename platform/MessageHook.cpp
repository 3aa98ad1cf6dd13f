/*
 * Keeps one hook for the whole process in a function-local static, which is built at its first
 * use, even during static initialisation.
 */
#include "platform/MessageHook.h"

#include <iostream>
#include <utility>

namespace platform {

namespace {
MessageHook& installed() {
    static MessageHook hook;
    return hook;
}
}  // namespace

MessageHook SetMessageHook(MessageHook hook) { return std::exchange(installed(), std::move(hook)); }

void ReportMessage(const std::string& text) {
    if (installed())
        installed()(text);
    else
        std::cerr << text << '\n';
}

}  // namespace platform
