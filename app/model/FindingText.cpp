// SPDX-License-Identifier: GPL-3.0-or-later
// The judge's findings in words, in the program's two languages.
#include "model/ConfigJudge.h"

#include "keytables/KeyTables.h"
#include "model/KeycapText.h"

#include <array>
#include <string_view>

namespace {

// A row of the message table: the rule it describes and its pattern in each of the two languages.
struct Words {
    ValueRule rule;
    // {v} the value, {n} how many, {lo} and {hi} the limit, {i} the item's
    // index, {t} its text, {a} the attribute (with its item, if any).
    const wchar_t* local;
    const wchar_t* english;
};

// FindingText picks a row by the rule's numeric value. Each row must therefore sit at its enum
// value's position, in the order ValueRule declares.
constexpr std::array<Words, 25> kWords{{
    {ValueRule::Mode, L"모드 {v}은(는) {lo}..{hi} 범위가 아닙니다", L"mode {v} is not {lo}..{hi}"},
    {ValueRule::HWCode, L"HW 코드 {v}은(는) {lo}..{hi} 범위가 아닙니다",
     L"HW code {v} is not {lo}..{hi}"},
    {ValueRule::Colour, L"색상 값 {v}은(는) {lo}..{hi} 범위가 아닙니다",
     L"colour value {v} is not {lo}..{hi}"},
    {ValueRule::PlayMode, L"재생 모드 {v}은(는) {lo}..{hi} 범위가 아닙니다",
     L"play mode {v} is not {lo}..{hi}"},
    {ValueRule::Cycles, L"반복 횟수 {v}은(는) {lo}..{hi} 범위가 아닙니다",
     L"cycles {v} is not {lo}..{hi}"},
    {ValueRule::Delay, L"지연 {v} ms은(는) {lo}..{hi} 범위가 아닙니다",
     L"delay {v} ms is not {lo}..{hi}"},
    {ValueRule::Pause, L"항목 {i} '{t}': 지연 {v} ms은(는) {lo}..{hi} 범위가 아닙니다",
     L"item {i} '{t}': pause {v} ms is not {lo}..{hi}"},
    {ValueRule::ComboKeys, L"키 조합의 키 {v}개: 한 키에는 최대 {hi}개까지 담을 수 있습니다",
     L"{v} keys in a combination; a key holds {hi} at most"},
    {ValueRule::EmulationKeys, L"애뮬레이터의 키 {v}개: 한 키에는 최대 {hi}개까지 담을 수 있습니다",
     L"{v} keys in an emulation; a key holds {hi} at most"},
    {ValueRule::MacroSteps, L"매크로 {v}단계: 한 키에는 최대 {hi}단계까지 담을 수 있습니다",
     L"a macro of {v} steps; a key holds {hi} at most"},
    {ValueRule::MacroTimedSteps,
     L"기록된 지연이 있는 매크로 {v}단계: 한 키에는 최대 {hi}단계까지 담을 수 있습니다",
     L"a macro of {v} steps with recorded pauses; a key holds {hi} at most"},
    {ValueRule::UnknownName, L"항목 {i} '{t}'은(는) 키보드가 아는 키 이름이 아닙니다",
     L"item {i} '{t}' is not a key name the keyboard knows"},
    {ValueRule::PauseOutOfPlace, L"항목 {i} '{t}'은(는) 잘못된 위치의 지연입니다",
     L"item {i} '{t}' is a pause out of place"},
    {ValueRule::PauseExpected, L"항목 {i} '{t}' 자리에는 두 단계 사이의 지연이 있어야 합니다",
     L"item {i} '{t}' should be a pause between two steps"},
    {ValueRule::ItemId,
     L"ID가 {lo}..{hi} 범위를 벗어난 항목 {n}개를 빼고 열었습니다 (첫 번째: ID {v})",
     L"{n} item(s) with an ID outside {lo}..{hi} left out (the first: ID {v})"},
    {ValueRule::NameCut, L"{hi}자보다 긴 이름 {n}개를 {hi}자로 잘랐습니다 (가장 긴 이름: {v}자)",
     L"{n} name(s) longer than {hi} characters cut to {hi} (the longest had {v})"},
    {ValueRule::KeyEntry,
     L"키보드의 키와 레이어가 아닌 KEY 항목 {n}개를 빼고 열었습니다 (첫 번째: {t})",
     L"{n} KEY entry(s) naming no key and layer of the keyboard left out (the first: {t})"},
    {ValueRule::AreaEntry,
     L"키보드의 키가 아닌 AREA 항목 {n}개를 빼고 열었습니다 (첫 번째: ID {v})",
     L"{n} AREA entry(s) naming no key of the keyboard left out (the first: ID {v})"},
    {ValueRule::NotANumber, L"{a} \"{t}\"은(는) 10진 정수가 아닙니다",
     L"{a} \"{t}\" is not a whole decimal number"},
    {ValueRule::HugeNumber, L"{a} {t}은(는) 범위를 벗어났습니다", L"{a} {t} is out of range"},
    {ValueRule::NotNumbers, L"범위 안의 10진 정수가 아닌 값 {n}개 (첫 번째: {a} \"{t}\")",
     L"{n} values that are not whole decimal numbers in range (the first: {a} \"{t}\")"},
    {ValueRule::RepeatedEntry, L"{t} 항목이 {n}번 있습니다; 마지막 항목을 읽었습니다",
     L"{t} entry given {n} times; the last one was read"},
    {ValueRule::RepeatedItemId,
     L"두 번 이상 나온 항목 ID {n}개: 각각 마지막 항목을 읽었습니다 (첫 번째: ID {v})",
     L"{n} item ID(s) given more than once; the last of each was read (the first: ID {v})"},
    {ValueRule::UnknownElement, L"프로필에 없는 요소 {n}개를 빼고 열었습니다 (첫 번째: {t})",
     L"{n} element(s) a profile does not have left out (the first: {t})"},
    {ValueRule::RepeatedElement,
     L"반복된 요소 {n}개를 빼고 열었습니다; 첫 번째 요소만 읽었습니다 (첫 번째로 뺀 요소: {t})",
     L"{n} repeated element(s) left out, only the first is read (the first left out: {t})"},
}};

// This is checked at compile time: a row out of place stops the build instead of giving a finding
// the wrong words.
constexpr bool RowsInRuleOrder() {
    for (std::size_t i = 0; i < kWords.size(); ++i)
        if (static_cast<std::size_t>(kWords[i].rule) != i)
            return false;
    return true;
}
static_assert(RowsInRuleOrder());

// An item's text as a message quotes it: long texts shortened.
constexpr std::size_t kQuotedChars = 40;

// Only the exact string "zh-CN" selects the local texts. Any other string, including an empty one,
// selects English.
bool Local(const std::string& language) {
    return language == "zh-CN";
}

// A text of 40 characters or fewer passes unchanged. A text of 50 characters becomes its first 40
// plus "...", which is 43 characters.
std::wstring Quoted(const std::wstring& text) {
    if (text.size() <= kQuotedChars)
        return text;
    return text.substr(0, kQuotedChars) + L"...";
}

// Copies the pattern character by character and replaces each {token} with the finding's field or
// with a bound from LimitOf. For example, "HW code {v} is not {lo}..{hi}" with value 300 and a
// limit of 1..204 gives "HW code 300 is not 1..204".
std::wstring Fill(std::wstring_view pattern, const ConfigFinding& f, bool local) {
    const ValueLimit& limit = LimitOf(f.rule);
    std::wstring out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A '{' with no later '}' is copied as it stands.
        const std::size_t close = pattern[i] == L'{' ? pattern.find(L'}', i) : std::wstring::npos;
        if (close == std::wstring::npos) {
            out += pattern[i];
            continue;
        }
        // A token that matches none of the names below writes nothing, so it simply drops out of
        // the message.
        const std::wstring_view token = pattern.substr(i + 1, close - i - 1);
        if (token == L"v")
            out += std::to_wstring(f.value);
        else if (token == L"n")
            out += std::to_wstring(f.count);
        else if (token == L"lo")
            out += std::to_wstring(limit.lo);
        else if (token == L"hi")
            out += std::to_wstring(limit.hi);
        else if (token == L"i")
            out += std::to_wstring(f.item);
        else if (token == L"t")
            out += Quoted(f.text);
        else if (token == L"a" && f.item >= 0)
            out += (local ? L"항목 " : L"item ") + std::to_wstring(f.item) + L' ' + f.attribute;
        else if (token == L"a")
            out += f.attribute;
        // The loop's increment then moves past the '}'.
        i = close;
    }
    return out;
}

} // namespace

