#pragma once
// Keeps a line edit's typing rule for every way text gets in: typed, pasted
// or dropped. What the user inserts is filtered character by character; the
// text that was there stays as it is, even where it breaks the rule (a
// loaded Patient ID with letters). Text the program sets goes in as it is
// when it is announced with Accept first.
#include <QValidator>
#include <functional>

class QLineEdit;

namespace ui {

class InsertedTextFilter : public QValidator {
public:
    // allowed(c, text): whether character c may go into text, the line's
    // text so far with what was kept of the insertion.
    using Rule = std::function<bool(QChar c, const QString& text)>;

    // Installs itself as the edit's validator.
    InsertedTextFilter(QLineEdit* edit, Rule allowed);

    // The text the program is about to set, taken as it is.
    void Accept(const QString& text) { FLast = text; }

    State validate(QString& input, int& pos) const override;

private:
    Rule FAllowed;
    mutable QString FLast;
};

}  // namespace ui
