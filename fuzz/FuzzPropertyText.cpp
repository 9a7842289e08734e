// Stored properties as text (ReadComponentText) read into a query, the way
// a program restores a configured component. The session refuses to run
// SQL, so "Active = true" goes as far as opening and no further. Text that
// reads must write text that reads back to the same text.

#include "Exception.h"
#include "FuzzSupport.h"
#include "OrvoQuery.h"
#include "PropertyText.h"

#include <cstdio>

using namespace orvoquery;

namespace {

TFuzzSession* FuzzSession = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitFuzzTarget();
    FuzzSession = new TFuzzSession;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    TOrvoQuery query;
    query.SetDBSession(FuzzSession);
    try {
        ReadComponentText(text, query);
    } catch (const Exception& error) {
        Rejected(error);
        return 0;
    }
    const QString once = WriteComponentText(query);
    TOrvoQuery again;
    again.SetDBSession(FuzzSession);
    try {
        ReadComponentText(once, again);
    } catch (const Exception& error) {
        fprintf(stderr, "written text does not read back: %s\n", error.what());
        __builtin_trap();
    }
    if (WriteComponentText(again) != once)
        __builtin_trap();
    return 0;
}
