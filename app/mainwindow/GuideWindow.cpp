// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/GuideWindow.h"

#include "shell/Prompts.h"
#include "widgets/Bilingual.h"
#include "widgets/DarkWindow.h"

#include <QDir>
#include <QLabel>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace shell {

namespace {

constexpr Bilingual kGuide{L"도움말", L"Guide"};
constexpr Bilingual kShownHere{
    L"웹 페이지를 여는 프로그램을 찾지 못해 도움말을 여기에 표시합니다. 파일:",
    L"No program to open web pages was found, so the guide is shown here. File:"};

} // namespace

GuideWindow::GuideWindow(const QString& path, const std::string& language, QWidget* parent)
    : QWidget(parent, Qt::Window), path_(QDir::toNativeSeparators(path)),
      pathLine_(new QLabel(this)), browser_(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("guide"));
    darken(*this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromStdWString(programName() + L" - " + kGuide.in(language)) +
                   QStringLiteral(" - ") + path_);
    pathLine_->setTextFormat(Qt::PlainText);
    pathLine_->setText(QString::fromStdWString(kShownHere.in(language)) + QLatin1Char('\n') +
                       path_);
    pathLine_->setWordWrap(true);
    pathLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Pages of the guide open here; the web goes to whatever can show it.
    browser_->setOpenExternalLinks(true);
    // The source as a file URL: images and links resolve beside the page.
    browser_->setSource(QUrl::fromLocalFile(path));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pathLine_);
    layout->addWidget(browser_, 1);
    resize(800, 600);
}

} // namespace shell
