#pragma once

#include <QList>
#include <QMap>
#include <QWidget>
#include <functional>

#include "bills/framework/window/criteriagrid.h"
#include "bills/framework/window/schemepanel.h"
#include "reports/frame/reportenv.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QHBoxLayout;
class QKeyEvent;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QToolButton;
class QVBoxLayout;

namespace reportframe {

// The last criteria of a criteria grid, one scheme per user and list: tblprojectEntry rows with
// the key user id + 5000 (scheme ids stay clear of it) and the list number as type, one row per grid row
// (blank rows between kept), columns 1 to 8 of the grid.
class LastCriteriaStore {
public:
    LastCriteriaStore(kv::Database& db, int userId, int listId)
        : db_(db),
          key_(qint64(userId) + bills::SchemeStore::kLastCriteriaBase),
          type_(QString::number(listId)) {}
    qint64 key() const { return key_; }
    // Replaces the user's rows of the list in one transaction.
    void save(const QList<bills::CriteriaRow>& rows);
    QList<bills::CriteriaRow> load();

private:
    kv::Database& db_;
    qint64 key_;
    QString type_;
};

// A pair of code boxes for a range of base-data codes: typed, or fetched from the picker of the box's
// class with F7 or the button beside it. Enter goes on to the panel (which moves on); a box taking
// the focus selects its text. A cancelled look-up keeps what the box held.
class CodeRangeBox : public QWidget {
    Q_OBJECT
public:
    CodeRangeBox(const ReportEnv& env, int classId, QWidget* parent = nullptr,
                 const QString& toWord = QStringLiteral("至"));
    QLineEdit* box(int i) const { return boxes_[i]; }
    QToolButton* button(int i) const { return buttons_[i]; }
    int classId() const { return classId_; }
    CodeRange range() const;
    void setRange(const CodeRange& r);
    // The look-up of box 0 or 1; false when nothing was picked.
    bool lookUp(int i);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    const ReportEnv& env_;
    int classId_;
    QLineEdit* boxes_[2];
    QToolButton* buttons_[2];
};

// The places of a panel's heading texts: the first and last date, then its ranges from
// kFirstRangeHeading on, in the order the panel adds them. A report names the places of its ranges
// from there, in its panel's order.
enum PanelHeading { kFromHeading, kToHeading, kFirstRangeHeading };

// The criteria panel of the report windows, built once and configured per report: each report adds
// the fields it asks for, and the panel gives their values as typed criteria and heading texts.
class CriteriaPanel : public QWidget {
    Q_OBJECT
public:
    CriteriaPanel(const ReportEnv& env, QWidget* parent = nullptr);

    // The report's own texts of the fields added after they are set: the word between the two
    // bounds of a range, and the caption of the bill status.
    QString toWord = QStringLiteral("至");
    // The label before the last date of a date range, where it is not the range word.
    QString lastDateCaption;
    QString statusCaption = QStringLiteral("单据状态：");

    // The criteria grid over query-field list `listId` (tblFindInfoEntry2), with the user's last
    // criteria of that list put back.
    bills::CriteriaGrid* addCriteriaGrid(int listId);
    // The saved schemes of the grid's list, beside the grid (after addCriteriaGrid). The default
    // scheme (the last one named 默认方案) replaces the last criteria when it holds rows.
    bills::SchemePanel* addSchemes();
    // Option buttons opt(0), opt(1), ...; the first is chosen.
    QList<QRadioButton*> addSortChoice(const QStringList& captions);
    // Two dates (first, last), the first defaulting to `from` and the last to `to`, shown (and
    // given as heading texts) in `format` ("yyyy-MM" makes month pickers).
    void addDateRange(const QString& caption, const QDate& from, const QDate& to,
                      const QString& format = QStringLiteral("yyyy-MM-dd"));
    // One day; the criteria's first and last date are both that day, and its heading text is the
    // first (the second stays empty).
    QDateEdit* addDay(const QString& caption, const QDate& day);
    // A part of a name, with a look-up (F7 or the button beside it) that fetches the name of a
    // record of the class; a cancelled look-up keeps the text.
    QLineEdit* addNamePick(const QString& caption, int classId);
    // A range of years and periods, both ends starting at the given period.
    void addMonthRange(const QString& caption, int year, int period);
    CodeRangeBox* addCodeRange(Criterion key, const QString& caption, int classId);
    QLineEdit* addNamePart(const QString& caption);
    QCheckBox* addCheck(Criterion key, const QString& caption, bool checked = false);
    // The bill state: 审核 or 全部 (the second chosen).
    QComboBox* addStatus();
    // A check box per bill kind (caption), all ticked; `perRow` boxes a row (0: one row).
    void addKinds(const QList<QPair<int, QString>>& kinds, int perRow = 0);
    QCheckBox* kindBox(int kind) const;

    bills::CriteriaGrid* grid() const { return grid_; }
    bills::SchemePanel* schemes() const { return schemes_; }
    CodeRangeBox* codeRange(Criterion key) const { return ranges_.value(key); }
    QDateEdit* date(int i) const { return dates_[i]; }
    QSpinBox* month(int i) const { return months_[i]; }
    QCheckBox* check(Criterion key) const { return checks_.value(key); }
    QComboBox* status() const { return status_; }
    QList<QRadioButton*> sortButtons() const { return sort_; }

    Criteria criteria() const;
    // The heading texts of the criteria: the first and last date (as shown), then the ranges in the
    // order they were added, as rangeText gives them.
    QStringList headings() const;
    // The same texts for criteria `c` (a drill's, narrower than what the boxes hold), in this panel's
    // fields and formats.
    QStringList headingsOf(const Criteria& c) const;

    // The field the keyboard starts in: the first that Enter would stop at; nullptr without one.
    QWidget* firstField() const;

    // Stores the grid as the user's last criteria of its list (when there is a grid).
    void saveLastCriteria();
    void clearCriteria();

protected:
    // Enter in a field moves on to the panel's next field; after the last one (or in the grid) it
    // goes on to the window, whose default button is 确定.
    void keyPressEvent(QKeyEvent* e) override;

private:
    QWidget* nextField(QWidget* from) const;
    bool isField(QWidget* w) const;
    void loadLastCriteria();
    QFormLayout* form();

    const ReportEnv& env_;
    QVBoxLayout* lay_;
    QFormLayout* form_ = nullptr;
    bills::CriteriaGrid* grid_ = nullptr;
    QHBoxLayout* gridRow_ = nullptr;
    bills::SchemePanel* schemes_ = nullptr;
    int listId_ = 0;
    QList<bills::QueryField> fields_;
    QList<QRadioButton*> sort_;
    QDateEdit* dates_[2] = {nullptr, nullptr};
    QSpinBox* months_[4] = {nullptr, nullptr, nullptr, nullptr};
    QMap<Criterion, CodeRangeBox*> ranges_;
    QList<Criterion> rangeOrder_;
    QLineEdit* namePart_ = nullptr;
    QMap<Criterion, QCheckBox*> checks_;
    QComboBox* status_ = nullptr;
    QList<QPair<int, QCheckBox*>> kinds_;
};

}  // namespace reportframe
