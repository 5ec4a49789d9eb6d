// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/gui/gui_support.h"

#include "model/TavoModel.h"
#include "shell/FamilyList.h"
#include "shell/TavoApp.h"

#include <QApplication>
#include <QMenu>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace shell_test {

namespace {

// One QApplication for the whole test program, held by a gtest global environment: SetUp runs
// before the first test and TearDown after the last, so every test shares the same application
// object.
class QtEnvironment final : public ::testing::Environment {
  public:
    void SetUp() override {
        // Static because QApplication keeps referring to argc and argv for its whole life; locals
        // would be gone once SetUp returns.
        static int argc = 1;
        static char name[] = "shell_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

  private:
    QApplication* app_ = nullptr;
};

// Before main: the platform must be chosen before the application exists.
const bool g_registered = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);
    return true;
}();

} // namespace

QString fakeSkinFolder() {
    return QStringLiteral(FAKE_SKIN_DIR);
}

// Opens the fake library by its path in the skin folder and calls its FakeSkin_TakeRequested,
// which hands over the recorded IDs and clears its list.
std::vector<int> takeRequestedSkinIds() {
    using Take = int (*)(int*, int);
    // Held open for the whole run, so that the recorded IDs survive the
    // program closing its own handle.
    static void* library = ::dlopen(
        (fakeSkinFolder() + QStringLiteral("/libVantaCorvRES.so")).toLocal8Bit().constData(),
        RTLD_NOW);
    auto take =
        library ? reinterpret_cast<Take>(::dlsym(library, "FakeSkin_TakeRequested")) : nullptr;
    // A missing library or symbol is a test failure with dlerror's text, and the list comes back
    // empty.
    if (!take) {
        ADD_FAILURE() << "fake skin library: " << ::dlerror();
        return {};
    }
    std::vector<int> ids(1024);
    const int n = take(ids.data(), static_cast<int>(ids.size()));
    // The library returns its full count even when it copies only max IDs, so the count is
    // clamped: with 1500 recorded, 1024 are kept and the rest are lost, because the library clears
    // them all.
    ids.resize(std::min<std::size_t>(static_cast<std::size_t>(n), ids.size()));
    return ids;
}

const shell::FontTable& testFonts() {
    static const shell::FontTable fonts;
    return fonts;
}

QPixmap solidPixmap(int width, int height, QColor colour) {
    QPixmap pixmap(width, height);
    pixmap.fill(colour);
    return pixmap;
}

QImage grabImage(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The single-shot timer fires 50 ms later, inside the event loop of the popup menu that the
// following right click opens, and finds that menu as the active popup; destroying this object
// first destroys the timer, so nothing runs.
WhileMenuUp::WhileMenuUp(std::function<void(QMenu&)> withMenu) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [withMenu = std::move(withMenu)] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            withMenu(*menu);
    });
    timer_.start(50);
}

layout::SkinElement button(int id, layout::Rect rect) {
    layout::SkinElement e;
    e.id = id;
    e.rect = rect;
    return e;
}

layout::SkinElement label(int id, layout::Rect rect, layout::LocalText text) {
    layout::SkinElement e = button(id, rect);
    e.isLabel = 1;
    e.text = std::move(text);
    return e;
}

shell::WindowFamilies windowFamilies() {
    shell::CTavoApp::Services services;
    family::fillAll(services);
    return services.windows;
}

// InitInstance runs the program's start-up with every window family and the fake skins, and calls
// runMainWindow where the main window would run.
void runInPlaceOfMainWindow(shell::Prompts& prompts,
                            const std::function<void(shell::CTavoApp&)>& body) {
    shell::CTavoApp::Services s;
    s.windows = windowFamilies();
    s.prompts = &prompts;
    s.resourceFolder = fakeSkinFolder();
    bool ran = false;
    s.runMainWindow = [&](shell::CTavoApp& app) {
        ran = true;
        g_model.language = "en-US";
        // A failed ASSERT returns only from this lambda: body is skipped, but ran is already true.
        ASSERT_TRUE(g_model.device.__createDev());
        body(app);
    };
    shell::CTavoApp app(s);
    app.InitInstance();
    EXPECT_TRUE(ran) << "the program never got to its main window";
}

} // namespace shell_test
