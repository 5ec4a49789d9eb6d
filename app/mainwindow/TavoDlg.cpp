// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/TavoDlg.h"

#include "layout/ElementIds.h"
#include "layout/WindowLayouts.h"
#include "mainwindow/ConfigHistory.h"
#include "mainwindow/InfoPanelText.h"
#include "mainwindow/KeycapOverlay.h"
#include "mainwindow/PictureFile.h"
#include "model/DeviceGuard.h"
#include "model/TavoModel.h"
#include "platform/codepage.h"
#include "platform/hid.h"
#include "platform/native_path.h"
#include "platform/shown_text.h"
#include "shell/DeviceWatcher.h"
#include "shell/KeyboardAbsence.h"
#include "shell/QtLanguage.h"
#include "shell/TavoApp.h"
#include "shell/UserSettings.h"
#include "startup/StartOptions.h"
#include "widgets/ProgramIcon.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSystemTrayIcon>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace shell {

namespace {

using layout::SkinImage;

// A keyboard that opened but did not answer the version request: it is not
// held by anyone, so "occupied" would send the user looking for a culprit.
constexpr const wchar_t* kNoAnswerText =
    L"Keyboard does not answer!\nIt was found and opened, but it did not reply to the program. "
    L"Unplug it and plug it in again.";

// Taken when the program's libraries are initialised, close to its start.
const auto kProcessStart = std::chrono::steady_clock::now();

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

SkinnedDialog::Style mainStyle(int deviceType) {
    SkinnedDialog::Style style;
    style.colourKey = layout::windowInfo(layout::Window::Main, deviceType).colourKey;
    style.mainWindow = true;
    return style;
}

bool isKey(const layout::SkinElement& e) {
    return e.id >= layout::kFirstKeyElement && !e.isLabel;
}

} // namespace

CTavoDlg::CTavoDlg(CTavoApp& app, QWidget* parent)
    : SkinnedDialog(app.fonts(), mainStyle(g_model.deviceType), parent), app_(app),
      infoPanel_(new QPlainTextEdit(this)), history_(new ConfigHistory(g_model, this)),
      clickBlock_(new QTimer(this)), keycaps_(std::make_unique<KeycapOverlay>(app.fonts())),
      keycapLabels_(UserSettings::instance().keycapLabels()) {
    setWindowTitle(QString::fromStdWString(caption()));
    setAcceptDrops(true);
    // The hover and selected images are decoded when first drawn.
    auto image = [&app](SkinImage role) -> SkinImageSource {
        return [&app, role] { return app.skinImage(role); };
    };
    setSkin({image(SkinImage::MainBackground), image(SkinImage::MainHover),
             image(SkinImage::MainSelected)});
    elements_ = layout::mainWindowElements(g_model.deviceType);
    // The buttons drawn without a caption.
    nameElement(layout::mainwin::kHelpButton, {L"도움말", L"Help"});
    nameElement(layout::mainwin::kHideButton, {L"숨기기", L"Hide"});
    nameElement(layout::mainwin::kExitButton, {L"종료", L"Exit"});

    infoPanel_->setObjectName(QStringLiteral("edit%1").arg(kInfoPanelId));
    infoPanel_->setReadOnly(true);
    infoPanel_->setAccessibleName(
        QString::fromStdWString(Bilingual{L"정보", L"Information"}.in(g_model.language)));
    infoPanel_->setFrameShape(QFrame::NoFrame);
    infoPanel_->setGeometry(27, 506, 933, 144);
    addEdit(infoPanel_, true);

    clickBlock_->setSingleShot(true);
    clickBlock_->setInterval(kClickBlockMs);
    connect(clickBlock_, &QTimer::timeout, this, [] { g_model.ignoreClicks = 0; });

    KeyboardAbsence::Hooks hooks;
    hooks.present = [] {
        // Another model in its place is not the keyboard this window configures.
        return g_model.device.DetectDeviceType() == g_model.deviceType;
    };
    // Back: the old handle is dead, the next operation opens a new one.
    hooks.returned = [this] {
        g_model.device.markLinkStale();
        keyboardBack();
    };
    hooks.stayedAway = [this] {
        // A firmware download waits longer than the grace for the keyboard's
        // restart: while an operation holds the keyboard, so does this watch.
        if (g_model.deviceOperationRunning())
            return false;
        reportKeyboardGone();
        return true;
    };
    absence_ = new KeyboardAbsence(std::move(hooks), app.keyboardGraceMs, this);

    DeviceWatcher::Options options;
    options.pollAlso = DeviceWatcher::simulatorsListed();
    watcher_ = new DeviceWatcher([this] { OnDeviceChange(); }, options, this);

    connect(history_, &ConfigHistory::restored, this, [this] { invalidateAll(); });
    auto* undo = new QAction(this);
    undo->setShortcut(QKeySequence::Undo);
    connect(undo, &QAction::triggered, this, &CTavoDlg::undoStep);
    auto* redo = new QAction(this);
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    connect(redo, &QAction::triggered, this, &CTavoDlg::redoStep);
    addActions({undo, redo});
}

