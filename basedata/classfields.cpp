/*
 * Reads which classes exist and which fields their tables have, and turns a given value into what
 * the column stores or refuses it with a BaseDataError. fields() joins two sources: the rows of
 * tblTableInfo and the column types that columnSpecs() reads from the database catalogue and keeps
 * in specs_. For reading, values() selects those fields for one detail; for writing,
 * columnValues() walks the same fields and passes each value through storedValue(). Table and
 * field names are pasted into SQL text, so treeClass() and fields() let only plain identifiers
 * through.
 */
#include "basedata/classfields.h"

#include <QRegularExpression>

#include "common/textcheck.h"

namespace kv::basedata {

namespace {

// Whether a decimal has at most `digits` digits before the point (0: any).
bool fitsDigits(Decimal d, int digits) {
    // Limits of 13 digits and more are not tested. Below that the sign and the decimals do not
    // count: with 3 digits the limit is 1000, so -999.99 fits and 1000 does not.
    if (digits <= 0 || digits >= 13) return true;
    int64_t limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;
    return d.abs().truncated() < limit;
}

}  // namespace

QList<ClassInfo> ClassFields::classes() {
    QList<ClassInfo> out;
    kv::Rows q =
        db_.exec(QStringLiteral("SELECT fitemclassid, fItemName, fItemTable, fItemType, fviewname "
                                "FROM tblItemClass ORDER BY fitemclassid"));
    while (q.next())
        out << ClassInfo{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                         q.value(3).toString(), q.value(4).toString()};
    return out;
}

std::optional<ClassInfo> ClassFields::classInfo(int classId) {
    // kept prepared: every write of a record asks for its class
    const std::vector<QVariantList> rows =
        db_.select(QStringLiteral("SELECT fitemclassid, fItemName, fItemTable, fItemType, fviewname "
                                  "FROM tblItemClass WHERE fitemclassid = ?"),
                   {classId});
    if (rows.empty()) return std::nullopt;
    const QVariantList& r = rows.front();
    return ClassInfo{r[0].toInt(), r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString()};
}

// Stricter than classInfo(): an unknown id and a list class both throw, so a caller can use the
// returned table without testing it.
ClassInfo ClassFields::treeClass(int classId) {
    auto c = classInfo(classId);
    if (!c || !c->isTree()) throw BaseDataError(QStringLiteral("基础资料类别 %1 不存在！").arg(classId));
    // A table name cannot be bound to a placeholder, so it is checked here before values() puts it
    // into its SELECT.
    if (!isPlainIdentifier(c->table))
        throw BaseDataError(QStringLiteral("基础资料类别 %1 的表名 %2 不正确！").arg(c->name, c->table));
    return *c;
}

// The real column wins over the declared type code: a field of type "12" on an integer column
// counts as Integer. The code decides only when the column's type is Unknown.
ColumnSpec::Kind FieldInfo::valueKind() const {
    if (isLink()) return ColumnSpec::Integer;
    if (column.kind != ColumnSpec::Unknown) return column.kind;
    if (isDate()) return ColumnSpec::Date;
    if (isDecimal()) return ColumnSpec::Decimal;
    if (isInteger()) return ColumnSpec::Integer;
    return ColumnSpec::Text;
}

QList<FieldInfo> ClassFields::fields(int classId) {
    QList<FieldInfo> out;
    // Stays empty for a list class or an unusable table name; each field then has an Unknown
    // column without limits, and valueKind() falls back on the type code.
    QHash<QString, ColumnSpec> specs;
    if (const auto c = classInfo(classId); c && c->isTree() && isPlainIdentifier(c->table))
        specs = columnSpecs(c->table);
    for (const QVariantList& r :
         db_.select(QStringLiteral("SELECT finterid, fName, fFieldName, fFieldType, fItemType, fValueItemId, "
                                   "fisNull FROM tblTableInfo WHERE fItemClassId = ? AND fisvisible = 1 "
                                   "ORDER BY finterid"),
                    {classId})) {
        FieldInfo f;
        f.order = r[0].toInt();
        f.caption = r[1].toString();
        f.fieldName = r[2].toString();
        const QString lower = f.fieldName.toLower();
        if (lower == QLatin1String("fnumber") || lower == QLatin1String("fname") ||
            lower == QLatin1String("fshortnumber") || lower == QLatin1String("ffullname"))
            continue;
        // values() joins these names into its column list, so a field with any other name is left
        // out rather than failing the whole query.
        if (!isPlainIdentifier(f.fieldName)) continue;
        f.fieldType = r[3].toString();
        f.linkType = r[4].toString().trimmed();
        f.linkClass = r[5].toString().toInt();
        const QString isNull = r[6].toString().trimmed();
        // Despite its name, the column marks a field as required when it is set: "1" gives
        // required, while "0", blank and null give optional.
        f.required = !isNull.isEmpty() && isNull != QLatin1String("0");
        f.column = specs.value(lower);
        out << f;
    }
    return out;
}

// The result is empty for an unknown id, a group, a class without fields and a detail without a
// row in the class table, so empty does not tell these cases apart.
FieldValues ClassFields::values(int itemId) {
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
    // The SELECT lists its columns in the order of defs, which is why the index i serves both.
    for (int i = 0; i < defs.size(); ++i) {
        const FieldInfo& f = defs[i];
        QVariant v = q.value(i);
        // Decimals leave as text and dates as dateFromDb() gives them; a null of either kind
        // becomes an invalid QVariant, and other values pass unchanged.
        if (f.isDecimal())
            v = v.isNull() ? QVariant() : QVariant(Decimal::fromVariant(v).toString());
        else if (f.isDate())
            v = v.isNull() ? QVariant() : QVariant(dateFromDb(v));
        out.insert(f.fieldName, v);
    }
    return out;
}

// On an update, fields missing from the values are skipped and so keep what is stored. On an
// insert each field gets an entry, a missing one going through storedValue() as an empty value, so
// a required field left out is refused.
QList<QPair<QString, QVariant>> ClassFields::columnValues(int classId, const FieldValues& values,
                                                          bool forInsert) {
    QList<QPair<QString, QVariant>> out;
    for (const FieldInfo& f : fields(classId)) {
        QVariant v;
        bool given = false;
        // Keys match whatever their case. The loop does not stop at a match, so of two keys
        // differing only in case the later one in map order counts.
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

// storedValue() returns a Decimal only for fields of kind Decimal, so testing the variant's type
// is enough to pick the rounding placeholder.
QString ClassFields::valueMark(const QVariant& v) {
    return v.userType() == qMetaTypeId<Decimal>() ? QStringLiteral("round(?, 6)") : QStringLiteral("?");
}

// Works in two stages: a value already of the column's type takes a short way with its own checks,
// and anything else is turned into trimmed text, checked and parsed by the field's kind. The plan,
// when given, remembers links already found.
QVariant ClassFields::storedValue(int classId, const FieldInfo& f, const QVariant& v, ImportPlan* plan) {
    const ColumnSpec::Kind kind = f.valueKind();
    const bool itemType =
        classId == kItems && f.fieldName.compare(QLatin1String("ftype"), Qt::CaseInsensitive) == 0;
    auto checkedLink = [&](int id) {
        bool known = false;
        if (plan)
            if (const auto it = plan->knownLinks_.constFind(f.linkType); it != plan->knownLinks_.cend())
                known = it->contains(id);
        // Id 0 means no link and is not looked up. With a plan, a thousand rows naming the same
        // unit cost one query instead of a thousand.
        if (id != 0 && !known) {
            const QString sql =
                f.isUnit() ? QStringLiteral("SELECT count(*) FROM tblMeasureUnit WHERE fitemid = ?")
                : f.linkType == QLatin1String("1")
                    ? QStringLiteral("SELECT count(*) FROM tblSubType WHERE fitemid = ?")
                    : QStringLiteral("SELECT count(*) FROM tblItem WHERE fitemid = ? AND fisDetail = 1");
            if (db_.scalar(sql, {id}).toInt() == 0)
                throw BaseDataError(QStringLiteral("%1 不存在！").arg(f.caption));
            // Reached only after the record was found, so a missing id is not remembered as known.
            if (plan) plan->knownLinks_[f.linkType].insert(id);
        }
        return QVariant(id);
    };
    // The digit limit comes from columnSpecs(): a numeric(10,2) column leaves 8 digits, so
    // 99999999.99 passes and 100000000 is refused.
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
        if (itemType) checkedItemType(QString::number(v.toInt()));
        return f.isLink() ? checkedLink(v.toInt()) : v;
    }
    if (v.typeId() == QMetaType::QDate && kind == ColumnSpec::Date && v.toDate().isValid()) return v;
    if (v.userType() == qMetaTypeId<Decimal>() && kind == ColumnSpec::Decimal) {
        checkedDecimal(v.value<Decimal>());
        return v;
    }

    // typed numbers and dates are one line; other text fields may hold several
    const bool oneLine = f.isLink() || f.isDecimal() || f.isInteger() || f.isDate();
    // The text is trimmed before the test, so a line break at its end, as pasted text often has,
    // does not cause a refusal.
    if (v.typeId() == QMetaType::QString &&
        hasControlChars(v.toString().trimmed(), oneLine ? TextLines::Single : TextLines::Multi))
        throw BaseDataError(controlCharsText(f.caption));
    const QString text = storableTrimmed(
        v.userType() == qMetaTypeId<Decimal>() ? v.value<Decimal>().toString() : v.toString());
    if (f.required && text.isEmpty()) throw BaseDataError(QStringLiteral("%1 不能为空！").arg(f.caption));
    // An empty text is refused here too, so an item cannot be added without its type.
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
        // An empty integer is stored as 0, whereas an empty date below is stored as null.
        const int i = text.isEmpty() ? 0 : text.toInt(&ok);
        if (!ok) throw BaseDataError(QStringLiteral("%1 必须是整数！").arg(f.caption));
        return i;
    }
    if (kind == ColumnSpec::Date) {
        if (text.isEmpty()) return QVariant();
        // Only the first ten characters are parsed, so "2024-05-01 08:30:00" gives 2024-05-01.
        const QDate d =
            v.typeId() == QMetaType::QDate ? v.toDate() : QDate::fromString(text.left(10), Qt::ISODate);
        if (!d.isValid()) throw BaseDataError(QStringLiteral("%1 日期格式不正确！").arg(f.caption));
        return d;
    }
    if (f.column.width > 0 && text.size() > f.column.width)
        throw BaseDataError(QStringLiteral("%1 不能超过%2个字符！").arg(f.caption).arg(f.column.width));
    return text;
}

// The catalogue is read once per table for the life of this object, so a column added later is not
// seen by it. An unknown table gives an empty result, which is kept as well.
QHash<QString, ColumnSpec> ClassFields::columnSpecs(const QString& table) {
    const QString key = table.toLower();
    if (specs_.contains(key)) return specs_.value(key);
    QHash<QString, ColumnSpec> out;
    // Splits a declared SQLite type into its words, length and scale: "varchar(50)" gives width
    // 50, and "numeric(18, 6)" gives 18 - 6 = 12 digits before the point.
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
        // The lower-case key fits table_name because PostgreSQL folds unquoted names to lower
        // case.
        kv::Rows q = db_.exec(
            QStringLiteral(
                "SELECT column_name, data_type, character_maximum_length, numeric_precision, "
                "numeric_scale FROM information_schema.columns WHERE table_schema = current_schema() "
                "AND table_name = ?"),
            {key});
        while (q.next()) {
            ColumnSpec c;
            c.kind = kindOf(q.value(1).toString());
            // A text column without a length has null here, which toInt() turns into 0, meaning no
            // limit.
            if (c.kind == ColumnSpec::Text) c.width = q.value(2).toInt();
            // A numeric without a precision keeps 0, no limit. Floating types report binary
            // digits, 53 for double precision, which fitsDigits() treats as no limit too.
            if (c.kind == ColumnSpec::Decimal && !q.value(3).isNull())
                c.integerDigits = q.value(3).toInt() - q.value(4).toInt();
            out.insert(q.value(0).toString().toLower(), c);
        }
    }
    specs_.insert(key, out);
    return out;
}

// Returns all matches, so the caller can tell no match from an ambiguous name. The class is
// ignored for measuring units.
QList<int> ClassFields::idsByName(const QString& linkType, int classId, const QString& name) {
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

}  // namespace kv::basedata
