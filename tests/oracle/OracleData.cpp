/*
 * Builds the fixed rows of three related tables (customers, orders, items) and writes them to
 * every engine the oracle tests compare. The data is drawn from seeded generators, and
 * OracleTables keeps it in a static, so every process sees the same rows. WriteOracleData writes
 * an SQLite file and a subfolder of Paradox, xBase and CSV tables under one folder. Server data
 * goes to PostgreSQL and MariaDB only when their connection settings are given, and is made once
 * per database under a lock. The remaining functions map an engine name to its driver and alias
 * parameters, and a table alias to its table or field kind.
 */
#include "OracleData.h"

#include "MariaDBTestServer.h"
#include "PostgresTestServer.h"
#include "SampleData.h"

#include "Exception.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <random>

using namespace orvoquery;

namespace {

// The standard fixes mt19937_64's sequence (not its distributions'), so
// the rows are the same with every standard library.
class TDataRandom {
public:
    explicit TDataRandom(quint64 seed) : FEngine(seed) {}
    // Maps a draw onto 0 to count-1 by remainder. Count must be positive. Between(1, 45) gives
    // Below(45) plus 1, which is 1 to 45 with both ends included.
    int Below(int count) { return int(FEngine() % quint64(count)); }
    int Between(int low, int high) { return low + Below(high - low + 1); }
    // True for a draw of 0, about once in count draws: OneIn(15) leaves about one company in
    // fifteen NULL.
    bool OneIn(int count) { return Below(count) == 0; }
    QString Pick(const QStringList& items) { return items.at(Below(int(items.size()))); }

private:
    std::mt19937_64 FEngine;
};

TFieldDef Def(const char* name, TFieldType type, int size = 0)
{
    // Size is used only by text fields; other kinds keep 0.
    return TFieldDef{QString::fromLatin1(name), type, size};
}

// Money-like values of whole cents: every engine and format (xBase keeps two
// decimals) holds them exactly as the same double.
QVariant Cents(qint64 cents) { return double(cents) / 100.0; }

QList<TOracleTable> MakeTables()
{
    // The rows depend on every draw in order. Each row's braced list evaluates its elements left
    // to right, so the draws are taken in column order, and a new or moved draw changes all later
    // rows.
    TDataRandom random(20261218);
    TOracleTable customers{"o_customers", "C",
                           {Def("CustNo", TFieldType::ftInteger), Def("Company", TFieldType::ftString, 30),
                            Def("Country", TFieldType::ftString, 12), Def("Balance", TFieldType::ftFloat),
                            Def("Since", TFieldType::ftDate)},
                           {}};
    const QStringList companies = {"Copperline", "Kestrel Cycles", "O'Brien Cycles", "Bon app'",
                                   "La maison d'Asie", "Bluefen", "Amberly & Sons", "Saltwick",
                                   "kestrel cycles", "Zephyr", "Ann's 100% Bikes", "Br\u00e9ville V\u00e9los"};
    const QStringList countries = {"US", "UK", "Germany", "France", "Canada", "US", "us"};
    // CustNo runs 1 to 40 with no gaps. The name lists repeat values differing only in letter case
    // ("kestrel cycles", "us") to test ordering.
    for (int i = 0; i < 40; ++i) {
        customers.Rows.append({1 + i, random.OneIn(15) ? QVariant() : QVariant(random.Pick(companies)),
                               random.OneIn(10) ? QVariant() : QVariant(random.Pick(countries)),
                               random.OneIn(8) ? QVariant() : Cents(random.Between(-50000, 150000)),
                               random.OneIn(10) ? QVariant()
                                                : QVariant(QDate(2020, 1, 1).addDays(random.Below(1500)))});
    }

    TOracleTable orders{"o_orders", "O",
                        {Def("OrderNo", TFieldType::ftInteger), Def("CustNo", TFieldType::ftInteger),
                         Def("SaleDate", TFieldType::ftDate), Def("Amount", TFieldType::ftFloat),
                         Def("ShipVia", TFieldType::ftString, 10), Def("Paid", TFieldType::ftBoolean)},
                        {}};
    const QStringList shipVia = {"Post", "Courier", "Pick-up", "Post"};
    // A column added later draws from its own sequence: the other values,
    // and the rows the fixed cases expect, stay as they were.
    TDataRandom paid(4);
    // OrderNo runs 1001 to 1150, and CustNo is drawn from 1 to 45.
    for (int i = 0; i < 150; ++i) {
        // Customers 41 to 45 do not exist: outer links keep their orders.
        orders.Rows.append({1001 + i, random.OneIn(20) ? QVariant() : QVariant(random.Between(1, 45)),
                            random.OneIn(12) ? QVariant() : QVariant(QDate(2021, 1, 1).addDays(random.Below(900))),
                            random.OneIn(10) ? QVariant() : Cents(random.Between(-2000, 300000)),
                            random.OneIn(8) ? QVariant() : QVariant(random.Pick(shipVia)),
                            paid.OneIn(9) ? QVariant() : QVariant(paid.OneIn(3))});
    }

    TOracleTable items{"o_items", "I",
                       {Def("OrderNo", TFieldType::ftInteger), Def("ItemNo", TFieldType::ftSmallint),
                        Def("Qty", TFieldType::ftInteger), Def("Price", TFieldType::ftFloat),
                        Def("Note", TFieldType::ftString, 30)},
                       {}};
    const QStringList notes = {"Gift wrap", "Don't bend", "Leave at door", "50% off", "gift wrap"};
    // An item's OrderNo is drawn from 1001 to 1160, so some items point at orders that do not
    // exist.
    for (int i = 0; i < 300; ++i) {
        // A few rows repeat the one before whole: a multiset, not a set.
        if (i > 0 && random.OneIn(25)) {
            // Copies the row before whole and draws nothing else for it. That is why i > 0 is
            // required.
            items.Rows.append(items.Rows.last());
            continue;
        }
        items.Rows.append({1001 + random.Below(160), random.Between(1, 5),
                           random.OneIn(20) ? QVariant() : QVariant(random.Between(-2, 20)),
                           Cents(random.Between(1, 50000)),
                           random.OneIn(2) ? QVariant() : QVariant(random.Pick(notes))});
    }
    return {customers, orders, items};
}

// The column types of the SQL engines. Texts compare and sort by their
// bytes everywhere: SQLite's default, the C collation on PostgreSQL (its
// database's locale would sort "kestrel" among "Kestrel"), a binary
// collation on MariaDB (its default one ignores letter case).
QString ColumnType(const TFieldDef& field, const QString& engine)
{
    // Any other kind falls through to VARCHAR of the field's size; only texts reach that point.
    switch (field.DataType) {
    case TFieldType::ftSmallint: return QStringLiteral("SMALLINT");
    case TFieldType::ftInteger: return QStringLiteral("INTEGER");
    case TFieldType::ftFloat: return QStringLiteral("DOUBLE PRECISION");
    case TFieldType::ftDate: return QStringLiteral("DATE");
    case TFieldType::ftBoolean: return QStringLiteral("BOOLEAN");
    default: break;
    }
    // SQLite and unknown engines get a plain VARCHAR, which SQLite already compares by bytes.
    const QString text = QStringLiteral("VARCHAR(%1)").arg(field.Size);
    if (engine == QLatin1String("PG"))
        return text + QStringLiteral(" COLLATE \"C\"");
    if (engine == QLatin1String("MDB"))
        return text + QStringLiteral(" COLLATE utf8mb4_bin");
    return text;
}

// Writes a value as an SQL literal. An Int or a Bool gives its number or TRUE/FALSE. A double
// gives two decimals, so Cents(-12345) gives "-123.45". A date gives '2021-03-04'. A text has its
// quotes doubled, so O'Brien gives 'O''Brien'.
QString Literal(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::Int: return QString::number(value.toInt());
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::Double: return QString::number(value.toDouble(), 'f', 2);
    case QMetaType::QDate: return u'\'' + value.toDate().toString(Qt::ISODate) + u'\'';
    default: return u'\'' + value.toString().replace(u'\'', QLatin1String("''")) + u'\'';
    }
}

