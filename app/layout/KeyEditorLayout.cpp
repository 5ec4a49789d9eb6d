// SPDX-License-Identifier: GPL-3.0-or-later
// The key editor's element table: the elements every page shows, then the
// pages 1 to 7 in order. An element with an ID of 100 or more belongs to page
// ID / 100.
#include "layout/ElementBuilders.h"
#include "layout/ElementIds.h"
#include "layout/WindowLayouts.h"

#include <array>

namespace layout {
namespace {

using detail::image;
using detail::kLabelGreen;
using detail::label;
using namespace keyeditor;

constexpr int kRowFont = 11;

// Builds a list row as an image element that also draws text, in font kRowFont and the given
// alignment; appendRows is its only caller here.
SkinElement row(int id, Rect r, unsigned format) {
    SkinElement e = image(id, r);
    e.hasText = 1;
    e.fontIndex = kRowFont;
    e.textFormat = format;
    return e;
}

// `count` list rows of height h - 1 from `top`, one every h pixels.
void appendRows(std::vector<SkinElement>& t, int firstId, int count, int left, int top, int right,
                int step, int height, unsigned format) {
    // Row k gets ID firstId + k and is moved down step * k. For the combination list, firstId 121,
    // count 6, top 136, step 16 and height 15 give IDs 121 to 126: row 0 is {214, 136, 355, 151}
    // and row 5 is {214, 216, 355, 231}.
    for (int k = 0; k < count; ++k)
        t.push_back(
            row(firstId + k, {left, top + step * k, right, top + step * k + height}, format));
}

// A label shown only while a recording runs, in green.
SkinElement stopLabel(int id, Rect r, const wchar_t* local, const wchar_t* english,
                      unsigned format = kTextCenter) {
    SkinElement e = label(id, r, local, english, format);
    // The stop label is given the same rectangle as the Record label it stands in for, for example
    // kCaptureLabel and kCaptureStopLabel at {43, 212, 165, 238}. Because it starts hidden, only
    // the Record text shows until textVisible is set.
    e.textVisible = 0;
    e.normalColor = kLabelGreen;
    return e;
}

// Unlike stopLabel, this keeps the label's normal colour and turns green only in the selected
// state. Page 1 uses it for the single and combo mode labels.
SkinElement selectedColourLabel(int id, Rect r, const wchar_t* local, const wchar_t* english) {
    SkinElement e = label(id, r, local, english);
    e.selectedColor = kLabelGreen;
    return e;
}

// A picker icon entry. Its hwCode is copied unchanged into the element's hwCode by icon(). The
// table entries below keep each icon's ID, rectangle, tooltips and code together.
struct PickerIcon {
    int id;
    Rect rect;
    const wchar_t* tipLocal; // nullptr: no tooltip
    const wchar_t* tipEnglish;
    int hwCode;
};

// A tooltip is set only when tipLocal is non-null, and then tipEnglish is read as well. The local
// text is stored under the "zh-CN" key and the English under "en-US". Page 5 passes nullptr
// because its names are drawn as separate labels.
SkinElement icon(const PickerIcon& p) {
    SkinElement e = image(p.id, p.rect);
    e.hwCode = p.hwCode;
    if (p.tipLocal)
        e.tip = {{"zh-CN", p.tipLocal}, {"en-US", p.tipEnglish}};
    return e;
}

// Appends the 22 elements whose IDs are below 100, so pageOf gives 0 for them: clear, OK, cancel,
// seven tabs, close, then the title, the three button labels and seven tab labels.
void appendCommon(std::vector<SkinElement>& t) {
    t.push_back(image(kClearButton, {33, 320, 117, 353}));
    t.push_back(image(kOkButton, {365, 320, 449, 353}));
    t.push_back(image(kCancelButton, {462, 320, 544, 353}));
    // The tab IDs run from pageTab(1) = 90 to pageTab(7) = 96. Each tab is 77 pixels wide, and
    // each one starts 78 pixels after the one before it.
    t.push_back(image(pageTab(1), {18, 48, 95, 80}));
    t.push_back(image(pageTab(2), {96, 48, 173, 80}));
    t.push_back(image(pageTab(3), {174, 48, 251, 80}));
    t.push_back(image(pageTab(4), {252, 48, 329, 80}));
    t.push_back(image(pageTab(5), {330, 48, 407, 80}));
    t.push_back(image(pageTab(6), {408, 48, 485, 80}));
    t.push_back(image(pageTab(7), {486, 48, 563, 80}));
    t.push_back(image(kCloseButton, {545, 10, 565, 30}));
    t.push_back(label(kTitleLabel, {1, 12, 573, 33}, L"키 기능설정", L"Key Settings"));
    t.push_back(label(kClearLabel, {37, 328, 117, 353}, L"초기화", L"Clear"));
    t.push_back(label(kOkLabel, {365, 328, 449, 353}, L"확인", L"OK"));
    t.push_back(label(kCancelLabel, {462, 328, 544, 353}, L"취소", L"Cancel"));
    // Each tab label spans its tab horizontally but starts 8 pixels lower (56 against 48), which
    // pushes the text down inside the tab image.
    t.push_back(label(pageTabLabel(1), {18, 56, 95, 80}, L"단일/조합키", L"Single/Com"));
    t.push_back(label(pageTabLabel(2), {96, 56, 173, 80}, L"매크로", L"Macro"));
    t.push_back(label(pageTabLabel(3), {174, 56, 249, 80}, L"애뮬레이터", L"Emulate"));
    t.push_back(label(pageTabLabel(4), {252, 56, 329, 80}, L"멀티미디어 기능", L"Multimedia"));
    t.push_back(label(pageTabLabel(5), {331, 56, 407, 80}, L"마우스 기능", L"Mouse"));
    t.push_back(label(pageTabLabel(6), {408, 56, 485, 80}, L"기타 기능", L"Function"));
    t.push_back(label(pageTabLabel(7), {486, 56, 563, 80}, L"전원 기능", L"Power"));
}

void appendPage1(std::vector<SkinElement>& t) {
    SkinElement single = image(kSingleModeButton, {50, 100, 110, 125});
    // The single-key mode button is the only element on this page marked selected in the table.
    single.selected = 1;
    t.push_back(single);
    t.push_back(image(kComboModeButton, {205, 100, 275, 125}));
    t.push_back(image(kSinglePromptButton, {45, 135, 160, 155}));
    t.push_back(image(kSingleCaptureButton, {43, 204, 165, 238}));
    t.push_back(image(kNewComboButton, {220, 242, 280, 278}));
    t.push_back(image(kDeleteComboButton, {290, 242, 350, 278}));
    t.push_back(image(kComboRecordButton, {375, 242, 525, 278}));
    // This adds two lists of six rows each. The combination names take IDs 121 to 126 and are
    // left-aligned. The selected combination's keys take IDs 141 to 146 and are centred.
    appendRows(t, kFirstComboRow, kComboRows, 214, 136, 355, 16, 15, kTextLeft);
    appendRows(t, kFirstComboKeyRow, kComboRows, 378, 136, 522, 16, 15, kTextCenter);
    t.push_back(
        selectedColourLabel(kSingleModeLabel, {72, 104, 137, 125}, L"단일 매크로", L"Single"));
    t.push_back(selectedColourLabel(kComboModeLabel, {230, 104, 275, 125}, L"키 조합", L"Combo"));
    t.push_back(label(kSinglePromptLabel, {45, 135, 160, 155}, L"단일 입력키：", L"Press a key:"));
    t.push_back(label(kCaptureLabel, {43, 212, 165, 238}, L"기록 시작", L"Record"));
    t.push_back(stopLabel(kCaptureStopLabel, {43, 212, 165, 238}, L"기록 중지", L"Stop Rec"));
    t.push_back(label(kNewComboLabel, {220, 250, 280, 278}, L"새로만들기", L"New"));
    t.push_back(label(kDeleteComboLabel, {290, 250, 350, 278}, L"삭제", L"Delete"));
    t.push_back(label(kCapturedKeyName, {48, 166, 160, 188}, L"", L""));
    t.push_back(label(kComboRecordLabel, {375, 250, 525, 278}, L"기록 시작", L"Record"));
    t.push_back(stopLabel(kComboStopLabel, {375, 250, 525, 278}, L"기록 중지", L"Stop Rec"));
    t.push_back(label(kComboListLabel, {214, 118, 355, 134}, L"목록", L"Combo List", kTextLeft));
    t.push_back(
        label(kComboKeyListLabel, {378, 118, 522, 134}, L"입력 목록", L"Record List", kTextLeft));
}

void appendPage2(std::vector<SkinElement>& t) {
    // The five option buttons are 15-pixel squares in one column at x 390. Play modes 0, 1 and 2
    // sit at y 115, 135 and 155. The two pause choices sit at 175 and 195.
    t.push_back(image(kPlayCyclesButton, {390, 115, 405, 130}));
    t.push_back(image(kAutoPauseButton, {390, 175, 405, 190}));
    t.push_back(image(kNewMacroButton, {45, 258, 105, 288}));
    t.push_back(image(kDeleteMacroButton, {114, 258, 174, 288}));
    t.push_back(image(kMacroRecordButton, {385, 215, 539, 248}));
    t.push_back(image(kPlayWhileHeldButton, {390, 135, 405, 150}));
    t.push_back(image(kPlayToggleButton, {390, 155, 405, 170}));
    t.push_back(image(kRecordedPausesButton, {390, 195, 405, 210}));
    // There are nine 13-pixel rows, one every 14 pixels from y 114, so the last row spans 226 to
    // 239. The macros take IDs 221 to 229 and the steps take 241 to 249.
    appendRows(t, kFirstMacroRow, kMacroRows, 37, 114, 178, 14, 13, kTextLeft);
    appendRows(t, kFirstStepRow, kMacroRows, 213, 114, 355, 14, 13, kTextLeft);
    const unsigned left = kTextLeft;
    t.push_back(label(kPlayCyclesLabel, {407, 111, 475, 129}, L"반복", L"Times Play", left));
    t.push_back(label(kAutoPauseLabel, {407, 174, 475, 192}, L"자동지연", L"Auto delay", left));
    t.push_back(label(kNewMacroLabel, {45, 264, 105, 288}, L"새로만들기", L"New"));
    t.push_back(label(kDeleteMacroLabel, {114, 264, 174, 288}, L"삭제", L"Remove"));
    t.push_back(label(kMacroRecordLabel, {385, 224, 539, 248}, L"기록 시작", L"Record"));
    t.push_back(stopLabel(kMacroStopLabel, {385, 224, 539, 248}, L"기록 중지", L"Stop Rec"));
    t.push_back(label(kMacroTipLabel, {180, 254, 565, 308},
                      L"참고 : 마우스 동작을 추가시 마우스 우클릭\n"
                      L"마우스 액션 삽입:매크로 내용 목록을 우 클릭하여 마우스액션을 선택변경.\n"
                      L"지연시간 변경 : 목록 중 지연시간을 더블 클릭하여 조정.",
                      L"Tip:Right of mouse click to insert mouse actions in\n"
                      L"record list. Select delay parameter and double click\n"
                      L"left of mouse to edit in record list.",
                      4));
    t.push_back(label(kMacroListLabel, {37, 95, 178, 111}, L"매크로 목록", L"Macro List", left));
    t.push_back(label(kStepListLabel, {213, 95, 355, 111}, L"입력 목록", L"Record List", left));
    t.push_back(label(kPlayWhileHeldLabel, {407, 132, 570, 150}, L"키눌림 중 실행",
                      L"Press play, release stop", left));
    t.push_back(label(kPlayToggleLabel, {407, 153, 520, 171}, L"키를눌러 실행/중지",
                      L"Press to play/stop", left));
    t.push_back(
        label(kRecordedPausesLabel, {407, 195, 510, 213}, L"기록지연", L"Record delay", left));
    t.push_back(label(kTimesLabel, {522, 111, 580, 129}, L"회", L"times", left));
    // This element and the one pushed at the "Auto delay" line both carry kAutoPauseLabel. The
    // table therefore holds two elements with ID 262, one on each side of the edit.
    t.push_back(label(kAutoPauseLabel, {522, 174, 580, 192}, L"ms", L"ms", left));
}

void appendPage3(std::vector<SkinElement>& t) {
    t.push_back(image(kDelayButton, {383, 110, 467, 140}));
    t.push_back(image(kEmulationRecordButton, {383, 150, 538, 176}));
    t.push_back(image(kNewEmulationButton, {45, 258, 105, 288}));
    t.push_back(image(kDeleteEmulationButton, {114, 258, 174, 288}));
    // The emulation lists reuse page 2's list geometry: left and right columns, nine rows,
    // 14-pixel pitch. The IDs are 321 to 329 and 341 to 349.
    appendRows(t, kFirstEmulationRow, kEmulationRows, 37, 114, 178, 14, 13, kTextLeft);
    appendRows(t, kFirstEmulationKeyRow, kEmulationRows, 213, 114, 355, 14, 13, kTextLeft);
    t.push_back(label(kDelayLabel, {395, 117, 467, 135}, L"지연", L"Delay"));
    t.push_back(label(kEmulationRecordLabel, {383, 154, 538, 176}, L"기록 시작", L"Record"));
    t.push_back(stopLabel(kEmulationStopLabel, {383, 154, 538, 176}, L"기록 중지", L"Stop Rec"));
    // This "ms" text repeats kDelayLabel (351), so two elements on page 3 share that ID.
    t.push_back(label(kDelayLabel, {510, 112, 550, 130}, L"ms", L"ms"));
    t.push_back(label(kNewEmulationLabel, {45, 264, 105, 288}, L"새로만들기", L"New"));
    t.push_back(label(kDeleteEmulationLabel, {114, 264, 174, 288}, L"삭제", L"Remove"));
    t.push_back(
        label(kEmulationListLabel, {37, 95, 178, 111}, L"시뮬레이션", L"Emu List", kTextLeft));
    t.push_back(label(kEmulationKeyListLabel, {213, 95, 355, 111}, L"입력 목록", L"Record List",
                      kTextLeft));
}

// There are two rows of 35-pixel icons, 50 pixels apart. The first eight are media keys at y 152
// to 188, and the ten browser and application keys are at 235 to 272. The entries are in ID order,
// 401 to 418.
constexpr std::array<PickerIcon, 18> kMultimedia{{
    {kMediaSelectIcon, {46, 152, 81, 188}, L"플레이어", L"Media Select", 115},
    {kPlayPauseIcon, {96, 152, 131, 188}, L"재생/멈춤", L"Play/Pause", 111},
    {kMediaStopIcon, {146, 152, 181, 188}, L"정지", L"Stop", 110},
    {kNextTrackIcon, {196, 152, 231, 188}, L"다음 곡", L"Next Track", 108},
    {kPreviousTrackIcon, {246, 152, 281, 188}, L"이전 곡", L"Previous Track", 109},
    {kVolumeDownIcon, {296, 152, 331, 188}, L"음량감소", L"Volume Down", 114},
    {kVolumeUpIcon, {346, 152, 381, 188}, L"음량증가", L"Volume Up", 113},
    {kMuteIcon, {396, 152, 431, 188}, L"음소거", L"Mute", 112},
    {kBrowserBackIcon, {46, 235, 81, 272}, L"뒤로", L"WWW Back", 121},
    {kBrowserForwardIcon, {96, 235, 131, 272}, L"앞으로", L"WWW Forward", 122},
    {kBrowserStopIcon, {146, 235, 181, 272}, L"정지", L"WWW Stop", 123},
    {kBrowserRefreshIcon, {196, 235, 231, 272}, L"새로고침", L"WWW Refresh", 124},
    {kBrowserFavouritesIcon, {246, 235, 281, 272}, L"즐겨찾기", L"WWW Favorites", 125},
    {kBrowserSearchIcon, {296, 235, 331, 272}, L"검색", L"WWW Search", 119},
    {kMailIcon, {346, 235, 381, 272}, L"메일", L"E-mail", 116},
    {kBrowserHomeIcon, {396, 235, 431, 272}, L"홈", L"WWW Home", 120},
    {kMyComputerIcon, {446, 235, 481, 272}, L"내컴퓨터", L"My Computer", 118},
    {kCalculatorIcon, {496, 235, 531, 272}, L"계산기", L"Calculator", 117},
}};

void appendPage4(std::vector<SkinElement>& t) {
    // The icons are appended before the two group headings, so the table lists page 4 as 18 icons
    // followed by 2 labels.
    for (const PickerIcon& p : kMultimedia)
        t.push_back(icon(p));
    t.push_back(label(kMediaFunctionLabel, {46, 127, 167, 150}, L"멀티미디어 기능",
                      L"Media Function", kTextLeft));
    t.push_back(label(kBrowserFunctionLabel, {46, 207, 167, 230}, L"브라우저 기능",
                      L"Browser Function", kTextLeft));
}

// A mouse-page entry. The icon gets no tooltip; its name becomes a separate label with the same
// rectangle.
struct LabelledIcon {
    int id;
    Rect rect;
    const wchar_t* local; // the label's text
    const wchar_t* english;
    int hwCode;
};

// There are two columns of 16-pixel-tall cells with a pitch of 17 pixels. The ten actions are at x
// 37 to 140 from y 114. The unit and first-delay settings are at x 154 to 258.
constexpr std::array<LabelledIcon, 13> kMouse{{
    {kMoveLeftIcon, {37, 114, 140, 130}, L"좌로이동", L"Move Left", 126},
    {kMoveRightIcon, {37, 131, 140, 147}, L"우로이동", L"Move Right", 127},
    {kMoveUpIcon, {37, 148, 140, 164}, L"위로이동", L"Move Up", 128},
    {kMoveDownIcon, {37, 165, 140, 181}, L"아래로이동", L"Move Down", 129},
    {kLeftClickIcon, {37, 182, 140, 198}, L"좌클릭", L"Left Click", 130},
    {kRightClickIcon, {37, 199, 140, 215}, L"우클릭", L"Right Click", 131},
    {kMiddleClickIcon, {37, 216, 140, 232}, L"휠클릭", L"Middle Click", 132},
    {kWheelUpIcon, {37, 233, 140, 249}, L"휠올림", L"Wheel Up", 133},
    {kWheelDownIcon, {37, 250, 140, 266}, L"휠내림", L"Wheel Down", 134},
    {kLeftDoubleClickIcon, {37, 267, 140, 283}, L"더블클릭(L)", L"Left Double Click", 199},
    {kTimeUnitIcon, {154, 114, 258, 130}, L"시간 단위", L"Uint Time", 158},
    {kPixelUnitIcon, {154, 131, 258, 147}, L"픽셀 단위", L"Uint Pixel", 157},
    {kFirstDelayIcon, {154, 148, 258, 164}, L"첫번째 지연", L"First Delay", 173},
}};

void appendPage5(std::vector<SkinElement>& t) {
    // All 13 icons are appended first, then all 13 labels. Each label's ID is the icon's ID plus
    // 50, so 502 gets label 552 and 514 gets 564, drawn over the same rectangle.
    for (const LabelledIcon& m : kMouse)
        t.push_back(icon({m.id, m.rect, nullptr, nullptr, m.hwCode}));
    for (const LabelledIcon& m : kMouse)
        t.push_back(label(mouseIconLabel(m.id), m.rect, m.local, m.english));
}

// The 28 icons are 36 pixels square with a 53-pixel pitch. The key functions are at y 112 and 155,
// and the LED functions are in two rows at y 220 and 265. The IDs leave gaps in the range 601 to
// 638.
constexpr std::array<PickerIcon, 28> kFunctions{{
    {kAdjustTriggerIcon, {248, 112, 284, 148}, L"입력지점 조정", L"Adjust Trigger Point", 151},
    {kWinMacSwapIcon, {407, 112, 443, 148}, L"Win/Mac전환", L"Win/Mac Exchange", 155},
    {kWinLockIcon, {36, 155, 72, 191}, L"윈도우키 잠금", L"Win Lock", 153},
    {kFnLockIcon, {89, 155, 125, 191}, L"FN 잠금", L"Fn Lock", 154},
    {kKeyboardLockIcon, {142, 155, 178, 191}, L"전체키 잠금", L"Keyboard Lock", 150},
    {kKeyRepeatRateIcon, {195, 155, 231, 191}, L"키 반복입력", L"Key Repeat Rate", 174},
    {kKeyResponseDelayIcon, {248, 155, 284, 191}, L"키 딜레이 입력", L"Key Response Delay", 175},
    {kFnKeyIcon, {301, 155, 337, 191}, L"FN 키", L"FN key,Key's 2 layer must be set to FN", 156},
    {kProgrammableIcon, {354, 155, 390, 191}, L"사용자지정", L"Programmable Keyboard", 159},
    {kCapsCtrlSwapIcon, {407, 155, 443, 191}, L"Caps/Ctrl전환", L"Caps/Ctrl Exchange", 152},
    {kLedDemoIcon, {36, 220, 72, 256}, L"LED 데모 모드", L"Demonstrate", 137},
    {kLedStarShowerIcon, {89, 220, 125, 256}, L"LED 유성우 모드", L"Star shower", 138},
    {kLedRippleIcon, {142, 220, 178, 256}, L"LED 리액션 모드", L"Riffle", 139},
    {kLedDimmerIcon, {195, 220, 231, 256}, L"LED 밝기 감소", L"Backlight Lighteness-", 144},
    {kLedBrighterIcon, {248, 220, 284, 256}, L"LED 밝기 증가", L"Backlight Lighteness+", 145},
    {kLedRecord1Icon, {301, 220, 337, 256}, L"LED설정1", L"Backlight Record1", 160},
    {kLedRecord2Icon, {354, 220, 390, 256}, L"LED설정2", L"Backlight Record2", 161},
    {kLedRecord3Icon, {407, 220, 443, 256}, L"LED설정3", L"Backlight Record3", 162},
    {kLedRecord4Icon, {460, 220, 496, 256}, L"LED설정4", L"Backlight Record4", 163},
    {kLedSwitchIcon, {36, 265, 72, 301}, L"LED 끄기", L"Backlight switch", 135},
    {kLedBreatheIcon, {89, 265, 125, 301}, L"LED 숨쉬기 모드", L"Backlight Breathe", 141},
    {kLedCustomIcon, {142, 265, 178, 301}, L"LED 사용자설정 모드", L"Backlight Macro", 136},
    {kLedFasterIcon, {195, 265, 231, 301}, L"LED 속도 빠르게", L"Breathe Frequence+", 143},
    {kLedSlowerIcon, {248, 265, 284, 301}, L"LED 속도 느리게", L"Breathe Frequence-", 142},
    {kLedDemoStopIcon, {301, 265, 337, 301}, L"LED 타임 스냅", L"Demo Stop", 140},
    {kBackColourSwapIcon, {354, 265, 390, 301}, L"백라이트 전환", L"Back Color Exchange", 148},
    {kLedRecord5Icon, {407, 265, 443, 301}, L"LED설정5", L"Backlight Record5", 164},
    {kLedRecord6Icon, {460, 265, 496, 301}, L"LED설정6", L"Backlight Record6", 165},
}};

void appendPage6(std::vector<SkinElement>& t, bool corv) {
    // The loop takes each entry by value, so changing the Corv tooltip edits only the copy and
    // leaves kFunctions unchanged for later calls. On a Corv the back colour swap icon is skipped,
    // which leaves 27 icons on the page instead of 28.
    for (PickerIcon p : kFunctions) {
        if (corv && p.id == kBackColourSwapIcon)
            continue;
        if (corv && p.id == kLedCustomIcon) {
            p.tipLocal = L"100% 완창";
            p.tipEnglish = L"100% all light";
        }
        t.push_back(icon(p));
    }
    t.push_back(
        label(kKeyFunctionLabel, {36, 92, 167, 150}, L"키 기능", L"Key Function", kTextLeft));
    t.push_back(label(kBacklightFunctionLabel, {36, 200, 167, 230}, L"LED 기능",
                      L"Backlight Function", kTextLeft));
}

// The power icons are 80 by 30 pixels, side by side 89 pixels apart, at y 160 to 190.
constexpr std::array<PickerIcon, 3> kPower{{
    {kWakeUpIcon, {162, 160, 242, 190}, L"기상 모드", L"WakeUp", 75},
    {kSleepIcon, {251, 160, 331, 190}, L"수면 모드", L"Sleep", 76},
    {kPowerIcon, {340, 160, 420, 190}, L"전원", L"Power", 77},
}};

void appendPage7(std::vector<SkinElement>& t) {
    for (const PickerIcon& p : kPower)
        t.push_back(icon(p));
    // Each label covers its icon's horizontal span but starts 6 pixels lower, at y 166.
    t.push_back(label(kWakeUpLabel, {162, 166, 242, 190}, L"기상 모드", L"Wake"));
    t.push_back(label(kSleepLabel, {251, 166, 331, 190}, L"수면 모드", L"Sleep"));
    t.push_back(label(kPowerLabel, {340, 166, 420, 190}, L"전원", L"Power"));
}

} // namespace

// The table is built in a fixed order: common elements, then pages 1 to 7. Within this function
// the device type matters only for page 6's Corv variant and for the element count passed to
// detail::padded. That count comes from windowInfo for the key editor and this device.
std::vector<SkinElement> keyEditorElements(int deviceType) {
    std::vector<SkinElement> t;
    t.reserve(218);
    appendCommon(t);
    appendPage1(t);
    appendPage2(t);
    appendPage3(t);
    appendPage4(t);
    appendPage5(t);
    appendPage6(t, hwi::modelOf(deviceType) == hwi::Model::Corv);
    appendPage7(t);
    return detail::padded(std::move(t), windowInfo(Window::KeyEditor, deviceType).elementCount);
}

// Builds the full table and then replaces every element for which onKeyEditorPage(e.id, page) is
// false with a default SkinElement. The table's length and each element's position stay the same
// as in the full table.
std::vector<SkinElement> keyEditorElements(int page, int deviceType) {
    std::vector<SkinElement> t = keyEditorElements(deviceType);
    for (SkinElement& e : t)
        if (!onKeyEditorPage(e.id, page))
            e = SkinElement{};
    return t;
}

} // namespace layout
