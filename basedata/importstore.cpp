#include "basedata/importstore.h"

#include <QSqlRecord>
#include <algorithm>

#include "common/codekey.h"
#include "common/textcheck.h"
#include "common/transaction.h"

namespace kv::basedata {

namespace {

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

using kv::codeKey;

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

void ImportPlan::forget(const QString& number) {
    const auto it = codes_.constFind(codeKey(number));
    if (it == codes_.cend()) return;
    if (!it->parent.isEmpty() && members_.contains(it->parent)) --members_[it->parent];
    codes_.erase(it);
}

void ImportPlan::forgetStored() { stored_.clear(); }

void ImportPlan::place(const QString& key, const Code& code) {
    const auto it = codes_.constFind(key);
    checked_.emplace_back(key, it == codes_.cend() ? std::nullopt : std::optional<Code>(*it));
    codes_.insert(key, code);
    if (!code.parent.isEmpty()) ++members_[code.parent];
}

void ImportPlan::backTo(qsizetype mark) {
    while (qsizetype(checked_.size()) > mark) {
        const auto& [key, before] = checked_.back();
        if (const auto it = codes_.constFind(key); it != codes_.cend() && !it->parent.isEmpty())
            --members_[it->parent];
        if (before)
            codes_.insert(key, *before);
        else
            codes_.remove(key);
        checked_.pop_back();
    }
}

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

std::optional<Record> ImportStore::recordByCode(int classId, const QString& number, bool group) {
    std::vector<QVariantList> rows =
        kv::rowsOfCode(db_,
                       QStringLiteral("SELECT %1 FROM tblItem WHERE fitemclassid + 0 = ? AND %2")
                           .arg(QLatin1String(kRecordColumns), QStringLiteral("%1")),
                       QStringLiteral("fNumberKey"), {classId}, number, 1);
    // the exact code first, and of it the record of the wanted kind
    std::stable_sort(rows.begin(), rows.end(), [&](const QVariantList& a, const QVariantList& b) {
        const auto rank = [&](const QVariantList& r) {
            return (r[1].toString() == number ? 0 : 2) + ((r[5].toInt() == 0) == group ? 0 : 1);
        };
        return rank(a) < rank(b);
    });
    QList<Record> found;
    for (const QVariantList& r : rows) found << recordOf(r);
    if (found.isEmpty()) return std::nullopt;
    // the exact code, else the code of one spelling; several spellings name none
    if (found.first().number != number)
        for (const Record& r : std::as_const(found))
            if (r.number != found.first().number) return std::nullopt;
    return found.first();
}

void ImportStore::inStatements(const QString& sql, const Params& head, const QVariantList& keys,
                               const QString& mark, kv::Statements* out) {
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
        out->push_back({sql.arg(marks(n, mark)), std::move(params)});
        at += take;
    }
}

std::vector<QVariantList> ImportStore::selectIn(const QString& sql, const Params& head,
                                                const QVariantList& keys, const QString& mark) {
    kv::Statements statements;
    inStatements(sql, head, keys, mark, &statements);
    // planned for their values each time (a plan kept for any keys scans the whole table), in one round trip
    std::vector<QVariantList> out;
    for (std::vector<QVariantList>& rows : kv::selectPlannedEachTime(db_, statements))
        for (QVariantList& row : rows) out.push_back(std::move(row));
    return out;
}

void ImportStore::insertStatements(const QString& head, const QString& rowMarks, int width,
                                   const Params& values, kv::Statements* out) {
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
        out->push_back({sql, Params(values.begin() + qsizetype(at) * width,
                                    values.begin() + qsizetype(at + n) * width)});
        at += n;
    }
}

void ImportStore::sendInserts(const kv::Statements& statements) {
    if (statements.empty()) return;
    // on PostgreSQL they go to the server together, in one round trip
    if (db_.engine() == Engine::PostgreSQL && db_.inTransaction()) {
        db_.selectEach(statements);
        return;
    }
    for (const auto& [sql, params] : statements) db_.execAffected(sql, params);
}

void ImportStore::insertRows(const QString& head, const QString& rowMarks, int width, const Params& values) {
    kv::Statements statements;
    insertStatements(head, rowMarks, width, values, &statements);
    sendInserts(statements);
}

