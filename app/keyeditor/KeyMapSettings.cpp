// SPDX-License-Identifier: GPL-3.0-or-later
// The key editor's shell: set-up from the model, the pages, the click
// dispatch, OK, Clear and Cancel and the editor's endings. The library lists
// and the in-place editor are in KeyMapLists.cpp, painting and the keyboard
// in KeyMapPaint.cpp, page 1 and the hook messages in KeyMapPage1.cpp, page
// 1's key list in KeyMapKeyList.cpp.
#include "keyeditor/KeyMapSettings.h"

#include "hwi/Hook.h"
#include "keyeditor/KeyMapDetail.h"
#include "keyeditor/KeyPicker.h"
#include "layout/ElementIds.h"
#include "layout/WindowLayouts.h"
#include "model/KeycapText.h"
#include "model/TavoModel.h"
#include "shell/TavoApp.h"
#include "widgets/ColorRef.h"
#include "widgets/SkinScrollBar.h"
#include "widgets/WindowBinding.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QToolTip>
#include <algorithm>

namespace shell {

using namespace keymap;

namespace {

using layout::SkinElement;
using layout::SkinImage;

using namespace layout::keyeditor;

// Where the scroll bars lie on pages 1 to 3: x, y, width, height.
struct BarPlace {
    int x, y, width, height;
};
// Indexed by page minus one, so only pages 1 to 3 have a place; showPage reads it only when
// libraryPage gives a page, which keeps the index inside the three entries.
constexpr std::array<BarPlace, 3> kLibraryBarPlace{
    {{358, 137, 50, 96}, {181, 115, 15, 126}, {181, 115, 50, 126}}};
// Page 1's content bar is placed like the others but stays hidden there, as the combination keys
// show in comboEdit_ instead.
constexpr std::array<BarPlace, 3> kContentBarPlace{
    {{523, 137, 50, 96}, {357, 115, 15, 126}, {357, 115, 50, 126}}};

// The colour key comes from the window info for the model's current device type, so the style
// follows whichever device is loaded when the editor opens.
SkinnedDialog::Style editorStyle() {
    SkinnedDialog::Style style;
    style.colourKey = layout::windowInfo(layout::Window::KeyEditor, g_model.deviceType).colourKey;
    style.labelsClickable = true;
    return style;
}

// fonts and prompts are pointers into the app and the image lambda captures the app by reference,
// so the app must outlive every editor built from these resources.
CTavoDialogKeyMapSettings::Resources resourcesOf(CTavoApp& app) {
    CTavoDialogKeyMapSettings::Resources r;
    r.fonts = &app.fonts();
    r.image = [&app](SkinImage role) { return app.skinImage(role); };
    r.prompts = &app.prompts();
    return r;
}

// Each page owns three consecutive images starting at Page1Background, with which from 0 to 2;
// page 2 with which 1 gives Page1Background + 4.
SkinImage pageImage(int page, int which) {
    return static_cast<SkinImage>(static_cast<int>(SkinImage::Page1Background) + 3 * (page - 1) +
                                  which);
}

// A bar keeps the width of its skin's cells; the place gives the rest.
void place(CSkinScrollBar* bar, const BarPlace& p) {
    // A bar whose skin reports no cell size takes the place's width; with cellSize 0, page 2's
    // library bar is 15 wide, while with a skin of cell size 17 it is 17 wide whatever the place
    // says.
    const int width = bar->cellSize() > 0 ? bar->cellSize() : p.width;
    bar->setGeometry(p.x, p.y, width, p.height);
}

void showControl(QWidget* w, bool shown, bool enabled) {
    w->setVisible(shown);
    w->setEnabled(enabled);
}

} // namespace

// Delegates so that the second constructor, which takes bare resources, does all the work.
CTavoDialogKeyMapSettings::CTavoDialogKeyMapSettings(CTavoApp& app, QWidget* owner)
    : CTavoDialogKeyMapSettings(resourcesOf(app), owner) {}

// Every child control is parented to the dialog, so Qt deletes them with it; OnInitDialog runs
// last because it places, names and fills these controls.
CTavoDialogKeyMapSettings::CTavoDialogKeyMapSettings(Resources resources, QWidget* owner)
    : SkinnedDialog(*resources.fonts, editorStyle(), owner), resources_(std::move(resources)),
      numberEdit_(new QLineEdit(this)), pauseEdit_(new QLineEdit(this)),
      inPlaceEdit_(new QLineEdit(this)), comboEdit_(new QPlainTextEdit(this)),
      libraryBar_(new CSkinScrollBar(Qt::Vertical, this)),
      contentBar_(new CSkinScrollBar(Qt::Vertical, this)) {
    numberEdit_->setObjectName("1001");
    pauseEdit_->setObjectName("1002");
    inPlaceEdit_->setObjectName("1003");
    comboEdit_->setObjectName("1005");
    libraryBar_->setObjectName("1006");
    contentBar_->setObjectName("1007");
    // One validator serves both number edits, accepting only digits or nothing; inPlaceEdit_ gets
    // none, as it is not limited to digits here.
    const auto digits = new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this);
    numberEdit_->setValidator(digits);
    pauseEdit_->setValidator(digits);
    inPlaceEdit_->setAlignment(Qt::AlignCenter);
    comboEdit_->setReadOnly(true);
    comboEdit_->setFrameShape(QFrame::NoFrame);
    comboEdit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (QLineEdit* e : {numberEdit_, pauseEdit_, inPlaceEdit_})
        e->setFrame(false);
    // The filter lets eventFilter commit the in-place editor when it loses focus.
    inPlaceEdit_->installEventFilter(this);
    connect(libraryBar_, &CSkinScrollBar::scrolled, this,
            [this](int code, int position) { scrolled(libraryBar_, code, position); });
    connect(contentBar_, &CSkinScrollBar::scrolled, this,
            [this](int code, int position) { scrolled(contentBar_, code, position); });
    // numberEdit_ is shared: numberEdited sends its text to the cycle count on page 2 and to the
    // emulation delay on page 3.
    connect(numberEdit_, &QLineEdit::textChanged, this, [this] { numberEdited(); });
    connect(pauseEdit_, &QLineEdit::textChanged, this, [this] { macroPauseEdited(); });
    OnInitDialog();
}

