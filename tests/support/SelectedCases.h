#pragma once

// RUN_ALL_TESTS() for every test executable's main, failing a process that
// selected no case: a shard beyond the last case, a filter that names no case
// (a renamed or misspelt case given its own process) or an executable whose
// sources hold none would otherwise pass without testing anything. Listing the
// cases (--gtest_list_tests, as ctest's discovery does) runs none and is not
// such a fault.

#include <cstdio>

#include <gtest/gtest.h>

namespace brenlow::test {

inline int runSelectedCases()
{
    const int status = RUN_ALL_TESTS();
    if (GTEST_FLAG_GET(list_tests))
        return status;
    if (::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "No test case selected: the filter or the shard matches none of this executable's "
                             "cases, so this process tested nothing.\n");
        return 1;
    }
    return status;
}

} // namespace brenlow::test
