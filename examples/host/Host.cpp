// A host of the query component: loads a query file into a TOrvoQuery,
// shows its rows in a grid and edits the query in the query editor.
//
//   oqhost FILE.oqf           a window with the query's rows and an Edit button
//   oqhost --count FILE.oqf   prints how many rows the query returns
//   oqhost --connection ALIAS=FILE.sqlite ...
//                             the program opens its own connection to a
//                             SQLite file and gives it to the query's
//                             session under ALIAS: a program that holds its
//                             connection (any Qt SQL driver) needs no alias
//
// Aliases come from the user's alias file, as in every program of the
// engine (~/.config/orvoquery/aliases.ini).

#include <orvoquery/Application.h>
#include <orvoquery/DBGrid.h>
#include <orvoquery/Exception.h>
#include <orvoquery/OrvoQuery.h>
#include <orvoquery/QtSqlDriver.h>
#include <orvoquery/QueryEditor.h>
#include <orvoquery/Session.h>

#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

// A host's own names may be the generic ones: the library keeps its
// Exception, Session() and the like in namespace orvoquery.
struct Exception {
    QString Why;
};

static QString CheckedFileName(const QStringList& arguments)
{
    if (arguments.size() != 1)
        throw Exception{QStringLiteral("usage: oqhost [--count] [--connection ALIAS=FILE.sqlite] FILE.oqf")};
    return arguments.first();
}

// The program's own connection, as an application that keeps its data in
// a database opens it; "ALIAS=FILE" of --connection.
static void OpenOwnConnection(const QString& argument, TSession& session)
{
    const qsizetype equals = argument.indexOf(u'=');
    if (equals <= 0)
        throw Exception{QStringLiteral("--connection takes ALIAS=FILE.sqlite")};
    QSqlDatabase own = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("own"));
    own.setDatabaseName(argument.mid(equals + 1));
    if (!own.open())
        throw Exception{own.lastError().text()};
    orvoquery::AddConnection(session, argument.left(equals), own);
}

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("Orvo Query Host"));
    InstallQueryEditor();
    QStringList arguments = application.arguments().mid(1);
    const bool count = arguments.removeAll(QStringLiteral("--count")) > 0;
    QString connection;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--connection")); at >= 0 && at + 1 < arguments.size()) {
        connection = arguments.at(at + 1);
        arguments.remove(at, 2);
    }
    TOrvoQuery query;
    QString fileName;
    try {
        fileName = CheckedFileName(arguments);
        if (!connection.isEmpty())
            OpenOwnConnection(connection, *query.DBSession());
    } catch (const Exception& e) {
        QTextStream(stderr) << e.Why << "\n";
        return 2;
    }

    try {
        query.LoadFromFile(fileName);
        query.Open();
    } catch (const orvoquery::Exception& e) {
        QTextStream(stderr) << e.Message() << "\n";
        return 1;
    }

    if (count) {
        int rows = 0;
        for (query.First(); !query.Eof(); query.Next())
            ++rows;
        QTextStream(stdout) << rows << "\n";
        return 0;
    }

    QWidget window;
    window.setWindowTitle(fileName);
    auto* grid = new TDBGrid(&window);
    grid->SetDataSet(&query);
    auto* edit = new QPushButton(QStringLiteral("&Edit..."), &window);
    // The editor hands the definition back on OK and closes the query;
    // opening it again shows the new result (and changes nothing after
    // Cancel). Errors go to the application's error box.
    QObject::connect(edit, &QPushButton::clicked, &window, orvoquery::EventHandler([&query](bool) {
                         query.EditQuery(0);
                         query.Open();
                     }));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(edit, 0, Qt::AlignLeft);
    layout->addWidget(grid);
    window.resize(720, 420);
    window.show();
    return application.Run();
}
