#include "QtSqlDriver.h"
#include "ServerSQL.h"

#include "AliasInfo.h"
#include "Exception.h"
#include "LongWork.h"
#include "SQLiteCursor.h"
#include "Session.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTextStream>

#include <mysql.h>
#include <sql.h>
#include <sqlext.h>

#include <charconv>
#include <limits>
#include <optional>

using namespace orvoquery;

namespace {

// Column kinds an ODBC driver reports by their SQL type number
// (QSqlField::typeID): exact decimals, fixed and long texts.
constexpr int kOdbcFixedText = 1;
constexpr int kOdbcFixedWideText = -8;
constexpr int kOdbcNumeric = 2;
constexpr int kOdbcDecimal = 3;
constexpr int kOdbcLongText = -1;
constexpr int kOdbcLongWideText = -10;
constexpr int kOdbcTinyInt = -6;
constexpr int kOdbcFloat = 6;
constexpr int kOdbcDouble = 8;

// Rows between two looks at a cancel while a result is read.
constexpr int kRowsPerCheck = 256;

QString Param(const TAliasInfo& database, const char* key)
{
    return database.Params.value(QLatin1String(key));
}

// A connection of the engine's own for one piece of work: opened on
// construction, read-only, closed and forgotten with the object. Qt SQL
// ties a connection to the thread that made it, which is the thread that
// uses it here.
class TConnection {
public:
    TConnection(TQtSqlDriver::TKind kind, const TAliasInfo& database);
    ~TConnection()
    {
        FDb.close();
        FDb = QSqlDatabase();
        QSqlDatabase::removeDatabase(FName);
    }
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    QSqlDatabase& Db() { return FDb; }
    const QString& Alias() const { return FAlias; }
    // Whether the server speaks MySQL's SQL (MariaDB or MySQL, directly or
    // through ODBC).
    bool SpeaksMySQL() const { return FMySQL; }
    // Whether the connection is Qt's MySQL driver's, whose results the
    // engine reads itself (TMySqlCursor).
    bool NativeMySQL() const { return FDb.driverName() == QLatin1String("QMYSQL"); }

    // Runs a statement of the engine's own; raises with the server's
    // message.
    void Exec(const QString& what, const QString& sql)
    {
        QSqlQuery query(FDb);
        if (!query.exec(sql))
            Raise(what, query.lastError());
    }

    [[noreturn]] void Raise(const QString& what, const QSqlError& error) const
    {
        const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
        throw EDatabaseError(what + QStringLiteral(": ") + text.trimmed());
    }

    // The stored name of a table, found as Name gives it or else with
    // letter case ignored; empty when there is none.
    QString StoredTableName(const QString& name)
    {
        const QStringList tables = FDb.tables(QSql::AllTables);
        if (tables.contains(name))
            return name;
        for (const QString& table : tables) {
            if (table.compare(name, Qt::CaseInsensitive) == 0)
                return table;
        }
        return QString();
    }

    QString QuotedTable(const QString& storedName) const
    {
        if (FMySQL)
            return QuotedField(storedName);
        return FDb.driver()->escapeIdentifier(storedName, QSqlDriver::TableName);
    }
    // A server speaking MySQL takes `name` whatever its mode; MariaDB's
    // ODBC connector reads a statement itself before sending it and does
    // not know a "" inside a double-quoted name.
    QString QuotedField(const QString& name) const
    {
        if (FMySQL)
            return u'`' + QString(name).replace(u'`', QStringLiteral("``")) + u'`';
        return FDb.driver()->escapeIdentifier(name, QSqlDriver::FieldName);
    }

    // The table's quoted name; raises when there is none.
    QString ServerTable(const QString& name)
    {
        const QString stored = StoredTableName(name);
        if (stored.isEmpty())
            throw EDatabaseError(FormatMessage("Table %s does not exist in database %s", {name, FAlias}));
        return QuotedTable(stored);
    }

private:
    void MakeReadOnly(const TAliasInfo& database);

    QString FName;
    QString FAlias;
    QSqlDatabase FDb;
    bool FMySQL = false;
};

QString NextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("orvoquery-%1").arg(counter.fetchAndAddRelaxed(1));
}

