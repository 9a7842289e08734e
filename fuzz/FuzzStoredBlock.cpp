// The "Data" values of the six stored record lists, as the property reader
// hands them to TOQList::ReadData: the input is one or more values back to
// back, each read by the list whose record size it names. The lists then
// write their SQL, which reads every record field. A list that reads must
// write the same bytes again.

#include "Exception.h"
#include "FuzzSupport.h"
#include "OrvoQuery.h"
#include "Stream.h"
#include "StringList.h"

#include <QBuffer>
#include <QtEndian>

using namespace orvoquery;

namespace {

TFuzzSession* FuzzSession = nullptr;

QByteArray Written(const TOQList& list)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TStream stream(buffer);
    list.WriteData(stream);
    return bytes;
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
    TOQList* lists[] = {&query.OQTables(), &query.OQTableLinks(), &query.OQFields(),
                        &query.OQCriterias(), &query.OQGroups(), &query.OQSorts()};
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TStream stream(buffer);
    try {
        while (!buffer.atEnd()) {
            // A size that fits no list goes to the first, which refuses it.
            TOQList* target = lists[0];
            const QByteArray head = buffer.peek(4);
            if (head.size() == 4) {
                const qint32 recordSize = qFromLittleEndian<qint32>(head.constData());
                for (TOQList* list : lists) {
                    if (list->Size() == recordSize)
                        target = list;
                }
            }
            target->ReadData(stream);
            QByteArray written = Written(*target);
            TOQList copy(target->Size());
            QBuffer copyBuffer(&written);
            copyBuffer.open(QIODevice::ReadOnly);
            TStream copyStream(copyBuffer);
            copy.ReadData(copyStream);
            if (copy.Count() != target->Count() || Written(copy) != written)
                __builtin_trap();
        }
    } catch (const Exception& error) {
        Rejected(error);
    }
    try {
        TStringList lines;
        query.WriteSQL(lines);
    } catch (const Exception& error) {
        Rejected(error);
    }
    return 0;
}
