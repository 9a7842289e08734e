#include "Stream.h"

#include "Exception.h"

#include <QtEndian>

using namespace orvoquery;

void TStream::ReadBuffer(void* buffer, qint64 count)
{
    char* at = static_cast<char*>(buffer);
    while (count > 0) {
        const qint64 got = FDevice.read(at, count);
        if (got <= 0)
            throw EReadError();
        at += got;
        count -= got;
    }
}

void TStream::WriteBuffer(const void* buffer, qint64 count)
{
    const char* at = static_cast<const char*>(buffer);
    while (count > 0) {
        const qint64 put = FDevice.write(at, count);
        if (put <= 0)
            throw EWriteError();
        at += put;
        count -= put;
    }
}

quint8 TStream::ReadByte()
{
    quint8 value = 0;
    ReadBuffer(&value, 1);
    return value;
}

quint16 TStream::ReadUInt16()
{
    uchar bytes[2];
    ReadBuffer(bytes, 2);
    return qFromLittleEndian<quint16>(bytes);
}

qint32 TStream::ReadInt32()
{
    uchar bytes[4];
    ReadBuffer(bytes, 4);
    return qFromLittleEndian<qint32>(bytes);
}

QByteArray TStream::ReadBytes(qint64 count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    ReadBuffer(bytes.data(), count);
    return bytes;
}

void TStream::WriteByte(quint8 value)
{
    WriteBuffer(&value, 1);
}

void TStream::WriteUInt16(quint16 value)
{
    uchar bytes[2];
    qToLittleEndian(value, bytes);
    WriteBuffer(bytes, 2);
}

void TStream::WriteInt32(qint32 value)
{
    uchar bytes[4];
    qToLittleEndian(value, bytes);
    WriteBuffer(bytes, 4);
}

void TStream::WriteBytes(const QByteArray& bytes)
{
    WriteBuffer(bytes.constData(), bytes.size());
}
