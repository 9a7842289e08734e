/*
 * Fills and reads the records' fixed-size text fields and builds records from plain values. Each
 * Make function starts from ZeroRecord, sets the fields it is given through SetText or as plain
 * numbers, and returns the record by value. The label lists are built once, on first use, and
 * handed out by reference.
 */
#include "OQRecords.h"

#include "OQText.h"

#include <cstring>

template <int N>
QString TOQShortString<N>::Text() const
{
    return DecodeOQText(Chars, Size());
}

template <int N>
void TOQShortString<N>::SetText(const QString& text)
{
    // The encoding is given capacity N; Chars takes as many bytes as it returns and Length their
    // count, so bytes past that count keep whatever they held before.
    const QByteArray bytes = EncodeOQText(text, N);
    std::memcpy(Chars, bytes.constData(), size_t(bytes.size()));
    Length = uint8_t(bytes.size());
}

// The template's members are defined only here, so only these two capacities have Text and SetText
// for other files to link.
template struct TOQShortString<255>;
template struct TOQShortString<50>;

bool TOQTableRec::IsDirectory() const
{
    // An empty name is no directory, which also keeps the index of the last character from falling
    // below zero.
    if (Database.IsEmpty())
        return false;
    const char last = Database.Chars[Database.Size() - 1];
    return last == '\\' || last == '/';
}

const QStringList& JoinKindItems()
{
    static const QStringList items = {
        QStringLiteral("Equal (=)"),
        QStringLiteral("Greater (>)"),
        QStringLiteral("Less (<)"),
        QStringLiteral("Greater or Equal (>=)"),
        QStringLiteral("Less or Equal (<=)"),
        QStringLiteral("Not or Equal (<>)"),
        QStringLiteral("Left Outer Join (*=)"),
        QStringLiteral("Right Outer Join (=*)"),
    };
    return items;
}

const QStringList& CommandItems()
{
    static const QStringList items = {
        QStringLiteral("= (Equal To)"),
        QStringLiteral("<> (Not Equal)"),
        QStringLiteral("< (Less Then)"),
        QStringLiteral("<= (Less Then or Equal)"),
        QStringLiteral("> (Greater Then)"),
        QStringLiteral(">= (Greater Then or Equal)"),
        QStringLiteral("> AND < (Between)"),
        QStringLiteral(">= AND <= (Between or Equal)"),
        QStringLiteral("IS NOT NULL"),
        QStringLiteral("IS NULL"),
        QStringLiteral("IN (...)"),
        QStringLiteral("LIKE"),
        QStringLiteral("NOT LIKE"),
    };
    return items;
}

const QStringList& CriteriaWithItems()
{
    static const QStringList items = {QStringLiteral("AND"), QStringLiteral("OR")};
    return items;
}

TOQTableRec MakeTableRec(const QString& database, const QString& tableName, const QString& alias)
{
    // Any field of the record not set below keeps the value ZeroRecord gives it; the other Make
    // functions work the same way.
    auto r = ZeroRecord<TOQTableRec>();
    r.Database.SetText(database);
    r.TableName.SetText(tableName);
    r.Alias.SetText(alias);
    return r;
}

TOQLinkRec MakeLinkRec(uint8_t joinKind, const QString& fromAlias, const QString& fromField,
                       const QString& toAlias, const QString& toField)
{
    auto r = ZeroRecord<TOQLinkRec>();
    r.JoinKind = joinKind;
    r.FromAlias.SetText(fromAlias);
    r.FromField.SetText(fromField);
    r.ToAlias.SetText(toAlias);
    r.ToField.SetText(toField);
    return r;
}

TOQFieldRec MakeFieldRec(const QString& selectExpr, const QString& columnName)
{
    auto r = ZeroRecord<TOQFieldRec>();
    r.SelectExpr.SetText(selectExpr);
    r.ColumnName.SetText(columnName);
    return r;
}

TOQCriteriaRec MakeCriteriaRec(const QString& fieldName, uint8_t command, const QString& value1,
                               const QString& value2, uint8_t criteriaWith)
{
    auto r = ZeroRecord<TOQCriteriaRec>();
    r.FieldName.SetText(fieldName);
    r.Command = command;
    r.Value1.SetText(value1);
    r.Value2.SetText(value2);
    r.CriteriaWith = criteriaWith;
    return r;
}

TOQGroupRec MakeGroupRec(const QString& columnName)
{
    auto r = ZeroRecord<TOQGroupRec>();
    r.ColumnName.SetText(columnName);
    return r;
}

TOQSortRec MakeSortRec(uint8_t direction, const QString& columnName)
{
    auto r = ZeroRecord<TOQSortRec>();
    r.Direction = direction;
    r.ColumnName.SetText(columnName);
    return r;
}
