/*
 * A dialog that reads one of seven sales statistics for a date range and code bounds, and shows it
 * as a grid and as a bar or pie chart. query() checks the criteria, reads the column set-up and
 * the figures, adds the total row, fills the grid and keeps the chart's columns, so switching the
 * chart type redraws without reading again. Set-up rows and grid columns are matched by position
 * alone: the column enums, setupRowsFor and the set-up table must agree. Exact figures travel
 * beside the shown texts and feed the totals. Closing stores column widths and the chart size.
 */
#include "reports/decision/frmreporthigh.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGraphicsSimpleTextItem>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include "basedata/window/basedatapicker.h"
#include "common/connection.h"
#include "common/inifile.h"
#include "common/msgbox.h"
#include "common/resultbound.h"
#include "common/rights.h"
#include "common/rows.h"
#include "common/session.h"
#include "reports/frame/reportformat.h"
#include "ui/columnwidths.h"
#include "ui/datebox.h"

namespace decision {

using kv::Decimal;
using reportframe::HeaderCell;
using reportframe::ReportColumn;
using reportframe::ReportDef;
using reportframe::ReportRow;
using reportframe::RowKind;

namespace {

// Column widths are stored in twips: a stored 1500 is shown as 100 pixels and written back as 100
// * 15.
constexpr int kTwipsPerPixel = 15;

// Every grid leads with a hidden key column and two empty ones; the set-up columns follow, set-up
// row i in column kLeading + i.
enum LeadingColumn { kKeyColumn, kBlankColumn, kBlankAgainColumn, kLeading };

// By salesman and customer (type 3): the salesman's cells on the first row of its run only.
enum SalesmanCustomerColumn {
    // With three leading columns these run from 3 to 9, so type 3 needs seven set-up rows.
    kScNumber = kLeading,
    kScSalesman,
    kScSalesmanArea,
    kScSalesmanShare,
    kScCustomer,
    kScAmount,
    kScArea,
    kScColumnCount
};

// By product class and month (type 7): per month its area and amount, then the year's.
enum ClassMonthColumn {
    kCmClass = kLeading,
    kCmFirstMonth,
    // Twelve months of two columns each lie before it: with January's area in column 4, the total
    // area is in 28 and the total amount in 29.
    kCmTotalArea = kCmFirstMonth + 2 * 12,
    kCmTotalAmount,
    kCmColumnCount
};
// The area and the amount column of month `m` (0 January).
int monthArea(int m) { return kCmFirstMonth + 2 * m; }
int monthAmount(int m) { return monthArea(m) + 1; }

// By customer, salesman, product, product class or colour (the other types); only products have
// the model.
enum KeyColumn {
    // These numbers include the model. A grid without it has its later cells elsewhere, so cells
    // are addressed through keyLayout(...).at() and not by these values directly.
    kKeyNumber = kLeading,
    kKeyName,
    kKeyModel,
    kKeyAmount,
    kKeyArea,
    kKeyShare,
    kKeyColumnCount
};
// Where a key grid's cells stand.
reportframe::OptionalColumn keyLayout(bool withModel) { return {kKeyModel, withModel}; }

struct TypeInfo {
    const char* caption;
    int type;
};
// The number, not the place in the list, identifies a type: it becomes the combo box's data, picks
// the set-up rows and names the stored widths, so entries may move but must keep their numbers.
const TypeInfo kTypes[] = {
    {"销售统计报表(按客户)", 1},     {"销售统计报表(按业务员)", 2},   {"销售统计报表(按业务员+客户)", 3},
    {"销售统计报表(按产品)", 4},     {"销售统计报表(按产品分类)", 5}, {"销售统计报表(按色别)", 6},
    {"年销售统计报表(产品大类)", 7},
};

struct Box {
    const char* label;
    int classId;
};
// Even entries are lower bounds and odd ones upper bounds. bounds() assigns the boxes by this same
// order, so both lists have to change together.
const Box kBoxes[] = {{"客户代码:", 1},   {"至", 1}, {"产品代码:", 3},  {"至", 3},
                      {"业务员代码:", 9}, {"至", 9}, {"色别代码:", 11}, {"至", 11}};

// Codes other than 4 and 7, and the 0 that a blank or non-numeric set-up text gives, align left.
// Right alignment also marks a column as figures when its width is set.
Qt::Alignment alignmentOf(int code) {
    switch (code) {
        case 4:
            return Qt::AlignHCenter;
        case 7:
            return Qt::AlignRight;
        default:
            return Qt::AlignLeft;
    }
}

QString monthCaption(int m) { return QStringLiteral("%1月份").arg(m); }

// A grid under construction: the shown texts and, for the totals, the exact figures.
struct Grid {
    // rows and figures grow together, one entry each per row. figures is keyed by grid column and
    // holds unrounded values; a column left out adds nothing to its total.
    QList<ReportRow> rows;
    QList<QHash<int, Decimal>> figures;

