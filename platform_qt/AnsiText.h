#pragma once
// The system's texts are 8-bit Windows-1252 bytes; Qt's are Unicode. These
// convert at the edge where a text reaches or leaves a Qt widget.
#include <QString>
#include <string>

namespace platform {

QString FromAnsi(const std::string& text);
// Characters that Windows-1252 cannot hold become '?'.
std::string ToAnsi(const QString& text);

// A text in the code page of a font character set: 177 (Hebrew) as
// ISO-8859-8 and 204 (Cyrillic) as ISO-8859-5, the character sets that
// "ISO_IR 138" and "ISO_IR 144" name; any other as Windows-1252. Bytes the
// code page leaves undefined become U+FFFD.
QString FromCharSet(const std::string& text, int charSet);
// The reverse: characters the code page cannot hold become '?'.
std::string ToCharSet(const QString& text, int charSet);

}  // namespace platform