// The hook must be gone before the window it posts to is destroyed.
CTavoDialogKeyMapSettings::~CTavoDialogKeyMapSettings() {
    stopListening();
}

void CTavoDialogKeyMapSettings::OnInitDialog() {
    // 1. The window handle the hook posts to.
    hwnd();
    // 2. The picker tips: blue on yellow, shown at once.
    QPalette tips = QToolTip::palette();
    tips.setColor(QPalette::ToolTipText, fromColorRef(0xFF0000));
    tips.setColor(QPalette::ToolTipBase, fromColorRef(0x00FFFF));
    QToolTip::setPalette(tips);
    tipText_.clear();
    // The title names the key and the layer being edited.
    setWindowTitle(QString::fromStdWString(
        KeyOnLayerName(g_model.currentKey, g_model.currentLayer, g_model.language)));
    // 3. Shape, size and place from page 1's background.
    setSkin({[this] { return resources_.image(pageImage(1, 0)); },
             [this] { return resources_.image(pageImage(1, 1)); },
             [this] { return resources_.image(pageImage(1, 2)); }});
    // 4. The element table.
    deviceType_ = g_model.deviceType;
    // ids_ keeps each element's own id because showPage overwrites elements_[i].id with -1 on
    // other pages; the two vectors must stay the same length and order.
    elements_ = layout::keyEditorElements(deviceType_);
    // The caption names the key and the layer being edited, as the title does.
    for (SkinElement& e : elements_)
        if (e.id == kTitleLabel)
            for (const char* language : {"zh-CN", "en-US", ""})
                e.text[language] =
                    KeyOnLayerName(g_model.currentKey, g_model.currentLayer, language);
    nameElement(kCloseButton, kCloseName);
    // "Press a key:" is drawn on a button that does nothing.
    setUnfocusable({kSinglePromptButton});
    // Rebuilt after every change to elements_, so index i names the same element in both.
    ids_.clear();
    for (const SkinElement& e : elements_)
        ids_.push_back(e.id);
    // 5. Nothing runs, nothing is chosen.
    capture_ = comboRecording_ = macroRecording_ = emulationRecording_ = false;
    renameOpen_ = delayEditOpen_ = false;
    keys_.start();
    singleKey_ = -1;
    // -1 in every picker slot means no icon is chosen on pages 4 to 7.
    pickers_.fill(-1);
    // 6. The controls.
    placeControls();
    // 7. The working lists.
    lists_[0].take(g_model.predefinedCombos);
    lists_[1].take(g_model.predefinedMacros);
    lists_[2].take(g_model.predefinedEmulations);
    // 8 and 9.
    prepareFromModel();
}

