#include "setup/designer/designsurface.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/twips.h"

namespace vusksetup {

using kvui::kTwipsPerPixel;

FieldBox::FieldBox(int index, QWidget* parent) : QLineEdit(parent), index_(index) {
    setObjectName(QStringLiteral("txt%1").arg(index));
    QFont f = font();
    f.setPointSizeF(10.5);
    setFont(f);
    connect(this, &QLineEdit::textEdited, this, [this] { emit captionEdited(this); });
}

void FieldBox::place(int left, int top, int width) {
    left_ = left;
    top_ = top;
    width_ = width;
    setGeometry(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
                kHeightTwips / kTwipsPerPixel);
}

void FieldBox::setLocked(bool locked) {
    locked_ = locked;
    setReadOnly(locked);
    drag_ = Drag::None;
}

bool isDesignerShortcut(const QKeyEvent* k) {
    return k->modifiers() == Qt::ControlModifier &&
           (k->key() == Qt::Key_A || k->key() == Qt::Key_X || k->key() == Qt::Key_P || k->key() == Qt::Key_L);
}

bool FieldBox::event(QEvent* e) {
    // the designer's own shortcuts win over the text box's (select all, cut)
    if (e->type() == QEvent::ShortcutOverride && isDesignerShortcut(static_cast<QKeyEvent*>(e))) {
        e->ignore();
        return false;
    }
    return QLineEdit::event(e);
}

void FieldBox::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QLineEdit::mousePressEvent(e);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    if (locked_) return;
    drag_ = e->position().x() >= width() - kHandlePixels ? Drag::Size : Drag::Move;
    pressGlobal_ = e->globalPosition().toPoint();
    startLeft_ = left_;
    startTop_ = top_;
    startWidth_ = width_;
}

void FieldBox::mouseMoveEvent(QMouseEvent* e) {
    if (drag_ == Drag::None) {
        setCursor(!locked_ && e->position().x() >= width() - kHandlePixels ? Qt::SizeHorCursor
                                                                           : Qt::IBeamCursor);
        QLineEdit::mouseMoveEvent(e);
        return;
    }
    const QPoint d = e->globalPosition().toPoint() - pressGlobal_;
    // the surface's own size bounds the drag: the whole box, its handle included, stays on it
    const QSize room = parentWidget() ? parentWidget()->size() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // (a box never jumps where it was pressed: what it started at is always allowed)
    const auto upTo = [](int start, int roomPixels) {
        return qMax(start, qMax(0, roomPixels) * kTwipsPerPixel);
    };
    if (drag_ == Drag::Move) {
        const int lastLeft = upTo(startLeft_, room.width() - width());
        const int lastTop = upTo(startTop_, room.height() - height());
        place(qBound(0, startLeft_ + d.x() * kTwipsPerPixel, lastLeft),
              qBound(0, startTop_ + d.y() * kTwipsPerPixel, lastTop), width_);
    } else {
        const int widest = upTo(qMax(kMinimumWidthTwips, startWidth_), room.width() - x());
        place(left_, top_, qBound(kMinimumWidthTwips, startWidth_ + d.x() * kTwipsPerPixel, widest));
    }
    emit geometryEdited(this);
}

void FieldBox::mouseReleaseEvent(QMouseEvent* e) {
    if (drag_ == Drag::None) {
        QLineEdit::mouseReleaseEvent(e);
        return;
    }
    drag_ = Drag::None;
}

void FieldBox::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    drag_ = Drag::None;
    setFocus(Qt::MouseFocusReason);
    emit doubleClicked(this);
}

void FieldBox::paintEvent(QPaintEvent* e) {
    QLineEdit::paintEvent(e);
    if (locked_) return;
    // the sizing handle on the right edge
    QPainter p(this);
    const QRect handle(width() - kHandlePixels + 1, height() / 2 - 3, kHandlePixels - 2, 6);
    p.fillRect(handle, palette().color(QPalette::Mid));
}

DesignSurface::DesignSurface(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("surface"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);
}

FieldBox* DesignSurface::addBox(int index, const QString& caption, int left, int top, int width) {
    auto* b = new FieldBox(index, this);
    b->setText(caption);
    b->place(left, top, width);
    b->setLocked(locked_);
    b->show();
    connect(b, &FieldBox::geometryEdited, this, &DesignSurface::geometryEdited);
    connect(b, &FieldBox::geometryEdited, this, &QWidget::updateGeometry);
    connect(b, &FieldBox::captionEdited, this, &DesignSurface::captionEdited);
    connect(b, &FieldBox::doubleClicked, this, &DesignSurface::doubleClicked);
    boxes_.insert(index, b);
    updateGeometry();
    return b;
}

QSize DesignSurface::minimumSizeHint() const {
    QSize extent(0, FieldBox::kHeightTwips / kTwipsPerPixel);
    for (const FieldBox* b : boxes_)
        extent = extent.expandedTo(QSize(b->geometry().right() + 1, b->geometry().bottom() + 1));
    return extent;
}

QSize DesignSurface::sizeHint() const { return minimumSizeHint(); }

void DesignSurface::setLocked(bool locked) {
    locked_ = locked;
    for (FieldBox* b : boxes_) b->setLocked(locked);
}

}  // namespace vusksetup
