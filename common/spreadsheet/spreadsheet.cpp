#include "common/spreadsheet/spreadsheet.h"

#include <signal.h>
#include <unistd.h>
#include <unzip.h>
#include <xlsxwriter.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "common/spreadsheet/celltext.h"

namespace kv {

// ---- writing ------------------------------------------------------------------------------

QString exportStoppedText() { return QStringLiteral("导出已取消"); }

QString readStoppedText() { return QStringLiteral("读取已取消"); }

namespace {

// The workbook being written: its one sheet, its formats, and the first error of its writes, after
// which nothing more is written.
struct XlsxWriter {
    lxw_workbook* wb;
    lxw_worksheet* ws = nullptr;
    lxw_format* asText = nullptr;
    lxw_format* centred = nullptr;
    lxw_error err = LXW_NO_ERROR;
    // one format per number format the typed cells name
    QHash<QString, lxw_format*> numberFormats;

    explicit XlsxWriter(lxw_workbook* workbook) : wb(workbook) {
        ws = workbook_add_worksheet(wb, "Sheet1");
        asText = workbook_add_format(wb);
        format_set_num_format(asText, "@");
        centred = workbook_add_format(wb);
        format_set_num_format(centred, "@");
        format_set_align(centred, LXW_ALIGN_CENTER);
        format_set_align(centred, LXW_ALIGN_VERTICAL_CENTER);
    }

    void put(int r, const QStringList& cells, lxw_format* f) {
        for (int c = 0; c < cells.size() && err == LXW_NO_ERROR; ++c) {
            const QByteArray v = cells[c].toUtf8();
            err = worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), v.constData(), f);
        }
    }

    // The header row, or the header rows centred with their merged blocks; the first data row.
    int writeHeader(const SheetTable& t) {
        if (t.headerRows.isEmpty()) {
            put(0, t.header, asText);
            return 1;
        }
        const int heads = int(t.headerRows.size());
        for (int r = 0; r < heads; ++r) put(r, t.headerRows[r], centred);
        for (const SheetMerge& m : t.merges) {
            if (err != LXW_NO_ERROR) break;
            const int lastRow = qMin(heads, m.row + qMax(1, m.rowSpan)) - 1;
            const int lastCol = m.column + qMax(1, m.columnSpan) - 1;
            if (m.row < 0 || m.row >= heads || m.column < 0 || (lastRow <= m.row && lastCol <= m.column))
                continue;
            const QByteArray v = t.headerRows[m.row].value(m.column).toUtf8();
            err = worksheet_merge_range(ws, lxw_row_t(m.row), lxw_col_t(m.column), lxw_row_t(lastRow),
                                        lxw_col_t(lastCol), v.constData(), centred);
        }
        return heads;
    }

    lxw_format* formatOf(const QString& code) {
        lxw_format*& f = numberFormats[code];
        if (!f) {
            f = workbook_add_format(wb);
            format_set_num_format(f, code.toUtf8().constData());
        }
        return f;
    }

    // A row of typed cells: texts as texts, numbers and dates with their number formats.
    void writeCells(lxw_row_t at, const QList<SheetCell>& row) {
        for (int c = 0; c < row.size() && err == LXW_NO_ERROR; ++c) {
            const SheetCell& cell = row[c];
            switch (cell.kind) {
                case SheetCell::Kind::Empty:
                    break;
                case SheetCell::Kind::Text:
                    err =
                        worksheet_write_string(ws, at, lxw_col_t(c), cell.text.toUtf8().constData(), asText);
                    break;
                case SheetCell::Kind::Number:
                    err = worksheet_write_number(ws, at, lxw_col_t(c), cell.number,
                                                 formatOf(cell.numberFormat));
                    break;
                case SheetCell::Kind::Date: {
                    lxw_datetime d{};
                    d.year = cell.date.year();
                    d.month = cell.date.month();
                    d.day = cell.date.day();
                    err = worksheet_write_datetime(ws, at, lxw_col_t(c), &d, formatOf(cell.numberFormat));
                    break;
                }
            }
        }
    }
};

