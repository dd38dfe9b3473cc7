/*
 * Turns the JSON records compiled in as resources into BillKindDef values and stops with an
 * exception at the first thing it cannot accept. loadBillKindRecords opens one resource for each
 * row of the folder table and gives the bytes to readBillKindRecord, which passes a single
 * FieldReader through readBase, readIdentity and readWindow in that order. The base has to come
 * first, because the fields read later overwrite its defaults. The reader remembers which keys it
 * was asked for, so finish() has to come last: a key nobody asked for by then is refused as
 * unknown.
 */
#include "bills/framework/billkindrecord.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "common/stock/kindtraits.h"

namespace bills {

namespace {

// The kinds in the order allBillKinds() lists them (callers iterate it; each record's "position"), each
// with the folder whose kind.json holds its record, as the build collected them. The opening data has no
// library: its record lives in the framework (openingkind.json) under the folder name "opening".
struct KindFolder {
    int kind;
    const char* folder;
};
// A row here does two things: it makes loadBillKindRecords read that folder's record, and it makes
// the folder name valid where another record refers to a kind.
constexpr KindFolder kKindFolders[] = {
#include "kinds/kindfolders.inc"
};

// The match is exact, letter case included. Callers take a result below 0 as "no such folder", so
// a kind number in the table must not be negative.
int kindOfFolder(const QString& folder) {
    for (const KindFolder& f : kKindFolders)
        if (folder == QLatin1String(f.folder)) return f.kind;
    return -1;
}

[[noreturn]] void refuse(const QString& file, const QString& problem) {
    // Both texts are put in by one call of arg(), so a "%1" that happens to stand inside the file
    // name or the problem is left as it is.
    throw std::runtime_error(QStringLiteral("bill kind record %1: %2").arg(file, problem).toStdString());
}

// The defaults a record's base gives: the header table its kind shares with others and the counter,
// the lines, whether the period locks its bills, whether it moves stock (at its warehouse fstockid1)
// and which way its partner's balance moves.
struct Base {
    const char* name;
    const char* headerTable;
    // Null for a base without a line table; readBase then leaves the field at its initial value.
    const char* lineTable;
    const char* idCounter;
    bool periodBound;
    // In a base this also brings the default warehouse field, see readBase.
    bool movesStock;
    int balanceSign;
};
// The rows are filled in the order of the members above, so a new member in the middle of Base has
// to be added at the same place in each row.
constexpr Base kBases[] = {
    {"stock", "icstockbill", "icstockbillentry", "ICStockBill", true, true, 0},
    {"order", "icorderbill", "icorderbillentry", "ICOrderBill", false, false, 0},
    {"money", "tblMoney", nullptr, "tblMoney", true, false, -1},
};

// Reads the fields of one JSON object, refusing a field of the wrong type and, at finish(), any field
// it was not asked for.
class FieldReader {
public:
    // `prefix` is the path to a nested object with its closing dot, such as
    // "queryChoice.options[2].", and is empty for the record itself. The reader keeps its own
    // copies, so the temporary object passed by objects() or object() may go away.
    FieldReader(const QJsonObject& object, const QString& file, const QString& prefix = {})
        : object_(object), file_(file), prefix_(prefix) {}

    // With the prefix "queryChoice.options[2]." and the key "code" the message names the field
    // "queryChoice.options[2].code". It does not return, so the callers use the value right after
    // their type check.
    [[noreturn]] void fail(const QString& key, const QString& problem) const {
        refuse(file_, QStringLiteral("field \"%1%2\": %3").arg(prefix_, key, problem));
    }

