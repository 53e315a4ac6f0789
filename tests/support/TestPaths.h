#pragma once

#include <QString>

namespace brenlow::test {

// The source tree and its assets, for tests that read the shipped files. Kept in
// one translation unit so that the paths of a checkout never reach the other
// test sources (their compiled objects stay the same in every checkout).
QString sourceDir();
QString assetsDir();

} // namespace brenlow::test
