#include "QtPrinters.h"

#include "CsvWriter.h"
#include "EngineFixture.h"
#include "Exception.h"
#include "Field.h"
#include "Query.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

#include <random>

namespace {

// What the writer must give: each field's AsString, quoted where it holds
// a comma, a quote or a line break or is empty (NULL is nothing), in UTF-8.
QByteArray Expected(TQuery& query)
{
    const auto csv = [](const QString& text) {
        if (!text.isEmpty() && !text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
            !text.contains(u'\r'))
            return text;
        return u'"' + QString(text).replace(u'"', QLatin1String("\"\"")) + u'"';
    };
    QStringList lines;
    QStringList header;
    for (int i = 0; i < query.FieldCount(); ++i)
        header.append(csv(query.Fields(i)->FieldName()));
    lines.append(header.join(u','));
    for (query.First(); !query.Eof(); query.Next()) {
        QStringList values;
        for (int i = 0; i < query.FieldCount(); ++i)
            values.append(query.Fields(i)->IsNull() ? QString() : csv(query.Fields(i)->AsString()));
        lines.append(values.join(u','));
    }
    return (lines.join(u'\n') + u'\n').toUtf8();
}

class CsvWriterTest : public EngineFixture {
protected:
    // The rows of Sql as the writer writes them: read once front to back,
    // where the writer takes values as the cursor holds them, or kept.
    QByteArray Written(const QString& sql, bool once)
    {
        TQuery query;
        query.SetDBSession(&Session);
        query.UniDirectional = once;
        query.SQL().Assign({sql});
        query.Open();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        TCsvWriter(buffer).WriteRows(query);
        return buffer.data();
    }
};

} // namespace

// Numbers written straight from their values read as AsString writes them,
// whatever their size or form; texts in number columns, texts that need
// quotes, dates, flags and NULL go as AsString gives them.
TEST_F(CsvWriterTest, RowsReadAsTheFieldsTextsSay)
{
    ExecOnSales(R"(
        CREATE TABLE T (I INTEGER, B BIGINT, R REAL, M CURRENCY, S TEXT, D DATE, F BOOLEAN);
        INSERT INTO T VALUES
            (0, 0, 0.0, 0, '', '2024-03-01', 1),
            (-2147483648, 9223372036854775807, -0.0, 1234.5, 'a,b', '1999-12-31', 0),
            (2147483647, -9223372036854775808, 1e20, 0.1, 'say "hi"', NULL, NULL),
            (NULL, NULL, 1e-5, -99.99, 'two
lines', '2024-02-29', 1),
            ('text', 'also', 'x', 'y', 'Grüße, 東京', 'not a date', 1),
            (7, 12345678901234, 123456789012345678, 1e300, 'cr' || char(13), '2024-01-01', 0),
            (1, 1, 9e999, -9e999, 'tail"', '2024-01-01', 1),
            (1, 1, 0.30000000000000004, 2.5e-310, '"', '2024-01-01', 1),
            (5000000000, 1, 1, 1, 'beyond 32 bits', '2024-01-01', 1),
            (-5000000000, 1, 1, 1, 'and below', '2024-01-01', 1),
            (1, 1, 1, 1, CAST(X'EFBBBF41' AS TEXT), '2024-01-01', 1),
            (1, 1, 1, 1, CAST(X'41FF42' AS TEXT), '2024-01-01', 1),
            (1, 1, 1, 1, X'00FF', 1.5, 2);)");
    // And many random doubles: of every size with all 17 digits, and short
    // ones (prices, measures) in fixed and exponent form, written straight.
    std::mt19937_64 random(42);
    QStringList values;
    for (int i = 0; i < 2000; ++i) {
        const double magnitude = std::pow(10.0, int(random() % 40) - 20);
        const double value = (double(random()) / double(random.max()) - 0.5) * magnitude;
        values.append(QStringLiteral("(%1)").arg(value, 0, 'g', 17));
        const qint64 digits = qint64(random() % 1000000000000ll) - 500000000000ll;
        values.append(QStringLiteral("(%1e%2)").arg(digits).arg(int(random() % 50) - 30));
    }
    ExecOnSales("CREATE TABLE N (R REAL); INSERT INTO N VALUES " + values.join(u',') + ";");
    for (const char* sql : {"SELECT * FROM ':SALES:T' T", "SELECT N.R, N.R * 3 AS Tripled, -N.R AS Negated FROM ':SALES:N' N"}) {
        TQuery query;
        query.SetDBSession(&Session);
        query.SQL().Assign({QString::fromLatin1(sql)});
        query.Open();
        const QList<QByteArray> expected = Expected(query).split('\n');
        for (const bool once : {true, false}) {
            // Line by line: the first difference is the one to read.
            const QList<QByteArray> written = Written(QString::fromLatin1(sql), once).split('\n');
            EXPECT_EQ(written.size(), expected.size()) << sql;
            for (qsizetype i = 0; i < std::min(written.size(), expected.size()); ++i) {
                ASSERT_EQ(written.at(i).toStdString(), expected.at(i).toStdString())
                    << sql << (once ? ", read once" : ", kept") << ", line " << i;
            }
        }
    }
}

// No row vanishes and NULL is never read as an empty text: an empty
// text is "", NULL nothing between the commas; in a result of one column,
// whose empty line readers would drop, NULL is NULL and a text NULL is
// quoted. Values taken from the cursor and from the kept rows alike.
TEST_F(CsvWriterTest, NullAndEmptyTextsAreToldApartAndNoLineIsEmpty)
{
    ExecOnSales(R"(
        CREATE TABLE E (S TEXT, B BLOB, N INTEGER);
        INSERT INTO E VALUES (NULL, NULL, NULL), ('', X'', 1), ('NULL', X'4E554C4C', 2);)");
    const struct {
        const char* Sql;
        const char* Csv;
    } cases[] = {
        {"SELECT E.S FROM ':SALES:E' E ORDER BY E.N", "S\nNULL\n\"\"\n\"NULL\"\n"},
        {"SELECT E.B FROM ':SALES:E' E ORDER BY E.N", "B\nNULL\n\"\"\n4e554c4c\n"},
        {"SELECT E.N FROM ':SALES:E' E ORDER BY E.N", "N\nNULL\n1\n2\n"},
        {"SELECT E.S, E.N FROM ':SALES:E' E ORDER BY E.N", "S,N\n,\n\"\",1\nNULL,2\n"},
    };
    for (const auto& c : cases) {
        for (const bool once : {true, false})
            EXPECT_EQ(Written(QString::fromLatin1(c.Sql), once).toStdString(), c.Csv) << c.Sql << " once " << once;
    }
}

TEST_F(CsvWriterTest, ADeviceThatRefusesTheBytesRaises)
{
    QFile full("/dev/full");
    if (!full.open(QIODevice::WriteOnly))
        GTEST_SKIP() << "no /dev/full";
    TQuery query;
    query.SetDBSession(&Session);
    query.SQL().Assign({"SELECT * FROM ':SALES:CUSTOMER' C"});
    query.Open();
    EXPECT_THROW(TCsvWriter(full).WriteRows(query), EWriteError);
}
