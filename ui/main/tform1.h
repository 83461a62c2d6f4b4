#pragma once

// The main window. Its controls keep the names the program's design gives
// them, as objectName too (tests find them with findChild):
//   ListView1      the phone book list          ListView3   the filter pane's list
//   Edit1          search box ("find as typed") Edit2       filter box ("Incl.")
//   SpeedButton1/2/3  add, delete, edit buttons  Panel5      filter pane, Splitter2 its edge
//   Panel6         floating update panel: Label3 its title strip, Label4 the state,
//                  Label5/Label6 current and latest version, Button1 Cancel/Close/
//                  Download, Button2 Ok
//   File1          File menu: Salveaza1 (Acum1 save now; Lafiecare1 autosave with
//                  N1min1 ... N30min1 and Oprit1 off), Importa1, Exporta1,
//                  Sincronizeaza1 (ui/sync), Exit1
//   Manager1       Adauga1, Sterge1, Editeaza1, Anuleaza1 undo, Refa1 redo,
//                  Sortare1 (Dupanume1 by name, Farasortare1 unsorted)
//   Limba1         languages L11 ... L201; Setari1: Setariprogram1, SetariInternet1,
//                  Setariinterfata1; Help1: Ajutor1, Despre1, Update1, Errvox1
//   PopupMenu1     the list's pop-up (Adauga2, Sterge2, Editeaza2)
//   PopupMenu2     the filter pane's pop-up (Inchide1 clears the filter box)
//   Timer1         fits the note column once, Timer2 autosave

#include "core/openbook.h"
#include "core/programplaces.h"
#include "core/textlines.h"
#include "lang/texttable.h"
#include "ui/main/windowplace.h"

#include <QMainWindow>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>
#include <array>
#include <string>

class QAction;
class QCheckBox;
class QActionGroup;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;

namespace carnetix {

class FilterList;
class ListHistory;
class FocusEdit;
class ListView;
class PaneSplitter;
class PhoneList;
class TForm2;
class Tabout;
class TDownForm;
class TForm3;
class TInternetDetect;
class HttpClient;
class SyncController;

// The maker's web address: end of the window caption and in messages.
inline constexpr char WebAddress[] = "www.vantro.ro";

// The main window: the phone book list, its menus, the search and filter
// boxes, the status bar and the floating update panel.
class TForm1 : public QMainWindow, private PhoneBookTarget {
    Q_OBJECT

public:
    // programFolder holds zorbel.ini and Lang/.
    explicit TForm1(const QString &programFolder, QWidget *parent = nullptr);
    // The book and the program's files where places says.
    explicit TForm1(const ProgramPlaces &places, QWidget *parent = nullptr);
    ~TForm1() override;

    // The other windows exist only after the main window; they are handed
    // over once created.
    void setForms(TForm2 *form2, Tabout *about, TDownForm *down, TForm3 *form3);

    // The session ends or the process is asked to stop: saves and closes;
    // a list that cannot be saved goes to a rescue file instead.
    void endSession();

    // Files named on the command line or handed over by a later start: each
    // imported in turn as importFile does, once no dialog is open.
    void openFiles(const QStringList &paths);

    // Main-window state.
    PhoneList *list() const { return m_list; }
    FilterList *filterList() const { return m_filter; }
    ListHistory *history() const { return m_history; }
    SyncController *sync() const { return m_sync; }
    QString programFolder() const { return m_programFolder; }
    // A text of the language table past the lines every file has.
    QString text(int line) const { return m_texts.text(line); }
    // The language applied (its item's number, 0 for none) and the files offered.
    int langIndex() const { return LangIndex; }
    const QStringList &languageFiles() const { return LangFiles; }
    // The row that shows the marker.
    int markedRow() const { return MarkedIndex; }
    // The messages a language file replaces.
    struct Messages {
        QString statusSuffix;  // after the entry count in the status bar
        QString deletePrompt;
        QString notConnected;  // the update check without a connection
    };
    const Messages &messages() const { return m_messages; }
    // Lines of the last update file received.
    const TextLines &updateInfo() const { return UpdateInfo; }
    // Host (and optional ":port") of the update server.
    QString updateHost() const { return m_updateHost; }
    void setUpdateHost(const QString &host) { m_updateHost = host; }

    QString statusPanel(int panel) const;
    void setStatusPanel(int panel, const QString &text);
    // The caption for a text-table line 0 (the program's name).
    static QString captionFor(const QString &name);

