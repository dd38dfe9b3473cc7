#include "bills/framework/billsave.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <optional>
#include <vector>

#include "bills/framework/savesteps.h"
#include "common/counters.h"
#include "common/textcheck.h"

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
        if (c.first.size() == name.size() && sameName(c.first, name)) return &c.second;
    return nullptr;
}

qint64 wholeOf(const kv::Value* v, qint64 absent) {
    if (!v) return absent;
    // the kinds a window gives read without a conversion (a NULL one holds 0 too)
    switch (v->v.metaType().id()) {
        case QMetaType::Int:
            return *static_cast<const int*>(v->v.constData());
        case QMetaType::LongLong:
            return *static_cast<const qlonglong*>(v->v.constData());
        default:
            return v->v.toLongLong();
    }
}
QString textOf(const kv::Value* v) { return v && !v->v.isNull() ? v->v.toString() : QStringLiteral(""); }
Decimal decimalOf(const kv::Value* v) { return v ? Decimal::fromVariant(v->v) : Decimal(); }

}  // namespace columns

using namespace columns;

namespace {

void checkColumns(const QList<ColumnValue>& cols) {
    for (const auto& c : cols)
        if (!kv::isPlainIdentifier(c.first))
            throw kv::DbError(kv::DbErrorKind::Statement, QStringLiteral("无效的字段名: %1").arg(c.first));
}

// The columns the checks read of each line, found by name (letter case ignored, the first of a name
// wins, as find), every name checked plain on the way. A bill's lines mostly give the same name
// texts in the same order, so a column whose name is the very text found at its place on the line
// before is taken as found there, and a name checked once is not checked again.
class LineColumns {
public:
    enum Name {
        ItemId,
        StockPlaceId,
        BatchNo,
        Sb,
        Sf,
        Dj,
        UnitId,
        Qty,
        Qty2,
        Zs,
        Weight,
        Amount,
        Price,
        TaxPrice,
        Discount,
        AmountTax,
        PartnerAmount,
        kNames,  // then each source's inter and entry field
    };

    explicit LineColumns(const BillKindDef& kind) {
        static const QString fixed[PartnerAmount] = {
            QStringLiteral("fitemid"),   QStringLiteral("fstockplaceid"), QStringLiteral("fbatchno"),
            QStringLiteral("fsb"),       QStringLiteral("fsf"),           QStringLiteral("fdj"),
            QStringLiteral("funitid"),   QStringLiteral("fqty"),          QStringLiteral("fqty2"),
            QStringLiteral("fzs"),       QStringLiteral("fweight"),       QStringLiteral("famount"),
            QStringLiteral("fprice"),    QStringLiteral("fTaxPrice"),     QStringLiteral("fdiscount"),
            QStringLiteral("famountTax")};
        distinct_.reserve(kNames + 2 * size_t(kind.sources.size()));
        slot_.reserve(distinct_.capacity());
        for (const QString& n : fixed) add(n);
        add(kind.partnerAmountField);
        for (const SourceLink& s : kind.sources) {
            add(s.lineInterField);
            add(s.lineEntryField);
        }
        found_.resize(distinct_.size());
    }

    // Throws DbError for a name that is no plain identifier, as checkColumns does.
    void read(const QList<ColumnValue>& cols) {
        std::fill(found_.begin(), found_.end(), nullptr);
        overflow_ = false;
        if (places_.size() < size_t(cols.size())) places_.resize(size_t(cols.size()));
        for (qsizetype i = 0; i < cols.size(); ++i) {
            const QString& name = cols[i].first;
            Place& at = places_[size_t(i)];
            if (at.text != name.constData() || at.size != name.size()) {
                if (!plain_.contains(name)) {
                    if (!kv::isPlainIdentifier(name))
                        throw kv::DbError(kv::DbErrorKind::Statement,
                                          QStringLiteral("无效的字段名: %1").arg(name));
                    plain_.insert(name);
                }
                at = {name.constData(), name.size(), -1};
                for (size_t d = 0; d < distinct_.size(); ++d)
                    if (distinct_[d].size() == name.size() && sameName(name, distinct_[d])) {
                        at.name = int(d);
                        break;
                    }
            }
            const kv::Value& v = cols[i].second;
            if (at.name >= 0 && !found_[size_t(at.name)]) found_[size_t(at.name)] = &v;
            if (isNumericValue(v) && static_cast<const Decimal*>(v.v.constData())->isOverflow())
                overflow_ = true;
        }
    }

