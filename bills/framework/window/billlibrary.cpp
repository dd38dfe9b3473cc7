/*
 * Opens the windows of one bill kind for the rest of the program: the bill window through the
 * opener the kind supplied, and the query window either as a list or as a picker. An entry method
 * checks its access code where it takes one, then the user's right, writes the mode into settings_
 * and opens the window. The windows share settings_ by reference, so the mode must be complete
 * before one is built, and picked ids come back through it.
 */
#include "bills/framework/window/billlibrary.h"

#include "bills/framework/billnumbering.h"
#include "bills/framework/periodlock.h"
#include "bills/framework/window/billfindwindow.h"
#include "common/msgbox.h"
#include "common/rights.h"
#include "common/session.h"

namespace bills {

// An administrator passes without a connection being opened. A database failure is shown and
// counts as a refusal.
bool checkRight(const LibrarySettings& s, const QString& code) {
    if (kv::session().isAdmin) return true;
    try {
        return withDb(s, [&](kv::Database& db) { return kv::isHaveRight(db, code); });
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
        return false;
    }
}

// The kind's own caption goes in first, so it stays when the database has no better one; `db` must
// be set before the read, which runs through withDb.
BillLibrary::BillLibrary(const BillKindDef& kind, kv::Database* db) {
    settings_.kind = kind;
    settings_.billCaption = kind.caption;
    settings_.db = db;
    readDatabaseSettings();
}

BillLibrary::~BillLibrary() = default;

void BillLibrary::readDatabaseSettings() {
    try {
        withDb(settings_, [&](kv::Database& db) {
            // Trimming serves only to detect a blank caption; a name with text is taken as stored.
            // A failure here is shown and the library is still usable with what it has.
            if (const std::optional<NumberRule> rule = BillNumbering::rule(db, settings_.kind.kind))
                if (!rule->caption.trimmed().isEmpty()) settings_.billCaption = rule->caption;
            if (const std::optional<CurrentPeriod> p = currentPeriod(db))
                settings_.periodStartDate = p->start.toString(Qt::ISODate);
        });
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
    }
}

BillFindWindow* BillLibrary::findWindow(QWidget* parent) {
    // `parent` counts only when the window is created; later calls return the existing one
    // unchanged.
    if (!find_) find_ = std::make_unique<BillFindWindow>(settings_, parent);
    return find_.get();
}

QString BillLibrary::openCode() const {
    return QLatin1String(settings_.kind.salesCodes ? kSalesOpenAccessCode : kOpenAccessCode);
}

QString BillLibrary::queryCode() const {
    return QLatin1String(settings_.kind.salesCodes ? kSalesQueryAccessCode : kQueryAccessCode);
}

bool BillLibrary::newInfo(const QString& strSerialNo) {
    if (strSerialNo != openCode()) return false;
    if (!checkRight(settings_, settings_.right("01"))) return false;
    settings_.userRights = UserRight;
    settings_.windowMode = 0;
    settings_.openedFromList = false;
    settings_.pickerMode = false;
    if (settings_.openBillWindow) settings_.openBillWindow(settings_, BillWindowRequest{}, nullptr);
    return false;
}

bool BillLibrary::downFromOrder(const QString& strInterIds) {
    if (!checkRight(settings_, settings_.right("01"))) return false;
    settings_.userRights = UserRight;
    settings_.windowMode = 0;
    settings_.openedFromList = false;
    settings_.pickerMode = false;
    settings_.sourceOrderIds = strInterIds;
    BillWindowRequest r;
    r.modal = false;
    r.sourceOrderIds = strInterIds;
    if (settings_.openBillWindow) settings_.openBillWindow(settings_, r, nullptr);
    return false;
}

bool BillLibrary::findInfo(const QString& strSerialNo) {
    if (strSerialNo != queryCode()) return false;
    if (!checkRight(settings_, settings_.right("20"))) return false;
    settings_.userRights = UserRight;
    settings_.findMode = FindMode::Query;
    settings_.pickerMode = false;
    settings_.pickerFilter.clear();
    // An earlier query window is dropped so that the new one is built from the mode just set.
    // After exec() it is dropped again.
    find_.reset();
    findWindow()->exec();
    find_.reset();
    return false;
}

void BillLibrary::runPicker(FindMode mode, const QString& sql) {
    // The results are emptied before the right is checked, so a refused or cancelled pick hands
    // the caller empty strings and not those of the previous pick.
    ReturnString.clear();
    ReturnString1.clear();
    settings_.pickedBillIds.clear();
    settings_.pickedLineIds.clear();
    if (!checkRight(settings_, settings_.right("16"))) return;
    settings_.userRights = UserRight;
    settings_.findMode = mode;
    settings_.pickerMode = true;
    settings_.pickerFilter = sql;
    find_.reset();
    findWindow()->exec();
    find_.reset();
    ReturnString = settings_.pickedBillIds;
    ReturnString1 = settings_.pickedLineIds;
    settings_.pickerMode = false;
}

bool BillLibrary::findInfo1(const QString& strSerialNo, const QString& strSql) {
    if (settings_.kind.salesCodes) {
        // a wrong code leaves the caller's strings as they were
        if (strSerialNo != QLatin1String(kPickAccessCode)) return false;
        runPicker(FindMode::PickLines, strSql);
        return false;
    }
    // Unlike the sales branch, this one empties the caller's strings even when the code turns out
    // wrong.
    ReturnString.clear();
    ReturnString1.clear();
    if (strSerialNo != QLatin1String(kQueryAccessCode)) return false;
    runPicker(FindMode::PickBills, strSql);
    return false;
}

QString BillLibrary::findInfo2(const QString& strSql) {
    runPicker(FindMode::PickLines, strSql);
    // The return value is always empty; the picked ids are in ReturnString and ReturnString1.
    return {};
}

}  // namespace bills
