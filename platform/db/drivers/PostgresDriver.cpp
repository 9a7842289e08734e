#include "PostgresDriver.h"
#include "ServerSQL.h"

#include "AliasInfo.h"
#include "Driver.h"
#include "Exception.h"
#include "Field.h"
#include "LocalSQL.h"
#include "LongWork.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimeZone>

#include <libpq-fe.h>

#include <charconv>
#include <cstring>

#include <poll.h>

using namespace orvoquery;

namespace {

struct TConnectionCloser {
    void operator()(PGconn* connection) const { PQfinish(connection); }
};
using TConnection = std::unique_ptr<PGconn, TConnectionCloser>;

struct TResultCloser {
    void operator()(PGresult* result) const { PQclear(result); }
};
using TResult = std::unique_ptr<PGresult, TResultCloser>;

// Rows a FETCH asks for: few for the first batch, so that the first row of
// a plain table shows at once, then enough to keep the round trips rare.
constexpr int kFirstBatch = 1000;
// How long a statement waits for a lock another session holds, unless the
// alias says otherwise (locktimeout=, in seconds).
constexpr int kDefaultLockTimeoutMs = 5000;
constexpr int kBatch = 10000;
// How long connecting may take, and how long a server has to answer a
// cancel before its connection is dropped.
constexpr int kConnectTimeoutMs = 10000;
constexpr int kCancelAnswerMs = 3000;
// Between two looks at the work's state while the server is busy.
constexpr int kWaitSliceMs = 40;

// A message of libpq or the server, on one line. libpq never puts the
// password into its messages; should a server ever echo the one from the
// environment back, it still goes no further than here.
QString ServerText(const char* text)
{
    QString message = QString::fromUtf8(text ? text : "").simplified();
    const QByteArray password = qgetenv("PGPASSWORD");
    if (!password.isEmpty())
        message.replace(QString::fromUtf8(password), QStringLiteral("********"));
    return message;
}

// The primary message of a failed result, without libpq's "ERROR:" prefix
// and position lines.
QString ResultError(PGconn* connection, const PGresult* result)
{
    if (result) {
        if (const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY))
            return ServerText(primary);
    }
    return ServerText(PQerrorMessage(connection));
}

// Waits up to a slice for Connection's socket to be ready for Events
// (POLLIN, POLLOUT); true when it is, or when it failed (the next call of
// libpq then says how).
bool WaitForSocket(PGconn* connection, short events, int ms = kWaitSliceMs)
{
    pollfd socket{PQsocket(connection), events, 0};
    if (socket.fd < 0)
        return true;
    return ::poll(&socket, 1, ms) != 0;
}

// Asks the server to stop the statement Connection runs. The server then
// answers it with an error, as if the statement had failed.
void CancelOnServer(PGconn* connection)
{
    if (PGcancel* cancel = PQgetCancel(connection)) {
        char error[256];
        PQcancel(cancel, error, int(sizeof error));
        PQfreeCancel(cancel);
    }
}

// The answer to what was sent on Connection: its first result, the others
// (a statement sent alone has one, then a null one) read and dropped. The
// server is waited for in slices, so that the program's windows stay alive;
// when the engine's work is to stop (a cancel, its time limit), the
// statement is cancelled on the server and EWorkStopped raised.
TResult Receive(PGconn* connection)
{
    bool cancelled = false;
    QElapsedTimer sinceCancel;
    while (PQconsumeInput(connection) && PQisBusy(connection)) {
        if (!cancelled && TLongWork::Check()) {
            CancelOnServer(connection);
            cancelled = true;
            sinceCancel.start();
        }
        // A server that does not answer its cancel: the connection goes
        // with the error, which stops the statement all the same.
        if (cancelled && sinceCancel.elapsed() > kCancelAnswerMs)
            break;
        WaitForSocket(connection, POLLIN);
    }
    if (cancelled)
        TLongWork::RaiseIfStopped();
    TResult result(PQgetResult(connection));
    while (TResult extra{PQgetResult(connection)}) {
    }
    return result;
}

