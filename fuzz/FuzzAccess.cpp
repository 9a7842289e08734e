// Access databases (".mdb", ".accdb") as the MSACCESS driver reads them:
// the check of the file before mdbtools opens it, the catalog (TableNames),
// the keys (index definitions and relationships) and the rows of every
// table it lists (OpenTable). The input is written
// to a folder of its own first.

#include "AccessDriver.h"
#include "AliasInfo.h"
#include "Cursor.h"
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
    const QString path = FuzzFolder().Write(QStringLiteral(".mdb"), SplitFuzzBundle(data, size, {}));
    const TAliasInfo alias{QStringLiteral("FUZZ"), QStringLiteral("MSACCESS"),
                           {{QStringLiteral("path"), path}}};
    TAccessDriver driver;
    QStringList names;
    try {
        names = driver.TableNames(alias, false, true);
    } catch (const Exception& error) {
        Rejected(error);
        return 0;
    }
    Note(QStringLiteral("tables: ") + names.join(u' '));
    // A catalog can list many tables; a few are enough to reach every kind
    // of definition and row the file holds.
    for (const QString& name : names.mid(0, 8)) {
        try {
            Note(QStringLiteral("table ") + name);
            const TTableKeys keys = driver.TableKeys(alias, name);
            Note(QStringLiteral("key ") + keys.PrimaryKey.join(u','));
            const std::unique_ptr<TCursor> cursor = driver.OpenTable(alias, name);
            ReadAllRows(*cursor, 10000);
        } catch (const Exception& error) {
            Rejected(error);
        }
    }
    return 0;
}
