#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAbstractItemModel;
class QWidget;
class TDataSetModel;
class TOrvoQuery;

namespace orvoquery {

// The query component as a Qt program holds it: a QObject that owns a
// TOrvoQuery (or wraps one it is given), tells what happens through signals
// and never throws. A failure returns false and leaves its message in
// errorString(), also sent as errorOccurred.
//
//   orvoquery::QueryObject orders;
//   if (!orders.load("orders.oqf") || !orders.open())
//       qWarning() << orders.errorString();
//   view->setModel(orders.model());
class QueryObject : public QObject {
    Q_OBJECT

public:
    // With a query of its own.
    explicit QueryObject(QObject* parent = nullptr);
    // Over Query, which the caller keeps and must keep alive as long as
    // this object.
    explicit QueryObject(TOrvoQuery* query, QObject* parent = nullptr);
    ~QueryObject() override;

    TOrvoQuery* query() const { return FQuery; }

    // Reads a query file (".oqf"); a file that cannot be read changes
    // nothing.
    bool load(const QString& fileName);
    bool save(const QString& fileName);
    // Runs the query; its rows come to model() as a view asks for them.
    bool open();
    void close();
    bool isActive() const;
    // The query editor, modal to Parent's window (to the whole program
    // without one); true when the user left it with OK. The query is then
    // closed with its new SQL text: open it again to see the rows.
    bool edit(QWidget* parent = nullptr);

    QString errorString() const { return FError; }
    // The rows of the open query, kept in step with it.
    QAbstractItemModel* model() const;

signals:
    void activeChanged(bool active);
    void definitionChanged();
    void errorOccurred(const QString& message);

private:
    void Attach();
    // Runs Action, turning an error into false with its message.
    bool Guarded(const std::function<bool()>& action);

    std::unique_ptr<TOrvoQuery> FOwned;
    TOrvoQuery* FQuery;
    TDataSetModel* FModel;
    QString FError;
    bool FActive = false;
};

} // namespace orvoquery
