// A host of the query component: loads a query file into a TOrvoQuery,
// shows its rows in a grid and edits the query in the query editor.
//
//   oqhost FILE.oqf           a window with the query's rows and an Edit button
//   oqhost --count FILE.oqf   prints how many rows the query returns
//
// Aliases come from the user's alias file, as in every program of the
// engine (~/.config/orvoquery/aliases.ini).

#include "Application.h"
#include "DBGrid.h"
#include "Exception.h"
#include "OrvoQuery.h"
#include "QueryEditor.h"

#include <QPushButton>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("Orvo Query Host"));
    InstallQueryEditor();
    QStringList arguments = application.arguments().mid(1);
    const bool count = arguments.removeAll(QStringLiteral("--count")) > 0;
    if (arguments.size() != 1) {
        QTextStream(stderr) << "usage: oqhost [--count] FILE.oqf\n";
        return 2;
    }

    TOrvoQuery query;
    try {
        query.LoadFromFile(arguments.first());
        query.Open();
    } catch (const Exception& e) {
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
    window.setWindowTitle(arguments.first());
    auto* grid = new TDBGrid(&window);
    grid->SetDataSet(&query);
    auto* edit = new QPushButton(QStringLiteral("&Edit..."), &window);
    // The editor hands the definition back on OK and closes the query;
    // opening it again shows the new result (and changes nothing after
    // Cancel). Errors go to the application's error box.
    QObject::connect(edit, &QPushButton::clicked, &window, EventHandler([&query](bool) {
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