CTavoDlg::~CTavoDlg() {
    showTrayIcon(false);
}

bool CTavoDlg::OnInitDialog() {
    initialised_ = true;
    if (!g_model.device.__createDev()) {
        app_.prompts().message(L"Keyboard is not connected!");
        return false;
    }
    // The version itself is not shown; reading it proves that the keyboard
    // answers this program.
    wchar_t version[64] = {};
    if (!g_model.device.ReadKeyboardVersion(version)) {
        const platform::OpenError openError = platform::hidLastOpenError();
        // Opened, and still no answer: nothing holds it, it does not reply.
        if (openError == platform::OpenError::None) {
            app_.prompts().message(kNoAnswerText);
            return false;
        }
        std::wstring text = L"Keyboard has be occupied!";
        // A keyboard this user may not open reads as occupied; say what helps.
        if (const char* advice = platform::hidOpenErrorAdvice(openError); *advice)
            text += L"\n" + platform::utf8ToWide(advice);
        app_.prompts().message(text);
        return false;
    }

    g_model.currentLayer = 0;
    g_model.ResetKeySettings();
    // The program starts from what it takes the keyboard and a new profile
    // to hold.
    g_model.keyboardHoldsCurrent();
    g_model.inProfile = ConfigState::of(g_model);
    g_model.profilePath.clear();
    g_model.ignoreClicks = 0;
    // The language switch shows the language the program started in.
    if (!app_.startLanguage.empty())
        g_model.language = app_.startLanguage;
    applyQtLanguage(g_model.language);
    for (auto& e : elements_)
        if (e.id == layout::mainwin::kLanguageButton)
            e.selected = g_model.language == "en-US";
    // A screenshot of a profile that was refused would show something else.
    if (!app_.startProfile.empty() && !openProfileFile(app_.startProfile) &&
        !app_.screenshotPath.empty())
        return false;
    showDocumentTitle();
    return true;
}

int CTavoDlg::exec() {
    if (!initialised_ && !OnInitDialog())
        return QDialog::Accepted;
    // A loop of its own instead of QDialog's: hiding the window in the
    // notification area must not end it.
    QEventLoop loop;
    bool ended = false;
    const auto connection = connect(this, &QDialog::finished, &loop, [&] {
        ended = true;
        loop.quit();
    });
    show();
    if (!ended)
        loop.exec(QEventLoop::DialogExec);
    disconnect(connection);
    return result();
}

void CTavoDlg::showEvent(QShowEvent* event) {
    SkinnedDialog::showEvent(event);
    if (!initialised_ && !OnInitDialog())
        QTimer::singleShot(0, this, [this] { done(QDialog::Accepted); });
}

void CTavoDlg::setIcon() {
    if (!icon_.isNull())
        return;
    icon_ = programIcon(g_model.deviceType);
    setWindowIcon(icon_);
}

bool CTavoDlg::trayAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void CTavoDlg::showTrayIcon(bool shown) {
    inTray_ = shown;
    if (!shown) {
        if (tray_)
            tray_->hide();
        return;
    }
    if (!tray_) {
        setIcon();
        tray_ = std::make_unique<QSystemTrayIcon>(icon_);
        tray_->setToolTip(QString::fromStdWString(caption()));
        connect(tray_.get(), &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::DoubleClick)
                        OnTrayNotify(kTrayIconId, kTrayDoubleClick);
                    else if (reason == QSystemTrayIcon::Context)
                        OnTrayNotify(kTrayIconId, kTrayRightButtonUp);
                });
    }
    tray_->show();
}

int CTavoDlg::OnTrayNotify(int iconId, int mouseMessage) {
    if (iconId != kTrayIconId)
        return 1;
    if (mouseMessage == kTrayDoubleClick) {
        showNormal();
        raise();
        activateWindow();
        showTrayIcon(false);
    } else if (mouseMessage == kTrayRightButtonUp) {
        const std::wstring text = g_model.language == "zh-CN" ? L"关闭" : L"Exit";
        // Exit asks what the Exit button asks.
        if (app_.prompts().menu({{IDCANCEL, text}}) == IDCANCEL)
            exitProgram();
    }
    return 0;
}

void CTavoDlg::OnDeviceChange() {
    // Unplugged and back between two looks is still a dead handle.
    if (absence_->check())
        g_model.device.markLinkStale();
}

void CTavoDlg::endProgram(int result) {
    // Every open dialog ends, children first, and with this window the
    // program, even while it is hidden in the notification area. (Quitting
    // the application's event loops instead would leave every later loop
    // unable to run.)
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget* w : widgets)
        if (auto* dialog = qobject_cast<QDialog*>(w);
            dialog && dialog != this && dialog->isVisible())
            dialog->reject();
    showTrayIcon(false);
    done(result);
}

