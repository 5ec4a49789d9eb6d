// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/InfoPanelText.h"

#include "model/KeycapText.h"
#include "model/TavoModel.h"
#include "platform/codepage.h"
#include "platform/version.h"

namespace shell {

namespace {

bool local(const CTavoModel& model) {
    return model.language == "zh-CN";
}

} // namespace

std::wstring infoPanelTitle(const CTavoModel& model) {
    // The model's name, then the program's title with its own version, the
    // one --version prints (not a version of some other program).
    std::wstring title = platform::utf8ToWide(model.traits().name);
    const std::wstring version = platform::utf8ToWide(platform::projectVersion());
    title += local(model) ? L" 설정 프로그램 [ver. " + version + L"]\r\n"
                          : L" Programming Software [Ver " + version + L"]\r\n";
    return title;
}

std::wstring infoPanelText(const CTavoModel& model, int keyIndex) {
    std::wstring text = infoPanelTitle(model);
    if (keyIndex < 1 || keyIndex >= CTavoModel::kKeyRows)
        return text;
    const auto k = static_cast<std::size_t>(keyIndex);
    if (countRead(model.pressCount[k]))
        text += std::to_wstring(model.pressCount[k]);
    const bool ko = local(model);
    // Under the count: the key and the layer a click on it edits.
    text += L"\r\n" + KeyOnLayerName(keyIndex, model.currentLayer == 1 ? 1 : 0, model.language);
    text += ko ? L"\r\n기본키 설정：" : L"\r\nTop layer Key: ";
    text += model.modeName(model.keyMode[k][0]) + L" " + model.KeyAssignmentText(keyIndex, 0);
    text += ko ? L"\r\n\r\n\r\nFN조합키 설정：" : L"\r\n\r\n\r\nFn layer Key: ";
    text += model.modeName(model.keyMode[k][1]) + L" " + model.KeyAssignmentText(keyIndex, 1);
    text += L"\r\n\r\n";
    return text;
}

} // namespace shell
