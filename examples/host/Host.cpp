// A host of the query component: loads a query file into a TOrvoQuery,
// shows its rows in a grid and edits the query in the query editor.
//
//   oqhost FILE.oqf           a window with the query's rows and an Edit button
//   oqhost --count FILE.oqf   prints how many rows the query returns
//
// Aliases come from the user's alias file, as in every program of the
// engine (~/.config/orvoquery/aliases.ini).

#include <orvoquery/Application.h>
#include <orvoquery/DBGrid.h>
#include <orvoquery/Exception.h>
#include <orvoquery/OrvoQuery.h>
#include <orvoquery/QueryEditor.h>

#include <QPushButton>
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
        throw Exception{QStringLiteral("usage: oqhost [--count] FILE.oqf")};
    return arguments.first();
}

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("Orvo Query Host"));
    InstallQueryEditor();
    QStringList arguments = application.arguments().mid(1);
    const bool count = arguments.removeAll(QStringLiteral("--count")) > 0;
    QString fileName;
    try {
        fileName = CheckedFileName(arguments);
    } catch (const Exception& e) {
        QTextStream(stderr) << e.Why << "\n";
        return 2;
    }

    TOrvoQuery query;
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
