#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include "reports/decision/salesstats.h"
#include "reports/frame/reportgrid.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QToolButton;

class QChartView;
class QGraphicsSimpleTextItem;

namespace decision {

// A grid column of a statistic, from its set-up row (tblFindInfoEntry 8000 + type).
struct SetupColumn {
    QString caption;
    int align = 1;  // 1 left, 4 centre, 7 right
    QString format;
    bool sum = false;
};

// The set-up rows of a type; throws DbError.
QList<SetupColumn> readSetup(kv::Database& db, int type);
// How many set-up rows each type's grid row needs.
int setupRowsFor(int type);
// A figure under a column's display format ("#,###.##": grouped, two fixed decimals; "#.##%": a
// fraction as a percentage; empty: as it is). Rounded half to even.
QString formatFigure(const kv::Decimal& d, const QString& format);

// 决策分析报表: seven sales statistics of a date range as a grid and a chart.
class FrmReportHigh : public QDialog {
    Q_OBJECT
public:
    // `db` (tests): the connection of every query; otherwise the shared one, opened per query.
    explicit FrmReportHigh(QWidget* parent = nullptr, kv::Database* db = nullptr);
    ~FrmReportHigh() override;

    // Checks the right R19 (the refusal is shown), then shows the window modally.
    static void run(QWidget* parent, kv::Database* db = nullptr);

    // 查询: the chosen statistic for the criteria; false when it was refused or failed (shown).
    bool query();
    // 柱状图 (true) or 饼图: redraws the chart's columns without a new query.
    void setBars(bool bars);

    int reportType() const { return type_; }
    const QList<ChartColumn>& chartColumns() const { return chart_; }
    // The value labels the chart shows, one per column, as the grid shows the charted figures.
    QStringList chartLabels() const;
    reportframe::ReportGridModel* gridModel() const { return model_; }
    reportframe::ReportGridView* grid() const { return grid_; }
    QChartView* chartView() const { return chartView_; }

protected:
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    // The statistic's grid: its frame and rows, the columns hidden, frozen and as wide as last left.
    void showGrid(const reportframe::ReportDef& def, const QList<reportframe::ReportRow>& rows, int type);
    void setColumnWidths(const reportframe::ReportDef& def, int type);
    void seek(int box, bool byKey);
    Bounds bounds() const;
    void drawChart();
    void placeBarLabels();
    QString chartText(int column) const;
    void storeSettings();
    QString settingsPath(const char* file) const;

    kv::Database* db_ = nullptr;
    int type_ = 1;
    int filledType_ = 0;  // the type whose columns the grid shows; 0 before the first run
    QList<QLineEdit*> boxes_;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QComboBox* cboType_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    reportframe::ReportGridView* grid_ = nullptr;
    reportframe::ReportGridModel* model_ = nullptr;
    QLineEdit* txtNumber_ = nullptr;
    QChartView* chartView_ = nullptr;
    QRadioButton* optBars_ = nullptr;
    QRadioButton* optPie_ = nullptr;
    QString chartCaption_;
    QList<ChartColumn> chart_;
    // the display format of each chart column's figure (the grid column it is charted from)
    QStringList chartFormats_;
    QList<QGraphicsSimpleTextItem*> barLabels_;
};

}  // namespace decision