    // Test hook: milliseconds in one autosave minute, so that tests need not
    // wait whole minutes.
    void setAutosaveMinute(int ms) { AutosaveMinute = ms; }

signals:
    // The window closed after a successful save: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public:
    void setVisible(bool visible) override;

private:
    // Handlers: start-up, saving and closing.
    void FormShow();
    void FormClose();
    void Exit1Click();
    void Acum1Click();
    void Timer1Timer();
    // The add, delete and edit commands.
    void SpeedButton1Click();  // add
    void SpeedButton2Click();  // delete
    void SpeedButton3Click();  // edit
    // Finding, filtering and ordering; the status bar and the marker.
    void ListView1Change();
    void ListView1SelectItem(int row);
    void Edit1Change();
    void ListView1KeyPress(const QString &typed);
    void Edit2Change();
    void CheckBox1Click();  // every field, or the names only
    void Edit1Enter();  // Enter in the search box edits the found row
    void Edit2Enter();  // Enter in the filter box edits the row picked in the pane
    void ListView3Enter();  // Enter in the pane edits its selected row
    // Edits the first entry named as the pane's row, or nothing when none is.
    void editPaneRow(int row);
    int selectedPaneRow() const;  // -1 when none
    void editRow(int row);
    // Around a refresh of the pane after a change of the list: its selected
    // row and scroll position stay.
    void notePaneRow();
    void keepPaneRow();
    // Panel 1 follows a change of the row it describes.
    void detailsChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    QString detailsOf(int row) const;
    void ListView3SelectItem(int row);
    void ListView3KeyPress(const QString &typed);
    void Inchide1Click();
    void Dupanume1Click();
    void Farasortare1Click();
    void ListView1ColumnClick(int field);
    void ListView1DragDrop(int target);
    void ListView1MoveRow(int step);  // Ctrl+Up / Ctrl+Down
    // Autosave, the settings and about dialogs, the external tools.
    void N1min1Click(QAction *sender);  // the six intervals, told apart by tag
    void Oprit1Click();
    void Timer2Timer();
    void Setariprogram1Click(QAction *sender);  // the three settings items
    void Despre1Click();
    void Ajutor1Click();
    void Errvox1Click();
    // Languages.
    void L11Click(QAction *sender);  // all 20 language items
    // Update check.
    void Update1Click();
    void Button1Click(QObject *sender);  // Button1 and Button2 of the update panel
    void Label3MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void Label3MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void Label3MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void HTTPHostResolved();
    void HTTPConnect();
    // Contacts in and out.
    void Importa1Click();
    // Imports a contact file or a phone book into the list as Importa1 does:
    // progress, one undo step, the summary box. Throws as the import does.
    // False when the user cancelled it.
    bool importFile(const QString &path);
    void Exporta1Click();

    // Controls, named as the program's design names them.
    ListView *ListView1 = nullptr;
    ListView *ListView3 = nullptr;
    FocusEdit *Edit1 = nullptr;
    FocusEdit *Edit2 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QFrame *Bevel1 = nullptr;
    QFrame *Bevel2 = nullptr;
    QLabel *Label2 = nullptr;
    QCheckBox *CheckBox1 = nullptr;  // the filter looks in every field
    QWidget *Panel1 = nullptr;
    QWidget *Panel2 = nullptr;
    QWidget *Panel5 = nullptr;
    PaneSplitter *Splitter2 = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;

    // The update panel.
    QFrame *Panel6 = nullptr;
    QLabel *Label3 = nullptr;
    QFrame *Shape1 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;

    // Main menu.
    QMenu *File1 = nullptr;
    QMenu *Salveaza1 = nullptr;
    QAction *Acum1 = nullptr;
    QMenu *Lafiecare1 = nullptr;
    QAction *N1min1 = nullptr;
    QAction *N2min1 = nullptr;
    QAction *N5min1 = nullptr;
    QAction *N10min1 = nullptr;
    QAction *N15min1 = nullptr;
    QAction *N30min1 = nullptr;
    QAction *Oprit1 = nullptr;
    QAction *Importa1 = nullptr;
    QAction *Exporta1 = nullptr;
    QAction *Exit1 = nullptr;
    QMenu *Manager1 = nullptr;
    QAction *Adauga1 = nullptr;
    QAction *Sterge1 = nullptr;
    QAction *Editeaza1 = nullptr;
    QAction *Anuleaza1 = nullptr;  // undo
    QAction *Refa1 = nullptr;      // redo
    QMenu *Sortare1 = nullptr;
    QAction *Dupanume1 = nullptr;
    QAction *Farasortare1 = nullptr;
    QMenu *Limba1 = nullptr;
    std::array<QAction *, 20> LangItems{};  // L11 ... L201
    QMenu *Setari1 = nullptr;
    QAction *Setariprogram1 = nullptr;
    QAction *SetariInternet1 = nullptr;
    QAction *Setariinterfata1 = nullptr;
    QMenu *Help1 = nullptr;
    QAction *Ajutor1 = nullptr;
    QAction *Despre1 = nullptr;
    QAction *Update1 = nullptr;
    QAction *Errvox1 = nullptr;

