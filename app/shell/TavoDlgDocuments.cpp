// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's profiles as documents: the title that names the open one,
// the profiles it opens from a drop and from the recent list, and the list
// itself, kept over runs.
#include "TavoDlg.h"

#include "Bilingual.h"
#include "DocumentTitle.h"
#include "ShownNames.h"
#include "TavoApp.h"
#include "TavoModel.h"
#include "UserSettings.h"
#include "platform/shown_text.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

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

// The one regular file with the profile extension that a drag carries from
// this computer; empty for anything else.
QString draggedProfile(const QMimeData* data) {
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl url = data->urls().front();
    if (!url.isLocalFile())
        return {};
    const QFileInfo file(url.toLocalFile());
    if (file.suffix().compare(QLatin1String("pro"), Qt::CaseInsensitive) != 0 || !file.isFile())
        return {};
    return file.filePath();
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
    UserSettings::instance().addRecentProfile(
        QFileInfo(QString::fromStdWString(path)).absoluteFilePath());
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
    const QStringList recent = UserSettings::instance().recentProfiles();
    if (index < 0 || index >= recent.size())
        return;
    const QString path = recent[index];
    if (!QFileInfo::exists(path)) {
        UserSettings::instance().removeRecentProfile(path);
        app_.prompts().message(kRecentGone.in(g_model.language) + L"\n" +
                                   platform::shownText(path.toStdWString()),
                               Buttons::Ok, Icon::Warning);
        return;
    }
    openProfileOver(path.toStdWString());
}

void CTavoDlg::addRecentProfiles(QMenu& menu) {
    QMenu* recent = menu.addMenu(QString::fromStdWString(kRecentMenu.in(g_model.language)));
    const QStringList paths = UserSettings::instance().recentProfiles();
    for (int i = 0; i < paths.size(); ++i) {
        const QFileInfo file(paths[i]);
        const QString text =
            menuEntry(shownName(file.fileName()) + QStringLiteral(" — ") + shownName(file.path()));
        connect(recent->addAction(text), &QAction::triggered, this,
                [this, i] { openRecentProfile(i); });
    }
    if (paths.isEmpty())
        recent->addAction(QString::fromStdWString(kNoRecent.in(g_model.language)))
            ->setEnabled(false);
}

void CTavoDlg::dragEnterEvent(QDragEnterEvent* event) {
    if (anotherWindowOver(this) || draggedProfile(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void CTavoDlg::dropEvent(QDropEvent* event) {
    const QString path = anotherWindowOver(this) ? QString() : draggedProfile(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The drag's source is answered first; the question, if any, after.
    QTimer::singleShot(0, this, [this, path] { openProfileOver(path.toStdWString()); });
}

} // namespace shell
