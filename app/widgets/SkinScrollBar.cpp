// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/SkinScrollBar.h"

#include "widgets/FocusMark.h"
#include "widgets/SkinPainter.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace shell {

using namespace layout;

namespace {

// delay_ is single-shot and its timeout calls startRepeating, which notifies at once and only then
// starts repeat_. A press therefore notifies once immediately, again after this delay, and then
// once per interval.
constexpr int kRepeatDelayMs = 500;
constexpr int kRepeatIntervalMs = 100;
// The thumb's ends are copied as they are, its middle tiled.
constexpr int kThumbEnd = 3;

// Only the arrows have hover and pressed looks. Page areas are drawn the same in every state, so
// changes to them need no repaint.
bool isArrow(int part) {
    return part == SB_LINEUP || part == SB_LINEDOWN;
}

} // namespace

// Mouse tracking lets hot_ follow the pointer with no button held. TabFocus gives focus by
// keyboard only, so a click never takes it from the list being scrolled.
CSkinScrollBar::CSkinScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), orientation_(orientation) {
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
    delay_.setSingleShot(true);
    delay_.setTimerType(Qt::PreciseTimer);
    repeat_.setTimerType(Qt::PreciseTimer);
    connect(&delay_, &QTimer::timeout, this, &CSkinScrollBar::startRepeating);
    connect(&repeat_, &QTimer::timeout, this, &CSkinScrollBar::repeat);
}

void CSkinScrollBar::attachSkin(const QPixmap& skin) {
    skin_ = skin;
    // The skin's width in window pixels, split into equal columns. If kScrollSkinColumns is 9, a
    // skin 144 wide gives 16. A skin narrower than the column count gives 0: the size is left as
    // it is and paintEvent draws nothing.
    cell_ = logicalSize(skin).width() / kScrollSkinColumns;
    if (cell_ > 0) {
        if (isVertical())
            resize(cell_, height());
        else
            resize(width(), cell_);
    }
    update();
}

QSize CSkinScrollBar::sizeHint() const {
    // The max keeps the hint non-empty before a skin arrives. The bar asks for four cells of
    // length: with cell 16, a vertical bar hints 16 x 64.
    const int side = std::max(cell_, 1);
    return isVertical() ? QSize(side, 4 * side) : QSize(4 * side, side);
}

// Fields the mask does not name keep their values. nTrackPos is never taken from info, so a drag
// in progress keeps its thumb place.
void CSkinScrollBar::setScrollInfo(const ScrollInfo& info, unsigned mask, bool redraw) {
    if (mask & SIF_PAGE)
        info_.nPage = info.nPage;
    if (mask & SIF_POS)
        info_.nPos = info.nPos;
    if (mask & SIF_RANGE) {
        info_.nMin = info.nMin;
        info_.nMax = info.nMax;
    }
    if (redraw)
        update();
}

void CSkinScrollBar::adjustRange(int rows) {
    info_ = adjustScrollRange(info_, rows);
    update();
}

int CSkinScrollBar::length() const {
    return isVertical() ? height() : width();
}

int CSkinScrollBar::along(QPoint point) const {
    return isVertical() ? point.y() : point.x();
}

int CSkinScrollBar::hitTest(QPoint point) const {
    return scrollBarHitTest(length(), cell_, info_, along(point));
}

// hitTest looks only along the axis. This test also checks across, so while the button is held a
// pointer beside the bar counts as off the part.
bool CSkinScrollBar::inside(int part, QPoint point) const {
    const AxisSpan span = scrollBarParts(length(), cell_, info_, ThumbRule::HitTest).part(part);
    const int across = isVertical() ? point.x() : point.y();
    return span.contains(along(point)) && across >= 0 && across < cell_;
}

QRect CSkinScrollBar::rectOf(AxisSpan span) const {
    return isVertical() ? QRect(0, span.begin, cell_, span.length())
                        : QRect(span.begin, 0, span.length(), cell_);
}

// Receivers connected directly may call setScrollInfo before this returns. That is why repeat
// checks nPos before it notifies.
void CSkinScrollBar::notify(int code, int position) {
    Q_EMIT scrolled(code, position);
}

// Painting.

void CSkinScrollBar::blit(QPainter& painter, const QRect& target, const QRect& source) const {
    // The source in the skin's own pixels, which a high-density skin has
    // more of than the window.
    const qreal ratio = skin_.devicePixelRatio();
    // With ratio 2, the source (16, 0, 16, 16) reads (32, 0, 32, 32) of the skin's own pixels.
    painter.drawPixmap(QRectF(target), skin_,
                       QRectF(source.x() * ratio, source.y() * ratio, source.width() * ratio,
                              source.height() * ratio));
}

