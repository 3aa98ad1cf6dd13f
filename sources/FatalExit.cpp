/*
 * Routes a fatal end through one replaceable handler, kept in a function-local static so that it
 * exists from its first use. With a handler set, FatalExit can return to its caller.
 */
#include "sources/FatalExit.h"

#include "platform_qt/Application.h"
#include "platform_qt/MessageService.h"

namespace sources {

namespace {

FatalHandler& Handler() {
    static FatalHandler handler;
    return handler;
}

}  // namespace

void FatalExit(const std::string& text, const std::string& caption) {
    if (Handler()) {
        Handler()(text, caption);
        return;
    }
    if (caption.empty()) platform::ShowMessage(text);
    else platform::MessageBox(text, caption, platform::MessageButtons::Ok, platform::MessageIcon::Error);
    platform::TerminateProcess(0);
}

FatalHandler SetFatalHandler(FatalHandler handler) {
    // After the swap the parameter holds the previous handler, which the caller can later put
    // back.
    std::swap(Handler(), handler);
    return handler;
}

}  // namespace sources
