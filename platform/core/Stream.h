#pragma once

#include <QByteArray>
#include <QIODevice>

#include <cstdint>

// Exact, little-endian reading and writing on any QIODevice (a file, a memory
// buffer). A read that cannot deliver every byte asked for raises EReadError;
// a write that is not taken whole raises EWriteError. Nothing is buffered
// here: the device is used as it is.
class TStream {
public:
    explicit TStream(QIODevice& device) : FDevice(device) {}

    QIODevice& Device() { return FDevice; }

    void ReadBuffer(void* buffer, qint64 count);
    void WriteBuffer(const void* buffer, qint64 count);

    quint8 ReadByte();
    quint16 ReadUInt16();
    qint32 ReadInt32();
    // Exactly Count bytes.
    QByteArray ReadBytes(qint64 count);

    void WriteByte(quint8 value);
    void WriteUInt16(quint16 value);
    void WriteInt32(qint32 value);
    void WriteBytes(const QByteArray& bytes);

private:
    QIODevice& FDevice;
};
