/*
 * Fills a grid with one row per result-list column of a kind and writes the edited grid back. The
 * constructor builds menus, columns and cell editors and then loads. Rows from the database and
 * rows the user adds both enter the grid through fillRow, and gridRows turns the cells back into
 * records for the save. A failed load makes the window read-only, which blocks the save.
 */
#include "setup/frmresultinfosetup.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>
#include <QTreeWidget>

namespace vusksetup {

namespace {

// Caption i belongs to code i in kAlignCodes, so an entry added, removed or moved here needs the
// same change there.
const QStringList kAlignCaptions = {QStringLiteral("左对齐"), QStringLiteral("居中"),
                                    QStringLiteral("右对齐")};
const QStringList kAlignCodes = {QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("7")};

}  // namespace

// The first entry is the format appendField gives a new row, so its place in the list matters.
const QStringList& FrmResultInfoSetup::formats() {
    static const QStringList f = {
        QStringLiteral("无"),           QStringLiteral("#,###.##"),      QStringLiteral("#,###.#"),
        QStringLiteral("#,###"),        QStringLiteral("#.##%"),         QStringLiteral("Currency"),
        QStringLiteral("Short Date"),   QStringLiteral("Medium Date"),   QStringLiteral("Long Date"),
        QStringLiteral("#,###.###"),    QStringLiteral("#,###.####"),    QStringLiteral("#,###.#####"),
        QStringLiteral("#,###.######"), QStringLiteral("#,###.#######"), QStringLiteral("#,###.########")};
    return f;
}

FrmResultInfoSetup::FrmResultInfoSetup(SetupVariant variant, int kind, kv::Database* db, QWidget* parent)
    : FieldSetupWindow(variant == SetupVariant::Bill ? "frmResultInfoSetup" : "frmResultInfoSetup1", variant,
                       kind, db, parent) {
    setWindowTitle(QStringLiteral("单据窗体显示设置"));
    QMenu* options = addMenu(QStringLiteral("选项(&S)"));
    options->setObjectName(QStringLiteral("MenuOption"));
    actAddField->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    options->addAction(actAddField);
    QMenu* edit = addMenu(QStringLiteral("编辑(&E)"));
    edit->setObjectName(QStringLiteral("MenuEdit"));
    edit->addActions({actMoveUp, actMoveDown, actDelete});
    tv1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested point is in viewport coordinates, hence the mapping through viewport() before
    // the menu is placed on the screen.
    connect(tv1, &QWidget::customContextMenuRequested, this,
            [this, options](const QPoint& p) { options->popup(tv1->viewport()->mapToGlobal(p)); });

    setColumns({QStringLiteral("字段名称"), QStringLiteral("标题名称"), QStringLiteral("对齐方式"),
                QStringLiteral("数据格式"), QStringLiteral("是否显示"), QStringLiteral("是否参加合计"),
                QStringLiteral("是否合并"), QString(), QStringLiteral("列宽")});
    setEditor(cCaption, CellEditor::text(kCaptionLength));
    // The user picks a caption, but gridRows reads the alignment from the hidden cAlignCode cell.
    setEditor(cAlign, CellEditor::choice(kAlignCaptions, cAlignCode, kAlignCodes));
    setEditor(cFormat, CellEditor::choice(formats()));
    setEditor(cWidth, CellEditor::number(kMinWidth, kMaxWidth));
    const int widths[] = {120, 140, 80, 110, 70, 90, 70, 30, 70};
    // One width per caption passed to setColumns; a column added there needs a width too, or the
    // loop reads past the array.
    for (int c = 0; c < fps1->columnCount(); ++c) fps1->setColumnWidth(c, widths[c]);
    const bool baseData = variant == SetupVariant::BaseData;
    // Hidden columns are still filled by fillRow and read by gridRows, so their values survive a
    // save in the variant that does not show them.
    fps1->setColumnHidden(cSum, baseData);
    fps1->setColumnHidden(cMerge, baseData);
    fps1->setColumnHidden(cWidth, !baseData);

    // The load comes after the columns and editors are set up, because fillRow writes into those
    // columns.
    getBillResultInfo();
    fps1->setColumnHidden(cAlignCode, true);
}

void FrmResultInfoSetup::fillRow(int row, const ResultColumnRow& c) {
    setFieldCell(row, c.fieldName);
    setText(row, cCaption, c.title);
    // Code "4" has index 1, so the cells become 居中 and "4"; a code outside the list leaves both
    // cells empty.
    const int a = int(kAlignCodes.indexOf(c.align));
    setText(row, cAlign, a < 0 ? QString() : kAlignCaptions[a]);
    setText(row, cAlignCode, a < 0 ? QString() : kAlignCodes[a], false);
    setText(row, cFormat, c.format);
    setCheck(row, cShow, c.isShow == 1, QStringLiteral("显示"));
    setCheck(row, cSum, c.isSum == 1, QStringLiteral("参加合计"));
    setCheck(row, cMerge, c.isMerge == 1, QStringLiteral("合并"));
    // Width 0 is shown as an empty cell, and gridRows turns an empty cell back into 0.
    setText(row, cWidth, c.width == 0 ? QString() : QString::number(c.width));
}

bool FrmResultInfoSetup::getBillResultInfo() {
    QList<ResultColumnRow> rows;
    fps1->setRowCount(0);
    const bool ok = withDb([&](kv::Database& db) {
        loadTree(db);
        rows = loadResultColumns(db, kind());
    });
    for (const ResultColumnRow& c : rows) fillRow(appendRow(), c);
    collectNames();
    // Blocks saveResultInfo, so a grid that was not fully loaded cannot replace the stored
    // columns.
    if (!ok) setReadOnly();
    return ok;
}

void FrmResultInfoSetup::appendField(const QString& fieldName, const QString& caption) {
    ResultColumnRow c;
    c.fieldName = fieldName;
    c.title = caption;
    c.align = kAlignCodes[0];
    c.format = formats()[0];
    c.isShow = 1;
    fillRow(appendRow(), c);
}

QList<ResultColumnRow> FrmResultInfoSetup::gridRows() const {
    QList<ResultColumnRow> out;
    for (int r = 0; r < fps1->rowCount(); ++r) {
        ResultColumnRow c;
        c.fieldName = fieldName(r).trimmed();
        c.title = cellText(r, cCaption).trimmed();
        c.align = cellText(r, cAlignCode).trimmed();
        c.format = cellText(r, cFormat).trimmed();
        c.isShow = isChecked(r, cShow) ? 1 : 0;
        c.isSum = isChecked(r, cSum) ? 1 : 0;
        c.isMerge = isChecked(r, cMerge) ? 1 : 0;
        c.width = cellText(r, cWidth).trimmed().toInt();
        out << c;
    }
    return out;
}

bool FrmResultInfoSetup::saveResultInfo() {
    // An empty grid is not saved and gives no message; the stored columns stay as they are.
    if (isReadOnly() || fps1->rowCount() == 0) return false;
    const QList<ResultColumnRow> rows = gridRows();
    QStringList captions;
    for (const ResultColumnRow& c : rows) captions << c.title;
    // Captions go in grid order, one per row, and are checked before the database is touched.
    if (const std::optional<CaptionRefusal> r = checkCaptions(captions)) {
        refuse(*r);
        return false;
    }
    SaveOutcome out;
    if (!withDb([&](kv::Database& db) { out = saveResultColumns(db, kind(), variant(), rows); }))
        return false;
    // saveResultColumns can still refuse after the caption check has passed; its reason is shown
    // here.
    if (out.refusal) refuse(*out.refusal);
    return out.written;
}

}  // namespace vusksetup
