/*
 * Implements a visual editor for printed report layouts: a canvas draws the template's bands and
 * detail grid to scale, and a window adds menus, a property panel, storage and preview. Canvas and
 * window edit one shared template in place, in millimetres; pixels appear only while painting and
 * hit testing. A click or drag on the canvas signals the window, which reloads the panel, and a
 * panel edit is written back to the template and then repaints the canvas. Edits from either side
 * end in one modified flag, which decides whether closing asks to save. The panel must be applied
 * before the template is saved or previewed, because text still being typed has not reached it
 * yet.
 */
#include "reportengine/designer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

#include "common/connection.h"
#include "common/msgbox.h"
#include "common/programwindow.h"
#include "reportengine/filedialogs.h"

namespace kvreport {

namespace {

constexpr double kStrip = 18;  // caption strip of a band in the normal view (px)
constexpr double kOuter = 12;  // space around the design (px)
constexpr double kHandle = 7;  // size of the resize handle (px)
// Grid that mouse drags round to, and also the distance one arrow key press moves an item.
constexpr double kSnap = 0.5;  // mm

// Rounds to the nearest 0.5 mm, with halves going away from zero: 3.2 gives 6.4 steps, rounded to
// 6, so 3.0; 3.3 gives 6.6 steps, rounded to 7, so 3.5.
double snap(double mm) { return std::round(mm / kSnap) * kSnap; }

QString sectionCaption(Section s) {
    switch (s) {
        case Section::PageHeader:
            return QStringLiteral("页眉");
        case Section::ReportHeader:
            return QStringLiteral("报表头");
        case Section::Detail:
            return QStringLiteral("明细");
        case Section::ReportFooter:
            return QStringLiteral("报表尾");
        // PageFooter arrives here through the default branch, so a newly added Section value would
        // also be captioned as the page footer until it gets its own case.
        default:
            return QStringLiteral("页脚");
    }
}

// Width left for the bands between the side margins: a page 210 mm wide with margins of 10 and 10
// gives 190. It sets the drawn band width and caps the length of a new line.
double bodyWidthMm(const ReportTemplate& t) { return t.page.pageWidth() - t.page.left - t.page.right; }

}  // namespace

// ---------------- canvas ----------------

DesignerCanvas::DesignerCanvas(ReportTemplate* templ, QWidget* parent) : QWidget(parent), t_(templ) {
    setObjectName(QStringLiteral("grds1"));
    // Arrow keys and Delete are handled in keyPressEvent, so the canvas has to be able to take
    // keyboard focus by click and by Tab.
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(200, 200, 200));
    setPalette(pal);
    // Without tracking, move events arrive only while a button is held, which is all that dragging
    // needs.
    setMouseTracking(false);
}

// Scale for every conversion between template and screen; 25.4 is millimetres per inch. At 96 dpi
// and zoom 1 it is 96 / 25.4, about 3.78 px per mm.
double DesignerCanvas::pxPerMm() const { return zoom_ * logicalDpiX() / 25.4; }

// Screen x of template x = 0. Item positions count from the left margin, so page view, which shows
// the whole sheet, shifts the bodies right by that margin.
double DesignerCanvas::leftPx() const { return kOuter + (pageView_ ? t_->page.left * pxPerMm() : 0); }

// Stacks the five sections from top to bottom, each starting where the previous body ends. The
// list is rebuilt on every call, so it follows height changes without being invalidated. In normal
// view at 4 px per mm, a 10 mm page header has top 12, bodyTop 30 after the caption strip and
// bodyHeight 40, so the next section starts at 70.
QList<DesignerCanvas::Area> DesignerCanvas::areas() const {
    const double k = pxPerMm();
    QList<Area> out;
    double y = kOuter + (pageView_ ? t_->page.top * k : 0);
    const Section order[] = {Section::PageHeader, Section::ReportHeader, Section::Detail,
                             Section::ReportFooter, Section::PageFooter};
    for (Section s : order) {
        Area a;
        a.section = s;
        a.caption = sectionCaption(s);
        a.top = y;
        a.bodyTop = y + (pageView_ ? 0 : kStrip);
        // The detail section has no Band and band() returns null for it, so it must be tested
        // before the height is read. Its height is the heading plus one sample row. The cast is
        // needed only because band() is non-const; nothing is modified here.
        const double mm = s == Section::Detail ? t_->detail.headerHeight + t_->detail.rowHeight
                                               : const_cast<DesignerCanvas*>(this)->band(s)->height;
        a.bodyHeight = mm * k;
        y = a.bodyTop + a.bodyHeight;
        out << a;
    }
    return out;
}

// Finds the section under a y position, caption strip included, or null in the space around the
// design. The lower bound counts and the upper does not, so a shared edge belongs to the lower
// section. The result points into a static list that the next call refills, so use it at once and
// do not store it.
const DesignerCanvas::Area* DesignerCanvas::areaAt(double y) const {
    static QList<Area> cache;
    cache = areas();
    for (const Area& a : cache)
        if (y >= a.top && y < a.bodyTop + a.bodyHeight) return &a;
    return nullptr;
}

// Maps a section to its band inside the template, so writes through the pointer change the
// template directly. Detail yields null because it holds columns rather than free items; callers
// must rule it out or check.
Band* DesignerCanvas::band(Section s) {
    switch (s) {
        case Section::PageHeader:
            return &t_->pageHeader;
        case Section::ReportHeader:
            return &t_->reportHeader;
        case Section::ReportFooter:
            return &t_->reportFooter;
        case Section::PageFooter:
            return &t_->pageFooter;
        default:
            return nullptr;
    }
}

// Converts an item's rectangle from millimetres, relative to its band body, to widget pixels.
QRectF DesignerCanvas::rectOf(const ReportItem& it, double bodyTop) const {
    const double k = pxPerMm();
    QRectF r(leftPx() + it.rect.x() * k, bodyTop + it.rect.y() * k, it.rect.width() * k,
             it.rect.height() * k);
    // A new line has zero height and could not be hit or framed. Normalizing copes with negative
    // extents, and 3 px on each side turns a flat line into a strip 6 px high.
    if (it.kind == ItemKind::Line) r = r.normalized().adjusted(-3, -3, 3, 3);
    return r;
}

// Gives a null rectangle for the detail section or an index out of range. Hit tests then miss, and
// paintEvent draws no selection frame.
QRectF DesignerCanvas::itemRect(Section s, int index) const {
    for (const Area& a : areas()) {
        if (a.section != s) continue;
        Band* b = const_cast<DesignerCanvas*>(this)->band(s);
        if (!b || index < 0 || index >= b->items.size()) return {};
        return rectOf(b->items[index], a.bodyTop);
    }
    return {};
}

