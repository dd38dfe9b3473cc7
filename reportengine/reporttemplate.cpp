#include "reportengine/reporttemplate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace kvreport {

namespace {

constexpr int kVersion = 1;
const QString kFormatTag = QStringLiteral("kvreport");

struct Paper {
    const char* name;
    double w, h;
};
constexpr Paper kPapers[] = {
    {"A3", 297, 420}, {"A4", 210, 297}, {"A5", 148, 210}, {"B5", 176, 250}, {"Letter", 215.9, 279.4}};

// Thrown while reading; the text goes to the user.
struct BadTemplate {
    QString text;
};

[[noreturn]] void bad(const QString& what) { throw BadTemplate{what}; }

double number(const QJsonObject& o, const char* key, double def, double min, double max) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return def;
    if (!v.isDouble()) bad(QStringLiteral("“%1”不是数字").arg(QLatin1String(key)));
    const double d = v.toDouble();
    if (!std::isfinite(d) || d < min || d > max)
        bad(QStringLiteral("“%1”的值 %2 超出范围").arg(QLatin1String(key)).arg(d));
    return d;
}

QString text(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isString()) bad(QStringLiteral("“%1”不是文字").arg(QLatin1String(key)));
    return v.toString();
}

bool flag(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return false;
    if (!v.isBool()) bad(QStringLiteral("“%1”不是 true 或 false").arg(QLatin1String(key)));
    return v.toBool();
}

QJsonObject object(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isObject()) bad(QStringLiteral("“%1”不是对象").arg(QLatin1String(key)));
    return v.toObject();
}

QJsonArray array(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isArray()) bad(QStringLiteral("“%1”不是数组").arg(QLatin1String(key)));
    return v.toArray();
}

Align readAlign(const QJsonObject& o) {
    const QString s = text(o, "align");
    if (s.isEmpty() || s == QLatin1String("left")) return Align::Left;
    if (s == QLatin1String("center")) return Align::Center;
    if (s == QLatin1String("right")) return Align::Right;
    bad(QStringLiteral("未知的对齐方式“%1”").arg(s));
}

FontSpec readFont(const QJsonObject& parent, const char* key, const FontSpec& def) {
    if (!parent.contains(QLatin1String(key))) return def;
    const QJsonObject o = object(parent, key);
    FontSpec f = def;
    const QString family = text(o, "family");
    if (!family.isEmpty()) f.family = family;
    f.size = number(o, "size", def.size, 1, 200);
    f.bold = flag(o, "bold");
    f.italic = flag(o, "italic");
    f.underline = flag(o, "underline");
    return f;
}

QJsonObject writeFont(const FontSpec& f) {
    QJsonObject o{{QStringLiteral("family"), f.family}, {QStringLiteral("size"), f.size}};
    if (f.bold) o.insert(QStringLiteral("bold"), true);
    if (f.italic) o.insert(QStringLiteral("italic"), true);
    if (f.underline) o.insert(QStringLiteral("underline"), true);
    return o;
}

ReportItem readItem(const QJsonObject& o, const FontSpec& baseFont) {
    ReportItem it;
    const QString type = text(o, "type");
    if (type == QLatin1String("text"))
        it.kind = ItemKind::Text;
    else if (type == QLatin1String("field"))
        it.kind = ItemKind::Field;
    else if (type == QLatin1String("line"))
        it.kind = ItemKind::Line;
    else
        bad(QStringLiteral("未知的元素类型“%1”").arg(type));
    const double x = number(o, "x", 0, -1000, 2000);
    const double y = number(o, "y", 0, -1000, 2000);
    const double w = number(o, "width", 0, -2000, 2000);
    const double h = number(o, "height", 0, -2000, 2000);
    it.rect = QRectF(x, y, w, h);
    it.text = text(o, "text");
    it.field = text(o, "field");
    it.format = text(o, "format");
    it.sum = flag(o, "sum");
    it.align = readAlign(o);
    // a line has no text, and its file entry no font
    if (it.kind != ItemKind::Line) it.font = readFont(o, "font", baseFont);
    it.border = flag(o, "border");
    it.lineWidth = number(o, "lineWidth", 0.3, 0, 20);
    if (it.kind == ItemKind::Field && it.field.isEmpty()) bad(QStringLiteral("字段框没有绑定字段"));
    if (it.kind != ItemKind::Line && (w <= 0 || h <= 0)) bad(QStringLiteral("文本框的宽度和高度必须大于0"));
    return it;
}

