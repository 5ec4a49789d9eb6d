// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's profiles as documents: the title that names the open one,
// the profiles it opens from a drop and from the recent list, and the list
// itself, kept over runs.
#include "mainwindow/TavoDlg.h"

#include "mainwindow/DocumentTitle.h"
#include "model/TavoModel.h"
#include "platform/native_path.h"
#include "platform/shown_text.h"
#include "shell/ShownNames.h"
#include "shell/TavoApp.h"
#include "shell/UserSettings.h"
#include "widgets/Bilingual.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <sys/stat.h>

namespace shell {

namespace {

const Bilingual kReplaceQuestion{
    L"프로필에 저장하지 않은 변경 사항이 있습니다. 변경 사항을 버리고 다음 프로필을 "
    L"여시겠습니까?",
    L"The configuration has changes that are not saved in a profile. Discard them and open "
    L"this profile?"};
const Bilingual kRecentGone{
    L"프로필이 더 이상 없습니다. 최근 프로필 목록에서 뺐습니다.",
    L"The profile is no longer there; it was taken off the recent profiles."};
constexpr Bilingual kRecentMenu{L"최근 프로필", L"Recent profiles"};
constexpr Bilingual kNoRecent{L"(없음)", L"(none)"};
constexpr Bilingual kNoRecentYet{
    L"최근 프로필이 아직 없습니다. 프로필을 열거나 저장하면 여기에 남습니다.",
    L"There is no recent profile yet: profiles you open or save are "
    L"kept here."};

// The path of a file URL of this computer as the bytes it names: the URL's
// path percent-decoded. (The URL's text form would put U+FFFD in place of
// bytes that are not UTF-8, naming another file.) Empty for anything else.
std::string localPathOf(const QUrl& url) {
    if (!url.isLocalFile() || !(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
        return {};
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

// Whether the name of path ends in the profile extension, in any case.
bool hasProfileExtension(const std::string& path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.size() - dot != 4)
        return false;
    std::string extension = name.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension == "pro";
}

// The one regular file with the profile extension that a drag carries from
// this computer; empty for anything else.
std::string draggedProfile(const QMimeData* data) {
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const std::string path = localPathOf(data->urls().front());
    struct stat info {};
    if (path.empty() || !hasProfileExtension(path) || ::stat(path.c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode))
        return {};
    return path;
}

// A path with its folder made absolute, as bytes.
std::string absolutePath(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().native();
}

// "name — folder", as the recent profiles list shows a path.
QString recentEntryText(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    return QString::fromStdWString(platform::shownText(platform::widePath(name)) + L" — " +
                                   platform::shownText(platform::widePath(folder)));
}

// Whether another window of the program is open over this one: the
// configuration is then that window's to change.
bool anotherWindowOver(const QWidget* window) {
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != window;
}

} // namespace

void CTavoDlg::showDocumentTitle() {
    const QString title = QString::fromStdWString(documentTitle(
        g_model.profilePath, g_model.differsFromProfile(), caption(), g_model.language));
    if (title != windowTitle())
        setWindowTitle(title);
}

void CTavoDlg::rememberProfile(const std::wstring& path) {
    UserSettings::instance().addRecentProfile(absolutePath(platform::nativePath(path)));
}

bool CTavoDlg::openProfileOver(const std::wstring& path) {
    if (g_model.differsFromProfile()) {
        MessageRequest question;
        question.caption = caption();
        question.buttons = Buttons::YesNo;
        question.icon = Icon::Question;
        question.text = kReplaceQuestion.in(g_model.language) + L"\n" + platform::shownText(path);
        if (app_.prompts().message(question) != IDYES)
            return false;
    }
    const bool opened = openProfileFile(path);
    invalidateAll();
    return opened;
}

void CTavoDlg::openRecentProfile(int index) {
    const std::vector<std::string> recent = UserSettings::instance().recentProfiles();
    if (index == 0 && recent.empty()) {
        // Ctrl+R before any profile was opened or saved: said, not ignored.
        app_.prompts().message(kNoRecentYet.in(g_model.language), Buttons::Ok, Icon::Information);
        return;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= recent.size())
        return;
    const std::string& path = recent[static_cast<std::size_t>(index)];
    if (struct stat info{}; ::stat(path.c_str(), &info) != 0) {
        UserSettings::instance().removeRecentProfile(path);
        app_.prompts().message(kRecentGone.in(g_model.language) + L"\n" +
                                   platform::shownText(platform::widePath(path)),
                               Buttons::Ok, Icon::Warning);
        return;
    }
    openProfileOver(platform::widePath(path));
}

void CTavoDlg::addRecentProfiles(QMenu& menu) {
    QMenu* recent = menu.addMenu(QString::fromStdWString(kRecentMenu.in(g_model.language)));
    const std::vector<std::string> paths = UserSettings::instance().recentProfiles();
    for (int i = 0; i < static_cast<int>(paths.size()); ++i) {
        QString text = recentEntryText(paths[static_cast<std::size_t>(i)]);
        // As it stands: a '&' in a name is no shortcut letter.
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        connect(recent->addAction(text), &QAction::triggered, this,
                [this, i] { openRecentProfile(i); });
    }
    if (paths.empty())
        recent->addAction(QString::fromStdWString(kNoRecent.in(g_model.language)))
            ->setEnabled(false);
}

void CTavoDlg::dragEnterEvent(QDragEnterEvent* event) {
    if (anotherWindowOver(this) || draggedProfile(event->mimeData()).empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void CTavoDlg::dropEvent(QDropEvent* event) {
    const std::string path =
        anotherWindowOver(this) ? std::string() : draggedProfile(event->mimeData());
    if (path.empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The drag's source is answered first; the question, if any, after.
    QTimer::singleShot(0, this, [this, path] { openProfileOver(platform::widePath(path)); });
}

} // namespace shell
