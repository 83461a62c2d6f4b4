#pragma once

#include <QDialog>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace carnetix {

// The settings dialog. Its values last while the program runs and are never
// stored; only CheckBox7 (check the connection first) is read, by the
// update check.
class TForm3 : public QDialog {
    Q_OBJECT

public:
    explicit TForm3(QWidget *parent = nullptr);

    void Button1Click();
    // A page of another part of the program, added at the end the first time.
    void setPageCaption(QWidget *page, const QString &caption);

    void setVisible(bool visible) override;

    QTabWidget *Pages = nullptr;
    QPushButton *Button1 = nullptr;

    // "Setari generale"
    QWidget *Tab1 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *Button2 = nullptr;

    // "Setari internet"
    QWidget *Tab2 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QFrame *Bevel1 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *Edit3 = nullptr;
    QLabel *Label5 = nullptr;
    QLineEdit *Edit4 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *Edit5 = nullptr;
    QCheckBox *CheckBox7 = nullptr;

    // "Setari interfata"
    QWidget *TabSheet1 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QCheckBox *CheckBox3 = nullptr;
    QCheckBox *CheckBox4 = nullptr;
    QCheckBox *CheckBox5 = nullptr;
    QCheckBox *CheckBox6 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;

private:
    void buildGeneral();
    void buildInternet();
    void buildInterface();

    bool m_placed = false;
};

} // namespace carnetix
