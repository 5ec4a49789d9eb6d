// SPDX-License-Identifier: GPL-3.0-or-later
#include "heatmap/HeatMapWindow.h"

#include "heatmap/HeatMapPicture.h"
#include "layout/WindowLayouts.h"
#include "model/TavoModel.h"
#include "platform/native_path.h"
#include "platform/shown_text.h"
#include "shell/ChosenFile.h"
#include "shell/TavoApp.h"
#include "widgets/Bilingual.h"
#include "widgets/DarkWindow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace shell {

namespace {

constexpr Bilingual kTitle{L"누름 횟수", L"Press counts"};
constexpr Bilingual kMostUsed{L"가장 많이 누른 키", L"Most used"};
constexpr Bilingual kLeastUsed{L"가장 적게 누른 키", L"Least used"};
constexpr Bilingual kKeyColumn{L"키", L"Key"};
constexpr Bilingual kCountColumn{L"횟수", L"Count"};
constexpr Bilingual kNotRead{L"읽지 않음", L"not read"};
constexpr Bilingual kSave{L"CSV로 저장", L"Save as CSV"};
constexpr Bilingual kSaveFailed{L"누름 횟수를 저장하지 못했습니다.",
                                L"The press counts could not be saved."};
constexpr const wchar_t* kCsvFilter = L"CSV(*.csv)|*.csv|All Files(*.*)|*.*||";

// The language is read on each call, so calling again after a language change gives the new text.
QString text(const Bilingual& b) {
    return QString::fromStdWString(b.in(g_model.language));
}

// The rows of a list, its header and its key names in the language now.
void fillRankList(QTreeWidget& list, const std::vector<heatmap::RankedKey>& ranked,
                  const heatmap::KeyNames& names) {
    // The header is set again on each fill so it follows the language; clear() drops the old rows
    // so a refill does not add a second set.
    list.setHeaderLabels({text(kKeyColumn), text(kCountColumn)});
    list.clear();
    for (const auto& r : ranked) {
        auto* item =
            new QTreeWidgetItem({QString::fromStdWString(names[static_cast<std::size_t>(r.key)]),
                                 QString::number(r.count)});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        list.addTopLevelItem(item);
    }
}

QTreeWidget* rankList(const std::vector<heatmap::RankedKey>& ranked, const heatmap::KeyNames& names,
                      const QString& objectName) {
    auto* list = new QTreeWidget;
    list->setObjectName(objectName);
    list->setColumnCount(2);
    list->setRootIsDecorated(false);
    // The lists only show; nothing can be selected or focused, and no scroll bars appear because
    // the height below fits every row.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    list->header()->setStretchLastSection(false);
    fillRankList(*list, ranked, names);
    // Room for every place, filled or not.
    const int row = list->fontMetrics().height() + 4;
    // With a font 13 high, a row is 17, so ten places take 170 pixels plus the header and 4; empty
    // places still get their room.
    list->setFixedSize(170, list->header()->sizeHint().height() +
                                static_cast<int>(HeatMapWindow::kListed) * row + 4);
    return list;
}

QWidget* titled(QLabel* title, QWidget* content) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(title);
    column->addWidget(content);
    // The stretch keeps the title and list at the top when the row is taller than the list.
    column->addStretch();
    return box;
}

} // namespace

// Only indices of keys in the main window's layout are set; the rest keep KeyNames' default
// entries.
heatmap::KeyNames shownKeyNames(int deviceType, const std::string& language) {
    heatmap::KeyNames names;
    for (auto e : layout::mainWindowElements(deviceType))
        if (e.id > 0 && !e.isLabel && e.keyIndex >= 1 && e.keyIndex <= heatmap::kKeys)
            names[static_cast<std::size_t>(e.keyIndex)] = layout::textFor(e.text, language);
    return names;
}

HeatMapWindow::HeatMapWindow(CTavoApp& app, QWidget* parent)
    : QDialog(parent), app_(app), counts_(g_model.pressCount),
      ranking_(heatmap::rankKeys(counts_, kListed)) {
    const heatmap::KeyNames names = shownKeyNames(g_model.deviceType, g_model.language);
    darken(*this);

    picture_ = new HeatMapPicture(counts_, names, g_model.deviceType,
                                  {text(kNotRead), QStringLiteral("%1: %2")}, this);
    mostUsed_ = rankList(ranking_.most, names, QStringLiteral("mostUsed"));
    leastUsed_ = rankList(ranking_.least, names, QStringLiteral("leastUsed"));
    mostUsedTitle_ = new QLabel;
    leastUsedTitle_ = new QLabel;
    saveButton_ = new QPushButton;
    saveButton_->setObjectName(QStringLiteral("saveCsv"));
    // Without this, the dialog's Enter key would press the save button.
    saveButton_->setAutoDefault(false);
    connect(saveButton_, &QPushButton::clicked, this, [this] { saveCsv(); });

    auto* left = new QVBoxLayout;
    left->addWidget(picture_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton_);
    left->addLayout(buttons);
    left->addStretch();
    auto* row = new QHBoxLayout(this);
    row->addLayout(left);
    row->addWidget(titled(mostUsedTitle_, mostUsed_));
    row->addWidget(titled(leastUsedTitle_, leastUsed_));
    // The window takes the layout's size and cannot be resized.
    row->setSizeConstraint(QLayout::SetFixedSize);
    // Closing deletes the window; showPressCounts depends on this to drop an earlier window.
    setAttribute(Qt::WA_DeleteOnClose);
    // The labels and button are created empty; this call gives them their first texts.
    showTexts();
}

void HeatMapWindow::showTexts() {
    setWindowTitle(QString::fromLatin1(g_model.traits().name) + QStringLiteral(" - ") +
                   text(kTitle));
    const heatmap::KeyNames names = shownKeyNames(g_model.deviceType, g_model.language);
    picture_->setTexts(names, {text(kNotRead), QStringLiteral("%1: %2")});
    fillRankList(*mostUsed_, ranking_.most, names);
    fillRankList(*leastUsed_, ranking_.least, names);
    mostUsedTitle_->setText(text(kMostUsed));
    leastUsedTitle_->setText(text(kLeastUsed));
    saveButton_->setText(text(kSave));
}

void HeatMapWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        showTexts();
    QDialog::changeEvent(event);
}

void HeatMapWindow::saveCsv() {
    FileRequest request;
    request.save = true;
    request.filter = kCsvFilter;
    request.defaultExtension = L"csv";
    request.initialName = L"press-counts.csv";
    // No path means the user cancelled, and nothing is written.
    const auto path = chosenFile(app_.prompts(), request, g_model.language);
    if (!path)
        return;
    // The names in the language the program shows now.
    const std::string csv =
        heatmap::countsCsv(counts_, shownKeyNames(g_model.deviceType, g_model.language));
    std::wstring error;
    // On failure the message joins the failure text, the shown path and the error saveCountsCsv
    // filled in.
    if (!heatmap::saveCountsCsv(*path, csv, error))
        app_.prompts().message(kSaveFailed.in(g_model.language) + L"\n" +
                                   platform::shownText(*path) + L": " + error,
                               Buttons::Ok, Icon::Error);
}

QWidget* showPressCounts(CTavoApp& app, QWidget* parent) {
    // One such window at a time: the counts of an earlier read give way.
    if (parent)
        for (auto* earlier : parent->findChildren<HeatMapWindow*>(Qt::FindDirectChildrenOnly))
            earlier->close();
    auto* window = new HeatMapWindow(app, parent);
    window->show();
    window->raise();
    return window;
}

} // namespace shell
