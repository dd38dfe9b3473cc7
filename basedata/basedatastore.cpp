#include "basedata/basedatastore.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>
#include <QUuid>
#include <algorithm>

#include "common/counters.h"
#include "common/stock/kindtraits.h"
#include "common/textcheck.h"
#include "common/transaction.h"

namespace kv::basedata {

namespace {

QString keyColumn(const QString& keyField) {
    return keyField.compare(QLatin1String("fName"), Qt::CaseInsensitive) == 0 ? QStringLiteral("fName")
                                                                              : QStringLiteral("fNumber");
}

QString likeEscaped(const QString& text) {
    QString s = text;
    s.replace(u'\\', QLatin1String("\\\\"));
    s.replace(u'%', QLatin1String("\\%"));
    s.replace(u'_', QLatin1String("\\_"));
    return s;
}

QList<UsageTable>& registry() {
    using kv::KindTables;
    // a bill table's user fields are those of the kinds whose records keep their bills there
    const auto header = [](const char* table, QStringList columns, const char* caption) {
        const QString name = QLatin1String(table);
        return UsageTable{name, std::move(columns), QString::fromUtf8(caption), KindTables::withHeader(name)};
    };
    const auto lines = [](const char* table, QStringList columns, const char* caption) {
        const QString name = QLatin1String(table);
        return UsageTable{name, std::move(columns), QString::fromUtf8(caption), KindTables::withLines(name),
                          true};
    };
    static QList<UsageTable> tables = {
        header("icstockbill",
               {"fstockid1", "fstockid2", "fsupplyid", "fcustomerid", "fdeptid", "fempid", "fsaleid",
                "fmanagerid", "ffmanagerid", "fsmanagerid"},
               "库存单据"),
        lines("icstockbillentry",
              {"fitemid", "fstockid", "fstockid1", "fstockid2", "fstockplaceid", "fsb", "fsf", "fdj"},
              "库存单据"),
        header("icorderbill",
               {"fsupplyid", "fcustomerid", "fstockid1", "fdeptid", "fempid", "fsaleid", "fmanagerid"},
               "订单"),
        lines("icorderbillentry", {"fitemid", "fstockid", "fsb", "fsf", "fdj"}, "订单"),
        header("icnoticebill", {"fcustomerid", "fstockid1", "fdeptid", "fempid", "fsaleid", "fmanagerid"},
               "发货通知单"),
        lines("icnoticebillentry", {"fitemid", "fstockid", "fstockplaceid", "fsb", "fsf", "fdj"},
              "发货通知单"),
        header("icsale", {"fcustomerid", "fdeptid", "fempid", "fsaleid", "fmanagerid"}, "销售发票"),
        lines("icsaleentry", {"fitemid", "fstockid", "fsb", "fsf", "fdj"}, "销售发票"),
        header("tblMoney", {"fcustomerid", "fsupplyid", "fdeptid", "fempid"}, "收付款单"),
        {QStringLiteral("tblTimeStock"),
         {"fitemid", "fstockid", "fstockplaceid", "fsb", "fsf", "fdj"},
         QStringLiteral("即时库存")},
        {QStringLiteral("tblStockBal"),
         {"fitemid", "fstockid", "fstockplaceid", "fsb", "fsf", "fdj"},
         QStringLiteral("期间库存余额")},
        {QStringLiteral("tblcustbal"), {"fcustid"}, QStringLiteral("应收款期初余额")},
        {QStringLiteral("tblsuppbal"), {"fsupplyid"}, QStringLiteral("应付款期初余额")},
        {QStringLiteral("ICItem"), {"fH"}, QStringLiteral("物料的关联物料")},
        {QStringLiteral("tblStockPlace"), {"fStockId"}, QStringLiteral("库位")},
        {QStringLiteral("icitem2"),
         {"fDeptId", "fProductId", "fSupplyId", "fStockPlaceId"},
         QStringLiteral("模具")},
        {QStringLiteral("tblMJUse"), {"fitemid", "fdeptid"}, QStringLiteral("模具使用记录")},
        {QStringLiteral("tblMJRecord"), {"fitemid", "fdeptid"}, QStringLiteral("模具记录")},
    };
    return tables;
}

// Whether a decimal has at most `digits` digits before the point (0: any).
bool fitsDigits(Decimal d, int digits) {
    if (digits <= 0 || digits >= 13) return true;
    int64_t limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;
    return d.abs().truncated() < limit;
}

QString placeholder(const QVariant& v) {
    return v.userType() == qMetaTypeId<Decimal>() ? QStringLiteral("round(?, 6)") : QStringLiteral("?");
}

// Whether a stored value already holds what would be written (NULL reads as empty text or 0).
bool sameValue(const QVariant& stored, const QVariant& next) {
    if (next.userType() == qMetaTypeId<Decimal>())
        return Decimal::fromVariant(stored) == next.value<Decimal>();
    if (next.typeId() == QMetaType::QDate ||
        (!next.isValid() && !stored.isNull() && dateFromDb(stored).isValid()))
        return dateFromDb(stored) == next.toDate();
    if (next.typeId() == QMetaType::Int) return stored.toLongLong() == next.toLongLong();
    if (!next.isValid()) return stored.isNull() || stored.toString().isEmpty();
    return stored.toString() == next.toString();
}

// A code as both engines' lower() compare it without the case of its letters: SQLite's folds ASCII
// letters only, and so does this key; on PostgreSQL the check inside the write's transaction has the
// last word.
QString codeKey(const QString& number) {
    QString out = number;
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
    return out;
}

// Records whose codes equal a typed code but for the case of their letters, the exact one first: the
// code names the first when it is exact or alone; several that differ from it only in case name none.
bool namesFirst(qsizetype found, const QString& firstNumber, const QString& typed) {
    return found == 1 || (found > 1 && firstNumber == typed);
}

// The codes of a class equal to a typed one whatever the case of their letters, the exact code first;
// fisDetail is named so that the look-up runs on the index of lower(fNumber).
constexpr const char* kSameCode =
    "fitemclassid = ? AND fisDetail IN (0, 1) AND lower(fNumber) = lower(?) AND fitemid <> ? "
    "ORDER BY CASE WHEN fNumber = ? THEN 0 ELSE 1 END";

QString codeFormatError(const QString& number) {
    if (number.trimmed().isEmpty()) return QStringLiteral("代码不能为空！");
    if (hasControlChars(number.trimmed())) return controlCharsText(QStringLiteral("代码"));
    if (number.size() > 100) return QStringLiteral("代码不能超过100个字符！");
    if (number != number.trimmed() || number.startsWith(u'.') || number.endsWith(u'.') ||
        number.contains(QLatin1String("..")))
        return QStringLiteral("代码 %1 格式不正确！").arg(number);
    return {};
}

}  // namespace

// ---- classes ------------------------------------------------------------------------------

QList<ClassInfo> BaseDataStore::classes() {
    QList<ClassInfo> out;
    kv::Rows q =
        db_.exec(QStringLiteral("SELECT fitemclassid, fItemName, fItemTable, fItemType, fviewname "
                                "FROM tblItemClass ORDER BY fitemclassid"));
    while (q.next())
        out << ClassInfo{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                         q.value(3).toString(), q.value(4).toString()};
    return out;
}

std::optional<ClassInfo> BaseDataStore::classInfo(int classId) {
    kv::Rows q = db_.exec(QStringLiteral("SELECT fitemclassid, fItemName, fItemTable, fItemType, fviewname "
                                         "FROM tblItemClass WHERE fitemclassid = ?"),
                          {classId});
    if (!q.next()) return std::nullopt;
    return ClassInfo{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toString()};
}

ClassInfo BaseDataStore::treeClass(int classId) {
    auto c = classInfo(classId);
    if (!c || !c->isTree()) throw BaseDataError(QStringLiteral("基础资料类别 %1 不存在！").arg(classId));
    if (!isPlainIdentifier(c->table))
        throw BaseDataError(QStringLiteral("基础资料类别 %1 的表名 %2 不正确！").arg(c->name, c->table));
    return *c;
}

ColumnSpec::Kind FieldInfo::valueKind() const {
    if (isLink()) return ColumnSpec::Integer;
    if (column.kind != ColumnSpec::Unknown) return column.kind;
    if (isDate()) return ColumnSpec::Date;
    if (isDecimal()) return ColumnSpec::Decimal;
    if (isInteger()) return ColumnSpec::Integer;
    return ColumnSpec::Text;
}

QList<FieldInfo> BaseDataStore::fields(int classId) {
    QList<FieldInfo> out;
    QHash<QString, ColumnSpec> specs;
    if (const auto c = classInfo(classId); c && c->isTree() && isPlainIdentifier(c->table))
        specs = columnSpecs(c->table);
    kv::Rows q =
        db_.exec(QStringLiteral("SELECT finterid, fName, fFieldName, fFieldType, fItemType, fValueItemId, "
                                "fisNull FROM tblTableInfo WHERE fItemClassId = ? AND fisvisible = 1 "
                                "ORDER BY finterid"),
                 {classId});
    while (q.next()) {
        FieldInfo f;
        f.order = q.value(0).toInt();
        f.caption = q.value(1).toString();
        f.fieldName = q.value(2).toString();
        const QString lower = f.fieldName.toLower();
        if (lower == QLatin1String("fnumber") || lower == QLatin1String("fname") ||
            lower == QLatin1String("fshortnumber") || lower == QLatin1String("ffullname"))
            continue;
        if (!isPlainIdentifier(f.fieldName)) continue;
        f.fieldType = q.value(3).toString();
        f.linkType = q.value(4).toString().trimmed();
        f.linkClass = q.value(5).toString().toInt();
        const QString isNull = q.value(6).toString().trimmed();
        f.required = !isNull.isEmpty() && isNull != QLatin1String("0");
        f.column = specs.value(lower);
        out << f;
    }
    return out;
}

// ---- identifiers and placing --------------------------------------------------------------

int BaseDataStore::nextItemId() {
    const QString counter = QStringLiteral("tblItem");
    auto highestInUse = [this] {
        const int a = db_.scalar(QStringLiteral("SELECT coalesce(max(fitemid), 0) FROM tblItem")).toInt();
        const int b = db_.scalar(QStringLiteral("SELECT coalesce(max(fitemid), 0) FROM tblSubType")).toInt();
        return std::max(a, b);
    };
    return kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
        int id = int(kv::nextId(db_, counter, highestInUse()));
        // a counter left behind by rows written elsewhere moves past them
        const int used = highestInUse();
        if (id <= used) {
            id = used + 1;
            db_.exec(QStringLiteral("UPDATE tblMaxNum SET fmaxnum = ? WHERE lower(ftablename) = lower(?)"),
                     {id, counter});
        }
        tx.commit();
        return id;
    });
}

