#pragma once

#include "support/TestPaths.h"
#include "core/Registry.h"
#include "protocol/Strings.h"
#include "settings/LandingController.h"
#include "settings/Translations.h"

#include <gtest/gtest.h>

namespace brenlow::test {

// The string table is loaded once, as at start-up, from the source tree's
// assets; each test gets a fresh registry with English translations and the
// settings at their start values.
class ProtocolFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (Strings::isEmpty()) {
            ASSERT_TRUE(Strings::readJsonToDataMap(brenlow::test::assetsDir()));
        }
    }

    void SetUp() override
    {
        Registry::create<Translations>((brenlow::test::assetsDir() + QStringLiteral("/i18n")));
        landing = &Registry::create<LandingController>();
    }

    void useUnits(bool celsius, bool centimetres)
    {
        landing->setTemperatureUnitIsC(celsius);
        landing->setDistanceIsCm(centimetres);
    }

    Registry registry;
    LandingController *landing = nullptr;
};

} // namespace brenlow::test
