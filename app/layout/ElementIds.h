// SPDX-License-Identifier: GPL-3.0-or-later
// The element IDs of the skinned windows, one namespace per window. The
// tables in this folder give their elements these IDs, the dialogs dispatch
// clicks on them and the skin library's images are drawn for them, so the
// numbers themselves are fixed: a new name never means a new value.
#pragma once

namespace layout {

// The keyboard picture's keys, in the main window and in both backlight
// windows alike: key index k (1..104) is element 99 + k.
constexpr int kKeyElementCount = 104;
constexpr int keyElementId(int keyIndex) {
    return 99 + keyIndex;
}
constexpr int kFirstKeyElement = keyElementId(1);
constexpr int kLastKeyElement = keyElementId(kKeyElementCount);
constexpr bool isKeyElementId(int id) {
    return id >= kFirstKeyElement && id <= kLastKeyElement;
}

namespace mainwin {

// Image buttons.
constexpr int kLanguageButton = 85;
constexpr int kReadCountersButton = 86; // in the model card beside the information panel
constexpr int kHelpButton = 87;
constexpr int kHideButton = 88; // hides the window in the notification area
constexpr int kExitButton = 89;
constexpr int kSaveButton = 90;
constexpr int kOpenButton = 91;
constexpr int kClearButton = 92;
constexpr int kWriteKeysButton = 93;
constexpr int kBacklightButton = 94; // not on a Corv
constexpr int kReadAllButton = 95;
constexpr int kFirmwareButton = 96;
constexpr int kLayerSwitch = 97; // selected while the Fn layer is shown

// Labels over the buttons.
constexpr int kLanguageLabel = 65;
constexpr int kSaveLabel = 70;
constexpr int kOpenLabel = 71;
constexpr int kClearLabel = 72;
constexpr int kWriteKeysLabel = 73;
constexpr int kBacklightLabel = 74; // not on a Corv
constexpr int kReadAllLabel = 75;
constexpr int kFirmwareLabel = 76;
constexpr int kTopLayerLabel = 77; // lit while the top layer is shown
constexpr int kFnLayerLabel = 78;  // lit while the Fn layer is shown
constexpr int kCountersLabel = 79;

} // namespace mainwin

// The device operation runner.
namespace progresswin {

constexpr int kCloseButton = 89;
constexpr int kCancelButton = 93;
constexpr int kWarningLabel = 187; // keep the keyboard connected
constexpr int kTitleLabel = 188;
constexpr int kCancelLabel = 193;

} // namespace progresswin

// The firmware update dialog: the progress window's frame, with the same
// close, cancel, warning-line and title IDs.
namespace firmwarewin {

constexpr int kCloseButton = 89;
constexpr int kReadVersionButton = 90;
constexpr int kChooseFileButton = 91;
constexpr int kUpdateButton = 92; // starts the download
constexpr int kCancelButton = 93;
constexpr int kFileLabel = 187;
constexpr int kTitleLabel = 188;
constexpr int kReadVersionLabel = 190;
constexpr int kChooseFileLabel = 191;
constexpr int kUpdateLabel = 192;
constexpr int kCancelLabel = 193;

} // namespace firmwarewin

// The key editor. IDs below 100 are on every page; the others belong to page
// ID / 100.
namespace keyeditor {

// The page an element is on; 0 for the elements every page shows.
constexpr int pageOf(int id) {
    return id < 100 ? 0 : id / 100;
}

// On every page.
constexpr int kClearButton = 87;
constexpr int kOkButton = 88;
constexpr int kCancelButton = 89;
constexpr int kFirstPageTab = 90; // tabs of pages 1 to 7
constexpr int pageTab(int page) {
    return kFirstPageTab + page - 1;
}
constexpr int kLastPageTab = pageTab(7);
constexpr int kCloseButton = 97;
constexpr int kFirstPageTabLabel = 30;
constexpr int pageTabLabel(int page) {
    return kFirstPageTabLabel + page - 1;
}
constexpr int kClearLabel = 37;
constexpr int kOkLabel = 38;
constexpr int kCancelLabel = 39;
constexpr int kTitleLabel = 40;

// Page 1: single keys and combinations.
constexpr int kSingleModeButton = 101;
constexpr int kComboModeButton = 102;
constexpr int kSinglePromptButton = 103; // under "Press a key:"; a click does nothing
constexpr int kSingleCaptureButton = 104;
constexpr int kNewComboButton = 105;
constexpr int kDeleteComboButton = 106;
constexpr int kComboRecordButton = 107;
constexpr int kComboRows = 6; // rows of each list on page 1
constexpr int kFirstComboRow = 121;
constexpr int comboRow(int row) {
    return kFirstComboRow + row;
}
constexpr int kFirstComboKeyRow = 141; // the selected combination's keys
constexpr int comboKeyRow(int row) {
    return kFirstComboKeyRow + row;
}
constexpr int kSingleModeLabel = 151;
constexpr int kComboModeLabel = 152;
constexpr int kSinglePromptLabel = 153;
constexpr int kCaptureLabel = 154;
constexpr int kCaptureStopLabel = 155; // shown instead while a capture runs
constexpr int kNewComboLabel = 156;
constexpr int kDeleteComboLabel = 157;
constexpr int kCapturedKeyName = 158;
constexpr int kComboRecordLabel = 159;
constexpr int kComboStopLabel = 160; // shown instead while a recording runs
constexpr int kComboListLabel = 161;
constexpr int kComboKeyListLabel = 162;

// Page 2: macros.
constexpr int kPlayCyclesButton = 201; // play mode 0: a number of times
constexpr int kAutoPauseButton = 203;  // one pause between all steps
constexpr int kNewMacroButton = 205;
constexpr int kDeleteMacroButton = 206;
constexpr int kMacroRecordButton = 207;
constexpr int kPlayWhileHeldButton = 208;  // play mode 1
constexpr int kPlayToggleButton = 209;     // play mode 2
constexpr int kRecordedPausesButton = 210; // the pauses as recorded
constexpr int kMacroRows = 9;              // rows of each list on page 2
constexpr int kFirstMacroRow = 221;
constexpr int macroRow(int row) {
    return kFirstMacroRow + row;
}
constexpr int kFirstStepRow = 241; // the selected macro's steps
constexpr int stepRow(int row) {
    return kFirstStepRow + row;
}
constexpr int kPlayCyclesLabel = 261;
constexpr int kAutoPauseLabel = 262; // the "ms" after its edit carries this ID too
constexpr int kNewMacroLabel = 265;
constexpr int kDeleteMacroLabel = 266;
constexpr int kMacroRecordLabel = 267;
constexpr int kMacroStopLabel = 268; // shown instead while a recording runs
constexpr int kMacroTipLabel = 269;
constexpr int kMacroListLabel = 270;
constexpr int kStepListLabel = 271;
constexpr int kPlayWhileHeldLabel = 272;
constexpr int kPlayToggleLabel = 273;
constexpr int kRecordedPausesLabel = 274;
constexpr int kTimesLabel = 275; // after the repeat count

// Page 3: emulations.
constexpr int kDelayButton = 301; // under "Delay"; a click does nothing
constexpr int kEmulationRecordButton = 302;
constexpr int kNewEmulationButton = 305;
constexpr int kDeleteEmulationButton = 306;
constexpr int kEmulationRows = 9; // rows of each list on page 3
constexpr int kFirstEmulationRow = 321;
constexpr int emulationRow(int row) {
    return kFirstEmulationRow + row;
}
constexpr int kFirstEmulationKeyRow = 341; // the selected emulation's keys
constexpr int emulationKeyRow(int row) {
    return kFirstEmulationKeyRow + row;
}
constexpr int kDelayLabel = 351; // the "ms" after its edit carries this ID too
constexpr int kEmulationRecordLabel = 352;
constexpr int kEmulationStopLabel = 353; // shown instead while a recording runs
constexpr int kNewEmulationLabel = 355;
constexpr int kDeleteEmulationLabel = 356;
constexpr int kEmulationListLabel = 357;
constexpr int kEmulationKeyListLabel = 358;

// Page 4: multimedia and browser icons.
constexpr int kMediaSelectIcon = 401;
constexpr int kPlayPauseIcon = 402;
constexpr int kMediaStopIcon = 403;
constexpr int kNextTrackIcon = 404;
constexpr int kPreviousTrackIcon = 405;
constexpr int kVolumeDownIcon = 406;
constexpr int kVolumeUpIcon = 407;
constexpr int kMuteIcon = 408;
constexpr int kBrowserBackIcon = 409;
constexpr int kBrowserForwardIcon = 410;
constexpr int kBrowserStopIcon = 411;
constexpr int kBrowserRefreshIcon = 412;
constexpr int kBrowserFavouritesIcon = 413;
constexpr int kBrowserSearchIcon = 414;
constexpr int kMailIcon = 415;
constexpr int kBrowserHomeIcon = 416;
constexpr int kMyComputerIcon = 417;
constexpr int kCalculatorIcon = 418;
constexpr int kMediaFunctionLabel = 451;
constexpr int kBrowserFunctionLabel = 452;

// Page 5: mouse functions, each icon with a label of its own over it.
constexpr int kMoveLeftIcon = 502;
constexpr int kMoveRightIcon = 503;
constexpr int kMoveUpIcon = 504;
constexpr int kMoveDownIcon = 505;
constexpr int kLeftClickIcon = 506;
constexpr int kRightClickIcon = 507;
constexpr int kMiddleClickIcon = 508;
constexpr int kWheelUpIcon = 509;
constexpr int kWheelDownIcon = 510;
constexpr int kLeftDoubleClickIcon = 511;
constexpr int kTimeUnitIcon = 512;
constexpr int kPixelUnitIcon = 513;
constexpr int kFirstDelayIcon = 514;
constexpr int mouseIconLabel(int icon) {
    return icon + 50;
}

// Page 6: key and backlight functions.
constexpr int kAdjustTriggerIcon = 605;
constexpr int kWinMacSwapIcon = 609;
constexpr int kWinLockIcon = 610;
constexpr int kFnLockIcon = 611;
constexpr int kKeyboardLockIcon = 612;
constexpr int kKeyRepeatRateIcon = 613;
constexpr int kKeyResponseDelayIcon = 614;
constexpr int kFnKeyIcon = 616;
constexpr int kProgrammableIcon = 617;
constexpr int kCapsCtrlSwapIcon = 618;
constexpr int kLedDemoIcon = 620;
constexpr int kLedStarShowerIcon = 621;
constexpr int kLedRippleIcon = 622;
constexpr int kLedDimmerIcon = 623;
constexpr int kLedBrighterIcon = 624;
constexpr int kLedRecord1Icon = 625;
constexpr int kLedRecord2Icon = 626;
constexpr int kLedRecord3Icon = 627;
constexpr int kLedRecord4Icon = 628;
constexpr int kLedSwitchIcon = 630;
constexpr int kLedBreatheIcon = 631;
constexpr int kLedCustomIcon = 632; // on a Corv, with other tips: everything lit
constexpr int kLedFasterIcon = 633;
constexpr int kLedSlowerIcon = 634;
constexpr int kLedDemoStopIcon = 635;
constexpr int kBackColourSwapIcon = 636; // not on a Corv
constexpr int kLedRecord5Icon = 637;
constexpr int kLedRecord6Icon = 638;
constexpr int kKeyFunctionLabel = 651;
constexpr int kBacklightFunctionLabel = 652;

// Page 7: power functions.
constexpr int kWakeUpIcon = 701;
constexpr int kSleepIcon = 702;
constexpr int kPowerIcon = 703;
constexpr int kWakeUpLabel = 751;
constexpr int kSleepLabel = 752;
constexpr int kPowerLabel = 753;

// The ID ranges the picker pages' icons are taken from (page 6 leaves some
// of its range unused).
constexpr int kFirstMultimediaIcon = kMediaSelectIcon;
constexpr int kLastMultimediaIcon = kCalculatorIcon;
constexpr int kFirstMouseIcon = kMoveLeftIcon;
constexpr int kLastMouseIcon = kFirstDelayIcon;
constexpr int kFirstFunctionIcon = 601;
constexpr int kLastFunctionIcon = kLedRecord6Icon;
constexpr int kFirstPowerIcon = kWakeUpIcon;
constexpr int kLastPowerIcon = kPowerIcon;
constexpr bool isPickerIcon(int id) {
    return (id >= kFirstMultimediaIcon && id <= kLastMultimediaIcon) ||
           (id >= kFirstMouseIcon && id <= kLastMouseIcon) ||
           (id >= kFirstFunctionIcon && id <= kLastFunctionIcon) ||
           (id >= kFirstPowerIcon && id <= kLastPowerIcon);
}

} // namespace keyeditor

// The backlight settings. Each button's label carries the button's ID.
namespace backlightwin {

constexpr int kCloseButton = 88;
constexpr int kTitleLabel = 88; // shares the close button's ID
constexpr int kReadButton = 89;
constexpr int kDefaultButton = 90; // every working colour black
constexpr int kWriteButton = 91;
constexpr int kCancelButton = 92;
constexpr int kOkButton = 94;
constexpr int kSetAllButton = 95;
constexpr int kMultiKeyButton = 97; // opens the multi-key selection

} // namespace backlightwin

// The multi-key selection. The button's label carries the button's ID.
namespace multiselectwin {

constexpr int kCloseButton = 88;
constexpr int kTitleLabel = 88; // shares the close button's ID
constexpr int kSetColourButton = 97;

} // namespace multiselectwin

} // namespace layout
