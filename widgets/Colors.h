#pragma once
// Colours as the forms give them: Windows colour values 0x00BBGGRR.
#include <QColor>

class QWidget;

namespace widgets {

// The named colours of the forms.
inline constexpr int clBlack = 0x000000;
inline constexpr int clWhite = 0xFFFFFF;
inline constexpr int clRed = 0x0000FF;
inline constexpr int clGray = 0x808080;
inline constexpr int clSilver = 0xC0C0C0;
inline constexpr int clNavy = 0x800000;
inline constexpr int clBlue = 0xFF0000;
inline constexpr int clInfoBk = 0xE1FFFF;

inline QColor WinColor(int color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }
inline int ToWinColor(const QColor& color) { return color.red() | (color.green() << 8) | (color.blue() << 16); }

// The widget's background (filled) and its text colour.
void SetBackgroundColor(QWidget* widget, int color);
void SetFontColor(QWidget* widget, int color);

}  // namespace widgets