// The packing of a workbook into its part file, on a thread of its own: it cannot be stopped once begun,
// and takes seconds for a large sheet. An export stopped meanwhile returns at once and leaves it to end,
// which then removes the part file: the file of the target's name is never touched. A table the export
// was given whole goes with it, freed as it ends: freeing a large one takes longer than the stop may.
struct Packing {
    lxw_workbook* wb;
    QByteArray part;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool dropped = false;
    std::shared_ptr<const SheetTable> table;  // given to it as it is dropped
    lxw_error closed = LXW_NO_ERROR;
    std::thread thread;

    void run() {
        const lxw_error result = workbook_close(wb);
        bool drop = false;
        std::shared_ptr<const SheetTable> rows;
        {
            std::lock_guard<std::mutex> lock(mutex);
            closed = result;
            done = true;
            drop = dropped;
            rows = std::move(table);
        }
        ended.notify_all();
        if (drop) ::unlink(part.constData());
    }
};

// The packings of stopped exports still running; the program waits for them as it ends (exit() too),
// so no part file outlives it.
class LeftPackings {
public:
    ~LeftPackings() { joinAll(); }
    void add(std::shared_ptr<Packing> p) {
        std::lock_guard<std::mutex> lock(mutex_);
        joinEnded();
        left_.push_back(std::move(p));
    }
    void joinAll() {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& p : left_)
            if (p->thread.joinable()) p->thread.join();
        left_.clear();
    }

private:
    void joinEnded() {
        std::erase_if(left_, [](const std::shared_ptr<Packing>& p) {
            std::lock_guard<std::mutex> lock(p->mutex);
            if (!p->done) return false;
            p->thread.join();
            return true;
        });
    }
    std::mutex mutex_;
    std::vector<std::shared_ptr<Packing>> left_;
};

LeftPackings& leftPackings() {
    static LeftPackings packings;
    return packings;
}

// How often a stop is looked for while the workbook is packed, and how long a stopped export still waits
// for the packing before it leaves it to end on its own.
constexpr auto kStopLookEvery = std::chrono::milliseconds(20);
constexpr auto kPackingGrace = std::chrono::milliseconds(50);

// Packs the written workbook into its part file and puts that in place of `path`; empty, or why not.
// `table`, when the export owns it, goes with a packing left to end.
QString closeAndPlace(lxw_workbook* wb, lxw_error err, const QByteArray& file, const QString& part,
                      const QString& path, const std::function<bool(int, int)>& step, int total,
                      std::shared_ptr<const SheetTable> table) {
    auto packing = std::make_shared<Packing>();
    packing->wb = wb;
    packing->part = file;
    try {
        packing->thread = std::thread([p = packing.get()] { p->run(); });
    } catch (const std::system_error&) {
        packing->run();  // no thread to be had: packed here, to its end
    }
    {
        std::unique_lock<std::mutex> lock(packing->mutex);
        // a stop asked for while it packs lets the export go at once
        while (!packing->ended.wait_for(lock, kStopLookEvery, [&] { return packing->done; })) {
            lock.unlock();
            const bool goOn = !step || step(total, total);
            lock.lock();
            // a small sheet's packing ends within the moment, and leaves nothing behind
            if (!goOn && !packing->ended.wait_for(lock, kPackingGrace, [&] { return packing->done; })) {
                packing->dropped = true;
                packing->table = std::move(table);
                lock.unlock();
                leftPackings().add(packing);
                return exportStoppedText();
            }
        }
    }
    if (packing->thread.joinable()) packing->thread.join();
    if (err == LXW_NO_ERROR) err = packing->closed;
    // a stop at the moment the packing ended still counts
    if (step && !step(total, total)) {
        QFile::remove(part);
        return exportStoppedText();
    }
    if (err != LXW_NO_ERROR) {
        QFile::remove(part);
        return QStringLiteral("导出失败：") + QString::fromUtf8(lxw_strerror(err));
    }
    std::error_code ec;
    std::filesystem::rename(file.toStdString(), QFile::encodeName(path).toStdString(), ec);
    if (ec) {
        QFile::remove(part);
        return QStringLiteral("导出失败：") + QString::fromLocal8Bit(ec.message().c_str());
    }
    return {};
}