BaseDataStore::Placement BaseDataStore::place(int classId, const QString& number, int selfId) {
    Placement p;
    const int cut = number.lastIndexOf(u'.');
    if (cut < 0) {
        p.shortNumber = number;
        return p;
    }
    const QString parentCode = number.left(cut);
    // the group of the code's head whatever the case of its letters, the exact one first
    const std::vector<QVariantList> rows = db_.select(
        QStringLiteral("SELECT fitemid, fDepth, fNBNumber, fNumber FROM tblItem WHERE fitemclassid = "
                       "? AND fisDetail = 0 AND lower(fNumber) = lower(?) AND fitemid <> ? ORDER BY "
                       "CASE WHEN fNumber = ? THEN 0 ELSE 1 END LIMIT 2"),
        {classId, parentCode, selfId, parentCode});
    if (rows.empty())
        throw BaseDataError(QStringLiteral("上级类别 %1 不存在，代码 %2 无法归类！请先增加类别 %1。")
                                .arg(parentCode, number));
    if (!namesFirst(qsizetype(rows.size()), rows[0][3].toString(), parentCode))
        throw BaseDataError(QStringLiteral("上级类别 %1 有几个只差字母大小写的类别，代码 %2 无法归类！")
                                .arg(parentCode, number));
    p.parentId = rows[0][0].toInt();
    p.depth = rows[0][1].toInt() + 1;
    p.nbPrefix = rows[0][2].toString();
    if (p.nbPrefix.isEmpty()) p.nbPrefix = QStringLiteral(".%1.").arg(p.parentId);
    p.shortNumber = number.mid(cut + 1);
    return p;
}

void BaseDataStore::checkCode(int classId, const QString& number, const QString& name, int selfId,
                              const QString& ownCode) {
    const QString err = codeFormatError(number);
    if (!err.isEmpty()) throw BaseDataError(err);
    if (name.trimmed().isEmpty()) throw BaseDataError(QStringLiteral("名称不能为空！"));
    if (hasControlChars(name.trimmed())) throw BaseDataError(controlCharsText(QStringLiteral("名称")));
    if (name.size() > 100) throw BaseDataError(QStringLiteral("名称不能超过100个字符！"));
    // a record keeps its own code, also where an earlier release stored a twin of it
    if (selfId != 0 && number == ownCode) return;
    holdCodes(classId);
    // one code, one record, whatever the case of its letters; the message names the stored code
    const std::vector<QVariantList> taken = db_.select(
        QStringLiteral("SELECT fNumber FROM tblItem WHERE %1 LIMIT 1").arg(QLatin1String(kSameCode)),
        {classId, number, selfId, number});
    if (!taken.empty())
        throw BaseDataError(QStringLiteral("代码 %1 已经存在，不能重复！").arg(taken[0][0].toString()));
}

void BaseDataStore::holdCodes(int classId) {
    // SQLite's write transaction holds the whole file from its BEGIN already
    if (db_.engine() == Engine::PostgreSQL)
        db_.select(QStringLiteral("SELECT fitemclassid FROM tblItemClass WHERE fitemclassid = ? FOR UPDATE"),
                   {classId});
}

QList<QPair<QString, QVariant>> BaseDataStore::columnValues(int classId, const FieldValues& values,
                                                            bool forInsert) {
    QList<QPair<QString, QVariant>> out;
    for (const FieldInfo& f : fields(classId)) {
        QVariant v;
        bool given = false;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (it.key().compare(f.fieldName, Qt::CaseInsensitive) == 0) {
                v = it.value();
                given = true;
            }
        if (!given && !forInsert) continue;
        out << qMakePair(f.fieldName, storedValue(classId, f, v));
    }
    return out;
}

QVariant BaseDataStore::storedValue(int classId, const FieldInfo& f, const QVariant& v, ImportPlan* plan) {
    const ColumnSpec::Kind kind = f.valueKind();
    const bool itemType =
        classId == kItems && f.fieldName.compare(QLatin1String("ftype"), Qt::CaseInsensitive) == 0;
    auto checkedLink = [&](int id) {
        if (id != 0 && !(plan && plan->knownLinks_.value(f.linkType).contains(id))) {
            const QString sql =
                f.isUnit() ? QStringLiteral("SELECT count(*) FROM tblMeasureUnit WHERE fitemid = ?")
                : f.linkType == QLatin1String("1")
                    ? QStringLiteral("SELECT count(*) FROM tblSubType WHERE fitemid = ?")
                    : QStringLiteral("SELECT count(*) FROM tblItem WHERE fitemid = ? AND fisDetail = 1");
            if (db_.scalar(sql, {id}).toInt() == 0)
                throw BaseDataError(QStringLiteral("%1 不存在！").arg(f.caption));
            if (plan) plan->knownLinks_[f.linkType].insert(id);
        }
        return QVariant(id);
    };
    auto checkedDecimal = [&](Decimal d) {
        if (!fitsDigits(d, f.column.integerDigits))
            throw BaseDataError(QStringLiteral("%1 的数值超出范围！").arg(f.caption));
        return QVariant::fromValue(d);
    };
    auto checkedItemType = [&](const QString& text) {
        if (itemType && text != QLatin1String("1") && text != QLatin1String("2"))
            throw BaseDataError(QStringLiteral("请选择物料类型：产成品或原材料！"));
    };

    // typed values (an import's converted cells) go in as they are
    if (v.typeId() == QMetaType::Int && kind == ColumnSpec::Integer) {
        checkedItemType(QString::number(v.toInt()));
        return f.isLink() ? checkedLink(v.toInt()) : v;
    }
    if (v.typeId() == QMetaType::QDate && kind == ColumnSpec::Date && v.toDate().isValid()) return v;
    if (v.userType() == qMetaTypeId<Decimal>() && kind == ColumnSpec::Decimal)
        return checkedDecimal(v.value<Decimal>());

    // typed numbers and dates are one line; other text fields may hold several
    const bool oneLine = f.isLink() || f.isDecimal() || f.isInteger() || f.isDate();
    if (v.typeId() == QMetaType::QString &&
        hasControlChars(v.toString().trimmed(), oneLine ? TextLines::Single : TextLines::Multi))
        throw BaseDataError(controlCharsText(f.caption));
    const QString text = storableTrimmed(
        v.userType() == qMetaTypeId<Decimal>() ? v.value<Decimal>().toString() : v.toString());
    if (f.required && text.isEmpty()) throw BaseDataError(QStringLiteral("%1 不能为空！").arg(f.caption));
    checkedItemType(text);
    if (f.isLink()) return checkedLink(text.isEmpty() ? 0 : text.toInt());
    if (kind == ColumnSpec::Decimal) {
        Decimal d;
        if (!text.isEmpty() && !Decimal::tryParse(text, &d))
            throw BaseDataError(Decimal::isTooLarge(text)
                                    ? QStringLiteral("%1 的数值超出范围！").arg(f.caption)
                                    : QStringLiteral("%1 必须是数字！").arg(f.caption));
        return checkedDecimal(d);
    }
    if (kind == ColumnSpec::Integer) {
        bool ok = true;
        const int i = text.isEmpty() ? 0 : text.toInt(&ok);
        if (!ok) throw BaseDataError(QStringLiteral("%1 必须是整数！").arg(f.caption));
        return i;
    }
    if (kind == ColumnSpec::Date) {
        if (text.isEmpty()) return QVariant();
        const QDate d =
            v.typeId() == QMetaType::QDate ? v.toDate() : QDate::fromString(text.left(10), Qt::ISODate);
        if (!d.isValid()) throw BaseDataError(QStringLiteral("%1 日期格式不正确！").arg(f.caption));
        return d;
    }
    if (f.column.width > 0 && text.size() > f.column.width)
        throw BaseDataError(QStringLiteral("%1 不能超过%2个字符！").arg(f.caption).arg(f.column.width));
    return text;
}

