#pragma once

#include <QLineEdit>
#include <QMap>
#include <QPoint>
#include <QWidget>

class QKeyEvent;

namespace vusksetup {

// The designer's own shortcuts (新增主表信息, 关闭, the column moves), which win over a text box's
// select all and cut wherever the focus is.
bool isDesignerShortcut(const QKeyEvent* k);

// A header field's box on the design surface: its text is the field's caption, its place and
// width are the field's, in twips. The left button drags the box; on its right edge, the handle,
// it widens or narrows it. The height is the fixed 345 twips of every box. A drag keeps the box
// inside the surface, so no field goes where the user cannot take it back.
class FieldBox : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kHeightTwips = 345;
    static constexpr int kHandlePixels = 6;
    static constexpr int kMinimumWidthTwips = 300;

    FieldBox(int index, QWidget* parent);

    int index() const { return index_; }
    int leftTwips() const { return left_; }
    int topTwips() const { return top_; }
    int widthTwips() const { return width_; }
    void place(int left, int top, int width);
    // No dragging, sizing or typing.
    void setLocked(bool locked);

signals:
    // The user moved or sized the box.
    void geometryEdited(FieldBox* self);
    void captionEdited(FieldBox* self);
    void doubleClicked(FieldBox* self);

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    enum class Drag { None, Move, Size };
    int index_;
    int left_ = 0, top_ = 0, width_ = 0;
    bool locked_ = false;
    Drag drag_ = Drag::None;
    QPoint pressGlobal_;
    int startLeft_ = 0, startTop_ = 0, startWidth_ = 0;
};

// The surface the designer lays the header fields on: a plain canvas whose coordinates are the
// bill window's header coordinates (twips / 15). It is the room its window gives it, and larger
// only where a field stored before lies further out, so that such a field is reached by scrolling.
class DesignSurface : public QWidget {
    Q_OBJECT
public:
    explicit DesignSurface(QWidget* parent = nullptr);

    FieldBox* addBox(int index, const QString& caption, int left, int top, int width);
    FieldBox* box(int index) const { return boxes_.value(index); }
    QList<FieldBox*> boxes() const { return boxes_.values(); }
    void setLocked(bool locked);
    // Large enough for every box where it stands, and no larger: a drag never enlarges it.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void geometryEdited(FieldBox* box);
    void captionEdited(FieldBox* box);
    void doubleClicked(FieldBox* box);

private:
    QMap<int, FieldBox*> boxes_;
    bool locked_ = false;
};

}  // namespace vusksetup