// A connection with only what the alias names. The session never writes:
// every transaction of the connection is read-only unless it says
// otherwise, and the cursors say so explicitly too. Dates come in ISO form
// whatever the server's own setting.
TConnection Connect(const TAliasInfo& database)
{
    QList<QByteArray> keys;
    QList<QByteArray> values;
    const auto add = [&](const char* key, const QString& value) {
        if (!value.isEmpty()) {
            keys.append(key);
            values.append(value.toUtf8());
        }
    };
    add("host", database.Params.value(QStringLiteral("host")));
    add("port", database.Params.value(QStringLiteral("port")));
    add("dbname", database.Params.value(QStringLiteral("database")));
    add("user", database.Params.value(QStringLiteral("user")));
    add("connect_timeout", QStringLiteral("10"));
    add("client_encoding", QStringLiteral("UTF8"));
    add("application_name", QStringLiteral("Orvo Query ") + database.Name);
    // A table locked by another session (ALTER TABLE, a long maintenance)
    // makes a statement wait for its lock no longer than the alias's
    // locktimeout= (seconds), then fail with the server's message.
    bool timeoutGiven = false;
    const double lockTimeout = database.Params.value(QStringLiteral("locktimeout")).toDouble(&timeoutGiven);
    const int lockTimeoutMs = timeoutGiven && lockTimeout >= 0 ? int(lockTimeout * 1000) : kDefaultLockTimeoutMs;
    // The session keeps the program's own time zone: a moment the grid or
    // the value picker shows in local time, and typed back into a
    // criterion, means the same moment to the server.
    QString options = QStringLiteral("-c default_transaction_read_only=on -c DateStyle=ISO,YMD "
                                     "-c IntervalStyle=iso_8601 -c extra_float_digits=1 -c lock_timeout=%1")
                          .arg(lockTimeoutMs);
    static const QRegularExpression zoneName(QStringLiteral("^[A-Za-z0-9_+\\-/]+$"));
    if (const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId()); zoneName.match(zone).hasMatch())
        options += QStringLiteral(" -c TimeZone=") + zone;
    add("options", options);
    // A password the host program hands over lives only while connecting:
    // wiped on the way out, and out of every message.
    QByteArray password = database.Password ? database.Password(database.Name) : QByteArray();
    const auto wipe = qScopeGuard([&] {
        password.fill('\0');
        for (QByteArray& value : values)
            value.fill('\0');
    });
    if (!password.isEmpty()) {
        keys.append("password");
        values.append(password);
    }
    const auto masked = [&password](QString message) {
        if (!password.isEmpty())
            message.replace(QString::fromUtf8(password), QStringLiteral("********"));
        return message;
    };
    std::vector<const char*> keyPointers;
    std::vector<const char*> valuePointers;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        keyPointers.push_back(keys.at(i).constData());
        valuePointers.push_back(values.at(i).constData());
    }
    keyPointers.push_back(nullptr);
    valuePointers.push_back(nullptr);
    // expand_dbname 0: a database name is a name, never a connection string.
    // Connected step by step, so that the program's windows stay alive and
    // a cancel is heard while a far server answers slowly.
    TConnection connection(PQconnectStartParams(keyPointers.data(), valuePointers.data(), 0));
    if (!connection)
        throw EConnectError(FormatMessage("Cannot connect to database %s", {database.Name}));
    const auto fail = [&](const QString& reason) {
        throw EConnectError(FormatMessage("Cannot connect to database %s: %s", {database.Name, masked(reason)}));
    };
    PGconn* c = connection.get();
    QElapsedTimer timer;
    timer.start();
    PostgresPollingStatusType polling = PQstatus(c) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    while (polling != PGRES_POLLING_OK) {
        if (polling == PGRES_POLLING_FAILED)
            fail(ServerText(PQerrorMessage(c)));
        TLongWork::Poll();
        if (timer.elapsed() > kConnectTimeoutMs)
            fail(QStringLiteral("no answer within %1 seconds").arg(kConnectTimeoutMs / 1000));
        if (WaitForSocket(c, polling == PGRES_POLLING_READING ? POLLIN : POLLOUT))
            polling = PQconnectPoll(c);
    }
    return connection;
}

