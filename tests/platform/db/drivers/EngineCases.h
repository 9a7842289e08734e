#pragma once

// Cases run once per engine: the local engine over the SQLite alias SALES
// (EngineFixture's) and a PostgreSQL server under the alias PG, skipped
// when no test server is configured.

#include "EngineFixture.h"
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
        }
    }

    const TCase& Case() const { return std::get<1>(this->GetParam()); }

    QString Database;
};

// Each case on both engines, named "SALES_Name" and "PG_Name".
#define OQ_INSTANTIATE_ENGINE_CASES(Suite, Cases)                                                                   \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, testing::Combine(testing::Values("SALES", "PG"), testing::ValuesIn(Cases)), \
                             [](const auto& info) {                                                                  \
                                 return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).Name;   \
                             })
