// SPDX-License-Identifier: GPL-3.0-or-later
// The windows that are not skinned are dark like the skinned ones: the
// skins' #141414 behind light text, in both text sets, as drawn. (They were
// the toolkit's light grey and flashed white over the dark program.)
#include "tests/support/gui/key_editor_support.h"

#include "heatmap/HeatMapWindow.h"
#include "keyeditor/KeyPicker.h"
#include "layout/ElementIds.h"
#include "mainwindow/GuideWindow.h"
#include "model/SingleKeyChoices.h"
#include "model/TavoModel.h"
#include "shell/QtPrompts.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace shell_test;
using namespace key_editor_test;

const QColor kDark(0x14, 0x14, 0x14);

// Dark behind light text in the palette, and so drawn at the window's edge.
void expectDark(QWidget& window, const std::string& what) {
    const QPalette p = window.palette();
    EXPECT_EQ(p.color(QPalette::Window), kDark) << what;
    EXPECT_EQ(p.color(QPalette::Base), kDark) << what;
    EXPECT_GE(p.color(QPalette::WindowText).lightness(), 160) << what;
    EXPECT_GE(p.color(QPalette::Text).lightness(), 160) << what;
    const QImage drawn = window.grab().toImage();
    ASSERT_FALSE(drawn.isNull()) << what;
    EXPECT_EQ(QColor(drawn.pixel(1, 1)), kDark) << what;
}

// Checks the dialog of type T that the prompts put up, then closes it.
template <typename T> void whenShown(const std::string& what) {
    whenOpen<T>([what](T* dialog) {
        expectDark(*dialog, what);
        dialog->reject();
    });
}

TEST(DarkWindows, EveryWindowThatIsNotSkinnedIsDarkBehindLightText) {
    ProgramRun run;
    run([&](MainDlg& main) {
        for (const char* language : {"en-US", "zh-CN"}) {
            g_model.language = language;
            const std::string in = std::string(" in ") + language;
            shell::QtPrompts prompts(&main);

            whenShown<QMessageBox>("message box" + in);
            prompts.message(L"Keyboard is not connected!", shell::Buttons::Ok);
            whenShown<QFileDialog>("file dialog" + in);
            shell::FileRequest file;
            file.filter = L"pro(*.pro)|*.pro||";
            prompts.file(file);
            whenShown<QColorDialog>("colour dialog" + in);
            shell::ColourRequest colour;
            prompts.colour(colour);

            shell::KeyPicker picker(SingleKeyChoices(g_model), &main);
            picker.show();
            expectDark(picker, "key list" + in);
            picker.close();

            auto* guide = new shell::GuideWindow(
                QStringLiteral(VANTACORV_BIN_DIR "/help/index.html"), language, &main);
            guide->show();
            expectDark(*guide, "help window" + in);
            guide->close();

            clickCommand(main, layout::mainwin::kReadCountersButton);
            auto* counts = main.findChild<shell::HeatMapWindow*>();
            ASSERT_NE(counts, nullptr) << "no press counts" << in;
            expectDark(*counts, "press counts" + in);
            delete counts;
        }
    });
}

} // namespace
