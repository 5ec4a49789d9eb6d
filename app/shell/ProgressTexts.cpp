// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ProgressTexts.h"

#include "model/backup/KeyboardComparison.h"
#include "widgets/Bilingual.h"

#include <array>

namespace shell {

namespace {

// The text behind deviceBusyText.
const Bilingual kBusy{L"다른 작업이 아직 키보드를 사용하고 있습니다. 잠시 후 다시 시도하세요.",
                      L"Another operation is still using the keyboard. Try again in a moment."};

// keyboardGoneText puts this after a fixed English line, in either language.
const Bilingual kKeptWhileGone{
    L"변경 사항은 그대로 유지됩니다. 키보드에 기록하거나 키보드에서 읽는 일은 이 모델의 키보드가 "
    L"다시 연결되면 할 수 있습니다.",
    L"Your changes are kept. Writing to the keyboard and reading from it can go on once a "
    L"keyboard of this model is connected again."};

// Pairs a step with its text; kFailures is searched from the start for the first matching step.
struct Failure {
    DeviceStep step;
    Bilingual text;
};

// One entry for each DeviceStep except None, which deviceFailedText answers with an empty text
// before searching. The Unknown entry must stay: the fallback for an unmatched step calls
// deviceFailedText with Unknown, and without a match that call would recurse without end. The two
// Differs texts end in a colon because the three-argument deviceFailedText appends the differences
// after a line break.
const std::array<Failure, 13> kFailures{{
    {DeviceStep::WriteKeys,
     {L"키 설정을 키보드에 기록하지 못했습니다. 키보드 연결을 확인하고 다시 시도하세요.",
      L"Writing the key settings to the keyboard failed. Check the keyboard's connection and "
      L"try again."}},
    {DeviceStep::ReadKeys,
     {L"키보드에서 키 설정을 읽지 못했습니다. 키보드 연결을 확인하고 다시 시도하세요.",
      L"Reading the key settings from the keyboard failed. Check the keyboard's connection and "
      L"try again."}},
    {DeviceStep::WriteLight,
     {L"백라이트 색상을 키보드에 기록하지 못했습니다. 키보드 연결을 확인하고 다시 시도하세요.",
      L"Writing the backlight colours to the keyboard failed. Check the keyboard's connection "
      L"and try again."}},
    {DeviceStep::ReadLight,
     {L"키보드에서 백라이트 색상을 읽지 못했습니다. 키보드 연결을 확인하고 다시 시도하세요.",
      L"Reading the backlight colours from the keyboard failed. Check the keyboard's "
      L"connection and try again."}},
    {DeviceStep::ReadCounters,
     {L"키보드에서 키 입력 횟수를 읽지 못했습니다. 키보드 연결을 확인하고 다시 시도하세요.",
      L"Reading the key press counters from the keyboard failed. Check the keyboard's "
      L"connection and try again."}},
    {DeviceStep::Unknown,
     {L"알 수 없는 키보드 작업입니다.", L"The keyboard operation is not known."}},
    {DeviceStep::ReadKeysDamaged,
     {L"키보드에서 키 설정을 읽지 못했습니다. 키보드의 응답이 손상되었습니다. 아무것도 바뀌지 "
      L"않았습니다. 다시 시도하세요.",
      L"Reading the key settings from the keyboard failed: the keyboard's reply was damaged. "
      L"Nothing was changed; try again."}},
    {DeviceStep::ReadLightDamaged,
     {L"키보드에서 백라이트 색상을 읽지 못했습니다. 키보드의 응답이 손상되었습니다. 아무것도 "
      L"바뀌지 않았습니다. 다시 시도하세요.",
      L"Reading the backlight colours from the keyboard failed: the keyboard's reply was "
      L"damaged. Nothing was changed; try again."}},
    {DeviceStep::ReadCountersDamaged,
     {L"키보드에서 키 입력 횟수를 읽지 못했습니다. 키보드의 응답이 손상되었습니다. 아무것도 "
      L"바뀌지 않았습니다. 다시 시도하세요.",
      L"Reading the key press counters from the keyboard failed: the keyboard's reply was "
      L"damaged. Nothing was changed; try again."}},
    {DeviceStep::WriteKeysDiffers,
     {L"키 설정 기록에 실패했습니다. 다시 읽어 보니 키보드에 기록한 것과 다른 설정이 들어 "
      L"있습니다. 키보드 그림에 빨간 표시가 된 키입니다. 다시 기록하세요:",
      L"Writing the key settings failed: read back, the keyboard holds something other than "
      L"was written for these keys, marked red on the keyboard picture. Write them again:"}},
    {DeviceStep::WriteLightDiffers,
     {L"백라이트 색상 기록에 실패했습니다. 다시 읽어 보니 키보드에 기록한 것과 다른 색상이 "
      L"들어 있습니다. 키보드 그림에 빨간 표시가 된 키입니다. 다시 기록하세요:",
      L"Writing the backlight colours failed: read back, the keyboard holds other colours than "
      L"were written for these keys, marked red on the keyboard picture. Write them again:"}},
    {DeviceStep::WriteKeysUnchecked,
     {L"키 설정을 보냈지만 확인을 위해 다시 읽지 못했습니다. 키보드에 무엇이 들어 있는지 알 수 "
      L"없습니다. 키보드 연결을 확인하고 다시 기록하세요.",
      L"The key settings were sent, but reading them back to check them failed: what the "
      L"keyboard holds is not known. Check the keyboard's connection and write them again."}},
    {DeviceStep::WriteLightUnchecked,
     {L"백라이트 색상을 보냈지만 확인을 위해 다시 읽지 못했습니다. 키보드에 무엇이 들어 있는지 "
      L"알 수 없습니다. 키보드 연결을 확인하고 다시 기록하세요.",
      L"The backlight colours were sent, but reading them back to check them failed: what the "
      L"keyboard holds is not known. Check the keyboard's connection and write them again."}},
}};

// Label for the written side of a difference, passed to DifferenceText as the side the write sent.
const Bilingual kWritten{L"기록한 값", L"written"};

// cancelledWriteDoneText chooses between this and kLightWriteRanOn.
const Bilingual kKeyWriteRanOn{
    L"취소한 키 설정 기록이 끝까지 진행되었습니다. 키보드에 새 키 설정이 모두 기록되었습니다.",
    L"The key write you cancelled ran to its end: the keyboard now holds the new key settings."};
const Bilingual kLightWriteRanOn{
    L"취소한 백라이트 색상 기록이 끝까지 진행되었습니다. 키보드에 새 색상이 모두 기록되었습니다.",
    L"The colour write you cancelled ran to its end: the keyboard now holds the new backlight "
    L"colours."};

} // namespace

// Any op other than OP_WRITE_LIGHT gets the key-write text, reads included.
std::wstring cancelledWriteDoneText(DeviceOp op, const std::string& language) {
    return (op == OP_WRITE_LIGHT ? kLightWriteRanOn : kKeyWriteRanOn).in(language);
}

std::wstring deviceBusyText(const std::string& language) {
    return kBusy.in(language);
}

// The English line comes first in both languages, then a line break and the localised text.
std::wstring keyboardGoneText(const std::string& language) {
    return L"Keyboard is not connected\n" + kKeptWhileGone.in(language);
}

// Example: ReadLightDamaged finds its entry directly; a step value cast from a posted wParam
// beyond the enum finds none and falls through to the Unknown text.
std::wstring deviceFailedText(DeviceStep step, const std::string& language) {
    if (step == DeviceStep::None)
        return {};
    for (const auto& f : kFailures)
        if (f.step == step)
            return f.text.in(language);
    // A completion that names no step of ours.
    return deviceFailedText(DeviceStep::Unknown, language);
}

// Exposed separately so callers building their own difference lists use the same label as the
// failure text.
std::wstring writtenSide(const std::string& language) {
    return kWritten.in(language);
}

// Builds on the two-argument text, so None still yields an empty string.
std::wstring deviceFailedText(DeviceStep step, const std::string& language,
                              const KeyboardDifferences& found) {
    std::wstring text = deviceFailedText(step, language);
    // Differences are appended only for the two Differs steps and only when found holds any; every
    // other step, or an empty found, gives the plain text. kDifferenceLines (20) is passed as the
    // line limit.
    if ((step == DeviceStep::WriteKeysDiffers || step == DeviceStep::WriteLightDiffers) &&
        !found.none())
        text += L"\n" + DifferenceText(found, language, writtenSide(language), kDifferenceLines);
    return text;
}

} // namespace shell