void ImportStore::prepareImport(ImportPlan& plan, const QStringList& givenFields) {
    if (!plan.class_) plan.class_ = treeClass(plan.classId_);
    if (!plan.fields_) plan.fields_ = fields(plan.classId_);
    plan.given_.clear();
    plan.notGivenRefusal_.reset();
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

QVariantList ImportStore::importColumns(ImportPlan& plan, const ImportRow& row, bool forInsert) {
    if (!plan.fields_ || plan.cellOf_.size() != plan.fields_->size()) prepareImport(plan, {});
    const QList<FieldInfo>& defs = *plan.fields_;
    // a new record must pass every field's rules, those the row does not give as empty: the same for
    // every row, asked once
    if (forInsert && !plan.notGivenRefusal_) {
        try {
            for (int i = 0; i < defs.size(); ++i)
                if (plan.cellOf_[i] < 0) storedValue(plan.classId_, defs[i], QVariant(), &plan);
            plan.notGivenRefusal_ = QString();
        } catch (const BaseDataError& e) {
            plan.notGivenRefusal_ = e.text();
        }
    }
    if (forInsert && !plan.notGivenRefusal_->isEmpty()) throw BaseDataError(*plan.notGivenRefusal_);
    QVariantList out;
    out.reserve(plan.given_.size());
    for (int k = 0; k < plan.given_.size(); ++k)
        out << storedValue(plan.classId_, defs[plan.given_[k]], row.cells.value(k), &plan);
    return out;
}

QList<QHash<QString, QList<int>>> ImportStore::readSet(ImportPlan& plan, const QStringList& numbers,
                                                       const QList<LinkNames>& links) {
    kv::Statements statements;
    if (db_.inTransaction() && plan.heldIn_ != db_.transactionsBegun()) {
        // what was read before the hold may have changed since
        plan.forgetStored();
        plan.heldIn_ = db_.transactionsBegun();
        statements = classHold(plan.classId_);
    }
    const size_t held = statements.size();
    QStringList wanted;
    for (const QString& n : numbers)
        for (const QString& code : {n, parentCode(n)}) {
            // a code holding a control character is refused by its row's check; it stands nowhere
            if (code.isEmpty() || hasControlChars(code)) continue;
            const QString key = codeKey(code);
            if (!plan.stored_.contains(key)) {
                plan.stored_.insert(key, {});
                wanted << key;
            }
        }
    // the codes whatever the case of their letters
    const kv::CodesRead codes(
        QStringLiteral("SELECT fitemid, fNumber, fisDetail, fDepth, fNBNumber FROM tblItem "
                       "WHERE fitemclassid + 0 = ? AND %1"),
        QStringLiteral("fNumberKey"), {plan.classId_}, wanted, 1);
    statements.insert(statements.end(), codes.statements().begin(), codes.statements().end());
    std::vector<size_t> linkAt;
    for (const LinkNames& link : links) {
        linkAt.push_back(statements.size());
        QSet<QString> seen;
        QVariantList names;
        for (const QString& n : link.names)
            if (!hasControlChars(n) && !seen.contains(n)) {  // no record is named so
                seen.insert(n);
                names << n;
            }
        const bool unit = link.linkType == QLatin1String("2");
        Params head;
        if (!unit) head.push_back(link.classId);
        // the kind is read, not asked for: so the look-up runs on the name index, not on the code
        // index through every detail of the class; a measuring unit is named by its code
        inStatements(
            unit ? QStringLiteral("SELECT fNumber, fitemid, 1 FROM tblMeasureUnit WHERE fNumber IN (%1)")
            : link.linkType == QLatin1String("1")
                ? QStringLiteral(
                      "SELECT fName, fitemid, 1 FROM tblSubType WHERE fitemclassid = ? AND fName IN (%1)")
                : QStringLiteral("SELECT fName, fitemid, fisDetail FROM tblItem WHERE fitemclassid = ? AND "
                                 "fName IN (%1)"),
            head, names, QStringLiteral("?"), &statements);
    }
    linkAt.push_back(statements.size());
    QList<QHash<QString, QList<int>>> found(links.size());
    if (statements.empty()) return found;
    // planned for their values by their indexes, in one round trip
    std::vector<std::vector<QVariantList>> read =
        kv::selectPlannedEachTime(db_, statements, kv::PlannedBy::Indexes);
    for (const QVariantList& r : codes.rows(read.begin() + qsizetype(held)))
        plan.stored_[codeKey(r[1].toString())] << ImportPlan::Stored{
            r[0].toInt(), r[1].toString(), r[2].toInt() == 0, r[3].toInt(), r[4].toString()};
    for (qsizetype k = 0; k < links.size(); ++k)
        for (size_t at = linkAt[size_t(k)]; at < linkAt[size_t(k) + 1]; ++at)
            for (const QVariantList& r : read[at]) {
                if (r[2].toInt() != 1) continue;
                const int id = r[1].toInt();
                found[k][r[0].toString()] << id;
                plan.knownLinks_[links[k].linkType].insert(id);
            }
    return found;
}

QString ImportStore::checkImport(ImportPlan& plan, ImportRow& row, ImportAction* action) {
    try {
        if (!plan.class_) plan.class_ = treeClass(plan.classId_);
        const QString& number = row.number;
        if (const QString err = codeFormatError(number); !err.isEmpty()) return err;
        if (row.name.trimmed().isEmpty()) return QStringLiteral("名称不能为空！");
        if (hasControlChars(row.name.trimmed())) return controlCharsText(QStringLiteral("名称"));
        if (row.name.size() > 100) return QStringLiteral("名称不能超过100个字符！");
        const QString key = codeKey(number);
        const QString parent = parentCode(number);
        const QString parentKey = parent.isEmpty() ? QString() : codeKey(parent);
        if (!plan.stored_.contains(key) || !plan.stored_.contains(parentKey)) readSet(plan, {number});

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
            const int members =
                plan.members_.value(key) + (storedId != 0 ? memberCount(plan.classId_, storedId) : 0);
            if (members > 0) return there + QStringLiteral("代码已经存在");
        }

        if (!parent.isEmpty()) {
            const auto c = plan.codes_.constFind(parentKey);
            const bool placed = c != plan.codes_.cend() ? c->isGroup : plan.storedOf(parent, true) != nullptr;
            if (!placed) return parent + QStringLiteral("结点不存在!");
        }
        row.stored = row.isGroup ? QVariantList() : importColumns(plan, row, !exists || existsAsGroup);

        const bool held = db_.inTransaction() && plan.heldIn_ == db_.transactionsBegun();
        plan.place(key, {row.isGroup, storedId, parentKey, number, held ? plan.heldIn_ : 0});
        if (action)
            *action = !exists                                        ? ImportAction::Add
                      : fromStored && !row.isGroup && !existsAsGroup ? ImportAction::UpdateStoredDetail
                                                                     : ImportAction::Other;
        return {};
    } catch (const BaseDataError& e) {
        return e.text();
    }
}