// A column starts after the summed widths of those before it: with widths 20, 30 and 25, column 2
// starts at 50 mm. The rectangle spans heading and sample row, so either can be clicked. An
// unknown index gives a null rectangle.
QRectF DesignerCanvas::columnRect(int index) const {
    const double k = pxPerMm();
    for (const Area& a : areas()) {
        if (a.section != Section::Detail) continue;
        double x = leftPx();
        for (int c = 0; c < t_->detail.columns.size(); ++c) {
            const double w = t_->detail.columns[c].width * k;
            if (c == index) return QRectF(x, a.bodyTop, w, a.bodyHeight);
            x += w;
        }
    }
    return {};
}

QSize DesignerCanvas::sizeHint() const {
    const QList<Area> as = areas();
    const double k = pxPerMm();
    const double w = (pageView_ ? t_->page.pageWidth() : bodyWidthMm(*t_)) * k + 2 * kOuter;
    const double h = pageView_ ? t_->page.pageHeight() * k + 2 * kOuter
                               : as.last().bodyTop + as.last().bodyHeight + kOuter;
    // Bands may be taller than the sheet in page view. Taking the larger of the two heights keeps
    // the lowest band reachable by scrolling. areas() always returns five entries, so last() is
    // valid.
    return QSize(int(w), int(qMax(h, as.last().bodyTop + as.last().bodyHeight + kOuter)));
}

void DesignerCanvas::setPageView(bool on) {
    pageView_ = on;
    templateChanged();
}

// Call this after anything that can change the design's extent, such as band heights, page setup
// or the view. The scroll area does not resize its widget, so the canvas sets its own size. It
// emits no changed signal, so the window can call it without marking the template as modified.
void DesignerCanvas::templateChanged() {
    resize(sizeHint());
    updateGeometry();
    update();
}

void DesignerCanvas::select(const Selection& s) {
    // Selecting the same thing again stays silent, so the property panel is not reloaded. Code
    // that alters the selected object and wants a reload must emit selectionChanged itself, as
    // mouseReleaseEvent does.
    if (s == sel_) return;
    sel_ = s;
    update();
    emit selectionChanged();
}

// Returns a pointer into the band's item list, or null when no item is selected or the index no
// longer fits. Fetch it again after adding or removing items, since that can move the list's
// storage.
ReportItem* DesignerCanvas::selectedItem() {
    if (sel_.kind != Selection::Item) return nullptr;
    Band* b = band(sel_.section);
    if (!b || sel_.index < 0 || sel_.index >= b->items.size()) return nullptr;
    return &b->items[sel_.index];
}

// Counterpart of selectedItem() for detail columns, with the same limits on how long the pointer
// may be kept.
DetailColumn* DesignerCanvas::selectedColumn() {
    if (sel_.kind != Selection::Column || sel_.index < 0 || sel_.index >= t_->detail.columns.size())
        return nullptr;
    return &t_->detail.columns[sel_.index];
}

void DesignerCanvas::addItem(ItemKind kind) {
    // A new item goes into the selected section. With nothing selected, or with the detail
    // section, which cannot hold free items, it goes into the report header.
    Section s = sel_.kind == Selection::None || sel_.section == Section::Detail ? Section::ReportHeader
                                                                                : sel_.section;
    Band* b = band(s);
    ReportItem it;
    it.kind = kind;
    if (kind == ItemKind::Line) {
        // Lines start flat, 1 mm below the band's top, and 50 mm long or as wide as the body when
        // that is narrower.
        it.rect = QRectF(0, 1, qMin(50.0, bodyWidthMm(*t_)), 0);
    } else {
        it.rect = QRectF(0, 0, 40, 6);
        if (kind == ItemKind::Text) it.text = QStringLiteral("文本");
        if (kind == ItemKind::Field)
            it.field = t_->fields.isEmpty() ? QStringLiteral("fbillno") : t_->fields[0].name;
    }
    // Grows the band so the new item fits with 1 mm to spare, and never shrinks it. A 6 mm text
    // box at the top needs a height of at least 7.
    if (b->height < it.rect.bottom() + 1) b->height = it.rect.bottom() + 1;
    b->items << it;
    templateChanged();
    // The item has to be in the list before it is selected, because listeners of selectionChanged
    // look it up by this index straight away.
    select(Selection{Selection::Item, s, int(b->items.size()) - 1});
    emit changed();
}

void DesignerCanvas::addColumn() {
    DetailColumn c;
    c.title = QStringLiteral("新列");
    c.field = t_->fields.isEmpty() ? QString() : t_->fields[0].name;
    t_->detail.columns << c;
    templateChanged();
    // New columns are appended at the right end, so the last index is the new one.
    select(Selection{Selection::Column, Section::Detail, int(t_->detail.columns.size()) - 1});
    emit changed();
}

void DesignerCanvas::deleteSelected() {
    if (sel_.kind == Selection::Item && selectedItem()) {
        band(sel_.section)->items.removeAt(sel_.index);
    } else if (sel_.kind == Selection::Column && selectedColumn()) {
        t_->detail.columns.removeAt(sel_.index);
    } else {
        return;
    }
    // After the removal the old index would point at the neighbour that moved into the slot, or
    // past the end. The selection is therefore cleared before the repaint and before any listener
    // looks at it.
    sel_ = Selection{};
    templateChanged();
    emit selectionChanged();
    emit changed();
}

// Shifts the selected item by a relative step without rounding, so an item at 3.3 goes to 3.8.
// Columns and bands have no free position and are ignored. Key handling reloads the panel
// afterwards.
void DesignerCanvas::moveSelected(double dxMm, double dyMm) {
    ReportItem* it = selectedItem();
    if (!it) return;
    it->rect.translate(dxMm, dyMm);
    update();
    emit changed();
}