    // A key that is absent leaves `out` alone, which is how a default from the base survives. A
    // JSON null is not absent: it fails the type check.
    void text(const char* key, QString& out) {
        const QJsonValue v = take(key);
        if (v.isUndefined()) return;
        if (!v.isString()) fail(key, QStringLiteral("expected a string"));
        // An empty string becomes a null QString, so "" in a record clears a default of the base
        // and callers can test isNull() for "absent" and "empty" together.
        out = v.toString().isEmpty() ? QString() : v.toString();
    }
    // Nothing is converted: 1 or "true" in place of true is refused.
    void flag(const char* key, bool& out) {
        const QJsonValue v = take(key);
        if (v.isUndefined()) return;
        if (!v.isBool()) fail(key, QStringLiteral("expected true or false"));
        out = v.toBool();
    }
    void number(const char* key, int& out) {
        const QJsonValue v = take(key);
        if (!v.isUndefined()) out = toInt(v, key);
    }
    void numbers(const char* key, QList<int>& out) {
        const QJsonValue v = take(key);
        if (v.isUndefined()) return;
        if (!v.isArray()) fail(key, QStringLiteral("expected a list of numbers"));
        // A list that is given replaces the default as a whole and does not add to it, so []
        // empties it.
        out.clear();
        for (const QJsonValue& e : v.toArray()) out << toInt(e, key);
    }
    void texts(const char* key, QStringList& out) {
        const QJsonValue v = take(key);
        if (v.isUndefined()) return;
        if (!v.isArray()) fail(key, QStringLiteral("expected a list of strings"));
        out.clear();
        for (const QJsonValue& e : v.toArray()) {
            if (!e.isString()) fail(key, QStringLiteral("expected a list of strings"));
            // Unlike text(), this keeps an empty string as an element of the list.
            out << e.toString();
        }
    }
    // Another kind, named by its folder.
    void kind(const char* key, int& out) {
        QString folder;
        text(key, folder);
        // Absent and empty both arrive here as null and leave the caller's value as it was.
        if (folder.isNull()) return;
        out = kindOfFolder(folder);
        // A misspelt folder name ends the load here, so the -1 does not get into a definition.
        if (out < 0) fail(key, QStringLiteral("no bill kind \"%1\"").arg(folder));
    }
    // A list of objects, each read by `readOne` from a reader of its own.
    template <class T, class ReadOne>
    void objects(const char* key, QList<T>& out, ReadOne readOne) {
        const QJsonValue v = take(key);
        if (v.isUndefined()) return;
        if (!v.isArray()) fail(key, QStringLiteral("expected a list"));
        out.clear();
        const QJsonArray list = v.toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            // The path of element i, for example "sources[0]."; the message about the element
            // itself drops the closing dot.
            const QString at = QStringLiteral("%1%2[%3].").arg(prefix_, QLatin1String(key)).arg(i);
            if (!list[i].isObject())
                refuse(file_, QStringLiteral("field \"%1\": expected an object").arg(at.chopped(1)));
            // A new reader for each element: with a shared one, a key asked for in the first
            // element would count as known in the next, and the prefix would be wrong.
            FieldReader one(list[i].toObject(), file_, at);
            out << readOne(one);
            // `readOne` has to ask for each field it accepts, since whatever it left unread is
            // refused here.
            one.finish();
        }
    }
    // One object, read by `readOne` from a reader of its own; nothing when the record has none.
    template <class ReadOne>
    void object(const char* key, ReadOne readOne) {
        // When the key is absent `readOne` does not run at all, so what it would have written
        // keeps its initial values.
        const QJsonValue v = take(key);
        if (v.isUndefined()) return;
        if (!v.isObject()) fail(key, QStringLiteral("expected an object"));
        FieldReader one(v.toObject(), file_, QStringLiteral("%1%2.").arg(prefix_, QLatin1String(key)));
        readOne(one);
        one.finish();
    }
    // Catches misspelt keys: "periodBond" in a record would otherwise go unnoticed and leave the
    // base's default in force.
    void finish() const {
        for (const QString& key : object_.keys())
            if (!read_.contains(key)) fail(key, QStringLiteral("unknown field"));
    }

private:
    // The single way to a value of the object. It notes the key even when the record lacks it, and
    // a field read past it would be refused by finish(). An absent key gives an undefined value,
    // which the readers test for.
    QJsonValue take(const char* key) {
        read_.insert(QLatin1String(key));
        return object_.value(QLatin1String(key));
    }
    int toInt(const QJsonValue& v, const char* key) const {
        const double d = v.toDouble();
        if (!v.isDouble() || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max() ||
            d != std::trunc(d))
            fail(key, QStringLiteral("expected a whole number"));
        return int(d);
    }