// A key finding reads "key N", followed by the key's cap when the catalogue knows the index and by
// the layer when LayerName gives a non-empty name (layer -1 for colours is meant to give none). A
// finding without a key names its library, and one with neither names the profile.
std::wstring FindingPlace(const ConfigFinding& f, const std::string& language) {
    const bool local = Local(language);
    if (f.keyIndex > 0) {
        std::wstring place = (local ? L"키 " : L"key ") + std::to_wstring(f.keyIndex);
        if (const auto* key = keytables::FindCatalogueKey(f.keyIndex)) {
            place += L' ';
            place += key->cap;
        }
        if (const std::wstring layer = LayerName(f.layer, language); !layer.empty())
            place += L", " + layer;
        return place;
    }
    // This is reached only for keyIndex 0 or below, the findings about a library or the file
    // itself.
    switch (f.library) {
    case Library::Combos:
        return local ? L"키 조합 라이브러리" : L"combination library";
    case Library::Macros:
        return local ? L"매크로 라이브러리" : L"macro library";
    case Library::Emulations:
        return local ? L"애뮬레이터 라이브러리" : L"emulation library";
    case Library::None:
        break;
    }
    return local ? L"프로필" : L"profile";
}

// The place, then ": ", then the filled pattern. Local(language) chooses both the pattern and the
// wording of the item inside {a}.
std::wstring FindingText(const ConfigFinding& f, const std::string& language) {
    const Words& words = kWords[static_cast<std::size_t>(f.rule)];
    return FindingPlace(f, language) + L": " +
           Fill(Local(language) ? words.local : words.english, f, Local(language));
}

std::wstring FindingLines(const std::vector<ConfigFinding>& findings, const std::string& language,
                          std::size_t maxLines) {
    std::wstring text;
    // With 12 findings and maxLines 10, ten lines are shown. With maxLines 0, only the closing
    // count line appears, and it starts with a newline.
    const std::size_t shown = std::min(findings.size(), maxLines);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0)
            text += L'\n';
        text += FindingText(findings[i], language);
    }
    // In the 12-finding example this appends "... and 2 more" on its own line. An empty list
    // returns an empty string.
    if (shown < findings.size()) {
        const std::wstring more = std::to_wstring(findings.size() - shown);
        text += Local(language) ? L"\n... 외 " + more + L"개" : L"\n... and " + more + L" more";
    }
    return text;
}
