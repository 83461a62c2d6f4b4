#pragma once

#include <QDialog>

namespace carnetix {

// The settings dialog.
class TForm3 : public QDialog {
    Q_OBJECT

public:
    explicit TForm3(QWidget *parent = nullptr);
};

} // namespace carnetix
