#include "bills/framework/billsave.h"

#include <QSet>
#include <optional>

#include "bills/framework/savesteps.h"
#include "common/counters.h"

namespace bills {

using kv::Decimal;

namespace columns {

bool isNumericValue(const kv::Value& v) { return v.v.metaType() == QMetaType::fromType<kv::Decimal>(); }

QString markOf(const kv::Value& v) {
    return isNumericValue(v) ? QStringLiteral("round(?, 6)") : QStringLiteral("?");
}

// Names are plain identifiers (checkColumns), so ASCII letters are all that fold; anything else is left
// to QString.
bool sameName(QStringView a, QStringView b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y) continue;
        if (x > 0x7f || y > 0x7f) return a.compare(b, Qt::CaseInsensitive) == 0;
        const char16_t lower = x | 0x20;
        if (lower != (y | 0x20) || lower < u'a' || lower > u'z') return false;
    }
    return true;
}

const kv::Value* find(const QList<ColumnValue>& cols, QStringView name) {
    for (const auto& c : cols)
        if (sameName(c.first, name)) return &c.second;
    return nullptr;
}

qint64 wholeOf(const kv::Value* v, qint64 absent) { return v ? v->v.toLongLong() : absent; }
QString textOf(const kv::Value* v) { return v && !v->v.isNull() ? v->v.toString() : QStringLiteral(""); }
Decimal decimalOf(const kv::Value* v) { return v ? Decimal::fromVariant(v->v) : Decimal(); }

}  // namespace columns

using namespace columns;

namespace {

// `seen`: names found plain already (the lines of a bill mostly repeat their columns).
void checkColumns(const QList<ColumnValue>& cols, QSet<QString>* seen = nullptr) {
    for (const auto& c : cols) {
        if (seen && seen->contains(c.first)) continue;
        if (!kv::isPlainIdentifier(c.first))
            throw kv::DbError(kv::DbErrorKind::Statement, QStringLiteral("无效的字段名: %1").arg(c.first));
        if (seen) seen->insert(c.first);
    }
}

// A line whose computed figures would not fit: a value that overflowed already, an amount from a
// measure and a price, or a discounted amount. Refused whatever amount the caller computed for it.
bool computedOverflow(const QList<ColumnValue>& cols) {
    for (const auto& c : cols)
        if (isNumericValue(c.second) && c.second.v.value<Decimal>().isOverflow()) return true;
    auto product = [&](QStringView a, QStringView b) {
        const kv::Value* x = find(cols, a);
        const kv::Value* y = x ? find(cols, b) : nullptr;
        return y && (decimalOf(x) * decimalOf(y)).isOverflow();
    };
    for (const QStringView measure : {u"fweight", u"fqty2"})
        for (const QStringView price : {u"fprice", u"fTaxPrice"})
            if (product(measure, price)) return true;
    return product(u"fdiscount", u"famountTax");
}

// The running totals other kinds keep on this kind's lines (fInQty, fOutQty, ...): a change keeps
// them on every line that keeps its identifier.
QStringList keptTotals(kv::Database& db, const BillKindDef& kind) {
    QStringList wanted;
    for (const BillKindDef& k : allBillKinds())
        for (const SourceLink& s : k.sources) {
            if (s.sourceLineTable.compare(kind.lineTable, Qt::CaseInsensitive) != 0) continue;
            for (const QString& f : {s.qtyTotalField, s.pieceTotalField})
                if (!f.isEmpty() && !wanted.contains(f, Qt::CaseInsensitive)) wanted << f;
        }
    QStringList out;
    for (const QString& f : wanted)
        if (kv::isPlainIdentifier(f) && db.columnsOf(kind.lineTable).contains(f.toLower())) out << f;
    return out;
}

EffectLine effectOf(const BillKindDef& kind, const QList<ColumnValue>& cols) {
    EffectLine l;
    l.stock.itemId = int(wholeOf(find(cols, QStringLiteral("fitemid"))));
    l.stock.stockPlaceId = int(wholeOf(find(cols, QStringLiteral("fstockplaceid"))));
    l.stock.batchNo = textOf(find(cols, QStringLiteral("fbatchno")));
    l.stock.sb = int(wholeOf(find(cols, QStringLiteral("fsb"))));
    l.stock.sf = int(wholeOf(find(cols, QStringLiteral("fsf"))));
    l.stock.dj = int(wholeOf(find(cols, QStringLiteral("fdj"))));
    l.stock.unitId = int(wholeOf(find(cols, QStringLiteral("funitid"))));
    l.stock.m = {decimalOf(find(cols, QStringLiteral("fqty"))),
                 decimalOf(find(cols, QStringLiteral("fqty2"))), decimalOf(find(cols, QStringLiteral("fzs"))),
                 decimalOf(find(cols, QStringLiteral("fweight"))),
                 decimalOf(find(cols, QStringLiteral("famount")))};
    for (const SourceLink& s : kind.sources)
        l.sources << qMakePair(wholeOf(find(cols, s.lineInterField)), wholeOf(find(cols, s.lineEntryField)));
    if (!kind.partnerAmountField.isEmpty()) l.partnerAmount = decimalOf(find(cols, kind.partnerAmountField));
    return l;
}

SaveResult refused(const QString& why) { return SaveResult{Outcome::refused(why), 0, {}}; }

}  // namespace

