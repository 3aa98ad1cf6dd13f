#pragma once
// The About window: the program's picture "About.jpg" with an "Ok" button,
// or, without the picture, two logos and the notices. It opens centred on
// the monitor area and stays in front of the program's windows until Ok
// (or Escape) closes it.
#include "ui/toolwindows/TfmToolsBasis.h"

class QLabel;
class QPushButton;
class QTextEdit;

namespace ui {

class TfmAbout : public TfmToolsBasis {
    Q_OBJECT

public:
    static constexpr int kWidth = 621;
    static constexpr int kHeight = 465;
    static constexpr const char* kPicture = "About.jpg";

    explicit TfmAbout(QWidget* owner = nullptr);

    bool GetShown() const { return FShown; }
    // The picture was found and is shown alone with Ok.
    bool HasPicture() const { return FHasPicture; }

    // Components, in their order.
    QLabel* Image1;
    QLabel* Image3;
    QLabel* Image4;
    QTextEdit* RichEdit1;
    QTextEdit* RichEdit2;
    QPushButton* btOk;

protected:
    bool event(QEvent* event) override;
    // Another window of the program shown while this one is: this one goes in front again.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FBringToFront();

    bool FShown = false;
    bool FHasPicture = false;
};

}  // namespace ui
