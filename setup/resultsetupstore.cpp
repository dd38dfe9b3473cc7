/*
 * Reads and rewrites the setup rows that describe a kind's result-list columns and its query
 * fields, and lists the kinds, view fields and item classes to choose from. The load functions
 * turn stored rows into plain structs, replacing values outside the accepted set with a neutral
 * one. The two save functions share one path: an empty list returns at once, the captions are
 * checked, then one transaction deletes the kind's rows and inserts the new list numbered from 1.
 * No state is kept between calls; the kind number passed in ties the rows together.
 */
#include "setup/resultsetupstore.h"

#include <algorithm>

namespace vusksetup {

namespace {

// Gives a database NULL as an empty QString, so the loaders need no NULL test of their own for
// text columns.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

}  // namespace

QList<SetupKind> setupKinds(kv::Database& db, SetupVariant variant) {
    QList<SetupKind> out;
    if (variant == SetupVariant::Bill) {
        for (const QVariantList& r :
             db.select(QStringLiteral("SELECT fTypeId, fBillName FROM tblFindInfo ORDER BY fTypeId")))
            out << SetupKind{r[0].toInt(), text(r[1])};
    } else {
        // The class type is bound as the text "0", not as a number. The class id is shifted by the
        // base when the kind is built, so class 12 is offered as kind 6012.
        for (const QVariantList& r :
             db.select(QStringLiteral("SELECT fitemclassid, fItemName FROM tblItemClass "
                                      "WHERE fItemType = ? ORDER BY fitemclassid"),
                       {QStringLiteral("0")}))
            out << SetupKind{kBaseDataKindBase + r[0].toInt(), text(r[1])};
    }
    return out;
}

// Removes both the ASCII colon and the full-width one, wherever they stand in the text and not
// just at its end.
QString withoutColons(const QString& text) {
    QString t = text;
    t.remove(u':');
    t.remove(u'：');
    return t;
}

QList<OfferedField> offeredFields(kv::Database& db, int kind) {
    struct Row {
        QString name, desc;
    };
    QList<Row> rows;
    for (const QVariantList& r : db.select(
             QStringLiteral("SELECT fFieldName, FFieldDesc FROM tblViewDesc WHERE fTypeId = ?"), {kind}))
        rows << Row{text(r[0]).trimmed(), text(r[1])};
    // the engines' collations differ; character codes give one order on both
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        // Compares the descriptions as stored, colons included; they are stripped only after
        // sorting. Rows with the same description are ordered by field name.
        const int c = QString::compare(a.desc, b.desc, Qt::CaseSensitive);
        return c != 0 ? c < 0 : QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
    });
    QList<OfferedField> out;
    for (const Row& r : rows) out << OfferedField{r.name, withoutColons(r.desc)};
    return out;
}

QList<ItemClassChoice> itemClasses(kv::Database& db) {
    QList<ItemClassChoice> out;
    for (const QVariantList& r :
         db.select(QStringLiteral("SELECT fitemclassid, fItemName FROM tblItemClass ORDER BY fitemclassid")))
        out << ItemClassChoice{r[0].toInt(), text(r[1])};
    return out;
}

QString missingCaptionText() { return QStringLiteral("请输入标题名称！"); }

QString captionTooLongText() { return QStringLiteral("标题名称不能超过%1个字符！").arg(kCaptionLength); }

// Stops at the first bad caption and returns its list index, which equals the row index because
// both savers collect one caption per row in order. Lengths are taken after trimming, as the
// captions are stored: 50 characters pass, 51 are refused, and blanks alone count as empty.
std::optional<CaptionRefusal> checkCaptions(const QStringList& captions) {
    for (int i = 0; i < captions.size(); ++i) {
        const QString c = captions[i].trimmed();
        if (c.isEmpty()) return CaptionRefusal{i, missingCaptionText()};
        if (c.size() > kCaptionLength) return CaptionRefusal{i, captionTooLongText()};
    }
    return std::nullopt;
}

QList<ResultColumnRow> loadResultColumns(kv::Database& db, int kind) {
    QList<ResultColumnRow> out;
    for (const QVariantList& r : db.select(
             QStringLiteral("SELECT fFieldName, fTitleName, fAlign, fDataFormat, fIsShow, fIsSum, fIsMerge, "
                            "fWidth FROM tblFindInfoEntry WHERE ftypeid = ? ORDER BY fEntryid"),
             {kind})) {
        ResultColumnRow c;
        c.fieldName = text(r[0]);
        c.title = text(r[1]);
        bool number = false;
        // Going through text lets NULL and non-numeric values fail the conversion quietly. A
        // stored "4" is kept, while "2" leaves the alignment empty, which the next save writes as
        // "1".
        const int align = text(r[2]).trimmed().toInt(&number);
        if (number && (align == 1 || align == 4 || align == 7)) c.align = QString::number(align);
        c.format = text(r[3]);
        c.isShow = r[4].toInt() == 1 ? 1 : 0;
        c.isSum = r[5].toInt() == 1 ? 1 : 0;
        c.isMerge = r[6].toInt() == 1 ? 1 : 0;
        c.width = r[7].isNull() ? 0 : r[7].toInt();
        out << c;
    }
    return out;
}

