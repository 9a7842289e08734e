// Query definition files (".oqf") as LoadFromFile reads them: the stream
// reader, then the SQL the loaded definition writes. A file that loads must
// save and load again to the same bytes.

#include "Exception.h"
#include "FuzzSupport.h"
#include "OrvoQuery.h"
#include "Stream.h"

#include <QBuffer>

using namespace orvoquery;

namespace {

TFuzzSession* FuzzSession = nullptr;

QByteArray Saved(TOrvoQuery& query)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TStream stream(buffer);
    query.SaveToStream(stream);
    return bytes;
}

bool Load(TOrvoQuery& query, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TStream stream(buffer);
    return query.LoadFromStream(stream);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitFuzzTarget();
    FuzzSession = new TFuzzSession;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TOrvoQuery query;
    query.SetDBSession(FuzzSession);
    try {
        if (!Load(query, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
            return 0;
        query.UpdateSQL();
    } catch (const Exception& error) {
        Rejected(error);
        return 0;
    }
    const QByteArray once = Saved(query);
    TOrvoQuery again;
    again.SetDBSession(FuzzSession);
    if (!Load(again, once) || Saved(again) != once)
        __builtin_trap();
    return 0;
}
