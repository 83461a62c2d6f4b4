#pragma once

#include <QWidget>

namespace carnetix {

// The download window of a new release.
class TDownForm : public QWidget {
    Q_OBJECT

public:
    explicit TDownForm(QWidget *parent = nullptr);
};

} // namespace carnetix
