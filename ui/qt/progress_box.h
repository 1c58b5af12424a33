// The main window's progress bar.
#pragma once

#include <QProgressBar>
#include <cstdint>

#include "ui/layout/control_rules.h"

namespace pelnor {

// The bar keeps the stored values of ProgressRule and shows its range and
// position.
class ProgressBox : public QProgressBar {
    Q_OBJECT

  public:
    explicit ProgressBox(QWidget* parent = nullptr);

    void WriteMaximum(std::int32_t maximum);
    void WritePosition(std::int32_t position);
    std::int32_t ReadPosition() const { return rule_.ReadPosition(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void Show();

    ProgressRule rule_;
};

}  // namespace pelnor
