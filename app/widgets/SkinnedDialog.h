// SPDX-License-Identifier: GPL-3.0-or-later
// The base of every window of the program: a frameless dialog painted from
// its skin images, shaped by its colour key (a mask, and transparency where
// the platform ignores masks), with a table of drawn elements (image buttons
// and labels). It tracks hover from the mouse, lets the user drag it by any
// point outside the elements, hands the first element hit by a click to
// onCommand, colours its edit boxes and receives posted messages through its
// window handle. The keyboard reaches every element a click reaches: Tab and
// Shift+Tab move a focus through them (and the real child widgets), Space and
// Enter press the one with the focus, the arrow keys move between the keys of
// the keyboard picture; a screen reader sees the elements as the dialog's
// children (SkinAccessible).
#pragma once

#include "widgets/Bilingual.h"
#include "widgets/FocusMark.h"
#include "widgets/FontTable.h"
#include "widgets/HitTest.h"
#include "widgets/SkinPainter.h"
#include "widgets/WindowBinding.h"

#include <QDialog>
#include <string>
#include <utility>
#include <vector>

class QHelpEvent;

namespace shell {

// The program's language ("en-US", "zh-CN"), which the kit cannot know: the
// application installs where it is read from. Without one, windows read
// English.
using LanguageSource = std::string (*)();
void setLanguageSource(LanguageSource source);

class SkinnedDialog : public QDialog {
    Q_OBJECT
  public:
    struct Style {
        // Pixels of exactly this colour (0x00BBGGRR) in the background are
        // outside the window.
        layout::ColorRef colourKey = 0x0000FF;
        SkinLabelStyle labels;
        // The main window is centred on the screen only; every other dialog
        // then also over its owner.
        bool mainWindow = false;
        // The key editor's hit test lets labels take clicks.
        bool labelsClickable = false;
    };

    // The name of the close button in the corner of most windows.
    static constexpr Bilingual kCloseName{L"닫기", L"Close"};
    // The inner line of the mark around the focused element (ARGB).
    static constexpr unsigned kFocusMarkColour = shell::kFocusMarkColour;

    SkinnedDialog(const FontTable& fonts, Style style, QWidget* parent = nullptr);
    ~SkinnedDialog() override;

    // The window's handle for posted messages; live from the first call (or
    // from showing) until the dialog ends.
    HWND hwnd();

    std::vector<layout::SkinElement>& elements() { return elements_; }
    const std::vector<layout::SkinElement>& elements() const { return elements_; }
    // The last mouse position seen, in client coordinates.
    QPoint lastMousePos() const { return mouse_; }
    // What the client point means for hovering and dragging.
    HitArea hitTest(QPoint point) const;
    // The index of the element a click at the point selects, -1 for none.
    int elementAt(QPoint point) const;

    // The keyboard focus among the elements (SkinnedDialogFocus.cpp).
    // The element the focus is on; -1 while it is on none of them (or on a
    // child widget).
    int focusedElement() const;
    // Puts the focus on element index, a focusable one; -1 takes it off the
    // elements.
    void focusElement(int index);
    bool elementFocusable(int index) const;
    // What a click on element index does.
    void pressElement(int index);
    // What a screen reader says for element index, in the window's language:
    // its name (never empty for an element that takes clicks) and more about
    // it (empty when there is nothing more).
    virtual std::wstring elementName(int index) const;
    virtual std::wstring elementDescription(int index) const;

  protected:
    // Sizes the window to the background, shapes it by the colour key and
    // centres it. The images must outlive the dialog; the hover and selected
    // ones are asked for only when first drawn.
    void setSkin(const SkinImages& images);
    // Gives an edit of the window's list the edit colours and the edit font;
    // a display-only edit shows no caret when it has the focus.
    void addEdit(QWidget* edit, bool displayOnly);
    // The window manager's title: prefix, then the text of the caption label
    // labelId in the window's language (so that no window is titled with the
    // program's file name).
    void setTitleFromLabel(int labelId, const QString& prefix);
    // The language the labels are drawn in: by default the program's, as the
    // installed language source tells it.
    virtual std::string language() const;

    // A click released on the element with this id.
    virtual void onCommand(int id);
    // A message posted to hwnd(), delivered on the UI thread.
    virtual void onPostedMessage(const platform::PostedMessage& message);
    // Before the elements are painted: bring their states up to date.
    virtual void prepareElements() {}
    // After the elements: the window's own drawing.
    virtual void paintAdditions(QPainter& painter);
    // What the elements are painted from, as things are now.
    SkinPaintState paintState() const;
    // Over a text that had to be cut short: shows it whole as a tooltip.
    bool showCutTextTip(const QHelpEvent& help);
    // A press on the caption area: start moving the window. False when the
    // platform cannot.
    virtual bool startMove();

    // Elements with these ids take no keyboard focus (a click on them does
    // nothing).
    void setUnfocusable(std::vector<int> ids) { unfocusable_ = std::move(ids); }
    // The name of an element whose table gives it none (no text, no caption).
    void nameElement(int id, Bilingual name) { names_.emplace_back(id, name); }
    // The mark around the element with the keyboard focus, drawn over
    // everything else.
    void paintFocusMark(QPainter& painter);
    // The window's context menu as the Menu key or Shift+F10 asks for it.
    void openKeyboardContextMenu();
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  public:
    void done(int result) override;

  protected:
    const FontTable& fonts_;
    Style style_;
    SkinImages images_;
    std::vector<layout::SkinElement> elements_;

  private:
    void trackMouse(QPoint point);
    void centre();

    // A stop of Tab's round: an element or a child widget.
    struct FocusStop {
        int element = -1;
        QWidget* widget = nullptr;
    };
    std::vector<FocusStop> focusStops() const;
    // Space, Enter and the arrows on the focused element, the context menu
    // keys anywhere; false for a key left to the window.
    bool elementKey(QKeyEvent* event);
    // The rectangle of element index's mark, to repaint.
    void updateMark(int index);

    WindowBinding binding_;
    QPoint mouse_{-1, -1};
    bool nonClientPress_ = false;
    std::vector<QWidget*> displayOnlyEdits_;
    // How far outside a display-only edit its focus mark lies.
    static constexpr int kEditMarkMargin = 2;
    QPixmap keyedBackground_; // a background handed over with its key
    int focusIndex_ = -1;
    std::vector<int> unfocusable_;
    std::vector<std::pair<int, Bilingual>> names_;
};

} // namespace shell