// The part files of `path` ("<file>.part<pid>.<n>") whose writer is gone: killed while it packed, its
// process no longer alive on this computer. A live writer's (this program's own packing left to end
// included) stays: it removes or places its file itself.
void removeLeftParts(const QString& path) {
    const QFileInfo target(path);
    const QDir folder = target.absoluteDir();
    const QRegularExpression partOf(QStringLiteral("^%1\\.part([0-9]{1,10})\\.[0-9]+$")
                                        .arg(QRegularExpression::escape(target.fileName())));
    const qint64 self = QCoreApplication::applicationPid();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = partOf.match(name);
        if (!m.hasMatch()) continue;
        const qint64 pid = m.captured(1).toLongLong();
        if (pid <= 0 || pid > std::numeric_limits<pid_t>::max() || pid == self) continue;
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to tell
        QFile::remove(folder.filePath(name));
    }
}

}  // namespace

namespace {

QString writeXlsx(const SheetTable& t, const QString& path, const std::function<bool(int, int)>& step,
                  std::shared_ptr<const SheetTable> owned) {
    // written beside under another name, and put in place whole
    // one name per export: a stopped export's packing may still write its own
    static std::atomic<int> exports{0};
    removeLeftParts(path);
    const QString part =
        path + QStringLiteral(".part%1.%2").arg(QCoreApplication::applicationPid()).arg(++exports);
    QFile::remove(part);
    const QByteArray file = QFile::encodeName(part);
    lxw_workbook* wb = workbook_new(file.constData());
    if (!wb) return QStringLiteral("导出失败：无法创建文件") + path;
    XlsxWriter w(wb);
    const int first = w.writeHeader(t);
    bool stopped = false;
    const int total = int(t.cells.isEmpty() ? t.rows.size() : t.cells.size());
    auto goOn = [&](int done) {
        if (step && done % 500 == 0 && !step(done, total)) stopped = true;
        return !stopped;
    };
    if (t.cells.isEmpty()) {
        for (int r = 0; r < t.rows.size() && w.err == LXW_NO_ERROR && goOn(r); ++r)
            w.put(r + first, t.rows[r], w.asText);
    }
    for (int r = 0; r < t.cells.size() && w.err == LXW_NO_ERROR && goOn(r); ++r)
        w.writeCells(lxw_row_t(r + first), t.cells[r]);
    if (!stopped && step && !step(total, total)) stopped = true;
    if (stopped) {
        // what was written goes unpacked: the close would pack it into a file first, which takes
        // longer than the rows did
        lxw_workbook_free(wb);
        QFile::remove(part);
        return exportStoppedText();
    }
    return closeAndPlace(wb, w.err, file, part, path, step, total, std::move(owned));
}

}  // namespace

QString exportXlsx(const SheetTable& t, const QString& path, const std::function<bool(int, int)>& step) {
    return writeXlsx(t, path, step, nullptr);
}

QString exportXlsx(SheetTable&& t, const QString& path, const std::function<bool(int, int)>& step) {
    auto owned = std::make_shared<const SheetTable>(std::move(t));
    return writeXlsx(*owned, path, step, owned);
}

namespace {
// a tab or line break inside a cell would shift the columns
QString line(QStringList cells) {
    for (QString& c : cells) {
        c.replace(u'\t', u' ');
        c.replace(u'\r', u' ');
        c.replace(u'\n', u' ');
    }
    return cells.join(u'\t');
}
}  // namespace

QString exportText(const SheetTable& t, const QString& path) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return QStringLiteral("导出失败：") + f.errorString();
    QByteArray out;
    if (t.headerRows.isEmpty())
        out = line(t.header).toUtf8() + "\n";
    else
        for (const QStringList& h : t.headerRows) out += line(h).toUtf8() + "\n";
    for (const QStringList& r : t.rows) out += line(r).toUtf8() + "\n";
    if (f.write(out) != out.size() || !f.commit()) return QStringLiteral("导出失败：") + f.errorString();
    return {};
}

// ---- sheets -------------------------------------------------------------------------------

