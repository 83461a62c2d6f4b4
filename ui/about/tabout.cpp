/*
 * Builds a fixed-size, topmost box of labels and one button, then lets a language file replace
 * some of the texts. The constructor creates all the controls, so the later methods use the
 * pointers without null checks. New texts do not resize the labels for good by themselves: showing
 * the box goes through setVisible, which refits them before the base class displays anything.
 */
#include "ui/about/tabout.h"

#include "lang/languageorder.h"
#include "lang/texttable.h"
#include "ui/guard.h"
#include "ui/style.h"
#include "ui/labeltext.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>

namespace carnetix {

namespace {

constexpr int ClientWidth = 384;
constexpr int ClientHeight = 130;

QLabel *label(QWidget *parent, const char *name, const QString &text, int x, int y, int w, int h)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, w, h);
    return l;
}

} // namespace

Tabout::Tabout(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("about"));
    // A default-made table supplies the title until a caller passes another one.
    setTexts(TextTable());
    setModal(true);
    setFont(tahoma(11));
    setFixedSize(ClientWidth, ClientHeight);

    Label1 = label(this, "Label1", QStringLiteral("Carnetix"), 16, 32, 305, 35);
    Label1->setFont(tahoma(29, true));
    Label2 = label(this, "Label2", QStringLiteral("Programu asta se numeste simplu:"), 8, 8, 164, 13);
    Label3 = label(this, "Label3", QStringLiteral("v. 1.2"), 328, 38, 49, 25);
    Label3->setFont(tahoma(12, true, true));
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    Label4 = label(this, "Label4", QStringLiteral("Realizat de Vantro Software, 2001"), 40, 80, 125, 13);
    Label5 = label(this, "Label5", QString(), 120, 96, 162, 13);
    Label6 = label(this, "Label6", QString::fromLatin1("www.vantro.ro"), 8, 112, 76, 13);
    {
        // Shown in the highlight colour, but only as text: it opens nothing.
        QPalette p = Label6->palette();
        p.setColor(QPalette::WindowText, p.color(QPalette::Active, QPalette::Highlight));
        Label6->setPalette(p);
        Label6->setTextInteractionFlags(Qt::NoTextInteraction);
    }
    Label7 = label(this, "Label7", QStringLiteral("4-07-2001"), 312, 72, 50, 13);

    Button1 = new QPushButton(QStringLiteral("Okey"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(328, 96, 43, 25);
    Button1->setDefault(true);
    Button1->setFocus();
    connectGuarded(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    fitLabels();
}

// The labels are sized to their texts when the box is shown.
void Tabout::applyLanguage(LanguageReader &reader)
{
    namespace L = TextLine;
    setLabelText(Label2, nullptr, reader.take(L::AboutIntro));
    setLabelText(Label4, nullptr, reader.take(L::AboutCredit));
    setLabelText(Label5, nullptr, reader.take(L::AboutExtra));
    Button1->setText(reader.take(L::AboutOk));
    setLabelText(Label1, nullptr, reader.take(L::Caption));
}

void Tabout::setTexts(const TextTable &texts)
{
    setWindowTitle(texts.text(TextLine::AboutTitle));
}

void Tabout::Button1Click()
{
    accept();
}

// All labels but the version follow their text, which a language file may
// have replaced while the box was hidden.
void Tabout::fitLabels()
{
    // Label3 is left out because it is bottom-aligned inside its fixed 49 by 25 area; shrinking it
    // to its text would move the version up, off the line it shares with the product name.
    for (QLabel *l : {Label1, Label2, Label4, Label5, Label6, Label7})
        l->adjustSize();
}

void Tabout::setVisible(bool visible)
{
    if (visible) {
        fitLabels();
        if (!m_placed) {
            // Centred on the screen the first time; afterwards where the
            // user left it (a moved window is not placed again).
            m_placed = true;
            // The flag is already set here, so without a primary screen the placement is not tried
            // again.
            if (const QScreen *screen = QGuiApplication::primaryScreen()) {
                const QRect area = screen->availableGeometry();
                // For an available area of 1920 by 1040 at the origin, the centre is (959, 519)
                // and the corner lands at (767, 454).
                move(area.center() - QPoint(ClientWidth / 2, ClientHeight / 2));
            }
        }
        Button1->setFocus();
    }
    // The base call comes last so that the box first appears fitted and in place. Hiding skips
    // straight to it.
    QDialog::setVisible(visible);
}

} // namespace carnetix