void RequireDriver(const QString& alias, const char* qtDriver, const char* package)
{
    if (!QSqlDatabase::isDriverAvailable(QLatin1String(qtDriver)))
        throw EConnectError(FormatMessage("Cannot connect to database %s: Qt's %s driver is not installed (Debian "
                                          "package %s)",
                                          {alias, QLatin1String(qtDriver), QLatin1String(package)}));
}

// A data source name as Qt's ODBC driver passes it on (after "DSN="):
// one that would end the attribute or start another is refused.
QString DataSourceName(const QString& alias, const QString& name)
{
    for (const QChar c : {u';', u'{', u'}', u'='}) {
        if (name.contains(c))
            throw EConnectError(FormatMessage("Cannot connect to database %s: the data source name %s holds a %s",
                                              {alias, name, QString(c)}));
    }
    return name;
}

TConnection::TConnection(TQtSqlDriver::TKind kind, const TAliasInfo& database)
    : FName(NextConnectionName()), FAlias(database.Name)
{
    QStringList options;
    QByteArray password;
    switch (kind) {
    case TQtSqlDriver::TKind::MariaDB: {
        RequireDriver(database.Name, "QMYSQL", "libqt6sql6-mysql");
        FDb = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), FName);
        FDb.setHostName(Param(database, "host"));
        if (bool number = false; Param(database, "port").toInt(&number), number)
            FDb.setPort(Param(database, "port").toInt());
        FDb.setDatabaseName(Param(database, "database"));
        FDb.setUserName(Param(database, "user"));
        if (const QString socket = Param(database, "socket"); !socket.isEmpty())
            options.append(QStringLiteral("UNIX_SOCKET=") + socket);
        options.append(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10"));
        password = database.Password ? database.Password(database.Name) : QByteArray();
        if (password.isEmpty()) {
            const QString optionFile = Param(database, "optionfile");
            password = TQtSqlDriver::OptionFilePassword(
                optionFile.isEmpty() ? QDir::home().filePath(QStringLiteral(".my.cnf")) : optionFile);
        }
        if (password.isEmpty())
            password = qgetenv("MYSQL_PWD");
        break;
    }
    case TQtSqlDriver::TKind::Odbc: {
        RequireDriver(database.Name, "QODBC", "libqt6sql6-odbc");
        FDb = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), FName);
        const QString dsn = Param(database, "dsn");
        // Qt's driver takes a text with DRIVER= or SERVER= as a whole
        // connection string, and anything else as a data source's name. A
        // password belongs in the data source's own file, never the alias.
        const QString text = Param(database, "connection");
        static const QRegularExpression passwordAttribute(QStringLiteral("(^|;)\\s*(PWD|PASSWORD)\\s*="),
                                                          QRegularExpression::CaseInsensitiveOption);
        if (passwordAttribute.match(text).hasMatch())
            throw EConnectError(FormatMessage("Cannot connect to database %s: passwords are not kept in the alias "
                                              "file (put it in the data source's own file, odbc.ini)",
                                              {database.Name}));
        FDb.setDatabaseName(dsn.isEmpty() ? text : DataSourceName(database.Name, dsn));
        if (const QString user = Param(database, "user"); !user.isEmpty())
            FDb.setUserName(user);
        options.append(QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY"));
        options.append(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=10"));
        password = database.Password ? database.Password(database.Name) : QByteArray();
        break;
    }
    case TQtSqlDriver::TKind::Host: {
        const QString source = Param(database, "connection");
        if (!QSqlDatabase::contains(source))
            throw EConnectError(FormatMessage("Cannot connect to database %s: the program has no connection %s",
                                              {database.Name, source}));
        // A copy of the program's connection, opened again: the program's
        // own stays as it is, with its transactions and settings.
        FDb = QSqlDatabase::cloneDatabase(source, FName);
        if (!FDb.connectOptions().isEmpty())
            options.append(FDb.connectOptions());
        if (FDb.driverName() == QLatin1String("QSQLITE"))
            options.append(QStringLiteral("QSQLITE_OPEN_READONLY"));
        else if (FDb.driverName() == QLatin1String("QODBC"))
            options.append(QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY"));
        break;
    }
    }
    FDb.setConnectOptions(options.join(u';'));
    if (!password.isEmpty())
        FDb.setPassword(QString::fromUtf8(password));
    const bool opened = FDb.open();
    // The password lives only while connecting.
    if (!password.isEmpty()) {
        FDb.setPassword(QString());
        password.fill('\0');
    }
    if (!opened) {
        const QSqlError error = FDb.lastError();
        const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
        throw EConnectError(FormatMessage("Cannot connect to database %s: %s", {database.Name, text.trimmed()}));
    }
    MakeReadOnly(database);
}

