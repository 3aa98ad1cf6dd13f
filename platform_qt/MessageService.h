#pragma once
// Every message the system puts in front of the user goes through one
// service: ShowMessage (a text with an OK button, captioned with the
// application title) and MessageBox (a caption, a set of buttons and an
// icon, answering with the button pressed). The service can be replaced, so
// that a test records the messages instead of waiting on a dialog.
#include <string>
#include <vector>

namespace platform {

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MessageIcon { None, Error, Warning, Information, Question };
// The values of the Windows dialog answers.
enum class MessageResult { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual void ShowMessage(const std::string& text) = 0;
    virtual MessageResult MessageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                                     MessageIcon icon) = 0;

    // The installed replacement, or the one that shows Qt dialogs.
    static MessageService& Current();
};

void ShowMessage(const std::string& text);
MessageResult MessageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                         MessageIcon icon = MessageIcon::None);

// Keeps the messages instead of showing them and answers every box with
// `answer`. Installed as the current service for its lifetime.
class RecordedMessages : public MessageService {
public:
    struct Message {
        std::string text;
        std::string caption;  // empty for ShowMessage
        MessageButtons buttons = MessageButtons::Ok;
        MessageIcon icon = MessageIcon::None;
    };

    RecordedMessages();
    ~RecordedMessages() override;
    RecordedMessages(const RecordedMessages&) = delete;
    RecordedMessages& operator=(const RecordedMessages&) = delete;

    void ShowMessage(const std::string& text) override;
    MessageResult MessageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                             MessageIcon icon) override;

    std::vector<Message> messages;
    MessageResult answer = MessageResult::Ok;

private:
    MessageService* previous_;
};

}  // namespace platform
