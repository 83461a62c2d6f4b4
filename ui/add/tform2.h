#pragma once

// The entry dialog. Its controls keep the design's names, as objectName too:
//   Edit1 name, Edit2 phone, Edit7 e-mail, Edit3 mobile, Edit4 address,
//   Edit5 note, each with its label (Label1, Label2, Label9, Label3, Label4,
//   Label5); the date composer: SpeedButton2 "Data" writes Edit6 (day),
//   ComboBox1 (month) and ComboBox2 (year) into the note, Label8 and Label7
//   the dashes between them; SpeedButton1 Ok, Button1 Cancel.

#include "core/phoneentry.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace carnetix {

class FocusEdit;
class LanguageReader;
class TextTable;
class ListHistory;

// The entry dialog: the six fields of an entry and a small date composer.
// "Ok" writes straight into the main list.
class TForm2 : public QDialog {
    Q_OBJECT

public:
    TForm2(ListHistory *history, QWidget *parent);

    // False: "Ok" adds an entry; true: "Ok" rewrites the selected row.
    void setEditMode(bool edit) { m_editMode = edit; }

    // The fields as the boxes hold them.
    TPhoneEntry entry() const;
    // Shows a stored entry's fields as they are.
    void setEntry(const TPhoneEntry &entry);
    // Empty boxes and date composer.
    void clear();

    // Shows the dialog modally: centred on its owner the first time, then
    // where it was left.
    void showModal();

    // The language file's texts for the labels and buttons, then, read
    // separately since the file has another line between them, the months.
    void applyLanguage(LanguageReader &reader);
    void applyMonthNames(LanguageReader &reader);
    // The lines past the fixed ones: the date boxes' names for a screen reader.
    void setTexts(const TextTable &texts);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void SpeedButton1Click();  // Ok
    void Button1Click();       // Cancel
    void SpeedButton2Click();  // Data
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label7, *Label8, *Label9;
    FocusEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7;
    QComboBox *ComboBox1;
    QComboBox *ComboBox2;
    QToolButton *SpeedButton2;
    QPushButton *SpeedButton1;
    QPushButton *Button1;

    std::array<FocusEdit *, FieldCount> m_fieldBoxes{};  // by field number
    bool m_editMode = false;
    bool m_placed = false;
    ListHistory *m_history;
};

} // namespace carnetix
