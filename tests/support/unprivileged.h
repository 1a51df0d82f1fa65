// Running a piece of a test as a user whom file permissions bind.
//
// Root passes every permission check, and CI runs the tests as root: a test about a file or
// directory that may not be read or written would then prove nothing. As root the work is done
// in a child process that has given up root for the user and group "nobody" (65534); as any
// other user it is done here, where the permissions already apply.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace sondrel::test {

inline constexpr unsigned kNobody = 65534;

// Runs `work` without root's rights and returns the text it returned; nothing when the child
// could not give up root, did not finish within `timeout` (it is then killed), or died. The
// paths the work uses must be reachable by "nobody" when the tests run as root.
std::optional<std::string> RunUnprivileged(
    const std::function<std::string()>& work,
    std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace sondrel::test
