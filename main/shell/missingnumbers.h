#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include "common/database.h"

class QTableWidget;
class QMenu;

namespace vusk {

// A freed sequence number kept for reuse (tblBillNoAdd).
struct FreedNumber {
    int typeId = 0;
    QString billName;
    QString number;  // text with its leading zeros
};

// Freed numbers are moved and deleted within their own bill kind only.
class MissingBillNumbers {
public:
    static QList<FreedNumber> load(kv::Database& db);
    // Exchanges two numbers of one kind, in one transaction. False (nothing done) across kinds.
    static bool exchange(kv::Database& db, const FreedNumber& a, const FreedNumber& b);
    // Removes one kept number of its kind (a number kept twice stays once), in one transaction.
    static void remove(kv::Database& db, const FreedNumber& n);
};

// "断号设置"
class FrmLossBillNo : public QDialog {
    Q_OBJECT
public:
    explicit FrmLossBillNo(QWidget* parent = nullptr);
    bool loadList();
    void moveUp();
    void moveDown();
    void deleteSelected();
    QTableWidget* list() const { return list_; }

private:
    void move(int step);
    void showRow(int row);
    QTableWidget* list_;
    QMenu* editMenu_;
    QList<FreedNumber> rows_;
};

}  // namespace vusk
