/*
 * Keeps the measuring units of tblMeasureUnit and guards the factor by which quantities are
 * converted. Each write runs in a retried transaction that takes the maintenance lock first, then
 * locks the stored row if the unit already exists, and only then runs the checks it needs before
 * writing and committing. The order matters, since the checks are plain reads whose answers hold
 * only while the locks are kept. Lookups by id or code and the full list take no such lock.
 */
#include "basedata/measureunits.h"

#include "common/rows.h"
#include "common/textcheck.h"
#include "common/transaction.h"

namespace kv::basedata {

namespace {

// A column that may hold a unit's id, with the caption a refusal shows for it.
struct UnitUser {
    const char* table;
    const char* column;
    const char* caption;
    bool holdsStock;  // its quantities are converted by the unit's factor
};

// Ordered so that the message names the closest user first.
const UnitUser kUsers[] = {
    {"ICItem", "fUnitId", "物料", false},
    {"ICItem", "fUnitId1", "物料", false},
    {"ICItem", "fUnitId2", "物料", false},
    {"tblTimeStock", "funitid", "即时库存", true},
    {"tblStockBal", "funitid", "期间库存余额", true},
    {"icstockbillentry", "funitid", "库存单据", true},
    {"icorderbillentry", "funitid", "订单", false},
    {"ICNoticeBillentry", "funitid", "发货通知单", false},
    {"ICSaleentry", "funitid", "销售发票", false},
};

// readUnit takes these columns by position, so the two must change together. A NULL default flag
// reads as 0.
constexpr const char* kColumns = "fitemid, fNumber, fName, fXS, coalesce(fisDefault, 0)";

// The unit with its code and name as they are stored: trimmed and storable.
MeasureUnit storedForm(const MeasureUnit& typed) {
    MeasureUnit u = typed;
    u.number = storableTrimmed(typed.number);
    u.name = storableTrimmed(typed.name);
    return u;
}

MeasureUnit readUnit(const kv::Rows& q) {
    MeasureUnit u;
    u.id = q.value(0).toInt();
    u.number = q.value(1).toString();
    u.name = q.value(2).toString();
    u.factor = Decimal::fromVariant(q.value(3));
    u.isDefault = q.value(4).toInt() != 0;
    return u;
}

}  // namespace

QList<MeasureUnit> MeasureUnitStore::list() {
    QList<MeasureUnit> out;
    kv::Rows q = db_.exec(QStringLiteral("SELECT %1 FROM tblMeasureUnit ORDER BY fNumber, fitemid")
                              .arg(QLatin1String(kColumns)));
    while (q.next()) out << readUnit(q);
    return out;
}

std::optional<MeasureUnit> MeasureUnitStore::unit(int id) {
    kv::Rows q = db_.exec(
        QStringLiteral("SELECT %1 FROM tblMeasureUnit WHERE fitemid = ?").arg(QLatin1String(kColumns)), {id});
    if (!q.next()) return std::nullopt;
    return readUnit(q);
}

std::optional<MeasureUnit> MeasureUnitStore::byNumber(const QString& number) {
    kv::Rows q = db_.exec(
        QStringLiteral("SELECT %1 FROM tblMeasureUnit WHERE fNumber = ?").arg(QLatin1String(kColumns)),
        {number.trimmed()});
    if (!q.next()) return std::nullopt;
    return readUnit(q);
}

void MeasureUnitStore::lockMaintenance() {
    // This mode conflicts with itself and with other writers' table locks, but lets plain reads
    // and row locks through. Held until the transaction ends, it keeps two sessions from both
    // counting no duplicate and then storing the same code.
    if (db_.engine() == Engine::PostgreSQL)
        db_.exec(QStringLiteral("LOCK TABLE tblMeasureUnit IN SHARE ROW EXCLUSIVE MODE"));
}

std::optional<MeasureUnit> MeasureUnitStore::lockUnit(int id) {
    // SQLite has no FOR UPDATE, so the suffix is empty there; on PostgreSQL the row stays locked
    // until the transaction ends.
    kv::Rows q = db_.exec(
        QStringLiteral("SELECT %1 FROM tblMeasureUnit WHERE fitemid = ?").arg(QLatin1String(kColumns)) +
            db_.pick(QString(), QStringLiteral(" FOR UPDATE")),
        {id});
    if (!q.next()) return std::nullopt;
    return readUnit(q);
}

Decimal MeasureUnitStore::parseFactor(const QString& text) {
    Decimal d;
    if (!Decimal::tryParse(text.trimmed(), &d) || d <= Decimal())
        throw BaseDataError(QStringLiteral("换算系数必须是大于0的数字！"));
    return d;
}

void MeasureUnitStore::check(const MeasureUnit& u) {
    const QString number = u.number.trimmed(), name = u.name.trimmed();
    if (number.isEmpty()) throw BaseDataError(QStringLiteral("计量单位代码不能为空！"));
    if (name.isEmpty()) throw BaseDataError(QStringLiteral("计量单位名称不能为空！"));
    if (hasControlChars(number)) throw BaseDataError(controlCharsText(QStringLiteral("代码")));
    if (hasControlChars(name)) throw BaseDataError(controlCharsText(QStringLiteral("名称")));
    if (number.size() > 50 || name.size() > 50)
        throw BaseDataError(QStringLiteral("代码和名称不能超过50个字符！"));
    // Tested here too, because a unit need not have got its factor from parseFactor.
    if (u.factor.isOverflow() || u.factor <= Decimal())
        throw BaseDataError(QStringLiteral("换算系数必须是大于0的数字！"));
    if (db_.scalar(QStringLiteral("SELECT count(*) FROM tblMeasureUnit WHERE fNumber = ? AND fitemid <> ?"),
                   {number, u.id})
            .toInt() > 0)
        throw BaseDataError(QStringLiteral("计量单位代码 %1 已经存在，不能重复！").arg(number));
    if (db_.scalar(QStringLiteral("SELECT count(*) FROM tblMeasureUnit WHERE fName = ? AND fitemid <> ?"),
                   {name, u.id})
            .toInt() > 0)
        throw BaseDataError(QStringLiteral("计量单位名称 %1 已经存在，不能重复！").arg(name));
}

// Walks kUsers in order and stops at the first hit, so the order decides the caption. A unit found
// only in ICItem and icstockbillentry gives 物料 for a delete, but 库存单据 with stockOnly set, which
// skips ICItem.
QString MeasureUnitStore::usedBy(int id, bool stockOnly) {
    for (const UnitUser& user : kUsers) {
        if (stockOnly && !user.holdsStock) continue;
        const QString table = QLatin1String(user.table), column = QLatin1String(user.column);
        // A table or column this database lacks is passed over, as querying it would fail. The
        // column name is lowered for the lookup: fUnitId1 is sought as funitid1.
        if (!db_.hasTable(table) || !db_.columnsOf(table).contains(column.toLower())) continue;
        const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table, column) +
                            db_.pick(QStringLiteral(" LIMIT 1"), QStringLiteral(" LIMIT 1"));
        if (db_.scalar(sql, {id}).isValid()) return QString::fromUtf8(user.caption);
    }
    return {};
}

