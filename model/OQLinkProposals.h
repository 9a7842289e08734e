#pragma once

#include "Driver.h"
#include "FieldType.h"

#include <QList>
#include <QString>

// Which links a table added to a query is given, from what the databases
// declare of their tables.
enum class TOQLinkProposals {
    None,         // none: every link is drawn by hand
    DeclaredKeys, // the foreign keys the database declares
    KeysAndNames, // those, or else a field named like another table's key
};

// A table of the query as the proposals read it: where it comes from, its
// fields with their kinds and the keys its database declares.
struct TOQKeyedTable {
    QString Alias;
    QString Database;
    QString TableName;
    QList<TFieldDef> Fields;
    TTableKeys Keys;
};

// An equality link proposed: FromAlias.FromField = ToAlias.ToField.
struct TOQProposedLink {
    QString FromAlias;
    QString FromField;
    QString ToAlias;
    QString ToField;

    bool operator==(const TOQProposedLink&) const = default;
};

// Whether two kinds of value can be compared by a link: numbers with
// numbers, texts with texts, dates with dates; an unknown kind with any.
bool KindsMatch(TFieldType a, TFieldType b);

// The links that join Added to the Tables already in the query (Added
// itself, when listed among them, is passed over), each from a table
// already there to Added, in the order of Tables.
QList<TOQProposedLink> ProposeLinks(const QList<TOQKeyedTable>& tables, const TOQKeyedTable& added,
                                    TOQLinkProposals choice);
