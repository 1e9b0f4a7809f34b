// Semaphore misuse ends the process through hux_die with its message.

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "hux/semaphore.h"

namespace
{

// Provokes each fatal error inside EXPECT_DEATH, which runs the statement in a child process and
// matches its error output against a regular expression, so the test program itself lives on.
TEST(SemaphoreDeathTest, NullSemaphoreIsFatalForEveryOperation)
{
    EXPECT_DEATH(hux_sem_take(nullptr),
                 "assertion failed: 'sem != NULL': null semaphore passed to  hux_sem_take");
    EXPECT_DEATH(hux_sem_give(nullptr), "null semaphore passed to  hux_sem_give");
    EXPECT_DEATH(hux_sem_take_timeout(nullptr, 10),
                 "null semaphore passed to  hux_sem_take_timeout");
    EXPECT_DEATH(hux_sem_destroy(nullptr), "null semaphore passed to  hux_sem_destroy");
}

TEST(SemaphoreDeathTest, EventfdCreationFailureIsFatal)
{
    auto exhaust_descriptors_and_create = [] {
        struct rlimit none = {0, 0};
        // With a limit of zero no descriptor can be opened, so eventfd fails with EMFILE. The
        // limit is lowered only in the child.
        setrlimit(RLIMIT_NOFILE, &none);
        hux_sem_create_flags(0, HUX_SEM_F_EFD);
    };
    EXPECT_DEATH(exhaust_descriptors_and_create(), "eventfd\\(\\) failed - Too many open files");
}

} // namespace