    QJsonObject object_;
    QString file_;
    QString prefix_;
    // Keys asked for so far, whether the object has them or not.
    QSet<QString> read_;
};

// Fields the record leaves out keep the initial values of SourceLink. The source kind is written
// as a folder name and stored as its number.
SourceLink readSource(FieldReader& r) {
    SourceLink l;
    r.text("lineInterField", l.lineInterField);
    r.text("lineEntryField", l.lineEntryField);
    r.text("sourceLineTable", l.sourceLineTable);
    r.text("sourceHeaderTable", l.sourceHeaderTable);
    r.text("qtyTotalField", l.qtyTotalField);
    r.text("pieceTotalField", l.pieceTotalField);
    r.flag("countByItemType", l.countByItemType);
    r.kind("sourceKind", l.sourceKind);
    r.text("usedText", l.usedText);
    r.number("gridRole", l.gridRole);
    return l;
}

BillKindDef readBase(FieldReader& r) {
    QString name;
    r.text("base", name);
    BillKindDef d;
    // Without a base the definition starts with its own initial values, and the record has to give
    // the header table and the counter itself, or readIdentity refuses it.
    if (name.isNull()) return d;
    for (const Base& b : kBases) {
        if (name != QLatin1String(b.name)) continue;
        d.headerTable = QString::fromLatin1(b.headerTable);
        if (b.lineTable) d.lineTable = QString::fromLatin1(b.lineTable);
        d.idCounter = QString::fromLatin1(b.idCounter);
        d.periodBound = b.periodBound;
        d.movesStock = b.movesStock;
        // This default hangs on the base's flag alone: a record that sets "movesStock" itself
        // without the stock base has to list its "warehouseFields" too.
        if (b.movesStock) d.warehouseFields = {QStringLiteral("fstockid1")};
        d.balanceSign = b.balanceSign;
        return d;
    }
    // Reached with a name that matches no row. The message spells the names out, so a new row in
    // kBases needs a change here as well.
    r.fail(QStringLiteral("base"), QStringLiteral("expected \"stock\", \"order\" or \"money\""));
}

// What the kind is and where its bills live: tables, counter, rights, partner and source links.
void readIdentity(FieldReader& r, BillKindDef& d) {
    r.text("caption", d.caption);
    r.text("view", d.view);
    QString letter;
    r.text("rightsLetter", letter);
    // This also makes the field mandatory, as an absent or empty one has size 0. The size is
    // tested first because letter[0] needs a character to be there.
    if (letter.size() != 1 || letter[0].unicode() > 0x7f)
        r.fail(QStringLiteral("rightsLetter"), QStringLiteral("expected one letter"));
    d.rightsLetter = letter[0];
    r.text("headerTable", d.headerTable);
    r.text("lineTable", d.lineTable);
    r.text("idCounter", d.idCounter);
    // Checked after the reads, so a value from the base counts: a "stock" record may leave out
    // "headerTable", but one that sets it to "" is refused. "lineTable" is not in the list, since
    // the money base has none.
    const std::pair<const char*, QString*> required[] = {{"caption", &d.caption},
                                                         {"view", &d.view},
                                                         {"headerTable", &d.headerTable},
                                                         {"idCounter", &d.idCounter}};
    for (const auto& [key, value] : required)
        if (value->isEmpty()) r.fail(QLatin1String(key), QStringLiteral("missing"));
    r.flag("periodBound", d.periodBound);
    r.flag("movesStock", d.movesStock);
    QString effect;
    r.text("stockEffect", effect);
    static const std::pair<const char*, kv::StockEffect::Kind> effects[] = {
        {"receipt", kv::StockEffect::Kind::Receipt},
        {"issue", kv::StockEffect::Kind::Issue},
        {"transfer", kv::StockEffect::Kind::Transfer},
        {"adjust", kv::StockEffect::Kind::Adjust}};
    // A record without the field keeps the definition's initial effect.
    if (!effect.isNull()) {
        auto it = std::find_if(std::begin(effects), std::end(effects),
                               [&](const auto& e) { return effect == QLatin1String(e.first); });
        if (it == std::end(effects))
            r.fail(QStringLiteral("stockEffect"),
                   QStringLiteral("expected \"receipt\", \"issue\", \"transfer\" or \"adjust\""));
        d.stockEffect = it->second;
    }
    QString partner;
    r.text("partner", partner);
    // A null name matches neither partner and passes the last test as well, so the definition
    // keeps its initial partner.
    if (partner == QLatin1String("supplier"))
        d.partner = Partner::Supplier;
    else if (partner == QLatin1String("customer"))
        d.partner = Partner::Customer;
    else if (!partner.isNull())
        r.fail(QStringLiteral("partner"), QStringLiteral("expected \"supplier\" or \"customer\""));
    r.text("partnerField", d.partnerField);
    r.text("partnerAmountField", d.partnerAmountField);
    // Comes after the base, so a record can replace the -1 of "money" or the 0 of the other two.
    r.number("balanceSign", d.balanceSign);
    r.flag("keepsTotal", d.keepsTotal);
    r.objects("sources", d.sources, readSource);
    r.objects("copiedSources", d.copiedSources, [](FieldReader& one) {
        // The order is source kind, then grid role; the BillLines constructor unpacks the pair in
        // that order.
        QPair<int, int> c;
        one.kind("kind", c.first);
        one.number("gridRole", c.second);
        return c;
    });
}

// How the kind's bill and query windows behave.
void readWindow(FieldReader& r, BillKindDef& d) {
    // No field of a window is mandatory: what the record leaves out keeps the value from the base
    // or from BillKindDef.
    r.text("dateCaption", d.dateCaption);
    r.text("memoryCaption", d.memoryCaption);
    r.flag("acceptanceDate", d.acceptanceDate);
    r.flag("refusalTextFirst", d.refusalTextFirst);
    r.flag("salesCodes", d.salesCodes);
    r.flag("queryTab", d.queryTab);
    r.flag("hidesUnusedChoices", d.hidesUnusedChoices);
    r.flag("couplesTaxPrice", d.couplesTaxPrice);
    r.flag("defaultTaxRate", d.defaultTaxRate);
    r.flag("takesPurchasePrice", d.takesPurchasePrice);
    r.numbers("finishedGoodsRoles", d.finishedGoodsRoles);
    r.numbers("rawMaterialRoles", d.rawMaterialRoles);
    r.text("batchWarehouseField", d.batchWarehouseField);
    r.objects("shownTotals", d.shownTotals, [](FieldReader& one) {
        // Role first, then the field the total is read from; BillLines unpacks it that way to fill
        // the column of that role.
        QPair<int, QString> t;
        one.number("role", t.first);
        one.text("total", t.second);
        return t;
    });
    r.flag("columnGroupsByUserItemType", d.columnGroupsByUserItemType);
    r.numbers("groupRevealingItemKinds", d.groupRevealingItemKinds);
    // Replaces the one warehouse field that readBase puts in for stock kinds.
    r.texts("warehouseFields", d.warehouseFields);
    r.flag("builtInLineFormulas", d.builtInLineFormulas);
    r.flag("linesNeedMeasure", d.linesNeedMeasure);
    r.text("auditNoteField", d.auditNoteField);
    r.flag("pricesPickedItemsByStock", d.pricesPickedItemsByStock);
    r.number("handItemType", d.handItemType);
    r.numbers("sourceLineRoles", d.sourceLineRoles);
    r.flag("noUnit", d.noUnit);
    r.flag("signedLines", d.signedLines);
    r.numbers("negativeRoles", d.negativeRoles);
    r.flag("ignoresUserHiddenColumns", d.ignoresUserHiddenColumns);
    // Written straight into the definition, so a key left out inside the object keeps its initial
    // value too.
    r.object("queryChoice", [&](FieldReader& one) {
        one.text("label", d.queryChoice.label);
        one.objects("options", d.queryChoice.options, [](FieldReader& o) {
            ChoiceOption c;
            o.text("caption", c.caption);
            o.number("code", c.code);
            o.text("leftField", c.leftField);
            o.text("op", c.op);
            o.text("rightField", c.rightField);
            return c;
        });
        one.number("initialIndex", d.queryChoice.initialIndex);
    });
    r.object("periodBox", [&](FieldReader& one) {
        one.text("label", d.periodBox.label);
        one.objects("options", d.periodBox.options, [](FieldReader& o) {
            QPair<QString, int> p;
            o.text("caption", p.first);
            o.number("period", p.second);
            return p;
        });
        one.number("initialIndex", d.periodBox.initialIndex);
        one.number("lastRemembered", d.periodBox.lastRemembered);
    });
    r.flag("titleModeFirst", d.titleModeFirst);
}

}  // namespace

