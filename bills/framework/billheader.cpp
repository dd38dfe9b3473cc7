/*
 * Keeps one value per layout field in a map keyed by field index, filled from a bill's row, a
 * source bill's line or single edits. setFields must run first, since the setters and both row
 * readers only change entries that already exist. Look-ups from a row go through lookupFrom, whose
 * result decides whether read clears the field or takeSource leaves it alone.
 */
#include "bills/framework/billheader.h"

#include "common/rows.h"

namespace bills {

namespace {

QString trimmedText(const BillHeader::RowValue& value, const QString& name) {
    const QVariant v = value(name);
    return v.isNull() ? QString() : v.toString().trimmed();
}

}  // namespace

void BillHeader::setFields(const QList<HeaderFieldDef>& fields) {
    values_.clear();
    for (const HeaderFieldDef& f : fields)
        if (!values_.contains(f.index)) values_.insert(f.index, HeaderValue{f, QString(), QString()});
}

QString BillHeader::storedOf(const QString& fieldName) const {
    // Goes through the map in index order, so the lowest index wins if two fields name the same
    // column.
    for (const HeaderValue& v : values_)
        if (v.def.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return v.stored;
    return {};
}

void BillHeader::setText(int index, const QString& text) {
    if (auto it = values_.find(index); it != values_.end()) it->text = text;
}

void BillHeader::setStored(int index, const QString& stored) {
    if (auto it = values_.find(index); it != values_.end()) it->stored = stored;
}

void BillHeader::clearFields() {
    for (HeaderValue& v : values_) {
        v.text.clear();
        v.stored.clear();
    }
}

bool BillHeader::lookupFrom(const RowValue& value, HeaderValue& field) {
    const QString& name = field.def.fieldName;
    const QString id = trimmedText(value, name);
    // Returns before anything is written, so on false the field still has its old text and stored
    // value.
    if (id.isEmpty() || id == QLatin1String("0")) return false;
    // With a field fx whose row holds 7, the text comes from fxName and the stored value is 7, the
    // separator and fxNumber.
    field.text = trimmedText(value, name + QStringLiteral("Name"));
    // a field of type 5 stores the record by its name
    field.stored = id + kStoredSeparator +
                   trimmedText(value, name + (field.def.fieldType == 5 ? QStringLiteral("Name")
                                                                       : QStringLiteral("Number")));
    return true;
}

void BillHeader::read(const RowValue& value) {
    for (HeaderValue& v : values_) {
        if (v.def.fieldName.isEmpty()) continue;
        if (v.def.fieldType == 0) {
            v.text = trimmedText(value, v.def.fieldName);
        } else if (v.def.itemClassId != 0 && !lookupFrom(value, v)) {
            v.text.clear();
            v.stored.clear();
        }
    }
    date_ = kv::dateFromDb(value(QStringLiteral("fdate")));
}

QList<int> BillHeader::takeSource(const RowValue& value, const QSet<QString>& columns) {
    QList<int> taken;
    for (auto it = values_.begin(); it != values_.end(); ++it) {
        HeaderValue& v = *it;
        // The set matches letter case exactly, hence the lowered name.
        if (v.def.fieldName.isEmpty() || !columns.contains(v.def.fieldName.toLower())) continue;
        if (v.def.isLookup() && !lookupFrom(value, v)) continue;
        if (!v.def.isLookup()) v.text = trimmedText(value, v.def.fieldName);
        taken << it.key();
    }
    return taken;
}

QString BillHeader::fingerprint() const {
    QString s = date_.toString(Qt::ISODate);
    // The leading character 1 keeps neighbouring values apart: "ab", "c" and "a", "bc" would
    // otherwise give the same string. Look-ups count by their stored record, ignoring case, so a
    // change to their text alone goes unnoticed.
    for (const HeaderValue& v : values_) s += QChar(1) + (v.def.isLookup() ? v.stored.toLower() : v.text);
    return s;
}

bool BillHeader::input(bool red, const QString& typedNo, BillHeaderInput* out, int* badField) const {
    return buildHeaderInput(values(), date_, red, typedNo, out, badField);
}

}  // namespace bills
