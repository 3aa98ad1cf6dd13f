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

// Shows cursor `number` over every window; kDefaultCursor ends that. A number
// with no cursor in the table shows the arrow.
void SetScreenCursor(int number);
int ScreenCursor();

}  // namespace platform
