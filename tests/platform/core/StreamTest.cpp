#include "Exception.h"
#include "Stream.h"

#include <QBuffer>

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace orvoquery;

TEST(StreamTest, IntegersAreLittleEndian)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TStream stream(buffer);
    stream.WriteInt32(358);
    stream.WriteInt32(-2);
    stream.WriteUInt16(0xABCD);
    stream.WriteByte(7);
    EXPECT_EQ(buffer.data().toHex(' '), "66 01 00 00 fe ff ff ff cd ab 07");

    buffer.seek(0);
    EXPECT_EQ(stream.ReadInt32(), 358);
    EXPECT_EQ(stream.ReadInt32(), -2);
    EXPECT_EQ(stream.ReadUInt16(), 0xABCD);
    EXPECT_EQ(stream.ReadByte(), 7);
    EXPECT_THROW(stream.ReadByte(), EReadError);
}

TEST(StreamTest, ShortReadsAndRefusedWritesRaise)
{
    QByteArray three("abc");
    QBuffer input(&three);
    input.open(QIODevice::ReadOnly);
    TStream in(input);
    EXPECT_THROW(in.ReadInt32(), EReadError);
    EXPECT_THROW(in.ReadBytes(1), EReadError) << "the failed read used up the rest";

    QBuffer closed;
    TStream out(closed);
    EXPECT_THROW(out.WriteByte(1), EWriteError);
    EXPECT_THROW(out.ReadByte(), EReadError);
}