int Sheet::columnCount() const {
    qsizetype n = 0;
    for (const QStringList& r : rows) n = std::max(n, r.size());
    return int(n);
}

QString Sheet::cell(int row, int column) const {
    if (row < 0 || row >= rows.size() || column < 0) return {};
    const QStringList& r = rows[row];
    return column < r.size() ? r[column] : QString();
}

namespace {

constexpr qint64 kMaxPartSize = 256LL * 1024 * 1024;

// Each row up to its last cell with data, and no empty rows at the end.
void trimRows(QList<QStringList>& rows) {
    for (QStringList& r : rows)
        while (!r.isEmpty() && r.last().isEmpty()) r.removeLast();
    while (!rows.isEmpty() && rows.last().isEmpty()) rows.removeLast();
}

using sheetcells::numberText;

enum class DateKind { None, Date, DateTime, Time };

DateKind builtinFormatKind(int id) {
    if (id >= 14 && id <= 17) return DateKind::Date;
    if (id == 22) return DateKind::DateTime;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47)) return DateKind::Time;
    if ((id >= 27 && id <= 36) || (id >= 50 && id <= 58)) return DateKind::Date;  // East Asian dates
    return DateKind::None;
}

DateKind formatKind(const QString& code) {
    QString plain;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u';') break;  // the first section decides
        if (c == u'"') {
            const int end = code.indexOf(u'"', i + 1);
            if (end < 0) break;
            i = end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const int end = code.indexOf(u']', i + 1);
            if (end < 0) break;
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            // elapsed time [h], [mm], [ss]; colours and locales are dropped
            if (!inner.isEmpty() && inner.count(inner[0]) == inner.size() &&
                (inner[0] == u'h' || inner[0] == u'm' || inner[0] == u's'))
                plain += u'h';
            i = end;
        } else {
            plain += c.toLower();
        }
    }
    const bool date = plain.contains(u'y') || plain.contains(u'd');
    const bool time = plain.contains(u'h') || plain.contains(u's');
    if (date) return time ? DateKind::DateTime : DateKind::Date;
    if (time) return DateKind::Time;
    if (plain.contains(u'm')) return DateKind::Date;  // months alone
    return DateKind::None;
}

// A spreadsheet serial day number as text.
QString serialText(double v, bool date1904, DateKind kind) {
    qint64 days = qint64(std::floor(v));
    qint64 secs = std::llround((v - double(days)) * 86400.0);
    if (secs >= 86400) {
        ++days;
        secs -= 86400;
    }
    QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    if (!date1904 && v < 61) base = base.addDays(1);  // the 1900 leap-day of the format
    const QDate d = base.addDays(days);
    const QTime t = QTime(0, 0).addSecs(int(secs));
    switch (kind) {
        case DateKind::Date:
            return d.toString(Qt::ISODate);
        case DateKind::DateTime:
            return d.toString(Qt::ISODate) + u' ' + t.toString(QStringLiteral("HH:mm:ss"));
        case DateKind::Time:
            return t.toString(QStringLiteral("HH:mm:ss"));
        case DateKind::None:
            break;
    }
    return numberText(v);
}

// ---- .xlsx --------------------------------------------------------------------------------

class Zip {
public:
    explicit Zip(const QString& path) : h_(unzOpen64(QFile::encodeName(path).constData())) {}
    ~Zip() {
        if (h_) unzClose(h_);
    }
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;
    bool isOpen() const { return h_ != nullptr; }

    // A part of the package (names compare without letter case); nullopt when missing or damaged.
    std::optional<QByteArray> read(const QString& name) {
        if (!h_) return std::nullopt;
        const QByteArray n = name.toUtf8();
        if (unzLocateFile(h_, n.constData(), 2) != UNZ_OK) return std::nullopt;
        if (unzOpenCurrentFile(h_) != UNZ_OK) return std::nullopt;
        QByteArray out;
        char buf[65536];
        int got = 0;
        while ((got = unzReadCurrentFile(h_, buf, sizeof buf)) > 0) {
            out.append(buf, got);
            if (out.size() > kMaxPartSize) {
                got = -1;
                break;
            }
        }
        const int closed = unzCloseCurrentFile(h_);  // checks the CRC
        if (got < 0 || closed != UNZ_OK) return std::nullopt;
        return out;
    }

private:
    unzFile h_;
};

