/*
 * Takes a bill from the window's fields to the database and shows the outcome. save() commits the
 * field or cell still being edited, then saveBill() runs the checks, builds the header and line
 * input and has runSave() store it on a worker's connection. A save whose outcome stays unknown is
 * kept in bill_, and the next saveBill() settles it before storing again. Refusals are told where
 * they are found, so callers need just the returned value. Where money_ is set, the bill's amounts
 * come from there and no line inputs are built. auditBill() works on a stored bill and offers to
 * save changes first.
 */
#include <QApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QStatusBar>

#include "bills/framework/billsave.h"
#include "bills/framework/billstate.h"
#include "bills/framework/headervalue.h"
#include "bills/framework/textwidths.h"
#include "bills/framework/window/billform.h"
#include "bills/framework/window/billwindow.h"
#include "bills/framework/window/headedit.h"
#include "bills/framework/window/moneyfields.h"
#include "bills/framework/window/negativestockwindow.h"
#include "common/cancel.h"
#include "common/connection.h"
#include "common/msgbox.h"
#include "common/session.h"
#include "ui/longjob.h"

namespace bills {

// Returns Nothing when the save stops, after the step that stopped it has dealt with its own
// message. isNew is a working copy: a bill that turns out to be stored already goes on as a
// change, and the result is then Change although the caller passed true.
BillWindow::Saved BillWindow::saveBill(bool isNew) {
    if (!maySave(isNew)) return Saved::Nothing;
    bool foundStored = false;
    // An earlier save of this new bill ended without a known outcome, so it may already be in the
    // database. This has to be settled before the insert below, or the same bill could be stored
    // twice.
    if (isNew && bill_.outcomeLost()) {
        // maySave() has asked for right "01" alone, as the bill counts as new. Going on as a
        // change takes right "02", so it is looked up here and handed to the settling step.
        const bool mayChange = hasRight("02", false);
        EditedBill::AfterLostOutcome next;
        try {
            next = withDb(s_, [&](kv::Database& db) {
                return bill_.settleLostOutcome(db, headerFingerprint(), mayChange);
            });
        } catch (const kv::DbError& e) {
            kv::msgBox(e.text(), QMessageBox::Warning);
            return Saved::Nothing;
        }
        switch (next) {
            // With None or SaveNew the save goes on below as an ordinary new bill.
            case EditedBill::AfterLostOutcome::None:
            case EditedBill::AfterLostOutcome::SaveNew:
                break;
            case EditedBill::AfterLostOutcome::AlreadySaved:
                setModifyMode();
                return Saved::NewBill;
            case EditedBill::AfterLostOutcome::NotSaved:
                setModifyMode();
                kv::msgBox(QStringLiteral("该单据在连接断开前已经保存,本次修改没有保存,请查看单据!"),
                           QMessageBox::Warning);
                return Saved::Nothing;
            case EditedBill::AfterLostOutcome::SaveChange:
                changeStoredBill();
                // From here the checks and the store treat the bill as a change: billComplete()
                // tests the period again and leaves out the same-item notice.
                isNew = false;
                foundStored = true;
                break;
        }
    }
    // the header values the bill holds, and the fields that show them
    const QList<HeaderValue> values = bill_.header().values();
    QList<HeadEdit*> order;
    // order must run parallel to values. The checks return a position in values, and order[i] is
    // then the field whose caption is named and which gets the focus.
    for (const int i : bill_.header().indexes()) order << fields_.value(i);
    if (!billComplete(isNew, values, order)) return Saved::Nothing;
    BillHeaderInput header;
    QList<BillLineInput> lines;
    if (!composeSaveInput(order, &header, &lines)) return Saved::Nothing;
    const std::optional<SaveResult> r = runSave(isNew, header, lines);
    if (!r) return Saved::Nothing;
    takeSavedBill(*r);
    // shown as stored, its header's biller and audit with it
    if (foundStored) setModifyMode();
    return isNew ? Saved::NewBill : Saved::Change;
}

// Tells the user and returns true when the bill is dated before the current period. With a start
// of 2024-05-01, a bill of 2024-04-30 is refused and one of 2024-05-01 passes. A start date that
// is empty or not ISO text is invalid and sets no limit.
bool BillWindow::periodRefused() {
    const QDate periodStart = QDate::fromString(s_.periodStartDate, Qt::ISODate);
    if (s_.kind.periodBound && periodStart.isValid() && periodStart > bill_.header().date()) {
        kv::msgBox(QStringLiteral("不能保存以前期间的单据!"), QMessageBox::Warning);
        return true;
    }
    return false;
}

// The checks that come before the form is looked at. A new bill's period is tested here, after the
// right; a change has its period tested at the end of billComplete().
bool BillWindow::maySave(bool isNew) {
    // the amount first, on every way to a save (the changed question's included)
    if (money_)
        if (const QString why = money_->check(); !why.isEmpty()) {
            kv::msgBox(why, QMessageBox::Warning);
            return false;
        }
    if (!hasRight(isNew ? "01" : "02", true)) return false;
    return !(isNew && periodRefused());
}

// Stops at the first failing check, so the user meets one problem at a time, with the cursor put
// on the field or cell where there is one. The line checks are skipped for a bill with money_.
bool BillWindow::billComplete(bool isNew, const QList<HeaderValue>& values, const QList<HeadEdit*>& order) {
    if (const int i = firstEmptyRequired(values); i >= 0) {
        kv::msgBox(captionMessage(order[i]->caption(), QStringLiteral("不能为空")), QMessageBox::Warning);
        order[i]->edit()->setFocus();
        return false;
    }
    if (!money_ && lines_->itemRowCount() == 0) {
        kv::msgBox(QStringLiteral("请录入明细!"), QMessageBox::Warning);
        return false;
    }
    // Rows are counted from 1 here, and 0 means that no line fails.
    if (const int r = money_ || !s_.kind.linesNeedMeasure ? 0 : lines_->firstLineWithoutQuantity()) {
        kv::msgBox(BillLines::noQuantityText(r), QMessageBox::Warning);
        // Layout rows and columns count from 1, the model's from 0: row 3 and column 5 give
        // index(2, 4). When the layout has no such column, qMax turns 0 into 1 and the first
        // column is used.
        grid_->setCurrentQuietly(model_->index(r - 1, qMax(layout_.roleColumn(RoleBoxes), 1) - 1));
        return false;
    }
    if (const int r = money_ ? 0 : lines_->firstLineTaxBelowZero()) {
        kv::msgBox(lines_->taxBelowZeroText(r), QMessageBox::Warning);
        grid_->setCurrentQuietly(model_->index(r - 1, qMax(layout_.roleColumn(RoleTaxPrice), 1) - 1));
        return false;
    }
    // a new bill with the same item on two lines: a notice only (two batches of one item are
    // ordinary); the option turns it off
    if (isNew && itemNotice == 0 && !money_) {
        if (const auto pair = lines_->sameItem()) {
            const int itemCol = layout_.roleColumn(RoleItem);
            kv::msgBox(BillLines::sameItemText(lines_->text(pair->first, itemCol).trimmed(), pair->first,
                                               pair->second),
                       QMessageBox::Warning);
        }
    }
    // With this option at 1 the number is typed by the user (see ctx.typedNumbers in runSave()),
    // so blanks alone are refused.
    if (kv::session().isUpdateBillNo == 1 && billNo_->text().trimmed().isEmpty()) {
        kv::msgBox(QStringLiteral("请输入单据编号!"), QMessageBox::Warning);
        return false;
    }
    if (!checkTextWidths(values, order)) return false;
    // A change is tested against the period here; a new bill has passed the same test in
    // maySave().
    return !(!isNew && periodRefused());
}

// Fills *header and *lines for runSave(). False means a message was shown and the outputs may be
// partly filled, so the caller must drop them.
bool BillWindow::composeSaveInput(const QList<HeadEdit*>& order, BillHeaderInput* header,
                                  QList<BillLineInput>* lines) {
    int bad = -1;
    // On refusal bad holds the position of the offending header value, which is used as an index
    // into order.
    if (!bill_.headerInput(billNo_->text(), header, &bad)) {
        kv::msgBox(fieldRefusal(order[bad]->caption()), QMessageBox::Warning);
        order[bad]->edit()->setFocus();
        return false;
    }
    if (money_) header->fields << money_->columns();
    QString error;
    int errorRow = 0;
    // For a bill with money_ the list stays as the caller passed it, which in saveBill() is empty.
    if (!money_) *lines = lines_->lineInputs(bill_.isRed(), &error, &errorRow);
    if (!error.isEmpty()) {
        kv::msgBox(error, QMessageBox::Critical);
        return false;
    }
    return true;
}

// Stores the bill and returns the result, or nullopt when it was cancelled, given up or failed. A
// cancelled save returns without a message from here; a failed one shows its text. bill_ takes
// over the stored state on success alone.
std::optional<SaveResult> BillWindow::runSave(bool isNew, const BillHeaderInput& header,
                                              const QList<BillLineInput>& lines) {
    const kv::Session& session = kv::session();
    SaveContext ctx;
    ctx.userId = session.userId;
    ctx.typedNumbers = session.isUpdateBillNo == 1;
    ctx.reuseFreedNumbers = session.isAddDelNumber == 1;
    // on a connection of the job's own (the worker's thread owns it), signed in as the window's: a save
    // that waits for another session's lock leaves the window repainting, and past a moment shows the
    // wait window; 取消 there before the COMMIT rolls it back
    const std::function<kv::Database()> connect =
        s_.db ? kv::ownConnectionFactory(*s_.db) : kv::ownConnectionFactory();
    // Set by each run of the job and read after the last one. A press of cancel counts as a stop
    // if the store neither succeeded nor ended unknown: an unknown outcome must still reach
    // keepUnknownOutcome() below.
    bool stopped = false;
    auto run = [&](bool confirmed) {
        SaveResult out;
        // The job writes to out and reads header, lines and ctx by reference, so they must live
        // until run() returns. out is read right after it.
        const bool pressed = kvui::LongJob::run(
            this, connect,
            [&](kvui::JobControl&, kv::Database& db) {
                out = bill_.store(db, ctx, header, lines, confirmed);
            },
            kvui::OnCancel::WaitForJob, kvui::ShowWait::AfterAMoment);
        // pressed after the COMMIT: the bill was stored and is told as stored
        stopped = pressed && !out.ok && !out.outcomeUnknown;
        return out;
    };
    SaveResult r;
    try {
        // negative stock: nothing was written; the lines are listed with no transaction open, and
        // 继续 saves again
        const std::optional<SaveResult> done = runConfirmingNegativeStock(run, this);
        // Either the negative stock list was not confirmed or the job was stopped. Both end the
        // save quietly.
        if (!done || stopped) return std::nullopt;
        r = *done;
    } catch (const kv::Cancelled&) {
        return std::nullopt;  // stopped while its connection opened
    } catch (const kv::DbError& e) {
        // A database error is turned into a failed result, so it shares the message and return
        // below.
        r.ok = false;
        r.message = e.text();
    }
    if (!r.ok) {
        // Kept for a new bill alone, because outcomeLost() is asked for new bills when saveBill()
        // starts. It must happen before returning, or the next save would insert without looking.
        if (isNew && r.outcomeUnknown) keepUnknownOutcome(r);
        kv::msgBox(r.message, QMessageBox::Warning);
        return std::nullopt;
    }
    bill_.takeStored(r, header.date);
    return r;
}

// Shows the number the store returned, which may differ from the one on screen, and reads the
// lines back. The bill is already stored at this point, so a failed read does not turn the save
// into a failure.
void BillWindow::takeSavedBill(const SaveResult& r) {
    billNo_->setText(r.billNo);
    try {
        withDb(s_, [&](kv::Database& db) { bill_.readSavedLines(db); });
    } catch (const kv::DbError&) {
    }
}

// The fingerprint must come from headerFingerprint() here too, since saveBill() hands
// settleLostOutcome() one from the same method.
void BillWindow::keepUnknownOutcome(const SaveResult& r) {
    bill_.keepLostOutcome(r, headerFingerprint(), bill_.header().date());
}

// Puts the window on the footing of a stored bill before the save goes on: the title for a change,
// and no more switching between Red and Blue.
void BillWindow::changeStoredBill() {
    setWindowTitle(s_.kind.windowTitle(s_.billCaption, false));
    actions_[QStringLiteral("Red")]->setEnabled(false);
    actions_[QStringLiteral("Blue")]->setEnabled(false);
    if (kv::session().isUpdateBillNo != 1) onDateChanged();  // the number a change on this date keeps
}

// Refuses text longer than its database column before anything is sent. The order is typed number,
// header fields, money fields, lines; the first that is too long is named and, except for the
// money fields, gets the focus.
bool BillWindow::checkTextWidths(const QList<HeaderValue>& values, const QList<HeadEdit*>& fields) {
    if (kv::session().isUpdateBillNo == 1) {
        const int w = textWidth(headerWidths_, QStringLiteral("fbillno"));
        // A width of 0 or less means no known limit. With a width of 10, a number measured as 11
        // is refused and one of 10 passes.
        if (w > 0 && textLength(billNo_->text().trimmed()) > w) {
            kv::msgBox(tooLongText(captionMessage(billNo_->caption(), QString()), w), QMessageBox::Warning);
            billNo_->edit()->setFocus();
            return false;
        }
    }
    int width = 0;
    if (const int i = firstTooLong(values, headerWidths_, &width); i >= 0) {
        kv::msgBox(tooLongText(captionMessage(fields[i]->caption(), QString()), width), QMessageBox::Warning);
        fields[i]->edit()->setFocus();
        return false;
    }
    if (money_)
        if (const QString why = money_->checkWidths(headerWidths_); !why.isEmpty()) {
            kv::msgBox(why, QMessageBox::Warning);
            return false;
        }
    if (const std::optional<BillLines::TooLongCell> c = lines_->firstTooLong(lineWidths_)) {
        kv::msgBox(lines_->tooLongCellText(*c), QMessageBox::Warning);
        grid_->setFocus();
        // The cell found counts from 1. index() needs both parts less one, while setCurrentRow()
        // takes the row as it is.
        grid_->setCurrentQuietly(model_->index(c->row - 1, c->col - 1));
        model_->setCurrentRow(c->row);
        return false;
    }
    return true;
}

// Returns true after a stored save. saveSucceeded_ is cleared first, so every early return leaves
// it false.
bool BillWindow::save() {
    canClose_ = true;
    saveSucceeded_ = false;
    // The field and cell being edited must be committed before saveBill() reads the bill, or the
    // last typed value would be missing from the save.
    if (!commitActiveHeadField()) return false;
    if (grid_->currentIndex().isValid() && !readOnly_ && !commitActiveCell()) return false;
    if (readOnly_) {
        // a bill shown read-only says why it cannot be saved, in the order the save checks it
        if (!bill_.isNew() && bill_.isAudited())
            kv::msgBox(BillSaveService::auditedText(), QMessageBox::Warning);
        else if (!bill_.isNew() && bill_.isVoided())
            kv::msgBox(BillSaveService::voidedText(), QMessageBox::Warning);
        else
            hasRight("02", true);
        return false;
    }
    status_->showMessage(QStringLiteral("正在保存单据信息，请稍候..."));
    // The wait cursor is undone after saveBill(). A return added between the two calls would leave
    // it on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool isNew = bill_.isNew();
    const Saved saved = saveBill(isNew);
    QApplication::restoreOverrideCursor();
    status_->showMessage(QStringLiteral("就绪："));
    if (saved == Saved::Nothing) return false;
    // The text follows what saveBill() reports, not isNew, as a new bill may have been saved as a
    // change.
    kv::msgBox(saved == Saved::NewBill ? QStringLiteral("数据保存成功！") : QStringLiteral("数据修改成功！"),
               QMessageBox::Information);
    saveSucceeded_ = true;
    // A value other than 0 keeps the saved bill on screen as a stored one; 0 clears the window for
    // the next new bill. The snapshot comes last, after the grid has been refreshed.
    if (afterSaveNew != 0) {
        setWindowTitle(s_.kind.windowTitle(s_.billCaption, false));
        actions_[QStringLiteral("Red")]->setEnabled(false);
        actions_[QStringLiteral("Blue")]->setEnabled(false);
        refreshGrid();
        takeSnapshot();
    } else {
        setNewMode();
    }
    return true;
}

// Audits the bill as stored, so it needs an id, and pending changes must be saved or settled
// through askToSave() first. After success the bill is loaded again, so the window shows its
// audited state.
void BillWindow::auditBill() {
    if (bill_.isNew() || bill_.id() <= 0) {
        kv::msgBox(QStringLiteral("请先保存单据!"), QMessageBox::Warning);
        return;
    }
    if (!hasRight("04", true)) return;
    if (isChanged() && !askToSave()) return;
    // asked before the audit's transaction, which no answer keeps waiting; Cancel audits with none
    const QString note = s_.kind.auditNoteField.isEmpty() ? QString() : askAuditNote().value_or(QString());
    OpResult r;
    try {
        r = withDb(s_, [&](kv::Database& db) { return bill_.audit(db, kv::session().userId, note); });
    } catch (const kv::DbError& e) {
        // A database error takes the same way out as a refusal by the audit itself.
        r.message = e.text();
    }
    if (!r.ok) {
        kv::msgBox(r.message, QMessageBox::Warning);
        return;
    }
    kv::msgBox(BillStateService::successText(BillOp::Audit), QMessageBox::Information);
    loadBill();
}

}  // namespace bills
