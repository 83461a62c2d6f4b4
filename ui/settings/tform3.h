#pragma once

// The settings dialog. Its controls keep the design's names, as objectName too:
//   Pages the three pages, Button1 "Inchide" (closes);
//   Tab1 "Setari generale": CheckBox1 backup on close, GroupBox1 language
//     folder (Label1, Edit1, Button2 "Select");
//   Tab2 "Setari internet": CheckBox2 proxy (Bevel1 frames Label3/Edit2
//     address, Label4/Edit3 port), Label5/Edit4 HTTP port, Label2/Edit5
//     timeout, CheckBox7 check the connection first;
//   TabSheet1 "Setari interfata": GroupBox2 with CheckBox3 grid lines,
//     CheckBox4 icons, CheckBox5 whole row, CheckBox6 hot track,
//     RadioButton1 list view, RadioButton2 large icons.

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

class TextTable;

// The settings dialog. Its values last while the program runs and are never
// stored; only CheckBox7 (check the connection first) is read, by the
// update check.
class TForm3 : public QDialog {
    Q_OBJECT

public:
    explicit TForm3(QWidget *parent = nullptr);

    // The page shown when the dialog opens: 0 program, 1 internet, 2 interface.
    void showPage(int page);
    // CheckBox7: the update check asks first whether there is a connection.
    bool checksConnectionFirst() const;
    // A page of another part of the program, added at the end the first
    // time; the dialog grows to show it whole, also when its texts change.
    void setPageCaption(QWidget *page, const QString &caption);

    // The dialog's texts from the language table.
    void setTexts(const TextTable &texts);

    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Button1Click();
    void buildGeneral();
    void buildInternet();
    void buildInterface();
    void fitTabs();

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
    bool m_placed = false;
};

} // namespace carnetix
