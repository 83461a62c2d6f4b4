/*
 * Supplies the program's texts by line number, from wording compiled into two arrays and from the
 * tail of a language file laid over the second one. Numbers below TextLine::Count index Described;
 * those from Count up to TextLine::End index BuiltIn. The constructor keeps only the file's lines
 * from Count on, decoded, and text() looks there first and then falls back on builtIn(). An older
 * or shorter file therefore still gives a full set of texts. isBuiltIn() uses the same numbering
 * and decoding to tell whether a file merely repeats the compiled wording.
 */
#include "lang/texttable.h"

#include "core/codepage.h"

#include <array>

namespace carnetix {

namespace {

constexpr std::array<const char *, TextLine::End - TextLine::Count> BuiltIn = {
    "&Importa...",
    "&Exporta...",
    "Importa contacte",
    "Contacte|*.vcf;*.vcard;*.csv;*.ldif;*.ldi;*.ini;*.bak;*.unread|AllFiles|*",
    "Exporta contacte",
    "vCard 3.0|*.vcf|vCard 4.0|*.vcf|CSV|*.csv|LDIF|*.ldif",
    "A&nuleaza",
    "&Refa",
    "adaugarea",
    "editarea",
    "stergerea",
    "mutarea",
    "sortarea",
    "importul",
    "Intrari adaugate: %1",
    "Sarite, intrari identice: %1",
    "Cu litere scrise cat mai apropiat (pagina de cod nu le are): %1",
    "Fisierul a fost citit ca %1.",
    "Fisierul nu are rand de titluri: coloanele au fost citite dupa ce contin.",
    "Intrari scurtate la %1 MiB de text (restul lasat deoparte): %2",
    "Sarite, fara nume, telefon sau e-mail: %1",
    "Fisierul se termina in mijlocul unui contact: restul nu a putut fi citit.",
    "Fisierul are mai mult de 64 MiB: %1",
    "Fisierul nu este text: nu este nici vCard, nici LDIF, nici CSV",
    "Fisierul nu este nici vCard, nici LDIF, nici CSV cu un rand de titluri",
    "Adauga un nume nou",
    "Editeaza ",
    "Se importa contactele...",
    "La ultima inchidere agenda nu a putut fi salvata in %1. Lista a fost pusa in: %2",
    "Agenda nu va putea fi salvata: in dosarul %1 nu se pot crea fisiere.",
    "Salvat fara copie de rezerva: %1 nu a putut fi inlocuit.",
    "Sin&cronizeaza acum",
    "Opreste sincronizarea",
    "Sincronizare",
    "Adresa serverului:",
    "Utilizator:",
    "Parola:",
    "Cauta agende",
    "Agenda:",
    "La pornire, dupa salvare si la salvarea automata",
    "Accepta certificatul",
    "Agende gasite: %1",
    "Sincronizare...",
    "%1 primite, %2 trimise, %3 sters",
    "Sincronizarea nu a reusit: %1",
    "Aceste intrari au fost schimbate si aici, si pe server; valoarea serverului a fost pusa in nota lor: %1",
    "Sincronizarea ar sterge %1 intrari din agenda si %2 de pe server. Continuati?",
    "Certificatul serverului nu este de incredere: %1 Amprenta SHA-256: %2 Aveti incredere in acest certificat?",
    "%1 nu foloseste https: parola si contactele ar trece necriptate prin retea. Continuati?",
    "Parola pentru %1:",
    "Sincronizarea nu este configurata: alegeti serverul si agenda in Setari program, pagina Sincronizare.",
    "Serverul nu accepta numele sau parola (401).",
    "Serverul refuza accesul (403).",
    "Un contact a fost schimbat pe server intre timp (412).",
    "Serverul nu mai are loc (507).",
    "Adresa nu exista pe server (%1).",
    "Legatura cu serverul nu a reusit: %1",
    "Serverul nu raspunde.",
    "Adresa nu este sigura (https): %1",
    "Sincronizarea a fost oprita.",
    "Serverul a raspuns altfel decat se astepta (%1).",
    "Contul nu are nicio agenda.",
    "sincronizarea",
    "Agenda se termina prea devreme sau este deteriorata: au fost citite doar intrarile complete de dinainte.",
    "Agenda nu a putut fi salvata: %1 Ce faci cu lista?",
    "Salveaza in &alta parte...",
    "&Fisier de salvare si inchide",
    "&Ramai",
    "Salveaza agenda ca",
    "Agenda Carnetix|*.ini|Toate fisierele|*",
    "Lista a fost pusa in %1. La urmatoarea pornire poate fi importata.",
    "O importi acum? (Nu: intrebarea revine la urmatoarea pornire.)",
    "Serverul a trimis cererea la alta adresa, care nu a fost urmata (parola merge doar la serverul ales): %1",
    ", %1 lasate deoparte (in afara agendei)",
    "Serverul a trimis mai mult decat %1: sincronizarea s-a oprit, agenda a ramas cum era.",
    "Sincronizarea a durat mai mult de %1 minute si a fost oprita.",
    "Legatura s-a intrerupt in mijlocul raspunsului serverului.",
    "%1 nu raspunde prin https. Pentru un server fara criptare, scrieti adresa cu http://",
    ", %1 neprimite de server (pastrate aici, se reincearca data viitoare): %2",
    "Agenda este doar pentru citire pe server: schimbarile facute aici raman doar aici.",
    "Conflict sincronizare",
    "(gol)",
    "De exemplu: https://dav.example.com/ sau https://cloud.example.com/remote.php/dav/",
    "Ultima sincronizare: %1. %2",
    "Nicio sincronizare pana acum.",
    "Parola se pastreaza in portcheiul sistemului (keyring).",
    "Nu s-a gasit un portchei al sistemului (keyring): parola se cere o data la fiecare pornire si se tine doar in memorie.",
    "Nu s-a gasit un portchei al sistemului (keyring), asa ca parola se tine doar in memorie, pana la inchiderea programului. Parola pentru %1:",
    "Serverul arata alt certificat decat cel in care ati avut incredere. Poate fi un certificat nou al serverului sau cineva care se da drept server. Amprenta SHA-256 veche: %1 Amprenta SHA-256 noua: %2 Aveti incredere in noul certificat?",
    "Certificatul serverului nu poate fi verificat: %1. Amprenta SHA-256: %2 Aveti incredere in acest certificat?",
    "este semnat chiar de server",
    "nu este valabil acum (a expirat sau nu a inceput)",
    "este pentru alt nume de server",
    "emitentul lui nu este cunoscut de acest calculator",
    "nu trece verificarea",
    "Sincronizeaza la inchiderea programului",
    "Sincronizeaza la fiecare:",
    "oprit",
    " min",
    "Certificatul serverului nu a fost acceptat (amprenta SHA-256: %1).",
    "\"%1\" este un fisier al programului Carnetix (agenda, copia ei, blocarea, sincronizarea, o limba sau programul) si nu este inlocuit. Nu s-a salvat nimic; alegeti alt nume.",
    "\"%1\" este o legatura; exportul nu scrie niciodata printr-o legatura. Nu s-a salvat nimic; alegeti alt nume.",
    "Randurile dinaintea randului de titluri au fost sarite: %1",
    "Grupuri, unitati organizatorice si alte intrari care nu sunt persoane, lasate deoparte: %1",
    "Nume",
    "Telefon",
    "Mobil",
    "Fax",
    "Pager",
    "E-mail",
    "Adresa",
    "Nota",
    "Zi de nastere",
    "Organizatie",
    "Functie",
    "Porecla",
    "Web",
    "Categorii",
    "%1 serviciu",
    "%1 acasa",
    "ro",
    "&Da",
    "&Nu",
    "OK",
    "Anuleaza",
    "Inchide",
    "Salveaza",
    "Deschide",
    "&Anuleaza",
    "&Refa",
    "&Taie",
    "&Copiaza",
    "&Lipeste",
    "Sterge",
    "Selecteaza tot",
    "Cauta in:",
    "&Nume fisier:",
    "Fisiere de tipul:",
    "Inapoi",
    "Dosarul parinte",
    "Dosar nou",
    "Se&tari",
    "Setari &program",
    "Setari &Internet",
    "Setari i&nterfata",
    "&Ajutor",
    "&Errvox...",
    "&Inchide",
    "&Incl.",
    "&Oriunde",
    "Gasit in",
    "Cauta numele",
    "Lista filtrata",
    "Agenda",
    "Configurare program",
    "&Inchide",
    "Setari &generale",
    "Setari i&nternet",
    "Setari inter&fata",
    "&Creeaza fisier de backup la inchidere",
    "Selectare limba",
    "&Locatie fisiere dictionar",
    "&Select",
    "Foloseste &proxy server pentru download",
    "&Adresa Proxy:",
    "P&ort",
    "&HTTP Port: (def. 80)",
    "&Timeout (sec.)",
    "&Verifica daca exista conexiune la internet la conectare",
    "Lista principala",
    "Linii de &demarcatie",
    "Iconi&te",
    "Selectare &rand intreg",
    "&Hot track",
    "Vedere &lista",
    "Vedere iconite &mari",
    "Despre programu asta",
    "Cannot create file %1",
    "Ziua",
    "Luna",
    "Anul",
};

// The lines every language file has, as the program shows them before a
// file is applied (where one line serves several texts, the first of them).
constexpr std::array<const char *, TextLine::Count> Described = {
    "Carnetix",
    "Nume", "Telefon", "Mobil", "Adresa", "Nota",
    "&File", "&Manager", "&Help", "&Salveaza", "E&xit",
    "&Adauga", "&Sterge", "&Editeaza", "&Despre", "&Edit",
    "",
    "Data", "Ok", "Cancel",
    "Latest version:",
    "Ianuarie [01]", "Februarie [02]", "Martie [03]", "Aprilie [04]",
    "Mai [05]", "Iunie [06]", "Iulie [07]", "August [08]",
    "Septembrie [09]", "Octombrie [10]", "Noiembrie [11]", "Decembrie [12]",
    "",
    "Programu asta se numeste simplu:",
    "Realizat de Vantro Software, 2001",
    "",
    "Okey",
    "numere in baza de date",
    "&Limba",
    "Chiar vrei sa stergi inregistrarea",
    "E-mail",
    "Ac&tualizare...",
    "Trebuie sa fii conectat la Internet pentru a putea verifica daca sunt actualizari. De asemenea, poti vizita "
    "www.vantro.ro pentru ultimile noutati si multe alte chestii klumea.",
    "&Acum", "&La fiecare...", "&Oprit", "S&ortare...", "&Dupa nume", "&Fara sortare",
};

} // namespace

// Keeps decoded copies, so lines is not needed once the constructor returns.
TextTable::TextTable(const TextLines &lines)
{
    for (std::size_t line = TextLine::Count; line < lines.size() && line < std::size_t(TextLine::End); ++line)
        m_fromFile << decodeText(lines.at(line));
}

// The compiled wording of a line, whatever file is loaded.
QString TextTable::builtIn(int line)
{
    // A number outside the table gives a null QString instead of an error. Testing for negative
    // numbers here also keeps the casts to size_t below from turning one into a huge index.
    if (line < 0 || line >= TextLine::End)
        return {};
    if (line < TextLine::Count)
        return QString::fromLatin1(Described[std::size_t(line)]);
    return QString::fromLatin1(BuiltIn[std::size_t(line - TextLine::Count)]);
}

// Puts detail into a text that may or may not have a place for it: "Parola pentru %1:" with "ana"
// gives "Parola pentru ana:".
QString TextTable::filled(const QString &text, const QString &detail)
{
    // A language file can leave the marker out of its wording. QString::arg would then print a
    // warning about the missing marker, so such a text is returned as it is and the detail is not
    // shown.
    return text.contains(QStringLiteral("%1")) ? text.arg(detail) : text;
}

// For a line below Count this gives the compiled wording even when a file was loaded, since the
// constructor doesn't keep those lines.
QString TextTable::text(int line) const
{
    const int i = line - TextLine::Count;
    // Only the presence of the line counts, not its content: an empty line in the file is returned
    // as an empty text and does not bring back the compiled one.
    if (i >= 0 && i < m_fromFile.size())
        return m_fromFile[i];
    // Reached for lines past the end of a short file too; builtIn() also handles numbers outside
    // the table.
    return builtIn(line);
}

// True when loading the file would show the same texts as loading none.
bool TextTable::isBuiltIn(const TextLines &lines)
{
    // A file lacking some of the first Count lines is not complete and can't stand for the
    // built-in language, even if the lines it has all match.
    if (lines.size() < std::size_t(TextLine::Count))
        return false;
    // Ends at the shorter of the file and the table. Missing lines from Count on do no harm, as
    // text() fills them from the same wording, and lines beyond End are not used. A file of 60
    // lines is compared on 58 of them, as the two that nothing reads may hold anything.
    for (int line = 0; line < TextLine::End && std::size_t(line) < lines.size(); ++line)
        if (line != TextLine::Unused16 && line != TextLine::Unused33
            && decodeText(lines.at(std::size_t(line))) != builtIn(line))
            return false;
    return true;
}

} // namespace carnetix