// Paints back to front: the sheet in page view, then the bands with their contents, and last the
// selection frame so nothing covers it.
void DesignerCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const double k = pxPerMm();
    const QList<Area> as = areas();
    const double left = leftPx();
    const double width = bodyWidthMm(*t_) * k;
    if (pageView_) {
        const QRectF paper(kOuter, kOuter, t_->page.pageWidth() * k, t_->page.pageHeight() * k);
        p.fillRect(paper, Qt::white);
        p.setPen(QPen(QColor(160, 160, 160), 1, Qt::DashLine));
        p.drawRect(QRectF(left, kOuter + t_->page.top * k, width,
                          (t_->page.pageHeight() - t_->page.top - t_->page.bottom) * k));
    }
    PaintContext ctx;
    ctx.design = true;
    ctx.pxPerMm = k;
    // Item geometry scales with pxPerMm, which already includes the zoom; fonts are given the zoom
    // separately so that text grows along with the boxes.
    ctx.fontScale = zoom_;
    for (const Area& a : as) {
        if (!pageView_) {
            const QRectF strip(left, a.top, width, kStrip);
            p.fillRect(strip, QColor(225, 230, 240));
            p.setPen(Qt::darkGray);
            p.drawText(strip.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, a.caption);
        }
        const QRectF body(left, a.bodyTop, width, a.bodyHeight);
        p.fillRect(body, Qt::white);
        p.setPen(QPen(QColor(180, 180, 180), 1, Qt::DotLine));
        p.drawLine(body.bottomLeft(), body.bottomRight());
        if (sel_.kind == Selection::Band && sel_.section == a.section) {
            p.setPen(QPen(QColor(0, 120, 215), 1, Qt::DashLine));
            // Drawn one pixel smaller, because a one pixel outline would otherwise fall just
            // outside the body on the right and bottom.
            p.drawRect(body.adjusted(0, 0, -1, -1));
        }
        if (a.section == Section::Detail) {
            paintGridRow(p, t_->detail, kGridHeading, QPointF(left, a.bodyTop), ctx);
            // The sample row sits below the heading by the heading's height, matching the body
            // height computed in areas().
            paintGridRow(p, t_->detail, 0, QPointF(left, a.bodyTop + t_->detail.headerHeight * k), ctx);
            continue;
        }
        // Cannot be null here, since the detail section, the one without a band, has already left
        // the loop body.
        const Band* b = band(a.section);
        for (int i = 0; i < b->items.size(); ++i) {
            const ReportItem& it = b->items[i];
            // Borderless boxes get a faint dotted outline so that they can be seen and grabbed in
            // the designer. Lines are visible by themselves.
            if (!it.border && it.kind != ItemKind::Line) {
                p.setPen(QPen(QColor(200, 200, 200), 1, Qt::DotLine));
                p.drawRect(rectOf(it, a.bodyTop));
            }
            paintItem(p, it, QPointF(left, a.bodyTop), ctx);
        }
    }
    // selection frame and handle
    QRectF sel;
    if (sel_.kind == Selection::Item) sel = itemRect(sel_.section, sel_.index);
    if (sel_.kind == Selection::Column) sel = columnRect(sel_.index);
    if (!sel.isNull()) {
        p.setPen(QPen(QColor(0, 120, 215), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(sel);
        // Only items show the corner handle. A column is resized by dragging it anywhere, so it
        // gets the frame alone.
        if (sel_.kind == Selection::Item)
            p.fillRect(QRectF(sel.right() - kHandle, sel.bottom() - kHandle, kHandle, kHandle),
                       QColor(0, 120, 215));
    }
}

void DesignerCanvas::mousePressEvent(QMouseEvent* e) {
    // Focus moves before the selection does. A property line edit that loses focus emits
    // editingFinished, and its text must still be applied to the object selected until now.
    setFocus();
    if (e->button() != Qt::LeftButton) return;
    const QPointF pos = e->position();
    const Area* a = areaAt(pos.y());
    drag_ = Drag::None;
    dragMoved_ = false;
    // A click outside all sections clears the selection and starts no drag.
    if (!a) {
        select(Selection{});
        return;
    }
    const Section s = a->section;
    if (s == Section::Detail) {
        for (int c = 0; c < t_->detail.columns.size(); ++c) {
            if (columnRect(c).contains(pos)) {
                select(Selection{Selection::Column, s, c});
                drag_ = Drag::Resize;  // dragging a column changes its width
                dragStart_ = pos;
                // The width at press time is kept, and each later move computes from it rather
                // than from the previous move.
                dragWidth_ = t_->detail.columns[c].width;
                return;
            }
        }
        select(Selection{Selection::Band, s, -1});
        return;
    }
    const Band* b = band(s);
    // Items are painted in list order, so the search runs backwards to hit the topmost of several
    // overlapping ones.
    for (int i = int(b->items.size()) - 1; i >= 0; --i) {
        const QRectF r = itemRect(s, i);
        if (!r.contains(pos)) continue;
        select(Selection{Selection::Item, s, i});
        const QRectF handle(r.right() - kHandle, r.bottom() - kHandle, kHandle, kHandle);
        // Pressing inside the 7 px square at the lower right resizes, and anywhere else moves.
        // Lines always move: their hit rectangle is padded by rectOf(), and a resize would force
        // the flat side to at least 1 mm.
        drag_ = handle.contains(pos) && b->items[i].kind != ItemKind::Line ? Drag::Resize : Drag::Move;
        dragStart_ = pos;
        // Stored in millimetres, unlike the pixel rectangle used for the hit test above.
        dragRect_ = b->items[i].rect;
        return;
    }
    select(Selection{Selection::Band, s, -1});
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent* e) {
    if (drag_ == Drag::None) return;
    const double k = pxPerMm();
    // The offset is measured from the press point and converted to millimetres, so rounding does
    // not build up over many move events. At 4 px per mm, 10 px is 2.5 mm, and an item that
    // started at 3.0 lands on 5.5.
    const QPointF d = (e->position() - dragStart_) / k;
    if (sel_.kind == Selection::Column) {
        DetailColumn* c = selectedColumn();
        // A small jitter during a plain click must not round the width, so a 20.3 mm column keeps
        // its value until the pointer is at least 0.5 mm away sideways.
        if (!c || std::abs(d.x()) < kSnap) return;
        // The 2 mm minimum keeps a column wide enough to be grabbed again.
        c->width = qMax(2.0, snap(dragWidth_ + d.x()));
    } else if (ReportItem* it = selectedItem()) {
        if (drag_ == Drag::Move) {
            // The resulting position is rounded, not the offset, so an item off the grid joins it:
            // 3.3 moved by 0.1 becomes 3.5. Nothing limits the position to the band.
            it->rect.moveTopLeft(QPointF(snap(dragRect_.x() + d.x()), snap(dragRect_.y() + d.y())));
        } else {
            it->rect.setWidth(qMax(1.0, snap(dragRect_.width() + d.x())));
            it->rect.setHeight(qMax(1.0, snap(dragRect_.height() + d.y())));
        }
    } else {
        return;
    }
    // While dragging, only a repaint happens. Resizing the canvas, reloading the panel and
    // reporting the change wait for the button release.
    dragMoved_ = true;
    update();
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // Remembered before the drag state is reset, so the listeners called below find the canvas
    // already idle.
    const bool moved = dragMoved_;
    drag_ = Drag::None;
    dragMoved_ = false;
    if (moved) {
        templateChanged();
        // The selection is the same but its geometry is new. Emitting directly makes the panel
        // reload, which select() would skip.
        emit selectionChanged();
        emit changed();
    }
}

void DesignerCanvas::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Delete:
            deleteSelected();
            // deleteSelected() has already signalled the selection change, so it returns here,
            // while the arrow keys go on to the emit below.
            return;
        case Qt::Key_Left:
            moveSelected(-kSnap, 0);
            break;
        case Qt::Key_Right:
            moveSelected(kSnap, 0);
            break;
        case Qt::Key_Up:
            moveSelected(0, -kSnap);
            break;
        case Qt::Key_Down:
            moveSelected(0, kSnap);
            break;
        default:
            // Passing other keys on lets the surrounding dialog handle them, for example Escape.
            QWidget::keyPressEvent(e);
            return;
    }
    // moveSelected() reports a change but not a new selection; without this the panel would keep
    // showing the old position.
    emit selectionChanged();
}

