#pragma once

#include <QMainWindow>

class QMdiArea;

namespace vusk {

// The frame window: a multiple-document frame in which the launch pad opens.
class MdiMain : public QMainWindow {
    Q_OBJECT
public:
    explicit MdiMain(QWidget* parent = nullptr);
    QMdiArea* area() const { return area_; }

signals:
    void changeUserRequested();

private:
    QMdiArea* area_;
};

}  // namespace vusk