// Every transaction of the session reads only, as far as the server has a
// way to say so. A server speaking MySQL also reads the generator's text as
// the engine means it: "name" is a name, || joins texts, a backslash in a
// literal is a backslash, and a total may have a blank before its
// parenthesis ("SUM (X)").
void TConnection::MakeReadOnly(const TAliasInfo& database)
{
    const QString what = FormatMessage("Cannot connect to database %s", {database.Name});
    FMySQL = FDb.driver()->dbmsType() == QSqlDriver::MySqlServer;
    if (!FMySQL && FDb.driverName() == QLatin1String("QODBC")) {
        // MariaDB's ODBC connector does not call its server MySQL; a
        // variable only MySQL's family knows tells.
        QSqlQuery probe(FDb);
        FMySQL = probe.exec(QStringLiteral("SELECT @@version_comment")) && probe.next();
    }
    if (FMySQL) {
        Exec(what, QStringLiteral("SET SESSION TRANSACTION READ ONLY"));
        Exec(what, QStringLiteral("SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, "
                                  "',ANSI_QUOTES,NO_BACKSLASH_ESCAPES,PIPES_AS_CONCAT,IGNORE_SPACE')"));
        // The alias's timeout= ends a statement on the server (MariaDB's
        // own limit; MySQL has none for every statement).
        bool given = false;
        const double seconds = Param(database, "timeout").toDouble(&given);
        if (given && seconds > 0) {
            QSqlQuery limit(FDb);
            limit.exec(QStringLiteral("SET SESSION max_statement_time = %1").arg(seconds));
        }
    } else if (FDb.driver()->dbmsType() == QSqlDriver::PostgreSQL) {
        Exec(what, QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
    }
}

// Field kinds by the Qt type of the column and, where that is not enough,
// the ODBC type the driver reports.
TFieldDef FieldDefOf(const QSqlField& field)
{
    TFieldDef def{field.name(), TFieldType::ftString, 0};
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    const int native = field.typeID();
    QT_WARNING_POP
    switch (field.metaType().id()) {
    case QMetaType::Bool: def.DataType = TFieldType::ftBoolean; break;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort: def.DataType = TFieldType::ftSmallint; break;
    case QMetaType::Int: def.DataType = TFieldType::ftInteger; break;
    case QMetaType::UInt:
        def.DataType = native == kOdbcTinyInt ? TFieldType::ftSmallint : TFieldType::ftLargeint;
        break;
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: def.DataType = TFieldType::ftLargeint; break;
    case QMetaType::Float:
    case QMetaType::Double:
        def.DataType = native == kOdbcNumeric || native == kOdbcDecimal ? TFieldType::ftBCD : TFieldType::ftFloat;
        break;
    case QMetaType::QDate: def.DataType = TFieldType::ftDate; break;
    case QMetaType::QTime: def.DataType = TFieldType::ftTime; break;
    case QMetaType::QDateTime: def.DataType = TFieldType::ftDateTime; break;
    case QMetaType::QByteArray: def.DataType = TFieldType::ftBytes; break;
    default:
        if (native == kOdbcLongText || native == kOdbcLongWideText) {
            def.DataType = TFieldType::ftMemo;
            break;
        }
        if (native == kOdbcFixedText || native == kOdbcFixedWideText)
            def.DataType = TFieldType::ftFixedChar;
        if (field.length() > 0)
            def.Size = int(field.length());
        break;
    }
    return def;
}

QVariant EngineValue(const QVariant& value, const TFieldDef& def)
{
    if (value.isNull())
        return QVariant();
    switch (def.DataType) {
    case TFieldType::ftBoolean: return value.toBool();
    case TFieldType::ftSmallint:
        // Qt's ODBC driver takes every TINYINT for unsigned and reads it as
        // an unsigned 32-bit number: -128 comes as 4294967168. A TINYINT
        // holds 8 bits, so the low 32 bits read as signed are its value.
        if (value.typeId() == QMetaType::UInt)
            return int(qint32(value.toUInt()));
        return value.toInt();
    case TFieldType::ftInteger: return value.toInt();
    case TFieldType::ftLargeint:
        // An unsigned beyond 63 bits stays its text, as the MARIADB
        // driver keeps it.
        if (value.typeId() == QMetaType::ULongLong && value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return QString::number(value.toULongLong());
        return value.toLongLong();
    case TFieldType::ftFloat: return value.toDouble();
    case TFieldType::ftBCD: return value.toString();
    case TFieldType::ftBytes: return value.toByteArray();
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime: return value;
    default: return value.toString();
    }
}

// The rows of one statement through Qt SQL's query (drivers other than
// MySQL's), read forward only on a connection that belongs to this cursor
// alone and goes once the rows are read.
class TQtSqlCursor : public TCursor {
public:
    TQtSqlCursor(std::unique_ptr<TConnection> connection, const QString& statement, const TAliasInfo& database)
        : FConnection(std::move(connection)), FLimit(TStatementLimit::Of({database}))
    {
        FQuery = std::make_unique<QSqlQuery>(FConnection->Db());
        // No copy of the rows read: each row is handed on and forgotten.
        FQuery->setForwardOnly(true);
        // An exact decimal comes as the server writes it, not as a double.
        FQuery->setNumericalPrecisionPolicy(QSql::HighPrecision);
        FLimit.Apply();
        const QString what = FormatMessage("Cannot run the statement on database %s", {database.Name});
        if (!FQuery->exec(statement))
            FConnection->Raise(what, FQuery->lastError());
        if (!FQuery->isSelect())
            throw EDatabaseError(QStringLiteral("Only queries that read data can be run"));
        const QSqlRecord record = FQuery->record();
        for (int i = 0; i < record.count(); ++i) {
            FDefs.append(FieldDefOf(record.field(i)));
            QT_WARNING_PUSH
            QT_WARNING_DISABLE_DEPRECATED
            const int native = record.field(i).typeID();
            QT_WARNING_POP
            FBinaryDoubles.append(FDefs.last().DataType == TFieldType::ftFloat &&
                                  (native == kOdbcDouble || native == kOdbcFloat));
        }
        // Qt's ODBC driver reads a date or time into ODBC's structures,
        // which hold no sign, no hour beyond 23, no zero date and a time
        // without its fraction: such columns are read as the driver's text.
        const QVariant handle = FQuery->result()->handle();
        FOdbc = FConnection->Db().driverName() == QLatin1String("QODBC");
        if (FOdbc && handle.isValid() && handle.metaType() == QMetaType::fromType<SQLHANDLE>())
            FStatement = *static_cast<const SQLHANDLE*>(handle.constData());
    }

    ~TQtSqlCursor() override { Release(); }

    QList<TFieldDef> FieldDefs() const override { return FDefs; }

    bool Next(QVariantList& row) override
    {
        if (!FQuery)
            return false;
        if (++FRows % kRowsPerCheck == 0) {
            FLimit.Apply();
            if (TLongWork::Check())
                TLongWork::RaiseIfStopped();
        }
        if (!FQuery->next()) {
            const QSqlError error = FQuery->lastError();
            if (error.isValid())
                FConnection->Raise(FormatMessage("Cannot read the rows of database %s", {FConnection->Alias()}),
                                   error);
            Release();
            return false;
        }
        row.resize(FDefs.size());
        for (int i = 0; i < FDefs.size(); ++i) {
            // Qt's ODBC driver reads a value when it is first asked for,
            // with the precision asked for then: a double as a double (its
            // text, which MariaDB's connector writes with 10 digits, would
            // lose the rest), a decimal as the server's text.
            // Only ODBC's: set on the result of another driver (Qt's
            // SQLite one) it loses the row being read.
            if (FOdbc)
                FQuery->setNumericalPrecisionPolicy(FBinaryDoubles.at(i) ? QSql::LowPrecisionDouble
                                                                         : QSql::HighPrecision);
            if (std::optional<QVariant> text = DriverText(i))
                row[i] = *std::move(text);
            else
                row[i] = EngineValue(FQuery->value(i), FDefs.at(i));
        }
        return true;
    }

private:
    // A date or time column of the row through ODBC as the driver writes it
    // (SQLGetData into text), converted as the local engine converts texts;
    // none for other columns or when the driver refuses. Called before Qt
    // reads the column: Qt reads columns in order, when first asked, and
    // what it reads of this one again is not used.
    std::optional<QVariant> DriverText(int column) const
    {
        const TFieldType kind = FDefs.at(column).DataType;
        if (!FStatement ||
            (kind != TFieldType::ftDate && kind != TFieldType::ftTime && kind != TFieldType::ftDateTime))
            return std::nullopt;
        char text[80];
        SQLLEN length = 0;
        const SQLRETURN done =
            SQLGetData(FStatement, SQLUSMALLINT(column + 1), SQL_C_CHAR, text, sizeof text, &length);
        if (!SQL_SUCCEEDED(done))
            return std::nullopt;
        if (length == SQL_NULL_DATA)
            return QVariant();
        if (length < 0 || length >= SQLLEN(sizeof text))
            return std::nullopt;
        TRawValue raw;
        raw.Kind = TRawValue::rvText;
        raw.Bytes = QByteArrayView(text, length);
        return ConvertSQLiteValue(raw, kind);
    }

    // Once the rows are all read, the connection goes: it would otherwise
    // hold a server session for as long as the rows are shown.
    void Release()
    {
        FStatement = nullptr;
        FQuery.reset();
        FConnection.reset();
    }

    std::unique_ptr<TConnection> FConnection;
    std::unique_ptr<QSqlQuery> FQuery;
    TStatementLimit FLimit;
    QList<TFieldDef> FDefs;
    QList<bool> FBinaryDoubles;
    bool FOdbc = false;
    SQLHANDLE FStatement = nullptr; // of an ODBC connection
    qint64 FRows = 0;
};

// The kind of a column of MySQL's own result. Its character set tells a
// text of a binary collation (utf8mb4_bin) from bytes, which Qt's MySQL
// driver (as of Qt 6.4) takes them all for; MySQL counts a text's room in
// bytes of the connection's character set (utf8mb4, four a character).
TFieldDef MySqlFieldDef(const MYSQL_FIELD& field)
{
    constexpr unsigned kBinaryCharset = 63;
    const bool binary = field.charsetnr == kBinaryCharset;
    TFieldDef def{QString::fromUtf8(field.name, qsizetype(field.name_length)), TFieldType::ftString, 0};
    switch (field.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_YEAR: def.DataType = TFieldType::ftSmallint; break;
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
        def.DataType = (field.flags & UNSIGNED_FLAG) && field.type == MYSQL_TYPE_LONG ? TFieldType::ftLargeint
                                                                                      : TFieldType::ftInteger;
        break;
    case MYSQL_TYPE_LONGLONG: def.DataType = TFieldType::ftLargeint; break;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE: def.DataType = TFieldType::ftFloat; break;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL: def.DataType = TFieldType::ftBCD; break;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE: def.DataType = TFieldType::ftDate; break;
    case MYSQL_TYPE_TIME: def.DataType = TFieldType::ftTime; break;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP: def.DataType = TFieldType::ftDateTime; break;
    case MYSQL_TYPE_BIT:
    case MYSQL_TYPE_GEOMETRY: def.DataType = TFieldType::ftBytes; break;
    case MYSQL_TYPE_STRING:
        def.DataType = binary ? TFieldType::ftBytes : TFieldType::ftFixedChar;
        def.Size = binary ? 0 : int(field.length / 4);
        break;
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
        def.DataType = binary ? TFieldType::ftBytes : TFieldType::ftString;
        def.Size = binary ? 0 : int(field.length / 4);
        break;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB: def.DataType = binary ? TFieldType::ftBytes : TFieldType::ftMemo; break;
    case MYSQL_TYPE_JSON: def.DataType = TFieldType::ftMemo; break;
    default: break;
    }
    return def;
}

// The rows of one statement on a MariaDB or MySQL server, streamed: the
// server sends them as they are read (mysql_use_result), where Qt's driver
// would first take the whole result into memory. Values are read as the
// server writes them and converted as the local engine converts texts,
// so that an export can also write them as they came.
class TMySqlCursor : public TCursor {
public:
    TMySqlCursor(std::unique_ptr<TConnection> connection, const QString& statement, const TAliasInfo& database)
        : FConnection(std::move(connection)), FLimit(TStatementLimit::Of({database}))
    {
        const QVariant handle = FConnection->Db().driver()->handle();
        if (qstrcmp(handle.typeName(), "MYSQL*") != 0 && qstrcmp(handle.typeName(), "st_mysql*") != 0)
            throw EDatabaseError(FormatMessage("Cannot run the statement on database %s", {database.Name}));
        FMySql = *static_cast<MYSQL* const*>(handle.constData());
        const QString what = FormatMessage("Cannot run the statement on database %s", {database.Name});
        const QByteArray text = statement.toUtf8();
        FLimit.Apply();
        if (mysql_real_query(FMySql, text.constData(), static_cast<unsigned long>(text.size())) != 0)
            Raise(what);
        FResult = mysql_use_result(FMySql);
        if (!FResult) {
            if (mysql_field_count(FMySql) == 0)
                throw EDatabaseError(QStringLiteral("Only queries that read data can be run"));
            Raise(what);
        }
        const unsigned count = mysql_num_fields(FResult);
        const MYSQL_FIELD* fields = mysql_fetch_fields(FResult);
        for (unsigned i = 0; i < count; ++i)
            FDefs.append(MySqlFieldDef(fields[i]));
    }

    // A result left before its end is not read to its end (freeing it
    // would): the connection is cut at once, and goes.
    ~TMySqlCursor() override
    {
        if (FResult) {
            mariadb_cancel(FMySql);
            mysql_free_result(FResult);
        }
    }

    QList<TFieldDef> FieldDefs() const override { return FDefs; }
    bool HasRawValues() const override { return true; }

    bool Step() override
    {
        if (!FResult)
            return false;
        if (++FRows % kRowsPerCheck == 0) {
            FLimit.Apply();
            if (TLongWork::Check())
                TLongWork::RaiseIfStopped();
        }
        FRow = mysql_fetch_row(FResult);
        if (!FRow) {
            if (mysql_errno(FMySql) != 0)
                Raise(FormatMessage("Cannot read the rows of database %s", {FConnection->Alias()}));
            mysql_free_result(FResult);
            FResult = nullptr;
            // The connection goes once the rows are read.
            FConnection.reset();
            return false;
        }
        FLengths = mysql_fetch_lengths(FResult);
        return true;
    }

    bool Next(QVariantList& row) override { return NextByStep(row, int(FDefs.size())); }

    QVariant Value(int column) override { return ValueOf(RawValue(column), column); }

    TRawValue RawValue(int column) override
    {
        TRawValue raw;
        if (!FRow || column < 0 || column >= FDefs.size() || !FRow[column])
            return raw;
        const char* text = FRow[column];
        const qsizetype length = qsizetype(FLengths[column]);
        switch (FDefs.at(column).DataType) {
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftLargeint:
            if (ParseNumber(text, length, raw.Integer)) {
                raw.Kind = TRawValue::rvInteger;
                return raw;
            }
            break;
        case TFieldType::ftFloat:
            if (ParseNumber(text, length, raw.Real)) {
                raw.Kind = TRawValue::rvReal;
                return raw;
            }
            break;
        case TFieldType::ftBytes:
            raw.Kind = TRawValue::rvBlob;
            raw.Bytes = QByteArrayView(text, length);
            return raw;
        default: break;
        }
        // Texts, decimals, dates and times as the server writes them; a
        // number that did not read as one (an unsigned beyond 63 bits)
        // stays its text.
        raw.Kind = TRawValue::rvText;
        raw.Bytes = QByteArrayView(text, length);
        return raw;
    }

    QVariant ValueOf(const TRawValue& raw, int column) const override
    {
        return ConvertSQLiteValue(raw, FDefs.value(column).DataType);
    }

private:
    [[noreturn]] void Raise(const QString& what)
    {
        throw EDatabaseError(what + QStringLiteral(": ") + QString::fromUtf8(mysql_error(FMySql)));
    }

    std::unique_ptr<TConnection> FConnection;
    MYSQL* FMySql = nullptr;
    MYSQL_RES* FResult = nullptr;
    MYSQL_ROW FRow = nullptr;
    unsigned long* FLengths = nullptr;
    TStatementLimit FLimit;
    QList<TFieldDef> FDefs;
    qint64 FRows = 0;
};

// The cursor of Statement on Connection: streamed from a MariaDB or MySQL
// server, through Qt SQL's query otherwise.
std::unique_ptr<TCursor> OpenCursor(std::unique_ptr<TConnection> connection, const QString& statement,
                                    const TAliasInfo& database)
{
    if (connection->NativeMySQL())
        return std::make_unique<TMySqlCursor>(std::move(connection), statement, database);
    return std::make_unique<TQtSqlCursor>(std::move(connection), statement, database);
}

QString Translated(TConnection& connection, const TAliasInfo& database, const QString& sql)
{
    return TranslateServerSQL(
        database, sql, [&](const QString& name) { return connection.ServerTable(name); },
        [&](const QString& name) { return connection.QuotedField(name); });
}

} // namespace

QByteArray TQtSqlDriver::OptionFilePassword(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QByteArray();
    QByteArray password;
    bool client = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[')) {
            client = line == "[client]";
            continue;
        }
        if (!client || line.startsWith('#') || line.startsWith(';'))
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0 || line.left(equals).trimmed() != "password")
            continue;
        password = line.mid(equals + 1).trimmed();
        if (password.size() >= 2 && (password.front() == '"' || password.front() == '\'') &&
            password.back() == password.front())
            password = password.mid(1, password.size() - 2);
    }
    return password;
}

