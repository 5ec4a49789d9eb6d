// SPDX-License-Identifier: GPL-3.0-or-later
// The press counts window: after a counter read, the counts as a picture of
// the keyboard (HeatMapPicture), the ten most and the ten least used keys
// beside it, and a button that saves every key's count as a CSV file. It
// shows the counts as they were when it opened, and stays open beside the
// main window until it is closed or the main window ends. It follows the
// program's language while it is open (LanguageChange).
#pragma once

#include "model/heatmap/CountsCsv.h"
#include "model/heatmap/PressRanking.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace shell {

class CTavoApp;
class HeatMapPicture;

class HeatMapWindow : public QDialog {
    Q_OBJECT
  public:
    // Keys listed on each side.
    static constexpr std::size_t kListed = 10;

    HeatMapWindow(CTavoApp& app, QWidget* parent);

    HeatMapPicture* picture() const { return picture_; }
    QTreeWidget* mostUsed() const { return mostUsed_; }
    QTreeWidget* leastUsed() const { return leastUsed_; }
    QPushButton* saveButton() const { return saveButton_; }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    // Every text, the key names included, in the program's language now.
    void showTexts();
    // Asks for a file and writes the counts to it; a failed save is reported.
    void saveCsv();

    CTavoApp& app_;
    heatmap::KeyCounts counts_;
    heatmap::Ranking ranking_;
    HeatMapPicture* picture_;
    QTreeWidget* mostUsed_;
    QTreeWidget* leastUsed_;
    QLabel* mostUsedTitle_;
    QLabel* leastUsedTitle_;
    QPushButton* saveButton_;
};

// The key names as the main window shows them on its keys, in a language.
heatmap::KeyNames shownKeyNames(int deviceType, const std::string& language);

// Shows the counts g_model holds now in a window over parent, in place of one
// shown before, and returns it.
QWidget* showPressCounts(CTavoApp& app, QWidget* parent);

} // namespace shell
