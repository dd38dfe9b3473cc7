#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QVariantMap>

class QWidget;

namespace vusk {

// What stands before a command runs.
enum class Guard {
    None,
    Right,        // the rights check with `right`
    AdminQuiet,   // administrators only; nothing happens for anyone else
    AdminSetup,   // administrators only; others see "请用系统管理员用户登陆进行设置!"
    AdminReport,  // administrators only; others see "请用系统管理员身份登陆!"
};

// One menu entry of the launch pad's menu bar.
struct CommandSpec {
    QString name;     // menu entry name, e.g. MenuCGIn
    QString caption;  // menu caption
    QString menu;     // object name of the menu holding it
    Guard guard = Guard::None;
    QString right;
    // The entry point: a library method, or a window of the main program owned by another module
    // (library "Vusk"). Empty library: a window or operation of the launch pad itself.
    QString library;
    QString method;
    QString accessCode;
    bool appPath = false;  // strAppPath is set to the program folder
    QVariantMap args;
    QKeySequence shortcut;
};

struct MenuSpec {
    QString name;
    QString title;
};

const QList<MenuSpec>& menuTable();
const QList<CommandSpec>& commandTable();
const CommandSpec* findCommand(const QString& name);

// The check before a command: true when it may go on (a refusal has been shown).
bool passGuard(const CommandSpec& c);
// True when the command can run: a launch-pad command, or a library whose entry point is registered.
bool isAvailable(const CommandSpec& c);
// The library call a command makes (arguments filled from the session).
struct LibraryCall;
LibraryCall libraryCallFor(const CommandSpec& c, QWidget* parent);
// Guard, then the library's entry point. True when the entry point ran.
bool dispatchLibrary(const CommandSpec& c, QWidget* parent);

// A user-defined report link: right "RSelf" + number, then exeSelfReport.
bool runUserReport(int reportNo, const QString& reportName, QWidget* parent);

}  // namespace vusk
