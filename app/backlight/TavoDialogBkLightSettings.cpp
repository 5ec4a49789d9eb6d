// SPDX-License-Identifier: GPL-3.0-or-later
#include "backlight/TavoDialogBkLightSettings.h"

#include "backlight/TavoDialogBkLightMultiSelect.h"
#include "layout/ElementIds.h"
#include "layout/WindowLayouts.h"
#include "model/TavoModel.h"
#include "shell/TavoApp.h"
#include "shell/TavoDialogProgress.h"

#include <QLineEdit>
#include <type_traits>

namespace shell {

using namespace layout::backlightwin;

namespace {

const Bilingual kColoursNotWritten{
    L"백라이트 색상을 기록하지 않았습니다. 키보드가 담을 수 없는 값이 있습니다. 먼저 고치세요:",
    L"The colours were not written: the keyboard cannot hold these values. Change them first:"};
// Findings the message lists; the rest are counted.
constexpr std::size_t kFindingLines = 20;

} // namespace

static_assert(std::is_same_v<KeyColours, decltype(CTavoModel::keyColour)>);
static_assert(std::is_same_v<KeyColours, decltype(CTavoModel::multiColour)>);

CTavoDialogBkLightSettings::CTavoDialogBkLightSettings(CTavoApp& app, QWidget* owner)
    : BacklightWindow(app, layout::Window::Backlight, layout::SkinImage::BacklightBackground,
                      layout::SkinImage::BacklightState, false, owner),
      edit_(new QLineEdit(this)) {
    edit_->setObjectName(QString::number(kEditId));
    OnInitDialog();
}

CTavoDialogBkLightSettings::~CTavoDialogBkLightSettings() = default;

void CTavoDialogBkLightSettings::OnInitDialog() {
    elements_ = layout::backlightElements();
    nameElement(layout::backlightwin::kCloseButton, kCloseName);
    setTitleFromLabel(layout::backlightwin::kTitleLabel,
                      QString::fromLatin1(g_model.traits().name) + QStringLiteral(" - "));
    edit_->hide();
    colours_ = g_model.keyColour;
}

void CTavoDialogBkLightSettings::onCommand(int id) {
    switch (id) {
    case kCloseButton:
    case kCancelButton:
        reject();
        break;
    case kReadButton:
        read();
        break;
    case kDefaultButton:
        colours_.fill(kBlack);
        update();
        break;
    case kWriteButton:
        write();
        break;
    case kOkButton:
        confirm();
        break;
    case kSetAllButton:
        setAll();
        break;
    case kMultiKeyButton:
        multiKey();
        break;
    default:
        if (layout::isKeyElementId(id))
            pickKey(id);
        break;
    }
}

void CTavoDialogBkLightSettings::pickKey(int id) {
    const layout::SkinElement* key = element(id);
    if (!key || key->keyIndex < 1 || key->keyIndex >= kKeyColourRows)
        return;
    KeyRgb& colour = colours_[static_cast<std::size_t>(key->keyIndex)];
    const auto chosen = pickKeyColour(app_.prompts(), colour);
    if (!chosen || *chosen == colour)
        return;
    colour = *chosen;
    update();
}

void CTavoDialogBkLightSettings::read() {
    // A read that failed or was cancelled leaves the working colours alone.
    if (runDeviceOperation(app_, OP_READ_LIGHT, this) == DeviceOpOutcome::Done) {
        // The set-up's colours are now the keyboard's.
        colours_ = g_model.keyColour;
        g_model.keyboardHoldsCurrentColours();
        app_.prompts().message(L"OK!");
    }
    update();
}

void CTavoDialogBkLightSettings::storeColours() {
    // A read the user closed the progress window on may still be running;
    // what it reads is thrown away, and the colours confirmed here are the
    // ones that count.
    waitForDeviceOperations();
    // Colours the keyboard was not given make the configuration differ from
    // it, as key edits do.
    g_model.keyColour = colours_;
    g_model.settleNotWritten();
}

void CTavoDialogBkLightSettings::write() {
    // Without the keyboard the window stays open with its colours as they are.
    if (refuseWithoutKeyboard(app_))
        return;
    storeColours();
    // Refused before anything is sent, as WriteKeys refuses the keys: a value
    // the keyboard cannot hold, or one the profile did not give as it should
    // (the keyboard would take another). The window stays open to change it.
    if (const auto findings = JudgeColours(g_model); !findings.empty()) {
        app_.prompts().message(kColoursNotWritten.in(g_model.language) + L"\n" +
                                   FindingLines(findings, g_model.language, kFindingLines),
                               Buttons::Ok, Icon::Warning);
        return;
    }
    std::shared_ptr<const DeviceDelivery> delivery;
    switch (runDeviceOperation(app_, OP_WRITE_LIGHT, this, &delivery)) {
    case DeviceOpOutcome::Done:
        g_model.keyboardTookColoursWrite();
        app_.prompts().message(L"OK!");
        break;
    case DeviceOpOutcome::Failed:
        // The keyboard may hold part of the colours.
        keyboardAfterFailedWrite(OP_WRITE_LIGHT, delivery);
        break;
    default:
        break;
    }
    accept();
}

void CTavoDialogBkLightSettings::confirm() {
    storeColours();
    accept();
}

void CTavoDialogBkLightSettings::setAll() {
    if (const auto chosen = pickKeyColour(app_.prompts(), kBlack)) {
        colours_.fill(*chosen);
        update();
    }
}

void CTavoDialogBkLightSettings::multiKey() {
    g_model.multiSelected.fill(false);
    g_model.multiColour = colours_;
    CTavoDialogBkLightMultiSelect selection(app_, this);
    if (selection.exec() == IDOK) {
        const KeyRgb picked{g_model.pickRed, g_model.pickGreen, g_model.pickBlue};
        for (std::size_t j = 0; j < colours_.size(); ++j)
            if (g_model.multiSelected[j])
                colours_[j] = picked;
    }
    update();
}

int runBacklightSettings(CTavoApp& app, QWidget* parent) {
    CTavoDialogBkLightSettings settings(app, parent);
    return settings.exec();
}

} // namespace shell
