#pragma once
// Drawn press buttons: a small panel that shows one of three glyphs (focus
// off, focus on, pressed) with a caption centred over it, and fires its click
// as the left mouse button goes down, not when it comes up. The panel itself
// takes the keyboard focus; the space bar and Enter press it too.
//
// A click handler may delete the form that holds the button, and the button
// with it: the button touches nothing of itself after it has fired.
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/EventClosure.h"

namespace widgets {

class TukProxyButtonBasis;

// The panel of a proxy button: paints its glyph and hands mouse, key and
// focus events to its button.
class ProxyButtonFace : public QWidget {
public:
    ProxyButtonFace(QWidget* parent, TukProxyButtonBasis* button);
    void Forget() { button_ = nullptr; }
    void SetGlyph(const QPixmap& glyph);
    const QPixmap& GetGlyph() const { return glyph_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TukProxyButtonBasis* button_;
    QPixmap glyph_;
};

class TukProxyButtonBasis {
public:
    using Closure = platform::EventClosure<TukProxyButtonBasis*>;
    using KeyClosure = platform::EventClosure<TukProxyButtonBasis*, uint16_t&, Qt::KeyboardModifiers>;

    // The panel is made on the parent, which owns it.
    explicit TukProxyButtonBasis(QWidget* parent);
    virtual ~TukProxyButtonBasis();
    TukProxyButtonBasis(const TukProxyButtonBasis&) = delete;
    TukProxyButtonBasis& operator=(const TukProxyButtonBasis&) = delete;

    virtual void Repaint() {}

    void SetTag(int tag) { FTag = tag; }
    int GetTag() const { return FTag; }
    int GetTop() const;
    void SetTop(int top);
    int GetLeft() const;
    void SetLeft(int left);
    int GetWidth() const;
    void SetWidth(int width);
    int GetHeight() const;
    void SetHeight(int height);
    // A Windows colour value.
    void SetColor(int color);
    void SetEnabled(bool enabled);
    bool GetVisible() const;
    void SetVisible(bool visible);
    // Shown when not empty, hidden when empty.
    void SetCaption(const std::string& caption);
    void SetFocus();

    // The panel and its caption (null once the parent has deleted them).
    QWidget* GetPanel() const { return FPanel; }
    QLabel* GetCaptionLabel() const { return FCaption; }

    Closure OnButtonEnter;
    Closure OnButtonExit;
    Closure OnButtonClick;
    KeyClosure OnButtonKeyDown;
    KeyClosure OnButtonKeyUp;

protected:
    friend class widgets::ProxyButtonFace;
    void FButtonEnter();
    void FButtonExit();
    void FButtonClick();
    void FButtonKeyDown(uint16_t key, Qt::KeyboardModifiers shift);
    void FButtonKeyUp(uint16_t key, Qt::KeyboardModifiers shift);
    void FMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift);
    void FMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift);

    QPointer<widgets::ProxyButtonFace> FPanel;
    QPointer<QLabel> FCaption;
    int FTag = 0;
};

class TezProxyButtonPress : public TukProxyButtonBasis {
public:
    explicit TezProxyButtonPress(QWidget* parent);

    // Centres the caption (one pixel lower while pressed) and shows the
    // focus-off glyph, the focus-on glyph, or the pressed glyph.
    void Repaint() override;

    void SetGlyphs(const std::string& focusOn, const std::string& focusOff, const std::string& pressed);
    // The name of the glyph shown now.
    const std::string& GetShownGlyph() const { return FShownGlyph; }
    bool IsFocused() const { return FFocused; }
    bool IsPressed() const { return FPressed; }

    platform::EventClosure<TukProxyButtonBasis*> OnClick;

protected:
    void FOnEnter(TukProxyButtonBasis* sender);
    void FOnExit(TukProxyButtonBasis* sender);
    void FOnKeyDown(TukProxyButtonBasis* sender, uint16_t& key, Qt::KeyboardModifiers shift);
    void FOnKeyUp(TukProxyButtonBasis* sender, uint16_t& key, Qt::KeyboardModifiers shift);
    void FOnClick(TukProxyButtonBasis* sender);

    bool FFocused = false;
    bool FPressed = false;
    std::string FGlyphFocusOn = "GLYPH_PRESS_FOCUS_ON_20X50";
    std::string FGlyphFocusOff = "GLYPH_PRESS_FOCUS_OFF_20X50";
    std::string FGlyphPressed = "GLYPH_PRESS_PRESS_20X50";
    std::string FShownGlyph;
};

// The grey style of the dialog box: 50 x 20.
class TukProxyButtonPressAdministrator : public TezProxyButtonPress {
public:
    explicit TukProxyButtonPressAdministrator(QWidget* parent);
};

// The description of a press button to make.
struct TeqProxyButtonContainer {
    QWidget* Owner = nullptr;
    int Tag = 0;
    int Top = 0;
    int Left = 0;
    int Height = 0;
    int Width = 0;
    std::string Caption;
    std::string GlyphFocusOn;
    std::string GlyphFocusOff;
    std::string GlyphPressed;
    platform::EventClosure<TukProxyButtonBasis*> OnClick;
};

std::unique_ptr<TezProxyButtonPress> CreateProxyButtonPress(const TeqProxyButtonContainer* description);

}  // namespace widgets
