#pragma once

#include "FieldType.h"

#include <QString>
#include <QStringList>

class QWidget;
class TOrvoQuery;

// What the editor's pages need of the editor window: the working copy and
// the operations that change more than one page (a table added or removed
// touches the tree, the diagram, the field cache and every list). The pages
// see the window only through this.
class TQueryEditorFrame {
public:
    // The working copy: the only definition the pages change.
    virtual TOrvoQuery& Query() = 0;
    // The window, as owner of the dialogs that pages open.
    virtual QWidget* Window() = 0;

    // Whether the add-table dialog may offer a choice of database; cleared
    // for good once a table of an Access alias was added.
    virtual bool CanChooseDatabase() const = 0;
    virtual void SetCanChooseDatabase(bool canChoose) = 0;

    // Adds a table under a new alias; warns and adds nothing when the alias
    // is taken.
    virtual void AddQueryTable(const QString& database, const QString& tableName, const QString& alias) = 0;
    // Removes a table and everything that depends on it.
    virtual void RemoveQueryTable(const QString& alias) = 0;

    // The field names of a table as the field cache holds them (sorted);
    // null when the table has no cache entry.
    virtual const QStringList* CachedFieldNames(const QString& alias) = 0;
    // The aliases of the field cache, in the order the tables came.
    virtual QStringList CachedAliases() = 0;
    // The Fields page's "&Remove" and "Remove all" follow its list.
    virtual void UpdateFieldButtons() = 0;

    // The kind of value of a field of a table, as the table opened for the
    // field cache reports it; unknown without a cache entry or such field.
    virtual TFieldType FieldKind(const QString& alias, const QString& fieldName) = 0;
    // The links of the diagram from or to the table of Alias, as texts
    // ("CUSTOMER.CustNo = ORDERS.CustNo").
    virtual QStringList LinkLinesOf(const QString& alias) = 0;

protected:
    ~TQueryEditorFrame() = default;
};
