/*
 * Composes, for each bill kind with a layout profile, the SQL view that bills are read through and
 * the captions of its columns. The kind's family supplies fixed columns and joins, and the layout
 * read from the database then adds line columns and header fields. SelectList records the names in
 * use, so whatever is added first wins a name: fixed columns, then lines, then header. Generation
 * only builds text and lists, and writeViewDescriptions is the step that stores anything, namely
 * the captions. Table aliases are shared across the functions: a is the header, b the lines, c4
 * the item, c and c1 the users.
 */
#include "bills/framework/layoutprofile.h"

#include <QSet>
#include <QStringList>
#include <algorithm>

#include "bills/framework/billkind.h"
#include "common/rows.h"

namespace bills {

namespace {

[[noreturn]] void fail(const QString& why) { throw kv::DbError(kv::DbErrorKind::Statement, why); }

// Field and table names read from the layout tables end up inside SQL text, so each passes through
// here before it is used. A name that is not a plain identifier stops the generation with an
// error.
QString checked(const QString& name) {
    if (!kv::isPlainIdentifier(name)) fail(QStringLiteral("无效的字段名: %1").arg(name));
    return name;
}

LayoutProfile makeProfile(int kind, LayoutFamily family, int textWidth) {
    LayoutProfile p;
    // A kind without a definition still gets a profile, only with empty view and table names.
    const BillKindDef* def = billKind(kind);
    p.kind = kind;
    p.family = family;
    if (def) {
        p.view = def->view;
        p.headerTable = def->headerTable;
        p.lineTable = def->lineTable;
    }
    p.textWidth = textWidth;
    return p;
}

QList<LayoutProfile> makeProfiles() {
    QList<LayoutProfile> out;
    for (int kind : {kFinishedReceipt, kPurchaseReceipt, kSalesIssue, kRequisition, kStocktaking,
                     kAmountAdjust, kOtherReceipt, kOtherIssue, kTransfer})
        out << makeProfile(kind, LayoutFamily::Stock, 200);
    out << makeProfile(kPurchaseOrder, LayoutFamily::Order, 30)
        << makeProfile(kSalesOrder, LayoutFamily::Order, 30)
        << makeProfile(kDeliveryNotice, LayoutFamily::Notice, 30)
        << makeProfile(kPayment, LayoutFamily::Money, 200)
        << makeProfile(kMoneyReceipt, LayoutFamily::Money, 200)
        << makeProfile(kSalesInvoice, LayoutFamily::Invoice, 200);
    // Sorted by kind so that layoutProfileKinds lists the kinds in ascending order, whatever order
    // they are added in above.
    std::sort(out.begin(), out.end(),
              [](const LayoutProfile& a, const LayoutProfile& b) { return a.kind < b.kind; });
    return out;
}

const QList<LayoutProfile>& profiles() {
    // Built once on first use and never altered afterwards, so the pointers layoutProfile hands
    // out stay valid while the program runs.
    static const QList<LayoutProfile> all = makeProfiles();
    return all;
}

// The select list of a view under construction: each column once, names compared without case.
class SelectList {
public:
    // Does not look for duplicates. Columns that come from a layout must go through claim first,
    // since a view cannot have two columns of one name.
    void add(const QString& expr, const QString& name) {
        items_ << expr + QStringLiteral(" AS ") + name;
        names_.insert(name.toLower());
    }
    // For expressions that already carry the right column name, such as a.fdate. The name passed
    // must be that same name, or claim would miss a clash.
    void addRaw(const QString& expr, const QString& name) {
        items_ << expr;
        names_.insert(name.toLower());
    }
    // Takes the name (and its Number and Name columns for a look-up) unless one is taken.
    bool claim(const QString& field, bool lookup) {
        // A look-up takes three names or none. For fItemId these are fitemid, fitemidnumber and
        // fitemidname, and one of them being in use refuses the whole field. A plain field
        // fCheckerName is refused too, because the fixed columns hold that name in another case.
        const QString l = field.toLower();
        if (names_.contains(l) || (lookup && (names_.contains(l + QStringLiteral("number")) ||
                                              names_.contains(l + QStringLiteral("name")))))
            return false;
        names_.insert(l);
        if (lookup) names_ << l + QStringLiteral("number") << l + QStringLiteral("name");
        return true;
    }
    QString joined() const { return items_.join(QStringLiteral(", ")); }

private:
    QStringList items_;
    QSet<QString> names_;
};

// Any status other than 0 reads as audited here, and likewise any cancellation other than 0 as
// voided, while only 1 in frob reads as red.
const char* const kStatusName = "CASE WHEN a.fstatus = 0 THEN '未审核' ELSE '已审核' END";
const char* const kCancellationName = "CASE WHEN a.fcancellation = 0 THEN '正常' ELSE '作废' END";
const char* const kRobName = "CASE WHEN a.frob = 1 THEN '红字' ELSE '蓝字' END";
// Left joins, so a bill nobody has audited yet still appears. statusNames depends on these
// aliases: c is the auditor, c1 the operator.
const char* const kUsers =
    " LEFT JOIN tblUser c ON c.fuserid = a.fchecker LEFT JOIN tblUser c1 ON c1.fuserid = a.foperator";

// EditedBill::take reads the colour, the state, the number and the date under these names. Being
// added first, they cannot be displaced by a layout field of the same name.
void headerState(SelectList& s) {
    for (const char* c : {"frob", "finterid", "fstatus", "fbillno", "fcancellation", "fdate", "foperator"})
        s.addRaw(QStringLiteral("a.") + QLatin1String(c), QLatin1String(c));
    s.add(QStringLiteral("coalesce(a.fchecker, 0)"), QStringLiteral("fchecker"));
}

void statusNames(SelectList& s) {
    s.add(QString::fromUtf8(kStatusName), QStringLiteral("fStatusname"));
    s.add(QString::fromUtf8(kCancellationName), QStringLiteral("fcancellationName"));
    // The auditor's name falls back to empty text. The operator's has no fallback and is null when
    // the user record is missing.
    s.add(QStringLiteral("coalesce(c.fusername, '')"), QStringLiteral("fcheckerName"));
    s.add(QStringLiteral("c1.fusername"), QStringLiteral("foperatorName"));
}

// The period whose range holds the bill's date. Asked for each column, not joined: a query that reads
// neither column (the bill lists) does not look for the period of every line.
void period(SelectList& s) {
    // If several periods of type 1 hold the date, the one that starts latest is used. If none
    // does, both columns are null.
    const QString holding = QStringLiteral(
        "(SELECT c7.%1 FROM tblPeriod c7 WHERE c7.fTypeId = 1 AND c7.fStartDate <= a.fdate AND "
        "c7.fEndDate >= a.fdate ORDER BY c7.fStartDate DESC LIMIT 1)");
    s.add(holding.arg(QStringLiteral("fYear")), QStringLiteral("fYear"));
    s.add(holding.arg(QStringLiteral("fPeriod")), QStringLiteral("fPeriod"));
}

// Needs b and c4 in the source, so it suits only families with lines. EditedBill::open sorts by
// forderid, which therefore has to stay in the view.
void lineAndItem(SelectList& s) {
    s.addRaw(QStringLiteral("b.fentryid"), QStringLiteral("fentryid"));
    s.addRaw(QStringLiteral("b.forderid"), QStringLiteral("forderid"));
    s.add(QStringLiteral("c4.fmodel"), QStringLiteral("fmodel"));
    s.add(QStringLiteral("coalesce(c4.fUnit, '')"), QStringLiteral("fUnit"));
}

// `typeDefault` is the ftype given to an item without one, or to a line whose item is not found: 1
// for the lined families, 0 for notices.
void itemMeasures(SelectList& s, int typeDefault) {
    s.add(QStringLiteral("coalesce(c4.fzsper, 0)"), QStringLiteral("fzsper"));
    s.add(QStringLiteral("coalesce(c4.fzlper, 0)"), QStringLiteral("fzlper"));
    s.add(QStringLiteral("coalesce(c4.ftype, %1)").arg(typeDefault), QStringLiteral("ftype"));
}

QString billNumber() { return QStringLiteral("coalesce(a.fBillNumber, '0')"); }

// The fixed columns and joins of a family with lines (stock bills, orders, the invoice): header and
// state, period, line, item, and the kind's own columns (fulfilment of orders, source bills of
// receipts and issues).
void linedFixed(kv::Database& db, const LayoutProfile& p, SelectList& s, QString& from) {
    // The order of these calls is the order of the view's leading columns.
    headerState(s);
    period(s);
    statusNames(s);
    lineAndItem(s);
    s.add(billNumber(), QStringLiteral("fBillNumber"));
    s.add(QString::fromUtf8(kRobName), QStringLiteral("frobname"));
    itemMeasures(s, 1);
    // the fulfilment totals of order lines and the open measure the pickers compare them with:
    // pieces for finished goods, the quantity otherwise
    const QString counted = QStringLiteral(
        "CASE WHEN coalesce(c4.ftype, 1) = 1 THEN coalesce(b.%1, 0) ELSE coalesce(b.%2, 0) END");
    if (p.kind == kPurchaseOrder) {
        s.add(QStringLiteral("coalesce(b.fInQty, 0)"), QStringLiteral("fInQty"));
        s.add(QStringLiteral("coalesce(b.fInZS, 0)"), QStringLiteral("fInZS"));
        // A line with fzs 40 and fqty2 12.5 gives 40 when the item's ftype is 1 or missing, and
        // 12.5 for any other type. fAllInQty chooses by the same test, so the two stay comparable.
        s.add(counted.arg(QStringLiteral("fzs"), QStringLiteral("fqty2")), QStringLiteral("fAllQty"));
        s.add(counted.arg(QStringLiteral("fInZS"), QStringLiteral("fInQty")), QStringLiteral("fAllInQty"));
    } else if (p.kind == kSalesOrder) {
        s.add(QStringLiteral("coalesce(b.fNoticeQty, 0)"), QStringLiteral("fNoticeQty"));
        s.add(QStringLiteral("coalesce(b.fOutQty, 0)"), QStringLiteral("fOutQty"));
        s.add(counted.arg(QStringLiteral("fzs"), QStringLiteral("fqty2")), QStringLiteral("fALlQty"));
    }
    // Adds the link to a source bill: its id, its line id and its number. `letter` selects the
    // line columns, so "A" yields fAInterId, fAEntryId and fAInterIdBillNo. The join goes into
    // `from`, and `alias` must not be used elsewhere in the same view.
    auto source = [&](const QString& letter, const QString& table, const QString& alias) {
        s.add(QStringLiteral("coalesce(b.f%1InterId, 0)").arg(letter),
              QStringLiteral("f%1InterId").arg(letter));
        s.add(QStringLiteral("coalesce(b.f%1EntryId, 0)").arg(letter),
              QStringLiteral("f%1EntryId").arg(letter));
        // Joining a table the database lacks would make the view impossible to create. The number
        // column is still added, as empty text, so readers find the same columns either way.
        if (db.hasTable(table)) {
            s.add(QStringLiteral("coalesce(%1.fbillno, '')").arg(alias),
                  QStringLiteral("f%1InterIdBillNo").arg(letter));
            from +=
                QStringLiteral(" LEFT JOIN %1 %2 ON %2.finterid = b.f%3InterId").arg(table, alias, letter);
        } else {
            s.add(QStringLiteral("''"), QStringLiteral("f%1InterIdBillNo").arg(letter));
        }
    };
    if (p.kind == kPurchaseReceipt)
        source(QStringLiteral("A"), QStringLiteral("icorderbill"), QStringLiteral("c8"));
    if (p.kind == kSalesIssue) {
        // An issue can point at an order and a notice at once, hence two links with separate
        // letters and aliases.
        source(QStringLiteral("A"), QStringLiteral("icorderbill"), QStringLiteral("c9"));
        source(QStringLiteral("B"), QStringLiteral("icnoticebill"), QStringLiteral("c10"));
    }
}

// The delivery notice: no red-and-blue caption, the period after the number, items without a kind
// count as 0, the audit opinion, and for its own kind the sales-order line it came from and what
// was issued against it.
void noticeFixed(const LayoutProfile& p, SelectList& s, QString& from) {
    headerState(s);
    statusNames(s);
    lineAndItem(s);
    s.add(billNumber(), QStringLiteral("fBillNumber"));
    period(s);
    itemMeasures(s, 0);
    s.add(QStringLiteral("coalesce(a.fCheckNote, '')"), QStringLiteral("fCheckNote"));
    if (p.kind == kDeliveryNotice) {
        s.add(QStringLiteral("coalesce(b.fAInterId, 0)"), QStringLiteral("fAinterid"));
        s.add(QStringLiteral("coalesce(b.fAEntryId, 0)"), QStringLiteral("fAEntryId"));
        s.add(QStringLiteral("coalesce(c6.fbillno, '')"), QStringLiteral("fAInterIdBillNo"));
        s.add(QStringLiteral("coalesce(b.fOutQty, 0)"), QStringLiteral("fOutQty"));
        // The bill number taken from c6 above relies on this join. It is a left join, so a notice
        // line without an order keeps its row.
        from += QStringLiteral(" LEFT JOIN icorderbill c6 ON c6.finterid = b.fAInterId");
    }
}

void moneyFixed(kv::Database& db, SelectList& s) {
    // There are no lines in this family's source, so nothing here may refer to b or c4.
    headerState(s);
    period(s);
    statusNames(s);
    s.add(billNumber(), QStringLiteral("fBillNumber"));
    s.add(QString::fromUtf8(kRobName), QStringLiteral("frobname"));
    s.add(QStringLiteral("coalesce(a.famount, 0)"), QStringLiteral("fAmount"));
    s.add(QStringLiteral("coalesce(a.fMemory, '')"), QStringLiteral("fMemory"));
    s.add(QStringLiteral("coalesce(a.fcd, 0)"), QStringLiteral("fcd"));
    // A date literal is written differently by the supported databases, and pick chooses the form
    // for the one connected.
    s.add(QStringLiteral("coalesce(a.fcddate, %1)")
              .arg(db.pick(QStringLiteral("'1900-01-01'"), QStringLiteral("DATE '1900-01-01'"))),
          QStringLiteral("fcddate"));
}

// Captions for the fixed columns. Each name must match a column that fixedColumns adds for the
// same family and kind, so the two functions change together. Internal columns such as finterid
// have no entry.
QList<ViewDescription> fixedDescriptions(const LayoutProfile& p) {
    auto d = [](const char* field, const char* text) {
        return ViewDescription{QLatin1String(field), QString::fromUtf8(text), 0};
    };
    QList<ViewDescription> out{d("fbillno", "单据编号"),    d("fdate", "单据日期"),
                               d("fstatusName", "状态"),    d("fcancellationName", "作废情况"),
                               d("fcheckername", "审核人"), d("fOperatorName", "制单人")};
    if (p.family == LayoutFamily::Money) {
        out << d("fAmount", "金额") << d("fMemory", "备注") << d("fcddate", "承兑日期")
            << d("frobname", "红蓝字");
        // Returns before the item captions, because money bills have no item columns to describe.
        return out;
    }
    out << d("fModel", "规格型号") << d("fUnit", "计量单位");
    switch (p.family) {
        case LayoutFamily::Stock:
            out << d("frobname", "红蓝字");
            if (p.kind == kPurchaseReceipt) out << d("fAInterIdBillNo", "采购订单号");
            if (p.kind == kSalesIssue)
                out << d("fAInterIdBillNo", "销售订单号") << d("fBInterIdBillNo", "发货通知单号");
            break;
        case LayoutFamily::Order:
            out << d("frobname", "红蓝字");
            if (p.kind == kPurchaseOrder)
                out << d("fInQty", "入库数") << d("fInZS", "入库片数") << d("fAllQty", "订货数")
                    << d("fAllInQty", "已入库数");
            if (p.kind == kSalesOrder)
                out << d("fOutQty", "出库数") << d("fNoticeQty", "通知单数") << d("fALlQty", "订货数");
            break;
        case LayoutFamily::Notice:
            out << d("fcheckNote", "审核意见");
            if (p.kind == kDeliveryNotice) out << d("fAInterIdBillNo", "销售订单") << d("fOutQty", "出库数");
            break;
        case LayoutFamily::Invoice:
            out << d("frobname", "红蓝字");
            break;
        // Already handled by the early return above. The case keeps the switch complete over the
        // families.
        case LayoutFamily::Money:
            break;
    }
    return out;
}

// The fixed columns of the kind's family, with the joins they need in `from`.
void fixedColumns(kv::Database& db, const LayoutProfile& p, SelectList& s, QString& from) {
    // Appends to `from` only the joins that the chosen columns need. The header, line, item and
    // user joins come from baseSource.
    switch (p.family) {
        case LayoutFamily::Stock:
        case LayoutFamily::Order:
        case LayoutFamily::Invoice:
            linedFixed(db, p, s, from);
            break;
        case LayoutFamily::Notice:
            noticeFixed(p, s, from);
            break;
        case LayoutFamily::Money:
            moneyFixed(db, s);
            break;
    }
}

// The header table (joined to its lines and their items when the family has lines) and its users.
QString baseSource(const LayoutProfile& p) {
    if (!p.hasLines()) return QStringLiteral(" FROM %1 a").arg(p.headerTable) + QLatin1String(kUsers);
    // The inner join means a bill without lines yields no row at all, and EditedBill::open then
    // reports it as not found. The item is left-joined, so a line whose item is missing still
    // shows.
    return QStringLiteral(" FROM %1 a INNER JOIN %2 b ON a.finterid = b.finterid")
               .arg(p.headerTable, p.lineTable) +
           QLatin1String(kUsers) + QStringLiteral(" LEFT JOIN icitem c4 ON c4.fitemid = b.fitemid");
}

// A kind's view as it is composed: the select list, the source with its look-up joins, the
// descriptions of the columns so far.
struct ViewUnderConstruction {
    SelectList select;
    QString source;
    QList<ViewDescription> descriptions;
    QList<LookupColumn> lookupColumns;
    // Numbers the look-up joins across lines and header, so each gets its own alias: lk1, lk2 and
    // so on.
    int lookups = 0;
    bool itemJoined = false;  // the lines' items are joined as c4
};

// A field with a class is a look-up whatever its kind: list classes (kind 2) read tblSubType, the
// others their class's table, and a class without a table shows empty texts.
void addLookup(ViewUnderConstruction& v, const QString& owner, const ViewField& f) {
    // Stays empty when the class has no table, which leads to the empty-text branch below. List
    // classes never look at classTable.
    QString table;
    if (f.lookupKind == 2)
        table = QStringLiteral("tblSubType");
    else if (!f.classTable.isNull())
        table = checked(f.classTable.toString().trimmed());
    // The id itself is selected in every case, with 0 for none, even when there is no table to
    // take a number and name from.
    v.select.add(QStringLiteral("coalesce(%1.%2, 0)").arg(owner, f.fieldName), f.fieldName);
    // the lines' item is joined already: a second join of the same rows would cost every line
    const bool lineItem = v.itemJoined && owner == QLatin1String("b") &&
                          f.fieldName.compare(QLatin1String("fitemid"), Qt::CaseInsensitive) == 0 &&
                          table.compare(QLatin1String("icitem"), Qt::CaseInsensitive) == 0;
    if (lineItem) {
        v.select.add(QStringLiteral("coalesce(c4.fNumber, '')"), f.fieldName + QStringLiteral("Number"));
        v.select.add(QStringLiteral("coalesce(c4.fName, '')"), f.fieldName + QStringLiteral("Name"));
    } else if (table.isEmpty()) {
        v.select.add(QStringLiteral("''"), f.fieldName + QStringLiteral("Number"));
        v.select.add(QStringLiteral("''"), f.fieldName + QStringLiteral("Name"));
    } else {
        // A header list field fKind that is the first look-up joins as "LEFT JOIN tblSubType lk1
        // ON lk1.fitemid = a.fKind". Being a left join, it keeps bills whose id is 0 or no longer
        // exists.
        const QString alias = QStringLiteral("lk%1").arg(++v.lookups);
        v.select.add(QStringLiteral("coalesce(%1.fNumber, '')").arg(alias),
                     f.fieldName + QStringLiteral("Number"));
        v.select.add(QStringLiteral("coalesce(%1.fName, '')").arg(alias),
                     f.fieldName + QStringLiteral("Name"));
        v.source +=
            QStringLiteral(" LEFT JOIN %1 %2 ON %2.fitemid = %3.%4").arg(table, alias, owner, f.fieldName);
    }
    // Records where each shown text comes from: the id column, the side it is stored on, and the
    // table and column behind the text. Look-ups without a table have no such source and are left
    // out.
    if (!table.isEmpty()) {
        const bool onLines = owner == QLatin1String("b");
        v.lookupColumns << LookupColumn{f.fieldName + QStringLiteral("Number"), onLines, f.fieldName, table,
                                        QStringLiteral("fNumber")}
                        << LookupColumn{f.fieldName + QStringLiteral("Name"), onLines, f.fieldName, table,
                                        QStringLiteral("fName")};
    }
    // The id column gets no caption of its own. A field captioned 客户 is described as 客户编码 and
    // 客户名称.
    v.descriptions << ViewDescription{f.fieldName + QStringLiteral("Number"),
                                      f.caption + QStringLiteral("编码"), 0}
                   << ViewDescription{f.fieldName + QStringLiteral("Name"),
                                      f.caption + QStringLiteral("名称"), 0};
}

// The stored line columns, the framework's first (by system type, then role), then by position.
QList<ViewField> storedLinesInViewOrder(const QList<ViewField>& all) {
    QList<ViewField> lines;
    for (const ViewField& f : all)
        if (f.stored && !f.fieldName.isEmpty()) lines << f;
    // Higher system type first, then lower role, then lower position. Written as (type, role,
    // col), the columns (0,0,1), (1,5,9), (1,2,7) come out as (1,2,7), (1,5,9), (0,0,1). The order
    // also decides which of two columns with the same name is kept, as the first one claims it.
    std::stable_sort(lines.begin(), lines.end(), [](const ViewField& a, const ViewField& b) {
        if (a.systemType != b.systemType) return a.systemType > b.systemType;
        if (a.role != b.role) return a.role < b.role;
        return a.col < b.col;
    });
    return lines;
}

// The stored line columns after the fixed ones, each with a default by its data type; a name taken
// already is left out.
void addLineColumns(ViewUnderConstruction& v, kv::Database& db, const QList<ViewField>& all) {
    const QString dateDefault = db.pick(QStringLiteral("'1900-01-01'"), QStringLiteral("DATE '1900-01-01'"));
    for (const ViewField& f : storedLinesInViewOrder(all)) {
        checked(f.fieldName);
        // The claim comes before anything is added, so a refused field leaves neither a column nor
        // a join nor a caption behind.
        if (!v.select.claim(f.fieldName, f.classId != 0)) continue;
        if (f.classId != 0) {
            addLookup(v, QStringLiteral("b"), f);
            continue;
        }
        // The default must suit the column it replaces: empty text for type 3, zero for 1, 2, 4
        // and 7, a date for 6. Other types pass through unchanged, so their nulls reach the
        // reader.
        switch (f.dataType) {
            case 3:
                v.select.add(QStringLiteral("coalesce(b.%1, '')").arg(f.fieldName), f.fieldName);
                break;
            case 1:
            case 2:
            case 4:
            case 7:
                v.select.add(QStringLiteral("coalesce(b.%1, 0)").arg(f.fieldName), f.fieldName);
                break;
            case 6:
                v.select.add(QStringLiteral("coalesce(b.%1, %2)").arg(f.fieldName, dateDefault), f.fieldName);
                break;
            default:
                v.select.addRaw(QStringLiteral("b.%1").arg(f.fieldName), f.fieldName);
        }
        // Data types 1 and 2 are described with field type 1, everything else with 0.
        v.descriptions << ViewDescription{f.fieldName, f.caption,
                                          (f.dataType == 1 || f.dataType == 2) ? 1 : 0};
    }
}

// The header fields last, as texts; a name taken already is left out.
void addHeaderFields(ViewUnderConstruction& v, const QList<ViewField>& header) {
    // Runs after the lines, so a header field that shares its name with a line column is the one
    // dropped.
    for (const ViewField& f : header) {
        if (f.fieldName.isEmpty()) continue;
        checked(f.fieldName);
        if (!v.select.claim(f.fieldName, f.classId != 0)) continue;
        if (f.classId != 0) {
            addLookup(v, QStringLiteral("a"), f);
            continue;
        }
        // The cast comes first because the empty-text default would not fit a numeric or date
        // column.
        v.select.add(QStringLiteral("coalesce(CAST(a.%1 AS VARCHAR(255)), '')").arg(f.fieldName),
                     f.fieldName);
        v.descriptions << ViewDescription{f.fieldName, f.caption, 0};
    }
}

}  // namespace

// Returns null for a kind without a profile, and callers have to test for it as
// generateKindOutputs does.
const LayoutProfile* layoutProfile(int kind) {
    for (const LayoutProfile& p : profiles())
        if (p.kind == kind) return &p;
    return nullptr;
}

QList<int> layoutProfileKinds() {
    QList<int> out;
    for (const LayoutProfile& p : profiles()) out << p.kind;
    return out;
}

// Loads header fields and line columns in layout order. The class table is left-joined, so a field
// without a class still comes through, with a null classTable that addLookup tests for.
KindLayout readKindLayout(kv::Database& db, int kind) {
    KindLayout l;
    kv::Rows h = db.exec(
        QStringLiteral("SELECT h.fFieldName, h.FCaption, h.FFieldType, h.fItemClassId, c.fItemTable "
                       "FROM tblBillInfo h LEFT JOIN tblItemClass c ON c.fitemclassid = h.fItemClassId "
                       "WHERE h.fTypeId = ? ORDER BY h.fIndex"),
        {kind});
    while (h.next()) {
        ViewField f;
        f.fieldName = h.value(0).toString().trimmed();
        f.caption = h.value(1).toString().trimmed();
        f.lookupKind = h.value(2).toInt();
        f.classId = h.value(3).toInt();
        // Has to stay a raw QVariant: turning it into a string here would lose the difference
        // between null and empty.
        f.classTable = h.value(4);
        l.header << f;
    }
    kv::Rows e = db.exec(
        QStringLiteral(
            "SELECT e.fFieldName, e.FCaption, e.FFieldType, e.fColId, c.fItemTable, e.fType, e.fIsInsert, "
            "e.fSystemType, e.fSystemTypeId, e.fCol "
            "FROM tblBillInfoEntry e LEFT JOIN tblItemClass c ON c.fitemclassid = e.fColId "
            "WHERE e.fTypeId = ? ORDER BY e.fCol"),
        {kind});
    while (e.next()) {
        ViewField f;
        f.fieldName = e.value(0).toString().trimmed();
        f.caption = e.value(1).toString();
        f.lookupKind = e.value(2).toInt();
        // For line columns the class id sits in fColId, the column the join above uses, whereas
        // header fields have fItemClassId.
        f.classId = e.value(3).toInt();
        f.classTable = e.value(4);
        f.dataType = e.value(5).toInt();
        // Only columns marked 1 are stored. storedLinesInViewOrder skips the others, so they never
        // reach the view.
        f.stored = e.value(6).toInt() == 1;
        f.systemType = e.value(7).toInt();
        f.role = e.value(8).toInt();
        f.col = e.value(9).toInt();
        l.lines << f;
    }
    return l;
}

// Changes nothing in the database. It returns the view's statement, its captions and the look-up
// sources, and the caller decides what to run or store. Throws DbError for a kind without a
// profile or for a name that is not a plain identifier.
KindOutputs generateKindOutputs(kv::Database& db, int kind, const KindLayout& layout) {
    const LayoutProfile* p = layoutProfile(kind);
    if (!p) fail(QStringLiteral("不是可以自定义格式的单据类型：%1").arg(kind));
    checked(p->view);
    checked(p->headerTable);
    if (p->hasLines()) checked(p->lineTable);

    ViewUnderConstruction v;
    v.descriptions = fixedDescriptions(*p);
    // Collected apart from v.source because these joins refer to b, which baseSource has to
    // introduce first.
    QString from;
    fixedColumns(db, *p, v.select, from);
    v.source = baseSource(*p) + from;
    // Set before addLineColumns runs, so that addLookup can reuse c4 for the line's item.
    v.itemJoined = p->hasLines();
    if (p->hasLines()) addLineColumns(v, db, layout.lines);
    addHeaderFields(v, layout.header);

    KindOutputs out;
    out.descriptions = v.descriptions;
    out.lookups = v.lookupColumns;
    // A plain CREATE VIEW, which fails if the view exists, so an old one has to be dropped
    // beforehand. The filter limits the view to this kind's bills within the header table.
    out.createView = QStringLiteral("CREATE VIEW %1 AS SELECT ").arg(p->view) + v.select.joined() + v.source +
                     QStringLiteral(" WHERE a.ftrantype = %1").arg(kind);
    return out;
}

// Replaces the kind's stored captions with those its current layout gives. The view itself is not
// created here.
void writeViewDescriptions(kv::Database& db, int kind) {
    kv::JoiningTransaction tx(db);
    // Generated before the delete, so a layout that is refused throws while the old captions are
    // still in place.
    const KindOutputs out = generateKindOutputs(db, kind, readKindLayout(db, kind));
    db.exec(QStringLiteral("DELETE FROM tblViewDesc WHERE fTypeId = ?"), {kind});
    for (const ViewDescription& d : out.descriptions)
        db.execAffected(
            QStringLiteral(
                "INSERT INTO tblViewDesc (fTypeId, fFieldName, FFieldDesc, fFieldType) VALUES (?, ?, ?, ?)"),
            {kind, d.fieldName, d.description, d.fieldType});
    // The delete and the inserts belong to one transaction, so readers do not find a kind with
    // half its captions.
    tx.commit();
}

}  // namespace bills
