// CSV tables (".csv"), read as a program opens them: by path, every row
// through the cursor. The input is written to a folder of its own first.

#include "CsvReader.h"

#include "Exception.h"
#include "FuzzSupport.h"

using namespace orvoquery;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitFuzzTarget();
    FuzzFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FuzzFolder().Write(QStringLiteral(".csv"), SplitFuzzBundle(data, size, {}));
    try {
        TCsvReader reader(path);
        ReadAllRows(reader);
    } catch (const Exception& error) {
        Rejected(error);
    }
    return 0;
}
