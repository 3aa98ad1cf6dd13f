#pragma once
// "Today" of the browser's forms: the local date, or what a test puts in.
#include <QDate>
#include <functional>
#include <optional>
#include <string>

namespace ui {

using TodaySource = std::function<QDate()>;

QDate Today();
// Installs a source; an empty one puts back the local date. Returns the
// source it replaces.
TodaySource SetToday(TodaySource source);

// A date in the short date format "dd/mm/yyyy" (one or two digits for day
// and month); nothing for any other text.
std::optional<QDate> ReadShortDate(const std::string& text);

}  // namespace ui
