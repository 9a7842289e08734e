#pragma once

#include "Session.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A session over its own alias file in a temporary folder, with a SQLite
// database SALES (CUSTOMER, ORDERS) made by the test itself.
class EngineFixture : public testing::Test {
protected:
    void SetUp() override;

    // Writes Text as the alias file and loads it into the session.
    void UseAliasFile(const QString& text);
    // Runs SQL on the SALES database, for building test data.
    void ExecOnSales(const QString& sql);

    QTemporaryDir Dir;
    QString SalesFile;
    TSession Session;
};