// The statements that make the tables on Engine.
QString CreateStatements(const QString& engine)
{
    QString sql;
    for (const TOracleTable& table : OracleTables()) {
        QStringList columns;
        for (const TFieldDef& field : table.Fields)
            columns.append(u'"' + field.Name + QStringLiteral("\" ") + ColumnType(field, engine));
        // Column names are written in double quotes; MariaDB's caller turns them into backticks.
        sql += QStringLiteral("CREATE TABLE %1 (%2);\n").arg(table.Name, columns.join(QStringLiteral(", ")));
        QStringList rows;
        for (const QVariantList& row : table.Rows) {
            QStringList values;
            for (const QVariant& value : row)
                values.append(Literal(value));
            rows.append(u'(' + values.join(QStringLiteral(", ")) + u')');
        }
        // One INSERT per table with every row, each row's values in field order.
        sql += QStringLiteral("INSERT INTO %1 VALUES\n%2;\n").arg(table.Name, rows.join(QStringLiteral(",\n")));
    }
    return sql;
}

void WriteSQLiteFile(const QString& file)
{
    // The old file is removed first, so the tables are made fresh instead of being added to an
    // existing database.
    QFile::remove(file);
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK)
        throw Exception(QStringLiteral("Cannot create ") + file);
    char* error = nullptr;
    // sqlite3_exec runs every statement of the text in turn and stops at the first error.
    const int rc = sqlite3_exec(db, CreateStatements("SQLITE").toUtf8().constData(), nullptr, nullptr, &error);
    // The message is copied before sqlite3_free releases it, and the database is closed before any
    // throw.
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw Exception(QStringLiteral("Cannot write ") + file + QStringLiteral(": ") + message);
}

