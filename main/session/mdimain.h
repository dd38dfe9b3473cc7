#pragma once

#include <QDialog>
#include <QMainWindow>
#include <functional>

class QMdiArea;

namespace vusk {

enum class LoginOutcome {
    Accepted,   // a checked login: the new session is in force
    Closed,     // the close box: the previous session stays
    Cancelled,  // the cancel button: the program ends
};

// Session defaults set by Main before the first login, and msgTitle published.
void setStartupDefaults();
// Shows the login window modally.
LoginOutcome runLogin(QWidget* parent = nullptr);

// The frame window: a multiple-document frame in which the launch pad opens.
class MdiMain : public QMainWindow {
    Q_OBJECT
public:
    // Creates the launch pad child of the frame (the shell registers it; nullptr: none).
    using LaunchPadFactory = std::function<QWidget*(MdiMain* frame)>;
    static void setLaunchPadFactory(LaunchPadFactory f);
    // How the login is run on a change of operator (tests replace it).
    using LoginRunner = std::function<LoginOutcome(QWidget* parent)>;
    static void setLoginRunner(LoginRunner r);

    explicit MdiMain(QWidget* parent = nullptr);
    QMdiArea* area() const { return area_; }

    // Closes every child window and opens the launch pad afresh for the session in force.
    void openLaunchPad();
    // 更换操作员: the login again; accepted reloads the launch pad, the close box keeps the
    // previous session, the cancel button ends the program.
    void changeOperator();
    // 0 before the frame was shown, 1 while open, 2 while the operator is being changed.
    int frameState() const { return frameState_; }

signals:
    void operatorChanged();

private:
    QMdiArea* area_;
    int frameState_ = 0;
};

// frmAbout: the about box that the launch pad's help menu opens.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);
};

}  // namespace vusk
