// Paradox tables (".db") with their blob file (".mb"), read as a program
// opens them: by path, every row through the cursor. The input is written
// to a folder of its own first (see SplitFuzzBundle for the companion
// files).

#include "ParadoxReader.h"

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
    const QString path =
        FuzzFolder().Write(QStringLiteral(".db"), SplitFuzzBundle(data, size, {QStringLiteral(".mb")}));
    try {
        TParadoxReader reader(path);
        ReadAllRows(reader);
    } catch (const Exception& error) {
        Rejected(error);
    }
    return 0;
}
