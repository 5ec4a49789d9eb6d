// SPDX-License-Identifier: GPL-3.0-or-later
// scripts/spdx on a small tree of its own: which files must carry the licence
// line, where the line goes, what --fix changes and what it never touches.
#include "tests/support/process.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using testing_support::readFile;
using testing_support::runProcess;
using testing_support::TempDir;

const std::string kScript = std::string(VANTACORV_SOURCE_DIR) + "/scripts/spdx";
const std::string kCpp = "// SPDX-License-Identifier: GPL-3.0-or-later\n";
const std::string kHash = "# SPDX-License-Identifier: GPL-3.0-or-later\n";

struct File {
    const char* path;
    std::string before;
    std::string after; // what --fix leaves; the same as before when it is left alone
};

// Sources without the line, with it, and files that are no sources or whose
// bytes tests rely on.
const std::vector<File> kTree = {
    {"app/a.cpp", "// What a does.\nint a;\n", kCpp + "// What a does.\nint a;\n"},
    {"app/empty.h", "", kCpp},
    {"app/b.h", kCpp + "#pragma once\n", kCpp + "#pragma once\n"},
    {"CMakeLists.txt", "project(x)\n", kHash + "project(x)\n"},
    {"cmake/Check.cmake", "# Checks.\n", kHash + "# Checks.\n"},
    {"scripts/run", "#!/usr/bin/env bash\necho run\n",
     "#!/usr/bin/env bash\n" + kHash + "echo run\n"},
    {"scripts/hook", "#!/bin/sh -e\n", "#!/bin/sh -e\n" + kHash},
    {"scripts/done", "#!/bin/sh\n" + kHash + "true\n", "#!/bin/sh\n" + kHash + "true\n"},
    {"tests/fuzz/firmware_corpus/seed.cpp", "int x;", "int x;"},
    {"tests/model/xml/fuzz_corpus/a1b2", "#!/bin/sh\n", "#!/bin/sh\n"},
    {"tests/model/xml/data/latin1.h", "\xe9t\xe9\n", "\xe9t\xe9\n"},
    {"docs/examples/notes.cmake", "x\n", "x\n"},
    {"README.md", "# Title\n", "# Title\n"},
    {"build/gen.cpp", "int g;\n", "int g;\n"},
    {"build-asan/gen.cpp", "int g;\n", "int g;\n"},
};

void writeTree(const TempDir& dir, const std::vector<File>& files) {
    for (const auto& f : files) {
        std::filesystem::create_directories(std::filesystem::path(dir.file(f.path)).parent_path());
        dir.write(f.path, f.before);
        if (f.before.rfind("#!", 0) == 0)
            std::filesystem::permissions(dir.file(f.path), std::filesystem::perms::owner_exec,
                                         std::filesystem::perm_options::add);
    }
}

testing_support::ProcessResult spdx(const std::string& mode, const TempDir& dir) {
    return runProcess({"/bin/bash", kScript, mode, dir.path()});
}

TEST(LicenceLines, CheckNamesEachSourceWithoutTheLineAndFixAddsItWhereItBelongs) {
    TempDir dir;
    writeTree(dir, kTree);

    const auto check = spdx("--check", dir);
    EXPECT_EQ(check.exitCode, 1) << check.out << check.err;
    for (const auto& f : kTree) {
        const bool named = check.err.find("  " + std::string(f.path) + "\n") != std::string::npos;
        EXPECT_EQ(named, f.before != f.after) << f.path << "\n" << check.err;
    }

    const auto fix = spdx("--fix", dir);
    EXPECT_EQ(fix.exitCode, 0) << fix.err;
    for (const auto& f : kTree) {
        EXPECT_EQ(readFile(dir.file(f.path)), f.after) << f.path;
        if (f.before.rfind("#!", 0) == 0) {
            struct stat st {};
            ASSERT_EQ(::stat(dir.file(f.path).c_str(), &st), 0);
            EXPECT_TRUE(st.st_mode & S_IXUSR) << f.path << " lost its executable bit";
        }
    }

    // A second run finds nothing to do.
    const auto again = spdx("--fix", dir);
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out.find("added"), std::string::npos) << again.out;
    const auto clean = spdx("--check", dir);
    EXPECT_EQ(clean.exitCode, 0) << clean.err;
    EXPECT_EQ(clean.err, "");
}

// A file with another licence line, or a script in a language the script does
// not know, is for a person to look at: both modes fail and leave it as it is.
TEST(LicenceLines, AnotherLicenceOrAnUnknownScriptIsLeftToAPerson) {
    TempDir dir;
    const std::vector<File> tree = {
        {"app/mit.cpp", "// SPDX-License-Identifier: MIT\nint m;\n", ""},
        {"scripts/tool", "#!/usr/bin/env python3\nprint(1)\n", ""},
        {"app/plain.cpp", "int p;\n", ""},
    };
    writeTree(dir, tree);
    for (const std::string mode : {"--check", "--fix"}) {
        const auto r = spdx(mode, dir);
        EXPECT_EQ(r.exitCode, 1) << mode;
        const auto byHand = r.err.find("by hand");
        ASSERT_NE(byHand, std::string::npos) << mode << ": " << r.err;
        EXPECT_NE(r.err.find("  app/mit.cpp\n", byHand), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("  scripts/tool\n", byHand), std::string::npos) << r.err;
        EXPECT_EQ(readFile(dir.file("app/mit.cpp")), tree[0].before);
        EXPECT_EQ(readFile(dir.file("scripts/tool")), tree[1].before);
    }
    // The plain source beside them was fixed all the same.
    EXPECT_EQ(readFile(dir.file("app/plain.cpp")), kCpp + "int p;\n");
}

TEST(LicenceLines, AnUnknownOptionIsAUsageError) {
    TempDir dir;
    const auto r = spdx("--fxi", dir);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("usage: scripts/spdx"), std::string::npos) << r.err;
}

} // namespace