    // The value of a name of the line read last; nullptr when the line has no such column.
    const kv::Value* operator[](int name) const {
        const int d = slot_[size_t(name)];
        return d < 0 ? nullptr : found_[size_t(d)];
    }
    static int interOf(qsizetype source) { return kNames + int(source) * 2; }
    static int entryOf(qsizetype source) { return kNames + int(source) * 2 + 1; }
    // A value of the line read last overflowed already.
    bool overflowed() const { return overflow_; }

private:
    // The column found at one place of the line before: its name's text and which name it is.
    struct Place {
        const QChar* text = nullptr;
        qsizetype size = -1;
        int name = -1;
    };
    // A name read under the next number; names alike but for letter case share one look-up, an
    // empty one matches nothing.
    void add(QStringView n) {
        int d = -1;
        for (size_t i = 0; i < distinct_.size() && !n.isEmpty(); ++i)
            if (sameName(distinct_[i], n)) d = int(i);
        if (d < 0 && !n.isEmpty()) {
            d = int(distinct_.size());
            distinct_.push_back(n);
        }
        slot_.push_back(d);
    }
    std::vector<QStringView> distinct_;  // of static texts and the kind's, which outlive the save
    std::vector<int> slot_;              // Name (and the sources' fields) -> distinct_ index, -1 for none
    std::vector<const kv::Value*> found_;
    std::vector<Place> places_;
    QSet<QString> plain_;
    bool overflow_ = false;
};

// A line whose computed figures would not fit: a value that overflowed already, an amount from a
// measure and a price, or a discounted amount. Refused whatever amount the caller computed for it.
bool computedOverflow(const LineColumns& cols) {
    if (cols.overflowed()) return true;
    auto product = [&](int a, int b) {
        const kv::Value* x = cols[a];
        const kv::Value* y = x ? cols[b] : nullptr;
        if (!y) return false;
        const Decimal dx = decimalOf(x), dy = decimalOf(y);
        // below a million each, the product fits: no 128-bit product needed
        constexpr int64_t small = 1000000 * Decimal::kOne;
        if (!dx.isOverflow() && !dy.isOverflow() && dx.units() < small && dx.units() > -small &&
            dy.units() < small && dy.units() > -small)
            return false;
        return (dx * dy).isOverflow();
    };
    for (const int measure : {LineColumns::Weight, LineColumns::Qty2})
        for (const int price : {LineColumns::Price, LineColumns::TaxPrice})
            if (product(measure, price)) return true;
    return product(LineColumns::Discount, LineColumns::AmountTax);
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

EffectLine effectOf(const BillKindDef& kind, const LineColumns& cols) {
    using C = LineColumns;
    EffectLine l;
    l.stock.itemId = int(wholeOf(cols[C::ItemId]));
    l.stock.stockPlaceId = int(wholeOf(cols[C::StockPlaceId]));
    l.stock.batchNo = textOf(cols[C::BatchNo]);
    l.stock.sb = int(wholeOf(cols[C::Sb]));
    l.stock.sf = int(wholeOf(cols[C::Sf]));
    l.stock.dj = int(wholeOf(cols[C::Dj]));
    l.stock.unitId = int(wholeOf(cols[C::UnitId]));
    l.stock.m = {decimalOf(cols[C::Qty]), decimalOf(cols[C::Qty2]), decimalOf(cols[C::Zs]),
                 decimalOf(cols[C::Weight]), decimalOf(cols[C::Amount])};
    l.sources.reserve(kind.sources.size());
    for (qsizetype s = 0; s < kind.sources.size(); ++s)
        l.sources << qMakePair(wholeOf(cols[C::interOf(s)]), wholeOf(cols[C::entryOf(s)]));
    if (!kind.partnerAmountField.isEmpty()) l.partnerAmount = decimalOf(cols[C::PartnerAmount]);
    return l;
}

SaveResult refused(const QString& why) { return SaveResult{Outcome::refused(why), 0, {}}; }

// The columns with every text as it will be stored (kv::storableText); the list itself, shared, when
// each already is.
QList<ColumnValue> storableColumns(const QList<ColumnValue>& cols) {
    QList<ColumnValue> out = cols;
    for (qsizetype i = 0; i < cols.size(); ++i) {
        const QVariant& v = cols[i].second.v;
        if (v.metaType().id() != QMetaType::QString) continue;
        const QString& text = *static_cast<const QString*>(v.constData());
        if (!kv::isStorableText(text)) out[i].second = kv::storableText(text);
    }
    return out;
}

// The header with its texts as they will be stored, the typed number trimmed as the save takes it.
BillHeaderInput storableHeader(const BillHeaderInput& header) {
    BillHeaderInput out = header;
    out.typedBillNo = kv::storableTrimmed(header.typedBillNo);
    out.fields = storableColumns(header.fields);
    return out;
}

}  // namespace

QString duplicateNumberText(bool isNew) {
    return isNew ? QStringLiteral("单据编号不能重复!") : QStringLiteral("编号不能重复!");
}

bool isDuplicateNumber(const kv::DbError& e, const QString& headerTable) {
    if (e.kind() != kv::DbErrorKind::Statement) return false;
    const QString text = e.text().toLower();
    const QString table = headerTable.toLower();
    // PostgreSQL names the index, quoted as the language of its messages quotes; SQLite's text is its own
    const QRegularExpression index(
        QStringLiteral("(?<!\\w)ux_%1_billno(?!\\w)").arg(QRegularExpression::escape(table)));
    return (e.code() == QLatin1String("23505") && index.match(text).hasMatch()) ||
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
    bool computed = false;
    if (hasLines) {
        LineColumns cols(kind);
        out.lines.reserve(lineInputs.size());
        for (const BillLineInput& in : lineInputs) {
            NewLine l;
            l.entryId = in.entryId;
            l.columns = storableColumns(in.columns);
            cols.read(l.columns);
            l.effect = effectOf(kind, cols);
            out.total += l.effect.stock.m.amount;
            computed = computed || computedOverflow(cols);
            out.lines << std::move(l);
        }
    }
    if (out.total.isOverflow()) return refuse(Decimal::overflowText());
    // nothing is stored for a line whose computed figures do not fit
    if (computed) return refuse(Decimal::overflowText());
    return out;
}

SaveInput prepareSave(kv::Database& db, const BillKindDef& kind, const SaveContext& ctx, bool isNew,
                      qint64 id, const BillHeaderInput& header, const QList<BillLineInput>& lines,
                      bool confirmed) {
    BillHeaderInput stored = storableHeader(header);
    CheckedInput checked = checkInput(kind, ctx, isNew, stored, lines);
    SaveInput in{isNew,
                 id,
                 0,
                 {},
                 isNew && db.engine() == kv::Engine::PostgreSQL && !db.inTransaction(),
                 std::move(stored),
                 lines,
                 std::move(checked),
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
    const quint64 commitsBefore = db_.commitsSent();
    std::optional<SaveInput> in;
    SaveResult r;
    try {
        in.emplace(prepareSave(db_, kind_, ctx_, isNew, id, header, lines, confirmed));
        if (!in->checked.refusal.isEmpty()) return refused(in->checked.refusal);
        r = kv::inRetriedTransaction(
            db_, [&](kv::JoiningTransaction& tx) { return saveInTransaction(db_, kind_, ctx_, *in, tx); });
    } catch (const kv::DbError& e) {
        r = refused(isDuplicateNumber(e, kind_.headerTable) ? duplicateNumberText(isNew) : e.text());
        if (e.kind() == kv::DbErrorKind::OutcomeUnknown && in) {
            r.outcomeUnknown = true;
            r.id = isNew ? in->drawnId : id;
            if (isNew) r.lineIds = in->entryIds;
        }
    }
    // once a COMMIT has gone the bill may be stored under the identifier, whatever came back
    const bool wroteNothing = !r.ok && !r.outcomeUnknown && db_.commitsSent() == commitsBefore;
    if (wroteNothing && in && in->drawnId && outsideTransaction) {
        try {
            kv::giveBackId(db_, kind_.idCounter, in->drawnId);
        } catch (const kv::DbError&) {
            // it stays spent, which nothing relies on
        }
    }
    return r;
}

std::optional<QString> BillSaveService::storedNumber(qint64 id) {
    const std::vector<QVariantList> rows = db_.select(
        QStringLiteral("SELECT fbillno FROM %1 WHERE finterid = ?").arg(kind_.headerTable), {qlonglong(id)});
    if (rows.empty()) return std::nullopt;
    return rows[0][0].toString();
}

}  // namespace bills
