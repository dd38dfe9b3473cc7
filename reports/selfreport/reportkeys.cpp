/*
 * Keeps the table of named keys that report statements can use, and gives the texts that windows
 * show for their coded fields. Reads turn rows into ReportKey values by column position. Insert
 * and update share one path: administrator test, normalizing, then checking and writing inside one
 * transaction. The check expects normalized values, so a new way of writing keys must normalize
 * first.
 */
#include "reports/selfreport/reportkeys.h"

#include "reports/selfreport/selfreportstore.h"

namespace selfreport {

namespace {

// Both limits count QString characters after trimming: a key of 60 passes and one of 61 is
// refused.
constexpr int kKeyMax = 60;
constexpr int kKeyNameMax = 120;

}  // namespace

// An unknown code gives an empty text rather than an error, as in the two label functions below.
QString kindLabel(int kind) {
    switch (kind) {
        case ReportKey::Typed:
            return QStringLiteral("手工录入");
        case ReportKey::ItemClass:
            return QStringLiteral("核算项目");
        case ReportKey::OtherData:
            return QStringLiteral("基础资料");
    }
    return {};
}

QString fieldTypeLabel(int fieldType) {
    switch (fieldType) {
        case ReportKey::Number:
            return QStringLiteral("数字型");
        case ReportKey::Text:
            return QStringLiteral("字符串");
        case ReportKey::Date:
            return QStringLiteral("日期型");
    }
    return {};
}

QString numberNameLabel(int numberName) {
    if (numberName == 1) return QStringLiteral("代码");
    if (numberName == 2) return QStringLiteral("名称");
    return {};
}

QList<KeyListRow> ReportKeyStore::list() {
    QList<KeyListRow> out;
    // Columns are read by position, so the SELECT order must match the fields of ReportKey, with
    // the class name last. The left join keeps keys that have no class; their class name is empty.
    for (const QVariantList& r : db_.select(
             QStringLiteral("SELECT k.noid, k.fKey, k.fKeyName, k.fTypeId, k.fitemclassid, k.fFieldType, "
                            "k.fNumberName, c.fItemName FROM tblReportKey k "
                            "LEFT JOIN tblItemClass c ON c.fitemclassid = k.fitemclassid ORDER BY k.noid"))) {
        KeyListRow row;
        row.key = ReportKey{r[0].toInt(), r[1].toString(), r[2].toString(), r[3].toInt(),
                            r[4].toInt(), r[5].toInt(),    r[6].toInt()};
        row.className = r[7].toString();
        out << row;
    }
    return out;
}

std::optional<ReportKey> ReportKeyStore::load(int id) {
    const auto rows =
        db_.select(QStringLiteral("SELECT noid, fKey, fKeyName, fTypeId, fitemclassid, fFieldType, "
                                  "fNumberName FROM tblReportKey WHERE noid = ?"),
                   {id});
    // An id that is not in the table gives nullopt, not an exception.
    if (rows.empty()) return std::nullopt;
    const QVariantList& r = rows.front();
    return ReportKey{r[0].toInt(), r[1].toString(), r[2].toString(), r[3].toInt(),
                     r[4].toInt(), r[5].toInt(),    r[6].toInt()};
}

QList<KeyClass> ReportKeyStore::classes(int kind) {
    QList<KeyClass> out;
    // Any kind other than ItemClass selects type "1". The comparison is made here on trimmed text,
    // so padding in the stored column does no harm.
    const QString type = kind == ReportKey::ItemClass ? QStringLiteral("0") : QStringLiteral("1");
    for (const QVariantList& r : db_.select(QStringLiteral(
             "SELECT fitemclassid, fItemName, fItemType FROM tblItemClass ORDER BY fitemclassid")))
        if (r[2].toString().trimmed() == type) out << KeyClass{r[0].toInt(), r[1].toString()};
    return out;
}

// Brings the dependent fields in line with the kind. Kind 1 with choice 0 becomes text type with
// choice 1; an unknown kind such as 7 becomes Typed with class 0 and choice 0. A typed key keeps
// the field type it came with.
ReportKey ReportKeyStore::normalized(const ReportKey& k) {
    ReportKey n = k;
    n.key = k.key.trimmed();
    n.name = k.name.trimmed();
    if (n.kind == ReportKey::ItemClass || n.kind == ReportKey::OtherData) {
        n.fieldType = ReportKey::Text;
        n.numberName = k.numberName == 2 ? 2 : 1;
    } else {
        n.kind = ReportKey::Typed;
        n.classId = 0;
        n.numberName = 0;
    }
    return n;
}

// Throws on the first rule broken, with the field at fault, so the order decides which message the
// user sees. Blank input is caught because trimming has already made it empty. exceptId names the
// row that may hold the same key.
void ReportKeyStore::check(const ReportKey& k, int exceptId) {
    if (k.key.isEmpty()) throw Refused(QStringLiteral("请输入关键字!"), Refused::Key);
    if (k.key.size() > kKeyMax) throw Refused(QStringLiteral("关键字不能超过60个字符!"), Refused::Key);
    if (k.name.isEmpty()) throw Refused(QStringLiteral("请输入关键字名称!"), Refused::KeyName);
    if (k.name.size() > kKeyNameMax)
        throw Refused(QStringLiteral("关键字名称不能超过120个字符!"), Refused::KeyName);
    if (k.kind != ReportKey::Typed && k.classId <= 0)
        throw Refused(QStringLiteral("请选择类别!"), Refused::KeyClass);
    // the index compares keys without letter case, and so does this test
    if (db_.scalar(
               QStringLiteral("SELECT COUNT(*) FROM tblReportKey WHERE lower(fKey) = lower(?) AND noid <> ?"),
               {k.key, exceptId})
            .toInt() > 0)
        throw Refused(QStringLiteral("关键字已经存在!"), Refused::Key);
}

int ReportKeyStore::insert(const ReportKey& key) {
    requireAdmin();
    const ReportKey k = normalized(key);
    // The duplicate test, the new id and the insert belong to one transaction; an id worked out
    // beforehand could be taken by the time it is used.
    return kv::inRetriedTransaction(db_, [&](kv::JoiningTransaction& tx) {
        // On PostgreSQL this mode holds off other writers until the transaction ends while plain
        // reads go on. Without it two inserts could read the same MAX(noid).
        if (db_.engine() == kv::Engine::PostgreSQL)
            db_.exec(QStringLiteral("LOCK TABLE tblReportKey IN EXCLUSIVE MODE"));
        // Ids start at 1, so 0 exempts no row.
        check(k, 0);
        // An empty table gives 0 + 1 = 1; a highest id of 7 gives 8.
        const int id =
            db_.scalar(QStringLiteral("SELECT COALESCE(MAX(noid), 0) + 1 FROM tblReportKey")).toInt();
        db_.exec(QStringLiteral(
                     "INSERT INTO tblReportKey (noid, fKey, fKeyName, fTypeId, fitemclassid, fFieldType, "
                     "fNumberName) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 {id, k.key, k.name, k.kind, k.classId, k.fieldType, k.numberName});
        tx.commit();
        return id;
    });
}

void ReportKeyStore::update(const ReportKey& key) {
    requireAdmin();
    const ReportKey k = normalized(key);
    kv::inRetriedTransaction(db_, [&](kv::JoiningTransaction& tx) {
        // The key's own row is left out of the duplicate test, so saving it with an unchanged key
        // is not refused.
        check(k, k.id);
        const int n = db_.execAffected(
            QStringLiteral("UPDATE tblReportKey SET fKey = ?, fKeyName = ?, fTypeId = ?, fitemclassid = ?, "
                           "fFieldType = ?, fNumberName = ? WHERE noid = ?"),
            {k.key, k.name, k.kind, k.classId, k.fieldType, k.numberName, k.id});
        // No row matched the id, for example because the key was deleted while it was being
        // edited. The throw comes before the commit.
        if (n == 0) throw Refused(QStringLiteral("关键字已不存在!"));
        tx.commit();
    });
}

void ReportKeyStore::remove(int id) {
    requireAdmin();
    // The affected count is not looked at, so removing an id that is already gone ends quietly.
    db_.execAffected(QStringLiteral("DELETE FROM tblReportKey WHERE noid = ?"), {id});
}

}  // namespace selfreport
