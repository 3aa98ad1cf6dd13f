/*
 * Works out what an edit inserted by comparing the new text with the last one seen, filters only
 * that part through the rule and remembers the result for the next comparison. The text is
 * corrected in place, so the answer is Acceptable in every case.
 */
#include "ui/shell/InsertedTextFilter.h"

#include <QLineEdit>

namespace ui {

InsertedTextFilter::InsertedTextFilter(QLineEdit* edit, Rule allowed)
    : QValidator(edit), FAllowed(std::move(allowed)), FLast(edit->text()) {
    edit->setValidator(this);
}

QValidator::State InsertedTextFilter::validate(QString& input, int& pos) const {
    // The inserted part: what lies between the text's unchanged head and tail.
    qsizetype head = 0;
    while (head < input.size() && head < FLast.size() && input[head] == FLast[head]) ++head;
    // The tail may not overlap the head, or repeated characters would count twice: from "11" to
    // "111" the head is 2, the tail 0 and one "1" is inserted.
    qsizetype tail = 0;
    while (tail < input.size() - head && tail < FLast.size() - head &&
           input[input.size() - 1 - tail] == FLast[FLast.size() - 1 - tail])
        ++tail;
    const QString inserted = input.mid(head, input.size() - head - tail);
    QString kept = input.left(head) + input.right(tail);
    QString taken;
    for (const QChar c : inserted)
        if (FAllowed(c, kept + taken)) taken += c;
    if (taken.size() != inserted.size()) {
        input = input.left(head) + taken + input.right(tail);
        pos = static_cast<int>(head + taken.size());
    }
    FLast = input;
    return Acceptable;
}

}  // namespace ui
