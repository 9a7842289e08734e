#include "PropertyText.h"

#include "Component.h"
#include "Exception.h"
#include "Filer.h"
#include "Stream.h"

#include <QBuffer>
#include <QList>

using namespace orvoquery;

namespace {

const QString kIndent = QStringLiteral("  ");
const int kHexBytesPerLine = 32;

QString QuoteText(const QString& text)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': quoted += QLatin1String("\\\\"); break;
        case '"': quoted += QLatin1String("\\\""); break;
        case '\t': quoted += QLatin1String("\\t"); break;
        case '\n': quoted += QLatin1String("\\n"); break;
        case '\r': quoted += QLatin1String("\\r"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                quoted += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                quoted += c;
        }
    }
    quoted += u'"';
    return quoted;
}

class TPropertyWriter : public TFiler {
public:
    explicit TPropertyWriter(bool hasAncestor) { FHasAncestor = hasAncestor; }

    QString Text;

protected:
    void DoDefineBinaryProperty(const QString& fullName, const TStreamProc&,
                                const TStreamProc& writeData, bool hasData) override
    {
        if (!hasData)
            return;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        TStream stream(buffer);
        writeData(stream);
        const QByteArray hex = buffer.data().toHex().toUpper();
        Text += kIndent + fullName + QLatin1String(" = <\n");
        for (qsizetype at = 0; at < hex.size(); at += 2 * kHexBytesPerLine)
            Text += kIndent + kIndent + QLatin1String(hex.mid(at, 2 * kHexBytesPerLine)) + u'\n';
        Text += kIndent + QLatin1String(">\n");
    }

    void DoDefineProperty(const QString& fullName, const TReadProc&, const TWriteProc& writeValue,
                          bool hasData) override
    {
        if (!hasData)
            return;
        const QVariant value = writeValue();
        Text += kIndent + fullName + QLatin1String(" = ");
        switch (value.typeId()) {
        case QMetaType::Bool:
            Text += value.toBool() ? QLatin1String("true") : QLatin1String("false");
            break;
        case QMetaType::Int:
            Text += QString::number(value.toInt());
            break;
        case QMetaType::QStringList:
            Text += QLatin1String("[\n");
            for (const QString& line : value.toStringList())
                Text += kIndent + kIndent + QuoteText(line) + u'\n';
            Text += kIndent + u']';
            break;
        default:
            Text += QuoteText(value.toString());
        }
        Text += u'\n';
    }
};

struct TEntry {
    QString Name;
    QVariant Value;     // bool, int, QString or QStringList
    QByteArray Binary;  // for binary properties
    bool IsBinary = false;
    int Line = 0;
    bool Used = false;
};

class TTextParser {
public:
    explicit TTextParser(const QString& text) : FLines(text.split(u'\n')) {}

    QString ClassName;
    QString ComponentName;
    QList<TEntry> Entries;

    void Parse()
    {
        QString line;
        if (!NextLine(line))
            Fail(QStringLiteral("the text is empty"));
        const QStringList head = line.split(u' ', Qt::SkipEmptyParts);
        if (head.size() > 2)
            Fail(QStringLiteral("expected a class name and a component name"));
        ClassName = head.value(0);
        ComponentName = head.value(1);
        while (NextLine(line))
            Entries.append(ParseEntry(line));
    }

private:
    bool NextLine(QString& line)
    {
        while (FAt < FLines.size()) {
            line = FLines.at(FAt++).trimmed();
            if (!line.isEmpty() && !line.startsWith(u'#'))
                return true;
        }
        return false;
    }

    // Reports the current line, or Line where the fault belongs to a whole
    // entry (an unclosed list is reported where the list starts).
    [[noreturn]] void Fail(const QString& what, qsizetype line = -1) const
    {
        throw Exception(QStringLiteral("Error reading stored properties at line %1: %2")
                            .arg(line < 0 ? FAt : line)
                            .arg(what));
    }

    TEntry ParseEntry(const QString& line)
    {
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            Fail(QStringLiteral("expected \"Name = value\""));
        TEntry entry;
        entry.Name = line.left(equals).trimmed();
        entry.Line = FAt;
        const QString value = line.mid(equals + 1).trimmed();
        if (value == QLatin1String("<")) {
            entry.IsBinary = true;
            entry.Binary = ParseBinary();
        } else if (value == QLatin1String("<>")) {
            entry.IsBinary = true;
        } else if (value == QLatin1String("[")) {
            entry.Value = ParseTextList();
        } else if (value == QLatin1String("[]")) {
            entry.Value = QStringList();
        } else if (value == QLatin1String("true") || value == QLatin1String("false")) {
            entry.Value = value == QLatin1String("true");
        } else if (value.startsWith(u'"')) {
            entry.Value = Unquote(value);
        } else {
            bool ok = false;
            const int number = value.toInt(&ok);
            if (!ok)
                Fail(QStringLiteral("\"%1\" is no value").arg(value));
            entry.Value = number;
        }
        return entry;
    }

    QByteArray ParseBinary()
    {
        const qsizetype start = FAt;
        QByteArray hex;
        QString line;
        while (NextLine(line)) {
            if (line == QLatin1String(">")) {
                if (hex.size() % 2 != 0)
                    Fail(QStringLiteral("binary data has an odd number of hex digits"), start);
                return QByteArray::fromHex(hex);
            }
            for (const QChar c : line) {
                if (!isxdigit(c.toLatin1()) || c.unicode() > 0x7f)
                    Fail(QStringLiteral("\"%1\" is not a hex digit").arg(c));
            }
            hex += line.toLatin1();
        }
        Fail(QStringLiteral("binary data without its closing \">\""), start);
    }

