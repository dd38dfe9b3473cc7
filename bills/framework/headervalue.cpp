/*
 * Converts between what header fields show, the "id,%,code" form kept for look-ups, and the input
 * a save takes. The two checks return a field's position so the caller can point at it, and
 * buildHeaderInput then collects the columns.
 */
#include "bills/framework/headervalue.h"

#include "bills/framework/textwidths.h"

namespace bills {

// "12,%,A01" gives 12. An id that is zero, negative or not a number gives nothing.
std::optional<qint64> storedId(const QString& stored) {
    const qsizetype at = stored.indexOf(kStoredSeparator);
    if (at < 0) return std::nullopt;
    bool ok = false;
    const qint64 id = stored.left(at).trimmed().toLongLong(&ok);
    if (!ok || id <= 0) return std::nullopt;
    return id;
}

QString storedCode(const QString& stored) {
    // Cuts at the first separator, so a code that contains ",%," itself comes back whole.
    const qsizetype at = stored.indexOf(kStoredSeparator);
    return at < 0 ? QString() : stored.mid(at + kStoredSeparator.size());
}

QString makeStored(qint64 id, const QString& code) { return QString::number(id) + kStoredSeparator + code; }

QString captionMessage(const QString& caption, const QString& suffix) {
    return (caption.isEmpty() ? QString() : caption.left(caption.size() - 1)) + suffix;
}

int firstEmptyRequired(const QList<HeaderValue>& fields) {
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (!fields[i].def.canNull && fields[i].text.trimmed().isEmpty()) return int(i);
    return -1;
}

int firstTooLong(const QList<HeaderValue>& fields, const QMap<QString, int>& widths, int* width) {
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const HeaderValue& f = fields[i];
        if (f.def.fieldName.isEmpty() || f.def.isLookup()) continue;
        const int w = textWidth(widths, f.def.fieldName);
        // A width of 0 or less sets no limit.
        if (w > 0 && textLength(f.text) > w) {
            if (width) *width = w;
            return int(i);
        }
    }
    return -1;
}

bool buildHeaderInput(const QList<HeaderValue>& fields, const QDate& date, bool red, const QString& typedNo,
                      BillHeaderInput* out, int* badField) {
    BillHeaderInput h;
    h.date = date;
    h.red = red;
    h.typedBillNo = typedNo;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const HeaderValue& f = fields[i];
        if (f.def.fieldName.isEmpty()) continue;
        if (f.def.isLookup()) {
            // A blank look-up is written as 0. Text without a stored id is refused, because saving
            // 0 would silently lose what was typed.
            const std::optional<qint64> id = storedId(f.stored);
            if (!id && !f.text.trimmed().isEmpty()) {
                if (badField) *badField = int(i);
                return false;
            }
            h.fields << ColumnValue{f.def.fieldName, qlonglong(id.value_or(0))};
        } else {
            h.fields << ColumnValue{f.def.fieldName, f.text};
        }
    }
    *out = h;
    // `out` is assigned only here, so a refused header leaves the caller's value unchanged.
    return true;
}

}  // namespace bills
