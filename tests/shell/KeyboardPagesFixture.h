#pragma once

// The shell with an experiment on the data-logging page and a device at rest,
// for tests that walk the pages with the keyboard: each starts from the home
// page with nothing open.

#include "datalogging/screens/ScreensFixture.h"

#include "protocol/CommonFunctions.h"
#include "support/UserInput.h"

#include <QApplication>

namespace brenlow::test {

class KeyboardPagesFixture : public ScreensFixture {
protected:
    void SetUp() override
    {
        ScreensFixture::SetUp();
        Registry::put<BlockEditor>(std::make_unique<FakeBlockEditor>());
        baseData();
        samples(12);
        device->setOnlineRate(CommonFunctions::getRate("02"));
        device->setOnlineSamples(100);
        device->setMainMode(QStringLiteral("00"));
    }

    void settle()
    {
        for (int i = 0; i < 10; ++i) {
            scheduler->advance(50);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Back to the home page with nothing open.
    void home()
    {
        for (int i = 0; i < 3 && (shell->router().depth() > 1 || QApplication::activePopupWidget()); ++i)
            pressKey(root.get(), Qt::Key_Escape);
        while (shell->router().depth() > 1)
            shell->router().pop();
        dataLogging->resetAllModals();
        settle();
    }
};

} // namespace brenlow::test
