// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ChosenFile.h"

#include "platform/native_path.h"
#include "platform/shown_text.h"
#include "widgets/Bilingual.h"

namespace shell {

namespace {

const Bilingual kChangedName{
    L"이 이름은 파일 대화 상자에서 쓸 수 없습니다. 파일 이름에 UTF-8이 아닌 바이트가 있어 대화 "
    L"상자가 다른 이름을 돌려주었습니다. 아무것도 열거나 쓰지 않았습니다. 명령줄에서 파일 "
    L"이름을 주면 쓸 수 있습니다 (vantacorv PATH, vantacorv-cli).",
    L"This name cannot be used from the file dialog: the file's name holds bytes that are not "
    L"UTF-8, and the dialog gave back another name in their place. Nothing was opened or "
    L"written. The command line takes such a name (vantacorv PATH, vantacorv-cli)."};

} // namespace

std::wstring changedNameText(const std::wstring& shownName, const std::string& language) {
    // The explanation comes in the chosen language, followed by the name on a line of its own.
    return kChangedName.in(language) + L"\n" + shownName;
}

std::optional<std::wstring> chosenFile(Prompts& prompts, const FileRequest& request,
                                       const std::string& language) {
    // An empty answer means the dialog was cancelled, and nothing is shown to the user then.
    const auto answer = prompts.file(request);
    if (!answer)
        return std::nullopt;
    const std::string native = platform::nativePath(*answer);
    // The test runs on the native bytes the answer maps to. A changed name warns the user, showing
    // the name as text, and returns nothing, so the caller neither opens nor writes a file.
    if (platform::changedAsText(native)) {
        prompts.message(changedNameText(platform::shownText(*answer), language), Buttons::Ok,
                        Icon::Warning);
        return std::nullopt;
    }
    return platform::widePath(native);
}

} // namespace shell
