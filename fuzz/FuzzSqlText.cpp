// The local engine's scanner of quoted literals and bracketed names
// (ScanSQLReferences, and QuoteBracketedNames on top of it), over any text:
// it runs on SQL that users type and that query files carry.

#include "LocalSQL.h"

#include "FuzzSupport.h"

using namespace orvoquery;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitFuzzTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const bool brackets : {false, true}) {
        // References come in order, each inside the text, none overlapping.
        qsizetype done = 0;
        for (const TSQLReference& ref : ScanSQLReferences(sql, brackets)) {
            if (ref.Start < done || ref.End <= ref.Start || ref.End > sql.size() ||
                ref.Name.size() > ref.End - ref.Start)
                __builtin_trap();
            if (ref.Bracketed && !brackets)
                __builtin_trap();
            done = ref.End;
        }
        const QString quoted = QuoteBracketedNames(sql, brackets);
        if (!brackets && quoted != sql)
            __builtin_trap();
    }
    return 0;
}
