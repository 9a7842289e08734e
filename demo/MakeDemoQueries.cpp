// Writes the demo's query files into the folder given as the only argument.

#include "DemoQueries.h"
#include "Exception.h"
#include "OrvoQuery.h"

#include <QDir>

#include <cstdio>

using namespace orvoquery;

int main(int argc, char* argv[])
{
    // Anything but exactly one argument prints the usage and exits with 2, which keeps it apart
    // from 1, the code for a failed build or save.
    if (argc != 2) {
        std::fprintf(stderr, "usage: oqdemoqueries FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // Each entry pairs an output file name with the function that fills a fresh query, so adding a
    // query file takes one more row.
    const struct {
        const char* FileName;
        void (*Build)(TOrvoQuery&);
    } files[] = {
        {"OrderList.oqf", BuildOrderList},
        {"OrderUS.oqf", BuildOrderUS},
        {"OrderUS5000.oqf", BuildOrderUS5000},
    };
    try {
        for (const auto& file : files) {
            // A new query for each file means no builder starts from another builder's settings.
            TOrvoQuery query;
            file.Build(query);
            query.SaveToFile(folder.filePath(QString::fromLatin1(file.FileName)));
        }
    } catch (const Exception& e) {
        // The first failure ends the run, and files saved before it are not removed.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
