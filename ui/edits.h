#pragma once

#include <QLineEdit>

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

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    OnFocus m_rule;
};

} // namespace carnetix
