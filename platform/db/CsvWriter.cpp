#include "CsvWriter.h"

#include "DataSet.h"
#include "Exception.h"
#include "Field.h"

#include <QFileDevice>
#include <QIODevice>

#include <charconv>
#include <vector>

namespace {

constexpr qsizetype kFlushAt = 1 << 16;

bool NeedsQuotes(QStringView text)
{
    for (const QChar c : text) {
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r')
            return true;
    }
    return false;
}

// What NULL is written as where it is the whole line: an empty line is
// dropped by most readers, so the row would vanish.
constexpr char kNullLine[] = "NULL";

} // namespace

TCsvWriter::TCsvWriter(QIODevice& device)
    : FDevice(device), FEncoder(QStringConverter::Utf8)
{
    FBuffer.reserve(kFlushAt + 1024);
}

TCsvWriter::~TCsvWriter() = default;

void TCsvWriter::Separate()
{
    if (FLineStarted)
        FBuffer.append(',');
    FLineStarted = true;
}

void TCsvWriter::Null()
{
    Separate();
    if (FOneColumn)
        FBuffer.append(kNullLine);
}

// An empty text is "", told apart from NULL (nothing between the commas);
// in a result of one column, where NULL is written NULL, so is a text NULL
// put in quotes.
bool TCsvWriter::QuotedAlways(QStringView text) const
{
    return text.isEmpty() || (FOneColumn && text == QLatin1String(kNullLine));
}

void TCsvWriter::Text(QStringView text)
{
    Separate();
    const bool quoted = QuotedAlways(text) || NeedsQuotes(text);
    if (quoted)
        FBuffer.append('"');
    // Each piece between quotes goes into the buffer as UTF-8 with no
    // string made on the way; a quote is written twice.
    qsizetype start = 0;
    while (start <= text.size()) {
        const qsizetype quote = quoted ? text.indexOf(u'"', start) : -1;
        const QStringView piece = text.mid(start, (quote < 0 ? text.size() : quote) - start);
        const qsizetype used = FBuffer.size();
        FBuffer.resize(used + FEncoder.requiredSpace(piece.size()));
        char* end = FEncoder.appendToBuffer(FBuffer.data() + used, piece);
        FBuffer.resize(end - FBuffer.constData());
        if (quote < 0)
            break;
        FBuffer.append("\"\"", 2);
        start = quote + 1;
    }
    if (quoted)
        FBuffer.append('"');
}

void TCsvWriter::Field(const TField& field)
{
    // A number held as one is written as the cursor's own numbers are;
    // anything else (a text in a column of numbers, as SQLite allows)
    // takes AsString.
    const QVariant value = field.Value();
    TRawValue raw;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        raw.Kind = TRawValue::rvInteger;
        raw.Integer = value.toLongLong();
        break;
    case QMetaType::Double:
        raw.Kind = TRawValue::rvReal;
        raw.Real = value.toDouble();
        break;
    default:
        if (value.isNull()) {
            Null();
            return;
        }
        break;
    }
    if (raw.Kind == TRawValue::rvNull || !Raw(raw, field.DataType()))
        Text(field.AsString());
}

void TCsvWriter::Bytes(QByteArrayView bytes)
{
    Separate();
    bool quoted = bytes.isEmpty() || (FOneColumn && bytes == QByteArrayView(kNullLine));
    for (const char c : bytes) {
        if (c == ',' || c == '"' || c == '\n' || c == '\r') {
            quoted = true;
            break;
        }
    }
    if (!quoted) {
        FBuffer.append(bytes);
        return;
    }
    FBuffer.append('"');
    for (const char c : bytes) {
        if (c == '"')
            FBuffer.append('"');
        FBuffer.append(c);
    }
    FBuffer.append('"');
}

bool TCsvWriter::Raw(const TRawValue& raw, TFieldType kind)
{
    char digits[orvoquery::kFloatChars];
    std::to_chars_result written{};
    switch (raw.Kind) {
    case TRawValue::rvNull:
        Null();
        return true;
    case TRawValue::rvInteger:
        if (kind != TFieldType::ftSmallint && kind != TFieldType::ftInteger && kind != TFieldType::ftLargeint)
            return false;
        written = std::to_chars(digits, digits + sizeof digits, raw.Integer);
        break;
    case TRawValue::rvReal:
        if (kind != TFieldType::ftFloat && kind != TFieldType::ftCurrency)
            return false;
        Separate();
        FBuffer.append(digits, orvoquery::FloatChars(raw.Real, digits));
        return true;
    case TRawValue::rvText:
        // A text is made a QString and back: bytes that are valid UTF-8
        // (and do not start with a byte order mark, which a decoder may
        // drop) come back as they are.
        if ((kind != TFieldType::ftString && kind != TFieldType::ftFixedChar && kind != TFieldType::ftMemo) ||
            !raw.Bytes.isValidUtf8() || raw.Bytes.startsWith("\xEF\xBB\xBF"))
            return false;
        Bytes(raw.Bytes);
        return true;
    case TRawValue::rvBlob:
        return false;
    }
    if (written.ec != std::errc())
        return false;
    Separate();
    FBuffer.append(digits, written.ptr - digits);
    return true;
}

void TCsvWriter::EndLine()
{
    FBuffer.append('\n');
    FLineStarted = false;
    if (FBuffer.size() >= kFlushAt)
        Flush();
}

void TCsvWriter::Flush()
{
    if (FBuffer.isEmpty())
        return;
    // A file keeps bytes in a buffer of its own, where a full disk is
    // found only when they go out.
    auto* file = qobject_cast<QFileDevice*>(&FDevice);
    if (FDevice.write(FBuffer) != FBuffer.size() || (file && !file->flush()))
        throw EWriteError();
    FBuffer.clear();
}

void TCsvWriter::WriteRows(TDataSet& data, void (*poll)())
{
    const int count = data.FieldCount();
    FOneColumn = count == 1;
    std::vector<const TField*> fields;
    for (int i = 0; i < count; ++i) {
        fields.push_back(data.Fields(i));
        Text(data.Fields(i)->FieldName());
    }
    EndLine();
    for (qint64 row = 1; !data.Eof(); data.Next(), ++row) {
        // Rows a server sent in a batch come without asking it again.
        if (poll && (row & 0xff) == 0)
            poll();
        TRawValue raw;
        for (int i = 0; i < count; ++i) {
            if (!data.CurrentRawValue(i, raw) || !Raw(raw, fields[i]->DataType()))
                Field(*fields[i]);
        }
        EndLine();
    }
    Flush();
}