// ---- writing records ----------------------------------------------------------------------

int BaseDataStore::addGroup(int classId, const QString& typedNumber, const QString& typedName) {
    const QString number = storableText(typedNumber), name = storableTrimmed(typedName);
    treeClass(classId);
    return kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
        checkCode(classId, number, name, 0);
        const Placement p = place(classId, number, 0);
        const int id = nextItemId();
        db_.exec(QStringLiteral(
                     "INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fParentid, fisDetail, "
                     "fDepth, fIsLock, fNBNumber, fShortNumber) VALUES (?, ?, ?, ?, ?, 0, ?, 0, ?, ?)"),
                 {id, number, name.trimmed(), classId, p.parentId, p.depth,
                  p.nbPrefix + QString::number(id) + u'.', p.shortNumber});
        tx.commit();
        return id;
    });
}

int BaseDataStore::addDetail(int classId, const QString& typedNumber, const QString& typedName,
                             const FieldValues& values) {
    const QString number = storableText(typedNumber), name = storableTrimmed(typedName);
    const ClassInfo c = treeClass(classId);
    return kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
        checkCode(classId, number, name, 0);
        const Placement p = place(classId, number, 0);
        columnValues(classId, values, true);  // bad values are refused before an id is taken
        const int id = nextItemId();
        db_.exec(QStringLiteral(
                     "INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fParentid, fisDetail, "
                     "fDepth, fIsLock, fNBNumber, fShortNumber) VALUES (?, ?, ?, ?, ?, 1, ?, 0, ?, ?)"),
                 {id, number, name.trimmed(), classId, p.parentId, p.depth,
                  p.nbPrefix + QString::number(id) + u'.', p.shortNumber});
        insertClassRow(c, id, number, name, values);
        tx.commit();
        return id;
    });
}

void BaseDataStore::insertClassRow(const ClassInfo& c, int id, const QString& number, const QString& name,
                                   const FieldValues& values) {
    const auto cols = columnValues(c.id, values, true);
    QStringList names{QStringLiteral("fitemid"), QStringLiteral("fnumber"), QStringLiteral("fname")};
    Params params{id, number, name.trimmed()};
    QStringList marks{QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?")};
    for (const auto& [col, v] : cols) {
        names << col;
        params.push_back(Value(v));
        marks << placeholder(v);
    }
    db_.exec(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(c.table, names.join(u','), marks.join(u',')),
        params);
}

void BaseDataStore::change(int itemId, const QString& typedNumber, const QString& typedName,
                           const FieldValues& values) {
    const QString number = storableText(typedNumber), name = storableTrimmed(typedName);
    kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
        const auto r = record(itemId);
        if (!r) throw BaseDataError(QStringLiteral("该资料已不存在！"));
        const ClassInfo c = treeClass(r->classId);
        checkCode(r->classId, number, name, itemId, r->number);
        Placement p;
        QString nb = r->nbNumber;
        int parentId = r->parentId, depth = r->depth;
        QString shortNumber = r->shortNumber;
        if (number != r->number) {
            const int members =
                db_.scalar(QStringLiteral("SELECT count(*) FROM tblItem WHERE fParentid = ?"), {itemId})
                    .toInt();
            if (!r->isDetail && members > 0)
                throw BaseDataError(QStringLiteral("类别 %1 下有下级资料，不能修改代码！").arg(r->number));
            p = place(r->classId, number, itemId);
            parentId = p.parentId;
            depth = p.depth;
            nb = p.nbPrefix + QString::number(itemId) + u'.';
            shortNumber = p.shortNumber;
        }
        db_.exec(QStringLiteral(
                     "UPDATE tblItem SET fNumber = ?, fName = ?, fParentid = ?, fDepth = ?, fNBNumber = ?, "
                     "fShortNumber = ? WHERE fitemid = ?"),
                 {number, name.trimmed(), parentId, depth, nb, shortNumber, itemId});
        if (r->isDetail) {
            const auto cols = columnValues(r->classId, values, false);
            QStringList sets{QStringLiteral("fnumber = ?"), QStringLiteral("fname = ?")};
            Params params{number, name.trimmed()};
            for (const auto& [col, v] : cols) {
                sets << (v.userType() == qMetaTypeId<Decimal>() ? col + QStringLiteral(" = round(?, 6)")
                                                                : col + QStringLiteral(" = ?"));
                params.push_back(Value(v));
            }
            params.push_back(itemId);
            const int n = db_.execAffected(QStringLiteral("UPDATE %1 SET %2 WHERE fitemid = ?")
                                               .arg(c.table, sets.join(QStringLiteral(", "))),
                                           params);
            if (n == 0) insertClassRow(c, itemId, number, name, values);  // a detail always has its row
        }
        tx.commit();
    });
}

void BaseDataStore::setLocked(int itemId, bool locked) {
    kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
        if (db_.execAffected(QStringLiteral("UPDATE tblItem SET fIsLock = ? WHERE fitemid = ?"),
                             {locked ? 1 : 0, itemId}) != 1)
            throw BaseDataError(QStringLiteral("该资料已不存在！"));
        tx.commit();
    });
}

void BaseDataStore::remove(int itemId) {
    kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
        const auto r = record(itemId);
        if (!r) throw BaseDataError(QStringLiteral("该资料已不存在！"));
        const ClassInfo c = treeClass(r->classId);
        const QString who = QStringLiteral("%1 %2").arg(r->number, r->name);
        if (!r->isDetail) {
            if (db_.scalar(QStringLiteral("SELECT count(*) FROM tblItem WHERE fParentid = ?"), {itemId})
                    .toInt() > 0)
                throw BaseDataError(QStringLiteral("类别 %1 下有下级资料，不能删除！").arg(who));
        } else {
            const QString use = usedBy(itemId);
            if (!use.isEmpty())
                throw BaseDataError(QStringLiteral("%1 已在%2中使用，不能删除！").arg(who, use));
            if (r->classId == kCustomers || r->classId == kSuppliers) {
                const int n = db_.scalar(QStringLiteral(
                                             "SELECT count(*) FROM %1 WHERE fitemid = ? AND (famount <> 0 OR "
                                             "fInitAmount <> 0)")
                                             .arg(c.table),
                                         {itemId})
                                  .toInt();
                if (n > 0)
                    throw BaseDataError(QStringLiteral("%1 尚有%2余额，不能删除！")
                                            .arg(who, r->classId == kCustomers ? QStringLiteral("应收款")
                                                                               : QStringLiteral("应付款")));
            }
            db_.exec(QStringLiteral("DELETE FROM %1 WHERE fitemid = ?").arg(c.table), {itemId});
        }
        db_.exec(QStringLiteral("DELETE FROM tblItem WHERE fitemid = ?"), {itemId});
        tx.commit();
    });
}

// ---- reading ------------------------------------------------------------------------------

Record BaseDataStore::recordOf(const QVariantList& row) {
    Record r;
    r.id = row.value(0).toInt();
    r.number = row.value(1).toString();
    r.name = row.value(2).toString();
    r.classId = row.value(3).toInt();
    r.parentId = row.value(4).toInt();
    r.isDetail = row.value(5).toInt() == 1;
    r.depth = row.value(6).toInt();
    r.locked = row.value(7).isNull() || row.value(7).toInt() != 0;
    r.nbNumber = row.value(8).toString();
    r.shortNumber = row.value(9).toString();
    return r;
}

Record BaseDataStore::readRecord(const kv::Rows& q) {
    QVariantList row;
    for (int i = 0; i < 10; ++i) row << q.value(i);
    return recordOf(row);
}

static const char* kRecordColumns =
    "fitemid, fNumber, fName, fitemclassid, fParentid, fisDetail, fDepth, fIsLock, fNBNumber, fShortNumber";

std::optional<Record> BaseDataStore::record(int itemId) {
    kv::Rows q = db_.exec(
        QStringLiteral("SELECT %1 FROM tblItem WHERE fitemid = ?").arg(QLatin1String(kRecordColumns)),
        {itemId});
    if (!q.next()) return std::nullopt;
    return readRecord(q);
}

FieldValues BaseDataStore::values(int itemId) {
    FieldValues out;
    const auto r = record(itemId);
    if (!r || !r->isDetail) return out;
    const ClassInfo c = treeClass(r->classId);
    const QList<FieldInfo> defs = fields(r->classId);
    if (defs.isEmpty()) return out;
    QStringList cols;
    for (const FieldInfo& f : defs) cols << f.fieldName;
    kv::Rows q = db_.exec(QStringLiteral("SELECT %1 FROM %2 WHERE fitemid = ?").arg(cols.join(u','), c.table),
                          {itemId});
    if (!q.next()) return out;
    for (int i = 0; i < defs.size(); ++i) {
        const FieldInfo& f = defs[i];
        QVariant v = q.value(i);
        if (f.isDecimal())
            v = v.isNull() ? QVariant() : QVariant(Decimal::fromVariant(v).toString());
        else if (f.isDate())
            v = v.isNull() ? QVariant() : QVariant(dateFromDb(v));
        out.insert(f.fieldName, v);
    }
    return out;
}