SaveOutcome saveResultColumns(kv::Database& db, int kind, SetupVariant variant,
                              const QList<ResultColumnRow>& rows) {
    SaveOutcome out;
    // Must come before the delete: an empty list leaves the stored rows alone and returns with
    // neither `written` nor a refusal set.
    if (rows.isEmpty()) return out;
    QStringList captions;
    for (const ResultColumnRow& r : rows) captions << r.title;
    out.refusal = checkCaptions(captions);
    if (out.refusal) return out;
    // The bill statement leaves fWidth out, so newly inserted bill rows take that column's
    // default.
    const bool withWidth = variant == SetupVariant::BaseData;
    const QString insert =
        withWidth ? QStringLiteral(
                        "INSERT INTO tblFindInfoEntry (ftypeid, fEntryid, fFieldName, fTitleName, fAlign, "
                        "fDataFormat, fIsShow, fIsSum, fIsMerge, fIsDefault, fWidth) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?)")
                  : QStringLiteral(
                        "INSERT INTO tblFindInfoEntry (ftypeid, fEntryid, fFieldName, fTitleName, fAlign, "
                        "fDataFormat, fIsShow, fIsSum, fIsMerge, fIsDefault) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1)");
    kv::inRetriedTransaction(db, [&](kv::JoiningTransaction& tx) {
        // every row of the kind: a row of another fIsDefault would otherwise stay beside its copy
        db.execAffected(QStringLiteral("DELETE FROM tblFindInfoEntry WHERE ftypeid = ?"), {kind});
        // Counted inside the transaction body, so that if the body runs again the numbering
        // restarts at 1.
        int entry = 0;
        for (const ResultColumnRow& r : rows) {
            QString align = r.align.trimmed();
            if (align.isEmpty()) align = QStringLiteral("1");
            // none is stored as an empty text, not as NULL
            QString format = r.format.trimmed();
            if (format.isNull() || format == QStringLiteral("无")) format = QStringLiteral("");
            // The values follow the placeholders of `insert` in order; fIsDefault is a literal in
            // the statement and has no entry here.
            kv::Params p{kind,   ++entry,          r.fieldName.trimmed(), r.title.trimmed(), align,
                         format, r.isShow ? 1 : 0, r.isSum ? 1 : 0,       r.isMerge ? 1 : 0};
            // Appended last because the width is the tenth placeholder, present only in the
            // base-data statement.
            if (withWidth) p.emplace_back(r.width);
            db.execAffected(insert, p);
        }
        tx.commit();
    });
    out.written = true;
    return out;
}

QList<QueryFieldRow> loadQueryFields(kv::Database& db, int kind, bool ordered) {
    QString sql = QStringLiteral(
        "SELECT a.fFieldName, a.fTitleName, a.fNumType, a.fItemClassId, a.fNumberName, b.fitemclassid "
        "FROM tblFindInfoEntry2 a LEFT JOIN tblItemClass b ON b.fitemclassid = a.fItemClassId WHERE "
        "a.fTypeId = ?");
    if (ordered) sql += QStringLiteral(" ORDER BY a.fEntryId");
    QList<QueryFieldRow> out;
    for (const QVariantList& r : db.select(sql, {kind})) {
        QueryFieldRow f;
        f.fieldName = text(r[0]);
        f.title = text(r[1]);
        // A NULL type leaves the QVariant null, so it stays distinct from 0 and is saved as NULL
        // again.
        if (!r[2].isNull()) f.numType = r[2].toInt();
        // Column 5 comes from the joined class table and is NULL when no such class exists. A
        // field stored with class 12 after that class is gone therefore loads with 0, and saving
        // the list stores that 0.
        f.classId = r[5].isNull() ? 0 : r[3].toInt();
        // Relies on the class id settled just above: without a class the flag is 0 whatever was
        // stored.
        f.numberName = f.classId != 0 && r[4].toInt() == 1 ? 1 : 0;
        out << f;
    }
    return out;
}

SaveOutcome saveQueryFields(kv::Database& db, int kind, const QList<QueryFieldRow>& rows) {
    SaveOutcome out;
    if (rows.isEmpty()) return out;
    QStringList captions;
    for (const QueryFieldRow& r : rows) captions << r.title;
    // Checked before the transaction opens, so a refused caption leaves the stored rows untouched.
    out.refusal = checkCaptions(captions);
    if (out.refusal) return out;
    kv::inRetriedTransaction(db, [&](kv::JoiningTransaction& tx) {
        db.execAffected(QStringLiteral("DELETE FROM tblFindInfoEntry2 WHERE fTypeId = ?"), {kind});
        int entry = 0;
        for (const QueryFieldRow& r : rows) {
            // Keeps an unset type as NULL; converting it directly would store 0.
            const kv::Value type = r.numType.isNull() ? kv::Value::null() : kv::Value(r.numType.toInt());
            db.execAffected(
                QStringLiteral("INSERT INTO tblFindInfoEntry2 (fTypeId, fEntryId, fFieldName, fTitleName, "
                               "fNumType, fItemClassId, fNumberName, fIsDefault) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, 1)"),
                {kind, ++entry, r.fieldName.trimmed(), r.title.trimmed(), type, r.classId,
                 r.numberName ? 1 : 0});
        }
        // The delete and all inserts are committed together, so the list is replaced as a whole.
        tx.commit();
    });
    out.written = true;
    return out;
}

}  // namespace vusksetup