// Runs one statement with its parameters bound (never spliced into the
// text); raises with the server's message.
TResult Run(PGconn* connection, const QString& what, const char* sql, const QList<QByteArray>& params = {})
{
    std::vector<const char*> values;
    for (const QByteArray& param : params)
        values.push_back(param.constData());
    TResult result;
    if (PQsendQueryParams(connection, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0))
        result = Receive(connection);
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw EDatabaseError(what + QStringLiteral(": ") + ResultError(connection, result.get()));
    return result;
}

QString Value(const PGresult* result, int row, int column)
{
    return QString::fromUtf8(PQgetvalue(result, row, column), PQgetlength(result, row, column));
}

const char* const kRelations = "c.relkind IN ('r', 'v', 'm', 'f', 'p') AND NOT c.relispartition";

// The table that Name names, letter case ignored as the other drivers do
// (an exact spelling wins): a table the search path finds, or schema.table.
// Returns its quoted server name, or empty when there is none.
QString ServerTableName(PGconn* connection, const TAliasInfo& database, const QString& name)
{
    const qsizetype dot = name.indexOf(u'.');
    const QString schema = dot > 0 ? name.left(dot) : QString();
    const QString table = dot > 0 ? name.mid(dot + 1) : QString();
    const QByteArray sql = QByteArrayLiteral(
                               "SELECT n.nspname, c.relname FROM pg_catalog.pg_class c "
                               "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE ") +
                           kRelations +
                           QByteArrayLiteral(
                               " AND ((lower(c.relname) = lower($1) AND pg_catalog.pg_table_is_visible(c.oid)) "
                               "OR (lower(n.nspname) = lower($2) AND lower(c.relname) = lower($3))) "
                               "ORDER BY (c.relname = $1 OR (n.nspname = $2 AND c.relname = $3)) DESC, "
                               "pg_catalog.pg_table_is_visible(c.oid) DESC, 1, 2 LIMIT 1");
    const TResult result = Run(connection, FormatMessage("Cannot read the tables of database %s", {database.Name}),
                               sql.constData(), {name.toUtf8(), schema.toUtf8(), table.toUtf8()});
    if (PQntuples(result.get()) == 0)
        return QString();
    return QuoteSQLName(Value(result.get(), 0, 0)) + u'.' + QuoteSQLName(Value(result.get(), 0, 1));
}

// Field kinds by the type of the column (the server's built-in type OIDs).
TFieldDef FieldDefOf(const PGresult* result, int column)
{
    TFieldDef def{QString::fromUtf8(PQfname(result, column)), TFieldType::ftString, 0};
    const int modifier = PQfmod(result, column);
    switch (PQftype(result, column)) {
    case 16: def.DataType = TFieldType::ftBoolean; break;
    case 21: def.DataType = TFieldType::ftSmallint; break;
    case 23: def.DataType = TFieldType::ftInteger; break;
    case 20:
    case 26: def.DataType = TFieldType::ftLargeint; break;
    case 700:
    case 701: def.DataType = TFieldType::ftFloat; break;
    case 790: def.DataType = TFieldType::ftCurrency; break;
    case 1700: def.DataType = TFieldType::ftBCD; break;
    case 1082: def.DataType = TFieldType::ftDate; break;
    case 1083: def.DataType = TFieldType::ftTime; break;
    case 1114:
    case 1184: def.DataType = TFieldType::ftDateTime; break;
    case 17: def.DataType = TFieldType::ftBytes; break;
    case 114:
    case 142:
    case 3802: def.DataType = TFieldType::ftMemo; break;
    case 1042: // char(n): the modifier is the width plus 4
        def.DataType = TFieldType::ftFixedChar;
        def.Size = modifier > 4 ? modifier - 4 : 0;
        break;
    case 1043: def.Size = modifier > 4 ? modifier - 4 : 0; break;
    case 19: def.Size = 63; break;
    case 2950: def.Size = 36; break;
    default: break;
    }
    return def;
}

// "2024-01-02" at Text; an invalid date for anything else (BC, infinity).
QDate ParseDate(const char* text, int length)
{
    int year = 0;
    int month = 0;
    int day = 0;
    if (length < 10 || text[4] != '-' || text[7] != '-' || !ParseNumber(text, 4, year) ||
        !ParseNumber(text + 5, 2, month) || !ParseNumber(text + 8, 2, day))
        return QDate();
    return QDate(year, month, day);
}

