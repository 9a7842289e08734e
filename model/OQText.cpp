#include "OQText.h"

#include "Exception.h"

#include <QStringDecoder>

using namespace orvoquery;

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five codes it
// leaves unassigned map to the C1 controls of the same value.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString DecodeCp1252(const char* bytes, int length)
{
    QString text(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        text[i] = (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

} // namespace

QString DecodeOQText(const char* bytes, int length)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes, length));
    if (utf8.hasError())
        return DecodeCp1252(bytes, length);
    return text;
}

QString DecodeOQText(const QByteArray& bytes)
{
    return DecodeOQText(bytes.constData(), int(bytes.size()));
}

QByteArray EncodeOQText(const QString& text, int capacity)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= capacity)
        return bytes;
    qsizetype cut = capacity;
    // Step back over continuation bytes (10xxxxxx) to the start of the
    // character that does not fit whole.
    while (cut > 0 && (static_cast<unsigned char>(bytes.at(cut)) & 0xC0) == 0x80)
        --cut;
    bytes.truncate(cut);
    return bytes;
}

QString RemoveChars(const QString& s, const QString& chars)
{
    QString result;
    result.reserve(s.size());
    for (const QChar c : s) {
        if (!chars.contains(c))
            result += c;
    }
    return result;
}

int VersionNumber(const QString& s)
{
    return StrToInt(RemoveChars(s, QStringLiteral(".")));
}