QStringList TQtSqlDriver::TableNames(const TAliasInfo& database, bool, bool systemTables)
{
    TConnection connection(FKind, database);
    QStringList names = systemTables ? connection.Db().tables(QSql::AllTables)
                                     : connection.Db().tables(QSql::Tables) + connection.Db().tables(QSql::Views);
    names.sort(Qt::CaseInsensitive);
    return names;
}

QList<TTableEntry> TQtSqlDriver::TableEntries(const TAliasInfo& database, bool, bool)
{
    TConnection connection(FKind, database);
    const QStringList views = connection.Db().tables(QSql::Views);
    QStringList names = connection.Db().tables(QSql::Tables) + views;
    names.sort(Qt::CaseInsensitive);
    QList<TTableEntry> entries;
    for (const QString& name : std::as_const(names))
        entries.append({name, QString(), views.contains(name), true});
    return entries;
}

QList<TFieldDef> TQtSqlDriver::TableFieldDefs(const TAliasInfo& database, const QString& tableName)
{
    // A statement the server plans and answers with no row gives the kinds
    // a query over the table reads, through the same cursor.
    auto connection = std::make_unique<TConnection>(FKind, database);
    const QString statement =
        QStringLiteral("SELECT * FROM ") + connection->ServerTable(tableName) + QStringLiteral(" WHERE 1 = 0");
    return OpenCursor(std::move(connection), statement, database)->FieldDefs();
}

