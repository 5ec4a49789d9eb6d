// SPDX-License-Identifier: GPL-3.0-or-later
// The guide in a window of the program's own, where the desktop has no
// program to show web pages: the HTML with its images, its links followed
// inside, and the file's path on top so that it can be opened elsewhere.
#pragma once

#include <QWidget>
#include <string>

class QLabel;
class QTextBrowser;

namespace shell {

class GuideWindow : public QWidget {
    Q_OBJECT
  public:
    // The texts in language ("zh-CN", "en-US").
    GuideWindow(const QString& path, const std::string& language, QWidget* parent = nullptr);

    const QString& path() const { return path_; }
    QTextBrowser* browser() const { return browser_; }
    QLabel* pathLine() const { return pathLine_; }

  private:
    QString path_;
    QLabel* pathLine_;
    QTextBrowser* browser_;
};

} // namespace shell
