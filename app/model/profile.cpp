// SPDX-License-Identifier: GPL-3.0-or-later
// Profile files: the libraries, the key colours and every slot's assignment
// as one XML document.
#include "model/TavoModel.h"

#include "model/ProfileRead.h"
#include "platform/codepage.h"
#include "platform/native_path.h"
#include "xml/XmlDocument.h"

#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <utility>

using namespace std::literals;

namespace {

const wchar_t kDeclaration[] = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

std::size_t digits(int v) {
    std::size_t n = v < 0 ? 2 : 1;
    for (long long x = v < 0 ? -static_cast<long long>(v) : v; x >= 10; x /= 10)
        ++n;
    return n;
}

// Characters a list's elements take in the file, or a little more, so that
// the document's text is allocated once for the whole profile.
std::size_t listChars(const CItemList& list) {
    // "<List" with the seven names, quotes and spaces, "/>" or "></List>",
    // line ends; then the values.
    std::size_t n = 110 + digits(list.SizeOfView) + digits(list.ViewStartAt) +
                    digits(list.CursorPos) + digits(list.Cycles) + digits(list.Delay) +
                    digits(list.PlayMode);
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        // "<x ID=\"\" t1=\"\">", "</x>", line ends, the index and the text
        // with room for every character to be escaped.
        n += 30 + digits(static_cast<int>(i)) + 6 * list.items[i].size();
        n += i < list.subLists.size() ? listChars(list.subLists[i]) : listChars(CItemList());
    }
    return n;
}

// The reason the file layer logged for a failed read or write, or fallback.
std::wstring fileError(const CXmlDocument& doc, std::wstring_view fallback) {
    const std::wstring& log = doc.GetResult();
    const std::size_t tag = log.find(L"file_error");
    const std::size_t open = tag == std::wstring::npos ? tag : log.find(L"msg=\"", tag);
    if (open != std::wstring::npos) {
        const std::size_t from = open + 5;
        const std::size_t close = log.find(L'"', from);
        if (close != std::wstring::npos && close > from)
            return CXmlDocument::Unescape(log.substr(from, close - from));
    }
    return std::wstring(fallback);
}

} // namespace

const XmlLimits CTavoModel::kProfileLimits = {
    // The format nests seven levels deep, lists inside lists a few more;
    // deeper than this, a file is not a profile.
    .maxDepth = 256,
    // Every key with its lists is a few elements, every item two.
    .maxElements = std::size_t(2) << 20,
    .maxFileBytes = std::uint64_t(32) << 20,
};

