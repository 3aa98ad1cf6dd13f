#pragma once
// The "Connecting" form: the user name of a connection and its password,
// shown masked, with a Cancel button that closes the form.
#include <QWidget>
#include <string>

class QLabel;
class QPushButton;

namespace widgets {

class TViewerClientUserInterfaceForm : public QWidget {
public:
    explicit TViewerClientUserInterfaceForm(QWidget* owner);

    // The name as given; the password as eight stars whatever its length,
    // so that neither its characters nor its length show. Returns "".
    std::string Initialization(const std::string& name, const std::string& password);

    QLabel* GetUser() const { return lblUser; }
    QLabel* GetPassword() const { return lblPassword; }
    QPushButton* GetCancel() const { return btCancel; }

private:
    QLabel* lblUser;
    QLabel* lblPassword;
    QPushButton* btCancel;
};

}  // namespace widgets