// "10:30:00", with up to six decimals.
QTime ParseTime(const char* text, int length)
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (length < 8 || text[2] != ':' || text[5] != ':' || !ParseNumber(text, 2, hour) ||
        !ParseNumber(text + 3, 2, minute) || !ParseNumber(text + 6, 2, second))
        return QTime();
    int msec = 0;
    if (length > 9 && text[8] == '.') {
        int digits = 0;
        for (int i = 9; i < length && digits < 3 && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
            msec = msec * 10 + (text[i] - '0');
        for (; digits < 3; ++digits)
            msec *= 10;
    }
    return QTime(hour, minute, second, msec);
}

// A timestamp; with time zone it ends in an offset (+01, -05:30) and is
// shown in local time like every other moment of the engine.
QDateTime ParseDateTime(const char* text, int length, bool withZone)
{
    const QDate date = ParseDate(text, length);
    if (!date.isValid() || length < 19 || text[10] != ' ')
        return QDateTime();
    const char* clock = text + 11;
    int clockLength = length - 11;
    int offset = 0;
    if (withZone) {
        int sign = 0;
        for (int i = 8; i < clockLength; ++i) {
            if (clock[i] == '+' || clock[i] == '-') {
                sign = clock[i] == '+' ? 1 : -1;
                int hours = 0;
                int minutes = 0;
                const char* zone = clock + i + 1;
                const int zoneLength = clockLength - i - 1;
                if (zoneLength < 2 || !ParseNumber(zone, 2, hours))
                    return QDateTime();
                if (zoneLength >= 5 && zone[2] == ':' && !ParseNumber(zone + 3, 2, minutes))
                    return QDateTime();
                offset = sign * (hours * 3600 + minutes * 60);
                clockLength = i;
                break;
            }
        }
        if (sign == 0)
            return QDateTime();
    }
    const QTime time = ParseTime(clock, clockLength);
    if (!time.isValid())
        return QDateTime();
    if (!withZone)
        return QDateTime(date, time);
    // In the program's wall-clock time, with the offset kept: in the hour
    // a clock is turned back, the same wall-clock time is two moments, and
    // the offset tells them apart.
    const QDateTime moment(date, time, Qt::OffsetFromUTC, offset);
    return moment.toOffsetFromUtc(moment.toLocalTime().offsetFromUtc());
}

// A time or moment whose fraction of a second a Qt value would round, as
// AsString writes the others: a moment with time zone in the program's
// wall-clock time, its offset written only where that time is ambiguous.
QString PreciseMomentText(const char* text, int length, bool withZone)
{
    const QByteArrayView view(text, length);
    const QDateTime stamp = withZone ? ParseDateTime(text, length, true) : QDateTime();
    const qsizetype point = view.indexOf('.', 19);
    if (!stamp.isValid() || point < 0)
        return QString::fromUtf8(view);
    qsizetype end = point + 1;
    while (end < view.size() && view[end] >= '0' && view[end] <= '9')
        ++end;
    return stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QString::fromLatin1(view.sliced(point, end - point)) +
           OffsetWhereAmbiguous(stamp);
}

