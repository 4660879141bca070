// The language table as the application must show it, text for text.
#include "tests/shell/expected_language_table.h"

// Supplies the expected wording of the interface in English, Serbian Latin and Serbian Cyrillic,
// one row per text code, as plain data for tests to compare with. The rows are literals written
// out here and nothing is read from the application's own table, so a text changed by accident
// there cannot change the expectation along with it. The first call builds the vector and later
// calls return the same one. Row order is part of the data, since the header promises table order:
// a new text goes at its place in that order, not simply at the end.
const std::vector<TExpectedText>& ExpectedLanguageTable() {
  // Each row fills TExpectedText by position: Code, Eng, SrbLat, SrbCyr. All four are strings, so
  // swapped columns still compile, and a row with too few values leaves its last fields empty.
  // Neighbouring literals without a comma join into one string, which is how the long messages
  // span lines; a comma lost between two columns would merge them the same way. The code
  // identifies a row, not its text: TXT_FIND and TXT_RIBBON_GROUP_FIND both read "Find",
  // "Pretraga", "Претрага". The window tests repeat some texts as literals, such as "Отвори" for
  // TXT_OPEN, so a changed wording must be changed there too.
  static const std::vector<TExpectedText> table = {
      {"TXT_APP_TITLE", "QV PDF Viewer", "QV PDF Pregledač", "ПДФ Прегледач"},
      {"TXT_OK", "OK", "Potvrdi", "Потврди"},
      {"TXT_YES", "Yes", "Da", "Да"},
      {"TXT_NO", "No", "Ne", "Не"},
      {"TXT_CANCEL", "Cancel", "Otkaži", "Откажи"},
      {"TXT_PAGE_CAPTION", "Page", "Strana", "Страна"},
      {"TXT_RIBBON_TAB_FILE", "File", "Datoteka", "Датотека"},
      {"TXT_RIBBON_TAB_HOME", "Home", "Početna", "Почетна"},
      {"TXT_RIBBON_GROUP_FILE", "File", "Datoteka", "Датотека"},
      {"TXT_RIBBON_GROUP_FIND", "Find", "Pretraga", "Претрага"},
      {"TXT_RIBBON_GROUP_TOOLS", "Tools", "Alat", "Алат"},
      {"TXT_RIBBON_GROUP_NAVIGATION", "Navigations", "Navigacija", "Навигација"},
      {"TXT_RIBBON_GROUP_ZOOM", "Zoom", "Uveličanje", "Увеличање"},
      {"TXT_OPEN", "Open", "Otvori", "Отвори"},
      {"TXT_CLOSE", "Close", "Zatvori", "Затвори"},
      {"TXT_SAVE", "Save", "Sačuvaj", "Сачувај"},
      {"TXT_SAVE_AS", "Save As", "Sačuvaj kao", "Сачувај као"},
      {"TXT_EXPORT_TO_FILE", "Export to file", "Izvoz u datoteku", "Извоз у датотеку"},
      {"TXT_UPLOAD_TO_SERVER", "Upload to Server", "Otpremiti na Server", "Отпремити на Сервер"},
      {"TXT_PRINT", "Print", "Štampa", "Штампа"},
      {"TXT_NO_PRINTERS",
       "No printers are set up. To add one, open the printer settings of your desktop or the CUPS "
       "administration page (http://localhost:631/admin) and add a printer; until then you can "
       "print to a file.",
       "Nije podešen nijedan štampač. Da biste ga dodali, otvorite podešavanja štampača u svom "
       "okruženju ili CUPS administraciju (http://localhost:631/admin) i dodajte štampač; do tada "
       "možete štampati u datoteku.",
       "Није подешен ниједан штампач. Да бисте га додали, отворите подешавања штампача у свом "
       "окружењу или CUPS администрацију (http://localhost:631/admin) и додајте штампач; до тада "
       "можете штампати у датотеку."},
      {"TXT_FIND", "Find", "Pretraga", "Претрага"},
      {"TXT_SELECT_TOOL", "Select Tool", "Alatka za selekciju", "Алатка за селекцију"},
      {"TXT_HAND_TOOL", "Hand Tool", "Ručni alat", "Ручни алат"},
      {"TXT_SELECT_ALL", "Select All", "Izaberi sve", "Изабери све"},
      {"TXT_FIRST_PAGE", "First page", "Prva strana", "Прва страна"},
      {"TXT_LAST_PAGE", "Last page", "Poslednja strana", "Последња страна"},
      {"TXT_PREVIOUS_PAGE", "Previous Page", "Prethodna strana", "Претходна страна"},
      {"TXT_NEXT_PAGE", "Next Page", "Sledeća strana", "Следећа страна"},
      {"TXT_PREVIOUS_VIEW", "Prevoius View", "Prethodni pogled", "Претходни поглед"},
      {"TXT_NEXT_VIEW", "Next View", "Sledeći pogled", "Следећи поглед"},
      {"TXT_ROTATE_VIEW", "Rotate View", "Rotiraj pogled", "Ротирај поглед"},
      {"TXT_ROTATE_VIEW_CLOCKWISE", "Rotate Clockwise", "Rotiraj u smeru kazaljke na satu",
       "Ротирај у смеру казаљке на сату"},
      {"TXT_ROTATE_VIEW_COUNTER_CLOCKWISE", "Rotate Counterclockwise",
       "Rotiraj u smeru супротном од kazaljke na satu",
       "Ротирајте у смеру супротном од казаљке на сату"},
      {"TXT_ZOOM", "Zoom", "Uveličanje", "Увеличање"},
      {"TXT_ZOOM_IN", "Zoom in", "Uvećanje", "Увећање"},
      {"TXT_ZOOM_OUT", "Zoom out", "Umanjenje", "Умањење"},
      {"TXT_ZOOM_ACTUAL_SIZE", "Actual Size", "Stvarna veličina", "Стварна величина"},
      {"TXT_ZOOM_TO_PAGE_LEVEL", "Zoom to Level Page", "Uveličaj do nivoa stranice",
       "Увеличај до нивоа странице"},
      {"TXT_ZOOM_FIT_WIDTH", "Fit Width", "Odgovarajuća širina", "Одговарајућа ширина"},
      {"TXT_SETTINGS", "Settings", "Podešavanja", "Подешавања"},
      {"TXT_LABEL_LANGUAGE", "Language", "Jezik", "Језик"},
      {"TXT_RECENT_FILES", "Recent Files", "Nedavne datoteke", "Недавне датотеке"},
      {"MESSAGE_DO_SAVE", "Do you want to save canges to document?",
       "Da li želite da snimite izmene u dokument?", "Да ли желите да снимите измене у документ?"},
      {"MESSAGE_DO_EXIT", "Do you want to exit?", "Da li želite da izađete?",
       "Да ли желите да изађете?"},
      {"MESSAGE_ERROR_OPENING_FILE", "Error openin file. File is not opened.",
       "Greška učitavanja datoteke. Datoteka nije učitana.",
       "Грешка учитавања датотеке. Датотека није учитана."},
      {"MESSAGE_DOCUMENT_HAS_NO_PAGES", "The document has no pages.",
       "Dokument nema nijednu stranu.", "Документ нема ниједну страну."},
      {"MESSAGE_ERROR_SAVING_FILE", "Error saving file. File is not saved.",
       "Greška snimanja datoteke. Datoteka nije snimljena.",
       "Грешка снимања датотеке. Датотека није снимљена."},
      {"MESSAGE_OPEN_SCANNER_WARNING",
       "By starting the scanning, all saved changes will be written to the current file.\nDo you "
       "want to start the scanning?",
       "Pokretanjem skeniranja, sve snimljene izmene biće upisane u trenutnu datoteku.\nDa li ste "
       "sigurni da želite da pokrenete skeniranje?",
       "Покретањем скенирања, све снимљене измене биће уписане у тренутну датотеку.\nДа ли сте "
       "сигурни да желите да покренете скенирање?"},
  };
  // The reference stays valid after the return because the vector is static and lives until the
  // program's static objects are destroyed; with a plain local it would dangle. Callers share this
  // one const vector, so no test can alter the rows another one reads.
  return table;
}