QString attr(const QXmlStreamReader& x, const char* name) {
    return x.attributes().value(QLatin1String(name)).toString();
}

// The relationship id attribute (r:id), whatever prefix the file gives its namespace.
QString relationshipId(const QXmlStreamReader& x) {
    for (const QXmlStreamAttribute& a : x.attributes())
        if (a.name() == QLatin1String("id") && (a.namespaceUri().contains(QLatin1String("relationships")) ||
                                                a.qualifiedName().endsWith(QLatin1String(":id"))))
            return a.value().toString();
    return {};
}

struct Relationship {
    QString type;
    QString target;
};

// Relationships of a part, targets resolved to package paths.
QHash<QString, Relationship> readRelationships(Zip& zip, const QString& part) {
    QHash<QString, Relationship> out;
    const QFileInfo fi(part);
    const QString dir = fi.path() == QLatin1String(".") ? QString() : fi.path();
    const QString relsName = (dir.isEmpty() ? QString() : dir + u'/') + QStringLiteral("_rels/") +
                             fi.fileName() + QStringLiteral(".rels");
    const auto data = zip.read(relsName);
    if (!data) return out;
    QXmlStreamReader x(*data);
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement() || x.name() != QLatin1String("Relationship")) continue;
        QString target = attr(x, "Target");
        if (target.startsWith(u'/'))
            target = target.mid(1);
        else if (!dir.isEmpty())
            target = dir + u'/' + target;
        out.insert(attr(x, "Id"), {attr(x, "Type"), QDir::cleanPath(target)});
    }
    return out;
}

QString targetOfType(const QHash<QString, Relationship>& rels, const QString& typeEnd) {
    for (const Relationship& r : rels)
        if (r.type.endsWith(typeEnd)) return r.target;
    return {};
}

// The text of a string item (<si>, <is>): its <t> runs, without phonetic guides.
QString stringItem(QXmlStreamReader& x) {
    const QString end = x.name().toString();
    QString out;
    int phonetic = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("rPh")) ++phonetic;
            if (x.name() == QLatin1String("t") && phonetic == 0) out += x.readElementText();
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("rPh")) --phonetic;
            if (x.name() == end) break;
        }
    }
    return out;
}

// Whether a read asked to stop, looked at once in so many steps of a loop.
struct StopLook {
    const std::function<bool()>& stop;
    unsigned steps = 0;
    bool asked() { return stop && (++steps & 4095) == 0 && stop(); }
};

std::optional<QStringList> readSharedStrings(const QByteArray& data, const std::function<bool()>& stop) {
    QStringList out;
    QXmlStreamReader x(data);
    StopLook look{stop};
    while (!x.atEnd()) {
        if (look.asked()) return std::nullopt;
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("si")) out << stringItem(x);
    }
    return out;
}

// The date kind of every cell style (index = the cell's s attribute).
QList<DateKind> readStyles(const QByteArray& data) {
    QHash<int, DateKind> custom;
    QList<DateKind> out;
    QXmlStreamReader x(data);
    bool inCellXfs = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("numFmt"))
                custom.insert(attr(x, "numFmtId").toInt(), formatKind(attr(x, "formatCode")));
            else if (x.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (inCellXfs && x.name() == QLatin1String("xf")) {
                const int id = attr(x, "numFmtId").toInt();
                out << (custom.contains(id) ? custom.value(id) : builtinFormatKind(id));
            }
        } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return out;
}

// The format's limits: 1,048,576 rows and 16,384 columns (A to XFD).
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

