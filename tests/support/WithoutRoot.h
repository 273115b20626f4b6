// Runs a piece of a test in a child process that file permissions bind: as the user "nobody" when
// the tests run as root, as the same user otherwise.
#pragma once

#include <cstdio>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// body's result is the child's exit status; the answer is that status, 125 when the privileges could
// not be dropped, and -1 when the child did not end normally. GoogleTest failures inside body are
// printed by the child; body returns testing::Test::HasFailure() to pass them on.
inline int RunWithoutRoot(const std::function<int()>& body)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        int status = 125;
        const passwd* nobody = ::getpwnam("nobody");
        if (::geteuid() != 0 ||
            (nobody && ::setgroups(0, nullptr) == 0 && ::setgid(nobody->pw_gid) == 0 && ::setuid(nobody->pw_uid) == 0))
            status = body();
        std::fflush(nullptr);
        // No exit handlers: they belong to the parent's run.
        ::_exit(status);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace testsupport
