#pragma once

// Reading a table file with its format's own library: the yardstick the
// engine's first queries are measured against.

#include <shapefil.h>

#include <QByteArray>

#include <cstring>

// Reads every field of every record of an xBase file with shapelib, as
// text; gives a sum of the lengths so that nothing is optimised away.
inline qint64 ReadXBaseWithShapelib(const QByteArray& fileName)
{
    qint64 sum = 0;
    DBFHandle dbf = DBFOpen(fileName.constData(), "rb");
    if (!dbf)
        return -1;
    const int records = DBFGetRecordCount(dbf);
    const int fields = DBFGetFieldCount(dbf);
    for (int r = 0; r < records; ++r) {
        for (int f = 0; f < fields; ++f)
            sum += qint64(std::strlen(DBFReadStringAttribute(dbf, r, f)));
    }
    DBFClose(dbf);
    return sum;
}
