/*
 * Turns the compiled-in source directory into the source and asset paths.
 */
#include "TestPaths.h"

namespace brenlow::test {

QString sourceDir() { return QStringLiteral(BRENLOW_TEST_SOURCE_DIR); }
QString assetsDir() { return QStringLiteral(BRENLOW_TEST_SOURCE_DIR "/assets"); }

} // namespace brenlow::test
