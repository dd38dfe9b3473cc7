#include "summarysupport.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QWidget>

#include "inifile.h"
#include "ledgerreport.h"
#include "stockmovement.h"

namespace stockreport {

QString summaryBoxes(const kv::Decimal& boxes, const kv::Decimal& pieces, const kv::Decimal& perBox) {
    return ledgerBoxes(boxes, pieces, perBox);
}

// ---- teams ----

QString teamCondition(kv::Database& db, const QString& billColumn, const reportframe::CodeRange& r,
                      bool noTeam, kv::Params& params) {
    const QString bills =
        QStringLiteral(
            " AND %1 IN (SELECT h.finterid FROM icstockbill h LEFT JOIN tblItem d ON d.fitemid = "
            "h.fDeptId AND d.fitemclassid = 5 WHERE ")
            .arg(billColumn);
    if (noTeam) return bills + QStringLiteral("d.fitemid IS NULL)");
    QStringList parts;
    const QString from = r.from.trimmed(), to = r.to.trimmed();
    if (!from.isEmpty()) {
        parts << kv::codeCompare(db, QStringLiteral("d.fNumber"), QStringLiteral(">="));
        params.push_back(from);
    }
    if (!to.isEmpty()) {
        parts << kv::codeCompare(db, QStringLiteral("d.fNumber"), QStringLiteral("<="));
        params.push_back(to);
    }
    if (parts.isEmpty()) return {};
    return bills + parts.join(QStringLiteral(" AND ")) + u')';
}

// ---- kept settings ----

KeptSettings::KeptSettings(const QString& file, const QString& section, QObject* owner)
    : QObject(owner), file_(file), section_(section) {}

KeptSettings::~KeptSettings() {
    const kv::IniFile ini(file_);
    for (auto it = values_.cbegin(); it != values_.cend(); ++it) ini.write(section_, it.key(), it.value());
}

QString KeptSettings::read(const QString& key, const QString& def) const {
    const kv::IniFile ini(file_);
    const QString v = ini.read(section_, key);
    if (!v.isEmpty()) return v;
    ini.write(section_, key, def);
    return def;
}

void KeptSettings::bind(QLineEdit* box, const QString& key, const QString& def) {
    box->setText(read(key, def));
    values_.insert(key, box->text());
    connect(box, &QLineEdit::textChanged, this, [this, key](const QString& t) { values_.insert(key, t); });
}

void KeptSettings::bind(QCheckBox* box, const QString& key) {
    box->setChecked(read(key, QStringLiteral("0")).trimmed() == QLatin1String("1"));
    values_.insert(key, box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    connect(box, &QCheckBox::toggled, this,
            [this, key](bool on) { values_.insert(key, on ? QStringLiteral("1") : QStringLiteral("0")); });
}

// ---- bars ----

void placeAboveGrid(QWidget* window, QWidget* grid, QWidget* bar) {
    auto* lay = qobject_cast<QBoxLayout*>(window->layout());
    if (!lay) return;
    const int at = lay->indexOf(grid);
    lay->insertWidget(at < 0 ? lay->count() : at, bar);
}

}  // namespace stockreport
