/*
 * Runs one statement either through an engine's own command-line client or through TOrvoQuery, and
 * turns the output into TOracleRows of normalised text cells. RunClient and the MariaDB path read
 * the clients' output, and BuilderRows reads the query's fields; all of them pass each cell
 * through OracleCell. RoundedRows and FoldedBeyondAscii rewrite rows that are already normalised,
 * so that engines differing in decimals or letter case can still be compared. CompareRows then
 * reports the first differences, either in order or as multisets. When any source fails, Rows is
 * left empty and only Error is set.
 */
#include "OracleRows.h"

#include "MariaDBTestServer.h"
#include "PostgresTestServer.h"

#include "Exception.h"
#include "Field.h"
#include "OrvoQuery.h"

#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

using namespace orvoquery;

namespace {

// The clients write rows with separators no value of the data holds, so
// that no quoting needs reading back: unit separator between values,
// record separator after a row.
constexpr char16_t kUnit = u'\x1f';
constexpr char16_t kRecord = u'\x1e';

// Writes the whole statement to standard input and then closes it, so the client reaches end of
// input and exits. It waits up to 30 s for the client to start and 120 s for it to finish.
TOracleRows RunClient(const QString& program, const QStringList& arguments, const QString& sql)
{
    QProcess client;
    client.start(program, arguments);
    TOracleRows result;
    if (!client.waitForStarted(30000)) {
        result.Error = program + QStringLiteral(": ") + client.errorString();
        return result;
    }
    client.write(sql.toUtf8());
    client.closeWriteChannel();
    client.waitForFinished(120000);
    QString out = QString::fromUtf8(client.readAllStandardOutput());
    // psql ends its last row with a newline instead of the separator.
    if (out.endsWith(u'\n'))
        out.chop(1);
    if (client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0) {
        result.Error = program + QStringLiteral(": ") + QString::fromUtf8(client.readAllStandardError()).trimmed();
        // With empty stderr the message would be only "program: ", so the exit code is given
        // instead.
        if (result.Error == program + QStringLiteral(": "))
            result.Error += QStringLiteral("exit code %1").arg(client.exitCode());
        return result;
    }
    // The record separator after the last row leaves one empty piece, which is skipped here. For
    // example, "a\x1fb\x1e" splits into "a\x1fb" and "".
    for (const QString& line : out.split(kRecord)) {
        if (line.isEmpty())
            continue;
        QStringList cells = line.split(kUnit);
        for (QString& cell : cells)
            cell = OracleCell(cell);
        result.Rows.push_back(cells);
    }
    return result;
}

QString RowText(const QStringList& row)
{
    return u'[' + row.join(QStringLiteral(" | ")) + u']';
}

// Whether Text reads whole as a number; toDouble takes "inf" and "nan"
// too, which no text of the data is.
bool IsNumberCell(const QString& text, double& value)
{
    // Every letter except E and e is refused, so exponent forms such as 1e5 still count as numbers
    // while "inf" and "nan" do not.
    static const QRegularExpression letters(QStringLiteral("[A-DF-Za-df-z]"));
    bool number = false;
    value = text.toDouble(&number);
    return number && !text.contains(letters);
}

} // namespace

QString OracleCell(const QString& text)
{
    // No text of the data is one of these.
    if (text == QLatin1String("True") || text == QLatin1String("t"))
        return QStringLiteral("1");
    if (text == QLatin1String("False") || text == QLatin1String("f"))
        return QStringLiteral("0");
    double value = 0;
    if (!IsNumberCell(text, value))
        return text;
    // Because -0.0 == 0 holds, this also turns "-0" into "0".
    if (value == 0)
        return QStringLiteral("0");
    // Twelve significant digits make "5.0" and "5" both "5", and "2.5000000000000000" becomes
    // "2.5". Sums that differ only in their last bits print alike.
    return QString::number(value, 'g', 12);
}

TOracleRows RoundedRows(const TOracleRows& rows, int decimals)
{
    TOracleRows rounded = rows;
    for (QStringList& row : rounded.Rows) {
        for (QString& cell : row) {
            double value = 0;
            if (IsNumberCell(cell, value))
                cell = OracleCell(QString::number(value, 'f', decimals));
        }
    }
    return rounded;
}

TOracleRows FoldedBeyondAscii(const TOracleRows& rows)
{
    TOracleRows folded = rows;
    for (QStringList& row : folded.Rows) {
        for (QString& cell : row) {
            for (QChar& c : cell) {
                // Only code units above 127 are lowered, one QChar at a time, so A to Z keep their
                // case.
                if (c.unicode() > 127)
                    c = c.toLower();
            }
        }
    }
    return folded;
}

TOracleRows BuilderRows(TOrvoQuery& query)
{
    TOracleRows result;
    try {
        // Open runs the statement. A NULL field becomes OracleNull, so that it never equals an
        // empty text.
        for (query.Open(); !query.Eof(); query.Next()) {
            QStringList cells;
            for (int i = 0; i < query.FieldCount(); ++i)
                cells.append(query.Fields(i)->IsNull() ? OracleNull() : OracleCell(query.Fields(i)->AsString()));
            result.Rows.push_back(cells);
        }
        query.Close();
    } catch (const Exception& e) {
        result.Rows.clear();
        result.Error = e.Message();
        if (result.Error.isEmpty())
            result.Error = QStringLiteral("(an error without a message)");
    }
    return result;
}