int MeasureUnitStore::add(const MeasureUnit& typed) {
    const MeasureUnit u = storedForm(typed);
    return kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
        lockMaintenance();
        check(u);
        // Units draw from the base-data counter. The store is built on the same db_, so the draw
        // joins this transaction.
        const int id = BaseDataStore(db_).nextItemId();
        db_.exec(QStringLiteral("INSERT INTO tblMeasureUnit (fitemid, fNumber, fName, fXS, fisDefault) "
                                "VALUES (?, ?, ?, ?, ?)"),
                 {id, u.number.trimmed(), u.name.trimmed(), u.factor, u.isDefault ? 1 : 0});
        tx.commit();
        return id;
    });
}

void MeasureUnitStore::change(const MeasureUnit& typed) {
    const MeasureUnit u = storedForm(typed);
    kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
        lockMaintenance();
        const auto stored = lockUnit(u.id);
        if (!stored) throw BaseDataError(QStringLiteral("该计量单位已不存在！"));
        check(u);
        // Ten boxes at factor 12 are 120 base units; factor 24 would turn the same stored ten into
        // 240. Orders, notices and invoices do not stand in the way, as only holdsStock users are
        // asked here.
        if (u.factor != stored->factor) {
            const QString use = usedBy(u.id, true);
            if (!use.isEmpty())
                throw BaseDataError(
                    QStringLiteral("计量单位 %1 已在%2中使用，不能修改换算系数！").arg(stored->name, use));
        }
        db_.exec(QStringLiteral("UPDATE tblMeasureUnit SET fNumber = ?, fName = ?, fXS = ?, fisDefault = ? "
                                "WHERE fitemid = ?"),
                 {u.number.trimmed(), u.name.trimmed(), u.factor, u.isDefault ? 1 : 0, u.id});
        tx.commit();
    });
}

void MeasureUnitStore::remove(int id) {
    kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
        lockMaintenance();
        const auto stored = lockUnit(id);
        if (!stored) throw BaseDataError(QStringLiteral("该计量单位已不存在！"));
        // Every user in kUsers counts here, stock or not, since rows holding the deleted id would
        // be left without a unit.
        const QString use = usedBy(id, false);
        if (!use.isEmpty())
            throw BaseDataError(
                QStringLiteral("计量单位 %1 已在%2中使用，不能删除！").arg(stored->name, use));
        db_.exec(QStringLiteral("DELETE FROM tblMeasureUnit WHERE fitemid = ?"), {id});
        tx.commit();
    });
}

}  // namespace kv::basedata