// The value of a text-format column as the field's kind wants it; a value
// that does not fit (infinity, a BC date) is kept as the server's text.
QVariant ColumnValue(const PGresult* result, int row, int column, const TFieldDef& def, Oid type)
{
    if (PQgetisnull(result, row, column))
        return QVariant();
    const char* text = PQgetvalue(result, row, column);
    const int length = PQgetlength(result, row, column);
    // A date before Christ, or a time more precise than a millisecond,
    // would lose what makes it itself in a Qt value: its text stays.
    if (def.DataType == TFieldType::ftDate || def.DataType == TFieldType::ftTime ||
        def.DataType == TFieldType::ftDateTime) {
        const QByteArrayView view(text, length);
        const qsizetype point = view.lastIndexOf('.');
        int digits = 0;
        for (qsizetype i = point + 1; point >= 0 && i < view.size() && view[i] >= '0' && view[i] <= '9'; ++i)
            ++digits;
        if (view.endsWith(" BC"))
            return QString::fromUtf8(text, length);
        if (digits > 3)
            return PreciseMomentText(text, length, type == 1184);
    }
    switch (def.DataType) {
    case TFieldType::ftBoolean: return text[0] == 't';
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger: {
        int value = 0;
        if (ParseNumber(text, length, value))
            return value;
        break;
    }
    case TFieldType::ftLargeint: {
        qlonglong value = 0;
        if (ParseNumber(text, length, value))
            return value;
        break;
    }
    case TFieldType::ftFloat: {
        double value = 0;
        if (ParseNumber(text, length, value))
            return value;
        break;
    }
    case TFieldType::ftCurrency: {
        // money comes formatted for the server's locale ("$1,234.50"):
        // its digits, sign and decimal point are the value, kept as that
        // exact decimal text (a double holds only 15 to 17 of its up to 19
        // digits).
        QString digits;
        for (int i = 0; i < length; ++i) {
            if ((text[i] >= '0' && text[i] <= '9') || text[i] == '.' || text[i] == '-')
                digits += QLatin1Char(text[i]);
        }
        if (text[0] == '(')
            digits.prepend(u'-');
        if (!digits.isEmpty())
            return digits;
        break;
    }
    case TFieldType::ftDate:
        if (const QDate date = ParseDate(text, length); date.isValid() && length == 10)
            return date;
        break;
    case TFieldType::ftTime:
        if (const QTime time = ParseTime(text, length); time.isValid())
            return time;
        break;
    case TFieldType::ftDateTime:
        if (const QDateTime stamp = ParseDateTime(text, length, type == 1184); stamp.isValid())
            return stamp;
        break;
    case TFieldType::ftBytes:
        // bytea in its hex form: "\x" and two digits a byte.
        if (length >= 2 && text[0] == '\\' && text[1] == 'x')
            return QByteArray::fromHex(QByteArray::fromRawData(text + 2, length - 2));
        return QByteArray(text, length);
    default: break;
    }
    return QString::fromUtf8(text, length);
}

// The rows of one statement, read through a server-side cursor in a
// read-only transaction that belongs to this cursor alone (its own
// connection). While the rows of one batch are handed out, the server is
// already asked for the next, so the client's work and the server's
// overlap.
class TPostgresCursor : public TCursor {
public:
    TPostgresCursor(TConnection connection, const TAliasInfo& database, const QString& statement,
                    const QHash<QString, QString>& labels)
        : FConnection(std::move(connection)), FDatabase(database.Name), FLimit(TStatementLimit::Of({database}))
    {
        PGconn* c = FConnection.get();
        const QString what = FormatMessage("Cannot run the statement on database %s", {database.Name});
        Run(c, what, "BEGIN READ ONLY");
        // The extended protocol runs exactly one statement, and DECLARE takes
        // only a query: whatever the text holds, it reads.
        Run(c, what, (QStringLiteral("DECLARE oq_rows NO SCROLL CURSOR FOR ") + statement).toUtf8().constData());
        SendFetch(kFirstBatch);
        FResult = ReceiveFetch();
        for (int i = 0; i < PQnfields(FResult.get()); ++i) {
            TFieldDef def = FieldDefOf(FResult.get(), i);
            // An unquoted column name comes back in lower case; the
            // statement's own spelling is kept for the field.
            def.Name = labels.value(def.Name, def.Name);
            FDefs.append(def);
            FTypes.append(PQftype(FResult.get(), i));
        }
        FetchAhead();
    }

    // A batch asked for and still running on the server is cancelled
    // there: closing the connection alone would leave the server's backend
    // at work until the statement ends by itself.
    ~TPostgresCursor() override
    {
        if (FConnection && FAhead && PQconsumeInput(FConnection.get()) && PQisBusy(FConnection.get()))
            CancelOnServer(FConnection.get());
    }

    QList<TFieldDef> FieldDefs() const override { return FDefs; }

