/*
 * Builds the SQL of a kind's view from its layout rows and replaces the view in the database. Both
 * statement functions check the kind's profile before using the shared generator; createBillView
 * accepts any kind with a profile and runs the result.
 */
#include "bills/framework/billview.h"

#include "bills/framework/billkind.h"
#include "bills/framework/layoutprofile.h"

namespace bills {

namespace {

[[noreturn]] void fail(const QString& why) { throw kv::DbError(kv::DbErrorKind::Statement, why); }

// Identifiers cannot be bound as parameters, so a name is tested before it becomes part of the SQL
// text.
QString checked(const QString& name) {
    if (!kv::isPlainIdentifier(name)) fail(QStringLiteral("无效的字段名: %1").arg(name));
    return name;
}

}  // namespace

bool isOrderKind(const BillKindDef& def) {
    return def.headerTable.compare(QLatin1String("icorderbill"), Qt::CaseInsensitive) == 0;
}

bool hasBillView(const BillKindDef& def) { return layoutProfile(def.kind) != nullptr; }

QString billViewStatement(kv::Database& db, int kind) {
    const LayoutProfile* p = layoutProfile(kind);
    if (!p || (p->family != LayoutFamily::Stock && p->family != LayoutFamily::Order &&
               p->family != LayoutFamily::Notice && p->family != LayoutFamily::Invoice))
        fail(QStringLiteral("不是库存、订单、通知单或发票单据类型：%1").arg(kind));
    return generateKindOutputs(db, kind, readKindLayout(db, kind)).createView;
}

QString headerOnlyViewStatement(kv::Database& db, int kind) {
    const LayoutProfile* p = layoutProfile(kind);
    if (!p || p->hasLines()) fail(QStringLiteral("不是没有分录的单据类型：%1").arg(kind));
    return generateKindOutputs(db, kind, readKindLayout(db, kind)).createView;
}

void createBillView(kv::Database& db, int kind) {
    const LayoutProfile* p = layoutProfile(kind);
    if (!p) fail(QStringLiteral("未知的单据类型：%1").arg(kind));
    kv::JoiningTransaction tx(db);
    // Generated before the drop, so a layout that cannot be built throws while the old view still
    // stands.
    const QString statement = generateKindOutputs(db, kind, readKindLayout(db, kind)).createView;
    db.exec(QStringLiteral("DROP VIEW IF EXISTS %1").arg(checked(p->view)));
    db.exec(statement);
    // SQLite takes a view whose body names a missing column; reading it once finds out
    db.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(p->view));
    // Reached after the test read; a throw in any step above skips it.
    tx.commit();
}

}  // namespace bills
