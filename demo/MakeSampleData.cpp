// Writes the sample tables of the DBDEMOS alias into a folder, or, given
// row counts, CUSTOMER and ORDERS tables of that size for benchmarks.
//   oqsampledata FOLDER
//   oqsampledata FOLDER CUSTOMERS ORDERS [paradox|xbase]

#include "Exception.h"
#include "SampleData.h"

#include <QString>

#include <cstdio>

using namespace orvoquery;

int main(int argc, char* argv[])
{
    if (argc != 2 && argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: oqsampledata FOLDER [CUSTOMERS ORDERS [paradox|xbase|csv]]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    try {
        if (argc == 2) {
            WriteSampleData(folder);
        } else {
            const int customers = StrToInt(QString::fromLocal8Bit(argv[2]));
            const int orders = StrToInt(QString::fromLocal8Bit(argv[3]));
            const QString kind = argc == 5 ? QString::fromLocal8Bit(argv[4]) : QString();
            const TSampleFormat format = kind == QLatin1String("paradox") ? TSampleFormat::Paradox
                                         : kind == QLatin1String("csv")   ? TSampleFormat::Csv
                                                                          : TSampleFormat::XBase;
            if (customers < 1 || orders < 0) {
                std::fprintf(stderr, "oqsampledata: CUSTOMERS must be at least 1, ORDERS at least 0\n");
                return 2;
            }
            WriteOrdersData(folder, customers, orders, format);
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
