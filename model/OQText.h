#pragma once

#include <QByteArray>
#include <QString>

// Texts of the query definition are kept as UTF-8 bytes in records and files.
// Older files carry 8-bit Windows text: bytes that are not valid UTF-8 are
// read as Windows-1252 instead, so such a text is never lost or garbled.
QString DecodeOQText(const char* bytes, int length);
QString DecodeOQText(const QByteArray& bytes);

// Text as UTF-8, at most Capacity bytes, cut at a character boundary so that
// a cut never leaves half a character behind.
QByteArray EncodeOQText(const QString& text, int capacity);

// S with every character that occurs in Chars removed; the rest keep their
// order.
QString RemoveChars(const QString& s, const QString& chars);

// The number of a version text: its dots removed, read as a decimal integer
// ("01.0" is 10). Raises EConvertError for a text that is no integer then.
int VersionNumber(const QString& s);
