#!/usr/bin/env python3
"""Writes the bundled language files, windows-1250, CR LF: the 50 lines every
language file has, then the lines the program reads after them (a file that
ends before those keeps the program's built-in texts)."""
import pathlib

WEB = "www.vantro.ro"

ENGLISH = [
    "Carnetix",                                   # 0 window caption, about title
    "Name", "Phone", "Mobile", "Address", "Note",  # 1-5 headings, dialog labels
    "&File", "&Manager", "&Help", "Save", "E&xit",  # 6-10
    "&Add", "&Delete", "&Edit", "About", "&Edit",  # 11-15
    "",                                           # 16 unused
    "Date", "OK", "Cancel",                       # 17-19 entry dialog buttons
    "Latest version:",                            # 20
    "January [01]", "February [02]", "March [03]", "April [04]",
    "May [05]", "June [06]", "July [07]", "August [08]",
    "September [09]", "October [10]", "November [11]", "December [12]",
    "",                                           # 33 unused
    "This program is simply called:",             # 34
    "Made by Vantro Software, 2001",              # 35
    "",                                           # 36
    "OK",                                         # 37
    "numbers in the database",                    # 38
    "Language",                                   # 39
    "Do you really want to delete the entry",     # 40
    "E-mail",                                     # 41
    "Update...",                                  # 42
    "You must be connected to the Internet to check for updates. You can also visit "
    + WEB + " for the latest news and lots of other cool stuff.",  # 43
    "Now", "Every...", "Off", "Sort...", "By name", "Unsorted",   # 44-49
    "&Import...", "&Export...",                                    # 50-51 File menu
    "Import contacts", "Contacts|*.vcf;*.vcard;*.csv;*.ldif;*.ldi;*.ini;*.bak;*.unread|All files|*",  # 52-53 import dialog
    "Export contacts", "vCard 3.0|*.vcf|vCard 4.0|*.vcf|CSV|*.csv|LDIF|*.ldif",                # 54-55 export dialog
    "Undo", "Redo",                                                # 56-57 Manager menu
    "add", "edit", "delete", "move", "sort", "import",             # 58-63 what is undone
    "Entries added: %1",                                           # 64-71 import summary
    "Skipped, identical entries: %1",
    "With letters written as near as the code page allows: %1",
    "The file was read as %1.",
    "The file has no heading row: the columns were read by what they hold.",
    "Entries shortened to %1 MiB of text (the rest left out): %2",
    "Skipped, no name, phone or e-mail: %1",
    "The file ends inside a contact: the rest could not be read.",
    "The file is larger than 64 MiB: %1",                          # 72-74 import errors
    "The file is not text: it is neither vCard, LDIF nor CSV",
    "The file is neither vCard, LDIF nor CSV with a heading row",
    "Add a new name", "Edit ",                                     # 75-76 entry dialog captions
    "Importing contacts...",                                       # 77 progress of a long import
    "The phone book could not be saved in %1 when the program last closed. The list was put in: %2",  # 78
    "The phone book cannot be saved: no file can be made in the folder %1.",  # 79 status bar
    "Saved without a backup: %1 could not be replaced.",            # 80 status bar
    # 81-113 sync: the menu item, the settings page, the status bar, the boxes
    "S&ync now",
    "Stop syncing",
    "Sync",
    "Server address:",
    "User name:",
    "Password:",
    "Find address books",
    "Address book:",
    "At start, after saving and on autosave",
    "Trust the certificate",
    "Address books found: %1",
    "Syncing...",
    "%1 received, %2 sent, %3 deleted",
    "Sync failed: %1",
    "These entries were changed both here and on the server; the server's value was put in their note: %1",
    "The sync would delete %1 entries from the phone book and %2 from the server. Go on?",
    "The server's certificate is not trusted: %1 SHA-256 fingerprint: %2 Do you trust this certificate?",
    "%1 does not use https: the password and the contacts would cross the network unencrypted. Go on?",
    "Password for %1:",
    "Sync is not set up: choose the server and the address book in the settings, on the Sync page.",
    "The server does not accept the user name or password (401).",
    "The server refuses access (403).",
    "A contact was changed on the server meanwhile (412).",
    "The server is out of space (507).",
    "The address does not exist on the server (%1).",
    "Could not connect to the server: %1",
    "The server does not answer.",
    "The address is not secure (https): %1",
    "The sync was stopped.",
    "The server answered unexpectedly (%1).",
    "The account has no address book.",
    "sync",
    "The phone book ends early or is damaged: only the complete entries before that were read.",  # 113 import summary
    "The phone book could not be saved: %1 What becomes of the list?",  # 114-117 a close whose save failed
    "Save &elsewhere...",
    "&Rescue file and close",
    "&Stay",
    "Save the phone book as", "Carnetix phone book|*.ini|All files|*",  # 118-119
    "The list was put in %1. The next start offers to import it.",  # 120
    "Import it now? (No: asked again at the next start.)",  # 121 after 78
    "The server sent the request to another address, which was not followed (the password goes only to the server you chose): %1",  # 122
    ", %1 left alone (outside the address book)",  # 123 after 93
    "The server sent more than %1: the sync stopped and the book is as it was.",  # 124
    "The sync took longer than %1 minutes and was stopped.",  # 125
    "The connection was cut in the middle of the server's answer.",  # 126
    "%1 does not answer over https. For a server without encryption, write the address with http://",  # 127
    ", %1 not accepted by the server (kept here, tried again next time): %2",  # 128 after 93
    "The address book is read-only on the server: changes made here stay here.",  # 129
    "Sync conflict", "(empty)",  # 130-131 written into notes
    # 132-148 the sync page: an example address, the last sync, where the
    # password is kept, certificates, the sync at close and at intervals
    "For example: https://dav.example.com/ or https://cloud.example.com/remote.php/dav/",
    "Last sync: %1. %2",
    "Not synced yet.",
    "The password is kept in the system keyring.",
    "No system keyring was found: the password is asked once each time the program runs and kept only in memory.",
    "No system keyring was found, so the password is kept only in memory until the program closes. Password for %1:",
    "The server shows a different certificate from the one you trusted before. It may be the server's new certificate, or someone posing as the server. Old SHA-256 fingerprint: %1 New SHA-256 fingerprint: %2 Do you trust the new certificate?",
    "The server's certificate cannot be verified: %1. SHA-256 fingerprint: %2 Do you trust this certificate?",
    "it is signed by the server itself",
    "it is not valid now (expired or not yet valid)",
    "it is made out to another server name",
    "its issuer is not known to this computer",
    "it does not pass the check",
    "Sync when the program closes",
    "Sync every:",
    "off",
    " min",
    "The server's certificate was not accepted (SHA-256 fingerprint: %1).",  # 149 why a sync failed
    "\"%1\" belongs to Carnetix (the phone book, its backup, its lock, its sync files, a language file or the "
    "program) and is not written over. Nothing was saved; choose another name.",  # 150 export
    "\"%1\" is a link; an export is never written through a link. Nothing was saved; choose another name.",  # 151
    "Lines before the heading row were skipped: %1",  # 152 import summary
    "Groups, organisational units and other entries that are no person, left out: %1",  # 153
    # 154-169 words an import writes into notes before what has no field of its own
    "Name",
    "Phone",
    "Mobile",
    "Fax",
    "Pager",
    "E-mail",
    "Address",
    "Note",
    "Birthday",
    "Organization",
    "Job title",
    "Nickname",
    "Web",
    "Categories",
    "%1 (work)",
    "%1 (home)",
]