// "BC12" -> column 54, row 11 (0-based); -1 where the reference does not say. False when the
// reference is not one (other characters, or a cell outside the format's limits).
bool parseReference(QStringView ref, int* column, int* row) {
    *column = *row = -1;
    qsizetype i = 0;
    int c = 0;
    for (; i < ref.size(); ++i) {
        const char16_t ch = QChar::toUpper(ref[i].unicode());
        if (ch < u'A' || ch > u'Z') break;
        if (i >= 3) return false;  // XFD is the last column
        c = c * 26 + (ch - u'A' + 1);
    }
    if (c > kMaxColumns) return false;
    if (i > 0) *column = c - 1;
    if (i == ref.size()) return i == 0;  // letters alone name no cell
    int r = 0;
    for (qsizetype j = i; j < ref.size(); ++j) {
        const char16_t ch = ref[j].unicode();
        if (ch < u'0' || ch > u'9' || j - i >= 7) return false;
        r = r * 10 + (ch - u'0');
    }
    if (r < 1 || r > kMaxRows) return false;
    *row = r - 1;
    return true;
}

QString isoDateText(const QString& text) {
    const QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid()) return text;
    if (dt.time() == QTime(0, 0)) return dt.date().toString(Qt::ISODate);
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

const QString kNotASheet = QStringLiteral("不是有效的工作表");

std::optional<QList<QStringList>> readXlsxSheet(const QByteArray& data, const QStringList& shared,
                                                const QList<DateKind>& styles, bool date1904, QString* error,
                                                const std::function<bool()>& stop) {
    struct Cell {
        int row;
        int column;
        QString text;
    };
    QList<Cell> cells;
    auto refuse = [&](const QString& why) -> std::optional<QList<QStringList>> {
        *error = why;
        return std::nullopt;
    };
    const QString outside = kNotASheet + QStringLiteral("：单元格超出范围");
    QXmlStreamReader x(data);
    int row = -1, col = -1;
    StopLook look{stop};
    while (!x.atEnd()) {
        if (look.asked()) return refuse(readStoppedText());
        x.readNext();
        if (!x.isStartElement()) continue;
        if (x.name() == QLatin1String("row")) {
            const QString r = attr(x, "r");
            if (r.isEmpty()) {
                ++row;
            } else {
                bool ok = false;
                const int n = r.toInt(&ok);
                if (!ok || n < 1 || n > kMaxRows) return refuse(outside);
                row = n - 1;
            }
            if (row >= kMaxRows) return refuse(outside);
            col = -1;
        } else if (x.name() == QLatin1String("c")) {
            int refCol = -1, refRow = -1;
            if (!parseReference(attr(x, "r"), &refCol, &refRow)) return refuse(outside);
            col = refCol >= 0 ? refCol : col + 1;
            if (refRow >= 0) row = refRow;
            if (row < 0) row = 0;
            if (col >= kMaxColumns || row >= kMaxRows) return refuse(outside);
            const QString type = attr(x, "t");
            const int style = attr(x, "s").toInt();
            QString value, inlineText;
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement()) {
                    if (x.name() == QLatin1String("v"))
                        value = x.readElementText();
                    else if (x.name() == QLatin1String("is"))
                        inlineText = stringItem(x);
                    else if (x.name() == QLatin1String("f"))
                        x.skipCurrentElement();
                } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
                    break;
                }
            }
            QString text;
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int i = value.trimmed().toInt(&ok);
                if (ok && i >= 0 && i < shared.size()) text = shared[i];
            } else if (type == QLatin1String("inlineStr")) {
                text = inlineText;
            } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                text = value;
            } else if (type == QLatin1String("b")) {
                text = value.isEmpty() ? QString()
                                       : (value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE")
                                                                                : QStringLiteral("FALSE"));
            } else if (type == QLatin1String("d")) {
                text = isoDateText(value.trimmed());
            } else if (!value.trimmed().isEmpty()) {
                bool ok = false;
                const double v = value.trimmed().toDouble(&ok);
                const DateKind k = style >= 0 && style < styles.size() ? styles[style] : DateKind::None;
                text = !ok ? value : k != DateKind::None ? serialText(v, date1904, k) : numberText(v);
            }
            if (!text.isEmpty()) cells.append({row, col, text});
        }
    }
    if (x.hasError()) return refuse(QStringLiteral("文件已损坏"));
    // The grid holds every cell up to the last of its row: a few cells far apart in a small
    // file must not make it grow beyond what the file holds.
    QList<int> widths;
    for (const Cell& c : cells) {
        if (widths.size() <= c.row) widths.resize(c.row + 1, 0);
        widths[c.row] = std::max(widths[c.row], c.column + 1);
    }
    qint64 grid = widths.size();
    for (int w : widths) grid += w;
    if (grid > std::max<qint64>(qint64(2) << 20, 64 * qint64(cells.size())))
        return refuse(kNotASheet + QStringLiteral("：数据区域过大"));
    QList<QStringList> rows(widths.size());
    for (int r = 0; r < widths.size(); ++r) rows[r].resize(widths[r]);
    for (Cell& c : cells) rows[c.row][c.column] = std::move(c.text);
    trimRows(rows);
    return rows;
}

