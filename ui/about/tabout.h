#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace carnetix {

// The about box: product name, version, date and the maker's web address.
// Language files rewrite Label1, Label2, Label4, Label5 and Button1.
class Tabout : public QDialog {
    Q_OBJECT

public:
    explicit Tabout(QWidget *parent = nullptr);

    void Button1Click();

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label7 = nullptr;
    QPushButton *Button1 = nullptr;

    void setVisible(bool visible) override;

private:
    void fitLabels();

    bool m_placed = false;
};

} // namespace carnetix