TTableKeys TQtSqlDriver::TableKeys(const TAliasInfo& database, const QString& tableName)
{
    TConnection connection(FKind, database);
    const QString stored = connection.StoredTableName(tableName);
    if (stored.isEmpty())
        throw EDatabaseError(FormatMessage("Table %s does not exist in database %s", {tableName, database.Name}));
    TTableKeys keys;
    if (!connection.SpeaksMySQL()) {
        const QSqlIndex primary = connection.Db().primaryIndex(stored);
        for (int i = 0; i < primary.count(); ++i)
            keys.PrimaryKey.append(primary.fieldName(i));
        return keys;
    }
    const QString what = FormatMessage("Cannot read the keys of table %s", {tableName});
    // Unique indexes, the primary key among them; an index over an
    // expression has no column to name.
    //
    // The table's name is written as a literal: MariaDB's ODBC connector
    // sends a bound text in a form the catalog's names never equal. The
    // session reads a backslash as itself, so doubling the quotes is the
    // whole escaping.
    const QString table = u'\'' + QString(stored).replace(u'\'', QStringLiteral("''")) + u'\'';
    QSqlQuery unique(connection.Db());
    unique.setForwardOnly(true);
    if (!unique.exec(QStringLiteral("SELECT INDEX_NAME, COLUMN_NAME FROM information_schema.STATISTICS "
                                    "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = %1 AND NON_UNIQUE = 0 "
                                    "ORDER BY INDEX_NAME, SEQ_IN_INDEX")
                         .arg(table)))
        connection.Raise(what, unique.lastError());
    QMap<QString, QStringList> indexes;
    while (unique.next())
        indexes[unique.value(0).toString()].append(unique.value(1).toString());
    for (auto it = indexes.cbegin(); it != indexes.cend(); ++it) {
        if (it.value().contains(QString()))
            continue;
        if (it.key() == QLatin1String("PRIMARY"))
            keys.PrimaryKey = it.value();
        else
            keys.UniqueKeys.append(it.value());
    }
    QSqlQuery foreign(connection.Db());
    foreign.setForwardOnly(true);
    if (!foreign.exec(QStringLiteral(
                          "SELECT CONSTRAINT_NAME, COLUMN_NAME, REFERENCED_TABLE_SCHEMA = DATABASE(), "
                          "REFERENCED_TABLE_SCHEMA, REFERENCED_TABLE_NAME, REFERENCED_COLUMN_NAME "
                          "FROM information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = DATABASE() AND "
                          "TABLE_NAME = %1 AND REFERENCED_TABLE_NAME IS NOT NULL "
                          "ORDER BY CONSTRAINT_NAME, ORDINAL_POSITION")
                          .arg(table)))
        connection.Raise(what, foreign.lastError());
    QString current;
    while (foreign.next()) {
        if (const QString name = foreign.value(0).toString(); name != current || keys.ForeignKeys.isEmpty()) {
            current = name;
            const QString table = foreign.value(4).toString();
            keys.ForeignKeys.append(
                {{}, foreign.value(2).toBool() ? table : foreign.value(3).toString() + u'.' + table, {}});
        }
        keys.ForeignKeys.last().Fields.append(foreign.value(1).toString());
        keys.ForeignKeys.last().RefFields.append(foreign.value(5).toString());
    }
    return keys;
}