QJsonObject writeItem(const ReportItem& it) {
    QJsonObject o;
    o.insert(QStringLiteral("type"), it.kind == ItemKind::Text    ? QStringLiteral("text")
                                     : it.kind == ItemKind::Field ? QStringLiteral("field")
                                                                  : QStringLiteral("line"));
    o.insert(QStringLiteral("x"), it.rect.x());
    o.insert(QStringLiteral("y"), it.rect.y());
    o.insert(QStringLiteral("width"), it.rect.width());
    o.insert(QStringLiteral("height"), it.rect.height());
    if (it.kind == ItemKind::Line) {
        o.insert(QStringLiteral("lineWidth"), it.lineWidth);
        return o;
    }
    if (it.kind == ItemKind::Text) o.insert(QStringLiteral("text"), it.text);
    if (it.kind == ItemKind::Field) {
        o.insert(QStringLiteral("field"), it.field);
        if (it.sum) o.insert(QStringLiteral("sum"), true);
    }
    if (!it.format.isEmpty()) o.insert(QStringLiteral("format"), it.format);
    if (it.align != Align::Left) o.insert(QStringLiteral("align"), alignName(it.align));
    o.insert(QStringLiteral("font"), writeFont(it.font));
    if (it.border) {
        o.insert(QStringLiteral("border"), true);
        o.insert(QStringLiteral("lineWidth"), it.lineWidth);
    }
    return o;
}

Band readBand(const QJsonObject& parent, const char* key, const FontSpec& baseFont) {
    Band b;
    const QJsonObject o = object(parent, key);
    b.height = number(o, "height", 0, 0, 2000);
    for (const QJsonValue& v : array(o, "items")) {
        if (!v.isObject()) bad(QStringLiteral("“%1”的元素不是对象").arg(QLatin1String(key)));
        b.items << readItem(v.toObject(), baseFont);
    }
    return b;
}

QJsonObject writeBand(const Band& b) {
    QJsonArray items;
    for (const ReportItem& it : b.items) items.append(writeItem(it));
    return {{QStringLiteral("height"), b.height}, {QStringLiteral("items"), items}};
}

