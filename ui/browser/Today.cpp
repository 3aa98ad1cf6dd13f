/*
 * Supplies the current date through a replaceable source and reads slash-separated dates, giving
 * nothing for text that names no existing day.
 */
#include "ui/browser/Today.h"

#include "platform/Text.h"

namespace ui {

namespace {

TodaySource& Source() {
    static TodaySource source = [] { return QDate::currentDate(); };
    return source;
}

}  // namespace

QDate Today() { return Source()(); }

TodaySource SetToday(TodaySource source) {
    TodaySource previous = std::move(Source());
    // An empty function would throw when called, so the local date takes its place and Today() can
    // call the source without a check.
    Source() = source ? std::move(source) : TodaySource([] { return QDate::currentDate(); });
    return previous;
}

std::optional<QDate> ReadShortDate(const std::string& text) {
    const std::string trimmed = platform::trim(text);
    const size_t first = trimmed.find('/');
    const size_t second = first == std::string::npos ? first : trimmed.find('/', first + 1);
    if (second == std::string::npos) return std::nullopt;
    const auto day = platform::parseInt32(trimmed.substr(0, first));
    const auto month = platform::parseInt32(trimmed.substr(first + 1, second - first - 1));
    const auto year = platform::parseInt32(trimmed.substr(second + 1));
    if (!day || !month || !year || *year < 1 || *year > 9999) return std::nullopt;
    // The calendar decides here: "29/2/2024" is accepted, "29/2/2023" gives nothing.
    const QDate date(*year, *month, *day);
    if (!date.isValid()) return std::nullopt;
    return date;
}

}  // namespace ui