    bool Next(QVariantList& row) override
    {
        while (FRow >= PQntuples(FResult.get())) {
            if (!FAhead)
                return false;
            FResult = ReceiveFetch();
            FRow = 0;
            FetchAhead();
        }
        row.resize(FDefs.size());
        for (int i = 0; i < FDefs.size(); ++i)
            row[i] = ColumnValue(FResult.get(), FRow, i, FDefs.at(i), FTypes.at(i));
        ++FRow;
        return true;
    }

private:
    void SendFetch(int rows)
    {
        const QByteArray sql = "FETCH FORWARD " + QByteArray::number(rows) + " FROM oq_rows";
        if (!PQsendQueryParams(FConnection.get(), sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0))
            RaiseFetch(nullptr);
        FAsked = rows;
    }

    TResult ReceiveFetch()
    {
        FLimit.Apply();
        TResult result = Receive(FConnection.get());
        if (!result || PQresultStatus(result.get()) != PGRES_TUPLES_OK)
            RaiseFetch(result.get());
        FAhead = false;
        FFull = PQntuples(result.get()) == FAsked;
        return result;
    }

    // Asks for the next batch unless the last one ended the rows. Once
    // they are all read, the connection goes: its read transaction would
    // otherwise hold its locks on the tables (and a server backend) for as
    // long as the rows are shown, keeping another session's ALTER TABLE
    // waiting.
    void FetchAhead()
    {
        if (FFull) {
            SendFetch(kBatch);
            FAhead = true;
        } else {
            // Ended by the server before the connection goes: a backend
            // releases its locks only once it has read the client's
            // goodbye, a moment after PQfinish returns, where COMMIT has
            // released them when it answers.
            if (PQsendQuery(FConnection.get(), "COMMIT"))
                Receive(FConnection.get());
            FConnection.reset();
        }
    }

    [[noreturn]] void RaiseFetch(const PGresult* result)
    {
        throw EDatabaseError(FormatMessage("Cannot read the rows of database %s: %s",
                                           {FDatabase, ResultError(FConnection.get(), result)}));
    }

    TConnection FConnection;
    QString FDatabase;
    TStatementLimit FLimit;
    QList<TFieldDef> FDefs;
    QList<Oid> FTypes;
    TResult FResult;
    int FRow = 0;
    int FAsked = 0;
    bool FFull = false;  // the last batch came with as many rows as asked
    bool FAhead = false; // the next batch has been asked for
};

// The column labels of a statement ("AS CustNo"), by the lower-case name
// the server gives an unquoted label.
QHash<QString, QString> Labels(const QString& sql)
{
    static const QRegularExpression label(QStringLiteral("\\bAS\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QHash<QString, QString> labels;
    for (const auto& match : label.globalMatch(sql))
        labels.insert(match.captured(1).toLower(), match.captured(1));
    return labels;
}

} // namespace

QStringList TPostgresDriver::TableNames(const TAliasInfo& database, bool, bool systemTables)
{
    const TConnection connection = Connect(database);
    // A table the search path finds (public, by default) goes by its name
    // alone, as a statement would name it; any other by schema.table.
    const QByteArray sql = QByteArrayLiteral(
                               "SELECT n.nspname, c.relname, pg_catalog.pg_table_is_visible(c.oid) "
                               "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
                               "ON n.oid = c.relnamespace WHERE ") +
                           kRelations +
                           QByteArrayLiteral(" AND ($1 OR (n.nspname <> 'information_schema' AND "
                                             "n.nspname NOT LIKE 'pg\\_%')) ORDER BY 1, 2");
    const TResult result = Run(connection.get(), FormatMessage("Cannot read the tables of database %s", {database.Name}),
                               sql.constData(), {systemTables ? "true" : "false"});
    QStringList names;
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        const QString table = Value(result.get(), row, 1);
        names.append(PQgetvalue(result.get(), row, 2)[0] == 't' ? table : Value(result.get(), row, 0) + u'.' + table);
    }
    return names;
}

