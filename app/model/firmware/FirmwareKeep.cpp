// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/firmware/FirmwareKeep.h"

#include "model/backup/KeyboardBackup.h"
#include "model/firmware/FirmwareFile.h"
#include "platform/native_path.h"
#include "platform/shown_text.h"

#include <cwctype>

namespace firmware {

namespace {

// Each message is a prefix: keepingText puts the backup's shown path, or for kNotTaken the reason,
// straight after it, so every text ends in a colon and a space.
const Text kKeptUnchanged{L"키보드가 설정을 그대로 유지했습니다. 업데이트 전에 만든 사본: ",
                          L"The keyboard kept its configuration. The copy taken before the "
                          L"update: "};
const Text kRestored{L"업데이트로 키보드의 설정이 지워져서 백업에서 다시 기록하고 확인했습니다: ",
                     L"The update had wiped the keyboard's configuration: it was written back "
                     L"from the backup and checked: "};
const Text kRestoreFailed{
    L"업데이트로 키보드의 설정이 바뀌었지만 다시 기록하지 못했습니다. 백업: ",
    L"The update changed the keyboard's configuration and it could not be written back. The "
    L"backup: "};
const Text kCheckFailed{L"업데이트 후 키보드의 설정을 읽어 확인하지 못했습니다. 백업: ",
                        L"The keyboard's configuration could not be read to check it after the "
                        L"update. The backup: "};
const Text kNotChecked{L"업데이트 전 키보드의 설정은 여기에 보관되어 있습니다: ",
                       L"The configuration the keyboard held before the update is kept in: "};
const Text kNotTaken{
    L"업데이트 전에 키보드의 설정을 보관하지 못해서 키보드에 아무것도 보내지 않았습니다: ",
    L"The keyboard's configuration could not be kept before the update, so nothing was sent to "
    L"the keyboard: "};
// This goes on its own line after the path, only for the outcomes where the keyboard may not hold
// its configuration; Quoted(wide) follows it so the path can be copied as one shell argument.
const Text kHowToWriteBack{
    L"다시 기록하려면 프로그램에서 이 프로필을 열고 WriteKeys를 누르세요 (Vanta는 백라이트 창의 "
    L"Write도). 명령줄에서는: vantacorv-cli write ",
    L"To write it back, open this profile in the program and press WriteKeys (on a Vanta also "
    L"Write in the backlight window), or run: vantacorv-cli write "};

// This covers C0 controls (below space), DEL and the C1 range 0x80..0x9F; any of them makes Quoted
// use the $'...' form.
bool IsControl(wchar_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// A byte that is not UTF-8, as a wide path carries it (platform/native_path.h).
bool IsCarriedByte(wchar_t c) {
    // A lone low surrogate U+DC80..U+DCFF in a wide path stands for one raw byte, so Quoted treats
    // it like a control character.
    return c >= 0xDC80 && c <= 0xDCFF;
}

// A path as the shell takes it back: in single quotes when it needs them, as
// $'...' with its control characters escaped when it holds any.
std::wstring Quoted(const std::wstring& path) {
    // An empty path is never plain, so it falls through to the single-quote form and comes out as
    // '' rather than as no argument at all.
    bool plain = !path.empty();
    bool control = false;
    for (wchar_t c : path) {
        // A path stays plain only while every character is a letter, a digit or one of /._-+,:@%,
        // so /home/u/a-b.vcp is returned as it stands.
        plain =
            plain && (std::iswalnum(c) || std::wstring(L"/._-+,:@%").find(c) != std::wstring::npos);
        control = control || IsControl(c) || IsCarriedByte(c);
    }
    if (plain)
        return path;
    // In $'...' a quote and a backslash get a backslash before them, and every other character
    // goes through shownText, which writes out controls and carried bytes.
    if (control) {
        std::wstring quoted = L"$'";
        for (wchar_t c : path)
            quoted += c == L'\'' || c == L'\\' ? std::wstring(1, L'\\') + c
                                               : platform::shownText(std::wstring(1, c));
        return quoted + L"'";
    }
    // With no controls, plain single quotes are used and each ' inside becomes '\'' (close,
    // escaped quote, reopen): the path a b's becomes 'a b'\''s'.
    std::wstring quoted = L"'";
    for (wchar_t c : path)
        quoted += c == L'\'' ? std::wstring(L"'\\''") : std::wstring(1, c);
    return quoted + L"'";
}

} // namespace

KeepingEnd downloadKeepingConfiguration(CTavoModel& model, char* image, int length,
                                        const KeepingOptions& options) {
    KeepingEnd end;
    // Without a backup nothing is read or compared; the result holds only the download's end, with
    // kept Skipped.
    if (!options.backup) {
        end.kept = Kept::Skipped;
        end.download = downloadAndConfirm(model, image, length, options.download);
        return end;
    }

    model.device.reopenIfStale();
    // The callback is optional: an empty function is not called.
    if (options.readingKeyboard)
        options.readingKeyboard();
    CTavoModel::DeviceRead before;
    // On a failed read, kept and download keep their defaults (NotTaken, Failed), so nothing is
    // sent to the keyboard.
    if (!backup::ReadKeyboard(model, nullptr, before)) {
        end.why = model.language == "zh-CN" ? L"키보드를 읽지 못했습니다"
                                            : L"the keyboard could not be read";
        return end;
    }
    const std::filesystem::path folder =
        options.folder.empty() ? backup::BackupFolder() : options.folder;
    // SaveBackup fills end.backup, or end.why on failure; returning here means the download never
    // starts without a saved copy.
    if (!backup::SaveBackup(model, before, folder, end.backup, end.why))
        return end;

    end.download = downloadAndConfirm(model, image, length, options.download);
    // Any end but Confirmed leaves the keyboard's state unknown, so it is not compared, and the
    // user is pointed to the saved backup.
    if (end.download != DownloadEnd::Confirmed) {
        end.kept = Kept::NotChecked;
        return end;
    }
    // Compare fills end.lost with what differs from the configuration read before; a failed
    // compare gives CheckFailed.
    if (!backup::Compare(model, before, nullptr, end.lost)) {
        end.kept = Kept::CheckFailed;
        return end;
    }
    // When nothing was lost, nothing is written back.
    if (end.lost.none()) {
        end.kept = Kept::Unchanged;
        return end;
    }
    if (options.restoring)
        options.restoring();
    const bool written = backup::WriteBack(model, before, nullptr, end.left);
    // Restored needs both a successful write and nothing left differing in end.left; if either
    // fails, the result is RestoreFailed.
    end.kept = written && end.left.none() ? Kept::Restored : Kept::RestoreFailed;
    return end;
}

std::wstring keepingText(const KeepingEnd& end, const std::string& language) {
    // The backup's name as it is kept: bytes that are not UTF-8 are carried,
    // then written out for the reader and in the command to copy.
    const std::wstring wide = platform::widePath(end.backup.native());
    const std::wstring path = platform::shownText(wide);
    const std::wstring howTo = L"\n" + kHowToWriteBack.in(language) + Quoted(wide);
    // Only NotChecked, RestoreFailed and CheckFailed add the write-back instructions, and NotTaken
    // shows the reason instead of a path.
    switch (end.kept) {
    case Kept::Skipped:
        return {};
    case Kept::NotTaken:
        return kNotTaken.in(language) + platform::shownText(end.why);
    case Kept::Unchanged:
        return kKeptUnchanged.in(language) + path;
    case Kept::Restored:
        return kRestored.in(language) + path;
    case Kept::NotChecked:
        return kNotChecked.in(language) + path + howTo;
    case Kept::RestoreFailed:
        return kRestoreFailed.in(language) + path + howTo;
    case Kept::CheckFailed:
        return kCheckFailed.in(language) + path + howTo;
    }
    // This is reached only for a value outside the listed enumerators.
    return {};
}

} // namespace firmware