QRect CSkinScrollBar::cell(int part, int state) const {
    // The column comes from the part and the orientation, the row from the state. With cell 16,
    // state 1 starts at y 16.
    return QRect(scrollSkinColumn(part, isVertical()) * cell_, state * cell_, cell_, cell_);
}

void CSkinScrollBar::drawArrow(QPainter& painter, int part, int state) const {
    const QRect area = rectOf(scrollBarParts(length(), cell_, info_).part(part));
    // Copied when it is one cell, else stretched onto the area.
    if (!area.isEmpty())
        blit(painter, area, cell(part, state));
}

void CSkinScrollBar::drawTrack(QPainter& painter, QRect area) const {
    if (area.isEmpty())
        return;
    // Both page areas tile the normal cell of SB_PAGEUP. The loop steps by cell_, which paintEvent
    // has checked is positive, and the clip cuts off the last tile where it passes the area.
    const QRect source = cell(SB_PAGEUP, kScrollStateNormal);
    painter.save();
    painter.setClipRect(area);
    for (int y = area.top(); y <= area.bottom(); y += cell_)
        for (int x = area.left(); x <= area.right(); x += cell_)
            blit(painter, QRect(QPoint(x, y), source.size()), source);
    painter.restore();
}

void CSkinScrollBar::drawThumb(QPainter& painter, QRect area, int state) const {
    if (area.isEmpty())
        return;
    const QRect source = cell(SB_THUMBTRACK, state);
    const int size = isVertical() ? area.height() : area.width();
    // A cell too small to have a middle, or a thumb shorter than its two ends, is stretched whole.
    // A cell of 6 with ends of 3 takes this path.
    if (cell_ <= 2 * kThumbEnd || size < 2 * kThumbEnd) {
        blit(painter, area, source);
        return;
    }
    // Slices along the axis: (offset, length) into the cell and the area.
    const auto slice = [&](const QRect& r, int offset, int length) {
        return isVertical() ? QRect(r.left(), r.top() + offset, r.width(), length)
                            : QRect(r.left() + offset, r.top(), length, r.height());
    };
    // With cell 16 and a thumb 40 long, the ends cover 0..2 and 37..39. The middle is 34 long and
    // tiles with step 10 at 0, 10, 20 and 30, and the clip trims the last tile to 4.
    blit(painter, slice(area, 0, kThumbEnd), slice(source, 0, kThumbEnd));
    blit(painter, slice(area, size - kThumbEnd, kThumbEnd),
         slice(source, cell_ - kThumbEnd, kThumbEnd));
    const QRect middleSource = slice(source, kThumbEnd, cell_ - 2 * kThumbEnd);
    const QRect middle = slice(area, kThumbEnd, size - 2 * kThumbEnd);
    const int step = cell_ - 2 * kThumbEnd;
    painter.save();
    painter.setClipRect(middle);
    for (int at = 0; at < size - 2 * kThumbEnd; at += step)
        blit(painter, QRect(slice(middle, at, step).topLeft(), middleSource.size()), middleSource);
    painter.restore();
}

// No cell size means no skin has been attached.
void CSkinScrollBar::paintEvent(QPaintEvent*) {
    if (cell_ <= 0)
        return;
    QPainter painter(this);
    const ScrollBarParts parts = scrollBarParts(length(), cell_, info_);
    const auto arrowState = [&](int part) {
        // A pressed arrow looks pressed only while the pointer is on it. Hover shows only while
        // nothing is pressed.
        if (pressed_ == part)
            return outside_ ? kScrollStateNormal : kScrollStatePressed;
        return hot_ == part && pressed_ == kNoScrollPart ? kScrollStateHover : kScrollStateNormal;
    };
    drawArrow(painter, SB_LINEUP, arrowState(SB_LINEUP));
    drawArrow(painter, SB_LINEDOWN, arrowState(SB_LINEDOWN));
    drawTrack(painter, rectOf(parts.pageUp));
    drawTrack(painter, rectOf(parts.pageDown));
    // During a drag the thumb looks pressed, wherever the pointer goes.
    const int thumbState = dragging_               ? kScrollStatePressed
                           : hot_ == SB_THUMBTRACK ? kScrollStateHover
                                                   : kScrollStateNormal;
    drawThumb(painter, rectOf(parts.thumb), thumbState);
    // markFocus_ is set only by Tab or Backtab focus, so focus given any other way draws no mark.
    if (hasFocus() && markFocus_)
        drawFocusMark(painter, rect());
}

// The keyboard.

