// SPDX-License-Identifier: GPL-3.0-or-later
// What the package tells the desktop: the profile file type, as the desktop's
// file type database builds it and finds files by, and the desktop entry that
// a double-clicked profile starts the program with.
#include "tests/support/process.h"

#include <QFile>
#include <QImage>
#include <QMimeDatabase>
#include <QStringList>
#include <QXmlStreamReader>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace {

using testing_support::binPath;
using testing_support::onPath;
using testing_support::readFile;
using testing_support::runProcess;
using testing_support::TempDir;

// The type the package's file type database defines.
QString definedType() {
    QFile file(VANTACORV_MIME_XML);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("mime-type"))
            return xml.attributes().value("type").toString();
        if (xml.name() != QLatin1String("mime-info"))
            xml.skipCurrentElement();
    }
    return {};
}

// The value of a key of the desktop entry's main group.
std::string entryValue(const std::string& key) {
    std::istringstream lines(readFile(VANTACORV_DESKTOP_ENTRY));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return {};
}

TEST(DesktopFileType, TheDatabaseFindsAProfileByItsNameAndByItsContent) {
    const std::string update = onPath("update-mime-database");
    const std::filesystem::path common = "/usr/share/mime/packages/freedesktop.org.xml";
    if (update.empty() || !std::filesystem::exists(common))
        GTEST_SKIP() << "update-mime-database and its types (shared-mime-info) are not installed";
    // One database of the desktop's common types and the package's, as an
    // installed package makes it, and nothing else: this process reads it.
    TempDir dir;
    const std::filesystem::path mime = dir.folder() / "share/mime";
    std::filesystem::create_directories(mime / "packages");
    std::filesystem::copy_file(common, mime / "packages/freedesktop.org.xml");
    std::filesystem::copy_file(VANTACORV_MIME_XML, mime / "packages/vantacorv.xml");
    ::setenv("XDG_DATA_DIRS", dir.file("share").c_str(), 1);
    ::setenv("XDG_DATA_HOME", dir.file("home").c_str(), 1);
    const auto built = runProcess({update, mime.string()});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    EXPECT_EQ(built.out + built.err, "") << "the database took the file with complaints";

    const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForName(definedType());
    ASSERT_TRUE(type.isValid()) << definedType().toStdString();
    EXPECT_TRUE(type.inherits("application/xml"));

    const std::string profile = readFile(VANTACORV_EXAMPLE_PROFILE);
    const struct {
        const char* name;
        std::string content;
        bool isProfile;
    } files[] = {
        {"gaming.pro", profile, true},
        {"begun.pro", "<?xml version=\"1.0\"?>\n", true},
        {"renamed-without-extension", profile, true},
        {"written-by-hand", "<?xml version=\"1.0\"?>\n<!-- mine -->\n<VantaCorv/>\n", true},
        {"other-document", "<?xml version=\"1.0\"?>\n<settings><corv/></settings>\n", false},
        {"notes", "VantaCorv profiles live in ~/Documents\n", false},
    };
    for (const auto& f : files) {
        const auto path = dir.write(f.name, f.content);
        const QString found = db.mimeTypeForFile(QString::fromStdString(path.string())).name();
        EXPECT_EQ(found == type.name(), f.isProfile) << f.name << ": " << found.toStdString();
    }
}

TEST(DesktopEntry, PassesTheDesktopsValidator) {
    const std::string validate = onPath("desktop-file-validate");
    if (validate.empty())
        GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) is not installed";
    const auto r = runProcess({validate, VANTACORV_DESKTOP_ENTRY});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out + r.err, "");
}

// The entry claims the profile type and starts the program as the desktop
// would for a double-clicked profile: with %f replaced by its path.
TEST(DesktopEntry, ADoubleClickedProfileOpensInTheProgram) {
    std::string types = ";" + entryValue("MimeType");
    EXPECT_NE(types.find(";" + definedType().toStdString() + ";"), std::string::npos) << types;

    TempDir dir;
    const std::string profile = VANTACORV_EXAMPLE_PROFILE;
    std::vector<std::string> argv;
    int files = 0;
    std::istringstream exec(entryValue("Exec"));
    for (std::string word; exec >> word;) {
        if (word == "%f") {
            word = profile;
            ++files;
        } else if (argv.empty()) {
            word = binPath(word);
        }
        argv.push_back(word);
    }
    ASSERT_EQ(files, 1) << entryValue("Exec");
    const testing_support::Environment offscreen = {{"QT_QPA_PLATFORM", "offscreen"}};
    const auto shot = [&](std::vector<std::string> args, const std::string& name) {
        args.insert(args.end(),
                    {"--simulate", "vanta", "--lang", "en-US", "--screenshot", dir.file(name)});
        const auto r = runProcess(args, offscreen);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return QImage(QString::fromStdString(dir.file(name)));
    };
    const QImage launched = shot(argv, "launched.png");
    ASSERT_FALSE(launched.isNull());
    EXPECT_EQ(launched, shot({binPath("vantacorv"), "--profile", profile}, "opened.png"));
    EXPECT_NE(launched, shot({binPath("vantacorv")}, "plain.png"));
}

} // namespace
