#include "common/msgbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

namespace kv {

namespace {
QString g_title = QStringLiteral("TovrelVX8系列(地板)");
MsgBoxScript* g_script = nullptr;

QMessageBox::StandardButton firstButton(QMessageBox::StandardButtons buttons) {
    for (int b = QMessageBox::FirstButton; b <= QMessageBox::LastButton; b <<= 1)
        if (buttons & b) return QMessageBox::StandardButton(b);
    return QMessageBox::Ok;
}
}  // namespace

void setMsgTitle(const QString& title) { g_title = title; }
QString msgTitle() { return g_title; }

MsgBoxScript::MsgBoxScript() : previous_(g_script) { g_script = this; }
MsgBoxScript::~MsgBoxScript() { g_script = previous_; }

QStringList MsgBoxScript::texts() const {
    QStringList out;
    for (const auto& m : shown_) out << m.text;
    return out;
}

QMessageBox::StandardButton msgBox(const QString& text, QMessageBox::Icon icon,
                                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton def) {
    if (g_script) {
        g_script->shown_.append({g_title, text, icon, buttons});
        if (!g_script->answers_.isEmpty()) return QMessageBox::StandardButton(g_script->answers_.takeFirst());
        return def != QMessageBox::NoButton ? def : firstButton(buttons);
    }
    QMessageBox box(icon, g_title, text, buttons, QApplication::activeWindow());
    if (def != QMessageBox::NoButton) box.setDefaultButton(def);
    // the system's own button texts, whatever translations are installed
    const std::pair<QMessageBox::StandardButton, const char*> captions[] = {{QMessageBox::Ok, "确定"},
                                                                            {QMessageBox::Cancel, "取消"},
                                                                            {QMessageBox::Yes, "是"},
                                                                            {QMessageBox::No, "否"}};
    for (const auto& [b, caption] : captions)
        if (QAbstractButton* button = box.button(b)) button->setText(QString::fromUtf8(caption));
    return QMessageBox::StandardButton(box.exec());
}

std::optional<QString> inputText(QWidget* parent, const QString& prompt, const QString& proposed) {
    bool ok = false;
    const QString t = QInputDialog::getText(parent, msgTitle(), prompt, QLineEdit::Normal, proposed, &ok);
    if (!ok) return std::nullopt;
    return t;
}

}  // namespace kv