// Rows checked before the transaction: a code another session placed since, in whatever case, refuses
// them in the import's words (the unique index would see the exact code only). The class's codes are held
// meanwhile, so no other session places one before the rows are written. Rows checked against reads under
// that hold in this transaction are read no more.
void ImportStore::refuseTakenCodes(const ImportPlan& plan, const QList<ImportRow>& rows) {
    const quint64 now = db_.inTransaction() ? db_.transactionsBegun() : 0;
    QStringList codes;
    for (const ImportRow& row : rows)
        if (now == 0 || plan.codes_.value(codeKey(row.number)).heldIn != now) codes << row.number;
    if (codes.isEmpty()) return;
    QHash<QString, QString> taken;  // key -> a stored code
    for (const QVariantList& r :
         kv::rowsOfCodes(db_, QStringLiteral("SELECT fNumber FROM tblItem WHERE fitemclassid + 0 = ? AND %1"),
                         QStringLiteral("fNumberKey"), {plan.classId_}, codes, 0, classHold(plan.classId_)))
        taken.insert(codeKey(r[0].toString()), r[0].toString());
    if (taken.isEmpty()) return;
    for (const ImportRow& row : rows)
        if (const auto it = taken.constFind(codeKey(row.number)); it != taken.cend())
            throw BaseDataError(takenText(*it, row.isGroup));
}

