/*
 * Edits the query fields of a kind in a grid: the load brings in the base-data classes and the
 * stored fields, fillRow writes each field into a row, and gridRows reads the rows back for the
 * save. Data type and class each take two cells, a visible caption and a hidden code, and the save
 * reads the codes. The class choices come from the database, so their editor is installed during
 * the load, before the first row is filled. A failed load leaves the window read-only.
 */
#include "setup/frmsetupfind.h"

#include <QAction>
#include <QMenu>
#include <QTableWidget>

namespace vusksetup {

namespace {

// Parallel to kTypeCodes, whose codes are not in numeric order: type 1 is found at index 1 and
// shown as 数字, type 2 at index 0 as 字符.
const QStringList kTypeCaptions = {QStringLiteral("字符"), QStringLiteral("数字"), QStringLiteral("日期")};
const QStringList kTypeCodes = {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("3")};
const QString kCode = QStringLiteral("代码");
const QString kName = QStringLiteral("名称");

}  // namespace

FrmSetupFind::FrmSetupFind(SetupVariant variant, int kind, kv::Database* db, QWidget* parent)
    : FieldSetupWindow(variant == SetupVariant::Bill ? "frmSetupFind" : "frmSetupFind1", variant, kind, db,
                       parent) {
    setWindowTitle(QStringLiteral("查找条件设置"));
    QMenu* edit = addMenu(QStringLiteral("编辑(&E)"));
    edit->setObjectName(QStringLiteral("MenuEdit"));
    edit->addActions({actMoveUp, actMoveDown, actAddField, actDelete});

    setColumns({QStringLiteral("字段名称"), QStringLiteral("标题名称"), QStringLiteral("数据类型"),
                QStringLiteral("数据类型值"), QStringLiteral("核算项目"), QStringLiteral("核算项目ID"),
                QStringLiteral("核算项目代码/名称")});
    setEditor(cCaption, CellEditor::text(kCaptionLength));
    setEditor(cType, CellEditor::choice(kTypeCaptions, cTypeValue, kTypeCodes));
    setEditor(cNumberName, CellEditor::choice({kCode, kName}));
    // widths in the grid's character units
    const double widths[] = {15.38, 15.83, 9.83, 10.58, 10.58, 15.58, 16.25};
    const int unit = fontMetrics().averageCharWidth();
    // Scales character units to pixels, cut to a whole number, plus a fixed 8: at 7 pixels per
    // character, 15.38 gives 107 + 8 = 115.
    for (int c = 0; c < fps1->columnCount(); ++c) fps1->setColumnWidth(c, int(widths[c] * unit) + 8);

    getBillResultInfo();
    fps1->setColumnHidden(cTypeValue, true);
    fps1->setColumnHidden(cClassId, true);
}

void FrmSetupFind::fillRow(int row, const QueryFieldRow& f) {
    setFieldCell(row, f.fieldName);
    setText(row, cCaption, f.title);
    const QString type = f.numType.isNull() ? QString() : QString::number(f.numType.toInt());
    // A type without a caption leaves the visible cell empty, but its number still goes into the
    // hidden cell, so gridRows hands it back unchanged.
    const int t = int(kTypeCodes.indexOf(type));
    setText(row, cType, t < 0 ? QString() : kTypeCaptions[t]);
    setText(row, cTypeValue, type, false);
    const CellEditor* classes = editorOf(cClass);
    // Without a class editor, or with a class that is not in its list, k is -1 and both class
    // cells stay empty; gridRows then reads class 0.
    const int k = classes ? int(classes->codes.indexOf(QString::number(f.classId))) : -1;
    setText(row, cClass, k < 0 ? QString() : classes->captions[k]);
    setText(row, cClassId, k < 0 ? QString() : classes->codes[k], false);
    // Code or name only has a meaning together with a class, so the cell is blank for class 0.
    setText(row, cNumberName, f.classId == 0 ? QString() : (f.numberName == 1 ? kName : kCode));
}

bool FrmSetupFind::getBillResultInfo() {
    QList<QueryFieldRow> rows;
    fps1->setRowCount(0);
    const bool ok = withDb([&](kv::Database& db) {
        loadTree(db);
        // The entry 无 with code "0" comes first, so a field without a class is found in the list
        // like any other.
        CellEditor classes = CellEditor::choice({QStringLiteral("无")}, cClassId, {QStringLiteral("0")});
        for (const ItemClassChoice& c : itemClasses(db)) {
            classes.captions << c.name;
            classes.codes << QString::number(c.id);
        }
        // Must precede the fillRow calls below, which look up each class id in this editor's
        // codes.
        setEditor(cClass, classes);
        rows = loadQueryFields(db, kind(), variant() == SetupVariant::Bill);
    });
    for (const QueryFieldRow& f : rows) fillRow(appendRow(), f);
    collectNames();
    if (!ok) setReadOnly();
    return ok;
}

void FrmSetupFind::appendField(const QString& fieldName, const QString& caption) {
    QueryFieldRow f;
    f.fieldName = fieldName;
    f.title = caption;
    // A new field starts with the first type in the list, code 2.
    f.numType = kTypeCodes[0].toInt();
    fillRow(appendRow(), f);
}

QList<QueryFieldRow> FrmSetupFind::gridRows() const {
    QList<QueryFieldRow> out;
    for (int r = 0; r < fps1->rowCount(); ++r) {
        QueryFieldRow f;
        f.fieldName = fieldName(r).trimmed();
        f.title = cellText(r, cCaption).trimmed();
        bool number = false;
        const int type = cellText(r, cTypeValue).trimmed().toInt(&number);
        // An empty or non-numeric type cell leaves numType as constructed instead of turning it
        // into type 0.
        if (number) f.numType = type;
        f.classId = cellText(r, cClassId).trimmed().toInt();
        const QString nn = cellText(r, cNumberName).trimmed();
        // An empty cell counts as code, so a field without a class gets 0.
        f.numberName = nn.isEmpty() || nn == kCode ? 0 : 1;
        out << f;
    }
    return out;
}

bool FrmSetupFind::saveFindInfo() {
    // A read-only window or an empty grid ends the save without a message.
    if (isReadOnly() || fps1->rowCount() == 0) return false;
    const QList<QueryFieldRow> rows = gridRows();
    QStringList captions;
    for (const QueryFieldRow& f : rows) captions << f.title;
    if (const std::optional<CaptionRefusal> r = checkCaptions(captions)) {
        refuse(*r);
        return false;
    }
    SaveOutcome out;
    if (!withDb([&](kv::Database& db) { out = saveQueryFields(db, kind(), rows); })) return false;
    if (out.refusal) refuse(*out.refusal);
    return out.written;
}

}  // namespace vusksetup
