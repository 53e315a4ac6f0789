#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

// The test rule in cmake/BrenlowHelpers.cmake gives every case its variables;
// all of them must arrive, not only the first.
TEST(TestEnvironment, EveryVariableReachesTheCase)
{
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray("offscreen"));
    EXPECT_EQ(qgetenv("TZ"), QByteArray("UTC"));
    EXPECT_EQ(qgetenv("LANG"), QByteArray("C.UTF-8"));
}