    // Pop-up menus.
    QMenu *PopupMenu1 = nullptr;
    QAction *Adauga2 = nullptr;
    QAction *Sterge2 = nullptr;
    QAction *Editeaza2 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Inchide1 = nullptr;

    int AutosaveMinute = 60000;  // milliseconds in one autosave minute
    int LangIndex = 0;
    int MarkedIndex = 0;
    Messages m_messages;
    QStringList LangFiles;  // full paths; entry N-1 belongs to language item N
    TInternetDetect *NetDetect = nullptr;
    HttpClient *HTTP = nullptr;
    TextLines UpdateInfo;  // lines of the last update file received

    // PhoneBookTarget: loading applies each value as it is read.
    void applyValue(int line, int value) override;
    void restoreLanguage(int value, std::string_view text) override;
    void reportFault(const Fault &fault) override;
    void appendEntries(EntryStore &&entries) override;

    void buildControls();
    void buildMenus();
    void buildUpdatePanel();
    void fitUpdatePanel();  // widens the update panel to its longest text
    void connectHandlers();
    void showHistory();  // the undo and redo items follow the history
    void showRow(int row);
    QString contactFolder() const;  // the folder of this run's last import or export  // selects the main list's row and scrolls to it
    void setupUpdate();
    QSize clientSize() const;
    void loadPhoneBook();
    void detectTools();
    void discoverLanguages();
    void markBuiltInLanguage();
    void applyLanguage(const TextLines &lines);
    // The texts past the lines every language file has: from the file when
    // it has them, built in otherwise.
    void applyMoreTexts(const TextTable &texts);
    // Runs a saver in the guard; ticks skip while it or its error box runs.
    bool saveGuarded(void (TForm1::*saver)());
    bool saveAtClose();  // false: the window stays
    bool askWhereTheListGoes(const QString &reason);
    bool saveOrRescue();
    void announceAtStart();  // a rescue file of the last run; a folder that takes no files
    void noteMissingBackup();
    PhoneBookState currentState() const;
    void centreOnDesktop();
    void fitToFrame();
    void frameMayBeKnown();
    void fitFilterNameColumn();
    void setOuterGeometry(const QRect &outer);
    QMargins frameMarginsNow() const;
    void fitNoteColumn();
    int panel5Width() const;
    void setPanel5Width(int width);
    void showFilterPane(bool show);

    ProgramPlaces m_places;
    QString m_programFolder;
    OpenBook m_book;
    PhoneList *m_list;
    FilterList *m_filter;
    ListHistory *m_history;
    SyncController *m_sync;
    QLabel *m_status[2] = {nullptr, nullptr};
    TForm2 *m_form2 = nullptr;
    Tabout *m_about = nullptr;
    TDownForm *m_down = nullptr;
    TForm3 *m_form3 = nullptr;
    QAction *m_langChecked = nullptr;  // the item applied last
    QString m_updateHost;
    bool m_dragging = false;  // the update panel follows the mouse
    QPoint m_grab;

    bool m_shown = false;
    bool m_centreAfterShow = false;
    bool m_noteAutoSize = false;
    bool m_saveFaultShowing = false;
    bool m_sessionEnding = false;  // a save, or the error box of its failure, is under way
    TextTable m_texts;  // the texts past the fixed lines, as applied
    QString m_contactFolder;
    QStringList m_filesToOpen;  // waiting for openWaitingFiles
    bool m_openingFiles = false;
    void openWaitingFiles();  // where the import and export dialogs start
    // The pane's row that a refresh keeps; while it is put back, the main
    // list's selection is left alone.
    struct PaneRow {
        bool selected = false;
        std::string name;
        std::string phone;
        int scroll = 0;
    } m_paneRow;
    bool m_keepingPaneRow = false;
    QPersistentModelIndex m_detailsRow;  // the row panel 1 describes
    QRect m_outer;  // outer geometry asked for before the frame was known
    QRect m_lateOuter;          // asked for, while the frame may still be told late
    bool m_lateCentre = false;  // the same for a window without a place of its own
    WantedPlace m_wanted;  // the window's place as the book gives it
};

} // namespace carnetix