bool CTavoModel::SaveProfile(const std::wstring& path) {
    CXmlDocument doc;
    doc.SetText(kDeclaration);
    std::size_t chars = 1024 + listChars(predefinedCombos) + listChars(predefinedMacros) +
                        listChars(predefinedEmulations);
    for (int k = 1; k < kKeyRows; ++k)
        for (int l = 0; l < kLayers; ++l)
            chars += 150 + listChars(keyList[k][l]);
    doc.Reserve(chars + 104 * 80);
    bool ok = doc.AddElement(L"VantaCorv"sv) && doc.EnterElement();

    const struct {
        std::wstring_view name;
        const CItemList& list;
    } libraries[] = {{L"PredefinedCombo"sv, predefinedCombos},
                     {L"PredefinedMacro"sv, predefinedMacros},
                     {L"PredefinedEmu"sv, predefinedEmulations}};
    for (const auto& lib : libraries) {
        ok = doc.AddElement(lib.name) && ok;
        ok = doc.EnterElement() && ok;
        ok = lib.list.SaveXml(doc) && ok;
        ok = doc.LeaveElement() && ok;
    }

    ok = doc.AddElement(L"BackgroundLightSettings"sv) && ok;
    ok = doc.EnterElement() && ok;
    for (int k = 1; k < kKeyRows; ++k) {
        ok = doc.AddElement(L"AREA"sv) && ok;
        ok = doc.SetAttribute(L"ID"sv, k) && ok;
        ok = doc.SetAttribute(L"Red"sv, keyColour[k][0]) && ok;
        ok = doc.SetAttribute(L"Green"sv, keyColour[k][1]) && ok;
        ok = doc.SetAttribute(L"Blue"sv, keyColour[k][2]) && ok;
    }
    ok = doc.LeaveElement() && ok;

    ok = doc.AddElement(L"CurrentSettings"sv) && ok;
    ok = doc.EnterElement() && ok;
    for (int k = 1; k < kKeyRows; ++k) {
        for (int l = 0; l < kLayers; ++l) {
            ok = doc.AddElement(L"KEY"sv) && ok;
            ok = doc.SetAttribute(L"ID"sv, k) && ok;
            ok = doc.SetAttribute(L"Level"sv, l) && ok;
            ok = doc.SetAttribute(L"Mode"sv, keyMode[k][l]) && ok;
            ok = doc.SetAttribute(L"HWCode"sv, keyHWCode[k][l]) && ok;
            ok = doc.EnterElement() && ok;
            ok = doc.AddElement(L"ComboKey"sv) && ok;
            ok = doc.EnterElement() && ok;
            ok = keyList[k][l].SaveXml(doc) && ok;
            ok = doc.LeaveElement() && ok;
            ok = doc.LeaveElement() && ok;
        }
    }
    ok = doc.LeaveElement() && ok;
    ok = doc.LeaveElement() && ok;
    if (!ok) {
        profileError = L"the profile could not be put together";
        return false;
    }
    if (!doc.SaveDocument(path, path + kProfileBackupSuffix)) {
        profileError = fileError(doc, L"the file could not be written");
        return false;
    }
    inProfile = ConfigState::of(*this);
    profilePath = path;
    profileError.clear();
    return true;
}

bool CTavoModel::LoadProfile(const std::wstring& path) {
    // Only a regular file can be a profile: a pipe or a device would keep
    // the reader waiting, or never end.
    struct stat info {};
    if (::stat(platform::nativePath(path).c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        profileError = S_ISDIR(info.st_mode) ? L"not a profile (a folder)"
                                             : L"not a profile (not a regular file)";
        return false;
    }
    CXmlDocument doc;
    doc.SetLimits(kProfileLimits);
    // Read into the document and parse its text where it stands: a large
    // profile is held once, not twice.
    if (!doc.LoadFile(path)) {
        profileError = fileError(doc, L"the file could not be read");
        return false;
    }
    const bool wellFormed = doc.ParseText();
    if (doc.LastLimitHit() == CXmlDocument::LimitHit::Depth) {
        profileError = L"not a profile (elements nested deeper than a profile has them)";
        return false;
    }
    if (doc.LastLimitHit() == CXmlDocument::LimitHit::Elements) {
        profileError = L"not a profile (more elements than a profile holds)";
        return false;
    }
    // Anything without the root element is not a profile.
    if (!doc.FindElement(L"VantaCorv"sv) || !doc.EnterElement()) {
        profileError = L"not a profile (no well-formed VantaCorv document)";
        return false;
    }
    // A damaged or cut-short file would reset every key it no longer
    // reaches: it is refused whole rather than loaded in part.
    if (!wellFormed) {
        profileError = L"the profile is damaged or cut short (not well-formed XML)";
        return false;
    }
    // Read into temporaries: a file refused whole leaves the model as it was.
    auto t = std::make_unique<ProfileContent>();
    ReadProfileSections(doc, *t);
    if (t->exceeded) {
        profileError = L"not a profile (more list items than a profile holds)";
        return false;
    }

    // The temporaries are handed over, not copied.
    predefinedCombos = std::move(t->combos);
    predefinedMacros = std::move(t->macros);
    predefinedEmulations = std::move(t->emulations);
    keyColour = t->colour;
    keyMode = t->mode;
    keyHWCode = t->code;
    for (int k = 0; k < kKeyRows; ++k)
        for (int l = 0; l < kLayers; ++l)
            keyList[k][l] = std::move(t->list[k][l]);
    markPressCountsNotRead();
    loadNotes = std::move(t->notes);
    inProfile = ConfigState::of(*this);
    profilePath = path;
    profileError.clear();
    return true;
}
