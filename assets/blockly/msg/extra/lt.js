// The block editor's messages that Blockly's Lithuanian file leaves in English,
// loaded after it (tools/blockly-messages.js lists what a language lacks).
'use strict';
Blockly.Msg["CLOSE"] = "Uždaryti";
Blockly.Msg["COPY_SHORTCUT"] = "Kopijuoti";
Blockly.Msg["CUT_SHORTCUT"] = "Iškirpti";
Blockly.Msg["EDIT_BLOCK_CONTENTS"] = "Keisti bloko turinį";
Blockly.Msg["HELP_PROMPT"] = "Paspausk %1, kad gautum pagalbos apie valdymą klaviatūra";
Blockly.Msg["KEYBOARD_NAV_CONSTRAINED_MOVE_HINT"] = "Perkelk rodyklių klavišais, tada paspausk %1, kad patvirtintum vietą";
Blockly.Msg["KEYBOARD_NAV_COPIED_HINT"] = "Nukopijuota. Paspausk %1, kad įklijuotum.";
Blockly.Msg["KEYBOARD_NAV_CUT_HINT"] = "Iškirpta. Paspausk %1, kad įklijuotum.";
Blockly.Msg["KEYBOARD_NAV_UNCONSTRAINED_MOVE_HINT"] = "Laikyk nuspaudęs %1 ir laisvai perkelk rodyklių klavišais, tada paspausk %2, kad patvirtintum vietą";
Blockly.Msg["LISTS_REPEAT_TOOLTIP"] = "Sukuria sąrašą, kuriame nurodyta reikšmė pakartota nurodytą kartų skaičių.";
Blockly.Msg["LISTS_SPLIT_TOOLTIP_JOIN"] = "Sujungia tekstų sąrašą į vieną tekstą, atskirdamas juos skyrikliu.";
Blockly.Msg["LISTS_SPLIT_TOOLTIP_SPLIT"] = "Padalija tekstą į tekstų sąrašą ties kiekvienu skyrikliu.";
Blockly.Msg["MATH_ATAN2_TITLE"] = "atan2 iš X:%1 Y:%2";
Blockly.Msg["MATH_ATAN2_TOOLTIP"] = "Grąžina taško (X, Y) arktangentą laipsniais nuo -180 iki 180.";
Blockly.Msg["MOVE_BLOCK"] = "Perkelti bloką";
Blockly.Msg["NEW_STRING_VARIABLE"] = "Sukurti teksto kintamąjį...";
Blockly.Msg["PASTE_SHORTCUT"] = "Įklijuoti";
Blockly.Msg["PROCEDURES_CALL_DISABLED_DEF_WARNING"] = "Negalima vykdyti funkcijos '%1', nes jos apibrėžimo blokas išjungtas.";
Blockly.Msg["PROCEDURES_HIGHLIGHT_DEF"] = "Paryškinti funkcijos apibrėžimą";
Blockly.Msg["SHORTCUTS_CODE_NAVIGATION"] = "Naršymas kode";
Blockly.Msg["SHORTCUTS_EDITING"] = "Redagavimas";
Blockly.Msg["SHORTCUTS_GENERAL"] = "Bendra";
Blockly.Msg["UNKNOWN"] = "Nežinoma";
Blockly.Msg["VARIABLE_ALREADY_EXISTS_FOR_A_PARAMETER"] = "Kintamasis, pavadinimu '%1', jau yra funkcijos '%2' parametras.";