QString duplicateNumberText(bool isNew) {
    return isNew ? QStringLiteral("单据编号不能重复!") : QStringLiteral("编号不能重复!");
}

bool isDuplicateNumber(const kv::DbError& e, const QString& headerTable) {
    if (e.kind() != kv::DbErrorKind::Statement) return false;
    const QString text = e.text().toLower();
    const QString table = headerTable.toLower();
    return (e.code() == QLatin1String("23505") &&
            text.contains(QStringLiteral("\"ux_%1_billno\"").arg(table))) ||
           text.contains(QStringLiteral("unique constraint failed: %1.fbillno").arg(table));
}

QString BillSaveService::noWarehouseText() { return QStringLiteral("请选择仓库!"); }
QString BillSaveService::auditedText() { return QStringLiteral("该单据已经审核,不能修改,操作不成功"); }
QString BillSaveService::voidedText() { return QStringLiteral("该单据已经作废,不能修改,操作不成功！"); }

BillSaveService::BillSaveService(kv::Database& db, const BillKindDef& kind, SaveContext ctx)
    : db_(db), kind_(kind), ctx_(ctx) {}

SaveResult BillSaveService::insert(const BillHeaderInput& header, const QList<BillLineInput>& lines,
                                   bool confirmed) {
    return run(true, 0, header, lines, confirmed);
}

SaveResult BillSaveService::update(qint64 id, const BillHeaderInput& header,
                                   const QList<BillLineInput>& lines, bool confirmed) {
    return run(false, id, header, lines, confirmed);
}

CheckedInput checkInput(const BillKindDef& kind, const SaveContext& ctx, bool isNew,
                        const BillHeaderInput& header, const QList<BillLineInput>& lineInputs) {
    auto refuse = [](const QString& why) { return CheckedInput{why, {}, {}}; };
    checkColumns(header.fields);
    const bool hasLines = !kind.lineTable.isEmpty();
    if (lineInputs.isEmpty() && hasLines) return refuse(QStringLiteral("请录入明细!"));
    if (!hasLines && isNew && !find(header.fields, QStringLiteral("famount")))
        return refuse(QStringLiteral("请录入金额!"));
    if (ctx.typedNumbers && header.typedBillNo.trimmed().isEmpty())
        return refuse(QStringLiteral("请输入单据编号!"));
    // fbillno is VARCHAR(50) in every header table; SQLite would store a longer number
    constexpr int kBillNoWidth = 50;
    if (ctx.typedNumbers && header.typedBillNo.trimmed().toUcs4().size() > kBillNoWidth)
        return refuse(QStringLiteral("单据编号的长度不能超过%1个字符!").arg(kBillNoWidth));
    if (!header.date.isValid()) return refuse(invalidDateText());
    CheckedInput out;
    QSet<QString> plain;
    if (hasLines)
        for (const BillLineInput& in : lineInputs) {
            checkColumns(in.columns, &plain);
            NewLine l;
            l.entryId = in.entryId;
            l.columns = in.columns;
            l.effect = effectOf(kind, in.columns);
            out.total += l.effect.stock.m.amount;
            out.lines << l;
        }
    if (out.total.isOverflow()) return refuse(Decimal::overflowText());
    // nothing is stored for a line whose computed figures do not fit
    if (hasLines)
        for (const BillLineInput& in : lineInputs)
            if (computedOverflow(in.columns)) return refuse(Decimal::overflowText());
    return out;
}

SaveInput prepareSave(kv::Database& db, const BillKindDef& kind, const SaveContext& ctx, bool isNew,
                      qint64 id, const BillHeaderInput& header, const QList<BillLineInput>& lines,
                      bool confirmed) {
    SaveInput in{isNew,
                 id,
                 0,
                 isNew && db.engine() == kv::Engine::PostgreSQL && !db.inTransaction(),
                 header,
                 lines,
                 checkInput(kind, ctx, isNew, header, lines),
                 {},
                 confirmed};
    if (!in.checked.refusal.isEmpty()) return in;
    if (!isNew && !kind.lineTable.isEmpty()) in.keptNames = keptTotals(db, kind);
    if (in.drawnOutside) lookUpTablesFirst(db, kind);
    return in;
}

SaveResult BillSaveService::run(bool isNew, qint64 id, const BillHeaderInput& header,
                                const QList<BillLineInput>& lines, bool confirmed) {
    const bool outsideTransaction = !db_.inTransaction();
    std::optional<SaveInput> in;
    SaveResult r;
    try {
        in.emplace(prepareSave(db_, kind_, ctx_, isNew, id, header, lines, confirmed));
        if (!in->checked.refusal.isEmpty()) return refused(in->checked.refusal);
        r = kv::inRetriedTransaction(
            db_, [&](kv::JoiningTransaction& tx) { return saveInTransaction(db_, kind_, ctx_, *in, tx); });
    } catch (const kv::DbError& e) {
        r = refused(isDuplicateNumber(e, kind_.headerTable) ? duplicateNumberText(isNew) : e.text());
    }
    if (!r.ok && in && in->drawnId && outsideTransaction) {
        try {
            kv::giveBackId(db_, kind_.idCounter, in->drawnId);
        } catch (const kv::DbError&) {
            // it stays spent, which nothing relies on
        }
    }
    return r;
}

}  // namespace bills