QList<Record> BaseDataStore::children(int classId, int parentId) {
    QList<Record> out;
    kv::Rows q = db_.exec(QStringLiteral("SELECT %1 FROM tblItem WHERE fitemclassid = ? AND fParentid = ? "
                                         "ORDER BY fNumber")
                              .arg(QLatin1String(kRecordColumns)),
                          {classId, parentId});
    while (q.next()) out << readRecord(q);
    return out;
}

QList<Record> BaseDataStore::groups(int classId) {
    QList<Record> out;
    kv::Rows q = db_.exec(QStringLiteral("SELECT %1 FROM tblItem WHERE fitemclassid = ? AND fisDetail = 0 "
                                         "ORDER BY fNumber")
                              .arg(QLatin1String(kRecordColumns)),
                          {classId});
    while (q.next()) out << readRecord(q);
    return out;
}

QList<Record> BaseDataStore::search(int classId, const QString& keyField, const QString& text, int groupId,
                                    bool unlockedOnly, int itemType) {
    return searchPage({classId, keyField, text, groupId, unlockedOnly, itemType}, {}, 0);
}

std::optional<QString> BaseDataStore::searchWhere(const DetailQuery& d, Params* params) {
    QString sql = QStringLiteral(" WHERE fitemclassid = ? AND fisDetail = 1");
    params->push_back(d.classId);
    if (d.unlockedOnly) sql += QStringLiteral(" AND fIsLock = 0");
    if (d.itemType != 0 && d.classId == kItems) {
        sql += QStringLiteral(" AND fitemid IN (SELECT fitemid FROM ICItem WHERE ftype = ?)");
        params->push_back(d.itemType);
    }
    if (d.groupId != 0) {
        const auto g = record(d.groupId);
        if (g) {
            sql += QStringLiteral(" AND fNBNumber LIKE ? ESCAPE '\\'");
            params->push_back(likeEscaped(g->nbNumber) + u'%');
        }
    }
    const QString t = d.text.trimmed();
    if (hasControlChars(t)) return std::nullopt;  // no code or name holds one
    if (!t.isEmpty()) {
        const QString col = keyColumn(d.keyField);
        // letters match whatever their case: SQLite's LIKE ignores it itself, PostgreSQL's compares
        // lower() with lower() (an index on lower(fNumber) takes a code's prefix)
        sql += db_.pick(QStringLiteral(" AND %1 LIKE ? ESCAPE '\\'"),
                        QStringLiteral(" AND lower(%1) LIKE lower(?) ESCAPE '\\'"))
                   .arg(col);
        params->push_back(col == QLatin1String("fName") ? u'%' + likeEscaped(t) + u'%'
                                                        : likeEscaped(t) + u'%');
    }
    return sql;
}

QList<Record> BaseDataStore::readSearch(const DetailQuery& d, const QString& bounds, Params bound,
                                        const QString& order) {
    Params params;
    const std::optional<QString> where = searchWhere(d, &params);
    if (!where) return {};
    for (Value& v : bound) params.push_back(std::move(v));
    QList<Record> out;
    kv::Rows q = db_.exec(
        QStringLiteral("SELECT %1 FROM tblItem").arg(QLatin1String(kRecordColumns)) + *where + bounds + order,
        params);
    while (q.next()) out << readRecord(q);
    return out;
}

// The conditions of a code range, its codes added to `bound`.
static QString rangeBounds(const CodeRange& range, Params* bound) {
    QString out;
    if (range.after) {
        out += QStringLiteral(" AND fNumber > ?");
        bound->push_back(*range.after);
    }
    if (range.before) {
        out += QStringLiteral(" AND fNumber < ?");
        bound->push_back(*range.before);
    }
    return out;
}

QList<Record> BaseDataStore::searchPage(const DetailQuery& d, const CodeRange& range, int limit, int skip) {
    Params bound;
    const QString bounds = rangeBounds(range, &bound);
    QString order = QStringLiteral(" ORDER BY fNumber");
    if (limit > 0) {
        order += QStringLiteral(" LIMIT ?");
        bound.push_back(limit);
    }
    if (skip > 0) {
        order += QStringLiteral(" OFFSET ?");
        bound.push_back(skip);
    }
    return readSearch(d, bounds, std::move(bound), order);
}

QList<Record> BaseDataStore::searchLastPage(const DetailQuery& d, const CodeRange& range, int limit) {
    Params bound;
    const QString bounds = rangeBounds(range, &bound);
    bound.push_back(limit);
    QList<Record> out =
        readSearch(d, bounds, std::move(bound), QStringLiteral(" ORDER BY fNumber DESC LIMIT ?"));
    std::reverse(out.begin(), out.end());
    return out;
}

int BaseDataStore::searchCount(const DetailQuery& d, const QString& below) {
    Params params;
    const std::optional<QString> where = searchWhere(d, &params);
    if (!where) return 0;
    QString sql = QStringLiteral("SELECT count(*) FROM tblItem") + *where;
    if (!below.isNull()) {
        sql += QStringLiteral(" AND fNumber < ?");
        params.push_back(below);
    }
    return db_.scalar(sql, params).toInt();
}

std::optional<Record> BaseDataStore::findDetail(int classId, const QString& keyField, const QString& text) {
    const QString t = text.trimmed();
    if (hasControlChars(t)) return std::nullopt;  // no code or name holds one
    const bool byCode = keyColumn(keyField) == QLatin1String("fNumber");
    // a code whatever the case of its letters, the exact one first; a name as it is stored
    kv::Rows q = db_.exec(
        QStringLiteral("SELECT %1 FROM tblItem WHERE fitemclassid = ? AND fisDetail = 1 AND fIsLock = 0 AND ")
                .arg(QLatin1String(kRecordColumns)) +
            (byCode ? QStringLiteral("lower(fNumber) = lower(?) ORDER BY CASE WHEN fNumber = ? THEN 0 ELSE 1 "
                                     "END, fNumber LIMIT 2")
                    : QStringLiteral("fName = ? ORDER BY fNumber LIMIT 2")),
        byCode ? Params{classId, t, t} : Params{classId, t});
    if (!q.next()) return std::nullopt;
    const Record r = readRecord(q);
    // a name shared by several records picks none, and so does a code that only differs in case from
    // several
    const bool another = q.next();
    if (!another || (byCode && r.number == t)) return r;
    return std::nullopt;
}

// ---- imports ------------------------------------------------------------------------------

QHash<QString, ColumnSpec> BaseDataStore::columnSpecs(const QString& table) {
    const QString key = table.toLower();
    if (specs_.contains(key)) return specs_.value(key);
    QHash<QString, ColumnSpec> out;
    static const QRegularExpression declared(
        QStringLiteral(R"(^\s*([A-Za-z ]+?)\s*(?:\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))?\s*$)"));
    auto kindOf = [](const QString& type) {
        const QString t = type.toLower();
        if (t.contains(QLatin1String("int"))) return ColumnSpec::Integer;
        if (t.contains(QLatin1String("char")) || t.contains(QLatin1String("text")) ||
            t.contains(QLatin1String("clob")))
            return ColumnSpec::Text;
        if (t.contains(QLatin1String("date")) || t.contains(QLatin1String("time"))) return ColumnSpec::Date;
        if (t.contains(QLatin1String("num")) || t.contains(QLatin1String("dec")) ||
            t.contains(QLatin1String("real")) || t.contains(QLatin1String("double")) ||
            t.contains(QLatin1String("float")))
            return ColumnSpec::Decimal;
        return ColumnSpec::Unknown;
    };
    if (db_.engine() == Engine::SQLite) {
        kv::Rows q = db_.exec(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table});
        while (q.next()) {
            ColumnSpec c;
            const auto m = declared.match(q.value(1).toString());
            c.kind = kindOf(m.hasMatch() ? m.captured(1) : q.value(1).toString());
            if (m.hasMatch() && !m.captured(2).isEmpty()) {
                if (c.kind == ColumnSpec::Text) c.width = m.captured(2).toInt();
                if (c.kind == ColumnSpec::Decimal)
                    c.integerDigits = m.captured(2).toInt() - m.captured(3).toInt();
            }
            out.insert(q.value(0).toString().toLower(), c);
        }
    } else {
        kv::Rows q = db_.exec(
            QStringLiteral(
                "SELECT column_name, data_type, character_maximum_length, numeric_precision, "
                "numeric_scale FROM information_schema.columns WHERE table_schema = current_schema() "
                "AND table_name = ?"),
            {key});
        while (q.next()) {
            ColumnSpec c;
            c.kind = kindOf(q.value(1).toString());
            if (c.kind == ColumnSpec::Text) c.width = q.value(2).toInt();
            if (c.kind == ColumnSpec::Decimal && !q.value(3).isNull())
                c.integerDigits = q.value(3).toInt() - q.value(4).toInt();
            out.insert(q.value(0).toString().toLower(), c);
        }
    }
    specs_.insert(key, out);
    return out;
}