// ---------------- field descriptions ----------------

FieldDescriptionDialog::FieldDescriptionDialog(const QList<FieldDescription>& rows, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmFieldDescription"));
    setWindowTitle(QStringLiteral("字段描述"));
    auto* tabs = new QTabWidget(this);
    grid_ = new QTableWidget(int(rows.size()), 3, this);
    grid_->setObjectName(QStringLiteral("vsf1"));
    grid_->setHorizontalHeaderLabels({QString(), QStringLiteral("字段名"), QStringLiteral("字段说明")});
    // With column 0 hidden, the visible name and description are columns 1 and 2, the indexes the
    // copy buttons pass to copyColumn().
    grid_->setColumnHidden(0, true);
    grid_->setColumnWidth(1, 1905 / 15);
    grid_->setColumnWidth(2, 2820 / 15);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->verticalHeader()->hide();
    for (int r = 0; r < rows.size(); ++r) {
        // Every cell gets an item, even the hidden one. copyColumn() relies on this when it reads
        // a cell without checking for null.
        grid_->setItem(r, 0, new QTableWidgetItem());
        grid_->setItem(r, 1, new QTableWidgetItem(rows[r].name));
        grid_->setItem(r, 2, new QTableWidgetItem(rows[r].description));
    }
    tabs->addTab(grid_, QStringLiteral("字段描述"));
    auto* copy1 = new QPushButton(QStringLiteral("复制字段名"), this);
    copy1->setObjectName(QStringLiteral("cmdCopy1"));
    auto* copy2 = new QPushButton(QStringLiteral("复制字段说明"), this);
    copy2->setObjectName(QStringLiteral("cmdCopy2"));
    auto* close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    close->setObjectName(QStringLiteral("cmdXPOK"));
    connect(copy1, &QPushButton::clicked, this, &FieldDescriptionDialog::copyName);
    connect(copy2, &QPushButton::clicked, this, &FieldDescriptionDialog::copyDescription);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy1);
    buttons->addWidget(copy2);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(tabs);
    lay->addLayout(buttons);
    kv::makeFixedDialog(*this, QSize(420, 360), {.onOwner = true, .closeButton = false});
}

void FieldDescriptionDialog::copyColumn(int column) {
    const int row = grid_->currentRow();
    // With no rows or no current row, the clipboard keeps its contents.
    if (grid_->rowCount() == 0 || row < 0) return;
    QApplication::clipboard()->setText(grid_->item(row, column)->text());
}

void FieldDescriptionDialog::copyName() { copyColumn(1); }
void FieldDescriptionDialog::copyDescription() { copyColumn(2); }

// ---------------- page setup ----------------

bool editPageSetup(PageSetup* page, QWidget* parent) {
    // Edits a page setup and returns true only if it was confirmed and really differs. All input
    // stays in the widgets until OK passes the checks, so Cancel leaves *page untouched.
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("frmPageSetup"));
    dlg.setWindowTitle(QStringLiteral("页面设置"));
    auto* form = new QFormLayout;
    auto* paper = new QComboBox(&dlg);
    paper->setObjectName(QStringLiteral("cboPaper"));
    paper->addItems(paperNames());
    // The list is not editable, so a paper name it does not contain leaves the first entry
    // current.
    paper->setCurrentText(page->paper);
    auto spin = [&](const char* name, double v, double max) {
        auto* s = new QDoubleSpinBox(&dlg);
        s->setObjectName(QLatin1String(name));
        // Range and decimals are set before the value, because setValue() clamps and rounds to
        // them. A stored 12.34 is shown and read back as 12.3.
        s->setRange(0, max);
        s->setDecimals(1);
        s->setSuffix(QStringLiteral(" mm"));
        s->setValue(v);
        return s;
    };
    auto* w = spin("spnWidth", page->width, 2000);
    auto* h = spin("spnHeight", page->height, 2000);
    auto* orient = new QComboBox(&dlg);
    orient->setObjectName(QStringLiteral("cboOrientation"));
    orient->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    orient->setCurrentIndex(page->orientation == Orientation::Landscape ? 1 : 0);
    auto* l = spin("spnLeft", page->left, 200);
    auto* t = spin("spnTop", page->top, 200);
    auto* r = spin("spnRight", page->right, 200);
    auto* b = spin("spnBottom", page->bottom, 200);
    // Width and height can be typed only for the Custom paper. For other names they are locked and
    // filled from paperSize(); when it reports no size, the current values stay. Capturing by
    // value copies the widget pointers, so the slot does not depend on this function's locals.
    auto syncCustom = [=]() {
        const bool custom = paper->currentText() == QLatin1String("Custom");
        w->setEnabled(custom);
        h->setEnabled(custom);
        double pw, ph;
        if (paperSize(paper->currentText(), &pw, &ph)) {
            w->setValue(pw);
            h->setValue(ph);
        }
    };
    QObject::connect(paper, &QComboBox::currentTextChanged, &dlg, syncCustom);
    // The paper was chosen before the signal was connected, so the initial state has to be set by
    // hand.
    syncCustom();
    form->addRow(QStringLiteral("纸张"), paper);
    form->addRow(QStringLiteral("宽度"), w);
    form->addRow(QStringLiteral("高度"), h);
    form->addRow(QStringLiteral("方向"), orient);
    form->addRow(QStringLiteral("左边距"), l);
    form->addRow(QStringLiteral("上边距"), t);
    form->addRow(QStringLiteral("右边距"), r);
    form->addRow(QStringLiteral("下边距"), b);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(box, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(box, &QDialogButtonBox::accepted, &dlg, [&]() {
        PageSetup n = *page;
        n.paper = paper->currentText();
        n.width = w->value();
        n.height = h->value();
        n.orientation = orient->currentIndex() == 1 ? Orientation::Landscape : Orientation::Portrait;
        n.left = l->value();
        n.top = t->value();
        n.right = r->value();
        n.bottom = b->value();
        // Works on the copy with the chosen size and orientation already in place. Each side must
        // be at least 20 mm and the margins must leave some room: with pageWidth() at 210, margins
        // of 100 and 110 are refused. Returning without closing lets the user correct the input.
        if (n.width < 20 || n.height < 20 || n.left + n.right >= n.pageWidth() ||
            n.top + n.bottom >= n.pageHeight()) {
            kv::msgBox(QStringLiteral("页边距大于纸张!"), QMessageBox::Warning);
            return;
        }
        const bool changed = !(n == *page);
        *page = n;
        // OK without a real change closes with 2, which is neither Accepted nor Rejected. The
        // function then returns false and the caller does not mark the template as modified.
        dlg.done(changed ? QDialog::Accepted : 2);
    });
    auto* lay = new QVBoxLayout(&dlg);
    lay->addLayout(form);
    lay->addWidget(box);
    return dlg.exec() == QDialog::Accepted;
}

