#pragma once

#include <QLineEdit>
#include <QValidator>

namespace carnetix {

// An edit box with a fixed rule for its text when it receives the focus.
class FocusEdit : public QLineEdit {
    Q_OBJECT

public:
    enum class OnFocus {
        Keep,       // never selects: typing simply goes on
        SelectAll,  // selects all, except when focused by a mouse click
    };
    explicit FocusEdit(OnFocus rule, QWidget *parent = nullptr);

    // QLineEdit drops its selection when it loses the focus; a button that
    // takes no focus acts on the box later. Selects again what was selected
    // when the box last lost the focus, unless the box has the focus now or
    // forgetSelection() came since.
    void selectAsLeft();
    void forgetSelection() { m_leftStart = -1; }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    OnFocus m_rule;
    int m_leftStart = -1;  // the selection when the focus left, -1 for none
    int m_leftLength = 0;
};

// Keeps a box's text fit to be a field, whatever way it arrives (typed,
// pasted, dropped, set): line breaks and control characters become blanks,
// the comma-below letters become the cedilla ones. A typed character the code
// page cannot hold is refused; pasted or dropped text is written the nearest
// way the code page can hold it (other scripts in Latin letters), since the
// user cannot retype what they did not type.
class FieldTextValidator : public QValidator {
    Q_OBJECT

public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
    void setPasting(bool pasting) { m_pasting = pasting; }

private:
    bool m_pasting = false;
};

// Makes the box a gate for field text, with no limit on its length: a field
// read from the file may be longer than QLineEdit's default maximum.
void makeFieldBox(QLineEdit *box);

// Shows a stored field in a field box as it is: an entry confirmed unchanged
// keeps every byte. What the user then types or pastes goes through the gate.
void showStoredText(QLineEdit *box, const QString &text);

} // namespace carnetix
