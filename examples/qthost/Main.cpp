// A Qt program with its own QApplication that shows a query file's rows in
// a sortable table, edits the query, and can count its rows from several
// threads at once.
//
//   oqqthost FILE.oqf                 a window: the rows, sortable, and Edit
//   oqqthost --count FILE.oqf         how many rows the query returns
//   oqqthost --threads N FILE.oqf     the same, counted in N threads at once

#include <orvoquery/OrvoQuery.h>
#include <orvoquery/QueryObject.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTextStream>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// The query's rows, read to the end through its model.
int CountRows(orvoquery::QueryObject& query)
{
    QAbstractItemModel* model = query.model();
    while (model->canFetchMore({}))
        model->fetchMore({});
    return model->rowCount();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    const bool count = arguments.removeAll(QStringLiteral("--count")) > 0;
    int threads = 0;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--threads")); at >= 0 && at + 1 < arguments.size()) {
        threads = arguments.at(at + 1).toInt();
        arguments.remove(at, 2);
    }
    if (arguments.size() != 1) {
        QTextStream(stderr) << "usage: oqqthost [--count | --threads N] FILE.oqf\n";
        return 2;
    }
    const QString file = arguments.first();

    if (threads > 0) {
        // One query per thread: each thread runs on its own default
        // session, so they do not wait for each other.
        std::vector<int> counts(size_t(threads), -1);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([t, &counts, &file] {
                TOrvoQuery query;
                try {
                    query.LoadFromFile(file);
                    query.UniDirectional = true;
                    query.Open();
                    int rows = 0;
                    for (; !query.Eof(); query.Next())
                        ++rows;
                    counts[size_t(t)] = rows;
                } catch (const std::exception& e) {
                    QTextStream(stderr) << e.what() << "\n";
                }
            });
        }
        for (std::thread& worker : workers)
            worker.join();
        for (int rows : counts)
            QTextStream(stdout) << rows << "\n";
        return std::all_of(counts.begin(), counts.end(), [&](int rows) { return rows >= 0 && rows == counts[0]; }) ? 0
                                                                                                                   : 1;
    }

    orvoquery::QueryObject query;
    if (!query.load(file) || !query.open()) {
        QTextStream(stderr) << query.errorString() << "\n";
        return 1;
    }
    if (count) {
        QTextStream(stdout) << CountRows(query) << "\n";
        return 0;
    }

    QWidget window;
    window.setWindowTitle(file);
    auto* table = new QTableView(&window);
    // Numbers and dates come typed: the proxy sorts them by value.
    auto* sorted = new QSortFilterProxyModel(&window);
    sorted->setSourceModel(query.model());
    table->setModel(sorted);
    table->setSortingEnabled(true);
    auto* status = new QLabel(&window);
    auto* edit = new QPushButton(QStringLiteral("&Edit..."), &window);
    QObject::connect(&query, &orvoquery::QueryObject::errorOccurred, status, &QLabel::setText);
    QObject::connect(&query, &orvoquery::QueryObject::activeChanged, status,
                     [status](bool active) { status->setText(active ? QString() : QStringLiteral("Closed")); });
    QObject::connect(edit, &QPushButton::clicked, &window, [&query, &window] {
        // OK closes the query with its new text; it opens again here.
        if (query.edit(&window))
            query.open();
    });
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(table);
    layout->addWidget(status);
    layout->addWidget(edit);
    window.resize(640, 480);
    window.show();
    return application.exec();
}