// ---------------- designer window ----------------

DesignerWindow::DesignerWindow(kv::Database* db, TemplateTable table, int key, const QByteArray& bytes,
                               QWidget* parent)
    : QDialog(parent, Qt::Window), db_(db), table_(table), key_(key) {
    setObjectName(table == TemplateTable::Bill     ? QStringLiteral("frmUserDesign")
                  : table == TemplateTable::Report ? QStringLiteral("frmUserDesignA")
                                                   : QStringLiteral("frmUserDesignB"));
    setWindowTitle(table == TemplateTable::Bill ? QStringLiteral("单据打印格式设计器")
                                                : QStringLiteral("报表打印格式设计器"));
    // the stored bytes reach the engine through a private temporary file
    if (!bytes.isEmpty()) {
        QTemporaryFile tmp;
        QString error;
        // A short write counts as a failure, and the flush is needed because the loader reads the
        // file by name, not through this object's buffer. On failure the user is warned and the
        // window still opens. Empty bytes skip the load altogether.
        bool ok = tmp.open() && tmp.write(bytes) == bytes.size() && tmp.flush();
        if (ok) ok = report_.loadFromFile(tmp.fileName(), &error);
        if (!ok)
            kv::msgBox(
                QStringLiteral("模板文件格式不正确: %1").arg(error.isEmpty() ? tmp.errorString() : error),
                QMessageBox::Warning);
    }
    // The canvas keeps a pointer to the report's layout and edits it in place, so there is no copy
    // to write back before saving.
    canvas_ = new DesignerCanvas(&report_.layout(), this);
    // Order matters: buildMenus() installs the window's layout, which the splitter is added to
    // below, and buildProperties() creates the panel placed in that splitter.
    buildMenus();
    buildProperties();

    auto* scroll = new QScrollArea(this);
    scroll->setWidget(canvas_);
    scroll->setWidgetResizable(false);
    auto* split = new QSplitter(this);
    split->addWidget(scroll);
    split->addWidget(props_);
    split->setStretchFactor(0, 1);
    layout()->addWidget(split);

    connect(canvas_, &DesignerCanvas::selectionChanged, this, &DesignerWindow::refreshProperties);
    connect(canvas_, &DesignerCanvas::changed, this, &DesignerWindow::markChanged);
    // Gives the canvas its first size. It sends no changed signal, so a freshly opened template
    // still counts as unmodified.
    canvas_->templateChanged();
    refreshProperties();
    resize(1100, 760);
    setWindowState(windowState() | Qt::WindowMaximized);
}

DesignerWindow::DesignerWindow(const QByteArray& bytes, QWidget* parent)
    : DesignerWindow(nullptr, TemplateTable::Bill, 0, bytes, parent) {
    // Set after the delegated constructor has loaded the bytes. From here on store() writes to
    // kept_ instead of a database.
    inMemory_ = true;
    // Starts as the input, so until the first save kept_ equals what was passed in.
    kept_ = bytes;
    setObjectName(QStringLiteral("frmUserDesign"));
    setWindowTitle(QStringLiteral("单据打印模板设计器"));
    // The delegated call uses the Bill table, which makes this menu visible, but field
    // descriptions are looked up by a key in the database and there is none here.
    if (auto* m = findChild<QMenu*>(QStringLiteral("MenuTable"))) m->menuAction()->setVisible(false);
}

void DesignerWindow::buildMenus() {
    // Creating the layout with the window as parent also installs it, which is what lets the
    // constructor reach it through layout().
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QMenuBar(this);
    lay->setMenuBar(bar);
    // Creates a named menu action and returns it. The slot parameter is generic so that every
    // caller can pass its own lambda.
    auto act = [this](QMenu* m, const char* name, const QString& text, const QKeySequence& key, auto slot) {
        QAction* a = m->addAction(text);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    act(file, "MenuSaleToModule", QStringLiteral("保存"), QKeySequence(Qt::CTRL | Qt::Key_S),
        [this] { store(); });
    act(file, "MenuFileSaveAS", QStringLiteral("另存为文件"), QKeySequence(Qt::CTRL | Qt::Key_A),
        [this] { saveAs(); });
    file->addSeparator();
    act(file, "MenuPreview", QStringLiteral("打印预览"), QKeySequence(), [this] { preview(); });
    act(file, "MenuPrintSetup", QStringLiteral("页面设置"), QKeySequence(), [this] { pageSetup(); });
    file->addSeparator();
    act(file, "MenuFileExit", QStringLiteral("退出"), QKeySequence(), [this] { close(); });

    QMenu* edit = bar->addMenu(QStringLiteral("编辑(&E)"));
    act(edit, "MenuAddText", QStringLiteral("添加文本框"), QKeySequence(),
        [this] { canvas_->addItem(ItemKind::Text); });
    act(edit, "MenuAddField", QStringLiteral("添加字段框"), QKeySequence(),
        [this] { canvas_->addItem(ItemKind::Field); });
    act(edit, "MenuAddLine", QStringLiteral("添加线条"), QKeySequence(),
        [this] { canvas_->addItem(ItemKind::Line); });
    act(edit, "MenuAddColumn", QStringLiteral("添加明细列"), QKeySequence(),
        [this] { canvas_->addColumn(); });
    act(edit, "MenuDelete", QStringLiteral("删除"), QKeySequence(), [this] { canvas_->deleteSelected(); });
    edit->addSeparator();
    act(edit, "MenuFields", QStringLiteral("明细字段定义"), QKeySequence(), [this] { editFields(); });

    QMenu* view = bar->addMenu(QStringLiteral("视图(&V)"));
    normalView_ = act(view, "MenuNormalView", QStringLiteral("普通视图"), QKeySequence(), [this] {
        // Triggering a checkable action toggles it first, so choosing the active view again would
        // uncheck it. Setting both states explicitly keeps exactly one checked, and setChecked()
        // does not trigger the action again.
        normalView_->setChecked(true);
        pageView_->setChecked(false);
        canvas_->setPageView(false);
    });
    pageView_ = act(view, "MenuPageView", QStringLiteral("页面视图"), QKeySequence(), [this] {
        pageView_->setChecked(true);
        normalView_->setChecked(false);
        canvas_->setPageView(true);
    });
    normalView_->setCheckable(true);
    pageView_->setCheckable(true);
    normalView_->setChecked(true);

    QMenu* table = bar->addMenu(QStringLiteral("单据信息(&T)"));
    table->setObjectName(QStringLiteral("MenuTable"));
    act(table, "MenuFieldDescription", QStringLiteral("字段描述"), QKeySequence(Qt::CTRL | Qt::Key_D),
        [this] { showFieldDescriptions(); });
    // Field descriptions are offered for bill templates only.
    table->menuAction()->setVisible(table_ == TemplateTable::Bill);

    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("Toolbar1"));
    auto button = [&](const char* key, const QString& text, auto slot) {
        QAction* a = tools->addAction(text);
        a->setObjectName(QLatin1String(key));
        connect(a, &QAction::triggered, this, slot);
    };
    button("Save", QStringLiteral("保存"), [this] { store(); });
    button("Preview", QStringLiteral("预览"), [this] { preview(); });
    tools->addSeparator();
    button("AddText", QStringLiteral("文本框"), [this] { canvas_->addItem(ItemKind::Text); });
    button("AddField", QStringLiteral("字段框"), [this] { canvas_->addItem(ItemKind::Field); });
    button("AddLine", QStringLiteral("线条"), [this] { canvas_->addItem(ItemKind::Line); });
    button("AddColumn", QStringLiteral("明细列"), [this] { canvas_->addColumn(); });
    button("Delete", QStringLiteral("删除"), [this] { canvas_->deleteSelected(); });
    tools->addSeparator();
    button("Exit", QStringLiteral("关闭"), [this] { close(); });
    // Added before the constructor adds the splitter, so the toolbar sits above the design.
    lay->addWidget(tools);
}

