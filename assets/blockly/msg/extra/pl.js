// The block editor's messages that Blockly's Polish file leaves in English,
// loaded after it (tools/blockly-messages.js lists what a language lacks).
'use strict';
Blockly.Msg["CLOSE"] = "Zamknij";
Blockly.Msg["COPY_SHORTCUT"] = "Kopiuj";
Blockly.Msg["CUT_SHORTCUT"] = "Wytnij";
Blockly.Msg["EDIT_BLOCK_CONTENTS"] = "Edytuj zawartość klocka";
Blockly.Msg["HELP_PROMPT"] = "Naciśnij %1, aby zobaczyć pomoc do obsługi klawiaturą";
Blockly.Msg["KEYBOARD_NAV_CONSTRAINED_MOVE_HINT"] = "Przesuwaj strzałkami, a potem naciśnij %1, aby zatwierdzić położenie";
Blockly.Msg["KEYBOARD_NAV_COPIED_HINT"] = "Skopiowano. Naciśnij %1, aby wkleić.";
Blockly.Msg["KEYBOARD_NAV_CUT_HINT"] = "Wycięto. Naciśnij %1, aby wkleić.";
Blockly.Msg["KEYBOARD_NAV_UNCONSTRAINED_MOVE_HINT"] = "Przytrzymaj %1 i przesuwaj swobodnie strzałkami, a potem naciśnij %2, aby zatwierdzić położenie";
Blockly.Msg["MOVE_BLOCK"] = "Przenieś klocek";
Blockly.Msg["PASTE_SHORTCUT"] = "Wklej";
Blockly.Msg["SHORTCUTS_CODE_NAVIGATION"] = "Poruszanie się po kodzie";
Blockly.Msg["SHORTCUTS_EDITING"] = "Edycja";
Blockly.Msg["SHORTCUTS_GENERAL"] = "Ogólne";
Blockly.Msg["UNKNOWN"] = "Nieznany";