void CTavoDlg::prepareElements() {
    const int layer = g_model.currentLayer == 1 ? 1 : 0;
    bool fnShown = false;
    int hoveredKey = 0;
    const QPoint mouse = lastMousePos();
    for (auto& e : elements_) {
        if (isKey(e) && e.keyIndex > 0 && e.keyIndex < CTavoModel::kKeyRows) {
            const auto k = static_cast<std::size_t>(e.keyIndex);
            e.selected = g_model.keyMode[k][static_cast<std::size_t>(layer)] > 0;
            if (e.rect.contains(mouse.x(), mouse.y()))
                hoveredKey = e.keyIndex;
        } else if (e.id == layout::mainwin::kLayerSwitch) {
            fnShown = e.selected != 0;
        }
    }
    for (auto& e : elements_) {
        if (e.id == layout::mainwin::kTopLayerLabel)
            e.selected = !fnShown;
        else if (e.id == layout::mainwin::kFnLayerLabel)
            e.selected = fnShown;
    }
    const std::wstring text = infoPanelText(g_model, hoveredKey);
    if (text != panelText_) {
        panelText_ = text;
        // The panel breaks lines at \n; the text keeps Windows' \r\n.
        QString shown = QString::fromStdWString(text);
        shown.remove(QLatin1Char('\r'));
        infoPanel_->setPlainText(shown);
    }
}

void CTavoDlg::writeScreenshot() {
    const std::string& window = app_.screenshotWindow;
    const auto save = [this](QWidget& shown) {
        // Outside the window's shape the picture is transparent, as the
        // desktop shows it, not the colour key. It has the screen's pixels:
        // twice as many each way at a device pixel ratio of 2.
        const qreal ratio = shown.devicePixelRatioF();
        QImage picture((QSizeF(shown.size()) * ratio).toSize(),
                       QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            if (!shown.mask().isEmpty())
                painter.setClipRegion(shown.mask());
            painter.drawPixmap(0, 0, shown.grab());
        }
        if (std::wstring why; !shell::writePng(picture, app_.screenshotPath, why))
            app_.prompts().message(
                L"The screenshot could not be written to " +
                    platform::shownText(platform::widePath(app_.screenshotPath)) + L" (" + why +
                    L")",
                Buttons::Ok, Icon::Error);
    };
    const auto notOpened = [this, &window] {
        app_.prompts().message(L"The window " + QString::fromStdString(window).toStdWString() +
                                   L" did not open; no screenshot was written.",
                               Buttons::Ok, Icon::Error);
    };
    if (window.empty() || window == "main") {
        save(*this);
        return;
    }
    if (window == "counts") {
        // The counters read as the counter command reads them, without its
        // progress window and its "OK!", then shown as it shows them.
        QWidget* shown = nullptr;
        if (DeviceOperationGuard guard(g_model); guard && g_model.readPressCounters())
            shown = openPressCounts();
        if (shown) {
            save(*shown);
            shown->close();
        } else {
            notOpened();
        }
        return;
    }
    // The window opens modally as its command opens it; it is written out
    // and cancelled from inside its own event loop.
    // The timer dies with this call, so that it never fires on what the call
    // leaves behind when no window opened.
    bool taken = false;
    QTimer inside;
    inside.setSingleShot(true);
    connect(&inside, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog == this)
            return;
        save(*dialog);
        taken = true;
        dialog->done(IDCANCEL);
    });
    inside.start(0);
    if (const int key = screenshotKey(window))
        openKey(key);
    else if (window == "light")
        openBacklightSettings();
    else if (window == "firmware")
        openFirmwareUpdate();
    if (!taken)
        notOpened();
}

void CTavoDlg::paintEvent(QPaintEvent* event) {
    SkinnedDialog::paintEvent(event);
    if (painted_)
        return;
    painted_ = true;
    // Once this paint has reached the screen: the hover and selected images
    // are decoded while the user looks, so that the first hover does not wait.
    QTimer::singleShot(0, this, [this] {
        if (app_.firstPaintExit) {
            const double ms = std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - kProcessStart)
                                  .count();
            std::printf("first-paint ms=%.1f\n", ms);
            std::fflush(stdout);
        }
        app_.skinImage(SkinImage::MainHover);
        app_.skinImage(SkinImage::MainSelected);
        // Drawing the icon's sizes costs as much as a tenth of start-up.
        setIcon();
        if (!app_.screenshotPath.empty()) {
            writeScreenshot();
            accept();
            return;
        }
        if (app_.firstPaintExit) {
            // The memory with every image of the window in use.
            std::printf("resident rss_kb=%ld\n", residentKb());
            std::fflush(stdout);
            accept();
        }
    });
}

} // namespace shell
