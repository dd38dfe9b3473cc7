#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <initializer_list>
#include <vector>

#include "reports/frame/reportenv.h"

class QDialog;
class QWidget;

namespace reportframe {

class ReportFindWindow;

// How an entry method shows the window its factory built.
enum class Shown {
    Modal,        // the criteria window modally; it stays while its result window is open
    OwnLoop,      // the window's own modal loop, nothing after it
    ResultFirst,  // the criteria window's empty result window modally; closing it sends both away
    AsBuilt,      // the factory ran the report and showed its result itself
};

// Builds a method's window on the library's settings: a criteria window (ReportFindWindow) unless
// the method shows it OwnLoop or AsBuilt; nullptr when it cannot (the reason shown).
using WindowFactory = std::function<QDialog*(const ReportEnv& env, QWidget* parent)>;

// One method of a report library's entry class. The caller's access code must be `code` exactly,
// letter case included (a method without a code takes any), and the user must hold `right`; then
// the window `make` builds is shown. A method without a factory checks code and right and opens
// nothing: its report is not in this build.
struct EntryMethod {
    const char* name;
    const char* code;
    const char* right;
    WindowFactory make;
    Shown shown = Shown::Modal;
    // Offered to the launch pad, though not one of the library's interface methods.
    bool extra = false;
    // Keeps the caller's animation path (argument aviPath) once the code matched, right or not.
    bool keepsPath = false;
    // The window keeps its frozen-column counts in the common section, not the library's own: a
    // window carried from another library, under that library's keys.
    bool commonLockSection = false;
};

// A library's methods, in interface order.
class EntryTable {
public:
    EntryTable(std::initializer_list<EntryMethod> rows) : rows_(rows) {}

    const EntryMethod* find(const QString& name) const;
    // The interface methods in order, and the methods with a window in this build (what the launch
    // pad offers).
    QStringList methods() const;
    QStringList methodsWithWindows() const;

    // For a table built from another library's: the row of a method the table has, a row less, a
    // row more.
    EntryMethod& row(const char* name);
    void remove(const char* name);
    void insertBefore(const char* name, EntryMethod m);

private:
    std::vector<EntryMethod> rows_;
};

// What an entry class keeps (the library's settings, the parent of its windows, the animation path
// of the balance summaries) and the one dispatcher of its table; the entry classes add their named
// methods, which the main program and the tests call.
class ReportEntry {
public:
    QWidget* parent = nullptr;  // parent of the windows

    // Calls a method by name with the caller's access code and arguments (aviPath). False, as every
    // method answers, and for a name the table lacks.
    bool call(const QString& method, const QString& accessCode, const QVariantMap& args = {});

    ReportEnv& env() { return env_; }
    const QString& animationPath() const { return animationPath_; }

protected:
    // Reads the published session; `db` (tests) is used for every synchronous step.
    ReportEntry(const EntryTable& table, kv::Database* db);

    bool open(const char* method, const QString& accessCode = {}, const QVariantMap& args = {}) {
        return call(QLatin1String(method), accessCode, args);
    }
    // A method outside the table: when the user holds `right`, the criteria window `make` builds
    // opens modally. False, as the methods answer.
    bool openModal(const char* right, const std::function<ReportFindWindow*()>& make);

    ReportEnv env_;

private:
    const EntryTable& table_;
    QString animationPath_;
};

}  // namespace reportframe