QList<int> BaseDataStore::idsByName(const QString& linkType, int classId, const QString& name) {
    QList<int> out;
    if (linkType == QLatin1String("2")) {
        kv::Rows q = db_.exec(QStringLiteral("SELECT fitemid FROM tblMeasureUnit WHERE fNumber = ?"), {name});
        while (q.next()) out << q.value(0).toInt();
        return out;
    }
    kv::Rows q = db_.exec(
        linkType == QLatin1String("1")
            ? QStringLiteral("SELECT fitemid FROM tblSubType WHERE fitemclassid = ? AND fName = ?")
            : QStringLiteral(
                  "SELECT fitemid FROM tblItem WHERE fitemclassid = ? AND fisDetail = 1 AND fName = ?"),
        {classId, name});
    while (q.next()) out << q.value(0).toInt();
    return out;
}

std::optional<Record> BaseDataStore::recordByCode(int classId, const QString& number, bool group) {
    kv::Rows q =
        db_.exec(QStringLiteral("SELECT %1 FROM tblItem WHERE fitemclassid = ? AND fisDetail IN (0, 1) "
                                "AND lower(fNumber) = lower(?) ORDER BY CASE WHEN fNumber = ? THEN 0 "
                                "ELSE 1 END, CASE WHEN fisDetail = ? THEN 0 ELSE 1 END")
                     .arg(QLatin1String(kRecordColumns)),
                 {classId, number, number, group ? 0 : 1});
    QList<Record> found;
    while (q.next()) found << readRecord(q);
    if (found.isEmpty()) return std::nullopt;
    // the exact code, else the code of one spelling; several spellings name none
    if (found.first().number != number)
        for (const Record& r : std::as_const(found))
            if (r.number != found.first().number) return std::nullopt;
    return found.first();
}

int BaseDataStore::memberCount(int itemId) {
    return db_.scalar(QStringLiteral("SELECT count(*) FROM tblItem WHERE fParentid = ?"), {itemId}).toInt();
}

void ImportPlan::forget(const QString& number) {
    const auto it = codes_.constFind(codeKey(number));
    if (it == codes_.cend()) return;
    if (!it->parent.isEmpty() && members_.contains(it->parent)) --members_[it->parent];
    codes_.erase(it);
}

void ImportPlan::forgetStored() { stored_.clear(); }

const ImportPlan::Stored* ImportPlan::storedOf(const QString& number, bool group, bool* several) const {
    const auto it = stored_.constFind(codeKey(number));
    if (several) *several = false;
    if (it == stored_.cend()) return nullptr;
    const Stored* only = nullptr;
    int ofKind = 0;
    for (const Stored& st : *it) {
        if (st.isGroup != group) continue;
        if (st.number == number) return &st;
        only = &st;
        ++ofKind;
    }
    if (ofKind > 1) {
        if (several) *several = true;
        return nullptr;
    }
    return only;
}

FieldValues ImportPlan::values(const ImportRow& row) const {
    FieldValues out;
    for (int k = 0; fields_ && k < given_.size() && k < row.cells.size(); ++k)
        out.insert(fields_->at(given_[k]).fieldName, row.cells[k]);
    return out;
}

QStringList ImportPlan::columnNames() const {
    QStringList out;
    if (fields_)
        for (int i : given_) out << fields_->at(i).fieldName;
    return out;
}

namespace {
QString parentCode(const QString& number) {
    const int cut = number.lastIndexOf(u'.');
    return cut < 0 ? QString() : number.left(cut);
}

QString marks(qsizetype n, const QString& mark) {
    QStringList m;
    m.reserve(n);
    for (qsizetype i = 0; i < n; ++i) m << mark;
    return m.join(u',');
}

// The rows of one statement: a power of two up to `most`, so a few statement texts serve any count.
int batchRows(int left, int most) {
    int n = 1;
    while (n * 2 <= left && n * 2 <= most) n *= 2;
    return n;
}
}  // namespace

std::vector<QVariantList> BaseDataStore::selectIn(const QString& sql, const Params& head,
                                                  const QVariantList& keys, const QString& mark) {
    std::vector<QVariantList> out;
    // a few hundred keys a statement: longer lists cost more per key on PostgreSQL
    constexpr int most = 256;
    for (qsizetype at = 0; at < keys.size();) {
        const int left = int(keys.size() - at);
        int n = 8;
        while (n < left && n < most) n *= 2;
        const int take = std::min(left, n);
        Params params = head;
        // the last key again fills the list to its size; a repeated key finds nothing twice
        for (int i = 0; i < n; ++i) params.push_back(Value(keys[at + std::min(i, take - 1)]));
        if (db_.engine() == Engine::SQLite) {
            for (QVariantList& row : db_.select(sql.arg(marks(n, mark)), params))
                out.push_back(std::move(row));
        } else {
            // planned for its values each time: a plan kept for any keys scans the whole table
            kv::Rows q = db_.exec(sql.arg(marks(n, mark)), params);
            const int columns = q.record().count();
            while (q.next()) {
                QVariantList row;
                row.reserve(columns);
                for (int c = 0; c < columns; ++c) row << q.value(c);
                out.push_back(std::move(row));
            }
        }
        at += take;
    }
    return out;
}

void BaseDataStore::insertRows(const QString& head, const QString& rowMarks, int width,
                               const Params& values) {
    // SQLite looks each placeholder of a statement up by name when it prepares it, which grows
    // with the square of their number: a few hundred per statement
    const int most = std::max(1, 512 / width);
    const int rows = int(values.size()) / width;
    QHash<int, QString> texts;
    for (int at = 0; at < rows;) {
        const int n = batchRows(rows - at, most);
        QString& sql = texts[n];
        if (sql.isEmpty()) {
            QStringList m;
            for (int i = 0; i < n; ++i) m << rowMarks;
            sql = head + m.join(u',');
        }
        db_.execAffected(
            sql, Params(values.begin() + qsizetype(at) * width, values.begin() + qsizetype(at + n) * width));
        at += n;
    }
}

void BaseDataStore::prepareImport(ImportPlan& plan, const QStringList& givenFields) {
    if (!plan.class_) plan.class_ = treeClass(plan.classId_);
    if (!plan.fields_) plan.fields_ = fields(plan.classId_);
    plan.given_.clear();
    plan.cellOf_ = QList<int>(plan.fields_->size(), -1);
    for (const QString& name : givenFields) {
        int at = -1;
        for (int i = 0; i < plan.fields_->size() && at < 0; ++i)
            if (plan.fields_->at(i).fieldName.compare(name, Qt::CaseInsensitive) == 0) at = i;
        if (at < 0 || plan.cellOf_[at] >= 0)
            throw BaseDataError(QStringLiteral("基础资料类别 %1 没有字段 %2！").arg(plan.class_->name, name));
        plan.cellOf_[at] = int(plan.given_.size());
        plan.given_ << at;
    }
}

QVariantList BaseDataStore::importColumns(ImportPlan& plan, const ImportRow& row, bool forInsert) {
    if (!plan.fields_ || plan.cellOf_.size() != plan.fields_->size()) prepareImport(plan, {});
    const QList<FieldInfo>& defs = *plan.fields_;
    // a new record must pass every field's rules, those the row does not give as empty
    if (forInsert)
        for (int i = 0; i < defs.size(); ++i)
            if (plan.cellOf_[i] < 0) storedValue(plan.classId_, defs[i], QVariant(), &plan);
    QVariantList out;
    out.reserve(plan.given_.size());
    for (int k = 0; k < plan.given_.size(); ++k)
        out << storedValue(plan.classId_, defs[plan.given_[k]], row.cells.value(k), &plan);
    return out;
}

void BaseDataStore::readCodes(ImportPlan& plan, const QStringList& numbers) {
    QVariantList wanted;
    for (const QString& n : numbers)
        for (const QString& code : {n, parentCode(n)})
            // a code holding a control character is refused by its row's check; it stands nowhere
            if (!code.isEmpty() && !hasControlChars(code) && !plan.stored_.contains(codeKey(code))) {
                plan.stored_.insert(codeKey(code), {});
                wanted << code;
            }
    // the codes whatever the case of their letters; fisDetail is named so the look-up runs on the
    // index of lower(fNumber)
    const auto rows =
        selectIn(QStringLiteral("SELECT fitemid, fNumber, fisDetail, fDepth, fNBNumber FROM tblItem "
                                "WHERE fitemclassid = ? AND fisDetail IN (0, 1) AND lower(fNumber) IN "
                                "(%1)"),
                 {plan.classId_}, wanted, QStringLiteral("lower(?)"));
    for (const QVariantList& r : rows)
        plan.stored_[codeKey(r[1].toString())] << ImportPlan::Stored{
            r[0].toInt(), r[1].toString(), r[2].toInt() == 0, r[3].toInt(), r[4].toString()};
}

