// SPDX-License-Identifier: GPL-3.0-or-later
// The udev rule the package installs: run by udev itself (udevadm test) on an
// emulated USB bus of the three keyboards and another maker's device, it
// gives the seat's user the configuration interface of each keyboard and
// nothing else; and the install check (scripts/check-udev-rule) turns down
// every way a rule could give more.
#include "tests/support/process.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testing_support::runProcess;

// kTestDir holds the udevadm helper and the recorded USB bus, kRule is the rule file the package
// installs, and kCheck is the install check that the UdevRuleCheck tests run.
const std::string kTestDir = VANTACORV_TEST_DIR;
const std::string kRule = VANTACORV_UDEV_RULE;
const std::string kCheck = VANTACORV_CHECK_UDEV_RULE;

// Properties udevadm gave each node, by node name, from the helper's
// "== <node>" sections of KEY=value lines.
std::map<std::string, std::map<std::string, std::string>> propertiesByNode(const std::string& out) {
    // Parses the helper's output. A "== hidraw1" line starts that node's map, and each later line
    // is split at its first '=', so "TAGS=:seat:uaccess:" sets nodes["hidraw1"]["TAGS"] to
    // ":seat:uaccess:". Lines before the first header are dropped while current is null. A
    // repeated header reuses the same map, and a repeated key keeps its last value.
    std::map<std::string, std::map<std::string, std::string>> nodes;
    std::map<std::string, std::string>* current = nullptr;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // rfind from position 0 is a prefix test: it only ever compares at the start of the line.
        if (line.rfind("== ", 0) == 0)
            current = &nodes[line.substr(3)];
        else if (const auto eq = line.find('='); current && eq != std::string::npos)
            (*current)[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return nodes;
}

// udev writes TAGS as a colon-separated list with a colon at each end, so searching for
// ":uaccess:" finds only the whole tag, never a longer tag that contains it.
bool hasTag(const std::string& tags, const std::string& tag) {
    return tags.find(":" + tag + ":") != std::string::npos;
}

// Only interface 01 of the three keyboards may get uaccess; the typing interfaces and both
// interfaces of the other maker's device, which shares product id 502b, must not.
TEST(UdevRuleInTestbed, GrantsTheConfigurationInterfacesOnly) {
    const struct {
        const char* node;
        bool granted;
        const char* what;
    } nodes[] = {
        {"hidraw0", false, "Vanta 502b, typing interface 00"},
        {"hidraw1", true, "Vanta 502b, configuration interface 01"},
        {"hidraw2", false, "Corv 512b, typing interface 00"},
        {"hidraw3", true, "Corv 512b, configuration interface 01"},
        {"hidraw4", false, "Vanta 522b, typing interface 00"},
        {"hidraw5", true, "Vanta 522b, configuration interface 01"},
        {"hidraw6", false, "another maker's 1d50:502b, interface 00"},
        {"hidraw7", false, "another maker's 1d50:502b, interface 01"},
    };
    // Arguments are the helper, the bus recording, the rule, then every node to report on, so one
    // udevadm run covers all eight nodes.
    std::vector<std::string> argv = {kTestDir + "/udevadm-test-in-testbed",
                                     kTestDir + "/usb_bus.umockdev", kRule};
    for (const auto& n : nodes)
        argv.push_back(n.node);
    const auto r = runProcess(argv, {}, 120000);
    // Exit code 77 is how the helper says udevadm cannot run here; it becomes a skip rather than a
    // failure.
    if (r.exitCode == 77)
        GTEST_SKIP() << "udevadm cannot run on a umockdev testbed on this machine: " << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const auto seen = propertiesByNode(r.out);
    for (const auto& n : nodes) {
        SCOPED_TRACE(std::string(n.node) + ", " + n.what);
        const auto it = seen.find(n.node);
        ASSERT_NE(it, seen.end()) << r.out;
        const auto& properties = it->second;
        // udevadm worked on this very node, so a missing tag means something.
        ASSERT_TRUE(properties.count("DEVPATH")) << r.out;
        // Checks that the section really belongs to this node's device path, so tags are not read
        // from another node's section.
        EXPECT_TRUE(properties.at("DEVPATH").ends_with(std::string("/hidraw/") + n.node));
        const auto tags = properties.find("TAGS");
        // A node with no TAGS line at all counts as not granted.
        const bool granted = tags != properties.end() && hasTag(tags->second, "uaccess");
        EXPECT_EQ(granted, n.granted) << (tags == properties.end() ? "no tags" : tags->second);
    }
}

// A rule of the shipped shape, line by line; the cases below change one thing.
const std::string kImport = R"(SUBSYSTEM=="hidraw", ATTRS{idVendor}=="0483", )"
                            R"(ATTRS{idProduct}=="502b|512b|522b", IMPORT{builtin}="usb_id")"
                            "\n";
// kImport runs the usb_id builtin, which sets the ENV{ID_...} properties that kTag matches on.
// That is why kTag must come after kImport, and why the interface number is matched through ENV
// rather than a parent attribute.
const std::string kTag = R"(SUBSYSTEM=="hidraw", ENV{ID_VENDOR_ID}=="0483", )"
                         R"(ENV{ID_MODEL_ID}=="502b|512b|522b", ENV{ID_USB_INTERFACE_NUM}=="01", )"
                         R"(TAG+="uaccess")"
                         "\n";

// Each call writes the text to a fresh folder under the shipped file name, so no case sees another
// case's file.
testing_support::ProcessResult checkRule(const std::string& text) {
    testing_support::TempDir dir;
    return runProcess({kCheck, dir.write("60-vantacorv.rules", text).string()});
}

// Replaces only the first match. When the text is missing, the test records a failure and the line
// comes back unchanged, so a mistyped case is reported instead of quietly checking the unchanged
// line.
std::string with(const std::string& line, const std::string& from, const std::string& to) {
    std::string changed = line;
    const auto at = changed.find(from);
    EXPECT_NE(at, std::string::npos) << from << " in " << line;
    return at == std::string::npos ? changed : changed.replace(at, from.size(), to);
}

TEST(UdevRuleCheck, PassesTheShippedRuleAndOneOfItsShape) {
    const auto shipped = runProcess({kCheck, kRule});
    EXPECT_EQ(shipped.exitCode, 0) << shipped.err;
    // Comment lines, a blank line and an indented comment around the two rule lines must not
    // change the verdict.
    const auto r = checkRule("# a comment\n\n" + kImport + "  # another\n" + kTag);
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

// Each case differs from the shipped shape in one respect. For example, "another product" widens
// ID_MODEL_ID to 502b|512b|522b|5f2b, and the check must refuse the rule and name 5f2b.
TEST(UdevRuleCheck, TurnsDownEveryRuleThatGrantsMoreOrMissesAKeyboard) {
    const auto tagWith = [](const std::string& from, const std::string& to) {
        return with(kTag, from, to);
    };
    const struct {
        const char* what;
        std::string rule;
        const char* reason; // in the check's message
    } cases[] = {
        {"every interface of each product, by the device's attributes alone",
         R"(SUBSYSTEM=="hidraw", ATTRS{idVendor}=="0483", ATTRS{idProduct}=="502b", TAG+="uaccess")"
         "\n",
         "without restricting it to interface 01"},
        {"the typing interface", kImport + tagWith("NUM}==\"01\"", "NUM}==\"00\""),
         "without restricting it to interface 01"},
        {"any interface by a pattern", kImport + tagWith("NUM}==\"01\"", "NUM}==\"0*\""),
         "without restricting it to interface 01"},
        {"any interface but the typing one", kImport + tagWith("NUM}==\"01\"", "NUM}!=\"00\""),
         "no use for"},
        {"no interface asked for", kImport + tagWith(R"(, ENV{ID_USB_INTERFACE_NUM}=="01")", ""),
         "without restricting it to interface 01"},
        {"a second line that tags every interface",
         kImport + kTag + tagWith(R"(, ENV{ID_USB_INTERFACE_NUM}=="01")", ""),
         "without restricting it to interface 01"},
        {"the interface by a parent's attribute",
         kImport +
             tagWith(R"(ENV{ID_USB_INTERFACE_NUM}=="01")", R"(ATTRS{bInterfaceNumber}=="01")"),
         "no use for"},
        {"another vendor", kImport + tagWith("\"0483\"", "\"1d50\""), "another vendor (1d50)"},
        {"no vendor", kImport + tagWith(R"(ENV{ID_VENDOR_ID}=="0483", )", ""), "names no vendor"},
        {"another product", kImport + tagWith("522b\"", "522b|5f2b\""), "another product (5f2b)"},
        {"usb_id run for another product", with(kImport, "522b\"", "522b|5f2b\"") + kTag,
         "another product (5f2b)"},
        {"usb_id run for another vendor's devices", with(kImport, "\"0483\"", "\"1d50\"") + kTag,
         "another vendor (1d50)"},
        {"the tag before usb_id has run", kTag + kImport, "tags 502b before usb_id"},
        {"any product", kImport + tagWith(R"(ENV{ID_MODEL_ID}=="502b|512b|522b", )", ""),
         "names no product"},
        {"a mode", kImport + tagWith(R"(TAG+="uaccess")", R"(TAG+="uaccess", MODE="0666")"),
         "mode, group or owner"},
        {"a group", kImport + tagWith(R"(TAG+="uaccess")", R"(TAG+="uaccess", GROUP="plugdev")"),
         "mode, group or owner"},
        {"any subsystem", kImport + tagWith(R"(SUBSYSTEM=="hidraw", )", ""),
         "not limited to hidraw"},
        {"the import and the tag on one line",
         tagWith(R"(TAG+="uaccess")", R"(IMPORT{builtin}="usb_id", TAG+="uaccess")"),
         "imports usb_id and tags at once"},
        {"a jump past the checks",
         "GOTO=\"vantacorv_tag\"\n" + kImport + "LABEL=\"vantacorv_tag\"\n" + kTag, "no use for"},
        {"a product left without access", kImport + tagWith("|522b\"", "\""),
         "never tags product 522b"},
        {"nothing at all", "# only a comment\n", "no lines"},
    };
    // Every case must fail with exit code 1, and the check's error output must contain that case's
    // reason, so a rule refused for some unrelated reason does not count.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = checkRule(c.rule);
        EXPECT_EQ(r.exitCode, 1) << c.rule;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
}

} // namespace