// Builds one panel that serves every kind of object. refreshProperties() shows the rows that fit
// the selection and fills them; applyProperties() reads them back.
void DesignerWindow::buildProperties() {
    props_ = new QWidget(this);
    props_->setObjectName(QStringLiteral("properties"));
    form_ = new QFormLayout(props_);
    propKind_ = new QLabel(props_);
    propText_ = new QLineEdit(props_);
    propText_->setObjectName(QStringLiteral("propText"));
    propField_ = new QComboBox(props_);
    propField_->setObjectName(QStringLiteral("propField"));
    propField_->setEditable(true);
    propFormat_ = new QLineEdit(props_);
    propFormat_->setObjectName(QStringLiteral("propFormat"));
    propSum_ = new QCheckBox(QStringLiteral("合计"), props_);
    propSum_->setObjectName(QStringLiteral("propSum"));
    propAlign_ = new QComboBox(props_);
    propAlign_->setObjectName(QStringLiteral("propAlign"));
    propAlign_->addItems({QStringLiteral("左"), QStringLiteral("中"), QStringLiteral("右")});
    auto spin = [this](const char* name) {
        auto* s = new QDoubleSpinBox(props_);
        s->setObjectName(QLatin1String(name));
        // Negative values are allowed because items can be dragged or nudged left of or above
        // their band's origin.
        s->setRange(-1000, 2000);
        s->setDecimals(1);
        s->setSingleStep(0.5);
        s->setSuffix(QStringLiteral(" mm"));
        // Typed numbers are reported when the entry is finished, not per digit. Otherwise typing
        // 12 would first apply 1 to the object.
        s->setKeyboardTracking(false);
        return s;
    };
    propX_ = spin("propX");
    propY_ = spin("propY");
    propW_ = spin("propWidth");
    propH_ = spin("propHeight");
    propFont_ = new QPushButton(props_);
    propFont_->setObjectName(QStringLiteral("propFont"));
    propBorder_ = new QCheckBox(QStringLiteral("边框"), props_);
    propBorder_->setObjectName(QStringLiteral("propBorder"));
    form_->addRow(QStringLiteral("对象"), propKind_);
    form_->addRow(QStringLiteral("文字"), propText_);
    form_->addRow(QStringLiteral("字段"), propField_);
    form_->addRow(QStringLiteral("格式"), propFormat_);
    form_->addRow(QString(), propSum_);
    form_->addRow(QStringLiteral("对齐"), propAlign_);
    form_->addRow(QStringLiteral("左"), propX_);
    form_->addRow(QStringLiteral("上"), propY_);
    form_->addRow(QStringLiteral("宽"), propW_);
    form_->addRow(QStringLiteral("高"), propH_);
    form_->addRow(QStringLiteral("字体"), propFont_);
    form_->addRow(QString(), propBorder_);

    // Any control that changes has the whole panel applied. The same signals fire while
    // refreshProperties() fills the controls, and there loading_ stops them.
    auto apply = [this] { applyProperties(); };
    // Line edits report on Enter or on losing focus. A menu shortcut can come before that, which
    // is why saving, previewing and closing call applyProperties() first.
    connect(propText_, &QLineEdit::editingFinished, this, apply);
    connect(propField_, &QComboBox::currentTextChanged, this, apply);
    connect(propFormat_, &QLineEdit::editingFinished, this, apply);
    connect(propSum_, &QCheckBox::toggled, this, apply);
    connect(propAlign_, &QComboBox::currentIndexChanged, this, apply);
    for (QDoubleSpinBox* s : {propX_, propY_, propW_, propH_})
        connect(s, &QDoubleSpinBox::valueChanged, this, apply);
    connect(propBorder_, &QCheckBox::toggled, this, apply);
    connect(propFont_, &QPushButton::clicked, this, [this] {
        FontSpec* f = nullptr;
        if (ReportItem* it = canvas_->selectedItem()) f = &it->font;
        // Only items have a font to edit here; for a column, a band or no selection the button
        // does nothing.
        if (!f) return;
        bool ok = false;
        // Built at scale 1, so the dialog shows the stored size and not the zoomed one.
        const QFont chosen = QFontDialog::getFont(&ok, makeFont(*f, 1), this, QStringLiteral("字体"));
        if (!ok) return;
        f->family = chosen.family();
        // A font defined in pixels reports a point size of -1, in which case the old size is kept.
        f->size = chosen.pointSizeF() > 0 ? chosen.pointSizeF() : f->size;
        f->bold = chosen.bold();
        f->italic = chosen.italic();
        f->underline = chosen.underline();
        // A font alters neither band heights nor page size, so a repaint is enough.
        canvas_->update();
        refreshProperties();
        markChanged();
    });
}