    void add(QStringList cells, QHash<int, Decimal> values = {}) {
        rows << ReportRow{std::move(cells), RowKind::Data};
        figures << std::move(values);
    }
};

}  // namespace

QList<SetupColumn> readSetup(kv::Database& db, int type) {
    QList<SetupColumn> out;
    // fEntryid decides the order, and the order decides the grid column: the first row describes
    // column 3. Type 3 reads the rows filed under 8003.
    kv::Rows q = db.exec(QStringLiteral("SELECT fTitleName, fAlign, fDataFormat, coalesce(fIsSum, 0) FROM "
                                        "tblFindInfoEntry WHERE ftypeid = ? ORDER BY fEntryid"),
                         {8000 + type});
    while (q.next())
        out << SetupColumn{q.value(0).toString(), q.value(1).toString().trimmed().toInt(),
                           q.value(2).toString().trimmed(), q.value(3).toInt() == 1};
    return out;
}

// query() refuses to show a report unless the set-up has exactly this many rows, because the fill
// functions write to fixed columns: 10 - 3 = 7 for type 3, 30 - 3 = 27 for type 7.
int setupRowsFor(int type) {
    // one set-up row per column after the leading ones
    switch (type) {
        case 3:
            return int(kScColumnCount) - kLeading;
        case 4:
            return keyLayout(true).count(kKeyColumnCount) - kLeading;
        case 7:
            return int(kCmColumnCount) - kLeading;
        default:
            return keyLayout(false).count(kKeyColumnCount) - kLeading;
    }
}

// Takes the number of decimals from the places after the dot and rounds halves to the even digit:
// 2.345 under 0.00 is 2.34, and 1234.5 under #,##0.00 is 1,234.50. An empty format shows the
// figure as it stands.
QString formatFigure(const Decimal& d, const QString& format) {
    const QString f = format.trimmed();
    if (f.isEmpty()) return d.toString();
    const qsizetype dot = f.indexOf(u'.');
    if (f.endsWith(u'%')) {
        // Two are taken off, for the dot and the percent sign: 0.00% has 5 characters with the dot
        // at 1, so 5 - 1 - 2 = 2 decimals, and 0.1234 shows as 12.34%.
        const int decimals = dot < 0 ? 0 : int(f.size() - dot - 2);
        return reportframe::roundHalfEven(d * Decimal(100), decimals).toString(decimals) + u'%';
    }
    const int decimals = dot < 0 ? 0 : qMin(6, int(f.size() - dot - 1));
    const QString digits = reportframe::roundHalfEven(d, decimals).toString(decimals);
    return f.contains(u',') ? kv::groupThousands(digits) : digits;
}

namespace {

// The criteria's refusals, shown; `size`: the chart's size typed.
bool checkCriteria(const QDate& from, const QDate& to, const QString& sizeText, int* size) {
    if (from > to) {
        kv::msgBox(QStringLiteral("起始日期应小于或等于截止日期!"), QMessageBox::Warning);
        return false;
    }
    bool ok = false;
    *size = sizeText.trimmed().toInt(&ok);
    // Text that is no integer leaves 0 in size, so size is to be used only after a true result.
    if (!ok || *size < 1) {
        kv::msgBox(QStringLiteral("图形显示最大数值必须是大于0的整数!"), QMessageBox::Warning);
        return false;
    }
    return true;
}

// What a statistic is read for: the criteria, the set-up rows of its columns and the chart's size.
struct StatisticQuery {
    QDate from, to;
    Bounds bounds;
    // A reference, not a copy: the list in query() has to outlive this query.
    const QList<SetupColumn>& setup;
    int chartSize = 0;