ROMANA = [
    "Carnetix",
    "Nume", "Telefon", "Mobil", "Adresă", "Notă",
    "&File", "&Manager", "Help", "Salvează", "E&xit",
    "&Adaugă", "&Şterge", "&Editează", "Despre", "&Edit",
    "",
    "Data", "Ok", "Cancel",
    "Latest version:",
    "Ianuarie [01]", "Februarie [02]", "Martie [03]", "Aprilie [04]",
    "Mai [05]", "Iunie [06]", "Iulie [07]", "August [08]",
    "Septembrie [09]", "Octombrie [10]", "Noiembrie [11]", "Decembrie [12]",
    "",
    "Programu ăsta se numeşte simplu:",
    "Realizat de Vantro Software, 2001",
    "",
    "Okey",
    "numere în baza de date",
    "Limba",
    "Chiar vrei să ştergi înregistrarea",
    "E-mail",
    "Actualizare...",
    "Trebuie să fii conectat la Internet pentru a putea verifica dacă sunt actualizări. "
    "De asemenea, poţi vizita " + WEB + " pentru ultimile noutăţi şi multe alte chestii klumea.",
    "Acum", "La fiecare...", "Oprit", "Sortare...", "După nume", "Fără sortare",
    "&Importă...", "&Exportă...",
    "Importă contacte", "Contacte|*.vcf;*.vcard;*.csv;*.ldif;*.ldi;*.ini;*.bak;*.unread|Toate fişierele|*",
    "Exportă contacte", "vCard 3.0|*.vcf|vCard 4.0|*.vcf|CSV|*.csv|LDIF|*.ldif",
    "Anulează", "Refă",
    "adăugarea", "editarea", "ştergerea", "mutarea", "sortarea", "importul",
    "Intrări adăugate: %1",
    "Sărite, intrări identice: %1",
    "Cu litere scrise cât mai apropiat (pagina de cod nu le are): %1",
    "Fişierul a fost citit ca %1.",
    "Fişierul nu are rând de titluri: coloanele au fost citite după ce conţin.",
    "Intrări scurtate la %1 MiB de text (restul lăsat deoparte): %2",
    "Sărite, fără nume, telefon sau e-mail: %1",
    "Fişierul se termină în mijlocul unui contact: restul nu a putut fi citit.",
    "Fişierul are mai mult de 64 MiB: %1",
    "Fişierul nu este text: nu este nici vCard, nici LDIF, nici CSV",
    "Fişierul nu este nici vCard, nici LDIF, nici CSV cu un rând de titluri",
    "Adaugă un nume nou", "Editează ",
    "Se importă contactele...",
    "La ultima închidere agenda nu a putut fi salvată în %1. Lista a fost pusă în: %2",
    "Agenda nu va putea fi salvată: în dosarul %1 nu se pot crea fişiere.",
    "Salvat fără copie de rezervă: %1 nu a putut fi înlocuit.",
    "Sin&cronizează acum",
    "Opreşte sincronizarea",
    "Sincronizare",
    "Adresa serverului:",
    "Utilizator:",
    "Parola:",
    "Caută agende",
    "Agenda:",
    "La pornire, după salvare şi la salvarea automată",
    "Acceptă certificatul",
    "Agende găsite: %1",
    "Sincronizare...",
    "%1 primite, %2 trimise, %3 şters",
    "Sincronizarea nu a reuşit: %1",
    "Aceste intrări au fost schimbate şi aici, şi pe server; valoarea serverului a fost pusă în nota lor: %1",
    "Sincronizarea ar şterge %1 intrări din agendă şi %2 de pe server. Continuaţi?",
    "Certificatul serverului nu este de încredere: %1 Amprenta SHA-256: %2 Aveţi încredere în acest certificat?",
    "%1 nu foloseşte https: parola şi contactele ar trece necriptate prin reţea. Continuaţi?",
    "Parola pentru %1:",
    "Sincronizarea nu este configurată: alegeţi serverul şi agenda în Setări program, pagina Sincronizare.",
    "Serverul nu acceptă numele sau parola (401).",
    "Serverul refuză accesul (403).",
    "Un contact a fost schimbat pe server între timp (412).",
    "Serverul nu mai are loc (507).",
    "Adresa nu există pe server (%1).",
    "Legătura cu serverul nu a reuşit: %1",
    "Serverul nu răspunde.",
    "Adresa nu este sigură (https): %1",
    "Sincronizarea a fost oprită.",
    "Serverul a răspuns altfel decât se aştepta (%1).",
    "Contul nu are nicio agendă.",
    "sincronizarea",
    "Agenda se termină prea devreme sau este deteriorată: au fost citite doar intrările complete de dinainte.",
    "Agenda nu a putut fi salvată: %1 Ce faci cu lista?",
    "Salvează în &altă parte...",
    "&Fişier de salvare şi închide",
    "&Rămâi",
    "Salvează agenda ca",
    "Agenda Carnetix|*.ini|Toate fişierele|*",
    "Lista a fost pusă în %1. La următoarea pornire poate fi importată.",
    "O imporţi acum? (Nu: întrebarea revine la următoarea pornire.)",
    "Serverul a trimis cererea la altă adresă, care nu a fost urmată (parola merge doar la serverul ales): %1",
    ", %1 lăsate deoparte (în afara agendei)",
    "Serverul a trimis mai mult decât %1: sincronizarea s-a oprit, agenda a rămas cum era.",
    "Sincronizarea a durat mai mult de %1 minute şi a fost oprită.",
    "Legătura s-a întrerupt în mijlocul răspunsului serverului.",
    "%1 nu răspunde prin https. Pentru un server fără criptare, scrieţi adresa cu http://",
    ", %1 neprimite de server (păstrate aici, se reîncearcă data viitoare): %2",
    "Agenda este doar pentru citire pe server: schimbările făcute aici rămân doar aici.",
    "Conflict sincronizare",
    "(gol)",
    "De exemplu: https://dav.example.com/ sau https://cloud.example.com/remote.php/dav/",
    "Ultima sincronizare: %1. %2",
    "Nicio sincronizare până acum.",
    "Parola se păstrează în portcheiul sistemului (keyring).",
    "Nu s-a găsit un portchei al sistemului (keyring): parola se cere o dată la fiecare pornire şi se ţine doar în memorie.",
    "Nu s-a găsit un portchei al sistemului (keyring), aşa că parola se ţine doar în memorie, până la închiderea programului. Parola pentru %1:",
    "Serverul arată alt certificat decât cel în care aţi avut încredere. Poate fi un certificat nou al serverului sau cineva care se dă drept server. Amprenta SHA-256 veche: %1 Amprenta SHA-256 nouă: %2 Aveţi încredere în noul certificat?",
    "Certificatul serverului nu poate fi verificat: %1. Amprenta SHA-256: %2 Aveţi încredere în acest certificat?",
    "este semnat chiar de server",
    "nu este valabil acum (a expirat sau nu a început)",
    "este pentru alt nume de server",
    "emitentul lui nu este cunoscut de acest calculator",
    "nu trece verificarea",
    "Sincronizează la închiderea programului",
    "Sincronizează la fiecare:",
    "oprit",
    " min",
    "Certificatul serverului nu a fost acceptat (amprenta SHA-256: %1).",
    "\"%1\" este un fişier al programului Carnetix (agenda, copia ei, blocarea, sincronizarea, o limbă sau "
    "programul) şi nu este înlocuit. Nu s-a salvat nimic; alegeţi alt nume.",
    "\"%1\" este o legătură; exportul nu scrie niciodată printr-o legătură. Nu s-a salvat nimic; alegeţi alt nume.",
    "Rândurile dinaintea rândului de titluri au fost sărite: %1",
    "Grupuri, unităţi organizatorice şi alte intrări care nu sunt persoane, lăsate deoparte: %1",
    "Nume",
    "Telefon",
    "Mobil",
    "Fax",
    "Pager",
    "E-mail",
    "Adresă",
    "Notă",
    "Zi de naştere",
    "Organizaţie",
    "Funcţie",
    "Poreclă",
    "Web",
    "Categorii",
    "%1 serviciu",
    "%1 acasă",
]


def write(name, lines):
    assert len(lines) == 170, (name, len(lines))
    data = b"".join(line.encode("cp1250") + b"\r\n" for line in lines)
    path = pathlib.Path(__file__).with_name(name)
    path.write_bytes(data)


write("English.tlg", ENGLISH)
write("Romana.tlg", ROMANA)
