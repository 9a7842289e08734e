#pragma once

// Sample tables damaged on purpose, for the tests of what the engine and
// the grid do with a file that cannot be read to its end.

#include "Session.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// Writes to Path a copy of the sample ORDERS.db whose first data block
// says it is the last: the header still counts every order, so the table
// is damaged past that block. Call through ASSERT_NO_FATAL_FAILURE.
inline void WriteOrdersEndingAfterTheirFirstBlock(const QString& path)
{
    ASSERT_TRUE(QFile::copy(orvoquery::SampleDataPath() + "/ORDERS.db", path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray head = file.read(0x10);
    const int headerSize = quint8(head[2]) | quint8(head[3]) << 8;
    const int blockSize = quint8(head[5]) * 1024;
    const int firstBlock = quint8(head[0x0E]) | quint8(head[0x0F]) << 8;
    ASSERT_TRUE(file.seek(headerSize + qint64(firstBlock - 1) * blockSize));
    ASSERT_EQ(file.write(QByteArray(2, '\0')), 2);
}