// ---- .xls ---------------------------------------------------------------------------------

// The .xls library is not sound on damaged files, so it runs in a helper process of its own that
// hands back the cells; whatever happens to the helper, the file is only refused.
QString& readerProgram() {
    static QString path;
    return path;
}

QString xlsReaderPath() {
    if (!readerProgram().isEmpty()) return readerProgram();
    const QString dir = QCoreApplication::instance()
                            ? QCoreApplication::applicationDirPath()
                            : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return dir + QStringLiteral("/kvxlsreader");
}

constexpr int kReaderTimeoutMs = 60000;

// Runs the helper; its answer as a stream, or nullopt with *error set. `stop` ends it early.
std::optional<QByteArray> runXlsReader(const QStringList& args, QString* error,
                                       const std::function<bool()>& stop = {}) {
    const QString damaged = QStringLiteral("文件已损坏或不是Excel文件");
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(xlsReaderPath(), args, QIODevice::ReadOnly);
    if (!p.waitForStarted()) {
        *error = QStringLiteral("无法启动Excel文件读取程序");
        return std::nullopt;
    }
    p.closeWriteChannel();
    QElapsedTimer waited;
    waited.start();
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(50)) {
        const bool stopped = stop && stop();
        if (stopped || waited.elapsed() > kReaderTimeoutMs) {
            p.kill();
            p.waitForFinished();
            *error = stopped ? readStoppedText() : damaged;
            return std::nullopt;
        }
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = damaged;
        return std::nullopt;
    }
    return p.readAllStandardOutput();
}

// The helper's answer: a status, then the error text or the payload.
template <class T>
std::optional<T> readAnswer(const QByteArray& data, QString* error) {
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_0);
    qint32 status = -1;
    in >> status;
    if (status == 0) {
        T value;
        in >> value;
        if (in.status() == QDataStream::Ok && in.atEnd()) return value;
    } else if (status == 1) {
        QString why;
        in >> why;
        if (in.status() == QDataStream::Ok && !why.isEmpty()) {
            *error = why;
            return std::nullopt;
        }
    }
    *error = QStringLiteral("文件已损坏或不是Excel文件");
    return std::nullopt;
}

// ---- .txt ---------------------------------------------------------------------------------

std::optional<QList<QStringList>> readText(const QString& path, QString* error,
                                           const std::function<bool()>& stop = {}) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = f.errorString();
        return std::nullopt;
    }
    QByteArray data = f.readAll();
    if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(data);
    if (decode.hasError()) {
        if (error) *error = QStringLiteral("不是UTF-8编码的文本文件");
        return std::nullopt;
    }
    QList<QStringList> rows;
    const QStringList lines = text.split(u'\n');
    StopLook look{stop};
    for (QString l : lines) {
        if (look.asked()) {
            if (error) *error = readStoppedText();
            return std::nullopt;
        }
        if (l.endsWith(u'\r')) l.chop(1);
        rows << l.split(u'\t');
    }
    trimRows(rows);
    return rows;
}

}  // namespace

// ---- workbook -----------------------------------------------------------------------------