void DesignerWindow::refreshProperties() {
    // Filling the controls emits their change signals. While this is set applyProperties() returns
    // at once, so half-loaded values are not written into the object. Every path must reach the
    // reset at the end.
    loading_ = true;
    const Selection& s = canvas_->selection();
    ReportItem* it = canvas_->selectedItem();
    DetailColumn* col = canvas_->selectedColumn();
    const bool item = it != nullptr;
    const bool text = item && it->kind == ItemKind::Text;
    const bool field = item && it->kind == ItemKind::Field;
    const bool line = item && it->kind == ItemKind::Line;
    const bool band = s.kind == Selection::Band;
    form_->setRowVisible(propText_, text || col);
    form_->setRowVisible(propField_, field || col);
    form_->setRowVisible(propFormat_, field || col);
    form_->setRowVisible(propSum_, field || col);
    form_->setRowVisible(propAlign_, (item && !line) || col);
    form_->setRowVisible(propX_, item);
    form_->setRowVisible(propY_, item);
    form_->setRowVisible(propW_, item || col);
    form_->setRowVisible(propH_, item || band);
    form_->setRowVisible(propFont_, item && !line);
    form_->setRowVisible(propBorder_, item && !line);

    propField_->clear();
    for (const FieldDef& f : report_.layout().fields) propField_->addItem(f.name);
    if (item) {
        propKind_->setText(text    ? QStringLiteral("文本框")
                           : field ? QStringLiteral("字段框")
                                   : QStringLiteral("线条"));
        propText_->setText(it->text);
        // The combo box is editable, so a field name missing from the declared list is still shown
        // as it is.
        propField_->setCurrentText(it->field);
        propFormat_->setText(it->format);
        propSum_->setChecked(it->sum);
        // The enum value doubles as the list index, so the entries left, centre, right must stay
        // in the order of Align. applyProperties() casts the index back.
        propAlign_->setCurrentIndex(int(it->align));
        propX_->setValue(it->rect.x());
        propY_->setValue(it->rect.y());
        propW_->setValue(it->rect.width());
        propH_->setValue(it->rect.height());
        propFont_->setText(QStringLiteral("%1 %2").arg(it->font.family).arg(it->font.size));
        propBorder_->setChecked(it->border);
    } else if (col) {
        propKind_->setText(QStringLiteral("明细列"));
        propText_->setText(col->title);
        propField_->setCurrentText(col->field);
        propFormat_->setText(col->format);
        propSum_->setChecked(col->sum);
        propAlign_->setCurrentIndex(int(col->align));
        propW_->setValue(col->width);
    } else if (band) {
        propKind_->setText(s.section == Section::Detail ? QStringLiteral("明细行") : QStringLiteral("区域"));
        // For the detail section the height is that of a data row, not of the heading. The other
        // sections have a band, so the pointer is valid.
        propH_->setValue(s.section == Section::Detail ? report_.layout().detail.rowHeight
                                                      : canvas_->band(s.section)->height);
    } else {
        propKind_->setText(QString());
    }
    loading_ = false;
}

// Writes the panel into the selected object. Changes are made on a copy and stored only when it
// differs, because saving, previewing and closing call this every time and must not mark an
// untouched template as modified.
void DesignerWindow::applyProperties() {
    if (loading_) return;
    ReportTemplate& t = report_.layout();
    // Adds a field name the template does not know yet, as a number if it is to be summed and as
    // text otherwise. Empty and already declared names are ignored.
    auto declare = [&t](const QString& name, bool numeric) {
        if (name.isEmpty() || t.fieldIndex(name) >= 0) return;
        t.fields << FieldDef{name, numeric ? FieldFloat : FieldText};
    };
    const Selection& s = canvas_->selection();
    if (ReportItem* it = canvas_->selectedItem()) {
        ReportItem n = *it;
        if (n.kind == ItemKind::Text) n.text = propText_->text();
        if (n.kind == ItemKind::Field) {
            n.field = propField_->currentText().trimmed();
            n.format = propFormat_->text();
            n.sum = propSum_->isChecked();
            // Clearing the field name of a field box keeps the previous one, so the box never ends
            // up without a field through this panel.
            if (n.field.isEmpty()) n.field = it->field;
            declare(n.field, n.sum);
        }
        if (n.kind != ItemKind::Line) {
            n.align = Align(propAlign_->currentIndex());
            n.border = propBorder_->isChecked();
        }
        n.rect = QRectF(propX_->value(), propY_->value(), propW_->value(), propH_->value());
        // Boxes are held to at least 1 by 1 mm, so 0.4 by 6 becomes 1 by 6. Lines are exempt
        // because a horizontal or vertical one has a zero side.
        if (n.kind != ItemKind::Line) n.rect.setSize(n.rect.size().expandedTo(QSizeF(1, 1)));
        if (n == *it) return;
        *it = n;
    } else if (DetailColumn* c = canvas_->selectedColumn()) {
        DetailColumn n = *c;
        n.title = propText_->text();
        n.field = propField_->currentText().trimmed();
        n.format = propFormat_->text();
        n.sum = propSum_->isChecked();
        n.align = Align(propAlign_->currentIndex());
        n.width = qMax(1.0, propW_->value());
        declare(n.field, n.sum);
        if (n == *c) return;
        *c = n;
    } else if (s.kind == Selection::Band) {
        const double h = qMax(0.0, propH_->value());
        if (s.section == Section::Detail) {
            // Compares with the limited value, so an input that is raised to the current height
            // counts as no change. A data row is at least 1 mm high, while the other bands may
            // shrink to 0.
            if (report_.layout().detail.rowHeight == qMax(1.0, h)) return;
            report_.layout().detail.rowHeight = qMax(1.0, h);
        } else {
            if (canvas_->band(s.section)->height == h) return;
            canvas_->band(s.section)->height = h;
        }
    } else {
        return;
    }
    // A new band or row height moves everything below it, so the canvas has to be measured again
    // and not just repainted.
    canvas_->templateChanged();
    markChanged();
}

void DesignerWindow::markChanged() { modified_ = true; }

// Runs fn with the window's own database or, without one, with the shared connection after opening
// it. Returns false when the connection cannot be opened or fn throws a DbError, whose text is
// shown here, so callers need not report it again.
template <typename Fn>
bool DesignerWindow::withDb(Fn fn) {
    try {
        if (db_) {
            fn(*db_);
            return true;
        }
        if (!kv::openDB(0)) return false;
        // Must outlive the call to fn, so it is declared before it and ends on return or on an
        // exception.
        kv::DBScope scope;
        fn(kv::sharedDB());
        return true;
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Warning);
        return false;
    }
}