    // the set-up row of grid column `column`
    SetupColumn setupOf(int column) const { return setup.value(column - kLeading); }
    QString figure(int column, const Decimal& d) const { return formatFigure(d, setupOf(column).format); }
};

// A statistic read: its grid rows and the columns of its chart, each with the format of its figure.
struct Statistic {
    Grid grid;
    QList<ChartColumn> chart;
    // One entry per chart column, in the same order, so chartText can look both up by index.
    QStringList chartFormats;
};

// By salesman and customer: a salesman's cells on the first row of its run, charted by its area.
Statistic bySalesmanAndCustomer(kv::Database& db, const StatisticQuery& q) {
    Statistic out;
    int salesman = 0;
    QList<ChartColumn> groups;
    const std::vector<SalesmanRow> rows = salesBySalesmanAndCustomer(db, q.from, q.to, q.bounds);
    for (size_t i = 0; i < rows.size(); ++i) {
        const SalesmanRow& r = rows[i];
        // Needs a salesman's rows to stand next to each other. The area is compared too, so two
        // neighbours of the same name with areas 100 and 80 start separate runs.
        const bool first =
            i == 0 || rows[i - 1].salesman != r.salesman || rows[i - 1].salesmanArea != r.salesmanArea;
        QHash<int, Decimal> values{{kScAmount, r.amount}, {kScArea, r.area}};
        QStringList cells(kScColumnCount);
        cells[kKeyColumn] = r.customer;
        if (first) {
            ++salesman;
            groups << ChartColumn{r.salesman, r.salesmanArea};
            // Stored on the run's first row only: a salesman with area 100 and three customers
            // adds 100 to the column's total, not 300.
            values.insert(kScSalesmanArea, r.salesmanArea);
            values.insert(kScSalesmanShare, r.salesmanShare);
            cells[kScNumber] = QString::number(salesman);
            cells[kScSalesman] = r.salesman;
            cells[kScSalesmanArea] = q.figure(kScSalesmanArea, r.salesmanArea);
            cells[kScSalesmanShare] = q.figure(kScSalesmanShare, r.salesmanShare);
        }
        cells[kScCustomer] = r.customer;
        cells[kScAmount] = q.figure(kScAmount, r.amount);
        cells[kScArea] = q.figure(kScArea, r.area);
        out.grid.add(cells, values);
    }
    out.chart = topColumns(groups, q.chartSize);
    out.chartFormats = QStringList(out.chart.size(), q.setupOf(kScSalesmanArea).format);
    return out;
}

// By product class and month: charted by the months' areas, all twelve.
Statistic byClassAndMonth(kv::Database& db, const StatisticQuery& q) {
    Statistic out;
    // Adds up each month's area over all classes; only these sums reach the chart.
    std::array<Decimal, 12> months{};
    const std::vector<ClassYearRow> rows = salesByClassAndMonth(db, q.from, q.to, q.bounds);
    for (const ClassYearRow& r : rows) {
        QStringList cells(kCmColumnCount);
        cells[kKeyColumn] = r.className;
        cells[kCmClass] = r.className;
        QHash<int, Decimal> values;
        for (int m = 0; m < 12; ++m) {
            values.insert(monthArea(m), r.area[m]);
            values.insert(monthAmount(m), r.amount[m]);
            cells[monthArea(m)] = q.figure(monthArea(m), r.area[m]);
            cells[monthAmount(m)] = q.figure(monthAmount(m), r.amount[m]);
            months[m] += r.area[m];
        }
        values.insert(kCmTotalArea, r.totalArea());
        values.insert(kCmTotalAmount, r.totalAmount());
        cells[kCmTotalArea] = q.figure(kCmTotalArea, r.totalArea());
        cells[kCmTotalAmount] = q.figure(kCmTotalAmount, r.totalAmount());
        out.grid.add(cells, values);
    }
    // Without rows the chart stays empty instead of showing twelve months at zero. With rows all
    // months are listed, whatever chart size was typed.
    if (!rows.empty())
        for (int m = 0; m < 12; ++m) {
            out.chart << ChartColumn{monthCaption(m + 1), months[m]};
            out.chartFormats << q.setupOf(monthArea(m)).format;
        }
    return out;
}

// By one key (customer, salesman, product, product class or colour): charted by its area.
Statistic byKey(kv::Database& db, Key key, const StatisticQuery& q) {
    Statistic out;
    const reportframe::OptionalColumn at = keyLayout(key == Key::Item);
    const std::vector<KeyRow> rows = salesByKey(db, key, q.from, q.to, q.bounds);
    QList<ChartColumn> groups;
    int n = 0;
    const int amount = at.at(kKeyAmount), area = at.at(kKeyArea), share = at.at(kKeyShare);
    for (const KeyRow& r : rows) {
        ++n;
        QStringList cells(at.count(kKeyColumnCount));
        // A product class is identified by its name in the hidden key column, the others by their
        // code.
        cells[kKeyColumn] = key == Key::ProductClass ? r.name : r.code;
        cells[at.at(kKeyNumber)] = QString::number(n);
        cells[at.at(kKeyName)] = r.name;
        if (at.present) cells[at.at(kKeyModel)] = r.model;
        cells[amount] = q.figure(amount, r.amount);
        cells[area] = q.figure(area, r.area);
        cells[share] = q.figure(share, r.share);
        // The exact values go along with the formatted cells, so the total is rounded once and not
        // built from rounded texts.
        out.grid.add(cells, {{amount, r.amount}, {area, r.area}, {share, r.share}});
        groups << ChartColumn{r.name, r.area};
    }
    out.chart = topColumns(groups, q.chartSize);
    out.chartFormats = QStringList(out.chart.size(), q.setupOf(area).format);
    return out;
}

Statistic readStatistic(kv::Database& db, int type, const StatisticQuery& q) {
    // Types 3 and 7 have to be taken out before the cast, which relies on the other type numbers
    // being the values of Key.
    if (type == 3) return bySalesmanAndCustomer(db, q);
    if (type == 7) return byClassAndMonth(db, q);
    return byKey(db, static_cast<Key>(type), q);
}

// A year's two header rows: the class, then each month and the year over its area and amount.
QList<HeaderCell> yearHeader(const QList<ReportColumn>& columns) {
    QList<HeaderCell> header;
    const QString classCaption = columns.value(kCmClass).caption;
    // When the set-up names the class column 产品分类 as well, one cell covers both header rows; any
    // other caption goes in the second row, under 产品分类.
    const bool classSpans = classCaption == QStringLiteral("产品分类");
    header << HeaderCell{0, kCmClass, classSpans ? 2 : 1, 1, QStringLiteral("产品分类")};
    if (!classSpans) header << HeaderCell{1, kCmClass, 1, 1, classCaption};
    for (int m = 0; m < 12; ++m) header << HeaderCell{0, monthArea(m), 1, 2, monthCaption(m + 1)};
    header << HeaderCell{0, kCmTotalArea, 1, 2, QStringLiteral("合计")};
    for (int c = kCmFirstMonth; c < int(columns.size()); ++c)
        header << HeaderCell{1, c, 1, 1, columns[c].caption};
    return header;
}

// The frame: three hidden leading columns, then one per set-up row.
ReportDef frameOf(const QString& caption, int type, const QList<SetupColumn>& setup) {
    ReportDef def;
    def.caption = caption;
    // Hidden columns keep their places, so cell indexes in the rows and column indexes here stay
    // the same.
    for (int i = 0; i < kLeading; ++i) {
        ReportColumn c;
        c.hidden = true;
        def.columns << c;
    }
    for (const SetupColumn& s : setup) {
        ReportColumn c;
        c.caption = s.caption;
        c.align = alignmentOf(s.align);
        def.columns << c;
    }
    if (type == 7) {
        def.headerRows = 2;
        def.header = yearHeader(def.columns);
    }
    return def;
}

// The total row: the exact figures of the totalled columns summed over the data rows.
ReportRow summedTotal(const Grid& g, const QList<SetupColumn>& setup, int columnCount) {
    // the caption in the first set-up column
    ReportRow total = reportframe::totalRow(columnCount, kLeading);
    for (int c = 0; c < setup.size(); ++c) {
        if (!setup[c].sum) continue;
        Decimal sum;
        // A row without a value for this column gives a default Decimal, so the salesman columns
        // add up over first rows only.
        for (const auto& values : g.figures) sum += values.value(c + kLeading);
        total.cells[c + kLeading] = formatFigure(sum, setup[c].format);
    }
    return total;
}

}  // namespace

FrmReportHigh::FrmReportHigh(QWidget* parent, kv::Database* db)
    : QDialog(parent, Qt::Window | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint), db_(db) {
    setObjectName(QStringLiteral("frmReportHigh"));
    setWindowTitle(QStringLiteral("决策分析报表"));
    // Has to come first: it creates txtNumber_, which is filled below.
    buildUi();
    // the chart size of the last session, "20" written back when there is none
    const kv::IniFile ini(kv::settingsFileIn(kv::session().appPath));
    QString size = ini.read(QStringLiteral("Kvostrel"), QStringLiteral("ReportNumber"));
    if (size.isEmpty()) {
        size = QStringLiteral("20");
        ini.write(QStringLiteral("Kvostrel"), QStringLiteral("ReportNumber"), size);
    }
    txtNumber_->setText(size);
}

FrmReportHigh::~FrmReportHigh() = default;

void FrmReportHigh::run(QWidget* parent, kv::Database* db) {
    const bool allowed =
        db ? kv::isHaveRight(*db, QStringLiteral("R19")) : kv::isHaveRight(QStringLiteral("R19"));
    if (!allowed) return;
    FrmReportHigh w(parent, db);
    w.showMaximized();
    w.exec();
}

QString FrmReportHigh::settingsPath(const char* file) const {
    return QDir(kv::session().appPath).filePath(QString::fromLatin1(file));
}

void FrmReportHigh::buildUi() {
    auto* criteria = new QGroupBox(QStringLiteral("条件"), this);
    auto* form = new QGridLayout(criteria);
    for (int i = 0; i < 8; ++i) {
        auto* label = new QLabel(QString::fromUtf8(kBoxes[i].label), criteria);
        auto* box = new QLineEdit(criteria);
        box->setObjectName(QStringLiteral("txt%1").arg(i));
        // seek() reads this back to know which list of base data to offer.
        box->setProperty("classId", kBoxes[i].classId);
        box->installEventFilter(this);
        auto* seekButton = new QToolButton(criteria);
        seekButton->setObjectName(QStringLiteral("ImgSeek%1").arg(i));
        seekButton->setText(QStringLiteral("…"));
        // Clicking the button leaves the focus where it is; seek() moves it to the box afterwards.
        seekButton->setFocusPolicy(Qt::NoFocus);
        connect(seekButton, &QToolButton::clicked, this, [this, i] { seek(i, false); });
        // Two boxes per row with three grid columns each: box 5 goes to row 2, starting in column
        // 3.
        const int row = i / 2, col = (i % 2) * 3;
        form->addWidget(label, row, col);
        form->addWidget(box, row, col + 1);
        form->addWidget(seekButton, row, col + 2);
        boxes_ << box;
    }
    from_ = new kv::DateBox(QDate::currentDate().addMonths(-1), criteria);
    from_->setObjectName(QStringLiteral("dtp0"));
    to_ = new kv::DateBox(QDate::currentDate(), criteria);
    to_->setObjectName(QStringLiteral("dtp1"));
    for (QDateEdit* d : {from_, to_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    form->addWidget(new QLabel(QStringLiteral("日   期:"), criteria), 4, 0);
    form->addWidget(from_, 4, 1);
    form->addWidget(new QLabel(QStringLiteral("至"), criteria), 4, 3);
    form->addWidget(to_, 4, 4);
    cboType_ = new QComboBox(criteria);
    cboType_->setObjectName(QStringLiteral("PC"));
    for (const TypeInfo& t : kTypes) cboType_->addItem(QString::fromUtf8(t.caption), t.type);
    cboType_->setMaxVisibleItems(7);
    form->addWidget(new QLabel(QStringLiteral("报表类型:"), criteria), 5, 0);
    form->addWidget(cboType_, 5, 1, 1, 4);

    auto* cmdFind = new QPushButton(QStringLiteral("查询"), this);
    cmdFind->setObjectName(QStringLiteral("cmdFind"));
    cmdFind->setDefault(true);
    auto* cmdClose = new QPushButton(QStringLiteral("关闭"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);
    connect(cmdFind, &QPushButton::clicked, this, [this] { query(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdFind);
    buttons->addWidget(cmdClose);
    buttons->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(criteria, 1);
    top->addLayout(buttons);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("SSTab1"));
    grid_ = new reportframe::ReportGridView(tabs_);
    tabs_->addTab(grid_, QStringLiteral("报表"));
    auto* chartPage = new QWidget(tabs_);
    auto* chartLayout = new QVBoxLayout(chartPage);
    auto* chartBar = new QHBoxLayout;
    chartBar->addWidget(new QLabel(QStringLiteral("图形显示最大数值："), chartPage));
    txtNumber_ = new QLineEdit(chartPage);
    txtNumber_->setObjectName(QStringLiteral("txtNumber"));
    txtNumber_->setMaximumWidth(80);
    chartBar->addWidget(txtNumber_);
    optBars_ = new QRadioButton(QStringLiteral("柱状图"), chartPage);
    optBars_->setObjectName(QStringLiteral("opt0"));
    optBars_->setChecked(true);
    optPie_ = new QRadioButton(QStringLiteral("饼图"), chartPage);
    optPie_->setObjectName(QStringLiteral("opt1"));
    chartBar->addWidget(optBars_);
    chartBar->addWidget(optPie_);
    chartBar->addStretch(1);
    // clicked is not sent for a change made by setChecked, so the calls in setBars do not lead
    // back here.
    connect(optBars_, &QRadioButton::clicked, this, [this] { setBars(true); });
    connect(optPie_, &QRadioButton::clicked, this, [this] { setBars(false); });
    chartView_ = new QChartView(chartPage);
    chartView_->setObjectName(QStringLiteral("Chart1"));
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartLayout->addLayout(chartBar);
    chartLayout->addWidget(chartView_, 1);
    tabs_->addTab(chartPage, QStringLiteral("图表"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tabs_, 1);
    resize(1000, 700);
    // Needs the radio buttons and the chart view, so it comes last; with no data yet it gives an
    // empty chart.
    drawChart();
}

bool FrmReportHigh::eventFilter(QObject* watched, QEvent* event) {
    const int index = boxes_.indexOf(qobject_cast<QLineEdit*>(watched));
    if (index >= 0) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_F7) {
                seek(index, true);
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter walks through the boxes; swallowing the key keeps it from pressing the
                // default button and starting the query.
                focusNextChild();
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            QLineEdit* box = boxes_[index];
            // Queued so that it runs after the mouse click that gave the focus, which would
            // otherwise place the cursor and drop the selection. With the box as context, the call
            // is discarded if the box is gone.
            QMetaObject::invokeMethod(
                box, [box] { box->selectAll(); }, Qt::QueuedConnection);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FrmReportHigh::seek(int index, bool byKey) {
    QLineEdit* box = boxes_[index];
    const int classId = box->property("classId").toInt();
    if (classId <= 0) return;
    try {
        kv::basedata::BaseDataPicker picker;
        picker.setDatabase(db_);
        // a cancelled pick, or one without a code, leaves the box as typed
        if (picker.showBaseData(classId, QStringLiteral("fNumber"), QString(), kv::connectionString(), 1,
                                QString::fromLatin1(kv::basedata::kBaseDataCode)) &&
            !picker.PickedText.trimmed().isEmpty())
            box->setText(picker.PickedText);
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Warning);
    }
    // F7 was pressed with the focus already in the box, so its text is selected directly. After
    // the button, setFocus brings the focus there and the event filter selects the text.
    if (byKey)
        box->selectAll();
    else
        box->setFocus();
}

Bounds FrmReportHigh::bounds() const {
    Bounds b;
    // The order must match kBoxes, two entries per criterion. A blank box gives an empty string.
    QString* fields[] = {&b.customerFrom, &b.customerTo, &b.itemFrom,   &b.itemTo,
                         &b.salesmanFrom, &b.salesmanTo, &b.colourFrom, &b.colourTo};
    for (int i = 0; i < 8; ++i) *fields[i] = boxes_[i]->text().trimmed();
    return b;
}

bool FrmReportHigh::query() {
    const int type = cboType_->currentData().toInt();
    const QDate from = from_->date(), to = to_->date();
    int size = 0;
    if (!checkCriteria(from, to, txtNumber_->text(), &size)) return false;
    type_ = type;
    const QString caption = cboType_->currentText();
    const Bounds b = bounds();

    QList<SetupColumn> setup;
    Statistic stat;
    try {
        kv::ResultBudget bound;  // the rows read for the criteria, as every report's
        kv::onGivenOrSharedDb(db_, [&](kv::Database& db) {
            setup = readSetup(db, type);
            // This leaves the lambda only; the same test after the read shows the message, once
            // the database work is over.
            if (setup.size() != setupRowsFor(type)) return;
            stat = readStatistic(db, type, StatisticQuery{from, to, b, setup, size});
        });
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Warning);
        return false;
    }
    if (setup.size() != setupRowsFor(type)) {
        kv::msgBox(QStringLiteral("报表列设置不正确!"), QMessageBox::Warning);
        return false;
    }

    const ReportDef def = frameOf(caption, type, setup);
    // The total row is added only when there is data, so an empty result shows just its headings.
    if (!stat.grid.rows.isEmpty()) stat.grid.rows << summedTotal(stat.grid, setup, int(def.columns.size()));
    showGrid(def, stat.grid.rows, type);
    // Set once the grid is really filled: after a refused or failed query it still names the type
    // on show, so widths are stored under the right one.
    filledType_ = type;
    chartCaption_ = caption;
    chart_ = stat.chart;
    chartFormats_ = stat.chartFormats;
    drawChart();
    return true;
}

void FrmReportHigh::showGrid(const ReportDef& def, const QList<ReportRow>& rows, int type) {
    auto* model = new reportframe::ReportGridModel(def, grid_);
    model->setRows(rows);
    // The view gets the new model before the old one is released, so it is not left holding a
    // deleted one.
    grid_->setReportModel(model);
    if (model_) model_->deleteLater();
    model_ = model;
    for (int c = 0; c < def.columns.size(); ++c) grid_->setColumnHidden(c, def.columns[c].hidden);
    // a year's grid keeps its class in sight
    grid_->setFrozenColumns(type == 7 ? kCmFirstMonth : 0);
    setColumnWidths(def, type);
    if (type == 7) grid_->setFrozenColumns(kCmFirstMonth);
}

void FrmReportHigh::setColumnWidths(const ReportDef& def, int type) {
    // the widths the user left at the last closing of this type
    const QStringList widths = kv::IniFile(settingsPath("SetupInfoA.ini"))
                                   .read(QStringLiteral("Result"), QStringLiteral("ReportA%1").arg(type))
                                   .split(u',');
    for (int c = 0; c < def.columns.size(); ++c) {
        bool numeric = false;
        // A blank, non-numeric, zero or missing entry falls back to the column's own width, as do
        // all of them when nothing was stored for the type.
        const int twips = widths.value(c).trimmed().toInt(&numeric);
        grid_->setColumnWidth(
            c, numeric && twips > 0 ? twips / kTwipsPerPixel : def.columns[c].width / kTwipsPerPixel);
    }
    // a value wider than its column widens it, so no name or figure shows cut short
    QList<int> texts, figures;
    // Right-aligned columns count as figures and are widened separately; the text columns are
    // widened with kTextColumnCap as their limit.
    for (int c = kLeading; c < def.columns.size(); ++c)
        (def.columns[c].align & Qt::AlignRight ? figures : texts) << c;
    kvui::widenToContents(grid_, figures);
    kvui::widenToContents(grid_, texts, kvui::kTextColumnCap);
}

void FrmReportHigh::setBars(bool bars) {
    optBars_->setChecked(bars);
    optPie_->setChecked(!bars);
    drawChart();
}

QString FrmReportHigh::chartText(int column) const {
    return formatFigure(chart_.value(column).value, chartFormats_.value(column));
}

QStringList FrmReportHigh::chartLabels() const {
    QStringList out;
    // The button tells which kind of chart was drawn last, since setBars redraws right after
    // changing it.
    if (optBars_->isChecked()) {
        for (const QGraphicsSimpleTextItem* l : barLabels_)
            if (l->isVisible()) out << l->text();
    } else if (auto* pie = qobject_cast<QPieSeries*>(chartView_->chart()->series().value(0))) {
        for (const QPieSlice* slice : pie->slices())
            if (slice->isLabelVisible()) out << slice->label();
    }
    return out;
}

void FrmReportHigh::drawChart() {
    auto* chart = new QChart;
    chart->setTitle(chartCaption_);
    // The old labels belong to the old chart and are deleted with it below, so the pointers are
    // dropped before.
    barLabels_.clear();
    if (optBars_->isChecked()) {
        auto* set = new QBarSet(chartCaption_);
        QStringList labels;
        double top = 0;
        for (const ChartColumn& c : std::as_const(chart_)) {
            *set << c.value.toDouble();
            labels << c.label;
            top = std::max(top, c.value.toDouble());
        }
        auto* series = new QBarSeries;
        series->append(set);
        // the series' own labels print the raw double; the figures are labelled as the grid shows them
        series->setLabelsVisible(false);
        series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        chart->addSeries(series);
        auto* axisX = new QBarCategoryAxis;
        axisX->append(labels);
        chart->addAxis(axisX, Qt::AlignBottom);
        series->attachAxis(axisX);
        // A highest value of 200 gives an axis up to 230; without a positive value the axis runs
        // from 0 to 1.
        auto* axisY = new QValueAxis;
        // room above the highest bar for its label
        axisY->setRange(0, top > 0 ? top * 1.15 : 1);
        chart->addAxis(axisY, Qt::AlignLeft);
        series->attachAxis(axisY);
        for (int i = 0; i < chart_.size(); ++i) {
            // Being a child of the chart, the label is deleted with it and positioned in its
            // coordinates.
            auto* label = new QGraphicsSimpleTextItem(chartText(i), chart);
            label->setBrush(Qt::black);
            label->setZValue(10);
            barLabels_ << label;
        }
        // The plot area takes its size only when the chart is laid out and changes with the
        // window, so the labels are placed anew each time.
        connect(chart, &QChart::plotAreaChanged, this, [this] { placeBarLabels(); });
    } else {
        auto* series = new QPieSeries;
        series->setName(chartCaption_);
        for (int i = 0; i < chart_.size(); ++i) {
            const ChartColumn& c = chart_[i];
            QPieSlice* slice = series->append(c.label + u' ' + chartText(i), c.value.toDouble());
            slice->setLabelVisible(true);
            slice->setLabelPosition(QPieSlice::LabelInsideHorizontal);
            slice->setLabelColor(Qt::black);
        }
        chart->addSeries(series);
        // lighter slices, so that the black labels inside them read
        int hue = 200;
        for (QPieSlice* slice : series->slices()) {
            slice->setColor(QColor::fromHsv(hue, 110, 240));
            // Steps round the colour circle: 200, 247, 294, 341, then 388 - 360 = 28.
            hue = (hue + 47) % 360;
        }
    }
    // setChart hands the former chart back to the caller, so it has to be deleted here.
    QChart* old = chartView_->chart();
    chartView_->setChart(chart);
    delete old;
    placeBarLabels();
}

// Each bar's label centred above it, within the plot area.
void FrmReportHigh::placeBarLabels() {
    QChart* chart = chartView_->chart();
    QAbstractSeries* series = chart ? chart->series().value(0) : nullptr;
    if (!series) return;
    for (int i = 0; i < barLabels_.size() && i < chart_.size(); ++i) {
        QGraphicsSimpleTextItem* label = barLabels_[i];
        const QPointF top = chart->mapToPosition(QPointF(i, chart_[i].value.toDouble()), series);
        const QRectF box = label->boundingRect();
        // With the bar's top at (100, 50) and a label 40 wide and 12 high, this gives (80, 36).
        label->setPos(top.x() - box.width() / 2, top.y() - box.height() - 2);
    }
}

void FrmReportHigh::storeSettings() {
    // No widths are stored until a query has filled the grid; model_ exists from then on.
    if (filledType_ > 0) {
        QStringList widths;
        // Every column goes in, so positions in the list match grid columns. A hidden one has
        // width 0, which the next read treats as not stored.
        for (int c = 0; c < model_->columnCount(); ++c)
            widths << QString::number(grid_->columnWidth(c) * kTwipsPerPixel);
        kv::IniFile(settingsPath("SetupInfoA.ini"))
            .write(QStringLiteral("Result"), QStringLiteral("ReportA%1").arg(filledType_), widths.join(u','));
    }
    Decimal size;
    // Text that is no number leaves the stored size as it was.
    if (Decimal::tryParse(txtNumber_->text().trimmed(), &size))
        kv::IniFile(kv::settingsFileIn(kv::session().appPath))
            .write(QStringLiteral("Kvostrel"), QStringLiteral("ReportNumber"), txtNumber_->text().trimmed());
}

// Both the close button and the title bar end up here through reject(), so the settings are stored
// either way, while the grid still exists.
void FrmReportHigh::done(int r) {
    storeSettings();
    QDialog::done(r);
}

}  // namespace decision