// Server data is made once per database, under a lock: test processes run
// side by side, and a version table says the tables are complete.
void WritePostgresData()
{
    PGconn* connection = PQconnectdb(ConnectionInfo().constData());
    // Returns the first cell of the first row, or an empty text when there are no rows. The result
    // is cleared before it throws on any status other than a command or rows.
    const auto exec = [connection](const QString& sql) {
        PGresult* result = PQexec(connection, sql.toUtf8().constData());
        const ExecStatusType status = PQresultStatus(result);
        const QString value = status == PGRES_TUPLES_OK && PQntuples(result) > 0
                                  ? QString::fromUtf8(PQgetvalue(result, 0, 0))
                                  : QString();
        const QString error = QString::fromUtf8(PQresultErrorMessage(result));
        PQclear(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw Exception(QStringLiteral("PostgreSQL: ") + error);
        return value;
    };
    try {
        if (PQstatus(connection) != CONNECTION_OK)
            throw Exception(QStringLiteral("PostgreSQL: ") + QString::fromUtf8(PQerrorMessage(connection)));
        // Blocks until no other process holds the lock, so only one of them checks and creates the
        // tables.
        exec("SELECT pg_advisory_lock(4343)");
        // to_regclass gives NULL when the version table does not exist, which PostgreSQL returns
        // as "t".
        if (exec("SELECT to_regclass('public.oq_oracle_data_v3') IS NULL") == QLatin1String("t")) {
            // Old tables are dropped and the version table is created last, in one transaction: a
            // run that fails leaves no version table and is done again.
            exec("SET client_min_messages = warning; BEGIN; DROP TABLE IF EXISTS o_customers, o_orders, o_items;\n"
                 + CreateStatements("PG") + "CREATE TABLE oq_oracle_data_v3 (); COMMIT;");
        }
        exec("SELECT pg_advisory_unlock(4343)");
    } catch (...) {
        // Closes the connection before passing the error on. The lock is not held past the
        // session.
        PQfinish(connection);
        throw;
    }
    PQfinish(connection);
}

void WriteMariaDBData()
{
    // One compound statement checks for the version table and makes the
    // tables, while the lock keeps other test processes waiting.
    const QString sql = QStringLiteral(
                            "SELECT GET_LOCK('oq_oracle_data', 60) INTO @locked;\n"
                            "DELIMITER //\n"
                            "BEGIN NOT ATOMIC\n"
                            "IF (SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE()"
                            " AND table_name = 'oq_oracle_data_v3') = 0 THEN\n"
                            "DROP TABLE IF EXISTS o_customers, o_orders, o_items;\n%1"
                            "CREATE TABLE oq_oracle_data_v3 (done INT);\n"
                            "END IF;\n"
                            "END//\n"
                            "DELIMITER ;\n"
                            "SELECT RELEASE_LOCK('oq_oracle_data') INTO @released;\n")
                            .arg(QString(CreateStatements("MDB")).replace(u'"', u'`'));
    // The client's rows are not needed; only success or the error text counts.
    QStringList rows;
    QString error;
    if (!RunMariaDBClient(sql, rows, error))
        throw Exception(QStringLiteral("MariaDB: ") + error);
}

} // namespace

