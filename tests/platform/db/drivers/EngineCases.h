#pragma once

// Cases run once per engine: the local engine over the SQLite alias SALES
// (EngineFixture's), a PostgreSQL server under the alias PG, and a MariaDB
// server under the alias MDB and through ODBC under ODBC; each server's
// cases are skipped when no test server is configured.

#include "EngineFixture.h"
#include "MariaDBTestData.h"
#include "PostgresTestData.h"
#include "PostgresTestServer.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

template <typename TCase>
class EngineCasesTest : public EngineFixture, public testing::WithParamInterface<std::tuple<const char*, TCase>> {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        Database = std::get<0>(this->GetParam());
        if (Database == QLatin1String("PG")) {
            if (ServerParams().isEmpty())
                GTEST_SKIP() << "no test server: OQ_TEST_PG_HOST, _PORT, _DATABASE and _USER are not set";
            MakeTestData();
            Session.AddAlias("PG", "POSTGRESQL", ServerParams());
        } else if (Database == QLatin1String("MDB") || Database == QLatin1String("ODBC")) {
            if (MariaDBParams().isEmpty())
                GTEST_SKIP() << "no MariaDB test server: OQ_TEST_MARIADB_HOST, _PORT, _DATABASE and _USER are not set";
            MakeMariaDBTestData();
            if (Database == QLatin1String("MDB"))
                Session.AddAlias("MDB", "MARIADB", MariaDBParams());
            else
                Session.AddAlias("ODBC", "ODBC", OdbcParams());
        }
    }

    const TCase& Case() const { return std::get<1>(this->GetParam()); }

    QString Database;
};

// Each case on every engine, named "SALES_Name", "PG_Name" and so on.
#define OQ_INSTANTIATE_ENGINE_CASES(Suite, Cases)                                                                   \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                                         \
                             testing::Combine(testing::Values("SALES", "PG", "MDB", "ODBC"), testing::ValuesIn(Cases)), \
                             [](const auto& info) {                                                                  \
                                 return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).Name;   \
                             })
