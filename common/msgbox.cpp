/*
 * Shows the program's message and text-input boxes and decides what each call returns. The title,
 * the innermost installed script and the ending flag are shared by the whole process. msgBox looks
 * at the flag first, then at the script, and only then builds a real box through makeMsgBox and
 * waits in exec; inputText looks at the flag alone. Both look at it again after exec, because it
 * may have been set while the box was open.
 */
#include "common/msgbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLineEdit>
#include <QSpacerItem>
#include <QStyle>
#include <atomic>

namespace kv {

namespace {
QString g_title = QStringLiteral("TovrelVX8系列(地板)");
// Not owned: points at the innermost live MsgBoxScript, or is null when boxes are really shown.
MsgBoxScript* g_script = nullptr;

QMessageBox::StandardButton firstButton(QMessageBox::StandardButtons buttons) {
    // Standard buttons are single bits, so doubling b visits them from the lowest up: Yes|No gives
    // Yes (0x4000 before 0x10000). An empty set falls through to Ok.
    for (int b = QMessageBox::FirstButton; b <= QMessageBox::LastButton; b <<= 1)
        if (buttons & b) return QMessageBox::StandardButton(b);
    return QMessageBox::Ok;
}

// Nothing here sets it back to false, so once raised it holds until the process is gone.
std::atomic<bool> g_ending{false};

QMessageBox::StandardButton answerThatChangesNothing(QMessageBox::StandardButtons buttons) {
    if (buttons & QMessageBox::Cancel) return QMessageBox::Cancel;
    if (buttons & QMessageBox::No) return QMessageBox::No;
    const QMessageBox::StandardButton first = firstButton(buttons);
    // Equal only when a single button is offered: Ok alone gives Ok, while Save|Discard gives
    // NoButton, as either press would be a decision. Callers must be ready for NoButton.
    return buttons == first ? first : QMessageBox::NoButton;
}
}  // namespace

void endWithoutAsking() { g_ending = true; }
bool endingWithoutAsking() { return g_ending; }

void setMsgTitle(const QString& title) { g_title = title; }
QString msgTitle() { return g_title; }

// Scripts nest: each remembers the one it displaces and its destructor puts that one back, so they
// must be destroyed in reverse order of creation.
MsgBoxScript::MsgBoxScript() : previous_(g_script) { g_script = this; }
MsgBoxScript::~MsgBoxScript() { g_script = previous_; }

QStringList MsgBoxScript::texts() const {
    QStringList out;
    for (const auto& m : shown_) out << m.text;
    return out;
}

QMessageBox::StandardButton msgBox(const QString& text, QMessageBox::Icon icon,
                                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton def) {
    if (g_ending) return answerThatChangesNothing(buttons);
    if (g_script) {
        g_script->shown_.append({g_title, text, icon, buttons});
        // Runs before the answers are read, so the callback can still queue the answer for this
        // very box.
        if (g_script->look_) g_script->look_(g_script->shown_.last());
        if (!g_script->answers_.isEmpty()) return QMessageBox::StandardButton(g_script->answers_.takeFirst());
        return def != QMessageBox::NoButton ? def : firstButton(buttons);
    }
    const auto pressed = QMessageBox::StandardButton(
        makeMsgBox(text, icon, buttons, def, QApplication::activeWindow())->exec());
    // the end of the program closed it unanswered
    return g_ending ? answerThatChangesNothing(buttons) : pressed;
}

std::unique_ptr<QMessageBox> makeMsgBox(const QString& text, QMessageBox::Icon icon,
                                        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton def,
                                        QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(icon, g_title, text, buttons, parent);
    if (def != QMessageBox::NoButton) box->setDefaultButton(def);
    // the system's own button texts, whatever translations are installed, with the letters a keyboard
    // user presses them by (with or without Alt)
    const std::pair<QMessageBox::StandardButton, const char*> captions[] = {{QMessageBox::Ok, "确定"},
                                                                            {QMessageBox::Cancel, "取消(&C)"},
                                                                            {QMessageBox::Yes, "是(&Y)"},
                                                                            {QMessageBox::No, "否(&N)"}};
    // button(b) is null for a button the box does not offer; buttons outside this table keep Qt's
    // text.
    for (const auto& [b, caption] : captions)
        if (QAbstractButton* button = box->button(b)) button->setText(QString::fromUtf8(caption));
    // Qt sizes a box by its text and leaves the title to a guess that a window manager's title bar
    // outgrows; a row as wide as the title bar needs keeps the title whole
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        const QMargins m = grid->contentsMargins();
        // The layout adds its margins around the row, so they come off here: a 400 px title bar
        // with margins of 11 needs a 378 px spacer.
        const int room = titleBarWidth(g_title) - m.left() - m.right();
        // A new last row of no height across all columns widens the box without moving its
        // contents; the grid takes ownership of the spacer.
        grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                      1, grid->columnCount());
    }
    return box;
}

int titleBarWidth(const QString& title) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const QFontMetrics fm(font);
    // With a font height of 20 a button counts as 28, so 4 * 28 + 2 * 20 = 152 px are added to the
    // title's text.
    const int button = fm.height() + 8;
    return fm.horizontalAdvance(title) + 4 * button + 2 * fm.height();
}

std::unique_ptr<QInputDialog> makeInputBox(const QString& title, const QString& prompt,
                                           const QString& proposed, QWidget* parent) {
    auto box = std::make_unique<QInputDialog>(parent);
    box->setWindowTitle(title.isEmpty() ? g_title : title);
    box->setInputMode(QInputDialog::TextInput);
    box->setLabelText(prompt);
    box->setTextValue(proposed);
    box->setOkButtonText(QStringLiteral("确定"));
    box->setCancelButtonText(QStringLiteral("取消(&C)"));
    // Qt opens the box as narrow as its edit; the title bar and the prompt take more
    const QFontMetrics fm(box->font());
    int width = titleBarWidth(box->windowTitle());
    // Each line of the prompt is measured by itself, as the widest one sets the width, not their
    // sum.
    for (const QString& line : prompt.split(u'\n'))
        width = qMax(width, fm.horizontalAdvance(line) + 4 * fm.height());
    // the box's layout sets its minimum from its parts: the edit asks for the room
    if (auto* edit = box->findChild<QLineEdit*>()) {
        const QStyle* st = box->style();
        edit->setMinimumWidth(width - st->pixelMetric(QStyle::PM_LayoutLeftMargin) -
                              st->pixelMetric(QStyle::PM_LayoutRightMargin));
    }
    return box;
}

std::optional<QString> inputText(QWidget* parent, const QString& prompt, const QString& proposed,
                                 const QString& title) {
    if (g_ending) return std::nullopt;
    const std::unique_ptr<QInputDialog> box = makeInputBox(title, prompt, proposed, parent);
    // Text accepted while the program is ending is dropped too. An empty text confirmed with OK
    // still comes back as a value, distinct from nullopt.
    if (box->exec() != QDialog::Accepted || g_ending) return std::nullopt;
    return box->textValue();
}

}  // namespace kv
