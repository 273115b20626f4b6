/*
 * Forks a child that, when running as root, becomes the user nobody before running a test body,
 * and passes the body's result back as the child's exit status.
 */
#include "support/Unprivileged.h"

#include <cstdio>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

std::function<bool()> AsUnprivilegedUser()
{
    if (::geteuid() != 0)
        return [] { return true; };
    // Looked up here: after fork only plain system calls are safe.
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr)
        return nullptr;
    // The ids are copied out because getpwnam's result may be overwritten by later lookups; groups
    // and gid are dropped before uid, since dropping uid first removes the right to change them.
    return [uid = nobody->pw_uid, gid = nobody->pw_gid] {
        return ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
    };
}

int RunUnprivileged(const std::function<bool()>& unprivileged, const std::function<int()>& body)
{
    // Flushing before fork keeps buffered output from being written twice, once by each process.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int status = unprivileged() ? body() : kNotUnprivileged;
        std::fflush(nullptr);
        // No exit handlers: they belong to the parent's run.
        ::_exit(status);
    }
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        return WEXITSTATUS(status);
    return -1;
}

int RunWithoutRoot(const std::function<int()>& body)
{
    const auto unprivileged = AsUnprivilegedUser();
    return unprivileged ? RunUnprivileged(unprivileged, body) : kNotUnprivileged;
}

} // namespace testsupport