    QStringList ParseTextList()
    {
        const qsizetype start = FAt;
        QStringList list;
        QString line;
        while (NextLine(line)) {
            if (line == QLatin1String("]"))
                return list;
            list.append(Unquote(line));
        }
        Fail(QStringLiteral("a list of texts without its closing \"]\""), start);
    }

    QString Unquote(const QString& quoted)
    {
        if (quoted.size() < 2 || !quoted.startsWith(u'"') || !quoted.endsWith(u'"'))
            Fail(QStringLiteral("a text must stand in double quotes"));
        QString text;
        const qsizetype end = quoted.size() - 1;
        for (qsizetype i = 1; i < end; ++i) {
            const QChar c = quoted.at(i);
            if (c == u'"')
                Fail(QStringLiteral("an unescaped \" inside a text"));
            if (c != u'\\') {
                text += c;
                continue;
            }
            if (++i >= end)
                Fail(QStringLiteral("a text ends in a lone \\"));
            switch (quoted.at(i).unicode()) {
            case '\\': text += u'\\'; break;
            case '"': text += u'"'; break;
            case 't': text += u'\t'; break;
            case 'n': text += u'\n'; break;
            case 'r': text += u'\r'; break;
            case 'x': {
                bool ok = false;
                const int code = quoted.mid(i + 1, 2).toInt(&ok, 16);
                if (!ok || i + 2 >= end)
                    Fail(QStringLiteral("\\x needs two hex digits"));
                text += QChar(code);
                i += 2;
                break;
            }
            default:
                Fail(QStringLiteral("unknown escape \\%1").arg(quoted.at(i)));
            }
        }
        return text;
    }

    QStringList FLines;
    qsizetype FAt = 0;
};

class TPropertyReader : public TFiler {
public:
    explicit TPropertyReader(QList<TEntry>& entries) : FEntries(entries) {}

protected:
    void DoDefineBinaryProperty(const QString& fullName, const TStreamProc& readData,
                                const TStreamProc&, bool) override
    {
        TEntry* entry = Take(fullName);
        if (!entry)
            return;
        if (!entry->IsBinary)
            Mismatch(*entry, QStringLiteral("binary data"));
        QBuffer buffer(&entry->Binary);
        buffer.open(QIODevice::ReadOnly);
        TStream stream(buffer);
        readData(stream);
    }

    void DoDefineProperty(const QString& fullName, const TReadProc& readValue,
                          const TWriteProc& writeValue, bool) override
    {
        TEntry* entry = Take(fullName);
        if (!entry)
            return;
        // The current value tells the kind the property expects.
        const int expected = writeValue().typeId();
        if (entry->IsBinary || entry->Value.typeId() != expected)
            Mismatch(*entry, QString::fromLatin1(QMetaType(expected).name()));
        readValue(entry->Value);
    }

private:
    TEntry* Take(const QString& name)
    {
        for (TEntry& entry : FEntries) {
            if (entry.Name == name && !entry.Used) {
                entry.Used = true;
                return &entry;
            }
        }
        return nullptr;
    }

    [[noreturn]] static void Mismatch(const TEntry& entry, const QString& expected)
    {
        throw Exception(QStringLiteral("Error reading stored properties at line %1: %2 expects %3")
                            .arg(entry.Line)
                            .arg(entry.Name, expected));
    }

    QList<TEntry>& FEntries;
};

} // namespace

QString orvoquery::WriteComponentText(TComponent& component, bool hasAncestor)
{
    TPropertyWriter writer(hasAncestor);
    writer.Text = component.ClassName();
    if (!component.Name().isEmpty())
        writer.Text += u' ' + component.Name();
    writer.Text += u'\n';
    component.DefineProperties(writer);
    return writer.Text;
}

void orvoquery::ReadComponentText(const QString& text, TComponent& component)
{
    TTextParser parser(text);
    parser.Parse();
    if (parser.ClassName != component.ClassName())
        throw Exception(QStringLiteral("Stored properties of a %1 cannot be read into a %2")
                            .arg(parser.ClassName, component.ClassName()));
    // Every name must belong to the component before anything is applied, so
    // a misspelt property leaves the component as it was.
    {
        struct TNameCollector : TFiler {
            QStringList Names;
            void DoDefineBinaryProperty(const QString& n, const TStreamProc&, const TStreamProc&,
                                        bool) override { Names.append(n); }
            void DoDefineProperty(const QString& n, const TReadProc&, const TWriteProc&,
                                  bool) override { Names.append(n); }
        } collector;
        component.DefineProperties(collector);
        for (const TEntry& entry : parser.Entries) {
            if (!collector.Names.contains(entry.Name))
                throw Exception(
                    QStringLiteral("Error reading stored properties at line %1: property %2 does not exist")
                        .arg(entry.Line)
                        .arg(entry.Name));
        }
    }
    if (!parser.ComponentName.isEmpty())
        component.SetName(parser.ComponentName);
    component.BeginLoading();
    TPropertyReader reader(parser.Entries);
    try {
        component.DefineProperties(reader);
    } catch (...) {
        // End loading without acting on a half-read state (no query opens).
        component.TComponent::Loaded();
        throw;
    }
    component.Loaded();
}