void CSkinScrollBar::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        notify(SB_LINEUP);
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        notify(SB_LINEDOWN);
        break;
    case Qt::Key_PageUp:
        notify(SB_PAGEUP);
        break;
    case Qt::Key_PageDown:
        notify(SB_PAGEDOWN);
        break;
    // As a drag of the thumb to either end; the parent keeps it in range.
    case Qt::Key_Home:
        // The bar does not move itself; it only reports the end positions.
        notify(SB_THUMBTRACK, info_.nMin);
        break;
    case Qt::Key_End:
        notify(SB_THUMBTRACK, info_.nMax);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CSkinScrollBar::focusInEvent(QFocusEvent* event) {
    // Marked when the keyboard brought the focus, not when the window gave
    // it to its first control.
    markFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
    QWidget::focusInEvent(event);
}

void CSkinScrollBar::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

// The mouse.

void CSkinScrollBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // A press while a drag or a held part is active is ignored, so each session has one owner.
    if (dragging_ || pressed_ != kNoScrollPart)
        return;
    pointer_ = event->position().toPoint();
    const int part = hitTest(pointer_);
    if (part == SB_THUMBTRACK) {
        dragging_ = true;
        dragStart_ = pointer_;
        // The track position starts at nPos, so a release with no move reports the thumb's own
        // position.
        info_.nTrackPos = info_.nPos;
        dragStartPos_ = info_.nPos;
        update();
        return;
    }
    if (part == kNoScrollPart)
        return;
    pressed_ = part;
    outside_ = false;
    update();
    // The first step comes at the press itself; the timers only add the repeats.
    notify(part);
    delay_.start(kRepeatDelayMs);
}

void CSkinScrollBar::startRepeating() {
    repeat_.start(kRepeatIntervalMs);
    // The delay's end counts as a repeat, so the interval starts from a step.
    repeat();
}

void CSkinScrollBar::repeat() {
    // While the pointer is off the pressed part, a tick does nothing but the timer keeps running,
    // so stepping resumes when the pointer comes back.
    if (outside_ || pressed_ < SB_LINEUP || pressed_ > SB_PAGEDOWN)
        return;
    // The arrows stop at the ends of the range, a page area once the thumb
    // has come under the cursor.
    bool stop = false;
    if (pressed_ == SB_LINEUP)
        stop = info_.nPos == info_.nMin;
    else if (pressed_ == SB_LINEDOWN)
        stop = info_.nPos == info_.nMax;
    else
        stop = inside(SB_THUMBTRACK, pointer_);
    if (stop) {
        repeat_.stop();
        return;
    }
    notify(pressed_);
}

void CSkinScrollBar::mouseMoveEvent(QMouseEvent* event) {
    pointer_ = event->position().toPoint();
    if (dragging_) {
        // Each move is measured from where the drag began, not from the last move, so rounding in
        // the position never builds up.
        const int delta = along(pointer_) - along(dragStart_);
        const int position = scrollBarDragPosition(length(), cell_, info_, dragStartPos_, delta);
        // An unchanged position neither repaints nor notifies, so the parent gets one
        // SB_THUMBTRACK per change.
        if (position == info_.nTrackPos)
            return;
        info_.nTrackPos = position;
        update();
        notify(SB_THUMBTRACK, position);
        return;
    }
    if (pressed_ != kNoScrollPart) {
        // Off the pressed part the repeat waits and an arrow looks normal.
        const bool outside = !inside(pressed_, pointer_);
        if (outside != outside_) {
            outside_ = outside;
            if (isArrow(pressed_))
                update();
        }
        return;
    }
    const int hot = hitTest(pointer_);
    if (hot != hot_) {
        // Page areas have no hover look; the rest repaints.
        const bool looks =
            isArrow(hot) || hot == SB_THUMBTRACK || isArrow(hot_) || hot_ == SB_THUMBTRACK;
        hot_ = hot;
        if (looks)
            update();
    }
}

void CSkinScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    pointer_ = event->position().toPoint();
    if (dragging_) {
        dragging_ = false;
        // The drop is reported as the last tracked position, not the pointer's place at release.
        notify(SB_THUMBPOSITION, info_.nTrackPos);
        // The thumb goes to nPos, which is where it was dropped if the
        // parent took the position over.
        info_.nTrackPos = -1;
    } else if (pressed_ != kNoScrollPart) {
        delay_.stop();
        repeat_.stop();
        pressed_ = kNoScrollPart;
    }
    // hot_ was not updated during the held press, so it is worked out again here. A release
    // outside the bar leaves no part hot.
    hot_ = rect().contains(pointer_) ? hitTest(pointer_) : kNoScrollPart;
    update();
}

void CSkinScrollBar::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt sends it in place of the second click's press: not a press of its
    // own (the default would make it one), so a double click is one press.
    event->accept();
}

void CSkinScrollBar::leaveEvent(QEvent*) {
    // While a press or drag is held, the state is kept as it is on leaving, since moves still
    // arrive until release.
    if (dragging_ || pressed_ != kNoScrollPart || hot_ == kNoScrollPart)
        return;
    hot_ = kNoScrollPart;
    update();
}

} // namespace shell
