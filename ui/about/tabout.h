#pragma once

// The about box. Its controls keep the design's names, as objectName too:
//   Label1 the product name, Label2 the line above it, Label3 the version,
//   Label4 the maker and year, Label5 a line a language file may fill,
//   Label6 the web address, Label7 the date, Button1 "Okey".

#include <QDialog>

class QLabel;
class QPushButton;

namespace carnetix {

class LanguageReader;
class TextTable;

// The about box: product name, version, date and the maker's web address.
// Language files rewrite Label1, Label2, Label4, Label5 and Button1.
class Tabout : public QDialog {
    Q_OBJECT

public:
    explicit Tabout(QWidget *parent = nullptr);

    // The language file's texts for Label2, Label4, Label5, Button1 and
    // Label1, in that order.
    void applyLanguage(LanguageReader &reader);
    // The lines past the fixed ones: the box's title.
    void setTexts(const TextTable &texts);

    void setVisible(bool visible) override;

private:
    void Button1Click();
    void fitLabels();

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label7 = nullptr;
    QPushButton *Button1 = nullptr;
    bool m_placed = false;
};

} // namespace carnetix
