#pragma once

#include "core/phoneentry.h"

#include <QDialog>
#include <array>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace carnetix {

class FocusEdit;
class ListHistory;

// The entry dialog: the six fields of an entry and a small date composer.
// "Ok" writes straight into the main list.
class TForm2 : public QDialog {
    Q_OBJECT

public:
    TForm2(ListHistory *history, QWidget *parent);

    // False: "Ok" adds an entry; true: "Ok" rewrites the selected row.
    bool EditMode = false;

    // Handlers.
    void FormShow();
    void SpeedButton1Click();  // Ok
    void Button1Click();       // Cancel
    void SpeedButton2Click();  // Data

    // Shows the dialog modally: centred on its owner the first time, then
    // where it was left.
    void showModal();

    // The box of a field (Field).
    FocusEdit *fieldBox(int field) const { return m_fieldBoxes[std::size_t(field)]; }

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label7, *Label8, *Label9;
    FocusEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7;
    QComboBox *ComboBox1;
    QComboBox *ComboBox2;
    QToolButton *SpeedButton2;
    QPushButton *SpeedButton1;
    QPushButton *Button1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::array<FocusEdit *, FieldCount> m_fieldBoxes{};
    bool m_placed = false;
    ListHistory *m_history;
};

} // namespace carnetix
