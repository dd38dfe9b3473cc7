#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>
#include <set>

#include "common/database.h"
#include "reports/frame/criterion.h"
#include "reports/frame/findwindow.h"
#include "reports/frame/reportentry.h"
#include "reports/frame/resultwindow.h"

// The agreement of a report's criteria panel and its query: every criterion the query (with its
// report id, hidden columns, refusal and criteria line) reads is one a panel of its windows offers,
// or one its record names as handed over by a drill. Each window of a library's entry table is
// built and its query run once on the criteria its panels give.
namespace reporttest {

struct CriteriaUse {
    QString method;
    std::set<reportframe::Criterion> offered;  // by the panels of its windows, or by a drill
    std::set<reportframe::Criterion> read;
    QString failure;  // the query threw
};

// Calendar periods from the year after the last one stored through `lastYear`, so that the panels'
// dates (today) fall in a period.
inline void addPeriodsThrough(kv::Database& db, int lastYear) {
    for (int year = db.scalar("SELECT max(fYear) FROM tblPeriod").toInt() + 1; year <= lastYear; ++year)
        for (int m = 1; m <= 12; ++m) {
            const QDate first(year, m, 1);
            db.exec(
                "INSERT INTO tblPeriod (fYear, fPeriod, fStartDate, fEndDate, fTypeId) VALUES (?, ?, ?, ?, "
                "1)",
                {year, m, first, first.addMonths(1).addDays(-1)});
        }
}

inline QString keysOf(const std::set<reportframe::Criterion>& cs) {
    QStringList out;
    for (const reportframe::Criterion c : cs) out << reportframe::keyOf(c);
    return out.join(u',');
}

// What the query of `def` reads on the criteria of each of `panels`, noted into `use`.
inline void runOnPanels(kv::Database& db, const reportframe::ReportDef& def, const reportframe::FindDef* find,
                        const QList<reportframe::CriteriaPanel*>& panels, CriteriaUse& use) {
    for (const reportframe::CriteriaPanel* p : panels)
        for (const reportframe::Criterion c : p->criteria().given()) use.offered.insert(c);
    for (const reportframe::Criterion c : def.drillCriteria) use.offered.insert(c);
    auto log = std::make_shared<reportframe::CriteriaReads>();
    for (const reportframe::CriteriaPanel* p : panels) {
        reportframe::Criteria c = p->criteria();
        c.noteReadsIn(log);
        if (find && find->validate) find->validate(c);
        if (find && find->headingLine) find->headingLine(c, p->headingsOf(c));
        if (def.reportIdFor) def.reportIdFor(c);
        if (def.hiddenFor) def.hiddenFor(c);
        if (!def.query) continue;
        try {
            const reportframe::CancelFlag cancel{false};
            def.query(db, c, cancel);
        } catch (const kv::DbError& e) {
            use.failure = e.text();
        }
    }
    use.read = log->read();
}

// The criteria use of every method of `table` that builds a criteria or result window.
inline QList<CriteriaUse> criteriaUses(const reportframe::EntryTable& table,
                                       const reportframe::ReportEnv& env, kv::Database& db) {
    QList<CriteriaUse> out;
    for (const QString& name : table.methodsWithWindows()) {
        const reportframe::EntryMethod* m = table.find(name);
        // a window the factory ran itself is one of the table's other windows, run at once
        if (!m || !m->make || m->shown == reportframe::Shown::AsBuilt) continue;
        std::unique_ptr<QDialog> w(m->make(env, nullptr));
        if (!w) continue;
        CriteriaUse use;
        use.method = name;
        if (auto* f = qobject_cast<reportframe::ReportFindWindow*>(w.get())) {
            QList<reportframe::CriteriaPanel*> panels{f->panel()};
            panels << f->resultWindow()->findChildren<reportframe::CriteriaPanel*>();
            runOnPanels(db, f->report(), &f->find(), panels, use);
        } else if (auto* r = qobject_cast<reportframe::ReportResultWindow*>(w.get())) {
            runOnPanels(db, r->def(), nullptr, r->findChildren<reportframe::CriteriaPanel*>(), use);
        } else {
            continue;
        }
        out << use;
    }
    return out;
}

// The reads of each use outside what its panels offer, one line per method ("" when they agree).
inline QString readsNotOffered(const QList<CriteriaUse>& uses) {
    QStringList out;
    for (const CriteriaUse& u : uses) {
        std::set<reportframe::Criterion> extra;
        for (const reportframe::Criterion c : u.read)
            if (!u.offered.count(c)) extra.insert(c);
        if (!extra.empty()) out << u.method + QStringLiteral(" reads ") + keysOf(extra);
    }
    return out.join(u'\n');
}

// The criteria uses of every window of `table`, each checked: its query ran, and it read only what its
// panels or a drill give. The panels start on today, which a period must hold.
inline QList<CriteriaUse> checkedCriteriaUses(const reportframe::EntryTable& table,
                                              const reportframe::ReportEnv& env, kv::Database& db) {
    addPeriodsThrough(db, QDate::currentDate().year());
    const QList<CriteriaUse> uses = criteriaUses(table, env, db);
    for (const CriteriaUse& u : uses) EXPECT_EQ(u.failure, QString()) << u.method.toStdString();
    EXPECT_EQ(readsNotOffered(uses), QString());
    return uses;
}

// The rows a report's query gives against its record's columns: each row has one cell per column, so
// that a column added to the record but not to its row (or the other way round) shows here.
struct RowShape {
    QString method;
    int rows = 0;        // rows the query gave (those a long result reads later included)
    QStringList faults;  // one line per row whose cells are not one per column
    QString failure;     // the query threw
};

// The shapes of the rows of `def`'s query on the criteria of each of `panels`, their dates and periods
// widened from January `firstYear` to the end of this year so that the fixture's bills are in range.
inline void shapesOnPanels(kv::Database& db, const reportframe::ReportDef& def,
                           const QList<reportframe::CriteriaPanel*>& panels, int firstYear, RowShape& shape) {
    if (!def.query) return;
    for (const reportframe::CriteriaPanel* p : panels) {
        reportframe::Criteria c = p->criteria();
        c.dateFrom = QDate(firstYear, 1, 1);
        c.dateTo = QDate(QDate::currentDate().year(), 12, 31);
        c.yearFrom = firstYear;
        c.periodFrom = 1;
        c.yearTo = QDate::currentDate().year();
        c.periodTo = 12;
        try {
            const reportframe::CancelFlag cancel{false};
            const reportframe::ReportResult r = def.query(db, c, cancel);
            QList<reportframe::ReportRow> rows = r.rows;
            if (r.more && r.unread > 0) rows << r.more(db, int(r.rows.size()), -1);
            for (const reportframe::ReportRow& row : rows) {
                if (row.cells.size() != def.columns.size())
                    shape.faults << QStringLiteral("%1: a row of %2 cells under %3 columns")
                                        .arg(shape.method)
                                        .arg(row.cells.size())
                                        .arg(def.columns.size());
                ++shape.rows;
            }
        } catch (const kv::DbError& e) {
            shape.failure = e.text();
        }
    }
}

// The row shapes of every method of `table` that builds a criteria or result window, each checked: its
// query ran and every row it gave has one cell per column. The methods whose queries gave rows.
inline QStringList checkedRowShapes(const reportframe::EntryTable& table, const reportframe::ReportEnv& env,
                                    kv::Database& db, int firstYear = 2024) {
    addPeriodsThrough(db, QDate::currentDate().year());
    QStringList withRows;
    for (const QString& name : table.methodsWithWindows()) {
        const reportframe::EntryMethod* m = table.find(name);
        if (!m || !m->make || m->shown == reportframe::Shown::AsBuilt) continue;
        std::unique_ptr<QDialog> w(m->make(env, nullptr));
        if (!w) continue;
        RowShape shape;
        shape.method = name;
        if (auto* f = qobject_cast<reportframe::ReportFindWindow*>(w.get())) {
            QList<reportframe::CriteriaPanel*> panels{f->panel()};
            panels << f->resultWindow()->findChildren<reportframe::CriteriaPanel*>();
            shapesOnPanels(db, f->report(), panels, firstYear, shape);
        } else if (auto* r = qobject_cast<reportframe::ReportResultWindow*>(w.get())) {
            shapesOnPanels(db, r->def(), r->findChildren<reportframe::CriteriaPanel*>(), firstYear, shape);
        } else {
            continue;
        }
        EXPECT_EQ(shape.failure, QString()) << name.toStdString();
        EXPECT_EQ(shape.faults.join(u'\n'), QString());
        if (shape.rows > 0) withRows << name;
    }
    return withRows;
}

// The use of method `name`; null when it has none.
inline const CriteriaUse* useOf(const QList<CriteriaUse>& uses, const char* name) {
    for (const CriteriaUse& u : uses)
        if (u.method == QLatin1String(name)) return &u;
    return nullptr;
}

}  // namespace reporttest
