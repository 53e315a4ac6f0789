// The main of every test executable: GoogleTest's, with the test platform's own
// chatter taken out of the output, failing a process that selected no case
// (SelectedCases.h).

#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include "SelectedCases.h"

namespace {

QtMessageHandler g_previous = nullptr;

// Lines about the machine the tests run on, not about the code under test: the
// offscreen platform cannot pass a window's size limits on and says so at every
// top-level resize, and a container has no per-user runtime folder (Qt then
// uses one under /tmp). Everything else passes unchanged.
bool isPlatformChatter(const QString &message)
{
    return message == QLatin1String("This plugin does not support propagateSizeHints()") ||
           message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"));
}

void filter(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && isPlatformChatter(message))
        return;
    g_previous(type, context, message);
}

} // namespace

int main(int argc, char **argv)
{
    g_previous = qInstallMessageHandler(&filter);
    ::testing::InitGoogleTest(&argc, argv);
    return brenlow::test::runSelectedCases();
}
