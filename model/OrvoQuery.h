#pragma once

#include "OQList.h"
#include "OQRecords.h"
#include "Query.h"

#include <QList>
#include <QRect>

class QWidget;
class TStream;

// Where the editor's diagram shows a table's window.
struct TOQTablePlace {
    QString Alias;
    QRect Bounds;
    bool operator==(const TOQTablePlace&) const = default;
};

// A query data set that keeps a structured query definition (tables under
// aliases, links, output fields, criteria, groups and sorts) and writes its
// own SQL text from it. The definition lives in six record lists, stored as
// "OQTables.Data" and so on, plus the Duplicate flag (SELECT DISTINCT).
class TOrvoQuery : public TQuery {
public:
    TOrvoQuery();
    ~TOrvoQuery() override;

    QString ClassName() const override { return QStringLiteral("TOrvoQuery"); }

    TOQList& OQTables() { return FOQTables; }
    TOQList& OQTableLinks() { return FOQTableLinks; }
    TOQList& OQFields() { return FOQFields; }
    TOQList& OQCriterias() { return FOQCriterias; }
    TOQList& OQGroups() { return FOQGroups; }
    TOQList& OQSorts() { return FOQSorts; }
    const TOQList& OQTables() const { return FOQTables; }
    const TOQList& OQTableLinks() const { return FOQTableLinks; }
    const TOQList& OQFields() const { return FOQFields; }
    const TOQList& OQCriterias() const { return FOQCriterias; }
    const TOQList& OQGroups() const { return FOQGroups; }
    const TOQList& OQSorts() const { return FOQSorts; }
    // Setting a list copies the given list's records into the component's
    // own list, which is never replaced. A list of records of another size
    // is refused with an Exception and nothing changes.
    void SetOQTables(const TOQList& list) { AssignList(FOQTables, list); }
    void SetOQTableLinks(const TOQList& list) { AssignList(FOQTableLinks, list); }
    void SetOQFields(const TOQList& list) { AssignList(FOQFields, list); }
    void SetOQCriterias(const TOQList& list) { AssignList(FOQCriterias, list); }
    void SetOQGroups(const TOQList& list) { AssignList(FOQGroups, list); }
    void SetOQSorts(const TOQList& list) { AssignList(FOQSorts, list); }

    // The editor's per-table cache of field names; not stored, not copied.
    TOQList& TableFieldLists() { return FTableFieldLists; }

    bool Duplicate() const { return FDuplicate; }
    void SetDuplicate(bool duplicate) { FDuplicate = duplicate; }

    // Where the editor last left each table's window. Kept in the query
    // file after the definition, where readers of the definition alone
    // pass it by; empty for a file without it (the editor arranges the
    // windows then).
    const QList<TOQTablePlace>& TablePlaces() const { return FTablePlaces; }
    void SetTablePlaces(const QList<TOQTablePlace>& places) { FTablePlaces = places; }

    // The query-file version last read; 10 from creation.
    int Version() const { return FVersion; }

    // Copies Duplicate, the six stored lists and the table places of
    // another TOrvoQuery; anything else is ignored.
    void Assign(const TPersistent* source) override;
    // Empties the six stored lists and the table places; the cache,
    // Duplicate, the version and the SQL text stay.
    void ClearDefinition();

    // Find handlers: the index (or record) of the first record whose key
    // equals St exactly, case included; -1 (null) when there is none.
    void TablesFind(TOQList* sender, const QString& st, int& iResult);
    void TablesFindPt(TOQList* sender, const QString& st, void*& pt);
    void TableFieldListsFind(TOQList* sender, const QString& st, int& iResult);
    void TableFieldListsFindPt(TOQList* sender, const QString& st, void*& pt);
    void FieldsFind(TOQList* sender, const QString& st, int& iResult);
    void FieldsFindPt(TOQList* sender, const QString& st, void*& pt);
    void GroupsFind(TOQList* sender, const QString& st, int& iResult);
    void SortsFind(TOQList* sender, const QString& st, int& iResult);
    void CriteriasFind(TOQList* sender, const QString& st, int& iResult);

    // Writes the SELECT statement of the definition into Lines, one item
    // per line, with Lines' change notifications held back meanwhile.
    void WriteSQL(TStringList& lines);
    // WriteSQL on the component's own SQL text, which closes the query.
    void UpdateSQL();
    // The statement that runs for the definition: its text with each
    // criterion naming its output column's expression instead of the
    // column's label, which no engine resolves in WHERE. The values typed
    // into criteria are never read again. Changes nothing.
    QString RunnableSQL();
    // Has the engine check RunnableSQL as Open would run it (against the
    // Access database of the definition, if any), reading no row; raises
    // the engine's error when it cannot run. Changes nothing.
    void CheckSQL();
    // RunnableSQL as the engine that runs it receives it: a PostgreSQL
    // server's own dialect, with its tables' schemas (asked of the server),
    // ready to paste into psql. Changes nothing.
    QString SQLAsSent();

    // The query definition file (".oqf").
    bool SaveToFile(const QString& fileName);
    void SaveToStream(TStream& stream);
    bool LoadFromFile(const QString& fileName);
    bool LoadFromStream(TStream& stream);
    // The query file the definition was last loaded from or saved to;
    // empty until one is.
    const QString& FileName() const { return FFileName; }

    // Runs the query editor on a working copy of the definition, opened on
    // page PageIndex (0: Tables). OK takes the definition back, closes the
    // query and writes its SQL again; the caller reopens it. Cancel leaves
    // everything as it was, an open query open. True for OK.
    // Parent: the window the editor is shown over, modal to it alone; with
    // none, the editor is modal to the whole program.
    bool EditQuery(int pageIndex = 0, QWidget* parent = nullptr);

    // The same behind a file dialog: true when a file was chosen and read
    // (written); false when the dialog was cancelled.
    bool OpenFromDialog();
    bool SaveToDialog();

    void DefineProperties(TFiler& filer) override;

protected:
    // Runs RunnableSQL while the SQL text is the one the definition writes;
    // a text a caller put there runs as written.
    std::unique_ptr<TCursor> CreateCursor() override;

private:
    // The text of WriteSQL, with labels resolved or not, and the database
    // it runs against; changes nothing.
    QString WrittenSQL(bool resolveLabels, QString* databaseName = nullptr);
    static void AssignList(TOQList& target, const TOQList& source);
    // Raises an Exception when a list holds records of another size than
    // the definition's records (a list assigned directly from a foreign
    // list): reading them as records would go past their end.
    void CheckRecordSizes() const;

    int FVersion;
    QString FFileName;
    TOQList FOQTables;
    TOQList FOQTableLinks;
    TOQList FOQFields;
    TOQList FOQCriterias;
    TOQList FOQGroups;
    TOQList FOQSorts;
    TOQList FTableFieldLists;
    bool FDuplicate;
    QList<TOQTablePlace> FTablePlaces;
};
