#pragma once

#include <QDialog>
#include <QWidget>

#include "reportengine/report.h"
#include "reportengine/templatestore.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace kv {
class Database;
}

namespace kvreport {

// The sections of a template as the canvas shows them, top to bottom.
enum class Section { PageHeader, ReportHeader, Detail, ReportFooter, PageFooter };

struct Selection {
    enum Kind { None, Item, Band, Column } kind = None;
    Section section = Section::ReportHeader;
    int index = -1;  // item or column
    bool operator==(const Selection&) const = default;
};

// The design surface: bands with their boxes and lines, and the detail grid's columns.
class DesignerCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DesignerCanvas(ReportTemplate* templ, QWidget* parent = nullptr);

    void setPageView(bool on);
    bool pageView() const { return pageView_; }
    const Selection& selection() const { return sel_; }
    void select(const Selection& s);
    // The selected box or line, or nullptr.
    ReportItem* selectedItem();
    DetailColumn* selectedColumn();
    Band* band(Section s);
    // Where an item of a band lies on the canvas (widget pixels).
    QRectF itemRect(Section s, int index) const;
    QRectF columnRect(int index) const;
    double pxPerMm() const;

    void addItem(ItemKind kind);
    void addColumn();
    void deleteSelected();
    void moveSelected(double dxMm, double dyMm);
    void templateChanged();  // relayout after outside edits
    QSize sizeHint() const override;

signals:
    void selectionChanged();
    void changed();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    struct Area {
        Section section;
        QString caption;
        double top = 0;      // caption strip top (px)
        double bodyTop = 0;  // band body top (px)
        double bodyHeight = 0;
    };
    QList<Area> areas() const;
    const Area* areaAt(double y) const;
    double leftPx() const;
    QRectF rectOf(const ReportItem& it, double bodyTop) const;

    ReportTemplate* t_;
    bool pageView_ = false;
    double zoom_ = 1.0;
    Selection sel_;
    enum class Drag { None, Move, Resize } drag_ = Drag::None;
    QPointF dragStart_;
    QRectF dragRect_;
    double dragWidth_ = 0;
    bool dragMoved_ = false;
};

// Field list of a kind's view: field name and description, copied to the clipboard.
class FieldDescriptionDialog : public QDialog {
    Q_OBJECT
public:
    FieldDescriptionDialog(const QList<FieldDescription>& rows, QWidget* parent = nullptr);
    QTableWidget* grid() const { return grid_; }
    void copyName();
    void copyDescription();

private:
    void copyColumn(int column);
    QTableWidget* grid_;
};

// The template designer of one stored template (frmUserDesign for bills, frmUserDesignA and
// frmUserDesignB for report templates).
class DesignerWindow : public QDialog {
    Q_OBJECT
public:
    // `db` null: the program's shared connection, opened for each command.
    DesignerWindow(kv::Database* db, TemplateTable table, int key, const QByteArray& bytes,
                   QWidget* parent = nullptr);
    // In memory (frmUserDesign of a user-defined report): edits `bytes` and stores nothing itself;
    // 保存 keeps the design, without a message, for designedBytes().
    explicit DesignerWindow(const QByteArray& bytes, QWidget* parent = nullptr);
    // The design as last kept by 保存 (in memory), else the bytes it opened with.
    QByteArray designedBytes() const { return kept_; }
    // What a store writes when the key has no row yet.
    void setNewRow(NewTemplateRow row) { newRow_ = std::move(row); }

    bool isDesignModified() const { return modified_; }
    // 保存: stores the design for the key. True when stored.
    bool store();
    // 另存为文件 with the path chosen.
    bool saveAsFile(const QString& path);
    void saveAs();
    void preview();
    void pageSetup();
    void editFields();
    void showFieldDescriptions();
    bool tryClose();  // the closing question; false when the window stays open

    DesignerCanvas* canvas() const { return canvas_; }
    Report& report() { return report_; }
    QWidget* propertyPanel() const { return props_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void buildMenus();
    void buildProperties();
    void refreshProperties();
    void applyProperties();
    void markChanged();
    template <typename Fn>
    bool withDb(Fn fn);

    kv::Database* db_;
    TemplateTable table_;
    int key_;
    NewTemplateRow newRow_;
    Report report_;
    DesignerCanvas* canvas_ = nullptr;
    bool modified_ = false;
    bool inMemory_ = false;
    QByteArray kept_;
    bool closing_ = false;
    bool loading_ = false;

    QAction* normalView_ = nullptr;
    QAction* pageView_ = nullptr;

    QWidget* props_ = nullptr;
    QLabel* propKind_ = nullptr;
    QLineEdit* propText_ = nullptr;
    QComboBox* propField_ = nullptr;
    QLineEdit* propFormat_ = nullptr;
    QCheckBox* propSum_ = nullptr;
    QComboBox* propAlign_ = nullptr;
    QDoubleSpinBox* propX_ = nullptr;
    QDoubleSpinBox* propY_ = nullptr;
    QDoubleSpinBox* propW_ = nullptr;
    QDoubleSpinBox* propH_ = nullptr;
    QPushButton* propFont_ = nullptr;
    QCheckBox* propBorder_ = nullptr;
    QFormLayout* form_ = nullptr;
};

// Page setup: paper, orientation and margins kept in the template. True when changed.
bool editPageSetup(PageSetup* page, QWidget* parent);

}  // namespace kvreport
