#pragma once

#include "support/TestPaths.h"
#include "core/Registry.h"
#include "settings/LandingController.h"
#include "settings/Translations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brenlow::test {

inline QString sourceI18nDir() { return (brenlow::test::assetsDir() + QStringLiteral("/i18n")); }

// A fresh registry with the translations of the source tree and a settings
// controller, as start-up registers them.
class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        translations = &Registry::create<Translations>(sourceI18nDir());
        landing = &Registry::create<LandingController>();
    }

    Registry registry;
    Translations *translations = nullptr;
    LandingController *landing = nullptr;
};

// Language files written for one test.
class I18nDir {
public:
    void write(const QString &code, const QByteArray &json)
    {
        QFile file(QDir(m_dir.path()).filePath(code + QStringLiteral(".json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

} // namespace brenlow::test
