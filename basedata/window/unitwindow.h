#pragma once

#include <QDialog>

#include "basedata/dbsource.h"
#include "basedata/measureunits.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;

namespace kv::basedata {

// Code, name, factor and default flag of one measuring unit.
class MeasureUnitDialog : public QDialog {
    Q_OBJECT
public:
    MeasureUnitDialog(const QString& title, const MeasureUnit& unit, QWidget* parent = nullptr);
    // The unit as typed; the factor is refused (BaseDataError) when it is not a number above 0.
    MeasureUnit unit() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MeasureUnit unit_;
    QLineEdit* txtNumber_ = nullptr;
    QLineEdit* txtName_ = nullptr;
    QLineEdit* txtFactor_ = nullptr;
    QCheckBox* chkDefault_ = nullptr;
};

// The measuring units: maintenance (mode 0) or the pick of one unit (mode 1).
class MeasureUnitWindow : public QDialog {
    Q_OBJECT
public:
    MeasureUnitWindow(const DbSource& source, int mode, QWidget* parent = nullptr);
    // Throws DbError when the connection fails.
    void reload();
    MeasureUnit picked() const { return picked_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load(int selectId);
    void onAdd();
    void onEdit();
    void onDelete();
    void onPick();
    // Runs the dialog until a save succeeds or it is cancelled.
    bool edit(const QString& title, MeasureUnit unit);

    DbSource source_;
    int mode_;
    QTableWidget* grid_ = nullptr;
    QList<MeasureUnit> rows_;
    MeasureUnit picked_;
};

// A measuring-unit look-up of a form: a drop-down of the units (shown by name) and F7 for the
// pick window. Its value is the unit's code; empty: none.
class MeasureUnitBox : public QWidget {
    Q_OBJECT
public:
    MeasureUnitBox(const DbSource& source, QWidget* parent = nullptr);
    QString code() const;
    void setCode(const QString& code);
    QComboBox* combo() const { return combo_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pick();
    DbSource source_;
    QComboBox* combo_ = nullptr;
};

// The entry class of the measuring units, called by the main program.
class MeasureUnitPicker {
public:
    QString ConnectionString;
    QString PickedKey;  // the picked unit's id; empty when nothing was picked
    QString PickedText;
    QString PickedName;

    // The maintenance window; the user needs the items' right.
    void showUnits(const QString& connectionString, const QString& accessCode);
    // Picks one unit; true when one was picked.
    bool pickUnit(const QString& connectionString, const QString& accessCode);

    void setDatabase(Database* db) { db_ = db; }

private:
    Database* db_ = nullptr;
};

}  // namespace kv::basedata
