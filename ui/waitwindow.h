#pragma once

#include <QDialog>

class QProgressBar;
class QPushButton;

namespace kvui {

// The wait window of long work: "正在进行操作,请稍候...", for work that counts its rows how many
// are done of how many, and 取消. Escape cancels as the button does. It opens over the window it
// waits for, within the screen, titled with the program's message title.
class WaitWindow : public QDialog {
    Q_OBJECT
public:
    explicit WaitWindow(QWidget* parent = nullptr);
    QPushButton* cancelButton() const { return cancel_; }
    // Shows "done/total" under the text.
    void setProgress(int done, int total);
    QProgressBar* progressBar() const { return progress_; }

    void reject() override;

private:
    QPushButton* cancel_;
    QProgressBar* progress_;
};

}  // namespace kvui