QString ImportStore::takenText(const QString& storedCode, bool group) {
    return storedCode + (group ? QStringLiteral("已经存在") : QStringLiteral("代码已经存在"));
}

void ImportStore::refuseOutOfPlace(int classId, const ImportRow& row) {
    holdCode(classId, row.number);
    if (const QString there = takenCode(classId, row.number, 0); !there.isEmpty())
        throw BaseDataError(takenText(there, row.isGroup));
    Placement p;
    if (findHead(classId, row.number, 0, &p) != HeadFound::One)
        throw BaseDataError(parentCode(row.number) + QStringLiteral("结点不存在!"));
}

void ImportStore::writeNewImportRows(ImportPlan& plan, const QList<ImportRow>& rows) {
    if (rows.isEmpty()) return;
    if (!plan.class_) plan.class_ = treeClass(plan.classId_);
    if (!plan.fields_ || plan.cellOf_.size() != plan.fields_->size()) prepareImport(plan, {});
    const ClassInfo c = *plan.class_;
    int attempt = 0;
    kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
        // the records a rolled-back attempt placed are gone: the groups are read again
        if (attempt++ > 0) plan.forgetStored();
        refuseTakenCodes(plan, rows);
        const QList<int> ids = nextItemIds(int(rows.size()));
        const QString treeInsert = QStringLiteral(
            "INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fParentid, fisDetail, fDepth, "
            "fIsLock, fNBNumber, fShortNumber, fNumberKey) VALUES ");
        const QString treeMarks = QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?)");
        constexpr int kTreeWidth = 11;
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
            const QString key = codeKey(row.number);
            tree.push_back(key);
            // later rows of the sheet place their members in it without asking the database (a detail's
            // code the plan knows from its row)
            if (row.isGroup)
                plan.stored_[key] << ImportPlan::Stored{id, row.number, row.isGroup, pl.depth, nb};
            if (!row.isGroup) {
                const QVariantList stored =
                    row.stored.size() == fieldNames.size() ? row.stored : importColumns(plan, row, true);
                cls.push_back(id);
                cls.push_back(row.number);
                cls.push_back(name);
                for (const QVariant& v : stored) cls.push_back(Value(v));
            }
        }
        // the tree rows and the class rows together
        kv::Statements inserts;
        insertStatements(treeInsert, treeMarks, kTreeWidth, tree, &inserts);
        insertStatements(classInsert, classRow, classWidth, cls, &inserts);
        sendInserts(inserts);
        tx.commit();
    });
}

int ImportStore::writeImport(const ImportPlan& plan, const ImportRow& row) {
    const int classId = plan.classId_;
    const ClassInfo c = treeClass(classId);
    const FieldValues values = plan.values(row);
    return kv::inRetriedTransaction(db_, [&](JoiningTransaction& tx) {
        const auto r = plan.mode_ == ImportMode::Overwrite ? recordByCode(classId, row.number, row.isGroup)
                                                           : std::nullopt;
        int id = 0;
        if (!r) {
            // what another session placed since the row was checked is refused in the import's words
            refuseOutOfPlace(classId, row);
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
            if (memberCount(classId, r->id) > 0)
                throw BaseDataError(row.number + QStringLiteral("代码已经存在"));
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

void ImportStore::overwriteDetail(const ClassInfo& c, const Record& r, const QString& name,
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
void ImportStore::updateDetail(const ClassInfo& c, const Record& r, const QString& rowName,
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
        sets << col + QStringLiteral(" = ") + valueMark(v);
        params.push_back(Value(v));
    }
    if (sets.isEmpty()) return;
    params.push_back(r.id);
    db_.execAffected(
        QStringLiteral("UPDATE %1 SET %2 WHERE fitemid = ?").arg(c.table, sets.join(QStringLiteral(", "))),
        params);
}

void ImportStore::updateStoredImportRows(ImportPlan& plan, const QList<ImportRow>& rows) {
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

}  // namespace kv::basedata
