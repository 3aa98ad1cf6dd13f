#pragma once
// The system's texts are 8-bit Windows-1252 bytes; Qt's are Unicode. These
// convert at the edge where a text reaches or leaves a Qt widget.
#include <QString>
#include <string>

namespace platform {

QString FromAnsi(const std::string& text);
// Characters that Windows-1252 cannot hold become '?'.
std::string ToAnsi(const QString& text);

}  // namespace platform