const QList<TOracleTable>& OracleTables()
{
    // Made on first use, in a thread-safe way, and kept for the whole process, so every caller
    // gets the same rows.
    static const QList<TOracleTable> tables = MakeTables();
    return tables;
}

const TOracleTable& OracleTable(const QString& alias)
{
    // O2 is orders a second time.
    QString base = alias;
    // Trailing digits are removed before the lookup, so "O2" finds the table of alias "O".
    while (!base.isEmpty() && base.back().isDigit())
        base.chop(1);
    for (const TOracleTable& table : OracleTables()) {
        if (table.Alias == base)
            return table;
    }
    // Thrown for any alias, with or without digits, whose base matches no table.
    throw Exception(QStringLiteral("No oracle table ") + alias);
}

TFieldType OracleFieldKind(const QString& alias, const QString& fieldName)
{
    for (const TFieldDef& field : OracleTable(alias).Fields) {
        if (field.Name == fieldName)
            return field.DataType;
    }
    // Returned when the table has no field of that name; an unknown alias throws instead.
    return TFieldType::ftUnknown;
}

QString OracleEngineMissing(const QString& engine)
{
    // Returns why a server engine cannot be used, or an empty text when it can or when the engine
    // needs no server.
    if (engine == QLatin1String("PG") && ServerParams().isEmpty())
        return QStringLiteral("no PostgreSQL test server: OQ_TEST_PG_HOST, _PORT, _DATABASE and _USER are not set");
    if (engine == QLatin1String("MDB") && MariaDBParams().isEmpty())
        return QStringLiteral("no MariaDB test server: OQ_TEST_MARIADB_HOST, _PORT, _DATABASE and _USER are not set");
    return QString();
}

QString OracleSQLiteFile(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("oracle.sqlite"));
}

void WriteOracleData(const QString& folder)
{
    const QDir dir(folder);
    WriteSQLiteFile(OracleSQLiteFile(folder));
    const struct {
        const char* Engine;
        TSampleFormat Format;
    } formats[] = {{"PDX", TSampleFormat::Paradox}, {"DBF", TSampleFormat::XBase}, {"CSV", TSampleFormat::Csv}};
    for (const auto& format : formats) {
        // mkpath succeeds on an existing folder as well, so writing into a used folder is allowed.
        if (!dir.mkpath(QString::fromLatin1(format.Engine)))
            throw Exception(QStringLiteral("Cannot create ") + dir.filePath(QString::fromLatin1(format.Engine)));
        for (const TOracleTable& table : OracleTables()) {
            // Each format gets a file per table in its subfolder. Rows are handed over by index
            // through the callback, not copied.
            WriteSampleTable(format.Format, dir.filePath(QString::fromLatin1(format.Engine) + u'/' + table.Name),
                             table.Fields, int(table.Rows.size()),
                             [&table](int index) { return table.Rows.at(index); });
        }
    }
    // Server engines are written only when their settings are present, so a run without servers
    // still gets the file engines.
    if (OracleEngineMissing("PG").isEmpty())
        WritePostgresData();
    if (OracleEngineMissing("MDB").isEmpty())
        WriteMariaDBData();
}

QString OracleDriver(const QString& engine)
{
    if (engine == QLatin1String("SQLITE"))
        return QStringLiteral("SQLITE");
    if (engine == QLatin1String("PG"))
        return QStringLiteral("POSTGRESQL");
    if (engine == QLatin1String("MDB"))
        return QStringLiteral("MARIADB");
    // The folder engines (PDX, DBF, CSV) and any unknown name share one driver.
    return QStringLiteral("STANDARD");
}

QMap<QString, QString> OracleAliasParams(const QString& engine, const QString& folder)
{
    // A name ending in "LARGE" uses its base engine's parameters: "PDXLARGE" becomes "PDX".
    if (engine.endsWith(QLatin1String("LARGE")))
        return OracleAliasParams(engine.chopped(5), folder);
    if (engine == QLatin1String("SQLITE"))
        return {{QStringLiteral("path"), OracleSQLiteFile(folder)}};
    if (engine == QLatin1String("PG"))
        return ServerParams();
    if (engine == QLatin1String("MDB"))
        return MariaDBParams();
    // A folder engine's path is its subfolder with a trailing slash, matching what WriteOracleData
    // makes.
    return {{QStringLiteral("path"), QDir(folder).filePath(engine) + u'/'}};
}