void CTavoDialogKeyMapSettings::placeControls() {
    const std::string& lang = g_model.language;
    const bool english = lang == "en-US";
    // English text is laid out wider, so the two edits move right a little in that language.
    numberEdit_->setGeometry(english ? 485 : 470, 112, 36, 18);
    pauseEdit_->setGeometry(english ? 480 : 470, 176, 36, 18);
    comboEdit_->setGeometry(380, 138, 141, 93);
    addEdit(numberEdit_, false);
    addEdit(pauseEdit_, false);
    addEdit(inPlaceEdit_, false);
    addEdit(comboEdit_, true);
    // Without a whole scroll bar image the bars stay unskinned, and place then falls back to each
    // BarPlace width.
    if (const QPixmap* skin = resources_.image(SkinImage::ScrollBar).whole) {
        libraryBar_->attachSkin(*skin);
        contentBar_->attachSkin(*skin);
    }
}

// key and layer are written even when out of range; callers must index the model only when this
// returns true.
bool CTavoDialogKeyMapSettings::slot(int& key, int& layer) const {
    key = g_model.currentKey;
    layer = g_model.currentLayer;
    return key >= 0 && key < CTavoModel::kKeyRows && layer >= 0 && layer < CTavoModel::kLayers;
}

void CTavoDialogKeyMapSettings::prepareFromModel() {
    int key = 0, layer = 0;
    // With an invalid slot mode stays MODE_NOT_SET, so neither table is indexed and the default
    // case opens page 1 in single mode.
    int mode = MODE_NOT_SET;
    int page = 1;
    if (slot(key, layer))
        mode = g_model.keyMode[key][layer];
    const int hw = mode != MODE_NOT_SET ? g_model.keyHWCode[key][layer] : 0;
    switch (mode) {
    case MODE_SINGLE:
        setSingleMode(true);
        singleKey_ = g_model.HWCodeToKeyCode(hw);
        break;
    case MODE_COMBO:
    case MODE_MACRO:
    case MODE_EMULATE: {
        // Indexes lists_ and picks the page by offset from MODE_COMBO, so MODE_COMBO, MODE_MACRO
        // and MODE_EMULATE must be consecutive: MODE_MACRO gives lists_[1] and page 2.
        LibraryLists& l = lists_[static_cast<std::size_t>(mode - MODE_COMBO)];
        // The key's stored list is found or added in the library, and loadContent then copies the
        // selected entry into the working content.
        l.library.SelectOrAddSubList(g_model.keyList[key][layer]);
        l.loadContent();
        page = mode - MODE_COMBO + 1;
        if (mode == MODE_COMBO)
            setSingleMode(false);
        break;
    }
    case MODE_MULTIMEDIA:
    case MODE_MOUSE:
    case MODE_FUNCTION:
    case MODE_POWER:
        // page = mode - 1 and ok()'s MODE_MULTIMEDIA + (page - 4) agree only while MODE_MULTIMEDIA
        // is five, mapping the four picker modes to pages 4 to 7.
        pickers_[static_cast<std::size_t>(mode - MODE_MULTIMEDIA)] = hw;
        page = mode - 1;
        break;
    default:
        setSingleMode(true);
        break;
    }
    showPage(page);
}

void CTavoDialogKeyMapSettings::nameControls() {
    const std::string& lang = g_model.language;
    const auto name = [&lang](QWidget* control, Bilingual text) {
        control->setAccessibleName(QString::fromStdWString(text.in(lang)));
    };
    name(comboEdit_, {L"조합키", L"Combination"});
    // The accessible name follows the page because numberEdit_ means the cycle count on page 2 and
    // the delay on page 3; showPage calls this on each page change.
    name(numberEdit_, page_ == 3 ? Bilingual{L"지연 (ms)", L"Delay (ms)"}
                                 : Bilingual{L"반복 횟수", L"Times played"});
    name(pauseEdit_, {L"자동지연 (ms)", L"Auto delay (ms)"});
    name(inPlaceEdit_, {L"이름", L"Name"});
    name(libraryBar_, {L"목록 스크롤", L"List scroll bar"});
    name(contentBar_, {L"입력 목록 스크롤", L"Record list scroll bar"});
}