QList<TTableEntry> TPostgresDriver::TableEntries(const TAliasInfo& database, bool, bool)
{
    const TConnection connection = Connect(database);
    // Readable: the table itself or any of its columns may be selected.
    const QByteArray sql = QByteArrayLiteral(
                               "SELECT n.nspname, c.relname, pg_catalog.pg_table_is_visible(c.oid), "
                               "c.relkind IN ('v', 'm'), "
                               "pg_catalog.has_table_privilege(c.oid, 'SELECT') OR "
                               "pg_catalog.has_any_column_privilege(c.oid, 'SELECT') "
                               "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
                               "ON n.oid = c.relnamespace WHERE ") +
                           kRelations +
                           QByteArrayLiteral(" AND n.nspname <> 'information_schema' AND n.nspname NOT LIKE 'pg\\_%' "
                                             "ORDER BY 1, 2");
    const TResult result =
        Run(connection.get(), FormatMessage("Cannot read the tables of database %s", {database.Name}), sql.constData());
    QList<TTableEntry> entries;
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        const QString schema = Value(result.get(), row, 0);
        const QString table = Value(result.get(), row, 1);
        const bool visible = PQgetvalue(result.get(), row, 2)[0] == 't';
        entries.append({visible ? table : schema + u'.' + table, visible ? QString() : schema,
                        PQgetvalue(result.get(), row, 3)[0] == 't', PQgetvalue(result.get(), row, 4)[0] == 't'});
    }
    return entries;
}

std::unique_ptr<TCursor> TPostgresDriver::OpenTable(const TAliasInfo& database, const QString& tableName)
{
    TConnection connection = Connect(database);
    const QString table = ServerTableName(connection.get(), database, tableName);
    if (table.isEmpty())
        throw EDatabaseError(FormatMessage("Table %s does not exist in database %s", {tableName, database.Name}));
    return std::make_unique<TPostgresCursor>(std::move(connection), database, QStringLiteral("SELECT * FROM ") + table,
                                             QHash<QString, QString>());
}

QList<TFieldDef> TPostgresDriver::TableFieldDefs(const TAliasInfo& database, const QString& tableName)
{
    const TConnection connection = Connect(database);
    const QString table = ServerTableName(connection.get(), database, tableName);
    if (table.isEmpty())
        throw EDatabaseError(FormatMessage("Table %s does not exist in database %s", {tableName, database.Name}));
    const TResult result = Run(connection.get(), FormatMessage("Cannot read table %s", {tableName}),
                               (QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" LIMIT 0")).toUtf8().constData());
    QList<TFieldDef> defs;
    for (int i = 0; i < PQnfields(result.get()); ++i)
        defs.append(FieldDefOf(result.get(), i));
    return defs;
}

