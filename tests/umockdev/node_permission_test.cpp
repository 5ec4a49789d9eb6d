// SPDX-License-Identifier: GPL-3.0-or-later
// A configuration node the user may not open: the command line and the
// program both say so and name the udev rule that grants it, instead of
// calling the keyboard absent or broken.
#include "tests/umockdev/bus_fixture.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace umockdev_test {
namespace {

constexpr const char* kNobody = "65534";

class NodePermission : public BusTest {
  protected:
    void SetUp() override {
        BusTest::SetUp();
        if (IsSkipped())
            return;
        // Only the node's owner may open it, as before the udev rule is
        // installed; a user who owns it is shut out altogether. Root opens
        // any node: as root the programs run as an unprivileged user, who
        // must still see the bus and its own folder.
        const bool root = ::geteuid() == 0;
        bus->setNodeMode(0, root ? 0600 : 0000);
        if (root) {
            if (::access("/usr/bin/setpriv", X_OK) != 0)
                GTEST_SKIP() << "SKIP: running as root and setpriv is missing: cannot open the "
                                "node as a user without permission";
            namespace fs = std::filesystem;
            fs::permissions(bus->rootDir(), fs::perms::owner_all | fs::perms::group_read |
                                                fs::perms::group_exec | fs::perms::others_read |
                                                fs::perms::others_exec);
            fs::permissions(dir.path(), fs::perms::all);
            // umockdev's preload connects to the node's ioctl socket even
            // when the open itself failed, and ends the process when it
            // cannot: the socket stays open to all, the node does not.
            fs::permissions(bus->rootDir() + "/ioctl" + kBusKeyboards[0].configNode,
                            fs::perms::all);
            asUser = {"/usr/bin/setpriv", std::string("--reuid=") + kNobody,
                      std::string("--regid=") + kNobody, "--clear-groups", "--"};
        }
    }

    testing_support::ProcessResult run(std::vector<std::string> argv) {
        argv.insert(argv.begin(), asUser.begin(), asUser.end());
        testing_support::Environment env = bus->environment();
        env.push_back({"HOME", dir.path()});
        env.push_back({"VANTACORV_SIM", ""});
        env.push_back({"VANTACORV_SIM_ONLY", ""});
        env.push_back({"DISPLAY", ""});
        env.push_back({"WAYLAND_DISPLAY", ""});
        return testing_support::runProcess(argv, env);
    }

    std::vector<std::string> asUser;
};

constexpr const char* kHint = "This user may not open the keyboard: install the udev rule "
                              "60-vantacorv.rules (the package puts it in /usr/lib/udev/rules.d), "
                              "then unplug the keyboard and plug it in again.";

TEST_F(NodePermission, TheCommandLineGivesTheHintAndItsExitCode) {
    const auto result = run({testing_support::binPath("vantacorv-cli"), "version"});
    EXPECT_EQ(result.exitCode, 5) << result.err;
    EXPECT_NE(result.err.find("(no permission to open the keyboard)"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(kHint), std::string::npos) << result.err;
    // The keyboard is still listed: it is there, only closed to this user.
    const auto list = run({testing_support::binPath("vantacorv-cli"), "list"});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_NE(list.out.find("/dev/hidraw1"), std::string::npos) << list.out;
}

TEST_F(NodePermission, TheProgramGivesTheHintAtStart) {
    const auto result =
        run({testing_support::binPath("vantacorv"), "--screenshot", dir.file("shot.png")});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("Keyboard has be occupied!"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(kHint), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("shot.png")));
}

} // namespace
} // namespace umockdev_test