TOracleRows SQLiteClientRows(const QString& sql, const QString& file)
{
    // -bail stops at the first error so the exit code is non-zero. -readonly leaves the oracle
    // file unchanged. The separators and the null text are the ones RunClient splits on.
    return RunClient(QStringLiteral("sqlite3"),
                     {QStringLiteral("-batch"), QStringLiteral("-bail"), QStringLiteral("-noheader"),
                      QStringLiteral("-list"), QStringLiteral("-separator"), QString(kUnit), QStringLiteral("-newline"),
                      QString(kRecord), QStringLiteral("-nullvalue"), OracleNull(), QStringLiteral("-readonly"), file},
                     sql + QStringLiteral(";\n"));
}

TOracleRows PsqlRows(const QString& sql)
{
    // -X skips the user's startup file, and -A with -t prints bare unaligned rows. ON_ERROR_STOP=1
    // makes an error give a non-zero exit code.
    return RunClient(QStringLiteral("psql"),
                     {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                      QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-F"), QString(kUnit),
                      QStringLiteral("-R"), QString(kRecord), QStringLiteral("-P"),
                      QStringLiteral("null=") + OracleNull(),
                      QStringLiteral("-d"), QString::fromUtf8(ConnectionInfo())},
                     sql + QStringLiteral(";\n"));
}

TOracleRows MariaDBClientRows(const QString& sql)
{
    // The statement runs in the session the MARIADB driver makes: the same
    // sql_mode, so that the client reads the text as the server did.
    const QString session = QStringLiteral(
        "SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',ANSI_QUOTES,NO_BACKSLASH_ESCAPES,PIPES_AS_CONCAT,"
        "IGNORE_SPACE');\n");
    QStringList lines;
    TOracleRows result;
    if (!RunMariaDBClient(session + sql + QStringLiteral(";\n"), lines, result.Error)) {
        result.Error = QStringLiteral("mariadb: ") + result.Error.trimmed();
        return result;
    }
    // Clearing Error on success keeps Failed() false whatever the call left in it.
    result.Error.clear();
    // Batch mode writes NULL as NULL; no text of the data is "NULL".
    for (const QString& line : lines) {
        QStringList cells = line.split(u'|');
        for (QString& cell : cells)
            cell = cell == QLatin1String("NULL") ? OracleNull() : OracleCell(cell);
        result.Rows.push_back(cells);
    }
    return result;
}

QString CompareRows(const TOracleRows& left, const TOracleRows& right, bool ordered, const QString& leftName,
                    const QString& rightName)
{
    // Two failures count as agreement, since each engine words its errors differently. When only
    // one side fails, the report gives the other side's row count.
    if (left.Failed() || right.Failed()) {
        if (left.Failed() && right.Failed())
            return QString();
        return QStringLiteral("%1: %2\n%3: %4")
            .arg(leftName, left.Failed() ? left.Error : QStringLiteral("%1 rows").arg(left.Rows.size()), rightName,
                 right.Failed() ? right.Error : QStringLiteral("%1 rows").arg(right.Rows.size()));
    }
    QString report;
    if (ordered) {
        if (left.Rows == right.Rows)
            return QString();
        // i may equal the shorter length when one side is a prefix of the other. For example, 5
        // left rows matching 4 right rows gives i = 4, and rows 5 to 7 are printed with "(none)"
        // on the right.
        size_t i = 0;
        while (i < left.Rows.size() && i < right.Rows.size() && left.Rows[i] == right.Rows[i])
            ++i;
        report = QStringLiteral("in order: %1 and %2 rows, first difference at row %3\n")
                     .arg(left.Rows.size()).arg(right.Rows.size()).arg(i + 1);
        for (size_t k = i; k < i + 3; ++k) {
            report += QStringLiteral("  %1 row %2: %3\n  %4 row %2: %5\n")
                          .arg(leftName).arg(k + 1)
                          .arg(k < left.Rows.size() ? RowText(left.Rows[k]) : QStringLiteral("(none)"), rightName,
                               k < right.Rows.size() ? RowText(right.Rows[k]) : QStringLiteral("(none)"));
        }
        return report;
    }
    // Sorting copies turns equal multisets into equal vectors. set_difference on sorted ranges
    // keeps counts, so a row that appears twice on the left and once on the right shows once in
    // onlyLeft.
    std::vector<QStringList> a = left.Rows;
    std::vector<QStringList> b = right.Rows;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a == b)
        return QString();
    std::vector<QStringList> onlyLeft;
    std::vector<QStringList> onlyRight;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyLeft));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyRight));
    report = QStringLiteral("as multisets: %1 and %2 rows; %3 rows only from %4, %5 only from %6\n")
                 .arg(a.size()).arg(b.size()).arg(onlyLeft.size()).arg(leftName).arg(onlyRight.size()).arg(rightName);
    // At most four rows from each side are printed.
    for (size_t k = 0; k < std::min<size_t>(onlyLeft.size(), 4); ++k)
        report += QStringLiteral("  only %1: %2\n").arg(leftName, RowText(onlyLeft[k]));
    for (size_t k = 0; k < std::min<size_t>(onlyRight.size(), 4); ++k)
        report += QStringLiteral("  only %1: %2\n").arg(rightName, RowText(onlyRight[k]));
    return report;
}
