#include "billview.h"

#include <QSet>
#include <QSqlQuery>
#include <QStringList>

#include "billkind.h"

namespace bills {

namespace {

[[noreturn]] void fail(const QString& why) { throw kv::DbError(kv::DbErrorKind::Statement, why); }

QString checked(const QString& name) {
    if (!kv::isPlainIdentifier(name)) fail(QStringLiteral("无效的字段名: %1").arg(name));
    return name;
}

}  // namespace

bool isOrderKind(const BillKindDef& def) {
    return def.headerTable.compare(QLatin1String("icorderbill"), Qt::CaseInsensitive) == 0;
}

bool hasBillView(const BillKindDef& def) { return def.movesStock || isOrderKind(def) || isHeaderOnly(def); }

QString billViewStatement(kv::Database& db, int kind) {
    const BillKindDef* def = billKind(kind);
    const bool order = def && isOrderKind(*def);
    if (!def || (!order && def->headerTable.compare(QLatin1String("icstockbill"), Qt::CaseInsensitive) != 0))
        fail(QStringLiteral("不是库存或订单单据类型：%1").arg(kind));
    checked(def->view);
    checked(def->headerTable);
    checked(def->lineTable);

    QStringList select{
        QStringLiteral("a.frob"),
        QStringLiteral("a.finterid"),
        QStringLiteral("a.fstatus"),
        QStringLiteral("a.fbillno"),
        QStringLiteral("a.fcancellation"),
        QStringLiteral("a.fdate"),
        QStringLiteral("a.foperator"),
        QStringLiteral("coalesce(a.fchecker, 0) AS fchecker"),
        QStringLiteral("c7.fYear AS fYear"),
        QStringLiteral("c7.fPeriod AS fPeriod"),
        QStringLiteral("CASE WHEN a.fstatus = 0 THEN '未审核' ELSE '已审核' END AS fStatusname"),
        QStringLiteral("CASE WHEN a.fcancellation = 0 THEN '正常' ELSE '作废' END AS fcancellationName"),
        QStringLiteral("coalesce(c.fusername, '') AS fcheckerName"),
        QStringLiteral("c1.fusername AS foperatorName"),
        QStringLiteral("b.fentryid"),
        QStringLiteral("b.forderid"),
        QStringLiteral("c4.fmodel AS fmodel"),
        QStringLiteral("coalesce(c4.fUnit, '') AS fUnit"),
        QStringLiteral("coalesce(a.fBillNumber, '0') AS fBillNumber"),
        QStringLiteral("CASE WHEN a.frob = 1 THEN '红字' ELSE '蓝字' END AS frobname"),
        QStringLiteral("coalesce(c4.fzsper, 0) AS fzsper"),
        QStringLiteral("coalesce(c4.fzlper, 0) AS fzlper"),
        QStringLiteral("coalesce(c4.ftype, 1) AS ftype")};
    QSet<QString> names{
        QStringLiteral("frob"),         QStringLiteral("finterid"),      QStringLiteral("fstatus"),
        QStringLiteral("fbillno"),      QStringLiteral("fcancellation"), QStringLiteral("fdate"),
        QStringLiteral("foperator"),    QStringLiteral("fchecker"),      QStringLiteral("fyear"),
        QStringLiteral("fperiod"),      QStringLiteral("fstatusname"),   QStringLiteral("fcancellationname"),
        QStringLiteral("fcheckername"), QStringLiteral("foperatorname"), QStringLiteral("fentryid"),
        QStringLiteral("forderid"),     QStringLiteral("fmodel"),        QStringLiteral("funit"),
        QStringLiteral("fbillnumber"),  QStringLiteral("frobname"),      QStringLiteral("fzsper"),
        QStringLiteral("fzlper"),       QStringLiteral("ftype")};
    QString from =
        QStringLiteral(
            " FROM %1 a INNER JOIN %2 b ON a.finterid = b.finterid"
            " LEFT JOIN tblUser c ON c.fuserid = a.fchecker LEFT JOIN tblUser c1 ON c1.fuserid = a.foperator"
            " LEFT JOIN icitem c4 ON c4.fitemid = b.fitemid"
            " LEFT JOIN tblPeriod c7 ON c7.fTypeId = 1 AND c7.fStartDate <= a.fdate AND c7.fEndDate >= "
            "a.fdate")
            .arg(def->headerTable, def->lineTable);
    // the fulfilment totals of order lines and the open measure the pickers compare them with:
    // pieces for finished goods, the quantity otherwise
    const QString counted = QStringLiteral(
        "CASE WHEN coalesce(c4.ftype, 1) = 1 THEN coalesce(b.%1, 0) ELSE coalesce(b.%2, 0) END");
    auto derived = [&](const QString& expr, const QString& name) {
        select << expr + QStringLiteral(" AS ") + name;
        names.insert(name.toLower());
    };
    if (kind == kPurchaseOrder) {
        derived(QStringLiteral("coalesce(b.fInQty, 0)"), QStringLiteral("fInQty"));
        derived(QStringLiteral("coalesce(b.fInZS, 0)"), QStringLiteral("fInZS"));
        derived(counted.arg(QStringLiteral("fzs"), QStringLiteral("fqty2")), QStringLiteral("fAllQty"));
        derived(counted.arg(QStringLiteral("fInZS"), QStringLiteral("fInQty")), QStringLiteral("fAllInQty"));
    } else if (kind == kSalesOrder) {
        derived(QStringLiteral("coalesce(b.fNoticeQty, 0)"), QStringLiteral("fNoticeQty"));
        derived(QStringLiteral("coalesce(b.fOutQty, 0)"), QStringLiteral("fOutQty"));
        derived(counted.arg(QStringLiteral("fzs"), QStringLiteral("fqty2")), QStringLiteral("fALlQty"));
    }
    auto sourceColumns = [&](const QString& letter, const QString& table, const QString& alias) {
        select << QStringLiteral("coalesce(b.f%1InterId, 0) AS f%1InterId").arg(letter)
               << QStringLiteral("coalesce(b.f%1EntryId, 0) AS f%1EntryId").arg(letter);
        if (db.hasTable(table)) {
            select << QStringLiteral("coalesce(%1.fbillno, '') AS f%2InterIdBillNo").arg(alias, letter);
            from +=
                QStringLiteral(" LEFT JOIN %1 %2 ON %2.finterid = b.f%3InterId").arg(table, alias, letter);
        } else {
            select << QStringLiteral("'' AS f%1InterIdBillNo").arg(letter);
        }
        for (const char* s : {"InterId", "EntryId", "InterIdBillNo"})
            names.insert(QStringLiteral("f%1%2").arg(letter, QLatin1String(s)).toLower());
    };
    if (kind == kPurchaseReceipt)
        sourceColumns(QStringLiteral("A"), QStringLiteral("icorderbill"), QStringLiteral("c8"));
    if (kind == kSalesIssue) {
        sourceColumns(QStringLiteral("A"), QStringLiteral("icorderbill"), QStringLiteral("c9"));
        sourceColumns(QStringLiteral("B"), QStringLiteral("icnoticebill"), QStringLiteral("c10"));
    }

    int lookups = 0;
    auto lookup = [&](const QString& owner, const QString& field, int fieldType, const QVariant& classTable) {
        QString table;
        if (fieldType == 2)
            table = QStringLiteral("tblSubType");
        else if (!classTable.isNull())
            table = checked(classTable.toString().trimmed());
        select << QStringLiteral("coalesce(%1.%2, 0) AS %2").arg(owner, field);
        if (table.isEmpty()) {
            select << QStringLiteral("'' AS %1Number").arg(field)
                   << QStringLiteral("'' AS %1Name").arg(field);
        } else {
            const QString alias = QStringLiteral("lk%1").arg(++lookups);
            select << QStringLiteral("coalesce(%1.fNumber, '') AS %2Number").arg(alias, field)
                   << QStringLiteral("coalesce(%1.fName, '') AS %2Name").arg(alias, field);
            from += QStringLiteral(" LEFT JOIN %1 %2 ON %2.fitemid = %3.%4").arg(table, alias, owner, field);
        }
    };
    auto claim = [&](const QString& field, bool lookupField) {
        const QString l = field.toLower();
        if (names.contains(l) || (lookupField && (names.contains(l + QStringLiteral("number")) ||
                                                  names.contains(l + QStringLiteral("name")))))
            return false;
        names.insert(l);
        if (lookupField) names << l + QStringLiteral("number") << l + QStringLiteral("name");
        return true;
    };

    const QString dateDefault = db.pick(QStringLiteral("'1900-01-01'"), QStringLiteral("DATE '1900-01-01'"));
    QSqlQuery lines = db.exec(
        QStringLiteral("SELECT e.fFieldName, e.fColId, e.fFieldType, e.fType, c.fItemTable "
                       "FROM tblBillInfoEntry e LEFT JOIN tblItemClass c ON c.fitemclassid = e.fColId "
                       "WHERE e.fTypeId = ? AND e.fIsInsert = 1 "
                       "ORDER BY e.fSystemType DESC, e.fSystemTypeId, e.fCol"),
        {kind});
    while (lines.next()) {
        const QString field = lines.value(0).toString().trimmed();
        if (field.isEmpty()) continue;
        checked(field);
        const int colId = lines.value(1).toInt();
        if (!claim(field, colId != 0)) continue;
        if (colId != 0) {
            lookup(QStringLiteral("b"), field, lines.value(2).toInt(), lines.value(4));
            continue;
        }
        switch (lines.value(3).toInt()) {
            case 3:
                select << QStringLiteral("coalesce(b.%1, '') AS %1").arg(field);
                break;
            case 1:
            case 2:
            case 4:
            case 7:
                select << QStringLiteral("coalesce(b.%1, 0) AS %1").arg(field);
                break;
            case 6:
                select << QStringLiteral("coalesce(b.%1, %2) AS %1").arg(field, dateDefault);
                break;
            default:
                select << QStringLiteral("b.%1").arg(field);
        }
    }
    QSqlQuery head = db.exec(
        QStringLiteral("SELECT h.fFieldName, h.fItemClassId, h.fFieldType, c.fItemTable "
                       "FROM tblBillInfo h LEFT JOIN tblItemClass c ON c.fitemclassid = h.fItemClassId "
                       "WHERE h.fTypeId = ? ORDER BY h.fIndex"),
        {kind});
    while (head.next()) {
        const QString field = head.value(0).toString().trimmed();
        if (field.isEmpty()) continue;
        checked(field);
        const int classId = head.value(1).toInt();
        if (!claim(field, classId != 0)) continue;
        if (classId != 0)
            lookup(QStringLiteral("a"), field, head.value(2).toInt(), head.value(3));
        else
            select << QStringLiteral("coalesce(CAST(a.%1 AS VARCHAR(255)), '') AS %1").arg(field);
    }
    return QStringLiteral("CREATE VIEW %1 AS SELECT ").arg(def->view) + select.join(QStringLiteral(", ")) +
           from + QStringLiteral(" WHERE a.ftrantype = %1").arg(kind);
}

QString headerOnlyViewStatement(kv::Database& db, int kind) {
    const BillKindDef* def = billKind(kind);
    if (!def || !isHeaderOnly(*def)) fail(QStringLiteral("不是没有分录的单据类型：%1").arg(kind));
    checked(def->view);
    checked(def->headerTable);

    const QString dateDefault = db.pick(QStringLiteral("'1900-01-01'"), QStringLiteral("DATE '1900-01-01'"));
    QStringList select{
        QStringLiteral("a.frob"),
        QStringLiteral("a.finterid"),
        QStringLiteral("a.fstatus"),
        QStringLiteral("a.fbillno"),
        QStringLiteral("a.fcancellation"),
        QStringLiteral("a.fdate"),
        QStringLiteral("a.foperator"),
        QStringLiteral("coalesce(a.fchecker, 0) AS fchecker"),
        QStringLiteral("c7.fYear AS fYear"),
        QStringLiteral("c7.fPeriod AS fPeriod"),
        QStringLiteral("CASE WHEN a.fstatus = 0 THEN '未审核' ELSE '已审核' END AS fStatusname"),
        QStringLiteral("CASE WHEN a.fcancellation = 0 THEN '正常' ELSE '作废' END AS fcancellationName"),
        QStringLiteral("coalesce(c.fusername, '') AS fcheckerName"),
        QStringLiteral("c1.fusername AS foperatorName"),
        QStringLiteral("coalesce(a.fBillNumber, '0') AS fBillNumber"),
        QStringLiteral("CASE WHEN a.frob = 1 THEN '红字' ELSE '蓝字' END AS frobname"),
        QStringLiteral("coalesce(a.famount, 0) AS fAmount"),
        QStringLiteral("coalesce(a.fMemory, '') AS fMemory"),
        QStringLiteral("coalesce(a.fcd, 0) AS fcd"),
        QStringLiteral("coalesce(a.fcddate, %1) AS fcddate").arg(dateDefault)};
    QSet<QString> names;
    for (const char* n :
         {"frob",        "finterid",          "fstatus",      "fbillno",       "fcancellation",
          "fdate",       "foperator",         "fchecker",     "fyear",         "fperiod",
          "fstatusname", "fcancellationname", "fcheckername", "foperatorname", "fbillnumber",
          "frobname",    "famount",           "fmemory",      "fcd",           "fcddate"})
        names.insert(QLatin1String(n));
    QString from =
        QStringLiteral(
            " FROM %1 a LEFT JOIN tblUser c ON c.fuserid = a.fchecker LEFT JOIN tblUser c1 ON c1.fuserid = "
            "a.foperator LEFT JOIN tblPeriod c7 ON c7.fTypeId = 1 AND c7.fStartDate <= a.fdate AND "
            "c7.fEndDate >= a.fdate")
            .arg(def->headerTable);

    // Each header field once, in layout order; a field named like a column the view has already is
    // left out. A field with a class is a look-up whatever its kind: list classes (kind 2) read
    // tblSubType, the others their class's table, and a class without a table shows empty texts.
    int lookups = 0;
    QSqlQuery head = db.exec(
        QStringLiteral("SELECT h.fFieldName, h.fItemClassId, h.fFieldType, c.fItemTable "
                       "FROM tblBillInfo h LEFT JOIN tblItemClass c ON c.fitemclassid = h.fItemClassId "
                       "WHERE h.fTypeId = ? ORDER BY h.fIndex"),
        {kind});
    while (head.next()) {
        const QString field = head.value(0).toString().trimmed();
        if (field.isEmpty()) continue;
        checked(field);
        const QString l = field.toLower();
        const bool lookup = head.value(1).toInt() != 0;
        if (names.contains(l) || (lookup && (names.contains(l + QStringLiteral("number")) ||
                                             names.contains(l + QStringLiteral("name")))))
            continue;
        names.insert(l);
        if (!lookup) {
            select << QStringLiteral("coalesce(CAST(a.%1 AS VARCHAR(255)), '') AS %1").arg(field);
            continue;
        }
        names << l + QStringLiteral("number") << l + QStringLiteral("name");
        QString table;
        if (head.value(2).toInt() == 2)
            table = QStringLiteral("tblSubType");
        else if (!head.value(3).isNull())
            table = checked(head.value(3).toString().trimmed());
        select << QStringLiteral("coalesce(a.%1, 0) AS %1").arg(field);
        if (table.isEmpty()) {
            select << QStringLiteral("'' AS %1Number").arg(field)
                   << QStringLiteral("'' AS %1Name").arg(field);
            continue;
        }
        const QString alias = QStringLiteral("lk%1").arg(++lookups);
        select << QStringLiteral("coalesce(%1.fNumber, '') AS %2Number").arg(alias, field)
               << QStringLiteral("coalesce(%1.fName, '') AS %2Name").arg(alias, field);
        from += QStringLiteral(" LEFT JOIN %1 %2 ON %2.fitemid = a.%3").arg(table, alias, field);
    }
    return QStringLiteral("CREATE VIEW %1 AS SELECT ").arg(def->view) + select.join(QStringLiteral(", ")) +
           from + QStringLiteral(" WHERE a.ftrantype = %1").arg(kind);
}

void createBillView(kv::Database& db, int kind) {
    const BillKindDef* def = billKind(kind);
    if (!def) fail(QStringLiteral("未知的单据类型：%1").arg(kind));
    kv::JoiningTransaction tx(db);
    const QString statement =
        isHeaderOnly(*def) ? headerOnlyViewStatement(db, kind) : billViewStatement(db, kind);
    db.exec(QStringLiteral("DROP VIEW IF EXISTS %1").arg(checked(def->view)));
    db.exec(statement);
    tx.commit();
}

}  // namespace bills
