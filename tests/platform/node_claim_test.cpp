// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/hid_backend.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/process.h"

using platform::OpenError;
using platform::backend::NodeClaim;

namespace {

// The node is a plain empty file; acquire needs nothing more than a path it can open.
TEST(NodeClaim, ExclusiveUntilReleasedAlsoAcrossProcesses) {
    testing_support::TempDir dir;
    const std::string node = dir.file("hidraw-node");
    testing_support::writeFile(node, "");

    NodeClaim first;
    ASSERT_EQ(NodeClaim::acquire(node, first), OpenError::None);
    NodeClaim second;
    // A second claim in the same process is refused while the first is held.
    EXPECT_EQ(NodeClaim::acquire(node, second), OpenError::Busy);

    // Another process is refused while this one holds the node.
    const pid_t child = ::fork();
    // The child exits with _exit so that the forked copy skips the test framework's exit handlers;
    // its status carries the result back to the parent.
    if (child == 0) {
        NodeClaim theirs;
        ::_exit(NodeClaim::acquire(node, theirs) == OpenError::Busy ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Assigning an empty claim drops the held one, which frees the node for the next acquire.
    first = NodeClaim(); // released
    EXPECT_EQ(NodeClaim::acquire(node, second), OpenError::None);
}

TEST(NodeClaim, TellsMissingNodesAndMissingPermission) {
    testing_support::TempDir dir;
    NodeClaim claim;
    EXPECT_EQ(NodeClaim::acquire(dir.file("no-such-node"), claim), OpenError::NotFound);
    // Root ignores the file mode bits, so the Permission case is only checked for other users.
    if (::geteuid() != 0) { // root opens any file
        const std::string node = dir.file("locked");
        testing_support::writeFile(node, "");
        ::chmod(node.c_str(), 0400);
        // With mode 0400 the node exists but acquire must report Permission, not NotFound.
        EXPECT_EQ(NodeClaim::acquire(node, claim), OpenError::Permission);
    }
}

} // namespace