QHash<QString, QList<int>> BaseDataStore::idsByNames(ImportPlan& plan, const QString& linkType, int classId,
                                                     const QStringList& names) {
    QHash<QString, QList<int>> out;
    QSet<QString> seen;
    QVariantList wanted;
    for (const QString& n : names)
        if (!hasControlChars(n) && !seen.contains(n)) {  // no record is named so
            seen.insert(n);
            wanted << n;
        }
    const bool unit = linkType == QLatin1String("2");
    Params head;
    if (!unit) head.push_back(classId);
    // the kind is read, not asked for: so the look-up runs on the name index, not on the code
    // index through every detail of the class; a measuring unit is named by its code
    const auto rows = selectIn(
        unit ? QStringLiteral("SELECT fNumber, fitemid, 1 FROM tblMeasureUnit WHERE fNumber IN (%1)")
        : linkType == QLatin1String("1")
            ? QStringLiteral(
                  "SELECT fName, fitemid, 1 FROM tblSubType WHERE fitemclassid = ? AND fName IN (%1)")
            : QStringLiteral(
                  "SELECT fName, fitemid, fisDetail FROM tblItem WHERE fitemclassid = ? AND fName IN (%1)"),
        head, wanted);
    for (const QVariantList& r : rows) {
        if (r[2].toInt() != 1) continue;
        const int id = r[1].toInt();
        out[r[0].toString()] << id;
        plan.knownLinks_[linkType].insert(id);
    }
    return out;
}

QString BaseDataStore::checkImport(ImportPlan& plan, ImportRow& row, ImportAction* action) {
    try {
        if (!plan.class_) plan.class_ = treeClass(plan.classId_);
        const QString& number = row.number;
        if (const QString err = codeFormatError(number); !err.isEmpty()) return err;
        if (row.name.trimmed().isEmpty()) return QStringLiteral("名称不能为空！");
        if (hasControlChars(row.name.trimmed())) return controlCharsText(QStringLiteral("名称"));
        if (row.name.size() > 100) return QStringLiteral("名称不能超过100个字符！");
        const QString key = codeKey(number);
        const QString parent = parentCode(number);
        if (!plan.stored_.contains(key) || !plan.stored_.contains(codeKey(parent))) readCodes(plan, {number});

        // the code as the rows checked before leave it, else as stored, whatever the case of its
        // letters; the messages name the code that is there
        bool exists = false, existsAsGroup = false, fromStored = false, several = false;
        int storedId = 0;
        QString there = number;
        if (const auto c = plan.codes_.constFind(key); c != plan.codes_.cend()) {
            exists = true;
            existsAsGroup = c->isGroup;
            storedId = c->storedId;
            there = c->number;
        } else if (const QList<ImportPlan::Stored> all = plan.stored_.value(key); !all.isEmpty()) {
            exists = true;
            fromStored = true;
            // the record of the row's own kind is the one it meets first
            const ImportPlan::Stored* own = plan.storedOf(number, row.isGroup, &several);
            const ImportPlan::Stored* met =
                own || several ? own : plan.storedOf(number, !row.isGroup, &several);
            existsAsGroup = met ? met->isGroup : row.isGroup;
            storedId = met ? met->id : 0;
            there = met ? met->number : all.first().number;
        }
        const bool overwrite = plan.mode_ == ImportMode::Overwrite;
        if (row.isGroup) {
            if (exists && (!overwrite || !existsAsGroup || several))
                return there + QStringLiteral("已经存在");
        } else if (exists && (!overwrite || several)) {
            // several stored codes differ from it only in case: it names none of them to overwrite
            return there + QStringLiteral("代码已经存在");
        } else if (exists && existsAsGroup) {
            const int members = plan.members_.value(key) + (storedId != 0 ? memberCount(storedId) : 0);
            if (members > 0) return there + QStringLiteral("代码已经存在");
        }

        if (!parent.isEmpty()) {
            const auto c = plan.codes_.constFind(codeKey(parent));
            const bool placed = c != plan.codes_.cend() ? c->isGroup : plan.storedOf(parent, true) != nullptr;
            if (!placed) return parent + QStringLiteral("结点不存在!");
        }
        row.stored = row.isGroup ? QVariantList() : importColumns(plan, row, !exists || existsAsGroup);

        plan.codes_.insert(key, {row.isGroup, storedId, codeKey(parent), number});
        if (!parent.isEmpty()) ++plan.members_[codeKey(parent)];
        if (action)
            *action = !exists                                        ? ImportAction::Add
                      : fromStored && !row.isGroup && !existsAsGroup ? ImportAction::UpdateStoredDetail
                                                                     : ImportAction::Other;
        return {};
    } catch (const BaseDataError& e) {
        return e.text();
    }
}

void BaseDataStore::writeNewImportRows(ImportPlan& plan, const QList<ImportRow>& rows) {
    if (rows.isEmpty()) return;
    if (!plan.class_) plan.class_ = treeClass(plan.classId_);
    if (!plan.fields_ || plan.cellOf_.size() != plan.fields_->size()) prepareImport(plan, {});
    const ClassInfo c = *plan.class_;
    int attempt = 0;
    kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
        // the records a rolled-back attempt placed are gone: the groups are read again
        if (attempt++ > 0) plan.forgetStored();
        // the rows were checked before the transaction: a code another session placed since, in whatever
        // case, refuses them (the unique index would see the exact code only)
        holdCodes(plan.classId_);
        QVariantList codes;
        for (const ImportRow& row : rows) codes << row.number;
        const auto taken =
            selectIn(QStringLiteral("SELECT fNumber FROM tblItem WHERE fitemclassid = ? AND fisDetail "
                                    "IN (0, 1) AND lower(fNumber) IN (%1)"),
                     {plan.classId_}, codes, QStringLiteral("lower(?)"));
        if (!taken.empty())
            throw BaseDataError(
                QStringLiteral("代码 %1 已经存在，不能重复！").arg(taken.front()[0].toString()));
        // the ids in one step: the first as any record takes it, the rest by moving the counter on
        QList<int> ids{nextItemId()};
        if (rows.size() > 1) {
            const int last = db_.scalar(QStringLiteral("UPDATE tblMaxNum SET fmaxnum = fmaxnum + ? WHERE "
                                                       "lower(ftablename) = lower(?) RETURNING fmaxnum"),
                                        {int(rows.size() - 1), QStringLiteral("tblItem")})
                                 .toInt();
            for (int id = last - int(rows.size()) + 2; id <= last; ++id) ids << id;
        }
        const QString treeInsert = QStringLiteral(
            "INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fParentid, fisDetail, fDepth, "
            "fIsLock, "
            "fNBNumber, fShortNumber) VALUES ");
        const QString treeMarks = QStringLiteral("(?,?,?,?,?,?,?,?,?,?)");
        constexpr int kTreeWidth = 10;
        // every row gives the same fields: one column list for all; the others take their defaults
        const QStringList fieldNames = plan.columnNames();
        QStringList classMarks{QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?")};
        for (int i : plan.given_)
            classMarks << (plan.fields_->at(i).valueKind() == ColumnSpec::Decimal
                               ? QStringLiteral("round(?, 6)")
                               : QStringLiteral("?"));
        const QString classInsert =
            QStringLiteral("INSERT INTO %1 (fitemid, fnumber, fname%2%3) VALUES ")
                .arg(c.table, fieldNames.isEmpty() ? QString() : QStringLiteral(","), fieldNames.join(u','));
        const QString classRow = u'(' + classMarks.join(u',') + u')';
        const int classWidth = int(classMarks.size());

        Params tree, cls;
        tree.reserve(size_t(rows.size()) * kTreeWidth);
        for (int i = 0; i < rows.size(); ++i) {
            const ImportRow& row = rows[i];
            const int id = ids[i];
            const QString parent = parentCode(row.number);
            Placement pl;
            pl.shortNumber = row.number;
            if (!parent.isEmpty()) {
                if (const ImportPlan::Stored* st = plan.storedOf(parent, true)) {
                    pl.parentId = st->id;
                    pl.depth = st->depth + 1;
                    pl.nbPrefix = st->nb.isEmpty() ? QStringLiteral(".%1.").arg(st->id) : st->nb;
                    pl.shortNumber = row.number.mid(parent.size() + 1);
                } else {
                    insertRows(treeInsert, treeMarks, kTreeWidth, tree);  // the parent may stand among them
                    tree.clear();
                    pl = place(plan.classId_, row.number, 0);
                }
            }
            const QString nb = pl.nbPrefix + QString::number(id) + u'.';
            const QString name = row.name.trimmed();
            tree.push_back(id);
            tree.push_back(row.number);
            tree.push_back(name);
            tree.push_back(plan.classId_);
            tree.push_back(pl.parentId);
            tree.push_back(row.isGroup ? 0 : 1);
            tree.push_back(pl.depth);
            tree.push_back(0);
            tree.push_back(nb);
            tree.push_back(pl.shortNumber);
            // later rows of the sheet find it without asking the database
            plan.stored_[codeKey(row.number)]
                << ImportPlan::Stored{id, row.number, row.isGroup, pl.depth, nb};
            if (!row.isGroup) {
                const QVariantList stored =
                    row.stored.size() == fieldNames.size() ? row.stored : importColumns(plan, row, true);
                cls.push_back(id);
                cls.push_back(row.number);
                cls.push_back(name);
                for (const QVariant& v : stored) cls.push_back(Value(v));
            }
        }
        insertRows(treeInsert, treeMarks, kTreeWidth, tree);
        insertRows(classInsert, classRow, classWidth, cls);
        tx.commit();
    });
}