BillKindDef readBillKindRecord(int kind, const QByteArray& json, const QString& file) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // Tested before isObject(): text that failed to parse gives a document that is no object
    // either, and the offset of the error would be lost.
    if (error.error != QJsonParseError::NoError)
        refuse(file, QStringLiteral("not JSON at offset %1: %2").arg(error.offset).arg(error.errorString()));
    if (!doc.isObject()) refuse(file, QStringLiteral("not a JSON object"));
    FieldReader r(doc.object(), file);
    QString about;
    r.text("about", about);  // for the reader of the file only
    // the number, the constant's name and the place in the list are the build's (cmake/BillKinds.cmake)
    int number = kind;
    // The variable starts as the expected kind, so a record without "number" passes and just a
    // different one is refused.
    r.number("number", number);
    if (number != kind) r.fail(QStringLiteral("number"), QStringLiteral("expected %1").arg(kind));
    QString constant;
    // Read so that finish() knows the field and its type is checked; the value goes no further.
    // The same holds for "position".
    r.text("constant", constant);
    int position = 0;
    r.number("position", position);
    BillKindDef d = readBase(r);
    // Set after readBase, which returns a new definition and would wipe it.
    d.kind = kind;
    // the kind's traits are the build's too (common/stock's KindTraits lists the kinds of each)
    QStringList traits;
    // The names are checked and then dropped; the definition does not carry them.
    r.texts("traits", traits);
    for (const QString& t : traits)
        if (!kv::KindTraits::named(t, nullptr))
            r.fail(QStringLiteral("traits"), QStringLiteral("no trait \"%1\"").arg(t));
    r.text("library", d.library);
    // the kind's menu rows, which the build gives the main program
    r.object("menu", [](FieldReader& one) {
        // One variable serves several fields because their values are dropped: the reading checks
        // their types and makes the keys known.
        QString text;
        int at = 0;
        bool appPath = false;
        one.text("menu", text);
        one.number("at", at);
        one.text("newRow", text);
        one.text("findRow", text);
        one.flag("appPath", appPath);
    });
    r.object("layoutMenu", [](FieldReader& one) {
        QString text;
        int at = 0;
        one.number("at", at);
        for (const char* key : {"row", "caption", "method", "billName", "fieldLetter"}) one.text(key, text);
    });
    readIdentity(r, d);
    readWindow(r, d);
    // Stands after the last read of the record; any earlier it would refuse valid fields.
    r.finish();
    return d;
}

// All or nothing: one bad record throws, and the caller gets no list.
QList<BillKindDef> loadBillKindRecords() {
    QList<BillKindDef> kinds;
    for (const KindFolder& f : kKindFolders) {
        const QString file = QStringLiteral(":/billkinds/%1/kind.json").arg(QLatin1String(f.folder));
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) refuse(file, QStringLiteral("not found"));
        kinds << readBillKindRecord(f.kind, in.readAll(), file);
    }
    // a record compiled in but named by no kind above would silently be left out
    for (const QString& folder : QDir(QStringLiteral(":/billkinds")).entryList(QDir::Dirs))
        if (kindOfFolder(folder) < 0)
            refuse(QStringLiteral(":/billkinds/%1/kind.json").arg(folder),
                   QStringLiteral("no kind reads it"));
    // By now each row of the table has given a record, in table order, and each resource folder
    // has been found in the table.
    return kinds;
}

}  // namespace bills