TTableKeys TPostgresDriver::TableKeys(const TAliasInfo& database, const QString& tableName)
{
    const TConnection connection = Connect(database);
    const QString table = ServerTableName(connection.get(), database, tableName);
    if (table.isEmpty())
        throw EDatabaseError(FormatMessage("Table %s does not exist in database %s", {tableName, database.Name}));
    const QString what = FormatMessage("Cannot read the keys of table %s", {tableName});
    const QByteArray name = table.toUtf8();
    // One row per field of each key, in key order: the primary key and the
    // foreign keys from the constraints (a foreign key's referenced field
    // beside each of its own).
    const TResult constraints = Run(connection.get(), what,
                                    "SELECT con.oid, con.contype, a.attname, fa.attname, fn.nspname, fc.relname, "
                                    "pg_catalog.pg_table_is_visible(fc.oid) "
                                    "FROM pg_catalog.pg_constraint con "
                                    "CROSS JOIN LATERAL unnest(con.conkey) WITH ORDINALITY AS k(attnum, n) "
                                    "JOIN pg_catalog.pg_attribute a ON a.attrelid = con.conrelid AND a.attnum = k.attnum "
                                    "LEFT JOIN pg_catalog.pg_attribute fa "
                                    "ON fa.attrelid = con.confrelid AND fa.attnum = con.confkey[k.n] "
                                    "LEFT JOIN pg_catalog.pg_class fc ON fc.oid = con.confrelid "
                                    "LEFT JOIN pg_catalog.pg_namespace fn ON fn.oid = fc.relnamespace "
                                    "WHERE con.conrelid = $1::regclass AND con.contype IN ('p', 'f') "
                                    "ORDER BY con.contype DESC, con.conname, con.oid, k.n",
                                    {name});
    TTableKeys keys;
    QString current;
    for (int row = 0; row < PQntuples(constraints.get()); ++row) {
        const PGresult* result = constraints.get();
        const QString field = Value(result, row, 2);
        if (PQgetvalue(result, row, 1)[0] == 'p') {
            keys.PrimaryKey.append(field);
            continue;
        }
        if (const QString oid = Value(result, row, 0); oid != current) {
            current = oid;
            const QString refTable = Value(result, row, 5);
            keys.ForeignKeys.append({{}, PQgetvalue(result, row, 6)[0] == 't' ? refTable
                                                                              : Value(result, row, 4) + u'.' + refTable,
                                     {}});
        }
        keys.ForeignKeys.last().Fields.append(field);
        keys.ForeignKeys.last().RefFields.append(Value(result, row, 3));
    }
    // Unique indexes over plain columns without a condition (a unique
    // constraint has one too); expressions have no field to name.
    const TResult unique = Run(connection.get(), what,
                               "SELECT i.indexrelid, a.attname FROM pg_catalog.pg_index i "
                               "CROSS JOIN LATERAL unnest(i.indkey::int2[]) WITH ORDINALITY AS k(attnum, n) "
                               "LEFT JOIN pg_catalog.pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum "
                               "WHERE i.indrelid = $1::regclass AND i.indisunique AND NOT i.indisprimary "
                               "AND i.indpred IS NULL AND i.indexprs IS NULL "
                               "ORDER BY i.indexrelid, k.n",
                               {name});
    current.clear();
    for (int row = 0; row < PQntuples(unique.get()); ++row) {
        if (const QString oid = Value(unique.get(), row, 0); oid != current) {
            current = oid;
            keys.UniqueKeys.append(QStringList());
        }
        keys.UniqueKeys.last().append(Value(unique.get(), row, 1));
    }
    return keys;
}

QString TPostgresDriver::PrepareForSQL(TLocalSQL&, const TAliasInfo& database, const QString& tableName)
{
    throw EDatabaseError(
        FormatMessage("Table %s of the database server %s is read on the server only", {tableName, database.Name}));
}

namespace {

// Sql in the server's quoting, its tables looked up on Connection.
QString ServerStatement(PGconn* connection, const TAliasInfo& database, const QString& sql)
{
    return TPostgresDriver::TranslateSQL(database, sql, [&](const QString& name) {
        return ServerTableName(connection, database, name);
    });
}

} // namespace

std::unique_ptr<TCursor> TPostgresDriver::ExecuteOnServer(const TAliasInfo& database, const QString& sql)
{
    TConnection connection = Connect(database);
    const QString statement = ServerStatement(connection.get(), database, sql);
    return std::make_unique<TPostgresCursor>(std::move(connection), database, statement, Labels(statement));
}

QString TPostgresDriver::StatementOnServer(const TAliasInfo& database, const QString& sql)
{
    const TConnection connection = Connect(database);
    return ServerStatement(connection.get(), database, sql);
}

void TPostgresDriver::CheckOnServer(const TAliasInfo& database, const QString& sql)
{
    const TConnection connection = Connect(database);
    PGconn* c = connection.get();
    const QString statement = ServerStatement(c, database, sql);
    const QString what = FormatMessage("Cannot run the statement on database %s", {database.Name});
    Run(c, what, "BEGIN READ ONLY");
    // The unnamed statement: it lives until the connection closes, which
    // ends the transaction too.
    TResult prepared;
    if (PQsendPrepare(c, "", statement.toUtf8().constData(), 0, nullptr))
        prepared = Receive(c);
    if (!prepared || PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
        throw EDatabaseError(what + QStringLiteral(": ") + ResultError(c, prepared.get()));
}

QString TPostgresDriver::TranslateSQL(const TAliasInfo& database, const QString& sql,
                                      const std::function<QString(const QString&)>& serverTable,
                                      const std::function<QString(const QString&)>& quoteName)
{
    return TranslateServerSQL(database, sql, serverTable, quoteName ? quoteName : QuoteSQLName);
}