ReportTemplate read(const QByteArray& bytes) {
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) bad(QStringLiteral("不是打印模板文件"));
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != kFormatTag)
        bad(QStringLiteral("不是打印模板文件"));
    const int version = root.value(QStringLiteral("version")).toInt(0);
    if (version < 1 || version > kVersion) bad(QStringLiteral("模板版本 %1 不受支持").arg(version));

    ReportTemplate t;
    t.title = text(root, "title");

    const QJsonObject page = object(root, "page");
    PageSetup& p = t.page;
    const QString paper = text(page, "paper");
    p.paper = paper.isEmpty() ? QStringLiteral("A4") : paper;
    double w = 0, h = 0;
    if (paperSize(p.paper, &w, &h)) {
        p.width = w;
        p.height = h;
    } else if (p.paper == QLatin1String("Custom")) {
        p.width = number(page, "width", 210, 20, 2000);
        p.height = number(page, "height", 297, 20, 2000);
    } else {
        bad(QStringLiteral("未知的纸张“%1”").arg(p.paper));
    }
    const QString orient = text(page, "orientation");
    if (orient.isEmpty() || orient == QLatin1String("portrait"))
        p.orientation = Orientation::Portrait;
    else if (orient == QLatin1String("landscape"))
        p.orientation = Orientation::Landscape;
    else
        bad(QStringLiteral("未知的纸张方向“%1”").arg(orient));
    const QJsonObject margins = object(page, "margins");
    p.left = number(margins, "left", 15, 0, 200);
    p.top = number(margins, "top", 15, 0, 200);
    p.right = number(margins, "right", 15, 0, 200);
    p.bottom = number(margins, "bottom", 15, 0, 200);
    if (p.left + p.right >= p.pageWidth() || p.top + p.bottom >= p.pageHeight())
        bad(QStringLiteral("页边距大于纸张"));

    const FontSpec baseFont = readFont(root, "font", FontSpec{});

    for (const QJsonValue& v : array(root, "fields")) {
        if (!v.isObject()) bad(QStringLiteral("字段定义不是对象"));
        const QJsonObject f = v.toObject();
        FieldDef d;
        d.name = text(f, "name").trimmed();
        if (d.name.isEmpty()) bad(QStringLiteral("字段没有名称"));
        d.type = int(number(f, "type", FieldText, 0, 255));
        if (t.fieldIndex(d.name) >= 0) bad(QStringLiteral("字段“%1”重复").arg(d.name));
        t.fields << d;
    }

    t.reportHeader = readBand(root, "reportHeader", baseFont);
    t.pageHeader = readBand(root, "pageHeader", baseFont);
    t.reportFooter = readBand(root, "reportFooter", baseFont);
    t.pageFooter = readBand(root, "pageFooter", baseFont);

    const QJsonObject detail = object(root, "detail");
    DetailGrid& g = t.detail;
    g.headerHeight = number(detail, "headerHeight", 8, 0, 200);
    g.rowHeight = number(detail, "rowHeight", 7, 1, 200);
    g.font = readFont(detail, "font", baseFont);
    FontSpec boldBase = g.font;
    boldBase.bold = true;
    g.headerFont = readFont(detail, "headerFont", boldBase);
    g.border = detail.contains(QStringLiteral("border")) ? flag(detail, "border") : true;
    g.totalsCaption = text(detail, "totalsCaption");
    for (const QJsonValue& v : array(detail, "columns")) {
        if (!v.isObject()) bad(QStringLiteral("明细列不是对象"));
        const QJsonObject c = v.toObject();
        DetailColumn col;
        col.title = text(c, "title");
        col.field = text(c, "field");
        col.width = number(c, "width", 25, 1, 2000);
        col.align = readAlign(c);
        col.format = text(c, "format");
        col.sum = flag(c, "sum");
        g.columns << col;
    }
    return t;
}

}  // namespace

bool DetailGrid::hasTotals() const {
    for (const DetailColumn& c : columns)
        if (c.sum) return true;
    return false;
}