std::unique_ptr<TCursor> TQtSqlDriver::OpenTable(const TAliasInfo& database, const QString& tableName)
{
    auto connection = std::make_unique<TConnection>(FKind, database);
    const QString statement = QStringLiteral("SELECT * FROM ") + connection->ServerTable(tableName);
    return OpenCursor(std::move(connection), statement, database);
}

QString TQtSqlDriver::PrepareForSQL(TLocalSQL&, const TAliasInfo& database, const QString& tableName)
{
    throw EDatabaseError(
        FormatMessage("Table %s of the database server %s is read on the server only", {tableName, database.Name}));
}

std::unique_ptr<TCursor> TQtSqlDriver::ExecuteOnServer(const TAliasInfo& database, const QString& sql)
{
    auto connection = std::make_unique<TConnection>(FKind, database);
    const QString statement = Translated(*connection, database, sql);
    return OpenCursor(std::move(connection), statement, database);
}

QString TQtSqlDriver::StatementOnServer(const TAliasInfo& database, const QString& sql)
{
    TConnection connection(FKind, database);
    return Translated(connection, database, sql);
}

void TQtSqlDriver::CheckOnServer(const TAliasInfo& database, const QString& sql)
{
    TConnection connection(FKind, database);
    const QString statement = Translated(connection, database, sql);
    // A server speaking MySQL prepares the statement: it resolves every
    // name and reads no row. Others are asked to run it, and it is closed
    // at once.
    QSqlQuery query(connection.Db());
    query.setForwardOnly(true);
    const QString what = FormatMessage("Cannot run the statement on database %s", {database.Name});
    if (connection.SpeaksMySQL() ? !query.prepare(statement) : !query.exec(statement))
        connection.Raise(what, query.lastError());
}

void orvoquery::AddConnection(TSession& session, const QString& alias, const QSqlDatabase& connection)
{
    session.AddAlias(alias, QStringLiteral("QTSQL"), {{QStringLiteral("connection"), connection.connectionName()}});
}
