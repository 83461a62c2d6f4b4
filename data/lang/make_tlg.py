#!/usr/bin/env python3
"""Writes the bundled language files: 50 lines each, windows-1250, CR LF."""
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
]


def write(name, lines):
    assert len(lines) == 50, (name, len(lines))
    data = b"".join(line.encode("cp1250") + b"\r\n" for line in lines)
    path = pathlib.Path(__file__).with_name(name)
    path.write_bytes(data)


write("English.tlg", ENGLISH)
write("Romana.tlg", ROMANA)