int ReportTemplate::fieldIndex(const QString& name) const {
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void ReportTemplate::setDecimals(const QString& field, int decimals) {
    auto same = [&](const QString& name) { return name.compare(field, Qt::CaseInsensitive) == 0; };
    for (DetailColumn& c : detail.columns)
        if (same(c.field)) c.format = numberFormatWithDecimals(c.format, decimals);
    for (Band* b : {&reportHeader, &pageHeader, &reportFooter, &pageFooter})
        for (ReportItem& item : b->items)
            if (item.kind == ItemKind::Field && same(item.field))
                item.format = numberFormatWithDecimals(item.format, decimals);
}

void ReportTemplate::setFormat(const QString& field, const QString& format) {
    auto same = [&](const QString& name) { return name.compare(field, Qt::CaseInsensitive) == 0; };
    for (DetailColumn& c : detail.columns)
        if (same(c.field)) c.format = format;
    for (Band* b : {&reportHeader, &pageHeader, &reportFooter, &pageFooter})
        for (ReportItem& item : b->items)
            if (item.kind == ItemKind::Field && same(item.field)) item.format = format;
}

QString numberFormatWithDecimals(const QString& format, int decimals) {
    for (QChar ch : format)
        if (ch != u'0' && ch != u'#' && ch != u',' && ch != u'.') return format;
    const int dot = format.indexOf(u'.');
    QString whole = dot >= 0 ? format.left(dot) : format;
    if (whole.isEmpty()) whole = QStringLiteral("0");
    const int places = qBound(0, decimals, 6);
    return places == 0 ? whole : whole + u'.' + QString(places, u'0');
}

QByteArray ReportTemplate::toJson() const {
    QJsonObject root;
    root.insert(QStringLiteral("format"), kFormatTag);
    root.insert(QStringLiteral("version"), kVersion);
    root.insert(QStringLiteral("title"), title);

    QJsonObject page{{QStringLiteral("paper"), this->page.paper},
                     {QStringLiteral("orientation"), this->page.orientation == Orientation::Landscape
                                                         ? QStringLiteral("landscape")
                                                         : QStringLiteral("portrait")},
                     {QStringLiteral("margins"), QJsonObject{{QStringLiteral("left"), this->page.left},
                                                             {QStringLiteral("top"), this->page.top},
                                                             {QStringLiteral("right"), this->page.right},
                                                             {QStringLiteral("bottom"), this->page.bottom}}}};
    if (this->page.paper == QLatin1String("Custom")) {
        page.insert(QStringLiteral("width"), this->page.width);
        page.insert(QStringLiteral("height"), this->page.height);
    }
    root.insert(QStringLiteral("page"), page);

    QJsonArray fs;
    for (const FieldDef& f : fields)
        fs.append(QJsonObject{{QStringLiteral("name"), f.name}, {QStringLiteral("type"), f.type}});
    root.insert(QStringLiteral("fields"), fs);

    root.insert(QStringLiteral("reportHeader"), writeBand(reportHeader));
    root.insert(QStringLiteral("pageHeader"), writeBand(pageHeader));

    QJsonArray cols;
    for (const DetailColumn& c : detail.columns) {
        QJsonObject o{{QStringLiteral("title"), c.title},
                      {QStringLiteral("field"), c.field},
                      {QStringLiteral("width"), c.width}};
        if (c.align != Align::Left) o.insert(QStringLiteral("align"), alignName(c.align));
        if (!c.format.isEmpty()) o.insert(QStringLiteral("format"), c.format);
        if (c.sum) o.insert(QStringLiteral("sum"), true);
        cols.append(o);
    }
    QJsonObject detailObj{{QStringLiteral("headerHeight"), detail.headerHeight},
                          {QStringLiteral("rowHeight"), detail.rowHeight},
                          {QStringLiteral("headerFont"), writeFont(detail.headerFont)},
                          {QStringLiteral("font"), writeFont(detail.font)},
                          {QStringLiteral("border"), detail.border},
                          {QStringLiteral("columns"), cols}};
    if (!detail.totalsCaption.isEmpty())
        detailObj.insert(QStringLiteral("totalsCaption"), detail.totalsCaption);
    root.insert(QStringLiteral("detail"), detailObj);

    root.insert(QStringLiteral("reportFooter"), writeBand(reportFooter));
    root.insert(QStringLiteral("pageFooter"), writeBand(pageFooter));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<ReportTemplate> ReportTemplate::fromJson(const QByteArray& bytes, QString* error) {
    try {
        return read(bytes);
    } catch (const BadTemplate& b) {
        if (error) *error = b.text;
        return std::nullopt;
    }
}

bool paperSize(const QString& name, double* width, double* height) {
    for (const Paper& p : kPapers) {
        if (name == QLatin1String(p.name)) {
            *width = p.w;
            *height = p.h;
            return true;
        }
    }
    return false;
}

QStringList paperNames() {
    QStringList out;
    for (const Paper& p : kPapers) out << QString::fromLatin1(p.name);
    out << QStringLiteral("Custom");
    return out;
}

QString alignName(Align a) {
    switch (a) {
        case Align::Center:
            return QStringLiteral("center");
        case Align::Right:
            return QStringLiteral("right");
        default:
            return QStringLiteral("left");
    }
}

Align alignFromName(const QString& s) {
    if (s == QLatin1String("center")) return Align::Center;
    if (s == QLatin1String("right")) return Align::Right;
    return Align::Left;
}

}  // namespace kvreport
