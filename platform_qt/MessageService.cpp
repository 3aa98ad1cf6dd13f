/*
 * Routes messages to one current service: the installed replacement if there is one, otherwise a
 * Qt dialog service. The free functions look the service up on each call, so a replacement takes
 * effect at once. RecordedMessages installs itself when built and puts its predecessor back when
 * destroyed.
 */
#include "platform_qt/MessageService.h"

#include <QMessageBox>

#include "platform_qt/AnsiText.h"
#include "platform_qt/Application.h"

namespace platform {

namespace {

class DialogMessages : public MessageService {
public:
    void ShowMessage(const std::string& text) override {
        // This is the member function, not the free one, so the text stays with this service.
        MessageBox(text, Application::Title(), MessageButtons::Ok, MessageIcon::None);
    }

    MessageResult MessageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                             MessageIcon icon) override {
        // Texts arrive as Windows-1252 bytes and are decoded here. The box has no parent widget,
        // and exec runs its own event loop until the user answers, so other events can be handled
        // before this returns.
        QMessageBox box(IconOf(icon), FromAnsi(caption), FromAnsi(text), ButtonsOf(buttons));
        switch (box.exec()) {
            case QMessageBox::Cancel: return MessageResult::Cancel;
            case QMessageBox::Abort: return MessageResult::Abort;
            case QMessageBox::Retry: return MessageResult::Retry;
            case QMessageBox::Ignore: return MessageResult::Ignore;
            case QMessageBox::Yes: return MessageResult::Yes;
            case QMessageBox::No: return MessageResult::No;
            // Covers the Ok button and any result not listed above.
            default: return MessageResult::Ok;
        }
    }

private:
    static QMessageBox::Icon IconOf(MessageIcon icon) {
        switch (icon) {
            case MessageIcon::Error: return QMessageBox::Critical;
            case MessageIcon::Warning: return QMessageBox::Warning;
            case MessageIcon::Information: return QMessageBox::Information;
            case MessageIcon::Question: return QMessageBox::Question;
            default: return QMessageBox::NoIcon;
        }
    }

    // Each combination maps to buttons that the switch in MessageBox translates back; a new one
    // needs its answers added there too.
    static QMessageBox::StandardButtons ButtonsOf(MessageButtons buttons) {
        switch (buttons) {
            case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
            case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
            case MessageButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            case MessageButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
            case MessageButtons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
            default: return QMessageBox::Ok;
        }
    }
};

// Not owned; null means the Qt dialogs are in use.
MessageService* installed = nullptr;

}  // namespace

MessageService& MessageService::Current() {
    // Built on the first call, so it does not depend on the order of static initialisation.
    static DialogMessages dialogs;
    return installed ? *installed : dialogs;
}

void ShowMessage(const std::string& text) { MessageService::Current().ShowMessage(text); }

MessageResult MessageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                         MessageIcon icon) {
    return MessageService::Current().MessageBox(text, caption, buttons, icon);
}

// Recorders can nest, provided they are destroyed in reverse order.
RecordedMessages::RecordedMessages() : previous_(installed) { installed = this; }

RecordedMessages::~RecordedMessages() { installed = previous_; }

// Stored directly, with an empty caption instead of the application title.
void RecordedMessages::ShowMessage(const std::string& text) { messages.push_back({text, "", MessageButtons::Ok, MessageIcon::None}); }

MessageResult RecordedMessages::MessageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                                           MessageIcon icon) {
    // The answer is not checked against the buttons: a YesNo box also gets Ok unless `answer` was
    // set beforehand.
    messages.push_back({text, caption, buttons, icon});
    return answer;
}

}  // namespace platform