bool DesignerWindow::store() {
    // Has to come before the bytes are taken, or text still being edited would be missing from
    // them.
    applyProperties();
    const QByteArray bytes = report_.templateBytes();
    if (inMemory_) {
        kept_ = bytes;
        modified_ = false;
        return true;
    }
    if (!withDb([&](kv::Database& db) { TemplateStore(db, table_, newRow_).store(key_, bytes); }))
        return false;
    // Reached only after the write succeeded. After a failure the flag stays set, so closing asks
    // again.
    modified_ = false;
    kv::msgBox(QStringLiteral("保存成功!"), QMessageBox::Information);
    return true;
}

bool DesignerWindow::saveAsFile(const QString& path) {
    applyProperties();
    QString error;
    if (!report_.saveToFile(path, &error)) {
        kv::msgBox(error, QMessageBox::Warning);
        return false;
    }
    // An exported file is only a copy: the modified flag stays as it was, and closing still offers
    // to save to the template's own place.
    kv::msgBox(QStringLiteral("文件导出成功!"), QMessageBox::Information);
    return true;
}

void DesignerWindow::saveAs() {
    // a report's template is offered as a print template, a bill's as a bill print template
    const QString path = chooseTemplateSaveFile(
        this, QString(), table_ == TemplateTable::Bill ? billTemplateFilter() : reportTemplateFilter());
    // An empty path means that no file was chosen.
    if (path.isEmpty()) return;
    saveAsFile(path);
}

void DesignerWindow::preview() {
    applyProperties();
    // Records are dropped first so that the preview shows the layout without data rows from an
    // earlier load.
    report_.clearRecords();
    report_.printPreview(this);
}

void DesignerWindow::pageSetup() {
    // True only for a confirmed, real change. Margins and paper size move the bodies and change
    // their width, so the canvas is measured again.
    if (editPageSetup(&report_.layout().page, this)) {
        canvas_->templateChanged();
        markChanged();
    }
}

// Edits the list of declared fields in a table. The template is replaced as a whole and only on
// OK, so Cancel discards every added, deleted or renamed row.
void DesignerWindow::editFields() {
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("frmFields"));
    dlg.setWindowTitle(QStringLiteral("明细字段定义"));
    auto* grid = new QTableWidget(0, 2, &dlg);
    grid->setHorizontalHeaderLabels({QStringLiteral("字段名"), QStringLiteral("类型")});
    const QList<QPair<int, QString>> types = {
        {FieldText, QStringLiteral("文字")},    {FieldInteger, QStringLiteral("整数")},
        {FieldFloat, QStringLiteral("数字")},   {FieldCurrency, QStringLiteral("金额")},
        {FieldBoolean, QStringLiteral("是否")}, {FieldDateTime, QStringLiteral("日期时间")}};
    auto addRow = [&](const FieldDef& f) {
        const int r = grid->rowCount();
        grid->insertRow(r);
        grid->setItem(r, 0, new QTableWidgetItem(f.name));
        auto* c = new QComboBox(grid);
        // The type id travels as item data, so the order of the entries can change without
        // affecting what OK reads back.
        for (const auto& [id, name] : types) c->addItem(name, id);
        const int at = c->findData(f.type);
        // findData() gives -1 for a type that is not offered, and such a field shows the first
        // entry, text.
        c->setCurrentIndex(at < 0 ? 0 : at);
        grid->setCellWidget(r, 1, c);
    };
    for (const FieldDef& f : report_.layout().fields) addRow(f);
    auto* add = new QPushButton(QStringLiteral("增加"), &dlg);
    auto* del = new QPushButton(QStringLiteral("删除"), &dlg);
    connect(add, &QPushButton::clicked, &dlg, [&] { addRow(FieldDef{}); });
    connect(del, &QPushButton::clicked, &dlg, [&] {
        // The current row is -1 when none is selected.
        if (grid->currentRow() >= 0) grid->removeRow(grid->currentRow());
    });
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    connect(box, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    connect(box, &QDialogButtonBox::accepted, &dlg, [&] {
        QList<FieldDef> fields;
        // A scratch template collects the rows so that duplicates are found by the same
        // fieldIndex() lookup used elsewhere. Names are trimmed first, so "qty" and " qty " clash.
        ReportTemplate probe;
        for (int r = 0; r < grid->rowCount(); ++r) {
            const QString name = grid->item(r, 0) ? grid->item(r, 0)->text().trimmed() : QString();
            // Rows without a name, such as a newly added one that was never filled in, are dropped
            // silently.
            if (name.isEmpty()) continue;
            if (probe.fieldIndex(name) >= 0) {
                kv::msgBox(QStringLiteral("字段“%1”重复!").arg(name), QMessageBox::Warning);
                // Leaves the dialog open and the template unchanged so the duplicate can be
                // corrected.
                return;
            }
            const int type = static_cast<QComboBox*>(grid->cellWidget(r, 1))->currentData().toInt();
            probe.fields << FieldDef{name, type};
        }
        if (probe.fields != report_.layout().fields) {
            report_.layout().fields = probe.fields;
            markChanged();
        }
        dlg.accept();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(del);
    buttons->addStretch();
    buttons->addWidget(box);
    auto* lay = new QVBoxLayout(&dlg);
    lay->addWidget(grid);
    lay->addLayout(buttons);
    dlg.resize(420, 420);
    dlg.exec();
    // Rebuilds the field choices in the panel, which would otherwise still offer the old names.
    refreshProperties();
}

void DesignerWindow::showFieldDescriptions() {
    QList<FieldDescription> rows;
    // A failure has already been reported by withDb(), so no empty list is shown.
    if (!withDb([&](kv::Database& db) { rows = TemplateStore(db, table_).fieldDescriptions(key_); })) return;
    FieldDescriptionDialog dlg(rows, this);
    dlg.exec();
}

// Tells whether the window may close: yes if nothing changed, if the user declines to save, or if
// saving succeeds. Pending panel input is applied first so that it counts as a change.
bool DesignerWindow::tryClose() {
    applyProperties();
    if (!modified_) return true;
    const auto answer = kv::msgBox(QStringLiteral("单据模板已经更改,是否保存?"), QMessageBox::Question,
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes) return true;
    // a failed store keeps the window open, so the edits are not lost
    return store();
}

void DesignerWindow::closeEvent(QCloseEvent* e) {
    if (!closing_ && !tryClose()) {
        e->ignore();
        return;
    }
    // Must be set before the base call: QDialog::closeEvent() calls reject() on a visible dialog,
    // which lands in the override below and would ask the user a second time.
    closing_ = true;
    QDialog::closeEvent(e);
}

// Escape comes here without a close event, so the same question has to be asked on this path too.
void DesignerWindow::reject() {
    if (!closing_ && !tryClose()) return;
    closing_ = true;
    QDialog::reject();
}

}  // namespace kvreport