void CTavoDialogKeyMapSettings::showPage(int page) {
    // Out-of-range pages are clamped, so page 0 opens page 1 and page 9 opens kPages.
    page_ = std::clamp(page, 1, kPages);
    // The lambdas read page_ when called, so they always draw the current page.
    images_ = {[this] { return resources_.image(pageImage(page_, 0)); },
               [this] { return resources_.image(pageImage(page_, 1)); },
               [this] { return resources_.image(pageImage(page_, 2)); }};
    // Elements of other pages take part in nothing.
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        const bool shown = layout::onKeyEditorPage(ids_[i], page_);
        elements_[i].id = shown ? ids_[i] : -1;
        if (!shown)
            elements_[i].hover = 0;
    }
    nameControls();
    showControl(comboEdit_, page_ == 1, page_ == 1);
    showControl(numberEdit_, page_ == 2 || page_ == 3, page_ == 2 || page_ == 3);
    // The pause edit is shown disabled; preparePage2 enables it only while automatic pauses are
    // on.
    showControl(pauseEdit_, page_ == 2, false);
    showControl(inPlaceEdit_, false, false);
    tipText_.clear();
    QToolTip::hideText();
    if (const LibraryPage* lib = libraryPage(page_)) {
        const auto k = static_cast<std::size_t>(page_ - 1);
        place(libraryBar_, kLibraryBarPlace[k]);
        place(contentBar_, kContentBarPlace[k]);
        const int rows = lib->rowCount;
        setScrollRange(libraryBar_, rows, lists(page_).library.Count() + rows - 1);
        // Page 1's content bar gets a zero range, as its keys are not scrolled by it.
        setScrollRange(contentBar_, rows, page_ == 1 ? 0 : lists(page_).content.Count() + rows - 1);
        libraryBar_->show();
        contentBar_->setVisible(page_ != 1);
    } else {
        libraryBar_->hide();
        contentBar_->hide();
    }
    update();
}

int CTavoDialogKeyMapSettings::exec() {
    const int result = SkinnedDialog::exec();
    // Any result other than IDOK, such as a closed window, comes back as IDCANCEL.
    return result == IDOK ? IDOK : IDCANCEL;
}

void CTavoDialogKeyMapSettings::done(int result) {
    // Removing the hook first keeps key messages from arriving while the dialog closes.
    stopListening();
    // However the editor ends, its key list closes with it and chooses nothing.
    if (keyList_ && keyList_->isVisible())
        keyList_->reject();
    SkinnedDialog::done(result == IDOK ? IDOK : IDCANCEL);
}

void CTavoDialogKeyMapSettings::stopListening() {
    // Only the flags are cleared, without the button and label resets the stop functions make,
    // since the editor is ending.
    capture_ = comboRecording_ = macroRecording_ = emulationRecording_ = false;
    uninstallHook();
}

void CTavoDialogKeyMapSettings::installHook() {
    // One capture at a time: a click always stops the running one first.
    uninstallHook();
    InstallHook(hwnd());
    hookInstalled_ = true;
}

void CTavoDialogKeyMapSettings::uninstallHook() {
    // The flag makes removal happen once, though done and the destructor both call stopListening.
    if (!hookInstalled_)
        return;
    hookInstalled_ = false;
    UninstallHook();
}

// --- Elements --------------------------------------------------------------

SkinElement* CTavoDialogKeyMapSettings::find(int id) {
    // Searches ids_, not elements_[i].id, so elements on hidden pages are found too.
    for (std::size_t i = 0; i < elements_.size(); ++i)
        if (ids_[i] == id)
            return &elements_[i];
    return nullptr;
}

const SkinElement* CTavoDialogKeyMapSettings::element(int id) const {
    // find changes nothing, so casting away const lets both lookups share one search.
    return const_cast<CTavoDialogKeyMapSettings*>(this)->find(id);
}

QPoint CTavoDialogKeyMapSettings::centreOf(int id) const {
    const SkinElement* e = element(id);
    if (!e)
        return {-1, -1};
    // Integer halves: left 10 and right 21 give x 15; an unknown id gives (-1, -1).
    return {(e->rect.left + e->rect.right) / 2, (e->rect.top + e->rect.bottom) / 2};
}