std::optional<Workbook> Workbook::open(const QString& path, QString* error) {
    auto fail = [&](const QString& why) -> std::optional<Workbook> {
        if (error) *error = why;
        return std::nullopt;
    };
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return fail(f.errorString());
    const QByteArray magic = f.read(8);
    f.close();

    Workbook wb;
    wb.path_ = path;
    if (magic.startsWith("PK\x03\x04")) {
        wb.kind_ = Kind::Xlsx;
        Zip zip(path);
        if (!zip.isOpen()) return fail(QStringLiteral("文件已损坏"));
        QString main = targetOfType(readRelationships(zip, QString()), QStringLiteral("/officeDocument"));
        if (main.isEmpty()) main = QStringLiteral("xl/workbook.xml");
        const auto book = zip.read(main);
        if (!book) return fail(QStringLiteral("不是Excel文件"));
        const auto rels = readRelationships(zip, main);
        QXmlStreamReader x(*book);
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement()) continue;
            if (x.name() == QLatin1String("workbookPr")) {
                const QString v = attr(x, "date1904");
                wb.date1904_ = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (x.name() == QLatin1String("sheet")) {
                wb.names_ << attr(x, "name");
                wb.parts_ << rels.value(relationshipId(x)).target;
            }
        }
        if (x.hasError()) return fail(QStringLiteral("文件已损坏"));
        // the shared strings and styles are found again from the workbook part
        wb.parts_.prepend(main);
        return wb;
    }
    if (magic == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        wb.kind_ = Kind::Xls;
        QString why;
        const auto out = runXlsReader({QStringLiteral("names"), path}, &why);
        std::optional<QStringList> names;
        if (out) names = readAnswer<QStringList>(*out, &why);
        if (!names) return fail(why);
        wb.names_ = *names;
        return wb;
    }
    if (QFileInfo(path).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0) {
        wb.kind_ = Kind::Text;
        QString why;
        if (!readText(path, &why)) return fail(why);
        wb.names_ << QFileInfo(path).completeBaseName();
        return wb;
    }
    return fail(QStringLiteral("不是Excel文件或文本文件"));
}

void setXlsReaderProgram(const QString& path) { readerProgram() = path; }

QStringList Workbook::sheetNames() const { return names_; }

std::optional<Sheet> Workbook::sheet(int index, QString* error, const std::function<bool()>& stop) const {
    auto fail = [&](const QString& why) -> std::optional<Sheet> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (index < 0 || index >= names_.size()) return fail(QStringLiteral("工作表不存在"));
    Sheet s;
    s.name = names_[index];
    switch (kind_) {
        case Kind::Text: {
            QString why;
            auto rows = readText(path_, &why, stop);
            if (!rows) return fail(why);
            s.rows = std::move(*rows);
            return s;
        }
        case Kind::Xlsx: {
            Zip zip(path_);
            if (!zip.isOpen()) return fail(QStringLiteral("文件已损坏"));
            const QString main = parts_.value(0);
            const auto rels = readRelationships(zip, main);
            QStringList shared;
            QList<DateKind> styles;
            const QString sharedPart = targetOfType(rels, QStringLiteral("/sharedStrings"));
            if (!sharedPart.isEmpty()) {
                const auto data = zip.read(sharedPart);
                if (!data) return fail(QStringLiteral("文件已损坏"));
                auto strings = readSharedStrings(*data, stop);
                if (!strings) return fail(readStoppedText());
                shared = std::move(*strings);
            }
            const QString stylesPart = targetOfType(rels, QStringLiteral("/styles"));
            if (!stylesPart.isEmpty()) {
                if (const auto data = zip.read(stylesPart)) styles = readStyles(*data);
            }
            const auto data = zip.read(parts_.value(index + 1));
            if (!data) return fail(QStringLiteral("文件已损坏"));
            QString why;
            auto rows = readXlsxSheet(*data, shared, styles, date1904_, &why, stop);
            if (!rows) return fail(why);
            s.rows = std::move(*rows);
            return s;
        }
        case Kind::Xls: {
            QString why;
            const auto out =
                runXlsReader({QStringLiteral("sheet"), QString::number(index), path_}, &why, stop);
            std::optional<QList<QStringList>> rows;
            if (out) rows = readAnswer<QList<QStringList>>(*out, &why);
            if (!rows) return fail(why);
            s.rows = *rows;
            trimRows(s.rows);
            return s;
        }
    }
    return fail(QStringLiteral("不是Excel文件"));
}

}  // namespace kv
