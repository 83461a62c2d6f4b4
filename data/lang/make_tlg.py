#!/usr/bin/env python3
"""Writes the bundled language files, windows-1250, CR LF: the 50 lines every
language file has, then the lines the program reads after them (a file that
ends before those keeps the program's built-in texts)."""
import pathlib
import re

WEB = "www.vantro.ro"

ENGLISH = [
    "Carnetix",                                   # 0 window caption, about title
    "Name", "Phone", "Mobile", "Address", "Note",  # 1-5 headings, dialog labels
    "&File", "&Manager", "&Help", "&Save", "E&xit",  # 6-10
    "&Add", "&Delete", "&Edit", "&About", "&Edit",  # 11-15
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
    "&Language",                                  # 39
    "Do you really want to delete the entry",     # 40
    "E-mail",                                     # 41
    "&Update...",                                 # 42
    "You must be connected to the Internet to check for updates. You can also visit "
    + WEB + " for the latest news and lots of other cool stuff.",  # 43
    "&Now", "&Every...", "&Off", "&Sort...", "By &name", "&Unsorted",   # 44-49
    "&Import...", "&Export...",                                    # 50-51 File menu
    "Import contacts", "Contacts|*.vcf;*.vcard;*.csv;*.ldif;*.ldi;*.ini;*.bak;*.unread|All files|*",  # 52-53 import dialog
    "Export contacts", "vCard 3.0|*.vcf|vCard 4.0|*.vcf|CSV|*.csv|LDIF|*.ldif",                # 54-55 export dialog
    "&Undo", "&Redo",                                              # 56-57 Manager menu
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
    # 154-169 words an import or a sync writes into notes before what has no field of its own
    "Name", "Phone", "Mobile", "Fax", "Pager", "E-mail", "Address", "Note",
    "Birthday", "Organization", "Job title", "Nickname", "Web", "Categories",
    "%1 (work)", "%1 (home)",
    "en",  # 170 the toolkit's translations
    # 171-190 the toolkit's buttons, edit menus and file dialogs
    "&Yes", "&No", "OK", "Cancel", "Close", "Save", "Open",
    "&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All",
    "Look in:", "File &name:", "Files of type:", "Back", "Parent Directory", "Create New Folder",
    # 191-203 the main window: the Settings and Help menus, the filter pane, names for a screen reader
    "&Settings", "&Program settings", "&Internet settings", "Inter&face settings",
    "&Help", "Report a &bug...",
    "&Close",
    "&Incl.", "Any&where", "Found in",
    "Find a name", "Filtered list", "Phone book",
    # 204-225 the settings dialog
    "Program settings", "&Close",
    "&General", "I&nternet", "Inter&face",
    "&Make a backup file when closing",
    "Language", "Language files' f&older", "&Select",
    "Use a &proxy server for downloads", "Proxy &address:", "P&ort", "&HTTP port: (def. 80)", "&Timeout (sec.)",
    "Check for an Internet connection fi&rst",
    "Main list", "Gri&d lines", "Icon&s", "Whole &row selected", "&Hot track", "&List view", "Large &icons",
    "About this program",  # 226
    "Cannot create file %1",  # 227 a failed save
    "Day", "Month", "Year",  # 228-230 the date's boxes, for a screen reader
]

def builtin_texts():
    """The Romanian file is the program's built-in texts, read from
    lang/texttable.cpp, so the two never drift apart."""
    source = pathlib.Path(__file__).resolve().parents[2].joinpath("lang", "texttable.cpp").read_text()
    texts = []
    for array in ("Described", "BuiltIn"):
        body = re.search(r"\b" + array + r" = \{(.*?)\n\};", source, re.S).group(1)
        item = None
        for token in re.finditer(r'"((?:[^"\\]|\\.)*)"|(,)', body):
            if token.group(2):
                texts.append(item)
                item = None
            else:
                item = (item or "") + re.sub(r"\\(.)", r"\1", token.group(1))
        if item is not None:
            texts.append(item)
    return texts


ROMANA = builtin_texts()


def write(name, lines):
    assert len(lines) == 231, (name, len(lines))
    data = b"".join(line.encode("cp1250") + b"\r\n" for line in lines)
    path = pathlib.Path(__file__).with_name(name)
    path.write_bytes(data)


write("English.tlg", ENGLISH)
write("Romana.tlg", ROMANA)