void CTavoDialogKeyMapSettings::setSelected(int id, bool selected) {
    if (SkinElement* e = find(id))
        e->selected = selected ? 1 : 0;
}

void CTavoDialogKeyMapSettings::setTextVisible(int id, bool visible) {
    if (SkinElement* e = find(id))
        e->textVisible = visible ? 1 : 0;
}

void CTavoDialogKeyMapSettings::setSingleMode(bool single) {
    singleMode_ = single;
    // The single and combination button-and-label pairs are always selected opposite each other.
    setSelected(kSingleModeButton, single);
    setSelected(kSingleModeLabel, single);
    setSelected(kComboModeButton, !single);
    setSelected(kComboModeLabel, !single);
}

QLineEdit* CTavoDialogKeyMapSettings::lineEdit(int id) const {
    switch (id) {
    case kEditNumber:
        return numberEdit_;
    case kEditPause:
        return pauseEdit_;
    case kEditInPlace:
        return inPlaceEdit_;
    default:
        return nullptr;
    }
}

CSkinScrollBar* CTavoDialogKeyMapSettings::scrollBar(int id) const {
    return id == kLibraryBar ? libraryBar_ : id == kContentBar ? contentBar_ : nullptr;
}

int CTavoDialogKeyMapSettings::pickerCode(int page) const {
    // Any page outside 4 to 7 reads as nothing chosen.
    return page >= 4 && page <= 7 ? pickers_[static_cast<std::size_t>(page - 4)] : -1;
}

LibraryLists& CTavoDialogKeyMapSettings::lists(int page) {
    // Clamped, so lists(5) on a picker page gives lists_[2], the emulations.
    return lists_[static_cast<std::size_t>(std::clamp(page, 1, 3) - 1)];
}

const LibraryLists& CTavoDialogKeyMapSettings::lists(int page) const {
    return lists_[static_cast<std::size_t>(std::clamp(page, 1, 3) - 1)];
}

const CItemList& CTavoDialogKeyMapSettings::library(int page) const {
    return lists(page).library;
}

const CItemList& CTavoDialogKeyMapSettings::content(int page) const {
    return lists(page).content;
}

// --- Clicks ----------------------------------------------------------------

void CTavoDialogKeyMapSettings::onCommand(int id) {
    // The keys the hook heard before the click count before it, as they came
    // first: their messages may still wait behind the click.
    if (hookInstalled_)
        QCoreApplication::sendPostedEvents(this, PostedMessageEvent::eventType());
    const bool closes = id == kOkButton || id == kCancelButton;
    // A click first ends what is open or running; only OK and Cancel go on.
    if (inPlaceEditorOpen()) {
        commitInPlaceEditor();
        if (!closes)
            return;
    }
    if (capture_) {
        stopSingleCapture();
        if (!closes)
            return;
    }
    if (comboRecording_) {
        stopComboRecording();
        if (!closes)
            return;
    }
    // A running macro or emulation recording is stopped and the click ends there, whatever it was,
    // OK and Cancel included.
    if (macroRecording_) {
        stopRecording(2);
        return;
    }
    if (emulationRecording_) {
        stopRecording(3);
        return;
    }
    if (isPickerIcon(id)) {
        pickerClicked(id);
        return;
    }
    if (const LibraryPage* lib = libraryPageOfRow(id)) {
        libraryRowClicked(*lib, id - lib->firstRow);
        update();
        return;
    }
    if (macroRowClicked(id) || emulationRowClicked(id)) {
        update();
        return;
    }
    switch (id) {
    case kClearButton:
        clear();
        break;
    case kOkButton:
        ok();
        break;
    case kCancelButton:
    case kCloseButton:
        cancel();
        break;
    case kSingleModeButton:
        // Toggles: a click on the unselected single button turns single mode on, one on the
        // selected button turns it off.
        setSingleMode(find(kSingleModeButton)->selected == 0);
        capture_ = comboRecording_ = false;
        break;
    case kComboModeButton:
        // A click on the selected combination button returns to single mode; on the unselected one
        // it chooses combinations.
        setSingleMode(find(kComboModeButton)->selected != 0);
        capture_ = comboRecording_ = false;
        break;
    case kSingleCaptureButton:
        startSingleCapture();
        break;
    case kComboRecordButton:
        startComboRecording();
        break;
    case kEmulationRecordButton:
        startEmulationRecording();
        break;
    case kPlayCyclesButton:
    case kPlayWhileHeldButton:
    case kPlayToggleButton:
        playModeClicked(id);
        break;
    case kAutoPauseButton:
    case kRecordedPausesButton:
        pauseStyleClicked(id == kAutoPauseButton);
        break;
    case kMacroRecordButton:
        startMacroRecording();
        break;
    default:
        if (id >= kFirstPageTab && id <= kLastPageTab) {
            // The first tab opens page 1, the next page 2, and so on.
            showPage(id - kFirstPageTab + 1);
            break;
        }
        for (int page = 1; page <= 3; ++page) {
            // Dereferenced without a check, so libraryPage must give a page for each of 1 to 3.
            const LibraryPage* lib = libraryPage(page);
            // New and Delete of combinations only in combination mode.
            const bool allowed = page != 1 || !singleMode_;
            if (id == lib->newId && allowed)
                newEntry(*lib);
            else if (id == lib->deleteId && allowed)
                deleteEntry(*lib);
        }
        break;
    }
    update();
}

