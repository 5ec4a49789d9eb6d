// SPDX-License-Identifier: GPL-3.0-or-later
// The element tables of the two small windows with a progress bar: the
// device operation runner and the firmware update dialog.
#include "layout/ElementBuilders.h"
#include "layout/ElementIds.h"
#include "layout/WindowLayouts.h"

namespace layout {

using detail::image;

namespace {

// Both windows draw their labels in fixed colours: grey, dark blue when selected.
SkinElement label(int id, Rect r, const wchar_t* local, const wchar_t* english) {
    // After detail::label builds the element, only the selected colour is replaced. Read as
    // 0x00BBGGRR, 0xBE0000 is blue 190 with no red or green.
    SkinElement e = detail::label(id, r, local, english);
    e.selectedColor = 0xBE0000;
    return e;
}

} // namespace

// The table's size comes from windowInfo, which ignores the device type, so 0 serves. Each label
// lies over its button's horizontal extent, starting 8 pixels below the button's top, so its text
// sits on the button face.
std::vector<SkinElement> progressElements() {
    return detail::padded(
        {
            image(progresswin::kCloseButton, {332, 9, 355, 45}),
            image(progresswin::kCancelButton, {237, 201, 327, 235}),
            label(progresswin::kWarningLabel, {42, 116, 333, 135},
                  L"주의! 키보드 연결을 끊지 마세요!", L"Keep the keyboard connected!"),
            label(progresswin::kTitleLabel, {100, 13, 266, 45}, L"설정기록중", L"Progress"),
            label(progresswin::kCancelLabel, {237, 209, 327, 235}, L"취소", L"Cancel"),
        },
        windowInfo(Window::Progress, 0).elementCount);
}

// The close and cancel buttons and the cancel label have the same rectangles as in the progress
// window. Each other label shares its button's left and right edges but starts 6 to 8 pixels
// lower.
std::vector<SkinElement> firmwareElements() {
    return detail::padded(
        {
            image(firmwarewin::kCloseButton, {332, 9, 355, 45}),
            image(firmwarewin::kReadVersionButton, {220, 70, 333, 100}),
            image(firmwarewin::kChooseFileButton, {270, 108, 333, 140}),
            image(firmwarewin::kUpdateButton, {47, 201, 129, 235}),
            image(firmwarewin::kCancelButton, {237, 201, 327, 235}),
            label(firmwarewin::kFileLabel, {42, 116, 119, 135}, L"펌웨어 파일：", L"File"),
            label(firmwarewin::kTitleLabel, {100, 13, 266, 45}, L"펌웨어 업데이트",
                  L"Firmware Update"),
            label(firmwarewin::kReadVersionLabel, {220, 76, 333, 100}, L"펌웨어 버전 확인",
                  L"Get Version"),
            label(firmwarewin::kChooseFileLabel, {270, 116, 333, 138}, L"열기", L"Open"),
            label(firmwarewin::kUpdateLabel, {47, 209, 129, 235}, L"업데이트", L"Update"),
            label(firmwarewin::kCancelLabel, {237, 209, 327, 235}, L"취소", L"Cancel"),
        },
        windowInfo(Window::Firmware, 0).elementCount);
}

} // namespace layout
