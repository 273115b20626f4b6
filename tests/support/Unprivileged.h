// Running test code as a user that file permissions bind: the tests may run as the super-user.
#pragma once

#include <functional>

namespace testsupport {

// For a child process: makes it the user "nobody" when the tests run as the super-user, and does nothing
// otherwise; false when the user cannot be changed. Empty when there is no such user.
std::function<bool()> AsUnprivilegedUser();

// Exit status of a child process that is made unprivileged and then runs body; kNotUnprivileged when the
// user could not be changed, -1 when the child did not exit normally.
inline constexpr int kNotUnprivileged = 126;
int RunUnprivileged(const std::function<bool()>& unprivileged, const std::function<int()>& body);

// The same as "nobody" (or as the current user when that is not the super-user). GoogleTest failures
// inside body are printed by the child; body returns testing::Test::HasFailure() to pass them on.
int RunWithoutRoot(const std::function<int()>& body);

} // namespace testsupport
