/*
 * Lists a kind's saved criteria schemes and saves, loads and deletes them, passing rows to and
 * from the criteria grid. Each database step goes through run(), which has withDb_ supply the
 * connection and turns a kv::DbError into a message and false. A SchemeStore is built inside each
 * step because the database reference is handed to that step alone. The list items carry the
 * scheme id under Qt::UserRole, which ties a row to its stored scheme.
 */
#include "bills/framework/window/schemepanel.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "bills/framework/window/criteriagrid.h"
#include "common/msgbox.h"

namespace bills {

// Every kind except Statement and Busy counts as unreachable, so a kind added later would also get
// the connection text.
QString dbFailureText(const kv::DbError& e) {
    const bool unreachable = e.kind() != kv::DbErrorKind::Statement && e.kind() != kv::DbErrorKind::Busy;
    return unreachable ? QStringLiteral("数据库连接失败!") : e.text();
}

SchemePanel::SchemePanel(CriteriaGrid* grid, int kind, DbRunner withDb, QWidget* parent)
    : QGroupBox(QStringLiteral("方 案："), parent), grid_(grid), kind_(kind), withDb_(std::move(withDb)) {
    setObjectName(QStringLiteral("schemes"));
    auto* lay = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lv"));
    lay->addWidget(list_);
    auto* row = new QHBoxLayout;
    // The position is the button's meaning: button(i), the object names Pic1_0 to Pic1_2 and the
    // connections below all rely on this order.
    const char* captions[] = {"保存方案", "删除方案", "清空条件"};
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
        buttons_[i]->setObjectName(QStringLiteral("Pic1_%1").arg(i));
        // Enter in the window runs its query, never a scheme command
        buttons_[i]->setAutoDefault(false);
        row->addWidget(buttons_[i]);
    }
    lay->addLayout(row);

    connect(buttons_[0], &QPushButton::clicked, this, [this] { saveScheme(); });
    connect(buttons_[1], &QPushButton::clicked, this, [this] { deleteSelectedScheme(); });
    connect(buttons_[2], &QPushButton::clicked, grid_, &CriteriaGrid::clearCriteria);
    connect(list_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* it) { loadScheme(it->data(Qt::UserRole).toLongLong()); });
    askText = [this](const QString& prompt) { return kv::inputText(this, prompt); };
}

// `critical` changes only the icon. The steps capture the caller's locals by reference, so withDb_
// has to finish the step before it returns, and callers must stop on false because those locals
// may not be filled. Exceptions other than kv::DbError pass through.
bool SchemePanel::run(const std::function<void(kv::Database&)>& step, bool critical) {
    try {
        withDb_(step);
        return true;
    } catch (const kv::DbError& e) {
        kv::msgBox(dbFailureText(e), critical ? QMessageBox::Critical : QMessageBox::Warning);
        return false;
    }
}

bool SchemePanel::listSchemes() {
    QList<Scheme> schemes;
    if (!run([&](kv::Database& db) { schemes = SchemeStore(db, kind_).list(); }, true)) return false;
    // Cleared only after the read succeeded, so a failure leaves the old list on show.
    list_->clear();
    for (const Scheme& sc : schemes) {
        auto* it = new QListWidgetItem(sc.name, list_);
        it->setData(Qt::UserRole, qlonglong(sc.id));
        if (sc.name == SchemeStore::defaultName()) defaultId_ = sc.id;
    }
    return true;
}

bool SchemePanel::saveScheme() {
    // An unset askText counts as a cancel. An empty answer is different: the user confirmed
    // without a name and is told so.
    const std::optional<QString> answer = askText ? askText(QStringLiteral("请输入方案名称")) : std::nullopt;
    if (!answer) return false;  // cancelled: nothing more to say
    const QString name = *answer;
    if (name.isEmpty()) {
        kv::msgBox(QStringLiteral("请输入方案名称!"), QMessageBox::Warning);
        return false;
    }
    const QList<CriteriaRow> rows = grid_->rows();
    if (!run([&](kv::Database& db) { SchemeStore(db, kind_).save(name, rows); }, false)) return false;
    kv::msgBox(QStringLiteral("方案保存成功!"), QMessageBox::Information);
    // The scheme is already stored, so a failure to list again shows its own message and does not
    // turn the result into false.
    listSchemes();
    return true;
}

bool SchemePanel::loadScheme(qint64 id) {
    QList<CriteriaRow> rows;
    if (!run([&](kv::Database& db) { rows = SchemeStore(db, kind_).load(id); }, true)) return false;
    // The grid is replaced only after a successful read; a failed load keeps the user's criteria.
    grid_->setRows(rows);
    return true;
}

bool SchemePanel::deleteSelectedScheme() {
    QListWidgetItem* it = list_->currentItem();
    if (!it) return false;
    // Refused by name before the question is asked. The store can still answer Default below, so
    // both places give the same message.
    if (it->text() == SchemeStore::defaultName()) {
        kv::msgBox(QStringLiteral("默认方案不能删除!"), QMessageBox::Warning);
        return false;
    }
    if (kv::msgBox(QStringLiteral("确定要删除吗?"), QMessageBox::Question,
                   QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    const qint64 id = it->data(Qt::UserRole).toLongLong();
    // Starts as Missing so that it has a defined value; remove() overwrites it when the step
    // succeeds.
    SchemeRemoval result = SchemeRemoval::Missing;
    if (!run([&](kv::Database& db) { result = SchemeStore(db, kind_).remove(id); }, false)) return false;
    switch (result) {
        case SchemeRemoval::Default:
            kv::msgBox(QStringLiteral("默认方案不能删除!"), QMessageBox::Warning);
            return false;
        case SchemeRemoval::Missing:
            kv::msgBox(QStringLiteral("方案已不存在!"), QMessageBox::Warning);
            // The list was out of date, so it is read again to drop the vanished scheme.
            listSchemes();
            return false;
        case SchemeRemoval::Removed:
            break;
    }
    kv::msgBox(QStringLiteral("删除成功!"), QMessageBox::Information);
    listSchemes();
    return true;
}

}  // namespace bills
