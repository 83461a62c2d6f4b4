/*
 * Tells what a column of a contact list holds from its heading: a role, such as a phone or a city,
 * and for the parts of an address the place they belong to. The known headings stand in one flat
 * list for all languages, which the first lookup turns into a hash table keyed by a folded form of
 * each name. A heading that is looked up goes through the same folding, so case, accents and runs
 * of spaces make no difference, while punctuation and the order of words do. Once built, the table
 * is only read.
 */
#include "io/csvcolumns.h"

#include <QHash>

namespace carnetix {

namespace {

using R = CsvRole;
using P = CsvPlace;

// One known heading and its meaning. The language is not recorded, as the grouping below is only
// in the comments: a heading means the same in whatever file it turns up, so "nome" is a first
// name even if the other columns are not Italian. A word that means one thing in one language and
// another in the next can therefore have only one meaning here. The struct is a plain aggregate
// without a constructor, which is what lets the rows be bare brace lists, so the order of its
// fields is the order within each row.
struct Known {
    // Points at a string literal, so nothing is owned or freed. Accents may be written as people
    // read them, since the name is folded when the table is built. Punctuation is not folded, so
    // each spelling needs its own row: "e-mail" and "email" are two, and so are "ort privat",
    // "privat: ort" and "ort (privat)" three. The colon at the end of "ország (munkahely):" is
    // part of the name, and without it the heading would not be found.
    const char *name;  // as the export writes it, UTF-8
    // Decides what becomes of the cells below the heading. RowReader in csv.cpp passes a Phone or
    // Mobile cell to addPhone, but a Fax cell to addOther, under its label; that is why pagers and
    // telex are listed as Fax, as numbers to be kept but not among the phones. Skip drops the cell
    // altogether, as for "photo" or "e-mail type", while Other keeps it. When in doubt about a new
    // heading, Other loses nothing and Skip does.
    CsvRole role;
    // Set only on rows for a street, city, postal code, region or country; the default lets the
    // other rows leave it out. None and Other are different things: None means that the heading
    // names no place, as with "ville" or "cep", while Other is a third address that the export
    // names itself, as in "other street". The parts of one address have to agree: if "home street"
    // said Home and "home city" said Business, the city would be tied to another address than its
    // street.
    CsvPlace place = CsvPlace::None;
};

// Column names of the contact exports of Outlook (in Romanian, English,
// German, French, Italian, Spanish, Portuguese, Dutch, Polish and
// Hungarian), Thunderbird, the webmail exports and plain hand-made lists.
// Street 2 and 3, and post-office boxes, are more lines of the street. A
// part named without its place (Thunderbird's "Ville" in French) belongs
// to the address of the columns before it.
// Anything not here is kept in the note under its own name.
const Known knownColumns[] = {
    // Plain lists, and Thunderbird
    {"name", R::Name}, {"full name", R::Name}, {"display name", R::Name},
    {"given name", R::First}, {"additional name", R::Middle}, {"family name", R::Last}, {"surname", R::Last},
    {"phone", R::Phone}, {"telephone", R::Phone}, {"phone number", R::Phone}, {"work phone", R::Phone},
    {"mobile", R::Mobile}, {"mobile number", R::Mobile}, {"cell phone", R::Mobile}, {"cellular phone", R::Mobile},
    {"fax number", R::Fax}, {"pager number", R::Fax},
    {"e-mail", R::Email}, {"email", R::Email}, {"email address", R::Email}, {"primary email", R::Email},
    {"secondary email", R::Email},
    {"address", R::Address}, {"note", R::Note}, {"notes", R::Note},
    {"home address", R::Street, P::Home}, {"home address 2", R::Street, P::Home}, {"home zipcode", R::PostalCode, P::Home},
    {"home country", R::Country, P::Home},
    {"work address", R::Street, P::Business}, {"work address 2", R::Street, P::Business},
    {"business address", R::Street, P::Business}, {"work city", R::City, P::Business},
    {"work state", R::Region, P::Business}, {"work zipcode", R::PostalCode, P::Business},
    {"work country", R::Country, P::Business},
    // The webmail export
    {"group membership", R::Groups}, {"labels", R::Groups}, {"photo", R::Skip},
    {"name prefix", R::Other}, {"name suffix", R::Other},

    // Outlook, English
    {"first name", R::First}, {"middle name", R::Middle}, {"last name", R::Last},
    {"business street", R::Street, P::Business}, {"business street 2", R::Street, P::Business},
    {"business street 3", R::Street, P::Business}, {"business address po box", R::Street, P::Business},
    {"business city", R::City, P::Business}, {"business state", R::Region, P::Business},
    {"business postal code", R::PostalCode, P::Business}, {"business country/region", R::Country, P::Business},
    {"business country", R::Country, P::Business},
    {"home street", R::Street, P::Home}, {"home street 2", R::Street, P::Home}, {"home street 3", R::Street, P::Home},
    {"home address po box", R::Street, P::Home}, {"home city", R::City, P::Home}, {"home state", R::Region, P::Home},
    {"home postal code", R::PostalCode, P::Home}, {"home country/region", R::Country, P::Home},
    {"other street", R::Street, P::Other}, {"other street 2", R::Street, P::Other}, {"other street 3", R::Street, P::Other},
    {"other address po box", R::Street, P::Other}, {"other city", R::City, P::Other}, {"other state", R::Region, P::Other},
    {"other postal code", R::PostalCode, P::Other}, {"other country/region", R::Country, P::Other},
    {"business fax", R::Fax}, {"business phone", R::Phone}, {"business phone 2", R::Phone}, {"callback", R::Phone},
    {"car phone", R::Phone}, {"company main phone", R::Phone}, {"home fax", R::Fax}, {"home phone", R::Phone},
    {"home phone 2", R::Phone}, {"isdn", R::Phone}, {"mobile phone", R::Mobile}, {"other fax", R::Fax},
    {"other phone", R::Phone}, {"pager", R::Fax}, {"primary phone", R::Phone}, {"radio phone", R::Phone},
    {"tty/tdd phone", R::Phone}, {"telex", R::Fax},
    {"e-mail address", R::Email}, {"e-mail type", R::Skip}, {"e-mail display name", R::Skip},
    {"e-mail 2 address", R::Email}, {"e-mail 2 type", R::Skip}, {"e-mail 2 display name", R::Skip},
    {"e-mail 3 address", R::Email}, {"e-mail 3 type", R::Skip}, {"e-mail 3 display name", R::Skip},

    // Outlook, Romanian
    {"prenume", R::First}, {"al doilea prenume", R::Middle}, {"nume", R::Last},
    {"stradă serviciu", R::Street, P::Business}, {"stradă serviciu 2", R::Street, P::Business},
    {"stradă serviciu 3", R::Street, P::Business}, {"oraș serviciu", R::City, P::Business},
    {"județ serviciu", R::Region, P::Business}, {"cod poștal serviciu", R::PostalCode, P::Business},
    {"țară/regiune serviciu", R::Country, P::Business},
    {"stradă domiciliu", R::Street, P::Home}, {"stradă domiciliu 2", R::Street, P::Home},
    {"stradă domiciliu 3", R::Street, P::Home}, {"oraș domiciliu", R::City, P::Home},
    {"județ domiciliu", R::Region, P::Home}, {"cod poștal domiciliu", R::PostalCode, P::Home},
    {"țară/regiune domiciliu", R::Country, P::Home},
    {"altă stradă", R::Street, P::Other}, {"alt oraș", R::City, P::Other}, {"alt județ", R::Region, P::Other},
    {"alt cod poștal", R::PostalCode, P::Other}, {"altă țară/regiune", R::Country, P::Other},
    {"telefon", R::Phone}, {"telefon serviciu", R::Phone}, {"telefon serviciu 2", R::Phone},
    {"telefon domiciliu", R::Phone}, {"telefon domiciliu 2", R::Phone}, {"telefon principal", R::Phone},
    {"alt telefon", R::Phone}, {"telefon mașină", R::Phone}, {"fax serviciu", R::Fax}, {"fax domiciliu", R::Fax},
    {"alt fax", R::Fax}, {"mobil", R::Mobile}, {"telefon mobil", R::Mobile},
    {"adresă de e-mail", R::Email}, {"adresă de e-mail 2", R::Email}, {"adresă de e-mail 3", R::Email},
    {"tip de e-mail", R::Skip}, {"nume afișat e-mail", R::Skip}, {"adresa", R::Address}, {"nota", R::Note},
    {"notițe", R::Note},

    // Outlook, German
    {"vorname", R::First}, {"weitere vornamen", R::Middle}, {"nachname", R::Last},
    {"straße geschäftlich", R::Street, P::Business}, {"straße geschäftlich 2", R::Street, P::Business},
    {"straße geschäftlich 3", R::Street, P::Business}, {"postfach geschäftlich", R::Street, P::Business},
    {"ort geschäftlich", R::City, P::Business}, {"region geschäftlich", R::Region, P::Business},
    {"postleitzahl geschäftlich", R::PostalCode, P::Business}, {"land/region geschäftlich", R::Country, P::Business},
    {"straße privat", R::Street, P::Home}, {"straße privat 2", R::Street, P::Home}, {"straße privat 3", R::Street, P::Home},
    {"postfach privat", R::Street, P::Home}, {"ort privat", R::City, P::Home},
    {"bundesland/kanton privat", R::Region, P::Home}, {"region privat", R::Region, P::Home},
    {"postleitzahl privat", R::PostalCode, P::Home}, {"land/region privat", R::Country, P::Home},
    {"weitere straße", R::Street, P::Other}, {"weitere straße 2", R::Street, P::Other},
    {"weitere straße 3", R::Street, P::Other}, {"weiteres postfach", R::Street, P::Other},
    {"weiterer ort", R::City, P::Other}, {"weiteres/r bundesland/kanton", R::Region, P::Other},
    {"weitere postleitzahl", R::PostalCode, P::Other}, {"weiteres/e land/region", R::Country, P::Other},
    {"fax geschäftlich", R::Fax}, {"telefon geschäftlich", R::Phone}, {"telefon geschäftlich 2", R::Phone},
    {"rückmeldung", R::Phone}, {"autotelefon", R::Phone}, {"telefon firma", R::Phone}, {"fax privat", R::Fax},
    {"telefon privat", R::Phone}, {"telefon privat 2", R::Phone}, {"mobiltelefon", R::Mobile},
    {"mobiltelefon 2", R::Mobile}, {"weiteres fax", R::Fax}, {"weiteres telefon", R::Phone},
    {"haupttelefon", R::Phone}, {"telefon für hörbehinderte", R::Phone},
    {"e-mail-adresse", R::Email}, {"e-mail-typ", R::Skip}, {"e-mail: angezeigter name", R::Skip},
    {"e-mail 2: adresse", R::Email}, {"e-mail 2: typ", R::Skip}, {"e-mail 2: angezeigter name", R::Skip},
    {"e-mail 3: adresse", R::Email}, {"e-mail 3: typ", R::Skip}, {"e-mail 3: angezeigter name", R::Skip},
    {"notizen", R::Note},

    // Outlook, French
    {"prénom", R::First}, {"deuxième prénom", R::Middle}, {"nom", R::Last},
    {"rue (bureau)", R::Street, P::Business}, {"rue (bureau) 2", R::Street, P::Business},
    {"rue (bureau) 3", R::Street, P::Business}, {"ville (bureau)", R::City, P::Business},
    {"dép/région (bureau)", R::Region, P::Business}, {"code postal (bureau)", R::PostalCode, P::Business},
    {"pays/région (bureau)", R::Country, P::Business}, {"pays (bureau)", R::Country, P::Business},
    {"rue (domicile)", R::Street, P::Home}, {"rue (domicile) 2", R::Street, P::Home},
    {"rue (domicile) 3", R::Street, P::Home}, {"ville (domicile)", R::City, P::Home},
    {"dép/région (domicile)", R::Region, P::Home}, {"code postal (domicile)", R::PostalCode, P::Home},
    {"pays/région (domicile)", R::Country, P::Home}, {"pays (domicile)", R::Country, P::Home},
    {"rue (autre)", R::Street, P::Other}, {"rue (autre) 2", R::Street, P::Other}, {"rue (autre) 3", R::Street, P::Other},
    {"ville (autre)", R::City, P::Other}, {"dép/région (autre)", R::Region, P::Other},
    {"code postal (autre)", R::PostalCode, P::Other}, {"pays/région (autre)", R::Country, P::Other},
    {"télécopie (bureau)", R::Fax}, {"téléphone (bureau)", R::Phone}, {"téléphone 2 (bureau)", R::Phone},
    {"rappel", R::Phone}, {"téléphone (voiture)", R::Phone}, {"téléphone société", R::Phone},
    {"télécopie (domicile)", R::Fax}, {"téléphone (domicile)", R::Phone}, {"téléphone 2 (domicile)", R::Phone},
    {"rnis", R::Phone}, {"tél. mobile", R::Mobile}, {"téléphone mobile", R::Mobile}, {"télécopie (autre)", R::Fax},
    {"téléphone (autre)", R::Phone}, {"récepteur de radiomessagerie", R::Fax}, {"téléphone principal", R::Phone},
    {"radio téléphone", R::Phone}, {"téléphone tdd/tty", R::Phone},
    {"adresse de messagerie", R::Email}, {"type de messagerie", R::Skip},
    {"nom complet de l'adresse de messagerie", R::Skip}, {"adresse de messagerie 2", R::Email},
    {"type de messagerie 2", R::Skip}, {"nom complet de l'adresse de messagerie 2", R::Skip},
    {"adresse de messagerie 3", R::Email}, {"type de messagerie 3", R::Skip},
    {"nom complet de l'adresse de messagerie 3", R::Skip},

    // Outlook, Italian
    {"nome", R::First}, {"secondo nome", R::Middle}, {"cognome", R::Last},
    {"via (uff.)", R::Street, P::Business}, {"via (uff.) 2", R::Street, P::Business},
    {"via (uff.) 3", R::Street, P::Business}, {"città (uff.)", R::City, P::Business},
    {"provincia (uff.)", R::Region, P::Business}, {"cap (uff.)", R::PostalCode, P::Business},
    {"paese (uff.)", R::Country, P::Business},
    {"via (ab.)", R::Street, P::Home}, {"via (ab.) 2", R::Street, P::Home}, {"via (ab.) 3", R::Street, P::Home},
    {"città (ab.)", R::City, P::Home}, {"provincia (ab.)", R::Region, P::Home}, {"cap (ab.)", R::PostalCode, P::Home},
    {"paese (ab.)", R::Country, P::Home},
    {"altra via", R::Street, P::Other}, {"altra città", R::City, P::Other}, {"altra provincia", R::Region, P::Other},
    {"altro cap", R::PostalCode, P::Other}, {"altro paese", R::Country, P::Other},
    {"indirizzo di lavoro", R::Street, P::Business}, {"città di lavoro", R::City, P::Business},
    {"provincia di lavoro", R::Region, P::Business}, {"cap di lavoro", R::PostalCode, P::Business},
    {"nazione/regione di lavoro", R::Country, P::Business},
    {"indirizzo di casa", R::Street, P::Home}, {"città di residenza", R::City, P::Home},
    {"provincia di residenza", R::Region, P::Home}, {"cap di casa", R::PostalCode, P::Home},
    {"nazione/regione di casa", R::Country, P::Home},
    {"fax (uff.)", R::Fax}, {"ufficio", R::Phone}, {"ufficio 2", R::Phone}, {"richiamata automatica", R::Phone},
    {"telefono auto", R::Phone}, {"telefono principale società", R::Phone}, {"fax (ab.)", R::Fax},
    {"abitazione", R::Phone}, {"abitazione 2", R::Phone}, {"cellulare", R::Mobile}, {"telefono mobile", R::Mobile},
    {"altro fax", R::Fax}, {"altro telefono", R::Phone}, {"cercapersone", R::Fax}, {"telefono principale", R::Phone},
    {"radiotelefono", R::Phone}, {"telefono tty/tdd", R::Phone}, {"telefono di lavoro", R::Phone},
    {"telefono di casa", R::Phone}, {"fax di lavoro", R::Fax}, {"fax di casa", R::Fax},
    {"indirizzo posta elettronica", R::Email}, {"tipo posta elettronica", R::Skip},
    {"nome visualizzato posta elettronica", R::Skip}, {"indirizzo posta elettronica 2", R::Email},
    {"indirizzo posta elettronica 3", R::Email}, {"indirizzo e-mail", R::Email}, {"indirizzo e-mail 2", R::Email},
    {"indirizzo e-mail 3", R::Email},

    // Outlook, Spanish
    {"nombre", R::First}, {"segundo nombre", R::Middle}, {"apellidos", R::Last},
    {"calle del trabajo", R::Street, P::Business}, {"calle del trabajo 2", R::Street, P::Business},
    {"calle del trabajo 3", R::Street, P::Business}, {"ciudad de trabajo", R::City, P::Business},
    {"provincia o estado de trabajo", R::Region, P::Business}, {"código postal del trabajo", R::PostalCode, P::Business},
    {"país o región del trabajo", R::Country, P::Business},
    {"calle del domicilio", R::Street, P::Home}, {"calle del domicilio 2", R::Street, P::Home},
    {"calle del domicilio 3", R::Street, P::Home}, {"ciudad del domicilio", R::City, P::Home},
    {"ciudad de residencia", R::City, P::Home}, {"provincia o estado del domicilio", R::Region, P::Home},
    {"código postal del domicilio", R::PostalCode, P::Home}, {"país o región del domicilio", R::Country, P::Home},
    {"otra calle", R::Street, P::Other}, {"otra ciudad", R::City, P::Other},
    {"otra provincia o estado", R::Region, P::Other}, {"otro código postal", R::PostalCode, P::Other},
    {"otro país o región", R::Country, P::Other},
    {"fax del trabajo", R::Fax}, {"teléfono del trabajo", R::Phone}, {"teléfono del trabajo 2", R::Phone},
    {"devolución de llamada", R::Phone}, {"teléfono del automóvil", R::Phone},
    {"número de centralita de la organización", R::Phone}, {"fax particular", R::Fax}, {"particular", R::Phone},
    {"número de teléfono particular 2", R::Phone}, {"rdsi", R::Phone}, {"móvil", R::Mobile},
    {"teléfono móvil", R::Mobile}, {"otro fax", R::Fax}, {"otro teléfono", R::Phone}, {"localizador", R::Fax},
    {"buscapersonas", R::Fax}, {"teléfono principal", R::Phone},
    {"dirección de correo electrónico", R::Email}, {"tipo de correo electrónico", R::Skip},
    {"nombre para mostrar del correo electrónico", R::Skip}, {"dirección de correo electrónico 2", R::Email},
    {"dirección de correo electrónico 3", R::Email}, {"dirección del correo electrónico 3", R::Email},
    {"notas", R::Note},

    // Outlook, Portuguese (Brazil and Portugal)
    {"sobrenome", R::Last}, {"nome próprio", R::First}, {"apelido", R::Last},
    {"rua comercial", R::Street, P::Business}, {"rua comercial 2", R::Street, P::Business},
    {"rua comercial 3", R::Street, P::Business}, {"cidade comercial", R::City, P::Business},
    {"estado comercial", R::Region, P::Business}, {"cep comercial", R::PostalCode, P::Business},
    {"país/região comercial", R::Country, P::Business},
    {"rua residencial", R::Street, P::Home}, {"rua residencial 2", R::Street, P::Home},
    {"rua residencial 3", R::Street, P::Home}, {"cidade residencial", R::City, P::Home},
    {"estado residencial", R::Region, P::Home}, {"cep residencial", R::PostalCode, P::Home},
    {"país/região residencial", R::Country, P::Home},
    {"rua (empresa)", R::Street, P::Business}, {"localidade (empresa)", R::City, P::Business},
    {"código postal (empresa)", R::PostalCode, P::Business}, {"país/região (empresa)", R::Country, P::Business},
    {"rua (residência)", R::Street, P::Home}, {"localidade (residência)", R::City, P::Home},
    {"código postal (residência)", R::PostalCode, P::Home}, {"país/região (residência)", R::Country, P::Home},
    {"telefone comercial", R::Phone}, {"telefone comercial 2", R::Phone}, {"fax comercial", R::Fax},
    {"telefone residencial", R::Phone}, {"telefone residencial 2", R::Phone}, {"fax residencial", R::Fax},
    {"telefone (empresa)", R::Phone}, {"telefone (residência)", R::Phone},
    {"telefone celular", R::Mobile}, {"celular", R::Mobile}, {"telemóvel", R::Mobile},
    {"telefone principal", R::Phone}, {"outro telefone", R::Phone}, {"telefone do carro", R::Phone},
    {"outro fax", R::Fax},
    {"endereço de email", R::Email}, {"endereço de email 2", R::Email}, {"endereço de email 3", R::Email},
    {"endereço de e-mail", R::Email}, {"endereço de e-mail 2", R::Email}, {"endereço de e-mail 3", R::Email},
    {"endereço de correio eletrónico", R::Email}, {"endereço de correio electrónico", R::Email},
    {"tipo de email", R::Skip}, {"nome de exibição do email", R::Skip}, {"anotações", R::Note},
    {"observações", R::Note},

    // Outlook, Dutch
    {"voornaam", R::First}, {"middelste naam", R::Middle}, {"achternaam", R::Last},
    {"adres werk", R::Street, P::Business}, {"straat werk", R::Street, P::Business},
    {"plaats werk", R::City, P::Business}, {"provincie werk", R::Region, P::Business},
    {"postcode werk", R::PostalCode, P::Business}, {"land/regio werk", R::Country, P::Business},
    {"adres thuis", R::Street, P::Home}, {"straat thuis", R::Street, P::Home}, {"plaats thuis", R::City, P::Home},
    {"provincie thuis", R::Region, P::Home}, {"postcode thuis", R::PostalCode, P::Home},
    {"land/regio thuis", R::Country, P::Home},
    {"ander adres", R::Street, P::Other}, {"andere plaats", R::City, P::Other},
    {"andere provincie", R::Region, P::Other}, {"andere postcode", R::PostalCode, P::Other},
    {"ander land/regio", R::Country, P::Other},
    {"fax werk", R::Fax}, {"telefoon werk", R::Phone}, {"telefoon werk 2", R::Phone}, {"terugbellen", R::Phone},
    {"autotelefoon", R::Phone}, {"hoofdtelefoon bedrijf", R::Phone}, {"fax thuis", R::Fax},
    {"telefoon thuis", R::Phone}, {"telefoon thuis 2", R::Phone}, {"mobiele telefoon", R::Mobile},
    {"mobiel", R::Mobile}, {"andere fax", R::Fax}, {"andere telefoon", R::Phone}, {"pieper", R::Fax},
    {"hoofdtelefoon", R::Phone}, {"radiotelefoon", R::Phone}, {"teksttelefoon", R::Phone},
    {"e-mailadres", R::Email}, {"e-mailtype", R::Skip}, {"weergavenaam e-mail", R::Skip},
    {"e-mailadres 2", R::Email}, {"e-mailadres 3", R::Email}, {"notities", R::Note},

    // Outlook, Polish
    {"imię", R::First}, {"drugie imię", R::Middle}, {"nazwisko", R::Last},
    {"ulica (biuro)", R::Street, P::Business}, {"miasto (biuro)", R::City, P::Business},
    {"województwo (biuro)", R::Region, P::Business}, {"kod pocztowy (biuro)", R::PostalCode, P::Business},
    {"kraj/region (biuro)", R::Country, P::Business},
    {"ulica (dom)", R::Street, P::Home}, {"miasto (dom)", R::City, P::Home}, {"województwo (dom)", R::Region, P::Home},
    {"kod pocztowy (dom)", R::PostalCode, P::Home}, {"kraj/region (dom)", R::Country, P::Home},
    {"ulica (inny)", R::Street, P::Other}, {"miasto (inny)", R::City, P::Other},
    {"województwo (inny)", R::Region, P::Other}, {"kod pocztowy (inny)", R::PostalCode, P::Other},
    {"kraj/region (inny)", R::Country, P::Other},
    {"faks służbowy", R::Fax}, {"telefon służbowy", R::Phone}, {"telefon służbowy 2", R::Phone},
    {"faks domowy", R::Fax}, {"telefon domowy", R::Phone}, {"telefon domowy 2", R::Phone},
    {"telefon komórkowy", R::Mobile}, {"telefon główny", R::Phone}, {"inny telefon", R::Phone},
    {"telefon w samochodzie", R::Phone}, {"inny faks", R::Fax},
    {"adres e-mail", R::Email}, {"adres e-mail 2", R::Email}, {"adres e-mail 3", R::Email},
    {"typ e-mail", R::Skip}, {"notatki", R::Note},

    // Outlook, Hungarian
    {"utónév", R::First}, {"középső név", R::Middle}, {"vezetéknév", R::Last},
    {"munkahely utca", R::Street, P::Business}, {"munkahely város", R::City, P::Business},
    {"munkahely megye", R::Region, P::Business}, {"munkahely irányítószám", R::PostalCode, P::Business},
    {"munkahely ország", R::Country, P::Business},
    {"otthoni utca", R::Street, P::Home}, {"otthoni város", R::City, P::Home}, {"otthoni megye", R::Region, P::Home},
    {"otthoni irányítószám", R::PostalCode, P::Home}, {"otthoni ország", R::Country, P::Home},
    {"egyéb utca", R::Street, P::Other}, {"egyéb város", R::City, P::Other}, {"egyéb megye", R::Region, P::Other},
    {"egyéb irányítószám", R::PostalCode, P::Other}, {"egyéb ország", R::Country, P::Other},
    {"munkahelyi telefon", R::Phone}, {"munkahelyi telefon 2", R::Phone}, {"munkahelyi fax", R::Fax},
    {"otthoni telefon", R::Phone}, {"otthoni telefon 2", R::Phone}, {"otthoni fax", R::Fax},
    {"személyhívó", R::Fax}, {"elsődleges telefon", R::Phone}, {"egyéb telefon", R::Phone},
    {"egyéb fax", R::Fax},
    {"e-mail cím", R::Email}, {"e-mail 2 cím", R::Email}, {"e-mail 3 cím", R::Email}, {"e-mail típus", R::Skip},
    {"megjegyzések", R::Note},

    // Thunderbird, in the languages above (its published translations)
    {"anzeigename", R::Name}, {"primäre e-mail-adresse", R::Email}, {"sekundäre e-mail-adresse", R::Email},
    {"tel. dienstlich", R::Phone}, {"tel. privat", R::Phone}, {"fax-nummer", R::Fax}, {"pager-nummer", R::Fax},
    {"mobil-tel.-nr.", R::Mobile}, {"privat: adresse", R::Street, P::Home}, {"privat: adresse 2", R::Street, P::Home},
    {"privat: ort", R::City, P::Home}, {"privat: bundesland", R::Region, P::Home}, {"privat: plz", R::PostalCode, P::Home},
    {"privat: land", R::Country, P::Home}, {"dienstlich: adresse", R::Street, P::Business},
    {"dienstlich: adresse 2", R::Street, P::Business}, {"dienstlich: ort", R::City, P::Business},
    {"dienstlich: bundesland", R::Region, P::Business}, {"dienstlich: plz", R::PostalCode, P::Business},
    {"dienstlich: land", R::Country, P::Business},
    {"nom de famille", R::Last}, {"nom à afficher", R::Name}, {"première adresse électronique", R::Email},
    {"deuxième adresse électronique", R::Email}, {"tél. professionnel", R::Phone}, {"tél. personnel", R::Phone},
    {"fax", R::Fax}, {"portable", R::Mobile}, {"adresse privée", R::Street, P::Home},
    {"adresse privée 2", R::Street, P::Home}, {"adresse professionnelle", R::Street, P::Business},
    {"adresse professionnelle 2", R::Street, P::Business}, {"ville", R::City}, {"code postal", R::PostalCode},
    {"pays/état", R::Region}, {"région", R::Country},
    {"nome visualizzato", R::Name}, {"e-mail primaria", R::Email}, {"e-mail secondaria", R::Email},
    {"telefono lavoro", R::Phone}, {"telefono casa", R::Phone}, {"numero fax", R::Fax},
    {"numero cercapersone", R::Fax}, {"numero cellulare", R::Mobile}, {"indirizzo di casa 2", R::Street, P::Home},
    {"cap di residenza", R::PostalCode, P::Home}, {"nazione di residenza", R::Country, P::Home},
    {"indirizzo di lavoro 2", R::Street, P::Business}, {"nazione di lavoro", R::Country, P::Business},
    {"note", R::Note},
    {"nombre mostrado", R::Name}, {"dirección de correo electrónico principal", R::Email},
    {"dirección de correo electrónico secundaria", R::Email}, {"teléfono (trabajo)", R::Phone},
    {"teléfono particular", R::Phone}, {"dirección personal", R::Street, P::Home},
    {"dirección personal 2", R::Street, P::Home}, {"ciudad donde vive", R::City, P::Home}, {"provincia", R::Region},
    {"código postal", R::PostalCode}, {"país de residencia", R::Country, P::Home},
    {"dirección de trabajo", R::Street, P::Business}, {"dirección de trabajo 2", R::Street, P::Business},
    {"ciudad (trabajo)", R::City, P::Business}, {"provincia (trabajo)", R::Region, P::Business},
    {"código postal (trabajo)", R::PostalCode, P::Business}, {"país (trabajo)", R::Country, P::Business},
    {"primeiro nome", R::First}, {"apresentar como", R::Name}, {"e-mail primário", R::Email},
    {"e-mail secundário", R::Email}, {"número do fax", R::Fax}, {"número do pager", R::Fax},
    {"número celular", R::Mobile}, {"endereço", R::Street, P::Home}, {"endereço 2", R::Street, P::Home},
    {"cidade", R::City}, {"estado", R::Region}, {"cep", R::PostalCode}, {"país", R::Country},
    {"endereço de trabalho", R::Street, P::Business}, {"endereço de trabalho 2", R::Street, P::Business},
    {"cidade de trabalho", R::City, P::Business}, {"estado de trabalho", R::Region, P::Business},
    {"cep de trabalho", R::PostalCode, P::Business}, {"país de trabalho", R::Country, P::Business},
    {"weergavenaam", R::Name}, {"eerste e-mail", R::Email}, {"tweede e-mail", R::Email}, {"faxnummer", R::Fax},
    {"piepernummer", R::Fax}, {"mobiel nummer", R::Mobile}, {"adres", R::Street, P::Home},
    {"adres 2", R::Street, P::Home}, {"woonplaats", R::City, P::Home}, {"provincie", R::Region},
    {"postcode", R::PostalCode}, {"land", R::Country}, {"werkadres", R::Street, P::Business},
    {"werkadres 2", R::Street, P::Business}, {"werklocatie", R::City, P::Business},
    {"werkprovincie", R::Region, P::Business}, {"werkpostcode", R::PostalCode, P::Business},
    {"werkland", R::Country, P::Business}, {"aantekeningen", R::Note},
    {"wyświetlana nazwa", R::Name}, {"podstawowy e-mail", R::Email}, {"dodatkowy e-mail", R::Email},
    {"telefonu służbowy", R::Phone}, {"numer faksu", R::Fax}, {"numer telefonu komórkowego", R::Mobile},
    {"adres domowy", R::Street, P::Home}, {"adres domowy 2", R::Street, P::Home},
    {"państwo (dom)", R::Country, P::Home}, {"adres służbowy", R::Street, P::Business},
    {"adres służbowy 2", R::Street, P::Business}, {"miasto (praca)", R::City, P::Business},
    {"województwo (praca)", R::Region, P::Business}, {"kod pocztowy (praca)", R::PostalCode, P::Business},
    {"państwo (praca)", R::Country, P::Business},
    {"megjelenő név", R::Name}, {"elsődleges e-mail", R::Email}, {"másodlagos e-mail", R::Email},
    {"mobil", R::Mobile}, {"otthoni cím", R::Street, P::Home}, {"otthoni cím 2", R::Street, P::Home},
    {"város", R::City}, {"állam", R::Region}, {"irányítószám", R::PostalCode}, {"ország", R::Country},
    {"munkahelyi cím", R::Street, P::Business}, {"munkahelyi cím 2", R::Street, P::Business},
    {"város (munkahely):", R::City, P::Business}, {"állam (munkahely):", R::Region, P::Business},
    {"irányítószám (munkahely):", R::PostalCode, P::Business}, {"ország (munkahely):", R::Country, P::Business},
    {"megjegyzés", R::Note},
    {"nume de familie", R::Last}, {"nume de afișat", R::Name}, {"email primar", R::Email},
    {"email secundar", R::Email}, {"telefon acasă", R::Phone}, {"număr fax", R::Fax}, {"număr pager", R::Fax},
    {"adresă acasă", R::Street, P::Home}, {"adresă acasă 2", R::Street, P::Home},
    {"localitate domiciliu", R::City, P::Home}, {"țară domiciliu", R::Country, P::Home},
    {"adresă serviciu", R::Street, P::Business}, {"adresă serviciu 2", R::Street, P::Business},
    {"localitate serviciu", R::City, P::Business}, {"țară serviciu", R::Country, P::Business},

    // The Windows address book and Windows Mail, German
    {"2. vorname", R::Middle}, {"straße (privat)", R::Street, P::Home}, {"ort (privat)", R::City, P::Home},
    {"postleitzahl (privat)", R::PostalCode, P::Home}, {"bundesland (privat)", R::Region, P::Home},
    {"land/region (privat)", R::Country, P::Home}, {"rufnummer (privat)", R::Phone}, {"telefon (privat)", R::Phone},
    {"fax (privat)", R::Fax}, {"straße (geschäftlich)", R::Street, P::Business},
    {"ort (geschäftlich)", R::City, P::Business}, {"postleitzahl (geschäftlich)", R::PostalCode, P::Business},
    {"bundesland (geschäftlich)", R::Region, P::Business}, {"land/region (geschäftlich)", R::Country, P::Business},
    {"rufnummer (geschäftlich)", R::Phone}, {"telefon (geschäftlich)", R::Phone}, {"fax (geschäftlich)", R::Fax},
};

// The known headings as a hash table from folded name to meaning. It is built by the first call
// and kept until the program ends, so the reference stays valid for callers. Several hundred names
// are folded once here; searching the list itself would mean folding and comparing them again for
// each heading of each file. The language guarantees that a local static is initialised once even
// if two threads arrive together: the second waits until the first has finished.
const QHash<QString, CsvColumn> &columnTable()
{
    // The lambda is called on the spot: it fills a hash that can still be changed and hands it
    // over as a const one. After that no code can add a row at run time, and lookups from several
    // threads need no lock, since they only read. Being local, the table also costs nothing at
    // program start if no heading is ever looked up.
    static const QHash<QString, CsvColumn> table = [] {
        QHash<QString, CsvColumn> t;
        // insert() replaces the value of a key that is already there, so of two rows with one key
        // the later wins, without a word. "mobil" is listed for Romanian and again for Hungarian,
        // and "note" twice as well; these pairs agree, so their order does not matter. Before
        // adding a row, look for its folded form and not just its spelling: "país" and "pais" are
        // one key, and a new row with another role would change the meaning of the old one for all
        // languages. The names are decoded as UTF-8, so the compiler must store the literals as
        // UTF-8 too.
        for (const Known &k : knownColumns)
            t.insert(csvColumnKey(QString::fromUtf8(k.name)), CsvColumn{k.role, k.place});
        return t;
    }();
    return table;
}

} // namespace

// The form in which headings are compared; it is meant for matching, not for showing to anyone.
// Both the table and the lookup use it, so a change here moves both sides together, but it can
// also make two rows fall on one key. Romanian shows the use of it: "Oraș Serviciu" may come with
// the comma below the s or with the older cedilla, or with a plain s, and the three give "oras
// serviciu". A name that is empty or only spaces gives an empty key.
QString csvColumnKey(QStringView name)
{
    // Each step prepares the next. simplified() trims the ends and makes any run of white space
    // one space, so a line break inside a quoted heading does no harm. After toLower(), form D
    // splits an accented letter into its base letter and separate marks, which the loop below can
    // then drop; left in one piece, "é" would be a letter and stay. So "  Téléphone   Mobile "
    // becomes "téléphone mobile" here and "telephone mobile" after the loop. A heading that
    // arrives already split gives the same result as one that does not.
    const QString decomposed = name.toString().simplified().toLower().normalized(QString::NormalizationForm_D);
    QString key;
    // The loop only leaves characters out, so the decomposed length is the most the key can need
    // and appending does not have to grow it.
    key.reserve(decomposed.size());
    // Goes through UTF-16 units, not whole characters. Half of a surrogate pair is not a
    // nonspacing mark, so both halves are kept and the pair stays whole. Letters that Unicode does
    // not split keep their shape: in "telefon służbowy" the ż loses its dot but the ł remains,
    // which gives "telefon słuzbowy", and the ß of "straße privat" stays as well. A spelling with
    // a plain l, or with "ss", is therefore another key and would need a row of its own.
    for (QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            key += c;
    return key;
}

// Takes the heading just as it stands in the file; callers need not fold it first. The whole
// heading has to match, not its beginning or a word in it: "Home Phone 2" is found because it has
// a row, while "Home Phone 3" has none and counts as unknown, although "home phone" is listed.
// Each numbered variant that should be known here thus needs a row. The answer is a copy, so the
// caller may change it without touching the table.
CsvColumn csvColumnOf(QStringView name)
{
    // value() gives a default-constructed CsvColumn for a key it does not have and, unlike the
    // non-const operator[], adds nothing to the table. The defaults of CsvColumn are thus the
    // answer for an unknown heading, and changing them changes how such columns are treated. An
    // empty heading goes the same way, as no row has an empty name.
    return columnTable().value(csvColumnKey(name));
}

} // namespace carnetix
