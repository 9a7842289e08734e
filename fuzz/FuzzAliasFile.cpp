// Alias files (TSession::LoadAliasFile), read from a file as the session
// reads the user's; every alias it yields is then looked up as the engine
// does. The input is written to a folder of its own first.

#include "Exception.h"
#include "FuzzSupport.h"
#include "Session.h"

using namespace orvoquery;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitFuzzTarget();
    FuzzFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = FuzzFolder().Write(QStringLiteral("aliases.ini"), bytes);
    TSession session;
    try {
        session.LoadAliasFile(path);
    } catch (const Exception& error) {
        Rejected(error);
        return 0;
    }
    // DBDEMOS is always there, whatever the file says.
    if (!session.IsAlias(QStringLiteral("DBDEMOS")))
        __builtin_trap();
    for (const QString& name : session.GetAliasNames()) {
        try {
            const TAliasInfo info = session.ResolveDatabase(name);
            (void)session.GetAliasDriverName(name);
            (void)info.Path();
        } catch (const Exception& error) {
            Rejected(error);
        }
    }
    return 0;
}
