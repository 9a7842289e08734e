#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstring>

class TTable;
class TStringList;

// The records of a query definition. Their layout is a storage format: the
// record lists are stored byte for byte among a host's stored properties, so
// every record is packed and every field keeps its offset.

#pragma pack(push, 1)

// A text of fixed capacity N: a length byte, then N bytes of which the first
// Length are the text (UTF-8). The bytes after the text carry no meaning.
template <int N>
struct TOQShortString {
    uint8_t Length;
    char Chars[N];

    // A length byte above the capacity (a damaged record) is read as the
    // capacity, so a reader never strays into the next field or past the
    // record.
    int Size() const { return Length < N ? Length : N; }
    QByteArray Bytes() const { return QByteArray(Chars, Size()); }
    QString Text() const;
    // Cuts Text to N bytes at a character boundary; the bytes after the new
    // text are left as they were.
    void SetText(const QString& text);
    bool IsEmpty() const { return Length == 0; }
    static constexpr int Capacity = N;
};

using TOQString255 = TOQShortString<255>;
using TOQString50 = TOQShortString<50>;

// One table of the query.
struct TOQTableRec {
    // An alias name of the database engine, or a directory path ending in a
    // path separator when the table was picked as a database file.
    TOQString255 Database;
    // The table's name in the alias, or the file name with its extension.
    TOQString50 TableName;
    // The table's name inside the query; unique within a definition.
    TOQString50 Alias;

    // Whether Database names a directory rather than an alias. Files from
    // Windows end such a path in "\", paths of this platform in "/".
    bool IsDirectory() const;
};

// One link between a field of one table and a field of another.
struct TOQLinkRec {
    uint8_t JoinKind; // 0..7, see TOQJoinKind
    TOQString50 FromAlias;
    TOQString50 FromField;
    TOQString50 ToAlias;
    TOQString50 ToField;
};

// One output column.
struct TOQFieldRec {
    TOQString255 SelectExpr; // CUSTOMER.'CustNo', SUM (ORDERS.'ItemsTotal'), ...
    TOQString50 ColumnName;  // empty: no " AS " part
};

// One condition of the WHERE clause.
struct TOQCriteriaRec {
    TOQString50 FieldName; // the column name of an output field
    uint8_t Command;       // 1..13, 0 when no operator was chosen
    TOQString255 Value1;   // written into the SQL as it stands
    TOQString255 Value2;   // upper bound of a between
    uint8_t CriteriaWith;  // 0 AND, any other value OR
};

struct TOQGroupRec {
    TOQString50 ColumnName;
};

struct TOQSortRec {
    uint8_t Direction; // 0 ascending, 1 descending
    TOQString50 ColumnName;
};

// The editor's cache of one table's field names; never stored.
struct TOQTableFieldsRec {
    TOQString50 Alias;
    TTable* Table;
    TStringList* FieldNames;
};

#pragma pack(pop)

static_assert(sizeof(TOQTableRec) == 358);
static_assert(sizeof(TOQLinkRec) == 205);
static_assert(sizeof(TOQFieldRec) == 307);
static_assert(sizeof(TOQCriteriaRec) == 565);
static_assert(sizeof(TOQGroupRec) == 51);
static_assert(sizeof(TOQSortRec) == 52);

// Join kinds of a link; the value is the item index of the link options
// dialog's list.
enum TOQJoinKind : uint8_t {
    jkEqual = 0,
    jkGreater = 1,
    jkLess = 2,
    jkGreaterOrEqual = 3,
    jkLessOrEqual = 4,
    jkNotEqual = 5,
    jkLeftOuter = 6,
    jkRightOuter = 7,
};

// Whether a link of that kind is written as a join in FROM rather than as
// a condition in WHERE.
inline bool IsOuterJoin(uint8_t joinKind)
{
    return joinKind == jkLeftOuter || joinKind == jkRightOuter;
}

// Criteria operators; the value is the item index of the Where page's list
// plus one.
enum TOQCommand : uint8_t {
    cmNone = 0,
    cmEqual = 1,
    cmNotEqual = 2,
    cmLess = 3,
    cmLessOrEqual = 4,
    cmGreater = 5,
    cmGreaterOrEqual = 6,
    cmBetween = 7,
    cmBetweenOrEqual = 8,
    cmIsNotNull = 9,
    cmIsNull = 10,
    cmIn = 11,
    cmLike = 12,
    cmNotLike = 13,
};

enum TOQCriteriaWith : uint8_t { cwAnd = 0, cwOr = 1 };
enum TOQDirection : uint8_t { sdAscending = 0, sdDescending = 1 };

// The item texts of the link options dialog, index = join kind.
const QStringList& JoinKindItems();
// The item texts of the Where page's operator list, index = command - 1.
const QStringList& CommandItems();
// The item texts of the "Add Criteria With" choice, index = connective.
const QStringList& CriteriaWithItems();

// Records start zeroed: the meaningless bytes after their texts then hold
// zeros rather than whatever memory held.
template <typename R>
R ZeroRecord()
{
    R record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    return record;
}

// Filled records, texts cut to their fields.
TOQTableRec MakeTableRec(const QString& database, const QString& tableName, const QString& alias);
TOQLinkRec MakeLinkRec(uint8_t joinKind, const QString& fromAlias, const QString& fromField,
                       const QString& toAlias, const QString& toField);
TOQFieldRec MakeFieldRec(const QString& selectExpr, const QString& columnName);
TOQCriteriaRec MakeCriteriaRec(const QString& fieldName, uint8_t command, const QString& value1,
                               const QString& value2 = QString(), uint8_t criteriaWith = cwAnd);
TOQGroupRec MakeGroupRec(const QString& columnName);
TOQSortRec MakeSortRec(uint8_t direction, const QString& columnName);
