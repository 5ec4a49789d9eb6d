// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/TavoApp.h"

#include "model/TavoModel.h"
#include "shell/CancelledWriteReport.h"
#include "shell/QtPrompts.h"
#include "shell/TavoDialogProgress.h"
#include "widgets/Bilingual.h"
#include "widgets/ColorRef.h"
#include "widgets/SkinnedDialog.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace shell {

namespace {
CTavoApp* g_app = nullptr;

const Bilingual kNoKeyboardHelp{
    L"키보드를 연결하세요. 이 메시지가 열려 있는 동안 프로그램이 키보드를 기다리다가, 키보드가 "
    L"연결되면 스스로 시작합니다.\n키보드 없이 써 보려면: vantacorv --simulate vanta",
    L"Plug the keyboard in: the program waits for it while this message is open, and goes on "
    L"by itself when one arrives.\nTo try the program without a keyboard: vantacorv --simulate "
    L"vanta"};
} // namespace

std::wstring noKeyboardText(const std::string& language) {
    return L"Keyboard is not connected!\n" + kNoKeyboardHelp.in(language);
}

CTavoApp::CTavoApp() : CTavoApp(Services{}) {}

CTavoApp::CTavoApp(Services services) : services_(std::move(services)) {
    if (!services_.prompts)
        ownPrompts_ = std::make_unique<QtPrompts>();
    prompts_ = services_.prompts ? services_.prompts : ownPrompts_.get();
    g_app = this;
    // The windows draw their labels in the model's language.
    setLanguageSource([] { return g_model.language; });
}

CTavoApp::~CTavoApp() {
    images_.release();
    library_.close();
    if (g_app == this)
        g_app = nullptr;
}

CancelledWriteReport& CTavoApp::cancelledWrites() {
    if (!cancelledWrites_)
        cancelledWrites_ = std::make_unique<CancelledWriteReport>(*prompts_);
    return *cancelledWrites_;
}

CTavoApp* CTavoApp::current() {
    return g_app;
}

QString CTavoApp::programFolder() const {
    return services_.resourceFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                              : services_.resourceFolder;
}

void CTavoApp::step(std::string_view name) {
    if (services_.onStep)
        services_.onStep(name);
}

int CTavoApp::detect() {
    step("detect");
    return services_.detectDeviceType ? services_.detectDeviceType()
                                      : g_model.device.DetectDeviceType();
}

bool CTavoApp::InitInstance() {
    exitCode_ = 0;
    // Without a keyboard the user is told at once, with what helps, rather
    // than after seconds of nothing; the keyboard is looked for while the
    // message is up, and the start goes on by itself when one arrives.
    g_model.deviceType = detect();
    if (g_model.deviceType == 0) {
        MessageRequest absent;
        absent.text = noKeyboardText(startLanguage.empty() ? g_model.language : startLanguage);
        absent.icon = Icon::Warning;
        prompts_->messageUntil(
            absent,
            [this] {
                g_model.deviceType = detect();
                return g_model.deviceType != 0;
            },
            kDetectPollMs);
        // Closed with no keyboard: there is nothing to configure.
        if (g_model.deviceType == 0) {
            exitCode_ = 1;
            return false;
        }
    }

    // The skins: without them every window would draw garbage, so the user
    // is told once and the program ends.
    step("library");
    const QString folder = programFolder();
    if (!library_.open(folder)) {
        prompts_->message(library_.error().toStdWString(), Buttons::Ok, Icon::Error);
        exitCode_ = 1;
        return false;
    }
    step("images");
    // The highest ratio of any screen: a window moved there stays crisp.
    if (!images_.load(library_, g_model.deviceType, qGuiApp->devicePixelRatio())) {
        prompts_->message(images_.error().toStdWString(), Buttons::Ok, Icon::Error);
        library_.close();
        exitCode_ = 1;
        return false;
    }

    step("resources");
    darkBrush_ = QBrush(fromColorRef(kDarkBrushColour));
    fonts_ = std::make_unique<FontTable>();
    if (services_.windows.makeHookFeed)
        hookFeed_ = services_.windows.makeHookFeed();

    step("key-tables");
    g_model.BuildKeyTables();

    step("main-window");
    if (services_.runMainWindow)
        services_.runMainWindow(*this);

    step("release");
    // A cancelled operation may still be using the keyboard: it ends before
    // the keyboard is closed.
    waitForDeviceOperations();
    g_model.device.__closeDev();
    images_.release();
    library_.close();
    return false;
}

} // namespace shell