int BaseDataStore::writeImport(const ImportPlan& plan, const ImportRow& row) {
    const int classId = plan.classId_;
    const ClassInfo c = treeClass(classId);
    const FieldValues values = plan.values(row);
    return kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
        const auto r = plan.mode_ == ImportMode::Overwrite ? recordByCode(classId, row.number, row.isGroup)
                                                           : std::nullopt;
        int id = 0;
        if (!r) {
            id = row.isGroup ? addGroup(classId, row.number, row.name)
                             : addDetail(classId, row.number, row.name, values);
        } else if (row.isGroup) {
            if (r->isDetail) throw BaseDataError(row.number + QStringLiteral("已经存在"));
            id = r->id;
            if (r->name != row.name.trimmed() || r->locked)
                db_.exec(QStringLiteral("UPDATE tblItem SET fName = ?, fIsLock = 0 WHERE fitemid = ?"),
                         {row.name.trimmed(), id});
        } else if (r->isDetail) {
            id = r->id;
            overwriteDetail(c, *r, row.name, values);
        } else {
            // a group without members becomes a detail under the same id
            if (memberCount(r->id) > 0) throw BaseDataError(row.number + QStringLiteral("代码已经存在"));
            id = r->id;
            db_.exec(
                QStringLiteral("UPDATE tblItem SET fisDetail = 1, fName = ?, fIsLock = 0 WHERE fitemid = ?"),
                {row.name.trimmed(), id});
            insertClassRow(c, id, r->number, row.name, values);
        }
        tx.commit();
        return id;
    });
}

void BaseDataStore::overwriteDetail(const ClassInfo& c, const Record& r, const QString& name,
                                    const FieldValues& values) {
    const auto cols = columnValues(c.id, values, false);
    QStringList names{QStringLiteral("fname")};
    for (const auto& [col, v] : cols) names << col;
    kv::Rows q = db_.exec(
        QStringLiteral("SELECT %1 FROM %2 WHERE fitemid = ?").arg(names.join(u','), c.table), {r.id});
    QVariantList stored;
    const bool has = q.next();
    for (int i = 0; has && i < names.size(); ++i) stored << q.value(i);
    updateDetail(
        c, r, name, [&] { return values; }, cols, has ? &stored : nullptr);
}

// Writes what differs between a stored detail and its row: the tree's name (unlocking it), then
// the class-table columns the row gives. `stored` holds the class row's fname and those columns
// as read; null when the detail has no class row, which is then written.
void BaseDataStore::updateDetail(const ClassInfo& c, const Record& r, const QString& rowName,
                                 const std::function<FieldValues()>& values,
                                 const QList<QPair<QString, QVariant>>& cols, const QVariantList* stored) {
    const QString name = rowName.trimmed();
    if (r.name != name || r.locked)
        db_.execAffected(QStringLiteral("UPDATE tblItem SET fName = ?, fIsLock = 0 WHERE fitemid = ?"),
                         {name, r.id});
    if (!stored) {
        insertClassRow(c, r.id, r.number, name, values());  // a detail always has its row
        return;
    }
    QStringList sets;
    Params params;
    if (stored->value(0).toString() != name) {
        sets << QStringLiteral("fname = ?");
        params.push_back(name);
    }
    for (int i = 0; i < cols.size(); ++i) {
        const auto& [col, v] = cols[i];
        if (sameValue(stored->value(i + 1), v)) continue;
        sets << col + QStringLiteral(" = ") + placeholder(v);
        params.push_back(Value(v));
    }
    if (sets.isEmpty()) return;
    params.push_back(r.id);
    db_.execAffected(
        QStringLiteral("UPDATE %1 SET %2 WHERE fitemid = ?").arg(c.table, sets.join(QStringLiteral(", "))),
        params);
}

void BaseDataStore::updateStoredImportRows(ImportPlan& plan, const QList<ImportRow>& rows) {
    if (rows.isEmpty()) return;
    if (!plan.class_) plan.class_ = treeClass(plan.classId_);
    if (!plan.fields_ || plan.cellOf_.size() != plan.fields_->size()) prepareImport(plan, {});
    const ClassInfo c = *plan.class_;
    const QStringList given = plan.columnNames();
    kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
        QVariantList ids;
        for (const ImportRow& row : rows) ids << plan.codes_.value(codeKey(row.number)).storedId;
        // each record with its class row as stored, read again inside the transaction
        QStringList columns;
        for (const QString& col : QString::fromLatin1(kRecordColumns).split(QStringLiteral(", ")))
            columns << QStringLiteral("t.") + col;
        columns << QStringLiteral("c.fitemid") << QStringLiteral("c.fname");
        for (const QString& col : given) columns << QStringLiteral("c.") + col;
        constexpr int kRecordWidth = 10;
        QHash<int, Record> records;
        QHash<int, QVariantList> stored;
        for (QVariantList& r :
             selectIn(QStringLiteral(
                          "SELECT %1 FROM tblItem t LEFT JOIN %2 c ON c.fitemid = t.fitemid WHERE t.fitemid "
                          "IN (%3)")
                          .arg(columns.join(QStringLiteral(", ")), c.table, QStringLiteral("%1")),
                      {}, ids)) {
            const Record rec = recordOf(r);
            records.insert(rec.id, rec);
            if (!r[kRecordWidth].isNull()) stored.insert(rec.id, r.mid(kRecordWidth + 1));
        }
        for (int i = 0; i < rows.size(); ++i) {
            const ImportRow& row = rows[i];
            const auto r = records.constFind(ids[i].toInt());
            if (r == records.cend() || !r->isDetail || codeKey(r->number) != codeKey(row.number))
                throw BaseDataError(QStringLiteral("该资料已不存在！"));  // changed meanwhile: row by row
            const QVariantList values =
                row.stored.size() == given.size() ? row.stored : importColumns(plan, row, false);
            QList<QPair<QString, QVariant>> cols;
            cols.reserve(given.size());
            for (int k = 0; k < given.size(); ++k) cols << qMakePair(given[k], values[k]);
            const auto it = stored.constFind(r->id);
            updateDetail(
                c, *r, row.name, [&] { return plan.values(row); }, cols,
                it == stored.cend() ? nullptr : &*it);
        }
        tx.commit();
    });
}

// ---- used records -------------------------------------------------------------------------

void BaseDataStore::addUsageTables(const QList<UsageTable>& tables) { registry() += tables; }

QList<UsageTable> BaseDataStore::usageTables() { return registry(); }

QStringList BaseDataStore::columnsOf(const QString& table) {
    QStringList out;
    kv::Rows q = db_.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table));
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) out << rec.fieldName(i).toLower();
    return out;
}

QString BaseDataStore::usedBy(int itemId) {
    for (const UsageTable& u : registry()) {
        if (!isPlainIdentifier(u.table) || !db_.hasTable(u.table)) continue;
        const QStringList have = columnsOf(u.table);
        QStringList columns = u.columns;
        if (!u.layoutKinds.isEmpty() && db_.hasTable(QStringLiteral("tblBillInfo"))) {
            // the look-up fields of the kinds' layouts, the designer's user fields among them
            QStringList marks;
            Params kinds;
            for (int k : u.layoutKinds) {
                marks << QStringLiteral("?");
                kinds.push_back(k);
            }
            const QString sql =
                u.layoutLines ? QStringLiteral(
                                    "SELECT DISTINCT FFieldName FROM tblBillInfoEntry WHERE fColId <> 0 AND "
                                    "fIsInsert = 1 AND fTypeId IN (%1)")
                              : QStringLiteral(
                                    "SELECT DISTINCT fFieldName FROM tblBillInfo WHERE fItemClassId <> 0 AND "
                                    "FFieldType IN (1, 2) AND fTypeId IN (%1)");
            kv::Rows q = db_.exec(sql.arg(marks.join(QStringLiteral(", "))), kinds);
            while (q.next()) {
                const QString col = q.value(0).toString().trimmed();
                if (!columns.contains(col, Qt::CaseInsensitive)) columns << col;
            }
        }
        for (const QString& col : columns) {
            if (!isPlainIdentifier(col) || !have.contains(col.toLower())) continue;
            kv::Rows q =
                db_.exec(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(u.table, col), {itemId});
            if (q.next()) return u.caption;
        }
    }
    return {};
}

// ---- list classes -------------------------------------------------------------------------

std::optional<Record> BaseDataStore::listEntry(int entryId) {
    kv::Rows q = db_.exec(
        QStringLiteral("SELECT fitemid, fNumber, fName, fitemclassid FROM tblSubType WHERE fitemid = ?"),
        {entryId});
    if (!q.next()) return std::nullopt;
    Record r;
    r.id = q.value(0).toInt();
    r.number = q.value(1).toString();
    r.name = q.value(2).toString();
    r.classId = q.value(3).toInt();
    r.locked = false;
    r.shortNumber = r.number;
    return r;
}

