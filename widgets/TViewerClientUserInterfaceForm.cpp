/*
 * Builds a small fixed-size window whose user and password labels stay empty until Initialization
 * fills them.
 */
#include "widgets/TViewerClientUserInterfaceForm.h"

#include <QLabel>
#include <QPushButton>

#include "platform_qt/AnsiText.h"
#include "widgets/Fonts.h"

namespace widgets {

TViewerClientUserInterfaceForm::TViewerClientUserInterfaceForm(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setFixedSize(293, 202);
    auto* title = new QLabel("Connecting", this);
    title->setFont(Font("Arial", 12, true));
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(0, 16, 293, 24);
    (new QLabel("User:", this))->move(40, 70);
    (new QLabel("Password:", this))->move(40, 100);
    lblUser = new QLabel(this);
    lblUser->setGeometry(120, 70, 150, 16);
    lblPassword = new QLabel(this);
    lblPassword->setGeometry(120, 100, 150, 16);
    btCancel = new QPushButton("Cancel", this);
    // Centred by hand: (293 - 75) / 2 = 109, so a new form or button width needs a new x.
    btCancel->setGeometry(109, 150, 75, 25);
    // No delete-on-close attribute is set here, so closing hides the form and leaves the object to
    // its owner.
    connect(btCancel, &QPushButton::clicked, this, &QWidget::close);
}

std::string TViewerClientUserInterfaceForm::Initialization(const std::string& name, const std::string& password) {
    lblUser->setText(platform::FromAnsi(name));
    (void)password;
    lblPassword->setText("********");
    return "";
}

}  // namespace widgets