void CTavoDialogKeyMapSettings::numberEdited() {
    // textChanged fires for setText too, so preparePage2 and preparePage3 writing the box pass
    // through here as well.
    if (page_ == 2)
        macroCyclesEdited();
    else if (page_ == 3)
        emulationDelayEdited();
}

void CTavoDialogKeyMapSettings::ok() {
    int key = 0, layer = 0;
    if (!slot(key, layer)) {
        done(IDCANCEL);
        return;
    }
    int& mode = g_model.keyMode[key][layer];
    int& hw = g_model.keyHWCode[key][layer];
    CItemList& list = g_model.keyList[key][layer];
    // Reset first, so a page with nothing chosen leaves the key unset; keyHWCode then keeps its
    // old value, with only the mode telling.
    mode = MODE_NOT_SET;
    switch (page_) {
    case 1:
        if (singleMode_) {
            // The key code is masked to 0-511 before the table lookup; a table entry of 0 or less
            // stores nothing.
            const int code = singleKey_ >= 0 ? g_model.keyCodeToHW[singleKey_ & 511] : 0;
            if (code > 0) {
                hw = code;
                mode = MODE_SINGLE;
            }
        } else if (!lists_[0].content.IsEmpty()) {
            list.Assign(lists_[0].content);
            mode = MODE_COMBO;
            hw = 0;
        }
        // The library is saved even when no combination is chosen, so new and deleted entries last
        // after OK.
        g_model.predefinedCombos.Assign(lists_[0].library);
        break;
    case 2:
    case 3: {
        const LibraryLists& l = lists(page_);
        if (!l.content.IsEmpty()) {
            list.Assign(l.content);
            mode = page_ == 2 ? MODE_MACRO : MODE_EMULATE;
            hw = 0;
        }
        (page_ == 2 ? g_model.predefinedMacros : g_model.predefinedEmulations).Assign(l.library);
        break;
    }
    default: {
        const int code = pickerCode(page_);
        // -1, nothing chosen, and 0 both leave the key unset.
        if (code > 0) {
            hw = code;
            mode = MODE_MULTIMEDIA + (page_ - 4);
            // The Fn key works only when both layers of the key are it.
            constexpr int kFnKey = 156;
            if (page_ == 6 && code == kFnKey) {
                // 1 - layer names the other of two layers: layer 0 writes layer 1 and layer 1
                // writes layer 0.
                g_model.keyHWCode[key][1 - layer] = kFnKey;
                g_model.keyMode[key][1 - layer] = MODE_FUNCTION;
            }
        }
        break;
    }
    }
    update();
    done(IDOK);
}

void CTavoDialogKeyMapSettings::clear() {
    // Only the single key, the mode and the page are reset; the lists and picker choices stay, and
    // the model changes only on OK.
    singleKey_ = -1;
    setSingleMode(true);
    capture_ = comboRecording_ = false;
    showPage(1);
}

void CTavoDialogKeyMapSettings::cancel() {
    done(IDCANCEL);
}

int runKeyEditor(CTavoApp& app, QWidget* parent) {
    // The editor lives on the stack for the modal run, and the caller sees only IDOK or IDCANCEL.
    CTavoDialogKeyMapSettings editor(app, parent);
    return editor.exec();
}

} // namespace shell
