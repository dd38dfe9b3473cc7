#pragma once

#include <QDialog>

#include "basedata/basedatastore.h"
#include "basedata/dbsource.h"

class QLineEdit;
class QListWidget;
class QTableWidget;

namespace kv::basedata {

// Code and name of a list entry, or the name of a class (code hidden).
class CodeNameDialog : public QDialog {
    Q_OBJECT
public:
    CodeNameDialog(const QString& title, bool withCode, const QString& code, const QString& name,
                   QWidget* parent = nullptr);
    QString code() const;
    QString name() const;

private:
    QLineEdit* txtNumber_ = nullptr;
    QLineEdit* txtName_ = nullptr;
};

class OtherDataWindow : public QDialog {
    Q_OBJECT
public:
    // listId 0: every list with maintenance; otherwise pick one entry of that list.
    OtherDataWindow(const DbSource& source, int listId, QWidget* parent = nullptr);
    Record picked() const { return picked_; }
    void reload();  // throws DbError

private:
    int currentClass() const;
    void loadEntries();
    void onAdd();
    void onEdit();
    void onDelete();
    void onPick();

    DbSource source_;
    int listId_;
    QListWidget* lstClass_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QList<Record> rows_;
    Record picked_;
};

class CustomizerWindow : public QDialog {
    Q_OBJECT
public:
    explicit CustomizerWindow(const DbSource& source, QWidget* parent = nullptr);
    void reload();  // throws DbError

private:
    void loadFields();
    int currentClass() const;
    void onAddClass();
    void onRename();
    void onDeleteClass();

    DbSource source_;
    QTableWidget* gridClass_ = nullptr;
    QTableWidget* gridField_ = nullptr;
    QList<ClassInfo> classes_;
};

}  // namespace kv::basedata
