#include "Exception.h"

using namespace orvoquery;

Exception::Exception(const QString& message) : FMessage(message), FUtf8(message.toUtf8()) {}

Exception Exception::CreateFmt(const char* pattern, const QStringList& args)
{
    return Exception(FormatMessage(pattern, args));
}

QString orvoquery::FormatMessage(const char* pattern, const QStringList& args)
{
    const QString text = QString::fromUtf8(pattern);
    QString result;
    result.reserve(text.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'%' && i + 1 < text.size()) {
            const QChar marker = text.at(i + 1);
            if (marker == u's' || marker == u'd') {
                if (next < args.size())
                    result += args.at(next);
                ++next;
                ++i;
                continue;
            }
            if (marker == u'%') {
                result += u'%';
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

EReadError::EReadError() : Exception(QStringLiteral("Stream read error")) {}

EWriteError::EWriteError() : Exception(QStringLiteral("Stream write error")) {}

EListError::EListError(int index)
    : Exception(FormatMessage("List index out of bounds (%d)", {QString::number(index)}))
{
}

EConvertError EConvertError::InvalidInteger(const QString& text)
{
    return EConvertError(FormatMessage("'%s' is not a valid integer value", {text}));
}

int orvoquery::StrToInt(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        throw EConvertError::InvalidInteger(text);
    return value;
}
