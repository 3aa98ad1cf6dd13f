#pragma once
// The screen's cursor table and the screen cursor: numbered cursors, one of
// which can be shown over every window of the program while work runs.
#include <QCursor>
#include <filesystem>

namespace platform {

// The screen cursor that leaves each window its own cursor.
inline constexpr int kDefaultCursor = 0;

// Puts the cursor image of a file into the table under `number`. A file that
// cannot be loaded (missing, or a format Qt does not read, such as animated
// Windows cursors) gives the `fallback` shape instead.
void LoadCursorFromFile(int number, const std::filesystem::path& file, Qt::CursorShape fallback);

// Puts a cursor into the table under `number`.
void SetCursorEntry(int number, const QCursor& cursor);
// The cursor of the table under `number`: kDefaultCursor and numbers with no
// cursor give the arrow.
QCursor CursorEntry(int number);

// Shows cursor `number` over every window; kDefaultCursor ends that. A number
// with no cursor in the table shows the arrow.
void SetScreenCursor(int number);
int ScreenCursor();

}  // namespace platform
