// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyeditor/KeyMapLibrary.h"

#include "layout/ElementIds.h"

#include <array>
#include <cwchar>

namespace shell {

namespace {

using namespace layout::keyeditor;

// Each page lists the element ID of its first library row, its row count and, for pages 2 and 3,
// its first content row. Both lookups below search these three entries.
constexpr std::array<LibraryPage, 3> kPages{{
    {1, kFirstComboRow, kComboRows, 0, kNewComboButton, kDeleteComboButton, kComboRecordButton,
     L"키 조합%d", L"New Combo %d"},
    {2, kFirstMacroRow, kMacroRows, kFirstStepRow, kNewMacroButton, kDeleteMacroButton,
     kMacroRecordButton, L"매크로%d", L"New Macro %d"},
    {3, kFirstEmulationRow, kEmulationRows, kFirstEmulationKeyRow, kNewEmulationButton,
     kDeleteEmulationButton, kEmulationRecordButton, L"애뮬레이터%d", L"New Emu %d"},
}};

// A new entry is appended at a row far past the end.
constexpr int kAppendRow = 200000;

// Formats n into a 64-wide buffer and returns the text up to its first null.
std::wstring format(const wchar_t* pattern, int n) {
    std::array<wchar_t, 64> text{};
    std::swprintf(text.data(), text.size(), pattern, n);
    return text.data();
}

} // namespace

const LibraryPage* libraryPage(int page) {
    for (const auto& p : kPages)
        if (p.page == page)
            return &p;
    return nullptr;
}

// A row belongs to a page when its ID lies in [firstRow, firstRow + rowCount).
const LibraryPage* libraryPageOfRow(int id) {
    for (const auto& p : kPages)
        if (id >= p.firstRow && id < p.firstRow + p.rowCount)
            return &p;
    return nullptr;
}

bool LibraryLists::isEntry(int row) const {
    // The sum is widened to long long so that adding row cannot overflow int. For example,
    // ViewStartAt 5, row 2 and Count 7 give index 7, which is past the end, so the result is
    // false.
    const long long index = static_cast<long long>(library.ViewStartAt) + row;
    return row >= 0 && index >= 0 && index < library.Count();
}

void LibraryLists::storeContent() {
    library.SetSubList(library.CursorPos, content);
}

void LibraryLists::loadContent() {
    // Assign brings the stored sub-list's own view size, so the page's size is saved and put back.
    // Selecting the current index again then re-places the view over the selection at that size.
    const int view = content.SizeOfView;
    content.Assign(library.GetSubList(library.CursorPos));
    // Whatever view the stored list had, the page shows its own rows.
    content.SizeOfView = view;
    content.SelectIndex(content.SelectedIndex());
}

void LibraryLists::take(const CItemList& from) {
    const int view = library.SizeOfView;
    library.Assign(from);
    library.SizeOfView = view;
    library.SelectIndex(library.SelectedIndex());
    loadContent();
}

void LibraryLists::selectIndex(int a) {
    // Store first and load after. In the reverse order, the old entry's edits would be lost and
    // the new entry would receive the old content.
    storeContent();
    library.SelectIndex(a);
    loadContent();
}

void LibraryLists::selectRow(int row) {
    storeContent();
    library.CursorPos = row;
    loadContent();
}

void LibraryLists::addEntry() {
    // The entry being left keeps its edits, and the appended entry's content is loaded once it is
    // selected.
    storeContent();
    library.SetItem(kAppendRow, L"");
    loadContent();
}

bool LibraryLists::deleteSelected() {
    // An empty library has no entry at any row, so nothing is deleted and false is returned.
    if (!isEntry(library.CursorPos))
        return false;
    library.DeleteItem(library.CursorPos);
    loadContent();
    return true;
}

std::optional<std::wstring> newEntryName(const CItemList& library, const LibraryPage& page,
                                         const std::string& language) {
    // Only "zh-CN" and "en-US" have patterns. With "New Combo 1" and "New Combo 2" held, the loop
    // offers "New Combo 3".
    const wchar_t* pattern = language == "zh-CN"   ? page.localPattern
                             : language == "en-US" ? page.englishPattern
                                                   : nullptr;
    if (!pattern)
        return std::nullopt;
    // One of the first count + 1 numbers is always free.
    for (int n = 1;; ++n) {
        std::wstring name = format(pattern, n);
        if (library.FindItem(name) < 0)
            return name;
    }
}

} // namespace shell