QList<Record> BaseDataStore::listEntries(int classId) {
    QList<Record> out;
    kv::Rows q = db_.exec(
        QStringLiteral("SELECT fitemid FROM tblSubType WHERE fitemclassid = ? ORDER BY fNumber"), {classId});
    QList<int> ids;
    while (q.next()) ids << q.value(0).toInt();
    for (int id : ids)
        if (auto r = listEntry(id)) out << *r;
    return out;
}

static void checkListEntry(Database& db, int classId, const QString& number, const QString& name,
                           int selfId) {
    if (number.trimmed().isEmpty()) throw BaseDataError(QStringLiteral("代码不能为空！"));
    if (name.trimmed().isEmpty()) throw BaseDataError(QStringLiteral("名称不能为空！"));
    if (hasControlChars(number.trimmed())) throw BaseDataError(controlCharsText(QStringLiteral("代码")));
    if (hasControlChars(name.trimmed())) throw BaseDataError(controlCharsText(QStringLiteral("名称")));
    if (number.trimmed().size() > 50 || name.trimmed().size() > 50)
        throw BaseDataError(QStringLiteral("代码和名称不能超过50个字符！"));
    // one code, one entry, whatever the case of its letters
    const std::vector<QVariantList> taken = db.select(
        QStringLiteral(
            "SELECT fNumber FROM tblSubType WHERE fitemclassid = ? AND lower(fNumber) = lower(?) AND "
            "fitemid <> ? ORDER BY CASE WHEN fNumber = ? THEN 0 ELSE 1 END LIMIT 1"),
        {classId, number.trimmed(), selfId, number.trimmed()});
    if (!taken.empty())
        throw BaseDataError(QStringLiteral("代码 %1 已经存在，不能重复！").arg(taken[0][0].toString()));
    if (db.scalar(
              QStringLiteral(
                  "SELECT count(*) FROM tblSubType WHERE fitemclassid = ? AND fName = ? AND fitemid <> ?"),
              {classId, name.trimmed(), selfId})
            .toInt() > 0)
        throw BaseDataError(QStringLiteral("名称 %1 已经存在，不能重复！").arg(name.trimmed()));
}

int BaseDataStore::addListEntry(int classId, const QString& typedNumber, const QString& typedName) {
    const QString number = storableTrimmed(typedNumber), name = storableTrimmed(typedName);
    const auto c = classInfo(classId);
    if (!c || c->isTree()) throw BaseDataError(QStringLiteral("其它资料类别 %1 不存在！").arg(classId));
    return kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
        holdCodes(classId);
        checkListEntry(db_, classId, number, name, 0);
        const int id = nextItemId();
        db_.exec(QStringLiteral(
                     "INSERT INTO tblSubType (fitemid, fNumber, fName, fitemclassid) VALUES (?, ?, ?, ?)"),
                 {id, number.trimmed(), name.trimmed(), classId});
        tx.commit();
        return id;
    });
}

void BaseDataStore::changeListEntry(int entryId, const QString& typedNumber, const QString& typedName) {
    const QString number = storableTrimmed(typedNumber), name = storableTrimmed(typedName);
    kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
        const auto r = listEntry(entryId);
        if (!r) throw BaseDataError(QStringLiteral("该资料已不存在！"));
        holdCodes(r->classId);
        checkListEntry(db_, r->classId, number, name, entryId);
        db_.exec(QStringLiteral("UPDATE tblSubType SET fNumber = ?, fName = ? WHERE fitemid = ?"),
                 {number.trimmed(), name.trimmed(), entryId});
        tx.commit();
    });
}

void BaseDataStore::removeListEntry(int entryId) {
    kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
        const auto r = listEntry(entryId);
        if (!r) throw BaseDataError(QStringLiteral("该资料已不存在！"));
        const QString use = usedBy(entryId);
        if (!use.isEmpty())
            throw BaseDataError(
                QStringLiteral("%1 %2 已在%3中使用，不能删除！").arg(r->number, r->name, use));
        db_.exec(QStringLiteral("DELETE FROM tblSubType WHERE fitemid = ?"), {entryId});
        tx.commit();
    });
}

int BaseDataStore::addListClass(const QString& name) {
    const QString n = storableTrimmed(name);
    if (n.isEmpty()) throw BaseDataError(QStringLiteral("类别名称不能为空！"));
    if (hasControlChars(n)) throw BaseDataError(controlCharsText(QStringLiteral("类别名称")));
    if (n.size() > 50) throw BaseDataError(QStringLiteral("类别名称不能超过50个字符！"));
    return kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
        if (db_.scalar(QStringLiteral("SELECT count(*) FROM tblItemClass WHERE fItemName = ?"), {n}).toInt() >
            0)
            throw BaseDataError(QStringLiteral("类别 %1 已经存在！").arg(n));
        // user classes from 100 on, below the import's pseudo-classes 9001/9002
        const int id = std::max(
            100,
            db_
                    .scalar(QStringLiteral(
                        "SELECT coalesce(max(fitemclassid), 0) FROM tblItemClass WHERE fitemclassid < 9000"))
                    .toInt() +
                1);
        if (id >= 9000) throw BaseDataError(QStringLiteral("类别数已满！"));
        db_.exec(QStringLiteral(
                     "INSERT INTO tblItemClass (fitemclassid, fItemName, fItemTable, fItemType, fviewname) "
                     "VALUES (?, ?, 'tblSubType', '1', '')"),
                 {id, n});
        tx.commit();
        return id;
    });
}

void BaseDataStore::renameClass(int classId, const QString& name) {
    const QString n = storableTrimmed(name);
    if (n.isEmpty()) throw BaseDataError(QStringLiteral("类别名称不能为空！"));
    if (hasControlChars(n)) throw BaseDataError(controlCharsText(QStringLiteral("类别名称")));
    if (n.size() > 50) throw BaseDataError(QStringLiteral("类别名称不能超过50个字符！"));
    kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
        if (db_.scalar(QStringLiteral(
                           "SELECT count(*) FROM tblItemClass WHERE fItemName = ? AND fitemclassid <> ?"),
                       {n, classId})
                .toInt() > 0)
            throw BaseDataError(QStringLiteral("类别 %1 已经存在！").arg(n));
        if (db_.execAffected(QStringLiteral("UPDATE tblItemClass SET fItemName = ? WHERE fitemclassid = ?"),
                             {n, classId}) != 1)
            throw BaseDataError(QStringLiteral("该类别已不存在！"));
        tx.commit();
    });
}

void BaseDataStore::removeListClass(int classId) {
    kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
        const auto c = classInfo(classId);
        if (!c) throw BaseDataError(QStringLiteral("该类别已不存在！"));
        if (c->isTree()) throw BaseDataError(QStringLiteral("系统类别 %1 不能删除！").arg(c->name));
        if (db_.scalar(QStringLiteral("SELECT count(*) FROM tblSubType WHERE fitemclassid = ?"), {classId})
                .toInt() > 0)
            throw BaseDataError(QStringLiteral("类别 %1 下有资料，不能删除！").arg(c->name));
        db_.exec(QStringLiteral("DELETE FROM tblItemClass WHERE fitemclassid = ?"), {classId});
        tx.commit();
    });
}

// ---- picked items -------------------------------------------------------------------------

QString ItemInputBuffer::sessionKey() {
    static const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return key;
}

void ItemInputBuffer::replace(Database& db, int userId, const QList<ItemInputRow>& rows) {
    kv::inRetriedTransaction(db, [&](JoiningTransaction& tx) {
        db.exec(QStringLiteral("DELETE FROM tblItemInput WHERE fsessionid = ?"), {sessionKey()});
        int entry = 0;
        for (const ItemInputRow& r : rows)
            db.exec(
                QStringLiteral(
                    "INSERT INTO tblItemInput (fsessionid, fuserid, fEntryId, fitemid, fqty, fZS, fWeight, "
                    "fstockid, funitid) VALUES (?, ?, ?, ?, round(?, 6), round(?, 6), round(?, 6), ?, ?)"),
                {sessionKey(), userId, ++entry, r.itemId, r.qty, r.zs, r.weight, r.stockId, r.unitId});
        tx.commit();
    });
}

QList<ItemInputRow> ItemInputBuffer::read(Database& db) {
    QList<ItemInputRow> out;
    kv::Rows q =
        db.exec(QStringLiteral("SELECT fitemid, fqty, fZS, fWeight, fstockid, funitid FROM tblItemInput "
                               "WHERE fsessionid = ? ORDER BY fEntryId"),
                {sessionKey()});
    while (q.next())
        out << ItemInputRow{q.value(0).toInt(), decimalAt(q, 1),    decimalAt(q, 2),
                            decimalAt(q, 3),    q.value(4).toInt(), q.value(5).toInt()};
    return out;
}

void ItemInputBuffer::clear(Database& db) {
    db.exec(QStringLiteral("DELETE FROM tblItemInput WHERE fsessionid = ?"), {sessionKey()});
}

}  // namespace kv::basedata
