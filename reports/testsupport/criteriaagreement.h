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

// The use of method `name`; null when it has none.
inline const CriteriaUse* useOf(const QList<CriteriaUse>& uses, const char* name) {
    for (const CriteriaUse& u : uses)
        if (u.method == QLatin1String(name)) return &u;
    return nullptr;
}

}  // namespace reporttest
