// Linked into test programs that use the engine: they run with the drivers
// registered, as every program does at its start.

#include "BuiltInDrivers.h"

#include <gtest/gtest.h>

using namespace orvoquery;

namespace {

class TBuiltInDrivers : public testing::Environment {
public:
    void SetUp() override { RegisterBuiltInDrivers(); }
};

[[maybe_unused]] testing::Environment* const kDrivers = testing::AddGlobalTestEnvironment(new TBuiltInDrivers);

} // namespace
