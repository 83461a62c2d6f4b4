#pragma once

#include <QDialog>

namespace carnetix {

// The about box.
class Tabout : public QDialog {
    Q_OBJECT

public:
    explicit Tabout(QWidget *parent = nullptr);
};

} // namespace carnetix
